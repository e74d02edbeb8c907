/*
 * Computes world bounding boxes for circular and elliptical arcs and for bulged polyline segments.
 * It also keeps a per-thread cache of block entity boxes for extents through nested blocks. The
 * arc helpers reduce a curve to a centre and two in-plane axis vectors. They add the ends of a
 * partial sweep and each point where a world coordinate is extreme, and the bulge helper first
 * recovers the arc's centre and angles. All NestedExtents objects on a thread share one cache
 * while the outermost of them lives.
 */
#include "EntityDxf.h"

#include "OdGeExtents3d.h"

namespace DrawingRuntime {

namespace {

// Whether the angle lies on the arc that runs counter-clockwise from start to end.
bool onSweep(double angle, double start, double end)
{
    // Both the sweep and the angle's offset from start are brought into [0, 2π), and a zero sweep
    // becomes a full turn. With start 3π/2 and end π/2 the sweep is π, and angle 0 has offset π/2,
    // so it lies on the arc.
    double sweep = std::fmod(end - start, kTwoPi);
    if (sweep <= 0.0)
        sweep += kTwoPi;
    double offset = std::fmod(angle - start, kTwoPi);
    if (offset < 0.0)
        offset += kTwoPi;
    return offset <= sweep;
}

// Points of c + cos(t) * u + sin(t) * v for t from start to end (counter-clockwise)
// at both ends and wherever a coordinate is extreme.
void addSweep(OdGeExtents3d& extents, const OdGePoint3d& c, const OdGeVector3d& u, const OdGeVector3d& v, double start,
              double end, bool whole)
{
    auto at = [&](double t) { return c + u * std::cos(t) + v * std::sin(t); };
    if (!whole) {
        extents.addPoint(at(start));
        extents.addPoint(at(end));
    }
    for (unsigned axis = 0; axis < 3; ++axis) {
        if (u[axis] == 0.0 && v[axis] == 0.0)
            continue;
        // Along this axis the coordinate is c + u cos t + v sin t, whose derivative vanishes where
        // tan t = v/u. atan2 gives one such t and the other lies half a turn later; an axis where
        // both vectors are zero is constant and skipped.
        const double t = std::atan2(v[axis], u[axis]);
        for (double candidate : {t, t + kTwoPi / 2.0}) {
            if (whole || onSweep(candidate, start, end))
                extents.addPoint(at(candidate));
        }
    }
    // A whole sweep with both vectors zero adds no point, so into an empty box the centre alone is
    // added to keep it valid.
    if (whole && !extents.isValidExtents())
        extents.addPoint(c);
}

bool isWhole(double start, double end)
{
    // A span of a full turn, allowing 1e-12 for rounding, or both angles zero counts as a closed
    // curve.
    return std::fabs(end - start) >= kTwoPi - 1e-12 || (start == 0.0 && end == 0.0);
}

} // namespace

void addArcExtents(OdGeExtents3d& extents, const OdGePoint3d& center, const OdGeVector3d& normal, double radius,
                   double startAngle, double endAngle)
{
    // x is the plane's X axis in world space scaled to the radius, and y is normal × x. For a unit
    // normal, y has the same length at right angles, so angles are measured from x as in the file.
    const OdGeVector3d x = ocsToWcs(OdGeVector3d::kXAxis, normal) * radius;
    const OdGeVector3d y = normal.crossProduct(x);
    addSweep(extents, center, x, y, startAngle, endAngle, isWhole(startAngle, endAngle));
}

void addEllipseExtents(OdGeExtents3d& extents, const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                       const OdGeVector3d& minorAxis, double startParam, double endParam)
{
    addSweep(extents, center, majorAxis, minorAxis, startParam, endParam, isWhole(startParam, endParam));
}

void addBulgeExtents(OdGeExtents3d& extents, const OdGePoint2d& a, const OdGePoint2d& b, double bulge,
                     double elevation, const OdGeVector3d& normal)
{
    extents.addPoint(ocsToWcs(OdGePoint3d(a.x, a.y, elevation), normal));
    extents.addPoint(ocsToWcs(OdGePoint3d(b.x, b.y, elevation), normal));
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (bulge == 0.0 || !std::isfinite(bulge) || length == 0.0)
        return;
    // The included angle is 4 atan(bulge); the centre lies off the chord's middle,
    // to the left for a counter-clockwise (positive) bulge.
    const double angle = 4.0 * std::atan(bulge);
    // For a = (0,0), b = (2,0) and bulge 1, the angle is π, the radius 1 and the offset 0, so the
    // centre is (1,0), start π and end 0. The arc runs counter-clockwise through (1,-1), which the
    // y-extreme at 3π/2 adds. A negative bulge makes the radius and offset negative, putting the
    // centre right of the chord, hence fabs below.
    const double radius = length / (2.0 * std::sin(angle / 2.0));
    const double offset = radius * std::cos(angle / 2.0);
    const OdGePoint3d center(a.x + dx / 2.0 - dy / length * offset, a.y + dy / 2.0 + dx / length * offset, elevation);
    const double start = std::atan2(a.y - center.y, a.x - center.x);
    const double end = std::atan2(b.y - center.y, b.x - center.x);
    const OdGePoint3d worldCenter = ocsToWcs(center, normal);
    // A clockwise segment is the counter-clockwise arc from b back to a, so its angles are
    // swapped.
    if (bulge > 0.0)
        addArcExtents(extents, worldCenter, normal, std::fabs(radius), start, end);
    else
        addArcExtents(extents, worldCenter, normal, std::fabs(radius), end, start);
}

} // namespace DrawingRuntime

