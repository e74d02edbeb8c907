/*
 * Implements the material object: a name, a description, ambient, diffuse and specular colours,
 * gloss, opacity, refraction index and six texture maps. DWG filing writes and reads these in one
 * fixed order through the colour, map and matrix helpers. DXF filing goes through exchangeFields,
 * a table of group code, value kind and pointer into this object. dxfInFields matches each
 * incoming group to a slot, keeping a copy of every group read and, separately, of those no slot
 * took. dxfOutFields replays the groups read when there are any, else writes the slots and then
 * the unmatched groups. Every setter calls changed, which drops the read copy so edited values are
 * written from the fields.
 */
#include "OdDbMaterial.h"

#include "OdDbFiler.h"

DRX_DEFINE_DB_CLASS(OdDbMaterial, OdDbObject, OD_T("MATERIAL"))

// One group of the exchange format and the field it goes to; a transform takes
// sixteen groups of one code.
struct OdDbMaterialSlot {
    enum Kind { kString, kInt16, kInt32, kDouble, kMethod, kTransform };
    int code;
    Kind kind;
    // Untyped; kind tells readers and writers which type to cast it to. A kTransform slot points
    // at a whole OdGiMapper, not at one double.
    void* field;
};

namespace {

using Slot = OdDbMaterialSlot;

// Pushes one map's slots in the order their groups are expected in DXF. dxfInFields only searches
// forward through the table, so this order decides which group fills which field.
void addMap(std::vector<Slot>& out, OdGiMaterialMap& map, int blend, int source, int file, int projection,
            int tiling, int autoTransform, int transform)
{
    out.push_back({blend, Slot::kDouble, &map.blendFactor});
    out.push_back({source, Slot::kInt16, &map.source});
    out.push_back({file, Slot::kString, &map.fileName});
    out.push_back({projection, Slot::kInt16, &map.mapper.projection});
    out.push_back({tiling, Slot::kInt16, &map.mapper.tiling});
    out.push_back({autoTransform, Slot::kInt16, &map.mapper.autoTransform});
    // Pointing at the mapper lets the reader set hasTransform once all sixteen matrix values are
    // in.
    out.push_back({transform, Slot::kTransform, &map.mapper});
}

void addColor(std::vector<Slot>& out, OdGiMaterialColor& color, int method, int factor, int value)
{
    out.push_back({method, Slot::kMethod, &color.method});
    out.push_back({factor, Slot::kDouble, &color.factor});
    out.push_back({value, Slot::kInt32, &color.colorValue});
}

void writeMatrix(OdDbDwgFiler* filer, const OdGiMapper& mapper)
{
    filer->wrBool(mapper.hasTransform);
    // Entries go row by row: i 6 is entry[1][2].
    for (int i = 0; i < 16; ++i)
        filer->wrDouble(mapper.transform.entry[i / 4][i % 4]);
}

void readMatrix(OdDbDwgFiler* filer, OdGiMapper& mapper)
{
    mapper.hasTransform = filer->rdBool();
    for (int i = 0; i < 16; ++i)
        mapper.transform.entry[i / 4][i % 4] = filer->rdDouble();
}

// The field order differs from the DXF slot order, which puts the blend factor first; only
// writeMap and readMap must agree with each other.
void writeMap(OdDbDwgFiler* filer, const OdGiMaterialMap& map)
{
    filer->wrInt16(map.source);
    filer->wrString(map.fileName);
    filer->wrDouble(map.blendFactor);
    filer->wrInt16(map.mapper.projection);
    filer->wrInt16(map.mapper.tiling);
    filer->wrInt16(map.mapper.autoTransform);
    writeMatrix(filer, map.mapper);
}

void readMap(OdDbDwgFiler* filer, OdGiMaterialMap& map)
{
    map.source = filer->rdInt16();
    map.fileName = filer->rdString();
    map.blendFactor = filer->rdDouble();
    map.mapper.projection = filer->rdInt16();
    map.mapper.tiling = filer->rdInt16();
    map.mapper.autoTransform = filer->rdInt16();
    readMatrix(filer, map.mapper);
}

void writeColor(OdDbDwgFiler* filer, const OdGiMaterialColor& color)
{
    filer->wrInt16(static_cast<OdInt16>(color.method));
    filer->wrDouble(color.factor);
    filer->wrInt32(color.colorValue);
}

void readColor(OdDbDwgFiler* filer, OdGiMaterialColor& color)
{
    // Only a stored 1 reads as kOverride; 0, 2 or any other value reads as kInherit.
    color.method = filer->rdInt16() == 1 ? OdGiMaterialColor::kOverride : OdGiMaterialColor::kInherit;
    color.factor = filer->rdDouble();
    color.colorValue = filer->rdInt32();
}

// Builds a singly linked list through setNext. Both pointers start null, the first item becomes
// head, and tail then moves to each new item.
void append(OdResBufPtr& head, OdResBufPtr& tail, const OdResBufPtr& item)
{
    if (tail.isNull())
        head = item;
    else
        tail->setNext(item.get());
    tail = item;
}

} // namespace

