// The dimension family.

#include "OdDbDimension.h"

#include "DbProperty.h"
#include "EntityDxf.h"
#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "NestedExtents.h"
#include "OdDbLine.h"
#include "OdDbTables.h"
#include "OdDbSymbolTable.h"

using namespace DrawingRuntime;

// Every concrete kind is filed as DIMENSION except arc length dimensions, which have their own
// name, ARC_DIMENSION.
DRX_DEFINE_ABSTRACT(OdDbDimension, OdDbEntity)
DRX_DEFINE_DB_CLASS(OdDbAlignedDimension, OdDbDimension, OD_T("DIMENSION"))
DRX_DEFINE_DB_CLASS(OdDbRotatedDimension, OdDbDimension, OD_T("DIMENSION"))
DRX_DEFINE_DB_CLASS(OdDbRadialDimension, OdDbDimension, OD_T("DIMENSION"))
DRX_DEFINE_DB_CLASS(OdDbDiametricDimension, OdDbDimension, OD_T("DIMENSION"))
DRX_DEFINE_DB_CLASS(OdDb2LineAngularDimension, OdDbDimension, OD_T("DIMENSION"))
DRX_DEFINE_DB_CLASS(OdDb3PointAngularDimension, OdDbDimension, OD_T("DIMENSION"))
DRX_DEFINE_DB_CLASS(OdDbOrdinateDimension, OdDbDimension, OD_T("DIMENSION"))
DRX_DEFINE_DB_CLASS(OdDbArcDimension, OdDbDimension, OD_T("ARC_DIMENSION"))

namespace {

// Bits of DXF group 70: the low four (mask 15) carry the dimension type, 32 is always set on
// writing, 64 marks an ordinate measured along X and 128 a user-placed text. An ordinate (type 6)
// along X with user text writes 6|32|64|128 = 230.
enum TypeFlag : OdInt16 { kTypeMask = 15, kBlockUnique = 32, kOrdinateX = 64, kUserTextPosition = 128 };
// Bits of m_kindFlags for arc dimensions; the file carries each one as its own 0/1 group, 70 and
// 71.
enum ArcFlag : OdInt16 { kPartial = 1, kLeader = 2 };

// Maps a point group code to its slot in m_points, so accessors, filing and transformBy agree on
// positions; for example, group 15 is slot 3. Any other code throws OdError(eInvalidIndex).
int pointSlot(int code)
{
    switch (code) {
    case 10: return 0;
    case 13: return 1;
    case 14: return 2;
    case 15: return 3;
    case 16: return 4;
    case 17: return 5;
    default: throw OdError(eInvalidIndex);
    }
}

// Does the same for m_values. Code 0 names the fifth slot, which no DXF group fills, so that value
// travels only through DWG filing.
int valueSlot(int code)
{
    switch (code) {
    case 40: return 0;
    case 41: return 1;
    case 50: return 2;
    case 52: return 3;
    case 0: return 4; // jog symbol height, not in the exchange format
    default: throw OdError(eInvalidIndex);
    }
}

// Returns the name of a symbol table record, or an empty string when the id opens nothing or opens
// another kind of object.
OdString recordName(const OdDbObjectId& id)
{
    OdDbObjectPtr object = id.openObject();
    const OdDbSymbolTableRecord* record = dynamic_cast<const OdDbSymbolTableRecord*>(object.get());
    return record ? record->getName() : OdString();
}

// An empty name gives a null id without opening the table, and so does an id that is not a symbol
// table.
OdDbObjectId recordByName(const OdDbObjectId& tableId, const OdString& name)
{
    if (name.isEmpty())
        return OdDbObjectId();
    OdDbObjectPtr object = tableId.openObject();
    const OdDbSymbolTable* table = dynamic_cast<const OdDbSymbolTable*>(object.get());
    return table ? table->getAt(name) : OdDbObjectId();
}

} // namespace

// An unknown code throws OdError(eInvalidIndex) from pointSlot.
OdGePoint3d OdDbDimension::point(int code) const
{
    assertReadEnabled();
    return m_points[pointSlot(code)];
}

// An unknown code throws and leaves every point unchanged.
void OdDbDimension::setPoint(int code, const OdGePoint3d& point)
{
    assertWriteEnabled();
    m_points[pointSlot(code)] = point;
}

double OdDbDimension::value(int code) const
{
    assertReadEnabled();
    return m_values[valueSlot(code)];
}

void OdDbDimension::setValue(int code, double value)
{
    assertWriteEnabled();
    m_values[valueSlot(code)] = value;
}

OdGePoint3d OdDbDimension::textPosition() const
{
    assertReadEnabled();
    return m_textPosition;
}

// Giving a position marks it as user-set, so recomputeDimBlock keeps it instead of placing the
// text itself.
void OdDbDimension::setTextPosition(const OdGePoint3d& position)
{
    assertWriteEnabled();
    m_textPosition = position;
    m_defaultTextPosition = false;
}

