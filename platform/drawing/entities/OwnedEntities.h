#pragma once

// Entities owned by another entity (the vertices of a polyline or mesh, the
// attributes of a block reference): held as ids once the owner is in a database,
// as objects before. They are erased and unerased with their owner, and a copy
// of the owner gets copies of them.

#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdDbObjectIterator.h"

#include <algorithm>
#include <vector>

namespace DrawingRuntime {

class OwnedEntities {
public:
    // Vertices take their owner's properties when they join the database;
    // attributes keep their own.
    explicit OwnedEntities(bool inheritProperties = true) : m_inherit(inheritProperties) {}

    OdDbObjectId append(OdDbEntity* owner, OdDbEntity* entity)
    {
        if (!entity)
            throw OdError(eNullObjectPointer);
        if (entity->isDBRO())
            throw OdError(eAlreadyInDb);
        if (!owner->database()) {
            m_pending.emplace_back(entity);
            return OdDbObjectId();
        }
        if (m_inherit)
            entity->setPropertiesFrom(owner);
        const OdDbObjectId id = owner->database()->addOdDbObject(entity, owner->objectId());
        m_ids.push_back(id);
        return id;
    }

    // Moves the entities kept before the owner joined a database into it.
    void addPending(OdDbEntity* owner)
    {
        std::vector<OdDbEntityPtr> pending;
        pending.swap(m_pending);
        for (const OdDbEntityPtr& entity : pending)
            append(owner, entity);
    }

    OdDbObjectIteratorPtr iterator(bool resident) const
    {
        OdDbObjectIteratorPtr it = OdDbObjectIterator::createObject();
        if (resident) {
            it->setIds(m_ids);
        } else {
            std::vector<OdDbObjectPtr> objects(m_pending.begin(), m_pending.end());
            it->setObjects(std::move(objects));
        }
        it->start();
        return it;
    }

    // The entities that are not erased, opened as asked.
    template <class T>
    std::vector<OdSmartPtr<T>> open(bool resident, OdDb::OpenMode mode) const
    {
        std::vector<OdSmartPtr<T>> result;
        if (!resident) {
            for (const OdDbEntityPtr& entity : m_pending) {
                T* typed = dynamic_cast<T*>(entity.get());
                if (typed)
                    result.emplace_back(typed);
            }
            return result;
        }
        for (const OdDbObjectId& id : m_ids) {
            OdDbObjectPtr object = id.openObject(mode);
            T* typed = dynamic_cast<T*>(object.get());
            if (typed)
                result.emplace_back(typed);
        }
        return result;
    }

    OdUInt32 count(bool resident) const
    {
        if (!resident)
            return static_cast<OdUInt32>(m_pending.size());
        return static_cast<OdUInt32>(
            std::count_if(m_ids.begin(), m_ids.end(), [](const OdDbObjectId& id) { return !id.isErased(); }));
    }

    // Moves every vertex of kind V (an entity with transformBy and position) with its owner.
    template <class V>
    void transformVertices(bool resident, const OdGeMatrix3d& transform) const
    {
        for (const auto& vertex : open<V>(resident, OdDb::kForWrite))
            vertex->transformBy(transform);
    }

    // The box around the positions of the vertices of kind V; eInvalidExtents without any.
    template <class V>
    OdResult vertexExtents(bool resident, OdGeExtents3d& extents) const
    {
        const auto vertices = open<V>(resident, OdDb::kForRead);
        if (vertices.empty())
            return eInvalidExtents;
        extents = OdGeExtents3d();
        for (const auto& vertex : vertices)
            extents.addPoint(vertex->position());
        return eOk;
    }

    void erase(bool erasing) const
    {
        for (const OdDbObjectId& id : m_ids) {
            OdDbObjectPtr entity = id.openObject(OdDb::kForWrite, true);
            if (!entity.isNull() && entity->isErased() != erasing)
                entity->erase(erasing);
        }
    }

    // Takes copies of the other owner's entities.
    void copyFrom(OdDbEntity* owner, const OwnedEntities& other, bool otherResident)
    {
        std::vector<OdDbEntityPtr> copies;
        for (const OdDbEntityPtr& entity : other.open<OdDbEntity>(otherResident, OdDb::kForRead))
            copies.emplace_back(entity->clone());
        m_ids.clear();
        m_pending.clear();
        for (const OdDbEntityPtr& entity : copies)
            append(owner, entity);
    }

    void dwgOut(OdDbDwgFiler* filer) const
    {
        filer->wrCount(static_cast<OdUInt32>(m_ids.size()));
        for (const OdDbObjectId& id : m_ids)
            filer->wrHardOwnershipId(id);
    }

    void dwgIn(OdDbDwgFiler* filer)
    {
        const OdUInt32 n = filer->rdCount(8);
        std::vector<OdDbObjectId> ids;
        ids.reserve(n);
        for (OdUInt32 i = 0; i < n; ++i)
            ids.push_back(filer->rdHardOwnershipId());
        m_ids.swap(ids);
    }

    bool empty() const { return m_ids.empty() && m_pending.empty(); }

private:
    bool m_inherit;
    std::vector<OdDbObjectId> m_ids;
    std::vector<OdDbEntityPtr> m_pending;
};

} // namespace DrawingRuntime
