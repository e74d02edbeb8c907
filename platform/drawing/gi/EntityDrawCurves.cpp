// How lines, curves, polylines, meshes and filled figures draw themselves.

#include "CurveFit.h"
#include "OdDb2dPolyline.h"
#include "OdDb3dPolyline.h"
#include "OdDbDatabase.h"
#include "OdDbArc.h"
#include "OdDbCircle.h"
#include "OdDbEllipse.h"
#include "OdDbFace.h"
#include "OdDbLine.h"
#include "OdDbObjectIterator.h"
#include "OdDbPoint.h"
#include "OdDbPolyFaceMesh.h"
#include "OdDbPolygonMesh.h"
#include "OdDbPolyline.h"
#include "OdDbQuadrilateral.h"
#include "OdDbRay.h"
#include "OdDbSpline.h"
#include "OdDbXline.h"
#include "OdGeEllipArc3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiWorldDraw.h"

#include <cmath>
#include <vector>

namespace {

// One full turn in radians: arc sweeps are brought into (0, 2π] with it, and wide arcs are split
// into 72 steps per full turn of it.
constexpr double kTwoPi = 6.28318530717958647692;

// A planar vertex with the bulge and widths of the segment that starts at it.
struct PlanarVertex {
    OdGePoint2d point;
    // The bulge of the segment to the next vertex: its sweep is 4·atan(bulge), so 0 is straight, 1
    // a counter-clockwise half circle and -1 a clockwise one.
    double bulge = 0.0;
    // Full widths at the segment's two ends, interpolated linearly along it; both 0 (or negative)
    // draw a thin line or arc.
    double startWidth = 0.0;
    double endWidth = 0.0;
};

// Draws the segments of a planar polyline in its plane coordinates; segment i
// (vertex i to i + 1, the closing one last) carries the selection marker i + 1.
// Segments with a width are filled bands.
void drawPlanarSegments(OdGiWorldDraw* wd, const std::vector<PlanarVertex>& vertices, bool closed, double elevation)
{
    OdGiWorldGeometry& geometry = wd->geometry();
    OdGiSubEntityTraits& traits = wd->subEntityTraits();
    const std::size_t count = vertices.size();
    if (count == 0)
        return;
    // A lone vertex has no segment, so it shows as a point at the elevation.
    if (count == 1) {
        geometry.point(OdGePoint3d(vertices[0].point.x, vertices[0].point.y, elevation));
        return;
    }
    // An open polyline of n vertices has n - 1 segments; a closed one has n, the last wrapping
    // back to vertex 0 through the modulo below.
    const std::size_t segments = closed ? count : count - 1;
    // Each wide band forces the fill on and then restores this value, so whatever fill the caller
    // set still holds for the thin segments.
    const OdGiFillType savedFill = traits.fillType();
    for (std::size_t i = 0; i < segments; ++i) {
        const PlanarVertex& a = vertices[i];
        const PlanarVertex& b = vertices[(i + 1) % count];
        // Markers start at 1 (segment 0 gets 1), so a pick on a segment tells which one it was.
        traits.setSelectionMarker(OdGsMarker(i + 1));
        const OdGePoint3d p(a.point.x, a.point.y, elevation);
        const OdGePoint3d q(b.point.x, b.point.y, elevation);
        const double chord = p.distanceTo(q);
        const bool wide = a.startWidth > 0 || a.endWidth > 0;
        // Coincident ends are drawn straight even with a bulge: the arc centre below divides by
        // the chord and would be undefined for a zero chord.
        if (std::fabs(a.bulge) < 1e-12 || chord < 1e-12) {
            if (!wide) {
                const OdGePoint3d line[2] = {p, q};
                geometry.polyline(2, line, nullptr, -1);
                continue;
            }
            // For a zero-length wide segment any direction keeps the band's corners defined; x is
            // used.
            const OdGeVector3d along = chord > 0 ? (q - p) / chord : OdGeVector3d(1, 0, 0);
            const OdGeVector3d left(-along.y, along.x, 0);
            // Corners run start-left, end-left, end-right, start-right, half the width to each
            // side; e.g. widths 2 and 0 give a triangle tapering to q.
            const OdGePoint3d band[4] = {p + left * (a.startWidth / 2), q + left * (a.endWidth / 2),
                                         q - left * (a.endWidth / 2), p - left * (a.startWidth / 2)};
            traits.setFillType(kOdGiFillAlways);
            geometry.polygon(4, band);
            traits.setFillType(savedFill);
            continue;
        }
        // The arc of the bulge: its sweep is four times the bulge's arc tangent.
        const double sweep = 4.0 * std::atan(a.bulge);
        const OdGeVector3d d = q - p;
        const OdGeVector3d left(-d.y / chord, d.x / chord, 0);
        // The centre's distance from the chord's midpoint along its left normal; e.g. bulge 1,
        // chord 2: offset 0, the centre is the midpoint, radius 1, sweep π. A negative bulge flips
        // both the offset and the sweep.
        const double offset = chord * (1.0 - a.bulge * a.bulge) / (4.0 * a.bulge);
        const OdGePoint3d center = p + d * 0.5 + left * offset;
        const double radius = center.distanceTo(p);
        const OdGeVector3d start = p - center;
        if (!wide) {
            // Drawn in plane coordinates about +z: the caller has pushed the polyline's plane
            // transform.
            geometry.circularArc(center, radius, OdGeVector3d(0, 0, 1), start, sweep, kOdGiArcSimple);
            continue;
        }
        // 72 steps per full turn, never fewer than 4; e.g. a half circle (sweep π) gets 36.
        const int steps = std::max(4, int(std::ceil(std::fabs(sweep) / kTwoPi * 72)));
        const double a0 = std::atan2(start.y, start.x);
        std::vector<OdGePoint3d> outer, inner;
        for (int k = 0; k <= steps; ++k) {
            const double t = double(k) / steps;
            const double angle = a0 + sweep * t;
            // The half width at this step, interpolated from the start width to the end width.
            const double half = (a.startWidth + (a.endWidth - a.startWidth) * t) / 2;
            const OdGeVector3d radial(std::cos(angle), std::sin(angle), 0);
            outer.push_back(center + radial * (radius + half));
            // The inner radius stops at 0, so a band wider than the arc's diameter does not fold
            // through the centre.
            inner.push_back(center + radial * std::max(0.0, radius - half));
        }
        // Outer edge forwards then inner edge backwards makes one outline around the band.
        outer.insert(outer.end(), inner.rbegin(), inner.rend());
        traits.setFillType(kOdGiFillAlways);
        geometry.polygon(OdInt32(outer.size()), outer.data());
        traits.setFillType(savedFill);
    }
    // Cleared so that later geometry of the same entity is not taken for the last segment.
    traits.setSelectionMarker(kNullSubentIndex);
}

// Polylines with thickness stand as walls along their normal: the outline again at
// the top and a vertical line at every vertex.
void drawThickness(OdGiWorldDraw* wd, const std::vector<OdGePoint3d>& corners, bool closed, const OdGeVector3d& lift)
{
    // Nothing to raise, or no height to raise it by.
    if (corners.empty() || lift.isZeroLength())
        return;
    std::vector<OdGePoint3d> top;
    for (const OdGePoint3d& p : corners) {
        top.push_back(p + lift);
        const OdGePoint3d side[2] = {p, p + lift};
        // The caller draws the base outline; only the vertical edge and, below, the top outline
        // are added here.
        wd->geometry().polyline(2, side, nullptr, -1);
    }
    // The top outline is closed by repeating its first corner.
    if (closed)
        top.push_back(top.front());
    wd->geometry().polyline(OdInt32(top.size()), top.data(), nullptr, -1);
}

OdGeMatrix3d planeTransform(const OdGeVector3d& normal)
{
    // A zero normal falls back to +z, so planeToWorld always gets a usable direction.
    return OdGeMatrix3d::planeToWorld(normal.isZeroLength() ? OdGeVector3d(0, 0, 1) : normal);
}

} // namespace

