#pragma once

#include "OdGePoint2d.h"

// A segment in the plane between two points.
class OdGeLineSeg2d
{
public:
    OdGeLineSeg2d() = default;
    OdGeLineSeg2d(const OdGePoint2d& start, const OdGePoint2d& end) : m_start(start), m_end(end) {}

    OdGeLineSeg2d& set(const OdGePoint2d& start, const OdGePoint2d& end)
    {
        m_start = start;
        m_end = end;
        return *this;
    }
    const OdGePoint2d& startPoint() const { return m_start; }
    const OdGePoint2d& endPoint() const { return m_end; }
    double length() const { return m_start.distanceTo(m_end); }

    // Whether the segments share a point, ends included, within tol.equalPoint().
    // point receives one shared point: the crossing, or for collinear segments
    // that overlap the start of the overlap along this segment.
    bool intersectWith(const OdGeLineSeg2d& other, OdGePoint2d& point,
                       const OdGeTol& tol = OdGeContext::gTol) const;
    double distanceTo(const OdGePoint2d& p) const;

private:
    OdGePoint2d m_start;
    OdGePoint2d m_end{1.0, 0.0};
};
