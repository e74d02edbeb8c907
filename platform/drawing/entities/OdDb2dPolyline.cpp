/*
 * Implements the 2D polyline entity and its vertices, which are separate database objects owned by
 * the polyline. Before the polyline is in a database, appended vertices wait in m_pending. Once it
 * is added, subAddedToDatabase puts them in the database and records their ids in m_vertexIds.
 * Readers go through openVertices, vertexIterator or numVertices, which choose between the two
 * stores by isDBRO. Vertex positions are plane coordinates in the polyline's normal at its
 * elevation, and extents, transformation and explode all work from vertices opened this way.
 */
#include "OdDb2dPolyline.h"

#include "DbProperty.h"
#include "OdDbDatabase.h"
#include "PlanarTransform.h"
#include "EntityDxf.h"

DRX_DEFINE_ABSTRACT(OdDbVertex, OdDbEntity)
DRX_DEFINE_DB_CLASS(OdDb2dVertex, OdDbVertex, OD_T("VERTEX"))
DRX_DEFINE_DB_CLASS(OdDb2dPolyline, OdDbCurve, OD_T("POLYLINE"))

DB_PROPERTY(OdDb2dVertex, OdGePoint3d, position, setPosition, const OdGePoint3d&, m_position)
DB_PROPERTY(OdDb2dVertex, double, bulge, setBulge, double, m_bulge)
DB_PROPERTY(OdDb2dVertex, double, startWidth, setStartWidth, double, m_startWidth)
DB_PROPERTY(OdDb2dVertex, double, endWidth, setEndWidth, double, m_endWidth)
DB_PROPERTY(OdDb2dVertex, OdDb::Vertex2dType, vertexType, setVertexType, OdDb::Vertex2dType, m_type)

void OdDb2dVertex::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    filer->wrPoint3d(m_position);
    filer->wrDouble(m_bulge);
    filer->wrDouble(m_startWidth);
    filer->wrDouble(m_endWidth);
    filer->wrInt16(static_cast<OdInt16>(m_type));
}

// Fields are read in the order dwgOutFields writes them; a type outside the Vertex2dType range is
// refused.
OdResult OdDb2dVertex::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_position = filer->rdPoint3d();
    m_bulge = filer->rdDouble();
    m_startWidth = filer->rdDouble();
    m_endWidth = filer->rdDouble();
    const OdInt16 type = filer->rdInt16();
    if (type < OdDb::k2dVertex || type > OdDb::k2dCurveFitVertex)
        return eInvalidInput;
    m_type = static_cast<OdDb::Vertex2dType>(type);
    return eOk;
}

OdDbObjectId OdDb2dPolyline::appendVertex(OdDb2dVertex* vertex)
{
    assertWriteEnabled();
    if (!vertex)
        throw OdError(eNullObjectPointer);
    if (vertex->isDBRO())
        throw OdError(eAlreadyInDb);
    // Without a database the vertex cannot get an id yet, so it is kept in m_pending and a null id
    // is returned. subAddedToDatabase adds it later with the owner's properties.
    if (!database()) {
        m_pending.emplace_back(vertex);
        return OdDbObjectId();
    }
    vertex->setPropertiesFrom(this);
    // The polyline is passed as owner, and each new id is appended, so the vertex order is the
    // order of calls.
    const OdDbObjectId id = database()->addOdDbObject(vertex, objectId());
    m_vertexIds.push_back(id);
    return id;
}

void OdDb2dPolyline::subAddedToDatabase()
{
    // Swapping the list out empties m_pending, so once in a database the polyline holds its
    // vertices only by id.
    std::vector<OdDb2dVertexPtr> pending;
    pending.swap(m_pending);
    for (const OdDb2dVertexPtr& vertex : pending) {
        vertex->setPropertiesFrom(this);
        m_vertexIds.push_back(database()->addOdDbObject(vertex, objectId()));
    }
}

