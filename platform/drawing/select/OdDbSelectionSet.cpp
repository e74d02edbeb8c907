/*
 * Keeps a selection set as a vector of members in the order added, plus a hash map from each
 * present id's stub to its position in that vector. Removal leaves a marked gap, and the vector is
 * compacted once gaps pass half its size; compaction rewrites the map entry of every member it
 * moves. Sub-entity paths hang on the member named by the path's first id. Iterators copy the
 * present members when created, so later edits to the set do not reach them. Geometric selection
 * maps world points to device pixels of the viewport's view and lets the view's hit test feed a
 * collector that appends each accepted entity.
 */
#include "OdDbSelectionSet.h"

#include "BuiltInClasses.h"
#include "GsHitTest.h"
#include "OdAbstractViewPE.h"
#include "OdDbEntity.h"
#include "OdDbTables.h"
#include "OdDbViewport.h"
#include "OdError.h"
#include "OdGsView.h"
#include "OdResBuf.h"

#include <algorithm>
#include <cmath>

DRX_DEFINE_CONCRETE(OdDbSelectionSet, OdRxObject, OD_T(""))
DRX_DEFINE_CONCRETE(OdDbSelectionSetIterator, OdRxObject, OD_T(""))
DRX_DEFINE_CONCRETE(OdDbSelectionMethod, OdRxObject, OD_T(""))

OdDbSelectionMethodPtr OdDbSelectionMethod::createObject(OdDbVisualSelection::Mode mode)
{
    // Created with the default kPoint mode, then given the one asked for.
    OdDbSelectionMethodPtr method = createObject();
    method->m_mode = mode;
    return method;
}

OdDbSelectionMethodPtr OdDbSelectionSetIterator::method() const
{
    // Past the last member this answers a null pointer rather than indexing out of range.
    return done() ? OdDbSelectionMethodPtr() : m_members[m_index].method;
}

namespace {

void registerSelectionClasses()
{
    // Calling desc() on each class is the whole registration step; the static object below hands
    // this function over together with the Selection layer.
    OdDbSelectionSet::desc();
    OdDbSelectionSetIterator::desc();
    OdDbSelectionMethod::desc();
}

const DrawingRuntime::LayerClasses g_selectionClasses(DrawingRuntime::ClassLayer::Selection,
                                                      &registerSelectionClasses);

} // namespace

namespace {

// A path belongs to the member its outermost id names: the entity of the space,
// which for a part of a block reference is the reference.
OdDbObjectId memberOf(const OdDbFullSubentPath& path)
{
    // Every caller rejects or skips an empty path before calling this.
    return path.objectIds().first();
}

} // namespace

OdDbSelectionSetPtr OdDbSelectionSet::createObject(OdDbDatabase* database)
{
    OdDbSelectionSetPtr set = createObject();
    // A null database here means the first id appended fixes it.
    set->m_database = database;
    return set;
}

void OdDbSelectionSet::check(const OdDbObjectId& id) const
{
    // With no database fixed yet, an id of any database passes.
    if (id.isNull())
        throw OdError(eNullObjectId);
    if (m_database && id.database() != m_database)
        throw OdError(eWrongDatabase);
}

OdDbSelectionSet::Member* OdDbSelectionSet::find(const OdDbObjectId& id)
{
    // The key is the stub pointer the id converts to, so two ids of the same object share one
    // entry.
    const auto it = m_index.find(static_cast<OdDbStub*>(id));
    return it == m_index.end() ? nullptr : &m_members[it->second];
}

const OdDbSelectionSet::Member* OdDbSelectionSet::find(const OdDbObjectId& id) const
{
    const auto it = m_index.find(static_cast<OdDbStub*>(id));
    return it == m_index.end() ? nullptr : &m_members[it->second];
}

void OdDbSelectionSet::append(const OdDbObjectId& id)
{
    append(id, nullptr);
}

void OdDbSelectionSet::append(const OdDbObjectId& id, const OdDbSelectionMethod* method)
{
    check(id);
    if (!m_database)
        m_database = id.database();
    // For a duplicate, only an empty method is filled in: append(id) then append(id, m) leaves m,
    // while append(id, m1) then append(id, m2) keeps m1.
    if (Member* member = find(id)) {
        if (member->method.isNull())
            member->method = method;
        return;
    }
    // size() is read before push_back, so the map gets the index the new member is about to take.
    m_index.emplace(static_cast<OdDbStub*>(id), m_members.size());
    m_members.push_back(Member{id, {}, OdDbSelectionMethodPtr(method)});
}

