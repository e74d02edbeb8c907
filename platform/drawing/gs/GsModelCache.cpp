#include "GsModelCache.h"

#include "GsListPacker.h"
#include "GsViewport.h"
#include "ObjectChangeNotifier.h"
#include "DbStub.h"
#include "OdDbBlockTable.h"
#include "OdDbLayerTable.h"
#include "OdDbObjectIterator.h"
#include "OdDbViewport.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGiDisplayListRecorder.h"
#include "OdGsDevice.h"
#include "OdGsModel.h"
#include "OdGsView.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

namespace DrawingRuntime {

namespace {

std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<GsModelCache*>& registry()
{
    static std::set<GsModelCache*> caches;
    return caches;
}

// How many caches the registry holds: every write-open of an object asks, and a drawing
// read or edited without graphics must not pay for the lock and the copy.
std::atomic<int> registeredCaches{0};

} // namespace

} // namespace DrawingRuntime

void odgsNotifyObjectChanged(OdDbStub* id, DrawingRuntime::ObjectChange change)
{
    using DrawingRuntime::GsModelCache;
    if (!id || DrawingRuntime::registeredCaches.load(std::memory_order_acquire) == 0)
        return;
    // A list holds the colour, linetype, lineweight and visibility its entities had
    // from their layers when it was drawn, and no list is a layer's own: a layer
    // opened for write (set by hand or by an undo) has every list drawn again.
    const bool layer = change == DrawingRuntime::ObjectChange::Modified && id->object &&
                       id->object->isKindOf(OdDbLayerTableRecord::desc());
    std::vector<GsModelCache*> caches;
    {
        std::lock_guard<std::mutex> lock(DrawingRuntime::registryMutex());
        caches.assign(DrawingRuntime::registry().begin(), DrawingRuntime::registry().end());
    }
    for (GsModelCache* cache : caches) {
        if (layer)
            cache->markLayersChanged();
        else
            cache->markObjectChanged(id, change);
    }
}

namespace DrawingRuntime {

// Grid ---------------------------------------------------------------------------

void GsGridIndex::build(const std::vector<OdGeExtents3d>& boxes)
{
    m_cellStart.clear();
    m_cellItems.clear();
    m_large.clear();
    m_boxes.clear();
    m_marks.stamp.assign(boxes.size(), 0);
    m_marks.epoch = 0;
    OdGeExtents3d all;
    for (const OdGeExtents3d& box : boxes)
        if (box.isValidExtents())
            all.addExt(box);
    m_built = true;
    if (!all.isValidExtents()) {
        m_nx = m_ny = 0;
        return;
    }
    const std::size_t n = boxes.size();
    const int side = std::clamp(int(std::sqrt(double(n) / 2.0)), 1, 512);
    m_nx = m_ny = side;
    m_x0 = all.minPoint().x;
    m_y0 = all.minPoint().y;
    m_cellW = std::max((all.maxPoint().x - m_x0) / m_nx, 1e-9);
    m_cellH = std::max((all.maxPoint().y - m_y0) / m_ny, 1e-9);
    m_boxes.reserve(n);
    const float inf = std::numeric_limits<float>::infinity();
    for (const OdGeExtents3d& box : boxes) {
        if (!box.isValidExtents()) {
            m_boxes.push_back(Box{inf, inf, -inf, -inf});
            continue;
        }
        m_boxes.push_back(Box{floatBelow(box.minPoint().x - m_x0), floatBelow(box.minPoint().y - m_y0),
                              floatAbove(box.maxPoint().x - m_x0), floatAbove(box.maxPoint().y - m_y0)});
    }
    // Two passes over the boxes: the count of each cell, then its entries, into one
    // array (a vector per cell would cost an allocation per cell and per growth).
    const std::size_t cellCount = std::size_t(m_nx) * std::size_t(m_ny);
    m_cellStart.assign(cellCount + 1, 0);
    struct Span {
        int cx0, cx1, cy0, cy1;
    };
    std::vector<Span> spans(n, Span{0, -1, 0, -1});
    for (std::size_t i = 0; i < n; ++i) {
        const OdGeExtents3d& box = boxes[i];
        if (!box.isValidExtents())
            continue;
        const int cx0 = std::clamp(int((box.minPoint().x - m_x0) / m_cellW), 0, m_nx - 1);
        const int cx1 = std::clamp(int((box.maxPoint().x - m_x0) / m_cellW), 0, m_nx - 1);
        const int cy0 = std::clamp(int((box.minPoint().y - m_y0) / m_cellH), 0, m_ny - 1);
        const int cy1 = std::clamp(int((box.maxPoint().y - m_y0) / m_cellH), 0, m_ny - 1);
        if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > 64) {
            m_large.push_back(std::uint32_t(i));
            continue;
        }
        spans[i] = Span{cx0, cx1, cy0, cy1};
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                ++m_cellStart[std::size_t(cy) * m_nx + cx + 1];
    }
    for (std::size_t c = 0; c < cellCount; ++c)
        m_cellStart[c + 1] += m_cellStart[c];
    m_cellItems.resize(m_cellStart[cellCount]);
    std::vector<std::uint32_t> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const Span& span = spans[i];
        for (int cy = span.cy0; cy <= span.cy1; ++cy)
            for (int cx = span.cx0; cx <= span.cx1; ++cx)
                m_cellItems[fill[std::size_t(cy) * m_nx + cx]++] = std::uint32_t(i);
    }
    m_large.shrink_to_fit();
}

