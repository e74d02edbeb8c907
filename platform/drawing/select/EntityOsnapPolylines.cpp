// Object snap points of polylines, light and old-style. A polyline is drawn segment
// by segment, and the selection marker of segment i (from vertex i to the next, the
// closing segment last) is i + 1; a marker of 0 or less means the whole polyline.

#include "OdDb2dPolyline.h"
#include "OdDb3dPolyline.h"
#include "OdDbPolyline.h"
#include "OsnapGeometry.h"

#include <cmath>
#include <vector>

using DrawingRuntime::CircularArc;
using DrawingRuntime::SnapRequest;

namespace {

// One segment: straight, or an arc when the bulge at its start is not zero.
struct Piece {
    OdGePoint3d start;
    OdGePoint3d end;
    bool isArc = false;
    CircularArc arc;
};

// A vertex in the polyline's plane and the bulge of the segment it starts.
struct PlanarVertex {
    OdGePoint2d point;
    double bulge = 0.0;
};

// The segment from a to b in the plane (planeToWorld places it, at the elevation).
Piece planarPiece(const PlanarVertex& a, const PlanarVertex& b, const OdGeMatrix3d& planeToWorld, double elevation)
{
    Piece piece;
    piece.start = planeToWorld * OdGePoint3d(a.point.x, a.point.y, elevation);
    piece.end = planeToWorld * OdGePoint3d(b.point.x, b.point.y, elevation);
    const double dx = b.point.x - a.point.x;
    const double dy = b.point.y - a.point.y;
    const double chord = std::sqrt(dx * dx + dy * dy);
    if (a.bulge == 0.0 || !std::isfinite(a.bulge) || chord == 0.0)
        return piece;
    // The included angle is 4 atan(bulge), counter-clockwise for a positive bulge;
    // the centre lies off the chord's middle, to the left for a positive bulge.
    const double angle = 4.0 * std::atan(a.bulge);
    const double radius = chord / (2.0 * std::sin(angle / 2.0));
    const double offset = radius * std::cos(angle / 2.0);
    const double cx = a.point.x + dx / 2.0 - dy / chord * offset;
    const double cy = a.point.y + dy / 2.0 + dx / chord * offset;
    piece.isArc = true;
    piece.arc.center = planeToWorld * OdGePoint3d(cx, cy, elevation);
    piece.arc.xAxis = planeToWorld * OdGeVector3d::kXAxis;
    piece.arc.yAxis = planeToWorld * OdGeVector3d::kYAxis;
    piece.arc.radius = std::fabs(radius);
    // Arcs run counter-clockwise: a clockwise segment is the arc from its end.
    const OdGePoint2d& from = a.bulge > 0.0 ? a.point : b.point;
    piece.arc.startAngle = std::atan2(from.y - cy, from.x - cx);
    piece.arc.sweep = std::fabs(angle);
    return piece;
}

std::vector<Piece> planarPieces(const std::vector<PlanarVertex>& vertices, bool closed, const OdGeVector3d& normal,
                                double elevation)
{
    std::vector<Piece> pieces;
    const OdGeMatrix3d planeToWorld = OdGeMatrix3d::planeToWorld(normal);
    const std::size_t count = vertices.size();
    for (std::size_t i = 0; i + 1 < count; ++i)
        pieces.push_back(planarPiece(vertices[i], vertices[i + 1], planeToWorld, elevation));
    if (closed && count > 1)
        pieces.push_back(planarPiece(vertices[count - 1], vertices[0], planeToWorld, elevation));
    return pieces;
}

// The answer for the segment named by the marker, or for all of them: ends are the
// vertices (each once), everything else comes from the segments.
OdResult snapPieces(SnapRequest& request, const std::vector<Piece>& pieces, const std::vector<OdGePoint3d>& vertices,
                    OdGsMarker marker)
{
    std::size_t first = 0;
    std::size_t last = pieces.size();
    if (marker > 0) {
        if (static_cast<std::size_t>(marker) > pieces.size())
            return eInvalidIndex;
        first = static_cast<std::size_t>(marker) - 1;
        last = first + 1;
    }
    if (request.mode() == OdDb::kOsModeEnd) {
        if (marker > 0) {
            request.add(pieces[first].start);
            request.add(pieces[first].end);
        } else {
            for (const OdGePoint3d& vertex : vertices)
                request.add(vertex);
        }
        return eOk;
    }
    for (std::size_t i = first; i < last; ++i) {
        const Piece& piece = pieces[i];
        if (piece.isArc)
            DrawingRuntime::snapArc(request, piece.arc, false);
        else
            DrawingRuntime::snapSegment(request, piece.start, piece.end, false);
    }
    return eOk;
}

} // namespace

OdResult OdDbPolyline::subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker marker, const OdGePoint3d& pickPoint,
                                         const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                         OdGePoint3dArray& snapPoints) const
{
    assertReadEnabled();
    if (!DrawingRuntime::isSnapMode(mode))
        return eInvalidInput;
    std::vector<PlanarVertex> vertices;
    std::vector<OdGePoint3d> worldVertices;
    for (unsigned i = 0; i < m_vertices.size(); ++i) {
        vertices.push_back({m_vertices[i].point, m_vertices[i].bulge});
        OdGePoint3d point;
        getPointAt(i, point);
        worldVertices.push_back(point);
    }
    SnapRequest request(mode, pickPoint, lastPoint, worldToEye, snapPoints);
    return snapPieces(request, planarPieces(vertices, m_closed, m_normal, m_elevation), worldVertices, marker);
}

OdResult OdDb2dPolyline::subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker marker, const OdGePoint3d& pickPoint,
                                           const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                           OdGePoint3dArray& snapPoints) const
{
    assertReadEnabled();
    if (!DrawingRuntime::isSnapMode(mode))
        return eInvalidInput;
    std::vector<PlanarVertex> vertices;
    std::vector<OdGePoint3d> worldVertices;
    // Spline frame vertices are not on the drawn curve; its fit vertices are.
    for (const OdDb2dVertexPtr& vertex : openVertices(OdDb::kForRead)) {
        if (vertex->vertexType() == OdDb::k2dSplineCtlVertex)
            continue;
        const OdGePoint3d position = vertex->position();
        vertices.push_back({OdGePoint2d(position.x, position.y), vertex->bulge()});
        worldVertices.push_back(vertexPosition(vertex.get()));
    }
    SnapRequest request(mode, pickPoint, lastPoint, worldToEye, snapPoints);
    return snapPieces(request, planarPieces(vertices, m_closed, m_normal, m_elevation), worldVertices, marker);
}

OdResult OdDb3dPolyline::subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker marker, const OdGePoint3d& pickPoint,
                                           const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                           OdGePoint3dArray& snapPoints) const
{
    assertReadEnabled();
    if (!DrawingRuntime::isSnapMode(mode))
        return eInvalidInput;
    std::vector<OdGePoint3d> vertices;
    OdDbObjectIteratorPtr it = vertexIterator();
    for (it->start(); !it->done(); it->step()) {
        OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::cast(it->entity());
        if (vertex.isNull() || vertex->vertexType() == OdDb::k3dControlVertex)
            continue;
        vertices.push_back(vertex->position());
    }
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i)
        pieces.push_back({vertices[i], vertices[i + 1], false, {}});
    if (isClosed() && vertices.size() > 1)
        pieces.push_back({vertices.back(), vertices.front(), false, {}});
    SnapRequest request(mode, pickPoint, lastPoint, worldToEye, snapPoints);
    return snapPieces(request, pieces, vertices, marker);
}
