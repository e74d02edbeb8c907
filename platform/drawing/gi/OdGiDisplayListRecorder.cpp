/*
 * Records drawables into a display list by acting as their world geometry, viewport geometry and
 * sub-entity traits at once: each primitive a drawable sends becomes world-space points,
 * polylines, areas or text runs appended to the list, with colour, linetype and lineweight
 * resolved from the traits, the layer and the enclosing block's Frame. record() drives
 * recordOnce(), which resets per-drawable state and calls drawDrawable(); nested drawables go
 * through drawNested(), which adds a display path and a Frame carrying ByBlock properties and
 * highlighting. Model transforms form a stack whose floor, kept in m_transformBase, stops a nested
 * drawable from popping its parents' transforms. Block placements are deduplicated, shrunk to dots
 * below a pixel and counted against a budget; when the budget overflows, record() rolls the list
 * back and draws again at doubled pixel size.
 */
#include "OdGiDisplayListRecorder.h"

#include "GiText.h"
#include "NestedExtents.h"
#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdDbLayerTable.h"
#include "OdDbTables.h"
#include "OdGeEllipArc3d.h"
#include "OdGeInterval.h"
#include "OdGeNurbCurve3d.h"
#include "OdDiagnostics.h"
#include "OdGiDrawable.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Segments of a full circle when no deviation is given, and the bounds for any curve.
constexpr int kDefaultCircleSegments = 72;
// The upper clamp used by segmentsFor() and nurbs(); the lower bound is 2 in segmentsFor() and 32
// in nurbs().
constexpr int kMaxCurveSegments = 4096;
// A dash pattern finer than this many repeats along one curve is drawn solid: the
// dashes would be below anything a screen shows and cost without end.
constexpr double kMaxPatternRepeats = 20000.0;
// Used by resolved() for any weight still negative after ByLayer and ByBlock are resolved, in the
// same units as the OdDb lineweight values.
constexpr OdInt16 kDefaultLineWeight = 25;
// Block placements one drawable may draw whole or as dots at a view's detail, and
// how many times its pixels may be doubled to keep within them.
constexpr std::size_t kPlacementBudget = 40000;
// Caps record()'s retry loop at 17 passes, the last one at 2^16 times the starting pixel size;
// whatever that pass draws is kept even if it is still over budget.
constexpr int kMaxCoarsening = 16;

// Returns a unit vector lying in the plane of the normal, used as a full circle's start and as the
// text direction when none is given.
OdGeVector3d perpendicular(const OdGeVector3d& normal)
{
    // The arbitrary axis rule: a fixed choice of x axis for every plane normal.
    OdGeVector3d n = normal.isZeroLength() ? OdGeVector3d(0, 0, 1) : normal.normal();
    // A zero normal falls back to +Z; a normal within 1/64 of the Z axis in x and y uses Y×N, any
    // other uses Z×N, so N=(0,0,1) gives Y×Z = (1,0,0).
    OdGeVector3d x = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? OdGeVector3d(0, 1, 0).crossProduct(n)
                                                                            : OdGeVector3d(0, 0, 1).crossProduct(n);
    return x.normal();
}

