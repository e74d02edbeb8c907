#pragma once

#include "OdGeCurve3d.h"
#include "OdGeVector3d.h"

// An ellipse or an arc of one. The parameter t gives
// center + majorRadius cos t majorAxis + minorRadius sin t minorAxis, so it is
// not the angle of the point seen from the centre (except on a circle); the
// conversions below go between the two.
class OdGeEllipArc3d : public OdGeCurve3d
{
public:
    OdGeEllipArc3d() = default; // the unit circle in the XY plane
    OdGeEllipArc3d(const OdGePoint3d& center, const OdGeVector3d& majorAxis, const OdGeVector3d& minorAxis,
                   double majorRadius, double minorRadius, double startParam = 0.0, double endParam = kOdGeTwoPi);

    // The axes are normalised and the minor axis made perpendicular to the major.
    OdGeEllipArc3d& set(const OdGePoint3d& center, const OdGeVector3d& majorAxis, const OdGeVector3d& minorAxis,
                        double majorRadius, double minorRadius, double startParam = 0.0,
                        double endParam = kOdGeTwoPi);
    // From a normal and a major-axis vector whose length is the major radius.
    OdGeEllipArc3d& set(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& majorAxisVector,
                        double radiusRatio, double startParam = 0.0, double endParam = kOdGeTwoPi);

    const OdGePoint3d& center() const { return m_center; }
    const OdGeVector3d& majorAxis() const { return m_majorAxis; }
    const OdGeVector3d& minorAxis() const { return m_minorAxis; }
    OdGeVector3d normal() const { return m_majorAxis.crossProduct(m_minorAxis); }
    double majorRadius() const { return m_majorRadius; }
    double minorRadius() const { return m_minorRadius; }
    double radiusRatio() const { return m_majorRadius == 0.0 ? 0.0 : m_minorRadius / m_majorRadius; }
    double startParam() const { return m_startParam; }
    double endParam() const { return m_endParam; }

    OdGePoint3d evalPoint(double param) const override;
    void getInterval(OdGeInterval& interval) const override { interval.set(m_startParam, m_endParam); }

    // The parameter of the point that lies at this angle from the major axis, and
    // back; both keep the quadrant, so whole turns map onto whole turns.
    double paramFromAngle(double angle) const;
    double angleFromParam(double param) const;

private:
    OdGePoint3d m_center;
    OdGeVector3d m_majorAxis{1.0, 0.0, 0.0};
    OdGeVector3d m_minorAxis{0.0, 1.0, 0.0};
    double m_majorRadius = 1.0;
    double m_minorRadius = 1.0;
    double m_startParam = 0.0;
    double m_endParam = kOdGeTwoPi;
};
