/*
 * Computes object-snap points on segments, circular arcs and sampled parametric curves, adding
 * each through the request. SnapRequest keeps the mode, the pick point, the last point, the output
 * array and a unit view direction from the inverted world-to-eye matrix. Nearest snaps measure
 * distance across the line of sight through the pick, so depth does not count. Arcs are solved in
 * closed form; general curves are sampled, and perpendicular and tangent points come from sign
 * changes refined by bisection, nearest from a golden-section search.
 */
#include "OsnapGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace DrawingRuntime {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
// Angles and parameters this close count as equal when testing whether a point
// lies on an arc; lengths this close to zero make a degenerate piece.
constexpr double kAngleTolerance = 1e-9;
constexpr double kLengthTolerance = 1e-12;

double normalisedAngle(double angle)
{
    // fmod keeps the sign of its argument, so negative results are shifted up: −π/2 becomes 3π/2,
    // and results lie in [0, 2π).
    double a = std::fmod(angle, kTwoPi);
    if (a < 0.0)
        a += kTwoPi;
    return a;
}

// A point already in the answer (a root found from both sides of a sample).
bool alreadyHas(const std::vector<OdGePoint3d>& points, const OdGePoint3d& point, double tolerance)
{
    // Linear scan, which stays cheap for the few roots a curve gives.
    return std::any_of(points.begin(), points.end(),
                       [&](const OdGePoint3d& p) { return p.distanceTo(point) <= tolerance; });
}

// Parameters where f changes sign over [t0, t1], each refined by bisection.
std::vector<double> rootsOf(const std::function<double(double)>& f, double t0, double t1, int samples)
{
    // Roots where f only touches zero, or two roots inside one sampling interval, give no sign
    // change and are missed. Example: f(t) = t − 0.3 on [0, 1] with 2 samples has f(0) = −0.3 and
    // f(0.5) = 0.2, so [0, 0.5] is bisected down to about 0.3.
    std::vector<double> roots;
    const double step = (t1 - t0) / samples;
    double previousT = t0;
    double previous = f(t0);
    if (previous == 0.0)
        roots.push_back(t0);
    for (int i = 1; i <= samples; ++i) {
        const double t = i == samples ? t1 : t0 + step * i;
        const double value = f(t);
        if (value == 0.0) {
            roots.push_back(t);
        } else if (previous != 0.0 && (previous < 0.0) != (value < 0.0)) {
            double lo = previousT;
            double hi = t;
            double fLo = previous;
            // Up to 80 halvings, or until the bracket collapses.
            for (int k = 0; k < 80 && hi - lo > 0.0; ++k) {
                const double mid = (lo + hi) / 2.0;
                const double fMid = f(mid);
                if (fMid == 0.0) {
                    lo = hi = mid;
                    break;
                }
                if ((fMid < 0.0) == (fLo < 0.0)) {
                    lo = mid;
                    fLo = fMid;
                } else {
                    hi = mid;
                }
            }
            roots.push_back((lo + hi) / 2.0);
        }
        previousT = t;
        previous = value;
    }
    return roots;
}

double curveSize(const ParametricCurve& curve)
{
    // The largest distance from the start to eight evenly spaced points, used only as a length
    // scale for tolerances; a closed curve still gets a size from its far side.
    double size = 0.0;
    const OdGePoint3d first = curve.point(curve.t0);
    for (int i = 1; i <= 8; ++i)
        size = std::max(size, first.distanceTo(curve.point(curve.t0 + (curve.t1 - curve.t0) * i / 8.0)));
    return size;
}

void addRootPoints(SnapRequest& request, const ParametricCurve& curve, const std::vector<double>& roots,
                   const std::function<bool(double)>& accept)
{
    // Never below 1e-9: a curve of size 500 gets 5e-7, one of size 0.01 gets 1e-9.
    const double tolerance = std::max(curveSize(curve), 1.0) * 1e-9;
    std::vector<OdGePoint3d> found;
    for (double t : roots) {
        if (!accept(t))
            continue;
        const OdGePoint3d p = curve.point(t);
        // A root found from both sides of a sample, or at both ends of a closed curve, is added
        // once.
        if (alreadyHas(found, p, tolerance))
            continue;
        found.push_back(p);
        request.add(p);
    }
}

} // namespace

