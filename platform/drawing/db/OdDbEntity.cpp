/*
 * Implements the common display properties of drawing entities: layer, linetype and material held
 * as object ids, plus colour, transparency, lineweight, linetype scale and one byte of flags for
 * visibility, highlighting and shadows. Name-based setters look the name up in the entity's
 * database and hand the found id to the id setter, which checks write access and rejects null ids.
 * Seldom-used data (book colour id, plot style name, parts highlighted alone) lives in a Rare
 * block that is made on first write and freed again once all of it is empty. Highlighting needs
 * only read access and reports itself through the change notifier. dwgOutFields and dwgInFields
 * use one fixed field order and must change together.
 */
#include "OdDbEntity.h"

#include "DbProperty.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbLayerTable.h"
#include "OdDbTables.h"
#include "ObjectChangeNotifier.h"
#include "OdGiSubEntityTraits.h"

#include <algorithm>

DRX_DEFINE_ABSTRACT(OdDbEntity, OdDbObject)
DRX_DEFINE_ABSTRACT(OdDbCurve, OdDbEntity)

namespace {

// Name lookups need the database's symbol tables, so an entity not yet in a database throws
// eNotInDatabase here rather than returning null.
OdDbDatabase* requireDatabase(const OdDbEntity* entity)
{
    OdDbDatabase* db = entity->database();
    if (!db)
        throw OdError(eNotInDatabase);
    return db;
}

// Gives an empty string when the opened object is not a symbol table record, for instance when the
// open yields nothing and the dynamic_cast gives null.
OdString recordName(const OdDbObjectId& id)
{
    OdDbObjectPtr object = id.openObject();
    const OdDbSymbolTableRecord* record = dynamic_cast<const OdDbSymbolTableRecord*>(object.get());
    return record ? record->getName() : OdString();
}

} // namespace

OdString OdDbEntity::layer() const
{
    assertReadEnabled();
    return recordName(m_layer);
}

OdDbObjectId OdDbEntity::layerId() const
{
    assertReadEnabled();
    return m_layer;
}

// An unknown name throws eKeyNotFound and leaves the layer as it was; write access is only checked
// afterwards, inside the id overload.
void OdDbEntity::setLayer(const OdString& layerName)
{
    OdDbDatabase* db = requireDatabase(this);
    OdDbLayerTablePtr table = db->getLayerTableId().safeOpenObject();
    const OdDbObjectId id = table->getAt(layerName);
    if (id.isNull())
        throw OdError(eKeyNotFound);
    setLayer(id);
}

// Only a null id is rejected; the id is not checked to be a layer or to belong to this entity's
// database.
void OdDbEntity::setLayer(const OdDbObjectId& layerId)
{
    assertWriteEnabled();
    if (layerId.isNull())
        throw OdError(eNullObjectId);
    m_layer = layerId;
}

void OdDbEntity::setLayer(const OdDbObjectId& layerId, bool doSubents)
{
    // The entity's own layer is set first, so if that throws the subentities are left untouched.
    setLayer(layerId);
    if (doSubents)
        setSubentsLayer(layerId);
}

void OdDbEntity::setSubentsLayer(const OdDbObjectId&) {}

DB_PROPERTY(OdDbEntity, OdCmColor, color, setColor, const OdCmColor&, m_color)

void OdDbEntity::setColor(const OdCmColor& color, bool doSubents)
{
    setColor(color);
    if (doSubents)
        setSubentsColor(color);
}

void OdDbEntity::setSubentsColor(const OdCmColor&) {}

OdInt16 OdDbEntity::colorIndex() const
{
    return color().colorIndex();
}

void OdDbEntity::setColorIndex(OdInt16 colorIndex)
{
    setColor(OdCmColor::fromIndex(colorIndex));
}

OdString OdDbEntity::linetype() const
{
    assertReadEnabled();
    return recordName(m_linetype);
}

OdDbObjectId OdDbEntity::linetypeId() const
{
    assertReadEnabled();
    return m_linetype;
}

