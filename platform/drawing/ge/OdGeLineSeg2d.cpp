#include "OdGeLineSeg2d.h"

#include <algorithm>
#include <cmath>

double OdGeLineSeg2d::distanceTo(const OdGePoint2d& p) const
{
    const OdGeVector2d d = m_end - m_start;
    const double len2 = d.lengthSqrd();
    const double t = len2 == 0.0 ? 0.0 : std::clamp((p - m_start).dotProduct(d) / len2, 0.0, 1.0);
    return p.distanceTo(m_start + d * t);
}

bool OdGeLineSeg2d::intersectWith(const OdGeLineSeg2d& other, OdGePoint2d& point, const OdGeTol& tol) const
{
    const double eps = tol.equalPoint();
    const OdGeVector2d d0 = m_end - m_start;
    const OdGeVector2d d1 = other.m_end - other.m_start;
    const double len0 = d0.length(), len1 = d1.length();
    const double cross = d0.crossProduct(d1);

    // A proper crossing of two segments that are not parallel.
    if (std::fabs(cross) > 1e-12 * len0 * len1) {
        const OdGeVector2d w = other.m_start - m_start;
        const double s = w.crossProduct(d1) / cross;
        const double t = w.crossProduct(d0) / cross;
        if (s * len0 >= -eps && (s - 1.0) * len0 <= eps && t * len1 >= -eps && (t - 1.0) * len1 <= eps) {
            point = m_start + d0 * std::clamp(s, 0.0, 1.0);
            return true;
        }
    }

    // Otherwise they meet only where an end lies on the other segment (touching,
    // collinear overlap, or a segment shrunk to a point); take the shared point
    // that comes first along this segment.
    bool found = false;
    double best = 0.0;
    const auto offer = [&](double param, const OdGePoint2d& p) {
        if (!found || param < best) {
            found = true;
            best = param;
            point = p;
        }
    };
    const double len2 = len0 * len0;
    const auto paramOnThis = [&](const OdGePoint2d& p) {
        return len2 == 0.0 ? 0.0 : std::clamp((p - m_start).dotProduct(d0) / len2, 0.0, 1.0);
    };
    if (other.distanceTo(m_start) <= eps)
        offer(0.0, m_start);
    if (other.distanceTo(m_end) <= eps)
        offer(1.0, m_end);
    for (const OdGePoint2d& q : {other.m_start, other.m_end}) {
        if (distanceTo(q) <= eps) {
            const double s = paramOnThis(q);
            offer(s, m_start + d0 * s);
        }
    }
    return found;
}
