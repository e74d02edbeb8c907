/*
 * Selects the primitives of display lists in device pixels by window, crossing, point, fence or
 * polygon, and reports each hit path to a selection reactor. odgsSelectOnDisplayLists builds a
 * Selector from the input points and asks input.entries for the lists near the selection box. For
 * each list, findInList maps every primitive to pixels with toDevice, tests it, and keeps one
 * Found per path and marker. Other modes report list by list as they go; point mode gathers every
 * find and sorts by distance from the pick centre before reporting. report rebuilds the path as
 * linked nodes, with a viewport in the nested drawable's coordinates.
 */
#include "GsHitTest.h"

#include "OdGiViewport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace {

using Point = OdGePoint2d;

double cross(const Point& o, const Point& a, const Point& b)
{
    // Twice the signed area of triangle o, a, b: positive when b lies left of o to a, zero when
    // collinear. For example, o=(0,0), a=(1,0), b=(0,1) gives 1.
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool onSegment(const Point& a, const Point& b, const Point& p)
{
    // Only a bounding-box test; it is called only after a zero cross product has shown p to be
    // collinear with a and b.
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y
           && p.y <= std::max(a.y, b.y);
}

// Closed segments, touching ends and overlaps included.
bool segmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d)
{
    // d1 and d2 give the sides of a and b from line cd, and d3 and d4 those of c and d from line
    // ab; a proper crossing needs each pair to have strictly opposite signs.
    const double d1 = cross(c, d, a);
    const double d2 = cross(c, d, b);
    const double d3 = cross(a, b, c);
    const double d4 = cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // Otherwise an end lying exactly on the other segment counts, which covers touching ends and
    // collinear overlaps. The zero tests are exact, so near misses do not count.
    return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) || (d3 == 0 && onSegment(a, b, c))
           || (d4 == 0 && onSegment(a, b, d));
}

double distanceToSegment(const Point& p, const Point& a, const Point& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    // Projection parameter of p on ab; a zero-length segment is measured as the point a. For
    // example, a=(0,0), b=(10,0), p=(15,3) gives t=1.5, clamped to 1, for a distance of
    // hypot(5,3), about 5.83.
    double t = lengthSquared > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + dx * t), p.y - (a.y + dy * t));
}

