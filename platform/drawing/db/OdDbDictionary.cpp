/*
 * Keeps dictionary entries as a vector of name and id pairs in the order they were added; every
 * name lookup ignores case, so "Layer" and "LAYER" reach the same entry. Entries whose object is
 * erased stay in the vector: getAt, has by name, numEntries and iterators skip them, while has by
 * id, nameAt, both removes and dwgOutFields still see them. An iterator copies the names and ids
 * when it is made, so later changes to the dictionary leave its list unchanged. Extended records
 * hold a result-buffer chain and only hand out copies of it.
 */
#include "OdDbDictionary.h"

#include "OdDbDatabase.h"

#include <algorithm>

DRX_DEFINE_DB_CLASS(OdDbDictionary, OdDbObject, OD_T("DICTIONARY"))
DRX_DEFINE_CONCRETE(OdDbDictionaryIterator, OdRxObject, OD_T(""))
DRX_DEFINE_DB_CLASS(OdDbXrecord, OdDbObject, OD_T("XRECORD"))

namespace OdDbNamedObjectKeys {
const OdChar* const kLayouts = OD_T("ACAD_LAYOUT");
const OdChar* const kMaterials = OD_T("ACAD_MATERIAL");
const OdChar* const kPlotSettings = OD_T("ACAD_PLOTSETTINGS");
} // namespace OdDbNamedObjectKeys

std::vector<OdDbDictionary::Entry>::const_iterator OdDbDictionary::find(const OdString& name) const
{
    // Gives the first entry whose name matches ignoring case.
    return std::find_if(m_entries.begin(), m_entries.end(),
                        [&name](const Entry& entry) { return entry.name.iCompare(name) == 0; });
}

OdDbObjectId OdDbDictionary::getAt(const OdString& name) const
{
    assertReadEnabled();
    auto it = find(name);
    // An entry whose object is erased reads as absent, the same as an unknown name.
    return it == m_entries.end() || it->id.isErased() ? OdDbObjectId() : it->id;
}

OdDbObjectPtr OdDbDictionary::getAt(const OdString& name, OdDb::OpenMode mode) const
{
    return getAt(name).openObject(mode);
}

bool OdDbDictionary::has(const OdString& name) const
{
    return !getAt(name).isNull();
}

bool OdDbDictionary::has(const OdDbObjectId& id) const
{
    assertReadEnabled();
    // Unlike has by name, this also matches entries whose object is erased; a null id never
    // matches.
    return !id.isNull()
           && std::any_of(m_entries.begin(), m_entries.end(), [&id](const Entry& entry) { return entry.id == id; });
}

OdString OdDbDictionary::nameAt(const OdDbObjectId& id) const
{
    assertReadEnabled();
    for (const Entry& entry : m_entries) {
        if (entry.id == id)
            return entry.name;
    }
    return OdString();
}

OdDbObjectId OdDbDictionary::setAt(const OdString& name, OdDbObject* object)
{
    assertWriteEnabled();
    if (!object)
        throw OdError(eNullObjectPointer);
    if (name.isEmpty())
        throw OdError(eInvalidKey);
    OdDbObjectId id = object->objectId();
    // An object outside any database is first added with this dictionary as owner, which needs the
    // dictionary to be in a database itself.
    if (id.isNull()) {
        if (!database())
            throw OdError(eNotInDatabase);
        id = database()->addOdDbObject(object, objectId());
    } else if (object->database() != database()) {
        throw OdError(eWrongDatabase);
    }
    // Replacing keeps the entry's position and its old spelling: after setAt("Foo", a) and
    // setAt("FOO", b), the entry is still named "Foo" and now holds b. The object it held before
    // stays in the database.
    for (Entry& entry : m_entries) {
        if (entry.name.iCompare(name) == 0) {
            entry.id = id;
            return id;
        }
    }
    // A new name goes at the end, which keeps the order of addition for iterators and filing.
    m_entries.push_back(Entry{name, id});
    return id;
}

OdDbObjectId OdDbDictionary::remove(const OdString& name)
{
    assertWriteEnabled();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->name.iCompare(name) == 0) {
            const OdDbObjectId id = it->id;
            m_entries.erase(it);
            return id;
        }
    }
    return OdDbObjectId();
}

