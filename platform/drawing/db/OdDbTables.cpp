/*
 * Defines the concrete symbol tables (linetype, text style, viewport, view, UCS, dimension style,
 * registered application) and their records. Each table names its record class through
 * recordClass, which OdDbSymbolTable::add checks before it takes a record. Records with fields of
 * their own file them after the name and kept groups written by the base record, and each
 * dwgInFields reads its fields in the order dwgOutFields writes them. Simple accessors come from
 * DB_PROPERTY. Linetype dashes form an indexed array whose access is range-checked. The viewport
 * table keeps an active viewport by soft pointer, and the dimension-style record looks in its kept
 * groups for arrow blocks it has no stored id for.
 */
#include "OdDbTables.h"

#include "DbProperty.h"
#include "OdDbDatabase.h"

// Each record class is registered with its exchange-format name and each table under "TABLE". The
// abstract view record has no name of its own and serves only as the base of the view and viewport
// records.
DRX_DEFINE_DB_CLASS(OdDbLinetypeTableRecord, OdDbSymbolTableRecord, OD_T("LTYPE"))
DRX_DEFINE_DB_CLASS(OdDbLinetypeTable, OdDbSymbolTable, OD_T("TABLE"))
DRX_DEFINE_DB_CLASS(OdDbTextStyleTableRecord, OdDbSymbolTableRecord, OD_T("STYLE"))
DRX_DEFINE_DB_CLASS(OdDbTextStyleTable, OdDbSymbolTable, OD_T("TABLE"))
DRX_DEFINE_ABSTRACT(OdDbAbstractViewTableRecord, OdDbSymbolTableRecord)
DRX_DEFINE_DB_CLASS(OdDbViewportTableRecord, OdDbAbstractViewTableRecord, OD_T("VPORT"))
DRX_DEFINE_DB_CLASS(OdDbViewportTable, OdDbSymbolTable, OD_T("TABLE"))
DRX_DEFINE_DB_CLASS(OdDbViewTableRecord, OdDbAbstractViewTableRecord, OD_T("VIEW"))
DRX_DEFINE_DB_CLASS(OdDbViewTable, OdDbSymbolTable, OD_T("TABLE"))
DRX_DEFINE_DB_CLASS(OdDbUCSTableRecord, OdDbSymbolTableRecord, OD_T("UCS"))
DRX_DEFINE_DB_CLASS(OdDbUCSTable, OdDbSymbolTable, OD_T("TABLE"))
DRX_DEFINE_DB_CLASS(OdDbDimStyleTableRecord, OdDbSymbolTableRecord, OD_T("DIMSTYLE"))
DRX_DEFINE_DB_CLASS(OdDbDimStyleTable, OdDbSymbolTable, OD_T("TABLE"))
DRX_DEFINE_DB_CLASS(OdDbRegAppTableRecord, OdDbSymbolTableRecord, OD_T("APPID"))
DRX_DEFINE_DB_CLASS(OdDbRegAppTable, OdDbSymbolTable, OD_T("TABLE"))

OdRxClass* OdDbLinetypeTable::recordClass() const { return OdDbLinetypeTableRecord::desc(); }
// add rejects a record that is not of the class returned here, so each table takes only its own
// kind of record.
OdRxClass* OdDbTextStyleTable::recordClass() const { return OdDbTextStyleTableRecord::desc(); }
OdRxClass* OdDbViewportTable::recordClass() const { return OdDbViewportTableRecord::desc(); }
OdRxClass* OdDbViewTable::recordClass() const { return OdDbViewTableRecord::desc(); }
OdRxClass* OdDbUCSTable::recordClass() const { return OdDbUCSTableRecord::desc(); }
OdRxClass* OdDbDimStyleTable::recordClass() const { return OdDbDimStyleTableRecord::desc(); }
OdRxClass* OdDbRegAppTable::recordClass() const { return OdDbRegAppTableRecord::desc(); }

// Linetypes.
DB_PROPERTY(OdDbLinetypeTableRecord, OdString, comments, setComments, const OdString&, m_comments)
DB_PROPERTY(OdDbLinetypeTableRecord, double, patternLength, setPatternLength, double, m_patternLength)
DB_PROPERTY(OdDbLinetypeTableRecord, bool, isScaledToFit, setIsScaledToFit, bool, m_scaledToFit)