bool OdDbDimension::isUsingDefaultTextPosition() const
{
    assertReadEnabled();
    return m_defaultTextPosition;
}

// The next recomputeDimBlock then overwrites m_textPosition with the position the builder chooses.
void OdDbDimension::useDefaultTextPosition()
{
    assertWriteEnabled();
    m_defaultTextPosition = true;
}

void OdDbDimension::useSetTextPosition()
{
    assertWriteEnabled();
    m_defaultTextPosition = false;
}

OdGeVector3d OdDbDimension::normal() const
{
    assertReadEnabled();
    return m_normal;
}

void OdDbDimension::setNormal(const OdGeVector3d& normal)
{
    const OdGeVector3d checked = checkedNormal(normal);
    assertWriteEnabled();
    m_normal = checked;
}

DB_PROPERTY(OdDbDimension, double, elevation, setElevation, double, m_elevation)
DB_PROPERTY(OdDbDimension, OdString, dimensionText, setDimensionText, const OdString&, m_text)
DB_PROPERTY(OdDbDimension, double, textRotation, setTextRotation, double, m_textRotation)
DB_PROPERTY(OdDbDimension, OdInt16, textAttachment, setTextAttachment, OdInt16, m_attachment)
DB_PROPERTY(OdDbDimension, OdInt16, textLineSpacingStyle, setTextLineSpacingStyle, OdInt16, m_lineSpacingStyle)
DB_PROPERTY(OdDbDimension, double, textLineSpacingFactor, setTextLineSpacingFactor, double, m_lineSpacingFactor)
DB_PROPERTY(OdDbDimension, double, horizontalRotation, setHorizontalRotation, double, m_horizontalRotation)
DB_PROPERTY(OdDbDimension, OdGePoint3d, dimBlockPosition, setDimBlockPosition, const OdGePoint3d&, m_blockPosition)
DB_PROPERTY(OdDbDimension, double, dimBlockRotation, setDimBlockRotation, double, m_blockRotation)
DB_PROPERTY(OdDbDimension, OdGeVector3d, dimBlockScale, setDimBlockScale, const OdGeVector3d&, m_blockScale)
DB_PROPERTY(OdDbDimension, bool, extLineFixLenEnable, setExtLineFixLenEnable, bool, m_fixedLengthOn)
DB_PROPERTY(OdDbDimension, double, extLineFixLen, setExtLineFixLen, double, m_fixedLength)
DB_PROPERTY(OdDbDimension, OdDbObjectId, dimLinetype, setDimLinetype, const OdDbObjectId&, m_linetypes[0])
DB_PROPERTY(OdDbDimension, OdDbObjectId, dimExt1Linetype, setDimExt1Linetype, const OdDbObjectId&, m_linetypes[1])
DB_PROPERTY(OdDbDimension, OdDbObjectId, dimExt2Linetype, setDimExt2Linetype, const OdDbObjectId&, m_linetypes[2])

double OdDbDimension::measurement() const
{
    assertReadEnabled();
    return m_measurement;
}

// Resolves a name from a file against the drawing's dimension styles on each call. The result is
// not stored, so m_style stays null until it is set.
OdDbObjectId OdDbDimension::dimensionStyle() const
{
    assertReadEnabled();
    if (m_style.isNull() && !m_styleName.isEmpty() && database())
        return recordByName(database()->getDimStyleTableId(), m_styleName);
    return m_style;
}

void OdDbDimension::setDimensionStyle(const OdDbObjectId& styleId)
{
    assertWriteEnabled();
    m_style = styleId;
    m_styleName.empty();
}

OdDbObjectId OdDbDimension::dimBlockId() const
{
    assertReadEnabled();
    // A file's block name is resolved on first request and cached in m_block. An unresolved name
    // keeps returning a null id until a record of that name appears.
    if (m_block.isNull() && !m_blockName.isEmpty() && database())
        m_block = recordByName(database()->getBlockTableId(), m_blockName);
    return m_block;
}

void OdDbDimension::setDimBlockId(const OdDbObjectId& blockId)
{
    assertWriteEnabled();
    m_block = blockId;
    m_blockName.empty();
}

OdResult OdDbDimension::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    const OdGeVector3d normal = transform * m_normal;
    if (normal.isZeroLength())
        return eNotApplicable;
    // Slot 4 is taken to world with the old normal, transformed, and filed back against the new
    // one, which is why m_normal is replaced only after the loop. Every other point is transformed
    // directly.
    for (int i = 0; i < 6; ++i) {
        // The arc point of two-line angular dimensions is filed in the plane.
        if (i == 4)
            m_points[i] = wcsToOcs(transform * ocsToWcs(m_points[i], m_normal), normal.normal());
        else
            m_points[i].transformBy(transform);
    }
    m_textPosition.transformBy(transform);
    m_jogPosition.transformBy(transform);
    m_normal = normal.normal();
    // The drawn block no longer matches; it is made again from the points.
    m_block = OdDbObjectId();
    m_blockName.empty();
    return eOk;
}

