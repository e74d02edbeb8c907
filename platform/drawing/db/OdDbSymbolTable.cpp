/*
 * Implements symbol-table records and tables, with a case-insensitive name index kept current by a
 * process-wide generation counter. A table holds its record ids in m_records. Look-ups by name go
 * through recordsNamed, which rebuilds the index from m_records when the counter has moved since
 * the last build. add only appends to an index that is still current. Records move the counter
 * when an owned record is renamed and when a record is read from a filer. Iterators copy the id
 * list and walk it by index, skipping erased ids when asked.
 */
#include "OdDbSymbolTable.h"

#include "DbStub.h"
#include "OdDbDatabase.h"

#include <atomic>

DRX_DEFINE_ABSTRACT(OdDbSymbolTableRecord, OdDbObject)
DRX_DEFINE_ABSTRACT(OdDbSymbolTable, OdDbObject)
DRX_DEFINE_CONCRETE(OdDbSymbolTableIterator, OdRxObject, OD_T(""))

namespace {

// Moves on whenever a record of any table may have taken another name; a table's
// name index is good while it was built at the current value.
std::atomic<OdUInt64> g_nameGeneration{1};

void namesChanged()
{
    // One increment makes the index of every table stale, not only the owner's, because each table
    // compares its stored generation with this value.
    ++g_nameGeneration;
}

QString nameKey(const OdString& name)
{
    // The key only groups the candidates: "Layer1" and "LAYER1" fold into one bucket, and getAt
    // still compares each candidate with iCompare.
    return name.toQString().toCaseFolded();
}

} // namespace

OdString OdDbSymbolTableRecord::getName() const
{
    assertReadEnabled();
    return m_name;
}

void OdDbSymbolTableRecord::setName(const OdString& name)
{
    assertWriteEnabled();
    if (name.isEmpty())
        throw OdError(eInvalidInput);
    // The duplicate check runs only when the owner opens as a symbol table, so an unowned record
    // takes any non-empty name. Finding itself is allowed, which lets a record be renamed to a
    // case variant of its own name. Erased records with the name do not block, because getAt skips
    // them by default.
    OdDbObjectPtr owner = ownerId().openObject();
    if (OdDbSymbolTable* table = dynamic_cast<OdDbSymbolTable*>(owner.get())) {
        const OdDbObjectId other = table->getAt(name);
        if (!other.isNull() && other != objectId())
            throw OdError(eDuplicateKey);
    }
    m_name = name;
    // An unowned record is in no index, so only an owned rename needs to stale the indexes.
    if (!ownerId().isNull())
        namesChanged();
}

bool OdDbSymbolTableRecord::isDependent() const
{
    assertReadEnabled();
    // A name such as "xref|Layer1" counts as dependent; find gives a negative value when there is
    // no '|'.
    return m_name.find(OD_T('|')) >= 0;
}

void OdDbSymbolTableRecord::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbObject::dwgOutFields(filer);
    filer->wrString(m_name);
    filer->wrResBuf(m_keptDxfGroups.get());
}

OdResBufPtr OdDbSymbolTableRecord::keptDxfGroups() const
{
    assertReadEnabled();
    return m_keptDxfGroups;
}

void OdDbSymbolTableRecord::setKeptDxfGroups(const OdResBufPtr& chain)
{
    assertWriteEnabled();
    m_keptDxfGroups = chain;
}

OdResult OdDbSymbolTableRecord::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbObject::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_name = filer->rdString();
    m_keptDxfGroups = filer->rdResBuf();
    // A record just read may carry a name that no index holds, so the counter moves even when the
    // name is the same.
    namesChanged();
    return eOk;
}

void OdDbSymbolTable::indexRecord(const OdDbObjectId& id, const OdString& name) const
{
    // Appends, so a bucket keeps table order on a rebuild and adding order after that.
    m_index[nameKey(name)].push_back(id);
}

const std::vector<OdDbObjectId>* OdDbSymbolTable::recordsNamed(const OdString& name) const
{
    // m_indexGeneration is 0 after dwgInFields, and the counter starts at 1 and only grows, so a
    // table just read always rebuilds on its first look-up.
    if (m_indexGeneration != g_nameGeneration.load()) {
        m_index.clear();
        for (const OdDbObjectId& id : m_records) {
            OdDbStub* stub = id;
            // Ids whose stub has no loaded object are left out, so they cannot be found by name
            // until the index is next rebuilt.
            if (stub && stub->object)
                indexRecord(id, static_cast<const OdDbSymbolTableRecord*>(stub->object)->m_name);
        }
        m_indexGeneration = g_nameGeneration.load();
    }
    const auto found = m_index.find(nameKey(name));
    return found == m_index.end() ? nullptr : &found->second;
}

OdDbObjectId OdDbSymbolTable::getAt(const OdString& name, bool getErasedRecord) const
{
    assertReadEnabled();
    OdDbObjectId erasedMatch;
    const std::vector<OdDbObjectId>* candidates = recordsNamed(name);
    if (!candidates)
        return erasedMatch;
    // In table order, as a walk of the records would find them.
    for (const OdDbObjectId& id : *candidates) {
        OdDbStub* stub = id;
        if (!stub || !stub->object)
            continue;
        const OdDbSymbolTableRecord* record = static_cast<const OdDbSymbolTableRecord*>(stub->object);
        // The bucket matches only on the folded key, and a record renamed since the last build can
        // sit in the wrong bucket, so the name itself is compared again.
        if (record->m_name.iCompare(name) != 0)
            continue;
        if (!stub->erased())
            return id;
        // A live match returns at once. Otherwise the first erased match in table order is kept
        // and returned only when getErasedRecord was set.
        if (getErasedRecord && erasedMatch.isNull())
            erasedMatch = id;
    }
    return erasedMatch;
}

