// The polyface and polygon meshes with their vertices and face records.

#include "DbProperty.h"
#include "EntityDxf.h"
#include "OdDbFace.h"
#include "OdDbPolyFaceMesh.h"
#include "OdDbPolygonMesh.h"
#include "OwnedEntities.h"

using namespace DrawingRuntime;

// Both vertex kinds and the face record register under one exchange name, and both meshes share
// another. Their dxfOutFields methods below write different subclass markers and group 70 flags.
DRX_DEFINE_DB_CLASS(OdDbPolyFaceMeshVertex, OdDbVertex, OD_T("VERTEX"))
DRX_DEFINE_DB_CLASS(OdDbFaceRecord, OdDbVertex, OD_T("VERTEX"))
DRX_DEFINE_DB_CLASS(OdDbPolyFaceMesh, OdDbEntity, OD_T("POLYLINE"))
DRX_DEFINE_DB_CLASS(OdDbPolygonMeshVertex, OdDbVertex, OD_T("VERTEX"))
DRX_DEFINE_DB_CLASS(OdDbPolygonMesh, OdDbEntity, OD_T("POLYLINE"))

namespace {

// A mesh vertex: a position and its flags in the exchange format.
template <class Vertex>
void vertexDxfOut(const Vertex* vertex, OdDbDxfFiler* filer, const OdGePoint3d& position, const wchar_t* marker,
                  OdInt16 flags)
{
    // Calls the base entity version explicitly. A virtual call through vertex would dispatch back
    // to the caller's own dxfOutFields.
    vertex->OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbVertex"));
    filer->wrSubclassMarker(OdString(marker));
    filer->wrPoint3d(10, position);
    filer->wrInt16(70, flags);
}

OdResult vertexDxfIn(OdDbDxfFiler* filer, OdGePoint3d& position)
{
    // Only group 10 is used; every other group is consumed and ignored.
    readRest(filer, [&](int code) {
        if (code == 10)
            position = filer->rdPoint3d();
    });
    // If group 10 is absent, the position keeps its previous value, which is checked for
    // finiteness like a read one.
    return isFinite(position) ? eOk : eInvalidInput;
}

} // namespace

DB_PROPERTY(OdDbPolyFaceMeshVertex, OdGePoint3d, position, setPosition, const OdGePoint3d&, m_position)

OdResult OdDbPolyFaceMeshVertex::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    m_position.transformBy(transform);
    return eOk;
}

void OdDbPolyFaceMeshVertex::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    filer->wrPoint3d(m_position);
}

OdResult OdDbPolyFaceMeshVertex::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_position = filer->rdPoint3d();
    return eOk;
}

void OdDbPolyFaceMeshVertex::dxfOutFields(OdDbDxfFiler* filer) const
{
    vertexDxfOut(this, filer, m_position, L"AcDbPolyFaceMeshVertex", 192);
}

OdResult OdDbPolyFaceMeshVertex::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    return base != eOk ? base : vertexDxfIn(filer, m_position);
}

OdInt16 OdDbFaceRecord::getVertexAt(OdUInt16 index) const
{
    // Each of the four slots holds a vertex number whose sign marks that edge as hidden when
    // negative. Zero marks an unused slot. Index 0 to 3 is the only accepted range.
    assertReadEnabled();
    if (index > 3)
        throw OdError(eInvalidIndex);
    return static_cast<OdInt16>(std::abs(m_vertices[index]));
}

void OdDbFaceRecord::setVertexAt(OdUInt16 index, OdInt16 vertexNumber)
{
    if (index > 3)
        throw OdError(eInvalidIndex);
    assertWriteEnabled();
    const bool hidden = m_vertices[index] < 0;
    // The slot's hidden sign is kept. Example: a slot holding -3 set to 5 becomes -5.
    m_vertices[index] = static_cast<OdInt16>(hidden ? -std::abs(vertexNumber) : std::abs(vertexNumber));
}