void GsGridIndex::query(double x0, double y0, double x1, double y1, std::vector<std::size_t>& out,
                        GsGridMarks* marks) const
{
    out.clear();
    if (m_nx == 0)
        return;
    GsGridMarks& m = marks ? *marks : m_marks;
    if (m.stamp.size() != m_boxes.size()) {
        m.stamp.assign(m_boxes.size(), 0);
        m.epoch = 0;
    }
    // Marks serve one index after another: the epoch only grows, so a stamp left by
    // another index never matches.
    if (++m.epoch == 0) {
        std::fill(m.stamp.begin(), m.stamp.end(), 0);
        m.epoch = 1;
    }
    std::vector<std::uint32_t>& stamp = m.stamp;
    const std::uint32_t epoch = m.epoch;
    // The area from the grid's origin.
    const double ax0 = x0 - m_x0, ay0 = y0 - m_y0, ax1 = x1 - m_x0, ay1 = y1 - m_y0;
    auto take = [&](std::size_t i) {
        if (stamp[i] == epoch)
            return;
        const Box& box = m_boxes[i];
        if (box.x1 < ax0 || box.x0 > ax1 || box.y1 < ay0 || box.y0 > ay1)
            return;
        stamp[i] = epoch;
        out.push_back(i);
    };
    for (std::size_t i : m_large)
        take(i);
    const double fx0 = (x0 - m_x0) / m_cellW, fx1 = (x1 - m_x0) / m_cellW;
    const double fy0 = (y0 - m_y0) / m_cellH, fy1 = (y1 - m_y0) / m_cellH;
    if (!(fx1 >= 0.0) || !(fy1 >= 0.0) || !(fx0 <= m_nx) || !(fy0 <= m_ny)) {
        std::sort(out.begin(), out.end());
        return;
    }
    const int cx0 = std::clamp(int(std::floor(fx0)), 0, m_nx - 1), cx1 = std::clamp(int(std::floor(fx1)), 0, m_nx - 1);
    const int cy0 = std::clamp(int(std::floor(fy0)), 0, m_ny - 1), cy1 = std::clamp(int(std::floor(fy1)), 0, m_ny - 1);
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx)
            for (std::uint32_t k = m_cellStart[std::size_t(cy) * m_nx + cx],
                               end = m_cellStart[std::size_t(cy) * m_nx + cx + 1];
                 k < end; ++k)
                take(m_cellItems[k]);
    // Drawing order: a large share of the boxes comes out in order faster by a pass
    // over the marks than by sorting.
    if (out.size() > m_boxes.size() / 8) {
        out.clear();
        for (std::size_t i = 0; i < stamp.size(); ++i)
            if (stamp[i] == epoch)
                out.push_back(i);
        return;
    }
    std::sort(out.begin(), out.end());
}

std::size_t GsGridIndex::memoryUsage() const
{
    return (m_cellStart.capacity() + m_cellItems.capacity() + m_large.capacity() + m_marks.stamp.capacity()) *
               sizeof(std::uint32_t) +
           m_boxes.capacity() * sizeof(Box);
}

// Cache --------------------------------------------------------------------------

