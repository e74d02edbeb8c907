#pragma once

// The geometry behind entities' object snap points: straight pieces, circular arcs
// and general parametric curves, each answering one snap kind for one request.
// Everything is in the coordinates of the block the entity lies in.

#include "OdDbOsnapMode.h"
#include "OdGeArrays.h"
#include "OdGeMatrix3d.h"
#include "OdResult.h"

#include <functional>

namespace DrawingRuntime {

// One question of the snap engine: the kind of point, the cursor and the previous
// point, the direction the view looks along, and where the answers go.
class SnapRequest {
public:
    SnapRequest(OdDb::OsnapMode mode, const OdGePoint3d& pick, const OdGePoint3d& last, const OdGeMatrix3d& worldToEye,
                OdGePoint3dArray& out);

    OdDb::OsnapMode mode() const { return m_mode; }
    const OdGePoint3d& pick() const { return m_pick; }
    const OdGePoint3d& last() const { return m_last; }
    // Unit vector from the target toward the eye.
    const OdGeVector3d& viewDirection() const { return m_viewDirection; }
    void add(const OdGePoint3d& point) { m_out.append(point); }

    // The cursor moved along the view direction onto a plane: what the user points
    // at on a planar entity. The cursor itself when the plane is seen edge-on.
    OdGePoint3d pickOnPlane(const OdGePoint3d& origin, const OdGeVector3d& normal) const;
    // The previous point dropped perpendicularly onto a plane.
    OdGePoint3d lastOnPlane(const OdGePoint3d& origin, const OdGeVector3d& normal) const;
    // The distance from a point to the cursor as the view shows it (across the view
    // direction, ignoring depth).
    double viewDistanceToPick(const OdGePoint3d& point) const;

private:
    OdDb::OsnapMode m_mode;
    OdGePoint3d m_pick;
    OdGePoint3d m_last;
    OdGeVector3d m_viewDirection;
    OdGePoint3dArray& m_out;
};

// Kinds 1 to 10 are the ones there are; any other is refused by every entity.
bool isSnapMode(OdDb::OsnapMode mode);

// A straight piece from a to b: ends (when withEnds), middle, nearest, perpendicular
// foot of the previous point (on the piece only). A piece of no length offers only
// its ends.
void snapSegment(SnapRequest& request, const OdGePoint3d& a, const OdGePoint3d& b, bool withEnds = true);

// A circular arc counter-clockwise about xAxis × yAxis from startAngle through sweep
// (2 pi for a whole circle); the axes are unit vectors of its plane, quadrants
// lie along them.
struct CircularArc {
    OdGePoint3d center;
    OdGeVector3d xAxis{1.0, 0.0, 0.0};
    OdGeVector3d yAxis{0.0, 1.0, 0.0};
    double radius = 0.0;
    double startAngle = 0.0;
    double sweep = 0.0;

    bool isWhole() const;
    OdGeVector3d normal() const { return xAxis.crossProduct(yAxis); }
    OdGePoint3d pointAt(double angle) const;
    double angleOf(const OdGePoint3d& point) const;
    bool contains(double angle) const;
};

// The sweep from start to end counter-clockwise, in (0, 2 pi]; equal angles make a
// whole circle.
double counterClockwiseSweep(double start, double end);

// Ends and middle (not of a whole circle), centre, quadrants on the arc, nearest,
// perpendicular and tangent points of the previous point (those on the arc).
void snapArc(SnapRequest& request, const CircularArc& arc, bool withEnds = true);

// A curve by its parameter over [t0, t1]; derivative may be empty (then taken by
// differences). normal is zero for a curve that is not planar (no tangent points).
struct ParametricCurve {
    std::function<OdGePoint3d(double)> point;
    std::function<OdGeVector3d(double)> derivative;
    double t0 = 0.0;
    double t1 = 1.0;
    OdGeVector3d normal;
    int samples = 256;

    OdGeVector3d derivativeAt(double t) const;
    // The parameter half way along the curve's length.
    double middleByLength() const;
};

// The normal of the plane the points lie in; zero when they do not span one plane
// (fewer than three, all on a line, or off any single plane).
OdGeVector3d planeNormalOf(const OdGePoint3dArray& points);

// Nearest point to the cursor as the view shows it.
void snapCurveNearest(SnapRequest& request, const ParametricCurve& curve);
// Feet of perpendiculars from the previous point, and tangent points from it.
void snapCurvePerpendicular(SnapRequest& request, const ParametricCurve& curve);
void snapCurveTangent(SnapRequest& request, const ParametricCurve& curve);

} // namespace DrawingRuntime