bool OdDbFaceRecord::isEdgeVisibleAt(OdUInt16 index) const
{
    assertReadEnabled();
    if (index > 3)
        throw OdError(eInvalidIndex);
    return m_vertices[index] >= 0;
}

void OdDbFaceRecord::makeEdgeVisibleAt(OdUInt16 index)
{
    if (index > 3)
        throw OdError(eInvalidIndex);
    assertWriteEnabled();
    // Only the sign changes, and zero stays zero, so an unused slot cannot be marked hidden.
    m_vertices[index] = static_cast<OdInt16>(std::abs(m_vertices[index]));
}

void OdDbFaceRecord::makeEdgeInvisibleAt(OdUInt16 index)
{
    if (index > 3)
        throw OdError(eInvalidIndex);
    assertWriteEnabled();
    m_vertices[index] = static_cast<OdInt16>(-std::abs(m_vertices[index]));
}

void OdDbFaceRecord::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    // All four slots are written with their signs, and dwgInFields reads back exactly four.
    for (OdInt16 vertex : m_vertices)
        filer->wrInt16(vertex);
}

OdResult OdDbFaceRecord::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    for (OdInt16& vertex : m_vertices)
        vertex = filer->rdInt16();
    return eOk;
}

void OdDbFaceRecord::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbFaceRecord"));
    filer->wrPoint3d(10, OdGePoint3d::kOrigin);
    filer->wrInt16(70, 128);
    for (int i = 0; i < 4; ++i) {
        // Unused zero slots are omitted. Slots 0 to 3 go out in groups 71 to 74, signs included.
        if (m_vertices[i] != 0)
            filer->wrInt16(71 + i, m_vertices[i]);
    }
}

OdResult OdDbFaceRecord::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    readRest(filer, [&](int code) {
        // Groups 71 to 74 fill slots 0 to 3. A slot whose group is missing keeps its current
        // value.
        if (code >= 71 && code <= 74)
            m_vertices[code - 71] = filer->rdInt16();
    });
    return eOk;
}

struct OdDbPolyFaceMesh::Owned : OwnedEntities {};

OdDbPolyFaceMesh::OdDbPolyFaceMesh() : m_entities(new Owned) {}
OdDbPolyFaceMesh::~OdDbPolyFaceMesh() = default;

OdDbObjectId OdDbPolyFaceMesh::appendVertex(OdDbPolyFaceMeshVertex* vertex)
{
    assertWriteEnabled();
    // Vertices and face records share one owned list in append order. explode numbers vertices by
    // their order among the vertex entries only.
    return m_entities->append(this, vertex);
}

OdDbObjectId OdDbPolyFaceMesh::appendFaceRecord(OdDbFaceRecord* face)
{
    assertWriteEnabled();
    return m_entities->append(this, face);
}

void OdDbPolyFaceMesh::subAddedToDatabase() { m_entities->addPending(this); }

OdDbObjectIteratorPtr OdDbPolyFaceMesh::vertexIterator() const
{
    assertReadEnabled();
    return m_entities->iterator(isDBRO());
}

OdInt16 OdDbPolyFaceMesh::numVertices() const
{
    assertReadEnabled();
    // Counts only the entries that open as polyface vertices, so face records are not included.
    return static_cast<OdInt16>(m_entities->open<OdDbPolyFaceMeshVertex>(isDBRO(), OdDb::kForRead).size());
}

OdInt16 OdDbPolyFaceMesh::numFaces() const
{
    assertReadEnabled();
    return static_cast<OdInt16>(m_entities->open<OdDbFaceRecord>(isDBRO(), OdDb::kForRead).size());
}

OdResult OdDbPolyFaceMesh::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    // Only vertices carry geometry; face records hold nothing but vertex numbers.
    m_entities->transformVertices<OdDbPolyFaceMeshVertex>(isDBRO(), transform);
    return eOk;
}

OdResult OdDbPolyFaceMesh::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    return m_entities->vertexExtents<OdDbPolyFaceMeshVertex>(isDBRO(), extents);
}