std::vector<OdDbMaterialSlot> OdDbMaterial::exchangeFields() const
{
    // The slots need writable pointers for dxfInFields; dxfOutFields only reads through them. They
    // point into this object, so the returned vector is valid only while the object lives.
    OdDbMaterial* self = const_cast<OdDbMaterial*>(this);
    std::vector<Slot> out;
    out.push_back({1, Slot::kString, &self->m_name});
    out.push_back({2, Slot::kString, &self->m_description});
    addColor(out, self->m_ambient, 70, 40, 90);
    addColor(out, self->m_diffuse, 71, 41, 91);
    addMap(out, self->m_diffuseMap, 42, 72, 3, 73, 74, 75, 43);
    out.push_back({44, Slot::kDouble, &self->m_gloss});
    // Reordering these pushes changes both the DXF output order and which field a code shared by
    // two slots lands in.
    addColor(out, self->m_specular, 73, 45, 92);
    addMap(out, self->m_specularMap, 46, 77, 4, 78, 79, 170, 47);
    addMap(out, self->m_reflectionMap, 48, 171, 6, 172, 173, 174, 49);
    out.push_back({140, Slot::kDouble, &self->m_opacity});
    addMap(out, self->m_opacityMap, 141, 175, 7, 176, 177, 178, 142);
    addMap(out, self->m_bumpMap, 143, 179, 8, 270, 271, 272, 144);
    out.push_back({145, Slot::kDouble, &self->m_refractionIndex});
    addMap(out, self->m_refractionMap, 146, 273, 9, 274, 275, 276, 147);
    return out;
}

void OdDbMaterial::changed()
{
    // Without this, dxfOutFields would keep replaying the groups read earlier and lose the edit.
    m_readGroups = OdResBufPtr();
}

OdString OdDbMaterial::name() const
{
    assertReadEnabled();
    return m_name;
}

void OdDbMaterial::setName(const OdString& name)
{
    assertWriteEnabled();
    m_name = name;
    changed();
}

OdString OdDbMaterial::description() const
{
    assertReadEnabled();
    return m_description;
}

void OdDbMaterial::setDescription(const OdString& description)
{
    assertWriteEnabled();
    m_description = description;
    changed();
}

void OdDbMaterial::ambient(OdGiMaterialColor& color) const
{
    assertReadEnabled();
    color = m_ambient;
}

void OdDbMaterial::setAmbient(const OdGiMaterialColor& color)
{
    assertWriteEnabled();
    m_ambient = color;
    changed();
}

void OdDbMaterial::diffuse(OdGiMaterialColor& color, OdGiMaterialMap& map) const
{
    assertReadEnabled();
    color = m_diffuse;
    map = m_diffuseMap;
}

void OdDbMaterial::setDiffuse(const OdGiMaterialColor& color, const OdGiMaterialMap& map)
{
    assertWriteEnabled();
    m_diffuse = color;
    m_diffuseMap = map;
    changed();
}

void OdDbMaterial::specular(OdGiMaterialColor& color, OdGiMaterialMap& map, double& glossFactor) const
{
    assertReadEnabled();
    color = m_specular;
    map = m_specularMap;
    glossFactor = m_gloss;
}

