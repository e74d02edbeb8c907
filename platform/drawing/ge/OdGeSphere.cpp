/*
 * Sphere patches: set builds an orthonormal frame once, then evalPoint turns longitude u and
 * latitude v into points, outward normals and first derivatives.
 */
#include "OdGeSphere.h"

#include "OdGeMatrix3d.h"

#include <cmath>

OdGeSphere::OdGeSphere(double radius, const OdGePoint3d& center) : m_center(center), m_radius(radius) {}

OdGeSphere::OdGeSphere(double radius, const OdGePoint3d& center, const OdGeVector3d& northAxis,
                       const OdGeVector3d& refAxis, double startAngleU, double endAngleU, double startAngleV,
                       double endAngleV)
{
    set(radius, center, northAxis, refAxis, startAngleU, endAngleU, startAngleV, endAngleV);
}

OdGeSphere& OdGeSphere::set(double radius, const OdGePoint3d& center, const OdGeVector3d& northAxis,
                            const OdGeVector3d& refAxis, double startAngleU, double endAngleU, double startAngleV,
                            double endAngleV)
{
    // A zero north axis falls back to world z, and the reference axis loses its north component,
    // so it lies in the equator plane. Example: north (0,0,2) becomes (0,0,1) and ref (1,0,1)
    // becomes (1,0,0).
    const OdGeVector3d north = northAxis.isZeroLength() ? OdGeVector3d::kZAxis : northAxis.normal();
    OdGeVector3d ref = refAxis - north * refAxis.dotProduct(north);
    // A reference axis that is parallel to north, or zero, leaves nothing after that step, so the
    // arbitrary-axis rule picks one.
    ref = ref.isZeroLength() ? odgeArbitraryXAxis(north) : ref.normal();
    m_radius = radius;
    m_center = center;
    m_northAxis = north;
    m_refAxis = ref;
    m_startAngleU = startAngleU;
    m_endAngleU = endAngleU;
    m_startAngleV = startAngleV;
    m_endAngleV = endAngleV;
    return *this;
}

OdGePoint3d OdGeSphere::evalPoint(const OdGePoint2d& param) const
{
    OdGeVector3dArray unused;
    OdGeVector3d normal;
    return evalPoint(param, 0, unused, normal);
}

OdGePoint3d OdGeSphere::evalPoint(const OdGePoint2d& param, int numDeriv, OdGeVector3dArray& derivatives,
                                  OdGeVector3d& normal) const
{
    // east completes a right-handed frame with ref and north; u = 0, v = 0 maps to center + radius
    // * ref, and v = pi/2 maps to the north pole.
    const OdGeVector3d east = m_northAxis.crossProduct(m_refAxis);
    const double cu = std::cos(param.x), su = std::sin(param.x);
    const double cv = std::cos(param.y), sv = std::sin(param.y);
    // The outward unit direction: the normal whatever the radius.
    normal = (m_refAxis * cu + east * su) * cv + m_northAxis * sv;
    // Cleared even for numDeriv 0, so stale entries never remain; a numDeriv above 1 still yields
    // only d/du and d/dv.
    derivatives.clear();
    if (numDeriv >= 1) {
        // d/du carries cos v, so it is zero at the poles.
        derivatives.append((m_refAxis * -su + east * cu) * (m_radius * cv));
        derivatives.append((m_refAxis * cu + east * su) * (-m_radius * sv) + m_northAxis * (m_radius * cv));
    }
    return m_center + normal * m_radius;
}

void OdGeSphere::getEnvelope(OdGeInterval& u, OdGeInterval& v) const
{
    u.set(m_startAngleU, m_endAngleU);
    v.set(m_startAngleV, m_endAngleV);
}
