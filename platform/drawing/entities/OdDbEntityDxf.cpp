/*
 * Reads and writes the groups common to every entity in a DXF record: layer, linetype, colour,
 * line weight, linetype scale, visibility, transparency, material and shadow flags. Input first
 * runs the object part, then passes groups to dxfInEntityGroup until one it does not recognise;
 * that group is pushed back for the derived entity's own reader. Names are resolved to ids through
 * the database's symbol tables. Output writes mostly values that differ from their defaults and
 * turns ids back into names.
 */
#include "OdDbEntity.h"

#include "EntityDxf.h"
#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbLayerTable.h"
#include "OdDbSymbolTable.h"
#include "OdDbTables.h"

using namespace DrawingRuntime;

namespace {

// Opens the id and returns the name of the symbol table record, or an empty string when the object
// is not such a record.
OdString recordName(const OdDbObjectId& id)
{
    OdDbObjectPtr object = id.openObject();
    const OdDbSymbolTableRecord* record = dynamic_cast<const OdDbSymbolTableRecord*>(object.get());
    return record ? record->getName() : OdString();
}

// Looks the name up in the table that tableId opens; if that object is not a symbol table the
// result is a null id.
OdDbObjectId recordId(const OdDbObjectId& tableId, const OdString& name)
{
    OdDbObjectPtr object = tableId.openObject();
    const OdDbSymbolTable* table = dynamic_cast<const OdDbSymbolTable*>(object.get());
    return table ? table->getAt(name) : OdDbObjectId();
}

// Entities of a paper-space layout carry the paper-space flag besides their owner.
bool inPaperSpace(const OdDbEntity* entity)
{
    // Unowned and model-space entities are never in paper space; otherwise the owner must be a
    // block table record that is a layout.
    OdDbDatabase* db = entity->database();
    if (!db || entity->ownerId().isNull() || entity->ownerId() == db->getModelSpaceId())
        return false;
    OdDbObjectPtr owner = entity->ownerId().openObject();
    const OdDbBlockTableRecord* block = dynamic_cast<const OdDbBlockTableRecord*>(owner.get());
    return block && block->isLayout();
}

} // namespace

OdResult OdDbEntity::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbObject::dxfInFields(filer);
    if (base != eOk)
        return base;
    static const OdString marker(OD_T("AcDbEntity"));
    skipMarker(filer, marker);
    // The common groups come first; the part ends at the first other group, so
    // files without markers hand the rest to the entity's own part.
    while (!filer->atEOF()) {
        const int code = filer->nextItem();
        // A negative code also ends the common part, as the end of file does.
        if (code < 0)
            break;
        if (!dxfInEntityGroup(filer, code)) {
            // The unrecognised group is put back so the derived class reads it next; e.g. an
            // ellipse's group 10 stops this loop and is then read by the ellipse's own DXF reader.
            filer->pushBackItem();
            break;
        }
    }
    return eOk;
}