OdResult OdDbPolyFaceMesh::subErase(bool erasing)
{
    // The erase flag is passed to every owned entity, and the result is always eOk.
    m_entities->erase(erasing);
    return eOk;
}

void OdDbPolyFaceMesh::copyFrom(const OdRxObject* source)
{
    OdDbEntity::copyFrom(source);
    // The source must be a polyface mesh. The cast is unchecked.
    const OdDbPolyFaceMesh* other = static_cast<const OdDbPolyFaceMesh*>(source);
    m_entities->copyFrom(this, *other->m_entities, other->isDBRO());
}

void OdDbPolyFaceMesh::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    m_entities->dwgOut(filer);
}

OdResult OdDbPolyFaceMesh::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_entities->dwgIn(filer);
    return eOk;
}

void OdDbPolyFaceMesh::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbPolyFaceMesh"));
    filer->wrInt16(66, 1);
    filer->wrPoint3d(10, OdGePoint3d::kOrigin);
    filer->wrInt16(70, 64);
    // Both counts are computed from the owned entities at write time rather than stored.
    filer->wrInt16(71, numVertices());
    filer->wrInt16(72, numFaces());
}

OdResult OdDbPolyFaceMesh::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    // The counts follow from the vertex records.
    readRest(filer, [](int) {});
    return eOk;
}

DB_PROPERTY(OdDbPolygonMeshVertex, OdGePoint3d, position, setPosition, const OdGePoint3d&, m_position)

OdResult OdDbPolygonMeshVertex::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    m_position.transformBy(transform);
    return eOk;
}

void OdDbPolygonMeshVertex::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    filer->wrPoint3d(m_position);
}

OdResult OdDbPolygonMeshVertex::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_position = filer->rdPoint3d();
    return eOk;
}

void OdDbPolygonMeshVertex::dxfOutFields(OdDbDxfFiler* filer) const
{
    vertexDxfOut(this, filer, m_position, L"AcDbPolygonMeshVertex", 64);
}

OdResult OdDbPolygonMeshVertex::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    return base != eOk ? base : vertexDxfIn(filer, m_position);
}

struct OdDbPolygonMesh::Owned : OwnedEntities {};

OdDbPolygonMesh::OdDbPolygonMesh() : m_vertices(new Owned) {}
OdDbPolygonMesh::~OdDbPolygonMesh() = default;

OdDbObjectId OdDbPolygonMesh::appendVertex(OdDbPolygonMeshVertex* vertex)
{
    assertWriteEnabled();
    return m_vertices->append(this, vertex);
}

void OdDbPolygonMesh::subAddedToDatabase() { m_vertices->addPending(this); }

OdDbObjectIteratorPtr OdDbPolygonMesh::vertexIterator() const
{
    assertReadEnabled();
    return m_vertices->iterator(isDBRO());
}

DB_PROPERTY(OdDbPolygonMesh, OdInt16, mSize, setMSize, OdInt16, m_mSize)
DB_PROPERTY(OdDbPolygonMesh, OdInt16, nSize, setNSize, OdInt16, m_nSize)
DB_PROPERTY(OdDbPolygonMesh, OdDb::PolyMeshType, polyMeshType, setPolyMeshType, OdDb::PolyMeshType, m_type)

bool OdDbPolygonMesh::isMClosed() const
{
    assertReadEnabled();
    return m_mClosed;
}

bool OdDbPolygonMesh::isNClosed() const
{
    assertReadEnabled();
    return m_nClosed;
}

void OdDbPolygonMesh::makeMClosed()
{
    assertWriteEnabled();
    m_mClosed = true;
}

void OdDbPolygonMesh::makeMOpen()
{
    assertWriteEnabled();
    m_mClosed = false;
}

void OdDbPolygonMesh::makeNClosed()
{
    assertWriteEnabled();
    m_nClosed = true;
}

void OdDbPolygonMesh::makeNOpen()
{
    assertWriteEnabled();
    m_nClosed = false;
}

