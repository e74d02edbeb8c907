/*
 * Declares a 3D face entity that holds four world-space corners and a set of edge-visibility
 * flags, with overrides for transforming, extents, snap points, drawing and DWG and DXF filing.
 */
#pragma once

// A 3D face: three or four corners in world coordinates, each edge visible or not.

#include "OdDbEntity.h"

class OdDbFace : public OdDbEntity {
    DRX_DECLARE_MEMBERS(OdDbFace);

public:
    OdDbFace() = default;
    // Index 0..3; others throw OdError(eInvalidIndex).
    void getVertexAt(OdUInt16 index, OdGePoint3d& point) const;
    void setVertexAt(OdUInt16 index, const OdGePoint3d& point);
    bool isEdgeVisibleAt(OdUInt16 index) const;
    void makeEdgeVisibleAt(OdUInt16 index);
    void makeEdgeInvisibleAt(OdUInt16 index);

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
    // Fixed storage for corners 0..3; by the declared index rule, other indices throw rather than
    // reach this array.
    OdGePoint3d m_points[4];
    OdInt16 m_invisibleEdges = 0;
};

using OdDbFacePtr = OdSmartPtr<OdDbFace>;
