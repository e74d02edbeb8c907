#pragma once

// Sub-entities: a part of an entity (a face, an edge, a vertex) by its kind and
// index, and the path of ids from the outermost container down to the entity
// holding it. Edges of curves are indexed by their selection markers (1 for the
// first segment).

#include "OdArray.h"
#include "OdDbObjectId.h"

namespace OdDb {
enum SubentType { kNullSubentType = 0, kFaceSubentType = 1, kEdgeSubentType = 2, kVertexSubentType = 3 };
}

class OdDbSubentId {
public:
    OdDbSubentId() = default;
    OdDbSubentId(OdDb::SubentType type, OdInt64 index) : m_type(type), m_index(index) {}
    OdDb::SubentType type() const { return m_type; }
    OdInt64 index() const { return m_index; }
    bool operator==(const OdDbSubentId& other) const { return m_type == other.m_type && m_index == other.m_index; }

private:
    OdDb::SubentType m_type = OdDb::kNullSubentType;
    OdInt64 m_index = 0;
};

// A path of ids from the outermost container to the entity, and the sub-entity.
class OdDbFullSubentPath {
public:
    OdDbFullSubentPath() = default;
    OdDbFullSubentPath(const OdDbObjectIdArray& ids, const OdDbSubentId& subentId) : m_ids(ids), m_subent(subentId) {}
    const OdDbObjectIdArray& objectIds() const { return m_ids; }
    OdDbObjectIdArray& objectIds() { return m_ids; }
    const OdDbSubentId& subentId() const { return m_subent; }
    void setSubentId(const OdDbSubentId& subentId) { m_subent = subentId; }
    bool operator==(const OdDbFullSubentPath& other) const { return m_ids == other.m_ids && m_subent == other.m_subent; }

private:
    OdDbObjectIdArray m_ids;
    OdDbSubentId m_subent;
};

// How a member came into a set: the geometric selection mode that took it. Shared by
// the members one selection took; commands and trackers read it back per member.

using OdDbFullSubentPathArray = OdArray<OdDbFullSubentPath>;