void OdDbSelectionSet::append(const OdDbFullSubentPath& path)
{
    // An empty path is an error here, while remove and isMember quietly ignore one.
    if (path.objectIds().isEmpty())
        throw OdError(eInvalidInput);
    const OdDbObjectId id = memberOf(path);
    append(id);
    // Never null: the append above either added the member or threw.
    Member* member = find(id);
    // Duplicates are found by a linear scan, so the cost grows with the number of paths per
    // member.
    if (std::find(member->paths.begin(), member->paths.end(), path) == member->paths.end())
        member->paths.push_back(path);
}

void OdDbSelectionSet::append(const OdDbSelectionSet* other)
{
    if (!other)
        return;
    // A copy into an empty set takes its room at once; growing a set by small ones
    // keeps the containers' own growth, which reserving each time would defeat.
    if (m_members.empty()) {
        m_members.reserve(other->numEntities());
        m_index.reserve(other->numEntities());
    }
    for (const Member& member : other->m_members) {
        // Gaps are skipped; each present member brings its method and then its paths, which
        // append(path) files under the same first id.
        if (member.removed)
            continue;
        append(member.id, member.method.get());
        for (const OdDbFullSubentPath& path : member.paths)
            append(path);
    }
}

void OdDbSelectionSet::remove(const OdDbObjectId& id)
{
    const auto it = m_index.find(static_cast<OdDbStub*>(id));
    if (it == m_index.end())
        return;
    Member& member = m_members[it->second];
    // The map entry goes at once, so find and isMember stop seeing the id even before compaction.
    m_index.erase(it);
    member.removed = true;
    member.paths.clear();
    member.method = nullptr;
    ++m_removed;
    // Compacts when gaps exceed half the vector: with 10 slots, the 5th removal gives 10 > 10 and
    // waits, the 6th gives 12 > 10 and compacts.
    if (m_removed * 2 > m_members.size())
        compact();
}

void OdDbSelectionSet::compact()
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        if (m_members[i].removed)
            continue;
        // Members before the first gap are already in place, so neither they nor their map entries
        // change.
        if (kept != i) {
            m_members[kept] = std::move(m_members[i]);
            m_index[static_cast<OdDbStub*>(m_members[kept].id)] = kept;
        }
        ++kept;
    }
    // Everything past kept is a gap or an entry already moved down.
    m_members.resize(kept);
    m_removed = 0;
}

void OdDbSelectionSet::clear()
{
    // m_database is kept, so a cleared set still accepts only ids of its old database.
    m_members.clear();
    m_index.clear();
    m_removed = 0;
}

void OdDbSelectionSet::remove(const OdDbFullSubentPath& path)
{
    if (path.objectIds().isEmpty())
        return;
    Member* member = find(memberOf(path));
    if (!member)
        return;
    // The member is removed whenever it is left without paths, even one first appended by id
    // alone.
    member->paths.erase(std::remove(member->paths.begin(), member->paths.end(), path), member->paths.end());
    // A member picked only by its paths goes with its last path.
    if (member->paths.empty()) {
        // Copied so the argument does not refer into the member that remove() marks and that
        // compaction may overwrite.
        const OdDbObjectId id = member->id;
        remove(id);
    }
}

bool OdDbSelectionSet::isMember(const OdDbObjectId& id) const
{
    return find(id) != nullptr;
}

bool OdDbSelectionSet::isMember(const OdDbFullSubentPath& path) const
{
    if (path.objectIds().isEmpty())
        return false;
    const Member* member = find(memberOf(path));
    // Being a member is not enough; this exact path must have been added.
    return member && std::find(member->paths.begin(), member->paths.end(), path) != member->paths.end();
}

OdDbObjectIdArray OdDbSelectionSet::objectIdArray() const
{
    OdDbObjectIdArray ids;
    // Gaps are skipped, so the ids come out in the order they were added.
    ids.reserve(numEntities());
    for (const Member& member : m_members)
        if (!member.removed)
            ids.append(member.id);
    return ids;
}

OdDbSelectionSetIteratorPtr OdDbSelectionSet::newIterator() const
{
    OdDbSelectionSetIteratorPtr iterator = OdDbSelectionSetIterator::createObject();
    iterator->m_members.reserve(numEntities());
    for (const Member& member : m_members)
        if (!member.removed)
            iterator->m_members.push_back(member);
    return iterator;
}

bool OdDbSelectionSetIterator::next()
{
    // At the end it stays there; the result says whether a member is current after moving.
    if (!done())
        ++m_index;
    return !done();
}

OdDbObjectId OdDbSelectionSetIterator::objectId() const
{
    return done() ? OdDbObjectId() : m_members[m_index].id;
}