namespace {

// Blocks with this many entities to record or more pack them on a thread of their own;
// below it, starting the thread costs more than it gains.
std::atomic<std::size_t> packerMinimum{2048};

// Exactly the same box (both invalid counts as the same).
bool sameBox(const OdGeExtents3d& a, const OdGeExtents3d& b)
{
    if (!a.isValidExtents() || !b.isValidExtents())
        return a.isValidExtents() == b.isValidExtents();
    const OdGePoint3d& a0 = a.minPoint();
    const OdGePoint3d& a1 = a.maxPoint();
    const OdGePoint3d& b0 = b.minPoint();
    const OdGePoint3d& b1 = b.maxPoint();
    return a0.x == b0.x && a0.y == b0.y && a0.z == b0.z && a1.x == b1.x && a1.y == b1.y && a1.z == b1.z;
}

} // namespace

void GsModelCache::setPackerMinimum(std::size_t entities)
{
    packerMinimum.store(std::max<std::size_t>(entities, 1), std::memory_order_relaxed);
}

OdGiDisplayPathNode GsListRef::root() const
{
    if (!drawable)
        return OdGiDisplayPathNode{id, nullptr};
    return OdGiDisplayPathNode{drawable->id(), drawable->isPersistent() ? nullptr : drawable};
}

GsModelCache::GsModelCache(OdGsModel& model) : m_model(model)
{
    // The database learns of the caches through this hook only; before the first
    // cache there is nothing to tell.
    setObjectChangedHandler(&odgsNotifyObjectChanged);
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().insert(this);
    registeredCaches.store(int(registry().size()), std::memory_order_release);
}

GsModelCache::~GsModelCache()
{
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().erase(this);
    registeredCaches.store(int(registry().size()), std::memory_order_release);
}

GsModelCache::Key GsModelCache::keyOf(const OdGiDrawable* drawable)
{
    if (OdDbStub* id = drawable->id())
        return id;
    return drawable;
}

GsNode& GsModelCache::nodeFor(Key key)
{
    GsNode*& node = m_nodes[key];
    if (!node)
        node = m_store.make();
    return *node;
}

namespace {

// How finely a view resolves block placements: the world size of its pixels (at
// the target, for a perspective view), what it shows of the x-y plane in a plan
// view, and the area a list drawn for it covers: what it shows and as much again
// on each side, so that panning and zooming a little draw nothing again.
struct ViewDetail {
    double pixel = 0.0;
    OdGeExtents3d shown;
    OdGeExtents3d area;
};

ViewDetail detailOf(const OdGsView& view)
{
    ViewDetail detail;
    OdGsDCRect rect;
    view.getViewport(rect);
    const double width = std::fabs(double(rect.width()));
    const double height = std::fabs(double(rect.height()));
    if (width < 1.0 || height < 1.0)
        return detail;
    GsViewport viewport(view);
    OdGePoint2d density;
    viewport.getNumPixelsInUnitSquare(viewport.getCameraTarget(), density, true);
    const double perUnit = std::max(density.x, density.y);
    if (!(perUnit > 0.0) || !std::isfinite(perUnit))
        return detail;
    detail.pixel = 1.0 / perUnit;
    const OdGeVector3d eyeZ = view.eyeToWorldMatrix() * OdGeVector3d::kZAxis;
    if (view.isPerspective() || eyeZ.isZeroLength() || !eyeZ.isParallelTo(OdGeVector3d::kZAxis))
        return detail;
    // A view zoomed far out maps a unit to less than the inverse's default tolerance:
    // only a matrix with no inverse at all leaves the shown area open.
    OdGeMatrix3d toWorld;
    if (!view.worldToDeviceMatrix().inverse(toWorld, 0.0))
        return detail;
    for (const double x : {double(rect.m_min.x), double(rect.m_max.x)})
        for (const double y : {double(rect.m_min.y), double(rect.m_max.y)}) {
            const OdGePoint3d p = toWorld * OdGePoint3d(x, y, 0.0);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                detail.shown = OdGeExtents3d();
                return detail;
            }
            detail.shown.addPoint(OdGePoint3d(p.x, p.y, 0.0));
        }
    if (!detail.shown.isValidExtents())
        return detail;
    const OdGeVector3d size = detail.shown.maxPoint() - detail.shown.minPoint();
    const OdGeVector3d margin(size.x, size.y, 0.0);
    detail.area = OdGeExtents3d(detail.shown.minPoint() - margin, detail.shown.maxPoint() + margin);
    return detail;
}

