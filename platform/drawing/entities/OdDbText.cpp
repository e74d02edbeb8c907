// Single-line text, attribute definitions and attributes.

#include "OdDbText.h"

#include "DbProperty.h"
#include "EntityDxf.h"
#include "OdDbAttribute.h"
#include "OdDbAttributeDefinition.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTable.h"
#include "OdDbTables.h"

using namespace DrawingRuntime;

// Each class is declared with its base and its DXF name; attribute definitions and attributes
// derive from text, so the text filing below is the first part of theirs and their own fields
// follow it.
DRX_DEFINE_DB_CLASS(OdDbText, OdDbEntity, OD_T("TEXT"))
DRX_DEFINE_DB_CLASS(OdDbAttributeDefinition, OdDbText, OD_T("ATTDEF"))
DRX_DEFINE_DB_CLASS(OdDbAttribute, OdDbText, OD_T("ATTRIB"))

namespace {

// Bit values of the attribute flags word that definitions and attributes share. DXF reading masks
// group 70 with 15, so only these four bits survive, e.g. 0x1F is read as 0x0F.
enum AttributeFlag : OdInt16 { kInvisibleFlag = 1, kConstantFlag = 2, kVerifyFlag = 4, kPresetFlag = 8 };

// Gives the name of the record the id opens to, or an empty string when what opens is not a symbol
// table record; a null pointer also ends there, because dynamic_cast of a null pointer yields
// null.
OdString styleName(const OdDbObjectId& id)
{
    OdDbObjectPtr object = id.openObject();
    const OdDbSymbolTableRecord* record = dynamic_cast<const OdDbSymbolTableRecord*>(object.get());
    return record ? record->getName() : OdString();
}

// Looks a style up by name in the database's text style table. With no database, or when the table
// does not open as a symbol table, the result is a null id, which the DXF reader treats as an
// unresolved style.
OdDbObjectId styleId(OdDbDatabase* db, const OdString& name)
{
    if (!db)
        return OdDbObjectId();
    OdDbObjectPtr object = db->getTextStyleTableId().openObject();
    const OdDbSymbolTable* table = dynamic_cast<const OdDbSymbolTable*>(object.get());
    return table ? table->getAt(name) : OdDbObjectId();
}

} // namespace

DB_PROPERTY(OdDbText, OdGePoint3d, position, setPosition, const OdGePoint3d&, m_position)
DB_PROPERTY(OdDbText, OdGePoint3d, alignmentPoint, setAlignmentPoint, const OdGePoint3d&, m_alignment)
DB_PROPERTY(OdDbText, double, thickness, setThickness, double, m_thickness)
DB_PROPERTY(OdDbText, double, oblique, setOblique, double, m_oblique)
DB_PROPERTY(OdDbText, double, rotation, setRotation, double, m_rotation)
DB_PROPERTY(OdDbText, double, widthFactor, setWidthFactor, double, m_widthFactor)
DB_PROPERTY(OdDbText, OdString, textString, setTextString, const OdString&, m_text)

bool OdDbText::isDefaultAlignment() const
{
    assertReadEnabled();
    // Left with baseline is the one case where the alignment point is not used: finishDxfIn
    // overwrites it with the position, and dxfOutTextFields leaves group 11 out.
    return m_horizontal == OdDb::kTextLeft && m_vertical == OdDb::kTextBase;
}

OdGeVector3d OdDbText::normal() const
{
    assertReadEnabled();
    return m_normal;
}

void OdDbText::setNormal(const OdGeVector3d& normal)
{
    // The normal goes through checkedNormal before the object is asserted writable, and only the
    // checked value is stored.
    const OdGeVector3d checked = checkedNormal(normal);
    assertWriteEnabled();
    m_normal = checked;
}

double OdDbText::height() const
{
    assertReadEnabled();
    return m_height;
}