void OdDbMaterial::setSpecular(const OdGiMaterialColor& color, const OdGiMaterialMap& map, double glossFactor)
{
    assertWriteEnabled();
    m_specular = color;
    m_specularMap = map;
    m_gloss = glossFactor;
    changed();
}

void OdDbMaterial::reflection(OdGiMaterialMap& map) const
{
    assertReadEnabled();
    map = m_reflectionMap;
}

void OdDbMaterial::setReflection(const OdGiMaterialMap& map)
{
    assertWriteEnabled();
    m_reflectionMap = map;
    changed();
}

void OdDbMaterial::opacity(double& percentage, OdGiMaterialMap& map) const
{
    assertReadEnabled();
    percentage = m_opacity;
    map = m_opacityMap;
}

void OdDbMaterial::setOpacity(double percentage, const OdGiMaterialMap& map)
{
    assertWriteEnabled();
    m_opacity = percentage;
    m_opacityMap = map;
    changed();
}

void OdDbMaterial::bump(OdGiMaterialMap& map) const
{
    assertReadEnabled();
    map = m_bumpMap;
}

void OdDbMaterial::setBump(const OdGiMaterialMap& map)
{
    assertWriteEnabled();
    m_bumpMap = map;
    changed();
}

void OdDbMaterial::refraction(double& index, OdGiMaterialMap& map) const
{
    assertReadEnabled();
    index = m_refractionIndex;
    map = m_refractionMap;
}

void OdDbMaterial::setRefraction(double index, const OdGiMaterialMap& map)
{
    assertWriteEnabled();
    m_refractionIndex = index;
    m_refractionMap = map;
    changed();
}

void OdDbMaterial::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbObject::dwgOutFields(filer);
    filer->wrString(m_name);
    filer->wrString(m_description);
    writeColor(filer, m_ambient);
    writeColor(filer, m_diffuse);
    writeMap(filer, m_diffuseMap);
    writeColor(filer, m_specular);
    writeMap(filer, m_specularMap);
    filer->wrDouble(m_gloss);
    writeMap(filer, m_reflectionMap);
    filer->wrDouble(m_opacity);
    writeMap(filer, m_opacityMap);
    writeMap(filer, m_bumpMap);
    filer->wrDouble(m_refractionIndex);
    writeMap(filer, m_refractionMap);
    // Both group lists are kept in DWG too, so a material read from DXF, saved as DWG and read
    // back still replays its original groups on DXF output.
    filer->wrResBuf(m_readGroups.get());
    filer->wrResBuf(m_otherGroups.get());
}

OdResult OdDbMaterial::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbObject::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_name = filer->rdString();
    m_description = filer->rdString();
    readColor(filer, m_ambient);
    readColor(filer, m_diffuse);
    readMap(filer, m_diffuseMap);
    readColor(filer, m_specular);
    readMap(filer, m_specularMap);
    m_gloss = filer->rdDouble();
    readMap(filer, m_reflectionMap);
    m_opacity = filer->rdDouble();
    readMap(filer, m_opacityMap);
    readMap(filer, m_bumpMap);
    m_refractionIndex = filer->rdDouble();
    readMap(filer, m_refractionMap);
    m_readGroups = filer->rdResBuf();
    m_otherGroups = filer->rdResBuf();
    return eOk;
}