bool needsFinerDetail(const GsPackedList& list, const ViewDetail& view)
{
    const double kept = list.detailSize();
    if (kept <= 0.0)
        return false;
    if (view.pixel > 0.0 && view.pixel < kept / 2.0)
        return true;
    const OdGeExtents3d area = list.detailArea();
    if (!area.isValidExtents())
        return false;
    return !view.shown.isValidExtents() || view.shown.minPoint().x < area.minPoint().x ||
           view.shown.minPoint().y < area.minPoint().y || view.shown.maxPoint().x > area.maxPoint().x ||
           view.shown.maxPoint().y > area.maxPoint().y;
}

// Whether the box meets the x-y area; every box does when there is no area.
bool meets(const OdGeExtents3d& box, const OdGeExtents3d& area)
{
    if (!area.isValidExtents() || !box.isValidExtents())
        return true;
    return box.maxPoint().x >= area.minPoint().x && box.minPoint().x <= area.maxPoint().x &&
           box.maxPoint().y >= area.minPoint().y && box.minPoint().y <= area.maxPoint().y;
}

bool sameDetail(double pixel, const OdGeExtents3d& shown, const ViewDetail& detail)
{
    if (pixel != detail.pixel || shown.isValidExtents() != detail.shown.isValidExtents())
        return false;
    return !shown.isValidExtents() ||
           (shown.minPoint().x == detail.shown.minPoint().x && shown.minPoint().y == detail.shown.minPoint().y &&
            shown.maxPoint().x == detail.shown.maxPoint().x && shown.maxPoint().y == detail.shown.maxPoint().y);
}

} // namespace

GsPackedList* GsNode::viewList(const OdGsView* view)
{
    if (viewLists)
        for (GsViewList& entry : *viewLists)
            if (entry.view == view)
                return entry.list.get();
    return nullptr;
}

GsPackedList& GsNode::makeViewList(const OdGsView* view)
{
    if (GsPackedList* kept = viewList(view))
        return *kept;
    if (!viewLists)
        viewLists = std::make_unique<std::vector<GsViewList>>();
    viewLists->push_back(GsViewList{view, std::make_unique<GsPackedList>()});
    return *viewLists->back().list;
}

void GsNode::dropViewList(const OdGsView* view)
{
    if (!viewLists)
        return;
    auto& lists = *viewLists;
    lists.erase(std::remove_if(lists.begin(), lists.end(), [view](const GsViewList& entry) { return entry.view == view; }),
                lists.end());
    if (lists.empty())
        viewLists.reset();
}

OdGiDisplayListRecorder& GsModelCache::recorderFor(const OdGsView& view)
{
    OdGiContext* context = m_model.context() ? m_model.context() : view.userGiContext();
    Recorder& slot = m_recorders[&view];
    if (!slot.recorder || slot.context != context) {
        slot.viewport = std::make_unique<GsViewport>(view);
        slot.recorder = std::make_unique<OdGiDisplayListRecorder>(context);
        slot.recorder->setViewport(slot.viewport.get());
        slot.recorder->setCompacting(false);
        slot.context = context;
    }
    ODCOLORREF background = ODRGB(0, 0, 0);
    if (auto* dbContext = dynamic_cast<OdGiContextForDbDatabase*>(context))
        background = dbContext->paletteBackground();
    else if (view.device())
        background = view.device()->getBackgroundColor();
    slot.recorder->setPaletteBackground(background);
    const ViewDetail detail = detailOf(view);
    slot.recorder->setBlockDetail(detail.pixel, detail.area);
    return *slot.recorder;
}

void GsModelCache::noteRecorded(Key key, GsNode& node, const OdGsView& view)
{
    const Key container = node.owner ? node.owner : key;
    if (node.list.detailSize() > 0.0) {
        m_detailed[container][key] = &view;
        node.detailed = true;
        // The view refines the shared list itself: a list of its own would hide it.
        node.dropViewList(&view);
        return;
    }
    // Drawn whole, the shared list serves every view.
    if (!node.detailed)
        return;
    node.detailed = false;
    dropViewLists(node);
    auto entries = m_detailed.find(container);
    if (entries != m_detailed.end())
        entries->second.erase(key);
}

void GsModelCache::record(GsNode& node, const OdGiDrawable* drawable, const OdGsView& view)
{
    m_recording.clear();
    recorderFor(view).record(drawable, m_recording);
    node.list.pack(m_recording, m_pool);
    noteRecorded(keyOf(drawable), node, view);
    ++m_generation;
    // A picture of one view is kept only for overlays, which are drawn again anyway.
    node.valid = !m_recording.viewDependent;
    // The room of an unusually large drawable is not kept for the small ones after it.
    constexpr std::size_t kKeptPoints = 1 << 16;
    if (m_recording.points.capacity() > kKeptPoints)
        m_recording = OdGiDisplayList();
    ++m_recordCount;
}