int OdDbLinetypeTableRecord::numDashes() const
{
    assertReadEnabled();
    // The count is the size of the dash vector; setNumDashes and dwgInFields are the only code
    // here that change it.
    return static_cast<int>(m_dashes.size());
}

void OdDbLinetypeTableRecord::setNumDashes(int count)
{
    assertWriteEnabled();
    // At most 12 dashes can be set this way, so 13 throws. resize keeps the first dashes and fills
    // new slots from Dash's defaults, and shrinking drops the last ones.
    if (count < 0 || count > 12)
        throw OdError(eInvalidInput);
    m_dashes.resize(static_cast<std::size_t>(count));
}

const OdDbLinetypeTableRecord::Dash& OdDbLinetypeTableRecord::dashAt(int index) const
{
    assertReadEnabled();
    // The index is checked against the current count, so setNumDashes must come before setting
    // dash 0 to n-1. For example, with 3 dashes an index of 3 throws OdError_InvalidIndex.
    if (index < 0 || index >= static_cast<int>(m_dashes.size()))
        throw OdError_InvalidIndex();
    return m_dashes[static_cast<std::size_t>(index)];
}

OdDbLinetypeTableRecord::Dash& OdDbLinetypeTableRecord::dashAt(int index)
{
    // The non-const overload also needs write access. Setters made by DASH_PROPERTY go through it,
    // while their getters use the const overload above.
    assertWriteEnabled();
    if (index < 0 || index >= static_cast<int>(m_dashes.size()))
        throw OdError_InvalidIndex();
    return m_dashes[static_cast<std::size_t>(index)];
}

// Each use makes a getter and a setter for one Dash field, both indexed and both throwing
// OdError_InvalidIndex out of range.
#define DASH_PROPERTY(Type, getter, setter, ArgType, field)                                                            \
    Type OdDbLinetypeTableRecord::getter(int index) const { return dashAt(index).field; }                             \
    void OdDbLinetypeTableRecord::setter(int index, ArgType value) { dashAt(index).field = value; }

DASH_PROPERTY(double, dashLengthAt, setDashLengthAt, double, length)
DASH_PROPERTY(OdUInt16, shapeNumberAt, setShapeNumberAt, OdUInt16, shapeNumber)
DASH_PROPERTY(OdString, textAt, setTextAt, const OdString&, text)
DASH_PROPERTY(OdGeVector2d, shapeOffsetAt, setShapeOffsetAt, const OdGeVector2d&, shapeOffset)
DASH_PROPERTY(double, shapeScaleAt, setShapeScaleAt, double, shapeScale)
DASH_PROPERTY(double, shapeRotationAt, setShapeRotationAt, double, shapeRotation)
DASH_PROPERTY(bool, shapeIsUcsOrientedAt, setShapeIsUcsOrientedAt, bool, ucsOriented)
DASH_PROPERTY(bool, shapeIsUprightAt, setShapeIsUprightAt, bool, upright)
DASH_PROPERTY(OdDbObjectId, shapeStyleAt, setShapeStyleAt, const OdDbObjectId&, shapeStyle)

#undef DASH_PROPERTY

void OdDbLinetypeTableRecord::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbSymbolTableRecord::dwgOutFields(filer);
    filer->wrString(m_comments);
    filer->wrDouble(m_patternLength);
    filer->wrBool(m_scaledToFit);
    // The count goes out before the dashes so that the reader knows how many to read. Each dash is
    // written field by field in the order dwgInFields reads it back.
    filer->wrCount(static_cast<OdUInt32>(m_dashes.size()));
    for (const Dash& dash : m_dashes) {
        filer->wrDouble(dash.length);
        // The unsigned shape number is written through a signed 16-bit cast and cast back to
        // unsigned on read.
        filer->wrInt16(static_cast<OdInt16>(dash.shapeNumber));
        filer->wrString(dash.text);
        filer->wrVector2d(dash.shapeOffset);
        filer->wrDouble(dash.shapeScale);
        filer->wrDouble(dash.shapeRotation);
        filer->wrBool(dash.ucsOriented);
        filer->wrBool(dash.upright);
        filer->wrHardPointerId(dash.shapeStyle);
    }
}