// Even-odd rule over one ring.
bool insideRing(const Point& p, const Point* ring, std::size_t count)
{
    bool inside = false;
    // j trails i and starts at the last point, so the closing edge is tested too. count must not
    // be zero, since count - 1 would wrap.
    for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
        const Point& a = ring[i];
        const Point& b = ring[j];
        // The half-open test on y counts a vertex on the ray once and skips horizontal edges, so
        // the division never sees b.y equal to a.y.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// A primitive in device pixels: its points, split into rings for areas, and whether
// its outline closes.
struct DeviceShape {
    std::vector<Point> points;
    std::vector<std::size_t> rings; // sizes; one ring of all points when empty
    bool closed = false;
    // Filled shapes (polygons, texts, faces): a point inside one counts as a hit, and their rings
    // combine even-odd.
    bool area = false;
    // Device-pixel extents of all points, used for quick rejection.
    OdGeExtents2d box;

    template <class F>
    void forEachSegment(F&& f) const
    {
        std::size_t start = 0;
        // A missing ring list behaves as one ring of every point.
        const std::vector<std::size_t> sizes = rings.empty() ? std::vector<std::size_t>{points.size()} : rings;
        for (std::size_t size : sizes) {
            for (std::size_t i = 0; i + 1 < size; ++i)
                f(points[start + i], points[start + i + 1]);
            // The closing edge is added only to rings of three or more points; a two-point ring
            // already has its one segment.
            if ((closed || area) && size > 2)
                f(points[start + size - 1], points[start]);
            start += size;
        }
    }

    bool containsInArea(const Point& p) const
    {
        // The extents test rejects most points before any ring is walked.
        if (!area || !box.contains(p))
            return false;
        bool inside = false;
        std::size_t start = 0;
        const std::vector<std::size_t> sizes = rings.empty() ? std::vector<std::size_t>{points.size()} : rings;
        for (std::size_t size : sizes) {
            // Each ring containing p flips the result, so a point inside a hole ring within an
            // outer ring ends up outside.
            if (size > 2 && insideRing(p, points.data() + start, size))
                inside = !inside;
            start += size;
        }
        return inside;
    }
};

// What is selected with: a box (window, crossing, point) or a path of points.
class Selector {
public:
    explicit Selector(const OdGsHitTestInput& input) : m_mode(input.mode)
    {
        std::vector<Point> points = input.points;
        // A single pick point becomes a square reaching kOdGsPickAperture to each side of it, so
        // point mode then runs as a box.
        if (m_mode == OdGsView::kPoint && points.size() == 1) {
            const Point p = points.front();
            points = {Point(p.x - kOdGsPickAperture, p.y - kOdGsPickAperture),
                      Point(p.x + kOdGsPickAperture, p.y + kOdGsPickAperture)};
        }
        // A non-finite point leaves the selector invalid, and the whole selection then finds
        // nothing.
        for (const Point& p : points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return;
        }
        const bool boxMode = m_mode == OdGsView::kWindow || m_mode == OdGsView::kCrossing || m_mode == OdGsView::kPoint;
        // Box modes need two corners, a fence needs two points for one segment, and any other mode
        // needs three points for a polygon.
        const std::size_t needed = boxMode ? 2 : (m_mode == OdGsView::kFence ? 2 : 3);
        if (points.size() < needed)
            return;
        if (boxMode) {
            m_box.set(points[0], points[1]);
            const Point& lo = m_box.minPoint();
            const Point& hi = m_box.maxPoint();
            // The box is also kept as a closed four-corner path, so crossesPath treats boxes and
            // polygons alike.
            m_path = {lo, Point(hi.x, lo.y), hi, Point(lo.x, hi.y)};
        } else {
            m_path = points;
            for (const Point& p : points)
                m_box.addPoint(p);
        }
        m_valid = true;
    }

    bool isValid() const { return m_valid; }
    const OdGeExtents2d& box() const { return m_box; }
    // In these modes findInList takes a list only when every hittable primitive of it lies inside;
    // other modes take any list that touches.
    bool takesWholeDrawables() const { return m_mode == OdGsView::kWindow || m_mode == OdGsView::kWPoly; }

    bool inside(const DeviceShape& shape) const
    {
        // A box is convex, so every point inside it also puts each segment between those points
        // inside.
        if (isBox())
            return std::all_of(shape.points.begin(), shape.points.end(), [&](const Point& p) { return inBox(p); });
        // Within the polygon: every point inside and no edge leaving it.
        if (!std::all_of(shape.points.begin(), shape.points.end(),
                         [&](const Point& p) { return insideRing(p, m_path.data(), m_path.size()); }))
            return false;
        // segmentsMeet counts touching, so a shape whose edge only touches the polygon's border is
        // not taken as inside.
        bool crosses = false;
        shape.forEachSegment([&](const Point& a, const Point& b) { crosses = crosses || crossesPath(a, b, true); });
        return !crosses;
    }

    bool touches(const DeviceShape& shape) const
    {
        // Extents that do not overlap rule the shape out before any point or edge test.
        if (shape.box.isDisjoint(m_box))
            return false;
        // A fence is a line with no inside, so only its segments can meet the shape.
        if (m_mode != OdGsView::kFence) {
            const bool anyInside = std::any_of(shape.points.begin(), shape.points.end(), [&](const Point& p) {
                return isBox() ? inBox(p) : insideRing(p, m_path.data(), m_path.size());
            });
            if (anyInside)
                return true;
        }
        bool crosses = false;
        // Only a fence leaves its last point unjoined to its first.
        const bool closedPath = m_mode != OdGsView::kFence;
        shape.forEachSegment([&](const Point& a, const Point& b) { crosses = crosses || crossesPath(a, b, closedPath); });
        if (crosses)
            return true;
        // The selection lies wholly within an area.
        return shape.area && shape.containsInArea(m_path.front());
    }

    // How far the shape lies from the centre of the pick box (0 inside an area).
    double distanceFromCentre(const DeviceShape& shape) const
    {
        // In point mode with one input point, the centre is that point, since the box was built
        // symmetrically around it.
        const Point centre = m_box.center();
        if (shape.containsInArea(centre))
            return 0.0;
        double best = std::numeric_limits<double>::max();
        // A single point forms no segment in forEachSegment, so its distance is measured directly.
        if (shape.points.size() == 1)
            best = std::hypot(shape.points[0].x - centre.x, shape.points[0].y - centre.y);
        shape.forEachSegment([&](const Point& a, const Point& b) { best = std::min(best, distanceToSegment(centre, a, b)); });
        return best;
    }

private:
    bool isBox() const
    {
        return m_mode == OdGsView::kWindow || m_mode == OdGsView::kCrossing || m_mode == OdGsView::kPoint;
    }
    bool inBox(const Point& p) const
    {
        // Edges are inclusive: a point lying on the box border is inside.
        return p.x >= m_box.minPoint().x && p.x <= m_box.maxPoint().x && p.y >= m_box.minPoint().y
               && p.y <= m_box.maxPoint().y;
    }
    bool crossesPath(const Point& a, const Point& b, bool closedPath) const
    {
        const std::size_t count = m_path.size();
        for (std::size_t i = 0; i + 1 < count; ++i) {
            if (segmentsMeet(a, b, m_path[i], m_path[i + 1]))
                return true;
        }
        // The closing segment joins only closed paths of three or more points; a box path has
        // four.
        return closedPath && count > 2 && segmentsMeet(a, b, m_path[count - 1], m_path[0]);
    }

    OdGsView::SelectionMode m_mode;
    OdGeExtents2d m_box;
    std::vector<Point> m_path;
    // Stays false unless the constructor saw enough finite points; an invalid selector's box and
    // path stay empty.
    bool m_valid = false;
};

// The primitive in device pixels; false when it cannot be hit (a face in a wireframe
// view) or a point of it does not map to the screen (behind the eye).
bool toDevice(const OdGiDisplayList& list, const OdGiDisplayPrimitive& primitive, const OdGeMatrix3d& m, bool shaded,
              DeviceShape& shape)
{
    // Faces can be hit only when the view is shaded.
    if (primitive.kind == OdGiDisplayPrimitive::kFace && !shaded)
        return false;
    // firstPoint is widened to size_t before the addition, so the bound check itself cannot wrap.
    if (primitive.pointCount == 0 || std::size_t(primitive.firstPoint) + primitive.pointCount > list.points.size())
        return false;
    // The shape is reused from one primitive to the next, so every field is reset here.
    shape.points.clear();
    shape.rings.clear();
    shape.box = OdGeExtents2d();
    shape.area = primitive.kind == OdGiDisplayPrimitive::kPolygon || primitive.kind == OdGiDisplayPrimitive::kText
                 || primitive.kind == OdGiDisplayPrimitive::kFace;
    shape.closed = primitive.closed || shape.area;
    const OdGePoint3d* points = list.pointsOf(primitive);
    for (OdUInt32 i = 0; i < primitive.pointCount; ++i) {
        const OdGePoint3d& p = points[i];
        // w is the homogeneous divisor from the matrix's bottom row; with a bottom row of
        // (0,0,0,1) it is 1. A point at or behind a perspective eye gives w <= 0, and the whole
        // primitive is dropped.
        const double w = m.entry[3][0] * p.x + m.entry[3][1] * p.y + m.entry[3][2] * p.z + m.entry[3][3];
        if (!(w > 0.0))
            return false;
        const double x = (m.entry[0][0] * p.x + m.entry[0][1] * p.y + m.entry[0][2] * p.z + m.entry[0][3]) / w;
        const double y = (m.entry[1][0] * p.x + m.entry[1][1] * p.y + m.entry[1][2] * p.z + m.entry[1][3]) / w;
        // Dividing by a tiny w can still give infinity or NaN, which would spoil the extents and
        // every distance.
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        shape.points.emplace_back(x, y);
        shape.box.addPoint(shape.points.back());
    }
    // Contour sizes are read only for areas whose contour range lies within the list.
    if (shape.area && primitive.contourCount > 0
        && std::size_t(primitive.firstContour) + primitive.contourCount <= list.contourSizes.size()) {
        std::size_t total = 0;
        for (OdUInt32 i = 0; i < primitive.contourCount; ++i) {
            shape.rings.push_back(list.contourSizes[primitive.firstContour + i]);
            total += shape.rings.back();
        }
        // Sizes that do not add up to the point count would index past the points, so they are
        // dropped and the shape falls back to one ring of all points.
        if (total != shape.points.size())
            shape.rings.clear();
    }
    return true;
}

// One node of a reported path, pointing to its parent node; only the leaf carries the selection
// marker.
class PathNode : public OdGiPathNode {
public:
    PathNode(const PathNode* parent, const OdGiDisplayPathNode& node, OdGsMarker marker)
        : m_parent(parent), m_node(node), m_marker(marker)
    {
    }
    const OdGiPathNode* parent() const override { return m_parent; }
    OdDbStub* persistentDrawableId() const override { return m_node.id; }
    // A persistent id takes precedence: the transient drawable is given only for nodes without
    // one.
    const OdGiDrawable* transientDrawable() const override { return m_node.id ? nullptr : m_node.transientDrawable; }
    OdGsMarker selectionMarker() const override { return m_marker; }

private:
    const PathNode* m_parent;
    OdGiDisplayPathNode m_node;
    OdGsMarker m_marker;
};

// The view seen from the coordinates of a nested drawable.
class PathViewport : public OdGiViewport {
public:
    PathViewport(const OdGiViewport& view, const OdGeMatrix3d& modelToWorld) : m_view(view), m_modelToWorld(modelToWorld)
    {
        // If modelToWorld cannot be inverted, eye-to-model falls back to plain eye-to-world.
        if (!modelToWorld.inverse(m_worldToModel, 1e-300))
            m_worldToModel = OdGeMatrix3d::kIdentity;
    }
    // Only the model transforms add the nested drawable's matrix; every other query goes straight
    // to the wrapped view.
    OdGeMatrix3d getModelToEyeTransform() const override { return m_view.getWorldToEyeTransform() * m_modelToWorld; }
    OdGeMatrix3d getEyeToModelTransform() const override { return m_worldToModel * m_view.getEyeToWorldTransform(); }
    OdGeMatrix3d getWorldToEyeTransform() const override { return m_view.getWorldToEyeTransform(); }
    OdGeMatrix3d getEyeToWorldTransform() const override { return m_view.getEyeToWorldTransform(); }
    bool isPerspective() const override { return m_view.isPerspective(); }
    bool doPerspective(OdGePoint3d& point) const override { return m_view.doPerspective(point); }
    bool doInversePerspective(OdGePoint3d& point) const override { return m_view.doInversePerspective(point); }
    void getNumPixelsInUnitSquare(const OdGePoint3d& point, OdGePoint2d& pixelDensity,
                                  bool usePerspective) const override
    {
        m_view.getNumPixelsInUnitSquare(point, pixelDensity, usePerspective);
    }
    OdGePoint3d getCameraLocation() const override { return m_view.getCameraLocation(); }
    OdGePoint3d getCameraTarget() const override { return m_view.getCameraTarget(); }
    OdGeVector3d getCameraUpVector() const override { return m_view.getCameraUpVector(); }
    OdGeVector3d viewDir() const override { return m_view.viewDir(); }
    bool getFrontAndBackClipValues(bool& clipFront, bool& clipBack, double& front, double& back) const override
    {
        return m_view.getFrontAndBackClipValues(clipFront, clipBack, front, back);
    }
    OdDbStub* viewportObjectId() const override { return m_view.viewportObjectId(); }

private:
    // A reference to the view: report creates and uses this viewport only within one reactor call.
    const OdGiViewport& m_view;
    OdGeMatrix3d m_modelToWorld;
    OdGeMatrix3d m_worldToModel;
};

// One thing found: a path of a list with one selection marker.
struct Found {
    const OdGiDisplayList* list = nullptr;
    OdUInt32 path = 0;
    OdGsMarker marker = kNullSubentIndex;
    // Pixel distance from the pick centre, measured only in point mode and 0 otherwise.
    double distance = 0.0;
    // Position of the list among the entries, counted from 1; among equal distances, later-drawn
    // lists come first.
    std::size_t entry = 0;
};

OdUInt32 report(const Found& found, const OdGiViewport& view, OdGsSelectionReactor* reactor)
{
    const OdGiDisplayList& list = *found.list;
    // An out-of-range or empty path reports nothing and lets the selection go on.
    if (found.path >= list.paths.size() || list.paths[found.path].empty())
        return OdGsSelectionReactor::kContinue;
    const OdGiDisplayPath& path = list.paths[found.path];
    std::vector<PathNode> nodes;
    // The reserve prevents reallocation, which would leave each node's pointer to its parent
    // dangling.
    nodes.reserve(path.size());
    // A parallel descriptor chain for reactors that take only the descriptor form.
    std::vector<OdGiDrawableDesc> descs(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        const bool leaf = i + 1 == path.size();
        nodes.emplace_back(i == 0 ? nullptr : &nodes[i - 1], path[i], leaf ? found.marker : kNullSubentIndex);
        descs[i].pParent = i == 0 ? nullptr : &descs[i - 1];
        descs[i].persistId = path[i].id;
        descs[i].pTransientDrawable = path[i].id ? nullptr : path[i].transientDrawable;
        descs[i].selectionMarker = leaf ? found.marker : kNullSubentIndex;
    }
    const OdGeMatrix3d modelToWorld =
        found.path < list.pathTransforms.size() ? list.pathTransforms[found.path] : OdGeMatrix3d::kIdentity;
    const PathViewport viewport(view, modelToWorld);
    const OdUInt32 result = reactor->selected(nodes.back(), viewport);
    // A reactor that does not implement the path-node form is asked again with the descriptor
    // chain.
    if (result == OdGsSelectionReactor::kNotImplemented)
        return reactor->selected(descs.back());
    return result;
}

// The paths and markers of one list that the selection finds, in the order drawn.
std::vector<Found> findInList(const OdGsHitTestEntry& entry, const Selector& selector, const OdGsHitTestInput& input)
{
    std::vector<Found> found;
    // Maps a path and marker to its position in found; it is built only once more than eight finds
    // exist.
    std::map<std::pair<OdUInt32, OdGsMarker>, std::size_t> index;
    const OdGiDisplayList& list = *entry.list;
    const bool whole = selector.takesWholeDrawables();
    const bool point = input.mode == OdGsView::kPoint;
    bool anyHittable = false;
    DeviceShape shape;
    for (const OdGiDisplayPrimitive& primitive : list.primitives) {
        if (!toDevice(list, primitive, input.worldToDevice, input.shaded, shape))
            continue;
        anyHittable = true;
        if (whole) {
            // In window modes, one hittable primitive outside the selection rules out the whole
            // list.
            if (!selector.inside(shape))
                return {};
        } else if (!selector.touches(shape)) {
            continue;
        }
        const double distance = point ? selector.distanceFromCentre(shape) : 0.0;
        const auto key = std::make_pair(primitive.path, primitive.selectionMarker);
        // Most lists hold one path and a few markers; a polyline of many segments
        // has as many markers, and those go through the index.
        std::size_t at = found.size();
        // Up to eight finds, a linear scan is used; past that, the map is filled once from what
        // was found and then kept in step with each new find.
        if (found.size() <= 8) {
            for (std::size_t i = 0; i < found.size(); ++i) {
                if (found[i].path == key.first && found[i].marker == key.second)
                    at = i;
            }
        } else {
            if (index.empty()) {
                for (std::size_t i = 0; i < found.size(); ++i)
                    index.emplace(std::make_pair(found[i].path, found[i].marker), i);
            }
            const auto it = index.find(key);
            if (it != index.end())
                at = it->second;
        }
        if (at == found.size()) {
            found.push_back(Found{entry.list, primitive.path, primitive.selectionMarker, distance, 0});
            if (!index.empty())
                index.emplace(key, at);
        } else {
            // A repeated path and marker keeps the smallest distance among its primitives.
            found[at].distance = std::min(found[at].distance, distance);
        }
    }
    // A list with nothing hittable is not taken by a window, even though none of its primitives
    // lay outside.
    if (whole && !anyHittable)
        return {};
    return found;
}

} // namespace

