#pragma once

#include "OdGeLine3d.h"
#include "OdGePoint2d.h"

// An unbounded plane with an origin and two axes that give its points plane
// coordinates (u, v): origin + u * uAxis + v * vAxis. The normal is
// uAxis x vAxis, normalised.
class OdGePlane
{
public:
    static const OdGePlane kXYPlane;
    static const OdGePlane kYZPlane;
    static const OdGePlane kZXPlane;

    constexpr OdGePlane() = default; // the XY plane
    // Axes by the arbitrary-axis rule.
    OdGePlane(const OdGePoint3d& origin, const OdGeVector3d& normal) { set(origin, normal); }
    constexpr OdGePlane(const OdGePoint3d& origin, const OdGeVector3d& uAxis, const OdGeVector3d& vAxis)
        : m_origin(origin), m_uAxis(uAxis), m_vAxis(vAxis)
    {
    }
    // The plane through three points; uPoint and vPoint give the axes from origin.
    OdGePlane(const OdGePoint3d& uPoint, const OdGePoint3d& origin, const OdGePoint3d& vPoint)
    {
        set(origin, uPoint - origin, vPoint - origin);
    }

    OdGePlane& set(const OdGePoint3d& origin, const OdGeVector3d& normal);
    OdGePlane& set(const OdGePoint3d& origin, const OdGeVector3d& uAxis, const OdGeVector3d& vAxis)
    {
        m_origin = origin;
        m_uAxis = uAxis;
        m_vAxis = vAxis;
        return *this;
    }

    void get(OdGePoint3d& origin, OdGeVector3d& uAxis, OdGeVector3d& vAxis) const
    {
        origin = m_origin;
        uAxis = m_uAxis;
        vAxis = m_vAxis;
    }
    const OdGePoint3d& pointOnPlane() const { return m_origin; }
    OdGeVector3d normal() const { return m_uAxis.crossProduct(m_vAxis).normalize(); }

    double signedDistanceTo(const OdGePoint3d& p) const { return normal().dotProduct(p - m_origin); }
    double distanceTo(const OdGePoint3d& p) const;
    bool isOn(const OdGePoint3d& p, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }
    // The foot of the perpendicular from p.
    OdGePoint3d closestPointTo(const OdGePoint3d& p) const { return p - normal() * signedDistanceTo(p); }
    // p moved along direction onto the plane; false when the direction runs
    // parallel to the plane (or is zero).
    bool project(const OdGePoint3d& p, const OdGeVector3d& direction, OdGePoint3d& result,
                 const OdGeTol& tol = OdGeContext::gTol) const;
    // The point where the line meets the plane; false for a line parallel to it.
    bool intersectWith(const OdGeLine3d& line, OdGePoint3d& point, const OdGeTol& tol = OdGeContext::gTol) const;
    bool isParallelTo(const OdGeLine3d& line, const OdGeTol& tol = OdGeContext::gTol) const;

    OdGePoint3d evalPoint(const OdGePoint2d& uv) const { return m_origin + m_uAxis * uv.x + m_vAxis * uv.y; }
    // Plane coordinates of the projection of p.
    OdGePoint2d paramOf(const OdGePoint3d& p) const;

private:
    OdGePoint3d m_origin;
    OdGeVector3d m_uAxis{1.0, 0.0, 0.0};
    OdGeVector3d m_vAxis{0.0, 1.0, 0.0};
};

inline const OdGePlane OdGePlane::kXYPlane{OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis};
inline const OdGePlane OdGePlane::kYZPlane{OdGePoint3d::kOrigin, OdGeVector3d::kYAxis, OdGeVector3d::kZAxis};
inline const OdGePlane OdGePlane::kZXPlane{OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis};