#include "BlockInsertPath.h"
#include "NestedExtents.h"
#include "OdDbBlockTable.h"
#include "OdDbObjectIterator.h"

#include <memory>
#include <unordered_map>

namespace DrawingRuntime {

namespace {

thread_local int nestedDepth = 0;
// The parts of each block met in the outermost call under way.
using PartsByBlock = std::unordered_map<OdDbStub*, std::vector<OdGeExtents3d>>;
thread_local std::unique_ptr<PartsByBlock> nestedParts;

} // namespace

NestedExtents::NestedExtents()
{
    // Only the outermost object on the thread creates the map and only its destruction drops it,
    // so nested objects share it.
    if (nestedDepth++ == 0)
        nestedParts = std::make_unique<PartsByBlock>();
}

NestedExtents::~NestedExtents()
{
    if (--nestedDepth == 0)
        nestedParts.reset();
}

const std::vector<OdGeExtents3d>* NestedExtents::partsOf(const OdDbObjectId& block)
{
    if (block.isNull())
        return nullptr;
    // A block measured earlier in this outermost call is answered from the map without being
    // opened again.
    const auto found = nestedParts->find(block);
    if (found != nestedParts->end())
        return &found->second;
    BlockInsertPath::Step step(BlockWalk::Extents, block);
    // A step that is not entered means the block is already on the walk's path; null keeps a
    // self-inserting block from recursing.
    if (!step.entered())
        return nullptr;
    OdDbObjectPtr object = block.openObject();
    const OdDbBlockTableRecord* record = dynamic_cast<const OdDbBlockTableRecord*>(object.get());
    if (!record)
        return nullptr;
    std::vector<OdGeExtents3d> parts;
    for (OdDbObjectIteratorPtr it = record->newIterator(); !it->done(); it->step()) {
        OdDbObjectPtr entityObject = it->objectId().openObject();
        const OdDbEntity* entity = dynamic_cast<const OdDbEntity*>(entityObject.get());
        OdGeExtents3d part;
        // An entity that fails to give extents or gives an invalid box is left out rather than
        // failing the whole block.
        if (entity && entity->getGeomExtents(part) == eOk && part.isValidExtents())
            parts.push_back(part);
    }
    // Node-based: what was handed out before stays where it is.
    std::vector<OdGeExtents3d>& kept = (*nestedParts)[block];
    kept = std::move(parts);
    return &kept;
}

OdGeExtents3d transformedBox(const OdGeExtents3d& box, const OdGeMatrix3d& transform)
{
    OdGeExtents3d result;
    const OdGePoint3d& a = box.minPoint();
    const OdGePoint3d& b = box.maxPoint();
    // Each corner takes its coordinates from the bits of i: i = 5 (bits 1 and 4) gives (b.x, a.y,
    // b.z). Boxing all eight transformed corners holds every transformed point of the box.
    for (int i = 0; i < 8; ++i)
        result.addPoint(transform * OdGePoint3d(i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z));
    return result;
}

} // namespace DrawingRuntime
