#pragma once

// A spline: its NURBS data (degree, knots, control points, weights when
// rational) and, when it was drawn through points, its fit data (fit points,
// tolerance, end tangents).

#include "OdDbEntity.h"
#include "OdGeArrays.h"

class OdDbSpline : public OdDbCurve {
    DRX_DECLARE_MEMBERS(OdDbSpline);

public:
    OdDbSpline() = default;
    // Throws OdError(eInvalidInput) for a degree outside 1..25, fewer control
    // points than degree + 1, a knot count other than points + degree + 1 or
    // decreasing knots, or weights that are not one positive value per point.
    void setNurbsData(int degree, bool rational, bool closed, bool periodic, const OdGePoint3dArray& controlPoints,
                      const OdGeDoubleArray& knots, const OdGeDoubleArray& weights, double controlPtTol = 1e-10,
                      double knotTol = 1e-10);
    void getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic, OdGePoint3dArray& controlPoints,
                      OdGeDoubleArray& knots, OdGeDoubleArray& weights, double& controlPtTol, double& knotTol) const;
    // Makes the NURBS data of the curve through the points: at most the degree
    // given, chord-length parameters, and the end tangents (by direction; a zero
    // one estimated from the three points at its end). Throws
    // OdError(eInvalidInput) for a degree outside 1..25 before changing anything.
    void setFitData(const OdGePoint3dArray& fitPoints, int degree, double fitTolerance, const OdGeVector3d& startTangent,
                    const OdGeVector3d& endTangent);
    // eNotApplicable when the spline has no fit data.
    OdResult getFitData(OdGePoint3dArray& fitPoints, int& degree, double& fitTolerance, bool& tangentsExist,
                        OdGeVector3d& startTangent, OdGeVector3d& endTangent) const;
    bool hasFitData() const;
    void purgeFitData();
    int degree() const;
    bool isRational() const;
    bool isPeriodic() const;
    bool isClosed() const override;
    int numControlPoints() const;
    int numFitPoints() const;
    OdResult getControlPointAt(int index, OdGePoint3d& point) const;
    OdResult getFitPointAt(int index, OdGePoint3d& point) const;
    double weightAt(int index) const;
    // The normal of a planar spline (zero when it is not planar).
    OdGeVector3d normal() const;

    OdResult getStartPoint(OdGePoint3d& point) const override;
    OdResult getEndPoint(OdGePoint3d& point) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // Of points along the curve (of the fit points when it has no valid NURBS data).
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker marker, const OdGePoint3d& pickPoint,
                               const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                               OdGePoint3dArray& snapPoints) const override;

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    bool validNurbs() const;

    OdGePoint3dArray m_controlPoints;
    OdGeDoubleArray m_knots;
    OdGeDoubleArray m_weights;
    OdGePoint3dArray m_fitPoints;
    OdGeVector3d m_startTangent;
    OdGeVector3d m_endTangent;
    OdGeVector3d m_normal;
    double m_controlPtTol = 1e-10;
    double m_knotTol = 1e-10;
    double m_fitTol = 0.0;
    OdInt16 m_degree = 3;
    OdInt16 m_flags = 0; // 1 closed, 2 periodic, 4 rational, 8 planar, 16 linear
};

using OdDbSplinePtr = OdSmartPtr<OdDbSpline>;
