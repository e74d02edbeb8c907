/*
 * Packs a display list into a compact form and unpacks it back. The geometry becomes a GsShape:
 * float coordinates measured from a block reference's frame or from a low corner, plus side
 * tables. The shape is interned in a GsShapePool, so equal shapes, such as several references to
 * one block, are stored once and counted by uses. Colour and line-weight pairs are also stored
 * once in the pool, as indices. Each GsPackedList keeps only what differs per list: the frame
 * matrix, the float origin, the boxes and the detail data. unpack rebuilds world points, paths and
 * text placements from the shape and this state.
 */
#include "GsPackedList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace DrawingRuntime {

namespace {

// Entries are compared exactly, with no tolerance, so a rounded near-identity counts as a real
// transform.
bool isIdentity(const OdGeMatrix3d& m)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (m.entry[row][column] != (row == column ? 1.0 : 0.0))
                return false;
    return true;
}

bool sameMatrix(const OdGeMatrix3d& a, const OdGeMatrix3d& b)
{
    return std::memcmp(a.entry, b.entry, sizeof(a.entry)) == 0;
}

// A block reference's transform, fit to be a frame: affine, finite and far from flat.
bool fitAsFrame(const OdGeMatrix3d& m)
{
    // The bottom row must be exactly 0 0 0 1. `size` is the largest absolute linear entry, and the
    // determinant is tested against size cubed so the test does not depend on scale. For example,
    // a uniform scale of 1000 gives det 1e9 against a threshold of 1, and passes.
    if (m.entry[3][0] != 0.0 || m.entry[3][1] != 0.0 || m.entry[3][2] != 0.0 || m.entry[3][3] != 1.0)
        return false;
    double size = 0.0;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            if (!std::isfinite(m.entry[row][column]))
                return false;
            if (column < 3)
                size = std::max(size, std::fabs(m.entry[row][column]));
        }
    const double det = m.entry[0][0] * (m.entry[1][1] * m.entry[2][2] - m.entry[1][2] * m.entry[2][1]) -
                       m.entry[0][1] * (m.entry[1][0] * m.entry[2][2] - m.entry[1][2] * m.entry[2][0]) +
                       m.entry[0][2] * (m.entry[1][0] * m.entry[2][1] - m.entry[1][1] * m.entry[2][0]);
    return size > 0.0 && std::isfinite(det) && std::fabs(det) > 1e-9 * size * size * size;
}

// The box from `origin`, widened to whole floats; false for an invalid box or one
// that floats cannot hold.
bool toFloatBox(const OdGeExtents3d& box, const OdGePoint3d& origin, float out[6])
{
    // floatBelow and floatAbove round outward, so the float box always contains the double box.
    if (!box.isValidExtents())
        return false;
    const OdGePoint3d& lo = box.minPoint();
    const OdGePoint3d& hi = box.maxPoint();
    out[0] = floatBelow(lo.x - origin.x);
    out[1] = floatBelow(lo.y - origin.y);
    out[2] = floatBelow(lo.z - origin.z);
    out[3] = floatAbove(hi.x - origin.x);
    out[4] = floatAbove(hi.y - origin.y);
    out[5] = floatAbove(hi.z - origin.z);
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(out[i]))
            return false;
    return true;
}

// Scrambles v by a multiply and an xor-shift, folds it into h, then multiplies and folds the high
// bits down again.
std::size_t mix(std::size_t h, std::uint64_t v)
{
    v *= 0x9E3779B97F4A7C15ull;
    v ^= v >> 29;
    h ^= std::size_t(v);
    h *= 0x100000001B3ull;
    return h ^ (h >> 31);
}

// Reads 8-byte words. The leftover bytes are zero-padded and tagged with the length in the top
// byte, so inputs that differ only by trailing zero bytes still hash apart.
std::size_t hashBytes(std::size_t h, const void* data, std::size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = mix(h, word);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes + i, size - i);
    return mix(h, tail ^ (std::uint64_t(size) << 56));
}