// Callers drop points with NaN or infinite coordinates, such as those from a degenerate transform,
// instead of emitting them.
bool finitePoint(const OdGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Cached per layer id by layerInfo(); these defaults (on, thawed, colour 7, no linetype, default
// weight) also stand when the id does not open as a layer record.
struct LayerInfo {
    bool off = false;
    bool frozen = false;
    // Set only when the layer's name is exactly "0"; effectiveLayer() then puts the enclosing
    // block's layer in its place.
    bool isLayerZero = false;
    OdCmColor color = OdCmColor::fromIndex(7);
    OdDbStub* linetype = nullptr;
    OdInt16 lineWeight = OdDb::kLnWtByLwDefault;
};

struct Linetype {
    // Positive dashes, negative gaps, zero dots; empty for a continuous line.
    std::vector<double> dashes;
    // Sum of the absolute dash lengths, one repeat of the pattern in unscaled units; linetypeOf()
    // treats 1e-12 or less as continuous.
    double patternLength = 0.0;
};

// What a block reference hands to the entities of its block.
struct Frame {
    // The colour ByBlock entities inside the block take; at the top of a recording it is the
    // foreground colour.
    OdCmColor byBlockColor{OdCmEntityColor::kForeground};
    OdDbStub* byBlockLinetype = nullptr;
    OdInt16 byBlockLineWeight = OdDb::kLnWtByLwDefault;
    // The layer that stands in for layer "0" inside the block; null at the top.
    OdDbStub* layerZeroSubstitute = nullptr;
    bool highlighted = false;
    // The parts of the frame's own entity highlighted alone, by marker.
    const std::vector<OdGsMarker>* highlightedMarkers = nullptr;
    // Entities nested in the outermost reference that are highlighted alone.
    const std::vector<OdDbStub*>* highlightedParts = nullptr;
    // Index into the list's paths of the display path this frame's drawable draws under;
    // newPrimitive() copies it to every primitive.
    OdUInt32 path = 0;
};

// A pixel of a view, by its place in world units over the pixel size.
struct PixelKey {
    double x = 0.0, y = 0.0, z = 0.0;
    // Exact comparison is enough because drawsBlockPlacement() stores floored pixel indices, not
    // raw coordinates.
    bool operator==(const PixelKey& other) const { return x == other.x && y == other.y && z == other.z; }
    struct Hash {
        std::size_t operator()(const PixelKey& key) const
        {
            return std::hash<double>()(key.x) * 1000003u ^ std::hash<double>()(key.y) * 31u ^ std::hash<double>()(key.z);
        }
    };
};

// A block as placed in a drawing: which, where and with what handed down to it.
struct PlacementKey {
    OdDbStub* block = nullptr;
    // The top three rows of the block-to-world matrix, row after row; the bottom row is not
    // stored.
    double transform[12] = {};
    OdUInt32 color = 0;
    OdDbStub* linetype = nullptr;
    OdInt16 lineWeight = 0;
    OdDbStub* layer = nullptr;
    double linetypeScale = 1.0;
    bool highlighted = false;
    // Compared by address, not contents: two placements count as equal only if they share the same
    // highlighted-parts vector.
    const void* highlightedParts = nullptr;

    bool operator==(const PlacementKey& other) const
    {
        return block == other.block && std::equal(transform, transform + 12, other.transform)
               && color == other.color && linetype == other.linetype && lineWeight == other.lineWeight
               && layer == other.layer && linetypeScale == other.linetypeScale && highlighted == other.highlighted
               && highlightedParts == other.highlightedParts;
    }
    struct Hash {
        std::size_t operator()(const PlacementKey& key) const
        {
            std::size_t h = std::hash<const void*>()(key.block);
            for (double v : key.transform)
                h = h * 1000003u ^ std::hash<double>()(v);
            // Mixes only block, transform, colour and layer; the remaining fields take part in
            // operator== alone, so keys that differ only in them share a bucket.
            return h ^ (std::size_t(key.color) << 1) ^ std::hash<const void*>()(key.layer);
        }
    };
};

// The traits the current drawable last set; drawDrawable() starts each drawable with these
// defaults and restores the caller's afterwards.
struct Traits {
    OdCmColor color{OdCmEntityColor::kByLayer};
    OdDbStub* layer = nullptr;
    OdDbStub* linetype = nullptr;
    double linetypeScale = 1.0;
    OdInt16 lineWeight = OdDb::kLnWtByLayer;
    OdGiFillType fillType = kOdGiFillNever;
    OdGsMarker marker = kNullSubentIndex;
    OdCmTransparency transparency;
    double thickness = 0.0;
    OdUInt32 drawFlags = 0;
};

// The properties primitives get, resolved from the traits.
struct Resolved {
    // True when the effective layer is off or frozen; every primitive method returns without
    // emitting while it is set.
    bool hidden = false;
    // Alpha in the top byte, then red, green and blue; opaque white only until resolved() fills
    // it.
    OdUInt32 argb = 0xFFFFFFFF;
    // 0 means no weight is shown, either because lineweight display is off or the drawable asked
    // for none.
    OdInt16 lineWeight = 0;
    const Linetype* linetype = nullptr;
    double linetypeScale = 1.0;
    OdDbStub* layer = nullptr;
};

} // namespace

// One object serves as geometry and traits and, through its two nested draw objects, as the draw
// contexts handed to drawables, so every call a drawable makes lands on this same state.
class OdGiDisplayListRecorder::Impl : public OdGiWorldGeometry, public OdGiViewportGeometry, public OdGiSubEntityTraits {
public:
    // The draw objects keep references to this Impl, which is why it lives behind a unique_ptr and
    // is never copied or moved.
    explicit Impl(OdGiContext* context) : m_context(context), m_worldDraw(*this), m_viewportDraw(*this) {}

    // --- set-up ---
    OdGiContext* m_context;
    const OdGiViewport* m_viewport = nullptr;
    ODCOLORREF m_background = ODRGB(0, 0, 0);
    // World-unit chord deviation for tessellating arcs; 0 selects the fixed 72 segments per full
    // turn.
    double m_deviation = 0.0;
    bool m_compacting = true;

    bool record(const OdGiDrawable* drawable, OdGiDisplayList& list);
    bool recordOnce(const OdGiDrawable* drawable, OdGiDisplayList& list);

    // --- OdGiSubEntityTraits ---
    void setColor(OdUInt16 colorIndex) override
    {
        // The ByLayer and ByBlock indices are tested first; any other index below 256 becomes an
        // index colour and anything else becomes "none".
        if (colorIndex == OdCmEntityColor::kACIbyLayer)
            m_traits.color = OdCmColor(OdCmEntityColor::kByLayer);
        else if (colorIndex == OdCmEntityColor::kACIbyBlock)
            m_traits.color = OdCmColor(OdCmEntityColor::kByBlock);
        else if (colorIndex < 256)
            m_traits.color = OdCmColor::fromIndex(OdInt16(colorIndex));
        else
            m_traits.color = OdCmColor(OdCmEntityColor::kNone);
        m_dirty = true;
    }
    void setTrueColor(const OdCmColor& color) override { m_traits.color = color; m_dirty = true; }
    void setLayer(OdDbStub* layerId) override { m_traits.layer = layerId; m_dirty = true; }
    void setLineType(OdDbStub* linetypeId) override { m_traits.linetype = linetypeId; m_dirty = true; }
    void setLineTypeScale(double scale) override { m_traits.linetypeScale = scale; m_dirty = true; }
    void setLineWeight(OdDb::LineWeight weight) override { m_traits.lineWeight = weight; m_dirty = true; }
    // Fill type, selection marker and thickness do not enter resolved(), so these setters leave
    // the cached resolution valid.
    void setFillType(OdGiFillType fillType) override { m_traits.fillType = fillType; }
    void setSelectionMarker(OdGsMarker marker) override { m_traits.marker = marker; }
    void setTransparency(const OdCmTransparency& transparency) override { m_traits.transparency = transparency; m_dirty = true; }
    void setThickness(double thickness) override { m_traits.thickness = thickness; }
    void setDrawFlags(OdUInt32 flags) override { m_traits.drawFlags = flags; m_dirty = true; }

    OdUInt16 color() const override { return OdUInt16(m_traits.color.colorIndex()); }
    OdCmColor trueColor() const override { return m_traits.color; }
    OdDbStub* layer() const override { return m_traits.layer; }
    OdDbStub* lineType() const override { return m_traits.linetype; }
    double lineTypeScale() const override { return m_traits.linetypeScale; }
    OdDb::LineWeight lineWeight() const override { return OdDb::LineWeight(m_traits.lineWeight); }
    OdGiFillType fillType() const override { return m_traits.fillType; }
    OdGsMarker selectionMarker() const override { return m_traits.marker; }
    OdCmTransparency transparency() const override { return m_traits.transparency; }
    double thickness() const override { return m_traits.thickness; }
    OdUInt32 drawFlags() const override { return m_traits.drawFlags; }

    // --- OdGiGeometry ---
    void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override
    {
        // The start lies on the arbitrary axis of the normal, so a given circle always starts at
        // the same point and tessellates the same way.
        const OdGeVector3d start = perpendicular(normal) * radius;
        arcPoints(center, normal, start, 2 * kPi, true, kOdGiArcSimple);
    }
    void circle(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c) override
    {
        OdGePoint3d center;
        OdGeVector3d normal;
        // Collinear or coincident points define no circle, and nothing is drawn.
        if (!circleThrough(a, b, c, center, normal))
            return;
        circle(center, center.distanceTo(a), normal);
    }
    void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                     const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType) override
    {
        // A zero start vector gives the arc no starting direction, so nothing is drawn.
        if (startVector.isZeroLength())
            return;
        arcPoints(center, normal, startVector.normal() * radius, sweepAngle, false, arcType);
    }
    void circularArc(const OdGePoint3d& start, const OdGePoint3d& middle, const OdGePoint3d& end,
                     OdGiArcType arcType) override
    {
        OdGePoint3d center;
        OdGeVector3d normal;
        if (!circleThrough(start, middle, end, center, normal)) {
            const OdGePoint3d line[2] = {start, end};
            // Collinear points fall back to a straight line from start to end; -1 keeps it one
            // polyline under the current marker.
            polyline(2, line, nullptr, -1);
            return;
        }
        const OdGeVector3d s = start - center, e = end - center;
        // The normal from circleThrough() follows the order of the three points, so sweeping
        // counter-clockwise about it from start reaches end by way of middle; a zero or negative
        // angle gains a full turn, so a start equal to end gives a full circle.
        double sweep = s.angleTo(e, normal);
        if (sweep <= 0)
            sweep += 2 * kPi;
        arcPoints(center, normal, s, sweep, false, arcType);
    }
    void polyline(OdInt32 n, const OdGePoint3d* vertices, const OdGeVector3d*, OdGsMarker baseMarker) override
    {
        if (n <= 0 || !vertices)
            return;
        // With -1 as base marker, or a single vertex, the whole polyline is one curve under the
        // current marker.
        if (baseMarker == -1 || n < 2) {
            curve(vertices, n, false);
            return;
        }
        const OdGsMarker saved = m_traits.marker;
        // Each segment becomes its own two-point curve under marker baseMarker+i+1, e.g. base 10
        // gives 11, 12, … for segments 0, 1, …, so single segments can be picked and highlighted;
        // the caller's marker is put back afterwards.
        for (OdInt32 i = 0; i + 1 < n; ++i) {
            m_traits.marker = baseMarker + i + 1;
            curve(vertices + i, 2, false);
        }
        m_traits.marker = saved;
    }
    void polygon(OdInt32 n, const OdGePoint3d* vertices) override
    {
        if (n <= 0 || !vertices)
            return;
        // Only filled with at least three vertices; otherwise the outline is drawn closed.
        if (m_traits.fillType == kOdGiFillAlways && n >= 3)
            area(vertices, n, nullptr, 0, OdGiDisplayPrimitive::kPolygon);
        else
            curve(vertices, n, true);
    }
    void polyPolygon(OdUInt32 numContours, const OdUInt32* contourSizes, const OdGePoint3d* vertices) override
    {
        if (numContours == 0 || !contourSizes || !vertices)
            return;
        if (m_traits.fillType != kOdGiFillAlways) {
            // Unfilled, each contour is a separate closed curve, stepping through the shared
            // vertex array by its size.
            for (OdUInt32 i = 0; i < numContours; ++i) {
                curve(vertices, OdInt32(contourSizes[i]), true);
                vertices += contourSizes[i];
            }
            return;
        }
        // Filled, all contours form one polygon area with their sizes kept, so inner contours can
        // act as holes; area() stores no contour list for a single contour.
        OdUInt32 total = 0;
        for (OdUInt32 i = 0; i < numContours; ++i)
            total += contourSizes[i];
        area(vertices, OdInt32(total), contourSizes, numContours, OdGiDisplayPrimitive::kPolygon);
    }
    void ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d* endPointOverrides, OdGiArcType arcType) override;
    void nurbs(const OdGeNurbCurve3d& curve) override;
    void shell(OdInt32 numVertices, const OdGePoint3d* vertices, OdInt32 faceListSize, const OdInt32* faceList,
               const OdGiEdgeData* edgeData, const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
    void mesh(OdInt32 rows, OdInt32 columns, const OdGePoint3d* vertices, const OdGiEdgeData* edgeData,
              const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
    void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction, double height,
              double width, double oblique, const OdString& message) override
    {
        OdGiTextStyle style;
        style.setTextSize(height);
        style.setXScale(width);
        style.setObliquingAngle(oblique);
        // Length -1 takes the whole string and raw false lets formatting codes in message be
        // decoded.
        text(position, normal, direction, message, -1, false, &style);
    }
    void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
              const OdString& message, OdInt32 length, bool raw, const OdGiTextStyle* style) override;
    void xline(const OdGePoint3d& first, const OdGePoint3d& second) override { infiniteLine(first, second, true); }
    void ray(const OdGePoint3d& base, const OdGePoint3d& through) override { infiniteLine(base, through, false); }
    void worldLine(const OdGePoint3d points[2]) override
    {
        // World points are taken back to model space so that curve(), which applies the current
        // transform, puts them exactly where they were given.
        const OdGeMatrix3d toModel = getWorldToModelTransform();
        const OdGePoint3d model[2] = {toModel * points[0], toModel * points[1]};
        curve(model, 2, false);
    }
    void point(const OdGePoint3d& position) override { emitPoint(position); }

    void pushModelTransform(const OdGeMatrix3d& transform) override
    {
        // Composes onto the top of the stack, so the pushed matrix acts inside the transforms
        // already in force.
        m_transforms.push_back(m_transforms.back() * transform);
    }
    bool drawsBlockPlacement(OdDbStub* block, const OdGeMatrix3d& blockToModel) override;
    double blockDetail() override
    {
        // Asking for the detail marks the list being recorded as depending on the pixel size,
        // through noteDetail().
        noteDetail();
        return m_pixelSize;
    }
    OdGeExtents3d blockDetailArea() override
    {
        // Without a parallel-view pixel size or a valid area this returns empty extents and leaves
        // the list unmarked.
        if (m_pixelSize <= 0.0 || !m_detailArea.isValidExtents())
            return OdGeExtents3d();
        noteDetail();
        return m_detailArea;
    }
    // Counts a placement drawn whole or as a dot against the budget of the drawable
    // being recorded; false, and nothing more drawn, once it is spent.
    bool spendPlacement()
    {
        // Every call counts, so once the budget is passed each later call fails too, and
        // m_overBudget tells record() to coarsen.
        if (++m_placementsSpent <= m_placementBudget)
            return true;
        m_overBudget = true;
        return false;
    }
    bool blockPlacementsSpent() override { return m_overBudget; }
    // The list being recorded holds placements resolved to the detail.
    void noteDetail()
    {
        if (m_pixelSize <= 0.0 || !m_list)
            return;
        // max keeps the coarsest pixel size noted for this list, whatever order placements arrive
        // in.
        m_list->detailSize = std::max(m_list->detailSize, m_pixelSize);
        m_list->detailArea = m_detailArea;
    }
    void popModelTransform() override
    {
        // Never pops below the floor pushed for the current drawable, so extra pops from a nested
        // drawable cannot remove its parents' transforms.
        if (m_transforms.size() > m_transformBase.back())
            m_transforms.pop_back();
    }
    OdGeMatrix3d getModelToWorldTransform() const override { return m_transforms.back(); }
    // Inverted on each call; nothing caches the inverse between pushes.
    OdGeMatrix3d getWorldToModelTransform() const override { return m_transforms.back().inverse(); }

    // Nested drawables get their own path and Frame through drawNested() rather than being drawn
    // in the caller's.
    void draw(const OdGiDrawable* drawable) override { drawNested(drawable); }

    // Extents come from the emitted points, so extents a drawable reports are ignored.
    void setExtents(const OdGePoint3d*) override {}

    void polylineEye(OdUInt32 n, const OdGePoint3d* vertices) override { eyeFigure(n, vertices, false); }
    void polygonEye(OdUInt32 n, const OdGePoint3d* vertices) override { eyeFigure(n, vertices, true); }

    // --- the two drawing contexts ---
    class WorldDraw : public OdGiWorldDraw {
    public:
        explicit WorldDraw(Impl& impl) : m_impl(impl) {}
        // The cast picks one of Impl's two geometry bases so that the conversion to the common
        // geometry type is unambiguous.
        OdGiGeometry& rawGeometry() const override { return static_cast<OdGiWorldGeometry&>(m_impl); }
        OdGiSubEntityTraits& subEntityTraits() const override { return m_impl; }
        OdGiContext* context() const override { return m_impl.m_context; }
        OdGiWorldGeometry& geometry() const override { return m_impl; }

    private:
        Impl& m_impl;
    };

    // The view as seen from inside the drawing: model transforms included.
    class ModelViewport : public OdGiViewport {
    public:
        explicit ModelViewport(Impl& impl) : m_impl(impl) {}
        // Valid only while a viewport is set; drawDrawable() calls viewportDraw only in that case.
        const OdGiViewport& view() const { return *m_impl.m_viewport; }
        OdGeMatrix3d getModelToEyeTransform() const override
        {
            // The view's world-to-eye composed with the current model transform, so a drawable
            // sees its own model space as model space.
            return view().getWorldToEyeTransform() * m_impl.getModelToWorldTransform();
        }
        OdGeMatrix3d getEyeToModelTransform() const override
        {
            return m_impl.getWorldToModelTransform() * view().getEyeToWorldTransform();
        }
        OdGeMatrix3d getWorldToEyeTransform() const override { return view().getWorldToEyeTransform(); }
        OdGeMatrix3d getEyeToWorldTransform() const override { return view().getEyeToWorldTransform(); }
        bool isPerspective() const override { return view().isPerspective(); }
        bool doPerspective(OdGePoint3d& p) const override { return view().doPerspective(p); }
        bool doInversePerspective(OdGePoint3d& p) const override { return view().doInversePerspective(p); }
        void getNumPixelsInUnitSquare(const OdGePoint3d& p, OdGePoint2d& density, bool usePerspective) const override
        {
            view().getNumPixelsInUnitSquare(p, density, usePerspective);
        }
        OdGePoint3d getCameraLocation() const override { return view().getCameraLocation(); }
        OdGePoint3d getCameraTarget() const override { return view().getCameraTarget(); }
        OdGeVector3d getCameraUpVector() const override { return view().getCameraUpVector(); }
        OdGeVector3d viewDir() const override { return view().viewDir(); }
        bool getFrontAndBackClipValues(bool& clipFront, bool& clipBack, double& front, double& back) const override
        {
            return view().getFrontAndBackClipValues(clipFront, clipBack, front, back);
        }
        OdDbStub* viewportObjectId() const override { return view().viewportObjectId(); }

    private:
        Impl& m_impl;
    };

    class ViewportDraw : public OdGiViewportDraw {
    public:
        explicit ViewportDraw(Impl& impl) : m_impl(impl), m_viewport(impl) {}
        // The cast chooses the viewport-geometry base for the same reason WorldDraw chooses the
        // world one.
        OdGiGeometry& rawGeometry() const override { return static_cast<OdGiViewportGeometry&>(m_impl); }
        OdGiSubEntityTraits& subEntityTraits() const override { return m_impl; }
        OdGiContext* context() const override { return m_impl.m_context; }
        OdGiViewportGeometry& geometry() const override { return m_impl; }
        // The member is const inside this const method, but the interface returns a mutable
        // reference.
        OdGiViewport& viewport() const override { return const_cast<ModelViewport&>(m_viewport); }

    private:
        Impl& m_impl;
        ModelViewport m_viewport;
    };

