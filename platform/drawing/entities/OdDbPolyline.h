#pragma once

// The lightweight polyline: 2D vertices in its plane (normal and elevation), each
// with a bulge and start and end widths.

#include "OdDbEntity.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

#include <vector>

class OdDbPolyline : public OdDbCurve {
    DRX_DECLARE_MEMBERS(OdDbPolyline);

public:
    OdDbPolyline() = default;

    unsigned int numVerts() const;
    // Index may be numVerts() (append); larger throws OdError_InvalidIndex.
    void addVertexAt(unsigned int index, const OdGePoint2d& point, double bulge = 0.0, double startWidth = -1.0,
                     double endWidth = -1.0);
    void removeVertexAt(unsigned int index);
    void getPointAt(unsigned int index, OdGePoint2d& point) const;
    // The vertex in world coordinates.
    void getPointAt(unsigned int index, OdGePoint3d& point) const;
    void setPointAt(unsigned int index, const OdGePoint2d& point);
    double getBulgeAt(unsigned int index) const;
    void setBulgeAt(unsigned int index, double bulge);
    void getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
    void setWidthsAt(unsigned int index, double startWidth, double endWidth);
    // Keeps the first numVerts vertices (reuse), or empties the polyline.
    void reset(bool reuse, unsigned int numVerts);

    bool isClosed() const override;
    void setClosed(bool closed);
    double elevation() const;
    void setElevation(double elevation);
    double thickness() const;
    void setThickness(double thickness);
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);
    double getConstantWidth() const;
    void setConstantWidth(double width);

    OdResult getStartPoint(OdGePoint3d& point) const override;
    OdResult getEndPoint(OdGePoint3d& point) const override;
    OdResult explode(OdRxObjectPtrArray& entitySet) const override;
    // Edge i (its selection marker, 1 for the first segment) as a line or arc.
    OdDbEntityPtr subentPtr(const OdDbFullSubentPath& path) const override;
    // Moves the two vertices of each edge named (each vertex once); the vertices
    // must stay in the polyline's plane (eNotApplicable, nothing moved).
    OdResult transformSubentPathsBy(const OdDbFullSubentPathArray& paths, const OdGeMatrix3d& transform) override;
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
    struct Vertex {
        OdGePoint2d point;
        double bulge = 0.0;
        double startWidth = 0.0;
        double endWidth = 0.0;
    };
    const Vertex& vertexAt(unsigned int index) const;
    Vertex& vertexAt(unsigned int index);

    std::vector<Vertex> m_vertices;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_elevation = 0.0;
    double m_thickness = 0.0;
    double m_constantWidth = 0.0;
    bool m_closed = false;
};

using OdDbPolylinePtr = OdSmartPtr<OdDbPolyline>;
