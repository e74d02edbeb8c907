#pragma once

#include "Wm3Linear.h"

namespace Wm3 {

// The distance between two infinite lines in space and a pair of closest
// points, one on each, with their line parameters. Parallel lines have a whole
// family of closest pairs: any one of them is given, the one whose point on
// line 1 is line 1's origin. A line whose direction is zero is taken as the
// single point at its origin.
template <class Real> class DistLine3Line3
{
public:
    DistLine3Line3(const Line3<Real>& line0, const Line3<Real>& line1);

    Real Get() const { return m_distance; }
    Real GetSquared() const { return m_distance * m_distance; }
    const Vector3<Real>& GetClosestPoint0() const { return m_closest0; }
    const Vector3<Real>& GetClosestPoint1() const { return m_closest1; }
    // Multiples of each line's direction as given.
    Real GetLine0Parameter() const { return m_parameter0; }
    Real GetLine1Parameter() const { return m_parameter1; }
    bool AreParallel() const { return m_parallel; }

private:
    Real m_distance = Real(0);
    Real m_parameter0 = Real(0);
    Real m_parameter1 = Real(0);
    Vector3<Real> m_closest0;
    Vector3<Real> m_closest1;
    bool m_parallel = false;
};

using DistLine3Line3f = DistLine3Line3<float>;
using DistLine3Line3d = DistLine3Line3<double>;

extern template class DistLine3Line3<float>;
extern template class DistLine3Line3<double>;

} // namespace Wm3