OdResult OdDbLinetypeTableRecord::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbSymbolTableRecord::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_comments = filer->rdString();
    m_patternLength = filer->rdDouble();
    m_scaledToFit = filer->rdBool();
    const OdUInt32 count = filer->rdCount(50);
    // Reads into a fresh vector and swaps it in only after every dash is read, so m_dashes is
    // never left partly replaced by this loop.
    std::vector<Dash> dashes(count);
    for (Dash& dash : dashes) {
        dash.length = filer->rdDouble();
        dash.shapeNumber = static_cast<OdUInt16>(filer->rdInt16());
        dash.text = filer->rdString();
        dash.shapeOffset = filer->rdVector2d();
        dash.shapeScale = filer->rdDouble();
        dash.shapeRotation = filer->rdDouble();
        dash.ucsOriented = filer->rdBool();
        dash.upright = filer->rdBool();
        dash.shapeStyle = filer->rdHardPointerId();
    }
    m_dashes.swap(dashes);
    return eOk;
}

// Text styles.
DB_PROPERTY(OdDbTextStyleTableRecord, bool, isShapeFile, setIsShapeFile, bool, m_shapeFile)
DB_PROPERTY(OdDbTextStyleTableRecord, bool, isVertical, setIsVertical, bool, m_vertical)
DB_PROPERTY(OdDbTextStyleTableRecord, OdString, fileName, setFileName, const OdString&, m_fileName)
DB_PROPERTY(OdDbTextStyleTableRecord, OdString, bigFontFileName, setBigFontFileName, const OdString&, m_bigFontFileName)
DB_PROPERTY(OdDbTextStyleTableRecord, double, textSize, setTextSize, double, m_textSize)
DB_PROPERTY(OdDbTextStyleTableRecord, double, xScale, setXScale, double, m_xScale)
DB_PROPERTY(OdDbTextStyleTableRecord, double, obliquingAngle, setObliquingAngle, double, m_obliquingAngle)

void OdDbTextStyleTableRecord::dwgOutFields(OdDbDwgFiler* filer) const
{
    // The fields reached through DB_PROPERTY come first, then the prior size and the font
    // description, which have hand-written accessors.
    OdDbSymbolTableRecord::dwgOutFields(filer);
    filer->wrBool(m_shapeFile);
    filer->wrBool(m_vertical);
    filer->wrString(m_fileName);
    filer->wrString(m_bigFontFileName);
    filer->wrDouble(m_textSize);
    filer->wrDouble(m_xScale);
    filer->wrDouble(m_obliquingAngle);
    filer->wrDouble(m_priorSize);
    filer->wrString(m_typeface);
    filer->wrBool(m_bold);
    filer->wrBool(m_italic);
    filer->wrInt32(m_charset);
    filer->wrInt32(m_pitchAndFamily);
}

double OdDbTextStyleTableRecord::priorSize() const
{
    assertReadEnabled();
    return m_priorSize;
}

void OdDbTextStyleTableRecord::setPriorSize(double size)
{
    assertWriteEnabled();
    // Stored as given, with no range check.
    m_priorSize = size;
}

void OdDbTextStyleTableRecord::setFont(const OdString& typeface, bool bold, bool italic, int charset,
                                       int pitchAndFamily)
{
    // The five font fields are set together; font() hands them back together through its reference
    // arguments.
    assertWriteEnabled();
    m_typeface = typeface;
    m_bold = bold;
    m_italic = italic;
    m_charset = charset;
    m_pitchAndFamily = pitchAndFamily;
}

void OdDbTextStyleTableRecord::font(OdString& typeface, bool& bold, bool& italic, int& charset,
                                    int& pitchAndFamily) const
{
    assertReadEnabled();
    typeface = m_typeface;
    bold = m_bold;
    italic = m_italic;
    charset = m_charset;
    pitchAndFamily = m_pitchAndFamily;
}