void OdDbText::setHeight(double height)
{
    // The check comes before assertWriteEnabled, so bad input throws without touching the object;
    // zero is allowed, while NaN and infinities are not.
    if (!isFinite(height) || height < 0.0)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_height = height;
}

OdDbObjectId OdDbText::textStyle() const
{
    assertReadEnabled();
    return m_style;
}

void OdDbText::setTextStyle(const OdDbObjectId& styleId)
{
    assertWriteEnabled();
    m_style = styleId;
    m_styleName.empty();
}

bool OdDbText::isMirroredInX() const
{
    assertReadEnabled();
    // Bit 2 of the generation word is the X mirror and bit 4 the Y mirror; the two are
    // independent, and any other bits are kept as they were read.
    return (m_generation & 2) != 0;
}

void OdDbText::mirrorInX(bool mirror)
{
    assertWriteEnabled();
    // Sets or clears bit 2 only, e.g. a generation of 6 becomes 4 when mirroring in X is turned
    // off.
    m_generation = static_cast<OdInt16>(mirror ? (m_generation | 2) : (m_generation & ~2));
}

bool OdDbText::isMirroredInY() const
{
    assertReadEnabled();
    return (m_generation & 4) != 0;
}

void OdDbText::mirrorInY(bool mirror)
{
    assertWriteEnabled();
    m_generation = static_cast<OdInt16>(mirror ? (m_generation | 4) : (m_generation & ~4));
}

OdDb::TextHorzMode OdDbText::horizontalMode() const
{
    assertReadEnabled();
    return static_cast<OdDb::TextHorzMode>(m_horizontal);
}

void OdDbText::setHorizontalMode(OdDb::TextHorzMode mode)
{
    // The range test depends on the enum running without gaps from kTextLeft (0) to kTextFit (5);
    // any other value throws before the object changes.
    if (mode < OdDb::kTextLeft || mode > OdDb::kTextFit)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_horizontal = static_cast<OdInt16>(mode);
}

OdDb::TextVertMode OdDbText::verticalMode() const
{
    assertReadEnabled();
    return static_cast<OdDb::TextVertMode>(m_vertical);
}

void OdDbText::setVerticalMode(OdDb::TextVertMode mode)
{
    if (mode < OdDb::kTextBase || mode > OdDb::kTextTop)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_vertical = static_cast<OdInt16>(mode);
}

void OdDbText::setVerticalModeRaw(OdInt16 mode)
{
    m_vertical = mode >= OdDb::kTextBase && mode <= OdDb::kTextTop ? mode : OdInt16(OdDb::kTextBase);
}

OdResult OdDbText::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    // The writing direction and the up direction (the normal crossed with the writing direction)
    // are both mapped, and the new normal is their cross product. A transform that flattens them
    // onto one line gives a zero normal and returns eNotApplicable before any field changes.
    const OdGeVector3d direction = transform * ocsDirection(m_rotation, m_normal);
    const OdGeVector3d up = transform * m_normal.crossProduct(ocsDirection(m_rotation, m_normal));
    const OdGeVector3d normal = direction.crossProduct(up);
    if (normal.isZeroLength())
        return eNotApplicable;
    m_position.transformBy(transform);
    m_alignment.transformBy(transform);
    m_thickness *= (transform * m_normal).length();
    m_normal = normal.normal();
    // The rotation is measured again from the mapped direction, in the plane of the new normal, so
    // it stays an angle within the text's own plane.
    m_rotation = ocsAngle(direction, m_normal);
    // Height follows the stretch of the up direction, and the width factor takes the ratio of the
    // stretch along the text to the stretch upward, e.g. scaling X by 2 and Y by 1 on unrotated
    // text keeps the height and doubles the width factor.
    m_height *= up.length();
    if (direction.length() > 0.0 && up.length() > 0.0)
        m_widthFactor *= direction.length() / up.length();
    return eOk;
}