// The fallback box: each point code the kind reports through pointCodes, plus the text position.
void OdDbDimension::collectPoints(OdGeExtents3d& extents) const
{
    for (int code : pointCodes())
        extents.addPoint(m_points[pointSlot(code)]);
    extents.addPoint(m_textPosition);
}

OdResult OdDbDimension::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    extents = OdGeExtents3d();
    const OdDbObjectId block = dimBlockId();
    NestedExtents nesting;
    // Uses the drawn block's stored part boxes; with no block or no parts, the box comes from the
    // points.
    if (const std::vector<OdGeExtents3d>* parts = nesting.partsOf(block)) {
        // Only the block position is applied, converted from the plane's coordinates to a world
        // offset, and each part box is moved by it.
        const OdGeVector3d offset = ocsToWcs(m_blockPosition, m_normal) - OdGePoint3d::kOrigin;
        for (const OdGeExtents3d& part : *parts)
            extents.addExt(OdGeExtents3d(part.minPoint() + offset, part.maxPoint() + offset));
        // Parts that give no valid box fall back to the points.
        if (extents.isValidExtents())
            return eOk;
    }
    collectPoints(extents);
    return eOk;
}

// The order here is the whole format: dwgInFields reads the same fields in the same sequence, so a
// field added or moved must change both.
void OdDbDimension::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    for (const OdGePoint3d& point : m_points)
        filer->wrPoint3d(point);
    for (double value : m_values)
        filer->wrDouble(value);
    filer->wrPoint3d(m_textPosition);
    filer->wrPoint3d(m_blockPosition);
    filer->wrVector3d(m_blockScale);
    filer->wrVector3d(m_normal);
    filer->wrPoint3d(m_jogPosition);
    filer->wrString(m_text);
    filer->wrString(m_styleName);
    filer->wrString(m_blockName);
    filer->wrHardPointerId(m_block);
    filer->wrHardPointerId(m_style);
    for (const OdDbObjectId& id : m_linetypes)
        filer->wrHardPointerId(id);
    // Seven doubles in a fixed order, mirrored by the pointer list in dwgInFields.
    for (double value : {m_elevation, m_textRotation, m_horizontalRotation, m_lineSpacingFactor, m_measurement,
                         m_blockRotation, m_fixedLength})
        filer->wrDouble(value);
    filer->wrInt16(m_attachment);
    filer->wrInt16(m_lineSpacingStyle);
    filer->wrInt16(m_kindFlags);
    filer->wrBool(m_defaultTextPosition);
    filer->wrBool(m_fixedLengthOn);
    filer->wrBool(m_jogOn);
}

OdResult OdDbDimension::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    for (OdGePoint3d& point : m_points)
        point = filer->rdPoint3d();
    for (double& value : m_values)
        value = filer->rdDouble();
    m_textPosition = filer->rdPoint3d();
    m_blockPosition = filer->rdPoint3d();
    m_blockScale = filer->rdVector3d();
    m_normal = filer->rdVector3d();
    m_jogPosition = filer->rdPoint3d();
    m_text = filer->rdString();
    m_styleName = filer->rdString();
    m_blockName = filer->rdString();
    m_block = filer->rdHardPointerId();
    m_style = filer->rdHardPointerId();
    for (OdDbObjectId& id : m_linetypes)
        id = filer->rdHardPointerId();
    for (double* value : {&m_elevation, &m_textRotation, &m_horizontalRotation, &m_lineSpacingFactor, &m_measurement,
                          &m_blockRotation, &m_fixedLength})
        *value = filer->rdDouble();
    m_attachment = filer->rdInt16();
    m_lineSpacingStyle = filer->rdInt16();
    m_kindFlags = filer->rdInt16();
    m_defaultTextPosition = filer->rdBool();
    m_fixedLengthOn = filer->rdBool();
    m_jogOn = filer->rdBool();
    return eOk;
}