void GsModelCache::ensureChildren(GsNode& node, const OdGiDrawable* drawable, const OdGsView& view)
{
    const OdDbBlockTableRecord* block = static_cast<const OdDbBlockTableRecord*>(drawable);
    GsChildren& children = *node.children;
    if (!children.valid) {
        std::vector<OdDbStub*> ids;
        for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
            const OdDbObjectId id = it->objectId();
            if (!id.isNull())
                ids.push_back(id);
        }
        // Entities that left the block (erased, moved) give back what their lists held.
        if (!children.ids.empty()) {
            std::vector<OdDbStub*> kept = ids;
            std::sort(kept.begin(), kept.end());
            for (OdDbStub* old : children.ids) {
                if (std::binary_search(kept.begin(), kept.end(), old))
                    continue;
                auto gone = m_nodes.find(old);
                if (gone != m_nodes.end() && gone->second->owner == keyOf(drawable)) {
                    gone->second->list.clear();
                    gone->second->valid = false;
                    dropViewLists(*gone->second);
                }
            }
        }
        // A large block listed for the first time has its nodes made on the packing
        // thread, beside the recording: hundreds of thousands of them cost as much.
        const bool nodesWhilePacking = children.ids.empty() && usePacker(ids.size());
        children.ids = std::move(ids);
        children.nodes.clear();
        m_nodes.reserve(m_nodes.size() + children.ids.size());
        if (nodesWhilePacking) {
            children.nodes.assign(children.ids.size(), nullptr);
        } else {
            children.nodes.reserve(children.ids.size());
            for (OdDbStub* id : children.ids)
                children.nodes.push_back(&childNode(id, drawable));
        }
        children.valid = true;
        children.index.reset();
    }
    // The grid is built again only when a box changed: a change of look keeps them.
    std::vector<std::size_t> stale;
    for (std::size_t i = 0; i < children.nodes.size(); ++i)
        if (!children.nodes[i] || !children.nodes[i]->valid)
            stale.push_back(i);
    struct Boxes {
        OdGeExtents3d extents, bounded;
    };
    std::vector<Boxes> before(stale.size());
    for (std::size_t k = 0; k < stale.size(); ++k)
        if (const GsNode* child = children.nodes[stale[k]])
            before[k] = Boxes{child->list.extents(), child->list.boundedExtents()};
    if (usePacker(stale.size()))
        recordPipelined(children, stale, drawable, view);
    else
        for (std::size_t i : stale)
            recordChild(children, i, view);
    for (std::size_t i : stale)
        noteRecorded(children.ids[i], *children.nodes[i], view);
    if (!stale.empty())
        ++m_generation;
    bool moved = false;
    for (std::size_t k = 0; k < stale.size() && !moved; ++k) {
        const GsNode& child = *children.nodes[stale[k]];
        moved = !sameBox(before[k].extents, child.list.extents()) ||
                !sameBox(before[k].bounded, child.list.boundedExtents());
    }
    if (moved || !children.index.isBuilt()) {
        std::vector<OdGeExtents3d> boxes;
        boxes.reserve(children.nodes.size());
        children.extents = OdGeExtents3d();
        children.boundedExtents = OdGeExtents3d();
        for (GsNode* child : children.nodes) {
            boxes.push_back(child->list.extents());
            if (boxes.back().isValidExtents())
                children.extents.addExt(boxes.back());
            const OdGeExtents3d bounded = child->list.boundedExtents();
            if (bounded.isValidExtents())
                children.boundedExtents.addExt(bounded);
        }
        children.index.build(boxes);
    }
    node.valid = true;
}

void GsModelCache::recordChild(GsChildren& children, std::size_t i, const OdGsView& view)
{
    GsNode& child = *children.nodes[i];
    child.list.clear();
    OdDbObjectPtr object = OdDbObjectId(children.ids[i]).openObject();
    // Viewports of a paper layout are shown by views of their own.
    if (object.isNull() || OdDbViewport::cast(object.get()).get())
        child.valid = true;
    else
        record(child, object.get(), view);
}

bool GsModelCache::usePacker(std::size_t lists)
{
    return lists >= packerMinimum.load(std::memory_order_relaxed) && std::thread::hardware_concurrency() > 1;
}

