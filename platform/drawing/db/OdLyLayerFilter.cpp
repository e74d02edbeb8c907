/*
 * Implements the layer filter tree, its id filters, the stored LAYER_FILTER record and the manager
 * that converts between the tree and the drawing. getFilters reads the filters dictionary hung off
 * the layer table, turns each stored record's layer names into ids of a new OdLyLayerGroup and
 * nests the groups under a freshly made "All" root. setFilters goes the other way: it walks a
 * tree, collects the stored id filters, empties the dictionary and erases its records, then writes
 * one record per group holding its layers' current names. Parent links are raw pointers that
 * addNested, removeNested and the destructor keep in step with the counted m_nested arrays. A
 * manager only has a database when odlyGetLayerFilterManager made it.
 */
#include "OdLyLayerFilter.h"

#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbFiler.h"
#include "OdDbLayerTable.h"
#include "OdDiagnostics.h"
#include "OdError.h"

#include <algorithm>
#include <functional>

DRX_DEFINE_CONCRETE(OdLyLayerFilter, OdRxObject, OD_T(""))
DRX_DEFINE_CONCRETE(OdLyLayerGroup, OdLyLayerFilter, OD_T(""))
DRX_DEFINE_CONCRETE(OdLyLayerFilterManager, OdRxObject, OD_T(""))
DRX_DEFINE_DB_CLASS(OdDbLayerFilter, OdDbObject, OD_T("LAYER_FILTER"))

namespace {

// The key under which the filters dictionary sits in the layer table's extension dictionary.
const OdChar* const kFiltersKey = OD_T("ACAD_LAYERFILTERS");

// The dictionary of stored filters; null when there is none (and none is made).
OdDbObjectId filtersDictionary(OdDbDatabase* database, bool create)
{
    // The table is opened for write only when create is set, because making the extension
    // dictionary or adding the entry changes it; in read mode a missing extension dictionary ends
    // the lookup with a null id.
    OdDbObjectPtr table = database->getLayerTableId().safeOpenObject(create ? OdDb::kForWrite : OdDb::kForRead);
    if (table->extensionDictionary().isNull()) {
        if (!create)
            return OdDbObjectId();
        table->createExtensionDictionary();
    }
    OdDbDictionaryPtr extension = table->extensionDictionary().safeOpenObject(create ? OdDb::kForWrite : OdDb::kForRead);
    OdDbObjectId id = extension->getAt(kFiltersKey);
    // When the entry is missing and create is set, an empty dictionary is added under the key and
    // its id returned.
    if (id.isNull() && create) {
        OdDbDictionaryPtr filters = OdDbDictionary::createObject();
        id = extension->setAt(kFiltersKey, filters);
    }
    return id;
}

} // namespace

// Children hold only a raw pointer to their parent, and a caller may still hold a child after the
// parent is gone, so each back-pointer is cleared to keep it from dangling.
OdLyLayerFilter::~OdLyLayerFilter()
{
    for (const OdLyLayerFilterPtr& nested : m_nested)
        nested->m_parent = nullptr;
}

OdResult OdLyLayerFilter::setName(const OdString& name)
{
    // An empty name is refused and the old name kept; getFilters relies on this to skip a stored
    // filter whose key is empty.
    if (name.isEmpty())
        return eInvalidInput;
    m_name = name;
    return eOk;
}

void OdLyLayerFilter::addNested(OdLyLayerFilter* filter)
{
    if (!filter || filter == this)
        throw OdError(eInvalidInput);
    // Walks from this filter up through its parents: meeting the candidate means it already holds
    // this one, so adding it would close a loop. Example: A holds B; B.addNested(A) visits B and
    // then A, which matches, and throws.
    for (const OdLyLayerFilter* up = this; up; up = up->m_parent) {
        if (up == filter)
            throw OdError(eInvalidInput); // a filter cannot hold one of its parents
    }
    // Takes a counted reference first, so the filter survives being dropped from its old parent's
    // array even if that array held its last count.
    OdLyLayerFilterPtr keep(filter);
    if (filter->m_parent)
        filter->m_parent->removeNested(filter);
    // Set only after the removal, which clears m_parent; re-adding a child to its own parent
    // therefore moves it to the end of the list.
    filter->m_parent = this;
    m_nested.append(keep);
}

OdResult OdLyLayerFilter::removeNested(OdLyLayerFilter* filter)
{
    // Matches by pointer identity and removes only the first match; addNested keeps a filter in at
    // most one list at a time.
    for (OdLyLayerFilterArray::size_type i = 0; i < m_nested.size(); ++i) {
        if (m_nested[i].get() == filter) {
            filter->m_parent = nullptr;
            m_nested.removeAt(i);
            return eOk;
        }
    }
    return eKeyNotFound;
}