void OdDbEntity::setLinetype(const OdString& linetypeName)
{
    OdDbDatabase* db = requireDatabase(this);
    OdDbLinetypeTablePtr table = db->getLinetypeTableId().safeOpenObject();
    const OdDbObjectId id = table->getAt(linetypeName);
    if (id.isNull())
        throw OdError(eKeyNotFound);
    setLinetype(id);
}

void OdDbEntity::setLinetype(const OdDbObjectId& linetypeId)
{
    assertWriteEnabled();
    if (linetypeId.isNull())
        throw OdError(eNullObjectId);
    m_linetype = linetypeId;
}

DB_PROPERTY(OdDbEntity, double, linetypeScale, setLinetypeScale, double, m_linetypeScale)
DB_PROPERTY(OdDbEntity, OdCmTransparency, transparency, setTransparency, const OdCmTransparency&, m_transparency)

OdString OdDbEntity::plotStyleName() const
{
    assertReadEnabled();
    // No Rare block means no plot style name, so an empty string comes back.
    return m_rare ? m_rare->plotStyleName : OdString();
}

void OdDbEntity::setPlotStyleName(const OdString& name)
{
    assertWriteEnabled();
    // Clearing a name that was never set returns early instead of allocating the Rare block only
    // to free it again.
    if (name.isEmpty() && !m_rare)
        return;
    rare().plotStyleName = name;
    // An empty name frees the block when the colour id and both highlight lists are empty too.
    dropRareIfEmpty();
}

OdDbEntity::Rare& OdDbEntity::rare()
{
    // Only writers call this; readers test m_rare directly, so reading never allocates.
    if (!m_rare)
        m_rare = std::make_unique<Rare>();
    return *m_rare;
}

void OdDbEntity::dropRareIfEmpty()
{
    // All four fields must be empty: clearing the plot style while one marker is still highlighted
    // keeps the block.
    if (m_rare && m_rare->colorId.isNull() && m_rare->plotStyleName.isEmpty() && m_rare->highlightedMarkers.empty()
        && m_rare->highlightedParts.empty())
        m_rare.reset();
}

const std::vector<OdGsMarker>& OdDbEntity::highlightedMarkers() const
{
    // The shared empty vector lets the getter return a reference without a Rare block. A returned
    // reference must not be kept across changes, because dropRareIfEmpty can free the vector it
    // points into.
    static const std::vector<OdGsMarker> none;
    return m_rare ? m_rare->highlightedMarkers : none;
}

const std::vector<OdDbStub*>& OdDbEntity::highlightedParts() const
{
    static const std::vector<OdDbStub*> none;
    return m_rare ? m_rare->highlightedParts : none;
}
DB_PROPERTY(OdDbEntity, OdDbObjectId, materialId, setMaterial, const OdDbObjectId&, m_material)

OdDb::LineWeight OdDbEntity::lineWeight() const
{
    assertReadEnabled();
    return static_cast<OdDb::LineWeight>(m_lineWeight);
}

void OdDbEntity::setLineWeight(OdDb::LineWeight weight)
{
    assertWriteEnabled();
    m_lineWeight = weight;
}

OdDb::Visibility OdDbEntity::visibility() const
{
    assertReadEnabled();
    return (m_classFlags & kInvisible) ? OdDb::kInvisible : OdDb::kVisible;
}

void OdDbEntity::setVisibility(OdDb::Visibility visibility)
{
    assertWriteEnabled();
    // Only the kInvisible bit changes; the highlight, temporary and shadow bits are kept.
    m_classFlags = visibility == OdDb::kInvisible ? (m_classFlags | kInvisible) : (m_classFlags & ~kInvisible);
}

void OdDbEntity::highlight(bool on)
{
    assertReadEnabled();
    const OdUInt8 flags = on ? (m_classFlags | kHighlighted) : (m_classFlags & ~kHighlighted);
    // Setting the state it already has returns here, so repeated calls send no notification.
    if (flags == m_classFlags)
        return;
    m_classFlags = flags;
    // Highlighting opens nothing for write, so the views learn of it here.
    if (OdDbStub* stub = id()) {
        using DrawingRuntime::ObjectChange;
        // If parts or markers are highlighted alone, the change is reported as a general
        // appearance change so the views redraw those parts too. For example, highlight(true) with
        // one marker listed sends Appearance, not HighlightedWhole.
        const bool whole = highlightedMarkers().empty() && highlightedParts().empty();
        DrawingRuntime::notifyObjectChanged(stub, !whole ? ObjectChange::Appearance
                                                  : on   ? ObjectChange::HighlightedWhole
                                                         : ObjectChange::UnhighlightedWhole);
    }
}

