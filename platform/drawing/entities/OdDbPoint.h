/*
 * Declares a point entity: a position plus a thickness, an extrusion normal and an ecsRotation
 * angle, each with a getter and a setter, and the entity overrides for transforming, extents,
 * object snaps, drawing and DWG and DXF filing.
 */
#pragma once

#include "OdDbEntity.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

class OdDbPoint : public OdDbEntity {
    DRX_DECLARE_MEMBERS(OdDbPoint);

public:
    OdDbPoint() = default;
    OdGePoint3d position() const;
    void setPosition(const OdGePoint3d& position);
    double thickness() const;
    void setThickness(double thickness);
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);
    double ecsRotation() const;
    void setEcsRotation(double angle);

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
    OdGePoint3d m_position;
    /* Starts as the unit Z axis, so a default point's normal matches the world XY plane's. */
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    /* Thickness and rotation both default to zero. */
    double m_thickness = 0.0;
    double m_ecsRotation = 0.0;
};

using OdDbPointPtr = OdSmartPtr<OdDbPoint>;
