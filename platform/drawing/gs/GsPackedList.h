#pragma once

// The form in which a model keeps a display list: small enough that a drawing of some
// hundred thousand entities holds its lists in a few tens of megabytes.
//
// A kept list is a frame (an origin in world coordinates and, for a block reference,
// the linear part of its transform) and a shape: the primitives with their points in
// single precision relative to the frame, colours and lineweights as indices into a
// table the whole model shares, and the paths below the list's own drawable. Shapes
// are pooled by content, so that references to one block at any place, turned or
// scaled alike, and entities of the same form hold one shape between them.
//
// Precision: a point keeps 24 bits relative to its list's frame, which is about a
// ten-millionth of the list's own size; endless lines (rays, construction lines) keep
// theirs in double precision, as do path transforms and text placements.

#include "DisplayList.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace DrawingRuntime {

class GsShapePool;

// The nearest float at or below (above) a double: boxes kept in single precision still hold
// what they bound.
inline float floatBelow(double v)
{
    float f = static_cast<float>(v);
    if (double(f) > v)
        f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

inline float floatAbove(double v)
{
    float f = static_cast<float>(v);
    if (double(f) < v)
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

struct GsPackedPrimitive {
    enum Flag : OdUInt8 {
        kClosed = 1,
        kHighlighted = 2,
        kUnbounded = 4,
        // Points in double precision (GsShape::exact).
        kExact = 8,
        // The marker does not fit 32 bits: `marker` indexes GsShape's wide markers.
        kWideMarker = 16
    };
    OdUInt8 kind = OdGiDisplayPrimitive::kPolyline;
    OdUInt8 flags = 0;
    OdUInt16 unused = 0;
    // Index into the pool's styles.
    OdUInt32 style = 0;
    // Index of the path (GsShape::pathStart).
    OdUInt32 path = 0;
    OdUInt32 firstPoint = 0;
    OdUInt32 pointCount = 0;
    OdInt32 marker = 0;
    // kText: the text run; an area with holes: the first of its contour sizes, whose
    // count comes before them; else -1.
    OdInt32 extra = -1;

    bool has(Flag flag) const { return (flags & flag) != 0; }
};

// Colour and lineweight of primitives.
struct GsStyle {
    OdUInt32 argb = 0xFFFFFFFF;
    OdInt16 lineWeight = 0;
};

// What few shapes have: kept apart, so that the others do without their room.
struct GsShapeParts {
    // Per primitive box from the offset (6 floats: low x y z, high x y z) when there is
    // more than one primitive; one primitive has the list's box.
    std::vector<float> boxes;
    std::vector<OdGePoint3d> exact;
    std::vector<OdUInt32> contours;
    // Paths: nodes below the list's own drawable; path i is
    // pathNodes[pathStart[i], pathStart[i + 1]). Empty: one path, the drawable alone.
    std::vector<OdUInt32> pathStart;
    std::vector<OdGiDisplayPathNode> pathNodes;
    // Per path: the drawable's transform relative to the list's frame (its offset left
    // out); empty when all are the identity.
    std::vector<OdGeMatrix3d> pathTransforms;
    std::vector<OdGsMarker> wideMarkers;

    bool empty() const
    {
        return boxes.empty() && exact.empty() && contours.empty() && pathStart.empty() && pathNodes.empty() &&
               pathTransforms.empty() && wideMarkers.empty();
    }
    std::size_t memoryUsage() const;
};

// What a list draws, in its frame's coordinates.
struct GsShape {
    std::vector<GsPackedPrimitive> primitives;
    // Where the points are counted from, in the frame.
    float offset[3] = {0.0f, 0.0f, 0.0f};
    bool flat = true;
    // x, y (and z unless flat) of each point not exact, from the offset.
    std::vector<float> coords;
    std::vector<OdGiTextRun> texts;
    std::unique_ptr<GsShapeParts> parts;

    std::size_t hash = 0;
    // Lists holding the shape.
    mutable std::size_t uses = 0;
    GsShapePool* pool = nullptr;

    const GsShapeParts& more() const
    {
        static const GsShapeParts none;
        return parts ? *parts : none;
    }
    std::size_t pathCount() const { return parts && !parts->pathStart.empty() ? parts->pathStart.size() - 1 : 1; }
    OdGePoint3d point(const GsPackedPrimitive& primitive, OdUInt32 i) const
    {
        if (primitive.has(GsPackedPrimitive::kExact))
            return parts->exact[primitive.firstPoint + i];
        if (flat) {
            const float* c = coords.data() + 2 * std::size_t(primitive.firstPoint + i);
            return OdGePoint3d(c[0], c[1], 0.0);
        }
        const float* c = coords.data() + 3 * std::size_t(primitive.firstPoint + i);
        return OdGePoint3d(c[0], c[1], c[2]);
    }
    OdGsMarker marker(const GsPackedPrimitive& primitive) const
    {
        return primitive.has(GsPackedPrimitive::kWideMarker) ? parts->wideMarkers[std::size_t(primitive.marker)]
                                                              : OdGsMarker(primitive.marker);
    }
    // Contour sizes of an area with holes (none for one contour).
    OdUInt32 contourCount(const GsPackedPrimitive& primitive) const
    {
        return primitive.kind != OdGiDisplayPrimitive::kText && primitive.extra >= 0
                   ? parts->contours[std::size_t(primitive.extra)]
                   : 0;
    }
    const OdUInt32* contourSizes(const GsPackedPrimitive& primitive) const
    {
        return parts->contours.data() + std::size_t(primitive.extra) + 1;
    }
    std::size_t memoryUsage() const;
};

// Shapes by content, and the style table, of one model.
class GsShapePool {
public:
    GsShapePool() = default;
    ~GsShapePool();
    GsShapePool(const GsShapePool&) = delete;
    GsShapePool& operator=(const GsShapePool&) = delete;

    OdUInt32 styleIndex(OdUInt32 argb, OdInt16 lineWeight);
    const GsStyle& style(OdUInt32 index) const { return m_styles[index]; }

    // The pooled shape equal to `shape`, or `shape` itself, now pooled; counted as used.
    const GsShape* intern(std::unique_ptr<GsShape> shape);
    void release(const GsShape* shape);

    std::size_t shapeCount() const { return m_shapes.size(); }
    std::size_t memoryUsage() const;

private:
    struct Hash {
        std::size_t operator()(const GsShape* shape) const { return shape->hash; }
    };
    struct Equal {
        bool operator()(const GsShape* a, const GsShape* b) const;
    };
    std::unordered_set<GsShape*, Hash, Equal> m_shapes;
    std::vector<GsStyle> m_styles;
    std::unordered_map<OdUInt64, OdUInt32> m_styleIndex;
};

class GsPackedList {
public:
    GsPackedList() = default;
    ~GsPackedList();
    GsPackedList(const GsPackedList&) = delete;
    GsPackedList& operator=(const GsPackedList&) = delete;

    // Replaces what the list held by `list` (whose text runs are taken).
    void pack(OdGiDisplayList& list, GsShapePool& pool);
    void clear();

    bool isEmpty() const { return !m_shape || m_shape->primitives.empty(); }
    const GsShape* shape() const { return m_shape; }
    bool viewDependent() const { return m_viewDependent; }
    // The pixel size its block placements were resolved to (0: all drawn whole), and
    // the x-y area outside which they were left out (invalid: none was).
    double detailSize() const { return m_detail; }
    OdGeExtents3d detailArea() const { return m_detailArea ? *m_detailArea : OdGeExtents3d(); }
    // All of the list lit or unlit, whatever its primitives were recorded with (until
    // it is packed again).
    void setHighlighted(bool on) { m_highlight = on ? 1 : 0; }
    bool isLit(const GsPackedPrimitive& primitive) const
    {
        return m_highlight < 0 ? primitive.has(GsPackedPrimitive::kHighlighted) : m_highlight > 0;
    }
    // Invalid when nothing was drawn.
    OdGeExtents3d extents() const { return boxOf(m_extents, m_hasExtents); }
    OdGeExtents3d boundedExtents() const
    {
        return m_bounded ? boxOf(m_bounded->data(), true) : boxOf(m_extents, m_hasBounded);
    }
    // The frame to world: a block reference's transform, or null for a translation to
    // origin(); the shape's points are counted from the shape's offset in it.
    const OdGeMatrix3d* frame() const { return m_frame.get(); }
    OdGePoint3d origin() const { return OdGePoint3d(m_origin[0], m_origin[1], m_origin[2]); }
    // `matrix` * frame * the shape's offset: what maps the shape's points.
    OdGeMatrix3d fromShape(const OdGeMatrix3d& matrix) const;
    // World box of the primitive at `index`, taking in all of it.
    OdGeExtents3d primitiveExtents(std::size_t index) const;

    // The list as recorded for the drawable `root`: world points, full paths and
    // transforms.
    void unpack(OdGiDisplayList& out, const OdGiDisplayPathNode& root) const;

    // Bytes of the list itself; its shape is counted by the pool.
    std::size_t memoryUsage() const;

private:
    OdGeExtents3d boxOf(const float* box, bool valid) const;

    const GsShape* m_shape = nullptr;
    std::unique_ptr<OdGeMatrix3d> m_frame;
    // The bounded box only where it differs from the box (endless lines).
    std::unique_ptr<std::array<float, 6>> m_bounded;
    std::unique_ptr<OdGeExtents3d> m_detailArea;
    // A point a float holds near the list's low corner: what its boxes, and without a
    // frame its points, are counted from. A float's step there is far below the
    // list's own size, which keeps the points as precise as the list is small.
    float m_origin[3] = {0.0f, 0.0f, 0.0f};
    // World box from the origin, widened to whole floats.
    float m_extents[6] = {};
    bool m_hasExtents = false;
    bool m_hasBounded = false;
    bool m_viewDependent = false;
    float m_detail = 0.0f;
    // -1: as each primitive was recorded.
    OdInt8 m_highlight = -1;
};

} // namespace DrawingRuntime