OdUInt32 OdDbSelectionSetIterator::subentCount() const
{
    return done() ? 0 : static_cast<OdUInt32>(m_members[m_index].paths.size());
}

bool OdDbSelectionSetIterator::getSubentity(OdUInt32 index, OdDbFullSubentPath& path) const
{
    // An index past the current member's paths, or an iterator at its end, leaves path untouched.
    if (done() || index >= m_members[m_index].paths.size())
        return false;
    path = m_members[m_index].paths[index];
    return true;
}

// Geometric selection: the points go to device pixels of the view linked to the
// viewport, the view's display lists are hit-tested there, and each path found
// names an entity of the viewport's database by its outermost id.

namespace {

// Hit-test reactor that turns each hit into a member of the set, optionally with its sub-entity
// path; it holds only borrowed pointers, valid while select runs.
class SetCollector : public OdGsSelectionReactor {
public:
    SetCollector(OdDbSelectionSet* set, bool subents, bool single, const OdResBuf* filter,
                 const OdDbSelectionMethod* method)
        : m_set(set), m_subents(subents), m_single(single), m_filter(filter), m_method(method)
    {
    }

    OdUInt32 selected(const OdGiPathNode& pathNode, const OdGiViewport&) override
    {
        std::vector<const OdGiPathNode*> nodes;
        // Gathers the hit node and its parents, then reverses them so ids run from the outermost
        // drawable to the one hit: a line inside reference R gives [R, line] and the member is R.
        for (const OdGiPathNode* node = &pathNode; node; node = node->parent())
            nodes.push_back(node);
        std::reverse(nodes.begin(), nodes.end());
        OdDbObjectIdArray ids;
        for (const OdGiPathNode* node : nodes) {
            // A transient drawable has no place in the database.
            if (!node->persistentDrawableId())
                return kSkipDrawable;
            ids.append(OdDbObjectId(node->persistentDrawableId()));
        }
        const OdDbObjectId top = ids.first();
        // A hit from another database, or one the filter rejects, adds nothing and the hit test
        // goes on.
        if (top.database() != m_set->database() || !accepts(top))
            return kSkipDrawable;
        m_set->append(top, m_method);
        if (m_subents) {
            const OdGsMarker marker = pathNode.selectionMarker();
            // A positive marker becomes an edge sub-entity with the marker as its index; a zero or
            // negative one gives a null sub-entity type.
            const OdDbSubentId part(marker > 0 ? OdDb::kEdgeSubentType : OdDb::kNullSubentType, marker);
            m_set->append(OdDbFullSubentPath(ids, part));
        }
        // Point selection stops at the first accepted hit; the other modes collect all of them.
        return m_single ? kBreak : kContinue;
    }

private:
    bool accepts(const OdDbObjectId& id) const
    {
        OdDbEntityPtr entity = OdDbEntity::cast(id.openObject());
        // Objects that are not entities are rejected even with no filter.
        if (entity.isNull())
            return false;
        // Every item must match, so the chain works as an AND: (0, "LINE") then (8, "Walls") takes
        // only lines on layer Walls; with no chain every entity passes.
        for (const OdResBuf* item = m_filter; item; item = item->next().get()) {
            const OdString& wanted = item->getString();
            // checkedFilter has allowed only groups 0 and 8, so anything that is not 0 here is a
            // layer item.
            const OdString actual = item->restype() == 0 ? entity->isA()->dxfName() : entity->layer();
            if (actual.iCompare(wanted) != 0)
                return false;
        }
        return true;
    }

    OdDbSelectionSet* m_set;
    bool m_subents;
    bool m_single;
    const OdResBuf* m_filter;
    const OdDbSelectionMethod* m_method;
};

OdGsView* linkedView(const OdDbObjectId& viewportId)
{
    // Checks run in order: null id, then opening, then the kind test, then whether a view is
    // attached.
    if (viewportId.isNull())
        throw OdError(eNullObjectId);
    OdDbObjectPtr viewport = viewportId.safeOpenObject();
    if (!viewport->isKindOf(OdDbViewport::desc()) && !viewport->isKindOf(OdDbViewportTableRecord::desc()))
        throw OdError_NotThatKindOfClass(viewport->isA(), OdDbViewport::desc());
    OdDbAbstractViewportDataPtr data = OdDbAbstractViewportData::cast(viewport);
    // Without the abstract viewport extension, or with no view attached, this ends as
    // eNotInitializedYet.
    OdGsView* view = data.isNull() ? nullptr : data->gsView(viewport);
    if (!view)
        throw OdError(eNotInitializedYet);
    return view;
}

// Checks the whole chain before any view work, so a bad filter fails fast; null means no filter.
const OdResBuf* checkedFilter(const OdRxObject* filter)
{
    if (!filter)
        return nullptr;
    const OdResBuf* chain = dynamic_cast<const OdResBuf*>(filter);
    if (!chain)
        throw OdError(eInvalidInput);
    for (const OdResBuf* item = chain; item; item = item->next().get()) {
        // One item of another group anywhere in the chain rejects the whole filter.
        if (item->restype() != 0 && item->restype() != 8)
            throw OdError(eInvalidInput);
    }
    return chain;
}

} // namespace