void OdDbDimension::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbDimension"));
    const OdDbObjectId block = dimBlockId();
    // Writes the record's current name when the block is resolved, otherwise the name kept from
    // the file.
    filer->wrString(2, block.isNull() ? m_blockName : recordName(block));
    filer->wrPoint3d(10, m_points[0]);
    // The text position is written in the plane's coordinates; on reading, its z becomes the
    // elevation before it is turned back to world.
    filer->wrPoint3d(11, wcsToOcs(m_textPosition, m_normal));
    if (!m_blockPosition.isEqualTo(OdGePoint3d::kOrigin))
        filer->wrPoint3d(12, m_blockPosition);
    // Bit 32 is set on every write; type 3 with a user text position, for instance, writes
    // 3|32|128 = 163.
    OdInt16 flags = static_cast<OdInt16>(dimensionType() | kBlockUnique);
    if (!m_defaultTextPosition)
        flags |= kUserTextPosition;
    // Bit 64 is written only for ordinates (type 6), whatever m_kindFlags holds for other kinds.
    if (dimensionType() == 6 && (m_kindFlags & kOrdinateX))
        flags |= kOrdinateX;
    filer->wrInt16(70, flags);
    filer->wrInt16(71, m_attachment);
    filer->wrInt16Opt(72, m_lineSpacingStyle, 1);
    filer->wrDoubleOpt(41, m_lineSpacingFactor, 1.0);
    // A negative measurement leaves group 42 out.
    if (m_measurement >= 0.0)
        filer->wrDouble(42, m_measurement);
    filer->wrStringOpt(1, m_text);
    if (m_textRotation != 0.0)
        filer->wrAngle(53, m_textRotation);
    if (m_horizontalRotation != 0.0)
        filer->wrAngle(51, m_horizontalRotation);
    filer->wrVector3dOpt(210, m_normal, OdGeVector3d::kZAxis);
    const OdDbObjectId style = dimensionStyle();
    const OdString styleName = style.isNull() ? m_styleName : recordName(style);
    // A style with no name is written as Standard.
    filer->wrString(3, styleName.isEmpty() ? OdString(OD_T("Standard")) : styleName);
    // The kind's marker and groups follow the common part, through the virtual dxfOutKindFields.
    dxfOutKindFields(filer);
}

// Handles groups shared by several kinds. Group 41 is not claimed here, so in the kind part it
// still reaches the common switch as the line spacing factor; the arc kind overrides this to take
// 41 itself.
bool OdDbDimension::dxfInKindGroup(OdDbDxfFiler* filer, int code)
{
    switch (code) {
    case 13: case 14: case 15: case 17: m_points[pointSlot(code)] = filer->rdPoint3d(); return true;
    case 16: m_points[4] = filer->rdPoint3d(); return true;
    case 40: m_values[0] = filer->rdDouble(); return true;
    case 50: m_values[2] = filer->rdAngle(); return true;
    case 52: m_values[3] = filer->rdAngle(); return true;
    default: return false;
    }
}

OdResult OdDbDimension::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    OdDbDatabase* db = filer->database();
    bool kindPart = false;
    OdInt16 flags = 0;
    // Groups of the common part and of the kind's part share numbers (41, 70):
    // the markers tell them apart; files without markers have only common ones.
    while (!filer->atEOF()) {
        const int code = filer->nextItem();
        // A negative code ends the groups, just as end of file does.
        if (code < 0)
            break;
        if (code == 100) {
            // Every marker other than AcDbDimension, such as AcDbAlignedDimension, switches to the
            // kind part, and a later AcDbDimension switches back.
            kindPart = filer->rdString() != OdString(OD_T("AcDbDimension"));
            continue;
        }
        // In the kind part the kind claims a group first, and whatever it declines falls to the
        // common switch.
        if (kindPart && dxfInKindGroup(filer, code))
            continue;
        switch (code) {
        case 2: {
            const OdString name = filer->rdString();
            // The block is found by name when the filer has a database; otherwise the name is kept
            // in m_blockName for dimBlockId to resolve later.
            m_block = db ? recordByName(db->getBlockTableId(), name) : OdDbObjectId();
            m_blockName = m_block.isNull() ? name : OdString();
            break;
        }
        case 10: m_points[0] = filer->rdPoint3d(); break;
        case 11: m_textPosition = filer->rdPoint3d(); break;
        case 12: m_blockPosition = filer->rdPoint3d(); break;
        case 70: flags = filer->rdInt16(); break;
        case 71: m_attachment = filer->rdInt16(); break;
        case 72: m_lineSpacingStyle = filer->rdInt16(); break;
        case 41: m_lineSpacingFactor = filer->rdDouble(); break;
        case 42: m_measurement = filer->rdDouble(); break;
        case 1: m_text = filer->rdString(); break;
        case 53: m_textRotation = filer->rdAngle(); break;
        case 51: m_horizontalRotation = filer->rdAngle(); break;
        case 210: m_normal = fileNormal(filer->rdPoint3d()); break;
        case 3: {
            m_styleName = filer->rdString();
            // The style is handled the same way: the name is kept only when no record was found.
            m_style = db ? recordByName(db->getDimStyleTableId(), m_styleName) : OdDbObjectId();
            if (!m_style.isNull())
                m_styleName.empty();
            break;
        }
        // Outside a kind part, groups the common part does not know still go to the kind, so files
        // without markers keep their kind points.
        default: dxfInKindGroup(filer, code); break;
        }
    }
    // Checked only after all groups are read, so on eInvalidInput the fields already read keep
    // their new values.
    for (const OdGePoint3d& point : m_points) {
        if (!isFinite(point))
            return eInvalidInput;
    }
    if (!isFinite(m_textPosition) || !isFinite(m_blockPosition))
        return eInvalidInput;
    // When bit 128 is absent, the builder places the text.
    m_defaultTextPosition = (flags & kUserTextPosition) == 0;
    // Only ordinates take bit 64 from the file; other kinds keep the m_kindFlags they had.
    if (dimensionType() == 6)
        m_kindFlags = static_cast<OdInt16>(flags & kOrdinateX);
    // The file's text position is in the plane's coordinates, and its z is taken as the elevation
    // before conversion to world.
    m_elevation = m_textPosition.z;
    m_textPosition = ocsToWcs(m_textPosition, m_normal);
    return eOk;
}

