#pragma once

#include "OdGeCurve3d.h"

// A B-spline curve, rational when it has weights. Its points are computed by de
// Boor's algorithm (in homogeneous coordinates when rational).
class OdGeNurbCurve3d : public OdGeCurve3d
{
public:
    OdGeNurbCurve3d() = default; // no curve: evalPoint throws
    // Throws OdError(eInvalidInput) unless: degree >= 1; at least degree + 1
    // control points; exactly count + degree + 1 knots, never decreasing, with a
    // non-empty parameter range; no weights or one positive weight per point.
    OdGeNurbCurve3d(int degree, const OdGeDoubleArray& knots, const OdGePoint3dArray& controlPoints,
                    const OdGeDoubleArray& weights = OdGeDoubleArray());

    void set(int degree, const OdGeDoubleArray& knots, const OdGePoint3dArray& controlPoints,
             const OdGeDoubleArray& weights = OdGeDoubleArray());

    int degree() const { return m_degree; }
    int numControlPoints() const { return static_cast<int>(m_controlPoints.size()); }
    const OdGeDoubleArray& knots() const { return m_knots; }
    const OdGePoint3dArray& controlPoints() const { return m_controlPoints; }
    const OdGeDoubleArray& weights() const { return m_weights; }
    bool isRational() const { return !m_weights.isEmpty(); }

    // Parameters outside the interval are clamped onto it.
    OdGePoint3d evalPoint(double param) const override;
    // From the knot of index degree to the knot of index count.
    void getInterval(OdGeInterval& interval) const override;

private:
    int m_degree = 0;
    OdGeDoubleArray m_knots;
    OdGePoint3dArray m_controlPoints;
    OdGeDoubleArray m_weights;
};
