/*
 * Implements layer records and the layer table: plain per-layer properties behind read and write
 * assertions, per-viewport overrides held in a small vector, and binary filing of both. Each
 * override entry belongs to one viewport id and carries a bit set telling which of its values are
 * in force; lookups fall back to the layer's own value when no entry has the requested bit, and an
 * entry is erased once its bits drop to zero. Being frozen in a viewport is one of those bits, but
 * hasOverrides, hasAnyOverrides and the remove calls keep it apart from the property overrides.
 * generateUsageData marks records in use from the current layer, layer 0 and the layers of
 * entities in every block.
 */
#include "OdDbLayerTable.h"

#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbEntity.h"

#include <algorithm>
#include <unordered_set>

DRX_DEFINE_DB_CLASS(OdDbLayerTableRecord, OdDbSymbolTableRecord, OD_T("LAYER"))
DRX_DEFINE_DB_CLASS(OdDbLayerTable, OdDbSymbolTable, OD_T("TABLE"))

OdRxClass* OdDbLayerTable::recordClass() const
{
    return OdDbLayerTableRecord::desc();
}

void OdDbLayerTable::generateUsageData()
{
    // A layer counts as used when it is the current layer, layer 0, or the layer of any entity in
    // any block record; every other record iterated is marked not used. Without a database nothing
    // changes.
    assertReadEnabled();
    OdDbDatabase* db = database();
    if (!db)
        return;
    std::unordered_set<OdDbStub*> used;
    used.insert(db->getCLAYER());
    used.insert(db->getLayerZeroId());
    OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr block = blocks->newIterator(); !block->done(); block->step()) {
        OdDbBlockTableRecordPtr record = block->getRecord();
        for (OdDbObjectIteratorPtr entity = record->newIterator(); !entity->done(); entity->step()) {
            OdDbEntityPtr e = entity->entity();
            // Entries that yield no entity are skipped.
            if (!e.isNull())
                used.insert(e->layerId());
        }
    }
    for (OdDbSymbolTableIteratorPtr it = newIterator(true, false); !it->done(); it->step(true, false)) {
        // m_inUse is computed state written on a record opened for read; dwgOutFields does not
        // file it.
        OdDbObjectPtr object = it->getRecordId().openObject(OdDb::kForRead, true);
        // A record that is not a layer record keeps whatever it had.
        if (OdDbLayerTableRecord* layer = dynamic_cast<OdDbLayerTableRecord*>(object.get()))
            layer->m_inUse = used.count(it->getRecordId()) != 0;
    }
}

void OdDbLayerTableRecord::setFlag(Flag flag, bool on)
{
    assertWriteEnabled();
    // Sets or clears only the given bits. Example: flags 0101 with bit 0001 cleared give 0100; the
    // other bits are untouched.
    m_flags = on ? (m_flags | flag) : (m_flags & ~flag);
}

bool OdDbLayerTableRecord::isOff() const { assertReadEnabled(); return m_flags & kOff; }
void OdDbLayerTableRecord::setIsOff(bool off) { setFlag(kOff, off); }
bool OdDbLayerTableRecord::isFrozen() const { assertReadEnabled(); return m_flags & kFrozen; }
void OdDbLayerTableRecord::setIsFrozen(bool frozen) { setFlag(kFrozen, frozen); }
bool OdDbLayerTableRecord::isLocked() const { assertReadEnabled(); return m_flags & kLocked; }
void OdDbLayerTableRecord::setIsLocked(bool locked) { setFlag(kLocked, locked); }
// Stored inverted as kNotPlottable, so a layer with the bit clear is plottable.
bool OdDbLayerTableRecord::isPlottable() const { assertReadEnabled(); return !(m_flags & kNotPlottable); }
void OdDbLayerTableRecord::setIsPlottable(bool plottable) { setFlag(kNotPlottable, !plottable); }
bool OdDbLayerTableRecord::isHidden() const { assertReadEnabled(); return m_flags & kHidden; }
void OdDbLayerTableRecord::setIsHidden(bool hidden) { setFlag(kHidden, hidden); }
bool OdDbLayerTableRecord::VPDFLT() const { assertReadEnabled(); return m_flags & kFrozenInNewViewports; }
void OdDbLayerTableRecord::setVPDFLT(bool frozen) { setFlag(kFrozenInNewViewports, frozen); }
// Only as fresh as the last generateUsageData call.
bool OdDbLayerTableRecord::isInUse() const { assertReadEnabled(); return m_inUse; }

OdCmColor OdDbLayerTableRecord::color() const { assertReadEnabled(); return m_color; }