// Linear dimensions.

#define DIM_POINT(ClassName, getter, setter, code)                                                                     \
    OdGePoint3d ClassName::getter() const { return point(code); }                                                      \
    void ClassName::setter(const OdGePoint3d& value) { setPoint(code, value); }
// An accessor pair over value/setValue for one group code; code 0 reaches the jog symbol height
// slot.
#define DIM_VALUE(ClassName, getter, setter, code)                                                                     \
    double ClassName::getter() const { return value(code); }                                                           \
    void ClassName::setter(double v) { setValue(code, v); }

// One slot serves different meanings per kind: group 10 is the dimension line point here, the
// centre for radial dimensions and the far chord point for diametric ones.
DIM_POINT(OdDbAlignedDimension, xLine1Point, setXLine1Point, 13)
DIM_POINT(OdDbAlignedDimension, xLine2Point, setXLine2Point, 14)
DIM_POINT(OdDbAlignedDimension, dimLinePoint, setDimLinePoint, 10)
DIM_VALUE(OdDbAlignedDimension, oblique, setOblique, 52)
DIM_VALUE(OdDbAlignedDimension, jogSymbolHeight, setJogSymbolHeight, 0)
DIM_POINT(OdDbRotatedDimension, xLine1Point, setXLine1Point, 13)
DIM_POINT(OdDbRotatedDimension, xLine2Point, setXLine2Point, 14)
DIM_POINT(OdDbRotatedDimension, dimLinePoint, setDimLinePoint, 10)
DIM_VALUE(OdDbRotatedDimension, oblique, setOblique, 52)
DIM_VALUE(OdDbRotatedDimension, rotation, setRotation, 50)
DIM_VALUE(OdDbRotatedDimension, jogSymbolHeight, setJogSymbolHeight, 0)

bool OdDbAlignedDimension::jogSymbolOn() const
{
    assertReadEnabled();
    return m_jogOn;
}

void OdDbAlignedDimension::setJogSymbolOn(bool on)
{
    assertWriteEnabled();
    m_jogOn = on;
}

OdGePoint3d OdDbAlignedDimension::jogSymbolPosition() const
{
    assertReadEnabled();
    return m_jogPosition;
}

void OdDbAlignedDimension::setJogSymbolPosition(const OdGePoint3d& position)
{
    assertWriteEnabled();
    m_jogPosition = position;
}

bool OdDbRotatedDimension::jogSymbolOn() const
{
    assertReadEnabled();
    return m_jogOn;
}

void OdDbRotatedDimension::setJogSymbolOn(bool on)
{
    assertWriteEnabled();
    m_jogOn = on;
}

OdGePoint3d OdDbRotatedDimension::jogSymbolPosition() const
{
    assertReadEnabled();
    return m_jogPosition;
}

void OdDbRotatedDimension::setJogSymbolPosition(const OdGePoint3d& position)
{
    assertWriteEnabled();
    m_jogPosition = position;
}

void OdDbAlignedDimension::dxfOutKindFields(OdDbDxfFiler* filer) const
{
    filer->wrSubclassMarker(OD_T("AcDbAlignedDimension"));
    filer->wrPoint3d(13, point(13));
    filer->wrPoint3d(14, point(14));
    if (value(52) != 0.0)
        filer->wrAngle(52, value(52));
}

void OdDbRotatedDimension::dxfOutKindFields(OdDbDxfFiler* filer) const
{
    // Rotated dimensions write the aligned marker and groups, always write the rotation (50), then
    // write their own marker last.
    filer->wrSubclassMarker(OD_T("AcDbAlignedDimension"));
    filer->wrPoint3d(13, point(13));
    filer->wrPoint3d(14, point(14));
    filer->wrAngle(50, value(50));
    if (value(52) != 0.0)
        filer->wrAngle(52, value(52));
    filer->wrSubclassMarker(OD_T("AcDbRotatedDimension"));
}

// Radial and diametric dimensions.

DIM_POINT(OdDbRadialDimension, center, setCenter, 10)
DIM_POINT(OdDbRadialDimension, chordPoint, setChordPoint, 15)
DIM_VALUE(OdDbRadialDimension, leaderLength, setLeaderLength, 40)
DIM_POINT(OdDbDiametricDimension, farChordPoint, setFarChordPoint, 10)
DIM_POINT(OdDbDiametricDimension, chordPoint, setChordPoint, 15)
DIM_VALUE(OdDbDiametricDimension, leaderLength, setLeaderLength, 40)