OdDbObjectIteratorPtr OdDb2dPolyline::vertexIterator() const
{
    assertReadEnabled();
    OdDbObjectIteratorPtr iterator = OdDbObjectIterator::createObject();
    // In a database the iterator walks the ids; otherwise it walks the pending vertex objects
    // themselves.
    if (isDBRO()) {
        iterator->setIds(m_vertexIds);
    } else {
        std::vector<OdDbObjectPtr> objects(m_pending.begin(), m_pending.end());
        iterator->setObjects(std::move(objects));
    }
    iterator->start();
    return iterator;
}

OdUInt32 OdDb2dPolyline::numVertices() const
{
    assertReadEnabled();
    if (!isDBRO())
        return static_cast<OdUInt32>(m_pending.size());
    // Erased vertices stay in m_vertexIds, so subErase can bring them back with the polyline, but
    // they are not counted.
    return static_cast<OdUInt32>(
        std::count_if(m_vertexIds.begin(), m_vertexIds.end(), [](const OdDbObjectId& id) { return !id.isErased(); }));
}

std::vector<OdDb2dVertexPtr> OdDb2dPolyline::openVertices(OdDb::OpenMode mode) const
{
    std::vector<OdDb2dVertexPtr> vertices;
    // Outside a database the pending vertices are returned whatever the mode. Inside one, each id
    // is opened in the given mode and ids that yield no object are dropped, so the result can be
    // shorter than m_vertexIds.
    if (!isDBRO())
        return m_pending;
    for (const OdDbObjectId& id : m_vertexIds) {
        OdDbObjectPtr object = id.openObject(mode);
        if (!object.isNull())
            vertices.emplace_back(object);
    }
    return vertices;
}

bool OdDb2dPolyline::isClosed() const
{
    assertReadEnabled();
    return m_closed;
}

bool OdDb2dPolyline::isLinetypeGenerationOn() const
{
    assertReadEnabled();
    return m_linetypeGeneration;
}

void OdDb2dPolyline::setLinetypeGenerationOn()
{
    assertWriteEnabled();
    m_linetypeGeneration = true;
}

void OdDb2dPolyline::setLinetypeGenerationOff()
{
    assertWriteEnabled();
    m_linetypeGeneration = false;
}

void OdDb2dPolyline::makeClosed()
{
    assertWriteEnabled();
    m_closed = true;
}

void OdDb2dPolyline::makeOpen()
{
    assertWriteEnabled();
    m_closed = false;
}

DB_PROPERTY(OdDb2dPolyline, OdDb::Poly2dType, polyType, setPolyType, OdDb::Poly2dType, m_type)
DB_PROPERTY(OdDb2dPolyline, double, elevation, setElevation, double, m_elevation)
DB_PROPERTY(OdDb2dPolyline, double, thickness, setThickness, double, m_thickness)
DB_PROPERTY(OdDb2dPolyline, double, defaultStartWidth, setDefaultStartWidth, double, m_defaultStartWidth)
DB_PROPERTY(OdDb2dPolyline, double, defaultEndWidth, setDefaultEndWidth, double, m_defaultEndWidth)

OdGeVector3d OdDb2dPolyline::normal() const
{
    assertReadEnabled();
    return m_normal;
}

void OdDb2dPolyline::setNormal(const OdGeVector3d& normal)
{
    assertWriteEnabled();
    if (normal.isZeroLength())
        throw OdError(eInvalidInput);
    m_normal = normal.normal();
}

OdGePoint3d OdDb2dPolyline::vertexPosition(const OdDb2dVertex* vertex) const
{
    assertReadEnabled();
    const OdGePoint3d p = vertex->position();
    // The vertex keeps its x and y, its z is replaced by the polyline's elevation, and the point
    // is carried from the plane of m_normal to world coordinates.
    return OdGeMatrix3d::planeToWorld(m_normal) * OdGePoint3d(p.x, p.y, m_elevation);
}

