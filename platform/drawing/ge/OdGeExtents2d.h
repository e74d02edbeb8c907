/*
 * Keeps a plane bounding rectangle that grows by points and other rectangles, and tests points and
 * rectangles against it within tol.equalPoint(). The corners start at opposite extremes, so the
 * first addPoint sets both corners to that point and later points only widen it.
 */
#pragma once

#include "OdGePoint2d.h"

#include <algorithm>
#include <cfloat>

// An axis-aligned rectangle; empty (invalid) until the first point is added.
class OdGeExtents2d
{
public:
    constexpr OdGeExtents2d() = default;
    OdGeExtents2d(const OdGePoint2d& a, const OdGePoint2d& b) { set(a, b); }

    const OdGePoint2d& minPoint() const { return m_min; }
    const OdGePoint2d& maxPoint() const { return m_max; }
    OdGePoint2d center() const { return m_min + (m_max - m_min) * 0.5; }

    // Sorts each coordinate, so the two corners may be given in any order.
    void set(const OdGePoint2d& a, const OdGePoint2d& b)
    {
        m_min.set(std::min(a.x, b.x), std::min(a.y, b.y));
        m_max.set(std::max(a.x, b.x), std::max(a.y, b.y));
    }
    bool isValidExtents() const { return m_min.x <= m_max.x && m_min.y <= m_max.y; }

    OdGeExtents2d& addPoint(const OdGePoint2d& p)
    {
        m_min.set(std::min(m_min.x, p.x), std::min(m_min.y, p.y));
        m_max.set(std::max(m_max.x, p.x), std::max(m_max.y, p.y));
        return *this;
    }
    OdGeExtents2d& addExt(const OdGeExtents2d& e)
    {
        // An empty rectangle is skipped; otherwise its DBL_MAX corners would stretch this one to
        // the limits.
        if (e.isValidExtents()) {
            addPoint(e.m_min);
            addPoint(e.m_max);
        }
        return *this;
    }
    bool contains(const OdGePoint2d& p, const OdGeTol& tol = OdGeContext::gTol) const
    {
        const double t = tol.equalPoint();
        return p.x >= m_min.x - t && p.x <= m_max.x + t && p.y >= m_min.y - t && p.y <= m_max.y + t;
    }
    bool isDisjoint(const OdGeExtents2d& e, const OdGeTol& tol = OdGeContext::gTol) const
    {
        // An empty rectangle counts as disjoint from everything. The tolerance widens the box, so
        // rectangles that touch within it overlap.
        if (!isValidExtents() || !e.isValidExtents())
            return true;
        const double t = tol.equalPoint();
        return e.m_min.x > m_max.x + t || e.m_max.x < m_min.x - t || e.m_min.y > m_max.y + t
            || e.m_max.y < m_min.y - t;
    }

private:
    OdGePoint2d m_min{DBL_MAX, DBL_MAX};
    OdGePoint2d m_max{-DBL_MAX, -DBL_MAX};
};
