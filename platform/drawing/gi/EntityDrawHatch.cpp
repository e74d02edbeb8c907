// How a hatch draws itself: its boundary loops as areas (solid fills) or its
// pattern lines, from the hatch's own definition lines, cut by the loops.

#include "HatchFill.h"
#include "OdDbDatabase.h"
#include "OdDbHatch.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiWorldDraw.h"

#include <algorithm>
#include <cmath>

namespace {

// Each full turn is split into this many chords, so every chord spans 5 degrees and a quarter arc
// gets 18.
constexpr double kTwoPi = 6.28318530717958647692;
constexpr int kArcSegmentsPerTurn = 72;

void appendArc(std::vector<OdGePoint2d>& out, const OdGePoint2d& center, double radius, double start, double sweep)
{
    // At least two chords are used, however small the sweep. A sweep of π/2 gives ceil(0.25 × 72)
    // = 18 steps and 19 points, both ends included. A negative sweep walks clockwise.
    const int steps = std::max(2, int(std::ceil(std::fabs(sweep) / kTwoPi * kArcSegmentsPerTurn)));
    for (int i = 0; i <= steps; ++i) {
        const double a = start + sweep * i / steps;
        out.emplace_back(center.x + radius * std::cos(a), center.y + radius * std::sin(a));
    }
}

// Sweep from start to end counter-clockwise, in (0, 2π].
double ccwSpan(double start, double end)
{
    // std::fmod keeps the sign of end − start, so a negative or zero remainder gets a full turn
    // added. For example, start 3π/2 and end π/2 give fmod(−π) = −π, then π. Equal angles give 2π,
    // a full circle.
    double span = std::fmod(end - start, kTwoPi);
    if (span <= 1e-12)
        span += kTwoPi;
    return span;
}

void appendBulgeSegment(std::vector<OdGePoint2d>& out, const OdGePoint2d& p, const OdGePoint2d& q, double bulge)
{
    const double chord = (q - p).length();
    // A zero bulge or a zero-length chord is a straight segment. Only q is appended, because p is
    // already the last point the caller holds.
    if (std::fabs(bulge) < 1e-12 || chord < 1e-12) {
        out.push_back(q);
        return;
    }
    // The bulge is the tangent of a quarter of the included angle, so bulge 1 gives a sweep of π
    // (a half circle), and a negative bulge sweeps clockwise.
    const double sweep = 4.0 * std::atan(bulge);
    const OdGeVector2d d = q - p;
    const OdGeVector2d left(-d.y / chord, d.x / chord);
    // This is the centre's distance from the chord midpoint along the chord's left normal. For
    // bulge 1 it is 0, so the centre is the midpoint. For 0 < bulge < 1 the centre lies to the
    // left.
    const double offset = chord * (1.0 - bulge * bulge) / (4.0 * bulge);
    const OdGePoint2d center = p + d * 0.5 + left * offset;
    const double radius = (p - center).length();
    // The arc starts at the angle of p, so p is emitted again. boundaryLoops later drops that
    // consecutive duplicate.
    appendArc(out, center, radius, std::atan2(p.y - center.y, p.x - center.x), sweep);
}

void appendEdge(std::vector<OdGePoint2d>& out, const OdDbHatch::Edge& edge)
{
    switch (edge.type) {
    case OdDbHatch::kLine:
        // Both ends are pushed. An end shared with the next edge's start collapses in the later
        // dedupe.
        out.push_back(edge.start);
        out.push_back(edge.end);
        return;
    // The code uses edge.start as the arc centre and edge.radius as its radius.
    case OdDbHatch::kCirArc: {
        const double span = ccwSpan(edge.startAngle, edge.endAngle);
        // Clockwise arcs are filed with their angles mirrored.
        if (edge.counterClockwise)
            appendArc(out, edge.start, edge.radius, edge.startAngle, span);
        else
            appendArc(out, edge.start, edge.radius, -edge.startAngle, -span);
        return;
    }
    case OdDbHatch::kEllArc: {
        // The code reads edge.end as the major axis vector and edge.radius as the minor-to-major
        // ratio. The minor axis is the major axis turned a quarter turn left and scaled, so major
        // (4, 0) with ratio 0.5 gives minor (0, 2).
        const OdGeVector2d major = edge.end - OdGePoint2d::kOrigin;
        const OdGeVector2d minor(-major.y * edge.radius, major.x * edge.radius);
        const double span = ccwSpan(edge.startAngle, edge.endAngle);
        const double start = edge.counterClockwise ? edge.startAngle : -edge.startAngle;
        const double sweep = edge.counterClockwise ? span : -span;
        // This is the same chord count as appendArc, but t is the ellipse parameter rather than a
        // plane angle.
        const int steps = std::max(2, int(std::ceil(std::fabs(sweep) / kTwoPi * kArcSegmentsPerTurn)));
        for (int i = 0; i <= steps; ++i) {
            const double t = start + sweep * i / steps;
            out.push_back(edge.start + major * std::cos(t) + minor * std::sin(t));
        }
        return;
    }
    case OdDbHatch::kSpline: {
        // A curve is only attempted with at least two control points. With fewer, or when
        // construction throws, the points are copied as they are.
        if (edge.controlPoints.size() >= 2) {
            OdGePoint3dArray control;
            for (const OdGePoint2d& p : edge.controlPoints)
                control.append(OdGePoint3d(p.x, p.y, 0.0));
            try {
                const OdGeNurbCurve3d curve(edge.degree, edge.knots, control,
                                            edge.rational ? edge.weights : OdGeDoubleArray());
                OdGePoint3dArray samples;
                // Eight samples are taken per control point, clamped to [16, 2048]. Three control
                // points give 24 samples, and two give 16.
                curve.getSamplePoints(int(std::clamp<unsigned>(control.size() * 8, 16, 2048)), samples);
                for (const OdGePoint3d& p : samples)
                    out.emplace_back(p.x, p.y);
                return;
            } catch (const OdError&) {
                // Fall back to the fit points or the control polygon.
            }
        }
        // Fit points are preferred when there are at least two. Otherwise the control points are
        // used, even if fewer than two.
        const OdGePoint2dArray& points = edge.fitPoints.size() >= 2 ? edge.fitPoints : edge.controlPoints;
        for (const OdGePoint2d& p : points)
            out.push_back(p);
        return;
    }
    }
}

std::vector<std::vector<OdGePoint2d>> boundaryLoops(const OdDbHatch* hatch)
{
    std::vector<std::vector<OdGePoint2d>> loops;
    // Under the ignore style, inner loops are skipped, keeping only loops flagged external or
    // outermost. A hatch with a single loop keeps it whatever its flags.
    const bool outerOnly = hatch->hatchStyle() == OdDbHatch::kIgnore;
    for (int i = 0; i < hatch->numLoops(); ++i) {
        const OdInt32 type = hatch->loopTypeAt(i);
        if (outerOnly && !(type & (OdDbHatch::kExternal | OdDbHatch::kOutermost)) && hatch->numLoops() > 1)
            continue;
        std::vector<OdGePoint2d> points;
        if (type & OdDbHatch::kPolyline) {
            OdInt32 loopType = 0;
            OdGePoint2dArray vertices;
            OdGeDoubleArray bulges;
            hatch->getLoopAt(i, loopType, vertices, bulges);
            if (vertices.isEmpty())
                continue;
            // Vertex 0 is pushed first. Each segment then appends its end, and the last one wraps
            // back to vertex 0 through the modulo. That closing copy is removed at the
            // trailing-point check below. Missing bulges count as straight.
            points.push_back(vertices[0]);
            for (unsigned k = 0; k < vertices.size(); ++k) {
                const double bulge = k < bulges.size() ? bulges[k] : 0.0;
                appendBulgeSegment(points, vertices[k], vertices[(k + 1) % vertices.size()], bulge);
            }
        } else {
            OdInt32 loopType = 0;
            OdDbHatch::EdgeArray edges;
            hatch->getLoopAt(i, loopType, edges);
            for (const OdDbHatch::Edge& edge : edges)
                appendEdge(points, edge);
        }
        // Consecutive duplicates add nothing to an area.
        points.erase(std::unique(points.begin(), points.end(),
                                 [](const OdGePoint2d& a, const OdGePoint2d& b) { return (a - b).length() < 1e-12; }),
                     points.end());
        // Trailing points that coincide with the first are dropped, so each loop is stored open
        // and closes implicitly.
        while (points.size() > 1 && (points.front() - points.back()).length() < 1e-12)
            points.pop_back();
        // Fewer than three distinct points enclose no area, so such a loop is discarded.
        if (points.size() >= 3)
            loops.push_back(std::move(points));
    }
    return loops;
}

} // namespace