bool OdLyLayerFilter::filter(OdDbLayerTableRecord*) const
{
    return true;
}

bool OdLyLayerGroup::filter(OdDbLayerTableRecord* layer) const
{
    // A null layer never passes; otherwise membership is a linear search of the stored ids.
    return layer && m_ids.contains(layer->objectId());
}

void OdLyLayerGroup::addLayerId(const OdDbObjectId& id)
{
    // Null ids and ids already present are ignored, so m_ids stays free of duplicates and in
    // insertion order.
    if (!id.isNull() && !m_ids.contains(id))
        m_ids.append(id);
}

void OdLyLayerGroup::removeLayerId(const OdDbObjectId& id)
{
    // Only the first match is removed, which is enough because addLayerId never stores an id
    // twice; an unknown id changes nothing.
    for (OdDbObjectIdArray::size_type i = 0; i < m_ids.size(); ++i) {
        if (m_ids[i] == id) {
            m_ids.removeAt(i);
            return;
        }
    }
}

int OdDbLayerFilter::layerCount() const
{
    assertReadEnabled();
    return static_cast<int>(m_names.size());
}

OdString OdDbLayerFilter::getAt(int index) const
{
    assertReadEnabled();
    if (index < 0 || index >= static_cast<int>(m_names.size()))
        throw OdError(eInvalidIndex);
    return m_names[static_cast<std::size_t>(index)];
}

void OdDbLayerFilter::add(const OdString& layerName)
{
    assertWriteEnabled();
    // Adds without a duplicate check, while remove drops every case-insensitive match. Example:
    // after add("Wall") and add("WALL"), remove("wall") removes both.
    m_names.push_back(layerName);
}

void OdDbLayerFilter::remove(const OdString& layerName)
{
    assertWriteEnabled();
    m_names.erase(std::remove_if(m_names.begin(), m_names.end(),
                                 [&](const OdString& name) { return name.iCompare(layerName) == 0; }),
                  m_names.end());
}

void OdDbLayerFilter::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbObject::dwgOutFields(filer);
    // The count is written before the names, the order dwgInFields reads them back in.
    filer->wrCount(static_cast<OdUInt32>(m_names.size()));
    for (const OdString& name : m_names)
        filer->wrString(name);
}

OdResult OdDbLayerFilter::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbObject::dwgInFields(filer);
    if (base != eOk)
        return base;
    // Names are read into a local vector and swapped in at the end, so m_names is only replaced
    // once every name has been read.
    const OdUInt32 count = filer->rdCount(1);
    std::vector<OdString> names;
    names.reserve(count);
    for (OdUInt32 i = 0; i < count; ++i)
        names.push_back(filer->rdString());
    m_names.swap(names);
    return eOk;
}

OdResult OdDbLayerFilter::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbObject::dxfInFields(filer);
    if (base != eOk)
        return base;
    // Both markers must be found, in this order; if either is missing the call fails and the
    // stored names stay as they were.
    if (!filer->atSubclassData(OD_T("AcDbFilter")) || !filer->atSubclassData(OD_T("AcDbLayerFilter")))
        return eMissingSubclassMarker;
    std::vector<OdString> names;
    // Reads until extended data or a -1 code; only group code 8 items are kept as layer names, any
    // other group is skipped.
    while (!filer->atExtendedData()) {
        const int code = filer->nextItem();
        if (code == -1)
            break;
        if (code == 8)
            names.push_back(filer->rdString());
    }
    m_names.swap(names);
    return eOk;
}

void OdDbLayerFilter::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbObject::dxfOutFields(filer);
    // The markers go out in the order dxfInFields checks for them, each name then written under
    // group code 8.
    filer->wrSubclassMarker(OD_T("AcDbFilter"));
    filer->wrSubclassMarker(OD_T("AcDbLayerFilter"));
    for (const OdString& name : m_names)
        filer->wrString(8, name);
}