OdResult OdDbTextStyleTableRecord::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbSymbolTableRecord::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_shapeFile = filer->rdBool();
    m_vertical = filer->rdBool();
    m_fileName = filer->rdString();
    m_bigFontFileName = filer->rdString();
    m_textSize = filer->rdDouble();
    m_xScale = filer->rdDouble();
    m_obliquingAngle = filer->rdDouble();
    m_priorSize = filer->rdDouble();
    m_typeface = filer->rdString();
    m_bold = filer->rdBool();
    m_italic = filer->rdBool();
    m_charset = filer->rdInt32();
    m_pitchAndFamily = filer->rdInt32();
    return eOk;
}

// Views and viewports.
DB_PROPERTY(OdDbAbstractViewTableRecord, OdGePoint2d, centerPoint, setCenterPoint, const OdGePoint2d&, m_center)
DB_PROPERTY(OdDbAbstractViewTableRecord, double, height, setHeight, double, m_height)
DB_PROPERTY(OdDbAbstractViewTableRecord, double, width, setWidth, double, m_width)
DB_PROPERTY(OdDbAbstractViewTableRecord, OdGePoint3d, target, setTarget, const OdGePoint3d&, m_target)
DB_PROPERTY(OdDbAbstractViewTableRecord, OdGeVector3d, viewDirection, setViewDirection, const OdGeVector3d&,
            m_direction)
DB_PROPERTY(OdDbAbstractViewTableRecord, double, viewTwist, setViewTwist, double, m_twist)
DB_PROPERTY(OdDbAbstractViewTableRecord, double, lensLength, setLensLength, double, m_lensLength)

void OdDbAbstractViewTableRecord::dwgOutFields(OdDbDwgFiler* filer) const
{
    // The abstract view fields are written right after the base record. The viewport record calls
    // this first and then appends its own fields, so both records share this leading layout.
    OdDbSymbolTableRecord::dwgOutFields(filer);
    filer->wrPoint2d(m_center);
    filer->wrDouble(m_height);
    filer->wrDouble(m_width);
    filer->wrPoint3d(m_target);
    filer->wrVector3d(m_direction);
    filer->wrDouble(m_twist);
    filer->wrDouble(m_lensLength);
}

OdResult OdDbAbstractViewTableRecord::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbSymbolTableRecord::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_center = filer->rdPoint2d();
    m_height = filer->rdDouble();
    m_width = filer->rdDouble();
    m_target = filer->rdPoint3d();
    m_direction = filer->rdVector3d();
    m_twist = filer->rdDouble();
    m_lensLength = filer->rdDouble();
    return eOk;
}

DB_PROPERTY(OdDbViewportTableRecord, OdUInt16, circleSides, setCircleSides, OdUInt16, m_circleSides)
DB_PROPERTY(OdDbViewportTableRecord, OdGePoint2d, lowerLeftCorner, setLowerLeftCorner, const OdGePoint2d&, m_lowerLeft)
DB_PROPERTY(OdDbViewportTableRecord, OdGePoint2d, upperRightCorner, setUpperRightCorner, const OdGePoint2d&,
            m_upperRight)

void OdDbViewportTableRecord::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbAbstractViewTableRecord::dwgOutFields(filer);
    // The circle-side count goes out through a signed 16-bit cast and is cast back to unsigned on
    // read.
    filer->wrInt16(static_cast<OdInt16>(m_circleSides));
    filer->wrPoint2d(m_lowerLeft);
    filer->wrPoint2d(m_upperRight);
    // The UCS origin and axes follow the corners; dwgInFields reads them back in the same order.
    filer->wrPoint3d(m_ucsOrigin);
    filer->wrVector3d(m_ucsXAxis);
    filer->wrVector3d(m_ucsYAxis);
}

OdResult OdDbViewportTableRecord::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbAbstractViewTableRecord::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_circleSides = static_cast<OdUInt16>(filer->rdInt16());
    m_lowerLeft = filer->rdPoint2d();
    m_upperRight = filer->rdPoint2d();
    m_ucsOrigin = filer->rdPoint3d();
    m_ucsXAxis = filer->rdVector3d();
    m_ucsYAxis = filer->rdVector3d();
    return eOk;
}

OdDbObjectId OdDbViewportTable::getActiveViewportId() const
{
    assertReadEnabled();
    // The stored id is used only when it is valid and still a live record of this table. Otherwise
    // the record named "*Active" in any case is used, and a null id comes back when there is none.
    if (m_active.isValid() && has(m_active))
        return m_active;
    return getAt(OD_T("*Active"));
}

