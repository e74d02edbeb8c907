/*
 * Finds where two 2D lines, or two 2D segments, meet, and stores the kind of meeting with its
 * parameters and points in each object's members. Near-parallel directions are detected by
 * comparing the cross product with the limit from parallelSine; otherwise the crossing is solved
 * directly. Segment results are always expressed on segment 0 through setPoint and setOverlap. The
 * caller's tolerance is a distance in the segments' own units.
 */
#include "Wm3Intersection2.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Wm3 {

namespace {

// Lines whose angle has a sine below this are parallel: beyond it the crossing
// point is lost in rounding.
template <class Real> Real parallelSine()
{
    // About 1.5e-8 for double and about 3.5e-4 for float.
    return std::sqrt(std::numeric_limits<Real>::epsilon());
}

} // namespace

template <class Real>
IntrLine2Line2<Real>::IntrLine2Line2(const Line2<Real>& line0, const Line2<Real>& line1, Real tolerance)
{
    const Vector2<Real>& d0 = line0.Direction;
    const Vector2<Real>& d1 = line1.Direction;
    const Real len0 = d0.Length(), len1 = d1.Length();
    // A zero direction returns before any result member is set here.
    if (len0 == Real(0) || len1 == Real(0))
        return;
    const Vector2<Real> w = line1.Origin - line0.Origin;
    const Real cross = d0.DotPerp(d1);
    // |cross| equals len0·len1·|sin θ|, so this tests the angle alone, whatever the direction
    // lengths.
    if (std::fabs(cross) > parallelSine<Real>() * len0 * len1) {
        // origin0 + s d0 = origin1 + t d1, solved by crossing with d1 and d0.
        m_parameter0 = w.DotPerp(d1) / cross;
        m_parameter1 = w.DotPerp(d0) / cross;
        m_point = line0.PointAt(m_parameter0);
        m_type = IntersectionType::Point;
        return;
    }
    // Parallel: the same line when line 1's origin lies on line 0.
    if (std::fabs(d0.DotPerp(w)) / len0 <= tolerance)
        m_type = IntersectionType::Line;
}

template <class Real>
IntrSegment2Segment2<Real>::IntrSegment2Segment2(const Segment2<Real>& segment0, const Segment2<Real>& segment1,
                                                 Real tolerance)
{
    const Vector2<Real> d0 = segment0.P1 - segment0.P0;
    const Vector2<Real> d1 = segment1.P1 - segment1.P0;
    const Real len0 = d0.Length(), len1 = d1.Length();

    // Parameter on segment 0 of the foot of p, and p's distance from its line.
    auto project0 = [&](const Vector2<Real>& p, Real& t, Real& distance) {
        const Vector2<Real> r = p - segment0.P0;
        t = r.Dot(d0) / (len0 * len0);
        distance = std::fabs(d0.DotPerp(r)) / len0;
    };
    // Multiplying by len0 turns the parameter into a distance, so an end may be overshot by up to
    // tolerance. With len0 = 10 and tolerance 0.1, t may range from -0.01 to 1.01.
    auto onSegment0 = [&](Real t) { return t * len0 >= -tolerance && (t - Real(1)) * len0 <= tolerance; };

    if (len0 == Real(0) && len1 == Real(0)) {
        if ((segment1.P0 - segment0.P0).Length() <= tolerance)
            setPoint(segment0, Real(0));
        return;
    }
    if (len1 == Real(0) || len0 == Real(0)) {
        // One point against one segment; answer in terms of segment 0.
        const bool pointIsSegment1 = len1 == Real(0);
        const Segment2<Real>& seg = pointIsSegment1 ? segment0 : segment1;
        const Vector2<Real>& p = pointIsSegment1 ? segment1.P0 : segment0.P0;
        const Vector2<Real> d = seg.P1 - seg.P0;
        const Real len = d.Length();
        // len is nonzero here because the both-zero case has already returned; the point's foot is
        // clamped into the segment before its distance is tested.
        const Real t = (p - seg.P0).Dot(d) / (len * len);
        const Real tc = std::clamp(t, Real(0), Real(1));
        if ((seg.PointAt(tc) - p).Length() <= tolerance)
            setPoint(segment0, pointIsSegment1 ? tc : Real(0));
        return;
    }

    const Vector2<Real> w = segment1.P0 - segment0.P0;
    const Real cross = d0.DotPerp(d1);
    if (std::fabs(cross) > parallelSine<Real>() * len0 * len1) {
        const Real s = w.DotPerp(d1) / cross;
        const Real t = w.DotPerp(d0) / cross;
        if (onSegment0(s) && t * len1 >= -tolerance && (t - Real(1)) * len1 <= tolerance)
            setPoint(segment0, std::clamp(s, Real(0), Real(1)));
        return;
    }

    // Parallel: meet only when collinear, then over the overlap of the ranges.
    Real ta, tb, da, db;
    project0(segment1.P0, ta, da);
    project0(segment1.P1, tb, db);
    // Both ends of segment 1 must lie within tolerance of segment 0's line; otherwise parallel
    // segments do not meet.
    if (da > tolerance || db > tolerance)
        return;
    if (ta > tb)
        std::swap(ta, tb);
    const Real lo = std::max(ta, Real(0)), hi = std::min(tb, Real(1));
    // A gap of up to tolerance between the ranges still counts as touching. Example: segment 0
    // (0,0)-(10,0) and segment 1 (4,0)-(20,0) give ta = 0.4, tb = 2, lo = 0.4 and hi = 1, an
    // overlap from (4,0) to (10,0).
    if ((hi - lo) * len0 < -tolerance)
        return;
    // tolerance / len0 converts the distance into segment 0's parameter units.
    setOverlap(segment0, lo, hi, tolerance / len0);
}

template <class Real> void IntrSegment2Segment2<Real>::setPoint(const Segment2<Real>& segment0, Real t)
{
    m_type = IntersectionType::Point;
    m_quantity = 1;
    m_parameters[0] = m_parameters[1] = t;
    m_points[0] = m_points[1] = segment0.PointAt(t);
}

template <class Real>
void IntrSegment2Segment2<Real>::setOverlap(const Segment2<Real>& segment0, Real t0, Real t1, Real tolerance)
{
    t0 = std::clamp(t0, Real(0), Real(1));
    t1 = std::clamp(t1, Real(0), Real(1));
    // An overlap no longer than the tolerance collapses to its midpoint, so ranges meeting end to
    // end at t = 1 give one point at t = 1.
    if (t1 - t0 <= tolerance) {
        setPoint(segment0, (t0 + t1) / Real(2));
        return;
    }
    m_type = IntersectionType::Segment;
    m_quantity = 2;
    m_parameters[0] = t0;
    m_parameters[1] = t1;
    m_points[0] = segment0.PointAt(t0);
    m_points[1] = segment0.PointAt(t1);
}

template class IntrLine2Line2<float>;
template class IntrLine2Line2<double>;
template class IntrSegment2Segment2<float>;
template class IntrSegment2Segment2<double>;

} // namespace Wm3