bool OdDbLine::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    const OdGePoint3d points[2] = {startPoint(), endPoint()};
    wd->geometry().polyline(2, points, nullptr, -1);
    if (thickness() != 0.0)
        drawThickness(wd, {points[0], points[1]}, false, normal() * thickness());
    return true;
}

namespace {

// The size of point figures: PDSIZE when positive, else a share of the drawing's
// height (negative: that percentage; zero: five per cent).
double pointFigureSize(const OdDbDatabase* db)
{
    const double size = db->getPDSIZE();
    if (size > 0 && std::isfinite(size))
        return size;
    // The drawing's height, from its saved extents, is the base for relative point sizes; without
    // a positive finite one 20 is used.
    const double height = db->getEXTMAX().y - db->getEXTMIN().y;
    const double base = std::isfinite(height) && height > 0 ? height : 20.0;
    // A negative PDSIZE is a percentage: with a height of 200, PDSIZE -10 gives 20; PDSIZE 0 (or
    // not a number) gives 5%, e.g. 1 for the fallback height 20.
    return base * (size < 0 && std::isfinite(size) ? -size / 100.0 : 0.05);
}

} // namespace

bool OdDbPoint::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    // A point made only to be drawn (as custom entities draw theirs) takes the point
    // style of the drawing it is drawn in.
    const OdDbDatabase* db = database();
    // A point outside any database borrows the drawing context's database for its point style.
    if (!db && wd->context())
        db = wd->context()->database();
    const int mode = db ? db->getPDMODE() : 0;
    // The low three bits choose the figure; bits 32 and 64 add a circle and a square around it.
    const int figure = mode & 7;
    // Mode 0, or no database to read a style from, draws a plain point.
    if (mode == 0 || !db) {
        wd->geometry().point(position());
        return true;
    }
    // The figure in the point's plane, turned by its rotation, half its size out.
    const double h = pointFigureSize(db) / 2;
    OdGeMatrix3d rotate;
    rotate.setToRotation(ecsRotation(), OdGeVector3d::kZAxis);
    OdGeMatrix3d move;
    move.setToTranslation(position() - OdGePoint3d::kOrigin);
    OdGeMatrix3d frame = planeTransform(normal());
    frame.setTranslation(OdGeVector3d::kIdentity);
    // The figure is built around the origin, turned in its plane by the rotation, then oriented by
    // the normal and moved to the position.
    wd->geometry().pushModelTransform(move * frame * rotate);
    OdGiWorldGeometry& g = wd->geometry();
    const auto line = [&](double x0, double y0, double x1, double y1) {
        const OdGePoint3d points[2] = {{x0, y0, 0}, {x1, y1, 0}};
        g.polyline(2, points, nullptr, -1);
    };
    switch (figure) {
    case 0: g.point(OdGePoint3d::kOrigin); break;
    case 2: line(-h, 0, h, 0); line(0, -h, 0, h); break;
    case 3: line(-h, -h, h, h); line(-h, h, h, -h); break;
    // Figure 4 is a tick from the centre up by half the size.
    case 4: line(0, 0, 0, h); break;
    default: break; // 1: nothing
    }
    if (mode & 32)
        g.circle(OdGePoint3d::kOrigin, h, OdGeVector3d::kZAxis);
    // Bits 32 and 64 may both be set: the circle and the square are then drawn together.
    if (mode & 64) {
        const OdGePoint3d square[4] = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
        g.polygon(4, square);
    }
    // Matches the push above; every path after it reaches this pop.
    g.popModelTransform();
    return true;
}