OdResult OdDbMaterial::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbObject::dxfInFields(filer);
    if (base != eOk)
        return base;
    // Without the subclass marker nothing is read and the error is returned.
    if (!filer->atSubclassData(OD_T("AcDbMaterial")))
        return eMissingSubclassMarker;
    assertWriteEnabled();
    // Some codes serve two fields (73: the diffuse map's projection, then the
    // specular colour's method): a group goes to the first field of its code at or
    // after the last one filled.
    const std::vector<Slot> fields = exchangeFields();
    // fields.size() is one past every index and serves as "no slot".
    const std::size_t none = fields.size();
    // Search start: one past the last slot filled.
    std::size_t next = 0;
    std::size_t inTransform = none;
    int transformValues = 0;
    OdResBufPtr readHead, readTail, otherHead, otherTail;
    // Stops at extended data or when nextRb yields null.
    while (!filer->atExtendedData()) {
        OdResBufPtr item = filer->nextRb();
        if (item.isNull())
            break;
        const int code = item->restype();
        // Every group, matched or not, goes into the read list, so it can be replayed unchanged.
        append(readHead, readTail, item->copyItem());
        std::size_t slot = none;
        // While a transform is open, groups of its code stay with it even though next has already
        // moved past the slot.
        if (inTransform != none && fields[inTransform].code == code) {
            slot = inTransform;
        } else {
            if (inTransform != none) {
                // A transform cut short stays unset.
                next = inTransform + 1;
                inTransform = none;
                transformValues = 0;
            }
            // The search only moves forward: a second code 1 after the description finds no slot
            // and goes to the other groups.
            for (std::size_t i = next; i < fields.size() && slot == none; ++i) {
                if (fields[i].code == code)
                    slot = i;
            }
        }
        if (slot == none) {
            append(otherHead, otherTail, item->copyItem());
            continue;
        }
        const Slot& field = fields[slot];
        // next is set past the slot even for a transform's groups; the open-transform check above
        // is what keeps them together.
        next = slot + 1;
        switch (field.kind) {
        case Slot::kString: *static_cast<OdString*>(field.field) = item->getString(); break;
        case Slot::kInt16: *static_cast<OdInt16*>(field.field) = item->getInt16(); break;
        case Slot::kInt32: *static_cast<OdInt32*>(field.field) = item->getInt32(); break;
        case Slot::kDouble: *static_cast<double*>(field.field) = item->getDouble(); break;
        case Slot::kMethod:
            *static_cast<OdGiMaterialColor::Method*>(field.field) =
                item->getInt16() == 1 ? OdGiMaterialColor::kOverride : OdGiMaterialColor::kInherit;
            break;
        case Slot::kTransform: {
            OdGiMapper* mapper = static_cast<OdGiMapper*>(field.field);
            // Values fill the matrix row by row: the sixth group (transformValues 5) goes to
            // entry[1][1].
            mapper->transform.entry[transformValues / 4][transformValues % 4] = item->getDouble();
            inTransform = slot;
            // After the sixteenth value the matrix counts as present and the slot closes. A
            // seventeenth group of that code then searches onward from the next slot.
            if (++transformValues == 16) {
                mapper->hasTransform = true;
                inTransform = none;
                transformValues = 0;
            }
            break;
        }
        }
    }
    // Lists from an earlier read are replaced even when this read found no groups; with none,
    // dxfOutFields falls back to the fields.
    m_readGroups = readHead;
    m_otherGroups = otherHead;
    return eOk;
}

void OdDbMaterial::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbObject::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbMaterial"));
    // The read list already holds every unmatched group too, so returning here avoids writing them
    // twice.
    if (!m_readGroups.isNull()) {
        for (const OdResBuf* item = m_readGroups.get(); item; item = item->next().get())
            filer->wrRb(item);
        return;
    }
    for (const Slot& field : exchangeFields()) {
        switch (field.kind) {
        case Slot::kString: filer->wrString(field.code, *static_cast<const OdString*>(field.field)); break;
        case Slot::kInt16: filer->wrInt16(field.code, *static_cast<const OdInt16*>(field.field)); break;
        case Slot::kInt32: filer->wrInt32(field.code, *static_cast<const OdInt32*>(field.field)); break;
        case Slot::kDouble: filer->wrDouble(field.code, *static_cast<const double*>(field.field)); break;
        case Slot::kMethod:
            filer->wrInt16(field.code, static_cast<OdInt16>(*static_cast<const OdGiMaterialColor::Method*>(field.field)));
            break;
        case Slot::kTransform: {
            const OdGiMapper* mapper = static_cast<const OdGiMapper*>(field.field);
            // A transform is written as sixteen groups or not at all, which is what dxfInFields
            // needs to set hasTransform again.
            if (mapper->hasTransform) {
                for (int i = 0; i < 16; ++i)
                    filer->wrDouble(field.code, mapper->transform.entry[i / 4][i % 4]);
            }
            break;
        }
        }
    }
    // Unmatched groups follow all slot fields, so their original position among the others is not
    // kept.
    for (const OdResBuf* item = m_otherGroups.get(); item; item = item->next().get())
        filer->wrRb(item);
}