OdResult OdDbText::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    // Each character counts as one height times the width factor wide, e.g. height 2.5, factor 1
    // and "ABCD" give a run of 10. The box spans that run from the position and one height up; the
    // oblique angle and the alignment play no part.
    const OdGeVector3d along = ocsDirection(m_rotation, m_normal) * (m_height * m_widthFactor * m_text.getLength());
    const OdGeVector3d up = m_normal.crossProduct(ocsDirection(m_rotation, m_normal)) * m_height;
    extents.set(m_position, m_position + along);
    extents.addPoint(m_position + up);
    extents.addPoint(m_position + along + up);
    return eOk;
}

void OdDbText::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    filer->wrPoint3d(m_position);
    filer->wrPoint3d(m_alignment);
    filer->wrVector3d(m_normal);
    filer->wrString(m_text);
    filer->wrString(m_styleName);
    filer->wrSoftPointerId(m_style);
    filer->wrDouble(m_thickness);
    filer->wrDouble(m_oblique);
    filer->wrDouble(m_rotation);
    filer->wrDouble(m_height);
    filer->wrDouble(m_widthFactor);
    filer->wrInt16(m_generation);
    filer->wrInt16(m_horizontal);
    filer->wrInt16(m_vertical);
}

OdResult OdDbText::dwgInFields(OdDbDwgFiler* filer)
{
    // On a base error, returns it before reading any text field. The values read here get no range
    // checks, unlike the DXF path through finishDxfIn.
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_position = filer->rdPoint3d();
    m_alignment = filer->rdPoint3d();
    m_normal = filer->rdVector3d();
    m_text = filer->rdString();
    m_styleName = filer->rdString();
    m_style = filer->rdSoftPointerId();
    m_thickness = filer->rdDouble();
    m_oblique = filer->rdDouble();
    m_rotation = filer->rdDouble();
    m_height = filer->rdDouble();
    m_widthFactor = filer->rdDouble();
    m_generation = filer->rdInt16();
    m_horizontal = filer->rdInt16();
    m_vertical = filer->rdInt16();
    return eOk;
}

void OdDbText::dxfOutTextFields(OdDbDxfFiler* filer, bool withVerticalMode) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbText"));
    filer->wrDoubleOpt(39, m_thickness);
    filer->wrPoint3d(10, wcsToOcs(m_position, m_normal));
    filer->wrDouble(40, m_height);
    filer->wrString(1, m_text);
    // Zero angles are left out, and the reader then keeps its default of zero.
    if (m_rotation != 0.0)
        filer->wrAngle(50, m_rotation);
    filer->wrDoubleOpt(41, m_widthFactor, 1.0);
    if (m_oblique != 0.0)
        filer->wrAngle(51, m_oblique);
    // A resolved style is written under its record's current name. With no id, the name kept from
    // reading is written, so a style that the drawing lacks still survives a round trip.
    const OdString style = m_style.isNull() ? m_styleName : styleName(m_style);
    filer->wrStringOpt(7, style);
    filer->wrInt16Opt(71, m_generation);
    filer->wrInt16Opt(72, m_horizontal);
    // Group 11 is written only for a non-default alignment, which matches finishDxfIn setting the
    // alignment point to the position in the default case.
    if (m_horizontal != OdDb::kTextLeft || m_vertical != OdDb::kTextBase)
        filer->wrPoint3d(11, wcsToOcs(m_alignment, m_normal));
    filer->wrVector3dOpt(210, m_normal, OdGeVector3d::kZAxis);
    // Attribute definitions and attributes pass false here, because in their own part group 73 is
    // the field length and the vertical mode goes in group 74.
    if (withVerticalMode) {
        filer->wrSubclassMarker(OD_T("AcDbText"));
        filer->wrInt16Opt(73, m_vertical);
    }
}

void OdDbText::dxfOutFields(OdDbDxfFiler* filer) const { dxfOutTextFields(filer, true); }

