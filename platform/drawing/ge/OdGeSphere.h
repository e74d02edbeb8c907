#pragma once

#include "OdGeSurface.h"
#include "OdGeVector3d.h"

// A sphere, or a patch of one between two longitudes (u, about the north axis
// from the reference axis) and two latitudes (v, from the equator towards the
// north pole). Normals point outwards.
class OdGeSphere : public OdGeSurface
{
public:
    OdGeSphere() = default; // the whole unit sphere at the origin
    OdGeSphere(double radius, const OdGePoint3d& center);
    OdGeSphere(double radius, const OdGePoint3d& center, const OdGeVector3d& northAxis, const OdGeVector3d& refAxis,
               double startAngleU, double endAngleU, double startAngleV, double endAngleV);

    const OdGePoint3d& center() const { return m_center; }
    double radius() const { return m_radius; }
    const OdGeVector3d& northAxis() const { return m_northAxis; }
    const OdGeVector3d& refAxis() const { return m_refAxis; }
    OdGeSphere& setCenter(const OdGePoint3d& center)
    {
        m_center = center;
        return *this;
    }
    OdGeSphere& setRadius(double radius)
    {
        m_radius = radius;
        return *this;
    }
    // The axes are normalised and the reference axis made perpendicular to the north axis.
    OdGeSphere& set(double radius, const OdGePoint3d& center, const OdGeVector3d& northAxis,
                    const OdGeVector3d& refAxis, double startAngleU, double endAngleU, double startAngleV,
                    double endAngleV);

    OdGePoint3d evalPoint(const OdGePoint2d& param) const override;
    OdGePoint3d evalPoint(const OdGePoint2d& param, int numDeriv, OdGeVector3dArray& derivatives,
                          OdGeVector3d& normal) const override;
    void getEnvelope(OdGeInterval& u, OdGeInterval& v) const override;

private:
    OdGePoint3d m_center;
    double m_radius = 1.0;
    OdGeVector3d m_northAxis{0.0, 0.0, 1.0};
    OdGeVector3d m_refAxis{1.0, 0.0, 0.0};
    double m_startAngleU = 0.0;
    double m_endAngleU = kOdGeTwoPi;
    double m_startAngleV = -kOdGeHalfPi;
    double m_endAngleV = kOdGeHalfPi;
};