SnapRequest::SnapRequest(OdDb::OsnapMode mode, const OdGePoint3d& pick, const OdGePoint3d& last,
                         const OdGeMatrix3d& worldToEye, OdGePoint3dArray& out)
    : m_mode(mode), m_pick(pick), m_last(last), m_viewDirection(OdGeVector3d::kZAxis), m_out(out)
{
    // The eye's z axis seen from the world; a transform that cannot be inverted
    // leaves the plan view's direction.
    OdGeMatrix3d eyeToWorld;
    // On success the eye's z axis is mapped into the world and normalised; a zero or non-finite
    // result keeps +z.
    if (worldToEye.inverse(eyeToWorld, 1e-300)) {
        const OdGeVector3d direction = eyeToWorld * OdGeVector3d::kZAxis;
        const double length = direction.length();
        if (length > 0.0 && std::isfinite(length))
            m_viewDirection = direction / length;
    }
}

OdGePoint3d SnapRequest::pickOnPlane(const OdGePoint3d& origin, const OdGeVector3d& normal) const
{
    const OdGeVector3d n = normal.normal();
    const double across = m_viewDirection.dotProduct(n);
    // A line of sight nearly parallel to the plane meets it far away or not at all, so the pick
    // itself is used.
    if (std::fabs(across) < 1e-9)
        return m_pick;
    // Moves along the view direction to the plane: pick (2,3,10), view +z and plane z = 0 give
    // (2,3,10) + z·(−10) = (2,3,0).
    return m_pick + m_viewDirection * ((origin - m_pick).dotProduct(n) / across);
}

OdGePoint3d SnapRequest::lastOnPlane(const OdGePoint3d& origin, const OdGeVector3d& normal) const
{
    const OdGeVector3d n = normal.normal();
    // Drops the last point straight onto the plane: (1,1,5) onto z = 0 gives (1,1,0).
    return m_last - n * (m_last - origin).dotProduct(n);
}

double SnapRequest::viewDistanceToPick(const OdGePoint3d& point) const
{
    const OdGeVector3d d = point - m_pick;
    // Removes the part along the view: pick at the origin, view +z and point (3,4,7) give 5.
    return (d - m_viewDirection * d.dotProduct(m_viewDirection)).length();
}

bool isSnapMode(OdDb::OsnapMode mode)
{
    // Relies on the enum order; modes in this range that a snap function does not handle fall to
    // its default and add nothing.
    return mode >= OdDb::kOsModeEnd && mode <= OdDb::kOsModeNear;
}

void snapSegment(SnapRequest& request, const OdGePoint3d& a, const OdGePoint3d& b, bool withEnds)
{
    const OdGeVector3d d = b - a;
    const double lengthSquared = d.lengthSqrd();
    switch (request.mode()) {
    case OdDb::kOsModeEnd:
        // With withEnds false, end snaps give nothing.
        if (withEnds) {
            request.add(a);
            request.add(b);
        }
        break;
    case OdDb::kOsModeMid:
        if (lengthSquared > kLengthTolerance)
            request.add(a + d / 2.0);
        break;
    case OdDb::kOsModeNear: {
        if (lengthSquared <= kLengthTolerance)
            break;
        // The point of the piece closest to the line of sight through the cursor.
        const OdGeVector3d& v = request.viewDirection();
        const OdGeVector3d r = a - request.pick();
        const double b1 = d.dotProduct(v);
        const double c = d.dotProduct(r);
        const double f = v.dotProduct(r);
        // Solves for the closest points of the segment's line and the line of sight: a = (0,0,0),
        // b = (10,0,0), view +z and pick (3,5,9) give b1 = 0, c = −30, f = −9, s = 30/100 = 0.3,
        // so (3,0,0).
        const double denominator = lengthSquared - b1 * b1;
        // A segment along the line of sight has a denominator near zero and snaps at its start.
        double s = denominator <= kLengthTolerance * lengthSquared ? 0.0 : (b1 * f - c) / denominator;
        s = std::clamp(s, 0.0, 1.0);
        request.add(a + d * s);
        break;
    }
    case OdDb::kOsModePerp: {
        if (lengthSquared <= kLengthTolerance)
            break;
        // Foot of the perpendicular from the last point: on the segment above, (4,2,0) gives s =
        // 0.4 and (4,0,0), while (12,1,0) gives s = 1.2 and is rejected.
        const double s = (request.last() - a).dotProduct(d) / lengthSquared;
        if (s >= -kAngleTolerance && s <= 1.0 + kAngleTolerance)
            request.add(a + d * std::clamp(s, 0.0, 1.0));
        break;
    }
    default:
        break;
    }
}

