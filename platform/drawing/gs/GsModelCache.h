#pragma once

// The cache behind a graphics model: one display list per drawable, and for a block
// of entities one list per entity with a grid over their boxes, so that a paint or a
// pick looks only at what lies in its area. Lists are drawn again only when marked
// invalid (a change to the object, onModified, invalidate).

#include "DisplayList.h"
#include "GsNodeStore.h"
#include "GsPackedList.h"
#include "ObjectChangeNotifier.h"
#include "OdGeExtents3d.h"
#include "OdGiDrawable.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class OdGsModel;
class OdGsView;
class OdGiDisplayListRecorder;
class OdDbStub;

namespace DrawingRuntime {

// What a grid query marks to take each box once. Queries that may run at the same
// time (painters on several threads) each bring their own.
struct GsGridMarks {
    std::vector<std::uint32_t> stamp;
    std::uint32_t epoch = 0;
};

// A uniform grid over the x-y boxes of a block's entities.
class GsGridIndex {
public:
    void build(const std::vector<OdGeExtents3d>& boxes);
    bool isBuilt() const { return m_built; }
    void reset() { m_built = false; }
    // The indices of the boxes meeting the x-y rectangle, each once, in ascending order;
    // with the index's own marks unless `marks` is given.
    void query(double x0, double y0, double x1, double y1, std::vector<std::size_t>& out,
               GsGridMarks* marks = nullptr) const;
    std::size_t memoryUsage() const;

private:
    bool m_built = false;
    double m_x0 = 0.0, m_y0 = 0.0, m_cellW = 1.0, m_cellH = 1.0;
    int m_nx = 0, m_ny = 0;
    // The boxes of cell c are m_cellItems[m_cellStart[c], m_cellStart[c + 1]).
    std::vector<std::uint32_t> m_cellStart;
    std::vector<std::uint32_t> m_cellItems;
    std::vector<std::uint32_t> m_large;
    // x-y boxes from (m_x0, m_y0), widened to whole floats; empty ones low above high.
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> m_boxes;
    mutable GsGridMarks m_marks;
};

struct GsNode;

// The entities of a block, in drawing order, with the grid over their boxes.
struct GsChildren {
    bool valid = false;
    std::vector<OdDbStub*> ids;
    std::vector<GsNode*> nodes;
    GsGridIndex index;
    // Of all the entities' lists.
    OdGeExtents3d extents;
    OdGeExtents3d boundedExtents;
};

struct GsNode {
    // The list's extents are the node's (for a block: the children's) for culling, its
    // bounded extents for zooming to extents.
    GsPackedList list;
    bool valid = false;
    // Set for a block of entities: the lists are its children's.
    std::unique_ptr<GsChildren> children;
    // The block whose entity this is (its key), if any.
    const void* owner = nullptr;
};

// One list to paint or test, with the drawable it belongs to.
struct GsListRef {
    const GsPackedList* list = nullptr;
    OdDbStub* id = nullptr;
    const OdGiDrawable* drawable = nullptr;

    // The first node of the list's paths.
    OdGiDisplayPathNode root() const;
};

class GsModelCache {
public:
    explicit GsModelCache(OdGsModel& model);
    ~GsModelCache();
    GsModelCache(const GsModelCache&) = delete;
    GsModelCache& operator=(const GsModelCache&) = delete;

    // Every list of the drawable (for a block, of its entities) whose box meets the
    // x-y rectangle of world coordinates (every list when area is null), drawn first
    // where invalid, in drawing order.
    // Once the drawable's lists are drawn (prepareLists), calls that pass their own
    // `marks` may run on several threads at once.
    void forEachList(const OdGiDrawable* drawable, const OdGsView& view, const OdGeExtents3d* area,
                     const std::function<void(const GsListRef&)>& visit, GsGridMarks* marks = nullptr);
    // Draws the drawable's lists where they are invalid, without visiting them.
    void prepareLists(const OdGiDrawable* drawable, const OdGsView& view);
    // How many lists the cache holds (drawables and the entities of blocks).
    std::size_t listCount() const { return m_nodes.size(); }
    // The extents of what the drawable drew (recording it where needed), without the
    // endless parts of rays and xlines.
    OdGeExtents3d extents(const OdGiDrawable* drawable, const OdGsView& view);