private:
    // --- drawing of drawables ---
    bool drawDrawable(const OdGiDrawable* drawable, const Frame& frame);
    void drawNested(const OdGiDrawable* drawable);
    // What the drawable being drawn hands down to those it draws (all but the path).
    Frame inheritedFrame();
    OdDbStub* effectiveLayer(OdDbStub* layer);
    const LayerInfo& layerInfo(OdDbStub* layer);
    const Linetype* linetypeOf(OdDbStub* linetype);
    bool isByLayerLinetype(OdDbStub* linetype);
    bool isByBlockLinetype(OdDbStub* linetype);
    const Resolved& resolved();
    OdUInt32 argbOf(const OdCmColor& color) const;

    // --- primitives ---
    bool circleThrough(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGePoint3d& center,
                       OdGeVector3d& normal) const;
    int segmentsFor(double radius, double sweep) const;
    void arcPoints(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& start, double sweep,
                   bool closed, OdGiArcType arcType);
    void curve(const OdGePoint3d* modelPoints, OdInt32 n, bool closed);
    void dashedCurve(const std::vector<OdGePoint3d>& world, const Resolved& r, double scale);
    void emitPolyline(const OdGePoint3d* world, std::size_t n, bool closed, const Resolved& r);
    void emitPoint(const OdGePoint3d& modelPoint);
    void area(const OdGePoint3d* modelPoints, OdInt32 n, const OdUInt32* contours, OdUInt32 contourCount,
              OdGiDisplayPrimitive::Kind kind, const OdUInt32* argbOverride = nullptr);
    void eyeFigure(OdUInt32 n, const OdGePoint3d* vertices, bool closed);
    void infiniteLine(const OdGePoint3d& base, const OdGePoint3d& through, bool bothWays);
    OdGiDisplayPrimitive& newPrimitive(OdGiDisplayPrimitive::Kind kind, const Resolved& r);
    void finishPrimitive(OdGiDisplayPrimitive& primitive);

    OdDbDatabase* database() const { return m_context ? m_context->database() : nullptr; }

    Traits m_traits;
    // While false, m_resolved matches the current traits, frame and background; trait setters,
    // frame changes and setPaletteBackground() set it.
    bool m_dirty = true;
    Resolved m_resolved;
    std::vector<Frame> m_frames;
    // Model-to-world stack: identity at the bottom, and the top applies to every primitive
    // emitted.
    std::vector<OdGeMatrix3d> m_transforms{OdGeMatrix3d::kIdentity};
    // A nested drawable cannot pop the transforms of the ones around it.
    std::vector<std::size_t> m_transformBase{1};
    // Non-null only while recordOnce() runs; drawNested() and drawsBlockPlacement() do nothing
    // without it.
    OdGiDisplayList* m_list = nullptr;
    // The blocks drawn so far for the drawable being recorded, with where and how.
    std::unordered_set<PlacementKey, PlacementKey::Hash> m_placements;
    // The world size of a pixel of the view, for a parallel view (else 0), while a
    // drawable is recorded; the boxes of blocks met, and the pixels given a dot for
    // a placement smaller than one.
    double m_pixelSize = 0.0;
    OdGeExtents3d m_detailArea;
    // Block geometry extents, opened once per block per pass; invalid extents stand for a block
    // that could not be sized.
    std::unordered_map<OdDbStub*, OdGeExtents3d> m_blockBoxes;
    std::unordered_set<PixelKey, PixelKey::Hash> m_dots;
    // Placements drawn whole or as dots for one drawable, resolved to a view: past
    // the budget the drawable is drawn again with coarser pixels (a nest or array of
    // millions of places costs what a view can hold, whatever the file asks).
    std::size_t m_placementBudget = kPlacementBudget;
    // Reset at each pass, so a retry at coarser pixels counts its placements from zero.
    std::size_t m_placementsSpent = 0;
    // The pixel size each such drawable was last drawn at (by id), and the placements
    // that took.
    struct Fitted {
        double pixel = 0.0;
        std::size_t spent = 0;
    };
    // Keyed by object id, so only persistent drawables remember the pixel size that fitted.
    std::unordered_map<const void*, Fitted> m_coarserPixels;
    bool m_overBudget = false;
    // Set by finishPrimitive(); recordOnce() uses it to report success and to drop an empty root
    // path.
    bool m_drewSomething = false;
    // Set only during infiniteLine(), so its primitives are flagged unbounded and kept out of
    // boundedExtents.
    bool m_unbounded = false;
    // Accumulates over record() calls; record() resets it to the starting count before each retry,
    // so a coarser pass does not count the same failure twice.
    std::size_t m_failures = 0;
    std::unordered_map<OdDbStub*, LayerInfo> m_layers;
    std::unordered_map<OdDbStub*, Linetype> m_linetypes;
    // The drawing's ByLayer and ByBlock linetype ids, looked up again only when the context's
    // database changes.
    OdDbStub* m_byLayerLinetype = nullptr;
    OdDbStub* m_byBlockLinetype = nullptr;
    OdDbDatabase* m_linetypeDatabase = nullptr;
    // Room of curve() and arcPoints() (which hands its points to curve()).
    std::vector<OdGePoint3d> m_curveScratch;
    // Separate from m_curveScratch because arcPoints() passes its points to curve(), which fills
    // m_curveScratch while reading them.
    std::vector<OdGePoint3d> m_arcScratch;

public:
    WorldDraw m_worldDraw;
    ViewportDraw m_viewportDraw;
    friend class OdGiDisplayListRecorder;
};

// ---------------------------------------------------------------------------------
// Drawables