template <class T>
std::size_t hashVector(std::size_t h, const std::vector<T>& values)
{
    // An empty vector is mixed as 0 without touching data(), which may be null.
    return values.empty() ? mix(h, 0) : hashBytes(h, values.data(), values.size() * sizeof(T));
}

template <class T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    // The empty case is checked first so that memcmp is never given the data of an empty vector.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool sameRuns(const std::vector<OdGiTextRun>& a, const std::vector<OdGiTextRun>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const OdGiTextRun& x = a[i];
        const OdGiTextRun& y = b[i];
        if (x.text != y.text || x.family != y.family || x.bold != y.bold || x.italic != y.italic ||
            x.underline != y.underline || x.overline != y.overline || x.strikeOut != y.strikeOut ||
            !sameMatrix(x.placement, y.placement) || std::memcmp(&x.advance, &y.advance, sizeof(double)) != 0)
            return false;
    }
    return true;
}

// Hashes a subset of what Equal compares: all arrays but boxes, and only each run's text and
// placement. Equal shapes therefore always hash equal.
std::size_t hashOf(const GsShape& shape)
{
    std::size_t h = 0xCBF29CE484222325ull;
    h = hashVector(h, shape.primitives);
    h = hashBytes(h, shape.offset, sizeof(shape.offset));
    h = hashVector(h, shape.coords);
    // Mixes 1 or 2 rather than 0 or 1, so a flat shape never leaves h unchanged.
    h = mix(h, shape.flat ? 1 : 2);
    const GsShapeParts& parts = shape.more();
    h = hashVector(h, parts.exact);
    h = hashVector(h, parts.contours);
    h = hashVector(h, parts.pathStart);
    h = hashVector(h, parts.pathNodes);
    h = hashVector(h, parts.pathTransforms);
    h = hashVector(h, parts.wideMarkers);
    for (const OdGiTextRun& run : shape.texts) {
        h = hashBytes(h, run.text.constData(), std::size_t(run.text.size()) * sizeof(QChar));
        h = hashBytes(h, run.placement.entry, sizeof(run.placement.entry));
    }
    return h;
}

} // namespace

// Shape ----------------------------------------------------------------------------

std::size_t GsShapeParts::memoryUsage() const
{
    // Capacities are counted, so pack shrinks its vectors before interning.
    return sizeof(GsShapeParts) + boxes.capacity() * sizeof(float) + exact.capacity() * sizeof(OdGePoint3d) +
           contours.capacity() * sizeof(OdUInt32) + pathStart.capacity() * sizeof(OdUInt32) +
           pathNodes.capacity() * sizeof(OdGiDisplayPathNode) + pathTransforms.capacity() * sizeof(OdGeMatrix3d) +
           wideMarkers.capacity() * sizeof(OdGsMarker);
}

std::size_t GsShape::memoryUsage() const
{
    std::size_t bytes = sizeof(GsShape) + primitives.capacity() * sizeof(GsPackedPrimitive) +
                        coords.capacity() * sizeof(float) + texts.capacity() * sizeof(OdGiTextRun) +
                        (parts ? parts->memoryUsage() : 0);
    // Family names are shared between runs: counted where they are not.
    for (const OdGiTextRun& run : texts)
        bytes += std::size_t(run.text.capacity()) * sizeof(QChar) +
                 (run.family.isDetached() ? std::size_t(run.family.capacity()) * sizeof(QChar) : 0);
    return bytes;
}

// Pool -----------------------------------------------------------------------------

GsShapePool::~GsShapePool()
{
    // The pool owns every shape it has interned and deletes them whatever their remaining uses.
    for (GsShape* shape : m_shapes)
        delete shape;
}