bool OdDbEntity::isHighlighted() const
{
    return (m_classFlags & kHighlighted) != 0;
}

// Needs write access here and read access on the other entity; a null pointer throws
// eNullObjectPointer. Fields are copied directly, bypassing the setters' null checks, and the
// colour id is not copied.
void OdDbEntity::setPropertiesFrom(const OdDbEntity* other)
{
    assertWriteEnabled();
    if (!other)
        throw OdError(eNullObjectPointer);
    other->assertReadEnabled();
    m_layer = other->m_layer;
    m_linetype = other->m_linetype;
    m_material = other->m_material;
    m_color = other->m_color;
    m_transparency = other->m_transparency;
    m_lineWeight = other->m_lineWeight;
    m_linetypeScale = other->m_linetypeScale;
    setPlotStyleName(other->plotStyleName());
    // Only the visibility bit comes from the other entity; this entity's highlight, temporary
    // visibility and shadow bits stay.
    m_classFlags = static_cast<OdUInt8>((m_classFlags & ~kInvisible) | (other->m_classFlags & kInvisible));
}

// Falls back to the entity's own database and throws eNoDatabase when there is none. Transparency
// becomes its default, the plot style is cleared and the entity made visible; the colour id and
// the other flags are left alone.
void OdDbEntity::setDatabaseDefaults(OdDbDatabase* db)
{
    assertWriteEnabled();
    if (!db)
        db = database();
    if (!db)
        throw OdError(eNoDatabase);
    m_layer = db->getCLAYER();
    m_color = db->getCECOLOR();
    m_linetype = db->getCELTYPE();
    m_linetypeScale = db->getCELTSCALE();
    m_lineWeight = db->getCELWEIGHT();
    m_transparency = OdCmTransparency();
    m_material = db->getMaterialByLayerId();
    setPlotStyleName(OdString());
    m_classFlags &= static_cast<OdUInt8>(~kInvisible);
}

void OdDbEntity::setDatabaseDefaultsWhereUnset(OdDbDatabase* db)
{
    // No write check is made, and a null database does nothing.
    if (!db)
        return;
    // An id is replaced when it is null or belongs to another database, e.g. an entity copied in
    // from another drawing gets this database's current layer. Colour, lineweight and scale are
    // never touched here.
    if (m_layer.isNull() || m_layer.database() != db)
        m_layer = db->getCLAYER();
    if (m_linetype.isNull() || m_linetype.database() != db)
        m_linetype = db->getCELTYPE();
    if (m_material.isNull() || m_material.database() != db)
        m_material = db->getMaterialByLayerId();
}

OdResult OdDbEntity::explode(OdRxObjectPtrArray&) const
{
    return eNotApplicable;
}

OdDbEntityPtr OdDbEntity::subentPtr(const OdDbFullSubentPath&) const
{
    return OdDbEntityPtr();
}

OdResult OdDbEntity::transformSubentPathsBy(const OdDbFullSubentPathArray&, const OdGeMatrix3d&)
{
    return eNotApplicable;
}

void OdDbEntity::dragStatus(OdDb::DragStat) {}

