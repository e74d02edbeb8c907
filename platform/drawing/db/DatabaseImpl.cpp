/*
 * Keeps a database's object stubs with their handle lookup, and records and replays undo state.
 * add gives an object a stub, either new or an existing empty one, keeps the handle seed past
 * every handle in use, and notes the creation in the open change record. While recording is on,
 * noteWriteOpen keeps the first serialized state of each object opened for write. restore reads
 * those states back all or nothing and erases the objects the record created. mergeDown folds a
 * finished record into the one below it, keeping the older state of each object.
 */
#include "DatabaseImpl.h"

#include "DatabaseHeader.h"

#include <algorithm>

namespace DrawingRuntime {

namespace {

// Restoring objects must not record their own undo state.
class RestoringGuard {
public:
    // The destructor puts back the earlier value rather than false, so nested guards leave the
    // flag set until the outermost one ends.
    explicit RestoringGuard(bool& flag) : m_flag(flag), m_before(flag) { m_flag = true; }
    ~RestoringGuard() { m_flag = m_before; }

private:
    bool& m_flag;
    bool m_before;
};

// The object is serialized with an undo filer into plain bytes, which readState reads back with
// the same kind of filer.
std::vector<OdUInt8> stateOf(OdDbDatabase* database, const OdDbObject* object)
{
    OdStaticRxObject<OdDbDwgMemoryFiler> filer(database, OdDbFiler::kUndoFiler);
    object->dwgOut(&filer);
    return filer.data();
}

OdResult readState(OdDbDatabase* database, OdDbObject* object, const std::vector<OdUInt8>& state)
{
    OdStaticRxObject<OdDbDwgMemoryFiler> filer(database, OdDbFiler::kUndoFiler);
    filer.setData(state);
    return object->dwgIn(&filer);
}

} // namespace

DatabaseImpl::DatabaseImpl(OdDbDatabase* database) : m_database(database) {}

DatabaseImpl::~DatabaseImpl()
{
    // The database holds one reference to each object, taken in add; each object is detached from
    // its stub and that reference is released once.
    for (OdDbStub& stub : m_stubs) {
        if (OdDbObject* object = stub.object) {
            stub.object = nullptr;
            // An object still held outside lives on, outside any database.
            object->m_stub = nullptr;
            object->m_openMode = OdDb::kNotOpen;
            object->release();
        }
    }
}

OdDbStub* DatabaseImpl::stubOf(OdUInt64 handle) const
{
    // A handle that went to the hash while the vector was shorter can later fall inside the
    // vector's range with an empty slot, so a miss here still checks the hash.
    if (handle < m_dense.size() && m_dense[handle])
        return m_dense[handle];
    auto it = m_sparse.find(handle);
    return it == m_sparse.end() ? nullptr : it->second;
}

OdDbStub* DatabaseImpl::newStub(OdUInt64 handle)
{
    // A deque keeps the addresses of earlier elements when it grows, so stub pointers held in
    // m_dense, m_sparse and object ids stay valid.
    m_stubs.emplace_back();
    OdDbStub* stub = &m_stubs.back();
    stub->database = m_database;
    stub->handle = handle;
    // The bound grows with the object count: with 10 stubs, handles below 2 × 10 + 65536 = 65556
    // go into the vector, while handle 100000 goes into the hash.
    const OdUInt64 denseBound = 2 * OdUInt64(m_stubs.size()) + 65536;
    if (handle < denseBound) {
        if (handle >= m_dense.size())
            m_dense.resize(std::max<OdUInt64>(handle + 1, m_dense.size() + m_dense.size() / 2), nullptr);
        m_dense[handle] = stub;
    } else {
        m_sparse.emplace(handle, stub);
    }
    // Keeps the seed one past the highest handle that has a stub, so a null handle passed to add
    // never reuses one.
    if (handle >= m_handseed)
        m_handseed = handle + 1;
    return stub;
}

OdDbObjectId DatabaseImpl::add(OdDbObject* object, OdDbObjectId ownerId, OdDbHandle handle)
{
    if (!object)
        throw OdError(eNullObjectPointer);
    if (object->m_stub)
        throw OdError(eAlreadyInDb);
    // A null handle takes the seed; with a seed of 42 the object gets handle 42, and newStub moves
    // the seed to 43.
    const OdUInt64 value = handle.isNull() ? m_handseed : handle.value();
    OdDbStub* stub = stubOf(value);
    if (stub && stub->object)
        throw OdError(eHandleInUse);
    // A stub found without an object is reused; the seed is moved here because newStub, which
    // would move it, does not run.
    if (!stub)
        stub = newStub(value);
    else if (value >= m_handseed)
        m_handseed = value + 1;
    // The database's own reference, released in the destructor.
    object->addRef();
    stub->object = object;
    object->m_stub = stub;
    object->m_owner = ownerId;
    // The creator still holds the new object: it is open for write until released.
    object->m_openMode = object->numRefs() > 1 ? OdDb::kForWrite : OdDb::kNotOpen;
    // Noted before subAddedToDatabase: the stub is then already in savedStubs, so a write open
    // during that call saves no state for it in this record.
    noteCreated(stub);
    object->subAddedToDatabase();
    return OdDbObjectId(stub);
}

void DatabaseImpl::noteWriteOpen(OdDbObject* object)
{
    if (!recording())
        return;
    ChangeRecord& record = m_changes.back();
    OdDbStub* stub = object->m_stub;
    // Only the first write open in a record keeps a state, which is the object's state from before
    // the record began.
    if (!record.savedStubs.insert(stub).second)
        return;
    // The erase flag lives on the stub, not in the serialized state, so it is kept alongside.
    record.saved.push_back(Saved{stub, stateOf(m_database, object), stub->erased()});
}

void DatabaseImpl::noteCreated(OdDbStub* stub)
{
    if (!recording())
        return;
    ChangeRecord& record = m_changes.back();
    // A created object is undone by erasing it, not by reading back a state.
    record.savedStubs.insert(stub);
    record.created.push_back(stub);
}

void DatabaseImpl::restore(const ChangeRecord& record)
{
    RestoringGuard guard(m_restoring);

    // First every kept state is read into a scratch object of its class: a state an
    // object refuses stops the undo before anything has changed.
    for (const Saved& saved : record.saved) {
        OdDbObject* object = saved.stub->object;
        // An object that has left its stub is skipped in both passes.
        if (!object)
            continue;
        // The scratch object is a fresh object of the same class; a class whose create does not
        // give an OdDbObject is left out of this check.
        OdRxObjectPtr scratch = object->isA()->create();
        OdDbObject* scratchObject = dynamic_cast<OdDbObject*>(scratch.get());
        if (!scratchObject)
            continue;
        const OdResult result = readState(m_database, scratchObject, saved.state);
        if (result != eOk)
            throw OdError(result);
    }

    struct Applied {
        OdDbStub* stub;
        std::vector<OdUInt8> state; // empty for an object whose erase flag alone changes
        bool erased;
    };
    std::vector<Applied> applied;
    try {
        for (const Saved& saved : record.saved) {
            OdDbObject* object = saved.stub->object;
            if (!object)
                continue;
            // The holder keeps the object alive while it is opened and overwritten.
            OdDbObjectPtr holder(object);
            object->open(OdDb::kForWrite);
            // The current state is taken before the overwrite so that the catch block below can
            // put it back.
            applied.push_back(Applied{saved.stub, stateOf(m_database, object), saved.stub->erased()});
            const OdResult result = readState(m_database, object, saved.state);
            if (result != eOk)
                throw OdError(result);
            saved.stub->setErased(saved.erased);
        }
        for (OdDbStub* stub : record.created) {
            // No state is kept for created objects, so rolling back restores only their erase
            // flag.
            applied.push_back(Applied{stub, {}, stub->erased()});
            stub->setErased(true);
        }
    } catch (...) {
        // Put every touched object back as it was before the undo.
        for (auto it = applied.rbegin(); it != applied.rend(); ++it) {
            it->stub->setErased(it->erased);
            if (it->state.empty() || !it->stub->object)
                continue;
            OdDbObjectPtr holder(it->stub->object);
            holder->open(OdDb::kForWrite);
            try {
                // A failure while putting an object back is swallowed so that the rest can still
                // be restored.
                readState(m_database, holder.get(), it->state);
            } catch (...) {
                // The original error is the one to report.
            }
        }
        // Rethrows the error that stopped the undo.
        throw;
    }
}

void DatabaseImpl::mergeDown(std::size_t index)
{
    // The record is moved out before it is erased; a record at index 0 has nothing below it and is
    // simply dropped.
    ChangeRecord record = std::move(m_changes[index]);
    m_changes.erase(m_changes.begin() + static_cast<std::ptrdiff_t>(index));
    if (index == 0)
        return;
    ChangeRecord& below = m_changes[index - 1];
    for (Saved& saved : record.saved) {
        // Where the record below already saved a stub, its own older state wins. For example, if
        // both records saved object A and only the upper one saved B, the lower record keeps its A
        // and takes the upper record's B.
        if (below.savedStubs.insert(saved.stub).second)
            below.saved.push_back(std::move(saved));
    }
    for (OdDbStub* stub : record.created) {
        below.savedStubs.insert(stub);
        // Created stubs are always appended, so undoing the merged record erases them even when
        // they also have a saved state.
        below.created.push_back(stub);
    }
}

DatabaseHeader* DatabaseImpl::header() const
{
    OdDbStub* stub = m_header;
    // Throws when the header object has not been set or has left its stub.
    if (!stub || !stub->object)
        throw OdError(eNotInitializedYet);
    // The cast relies on m_header always naming a DatabaseHeader.
    return static_cast<DatabaseHeader*>(stub->object);
}

OdSmartPtr<DatabaseHeader> DatabaseImpl::headerForWrite() const
{
    // safeOpenObject throws instead of returning null when the object cannot be opened.
    OdDbObjectPtr object = m_header.safeOpenObject(OdDb::kForWrite);
    return OdSmartPtr<DatabaseHeader>(object);
}

} // namespace DrawingRuntime