OdDbSymbolTableRecordPtr OdDbSymbolTable::getAt(const OdString& name, OdDb::OpenMode mode,
                                                bool getErasedRecord) const
{
    const OdDbObjectId id = getAt(name, getErasedRecord);
    // getErasedRecord is passed on so that an erased match found by the lookup can also be opened.
    return OdDbSymbolTableRecordPtr(id.openObject(mode, getErasedRecord));
}

bool OdDbSymbolTable::has(const OdString& name) const
{
    return !getAt(name).isNull();
}

bool OdDbSymbolTable::has(const OdDbObjectId& id) const
{
    assertReadEnabled();
    // A linear scan of m_records; an erased id gives false even though it is still listed.
    return !id.isErased() && std::find(m_records.begin(), m_records.end(), id) != m_records.end();
}

OdDbObjectId OdDbSymbolTable::add(OdDbSymbolTableRecord* record)
{
    assertWriteEnabled();
    if (!record)
        throw OdError(eNullObjectPointer);
    // The checks run in this order, so the first rule broken decides which error is thrown;
    // nothing is added to the database until all of them pass.
    if (!record->isKindOf(recordClass()))
        throw OdError_NotThatKindOfClass(record->isA(), recordClass());
    if (!database())
        throw OdError(eNotInDatabase);
    if (record->m_name.isEmpty())
        throw OdError(eInvalidInput);
    if (has(record->m_name))
        throw OdError(eDuplicateKey);
    const OdDbObjectId id = database()->addOdDbObject(record, objectId());
    m_records.push_back(id);
    // Only a current index is extended; a stale one is rebuilt at the next look-up from m_records,
    // which already holds the new id.
    if (m_indexGeneration == g_nameGeneration.load())
        indexRecord(id, record->m_name);
    return id;
}

OdDbSymbolTableIteratorPtr OdDbSymbolTable::newIterator(bool atBeginning, bool skipDeleted) const
{
    assertReadEnabled();
    OdDbSymbolTableIteratorPtr iterator = OdDbSymbolTableIterator::createObject();
    // The iterator gets its own copy of the ids, so records added after this call are not seen by
    // it.
    iterator->m_ids = m_records;
    iterator->start(atBeginning, skipDeleted);
    return iterator;
}

OdUInt32 OdDbSymbolTable::numRecords(bool countErased) const
{
    assertReadEnabled();
    OdUInt32 count = 0;
    for (const OdDbObjectId& id : m_records) {
        if (countErased || !id.isErased())
            ++count;
    }
    return count;
}

void OdDbSymbolTable::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbObject::dwgOutFields(filer);
    filer->wrCount(static_cast<OdUInt32>(m_records.size()));
    for (const OdDbObjectId& id : m_records)
        filer->wrHardOwnershipId(id);
}

OdResult OdDbSymbolTable::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbObject::dwgInFields(filer);
    if (base != eOk)
        return base;
    const OdUInt32 count = filer->rdCount(8);
    std::vector<OdDbObjectId> records;
    records.reserve(count);
    for (OdUInt32 i = 0; i < count; ++i)
        records.push_back(filer->rdHardOwnershipId());
    m_records.swap(records);
    // Marks the index stale, since 0 never equals the counter.
    m_indexGeneration = 0;
    return eOk;
}

void OdDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted)
{
    // Starting from the end gives size-1, which is -1 for an empty table, so done() is true at
    // once.
    m_index = atBeginning ? 0 : static_cast<long>(m_ids.size()) - 1;
    skip(atBeginning, skipDeleted);
}

bool OdDbSymbolTableIterator::done() const
{
    return m_index < 0 || m_index >= static_cast<long>(m_ids.size());
}

void OdDbSymbolTableIterator::step(bool forward, bool skipDeleted)
{
    if (done())
        return;
    m_index += forward ? 1 : -1;
    skip(forward, skipDeleted);
}

void OdDbSymbolTableIterator::skip(bool forward, bool skipDeleted)
{
    // Keeps moving in the direction of the step until a live id or either end is reached; when
    // skipDeleted is false the position stays as it is.
    while (skipDeleted && !done() && m_ids[static_cast<std::size_t>(m_index)].isErased())
        m_index += forward ? 1 : -1;
}

OdDbObjectId OdDbSymbolTableIterator::getRecordId() const
{
    return done() ? OdDbObjectId() : m_ids[static_cast<std::size_t>(m_index)];
}

OdDbSymbolTableRecordPtr OdDbSymbolTableIterator::getRecord(OdDb::OpenMode mode, bool openErased) const
{
    return OdDbSymbolTableRecordPtr(getRecordId().openObject(mode, openErased));
}

bool OdDbSymbolTableIterator::seek(const OdDbObjectId& id)
{
    auto it = std::find(m_ids.begin(), m_ids.end(), id);
    // seek does not skip erased ids, so it can land on an erased record.
    if (it == m_ids.end())
        return false;
    m_index = static_cast<long>(it - m_ids.begin());
    return true;
}