GsNode& GsModelCache::childNode(OdDbStub* id, const OdGiDrawable* block)
{
    GsNode& child = nodeFor(id);
    child.owner = keyOf(block);
    return child;
}

void GsModelCache::recordPipelined(GsChildren& children, const std::vector<std::size_t>& stale,
                                   const OdGiDrawable* block, const OdGsView& view)
{
    OdGiDisplayListRecorder& recorder = recorderFor(view);
    // On the packing thread: the cache's nodes are the packer's until it finishes.
    auto nodeOf = [this, &children, block](std::size_t i) -> GsNode& {
        if (!children.nodes[i])
            children.nodes[i] = &childNode(children.ids[i], block);
        return *children.nodes[i];
    };
    try {
        GsListPacker packer(m_pool, nodeOf);
        for (std::size_t i : stale) {
            OdDbObjectPtr object = OdDbObjectId(children.ids[i]).openObject();
            if (object.isNull() || OdDbViewport::cast(object.get()).get()) {
                packer.submitEmpty(i);
                continue;
            }
            recorder.record(object.get(), packer.next());
            packer.submit(i);
            ++m_recordCount;
        }
        packer.finish();
    } catch (...) {
        // Whatever was left undone is recorded again when next asked for; the block
        // lists every one of its entities all the same.
        for (std::size_t i : stale)
            nodeOf(i);
        throw;
    }
}

void GsModelCache::ensureNode(GsNode& node, const OdGiDrawable* drawable, const OdGsView& view)
{
    if (node.valid && (!node.children || node.children->valid))
        return;
    if (node.children || OdDbBlockTableRecord::cast(drawable).get()) {
        if (!node.children)
            node.children = std::make_unique<GsChildren>();
        ensureChildren(node, drawable, view);
        return;
    }
    record(node, drawable, view);
}

bool GsModelCache::settle(const OdGsView& view, Key container, const OdGiDrawable* drawable)
{
    auto entries = m_detailed.find(container);
    if (entries == m_detailed.end())
        return false;
    const ViewDetail detail = detailOf(view);
    bool refined = false;
    auto& detailed = entries->second;
    for (auto it = detailed.begin(); it != detailed.end();) {
        const auto found = m_nodes.find(it->first);
        if (found == m_nodes.end()) {
            it = detailed.erase(it);
            continue;
        }
        GsNode& node = *found->second;
        if (!node.valid) {
            // Drawn again anyway, for whichever view asks first.
            ++it;
            continue;
        }
        if (node.list.detailSize() <= 0.0) {
            dropViewLists(node);
            node.detailed = false;
            it = detailed.erase(it);
            continue;
        }
        if (!it->second || it->second == &view) {
            // The shared list is this view's (or no view's any longer).
            it->second = &view;
            node.dropViewList(&view);
            if (needsFinerDetail(node.list, detail)) {
                node.valid = false;
                invalidateOwner(node, false);
                refined = true;
            }
        } else if (!meets(node.list.extents(), detail.area)) {
            // Out of what the view may show before it looks again: it paints nothing of it.
        } else {
            const GsPackedList* own = node.viewList(&view);
            if (needsFinerDetail(own ? *own : node.list, detail)) {
                if (it->first == container) {
                    recordForView(node, drawable, view);
                } else {
                    OdDbObjectPtr object = OdDbObjectId(static_cast<OdDbStub*>(const_cast<void*>(it->first))).openObject();
                    if (!object.isNull())
                        recordForView(node, object.get(), view);
                }
            }
        }
        ++it;
    }
    return refined;
}

void GsModelCache::recordForView(GsNode& node, const OdGiDrawable* drawable, const OdGsView& view)
{
    m_recording.clear();
    recorderFor(view).record(drawable, m_recording);
    node.makeViewList(&view).pack(m_recording, m_pool);
    constexpr std::size_t kKeptPoints = 1 << 16;
    if (m_recording.points.capacity() > kKeptPoints)
        m_recording = OdGiDisplayList();
    ++m_recordCount;
}

void GsModelCache::prepare(GsNode& node, const OdGiDrawable* drawable, const OdGsView& view)
{
    if (m_recordEachUse) {
        node.valid = false;
        if (node.children) {
            node.children->valid = false;
            for (GsNode* child : node.children->nodes)
                child->valid = false;
        }
        ensureNode(node, drawable, view);
        return;
    }
    ensureNode(node, drawable, view);
    const Key key = keyOf(drawable);
    if (settle(view, key, drawable))
        ensureNode(node, drawable, view);
    const ViewDetail detail = detailOf(view);
    m_settled[{&view, key}] = Settled{detail.pixel, detail.shown, m_generation};
}