double counterClockwiseSweep(double start, double end)
{
    const double sweep = normalisedAngle(end - start);
    // Equal start and end mean a whole circle: 350° to 10° sweeps 20°, but 30° to 30° sweeps a
    // full turn.
    return sweep <= kAngleTolerance ? kTwoPi : sweep;
}

bool CircularArc::isWhole() const
{
    return sweep >= kTwoPi - kAngleTolerance;
}

OdGePoint3d CircularArc::pointAt(double angle) const
{
    return center + xAxis * (radius * std::cos(angle)) + yAxis * (radius * std::sin(angle));
}

double CircularArc::angleOf(const OdGePoint3d& point) const
{
    const OdGeVector3d v = point - center;
    // atan2 answers in (−π, π], which contains() normalises against the start angle.
    return std::atan2(v.dotProduct(yAxis), v.dotProduct(xAxis));
}

bool CircularArc::contains(double angle) const
{
    if (isWhole())
        return true;
    const double along = normalisedAngle(angle - startAngle);
    // The second test lets angles just short of the start through. Example: start 3π/2, sweep π:
    // angle 0 lies π/2 along and is inside, angle π lies 3π/2 along and is outside.
    return along <= sweep + kAngleTolerance || along >= kTwoPi - kAngleTolerance;
}

void snapArc(SnapRequest& request, const CircularArc& arc, bool withEnds)
{
    const bool whole = arc.isWhole();
    const double endAngle = arc.startAngle + arc.sweep;
    const double small = std::max(arc.radius, 1.0) * 1e-12;
    switch (request.mode()) {
    case OdDb::kOsModeEnd:
        // A whole circle has no ends or midpoint.
        if (withEnds && !whole) {
            request.add(arc.pointAt(arc.startAngle));
            request.add(arc.pointAt(endAngle));
        }
        break;
    case OdDb::kOsModeMid:
        if (!whole)
            request.add(arc.pointAt(arc.startAngle + arc.sweep / 2.0));
        break;
    case OdDb::kOsModeCen:
        request.add(arc.center);
        break;
    case OdDb::kOsModeQuad:
        // Quadrants are the angles 0, π/2, π and 3π/2 in the arc's own axes, each kept only if the
        // arc covers it.
        for (int k = 0; k < 4; ++k) {
            if (arc.contains(k * kHalfPi))
                request.add(arc.pointAt(k * kHalfPi));
        }
        break;
    case OdDb::kOsModeNear: {
        const OdGePoint3d p = request.pickOnPlane(arc.center, arc.normal());
        // A pick landing on the centre gives no direction, so the start point is taken.
        if (p.distanceTo(arc.center) <= small) {
            request.add(arc.pointAt(arc.startAngle));
            break;
        }
        const double angle = arc.angleOf(p);
        if (arc.contains(angle)) {
            request.add(arc.pointAt(angle));
        } else {
            const OdGePoint3d start = arc.pointAt(arc.startAngle);
            const OdGePoint3d end = arc.pointAt(endAngle);
            // Off the arc, the endpoint nearer the projected pick is taken.
            request.add(p.distanceTo(start) <= p.distanceTo(end) ? start : end);
        }
        break;
    }
    case OdDb::kOsModePerp: {
        // Along the line through the centre: the nearer point, then the farther.
        const OdGePoint3d l = request.lastOnPlane(arc.center, arc.normal());
        if (l.distanceTo(arc.center) <= small)
            break;
        const double angle = arc.angleOf(l);
        // The second candidate is the opposite point, π further round.
        for (double a : {angle, angle + kTwoPi / 2.0}) {
            if (arc.contains(a))
                request.add(arc.pointAt(a));
        }
        break;
    }
    case OdDb::kOsModeTan: {
        const OdGePoint3d l = request.lastOnPlane(arc.center, arc.normal());
        const double distance = l.distanceTo(arc.center);
        // A last point on or inside the circle has no tangent from it.
        if (distance <= arc.radius + small)
            break;
        const double angle = arc.angleOf(l);
        // Tangent points lie acos(r/d) either side of the direction to the last point: r = 1 and d
        // = 2 give ±60°.
        const double opening = std::acos(arc.radius / distance);
        for (double a : {angle + opening, angle - opening}) {
            if (arc.contains(a))
                request.add(arc.pointAt(a));
        }
        break;
    }
    default:
        break;
    }
}