void OdDbViewportTable::SetActiveViewport(const OdDbObjectId& viewportId)
{
    assertWriteEnabled();
    // Only a live record of this table can be made active; an erased id or one from another table
    // throws eKeyNotFound, and m_active is left unchanged.
    if (!has(viewportId))
        throw OdError(eKeyNotFound);
    m_active = viewportId;
}

void OdDbViewportTable::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbSymbolTable::dwgOutFields(filer);
    // The active id follows the record list as a soft pointer; dwgInFields reads it after the
    // records in the same order.
    filer->wrSoftPointerId(m_active);
}

OdResult OdDbViewportTable::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbSymbolTable::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_active = filer->rdSoftPointerId();
    return eOk;
}

// User coordinate systems.
DB_PROPERTY(OdDbUCSTableRecord, OdGePoint3d, origin, setOrigin, const OdGePoint3d&, m_origin)
DB_PROPERTY(OdDbUCSTableRecord, OdGeVector3d, xAxis, setXAxis, const OdGeVector3d&, m_xAxis)
DB_PROPERTY(OdDbUCSTableRecord, OdGeVector3d, yAxis, setYAxis, const OdGeVector3d&, m_yAxis)

void OdDbUCSTableRecord::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbSymbolTableRecord::dwgOutFields(filer);
    // Origin, then x axis, then y axis, in the same order as dwgInFields.
    filer->wrPoint3d(m_origin);
    filer->wrVector3d(m_xAxis);
    filer->wrVector3d(m_yAxis);
}

OdResult OdDbUCSTableRecord::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbSymbolTableRecord::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_origin = filer->rdPoint3d();
    m_xAxis = filer->rdVector3d();
    m_yAxis = filer->rdVector3d();
    return eOk;
}

// Dimension styles.
DB_PROPERTY(OdDbDimStyleTableRecord, double, dimscale, setDimscale, double, m_scale)
DB_PROPERTY(OdDbDimStyleTableRecord, double, dimtxt, setDimtxt, double, m_textHeight)
DB_PROPERTY(OdDbDimStyleTableRecord, double, dimasz, setDimasz, double, m_arrowSize)
DB_PROPERTY(OdDbDimStyleTableRecord, OdDbObjectId, dimtxsty, setDimtxsty, const OdDbObjectId&, m_textStyle)
DB_PROPERTY(OdDbDimStyleTableRecord, bool, dimfxlon, setDimfxlon, bool, m_fixedExtensionOn)
DB_PROPERTY(OdDbDimStyleTableRecord, double, dimfxl, setDimfxl, double, m_fixedExtension)
DB_PROPERTY(OdDbDimStyleTableRecord, OdInt16, dimarcsym, setDimarcsym, OdInt16, m_arcSymbol)
DB_PROPERTY(OdDbDimStyleTableRecord, double, dimjogang, setDimjogang, double, m_jogAngle)
DB_PROPERTY(OdDbDimStyleTableRecord, OdDbObjectId, dimltype, setDimltype, const OdDbObjectId&, m_linetype)
DB_PROPERTY(OdDbDimStyleTableRecord, OdDbObjectId, dimltex1, setDimltex1, const OdDbObjectId&, m_extension1Linetype)
DB_PROPERTY(OdDbDimStyleTableRecord, OdDbObjectId, dimltex2, setDimltex2, const OdDbObjectId&, m_extension2Linetype)

DB_PROPERTY(OdDbDimStyleTableRecord, bool, dimsah, setDimsah, bool, m_separateArrows)
DB_PROPERTY(OdDbDimStyleTableRecord, double, dimexo, setDimexo, double, m_extensionOffset)

void OdDbDimStyleTableRecord::setDimblk1(const OdDbObjectId& blockId)
{
    assertWriteEnabled();
    // The id is stored as given; a null id makes dimblk1 fall back to the kept group.
    m_arrow1 = blockId;
}

void OdDbDimStyleTableRecord::setDimblk2(const OdDbObjectId& blockId)
{
    assertWriteEnabled();
    m_arrow2 = blockId;
}