bool OdDbCircle::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    wd->geometry().circle(center(), radius(), normal());
    if (thickness() != 0.0) {
        // Thickness repeats the circle lifted along the unit normal; no walls join the two.
        wd->geometry().circle(center() + normal().normal() * thickness(), radius(), normal());
    }
    return true;
}

bool OdDbArc::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    const OdGeMatrix3d plane = planeTransform(normal());
    const OdGeVector3d start = plane * OdGeVector3d(std::cos(startAngle()), std::sin(startAngle()), 0.0);
    // The sweep is brought into (0, 2π]; e.g. start 350°, end 10°: fmod gives -340°, plus a full
    // turn 20°. Equal angles draw a full circle.
    double sweep = std::fmod(endAngle() - startAngle(), kTwoPi);
    if (sweep <= 0)
        sweep += kTwoPi;
    wd->geometry().circularArc(center(), radius(), plane.getCsZAxis(), start * radius(), sweep, kOdGiArcSimple);
    return true;
}

bool OdDbEllipse::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    const OdGeVector3d major = majorAxis();
    // A zero major axis gives the ellipse no direction or size, so nothing is drawn.
    if (major.isZeroLength())
        return true;
    double start = startParam(), end = endParam();
    // An end parameter at or before the start wraps by a full turn; equal parameters draw the
    // whole ellipse.
    if (end <= start)
        end += kTwoPi;
    // The minor direction is perpendicular to both the normal and the major axis; its radius is
    // the major length times the ratio.
    const OdGeVector3d minor = normal().crossProduct(major).normal();
    const OdGeEllipArc3d arc(center(), major.normal(), minor, major.length(), major.length() * radiusRatio(), start, end);
    wd->geometry().ellipArc(arc, nullptr, kOdGiArcSimple);
    return true;
}