void OdDbRadialDimension::dxfOutKindFields(OdDbDxfFiler* filer) const
{
    // The centre is group 10, which the common part writes.
    filer->wrSubclassMarker(OD_T("AcDbRadialDimension"));
    filer->wrPoint3d(15, point(15));
    filer->wrDouble(40, value(40));
}

void OdDbDiametricDimension::dxfOutKindFields(OdDbDxfFiler* filer) const
{
    filer->wrSubclassMarker(OD_T("AcDbDiametricDimension"));
    filer->wrPoint3d(15, point(15));
    filer->wrDouble(40, value(40));
}

// Angular dimensions.

DIM_POINT(OdDb2LineAngularDimension, xLine1Start, setXLine1Start, 13)
DIM_POINT(OdDb2LineAngularDimension, xLine1End, setXLine1End, 14)
DIM_POINT(OdDb2LineAngularDimension, xLine2Start, setXLine2Start, 15)
DIM_POINT(OdDb2LineAngularDimension, xLine2End, setXLine2End, 10)

OdGePoint3d OdDb2LineAngularDimension::arcPoint() const { return ocsToWcs(point(16), normal()); }
// The arc point is held in the plane's coordinates in the slot of group 16 and is converted on
// each get and set with the current normal.
void OdDb2LineAngularDimension::setArcPoint(const OdGePoint3d& value) { setPoint(16, wcsToOcs(value, normal())); }

void OdDb2LineAngularDimension::dxfOutKindFields(OdDbDxfFiler* filer) const
{
    filer->wrSubclassMarker(OD_T("AcDb2LineAngularDimension"));
    filer->wrPoint3d(13, point(13));
    filer->wrPoint3d(14, point(14));
    filer->wrPoint3d(15, point(15));
    filer->wrPoint3d(16, point(16));
}

DIM_POINT(OdDb3PointAngularDimension, xLine1Point, setXLine1Point, 13)
DIM_POINT(OdDb3PointAngularDimension, xLine2Point, setXLine2Point, 14)
DIM_POINT(OdDb3PointAngularDimension, centerPoint, setCenterPoint, 15)
DIM_POINT(OdDb3PointAngularDimension, arcPoint, setArcPoint, 10)

void OdDb3PointAngularDimension::dxfOutKindFields(OdDbDxfFiler* filer) const
{
    // The arc point is group 10, already written by the common part.
    filer->wrSubclassMarker(OD_T("AcDb3PointAngularDimension"));
    filer->wrPoint3d(13, point(13));
    filer->wrPoint3d(14, point(14));
    filer->wrPoint3d(15, point(15));
}

// Ordinate dimensions.

DIM_POINT(OdDbOrdinateDimension, origin, setOrigin, 10)
DIM_POINT(OdDbOrdinateDimension, definingPoint, setDefiningPoint, 13)
DIM_POINT(OdDbOrdinateDimension, leaderEndPoint, setLeaderEndPoint, 14)

bool OdDbOrdinateDimension::isUsingXAxis() const
{
    assertReadEnabled();
    return (m_kindFlags & kOrdinateX) != 0;
}

// Sets bit 64 of m_kindFlags, which dxfOutFields copies into group 70.
void OdDbOrdinateDimension::useXAxis()
{
    assertWriteEnabled();
    m_kindFlags |= kOrdinateX;
}

void OdDbOrdinateDimension::useYAxis()
{
    assertWriteEnabled();
    m_kindFlags &= static_cast<OdInt16>(~kOrdinateX);
}

void OdDbOrdinateDimension::dxfOutKindFields(OdDbDxfFiler* filer) const
{
    filer->wrSubclassMarker(OD_T("AcDbOrdinateDimension"));
    filer->wrPoint3d(13, point(13));
    filer->wrPoint3d(14, point(14));
}

// Arc length dimensions.

DIM_POINT(OdDbArcDimension, arcPoint, setArcPoint, 10)
DIM_POINT(OdDbArcDimension, xLine1Point, setXLine1Point, 13)
DIM_POINT(OdDbArcDimension, xLine2Point, setXLine2Point, 14)
DIM_POINT(OdDbArcDimension, centerPoint, setCenterPoint, 15)
DIM_POINT(OdDbArcDimension, leader1Point, setLeader1Point, 16)
DIM_POINT(OdDbArcDimension, leader2Point, setLeader2Point, 17)
DIM_VALUE(OdDbArcDimension, arcStartParam, setArcStartParam, 40)
DIM_VALUE(OdDbArcDimension, arcEndParam, setArcEndParam, 41)

bool OdDbArcDimension::isPartial() const
{
    assertReadEnabled();
    return (m_kindFlags & kPartial) != 0;
}

void OdDbArcDimension::setIsPartial(bool partial)
{
    assertWriteEnabled();
    // Sets or clears only bit 1, leaving the leader bit as it was.
    m_kindFlags = static_cast<OdInt16>(partial ? (m_kindFlags | kPartial) : (m_kindFlags & ~kPartial));
}

bool OdDbArcDimension::hasLeader() const
{
    assertReadEnabled();
    return (m_kindFlags & kLeader) != 0;
}

