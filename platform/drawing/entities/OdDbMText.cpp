/*
 * Implements the multi-line text entity. Its frame is a location, a unit normal and a unit
 * direction that lies in the plane of that normal. Setters that validate do so before
 * assertWriteEnabled. setNormal, setDirection and setRotation all keep the direction in the plane,
 * and rotation is derived from the direction rather than stored. The attachment is an index from 1
 * to 9 over a 3 by 3 grid; the horizontal and vertical mode accessors read and rewrite one axis of
 * it at a time. Style is kept as an object id plus a fallback name, and the dxf pair splits and
 * rejoins long contents in items of at most 250 characters.
 */
#include "OdDbMText.h"

#include "DbProperty.h"
#include "EntityDxf.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTable.h"

using namespace DrawingRuntime;

DRX_DEFINE_DB_CLASS(OdDbMText, OdDbEntity, OD_T("MTEXT"))

namespace {

// Returns an empty string when the id does not open to a symbol table record.
OdString recordName(const OdDbObjectId& id)
{
    OdDbObjectPtr object = id.openObject();
    const OdDbSymbolTableRecord* record = dynamic_cast<const OdDbSymbolTableRecord*>(object.get());
    return record ? record->getName() : OdString();
}

// The exchange format keeps a string item to 250 characters: longer contents go
// in 3 groups before the last part in group 1.
constexpr int kChunk = 250;

} // namespace

DB_PROPERTY(OdDbMText, OdGePoint3d, location, setLocation, const OdGePoint3d&, m_location)
DB_PROPERTY(OdDbMText, OdString, contents, setContents, const OdString&, m_contents)
DB_PROPERTY(OdDbMText, double, width, setWidth, double, m_width)
DB_PROPERTY(OdDbMText, OdInt16, lineSpacingStyle, setLineSpacingStyle, OdInt16, m_lineSpacingStyle)
DB_PROPERTY(OdDbMText, double, lineSpacingFactor, setLineSpacingFactor, double, m_lineSpacingFactor)

OdGeVector3d OdDbMText::normal() const
{
    assertReadEnabled();
    return m_normal;
}

void OdDbMText::setNormal(const OdGeVector3d& normal)
{
    // Validation comes first, so a zero normal throws before the entity is opened for write.
    const OdGeVector3d checked = checkedNormal(normal);
    assertWriteEnabled();
    // The direction stays in the plane.
    const double angle = ocsAngle(m_direction, m_normal);
    m_normal = checked;
    m_direction = ocsDirection(angle, m_normal);
}

OdGeVector3d OdDbMText::direction() const
{
    assertReadEnabled();
    return m_direction;
}

void OdDbMText::setDirection(const OdGeVector3d& direction)
{
    // Removes the component along the normal. Example: with normal (0,0,1), direction (1,0,1)
    // projects to (1,0,0). A direction parallel to the normal projects to zero and throws.
    const OdGeVector3d projected = direction - m_normal * direction.dotProduct(m_normal);
    if (projected.isZeroLength())
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_direction = projected.normal();
}

double OdDbMText::rotation() const
{
    assertReadEnabled();
    return ocsAngle(m_direction, m_normal);
}

void OdDbMText::setRotation(double angle)
{
    assertWriteEnabled();
    m_direction = ocsDirection(angle, m_normal);
}

double OdDbMText::textHeight() const
{
    assertReadEnabled();
    return m_height;
}

void OdDbMText::setTextHeight(double height)
{
    // Zero is accepted. NaN, infinities and negative values are rejected.
    if (!isFinite(height) || height < 0.0)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_height = height;
}

OdDbMText::AttachmentPoint OdDbMText::attachment() const
{
    assertReadEnabled();
    return static_cast<AttachmentPoint>(m_attachment);
}

void OdDbMText::setAttachment(AttachmentPoint attachment)
{
    // Only the nine grid positions 1 to 9 are accepted.
    if (attachment < kTopLeft || attachment > kBottomRight)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_attachment = static_cast<OdInt16>(attachment);
}

OdDbMText::FlowDirection OdDbMText::flowDirection() const
{
    assertReadEnabled();
    return static_cast<FlowDirection>(m_flow);
}

void OdDbMText::setFlowDirection(FlowDirection direction)
{
    if (direction < kLtoR || direction > kByStyle)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_flow = static_cast<OdInt16>(direction);
}

OdDbObjectId OdDbMText::textStyle() const
{
    assertReadEnabled();
    return m_style;
}

void OdDbMText::setTextStyle(const OdDbObjectId& styleId)
{
    assertWriteEnabled();
    m_style = styleId;
    m_styleName.empty();
}