bool GsShapePool::Equal::operator()(const GsShape* a, const GsShape* b) const
{
    const GsShapeParts& x = a->more();
    const GsShapeParts& y = b->more();
    // The stored hashes are compared first, which rejects most unequal shapes before any array is
    // compared.
    return a->hash == b->hash && a->flat == b->flat && std::memcmp(a->offset, b->offset, sizeof(a->offset)) == 0 &&
           sameBytes(a->primitives, b->primitives) && sameBytes(a->coords, b->coords) && sameBytes(x.exact, y.exact) &&
           sameBytes(x.contours, y.contours) && sameBytes(x.pathStart, y.pathStart) &&
           sameBytes(x.pathNodes, y.pathNodes) && sameBytes(x.pathTransforms, y.pathTransforms) &&
           sameBytes(x.wideMarkers, y.wideMarkers) && sameBytes(x.boxes, y.boxes) && sameRuns(a->texts, b->texts);
}

OdUInt32 GsShapePool::styleIndex(OdUInt32 argb, OdInt16 lineWeight)
{
    // The colour takes the upper bits and the weight the low 16 bits, unsigned. For example, argb
    // 0xFF0000FF with weight 25 gives the key 0xFF0000FF0019, and a weight of -1 becomes 0xFFFF.
    // Indices are never removed, so they stay valid for the pool's lifetime.
    const OdUInt64 key = (OdUInt64(argb) << 16) | OdUInt16(lineWeight);
    auto found = m_styleIndex.find(key);
    if (found != m_styleIndex.end())
        return found->second;
    const OdUInt32 index = OdUInt32(m_styles.size());
    m_styles.push_back(GsStyle{argb, lineWeight});
    m_styleIndex.emplace(key, index);
    return index;
}

const GsShape* GsShapePool::intern(std::unique_ptr<GsShape> shape)
{
    // The hash is set before the lookup because Equal compares it.
    shape->hash = hashOf(*shape);
    auto found = m_shapes.find(shape.get());
    if (found != m_shapes.end()) {
        // When an equal shape already exists, it gains a use, and the incoming one is freed when
        // `shape` goes out of scope.
        ++(*found)->uses;
        return *found;
    }
    shape->pool = this;
    shape->uses = 1;
    GsShape* kept = shape.get();
    m_shapes.insert(kept);
    // Ownership passes to the set only after a successful insert.
    shape.release();
    return kept;
}

void GsShapePool::release(const GsShape* shape)
{
    // A null shape is ignored. The shape is erased and deleted only when its last use goes.
    if (!shape || --shape->uses > 0)
        return;
    GsShape* owned = const_cast<GsShape*>(shape);
    // The shape is erased while it is still alive, since the set's lookup may hash or compare it.
    m_shapes.erase(owned);
    delete owned;
}

std::size_t GsShapePool::memoryUsage() const
{
    std::size_t bytes = sizeof(*this) + m_styles.capacity() * sizeof(GsStyle) +
                        m_styleIndex.size() * (sizeof(void*) * 2 + sizeof(OdUInt64) * 2) +
                        m_styleIndex.bucket_count() * sizeof(void*);
    // A node of the set: the pointer, the link and the hash kept, in a block of the heap.
    bytes += m_shapes.size() * (sizeof(void*) * 4) + m_shapes.bucket_count() * sizeof(void*);
    for (const GsShape* shape : m_shapes)
        bytes += shape->memoryUsage();
    return bytes;
}

// List -----------------------------------------------------------------------------

GsPackedList::~GsPackedList()
{
    clear();
}

void GsPackedList::clear()
{
    // The shape is released into the pool recorded on it, so the list needs no pointer to the
    // pool.
    if (m_shape)
        m_shape->pool->release(m_shape);
    m_shape = nullptr;
    m_frame.reset();
    m_highlight = -1;
    m_origin[0] = m_origin[1] = m_origin[2] = 0.0f;
    m_bounded.reset();
    m_hasExtents = m_hasBounded = false;
    m_viewDependent = false;
    m_detail = 0.0f;
    m_detailArea.reset();
}

