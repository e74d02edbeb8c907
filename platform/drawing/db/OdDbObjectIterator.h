#pragma once

// Walks the entities of a container (a block, a polyline's vertices) as they were
// when the iterator was made, skipping erased ones unless asked not to.

#include "OdDbObject.h"

#include <vector>

class OdDbEntity;
using OdDbEntityPtr = OdSmartPtr<OdDbEntity>;

class OdDbObjectIterator : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdDbObjectIterator);

public:
    OdDbObjectIterator() = default;
    void start(bool atBeginning = true, bool skipErased = true);
    bool done() const;
    void step(bool forward = true, bool skipErased = true);
    // The id of the current entity (null for an entity of a container outside a database).
    OdDbObjectId objectId() const;
    OdDbEntityPtr entity(OdDb::OpenMode mode = OdDb::kForRead, bool openErased = false);
    bool seek(const OdDbObjectId& id);

    // Filled by the containers.
    void setIds(std::vector<OdDbObjectId> ids) { m_ids = std::move(ids); }
    void setObjects(std::vector<OdDbObjectPtr> objects) { m_objects = std::move(objects); }

private:
    std::size_t count() const { return m_objects.empty() ? m_ids.size() : m_objects.size(); }
    bool erasedAt(long index) const;
    void skip(bool forward, bool skipErased);

    std::vector<OdDbObjectId> m_ids;
    std::vector<OdDbObjectPtr> m_objects;
    long m_index = 0;
};

using OdDbObjectIteratorPtr = OdSmartPtr<OdDbObjectIterator>;