void GsModelCache::forget(const OdGiDrawable* drawable)
{
    if (!drawable)
        return;
    auto found = m_nodes.find(keyOf(drawable));
    if (found == m_nodes.end())
        return;
    // A block's entities keep their nodes: another container may list them.
    m_store.recycle(found->second);
    m_nodes.erase(found);
}

void GsModelCache::prepareLists(const OdGiDrawable* drawable, const OdGsView& view)
{
    if (drawable && !isPrepared(drawable, view))
        prepare(nodeFor(keyOf(drawable)), drawable, view);
}

bool GsModelCache::isPrepared(const OdGiDrawable* drawable, const OdGsView& view) const
{
    if (!drawable || m_recordEachUse)
        return false;
    const Key key = keyOf(drawable);
    const auto found = m_nodes.find(key);
    if (found == m_nodes.end())
        return false;
    const GsNode& node = *found->second;
    if (!node.valid || (node.children && !node.children->valid))
        return false;
    const auto settled = m_settled.find({&view, key});
    return settled != m_settled.end() && settled->second.generation == m_generation &&
           sameDetail(settled->second.pixel, settled->second.shown, detailOf(view));
}

namespace {

void visitLists(const GsNode& node, const OdGiDrawable* drawable, const OdGsView& view, const OdGeExtents3d* area,
                const std::function<void(const GsListRef&)>& visit, GsGridMarks* marks)
{
    if (!node.children) {
        const GsPackedList& list = node.listFor(&view);
        const OdGeExtents3d box = list.extents();
        if (area && box.isValidExtents() &&
            (box.maxPoint().x < area->minPoint().x || box.minPoint().x > area->maxPoint().x ||
             box.maxPoint().y < area->minPoint().y || box.minPoint().y > area->maxPoint().y))
            return;
        visit(GsListRef{&list, drawable->id(), drawable});
        return;
    }
    const GsChildren& children = *node.children;
    if (!area) {
        for (std::size_t i = 0; i < children.nodes.size(); ++i)
            visit(GsListRef{&children.nodes[i]->listFor(&view), children.ids[i], nullptr});
        return;
    }
    std::vector<std::size_t> hits;
    children.index.query(area->minPoint().x, area->minPoint().y, area->maxPoint().x, area->maxPoint().y, hits, marks);
    for (std::size_t i : hits)
        visit(GsListRef{&children.nodes[i]->listFor(&view), children.ids[i], nullptr});
}

} // namespace

void GsModelCache::forEachList(const OdGiDrawable* drawable, const OdGsView& view, const OdGeExtents3d* area,
                               const std::function<void(const GsListRef&)>& visit, GsGridMarks* marks)
{
    if (!drawable)
        return;
    // Lists already drawn for the view are only looked up: nothing in the cache changes.
    GsNode& node = nodeFor(keyOf(drawable));
    if (!isPrepared(drawable, view))
        prepare(node, drawable, view);
    visitLists(node, drawable, view, area, visit, marks);
}

bool GsModelCache::visitPrepared(const OdGiDrawable* drawable, const OdGsView& view, const OdGeExtents3d* area,
                                 const std::function<void(const GsListRef&)>& visit, GsGridMarks* marks) const
{
    if (!drawable)
        return true;
    if (!isPrepared(drawable, view))
        return false;
    visitLists(*m_nodes.at(keyOf(drawable)), drawable, view, area, visit, marks);
    return true;
}

OdGeExtents3d GsModelCache::extents(const OdGiDrawable* drawable, const OdGsView& view)
{
    if (!drawable)
        return OdGeExtents3d();
    GsNode& node = nodeFor(keyOf(drawable));
    if (!isPrepared(drawable, view))
        prepare(node, drawable, view);
    return node.children ? node.children->boundedExtents : node.list.boundedExtents();
}

void GsModelCache::markModified(const OdGiDrawable* drawable, const OdGiDrawable* parent)
{
    if (!drawable)
        return;
    auto found = m_nodes.find(keyOf(drawable));
    if (found != m_nodes.end()) {
        found->second->valid = false;
        dropViewLists(*found->second);
        if (found->second->children)
            found->second->children->valid = false;
    }
    if (parent) {
        auto owner = m_nodes.find(keyOf(parent));
        if (owner != m_nodes.end() && owner->second->children) {
            if (found == m_nodes.end())
                owner->second->children->valid = false; // a new entity
            owner->second->valid = false;
        }
    }
}