bool OdGiDisplayListRecorder::Impl::record(const OdGiDrawable* drawable, OdGiDisplayList& list)
{
    // No drawable records nothing and returns false.
    if (!drawable)
        return false;
    // Only a list that was empty before this call gets compacted at the end.
    const bool freshList = list.primitives.empty() && list.paths.empty();
    // What the list held before, for drawing again at coarser pixels.
    const std::size_t primitives = list.primitives.size(), points = list.points.size(),
                      contours = list.contourSizes.size(), texts = list.texts.size(), paths = list.paths.size(),
                      pathTransforms = list.pathTransforms.size();
    const OdGeExtents3d extents = list.extents, boundedExtents = list.boundedExtents;
    const bool viewDependent = list.viewDependent;
    const double detailSize = list.detailSize;
    const OdGeExtents3d detailArea = list.detailArea;
    const double pixelSize = m_pixelSize;
    const std::size_t failures = m_failures;
    // A drawable that needed coarser pixels before starts at those that sufficed, a
    // step finer when they left the budget much room.
    const void* key = drawable->isPersistent() ? static_cast<const void*>(drawable->id()) : nullptr;
    const auto fitted = key && pixelSize > 0.0 ? m_coarserPixels.find(key) : m_coarserPixels.end();
    if (fitted != m_coarserPixels.end())
        m_pixelSize = std::max(pixelSize, fitted->second.spent < m_placementBudget / 4 ? fitted->second.pixel / 2.0
                                                                                        : fitted->second.pixel);
    bool drew = false;
    for (int coarsening = 0;; ++coarsening) {
        // Each pass starts from the failure count before this drawable so a retried failure is not
        // counted again.
        m_failures = failures;
        drew = recordOnce(drawable, list);
        // Without a view's pixels nothing is coarser: what fitted is kept.
        if (!m_overBudget || coarsening == kMaxCoarsening || m_pixelSize <= 0.0)
            break;
        // Rolls the list back to what it held before this drawable, dropping only what the
        // over-budget pass appended.
        list.primitives.resize(primitives);
        list.points.resize(points);
        list.contourSizes.resize(contours);
        list.texts.resize(texts);
        list.paths.resize(paths);
        // min ensures the resize only truncates and never pads with identity matrices.
        list.pathTransforms.resize(std::min(pathTransforms, list.pathTransforms.size()));
        list.extents = extents;
        list.boundedExtents = boundedExtents;
        list.viewDependent = viewDependent;
        list.detailSize = detailSize;
        list.detailArea = detailArea;
        // Doubling the pixel size makes more placements dots and merges more dots per pixel, e.g.
        // 0.5, then 1, then 2.
        m_pixelSize *= 2.0;
    }
    if (key && pixelSize > 0.0) {
        // The pixel size and spend of the final pass are kept only when coarsening was needed; a
        // drawable that fits at the view's pixels forgets any earlier coarsening.
        if (m_pixelSize > pixelSize)
            m_coarserPixels[key] = {m_pixelSize, m_placementsSpent};
        else
            m_coarserPixels.erase(key);
    }
    if (m_pixelSize != pixelSize) {
        // Kept as resolved to the view's own pixels: zooming in far enough draws it
        // again, at pixels as coarse as the budget needs then.
        list.detailSize = std::max(detailSize, pixelSize);
        // Restores the view's pixel size for the next drawable, since the loop may have doubled
        // it.
        m_pixelSize = pixelSize;
    }
    m_overBudget = false;
    // A list made for one drawable keeps no spare room (views hold many of them);
    // lists that collect several drawables grow as vectors do.
    if (freshList && m_compacting)
        list.compact();
    return drew;
}

bool OdGiDisplayListRecorder::Impl::recordOnce(const OdGiDrawable* drawable, OdGiDisplayList& list)
{
    // Everything reset here is state of one pass over one drawable; record() calls this once per
    // coarsening step.
    m_list = &list;
    m_drewSomething = false;
    m_placements.clear();
    m_blockBoxes.clear();
    m_dots.clear();
    m_placementsSpent = 0;
    m_overBudget = false;
    m_frames.clear();
    // Back to identity with a floor of 1, so popModelTransform() can never remove the identity at
    // the bottom.
    m_transforms.assign(1, OdGeMatrix3d::kIdentity);
    m_transformBase.assign(1, 1);
    // Layers and linetypes may have changed since the last drawing: what is known of
    // them holds for one drawable (and everything nested in it) only.
    m_layers.clear();
    m_linetypes.clear();
    // The ByLayer and ByBlock linetype ids are refreshed only when the database differs from the
    // one they were read from.
    if (m_linetypeDatabase != database()) {
        m_linetypeDatabase = database();
        m_byLayerLinetype = m_linetypeDatabase ? static_cast<OdDbStub*>(m_linetypeDatabase->getLinetypeByLayerId()) : nullptr;
        m_byBlockLinetype = m_linetypeDatabase ? static_cast<OdDbStub*>(m_linetypeDatabase->getLinetypeByBlockId()) : nullptr;
    }

    // The root frame has the default ByBlock values and no layer-zero substitute.
    Frame root;
    root.path = OdUInt32(list.paths.size());
    // The path entry holds the id, plus the drawable pointer itself only for a non-persistent
    // drawable.
    list.paths.push_back({{drawable->id(), drawable->isPersistent() ? nullptr : drawable}});
    list.pathTransforms.push_back(OdGeMatrix3d::kIdentity);
    const bool drew = drawDrawable(drawable, root);
    // A root path nothing was drawn under is removed, but only while it is still the last path in
    // the list.
    if (!m_drewSomething && root.path + 1 == list.paths.size()) {
        list.paths.pop_back();
        list.pathTransforms.pop_back();
    }
    m_list = nullptr;
    // True only if the drawable reported drawing and at least one primitive reached the list.
    return drew && m_drewSomething;
}

bool OdGiDisplayListRecorder::Impl::drawDrawable(const OdGiDrawable* drawable, const Frame& frame)
{
    // The caller's traits are saved and fresh defaults set, so a nested drawable's setAttributes
    // cannot change the colour or layer of its parent's later primitives.
    const Traits savedTraits = m_traits;
    m_traits = Traits();
    m_dirty = true;
    m_frames.push_back(frame);
    const OdDbEntity* entity = dynamic_cast<const OdDbEntity*>(drawable);
    // The frame passed in already carries the parent's highlighting; the entity's own highlight
    // and highlighted markers or parts are added on top.
    if (entity && entity->isHighlighted())
        m_frames.back().highlighted = true;
    if (entity && !entity->highlightedMarkers().empty())
        m_frames.back().highlightedMarkers = &entity->highlightedMarkers();
    if (entity && !entity->highlightedParts().empty())
        m_frames.back().highlightedParts = &entity->highlightedParts();

    bool drawn = false;
    // setAttributes fills m_traits through this object's setters and returns the drawable's flags.
    const OdUInt32 flags = drawable->setAttributes(this);
    bool visible = !(flags & OdGiDrawable::kDrawableIsInvisible);
    // A frozen layer skips the drawable before worldDraw; an off layer still draws, but resolved()
    // then hides each primitive.
    if (visible && m_traits.layer) {
        const LayerInfo& info = layerInfo(effectiveLayer(m_traits.layer));
        visible = !info.frozen;
    }
    if (visible) {
        // The current stack size becomes the floor for pops while this drawable draws; everything
        // it pushes is dropped afterwards.
        m_transformBase.push_back(m_transforms.size());
        try {
            // A false from worldDraw asks for viewportDraw; with a view set, the list is marked
            // view dependent and the drawable counts as drawn whatever viewportDraw produces.
            drawn = drawable->worldDraw(&m_worldDraw);
            if (!drawn && m_viewport) {
                m_list->viewDependent = true;
                drawable->viewportDraw(&m_viewportDraw);
                drawn = true;
            }
        } catch (const OdError& error) {
            // A drawable whose data cannot be drawn keeps what it drew so far; the
            // rest of the drawing goes on.
            ++m_failures;
            OdTrace(OD_T("%ls could not be drawn: %ls\n"), drawable->isA()->name().c_str(),
                    error.description().c_str());
        }
        // Runs on both the normal and the exception path, discarding transforms the drawable left
        // pushed.
        m_transforms.resize(m_transformBase.back());
        m_transformBase.pop_back();
    }
    m_frames.pop_back();
    // The caller's traits come back and must be resolved again, hence m_dirty.
    m_traits = savedTraits;
    m_dirty = true;
    return drawn;
}

void OdGiDisplayListRecorder::Impl::drawNested(const OdGiDrawable* drawable)
{
    // Only meaningful inside a drawable being recorded; a stray call draws nothing.
    if (!drawable || m_frames.empty() || !m_list)
        return;
    Frame frame = inheritedFrame();
    // A nested entity listed among the outermost reference's highlighted parts is highlighted
    // along with everything beneath it.
    if (frame.highlightedParts && drawable->id()
        && std::find(frame.highlightedParts->begin(), frame.highlightedParts->end(), drawable->id())
               != frame.highlightedParts->end())
        frame.highlighted = true;
    // parent is a reference into paths; the copy is made before push_back because growing the
    // vector would leave that reference dangling.
    const OdGiDisplayPath& parent = m_list->paths[m_frames.back().path];
    OdGiDisplayPath path;
    path.reserve(parent.size() + 1);
    path.assign(parent.begin(), parent.end());
    path.push_back({drawable->id(), drawable->isPersistent() ? nullptr : drawable});
    frame.path = OdUInt32(m_list->paths.size());
    m_list->paths.push_back(std::move(path));
    // The path's transform is the model-to-world transform in force where the nested drawable was
    // drawn.
    m_list->pathTransforms.push_back(m_transforms.back());
    drawDrawable(drawable, frame);
    // A path nothing was drawn under is dropped again.
    if (frame.path + 1 == m_list->paths.size()
        && (m_list->primitives.empty() || m_list->primitives.back().path != frame.path)) {
        m_list->paths.pop_back();
        m_list->pathTransforms.pop_back();
    }
}

Frame OdGiDisplayListRecorder::Impl::inheritedFrame()
{
    // ByLayer values come from the effective layer, ByBlock values from the parent frame and
    // others as set; e.g. a reference with ByLayer colour on a red layer hands red to the ByBlock
    // entities of its block.
    const Frame& parent = m_frames.back();
    OdDbStub* layer = effectiveLayer(m_traits.layer);
    const LayerInfo* info = layer ? &layerInfo(layer) : nullptr;
    Frame frame;
    frame.byBlockColor = m_traits.color.isByLayer() ? (info ? info->color : OdCmColor::fromIndex(7))
                         : m_traits.color.isByBlock() ? parent.byBlockColor
                                                      : m_traits.color;
    OdDbStub* linetype = m_traits.linetype;
    if (!linetype || isByLayerLinetype(linetype))
        linetype = info ? info->linetype : nullptr;
    else if (isByBlockLinetype(linetype))
        linetype = parent.byBlockLinetype;
    frame.byBlockLinetype = linetype;
    OdInt16 weight = m_traits.lineWeight;
    if (weight == OdDb::kLnWtByLayer)
        weight = info ? info->lineWeight : OdInt16(OdDb::kLnWtByLwDefault);
    else if (weight == OdDb::kLnWtByBlock)
        weight = parent.byBlockLineWeight;
    frame.byBlockLineWeight = weight;
    // Entities on layer "0" inside the block take this layer; with no layer set, effectiveLayer()
    // returns the parent's substitute, which passes through.
    frame.layerZeroSubstitute = layer;
    // m_frames.back() is the frame of the drawable now drawing, so its own highlight passes down
    // too; highlighted markers do not.
    frame.highlighted = parent.highlighted;
    frame.highlightedParts = parent.highlightedParts;
    return frame;
}