bool OdDbText::dxfInTextGroup(OdDbDxfFiler* filer, int code)
{
    // Groups 10 and 11 are stored as read, in plane coordinates; finishDxfIn converts them after
    // every group is in, because the normal in group 210 may come after them.
    switch (code) {
    case 39: m_thickness = filer->rdDouble(); return true;
    case 10: m_position = filer->rdPoint3d(); return true;
    case 11: m_alignment = filer->rdPoint3d(); return true;
    case 40: m_height = filer->rdDouble(); return true;
    case 1: m_text = filer->rdString(); return true;
    case 50: m_rotation = filer->rdAngle(); return true;
    case 41: m_widthFactor = filer->rdDouble(); return true;
    case 51: m_oblique = filer->rdAngle(); return true;
    case 7: {
        m_styleName = filer->rdString();
        // When the name resolves, only the id is kept and the name is cleared, so writing uses the
        // record's own name. When it does not resolve, the id stays null and the name is kept.
        m_style = styleId(filer->database(), m_styleName);
        if (!m_style.isNull())
            m_styleName = OdString();
        return true;
    }
    case 71: m_generation = filer->rdInt16(); return true;
    case 72: {
        const OdInt16 mode = filer->rdInt16();
        // An out-of-range horizontal mode falls back to left instead of failing the read, e.g. 9
        // reads as kTextLeft.
        m_horizontal = mode >= OdDb::kTextLeft && mode <= OdDb::kTextFit ? mode : OdInt16(OdDb::kTextLeft);
        return true;
    }
    case 73: setVerticalModeRaw(filer->rdInt16()); return true;
    case 210: m_normal = fileNormal(filer->rdPoint3d()); return true;
    default: return false;
    }
}

OdResult OdDbText::finishDxfIn()
{
    // Rejects non-finite points, height, rotation or width factor, and a negative height. The
    // oblique angle and the thickness are not checked.
    if (!isFinite(m_position) || !isFinite(m_alignment) || !isFinite(m_height) || m_height < 0.0
        || !isFinite(m_rotation) || !isFinite(m_widthFactor))
        return eInvalidInput;
    // The conversion needs the final normal, which is why it waits until every group has been
    // read.
    m_position = ocsToWcs(m_position, m_normal);
    // Left and baseline texts have no alignment point of their own.
    if (m_horizontal == OdDb::kTextLeft && m_vertical == OdDb::kTextBase)
        m_alignment = m_position;
    else
        m_alignment = ocsToWcs(m_alignment, m_normal);
    return eOk;
}

OdResult OdDbText::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    // readRest hands each remaining group to the virtual dxfInTextGroup, so attribute definitions
    // and attributes see their own groups there first; the lambda drops the false that comes back
    // for a group nobody knows.
    readRest(filer, [&](int code) { dxfInTextGroup(filer, code); });
    return finishDxfIn();
}

// Attribute definitions.

DB_PROPERTY(OdDbAttributeDefinition, OdString, tag, setTag, const OdString&, m_tag)
DB_PROPERTY(OdDbAttributeDefinition, OdString, prompt, setPrompt, const OdString&, m_prompt)
DB_PROPERTY(OdDbAttributeDefinition, OdUInt16, fieldLength, setFieldLength, OdUInt16, m_fieldLength)

void OdDbAttributeDefinition::setFlag(OdInt16 flag, bool on)
{
    // Sets or clears only the bits given and asserts write access for all four flag setters.
    assertWriteEnabled();
    m_flags = static_cast<OdInt16>(on ? (m_flags | flag) : (m_flags & ~flag));
}

