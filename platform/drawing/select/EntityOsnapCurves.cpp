// Object snap points of the single curves: lines, arcs, circles, ellipses, splines.

#include "OdDbArc.h"
#include "OdDbCircle.h"
#include "OdDbEllipse.h"
#include "OdDbLine.h"
#include "OdDbSpline.h"
#include "OdError.h"
#include "OdGeNurbCurve3d.h"
#include "OsnapGeometry.h"

#include <algorithm>
#include <cmath>

using DrawingRuntime::CircularArc;
using DrawingRuntime::ParametricCurve;
using DrawingRuntime::SnapRequest;

namespace {

// A full turn in radians, the sweep of a whole circle.
constexpr double kTwoPi = 6.283185307179586;

// The circle's plane with its quadrant axes: the entity coordinate system's x axis
// and the one perpendicular to it.
CircularArc planarCircle(const OdGePoint3d& center, const OdGeVector3d& normal, double radius)
{
    CircularArc arc;
    // Normalised so that a normal of any length gives unit axes.
    const OdGeVector3d z = normal.normal();
    arc.center = center;
    arc.xAxis = odgeArbitraryXAxis(z);
    // z cross x gives a right-handed frame, so angles grow counter-clockwise when seen against the
    // normal.
    arc.yAxis = z.crossProduct(arc.xAxis).normalize();
    arc.radius = radius;
    arc.sweep = kTwoPi;
    return arc;
}

void snapParametric(SnapRequest& request, const ParametricCurve& curve)
{
    // Only nearest, perpendicular and tangent come from the sampled curve; any other mode adds no
    // points.
    switch (request.mode()) {
    case OdDb::kOsModeNear:
        DrawingRuntime::snapCurveNearest(request, curve);
        break;
    case OdDb::kOsModePerp:
        DrawingRuntime::snapCurvePerpendicular(request, curve);
        break;
    case OdDb::kOsModeTan:
        DrawingRuntime::snapCurveTangent(request, curve);
        break;
    default:
        break;
    }
}

} // namespace

OdResult OdDbEntity::subGetOsnapPoints(OdDb::OsnapMode, OdGsMarker, const OdGePoint3d&, const OdGePoint3d&,
                                       const OdGeMatrix3d&, OdGePoint3dArray&) const
{
    // The default for entities without their own snap points, for every mode.
    return eNotApplicable;
}

OdResult OdDbLine::subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker, const OdGePoint3d& pickPoint,
                                     const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                     OdGePoint3dArray& snapPoints) const
{
    assertReadEnabled();
    // Modes outside the recognised set are rejected before any point is added.
    if (!DrawingRuntime::isSnapMode(mode))
        return eInvalidInput;
    SnapRequest request(mode, pickPoint, lastPoint, worldToEye, snapPoints);
    // The segment helper answers every mode for a line from its two ends.
    DrawingRuntime::snapSegment(request, m_start, m_end);
    return eOk;
}

OdResult OdDbArc::subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker, const OdGePoint3d& pickPoint,
                                    const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                    OdGePoint3dArray& snapPoints) const
{
    assertReadEnabled();
    if (!DrawingRuntime::isSnapMode(mode))
        return eInvalidInput;
    CircularArc arc = planarCircle(m_center, m_normal, m_radius);
    arc.startAngle = m_startAngle;
    // The sweep runs counter-clockwise from the start angle to the end angle, in the frame that
    // planarCircle built.
    arc.sweep = DrawingRuntime::counterClockwiseSweep(m_startAngle, m_endAngle);
    SnapRequest request(mode, pickPoint, lastPoint, worldToEye, snapPoints);
    DrawingRuntime::snapArc(request, arc);
    return eOk;
}

OdResult OdDbCircle::subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker, const OdGePoint3d& pickPoint,
                                       const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                       OdGePoint3dArray& snapPoints) const
{
    assertReadEnabled();
    if (!DrawingRuntime::isSnapMode(mode))
        return eInvalidInput;
    SnapRequest request(mode, pickPoint, lastPoint, worldToEye, snapPoints);
    // A circle is the whole-sweep arc that planarCircle builds, with no further changes.
    DrawingRuntime::snapArc(request, planarCircle(m_center, m_normal, m_radius));
    return eOk;
}