void OdDbArcDimension::setHasLeader(bool leader)
{
    assertWriteEnabled();
    m_kindFlags = static_cast<OdInt16>(leader ? (m_kindFlags | kLeader) : (m_kindFlags & ~kLeader));
}

void OdDbArcDimension::dxfOutKindFields(OdDbDxfFiler* filer) const
{
    filer->wrSubclassMarker(OD_T("AcDbArcDimension"));
    filer->wrPoint3d(13, point(13));
    filer->wrPoint3d(14, point(14));
    filer->wrPoint3d(15, point(15));
    // Each flag bit goes out as its own 0/1 group rather than as a bit mask.
    filer->wrInt16(70, isPartial() ? 1 : 0);
    filer->wrDouble(40, value(40));
    filer->wrDouble(41, value(41));
    filer->wrInt16(71, hasLeader() ? 1 : 0);
    filer->wrPoint3d(16, point(16));
    filer->wrPoint3d(17, point(17));
}

bool OdDbArcDimension::dxfInKindGroup(OdDbDxfFiler* filer, int code)
{
    switch (code) {
    case 40: setValue(40, filer->rdDouble()); return true;
    case 41: setValue(41, filer->rdDouble()); return true;
    // Any nonzero value counts as set; the setters need the object open for writing.
    case 70: setIsPartial(filer->rdInt16() != 0); return true;
    case 71: setHasLeader(filer->rdInt16() != 0); return true;
    // Other groups, points included, go to the shared handler.
    default: return OdDbDimension::dxfInKindGroup(filer, code);
    }
}

OdResult OdDbDimension::explode(OdRxObjectPtrArray& entitySet) const
{
    assertReadEnabled();
    // What is drawn: the block at its position, or without one what is built.
    const OdDbObjectId block = dimBlockId();
    // The drawn block's entities are moved only by the block position.
    if (!block.isNull())
        return DrawingRuntime::explodeBlockEntities(block, OdGeMatrix3d::translation(dimBlockPosition() - OdGePoint3d::kOrigin),
                                                    entitySet);
    // Built anew (as what is kept would be): the parts are the caller's own.
    std::vector<OdDbEntityPtr> geometry;
    double measured = 0.0;
    OdGePoint3d textAt;
    // Without a block the builder runs anew, so a kind with no builder returns eNotApplicable
    // here.
    const OdResult result = buildGeometry(geometry, measured, textAt);
    if (result != eOk)
        return result;
    for (const OdDbEntityPtr& entity : geometry)
        entitySet.append(OdRxObjectPtr(entity.get()));
    return eOk;
}

// Building the drawn dimension --------------------------------------------------

OdResult OdDbDimension::buildGeometry(std::vector<OdDbEntityPtr>&, double&, OdGePoint3d&) const
{
    // The base has no geometry to build: unless a kind overrides this, explode without a block and
    // recomputeDimBlock both return eNotApplicable.
    return eNotApplicable;
}

// Builds through the kind's buildGeometry, stores the result through placeBuilt, then records the
// measured value; nothing changes when building fails.
OdResult OdDbDimension::recomputeDimBlock(bool)
{
    assertWriteEnabled();
    std::vector<OdDbEntityPtr> geometry;
    double measured = 0.0;
    OdGePoint3d textAt;
    const OdResult result = buildGeometry(geometry, measured, textAt);
    if (result != eOk)
        return result;
    placeBuilt(geometry);
    m_measurement = measured;
    // A user-set text position is kept, and only a default one takes the builder's placement.
    if (m_defaultTextPosition)
        m_textPosition = textAt;
    return eOk;
}

namespace {

bool isDimensionBlockName(const OdString& name)
{
    // True for names starting with *D in either case, such as *d12; placeBuilt and
    // changeDimensionParts touch only such blocks.
    const QString text = name.toQString();
    return text.startsWith(QLatin1String("*D"), Qt::CaseInsensitive);
}

} // namespace

