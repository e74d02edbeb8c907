#pragma once

// The id of a database object: a reference to its stub, which keeps the object's
// handle, database and life state. Ids stay valid as long as their database.

#include "OdArray.h"
#include "OdDbHandle.h"
#include "OdSmartPtr.h"

class OdDbDatabase;
class OdDbObject;
class OdDbStub;
using OdDbObjectPtr = OdSmartPtr<OdDbObject>;

namespace OdDb {
enum OpenMode { kNotOpen = -1, kForRead = 0, kForWrite = 1, kForNotify = 2 };
}

class OdDbObjectId {
public:
    OdDbObjectId() = default;
    OdDbObjectId(OdDbStub* stub) : m_stub(stub) {}
    static const OdDbObjectId kNull;

    bool isNull() const { return m_stub == nullptr; }
    void setNull() { m_stub = nullptr; }
    // Not null, with an object that is not erased.
    bool isValid() const;
    bool isErased() const;
    OdDbHandle getHandle() const;
    OdDbDatabase* database() const;

    // Null when the id is null or has no object, or when the object is erased and
    // openErased is false.
    OdDbObjectPtr openObject(OdDb::OpenMode mode = OdDb::kForRead, bool openErased = false) const;
    OdResult openObject(OdDbObjectPtr& object, OdDb::OpenMode mode = OdDb::kForRead, bool openErased = false) const;
    // Throws OdError(eNullObjectId) for a null id, OdError(eWasErased) for an erased
    // object and OdError(eKeyNotFound) for an id without object.
    OdDbObjectPtr safeOpenObject(OdDb::OpenMode mode = OdDb::kForRead, bool openErased = false) const;

    operator OdDbStub*() const { return m_stub; }
    bool operator==(const OdDbObjectId& other) const { return m_stub == other.m_stub; }
    bool operator!=(const OdDbObjectId& other) const { return m_stub != other.m_stub; }
    bool operator<(const OdDbObjectId& other) const;
    bool operator!() const { return isNull(); }

private:
    OdDbStub* m_stub = nullptr;
};

using OdDbObjectIdArray = OdArray<OdDbObjectId>;

// QTest prints ids by handle.
char* toString(const OdDbObjectId& id);