bool OdDbSpline::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    int degree = 0;
    bool rational = false, closed = false, periodic = false;
    OdGePoint3dArray controlPoints;
    OdGeDoubleArray knots, weights;
    double controlTol = 0, knotTol = 0;
    getNurbsData(degree, rational, closed, periodic, controlPoints, knots, weights, controlTol, knotTol);
    if (controlPoints.size() >= 2 && validNurbs()) {
        try {
            // Weights are passed only for a rational curve; an empty array makes it non-rational.
            const OdGeNurbCurve3d curve(degree, knots, controlPoints, rational ? weights : OdGeDoubleArray());
            wd->geometry().nurbs(curve);
            return true;
        } catch (const OdError&) {
            // Data that makes no curve: the fit points below, else nothing.
        }
    }
    std::vector<OdGePoint3d> fit;
    for (int i = 0; i < numFitPoints(); ++i) {
        OdGePoint3d p;
        if (getFitPointAt(i, p) == eOk)
            fit.push_back(p);
    }
    // Without usable control data the curve is fitted through the fit points; fewer than two draw
    // nothing.
    const std::vector<OdGePoint3d> curve = odgiCurveThrough(fit);
    if (curve.size() >= 2)
        wd->geometry().polyline(OdInt32(curve.size()), curve.data(), nullptr, -1);
    return true;
}

bool OdDbRay::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    // The second point only gives the direction: the ray runs from the base point without end.
    wd->geometry().ray(basePoint(), basePoint() + unitDir());
    return true;
}

bool OdDbXline::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    wd->geometry().xline(basePoint(), basePoint() + unitDir());
    return true;
}

bool OdDbPolyline::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    std::vector<PlanarVertex> vertices;
    const double constant = getConstantWidth();
    for (unsigned int i = 0; i < numVerts(); ++i) {
        PlanarVertex v;
        getPointAt(i, v.point);
        v.bulge = getBulgeAt(i);
        getWidthsAt(i, v.startWidth, v.endWidth);
        // The constant width applies only to vertices that have no width of their own.
        if (constant > 0 && v.startWidth == 0 && v.endWidth == 0)
            v.startWidth = v.endWidth = constant;
        vertices.push_back(v);
    }
    const OdGeMatrix3d plane = planeTransform(normal());
    // The vertices are in the polyline's plane coordinates, with z the elevation; thickness rises
    // along local z, i.e. along the normal.
    wd->geometry().pushModelTransform(plane);
    drawPlanarSegments(wd, vertices, isClosed(), elevation());
    if (thickness() != 0.0) {
        std::vector<OdGePoint3d> corners;
        for (const PlanarVertex& v : vertices)
            corners.emplace_back(v.point.x, v.point.y, elevation());
        drawThickness(wd, corners, isClosed(), OdGeVector3d(0, 0, thickness()));
    }
    wd->geometry().popModelTransform();
    return true;
}