bool OdDbEntity::dxfInEntityGroup(OdDbDxfFiler* filer, int code)
{
    OdDbDatabase* db = filer->database();
    switch (code) {
    // An unknown layer name falls back to the database's layer-zero id; without a database the
    // layer stays as it was.
    case 8: {
        const OdString name = filer->rdString();
        const OdDbObjectId id = db ? recordId(db->getLayerTableId(), name) : OdDbObjectId();
        if (!id.isNull())
            m_layer = id;
        else if (db)
            m_layer = db->getLayerZeroId();
        return true;
    }
    case 6: {
        const OdString name = filer->rdString();
        // The name is read even with no database, so the group is still consumed.
        if (!db)
            return true;
        OdDbObjectId id;
        // BYLAYER and BYBLOCK are matched ignoring case to the database's special ids; any other
        // unknown name leaves the linetype unchanged.
        if (name.iCompare(OD_T("BYLAYER")) == 0)
            id = db->getLinetypeByLayerId();
        else if (name.iCompare(OD_T("BYBLOCK")) == 0)
            id = db->getLinetypeByBlockId();
        else
            id = recordId(db->getLinetypeTableId(), name);
        if (!id.isNull())
            m_linetype = id;
        return true;
    }
    case 62: {
        const OdInt16 index = filer->rdInt16();
        // Indices outside 0..257 are read and dropped.
        if (index >= 0 && index <= 257)
            m_color.setColorIndex(index);
        return true;
    }
    case 420: {
        // The value splits into bytes, e.g. 0x00FF8000 gives red 255, green 128, blue 0, and the
        // top byte is dropped; since 420 is written after 62, reading it second replaces the index
        // colour.
        const OdUInt32 rgb = static_cast<OdUInt32>(filer->rdInt32());
        m_color.setRGB(static_cast<OdUInt8>(rgb >> 16), static_cast<OdUInt8>(rgb >> 8), static_cast<OdUInt8>(rgb));
        return true;
    }
    case 370: {
        const OdInt16 weight = filer->rdInt16();
        // Weights below kLnWtByLwDefault or above 211 are read and dropped.
        if (weight >= OdDb::kLnWtByLwDefault && weight <= 211)
            m_lineWeight = weight;
        return true;
    }
    case 48: {
        const double scale = filer->rdDouble();
        // Zero, negative or non-finite scales keep the current scale.
        if (isFinite(scale) && scale > 0.0)
            m_linetypeScale = scale;
        return true;
    }
    case 60:
        // Non-zero sets the invisible flag and zero clears it, so the last group 60 wins.
        if (filer->rdInt16() != 0)
            m_classFlags |= kInvisible;
        else
            m_classFlags &= static_cast<OdUInt8>(~kInvisible);
        return true;
    case 440:
        m_transparency.serializeIn(static_cast<OdUInt32>(filer->rdInt32()));
        return true;
    case 347:
        m_material = filer->rdObjectId();
        return true;
    case 284: {
        // Shadows: 0 casts and receives, 1 casts, 2 receives, 3 neither.
        const OdInt16 mode = filer->rdInt16();
        // Values outside 0..3 clear both flags, the same as 0.
        setFlag(kNoCastShadows, mode == 2 || mode == 3);
        setFlag(kNoReceiveShadows, mode == 1 || mode == 3);
        return true;
    }
    case 67: case 430: case 390: case 92: case 160: case 310:
        // Paper space follows from the owner; colour names, plot style handles and
        // proxy graphics are not kept.
        return true;
    // Returning false ends the common part in dxfInFields and hands the group on.
    default:
        return false;
    }
    return true;
}

void OdDbEntity::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbObject::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbEntity"));
    // Group 67 is derived from the owner on output and ignored on input.
    if (inPaperSpace(this))
        filer->wrInt16(67, 1);
    const OdString layerName = m_layer.isNull() ? OdString() : recordName(m_layer);
    // A null layer, or one whose record has no name, is written as 0.
    filer->wrString(8, layerName.isEmpty() ? OdString(OD_T("0")) : layerName);
    if (!m_linetype.isNull()) {
        const OdString name = recordName(m_linetype);
        // A linetype is written only when its record has a name other than ByLayer, in any case.
        if (!name.isEmpty() && name.iCompare(OD_T("ByLayer")) != 0)
            filer->wrString(6, name);
    }
    // The index colour is written whenever the colour is not ByLayer; a true colour adds group 420
    // packed as red << 16 | green << 8 | blue, e.g. 255, 128, 0 gives 0xFF8000.
    if (!m_color.isByLayer()) {
        filer->wrInt16(62, m_color.colorIndex());
        if (m_color.isByColor())
            filer->wrInt32(420, static_cast<OdInt32>((OdUInt32(m_color.red()) << 16) | (OdUInt32(m_color.green()) << 8) |
                                                     m_color.blue()));
    }
    if (m_lineWeight != OdDb::kLnWtByLayer)
        filer->wrInt16(370, m_lineWeight);
    // Exact comparison, so only a scale of exactly 1.0 goes unwritten.
    if (m_linetypeScale != 1.0)
        filer->wrDouble(48, m_linetypeScale);
    if (m_classFlags & kInvisible)
        filer->wrInt16(60, 1);
    if (!m_transparency.isByLayer())
        filer->wrInt32(440, static_cast<OdInt32>(m_transparency.serializeOut()));
    // ByLayer is the default material and goes unsaid.
    OdDbDatabase* db = database() ? database() : filer->database();
    if (!m_material.isNull() && (!db || m_material != db->getMaterialByLayerId()))
        filer->wrObjectId(347, m_material);
    const bool noCast = (m_classFlags & kNoCastShadows) != 0;
    const bool noReceive = (m_classFlags & kNoReceiveShadows) != 0;
    if (noCast || noReceive)
        filer->wrInt16(284, noCast && noReceive ? 3 : noCast ? 2 : 1);
}