OdDbObjectId OdDbDimStyleTableRecord::dimblk1() const
{
    assertReadEnabled();
    // A null stored arrow falls back to the handle kept under group 343; dimblk2 uses 344 in the
    // same way.
    return m_arrow1.isNull() ? keptArrow(343) : m_arrow1;
}

OdDbObjectId OdDbDimStyleTableRecord::dimblk2() const
{
    assertReadEnabled();
    return m_arrow2.isNull() ? keptArrow(344) : m_arrow2;
}

// A file names the arrow blocks by handle before their records are read: the
// handle is kept and found when asked for.
OdDbObjectId OdDbDimStyleTableRecord::keptArrow(int groupCode) const
{
    OdDbDatabase* db = database();
    // Without a database no handle can be resolved, so a record outside one gives a null id.
    if (!db)
        return OdDbObjectId();
    // Only the first group with that code counts. Its handle is resolved at this point, and a
    // handle that is unknown or erased gives a null id without looking further.
    for (OdResBufPtr item = keptDxfGroups(); !item.isNull(); item = item->next()) {
        if (item->restype() == groupCode) {
            const OdDbObjectId id = db->getOdDbObjectId(item->getHandle());
            return id.isNull() || id.isErased() ? OdDbObjectId() : id;
        }
    }
    return OdDbObjectId();
}

double OdDbDimStyleTableRecord::keptValue(int groupCode, double fallback) const
{
    assertReadEnabled();
    // Returns the first kept group with that code as a double, converted by the code's value type.
    // A true bool gives 1.0 and a false one 0.0. A code of any other type, or no such group, gives
    // fallback.
    for (OdResBufPtr item = keptDxfGroups(); !item.isNull(); item = item->next()) {
        if (item->restype() != groupCode)
            continue;
        switch (OdResBuf::valueTypeOf(groupCode)) {
        case OdResBuf::kDouble: return item->getDouble();
        case OdResBuf::kInt16: return item->getInt16();
        case OdResBuf::kInt32: return item->getInt32();
        case OdResBuf::kInt8: return item->getInt8();
        case OdResBuf::kBool: return item->getBool() ? 1.0 : 0.0;
        default: return fallback;
        }
    }
    return fallback;
}

void OdDbDimStyleTableRecord::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbSymbolTableRecord::dwgOutFields(filer);
    // Written in the order dwgInFields reads; a field added to one must go to the same place in
    // the other.
    filer->wrDouble(m_scale);
    filer->wrDouble(m_textHeight);
    filer->wrDouble(m_arrowSize);
    filer->wrHardPointerId(m_textStyle);
    filer->wrBool(m_fixedExtensionOn);
    filer->wrDouble(m_fixedExtension);
    filer->wrInt16(m_arcSymbol);
    filer->wrDouble(m_jogAngle);
    filer->wrHardPointerId(m_linetype);
    filer->wrHardPointerId(m_extension1Linetype);
    filer->wrHardPointerId(m_extension2Linetype);
    filer->wrBool(m_separateArrows);
    // The stored arrow ids go out, not the fallback. A null stored arrow is written as null, while
    // its kept group travels with the base record's groups.
    filer->wrHardPointerId(m_arrow1);
    filer->wrHardPointerId(m_arrow2);
    filer->wrDouble(m_extensionOffset);
}

OdResult OdDbDimStyleTableRecord::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbSymbolTableRecord::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_scale = filer->rdDouble();
    m_textHeight = filer->rdDouble();
    m_arrowSize = filer->rdDouble();
    m_textStyle = filer->rdHardPointerId();
    m_fixedExtensionOn = filer->rdBool();
    m_fixedExtension = filer->rdDouble();
    m_arcSymbol = filer->rdInt16();
    m_jogAngle = filer->rdDouble();
    m_linetype = filer->rdHardPointerId();
    m_extension1Linetype = filer->rdHardPointerId();
    m_extension2Linetype = filer->rdHardPointerId();
    m_separateArrows = filer->rdBool();
    // An arrow read back as null falls back to the kept handle again through dimblk1 or dimblk2.
    m_arrow1 = filer->rdHardPointerId();
    m_arrow2 = filer->rdHardPointerId();
    m_extensionOffset = filer->rdDouble();
    return eOk;
}