OdDb::TextHorzMode OdDbMText::horizontalMode() const
{
    assertReadEnabled();
    // Attachments run row by row over the grid, so (attachment - 1) % 3 gives the column. Example:
    // kMiddleCenter is 5, and (5 - 1) % 3 = 1 gives center.
    switch ((m_attachment - 1) % 3) {
    case 1: return OdDb::kTextCenter;
    case 2: return OdDb::kTextRight;
    default: return OdDb::kTextLeft;
    }
}

void OdDbMText::setHorizontalMode(OdDb::TextHorzMode mode)
{
    assertWriteEnabled();
    // kTextMid also maps to the center column. Every mode other than center, mid and right maps to
    // the left column.
    const int column = mode == OdDb::kTextCenter || mode == OdDb::kTextMid ? 1 : mode == OdDb::kTextRight ? 2 : 0;
    // Keeps the row and replaces the column. Example: kBottomLeft (7) with kTextRight gives (6 /
    // 3) * 3 + 2 + 1 = 9, which is kBottomRight.
    m_attachment = static_cast<OdInt16>((m_attachment - 1) / 3 * 3 + column + 1);
}

OdDb::TextVertMode OdDbMText::verticalMode() const
{
    assertReadEnabled();
    // (attachment - 1) / 3 is the row. Example: 5 gives 1, which is middle.
    switch ((m_attachment - 1) / 3) {
    case 0: return OdDb::kTextTop;
    case 1: return OdDb::kTextVertMid;
    default: return OdDb::kTextBottom;
    }
}

void OdDbMText::setVerticalMode(OdDb::TextVertMode mode)
{
    assertWriteEnabled();
    // Every vertical mode other than top and mid, for example the baseline mode, maps to the
    // bottom row.
    const int row = mode == OdDb::kTextTop ? 0 : mode == OdDb::kTextVertMid ? 1 : 2;
    // Keeps the column and replaces the row. Example: kTopCenter (2) with kTextVertMid gives 1 * 3
    // + 1 + 1 = 5.
    m_attachment = static_cast<OdInt16>(row * 3 + (m_attachment - 1) % 3 + 1);
}

OdResult OdDbMText::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    // Maps the text's x axis and its in-plane y axis (normal cross direction). The new normal is
    // the cross product of the two mapped axes.
    const OdGeVector3d x = transform * m_direction;
    const OdGeVector3d y = transform * m_normal.crossProduct(m_direction);
    const OdGeVector3d normal = x.crossProduct(y);
    // A transform that flattens the text plane returns before anything is changed, leaving the
    // entity as it was.
    if (normal.isZeroLength())
        return eNotApplicable;
    m_location.transformBy(transform);
    m_normal = normal.normal();
    m_direction = x.normal();
    // Height scales with the stretch of the y axis and width with that of the x axis. Example:
    // scaling x by 2 with direction (1,0,0) doubles the width and leaves the height unchanged.
    m_height *= y.length();
    m_width *= x.length();
    return eOk;
}

OdResult OdDbMText::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    int lines = 1;
    // Each \P or \p paragraph code in the contents adds one line to the count.
    for (int i = 0; i + 1 < m_contents.getLength(); ++i) {
        if (m_contents.toQString().at(i) == '\\' && m_contents.toQString().at(i + 1).toUpper() == 'P')
            ++lines;
    }
    // When no reference width is set (zero or less), the width is estimated as the text height
    // times the character count.
    const double width = m_width > 0.0 ? m_width : m_height * m_contents.getLength();
    // Example: height 2.5 with contents "A\PB" gives 2 lines, so the height is 2.5 × 2 × 1.667 ×
    // 1.0 = 8.335 at the default spacing factor.
    const double height = m_height * lines * 1.667 * m_lineSpacingFactor;
    const OdGeVector3d x = m_direction;
    const OdGeVector3d y = m_normal.crossProduct(m_direction);
    const int column = (m_attachment - 1) % 3;
    const int row = (m_attachment - 1) / 3;
    // Columns 0, 1 and 2 shift the box left by none, half or all of its width. Rows 0, 1 and 2
    // shift it up by none, half or all of its height. The result is the top-left corner of the
    // box.
    const OdGePoint3d topLeft = m_location - x * (width * column / 2.0) + y * (height * row / 2.0);
    extents.set(topLeft, topLeft + x * width);
    extents.addPoint(topLeft - y * height);
    extents.addPoint(topLeft + x * width - y * height);
    return eOk;
}

void OdDbMText::dwgOutFields(OdDbDwgFiler* filer) const
{
    // The field order must match dwgInFields exactly. Both the style name and the style id are
    // written.
    OdDbEntity::dwgOutFields(filer);
    filer->wrPoint3d(m_location);
    filer->wrVector3d(m_normal);
    filer->wrVector3d(m_direction);
    filer->wrString(m_contents);
    filer->wrString(m_styleName);
    filer->wrSoftPointerId(m_style);
    filer->wrDouble(m_width);
    filer->wrDouble(m_height);
    filer->wrDouble(m_lineSpacingFactor);
    filer->wrInt16(m_attachment);
    filer->wrInt16(m_flow);
    filer->wrInt16(m_lineSpacingStyle);
}