void OdDbLayerTableRecord::setColor(const OdCmColor& color)
{
    assertWriteEnabled();
    // A layer has a colour of its own: ByLayer and ByBlock mean nothing here.
    if (color.isByLayer() || color.isByBlock())
        throw OdError(eInvalidInput);
    m_color = color;
}

// Goes through color(), so it asserts read access; setColorIndex goes through setColor, so an
// index that fromIndex makes ByLayer or ByBlock throws eInvalidInput.
OdInt16 OdDbLayerTableRecord::colorIndex() const { return color().colorIndex(); }
void OdDbLayerTableRecord::setColorIndex(OdInt16 colorIndex) { setColor(OdCmColor::fromIndex(colorIndex)); }
OdDbObjectId OdDbLayerTableRecord::linetypeObjectId() const { assertReadEnabled(); return m_linetype; }
void OdDbLayerTableRecord::setLinetypeObjectId(const OdDbObjectId& id) { assertWriteEnabled(); m_linetype = id; }
OdDb::LineWeight OdDbLayerTableRecord::lineWeight() const { assertReadEnabled(); return m_lineWeight; }
void OdDbLayerTableRecord::setLineWeight(OdDb::LineWeight weight) { assertWriteEnabled(); m_lineWeight = weight; }
OdCmTransparency OdDbLayerTableRecord::transparency() const { assertReadEnabled(); return m_transparency; }
void OdDbLayerTableRecord::setTransparency(const OdCmTransparency& t) { assertWriteEnabled(); m_transparency = t; }
OdString OdDbLayerTableRecord::plotStyleName() const { assertReadEnabled(); return m_plotStyleName; }
void OdDbLayerTableRecord::setPlotStyleName(const OdString& name) { assertWriteEnabled(); m_plotStyleName = name; }
OdString OdDbLayerTableRecord::description() const { assertReadEnabled(); return m_description; }
void OdDbLayerTableRecord::setDescription(const OdString& text) { assertWriteEnabled(); m_description = text; }
OdDbObjectId OdDbLayerTableRecord::materialId() const { assertReadEnabled(); return m_material; }
void OdDbLayerTableRecord::setMaterialId(const OdDbObjectId& id) { assertWriteEnabled(); m_material = id; }

// Matches only an entry that has at least one bit of flag set; flag may combine several bits, as
// hasOverrides does. The pointer aims into m_overrides and is valid only until the next insertion
// or erase.
const OdDbLayerTableRecord::ViewportOverride* OdDbLayerTableRecord::findOverride(const OdDbObjectId& viewportId,
                                                                                 OdUInt8 flag) const
{
    assertReadEnabled();
    for (const ViewportOverride& entry : m_overrides) {
        if (entry.viewport == viewportId && (entry.set & flag))
            return &entry;
    }
    return nullptr;
}

// Returns the viewport's existing entry or appends a new one. The per-viewport setters get their
// write check from here. The returned reference aims into the vector and is valid only until the
// next insertion or erase.
OdDbLayerTableRecord::ViewportOverride& OdDbLayerTableRecord::overrideFor(const OdDbObjectId& viewportId)
{
    assertWriteEnabled();
    if (viewportId.isNull())
        throw OdError(eNullObjectId);
    for (ViewportOverride& entry : m_overrides) {
        if (entry.viewport == viewportId)
            return entry;
    }
    m_overrides.push_back(ViewportOverride{});
    m_overrides.back().viewport = viewportId;
    return m_overrides.back();
}

// Clears the bits of flag on the viewport's entry and erases the entry once no bit remains; a
// viewport without an entry is a no-op. Example: set = color|frozen with color cleared leaves
// frozen and the entry stays.
void OdDbLayerTableRecord::clearOverride(const OdDbObjectId& viewportId, OdUInt8 flag)
{
    assertWriteEnabled();
    for (auto it = m_overrides.begin(); it != m_overrides.end(); ++it) {
        if (it->viewport != viewportId)
            continue;
        it->set &= static_cast<OdUInt8>(~flag);
        if (it->set == 0)
            m_overrides.erase(it);
        // Returns straight after the match, so the iterator erase invalidated is never advanced.
        return;
    }
}

// isOverride, when given, reports whether the value came from an override; a null pointer just
// skips the report. The other per-viewport getters follow the same rule.
OdCmColor OdDbLayerTableRecord::color(const OdDbObjectId& viewportId, bool* isOverride) const
{
    const ViewportOverride* entry = findOverride(viewportId, kOvColor);
    if (isOverride)
        *isOverride = entry != nullptr;
    return entry ? entry->color : m_color;
}