bool OdDbAttributeDefinition::isInvisible() const { assertReadEnabled(); return (m_flags & kInvisibleFlag) != 0; }
void OdDbAttributeDefinition::setInvisible(bool on) { setFlag(kInvisibleFlag, on); }
bool OdDbAttributeDefinition::isConstant() const { assertReadEnabled(); return (m_flags & kConstantFlag) != 0; }
void OdDbAttributeDefinition::setConstant(bool on) { setFlag(kConstantFlag, on); }
bool OdDbAttributeDefinition::isVerifiable() const { assertReadEnabled(); return (m_flags & kVerifyFlag) != 0; }
void OdDbAttributeDefinition::setVerifiable(bool on) { setFlag(kVerifyFlag, on); }
bool OdDbAttributeDefinition::isPreset() const { assertReadEnabled(); return (m_flags & kPresetFlag) != 0; }
void OdDbAttributeDefinition::setPreset(bool on) { setFlag(kPresetFlag, on); }

void OdDbAttributeDefinition::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbText::dwgOutFields(filer);
    filer->wrString(m_tag);
    filer->wrString(m_prompt);
    filer->wrInt16(m_flags);
    filer->wrInt16(static_cast<OdInt16>(m_fieldLength));
}

OdResult OdDbAttributeDefinition::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbText::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_tag = filer->rdString();
    m_prompt = filer->rdString();
    m_flags = filer->rdInt16();
    m_fieldLength = static_cast<OdUInt16>(filer->rdInt16());
    return eOk;
}

void OdDbAttributeDefinition::dxfOutFields(OdDbDxfFiler* filer) const
{
    // The same text part as for plain text, minus the vertical mode; that mode follows here as
    // group 74, because group 73 holds the field length in this part.
    dxfOutTextFields(filer, false);
    filer->wrSubclassMarker(OD_T("AcDbAttributeDefinition"));
    filer->wrString(3, m_prompt);
    filer->wrString(2, m_tag);
    filer->wrInt16(70, m_flags);
    filer->wrInt16Opt(73, static_cast<OdInt16>(m_fieldLength));
    filer->wrInt16Opt(74, static_cast<OdInt16>(verticalMode()));
}

bool OdDbAttributeDefinition::dxfInTextGroup(OdDbDxfFiler* filer, int code)
{
    switch (code) {
    case 3: m_prompt = filer->rdString(); return true;
    case 2: m_tag = filer->rdString(); return true;
    // Only the four flag bits are kept.
    case 70: m_flags = static_cast<OdInt16>(filer->rdInt16() & 15); return true;
    // Matched before the text handler for 73, so for attribute definitions group 73 is always the
    // field length, never the vertical mode.
    case 73: m_fieldLength = static_cast<OdUInt16>(filer->rdInt16()); return true;
    case 74: setVerticalModeRaw(filer->rdInt16()); return true;
    // Group 280 is read and dropped, so it is used up here and not passed on to the text part.
    case 280: filer->rdInt16(); return true;
    default: return OdDbText::dxfInTextGroup(filer, code);
    }
}

// Goes straight to the text reader; the class's own groups reach it through the virtual
// dxfInTextGroup.
OdResult OdDbAttributeDefinition::dxfInFields(OdDbDxfFiler* filer) { return OdDbText::dxfInFields(filer); }

// Attributes.

DB_PROPERTY(OdDbAttribute, OdString, tag, setTag, const OdString&, m_tag)
DB_PROPERTY(OdDbAttribute, OdUInt16, fieldLength, setFieldLength, OdUInt16, m_fieldLength)

void OdDbAttribute::setFlag(OdInt16 flag, bool on)
{
    assertWriteEnabled();
    m_flags = static_cast<OdInt16>(on ? (m_flags | flag) : (m_flags & ~flag));
}

bool OdDbAttribute::isInvisible() const { assertReadEnabled(); return (m_flags & kInvisibleFlag) != 0; }
void OdDbAttribute::setInvisible(bool on) { setFlag(kInvisibleFlag, on); }
bool OdDbAttribute::isConstant() const { assertReadEnabled(); return (m_flags & kConstantFlag) != 0; }
void OdDbAttribute::setConstant(bool on) { setFlag(kConstantFlag, on); }
bool OdDbAttribute::isVerifiable() const { assertReadEnabled(); return (m_flags & kVerifyFlag) != 0; }
void OdDbAttribute::setVerifiable(bool on) { setFlag(kVerifyFlag, on); }
bool OdDbAttribute::isPreset() const { assertReadEnabled(); return (m_flags & kPresetFlag) != 0; }
void OdDbAttribute::setPreset(bool on) { setFlag(kPresetFlag, on); }