OdResult OdLyLayerFilterManager::getFilters(OdLyLayerFilterPtr& root, OdLyLayerFilterPtr& current)
{
    if (!m_database)
        return eNoDatabase;
    // A new root is made on every call, so edits to the returned tree change nothing stored until
    // setFilters is called.
    OdLyLayerFilterPtr all = OdLyLayerFilter::createObject();
    all->setName(OD_T("All"));
    all->setDynamicallyGenerated(true);
    // A read-only lookup: getFilters never creates the dictionary.
    const OdDbObjectId dictionaryId = filtersDictionary(m_database.get(), false);
    if (!dictionaryId.isNull()) {
        OdDbDictionaryPtr dictionary = dictionaryId.safeOpenObject();
        OdDbLayerTablePtr layers = m_database->getLayerTableId().safeOpenObject();
        for (OdDbDictionaryIteratorPtr it = dictionary->newIterator(OdRx::kDictSorted); !it->done(); it->next()) {
            // openObject and cast give null for an entry that is not a layer filter record, which
            // is traced and skipped rather than failing the whole read.
            OdDbLayerFilterPtr stored = OdDbLayerFilter::cast(it->objectId().openObject());
            if (stored.isNull()) {
                OdTrace(OD_T("layer filter \"%ls\" left out: not a layer filter record\n"),
                        it->name().c_str());
                continue;
            }
            OdLyLayerGroupPtr group = OdLyLayerGroup::createObject();
            // The group takes the dictionary key as its name, so a stored filter under an empty
            // key is skipped without a trace.
            if (group->setName(it->name()) != eOk)
                continue;
            for (int i = 0; i < stored->layerCount(); ++i) {
                // Names resolve against the current layer table. Example: a record naming "A" and
                // "B" where only "A" exists yields a group with one id and one trace for "B".
                const OdDbObjectId layer = layers->getAt(stored->getAt(i));
                if (layer.isNull())
                    OdTrace(OD_T("layer filter \"%ls\": no layer \"%ls\"\n"), it->name().c_str(),
                            stored->getAt(i).c_str());
                else
                    group->addLayerId(layer);
            }
            all->addNested(group);
        }
    }
    // Both outputs are the root, since nothing stored records a current filter.
    root = all;
    current = all;
    return eOk;
}

OdResult OdLyLayerFilterManager::setFilters(const OdLyLayerFilterPtr& root, const OdLyLayerFilterPtr&)
{
    if (!m_database)
        return eNoDatabase;
    if (root.isNull())
        return eNullObjectPointer;
    // The id filters of the tree, each name once (the first wins).
    std::vector<const OdLyLayerGroup*> groups;
    // A std::function lets the lambda call itself; the walk is depth-first and only nested filters
    // are tested, never the root itself.
    std::function<void(const OdLyLayerFilter*)> collect = [&](const OdLyLayerFilter* filter) {
        for (const OdLyLayerFilterPtr& nested : filter->getNestedFilters()) {
            const OdLyLayerGroup* group = OdLyLayerGroup::cast(nested.get()).get();
            // Runtime-made filters are not stored, yet the walk still descends into them; names
            // compare case-insensitively, so of "Walls" and "WALLS" only the first one met is
            // kept.
            if (group && !nested->dynamicallyGenerated()) {
                const bool known = std::any_of(groups.begin(), groups.end(), [&](const OdLyLayerGroup* g) {
                    return g->name().iCompare(group->name()) == 0;
                });
                if (!known)
                    groups.push_back(group);
            }
            collect(nested.get());
        }
    };
    collect(root.get());
    // With nothing to store and no dictionary yet, returns before one is created, so a drawing
    // without filters stays unchanged.
    if (groups.empty() && filtersDictionary(m_database.get(), false).isNull())
        return eOk;
    OdDbDictionaryPtr dictionary = filtersDictionary(m_database.get(), true).safeOpenObject(OdDb::kForWrite);
    // Ids are gathered before any removal so the dictionary is not changed while its iterator is
    // in use.
    std::vector<OdDbObjectId> old;
    for (OdDbDictionaryIteratorPtr it = dictionary->newIterator(); !it->done(); it->next())
        old.push_back(it->objectId());
    for (const OdDbObjectId& id : old) {
        // Each entry is taken out of the dictionary and its record erased; an id that no longer
        // opens is skipped.
        dictionary->remove(id);
        OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        if (!object.isNull())
            object->erase();
    }
    for (const OdLyLayerGroup* group : groups) {
        OdDbLayerFilterPtr stored = OdDbLayerFilter::createObject();
        // Ids turn back into the layers' names as they are now, so a layer renamed after grouping
        // is stored under its new name; ids that do not open as layer records are dropped.
        for (const OdDbObjectId& layerId : group->layerIds()) {
            OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(layerId.openObject());
            if (!layer.isNull())
                stored->add(layer->getName());
        }
        dictionary->setAt(group->name(), stored);
    }
    return eOk;
}

OdLyLayerFilterManagerPtr odlyGetLayerFilterManager(OdDbDatabase* database)
{
    // A null database gives a null pointer, not a manager.
    if (!database)
        return OdLyLayerFilterManagerPtr();
    OdLyLayerFilterManagerPtr manager = OdLyLayerFilterManager::createObject();
    // A manager made by createObject alone keeps a null database, and both its methods then return
    // eNoDatabase.
    manager->m_database = database;
    return manager;
}