void odgsSelectOnDisplayLists(const OdGsHitTestInput& input, OdGsSelectionReactor* reactor)
{
    if (!reactor || !input.viewport || !input.entries)
        return;
    // A view of no size maps the whole drawing onto one pixel: nothing can be told
    // apart there, so nothing is found.
    const OdGeMatrix3d& m = input.worldToDevice;
    // The cross product of the first two rows is zero when x and y pixels vary along one world
    // direction only, and non-finite when the matrix is.
    const OdGeVector3d rowX(m.entry[0][0], m.entry[0][1], m.entry[0][2]);
    const OdGeVector3d rowY(m.entry[1][0], m.entry[1][1], m.entry[1][2]);
    const double spread = rowX.crossProduct(rowY).length();
    if (!(spread > 0.0) || !std::isfinite(spread))
        return;
    const Selector selector(input);
    if (!selector.isValid())
        return;

    std::vector<Found> found;
    bool stopped = false;
    std::size_t entryIndex = 0;
    // The callback returns false once the reactor asks to break, and true otherwise.
    input.entries(selector.box(), [&](const OdGsHitTestEntry& entry) {
        // Entries without a list are passed over and not counted.
        if (!entry.list)
            return true;
        std::vector<Found> inList = findInList(entry, selector, input);
        ++entryIndex;
        if (input.mode == OdGsView::kPoint) {
            // Point selection reports nearest first, so it gathers before it reports.
            for (Found& f : inList)
                f.entry = entryIndex;
            found.insert(found.end(), inList.begin(), inList.end());
            return true;
        }
        for (const Found& f : inList) {
            const OdUInt32 result = report(f, *input.viewport, reactor);
            if (result == OdGsSelectionReactor::kBreak) {
                stopped = true;
                return false;
            }
            // kSkipDrawable drops this list's remaining finds and goes on with the next list.
            if (result == OdGsSelectionReactor::kSkipDrawable)
                break;
        }
        return true;
    });
    if (stopped || input.mode != OdGsView::kPoint)
        return;
    // Of equally near ones, the one drawn last (on top) first.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        // For example, finds at distance 2 in entry 1, 0 in entry 3 and 2 in entry 2 report as
        // entry 3, then entry 2, then entry 1.
        return a.distance < b.distance || (a.distance == b.distance && a.entry > b.entry);
    });
    // The sort can scatter one list's finds, so the most recently skipped list is remembered by
    // pointer and its later finds are passed over.
    const OdGiDisplayList* skipped = nullptr;
    for (const Found& f : found) {
        if (f.list == skipped)
            continue;
        const OdUInt32 result = report(f, *input.viewport, reactor);
        if (result == OdGsSelectionReactor::kBreak)
            return;
        if (result == OdGsSelectionReactor::kSkipDrawable)
            skipped = f.list;
    }
}
