/*
 * Implements the 3D polyline and its vertex entity. A vertex holds a world position and a type.
 * The polyline holds its vertices in an OwnedEntities container and passes isDBRO() into each
 * container call, so the container knows whether the polyline is in a database. Start and end
 * points, extents and transforms open the vertices through that container; erasing, copying and
 * adding to a database are handed to it. DWG filing writes the polyline's type and closed flag and
 * then the container's data. DXF filing maps the closed state and the type to group 70 bits and a
 * group 75 curve code.
 */
#include "OdDb3dPolyline.h"

#include "DbProperty.h"
#include "EntityDxf.h"
#include "OwnedEntities.h"

using namespace DrawingRuntime;

DRX_DEFINE_DB_CLASS(OdDb3dPolylineVertex, OdDbVertex, OD_T("VERTEX"))
DRX_DEFINE_DB_CLASS(OdDb3dPolyline, OdDbCurve, OD_T("POLYLINE"))

DB_PROPERTY(OdDb3dPolylineVertex, OdGePoint3d, position, setPosition, const OdGePoint3d&, m_position)
DB_PROPERTY(OdDb3dPolylineVertex, OdDb::Vertex3dType, vertexType, setVertexType, OdDb::Vertex3dType, m_type)

OdResult OdDb3dPolylineVertex::transformBy(const OdGeMatrix3d& transform)
{
    // The write check comes before validation, so a vertex open only for read fails even when the
    // matrix is bad. An unusable matrix leaves the position unchanged.
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    m_position.transformBy(transform);
    return eOk;
}

void OdDb3dPolylineVertex::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    filer->wrPoint3d(m_position);
    filer->wrInt16(static_cast<OdInt16>(m_type));
}

OdResult OdDb3dPolylineVertex::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_position = filer->rdPoint3d();
    const OdInt16 type = filer->rdInt16();
    // The stored type is range-checked against the enum (0 to 2) before the cast, so a value such
    // as 5 gives eInvalidInput instead of an out-of-range enum value.
    if (type < OdDb::k3dSimpleVertex || type > OdDb::k3dFitVertex)
        return eInvalidInput;
    m_type = static_cast<OdDb::Vertex3dType>(type);
    return eOk;
}

void OdDb3dPolylineVertex::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbVertex"));
    filer->wrSubclassMarker(OD_T("AcDb3dPolylineVertex"));
    filer->wrPoint3d(10, m_position);
    // Bit 32 is written for every vertex. A control vertex adds 16, giving 48; a fit vertex adds
    // 8, giving 40; a simple vertex stays at 32.
    OdInt16 flags = 32;
    if (m_type == OdDb::k3dControlVertex)
        flags |= 16;
    else if (m_type == OdDb::k3dFitVertex)
        flags |= 8;
    filer->wrInt16(70, flags);
}

OdResult OdDb3dPolylineVertex::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    readRest(filer, [&](int code) {
        if (code == 10) {
            m_position = filer->rdPoint3d();
        } else if (code == 70) {
            const OdInt16 flags = filer->rdInt16();
            // Bit 16 is tested first, so flags 56 (32+16+8) read as a control vertex. If group 70
            // is missing, the type keeps its previous value.
            m_type = (flags & 16) ? OdDb::k3dControlVertex : (flags & 8) ? OdDb::k3dFitVertex : OdDb::k3dSimpleVertex;
        }
    });
    // Only the position is checked, and the check runs after every group has been stored.
    return isFinite(m_position) ? eOk : eInvalidInput;
}

// The empty derivation gives the container a name that the header can forward-declare, so the
// header does not need the OwnedEntities definition.
struct OdDb3dPolyline::Owned : OwnedEntities {};

OdDb3dPolyline::OdDb3dPolyline() : m_vertices(new Owned) {}
// The destructor is defined here, where Owned is complete, because the unique_ptr must see the
// full type to delete it.
OdDb3dPolyline::~OdDb3dPolyline() = default;

OdDbObjectId OdDb3dPolyline::appendVertex(OdDb3dPolylineVertex* vertex)
{
    assertWriteEnabled();
    return m_vertices->append(this, vertex);
}

// Runs when the polyline itself enters a database, so the container can add the vertices appended
// while the polyline was outside one.
void OdDb3dPolyline::subAddedToDatabase() { m_vertices->addPending(this); }

OdDbObjectIteratorPtr OdDb3dPolyline::vertexIterator() const
{
    assertReadEnabled();
    return m_vertices->iterator(isDBRO());
}

OdUInt32 OdDb3dPolyline::numVertices() const
{
    assertReadEnabled();
    return m_vertices->count(isDBRO());
}