void OdDbDimension::placeBuilt(const std::vector<OdDbEntityPtr>& geometry)
{
    OdDbDatabase* db = database();
    // Without a database the parts wait in m_built until subAddedToDatabase places them.
    if (!db) {
        m_built = geometry;
        return;
    }
    // Its own anonymous block again, emptied; else a new one, which goes again if
    // filling it fails (no orphaned block).
    OdDbBlockTableRecordPtr block;
    const OdDbObjectId current = dimBlockId();
    if (!current.isNull()) {
        // Opened for writing because its entities are erased and replaced below.
        OdDbObjectPtr object = current.openObject(OdDb::kForWrite);
        OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(object.get());
        // A block with any other name is not reused, so a named block the dimension points to is
        // never emptied.
        if (!record.isNull() && isDimensionBlockName(record->getName()))
            block = record;
    }
    bool made = false;
    if (block.isNull()) {
        OdDbSymbolTablePtr table = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
        OdString name;
        // Picks the first free *D name: with *D1 and *D2 taken, the new block is *D3.
        for (int n = 1;; ++n) {
            name = OdString(QStringLiteral("*D%1").arg(n));
            if (!table->has(name))
                break;
        }
        block = OdDbBlockTableRecord::createObject();
        block->setName(name);
        table->add(block);
        made = true;
    }
    try {
        // Ids are gathered before any erase, so the iteration does not run over a block being
        // changed.
        std::vector<OdDbObjectId> old;
        for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
            old.push_back(it->objectId());
        for (const OdDbObjectId& id : old)
            if (OdDbObjectPtr object = id.openObject(OdDb::kForWrite))
                object->erase();
        for (const OdDbEntityPtr& entity : geometry)
            block->appendOdDbEntity(entity);
    } catch (...) {
        // Only a block made here is erased; a reused block keeps whatever changes were made before
        // the failure.
        if (made)
            block->erase();
        throw;
    }
    // From here on, dimBlockId returns this block without a name lookup.
    m_block = block->objectId();
    m_blockName.empty();
    // The built parts are placed directly, so explode and getGeomExtents add no offset.
    m_blockPosition = OdGePoint3d::kOrigin;
    m_built.clear();
}

namespace {

// Each entity of the dimension's drawn geometry, opened for writing.
template <class Change> void changeDimensionParts(const OdDbObjectId& block, std::vector<OdDbEntityPtr>& built,
                                                  const Change& change)
{
    // Parts waiting in m_built change first. Then, when the block resolves to a *D-named record,
    // each of its entities that opens as an entity changes too.
    for (const OdDbEntityPtr& entity : built)
        change(entity.get());
    if (block.isNull())
        return;
    OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(block.openObject().get());
    if (record.isNull() || !isDimensionBlockName(record->getName()))
        return;
    for (OdDbObjectIteratorPtr it = record->newIterator(); !it->done(); it->step()) {
        // Objects that do not open as OdDbEntity are skipped.
        OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObject(OdDb::kForWrite).get());
        if (!entity.isNull())
            change(entity.get());
    }
}

} // namespace

void OdDbDimension::setSubentsColor(const OdCmColor& color)
{
    assertWriteEnabled();
    // Changes the colour of each drawn part, both pending ones and those in the dimension's own
    // block.
    changeDimensionParts(dimBlockId(), m_built, [&color](OdDbEntity* entity) { entity->setColor(color); });
}

void OdDbDimension::setSubentsLayer(const OdDbObjectId& layerId)
{
    assertWriteEnabled();
    changeDimensionParts(dimBlockId(), m_built, [&layerId](OdDbEntity* entity) { entity->setLayer(layerId); });
}

void OdDbDimension::subAddedToDatabase()
{
    OdDbEntity::subAddedToDatabase();
    // Built before it had a database (while placed by a tracker): the block now.
    if (!m_built.empty()) {
        const std::vector<OdDbEntityPtr> geometry = m_built;
        placeBuilt(geometry);
    }
}

// Arrow blocks of dimension styles ------------------------------------------------

OdDbObjectId OdDbDimStyleTableRecord::arrowBlockByName(const OdString& arrowName)
{
    // An empty name means no arrow block, so a null id is returned.
    if (arrowName.isEmpty())
        return OdDbObjectId();
    OdDbDatabase* db = database();
    // Outside a database there is no block table, and the call throws OdError(eNoDatabase).
    if (!db)
        throw OdError(eNoDatabase);
    OdDbSymbolTablePtr table = db->getBlockTableId().safeOpenObject();
    // An existing block of that name is returned as it is.
    const OdDbObjectId found = table->getAt(arrowName);
    if (!found.isNull())
        return found;
    // Only _OBLIQUE, in any case, is made on demand; any other missing name throws
    // OdError(eKeyNotFound).
    if (arrowName.toQString().compare(QLatin1String("_OBLIQUE"), Qt::CaseInsensitive) != 0)
        throw OdError(eKeyNotFound);
    // The tick: a unit stroke at 45 degrees through the point, scaled by DIMASZ.
    table->upgradeOpen();
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(OD_T("_OBLIQUE")));
    const OdDbObjectId id = table->add(block);
    OdDbLinePtr tick = OdDbLine::createObject();
    tick->setStartPoint(OdGePoint3d(-0.5, -0.5, 0.0));
    tick->setEndPoint(OdGePoint3d(0.5, 0.5, 0.0));
    tick->setColorIndex(0); // by block: the dimension line's colour
    block->appendOdDbEntity(tick);
    return id;
}

void OdDbDimStyleTableRecord::setDimblk1(const OdString& arrowName)
{
    assertWriteEnabled();
    // An unknown name throws before the assignment, leaving the first arrow unchanged.
    m_arrow1 = arrowBlockByName(arrowName);
}

void OdDbDimStyleTableRecord::setDimblk2(const OdString& arrowName)
{
    assertWriteEnabled();
    m_arrow2 = arrowBlockByName(arrowName);
}