bool OdDbHatch::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    const std::vector<std::vector<OdGePoint2d>> loops = boundaryLoops(this);
    // This returns before the transform is pushed. Every return after the push must pop it.
    if (loops.empty())
        return true;
    // A zero normal falls back to +Z. Loop coordinates are 2D in the hatch plane, with the
    // elevation as their z.
    const OdGeVector3d n = normal().isZeroLength() ? OdGeVector3d(0, 0, 1) : normal();
    wd->geometry().pushModelTransform(OdGeMatrix3d::planeToWorld(n));
    const double z = elevation();
    OdGiSubEntityTraits& traits = wd->subEntityTraits();

    if (isSolidFill()) {
        std::vector<OdGePoint3d> points;
        std::vector<OdUInt32> contours;
        // All loops go into one poly-polygon. Each loop adds its point count to contours, so the
        // counts always sum to the size of points.
        for (const std::vector<OdGePoint2d>& loop : loops) {
            for (const OdGePoint2d& p : loop)
                points.emplace_back(p.x, p.y, z);
            contours.push_back(OdUInt32(loop.size()));
        }
        traits.setFillType(kOdGiFillAlways);
        wd->geometry().polyPolygon(OdUInt32(contours.size()), contours.data(), points.data());
        // The fill type is reset so that later geometry on these traits is not filled.
        traits.setFillType(kOdGiFillNever);
        wd->geometry().popModelTransform();
        return true;
    }

    // Pattern lines are continuous whatever the hatch's linetype.
    if (const OdDbDatabase* db = database())
        traits.setLineType(db->getLinetypeContinuousId());
    for (const HatchSegment& segment : hatchPatternSegments(loops, patternDefinitions())) {
        const OdGePoint3d line[2] = {OdGePoint3d(segment.from.x, segment.from.y, z),
                                     OdGePoint3d(segment.to.x, segment.to.y, z)};
        // Segments flagged as dots are drawn as points, not as zero-length lines.
        if (segment.isDot)
            wd->geometry().point(line[0]);
        else
            wd->geometry().polyline(2, line, nullptr, -1);
    }
    wd->geometry().popModelTransform();
    return true;
}
