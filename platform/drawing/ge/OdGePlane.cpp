/*
 * Distances, projections and plane coordinates for an unbounded plane; every query works through
 * normal(), which is uAxis cross vAxis normalised.
 */
#include "OdGePlane.h"

#include "OdGeMatrix3d.h"

#include <cmath>

OdGePlane& OdGePlane::set(const OdGePoint3d& origin, const OdGeVector3d& normal)
{
    // With u = x and v = z cross x, u cross v gives back z, so normal() returns the normalised
    // input.
    const OdGeVector3d z = normal.normal();
    const OdGeVector3d x = odgeArbitraryXAxis(z);
    return set(origin, x, z.crossProduct(x).normalize());
}

double OdGePlane::distanceTo(const OdGePoint3d& p) const
{
    return std::fabs(signedDistanceTo(p));
}

bool OdGePlane::project(const OdGePoint3d& p, const OdGeVector3d& direction, OdGePoint3d& result,
                        const OdGeTol& tol) const
{
    const OdGeVector3d n = normal();
    const OdGeVector3d d = direction.normal(tol);
    const double along = n.dotProduct(d);
    if (d.isZeroLength(tol) || std::fabs(along) <= tol.equalVector())
        return false;
    // Example: plane z = 0, p (0,0,5), direction (0,0,-1): along is -1 and n.(origin - p) is -5,
    // so the step is 5 and the result is (0,0,0).
    result = p + d * (n.dotProduct(m_origin - p) / along);
    return true;
}

bool OdGePlane::intersectWith(const OdGeLine3d& line, OdGePoint3d& point, const OdGeTol& tol) const
{
    return project(line.pointOnLine(), line.direction(), point, tol);
}

bool OdGePlane::isParallelTo(const OdGeLine3d& line, const OdGeTol& tol) const
{
    const OdGeVector3d d = line.direction().normal(tol);
    // A zero direction reports false here.
    return !d.isZeroLength(tol) && std::fabs(normal().dotProduct(d)) <= tol.equalVector();
}

OdGePoint2d OdGePlane::paramOf(const OdGePoint3d& p) const
{
    // Solve origin + u U + v V = foot of p for (u, v) with the normal equations,
    // so that axes need be neither unit nor perpendicular.
    const OdGeVector3d r = closestPointTo(p) - m_origin;
    const double uu = m_uAxis.dotProduct(m_uAxis), uv = m_uAxis.dotProduct(m_vAxis), vv = m_vAxis.dotProduct(m_vAxis);
    const double ru = r.dotProduct(m_uAxis), rv = r.dotProduct(m_vAxis);
    const double det = uu * vv - uv * uv;
    // Zero when the axes are parallel or zero, and the origin is then returned. Example: u
    // (2,0,0), v (0,1,0), p (4,3,7) gives r (4,3,0), det 4 and (u, v) = (2, 3).
    if (det == 0.0)
        return OdGePoint2d::kOrigin;
    return {(ru * vv - rv * uv) / det, (rv * uu - ru * uv) / det};
}

OdGePoint3d OdGePoint3d::orthoProject(const OdGePlane& plane) const
{
    return plane.closestPointTo(*this);
}