bool OdDb3dPolyline::isClosed() const
{
    assertReadEnabled();
    return m_closed;
}

void OdDb3dPolyline::makeClosed()
{
    assertWriteEnabled();
    m_closed = true;
}

void OdDb3dPolyline::makeOpen()
{
    assertWriteEnabled();
    m_closed = false;
}

DB_PROPERTY(OdDb3dPolyline, OdDb::Poly3dType, polyType, setPolyType, OdDb::Poly3dType, m_type)

OdResult OdDb3dPolyline::getStartPoint(OdGePoint3d& point) const
{
    assertReadEnabled();
    // All vertices are opened for read just to take the first one. An empty polyline gives
    // eInvalidIndex and leaves point unchanged.
    const auto vertices = m_vertices->open<OdDb3dPolylineVertex>(isDBRO(), OdDb::kForRead);
    if (vertices.empty())
        return eInvalidIndex;
    point = vertices.front()->position();
    return eOk;
}

OdResult OdDb3dPolyline::getEndPoint(OdGePoint3d& point) const
{
    assertReadEnabled();
    const auto vertices = m_vertices->open<OdDb3dPolylineVertex>(isDBRO(), OdDb::kForRead);
    if (vertices.empty())
        return eInvalidIndex;
    // A closed polyline ends where it starts. For closed vertices A, B, C, the end point is A, not
    // C.
    point = (m_closed ? vertices.front() : vertices.back())->position();
    return eOk;
}

OdResult OdDb3dPolyline::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    m_vertices->transformVertices<OdDb3dPolylineVertex>(isDBRO(), transform);
    return eOk;
}

OdResult OdDb3dPolyline::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    return m_vertices->vertexExtents<OdDb3dPolylineVertex>(isDBRO(), extents);
}

OdResult OdDb3dPolyline::subErase(bool erasing)
{
    // Erasing or unerasing the polyline is passed to the owned vertices, and the result is eOk in
    // every case.
    m_vertices->erase(erasing);
    return eOk;
}

void OdDb3dPolyline::copyFrom(const OdRxObject* source)
{
    OdDbCurve::copyFrom(source);
    // The static_cast assumes the source is an OdDb3dPolyline. The source's own isDBRO() tells the
    // container where the source's vertices live.
    const OdDb3dPolyline* other = static_cast<const OdDb3dPolyline*>(source);
    m_vertices->copyFrom(this, *other->m_vertices, other->isDBRO());
}

void OdDb3dPolyline::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    // The field order must match dwgInFields: type, closed flag, then the vertex data.
    filer->wrInt16(static_cast<OdInt16>(m_type));
    filer->wrBool(m_closed);
    m_vertices->dwgOut(filer);
}

OdResult OdDb3dPolyline::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    const OdInt16 type = filer->rdInt16();
    // The type is range-checked (0 to 2) before it is cast to Poly3dType.
    if (type < OdDb::k3dSimplePoly || type > OdDb::k3dCubicSplinePoly)
        return eInvalidInput;
    m_type = static_cast<OdDb::Poly3dType>(type);
    m_closed = filer->rdBool();
    m_vertices->dwgIn(filer);
    return eOk;
}

void OdDb3dPolyline::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDb3dPolyline"));
    // Group 66 set to 1 means vertex entities follow. The point written is always the origin.
    filer->wrInt16(66, 1);
    filer->wrPoint3d(10, OdGePoint3d::kOrigin);
    // Bit 8 is always set. Closed adds 1 and any spline type adds 4, so a closed cubic spline
    // polyline writes 13 and then group 75 = 6.
    OdInt16 flags = 8;
    if (m_closed)
        flags |= 1;
    if (m_type != OdDb::k3dSimplePoly)
        flags |= 4;
    filer->wrInt16(70, flags);
    if (m_type == OdDb::k3dQuadSplinePoly)
        filer->wrInt16(75, 5);
    else if (m_type == OdDb::k3dCubicSplinePoly)
        filer->wrInt16(75, 6);
}

OdResult OdDb3dPolyline::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    OdInt16 flags = 0;
    OdInt16 curve = 0;
    readRest(filer, [&](int code) {
        if (code == 70)
            flags = filer->rdInt16();
        else if (code == 75)
            curve = filer->rdInt16();
    });
    m_closed = (flags & 1) != 0;
    // Without bit 4 the type is simple, whatever group 75 holds. With bit 4, only 75 = 5 gives
    // quadratic; any other value, including a missing 75 (read as 0), gives cubic.
    m_type = (flags & 4) ? (curve == 5 ? OdDb::k3dQuadSplinePoly : OdDb::k3dCubicSplinePoly) : OdDb::k3dSimplePoly;
    return eOk;
}