OdGeVector3d ParametricCurve::derivativeAt(double t) const
{
    if (derivative)
        return derivative(t);
    // Without a given derivative it takes a central difference with a step of 1e-6 of the
    // parameter range, one-sided at the ends: on [0, 1] at t = 0 it uses points at 0 and 1e-6.
    const double h = std::max(std::fabs(t1 - t0), 1e-12) * 1e-6;
    const double lo = std::max(t0, t - h);
    const double hi = std::min(t1, t + h);
    return (point(hi) - point(lo)) / (hi - lo);
}

double ParametricCurve::middleByLength() const
{
    // Measures length along a polyline of 16 chords per sample, then interpolates inside the chord
    // holding half the total.
    const int steps = std::max(samples, 1) * 16;
    std::vector<double> lengths(static_cast<std::size_t>(steps) + 1, 0.0);
    OdGePoint3d previous = point(t0);
    for (int i = 1; i <= steps; ++i) {
        const OdGePoint3d p = point(t0 + (t1 - t0) * i / steps);
        lengths[static_cast<std::size_t>(i)] = lengths[static_cast<std::size_t>(i) - 1] + previous.distanceTo(p);
        previous = p;
    }
    const double half = lengths.back() / 2.0;
    const auto it = std::lower_bound(lengths.begin(), lengths.end(), half);
    // Kept at 1 or more so the previous entry exists; a curve of zero length gives fraction 0 and
    // returns t0.
    const auto i = static_cast<int>(std::max<std::ptrdiff_t>(it - lengths.begin(), 1));
    const double before = lengths[static_cast<std::size_t>(i) - 1];
    const double piece = lengths[static_cast<std::size_t>(i)] - before;
    const double fraction = piece > 0.0 ? (half - before) / piece : 0.0;
    return t0 + (t1 - t0) * (i - 1 + fraction) / steps;
}