bool OdDbDictionary::remove(const OdDbObjectId& id)
{
    assertWriteEnabled();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->id == id) {
            m_entries.erase(it);
            return true;
        }
    }
    return false;
}

bool OdDbDictionary::setName(const OdString& oldName, const OdString& newName)
{
    assertWriteEnabled();
    // Fails on an empty name or one held by another entry; renaming "a" to "A" passes because the
    // held name belongs to the entry itself.
    if (newName.isEmpty() || (has(newName) && newName.iCompare(oldName) != 0))
        return false;
    for (Entry& entry : m_entries) {
        if (entry.name.iCompare(oldName) == 0) {
            entry.name = newName;
            return true;
        }
    }
    return false;
}

OdUInt32 OdDbDictionary::numEntries() const
{
    assertReadEnabled();
    // Erased entries are not counted, though they stay stored.
    return static_cast<OdUInt32>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return !entry.id.isErased(); }));
}

OdDbDictionaryIteratorPtr OdDbDictionary::newIterator(OdRx::DictIterType type) const
{
    assertReadEnabled();
    OdDbDictionaryIteratorPtr iterator = OdDbDictionaryIterator::createObject();
    std::vector<Entry> entries = m_entries;
    if (type == OdRx::kDictSorted) {
        // Names equal ignoring case are ordered by the case-sensitive comparison; stable_sort
        // keeps the order of addition for names that are fully equal.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            const int folded = a.name.iCompare(b.name);
            return folded != 0 ? folded < 0 : a.name.compare(b.name) < 0;
        });
    }
    for (const Entry& entry : entries) {
        // Erasure is checked only here, when the list is copied.
        if (entry.id.isErased())
            continue;
        iterator->m_names.push_back(entry.name);
        iterator->m_ids.push_back(entry.id);
    }
    return iterator;
}

void OdDbDictionary::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbObject::dwgOutFields(filer);
    // Every stored entry is written, erased ones included: the count first, then name and id pairs
    // in order of addition, the layout dwgInFields reads.
    filer->wrCount(static_cast<OdUInt32>(m_entries.size()));
    for (const Entry& entry : m_entries) {
        filer->wrString(entry.name);
        filer->wrSoftOwnershipId(entry.id);
    }
}

OdResult OdDbDictionary::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbObject::dwgInFields(filer);
    if (base != eOk)
        return base;
    // The entries are read into a local vector and swapped in only after the whole list is read,
    // so a throw from the filer leaves the current entries as they were.
    const OdUInt32 count = filer->rdCount(12);
    std::vector<Entry> entries;
    entries.reserve(count);
    for (OdUInt32 i = 0; i < count; ++i) {
        Entry entry;
        entry.name = filer->rdString();
        entry.id = filer->rdSoftOwnershipId();
        entries.push_back(entry);
    }
    m_entries.swap(entries);
    return eOk;
}

bool OdDbDictionaryIterator::next()
{
    // The iterator starts on its first entry, so next is called only to move on; it stops at the
    // end and returns whether an entry is still current.
    if (!done())
        ++m_index;
    return !done();
}

OdString OdDbDictionaryIterator::name() const
{
    return done() ? OdString() : m_names[m_index];
}

OdDbObjectId OdDbDictionaryIterator::objectId() const
{
    return done() ? OdDbObjectId() : m_ids[m_index];
}

OdDbObjectPtr OdDbDictionaryIterator::getObject(OdDb::OpenMode mode)
{
    return objectId().openObject(mode);
}

OdResBufPtr OdDbXrecord::rbChain() const
{
    assertReadEnabled();
    // The caller gets a copy, so changing it leaves the stored data as it is.
    return m_data.isNull() ? OdResBufPtr() : m_data->copyChain();
}

void OdDbXrecord::setFromRbChain(const OdResBuf* chain)
{
    assertWriteEnabled();
    // A null chain clears the data.
    m_data = chain ? chain->copyChain() : OdResBufPtr();
}

void OdDbXrecord::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbObject::dwgOutFields(filer);
    filer->wrResBuf(m_data.get());
}

OdResult OdDbXrecord::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbObject::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_data = filer->rdResBuf();
    return eOk;
}
