/*
 * Declares the leader as a curve entity that holds an ordered vertex list, a plane normal and a
 * horizontal direction, a dimension style kept as an id or a name, an optional annotation id, and
 * flags for the arrowhead, spline and hook line. Vertex indices start at 0; the first vertex is
 * the start point and the last is the end point.
 */
#pragma once

// A leader: a line or spline through its vertices (world coordinates) with an
// arrowhead at the first one, pointing from an annotation to a feature.

#include "OdDbEntity.h"
#include "OdGeArrays.h"

class OdDbLeader : public OdDbCurve {
    DRX_DECLARE_MEMBERS(OdDbLeader);

public:
    OdDbLeader() = default;
    int numVertices() const;
    // Throws OdError(eInvalidIndex) for a bad index.
    OdGePoint3d vertexAt(int index) const;
    void setVertexAt(int index, const OdGePoint3d& point);
    void appendVertex(const OdGePoint3d& point);
    void removeLastVertex();
    bool hasArrowHead() const;
    void enableArrowHead();
    void disableArrowHead();
    bool isSplined() const;
    void setToSplineLeader();
    void setToStraightLeader();
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);
    OdDbObjectId dimensionStyle() const;
    void setDimensionStyle(const OdDbObjectId& styleId);
    OdDbObjectId annotationObjId() const;
    void attachAnnotation(const OdDbObjectId& annotationId);
    void detachAnnotation();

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
    // Vertices in order; getStartPoint and getEndPoint read the first and last of them.
    OdGePoint3dArray m_vertices;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    // Unit direction carried through transformBy and filed with DXF group 211.
    OdGeVector3d m_horizontal{1.0, 0.0, 0.0};
    // When this is null, m_styleName stands in for the style on DXF output.
    OdDbObjectId m_style;
    OdString m_styleName;
    OdDbObjectId m_annotation;
    double m_textHeight = 0.0;
    double m_textWidth = 0.0;
    OdInt16 m_creation = 3; // no annotation
    bool m_arrowHead = true;
    bool m_splined = false;
    bool m_hookline = false;
};

using OdDbLeaderPtr = OdSmartPtr<OdDbLeader>;