OdResult OdDbPolygonMesh::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    m_vertices->transformVertices<OdDbPolygonMeshVertex>(isDBRO(), transform);
    return eOk;
}

OdResult OdDbPolygonMesh::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    return m_vertices->vertexExtents<OdDbPolygonMeshVertex>(isDBRO(), extents);
}

OdResult OdDbPolygonMesh::subErase(bool erasing)
{
    m_vertices->erase(erasing);
    return eOk;
}

void OdDbPolygonMesh::copyFrom(const OdRxObject* source)
{
    OdDbEntity::copyFrom(source);
    const OdDbPolygonMesh* other = static_cast<const OdDbPolygonMesh*>(source);
    m_vertices->copyFrom(this, *other->m_vertices, other->isDBRO());
}

void OdDbPolygonMesh::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    // The order must match dwgInFields. Owned vertices follow the grid fields.
    filer->wrInt16(m_mSize);
    filer->wrInt16(m_nSize);
    filer->wrInt16(m_mDensity);
    filer->wrInt16(m_nDensity);
    filer->wrInt16(static_cast<OdInt16>(m_type));
    filer->wrBool(m_mClosed);
    filer->wrBool(m_nClosed);
    m_vertices->dwgOut(filer);
}

OdResult OdDbPolygonMesh::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_mSize = filer->rdInt16();
    m_nSize = filer->rdInt16();
    m_mDensity = filer->rdInt16();
    m_nDensity = filer->rdInt16();
    m_type = static_cast<OdDb::PolyMeshType>(filer->rdInt16());
    m_mClosed = filer->rdBool();
    m_nClosed = filer->rdBool();
    m_vertices->dwgIn(filer);
    return eOk;
}

void OdDbPolygonMesh::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbPolygonMesh"));
    filer->wrInt16(66, 1);
    filer->wrPoint3d(10, OdGePoint3d::kOrigin);
    // Example: an M-closed mesh of type 5 gets 16 | 1 | 4 = 21.
    OdInt16 flags = 16;
    if (m_mClosed)
        flags |= 1;
    if (m_nClosed)
        flags |= 32;
    if (m_type != OdDb::kSimpleMesh)
        flags |= 4;
    filer->wrInt16(70, flags);
    filer->wrInt16(71, m_mSize);
    filer->wrInt16(72, m_nSize);
    filer->wrInt16(73, m_mDensity);
    filer->wrInt16(74, m_nDensity);
    filer->wrInt16(75, static_cast<OdInt16>(m_type));
}

OdResult OdDbPolygonMesh::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    OdInt16 flags = 0;
    OdInt16 type = 0;
    readRest(filer, [&](int code) {
        switch (code) {
        case 70: flags = filer->rdInt16(); break;
        case 71: m_mSize = filer->rdInt16(); break;
        case 72: m_nSize = filer->rdInt16(); break;
        case 73: m_mDensity = filer->rdInt16(); break;
        case 74: m_nDensity = filer->rdInt16(); break;
        case 75: type = filer->rdInt16(); break;
        default: break;
        }
    });
    // Sizes have already been assigned by this point, so a rejected negative size stays stored.
    if (m_mSize < 0 || m_nSize < 0)
        return eInvalidInput;
    m_mClosed = (flags & 1) != 0;
    m_nClosed = (flags & 32) != 0;
    // Any type other than 5, 6 or 8 becomes kSimpleMesh. Flag bits other than 1 and 32 are
    // ignored.
    m_type = (type == 5 || type == 6 || type == 8) ? static_cast<OdDb::PolyMeshType>(type) : OdDb::kSimpleMesh;
    return eOk;
}

