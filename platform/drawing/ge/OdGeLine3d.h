/*
 * An unbounded line given by a point and a direction that need not be unit length. paramOf,
 * closestPointTo, distanceTo and isOn each build on the one before through the perpendicular
 * projection. The parallel and colinear tests use the direction and a tolerance.
 */
#pragma once

#include "OdGePoint3d.h"

// An infinite line: a point and a direction; the parameter t gives
// pointOnLine() + t * direction().
class OdGeLine3d
{
public:
    static const OdGeLine3d kXAxis;
    static const OdGeLine3d kYAxis;
    static const OdGeLine3d kZAxis;

    constexpr OdGeLine3d() = default; // the x axis
    constexpr OdGeLine3d(const OdGePoint3d& point, const OdGeVector3d& direction) : m_point(point), m_direction(direction) {}
    // The direction is p2 - p1, so p1 lies at t = 0 and p2 at t = 1.
    OdGeLine3d(const OdGePoint3d& p1, const OdGePoint3d& p2) : m_point(p1), m_direction(p2 - p1) {}

    OdGeLine3d& set(const OdGePoint3d& point, const OdGeVector3d& direction)
    {
        m_point = point;
        m_direction = direction;
        return *this;
    }
    OdGeLine3d& set(const OdGePoint3d& p1, const OdGePoint3d& p2) { return set(p1, p2 - p1); }

    const OdGePoint3d& pointOnLine() const { return m_point; }
    const OdGeVector3d& direction() const { return m_direction; }

    OdGePoint3d evalPoint(double t) const { return m_point + m_direction * t; }
    // The parameter of the foot of the perpendicular from p; 0 for a line
    // without direction.
    double paramOf(const OdGePoint3d& p) const
    {
        const double d = m_direction.lengthSqrd();
        // Dividing by the squared length measures t in units of the direction. For example, point
        // (0, 0, 0), direction (2, 0, 0) and p = (4, 3, 0) give 8 / 4 = 2, and evalPoint(2) is (4,
        // 0, 0).
        return d == 0.0 ? 0.0 : (p - m_point).dotProduct(m_direction) / d;
    }
    OdGePoint3d closestPointTo(const OdGePoint3d& p) const { return evalPoint(paramOf(p)); }
    double distanceTo(const OdGePoint3d& p) const { return p.distanceTo(closestPointTo(p)); }
    bool isOn(const OdGePoint3d& p, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }
    bool isParallelTo(const OdGeLine3d& line, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return m_direction.isParallelTo(line.m_direction, tol);
    }
    bool isColinearTo(const OdGeLine3d& line, const OdGeTol& tol = OdGeContext::gTol) const
    {
        // Parallel directions alone are not enough; the other line's point must also lie within
        // the tolerance of this line.
        return isParallelTo(line, tol) && isOn(line.m_point, tol);
    }

private:
    OdGePoint3d m_point;
    OdGeVector3d m_direction{1.0, 0.0, 0.0};
};

inline const OdGeLine3d OdGeLine3d::kXAxis{OdGePoint3d(0.0, 0.0, 0.0), OdGeVector3d(1.0, 0.0, 0.0)};
inline const OdGeLine3d OdGeLine3d::kYAxis{OdGePoint3d(0.0, 0.0, 0.0), OdGeVector3d(0.0, 1.0, 0.0)};
inline const OdGeLine3d OdGeLine3d::kZAxis{OdGePoint3d(0.0, 0.0, 0.0), OdGeVector3d(0.0, 0.0, 1.0)};
