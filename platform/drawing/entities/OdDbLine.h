/*
 * Declares the line entity: a curve between two world-space points, with a unit normal and a
 * thickness along that normal. Its accessors, transform, extents and dwg filing are defined in
 * OdDbLine.cpp.
 */
#pragma once

#include "OdDbEntity.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

class OdDbLine : public OdDbCurve {
    DRX_DECLARE_MEMBERS(OdDbLine);

public:
    OdDbLine() = default;
    OdGePoint3d startPoint() const;
    void setStartPoint(const OdGePoint3d& point);
    OdGePoint3d endPoint() const;
    void setEndPoint(const OdGePoint3d& point);
    double thickness() const;
    void setThickness(double thickness);
    OdGeVector3d normal() const;
    // Throws OdError(eInvalidInput) for a zero vector.
    void setNormal(const OdGeVector3d& normal);

    // Both always return eOk and copy out the stored point.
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
    OdGePoint3d m_start;
    OdGePoint3d m_end;
    // Defaults to the world z axis. setNormal keeps it at unit length.
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    // Zero means no extrusion. getGeomExtents adds the extruded ends only when this is nonzero.
    double m_thickness = 0.0;
};

using OdDbLinePtr = OdSmartPtr<OdDbLine>;