bool OdGiDisplayListRecorder::Impl::drawsBlockPlacement(OdDbStub* block, const OdGeMatrix3d& blockToModel)
{
    // With no block, or outside a recording, placement is allowed and nothing is counted.
    if (!block || m_frames.empty() || !m_list)
        return true;
    if (m_overBudget)
        return false;
    // The same block drawn again at the same place, with the same properties handed
    // down, draws exactly what is there already: nests of references that land on
    // one another (each block placing the next many times over) add nothing new.
    const Frame inherited = inheritedFrame();
    PlacementKey key;
    key.block = block;
    // The key uses the block-to-world transform so that placements reached through different nests
    // still compare equal when they land at the same place.
    const OdGeMatrix3d toWorld = m_transforms.back() * blockToModel;
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 4; ++j)
            key.transform[i * 4 + j] = toWorld(i, j);
    key.color = inherited.byBlockColor.color();
    key.linetype = inherited.byBlockLinetype;
    key.lineWeight = inherited.byBlockLineWeight;
    key.layer = inherited.layerZeroSubstitute;
    key.linetypeScale = m_traits.linetypeScale;
    key.highlighted = inherited.highlighted;
    key.highlightedParts = inherited.highlightedParts;
    // Without a parallel-view pixel size, each placement is drawn the first time it is seen while
    // the budget lasts.
    if (m_pixelSize <= 0.0)
        return m_placements.insert(key).second && spendPlacement();
    // A placement smaller than a pixel shows no shape: a dot stands for it, one per
    // pixel, and what it holds is not walked (a nest of millions of placements costs
    // what the view can show).
    auto known = m_blockBoxes.find(block);
    if (known == m_blockBoxes.end()) {
        OdGeExtents3d box;
        OdDbObjectPtr object = OdDbObjectId(block).openObject();
        if (const OdDbBlockTableRecord* record = dynamic_cast<const OdDbBlockTableRecord*>(object.get()))
            record->getGeomExtents(box);
        known = m_blockBoxes.emplace(block, box).first;
    }
    // A block that cannot be sized (empty, or not a block record) is treated as one drawn whole.
    if (!known->second.isValidExtents())
        return m_placements.insert(key).second && spendPlacement();
    const OdGeExtents3d placed = DrawingRuntime::transformedBox(known->second, toWorld);
    // Only x and y are compared with the detail area; a placement wholly outside it is not walked.
    if (m_detailArea.isValidExtents()
        && (placed.maxPoint().x < m_detailArea.minPoint().x || placed.minPoint().x > m_detailArea.maxPoint().x
            || placed.maxPoint().y < m_detailArea.minPoint().y || placed.minPoint().y > m_detailArea.maxPoint().y)) {
        // Out of sight: its box keeps the list's extents whole (zooming to them).
        noteDetail();
        m_list->extents.addExt(placed);
        m_list->boundedExtents.addExt(placed);
        return false;
    }
    // Only placements drawn whole are kept for finding repeats: dots find theirs by
    // their pixel.
    if (!(placed.minPoint().distanceTo(placed.maxPoint()) < m_pixelSize))
        return m_placements.insert(key).second && spendPlacement();
    noteDetail();
    // The dot stands for the placement, its box for the list's extents.
    m_list->extents.addExt(placed);
    m_list->boundedExtents.addExt(placed);
    const OdGePoint3d centre = placed.minPoint() + (placed.maxPoint() - placed.minPoint()) / 2.0;
    // Floored centre over the pixel size; e.g. centre x 1.7 with pixel 0.5 gives index 3.
    const PixelKey pixel{std::floor(centre.x / m_pixelSize), std::floor(centre.y / m_pixelSize),
                         std::floor(centre.z / m_pixelSize)};
    // One dot per pixel: a later placement landing in the same pixel only widens the extents and
    // spends nothing.
    if (m_dots.insert(pixel).second && spendPlacement()) {
        // The dot takes the placement's colour: ByBlock entities take it anyway.
        const Traits saved = m_traits;
        m_traits.color = inherited.byBlockColor;
        m_traits.layer = inherited.layerZeroSubstitute;
        m_dirty = true;
        // centre is in world space; the inverse model transform takes it back to model space
        // because emitPoint() applies the transform again.
        emitPoint(m_transforms.back().inverse() * centre);
        m_traits = saved;
        m_dirty = true;
    }
    // false in every case here, so the block's contents are never walked for a dot or an
    // out-of-sight placement.
    return false;
}

OdDbStub* OdGiDisplayListRecorder::Impl::effectiveLayer(OdDbStub* layer)
{
    // No layer set: the frame's substitute, which is null at the top of a recording.
    if (!layer)
        return m_frames.empty() ? nullptr : m_frames.back().layerZeroSubstitute;
    // Layer "0" inside a block becomes the block reference's layer; at the top, where there is no
    // substitute, it stays itself.
    if (!m_frames.empty() && m_frames.back().layerZeroSubstitute && layerInfo(layer).isLayerZero)
        return m_frames.back().layerZeroSubstitute;
    return layer;
}

const LayerInfo& OdGiDisplayListRecorder::Impl::layerInfo(OdDbStub* layer)
{
    // Cached until the next recordOnce(); a layer is opened at most once per pass.
    auto found = m_layers.find(layer);
    if (found != m_layers.end())
        return found->second;
    LayerInfo info;
    OdDbObjectPtr object = OdDbObjectId(layer).openObject();
    if (const OdDbLayerTableRecord* record = dynamic_cast<const OdDbLayerTableRecord*>(object.get())) {
        info.off = record->isOff();
        info.frozen = record->isFrozen();
        info.isLayerZero = record->getName().toQString() == QLatin1String("0");
        info.color = record->color();
        // A layer cannot pass on ByLayer or ByBlock, so either becomes colour 7.
        if (info.color.isByLayer() || info.color.isByBlock())
            info.color = OdCmColor::fromIndex(7);
        info.linetype = record->linetypeObjectId();
        info.lineWeight = record->lineWeight();
    }
    // References into an unordered_map survive later insertions, so callers may keep the returned
    // reference while other layers are looked up.
    return m_layers.emplace(layer, info).first->second;
}

bool OdGiDisplayListRecorder::Impl::isByLayerLinetype(OdDbStub* linetype)
{
    return linetype && linetype == m_byLayerLinetype;
}

bool OdGiDisplayListRecorder::Impl::isByBlockLinetype(OdDbStub* linetype)
{
    return linetype && linetype == m_byBlockLinetype;
}

const Linetype* OdGiDisplayListRecorder::Impl::linetypeOf(OdDbStub* id)
{
    // No id means a continuous line.
    if (!id)
        return nullptr;
    auto found = m_linetypes.find(id);
    if (found == m_linetypes.end()) {
        Linetype linetype;
        OdDbObjectPtr object = OdDbObjectId(id).openObject();
        if (const OdDbLinetypeTableRecord* record = dynamic_cast<const OdDbLinetypeTableRecord*>(object.get())) {
            for (int i = 0; i < record->numDashes(); ++i) {
                const double dash = record->dashLengthAt(i);
                // Non-finite dash lengths are skipped, so they add nothing to the pattern length.
                if (std::isfinite(dash)) {
                    linetype.dashes.push_back(dash);
                    linetype.patternLength += std::fabs(dash);
                }
            }
        }
        // A pattern whose absolute lengths sum to 1e-12 or less, such as one made only of dots, is
        // drawn continuous.
        if (!(linetype.patternLength > 1e-12))
            linetype.dashes.clear();
        // Cached even when continuous, so later lookups in the pass do not open the record again.
        found = m_linetypes.emplace(id, std::move(linetype)).first;
    }
    return found->second.dashes.empty() ? nullptr : &found->second;
}

OdUInt32 OdGiDisplayListRecorder::Impl::argbOf(const OdCmColor& color) const
{
    // The palette depends on the background so that index 7 contrasts with it.
    const ODCOLORREF* palette = odcmAcadPalette(m_background);
    // Anything neither an index nor an RGB colour, such as ByLayer, ByBlock or none, falls back to
    // index 7.
    ODCOLORREF ref = palette[7];
    if (color.isByACI())
        ref = palette[color.colorIndex() & 0xFF];
    else if (color.isByColor())
        ref = ODRGB(color.red(), color.green(), color.blue());
    // Moves from the Windows byte order (red low) to ARGB with full alpha; e.g. ODRGB(255,0,0) =
    // 0x0000FF becomes 0xFFFF0000.
    return 0xFF000000u | (OdUInt32(ODGETRED(ref)) << 16) | (OdUInt32(ODGETGREEN(ref)) << 8) | ODGETBLUE(ref);
}

const Resolved& OdGiDisplayListRecorder::Impl::resolved()
{
    // Every primitive in a run of calls with unchanged traits shares the one resolution.
    if (!m_dirty)
        return m_resolved;
    Resolved r;
    // The frame of the drawable now drawing supplies the ByBlock values.
    const Frame& frame = m_frames.back();
    OdDbStub* layer = effectiveLayer(m_traits.layer);
    const LayerInfo* info = layer ? &layerInfo(layer) : nullptr;
    r.layer = layer;
    r.hidden = info && (info->off || info->frozen);

    OdCmColor color = m_traits.color;
    if (color.isByLayer())
        color = info ? info->color : OdCmColor::fromIndex(7);
    else if (color.isByBlock())
        color = frame.byBlockColor;
    r.argb = argbOf(color);
    // Transparency replaces only the alpha byte, and only when given as an alpha value.
    if (m_traits.transparency.isByAlpha())
        r.argb = (r.argb & 0x00FFFFFFu) | (OdUInt32(m_traits.transparency.alpha()) << 24);

    OdDbStub* linetype = m_traits.linetype;
    if (!linetype || isByLayerLinetype(linetype))
        linetype = info ? info->linetype : nullptr;
    else if (isByBlockLinetype(linetype))
        linetype = frame.byBlockLinetype;
    r.linetype = linetypeOf(linetype);
    const OdDbDatabase* db = database();
    // Entity scale times the drawing's LTSCALE; e.g. 0.5 × 2 gives 1, before curve() adds the
    // transform's scale.
    r.linetypeScale = m_traits.linetypeScale * (db ? db->getLTSCALE() : 1.0);
    // Zero, negative, NaN or infinite scales fall back to 1, so dash lengths stay positive and
    // finite.
    if (!(r.linetypeScale > 0) || !std::isfinite(r.linetypeScale))
        r.linetypeScale = 1.0;

    OdInt16 weight = m_traits.lineWeight;
    if (weight == OdDb::kLnWtByLayer)
        weight = info ? info->lineWeight : OdInt16(OdDb::kLnWtByLwDefault);
    else if (weight == OdDb::kLnWtByBlock)
        weight = frame.byBlockLineWeight;
    if (weight < 0)
        weight = kDefaultLineWeight;
    const bool showWeights = m_context && m_context->isLineWeightDisplayOn();
    // Weights appear only when the context shows lineweights and the drawable has not set
    // kDrawNoLineWeight; otherwise 0.
    r.lineWeight = (showWeights && !(m_traits.drawFlags & kDrawNoLineWeight)) ? weight : 0;
    m_resolved = r;
    m_dirty = false;
    return m_resolved;
}