void GsPackedList::pack(OdGiDisplayList& list, GsShapePool& pool)
{
    // Any earlier shape is released first. `list` is not const because its text runs are moved out
    // below.
    clear();
    m_viewDependent = list.viewDependent;
    m_detail = floatAbove(list.detailSize);
    if (list.detailArea.isValidExtents())
        m_detailArea = std::make_unique<OdGeExtents3d>(list.detailArea);

    // The frame: a block reference's transform when the list draws through one, so
    // that references to one block share their shape; else a translation.
    OdGeMatrix3d toFrame; // world to frame coordinates
    bool framed = false;
    OdGeMatrix3d frame;
    // The transform of the first primitive drawn through a reference (for entities
    // nested deeper, with their own references' transforms: their shapes are as much
    // alike as those of the outer reference).
    for (const OdGiDisplayPrimitive& primitive : list.primitives) {
        const OdUInt32 path = primitive.path;
        // The search stops at the first primitive whose path has at least two nodes and a
        // transform, even if that transform is then found unfit.
        if (path < list.paths.size() && list.paths[path].size() >= 2 && path < list.pathTransforms.size()) {
            frame = list.pathTransforms[path];
            // Also where it is the identity: the block's shape is the same at any place.
            framed = fitAsFrame(frame) && frame.inverse(toFrame, 1e-300);
            break;
        }
    }
    // Points brought back into a block's coordinates carry the rounding of the way
    // there and back (a z of 1e-15 where the block has 0): they are rounded to a grid
    // far finer than a float's step at the block's size, so that references at any
    // place give the same shape.
    double grid = 0.0;
    // Maps world points into frame coordinates and snaps them to `grid` once it is set. Unframed
    // points pass through unchanged.
    auto local = [&](const OdGePoint3d& p) {
        if (!framed)
            return p;
        OdGePoint3d q = toFrame * p;
        if (grid > 0.0) {
            q.x = std::round(q.x / grid) * grid;
            q.y = std::round(q.y / grid) * grid;
            q.z = std::round(q.z / grid) * grid;
        }
        return q;
    };

    // The origin of the points: the frame's own (a block's points are near its base
    // point) or the low corner of what is drawn.
    std::unique_ptr<GsShape> shape = std::make_unique<GsShape>();
    GsShapeParts parts;
    OdGeExtents3d localBox;
    const auto boxOfPoints = [&]() {
        localBox = OdGeExtents3d();
        for (const OdGiDisplayPrimitive& primitive : list.primitives) {
            if (primitive.unbounded)
                continue;
            for (OdUInt32 i = 0; i < primitive.pointCount; ++i)
                localBox.addPoint(local(list.points[primitive.firstPoint + i]));
        }
    };
    boxOfPoints();
    if (framed && localBox.isValidExtents()) {
        const OdGePoint3d& lo = localBox.minPoint();
        const OdGePoint3d& hi = localBox.maxPoint();
        const double size = std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(lo.z), std::fabs(hi.x),
                                      std::fabs(hi.y), std::fabs(hi.z)});
        if (size > 0.0 && std::isfinite(size)) {
            // The grid is a power of two, 2^30 times finer than the largest coordinate. For
            // example, size 1500 has ilogb 10, giving a grid of 2^-20, which is 128 times finer
            // than a float's step of 2^-13 at 1500. The box is then recomputed from the snapped
            // points.
            grid = std::ldexp(1.0, std::ilogb(size) - 30);
            boxOfPoints();
        }
    }
    OdGePoint3d offset;
    OdGePoint3d base;
    if (framed) {
        // The world origin is the frame's base point. The shape keeps its own offset, the
        // float-rounded low corner in frame coordinates, so references at different places share
        // it.
        m_frame = std::make_unique<OdGeMatrix3d>(frame);
        base = frame.getCsOrigin();
        if (localBox.isValidExtents()) {
            const OdGePoint3d& lo = localBox.minPoint();
            shape->offset[0] = floatBelow(lo.x);
            shape->offset[1] = floatBelow(lo.y);
            shape->offset[2] = floatBelow(lo.z);
            offset.set(shape->offset[0], shape->offset[1], shape->offset[2]);
        }
    } else if (localBox.isValidExtents()) {
        base = localBox.minPoint();
    } else if (list.extents.isValidExtents()) {
        base = list.extents.minPoint();
    }
    m_origin[0] = floatBelow(base.x);
    m_origin[1] = floatBelow(base.y);
    m_origin[2] = floatBelow(base.z);
    // A non-finite base, such as one from an overflowing box, falls back to zero.
    for (float& c : m_origin)
        if (!std::isfinite(c))
            c = 0.0f;
    // Points from the offset, in frame coordinates.
    const OdGeVector3d shift = framed ? offset.asVector() : this->origin().asVector();

    // Paths in the order primitives first use them.
    std::vector<OdUInt32> pathIndex(list.paths.size(), OdUInt32(-1));
    std::vector<OdUInt32> usedPaths;
    shape->primitives.reserve(list.primitives.size());
    std::vector<double> coords; // x y z per float point
    std::size_t floatPoints = 0;
    for (const OdGiDisplayPrimitive& primitive : list.primitives)
        if (!primitive.unbounded)
            floatPoints += primitive.pointCount;
    coords.reserve(3 * floatPoints);
    for (const OdGiDisplayPrimitive& primitive : list.primitives) {
        GsPackedPrimitive packed;
        packed.kind = primitive.kind;
        packed.flags = (primitive.closed ? GsPackedPrimitive::kClosed : 0) |
                       (primitive.highlighted ? GsPackedPrimitive::kHighlighted : 0) |
                       (primitive.unbounded ? GsPackedPrimitive::kUnbounded : 0);
        packed.style = pool.styleIndex(primitive.argb, primitive.lineWeight);
        // An out-of-range path is taken as path 0. When the list has no paths at all, every packed
        // path is 0.
        OdUInt32 path = primitive.path < list.paths.size() ? primitive.path : 0;
        if (pathIndex.empty()) {
            packed.path = 0;
        } else {
            if (pathIndex[path] == OdUInt32(-1)) {
                pathIndex[path] = OdUInt32(usedPaths.size());
                usedPaths.push_back(path);
            }
            packed.path = pathIndex[path];
        }
        // A selection marker that fits 32 bits is stored inline. A larger one goes into
        // wideMarkers, and `marker` then holds its index, with kWideMarker set.
        if (primitive.selectionMarker >= std::numeric_limits<OdInt32>::min() &&
            primitive.selectionMarker <= std::numeric_limits<OdInt32>::max()) {
            packed.marker = OdInt32(primitive.selectionMarker);
        } else {
            packed.flags |= GsPackedPrimitive::kWideMarker;
            packed.marker = OdInt32(parts.wideMarkers.size());
            parts.wideMarkers.push_back(primitive.selectionMarker);
        }
        packed.pointCount = primitive.pointCount;
        const OdGePoint3d* points = list.pointsOf(primitive);
        // Unbounded primitives keep exact double points in parts.exact. They are left out of the
        // float coordinates and the point box.
        if (primitive.unbounded) {
            packed.flags |= GsPackedPrimitive::kExact;
            packed.firstPoint = OdUInt32(parts.exact.size());
            for (OdUInt32 i = 0; i < primitive.pointCount; ++i)
                parts.exact.push_back(local(points[i]) - shift);
        } else {
            packed.firstPoint = OdUInt32(coords.size() / 3);
            for (OdUInt32 i = 0; i < primitive.pointCount; ++i) {
                const OdGePoint3d p = local(points[i]) - shift;
                coords.insert(coords.end(), {p.x, p.y, p.z});
            }
        }
        if (primitive.kind == OdGiDisplayPrimitive::kText && primitive.text >= 0 &&
            std::size_t(primitive.text) < list.texts.size()) {
            packed.extra = OdInt32(shape->texts.size());
            // The run is moved out of the list. Its placement is then put in frame coordinates and
            // made relative to the same shift as the points.
            OdGiTextRun run = std::move(list.texts[std::size_t(primitive.text)]);
            OdGeMatrix3d fromOffset;
            fromOffset.setToTranslation(-shift);
            run.placement = fromOffset * (framed ? toFrame * run.placement : run.placement);
            shape->texts.push_back(std::move(run));
        } else if (primitive.contourCount > 0 &&
                   std::size_t(primitive.firstContour) + primitive.contourCount <= list.contourSizes.size()) {
            // Contours are stored as a count followed by that many sizes, and `extra` indexes the
            // count.
            packed.extra = OdInt32(parts.contours.size());
            parts.contours.push_back(primitive.contourCount);
            parts.contours.insert(parts.contours.end(), list.contourSizes.begin() + primitive.firstContour,
                                   list.contourSizes.begin() + primitive.firstContour + primitive.contourCount);
        }
        shape->primitives.push_back(packed);
    }
    // The shape is flat if every z rounds to float 0. It then stores two floats per point, so 10
    // points take 20 floats instead of 30.
    shape->flat = true;
    for (std::size_t i = 2; i < coords.size(); i += 3)
        if (static_cast<float>(coords[i]) != 0.0f) {
            shape->flat = false;
            break;
        }
    const std::size_t dims = shape->flat ? 2 : 3;
    shape->coords.reserve(coords.size() / 3 * dims);
    for (std::size_t i = 0; i < coords.size(); i += 3) {
        shape->coords.push_back(static_cast<float>(coords[i]));
        shape->coords.push_back(static_cast<float>(coords[i + 1]));
        if (dims == 3)
            shape->coords.push_back(static_cast<float>(coords[i + 2]));
    }
    // Per-primitive boxes are kept only when there are several primitives; otherwise
    // primitiveExtents uses the list's extents. {0,0,0,-1,-1,-1}, with min above max, marks a
    // primitive with no points.
    if (shape->primitives.size() > 1) {
        parts.boxes.reserve(shape->primitives.size() * 6);
        for (const GsPackedPrimitive& packed : shape->primitives) {
            OdGeExtents3d box;
            for (OdUInt32 i = 0; i < packed.pointCount; ++i)
                box.addPoint(packed.has(GsPackedPrimitive::kExact) ? parts.exact[packed.firstPoint + i]
                                                                   : shape->point(packed, i));
            float b[6] = {0, 0, 0, -1, -1, -1};
            if (box.isValidExtents() && !toFloatBox(box, OdGePoint3d(), b)) {
                // Beyond what floats hold: a box that takes in everything.
                const float big = std::numeric_limits<float>::max();
                b[0] = b[1] = b[2] = -big;
                b[3] = b[4] = b[5] = big;
            }
            parts.boxes.insert(parts.boxes.end(), b, b + 6);
        }
    }

    // Paths below the drawable, and their transforms relative to the frame.
    const bool oneBarePath = usedPaths.size() <= 1 && (usedPaths.empty() || list.paths[usedPaths[0]].size() <= 1);
    if (!oneBarePath) {
        parts.pathStart.reserve(usedPaths.size() + 1);
        for (OdUInt32 path : usedPaths) {
            parts.pathStart.push_back(OdUInt32(parts.pathNodes.size()));
            const OdGiDisplayPath& nodes = list.paths[path];
            if (nodes.size() > 1)
                parts.pathNodes.insert(parts.pathNodes.end(), nodes.begin() + 1, nodes.end());
        }
        parts.pathStart.push_back(OdUInt32(parts.pathNodes.size()));
    }
    bool allIdentity = true;
    std::vector<OdGeMatrix3d> relative;
    relative.reserve(usedPaths.size());
    // Transforms are kept relative to the frame. A path whose transform equals the frame bitwise
    // gets the identity, and the whole table is dropped when every entry is the identity.
    for (OdUInt32 path : usedPaths) {
        const OdGeMatrix3d world = path < list.pathTransforms.size() ? list.pathTransforms[path] : OdGeMatrix3d::kIdentity;
        OdGeMatrix3d r = OdGeMatrix3d::kIdentity;
        if (!framed)
            r = world;
        else if (!sameMatrix(world, frame))
            r = toFrame * world;
        allIdentity = allIdentity && isIdentity(r);
        relative.push_back(r);
    }
    if (!allIdentity)
        parts.pathTransforms = std::move(relative);

    // The list's boxes in world axes from its origin.
    m_hasExtents = toFloatBox(list.extents, this->origin(), m_extents);
    float bounded[6];
    m_hasBounded = toFloatBox(list.boundedExtents, this->origin(), bounded);
    // The bounded box is kept separately only when it exists and differs from the extents.
    if (m_hasBounded && !(m_hasExtents && std::memcmp(bounded, m_extents, sizeof(bounded)) == 0)) {
        m_bounded = std::make_unique<std::array<float, 6>>();
        std::copy(bounded, bounded + 6, m_bounded->begin());
    }

    // The vectors are trimmed because shapes are long-lived and memoryUsage counts capacity.
    shape->primitives.shrink_to_fit();
    shape->texts.shrink_to_fit();
    parts.exact.shrink_to_fit();
    parts.contours.shrink_to_fit();
    parts.wideMarkers.shrink_to_fit();
    if (!parts.empty())
        shape->parts = std::make_unique<GsShapeParts>(std::move(parts));
    // intern may return an existing equal shape, in which case the one built here is freed.
    m_shape = pool.intern(std::move(shape));
}