void OdDbEntity::highlight(bool on, const OdDbFullSubentPath& path)
{
    assertReadEnabled();
    const OdDbSubentId part = path.subentId();
    const OdDbObjectIdArray& ids = path.objectIds();
    // More than one id with no subentity type means the path ends in a nested entity; its last id
    // alone is listed in highlightedParts.
    if (ids.size() > 1 && part.type() == OdDb::kNullSubentType) {
        // An entity nested in this reference: that one alone.
        OdDbStub* nested = static_cast<OdDbStub*>(ids[ids.size() - 1]);
        const std::vector<OdDbStub*>& parts = highlightedParts();
        const auto at = std::find(parts.begin(), parts.end(), nested);
        // Already in the requested state (on and listed, or off and absent) means nothing to
        // change or report.
        if (on == (at != parts.end()))
            return;
        if (on) {
            rare().highlightedParts.push_back(nested);
        } else {
            // Here at points into m_rare's vector: the shared empty vector could not have produced
            // a match, so m_rare is not null.
            m_rare->highlightedParts.erase(at);
            dropRareIfEmpty();
        }
        if (OdDbStub* stub = id())
            DrawingRuntime::notifyObjectChanged(stub, DrawingRuntime::ObjectChange::Appearance);
        return;
    }
    // A path with no subentity type or a non-positive index highlights the whole entity instead.
    if (part.type() == OdDb::kNullSubentType || part.index() <= 0) {
        highlight(on);
        return;
    }
    // The subentity index doubles as the graphics marker, e.g. index 3 lists marker 3.
    const OdGsMarker marker = OdGsMarker(part.index());
    const std::vector<OdGsMarker>& markers = highlightedMarkers();
    const auto found = std::find(markers.begin(), markers.end(), marker);
    if (on == (found != markers.end()))
        return;
    if (on) {
        rare().highlightedMarkers.push_back(marker);
    } else {
        // As above, found can only be a real element of m_rare's vector when off reaches this
        // line.
        m_rare->highlightedMarkers.erase(found);
        dropRareIfEmpty();
    }
    // Highlighting opens nothing for write, so the views learn of it here.
    if (OdDbStub* stub = id())
        DrawingRuntime::notifyObjectChanged(stub, DrawingRuntime::ObjectChange::Appearance);
}

OdResult OdDbEntity::transformBy(const OdGeMatrix3d&)
{
    return eNotApplicable;
}

OdResult OdDbEntity::getGeomExtents(OdGeExtents3d&) const
{
    return eInvalidExtents;
}

OdUInt32 OdDbEntity::subSetAttributes(OdGiDrawableTraits* drawableTraits) const
{
    assertReadEnabled();
    // Properties are pushed only into sub-entity traits; the flag bits are returned for any
    // traits.
    if (OdGiSubEntityTraits* traits = dynamic_cast<OdGiSubEntityTraits*>(drawableTraits)) {
        traits->setTrueColor(m_color);
        traits->setLayer(m_layer);
        traits->setLineType(m_linetype);
        traits->setLineTypeScale(m_linetypeScale);
        traits->setLineWeight(static_cast<OdDb::LineWeight>(m_lineWeight));
        traits->setTransparency(m_transparency);
        traits->setFillType(kOdGiFillNever);
        traits->setSelectionMarker(kNullSubentIndex);
    }
    OdUInt32 flags = kDrawableIsAnEntity;
    // Either kind of invisibility hides the drawable.
    if (m_classFlags & (kInvisible | kTemporaryInvisible))
        flags |= kDrawableIsInvisible;
    return flags;
}

void OdDbEntity::dwgOutFields(OdDbDwgFiler* filer) const
{
    // The order below must match dwgInFields exactly. Plot style and colour id are written even
    // without a Rare block, as empty and null, so the layout never varies; the highlight bit is
    // masked out.
    OdDbObject::dwgOutFields(filer);
    filer->wrHardPointerId(m_layer);
    filer->wrHardPointerId(m_linetype);
    filer->wrHardPointerId(m_material);
    filer->wrInt32(static_cast<OdInt32>(m_color.color()));
    filer->wrInt32(static_cast<OdInt32>(m_transparency.serializeOut()));
    filer->wrInt16(m_lineWeight);
    filer->wrUInt8(m_classFlags & kFiledFlags);
    filer->wrDouble(m_linetypeScale);
    filer->wrString(m_rare ? m_rare->plotStyleName : OdString());
    filer->wrHardPointerId(m_rare ? m_rare->colorId : OdDbObjectId());
}