// ---------------------------------------------------------------------------------
// Primitives

OdGiDisplayPrimitive& OdGiDisplayListRecorder::Impl::newPrimitive(OdGiDisplayPrimitive::Kind kind, const Resolved& r)
{
    OdGiDisplayPrimitive primitive;
    primitive.kind = kind;
    primitive.argb = r.argb;
    primitive.lineWeight = r.lineWeight;
    primitive.selectionMarker = m_traits.marker;
    primitive.path = m_frames.back().path;
    const Frame& frame = m_frames.back();
    // Highlighted when the frame is, or when the current marker is non-null and among the frame
    // entity's highlighted markers.
    primitive.highlighted = frame.highlighted
        || (frame.highlightedMarkers && m_traits.marker != kNullSubentIndex
            && std::find(frame.highlightedMarkers->begin(), frame.highlightedMarkers->end(), OdGsMarker(m_traits.marker))
                   != frame.highlightedMarkers->end());
    primitive.firstPoint = OdUInt32(m_list->points.size());
    m_list->primitives.push_back(primitive);
    // The reference points into primitives and lasts only until the next push_back; callers add
    // the points and call finishPrimitive() before starting another primitive.
    return m_list->primitives.back();
}

void OdGiDisplayListRecorder::Impl::finishPrimitive(OdGiDisplayPrimitive& primitive)
{
    // The count is everything appended to points since newPrimitive() recorded firstPoint.
    primitive.pointCount = OdUInt32(m_list->points.size()) - primitive.firstPoint;
    OdGeExtents3d extents;
    for (OdUInt32 i = 0; i < primitive.pointCount; ++i)
        extents.addPoint(m_list->points[primitive.firstPoint + i]);
    primitive.extents = extents;
    // Unbounded primitives widen the extents but not boundedExtents.
    primitive.unbounded = m_unbounded;
    m_list->extents.addExt(extents);
    if (!m_unbounded)
        m_list->boundedExtents.addExt(extents);
    m_drewSomething = true;
}

void OdGiDisplayListRecorder::Impl::emitPolyline(const OdGePoint3d* world, std::size_t n, bool closed, const Resolved& r)
{
    if (n == 0)
        return;
    // A single point becomes a point primitive, anything longer a polyline.
    OdGiDisplayPrimitive& primitive = newPrimitive(n == 1 ? OdGiDisplayPrimitive::kPoint : OdGiDisplayPrimitive::kPolyline, r);
    // Closing only means something with more than two points.
    primitive.closed = closed && n > 2;
    m_list->points.insert(m_list->points.end(), world, world + n);
    finishPrimitive(primitive);
}

void OdGiDisplayListRecorder::Impl::emitPoint(const OdGePoint3d& modelPoint)
{
    const Resolved& r = resolved();
    if (r.hidden)
        return;
    const OdGePoint3d world = m_transforms.back() * modelPoint;
    if (!finitePoint(world))
        return;
    emitPolyline(&world, 1, false, r);
}

void OdGiDisplayListRecorder::Impl::curve(const OdGePoint3d* modelPoints, OdInt32 n, bool closed)
{
    const Resolved& r = resolved();
    if (r.hidden || n <= 0)
        return;
    const OdGeMatrix3d& toWorld = m_transforms.back();
    // Kept between curves: a drawing of many small ones asks the heap for nothing.
    std::vector<OdGePoint3d>& world = m_curveScratch;
    world.clear();
    // One extra slot leaves room for the closing point a dashed closed curve appends.
    world.reserve(std::size_t(n) + 1);
    for (OdInt32 i = 0; i < n; ++i) {
        const OdGePoint3d p = toWorld * modelPoints[i];
        // Non-finite points are dropped and their neighbours joined, unlike area(), which drops
        // the whole figure.
        if (finitePoint(p))
            world.push_back(p);
    }
    if (world.empty())
        return;
    if (r.linetype && world.size() >= 2) {
        // For a closed dashed curve the first point is appended so the pattern also runs along the
        // closing segment; the dashed pieces themselves are emitted open.
        if (closed)
            world.push_back(world.front());
        // Dashes scale with the drawable's transform (a block reference's scale).
        const double transformScale = toWorld.getCsXAxis().length();
        dashedCurve(world, r, r.linetypeScale * (transformScale > 0 ? transformScale : 1.0));
        return;
    }
    emitPolyline(world.data(), world.size(), closed, r);
}

void OdGiDisplayListRecorder::Impl::dashedCurve(const std::vector<OdGePoint3d>& world, const Resolved& r, double scale)
{
    const Linetype& linetype = *r.linetype;
    double total = 0.0;
    for (std::size_t i = 1; i < world.size(); ++i)
        total += world[i - 1].distanceTo(world[i]);
    const double pattern = linetype.patternLength * scale;
    // A scaled pattern with no length, or more than 20000 repeats, draws the curve solid; e.g. a
    // 100-unit line with a 0.001-unit pattern is 100000 repeats.
    if (!(pattern > 0) || total / pattern > kMaxPatternRepeats) {
        emitPolyline(world.data(), world.size(), false, r);
        return;
    }
    const std::size_t count = linetype.dashes.size();
    std::size_t index = 0;
    double remaining = 0.0;
    // index is the current dash, remaining the length still to run in it, on whether it draws, and
    // piece its points so far.
    bool on = false;
    std::vector<OdGePoint3d> piece;
    // Starts dash `index` at a point; dots are drawn where they fall.
    const auto enter = [&](const OdGePoint3d& at) {
        // At most one pass over the pattern: consecutive dots each emit a point at the same place
        // and advance the index until a dash or gap starts.
        for (std::size_t guard = 0; guard < count; ++guard) {
            const double dash = linetype.dashes[index] * scale;
            if (dash == 0.0) {
                emitPolyline(&at, 1, false, r);
                index = (index + 1) % count;
                continue;
            }
            remaining = std::fabs(dash);
            on = dash > 0;
            piece.clear();
            if (on)
                piece.push_back(at);
            return;
        }
    };
    enter(world.front());
    for (std::size_t i = 1; i < world.size(); ++i) {
        const OdGePoint3d& p = world[i - 1];
        const OdGePoint3d& q = world[i];
        const double length = p.distanceTo(q);
        double position = 0.0;
        // While the rest of the segment is longer than what is left of the dash, the dash ends
        // inside it; e.g. a segment of 10 with dashes [3,-1] ends dashes at 3 and 7, gaps at 4 and
        // 8, and the dash begun at 8 carries 1 into the next segment.
        while (length - position > remaining) {
            position += remaining;
            const OdGePoint3d at = p + (q - p) * (position / length);
            if (on) {
                piece.push_back(at);
                emitPolyline(piece.data(), piece.size(), false, r);
            }
            index = (index + 1) % count;
            enter(at);
        }
        remaining -= length - position;
        if (on)
            piece.push_back(q);
    }
    // The last dash is emitted only if it has at least two points; a gap at the end emits nothing.
    if (on && piece.size() >= 2)
        emitPolyline(piece.data(), piece.size(), false, r);
}

void OdGiDisplayListRecorder::Impl::area(const OdGePoint3d* modelPoints, OdInt32 n, const OdUInt32* contours,
                                         OdUInt32 contourCount, OdGiDisplayPrimitive::Kind kind,
                                         const OdUInt32* argbOverride)
{
    const Resolved& r = resolved();
    // Fewer than three points cannot enclose an area and draw nothing.
    if (r.hidden || n < 3)
        return;
    const OdGeMatrix3d& toWorld = m_transforms.back();
    // A single non-finite vertex drops the whole area, whereas curve() only skips such points.
    for (OdInt32 i = 0; i < n; ++i)
        if (!finitePoint(toWorld * modelPoints[i]))
            return;
    OdGiDisplayPrimitive& primitive = newPrimitive(kind, r);
    // The override replaces the resolved colour whole, alpha included.
    if (argbOverride)
        primitive.argb = *argbOverride;
    primitive.closed = true;
    for (OdInt32 i = 0; i < n; ++i)
        m_list->points.push_back(toWorld * modelPoints[i]);
    // A contour list is kept only for several contours; a single contour is simply the whole point
    // range.
    if (contours && contourCount > 1) {
        primitive.firstContour = OdUInt32(m_list->contourSizes.size());
        primitive.contourCount = contourCount;
        m_list->contourSizes.insert(m_list->contourSizes.end(), contours, contours + contourCount);
    }
    finishPrimitive(primitive);
}

void OdGiDisplayListRecorder::Impl::eyeFigure(OdUInt32 n, const OdGePoint3d* vertices, bool closed)
{
    // Eye-space figures need a view to place them; without one nothing is drawn.
    if (!m_viewport || n == 0 || !vertices)
        return;
    // Eye coordinates go to model coordinates, so that the usual path applies.
    const OdGeMatrix3d eyeToModel = getWorldToModelTransform() * m_viewport->getEyeToWorldTransform();
    std::vector<OdGePoint3d> model(n);
    for (OdUInt32 i = 0; i < n; ++i)
        model[i] = eyeToModel * vertices[i];
    if (closed && n >= 3 && m_traits.fillType == kOdGiFillAlways)
        area(model.data(), OdInt32(n), nullptr, 0, OdGiDisplayPrimitive::kPolygon);
    else
        curve(model.data(), OdInt32(n), closed && n > 2);
}