OdResult OdDbEllipse::subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker, const OdGePoint3d& pickPoint,
                                        const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                        OdGePoint3dArray& snapPoints) const
{
    assertReadEnabled();
    if (!DrawingRuntime::isSnapMode(mode))
        return eInvalidInput;
    // Equal start and end parameters make a whole ellipse, as they make a whole arc.
    const double start = m_startParam;
    const double sweep = isClosed() ? kTwoPi : DrawingRuntime::counterClockwiseSweep(m_startParam, m_endParam);
    // The tolerance lets a sweep that falls just short of a full turn through rounding still count
    // as whole.
    const bool whole = sweep >= kTwoPi - 1e-9;
    const OdGeVector3d minor = minorAxis();
    const auto onArc = [&](double t) {
        if (whole)
            return true;
        // Measures t from start, wrapped into [0, 2π). For example, with start 3π/2 and sweep π, t
        // = 0 gives along π/2 and lies on the arc, while t = π gives along 3π/2 and does not.
        double along = std::fmod(t - start, kTwoPi);
        if (along < 0.0)
            along += kTwoPi;
        // Values within 1e-9 below a full turn belong to a t just before the start, and these are
        // kept on the arc.
        return along <= sweep + 1e-9 || along >= kTwoPi - 1e-9;
    };

    ParametricCurve curve;
    curve.point = [this](double t) { return pointAtParam(t); };
    // The derivative of major·cos t + minor·sin t. It captures minor by reference, which holds
    // because curve is used only within this call.
    curve.derivative = [&](double t) { return m_majorAxis * -std::sin(t) + minor * std::cos(t); };
    curve.t0 = start;
    curve.t1 = start + sweep;
    curve.normal = m_normal;
    curve.samples = 360;

    SnapRequest request(mode, pickPoint, lastPoint, worldToEye, snapPoints);
    switch (mode) {
    case OdDb::kOsModeEnd:
        // A whole ellipse has no ends, so End adds nothing for it, and the same goes for Mid.
        if (!whole) {
            request.add(pointAtParam(curve.t0));
            request.add(pointAtParam(curve.t1));
        }
        break;
    case OdDb::kOsModeMid:
        if (!whole)
            request.add(pointAtParam(curve.middleByLength()));
        break;
    case OdDb::kOsModeCen:
        // The centre is offered for partial ellipses too.
        request.add(m_center);
        break;
    case OdDb::kOsModeQuad:
        // The ends of the axes.
        for (int k = 0; k < 4; ++k) {
            // t = 0, π/2, π and 3π/2 are the axis ends; each one counts only if onArc keeps it.
            const double t = k * kTwoPi / 4.0;
            if (onArc(t))
                request.add(pointAtParam(t));
        }
        break;
    default:
        // Every other mode, such as nearest or tangent, goes to snapParametric.
        snapParametric(request, curve);
        break;
    }
    return eOk;
}

OdResult OdDbSpline::subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker, const OdGePoint3d& pickPoint,
                                       const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                       OdGePoint3dArray& snapPoints) const
{
    assertReadEnabled();
    if (!DrawingRuntime::isSnapMode(mode))
        return eInvalidInput;
    SnapRequest request(mode, pickPoint, lastPoint, worldToEye, snapPoints);

    OdGeNurbCurve3d nurbs;
    try {
        // A throw from set sends the spline to the fit-point path below.
        nurbs.set(m_degree, m_knots, m_controlPoints, m_weights);
    } catch (const OdError&) {
        // Without valid NURBS data the spline is the path through its fit points.
        if (m_fitPoints.isEmpty())
            return eOk;
        // A closed fit path ends where it starts, so only its first point is offered; a single fit
        // point is offered once.
        if (mode == OdDb::kOsModeEnd) {
            request.add(m_fitPoints.first());
            if (m_fitPoints.size() > 1 && !isClosed())
                request.add(m_fitPoints.last());
        } else if (mode == OdDb::kOsModeNear || mode == OdDb::kOsModePerp) {
            // Nearest and perpendicular treat the fit points as straight segments; other modes add
            // nothing on this path.
            for (unsigned i = 0; i + 1 < m_fitPoints.size(); ++i)
                DrawingRuntime::snapSegment(request, m_fitPoints[i], m_fitPoints[i + 1], false);
        }
        return eOk;
    }

    OdGeInterval interval;
    nurbs.getInterval(interval);
    ParametricCurve curve;
    // Captures the local nurbs by reference, which holds because curve is used only in this call.
    curve.point = [&nurbs](double t) { return nurbs.evalPoint(t); };
    curve.t0 = interval.lowerBound();
    curve.t1 = interval.upperBound();
    // Splines made in code carry no normal; a flat one has its plane all the same.
    curve.normal = normal().isZeroLength() ? DrawingRuntime::planeNormalOf(m_controlPoints) : normal();
    // At least 64 samples, and 16 per control point beyond that; for example 10 control points
    // give 160 and 3 give 64.
    curve.samples = std::max(64, 16 * nurbs.numControlPoints());
    switch (mode) {
    case OdDb::kOsModeEnd:
        // Ends are offered only when neither the spline's own flag nor the NURBS curve says
        // closed.
        if (!isClosed() && !nurbs.isClosed()) {
            request.add(nurbs.startPoint());
            request.add(nurbs.endPoint());
        }
        break;
    default:
        // Mid, centre and quadrant also go to snapParametric here, so they add no points for a
        // spline.
        snapParametric(request, curve);
        break;
    }
    return eOk;
}
