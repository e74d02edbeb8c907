#pragma once

// Linear components: infinite lines through an origin along a direction, and
// segments between two end points. A line's parameter t gives
// Origin + t * Direction, so with a unit direction t is a signed length.

#include "Wm3Vector.h"

namespace Wm3 {

template <class Real> struct Line2
{
    Line2() = default;
    Line2(const Vector2<Real>& origin, const Vector2<Real>& direction) : Origin(origin), Direction(direction) {}
    Vector2<Real> PointAt(Real t) const { return Origin + Direction * t; }

    Vector2<Real> Origin;
    Vector2<Real> Direction;
};

template <class Real> struct Line3
{
    Line3() = default;
    Line3(const Vector3<Real>& origin, const Vector3<Real>& direction) : Origin(origin), Direction(direction) {}
    Vector3<Real> PointAt(Real t) const { return Origin + Direction * t; }

    Vector3<Real> Origin;
    Vector3<Real> Direction;
};

// Parameter t in [0, 1] runs from P0 to P1.
template <class Real> struct Segment2
{
    Segment2() = default;
    Segment2(const Vector2<Real>& p0, const Vector2<Real>& p1) : P0(p0), P1(p1) {}
    Vector2<Real> PointAt(Real t) const { return P0 + (P1 - P0) * t; }
    Real Length() const { return (P1 - P0).Length(); }

    Vector2<Real> P0;
    Vector2<Real> P1;
};

using Line2d = Line2<double>;
using Line3d = Line3<double>;
using Segment2d = Segment2<double>;

} // namespace Wm3
