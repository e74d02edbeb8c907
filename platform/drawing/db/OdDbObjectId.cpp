/*
 * Answers id queries through the stub, giving a null handle and database for a null id, and opens
 * objects by id. `openObject` checks for a null id, then a missing object, then erasure, in that
 * order, before opening the object in the requested mode; `safeOpenObject` turns those results
 * into thrown errors.
 */
#include "OdDbObjectId.h"

#include "DbStub.h"

#include <functional>

const OdDbObjectId OdDbObjectId::kNull;

bool OdDbObjectId::isValid() const
{
    return m_stub && m_stub->object && !m_stub->erased();
}

bool OdDbObjectId::isErased() const
{
    return m_stub && m_stub->erased();
}

OdDbHandle OdDbObjectId::getHandle() const
{
    return m_stub ? OdDbHandle(m_stub->handle) : OdDbHandle();
}

OdDbDatabase* OdDbObjectId::database() const
{
    return m_stub ? m_stub->database : nullptr;
}

OdDbObjectPtr OdDbObjectId::openObject(OdDb::OpenMode mode, bool openErased) const
{
    OdDbObjectPtr object;
    openObject(object, mode, openErased);
    return object;
}

OdResult OdDbObjectId::openObject(OdDbObjectPtr& object, OdDb::OpenMode mode, bool openErased) const
{
    // The pointer is cleared first so every failure leaves it null.
    object = nullptr;
    if (!m_stub)
        return eNullObjectId;
    if (!m_stub->object)
        return eKeyNotFound;
    if (m_stub->erased() && !openErased)
        return eWasErased;
    OdDbObjectPtr opened(m_stub->object);
    opened->open(mode);
    object = opened;
    return eOk;
}

OdDbObjectPtr OdDbObjectId::safeOpenObject(OdDb::OpenMode mode, bool openErased) const
{
    OdDbObjectPtr object;
    const OdResult result = openObject(object, mode, openErased);
    if (result != eOk)
        throw OdError(result);
    return object;
}

bool OdDbObjectId::operator<(const OdDbObjectId& other) const
{
    // By handle, and ids of different databases with equal handles stay apart.
    const OdUInt64 a = getHandle().value();
    const OdUInt64 b = other.getHandle().value();
    if (a != b)
        return a < b;
    // Ids with equal handles, such as the same handle in two databases, are ordered by stub
    // address, so distinct ids never compare equivalent.
    return std::less<const OdDbStub*>()(m_stub, other.m_stub);
}

char* toString(const OdDbObjectId& id)
{
    // QTest deletes the returned string, so a `qstrdup` copy is handed over.
    return qstrdup(("id " + id.getHandle().ascii().toUtf8()).c_str());
}