OdGeVector3d planeNormalOf(const OdGePoint3dArray& points)
{
    // A zero vector means no plane: fewer than three points, all points equal, all on one line, or
    // any point off the plane found.
    if (points.size() < 3)
        return OdGeVector3d();
    const OdGePoint3d& origin = points[0];
    // The two directions spanning the widest triangle with the first point.
    std::size_t far = 0;
    double farDistance = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double d = origin.distanceTo(points[i]);
        if (d > farDistance) {
            farDistance = d;
            far = i;
        }
    }
    if (farDistance <= 0.0)
        return OdGeVector3d();
    // The farthest point from the first gives the axis; the largest cross product with it gives
    // the normal. Example: (0,0,0), (4,0,0), (0,3,0) give axis (4,0,0), cross (0,0,12), normal
    // (0,0,1).
    const OdGeVector3d axis = points[far] - origin;
    OdGeVector3d normal;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const OdGeVector3d candidate = axis.crossProduct(points[i] - origin);
        if (candidate.length() > normal.length())
            normal = candidate;
    }
    const double size = normal.length();
    // Near-collinear points are rejected by a threshold that scales with the spread of the points
    // squared.
    if (size <= farDistance * farDistance * 1e-12)
        return OdGeVector3d();
    normal = normal / size;
    const double tolerance = farDistance * 1e-9;
    for (const OdGePoint3d& p : points) {
        if (std::fabs((p - origin).dotProduct(normal)) > tolerance)
            return OdGeVector3d();
    }
    return normal;
}

void snapCurveNearest(SnapRequest& request, const ParametricCurve& curve)
{
    // Takes the best of at least two samples, so the search finds the local minimum nearest it,
    // which may not be the global one if the sampling is coarse.
    const int samples = std::max(curve.samples, 2);
    const auto distanceAt = [&](double t) { return request.viewDistanceToPick(curve.point(t)); };
    int best = 0;
    double bestDistance = distanceAt(curve.t0);
    for (int i = 1; i <= samples; ++i) {
        const double d = distanceAt(curve.t0 + (curve.t1 - curve.t0) * i / samples);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    // Golden-section search around the best sample.
    const double step = (curve.t1 - curve.t0) / samples;
    // The search bracket spans the two intervals either side of the best sample, clipped to the
    // curve's range.
    double lo = std::max(curve.t0, curve.t0 + step * (best - 1));
    double hi = std::min(curve.t1, curve.t0 + step * (best + 1));
    const double ratio = 0.6180339887498949;
    double x1 = hi - ratio * (hi - lo);
    double x2 = lo + ratio * (hi - lo);
    double f1 = distanceAt(x1);
    double f2 = distanceAt(x2);
    // Stops after 100 steps or when the bracket is down to about 1e-15 of the parameter; one point
    // is always added.
    for (int k = 0; k < 100 && hi - lo > 1e-15 * std::max(1.0, std::fabs(hi)); ++k) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - ratio * (hi - lo);
            f1 = distanceAt(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + ratio * (hi - lo);
            f2 = distanceAt(x2);
        }
    }
    request.add(curve.point((lo + hi) / 2.0));
}

void snapCurvePerpendicular(SnapRequest& request, const ParametricCurve& curve)
{
    const OdGePoint3d last = request.last();
    // Zero where the chord from the last point meets the tangent at right angles, which holds at
    // the nearest and the farthest feet alike; every root is kept.
    const auto f = [&](double t) { return (curve.point(t) - last).dotProduct(curve.derivativeAt(t)); };
    addRootPoints(request, curve, rootsOf(f, curve.t0, curve.t1, std::max(curve.samples, 2)),
                  [](double) { return true; });
}

void snapCurveTangent(SnapRequest& request, const ParametricCurve& curve)
{
    // A curve with no normal has no plane to test turning in, so it gives no tangent points.
    if (curve.normal.isZeroLength())
        return;
    const OdGePoint3d last = request.last();
    const double small = std::max(curveSize(curve), 1.0) * 1e-9;
    const auto f = [&](double t) {
        // Zero where the line from the last point runs along the tangent, tested as the component
        // of their cross product along the curve's normal.
        return (curve.point(t) - last).crossProduct(curve.derivativeAt(t)).dotProduct(curve.normal);
    };
    // A previous point on the curve touches it everywhere there: no tangent point.
    addRootPoints(request, curve, rootsOf(f, curve.t0, curve.t1, std::max(curve.samples, 2)),
                  [&](double t) { return curve.point(t).distanceTo(last) > small; });
}

} // namespace DrawingRuntime