void OdDbLayerTableRecord::setColor(const OdCmColor& color, const OdDbObjectId& viewportId)
{
    // Checked before overrideFor, so a rejected colour adds no entry.
    if (color.isByLayer() || color.isByBlock())
        throw OdError(eInvalidInput);
    ViewportOverride& entry = overrideFor(viewportId);
    entry.color = color;
    entry.set |= kOvColor;
}

void OdDbLayerTableRecord::removeColorOverride(const OdDbObjectId& viewportId) { clearOverride(viewportId, kOvColor); }

OdDbObjectId OdDbLayerTableRecord::linetypeObjectId(const OdDbObjectId& viewportId, bool* isOverride) const
{
    const ViewportOverride* entry = findOverride(viewportId, kOvLinetype);
    if (isOverride)
        *isOverride = entry != nullptr;
    return entry ? entry->linetype : m_linetype;
}

void OdDbLayerTableRecord::setLinetype(const OdDbObjectId& linetypeId, const OdDbObjectId& viewportId)
{
    // Unlike the colour setter, the id is stored without any check.
    ViewportOverride& entry = overrideFor(viewportId);
    entry.linetype = linetypeId;
    entry.set |= kOvLinetype;
}

void OdDbLayerTableRecord::removeLinetypeOverride(const OdDbObjectId& viewportId)
{
    clearOverride(viewportId, kOvLinetype);
}

OdDb::LineWeight OdDbLayerTableRecord::lineWeight(const OdDbObjectId& viewportId, bool* isOverride) const
{
    const ViewportOverride* entry = findOverride(viewportId, kOvLineWeight);
    if (isOverride)
        *isOverride = entry != nullptr;
    return entry ? entry->lineWeight : m_lineWeight;
}

void OdDbLayerTableRecord::setLineWeight(OdDb::LineWeight weight, const OdDbObjectId& viewportId)
{
    ViewportOverride& entry = overrideFor(viewportId);
    entry.lineWeight = weight;
    entry.set |= kOvLineWeight;
}

void OdDbLayerTableRecord::removeLineWeightOverride(const OdDbObjectId& viewportId)
{
    clearOverride(viewportId, kOvLineWeight);
}

OdCmTransparency OdDbLayerTableRecord::transparency(const OdDbObjectId& viewportId, bool* isOverride) const
{
    const ViewportOverride* entry = findOverride(viewportId, kOvTransparency);
    if (isOverride)
        *isOverride = entry != nullptr;
    return entry ? entry->transparency : m_transparency;
}

void OdDbLayerTableRecord::setTransparency(const OdCmTransparency& transparency, const OdDbObjectId& viewportId)
{
    ViewportOverride& entry = overrideFor(viewportId);
    entry.transparency = transparency;
    entry.set |= kOvTransparency;
}

void OdDbLayerTableRecord::removeTransparencyOverride(const OdDbObjectId& viewportId)
{
    clearOverride(viewportId, kOvTransparency);
}

OdString OdDbLayerTableRecord::plotStyleName(const OdDbObjectId& viewportId, bool* isOverride) const
{
    const ViewportOverride* entry = findOverride(viewportId, kOvPlotStyle);
    if (isOverride)
        *isOverride = entry != nullptr;
    return entry ? entry->plotStyleName : m_plotStyleName;
}

void OdDbLayerTableRecord::setPlotStyleName(const OdString& name, const OdDbObjectId& viewportId)
{
    ViewportOverride& entry = overrideFor(viewportId);
    entry.plotStyleName = name;
    entry.set |= kOvPlotStyle;
}

void OdDbLayerTableRecord::removePlotStyleOverride(const OdDbObjectId& viewportId)
{
    clearOverride(viewportId, kOvPlotStyle);
}

bool OdDbLayerTableRecord::isFrozenInViewport(const OdDbObjectId& viewportId) const
{
    // Frozen-in-viewport is the kOvFrozen bit alone; an entry holding only that bit still exists
    // and counts here.
    return findOverride(viewportId, kOvFrozen) != nullptr;
}

void OdDbLayerTableRecord::setFrozenInViewport(const OdDbObjectId& viewportId, bool frozen)
{
    // Freezing adds the entry if needed; thawing clears the bit and drops the entry when nothing
    // else remains in it.
    if (frozen)
        overrideFor(viewportId).set |= kOvFrozen;
    else
        clearOverride(viewportId, kOvFrozen);
}