OdResult OdDb2dPolyline::getStartPoint(OdGePoint3d& point) const
{
    const std::vector<OdDb2dVertexPtr> vertices = openVertices(OdDb::kForRead);
    if (vertices.empty())
        return eInvalidIndex;
    point = vertexPosition(vertices.front());
    return eOk;
}

OdResult OdDb2dPolyline::getEndPoint(OdGePoint3d& point) const
{
    const std::vector<OdDb2dVertexPtr> vertices = openVertices(OdDb::kForRead);
    if (vertices.empty())
        return eInvalidIndex;
    // A closed polyline ends where it starts, at the first vertex.
    point = vertexPosition(m_closed ? vertices.front() : vertices.back());
    return eOk;
}

OdResult OdDb2dPolyline::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    // All checks come before any vertex is opened for write, so a refused transform leaves the
    // polyline unchanged.
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    // Bulges stand for circular arcs, which only an even scale without shear keeps.
    if (!DrawingRuntime::keepsCirclesIn(transform, m_normal)) {
        // Under an uneven or shearing transform, a single non-zero bulge refuses the whole
        // transform. A polyline of straight segments still transforms.
        for (const OdDb2dVertexPtr& vertex : openVertices(OdDb::kForRead))
            if (vertex->bulge() != 0.0)
                return eNotApplicable;
    }
    const std::vector<OdDb2dVertexPtr> vertices = openVertices(OdDb::kForWrite);
    std::vector<OdGePoint2d> points;
    for (const OdDb2dVertexPtr& vertex : vertices)
        points.push_back(vertex->position().convert2d());
    // transformPlanar updates the points through these pointers and reports the new normal,
    // elevation and scale in result.
    std::vector<OdGePoint2d*> refs;
    for (OdGePoint2d& point : points)
        refs.push_back(&point);
    DrawingRuntime::PlanarResult result;
    if (!DrawingRuntime::transformPlanar(transform, m_normal, m_elevation, refs, result))
        return eInvalidInput;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // Positions come back as coordinates of the new plane at its elevation; widths, thickness
        // and default widths scale by the same factor.
        vertices[i]->setPosition(OdGePoint3d(points[i].x, points[i].y, result.elevation));
        vertices[i]->setStartWidth(vertices[i]->startWidth() * result.scale);
        vertices[i]->setEndWidth(vertices[i]->endWidth() * result.scale);
    }
    m_normal = result.normal;
    m_elevation = result.elevation;
    m_thickness *= result.scale;
    m_defaultStartWidth *= result.scale;
    m_defaultEndWidth *= result.scale;
    return eOk;
}

OdResult OdDb2dPolyline::getGeomExtents(OdGeExtents3d& extents) const
{
    const std::vector<OdDb2dVertexPtr> vertices = openVertices(OdDb::kForRead);
    if (vertices.empty())
        return eInvalidExtents;
    extents = OdGeExtents3d();
    // Each vertex adds the segment to the next one. For an open polyline the last vertex adds only
    // its own point (a to a with bulge 0), so three vertices give segments 0–1 and 1–2, then point
    // 2. For a closed one, the last segment returns to vertex 0 with the last vertex's bulge.
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const bool last = i + 1 == vertices.size();
        const OdGePoint3d a = vertices[i]->position();
        const OdGePoint3d b = vertices[last ? 0 : i + 1]->position();
        // Bulged segments reach beyond their ends.
        const bool segment = !last || m_closed;
        DrawingRuntime::addBulgeExtents(extents, OdGePoint2d(a.x, a.y), segment ? OdGePoint2d(b.x, b.y) : OdGePoint2d(a.x, a.y),
                                        segment ? vertices[i]->bulge() : 0.0, m_elevation, m_normal);
    }
    return eOk;
}

OdResult OdDb2dPolyline::subErase(bool erasing)
{
    // The vertices go and come back with their polyline.
    for (const OdDbObjectId& id : m_vertexIds) {
        OdDbObjectPtr vertex = id.openObject(OdDb::kForWrite, true);
        // Only vertices whose erased state differs from the requested one are changed.
        if (!vertex.isNull() && vertex->isErased() != erasing)
            vertex->erase(erasing);
    }
    return eOk;
}

