/*
 * Declares the 3D polyline and its vertex entity. Each vertex is a separate entity with a world
 * position and a type. The polyline owns its vertices through an opaque container and keeps only
 * its own type and closed flag. Callers add vertices with appendVertex and read them with
 * vertexIterator; start and end points, extents and transforms are derived from those vertices.
 */
#pragma once

// The 3D polyline: its vertices are entities of their own (owned by the polyline)
// with positions in world coordinates.

#include "OdDb2dPolyline.h"

namespace OdDb {
// These values are written as 16-bit numbers in DWG and range-checked on reading, so their
// numbering must not change.
enum Vertex3dType { k3dSimpleVertex = 0, k3dControlVertex = 1, k3dFitVertex = 2 };
// As with the vertex types, DWG reading accepts only 0 to 2.
enum Poly3dType { k3dSimplePoly = 0, k3dQuadSplinePoly = 1, k3dCubicSplinePoly = 2 };
} // namespace OdDb

class OdDb3dPolylineVertex : public OdDbVertex {
    DRX_DECLARE_MEMBERS(OdDb3dPolylineVertex);

public:
    OdDb3dPolylineVertex() = default;
    OdGePoint3d position() const;
    void setPosition(const OdGePoint3d& position);
    OdDb::Vertex3dType vertexType() const;
    void setVertexType(OdDb::Vertex3dType type);

    // Moves only this vertex's position. An unusable matrix gives eInvalidInput.
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    OdGePoint3d m_position;
    OdDb::Vertex3dType m_type = OdDb::k3dSimpleVertex;
};

using OdDb3dPolylineVertexPtr = OdSmartPtr<OdDb3dPolylineVertex>;

class OdDb3dPolyline : public OdDbCurve {
    DRX_DECLARE_MEMBERS(OdDb3dPolyline);

public:
    // Defined out of line because it allocates the Owned container.
    OdDb3dPolyline();
    // Must stay out of line: the unique_ptr needs Owned to be complete where it is destroyed.
    ~OdDb3dPolyline() override;
    // Appends a vertex; a resident polyline adds it to its database at once, one
    // outside a database keeps it until the polyline is added.
    OdDbObjectId appendVertex(OdDb3dPolylineVertex* vertex);
    OdDbObjectIteratorPtr vertexIterator() const;
    OdUInt32 numVertices() const;
    bool isClosed() const override;
    void makeClosed();
    void makeOpen();
    OdDb::Poly3dType polyType() const;
    void setPolyType(OdDb::Poly3dType type);

    OdResult getStartPoint(OdGePoint3d& point) const override;
    OdResult getEndPoint(OdGePoint3d& point) const override;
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
    struct Owned;
    // Set by the constructor and used by every vertex operation and by filing.
    std::unique_ptr<Owned> m_vertices;
    OdDb::Poly3dType m_type = OdDb::k3dSimplePoly;
    // When true, getEndPoint reports the first vertex.
    bool m_closed = false;
};

using OdDb3dPolylinePtr = OdSmartPtr<OdDb3dPolyline>;
