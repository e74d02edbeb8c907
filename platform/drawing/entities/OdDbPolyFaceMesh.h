/*
 * Declares the polyface mesh entity and its two kinds of owned subentity, position vertices and
 * face records, both derived from OdDbVertex. Callers build a mesh by appending vertices and face
 * records. The mesh keeps them behind a forward-declared Owned block held by a unique pointer, and
 * vertexIterator walks them. Face records hold only vertex numbers, so only the vertex and mesh
 * types carry geometry to transform.
 */
#pragma once

// The polyface mesh: a list of vertices and a list of faces, each face naming up
// to four vertices by their 1-based number (negative for an invisible edge).

#include "OdDb2dPolyline.h"

class OdDbPolyFaceMeshVertex : public OdDbVertex {
    DRX_DECLARE_MEMBERS(OdDbPolyFaceMeshVertex);

public:
    OdDbPolyFaceMeshVertex() = default;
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

using OdDbPolyFaceMeshVertexPtr = OdSmartPtr<OdDbPolyFaceMeshVertex>;

class OdDbFaceRecord : public OdDbVertex {
    DRX_DECLARE_MEMBERS(OdDbFaceRecord);

public:
    OdDbFaceRecord() = default;
    // Index 0..3; others throw OdError(eInvalidIndex).
    OdInt16 getVertexAt(OdUInt16 index) const;
    void setVertexAt(OdUInt16 index, OdInt16 vertexNumber);
    bool isEdgeVisibleAt(OdUInt16 index) const;
    void makeEdgeVisibleAt(OdUInt16 index);
    void makeEdgeInvisibleAt(OdUInt16 index);

    // Face records carry no coordinates, so any transform leaves them unchanged and succeeds.
    OdResult transformBy(const OdGeMatrix3d&) override { return eOk; }
    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    // All four slots start at zero, which names no vertex under the 1-based numbering.
    OdInt16 m_vertices[4] = {0, 0, 0, 0};
};

using OdDbFaceRecordPtr = OdSmartPtr<OdDbFaceRecord>;

class OdDbPolyFaceMesh : public OdDbEntity {
    DRX_DECLARE_MEMBERS(OdDbPolyFaceMesh);

public:
    OdDbPolyFaceMesh();
    // Declared here and defined out of line because Owned is incomplete in this header, and
    // std::unique_ptr needs its complete type to delete it.
    ~OdDbPolyFaceMesh() override;
    OdDbObjectId appendVertex(OdDbPolyFaceMeshVertex* vertex);
    OdDbObjectId appendFaceRecord(OdDbFaceRecord* face);
    // Vertices first, then the face records, as filed.
    OdDbObjectIteratorPtr vertexIterator() const;
    OdInt16 numVertices() const;
    OdInt16 numFaces() const;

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
    // Any member that reaches into the owned vertices and faces must be defined where Owned is
    // complete.
    std::unique_ptr<Owned> m_entities;
};

using OdDbPolyFaceMeshPtr = OdSmartPtr<OdDbPolyFaceMesh>;
