#pragma once

// A full circle: centre in world coordinates, radius and the normal of its plane.

#include "OdDbEntity.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

class OdDbCircle : public OdDbCurve {
    DRX_DECLARE_MEMBERS(OdDbCircle);

public:
    OdDbCircle() = default;
    OdGePoint3d center() const;
    void setCenter(const OdGePoint3d& center);
    double radius() const;
    // Throws OdError(eInvalidInput) for a negative or non-finite radius.
    void setRadius(double radius);
    double thickness() const;
    void setThickness(double thickness);
    OdGeVector3d normal() const;
    // Throws OdError(eInvalidInput) for a zero vector.
    void setNormal(const OdGeVector3d& normal);

    bool isClosed() const override { return true; }
    // Start and end are the point at angle zero of the circle's plane.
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
    double m_radius = 0.0;
    double m_thickness = 0.0;
};

using OdDbCirclePtr = OdSmartPtr<OdDbCircle>;