namespace {

OdDbFacePtr faceThrough(const OdDbEntity& owner, const std::vector<OdGePoint3d>& corners,
                        const std::vector<bool>& visible)
{
    // The face takes the owner's entity properties such as layer and color.
    OdDbFacePtr face = OdDbFace::createObject();
    face->setPropertiesFrom(&owner);
    for (OdUInt16 k = 0; k < 4; ++k) {
        // When fewer than four corners are given, the last corner is repeated. Example: three
        // corners give a fourth corner equal to the third. An empty corners vector cannot be
        // handled.
        face->setVertexAt(k, corners[std::min<std::size_t>(k, corners.size() - 1)]);
        // An empty visible list leaves every edge as the new face's default.
        if (k < visible.size() && !visible[k])
            face->makeEdgeInvisibleAt(k);
    }
    return face;
}

} // namespace

OdResult OdDbPolyFaceMesh::explode(OdRxObjectPtrArray& entitySet) const
{
    assertReadEnabled();
    std::vector<OdGePoint3d> points;
    std::vector<const OdDbFaceRecord*> faces;
    // Keeps each face record's smart pointer alive while the raw pointers in faces are used below.
    std::vector<OdDbEntityPtr> held;
    for (OdDbObjectIteratorPtr it = vertexIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        if (const OdDbPolyFaceMeshVertex* vertex = dynamic_cast<const OdDbPolyFaceMeshVertex*>(entity.get()))
            points.push_back(vertex->position());
        else if (const OdDbFaceRecord* face = dynamic_cast<const OdDbFaceRecord*>(entity.get())) {
            faces.push_back(face);
            held.push_back(entity);
        }
    }
    OdRxObjectPtrArray parts;
    for (const OdDbFaceRecord* face : faces) {
        std::vector<OdGePoint3d> corners;
        std::vector<bool> visible;
        for (OdUInt16 k = 0; k < 4; ++k) {
            // Numbers are 1-based, and a zero number ends the face's corner list. Example: a
            // record holding 1, 2, -3, 0 gives the first three vertices, with edge 2 hidden.
            const OdInt16 index = face->getVertexAt(k);
            if (index == 0)
                break;
            const std::size_t at = std::size_t(std::abs(index)) - 1;
            if (at >= points.size())
                return eInvalidInput; // a face naming a vertex the mesh lacks
            corners.push_back(points[at]);
            visible.push_back(face->isEdgeVisibleAt(k));
        }
        // A face with fewer than three corners produces nothing.
        if (corners.size() >= 3)
            parts.append(OdRxObjectPtr(faceThrough(*this, corners, visible).get()));
    }
    if (parts.isEmpty())
        return eNotApplicable;
    for (const OdRxObjectPtr& part : parts)
        entitySet.append(part);
    return eOk;
}

OdResult OdDbPolygonMesh::explode(OdRxObjectPtrArray& entitySet) const
{
    assertReadEnabled();
    std::vector<OdGePoint3d> points;
    for (OdDbObjectIteratorPtr it = vertexIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        if (const OdDbPolygonMeshVertex* vertex = dynamic_cast<const OdDbPolygonMeshVertex*>(entity.get()))
            points.push_back(vertex->position());
    }
    const int m = mSize(), n = nSize();
    // Needs at least a 2 by 2 grid with m * n vertices. Vertices beyond m * n are ignored.
    if (m < 2 || n < 2 || points.size() < std::size_t(m) * std::size_t(n))
        return eNotApplicable;
    // The grid is row-major with n vertices per row. The modulo wraps index m back to row 0 and
    // index n back to column 0, for the closing faces of a closed mesh.
    const auto at = [&](int i, int j) { return points[std::size_t(i % m) * std::size_t(n) + std::size_t(j % n)]; };
    // Example: with m = 3 and n = 4, an open mesh gives 2 × 3 = 6 faces, and closing in N gives 2
    // × 4 = 8.
    const int rows = isMClosed() ? m : m - 1;
    const int columns = isNClosed() ? n : n - 1;
    // Each grid cell becomes one four-cornered face, appended straight into entitySet.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            entitySet.append(OdRxObjectPtr(
                faceThrough(*this, {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)}, {}).get()));
    return eOk;
}