bool OdDbLayerTableRecord::hasOverrides(const OdDbObjectId& viewportId) const
{
    // kOvFrozen is left out, so a viewport where the layer is only frozen reports no overrides.
    return findOverride(viewportId, kOvColor | kOvLinetype | kOvLineWeight | kOvTransparency | kOvPlotStyle)
        != nullptr;
}

bool OdDbLayerTableRecord::hasAnyOverrides() const
{
    assertReadEnabled();
    // Same rule across all viewports: entries holding only kOvFrozen do not count.
    return std::any_of(m_overrides.begin(), m_overrides.end(),
                       [](const ViewportOverride& entry) { return (entry.set & ~kOvFrozen) != 0; });
}

void OdDbLayerTableRecord::removeViewportOverrides(const OdDbObjectId& viewportId)
{
    // Frozen state survives; an entry that held only property bits is erased.
    clearOverride(viewportId, kOvColor | kOvLinetype | kOvLineWeight | kOvTransparency | kOvPlotStyle);
}

void OdDbLayerTableRecord::removeAllOverrides()
{
    assertWriteEnabled();
    // Keeps only the kOvFrozen bit of each entry. erase returns the next element, so the loop
    // neither skips nor revisits one. Example: entries {color|frozen, linetype} become {frozen}.
    for (auto it = m_overrides.begin(); it != m_overrides.end();) {
        it->set &= kOvFrozen;
        it = it->set == 0 ? m_overrides.erase(it) : it + 1;
    }
}

void OdDbLayerTableRecord::dwgOutFields(OdDbDwgFiler* filer) const
{
    // The field order must match dwgInFields exactly: the memory filer tags each value, so a
    // mismatch throws eFileInternalError instead of reading wrong bytes.
    OdDbSymbolTableRecord::dwgOutFields(filer);
    filer->wrUInt8(m_flags);
    filer->wrInt32(static_cast<OdInt32>(m_color.color()));
    filer->wrHardPointerId(m_linetype);
    filer->wrInt16(m_lineWeight);
    filer->wrInt32(static_cast<OdInt32>(m_transparency.serializeOut()));
    filer->wrString(m_plotStyleName);
    filer->wrString(m_description);
    filer->wrHardPointerId(m_material);
    filer->wrCount(static_cast<OdUInt32>(m_overrides.size()));
    // Every entry is written as id, bits and all five values, even values whose bits are clear, so
    // reading needs no knowledge of the bits.
    for (const ViewportOverride& entry : m_overrides) {
        filer->wrSoftPointerId(entry.viewport);
        filer->wrUInt8(entry.set);
        filer->wrInt32(static_cast<OdInt32>(entry.color.color()));
        filer->wrHardPointerId(entry.linetype);
        filer->wrInt16(entry.lineWeight);
        filer->wrInt32(static_cast<OdInt32>(entry.transparency.serializeOut()));
        filer->wrString(entry.plotStyleName);
    }
}

OdResult OdDbLayerTableRecord::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbSymbolTableRecord::dwgInFields(filer);
    // A base failure returns before any layer field changes.
    if (base != eOk)
        return base;
    m_flags = filer->rdUInt8();
    m_color.setColor(static_cast<OdUInt32>(filer->rdInt32()));
    m_linetype = filer->rdHardPointerId();
    m_lineWeight = static_cast<OdDb::LineWeight>(filer->rdInt16());
    m_transparency.serializeIn(static_cast<OdUInt32>(filer->rdInt32()));
    m_plotStyleName = filer->rdString();
    m_description = filer->rdString();
    m_material = filer->rdHardPointerId();
    // rdCount checks that the data left can hold this many entries of at least 30 bytes each and
    // throws eUnexpectedEndOfFile otherwise, before the vector below is sized from the count.
    const OdUInt32 count = filer->rdCount(30);
    // Entries are read into a local vector and swapped in only after all of them are read, so a
    // throw midway leaves m_overrides as it was; the fields above are already overwritten by then.
    std::vector<ViewportOverride> overrides(count);
    for (ViewportOverride& entry : overrides) {
        entry.viewport = filer->rdSoftPointerId();
        entry.set = filer->rdUInt8();
        entry.color.setColor(static_cast<OdUInt32>(filer->rdInt32()));
        entry.linetype = filer->rdHardPointerId();
        entry.lineWeight = static_cast<OdDb::LineWeight>(filer->rdInt16());
        entry.transparency.serializeIn(static_cast<OdUInt32>(filer->rdInt32()));
        entry.plotStyleName = filer->rdString();
    }
    m_overrides.swap(overrides);
    return eOk;
}