bool OdDb2dPolyline::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    std::vector<PlanarVertex> vertices;
    for (const OdDb2dVertexPtr& vertex : openVertices(OdDb::kForRead)) {
        // Spline frames are not drawn: the fitted vertices carry the curve.
        if (vertex->vertexType() == OdDb::k2dSplineCtlVertex)
            continue;
        PlanarVertex v;
        const OdGePoint3d p = vertex->position();
        v.point.set(p.x, p.y);
        v.bulge = vertex->bulge();
        v.startWidth = vertex->startWidth();
        v.endWidth = vertex->endWidth();
        // Vertices without widths of their own take the polyline's.
        if (v.startWidth == 0 && v.endWidth == 0) {
            v.startWidth = defaultStartWidth();
            v.endWidth = defaultEndWidth();
        }
        vertices.push_back(v);
    }
    const OdGeMatrix3d plane = planeTransform(normal());
    wd->geometry().pushModelTransform(plane);
    drawPlanarSegments(wd, vertices, isClosed(), elevation());
    if (thickness() != 0.0) {
        std::vector<OdGePoint3d> corners;
        for (const PlanarVertex& v : vertices)
            corners.emplace_back(v.point.x, v.point.y, elevation());
        drawThickness(wd, corners, isClosed(), OdGeVector3d(0, 0, thickness()));
    }
    wd->geometry().popModelTransform();
    return true;
}

bool OdDb3dPolyline::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    std::vector<OdGePoint3d> points;
    for (OdDbObjectIteratorPtr it = vertexIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        const OdDb3dPolylineVertex* vertex = dynamic_cast<const OdDb3dPolylineVertex*>(entity.get());
        // Control vertices of a spline-fit 3D polyline are skipped, as for the 2D kind.
        if (!vertex || vertex->vertexType() == OdDb::k3dControlVertex)
            continue;
        points.push_back(vertex->position());
    }
    if (points.size() == 1) {
        wd->geometry().point(points.front());
        return true;
    }
    // A closing segment is added only for three or more points, so a two-point polyline is not
    // drawn back on itself.
    if (isClosed() && points.size() > 2)
        points.push_back(points.front());
    if (points.size() >= 2)
        wd->geometry().polyline(OdInt32(points.size()), points.data(), nullptr, 0);
    return true;
}

bool OdDbPolyFaceMesh::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    std::vector<OdGePoint3d> points;
    std::vector<OdInt32> faces;
    std::vector<OdUInt8> edgeVisibility;
    for (OdDbObjectIteratorPtr it = vertexIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        if (const OdDbPolyFaceMeshVertex* vertex = dynamic_cast<const OdDbPolyFaceMeshVertex*>(entity.get())) {
            points.push_back(vertex->position());
        } else if (const OdDbFaceRecord* face = dynamic_cast<const OdDbFaceRecord*>(entity.get())) {
            std::vector<OdInt32> indices;
            std::vector<OdUInt8> visible;
            // At most four vertex indices per face; an index of 0 ends the face early.
            for (OdUInt16 k = 0; k < 4; ++k) {
                const OdInt16 index = face->getVertexAt(k);
                if (index == 0)
                    break;
                // Indices are 1-based and their sign is dropped; the edge's visibility comes from
                // isEdgeVisibleAt instead.
                indices.push_back(std::abs(index) - 1);
                visible.push_back(face->isEdgeVisibleAt(k) ? kOdGiVisible : kOdGiInvisible);
            }
            if (indices.size() < 2)
                continue;
            // Shell face lists hold each face's count followed by its indices; e.g. a face on
            // vertices 1, 2, 3 adds {3, 0, 1, 2}.
            faces.push_back(OdInt32(indices.size()));
            faces.insert(faces.end(), indices.begin(), indices.end());
            // One visibility per edge, in the order of the faces' indices, as the shell's edge
            // data reads it.
            edgeVisibility.insert(edgeVisibility.end(), visible.begin(), visible.end());
        }
    }
    // Every index is checked before anything is drawn: one that is out of range stops the whole
    // mesh from drawing.
    for (std::size_t i = 0; i < faces.size();) {
        const OdInt32 n = faces[i];
        for (OdInt32 k = 1; k <= n; ++k)
            if (faces[i + std::size_t(k)] >= OdInt32(points.size()))
                return true; // a face naming a vertex that is not there: nothing sensible to draw
        i += std::size_t(n) + 1;
    }
    if (points.empty() || faces.empty())
        return true;
    OdGiEdgeData edges;
    edges.setVisibility(edgeVisibility.data());
    wd->geometry().shell(OdInt32(points.size()), points.data(), OdInt32(faces.size()), faces.data(), &edges);
    return true;
}