void OdDb2dPolyline::copyFrom(const OdRxObject* source)
{
    OdDbCurve::copyFrom(source);
    // A copy gets copies of the vertices, not the source's own.
    const OdDb2dPolyline* other = static_cast<const OdDb2dPolyline*>(source);
    std::vector<OdDb2dVertexPtr> copies;
    for (const OdDb2dVertexPtr& vertex : other->openVertices(OdDb::kForRead))
        copies.emplace_back(vertex->clone());
    m_vertexIds.clear();
    // In a database the clones go through appendVertex to get ids and the owner's properties;
    // outside one they replace the pending list.
    if (isDBRO()) {
        m_pending.clear();
        for (const OdDb2dVertexPtr& vertex : copies)
            appendVertex(vertex);
    } else {
        m_pending = std::move(copies);
    }
}

// The order written here is the order dwgInFields reads; vertices are filed as hard-ownership ids
// after their count.
void OdDb2dPolyline::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    filer->wrVector3d(m_normal);
    filer->wrDouble(m_elevation);
    filer->wrDouble(m_thickness);
    filer->wrDouble(m_defaultStartWidth);
    filer->wrDouble(m_defaultEndWidth);
    filer->wrInt16(static_cast<OdInt16>(m_type));
    filer->wrBool(m_closed);
    filer->wrBool(m_linetypeGeneration);
    filer->wrCount(static_cast<OdUInt32>(m_vertexIds.size()));
    for (const OdDbObjectId& id : m_vertexIds)
        filer->wrHardOwnershipId(id);
}

OdResult OdDb2dPolyline::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_normal = filer->rdVector3d();
    m_elevation = filer->rdDouble();
    m_thickness = filer->rdDouble();
    m_defaultStartWidth = filer->rdDouble();
    m_defaultEndWidth = filer->rdDouble();
    const OdInt16 type = filer->rdInt16();
    // A polyline type outside the Poly2dType range is refused before the flags and vertex ids are
    // read.
    if (type < OdDb::k2dSimplePoly || type > OdDb::k2dCubicSplinePoly)
        return eInvalidInput;
    m_type = static_cast<OdDb::Poly2dType>(type);
    m_closed = filer->rdBool();
    m_linetypeGeneration = filer->rdBool();
    const OdUInt32 count = filer->rdCount(8);
    std::vector<OdDbObjectId> ids;
    ids.reserve(count);
    for (OdUInt32 i = 0; i < count; ++i)
        ids.push_back(filer->rdHardOwnershipId());
    m_vertexIds.swap(ids);
    return eOk;
}

OdResult OdDb2dPolyline::explode(OdRxObjectPtrArray& entitySet) const
{
    assertReadEnabled();
    const std::vector<OdDb2dVertexPtr> vertices = openVertices(OdDb::kForRead);
    // Fewer than two vertices form no segment.
    if (vertices.size() < 2)
        return eNotApplicable;
    // A closed polyline has as many segments as vertices, and the modulo below sends the last one
    // back to vertex 0. Four closed vertices therefore give 0–1, 1–2, 2–3 and 3–0.
    const std::size_t segments = isClosed() ? vertices.size() : vertices.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const OdDb2dVertex& vertex = *vertices[i];
        const OdDb2dVertex& next = *vertices[(i + 1) % vertices.size()];
        // Each segment becomes a line, or an arc for a bulge, carrying this polyline's properties,
        // elevation, normal and thickness.
        entitySet.append(OdRxObjectPtr(DrawingRuntime::polylineSegment(
                                           *this, vertex.position().convert2d(), next.position().convert2d(),
                                           vertex.bulge(), elevation(), normal(), thickness())
                                           .get()));
    }
    return eOk;
}
