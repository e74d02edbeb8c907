#pragma once

// An ellipse or elliptical arc: centre, major axis (world vector, its length the
// major radius), the normal of its plane, the ratio of minor to major radius and
// the start and end parameters (0 to 2 pi for a whole ellipse).

#include "OdDbEntity.h"

class OdDbEllipse : public OdDbCurve {
    DRX_DECLARE_MEMBERS(OdDbEllipse);

public:
    OdDbEllipse() = default;
    // Angles are measured in the ellipse's plane from the major axis. Throws
    // OdError(eInvalidInput) for a zero normal or axis, an axis off the plane, or a
    // ratio outside (0, 1].
    void set(const OdGePoint3d& center, const OdGeVector3d& unitNormal, const OdGeVector3d& majorAxis,
             double radiusRatio, double startAngle = 0.0, double endAngle = 6.283185307179586);
    void get(OdGePoint3d& center, OdGeVector3d& unitNormal, OdGeVector3d& majorAxis, double& radiusRatio,
             double& startAngle, double& endAngle) const;
    OdGePoint3d center() const;
    void setCenter(const OdGePoint3d& center);
    OdGeVector3d normal() const;
    OdGeVector3d majorAxis() const;
    OdGeVector3d minorAxis() const;
    double radiusRatio() const;
    void setRadiusRatio(double ratio);
    double startAngle() const;
    void setStartAngle(double angle);
    double endAngle() const;
    void setEndAngle(double angle);
    double startParam() const;
    void setStartParam(double param);
    double endParam() const;
    void setEndParam(double param);
    double paramAtAngle(double angle) const;
    double angleAtParam(double param) const;
    OdGePoint3d pointAtParam(double param) const;

    bool isClosed() const override;
    OdResult getStartPoint(OdGePoint3d& point) const override;
    OdResult getEndPoint(OdGePoint3d& point) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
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
    OdGePoint3d m_center;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    OdGeVector3d m_majorAxis{1.0, 0.0, 0.0};
    double m_ratio = 1.0;
    double m_startParam = 0.0;
    double m_endParam = 6.283185307179586;
};

using OdDbEllipsePtr = OdSmartPtr<OdDbEllipse>;