void GsModelCache::markErased(const OdGiDrawable* drawable, const OdGiDrawable* parent)
{
    if (!drawable)
        return;
    const Key key = keyOf(drawable);
    auto found = m_nodes.find(key);
    if (found != m_nodes.end())
        invalidateOwner(*found->second);
    if (parent) {
        auto container = m_nodes.find(keyOf(parent));
        if (container != m_nodes.end() && container->second->children) {
            container->second->children->valid = false;
            container->second->valid = false;
        }
    }
    if (found != m_nodes.end()) {
        found->second->valid = false;
        found->second->list.clear();
        dropViewLists(*found->second);
    }
}

void GsModelCache::invalidateOwner(const GsNode& node, bool relist)
{
    if (!node.owner)
        return;
    auto container = m_nodes.find(node.owner);
    if (container != m_nodes.end() && container->second->children) {
        if (relist)
            container->second->children->valid = false;
        container->second->valid = false;
    }
}

bool GsModelCache::markObjectChanged(OdDbStub* id, ObjectChange change)
{
    auto found = m_nodes.find(id);
    if (found == m_nodes.end())
        return false;
    GsNode& node = *found->second;
    // A whole object highlighted is highlighted all through, nested entities too; one
    // that is not has nothing highlighted unless something nested in it is on its
    // own, so only a list of the object alone takes that in place. Nothing is drawn
    // again then.
    const bool on = change == ObjectChange::HighlightedWhole;
    const bool inPlace = on || (change == ObjectChange::UnhighlightedWhole &&
                                (!node.list.shape() || node.list.shape()->pathCount() <= 1));
    if (inPlace && node.valid && !node.children) {
        // The shape may be shared with other lists: the list says it instead.
        node.list.setHighlighted(on);
        if (node.viewLists)
            for (GsViewList& entry : *node.viewLists)
                entry.list->setHighlighted(on);
        m_model.notifyViews(false);
        return true;
    }
    node.valid = false;
    dropViewLists(node);
    if (node.children)
        node.children->valid = false;
    // The entity may have been erased or moved to another block: its block lists its
    // entities again (ids only; unchanged entities keep their lists). A change of look
    // leaves it where it is.
    invalidateOwner(node, change == ObjectChange::Modified);
    m_model.notifyViews(false);
    return true;
}

void GsModelCache::markLayersChanged()
{
    markAllInvalid();
    m_model.notifyViews(false);
}

void GsModelCache::markAllInvalid()
{
    for (auto& entry : m_nodes) {
        entry.second->valid = false;
        dropViewLists(*entry.second);
        if (entry.second->children)
            entry.second->children->valid = false;
    }
}

void GsModelCache::attachView(OdGsView* view)
{
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void GsModelCache::detachView(OdGsView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    m_recorders.erase(view);
    for (auto settled = m_settled.begin(); settled != m_settled.end();)
        settled = settled->first.first == view ? m_settled.erase(settled) : std::next(settled);
    // What it resolved is left to the next view that needs it; what it kept goes.
    for (auto& container : m_detailed)
        for (auto& entry : container.second) {
            if (entry.second == view)
                entry.second = nullptr;
            const auto found = m_nodes.find(entry.first);
            if (found != m_nodes.end())
                found->second->dropViewList(view);
        }
}

std::size_t GsModelCache::memoryUsage() const
{
    std::size_t bytes = m_pool.memoryUsage() + m_store.memoryUsage();
    for (const auto& entry : m_nodes) {
        bytes += entry.second->list.memoryUsage() - sizeof(GsPackedList);
        if (const auto* lists = entry.second->viewLists.get())
            for (const GsViewList& own : *lists)
                bytes += sizeof(GsViewList) + own.list->memoryUsage();
        if (const GsChildren* children = entry.second->children.get())
            bytes += sizeof(GsChildren) + children->ids.capacity() * sizeof(OdDbStub*) +
                     children->nodes.capacity() * sizeof(GsNode*) + children->index.memoryUsage();
    }
    // The maps: a node of key, value and link per entry, and the buckets.
    bytes += m_nodes.size() * (sizeof(void*) * 4) + m_nodes.bucket_count() * sizeof(void*);
    return bytes;
}

} // namespace DrawingRuntime
