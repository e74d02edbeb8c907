#pragma once

// Intersections of 2D linear components. Each query is computed on
// construction; Find() answers whether the components meet, Type() how.

#include "Wm3Linear.h"

namespace Wm3 {

enum class IntersectionType {
    Empty,   // no common point
    Point,   // one common point
    Line,    // two lines on top of each other
    Segment, // two collinear segments overlapping in a stretch
};

// Two infinite lines. Lines whose angle is lost in rounding are parallel, and
// then the same line when line 1's origin is within the tolerance (a distance)
// of line 0. A line with a zero direction meets nothing.
template <class Real> class IntrLine2Line2
{
public:
    static constexpr Real kDefaultTolerance = Real(1e-8);

    IntrLine2Line2(const Line2<Real>& line0, const Line2<Real>& line1, Real tolerance = kDefaultTolerance);

    bool Find() const { return m_type != IntersectionType::Empty; }
    IntersectionType Type() const { return m_type; }
    // The common point, for Type() Point.
    const Vector2<Real>& GetPoint() const { return m_point; }
    // Its parameters on each line (multiples of the directions as given).
    Real GetLine0Parameter() const { return m_parameter0; }
    Real GetLine1Parameter() const { return m_parameter1; }

private:
    IntersectionType m_type = IntersectionType::Empty;
    Vector2<Real> m_point;
    Real m_parameter0 = Real(0);
    Real m_parameter1 = Real(0);
};

// Two segments, closed at both ends. The tolerance is a distance: end points
// within it of the other segment count as touching it. Collinear overlapping
// segments give the overlap's two ends (or one point when they only touch).
// A segment of zero length is a point.
template <class Real> class IntrSegment2Segment2
{
public:
    static constexpr Real kDefaultTolerance = Real(1e-8);

    IntrSegment2Segment2(const Segment2<Real>& segment0, const Segment2<Real>& segment1,
                         Real tolerance = kDefaultTolerance);

    bool Find() const { return m_quantity > 0; }
    IntersectionType Type() const { return m_type; }
    // 0, 1 (Type() Point) or 2 (Type() Segment: the overlap's ends, in the
    // direction of segment 0).
    int GetQuantity() const { return m_quantity; }
    const Vector2<Real>& GetPoint(int i) const { return m_points[i == 0 ? 0 : 1]; }
    // Parameters in [0, 1] on segment 0 of the points.
    Real GetSegment0Parameter(int i) const { return m_parameters[i == 0 ? 0 : 1]; }

private:
    void setPoint(const Segment2<Real>& segment0, Real t);
    void setOverlap(const Segment2<Real>& segment0, Real t0, Real t1, Real tolerance);

    IntersectionType m_type = IntersectionType::Empty;
    int m_quantity = 0;
    Vector2<Real> m_points[2];
    Real m_parameters[2] = {Real(0), Real(0)};
};

using IntrLine2Line2d = IntrLine2Line2<double>;
using IntrSegment2Segment2d = IntrSegment2Segment2<double>;

extern template class IntrLine2Line2<float>;
extern template class IntrLine2Line2<double>;
extern template class IntrSegment2Segment2<float>;
extern template class IntrSegment2Segment2<double>;

} // namespace Wm3
