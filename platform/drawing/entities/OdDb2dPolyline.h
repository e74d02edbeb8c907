#pragma once

// The 2D polyline: its vertices are entities of their own (owned by the polyline,
// with their own handles), positioned in the polyline's plane.

#include "OdDbEntity.h"
#include "OdDbObjectIterator.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

#include <vector>

class OdDbVertex : public OdDbEntity {
    DRX_DECLARE_MEMBERS(OdDbVertex);

protected:
    OdDbVertex() = default;
};

namespace OdDb {
enum Vertex2dType { k2dVertex = 0, k2dSplineCtlVertex = 1, k2dSplineFitVertex = 2, k2dCurveFitVertex = 3 };
enum Poly2dType { k2dSimplePoly = 0, k2dFitCurvePoly = 1, k2dQuadSplinePoly = 2, k2dCubicSplinePoly = 3 };
} // namespace OdDb

class OdDb2dVertex : public OdDbVertex {
    DRX_DECLARE_MEMBERS(OdDb2dVertex);

public:
    OdDb2dVertex() = default;
    // The position in the polyline's coordinates (z is the polyline's elevation).
    OdGePoint3d position() const;
    void setPosition(const OdGePoint3d& position);
    double bulge() const;
    void setBulge(double bulge);
    double startWidth() const;
    void setStartWidth(double width);
    double endWidth() const;
    void setEndWidth(double width);
    OdDb::Vertex2dType vertexType() const;
    void setVertexType(OdDb::Vertex2dType type);

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    OdGePoint3d m_position;
    double m_bulge = 0.0;
    double m_startWidth = 0.0;
    double m_endWidth = 0.0;
    OdDb::Vertex2dType m_type = OdDb::k2dVertex;
};

using OdDb2dVertexPtr = OdSmartPtr<OdDb2dVertex>;

class OdDb2dPolyline : public OdDbCurve {
    DRX_DECLARE_MEMBERS(OdDb2dPolyline);

public:
    OdDb2dPolyline() = default;

    // Appends a vertex; a resident polyline adds it to its database at once, one
    // outside a database keeps it until the polyline is added.
    OdDbObjectId appendVertex(OdDb2dVertex* vertex);
    OdDbObjectIteratorPtr vertexIterator() const;
    OdUInt32 numVertices() const;

    bool isClosed() const override;
    // Whether the linetype runs on over the vertices as one pattern (else it starts
    // anew at each vertex).
    bool isLinetypeGenerationOn() const;
    void setLinetypeGenerationOn();
    void setLinetypeGenerationOff();
    void makeClosed();
    void makeOpen();
    OdDb::Poly2dType polyType() const;
    void setPolyType(OdDb::Poly2dType type);
    double elevation() const;
    void setElevation(double elevation);
    double thickness() const;
    void setThickness(double thickness);
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);
    double defaultStartWidth() const;
    void setDefaultStartWidth(double width);
    double defaultEndWidth() const;
    void setDefaultEndWidth(double width);
    // A vertex position in world coordinates.
    OdGePoint3d vertexPosition(const OdDb2dVertex* vertex) const;

    OdResult getStartPoint(OdGePoint3d& point) const override;
    OdResult getEndPoint(OdGePoint3d& point) const override;
    OdResult explode(OdRxObjectPtrArray& entitySet) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker marker, const OdGePoint3d& pickPoint,
                               const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                               OdGePoint3dArray& snapPoints) const override;
    OdResult subErase(bool erasing) override;
    void subAddedToDatabase() override;
    void copyFrom(const OdRxObject* source) override;

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    std::vector<OdDb2dVertexPtr> openVertices(OdDb::OpenMode mode) const;

    std::vector<OdDbObjectId> m_vertexIds;
    std::vector<OdDb2dVertexPtr> m_pending;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_elevation = 0.0;
    double m_thickness = 0.0;
    double m_defaultStartWidth = 0.0;
    double m_defaultEndWidth = 0.0;
    OdDb::Poly2dType m_type = OdDb::k2dSimplePoly;
    bool m_closed = false;
    bool m_linetypeGeneration = false;
};

using OdDb2dPolylinePtr = OdSmartPtr<OdDb2dPolyline>;