OdDbSelectionSetPtr OdDbSelectionSet::select(const OdDbObjectId& viewportId, int numPoints, const OdGePoint3d* points,
                                             OdDbVisualSelection::Mode mode,
                                             OdDbVisualSelection::SubentSelectionMode subents, const OdRxObject* filter)
{
    const OdResBuf* filterChain = checkedFilter(filter);
    // Minimum points: 1 for point, 3 for polygons, 2 for box, window, crossing and fence.
    int needed = 2;
    if (mode == OdDbVisualSelection::kPoint)
        needed = 1;
    else if (mode == OdDbVisualSelection::kWPoly || mode == OdDbVisualSelection::kCPoly)
        needed = 3;
    if (!points || numPoints < needed || mode < OdDbVisualSelection::kPoint || mode > OdDbVisualSelection::kCPoly)
        throw OdError(eInvalidInput);
    OdGsView* view = linkedView(viewportId);
    OdDbSelectionSetPtr set = createObject(viewportId.database());
    // A view of no size shows nothing, so nothing can be picked in it.
    OdGsDCRect area;
    view->getViewport(area);
    // The empty set is still tied to the viewport's database.
    if (area.isNull())
        return set;

    const OdGeMatrix3d worldToDevice = view->worldToDeviceMatrix();
    const bool pathMode = mode == OdDbVisualSelection::kFence || mode == OdDbVisualSelection::kWPoly
                          || mode == OdDbVisualSelection::kCPoly;
    // Box, window and crossing read only their first two points; any further points are ignored.
    const int count = pathMode ? numPoints : needed;
    std::vector<OdGsDCPoint> device;
    std::vector<OdGePoint2d> exact;
    for (int i = 0; i < count; ++i) {
        const OdGePoint3d p = worldToDevice * points[i];
        // Bounding the pixels keeps lround's long result in range even where long is 32 bits.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1e9 || std::fabs(p.y) > 1e9)
            throw OdError(eInvalidInput);
        // The unrounded values are kept so the box direction is decided before rounding.
        exact.emplace_back(p.x, p.y);
        device.emplace_back(std::lround(p.x), std::lround(p.y));
    }

    OdGsView::SelectionMode gsMode = OdGsView::kCrossing;
    switch (mode) {
    case OdDbVisualSelection::kPoint: {
        gsMode = OdGsView::kPoint;
        const OdGsDCPoint centre = device.front();
        const long aperture = static_cast<long>(kOdGsPickAperture);
        // The point becomes a square 2·aperture pixels wide around its rounded centre: centre (x,
        // y) gives corners (x−a, y−a) and (x+a, y+a).
        device = {OdGsDCPoint(centre.x - aperture, centre.y - aperture),
                  OdGsDCPoint(centre.x + aperture, centre.y + aperture)};
        break;
    }
    case OdDbVisualSelection::kBox:
        // Dragged to the right encloses, to the left crosses.
        gsMode = exact[1].x >= exact[0].x ? OdGsView::kWindow : OdGsView::kCrossing;
        break;
    case OdDbVisualSelection::kWindow: gsMode = OdGsView::kWindow; break;
    case OdDbVisualSelection::kCrossing: gsMode = OdGsView::kCrossing; break;
    case OdDbVisualSelection::kFence: gsMode = OdGsView::kFence; break;
    case OdDbVisualSelection::kWPoly: gsMode = OdGsView::kWPoly; break;
    case OdDbVisualSelection::kCPoly: gsMode = OdGsView::kCPoly; break;
    }

    // One method object is shared by every member this call adds.
    const OdDbSelectionMethodPtr method = OdDbSelectionMethod::createObject(mode);
    SetCollector collector(set.get(), subents == OdDbVisualSelection::kEnableSubents,
                           mode == OdDbVisualSelection::kPoint, filterChain, method.get());
    // For point, box, window and crossing the view gets exactly two device points.
    view->select(device.data(), static_cast<int>(device.size()), &collector, gsMode);
    return set;
}