OdResult OdDbEntity::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbObject::dwgInFields(filer);
    // A base failure returns before any entity field is read, leaving them unchanged.
    if (base != eOk)
        return base;
    m_layer = filer->rdHardPointerId();
    m_linetype = filer->rdHardPointerId();
    m_material = filer->rdHardPointerId();
    m_color.setColor(static_cast<OdUInt32>(filer->rdInt32()));
    m_transparency.serializeIn(static_cast<OdUInt32>(filer->rdInt32()));
    m_lineWeight = filer->rdInt16();
    // Highlighting is not filed, so the current highlight bit is kept and the filed bits come from
    // the stream.
    m_classFlags = static_cast<OdUInt8>((m_classFlags & kHighlighted) | (filer->rdUInt8() & kFiledFlags));
    m_linetypeScale = filer->rdDouble();
    const OdString plotStyle = filer->rdString();
    const OdDbObjectId colorId = filer->rdHardPointerId();
    // The Rare block is made only when a value is present; an existing block is overwritten, and
    // dropped again if both values and the highlight lists are empty.
    if (m_rare || !plotStyle.isEmpty() || !colorId.isNull()) {
        rare().plotStyleName = plotStyle;
        m_rare->colorId = colorId;
        dropRareIfEmpty();
    }
    return eOk;
}

OdString OdDbEntity::material() const
{
    assertReadEnabled();
    // The name is the key under which the material's owning dictionary lists it; a null id or an
    // owner that is not a dictionary gives an empty string.
    OdDbDictionaryPtr owner = OdDbDictionary::cast(m_material.isNull() ? OdDbObjectPtr() : m_material.openObject()->ownerId().openObject());
    return owner.isNull() ? OdString() : owner->nameAt(m_material);
}

OdResult OdDbEntity::setMaterial(const OdString& materialName)
{
    OdDbDatabase* db = database();
    if (!db)
        return eNoDatabase;
    const OdDbObjectId dictionaryId = db->getMaterialDictionaryId();
    if (dictionaryId.isNull())
        return eKeyNotFound;
    OdDbDictionaryPtr dictionary = dictionaryId.safeOpenObject();
    OdDbObjectId found;
    // A linear walk comparing names case-insensitively; the loop stops at the first match.
    for (OdDbDictionaryIteratorPtr it = dictionary->newIterator(); !it->done() && found.isNull(); it->next()) {
        if (it->name().iCompare(materialName) == 0)
            found = it->objectId();
    }
    if (found.isNull())
        return eKeyNotFound;
    setMaterial(found);
    return eOk;
}

OdDbObjectId OdDbEntity::colorId() const
{
    assertReadEnabled();
    return m_rare ? m_rare->colorId : OdDbObjectId();
}

void OdDbEntity::setColorId(const OdDbObjectId& colorId)
{
    assertWriteEnabled();
    // Same pattern as setPlotStyleName: clearing an unset id allocates nothing.
    if (colorId.isNull() && !m_rare)
        return;
    rare().colorId = colorId;
    dropRareIfEmpty();
}

OdDb::Visibility OdDbEntity::temporaryVisibility() const
{
    assertReadEnabled();
    return (m_classFlags & kTemporaryInvisible) ? OdDb::kInvisible : OdDb::kVisible;
}

void OdDbEntity::setTemporaryVisibility(OdDb::Visibility visibility)
{
    assertWriteEnabled();
    setFlag(kTemporaryInvisible, visibility == OdDb::kInvisible);
}

bool OdDbEntity::castShadows() const
{
    assertReadEnabled();
    // Shadow bits are stored negated, so zero flags mean casting and receiving, the default.
    return (m_classFlags & kNoCastShadows) == 0;
}

void OdDbEntity::setCastShadows(bool cast)
{
    assertWriteEnabled();
    setFlag(kNoCastShadows, !cast);
}

bool OdDbEntity::receiveShadows() const
{
    assertReadEnabled();
    return (m_classFlags & kNoReceiveShadows) == 0;
}

void OdDbEntity::setReceiveShadows(bool receive)
{
    assertWriteEnabled();
    setFlag(kNoReceiveShadows, !receive);
}

void OdDbEntity::setFlag(OdUInt8 flag, bool on)
{
    // No access check here; each caller checks write access first.
    m_classFlags = static_cast<OdUInt8>(on ? (m_classFlags | flag) : (m_classFlags & ~flag));
}
