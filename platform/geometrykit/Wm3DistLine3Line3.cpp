#include "Wm3DistLine3Line3.h"

#include <limits>

namespace Wm3 {

template <class Real> DistLine3Line3<Real>::DistLine3Line3(const Line3<Real>& line0, const Line3<Real>& line1)
{
    // Minimise |w + s d0 - t d1|^2 with w = P0 - P1: the normal equations
    //   a s - b t = -d,  b s - c t = -e
    // with a = d0.d0, b = d0.d1, c = d1.d1, d = d0.w, e = d1.w.
    const Vector3<Real>& d0 = line0.Direction;
    const Vector3<Real>& d1 = line1.Direction;
    const Vector3<Real> w = line0.Origin - line1.Origin;
    const Real a = d0.Dot(d0), b = d0.Dot(d1), c = d1.Dot(d1), d = d0.Dot(w), e = d1.Dot(w);
    const Real zero(0);

    Real s = zero, t = zero;
    if (a == zero && c == zero) {
        m_parallel = true;
    } else if (a == zero) {
        t = e / c; // the foot of line 0's point on line 1
    } else if (c == zero) {
        s = -d / a;
    } else {
        const Real det = a * c - b * b;
        // det = a c sin^2 of the angle between the lines; below this the
        // closest pair is lost in rounding and the lines count as parallel.
        const Real parallelLimit = Real(64) * std::numeric_limits<Real>::epsilon() * a * c;
        if (det <= parallelLimit) {
            m_parallel = true;
            s = -d / a; // the foot of line 1's origin on line 0
        } else {
            s = (b * e - c * d) / det;
            t = (a * e - b * d) / det;
        }
    }

    m_parameter0 = s;
    m_parameter1 = t;
    m_closest0 = line0.PointAt(s);
    m_closest1 = line1.PointAt(t);
    m_distance = (m_closest0 - m_closest1).Length();
}

template class DistLine3Line3<float>;
template class DistLine3Line3<double>;

} // namespace Wm3