    void markModified(const OdGiDrawable* drawable, const OdGiDrawable* parent);
    void markErased(const OdGiDrawable* drawable, const OdGiDrawable* parent);
    // A database object changed (opened for write, highlighted): true when this cache
    // held a list for it.
    bool markObjectChanged(OdDbStub* id, ObjectChange change = ObjectChange::Modified);
    void markAllInvalid();
    // A layer changed: every list is drawn again, and the views showing them repaint.
    void markLayersChanged();
    // A cache that keeps nothing between uses: every list is drawn again each time it
    // is asked for (the drawables of a view added without a model, which no database
    // change ever reaches).
    void setRecordEachUse(bool on) { m_recordEachUse = on; }
    bool recordsEachUse() const { return m_recordEachUse; }
    // Drops what the cache holds for the drawable (it left its views).
    void forget(const OdGiDrawable* drawable);

    void attachView(OdGsView* view);
    void detachView(OdGsView* view);
    const std::vector<OdGsView*>& views() const { return m_views; }

    std::size_t memoryUsage() const;
    // From how many entities to record a block's lists are packed on a thread of their
    // own while the next are recorded (for every cache of the process).
    static void setPackerMinimum(std::size_t entities);
    OdUInt64 recordCount() const { return m_recordCount; }
    const GsShapePool& pool() const { return m_pool; }

private:
    using Key = const void*;
    static Key keyOf(const OdGiDrawable* drawable);
    GsNode& nodeFor(Key key);
    void ensureNode(GsNode& node, const OdGiDrawable* drawable, const OdGsView& view);
    void ensureChildren(GsNode& node, const OdGiDrawable* drawable, const OdGsView& view);
    void record(GsNode& node, const OdGiDrawable* drawable, const OdGsView& view);
    // Records the block's entity at `i` (or clears its list where it draws nothing here).
    void recordChild(GsChildren& children, std::size_t i, const OdGsView& view);
    // The same for each of `stale`, packing on another thread while the next is recorded;
    // makes the nodes of the block's entities where it has none yet.
    void recordPipelined(GsChildren& children, const std::vector<std::size_t>& stale, const OdGiDrawable* block,
                         const OdGsView& view);
    // Whether that many lists are recorded with the packing thread.
    static bool usePacker(std::size_t lists);
    // The node of the block's entity `id`.
    GsNode& childNode(OdDbStub* id, const OdGiDrawable* block);
    void prepare(GsNode& node, const OdGiDrawable* drawable, const OdGsView& view);
    // The block holding the node draws again; with `relist` it also lists its entities again.
    void invalidateOwner(const GsNode& node, bool relist = true);
    OdGiDisplayListRecorder& recorderFor(const OdGsView& view);
    // Lists whose block placements were resolved to pixels much larger than the
    // view's, or to an area smaller than the view shows, are drawn again: zooming in
    // shows what their dots stood for, panning or zooming out what they left out.
    bool tooCoarseFor(const OdGsView& view) const;
    void refineFor(const OdGsView& view);
    void noteDetail(Key key, const GsPackedList& list)
    {
        if (list.detailSize() > 0.0)
            m_detailed.insert(key);
    }

    OdGsModel& m_model;
    // Before the nodes: their lists give their shapes back to it.
    GsShapePool m_pool;
    // After the pool, before the nodes' map.
    GsNodeStore m_store;
    std::unordered_map<Key, GsNode*> m_nodes;
    std::vector<OdGsView*> m_views;
    OdUInt64 m_recordCount = 0;
    // The lists resolved to a view's pixels (some perhaps no longer so, or gone).
    std::unordered_set<Key> m_detailed;
    bool m_recordEachUse = false;
    std::unique_ptr<OdGiDisplayListRecorder> m_recorder;
    // What the recorder draws into before it is packed: kept, so that its room serves
    // the next drawable.
    OdGiDisplayList m_recording;
    std::unique_ptr<class GsViewport> m_recorderViewport;
    const OdGsView* m_recorderView = nullptr;
};

} // namespace DrawingRuntime