OdGeExtents3d GsPackedList::boxOf(const float* box, bool valid) const
{
    if (!valid)
        return OdGeExtents3d();
    const OdGePoint3d o = origin();
    return OdGeExtents3d(o + OdGeVector3d(box[0], box[1], box[2]), o + OdGeVector3d(box[3], box[4], box[5]));
}

// Builds the shape-to-world transform: the frame times the shape's offset translation when framed,
// otherwise a translation by the origin. `matrix` is applied after it.
OdGeMatrix3d GsPackedList::fromShape(const OdGeMatrix3d& matrix) const
{
    OdGeMatrix3d toWorld;
    if (m_frame) {
        OdGeMatrix3d offset;
        if (m_shape)
            offset.setToTranslation(OdGeVector3d(m_shape->offset[0], m_shape->offset[1], m_shape->offset[2]));
        toWorld = *m_frame * offset;
    } else {
        toWorld.setToTranslation(origin().asVector());
    }
    return matrix * toWorld;
}

OdGeExtents3d GsPackedList::primitiveExtents(std::size_t index) const
{
    // With no per-primitive boxes, the whole list's extents stand in.
    if (!m_shape || m_shape->more().boxes.size() < (index + 1) * 6)
        return extents();
    const float* b = m_shape->more().boxes.data() + index * 6;
    if (b[0] > b[3])
        return OdGeExtents3d();
    const OdGeMatrix3d toWorld = fromShape(OdGeMatrix3d::kIdentity);
    if (!m_frame)
        return OdGeExtents3d(toWorld * OdGePoint3d(b[0], b[1], b[2]), toWorld * OdGePoint3d(b[3], b[4], b[5]));
    // A box turned: the box around its centre's image reaching out by the absolute matrix.
    const OdGePoint3d centre = toWorld * OdGePoint3d((double(b[0]) + b[3]) / 2, (double(b[1]) + b[4]) / 2,
                                                     (double(b[2]) + b[5]) / 2);
    const double h[3] = {(double(b[3]) - b[0]) / 2, (double(b[4]) - b[1]) / 2, (double(b[5]) - b[2]) / 2};
    double r[3];
    for (int row = 0; row < 3; ++row)
        r[row] = std::fabs(toWorld.entry[row][0]) * h[0] + std::fabs(toWorld.entry[row][1]) * h[1] +
                 std::fabs(toWorld.entry[row][2]) * h[2];
    return OdGeExtents3d(centre - OdGeVector3d(r[0], r[1], r[2]), centre + OdGeVector3d(r[0], r[1], r[2]));
}

