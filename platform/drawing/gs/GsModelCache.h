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
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class OdGiContext;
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

// A list drawn for one view whose pixels or area the node's shared list does not
// resolve finely enough (a detail viewport beside an overall one).
struct GsViewList {
    const OdGsView* view = nullptr;
    std::unique_ptr<GsPackedList> list;
};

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
    // Listed among the lists resolved to a view's pixels.
    bool detailed = false;
    // Set for a block of entities: the lists are its children's.
    std::unique_ptr<GsChildren> children;
    // The block whose entity this is (its key), if any.
    const void* owner = nullptr;
    // Views that keep a list of their own detail for the node; null for most nodes.
    std::unique_ptr<std::vector<GsViewList>> viewLists;

    // The list the view paints and picks.
    const GsPackedList& listFor(const OdGsView* view) const
    {
        if (viewLists)
            for (const GsViewList& entry : *viewLists)
                if (entry.view == view)
                    return *entry.list;
        return list;
    }
    GsPackedList* viewList(const OdGsView* view);
    GsPackedList& makeViewList(const OdGsView* view);
    void dropViewList(const OdGsView* view);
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

    // Every list of the drawable (for a block, of its entities) as the view shows it,
    // whose box meets the x-y rectangle of world coordinates (every list when area is
    // null), drawn first where invalid or too coarse for the view, in drawing order.
    void forEachList(const OdGiDrawable* drawable, const OdGsView& view, const OdGeExtents3d* area,
                     const std::function<void(const GsListRef&)>& visit, GsGridMarks* marks = nullptr);
    // Draws the drawable's lists for the view where they are invalid or too coarse,
    // without visiting them. Drawing them for one view leaves what other views of the
    // cache were given as it is, but a list they shared may be drawn again: a view is
    // prepared only until the next list is drawn (isPrepared).
    void prepareLists(const OdGiDrawable* drawable, const OdGsView& view);
    // Whether the drawable's lists are drawn as the view needs them now, so that
    // visitPrepared shows them all.
    bool isPrepared(const OdGiDrawable* drawable, const OdGsView& view) const;
    // forEachList for lists already prepared for the view: changes nothing, so that
    // calls with their own `marks` may run on several threads at once. False, and
    // nothing visited, when the lists are not prepared.
    bool visitPrepared(const OdGiDrawable* drawable, const OdGsView& view, const OdGeExtents3d* area,
                       const std::function<void(const GsListRef&)>& visit, GsGridMarks* marks) const;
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
    // The node's shared list was drawn for the view: a list resolved to its pixels is
    // the view's to refine from now on.
    void noteRecorded(Key key, GsNode& node, const OdGsView& view);
    // Lists of the container (a block, or a drawable of its own) whose block placements
    // were resolved to pixels much larger than the view's, or to an area smaller than
    // the view shows, are drawn again: zooming in shows what their dots stood for,
    // panning or zooming out what they left out. A shared list that another view
    // resolved is left to it: this view gets a list of its own. True when shared lists
    // were marked to be drawn again for this view.
    bool settle(const OdGsView& view, Key container, const OdGiDrawable* drawable);
    void recordForView(GsNode& node, const OdGiDrawable* drawable, const OdGsView& view);
    // The node no longer shows what its object is: lists of views go with its own.
    static void dropViewLists(GsNode& node) { node.viewLists.reset(); }

    OdGsModel& m_model;
    // Before the nodes: their lists give their shapes back to it.
    GsShapePool m_pool;
    // After the pool, before the nodes' map.
    GsNodeStore m_store;
    std::unordered_map<Key, GsNode*> m_nodes;
    std::vector<OdGsView*> m_views;
    OdUInt64 m_recordCount = 0;
    // Grows whenever a shared list is drawn: views prepared before must look again.
    OdUInt64 m_generation = 0;
    // Per container, the shared lists resolved to a view's pixels (some perhaps no
    // longer so, or gone) and the view they were drawn for (null: none left).
    std::unordered_map<Key, std::unordered_map<Key, const OdGsView*>> m_detailed;
    // What a view and container were last prepared for.
    struct Settled {
        double pixel = 0.0;
        OdGeExtents3d shown;
        OdUInt64 generation = 0;
    };
    std::map<std::pair<const OdGsView*, Key>, Settled> m_settled;
    bool m_recordEachUse = false;
    // One recorder per view: what it keeps between drawables (coarser pixels that
    // fitted the budget, block boxes) holds for that view's detail only.
    struct Recorder {
        OdGiContext* context = nullptr;
        std::unique_ptr<class GsViewport> viewport;
        std::unique_ptr<OdGiDisplayListRecorder> recorder;
    };
    std::map<const OdGsView*, Recorder> m_recorders;
    // What the recorder draws into before it is packed: kept, so that its room serves
    // the next drawable.
    OdGiDisplayList m_recording;
};

} // namespace DrawingRuntime
