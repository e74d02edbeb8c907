/*
 * Keeps an axis-aligned bounding box that grows by single points, ranges of points and other
 * boxes. It answers containment, overlap and equality within a tolerance, and every query treats
 * an empty box as holding nothing. The transform over the eight corners is defined with the matrix
 * code.
 */
#pragma once

#include "OdGePoint3d.h"

#include <algorithm>
#include <cfloat>

class OdGeMatrix3d;

// An axis-aligned box. A new box is empty (invalid): its minimum lies above its
// maximum, and adding the first point makes it that point.
class OdGeExtents3d
{
public:
    static const OdGeExtents3d kInvalid;

    constexpr OdGeExtents3d() = default;
    OdGeExtents3d(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint) { set(minPoint, maxPoint); }

    const OdGePoint3d& minPoint() const { return m_min; }
    const OdGePoint3d& maxPoint() const { return m_max; }
    OdGePoint3d center() const { return m_min + (m_max - m_min) * 0.5; }
    OdGeVector3d diagonal() const { return m_max - m_min; }

    // The box spanned by the two corners, in whatever order they come.
    void set(const OdGePoint3d& a, const OdGePoint3d& b)
    {
        m_min.set(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
        m_max.set(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    }

    bool isValidExtents() const { return m_min.x <= m_max.x && m_min.y <= m_max.y && m_min.z <= m_max.z; }

    OdGeExtents3d& addPoint(const OdGePoint3d& p)
    {
        m_min.set(std::min(m_min.x, p.x), std::min(m_min.y, p.y), std::min(m_min.z, p.z));
        m_max.set(std::max(m_max.x, p.x), std::max(m_max.y, p.y), std::max(m_max.z, p.z));
        return *this;
    }
    // Works for any container whose elements can be read as OdGePoint3d in a range-for loop.
    template <class Points> OdGeExtents3d& addPoints(const Points& points)
    {
        for (const OdGePoint3d& p : points)
            addPoint(p);
        return *this;
    }
    OdGeExtents3d& addExt(const OdGeExtents3d& e)
    {
        // Empty boxes are ignored so their sentinel corners never reach this one.
        if (e.isValidExtents()) {
            addPoint(e.m_min);
            addPoint(e.m_max);
        }
        return *this;
    }
    // Adds both corners moved by v, giving the union of the box and its translate. For example,
    // [0, 1] in x expanded by (2, 0, 0) spans [0, 3]. An empty box stays empty.
    OdGeExtents3d& expandBy(const OdGeVector3d& v)
    {
        if (isValidExtents()) {
            addPoint(m_min + v);
            addPoint(m_max + v);
        }
        return *this;
    }

    bool contains(const OdGePoint3d& p, const OdGeTol& tol = OdGeContext::gTol) const
    {
        const double t = tol.equalPoint();
        return p.x >= m_min.x - t && p.x <= m_max.x + t && p.y >= m_min.y - t && p.y <= m_max.y + t
            && p.z >= m_min.z - t && p.z <= m_max.z + t;
    }
    bool contains(const OdGeExtents3d& e, const OdGeTol& tol = OdGeContext::gTol) const
    {
        // An empty box is never contained, even in a valid one.
        return e.isValidExtents() && contains(e.m_min, tol) && contains(e.m_max, tol);
    }
    bool isDisjoint(const OdGeExtents3d& e, const OdGeTol& tol = OdGeContext::gTol) const
    {
        // Boxes that touch or overlap by less than the tolerance are not disjoint.
        if (!isValidExtents() || !e.isValidExtents())
            return true;
        const double t = tol.equalPoint();
        return e.m_min.x > m_max.x + t || e.m_max.x < m_min.x - t || e.m_min.y > m_max.y + t
            || e.m_max.y < m_min.y - t || e.m_min.z > m_max.z + t || e.m_max.z < m_min.z - t;
    }

    // The box around the transformed eight corners. Defined with the matrix.
    OdGeExtents3d& transformBy(const OdGeMatrix3d& matrix);

    bool isEqualTo(const OdGeExtents3d& e, const OdGeTol& tol = OdGeContext::gTol) const
    {
        // Compares the two corners point by point with OdGePoint3d::isEqualTo.
        return m_min.isEqualTo(e.m_min, tol) && m_max.isEqualTo(e.m_max, tol);
    }

private:
    // min above max on every axis makes isValidExtents false until the first point.
    OdGePoint3d m_min{DBL_MAX, DBL_MAX, DBL_MAX};
    OdGePoint3d m_max{-DBL_MAX, -DBL_MAX, -DBL_MAX};
};

// A default box, so it carries the empty sentinel corners.
inline const OdGeExtents3d OdGeExtents3d::kInvalid{};