void OdDbAttribute::setAttributeFromBlock(const OdDbAttributeDefinition* definition, const OdGeMatrix3d& blockTransform)
{
    if (!definition)
        throw OdError(eNullObjectPointer);
    assertWriteEnabled();
    // Every text field is copied through the public setters, which assert write access and check
    // their input, so a definition with a negative height or an out-of-range mode throws partway
    // through the copy.
    setPropertiesFrom(definition);
    setPosition(definition->position());
    setAlignmentPoint(definition->alignmentPoint());
    setNormal(definition->normal());
    setThickness(definition->thickness());
    setOblique(definition->oblique());
    setRotation(definition->rotation());
    setHeight(definition->height());
    setWidthFactor(definition->widthFactor());
    setTextString(definition->textString());
    setTextStyle(definition->textStyle());
    setHorizontalMode(definition->horizontalMode());
    setVerticalMode(definition->verticalMode());
    mirrorInX(definition->isMirroredInX());
    mirrorInY(definition->isMirroredInY());
    m_tag = definition->tag();
    m_fieldLength = definition->fieldLength();
    // The flags are rebuilt from the definition's getters, so only the four known bits carry over.
    m_flags = static_cast<OdInt16>((definition->isInvisible() ? kInvisibleFlag : 0)
                                   | (definition->isConstant() ? kConstantFlag : 0)
                                   | (definition->isVerifiable() ? kVerifyFlag : 0)
                                   | (definition->isPreset() ? kPresetFlag : 0));
    // Comes last because the copied position, alignment point and normal are all in the
    // definition's coordinates and have to move together. If transformBy refuses the transform,
    // the attribute keeps the definition's coordinates.
    transformBy(blockTransform);
}

void OdDbAttribute::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbText::dwgOutFields(filer);
    filer->wrString(m_tag);
    // An attribute has no prompt, so it writes one string fewer than a definition; dwgInFields
    // reads the same three fields after the text part.
    filer->wrInt16(m_flags);
    filer->wrInt16(static_cast<OdInt16>(m_fieldLength));
}

OdResult OdDbAttribute::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbText::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_tag = filer->rdString();
    m_flags = filer->rdInt16();
    m_fieldLength = static_cast<OdUInt16>(filer->rdInt16());
    return eOk;
}

void OdDbAttribute::dxfOutFields(OdDbDxfFiler* filer) const
{
    // The same layout as a definition, without the prompt in group 3.
    dxfOutTextFields(filer, false);
    filer->wrSubclassMarker(OD_T("AcDbAttribute"));
    filer->wrString(2, m_tag);
    filer->wrInt16(70, m_flags);
    filer->wrInt16Opt(73, static_cast<OdInt16>(m_fieldLength));
    filer->wrInt16Opt(74, static_cast<OdInt16>(verticalMode()));
}

bool OdDbAttribute::dxfInTextGroup(OdDbDxfFiler* filer, int code)
{
    switch (code) {
    case 2: m_tag = filer->rdString(); return true;
    case 70: m_flags = static_cast<OdInt16>(filer->rdInt16() & 15); return true;
    case 73: m_fieldLength = static_cast<OdUInt16>(filer->rdInt16()); return true;
    case 74: setVerticalModeRaw(filer->rdInt16()); return true;
    case 280: filer->rdInt16(); return true;
    default: return OdDbText::dxfInTextGroup(filer, code);
    }
}

OdResult OdDbAttribute::dxfInFields(OdDbDxfFiler* filer) { return OdDbText::dxfInFields(filer); }
