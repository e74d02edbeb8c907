/*
 * Declares the polygon mesh entity, its position-only vertex subentity and the PolyMeshType
 * enumeration. Vertices are appended one at a time into a forward-declared Owned block, which
 * vertexIterator walks. The grid sizes, closure flags and mesh type are plain fields behind
 * accessor pairs, and the overrides act on the mesh as a whole.
 */
#pragma once

// The polygon mesh: an M by N grid of vertices, open or closed in each direction.

#include "OdDb2dPolyline.h"

namespace OdDb {
// The values are not consecutive (0, 5, 6, 8), so tests must name the enumerators rather than
// assume a range.
enum PolyMeshType { kSimpleMesh = 0, kQuadSurfaceMesh = 5, kCubicSurfaceMesh = 6, kBezierSurfaceMesh = 8 };
} // namespace OdDb

class OdDbPolygonMeshVertex : public OdDbVertex {
    DRX_DECLARE_MEMBERS(OdDbPolygonMeshVertex);

public:
    OdDbPolygonMeshVertex() = default;
    OdGePoint3d position() const;
    void setPosition(const OdGePoint3d& position);

    OdResult transformBy(const OdGeMatrix3d& transform) override;
    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    OdGePoint3d m_position;
};

using OdDbPolygonMeshVertexPtr = OdSmartPtr<OdDbPolygonMeshVertex>;

class OdDbPolygonMesh : public OdDbEntity {
    DRX_DECLARE_MEMBERS(OdDbPolygonMesh);

public:
    OdDbPolygonMesh();
    // Defined out of line because Owned is incomplete here, and std::unique_ptr needs its complete
    // type to delete it.
    ~OdDbPolygonMesh() override;
    OdDbObjectId appendVertex(OdDbPolygonMeshVertex* vertex);
    OdDbObjectIteratorPtr vertexIterator() const;
    OdInt16 mSize() const;
    void setMSize(OdInt16 size);
    OdInt16 nSize() const;
    void setNSize(OdInt16 size);
    bool isMClosed() const;
    bool isNClosed() const;
    void makeMClosed();
    void makeMOpen();
    void makeNClosed();
    void makeNOpen();
    OdDb::PolyMeshType polyMeshType() const;
    void setPolyMeshType(OdDb::PolyMeshType type);

    OdResult explode(OdRxObjectPtrArray& entitySet) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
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
    std::unique_ptr<Owned> m_vertices;
    // Both grid sizes start at zero, so a new mesh describes no grid until setMSize and setNSize
    // are called.
    OdInt16 m_mSize = 0;
    OdInt16 m_nSize = 0;
    OdInt16 m_mDensity = 0;
    OdInt16 m_nDensity = 0;
    OdDb::PolyMeshType m_type = OdDb::kSimpleMesh;
    // A new mesh is open in both directions until makeMClosed or makeNClosed is called.
    bool m_mClosed = false;
    bool m_nClosed = false;
};

using OdDbPolygonMeshPtr = OdSmartPtr<OdDbPolygonMesh>;
