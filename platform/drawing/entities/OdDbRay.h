#pragma once

// A half-line from its base point along its unit direction. It has no bounded
// extents: getGeomExtents answers eInvalidExtents.

#include "OdDbEntity.h"

class OdDbRay : public OdDbCurve {
    DRX_DECLARE_MEMBERS(OdDbRay);

public:
    OdDbRay() = default;
    OdGePoint3d basePoint() const;
    void setBasePoint(const OdGePoint3d& point);
    OdGeVector3d unitDir() const;
    // Throws OdError(eInvalidInput) for a zero vector.
    void setUnitDir(const OdGeVector3d& direction);

    OdResult getStartPoint(OdGePoint3d& point) const override;
    OdResult getEndPoint(OdGePoint3d& point) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    OdGePoint3d m_base;
    OdGeVector3d m_direction{1.0, 0.0, 0.0};
};

using OdDbRayPtr = OdSmartPtr<OdDbRay>;
