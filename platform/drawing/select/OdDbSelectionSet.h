#pragma once

// A set of entity ids of one database, in the order they were added, each with the
// sub-entity paths it was picked by; made by hand or by geometric selection in a
// viewport's view.

#include "OdDbObjectId.h"
#include "OdDbSubentId.h"
#include "OdRxClass.h"
#include "OdRxObject.h"

#include <unordered_map>
#include <vector>

class OdDbDatabase;
class OdDbStub;
class OdGePoint3d;

// How geometric selection takes entities: at one point, by a box whose direction
// on the screen decides (left to right: window, right to left: crossing), wholly
// inside a window, touching a crossing box, touching a fence, wholly inside or
// touching a polygon.
namespace OdDbVisualSelection {
enum Mode { kPoint = 0, kBox = 1, kWindow = 2, kCrossing = 3, kFence = 4, kWPoly = 5, kCPoly = 6 };
enum SubentSelectionMode { kDisableSubents = 0, kEnableSubents = 1 };
} // namespace OdDbVisualSelection

class OdDbSelectionMethod : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdDbSelectionMethod);

public:
    OdDbSelectionMethod() = default;
    static OdSmartPtr<OdDbSelectionMethod> createObject(OdDbVisualSelection::Mode mode);
    OdDbVisualSelection::Mode mode() const { return m_mode; }

private:
    OdDbVisualSelection::Mode m_mode = OdDbVisualSelection::kPoint;
};

using OdDbSelectionMethodPtr = OdSmartPtr<OdDbSelectionMethod>;

class OdDbSelectionSetIterator;
using OdDbSelectionSetIteratorPtr = OdSmartPtr<OdDbSelectionSetIterator>;

class OdDbSelectionSet : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdDbSelectionSet);

public:
    OdDbSelectionSet() = default;
    static OdSmartPtr<OdDbSelectionSet> createObject(OdDbDatabase* database);

    // The entities of the viewport's database that the view linked to the viewport
    // (a viewport table record or viewport entity) shows at the points (world
    // coordinates): one point; two corners for box, window and crossing; at least
    // two fence points, at least three polygon points. Point selection takes the one
    // entity nearest to the point within a few pixels. Entities in block references
    // count as the outermost reference; with sub-entities each member also gets the
    // path of ids down to what was hit and its selection marker as the sub-entity
    // (an edge; none for marker 0). The filter, when given, is an OdResBuf chain of
    // group 0 (DXF class name) and group 8 (layer name) items, each of which an
    // entity must match (ignoring case). A view of no size (a device never sized)
    // selects nothing.
    // Throws OdError: eNullObjectId for a null viewport, eNotThatKindOfClass for an
    // object that is not a viewport, eNotInitializedYet when no view shows it, and
    // eInvalidInput for too few or non-finite points or a filter it cannot read.
    static OdSmartPtr<OdDbSelectionSet> select(const OdDbObjectId& viewportId, int numPoints,
                                               const OdGePoint3d* points,
                                               OdDbVisualSelection::Mode mode = OdDbVisualSelection::kCrossing,
                                               OdDbVisualSelection::SubentSelectionMode subents =
                                                   OdDbVisualSelection::kDisableSubents,
                                               const OdRxObject* filter = nullptr);

    OdDbDatabase* database() const { return m_database; }
    OdDbDatabase* baseDatabase() const { return m_database; }
    // Adds the id (once); throws OdError(eWrongDatabase) for an id of another database
    // and OdError(eNullObjectId) for a null id. The method, when given, is kept with
    // the member (a member keeps the method it was first added by).
    void append(const OdDbObjectId& id);
    void append(const OdDbObjectId& id, const OdDbSelectionMethod* method);
    // Adds the path's outermost id (the entity of the space; the block reference
    // for a part of one) with the sub-entity path (a path already there is not
    // added twice).
    void append(const OdDbFullSubentPath& path);
    void append(const OdDbSelectionSet* other);
    void remove(const OdDbObjectId& id);
    void remove(const OdDbFullSubentPath& path);
    bool isMember(const OdDbObjectId& id) const;
    bool isMember(const OdDbFullSubentPath& path) const;
    OdUInt32 numEntities() const { return static_cast<OdUInt32>(m_members.size() - m_removed); }
    OdDbObjectIdArray objectIdArray() const;
    void clear();
    OdDbSelectionSetIteratorPtr newIterator() const;

private:
    friend class OdDbSelectionSetIterator;
    struct Member {
        OdDbObjectId id;
        std::vector<OdDbFullSubentPath> paths;
        OdDbSelectionMethodPtr method;
        bool removed = false;
    };
    Member* find(const OdDbObjectId& id);
    const Member* find(const OdDbObjectId& id) const;
    void check(const OdDbObjectId& id) const;
    // Closes the gaps that removed members left, keeping the others' order.
    void compact();

    OdDbDatabase* m_database = nullptr;
    // In the order added; a removed member stays as a gap until the gaps make up half
    // of the vector, so that removing many members stays linear.
    std::vector<Member> m_members;
    std::size_t m_removed = 0;
    // Where each present id stands in m_members: large selections stay linear to build.
    std::unordered_map<OdDbStub*, std::size_t> m_index;
};

using OdDbSelectionSetPtr = OdSmartPtr<OdDbSelectionSet>;

// Walks a snapshot of the members.
class OdDbSelectionSetIterator : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdDbSelectionSetIterator);

public:
    OdDbSelectionSetIterator() = default;
    bool done() const { return m_index >= m_members.size(); }
    bool next();
    OdDbObjectId objectId() const;
    OdUInt32 subentCount() const;
    bool getSubentity(OdUInt32 index, OdDbFullSubentPath& path) const;
    // The method the member was selected by; null for one appended without.
    OdDbSelectionMethodPtr method() const;

private:
    friend class OdDbSelectionSet;
    std::vector<OdDbSelectionSet::Member> m_members;
    std::size_t m_index = 0;
};