void GsPackedList::unpack(OdGiDisplayList& out, const OdGiDisplayPathNode& root) const
{
    // Each rebuilt path starts with `root` and is followed by the shape's stored nodes.
    out.clear();
    out.viewDependent = m_viewDependent;
    out.detailSize = m_detail;
    out.detailArea = detailArea();
    out.extents = extents();
    out.boundedExtents = boundedExtents();
    if (!m_shape)
        return;
    const GsShape& shape = *m_shape;
    const OdGeMatrix3d toWorld = fromShape(OdGeMatrix3d::kIdentity);
    const GsShapeParts& parts = shape.more();
    for (std::size_t i = 0; i < shape.pathCount(); ++i) {
        OdGiDisplayPath path{root};
        if (!parts.pathStart.empty())
            path.insert(path.end(), parts.pathNodes.begin() + parts.pathStart[i], parts.pathNodes.begin() + parts.pathStart[i + 1]);
        out.paths.push_back(std::move(path));
        if (!parts.pathTransforms.empty())
            out.pathTransforms.push_back(m_frame ? *m_frame * parts.pathTransforms[i] : parts.pathTransforms[i]);
    }
    // When the relative table was dropped, a framed list gives every path the frame, and an
    // unframed list gives no path transforms at all.
    if (m_frame && parts.pathTransforms.empty()) {
        // Every path is drawn with the frame's transform.
        out.pathTransforms.assign(out.paths.size(), *m_frame);
    }
    for (std::size_t index = 0; index < shape.primitives.size(); ++index) {
        const GsPackedPrimitive& packed = shape.primitives[index];
        OdGiDisplayPrimitive primitive;
        primitive.kind = OdGiDisplayPrimitive::Kind(packed.kind);
        primitive.closed = packed.has(GsPackedPrimitive::kClosed);
        primitive.highlighted = isLit(packed);
        primitive.unbounded = packed.has(GsPackedPrimitive::kUnbounded);
        const GsStyle& style = shape.pool->style(packed.style);
        primitive.argb = style.argb;
        primitive.lineWeight = style.lineWeight;
        primitive.selectionMarker = shape.marker(packed);
        primitive.path = packed.path;
        primitive.firstPoint = OdUInt32(out.points.size());
        primitive.pointCount = packed.pointCount;
        for (OdUInt32 i = 0; i < packed.pointCount; ++i) {
            // Points are rebuilt in world coordinates, and each primitive's extents are grown from
            // them.
            out.points.push_back(toWorld * shape.point(packed, i));
            primitive.extents.addPoint(out.points.back());
        }
        if (packed.kind == OdGiDisplayPrimitive::kText && packed.extra >= 0) {
            primitive.text = OdInt32(out.texts.size());
            OdGiTextRun run = shape.texts[std::size_t(packed.extra)];
            run.placement = toWorld * run.placement;
            run.shaped.reset();
            out.texts.push_back(std::move(run));
        } else if (const OdUInt32 count = shape.contourCount(packed)) {
            primitive.firstContour = OdUInt32(out.contourSizes.size());
            primitive.contourCount = count;
            const OdUInt32* sizes = shape.contourSizes(packed);
            out.contourSizes.insert(out.contourSizes.end(), sizes, sizes + count);
        }
        out.primitives.push_back(primitive);
    }
}

std::size_t GsPackedList::memoryUsage() const
{
    // Only this list's own allocations are counted; the shared shape is counted by its pool.
    return sizeof(*this) + (m_frame ? sizeof(OdGeMatrix3d) : 0) + (m_bounded ? sizeof(*m_bounded) : 0) +
           (m_detailArea ? sizeof(OdGeExtents3d) : 0);
}

} // namespace DrawingRuntime