OdResult OdDbMText::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_location = filer->rdPoint3d();
    m_normal = filer->rdVector3d();
    m_direction = filer->rdVector3d();
    m_contents = filer->rdString();
    m_styleName = filer->rdString();
    m_style = filer->rdSoftPointerId();
    m_width = filer->rdDouble();
    m_height = filer->rdDouble();
    m_lineSpacingFactor = filer->rdDouble();
    m_attachment = filer->rdInt16();
    m_flow = filer->rdInt16();
    m_lineSpacingStyle = filer->rdInt16();
    return eOk;
}

void OdDbMText::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbMText"));
    filer->wrPoint3d(10, m_location);
    filer->wrDouble(40, m_height);
    filer->wrDouble(41, m_width);
    filer->wrInt16(71, m_attachment);
    filer->wrInt16(72, m_flow);
    const QString text = m_contents.toQString();
    int at = 0;
    // Full 250-character items go out in group 3, and the remainder always goes out in group 1,
    // even when it is empty. Example: 600 characters give items of 250 and 250 in group 3, then
    // 100 in group 1.
    while (text.length() - at > kChunk) {
        int size = kChunk;
        // A surrogate pair stays in one item.
        if (text.at(at + size - 1).isHighSurrogate())
            --size;
        filer->wrString(3, OdString(text.mid(at, size)));
        at += size;
    }
    filer->wrString(1, OdString(text.mid(at)));
    // When the style id is set, the name is taken from the style record. The stored name is used
    // only when the id is null.
    const OdString style = m_style.isNull() ? m_styleName : recordName(m_style);
    filer->wrStringOpt(7, style);
    filer->wrVector3dOpt(210, m_normal, OdGeVector3d::kZAxis);
    filer->wrVector3d(11, m_direction);
    filer->wrInt16(73, m_lineSpacingStyle);
    filer->wrDouble(44, m_lineSpacingFactor);
}

OdResult OdDbMText::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    QString text;
    QString last;
    bool directionGiven = false;
    double rotation = 0.0;
    OdDbDatabase* db = filer->database();
    // Group 3 items are appended in the order they arrive, and group 1 is kept as the last part.
    // The two are joined once reading ends.
    readRest(filer, [&](int code) {
        switch (code) {
        case 10: m_location = filer->rdPoint3d(); break;
        case 40: m_height = filer->rdDouble(); break;
        case 41: m_width = filer->rdDouble(); break;
        case 71: {
            const OdInt16 value = filer->rdInt16();
            // An attachment value outside 1 to 9 falls back to kTopLeft.
            m_attachment = value >= kTopLeft && value <= kBottomRight ? value : OdInt16(kTopLeft);
            break;
        }
        case 72: {
            const OdInt16 value = filer->rdInt16();
            // A flow value outside kLtoR to kByStyle falls back to kLtoR.
            m_flow = value >= kLtoR && value <= kByStyle ? value : OdInt16(kLtoR);
            break;
        }
        case 3: text += filer->rdString().toQString(); break;
        case 1: last = filer->rdString().toQString(); break;
        case 7: {
            m_styleName = filer->rdString();
            // Looks up the name in the text style table of the filer's database. When the name
            // resolves, the id is kept and the name is cleared. Otherwise the id stays null and
            // the name is kept for writing back out.
            OdDbObjectPtr object = db ? db->getTextStyleTableId().openObject() : OdDbObjectPtr();
            const OdDbSymbolTable* table = dynamic_cast<const OdDbSymbolTable*>(object.get());
            m_style = table ? table->getAt(m_styleName) : OdDbObjectId();
            if (!m_style.isNull())
                m_styleName.empty();
            break;
        }
        case 210: m_normal = fileNormal(filer->rdPoint3d()); break;
        case 11:
            m_direction = asVector(filer->rdPoint3d());
            directionGiven = true;
            break;
        case 50: rotation = filer->rdAngle(); break;
        case 73: m_lineSpacingStyle = filer->rdInt16(); break;
        case 44: m_lineSpacingFactor = filer->rdDouble(); break;
        default: break;
        }
    });
    // Contents are assigned before validation, so they stay set even when eInvalidInput is
    // returned.
    m_contents = OdString(text + last);
    // A non-finite location, width or direction, or a non-finite or negative height, rejects the
    // whole entity.
    if (!isFinite(m_location) || !isFinite(m_height) || m_height < 0.0 || !isFinite(m_width)
        || !isFinite(asPoint(m_direction)))
        return eInvalidInput;
    // Without a direction the rotation (in the plane) gives it.
    if (!directionGiven || m_direction.isZeroLength())
        m_direction = ocsDirection(rotation, m_normal);
    else
        m_direction.normalize();
    return eOk;
}