void OdGiDisplayListRecorder::Impl::infiniteLine(const OdGePoint3d& base, const OdGePoint3d& through, bool bothWays)
{
    const OdGeVector3d direction = through - base;
    if (direction.isZeroLength())
        return;
    // Far enough to leave any view of the drawing; views clip what they paint.
    double reach = 1e6;
    if (const OdDbDatabase* db = database()) {
        const OdGeVector3d size = db->getEXTMAX() - db->getEXTMIN();
        // At least 1e6, or 100 times the drawing's extents diagonal when that is finite and under
        // 1e12; e.g. extents 50000 across give a reach of 5e6.
        if (std::isfinite(size.length()) && size.length() < 1e12)
            reach = std::max(reach, size.length() * 100.0);
    }
    const OdGeVector3d unit = direction.normal();
    const OdGePoint3d points[2] = {bothWays ? base - unit * reach : base, base + unit * reach};
    // Marks the segment unbounded so its far ends stay out of boundedExtents.
    m_unbounded = true;
    curve(points, 2, false);
    m_unbounded = false;
    // The line's own point still counts for the extents.
    const Resolved& r = resolved();
    // Only the base point enters boundedExtents, keeping zoom-to-extents near the drawing rather
    // than at the far ends.
    if (!r.hidden && m_list)
        m_list->boundedExtents.addPoint(m_transforms.back() * base);
}

bool OdGiDisplayListRecorder::Impl::circleThrough(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c,
                                                  OdGePoint3d& center, OdGeVector3d& normal) const
{
    const OdGeVector3d ab = b - a, ac = c - a;
    const OdGeVector3d n = ab.crossProduct(ac);
    const double n2 = n.dotProduct(n);
    // A near-zero cross product means the points are collinear or coincide.
    if (!(n2 > 1e-24))
        return false;
    // Circumcentre relative to a: ((n×ab)|ac|² + (ac×n)|ab|²) / (2|n|²); e.g. a=(0,0,0),
    // b=(2,0,0), c=(0,2,0) give n=(0,0,4), n2=16 and centre (1,1,0).
    const OdGeVector3d toCenter = (n.crossProduct(ab) * ac.dotProduct(ac) + ac.crossProduct(n) * ab.dotProduct(ab)) / (2.0 * n2);
    center = a + toCenter;
    normal = n.normal();
    return true;
}

int OdGiDisplayListRecorder::Impl::segmentsFor(double radius, double sweep) const
{
    // Sweep as a fraction of a full turn; e.g. π is 0.5 turn, 36 segments at the default.
    const double turns = std::fabs(sweep) / (2 * kPi);
    double perTurn = kDefaultCircleSegments;
    if (m_deviation > 0) {
        // The deviation is in world units, so the radius is scaled by the transform's x axis.
        const double worldRadius = radius * m_transforms.back().getCsXAxis().length();
        if (worldRadius > m_deviation) {
            // Each step is the angle whose chord stays within the deviation of the arc; e.g. world
            // radius 10 and deviation 0.1 give about 0.283 rad, 22.2 per turn, so a full circle
            // takes 23 segments.
            const double step = 2.0 * std::acos(1.0 - m_deviation / worldRadius);
            perTurn = step > 0 ? 2 * kPi / step : kMaxCurveSegments;
        } else {
            // A radius no larger than the deviation gets 8 segments per turn.
            perTurn = 8;
        }
    }
    const double segments = std::ceil(perTurn * turns);
    // Clamped to 2..4096 whatever the sweep or deviation.
    return int(std::clamp(segments, 2.0, double(kMaxCurveSegments)));
}

void OdGiDisplayListRecorder::Impl::arcPoints(const OdGePoint3d& center, const OdGeVector3d& normalIn,
                                              const OdGeVector3d& startIn, double sweep, bool closed,
                                              OdGiArcType arcType)
{
    if (!std::isfinite(sweep) || sweep == 0.0)
        return;
    const OdGeVector3d normal = normalIn.isZeroLength() ? OdGeVector3d(0, 0, 1) : normalIn.normal();
    // The start vector in the plane of the normal.
    const OdGeVector3d start = startIn - normal * normal.dotProduct(startIn);
    const double radius = start.length();
    if (!(radius > 0) || !std::isfinite(radius))
        return;
    // side is perpendicular to start with the same length, so start·cos t + side·sin t traces the
    // circle counter-clockwise about the normal for a positive sweep.
    const OdGeVector3d side = normal.crossProduct(start);
    // Sweeps of a full turn or more are clamped to one turn, keeping their direction, and drawn
    // closed.
    if (std::fabs(sweep) >= 2 * kPi) {
        sweep = sweep > 0 ? 2 * kPi : -2 * kPi;
        closed = true;
    }
    const int segments = segmentsFor(radius, sweep);
    std::vector<OdGePoint3d>& points = m_arcScratch;
    points.clear();
    points.reserve(std::size_t(segments) + 2);
    // A closed figure leaves out the point at the full sweep, which would repeat the first; e.g.
    // 72 segments give 72 points for a circle and 73 for an open arc.
    const int last = closed ? segments - 1 : segments;
    for (int i = 0; i <= last; ++i) {
        const double t = sweep * i / segments;
        points.push_back(center + start * std::cos(t) + side * std::sin(t));
    }
    const bool filled = m_traits.fillType == kOdGiFillAlways;
    if (closed) {
        if (filled)
            area(points.data(), OdInt32(points.size()), nullptr, 0, OdGiDisplayPrimitive::kPolygon);
        else
            curve(points.data(), OdInt32(points.size()), true);
        return;
    }
    if (arcType == kOdGiArcSector)
        points.push_back(center);
    // Simple arcs are never filled; chords and sectors are filled when fill is on, otherwise drawn
    // as closed outlines.
    if (arcType == kOdGiArcSimple || !filled)
        curve(points.data(), OdInt32(points.size()), arcType != kOdGiArcSimple);
    else
        area(points.data(), OdInt32(points.size()), nullptr, 0, OdGiDisplayPrimitive::kPolygon);
}

void OdGiDisplayListRecorder::Impl::ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d* overrides, OdGiArcType arcType)
{
    const double start = arc.startParam(), end = arc.endParam();
    double sweep = end - start;
    if (!std::isfinite(sweep) || sweep == 0.0)
        return;
    // Within 1e-9 of a full turn counts as a full ellipse, which drops the repeated last point and
    // ignores end overrides.
    const bool full = std::fabs(sweep) >= 2 * kPi - 1e-9;
    // The major radius sets the segment count, so the flatter side gets more segments than it
    // needs.
    const int segments = segmentsFor(arc.majorRadius(), sweep);
    std::vector<OdGePoint3d> points;
    const int last = full ? segments - 1 : segments;
    for (int i = 0; i <= last; ++i)
        points.push_back(arc.evalPoint(start + sweep * i / segments));
    // The given end points replace the computed ones so the arc meets what it connects to exactly.
    if (overrides && !full) {
        points.front() = overrides[0];
        points.back() = overrides[1];
    }
    const bool filled = m_traits.fillType == kOdGiFillAlways;
    if (!full && arcType == kOdGiArcSector)
        points.push_back(arc.center());
    const bool closedFigure = full || arcType != kOdGiArcSimple;
    if (closedFigure && filled)
        area(points.data(), OdInt32(points.size()), nullptr, 0, OdGiDisplayPrimitive::kPolygon);
    else
        curve(points.data(), OdInt32(points.size()), closedFigure);
}

void OdGiDisplayListRecorder::Impl::nurbs(const OdGeNurbCurve3d& nurbsCurve)
{
    if (nurbsCurve.numControlPoints() < 2)
        return;
    OdGeInterval interval;
    // An interval that throws draws nothing rather than ending the drawable.
    try {
        nurbsCurve.getInterval(interval);
    } catch (const OdError&) {
        return;
    }
    const double lo = interval.lowerBound(), hi = interval.upperBound();
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo))
        return;
    // 16 samples per control point, between 32 and 4096, without using the deviation; e.g. 5
    // control points give 80 segments and 81 points.
    const int segments = std::clamp(nurbsCurve.numControlPoints() * 16, 32, kMaxCurveSegments);
    std::vector<OdGePoint3d> points;
    points.reserve(std::size_t(segments) + 1);
    try {
        // Any evaluation failure drops the whole curve rather than drawing part of it.
        for (int i = 0; i <= segments; ++i)
            points.push_back(nurbsCurve.evalPoint(lo + (hi - lo) * i / segments));
    } catch (const OdError&) {
        return;
    }
    curve(points.data(), OdInt32(points.size()), false);
}