bool OdDbPolygonMesh::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    std::vector<OdGePoint3d> points;
    for (OdDbObjectIteratorPtr it = vertexIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        if (const OdDbPolygonMeshVertex* vertex = dynamic_cast<const OdDbPolygonMeshVertex*>(entity.get()))
            points.push_back(vertex->position());
    }
    const int m = mSize(), n = nSize();
    // Fewer vertices than m × n draw nothing, so the row and column indexing below never reads
    // past the end.
    if (m < 1 || n < 1 || points.size() < std::size_t(m) * std::size_t(n))
        return true;
    // Rows along n, then columns along m; closed directions wrap round.
    for (int i = 0; i < m; ++i) {
        // Row i is vertices i·n to i·n + n - 1; e.g. m 2, n 3: rows {0,1,2} and {3,4,5}, then
        // columns {0,3}, {1,4} and {2,5}.
        std::vector<OdGePoint3d> row(points.begin() + i * n, points.begin() + (i + 1) * n);
        if (isNClosed() && n > 2)
            row.push_back(row.front());
        wd->geometry().polyline(OdInt32(row.size()), row.data(), nullptr, -1);
    }
    for (int j = 0; j < n; ++j) {
        std::vector<OdGePoint3d> column;
        for (int i = 0; i < m; ++i)
            column.push_back(points[std::size_t(i) * n + j]);
        if (isMClosed() && m > 2)
            column.push_back(column.front());
        wd->geometry().polyline(OdInt32(column.size()), column.data(), nullptr, -1);
    }
    return true;
}

bool OdDbQuadrilateral::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    // Corners are filed in zigzag order: the outline runs 0, 1, 3, 2.
    OdGePoint3d corners[4];
    getPointAt(0, corners[0]);
    getPointAt(1, corners[1]);
    getPointAt(3, corners[2]);
    getPointAt(2, corners[3]);
    int count = 4;
    // A fourth corner repeating the third or the first leaves a triangle.
    if (corners[3].isEqualTo(corners[2]) || corners[3].isEqualTo(corners[0]))
        count = 3;
    wd->subEntityTraits().setFillType(kOdGiFillAlways);
    wd->geometry().polygon(count, corners);
    return true;
}

bool OdDbFace::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    OdGePoint3d corners[4];
    for (OdUInt16 i = 0; i < 4; ++i)
        getVertexAt(i, corners[i]);
    for (OdUInt16 i = 0; i < 4; ++i) {
        if (!isEdgeVisibleAt(i))
            continue;
        const OdGePoint3d edge[2] = {corners[i], corners[(i + 1) % 4]};
        if (edge[0].isEqualTo(edge[1]))
            continue;
        // Each visible edge carries marker i + 1, as planar polyline segments do.
        wd->subEntityTraits().setSelectionMarker(OdGsMarker(i + 1));
        wd->geometry().polyline(2, edge, nullptr, -1);
    }
    wd->subEntityTraits().setSelectionMarker(kNullSubentIndex);
    return true;
}
