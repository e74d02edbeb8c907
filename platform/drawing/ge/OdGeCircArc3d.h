#pragma once

#include "OdGeCurve3d.h"
#include "OdGeVector3d.h"

// A circle or an arc of one: angles are measured counter-clockwise about the
// normal from the reference vector, and the parameter is the angle.
class OdGeCircArc3d : public OdGeCurve3d
{
public:
    OdGeCircArc3d() = default; // the unit circle in the XY plane
    // A full circle; the reference vector follows the arbitrary-axis rule.
    OdGeCircArc3d(const OdGePoint3d& center, const OdGeVector3d& normal, double radius);
    OdGeCircArc3d(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& refVec, double radius,
                  double startAng, double endAng);

    OdGeCircArc3d& set(const OdGePoint3d& center, const OdGeVector3d& normal, double radius);
    // The normal is normalised and the reference vector made perpendicular to it;
    // an end angle below the start angle runs on past 2 pi.
    OdGeCircArc3d& set(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& refVec,
                       double radius, double startAng, double endAng);

    const OdGePoint3d& center() const { return m_center; }
    const OdGeVector3d& normal() const { return m_normal; }
    const OdGeVector3d& refVec() const { return m_refVec; }
    double radius() const { return m_radius; }
    double startAng() const { return m_startAng; }
    double endAng() const { return m_endAng; }

    OdGePoint3d evalPoint(double angle) const override;
    void getInterval(OdGeInterval& interval) const override { interval.set(m_startAng, m_endAng); }
    double length() const { return m_radius * (m_endAng - m_startAng); }
    // The angle of p's projection onto the circle's plane, in [0, 2 pi).
    double paramOf(const OdGePoint3d& p) const;

private:
    OdGePoint3d m_center;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    OdGeVector3d m_refVec{1.0, 0.0, 0.0};
    double m_radius = 1.0;
    double m_startAng = 0.0;
    double m_endAng = kOdGeTwoPi;
};
