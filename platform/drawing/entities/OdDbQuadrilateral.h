#pragma once

// What solids and traces share: a filled quadrilateral (a triangle when its last two
// corners coincide) in the plane of its normal; corners in world coordinates, filed in
// the plane's. Both file the same groups under the same subclass marker.

#include "OdDbEntity.h"

class OdDbQuadrilateral : public OdDbEntity {
public:
    // Index 0..3; others throw OdError(eInvalidIndex).
    void getPointAt(OdUInt16 index, OdGePoint3d& point) const;
    void setPointAt(OdUInt16 index, const OdGePoint3d& point);
    double thickness() const;
    void setThickness(double thickness);
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);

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
    OdGePoint3d m_points[4];
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_thickness = 0.0;
};