void OdGiDisplayListRecorder::Impl::shell(OdInt32 numVertices, const OdGePoint3d* vertices, OdInt32 faceListSize,
                                          const OdInt32* faceList, const OdGiEdgeData* edgeData,
                                          const OdGiFaceData* faceData, const OdGiVertexData* vertexData)
{
    if (numVertices <= 0 || !vertices || faceListSize <= 0 || !faceList)
        return;
    // Faces with their holes; the loops in the order of the list.
    struct Face {
        std::vector<OdInt32> indices;
        std::vector<OdUInt32> contours;
    };
    std::vector<Face> faces;
    std::vector<std::vector<OdInt32>> loops;
    for (OdInt32 i = 0; i < faceListSize;) {
        // The list is a count followed by that many vertex indices; a negative count is a hole in
        // the face before it, e.g. [4,0,1,2,3,-3,4,5,6] is one face with contours 4 and 3.
        const OdInt32 count = faceList[i];
        const OdInt32 n = count < 0 ? -count : count;
        // A zero count or a loop running past the list ends parsing; loops read so far are still
        // drawn.
        if (n == 0 || i + 1 + n > faceListSize)
            break;
        std::vector<OdInt32> loop(faceList + i + 1, faceList + i + 1 + n);
        bool valid = true;
        // An index outside the vertices ends parsing the same way.
        for (OdInt32 index : loop)
            valid = valid && index >= 0 && index < numVertices;
        if (!valid)
            break;
        // A hole with no face before it starts a face of its own.
        if (count > 0 || faces.empty()) {
            faces.push_back({});
        }
        Face& face = faces.back();
        face.indices.insert(face.indices.end(), loop.begin(), loop.end());
        face.contours.push_back(OdUInt32(n));
        loops.push_back(std::move(loop));
        i += 1 + n;
    }

    const OdGsMarker savedMarker = m_traits.marker;
    // Faces: painted in shaded modes only.
    for (std::size_t f = 0; f < faces.size(); ++f) {
        // Face data is indexed by face in list order, holes not counted.
        if (faceData && faceData->visibility() && faceData->visibility()[f] == kOdGiInvisible)
            continue;
        if (faceData && faceData->selectionMarkers())
            m_traits.marker = faceData->selectionMarkers()[f];
        std::vector<OdGePoint3d> points;
        for (OdInt32 index : faces[f].indices)
            points.push_back(vertices[index]);
        // Colour order: the face's true colour, then its index colour, then the true colour of the
        // face's first vertex; with none, the resolved colour.
        OdUInt32 argb = 0;
        const OdUInt32* overrideColor = nullptr;
        if (faceData && faceData->trueColors()) {
            argb = argbOf(faceData->trueColors()[f]);
            overrideColor = &argb;
        } else if (faceData && faceData->colors()) {
            // The index is clamped to 1..255, so values such as 0 or 256 become 1 or 255.
            argb = argbOf(OdCmColor::fromIndex(OdInt16(std::clamp<int>(faceData->colors()[f], 1, 255))));
            overrideColor = &argb;
        } else if (vertexData && vertexData->trueColors()) {
            argb = argbOf(vertexData->trueColors()[faces[f].indices.front()]);
            overrideColor = &argb;
        }
        area(points.data(), OdInt32(points.size()), faces[f].contours.data(), OdUInt32(faces[f].contours.size()),
             OdGiDisplayPrimitive::kFace, overrideColor);
    }
    m_traits.marker = savedMarker;

    // Edges: each loop edge by edge, visible runs drawn as one polyline.
    std::size_t edge = 0;
    for (const std::vector<OdInt32>& loop : loops) {
        std::vector<OdGePoint3d> run;
        // A run shorter than two points is discarded, so isolated invisible edges leave no stray
        // points.
        const auto flush = [&]() {
            if (run.size() >= 2)
                curve(run.data(), OdInt32(run.size()), false);
            run.clear();
        };
        for (std::size_t k = 0; k < loop.size(); ++k, ++edge) {
            const bool visible = !edgeData || !edgeData->visibility() || edgeData->visibility()[edge] != kOdGiInvisible;
            if (!visible) {
                flush();
                continue;
            }
            // Edge k runs from vertex k to vertex k+1, the last back to the first, so consecutive
            // visible edges join into one polyline.
            if (run.empty())
                run.push_back(vertices[loop[k]]);
            run.push_back(vertices[loop[(k + 1) % loop.size()]]);
        }
        flush();
    }
}

void OdGiDisplayListRecorder::Impl::mesh(OdInt32 rows, OdInt32 columns, const OdGePoint3d* vertices,
                                         const OdGiEdgeData*, const OdGiFaceData* faceData,
                                         const OdGiVertexData* vertexData)
{
    // A mesh needs at least two rows and two columns to have a cell.
    if (rows < 2 || columns < 2 || !vertices)
        return;
    std::vector<OdInt32> faces;
    for (OdInt32 r = 0; r + 1 < rows; ++r)
        for (OdInt32 c = 0; c + 1 < columns; ++c) {
            // Each cell becomes the face k, k+1, k+columns+1, k+columns; e.g. with 3 columns, cell
            // (0,0) uses 0, 1, 4, 3.
            const OdInt32 k = r * columns + c;
            faces.insert(faces.end(), {4, k, k + 1, k + columns + 1, k + columns});
        }
    // The inner edges belong to two faces; drawing them twice costs little.
    shell(rows * columns, vertices, OdInt32(faces.size()), faces.data(), nullptr, faceData, vertexData);
}

void OdGiDisplayListRecorder::Impl::text(const OdGePoint3d& position, const OdGeVector3d& normalIn,
                                         const OdGeVector3d& directionIn, const OdString& message, OdInt32 length,
                                         bool raw, const OdGiTextStyle* styleIn)
{
    const Resolved& r = resolved();
    if (r.hidden)
        return;
    // A missing style means a default style, whose text size must still be positive to draw
    // anything.
    const OdGiTextStyle style = styleIn ? *styleIn : OdGiTextStyle();
    const double height = style.textSize();
    if (!(height > 0) || !std::isfinite(height))
        return;
    QString string = message.toQString();
    // A non-negative length shorter than the string truncates it; -1 keeps all.
    if (length >= 0 && length < string.size())
        string = string.left(length);
    const OdGeVector3d normal = normalIn.isZeroLength() ? OdGeVector3d(0, 0, 1) : normalIn.normal();
    // The direction is projected into the text plane; if nothing is left, the arbitrary axis is
    // used.
    OdGeVector3d direction = directionIn - normal * normal.dotProduct(directionIn);
    if (direction.isZeroLength())
        direction = perpendicular(normal);
    direction.normalize();
    const double width = style.xScale() > 0 ? style.xScale() : 1.0;
    // Axes scaled so one unit in the local system is the text height, the x axis stretched by the
    // width factor.
    OdGeVector3d xAxis = direction * (height * width);
    OdGeVector3d yAxis = normal.crossProduct(direction) * height;
    // The oblique angle is clamped to ±1.4 rad so tan stays finite.
    const double slant = std::tan(std::clamp(style.obliquingAngle(), -1.4, 1.4));
    if (style.isBackward())
        xAxis = -xAxis;
    if (style.isUpsideDown())
        yAxis = -yAxis;
    // Shears y along x; dividing by width cancels the width factor in xAxis, so the lean depends
    // only on height, e.g. oblique 0.2 rad moves the top about 0.203 heights sideways.
    yAxis += xAxis * (slant / width);
    OdGeMatrix3d local;
    local.setCoordSystem(position, xAxis, yAxis, normal * height);
    const OdGeMatrix3d placement = m_transforms.back() * local;

    const QString family = odgiFontFamily(style, m_context ? m_context->textFontFamily().toQString() : QString());
    std::vector<OdGiTextPiece> pieces;
    // Raw text is one piece with no decoding of formatting codes.
    if (raw)
        pieces.push_back({string, false, false, false});
    else
        pieces = odgiDecodeTextCodes(string, family);
    // Advances are summed in local units, where 1 is the text height, so each run starts where the
    // previous one ended.
    double x = 0.0;
    for (const OdGiTextPiece& piece : pieces) {
        if (piece.text.isEmpty())
            continue;
        OdGiTextRun run;
        run.text = piece.text;
        run.family = family;
        run.bold = style.isBold();
        run.italic = style.isItalic();
        run.underline = piece.underline || style.isUnderlined();
        run.overline = piece.overline || style.isOverlined();
        run.strikeOut = piece.strikeOut || style.isStriked();
        OdGeMatrix3d shift;
        shift.setToTranslation(OdGeVector3d(x, 0, 0));
        run.placement = placement * shift;
        run.advance = odgiTextAdvance(run.text, family, run.bold, run.italic);
        x += run.advance;
        // A run whose origin is not finite is skipped, but its advance still counts for the runs
        // after it.
        if (!finitePoint(run.placement * OdGePoint3d::kOrigin))
            continue;
        OdGiDisplayPrimitive& primitive = newPrimitive(OdGiDisplayPrimitive::kText, r);
        primitive.closed = true;
        // Index into texts of the run this primitive draws.
        primitive.text = OdInt32(m_list->texts.size());
        // The box for extents runs from 0.3 below the baseline to one text height above it, across
        // the run's advance.
        const double descent = 0.3;
        for (const OdGePoint3d& corner : {OdGePoint3d(0, -descent, 0), OdGePoint3d(run.advance, -descent, 0),
                                          OdGePoint3d(run.advance, 1.0, 0), OdGePoint3d(0, 1.0, 0)})
            m_list->points.push_back(run.placement * corner);
        m_list->texts.push_back(std::move(run));
        finishPrimitive(primitive);
    }
}

// ---------------------------------------------------------------------------------

OdGiDisplayListRecorder::OdGiDisplayListRecorder(OdGiContext* context) : m_impl(std::make_unique<Impl>(context)) {}

OdGiDisplayListRecorder::~OdGiDisplayListRecorder() = default;

void OdGiDisplayListRecorder::setBlockDetail(double pixelSize, const OdGeExtents3d& area)
{
    // Non-positive or non-finite sizes become 0, meaning no block detail, and the area is dropped
    // with them.
    m_impl->m_pixelSize = pixelSize > 0.0 && std::isfinite(pixelSize) ? pixelSize : 0.0;
    m_impl->m_detailArea = m_impl->m_pixelSize > 0.0 ? area : OdGeExtents3d();
}

void OdGiDisplayListRecorder::setViewport(const OdGiViewport* viewport)
{
    m_impl->m_viewport = viewport;
}

void OdGiDisplayListRecorder::setPaletteBackground(ODCOLORREF background)
{
    m_impl->m_background = background;
    // The palette depends on the background, so cached colours must be resolved again.
    m_impl->m_dirty = true;
}

void OdGiDisplayListRecorder::setCompacting(bool on)
{
    m_impl->m_compacting = on;
}

void OdGiDisplayListRecorder::setDeviation(double deviation)
{
    // Non-positive or non-finite deviations become 0, which selects the fixed segment count.
    m_impl->m_deviation = std::isfinite(deviation) && deviation > 0 ? deviation : 0.0;
}

bool OdGiDisplayListRecorder::record(const OdGiDrawable* drawable, OdGiDisplayList& list)
{
    return m_impl->record(drawable, list);
}

void OdGiDisplayListRecorder::setPlacementBudget(std::size_t placements)
{
    // Zero restores the default budget of 40000 placements.
    m_impl->m_placementBudget = placements > 0 ? placements : kPlacementBudget;
}

std::size_t OdGiDisplayListRecorder::failedDrawables() const
{
    // Counts drawables that threw, over every record() call made with this recorder.
    return m_impl->m_failures;
}
