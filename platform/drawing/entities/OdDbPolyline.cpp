/*
 * Implements the lightweight polyline: a vector of 2D vertices lying in a plane fixed by the
 * normal and the elevation, each vertex with a bulge and two widths. World points come from
 * placing (x, y, elevation) in that plane and mapping it out through the normal. The two private
 * vertexAt overloads do the bounds check and the read or write assertion, so every per-vertex
 * public accessor goes through both. A closed polyline has one segment per vertex, the last
 * returning to vertex 0, and an open one has one fewer. explode, subentPtr and getGeomExtents walk
 * segments that way, and polylineSegment turns each into a line or an arc.
 */
#include "OdDbPolyline.h"

#include "EntityDxf.h"

#include "DbProperty.h"
#include "OdDbArc.h"
#include "OdDbLine.h"
#include "PlanarTransform.h"

#include <algorithm>
#include <cmath>

DRX_DEFINE_DB_CLASS(OdDbPolyline, OdDbCurve, OD_T("LWPOLYLINE"))

const OdDbPolyline::Vertex& OdDbPolyline::vertexAt(unsigned int index) const
{
    assertReadEnabled();
    if (index >= m_vertices.size())
        throw OdError_InvalidIndex();
    return m_vertices[index];
}

// The writable overload asserts write access before checking the index, so the setters and
// removeVertexAt open the object for write even when they then throw.
OdDbPolyline::Vertex& OdDbPolyline::vertexAt(unsigned int index)
{
    assertWriteEnabled();
    if (index >= m_vertices.size())
        throw OdError_InvalidIndex();
    return m_vertices[index];
}

unsigned int OdDbPolyline::numVerts() const
{
    assertReadEnabled();
    return static_cast<unsigned int>(m_vertices.size());
}

void OdDbPolyline::addVertexAt(unsigned int index, const OdGePoint2d& point, double bulge, double startWidth,
                               double endWidth)
{
    assertWriteEnabled();
    // An index equal to the count appends: on a 3-vertex polyline, index 3 appends and 4 throws.
    if (index > m_vertices.size())
        throw OdError_InvalidIndex();
    Vertex vertex;
    vertex.point = point;
    vertex.bulge = bulge;
    // A negative width means take the constant width, so the default arguments of -1.0 with a
    // constant width of 0.5 give 0.5 at both ends.
    vertex.startWidth = startWidth < 0.0 ? m_constantWidth : startWidth;
    vertex.endWidth = endWidth < 0.0 ? m_constantWidth : endWidth;
    m_vertices.insert(m_vertices.begin() + index, vertex);
}

void OdDbPolyline::removeVertexAt(unsigned int index)
{
    // Called only for its bounds check and write assertion, so a bad index throws before erase is
    // reached.
    vertexAt(index);
    m_vertices.erase(m_vertices.begin() + index);
}

void OdDbPolyline::getPointAt(unsigned int index, OdGePoint2d& point) const
{
    point = vertexAt(index).point;
}

void OdDbPolyline::getPointAt(unsigned int index, OdGePoint3d& point) const
{
    const OdGePoint2d& p = vertexAt(index).point;
    point = OdGeMatrix3d::planeToWorld(m_normal) * OdGePoint3d(p.x, p.y, m_elevation);
}

void OdDbPolyline::setPointAt(unsigned int index, const OdGePoint2d& point)
{
    vertexAt(index).point = point;
}

double OdDbPolyline::getBulgeAt(unsigned int index) const
{
    return vertexAt(index).bulge;
}

void OdDbPolyline::setBulgeAt(unsigned int index, double bulge)
{
    vertexAt(index).bulge = bulge;
}

void OdDbPolyline::getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const
{
    const Vertex& vertex = vertexAt(index);
    startWidth = vertex.startWidth;
    endWidth = vertex.endWidth;
}

void OdDbPolyline::setWidthsAt(unsigned int index, double startWidth, double endWidth)
{
    Vertex& vertex = vertexAt(index);
    vertex.startWidth = startWidth;
    vertex.endWidth = endWidth;
}

void OdDbPolyline::reset(bool reuse, unsigned int numVerts)
{
    assertWriteEnabled();
    // Reuse only ever shrinks: with 5 vertices, reset(true, 3) keeps the first 3, while
    // reset(true, 8) leaves all 5 and adds none.
    if (!reuse)
        m_vertices.clear();
    else if (numVerts < m_vertices.size())
        m_vertices.resize(numVerts);
}

bool OdDbPolyline::isClosed() const
{
    assertReadEnabled();
    return m_closed;
}

void OdDbPolyline::setClosed(bool closed)
{
    assertWriteEnabled();
    m_closed = closed;
}

DB_PROPERTY(OdDbPolyline, double, elevation, setElevation, double, m_elevation)
DB_PROPERTY(OdDbPolyline, double, thickness, setThickness, double, m_thickness)

OdGeVector3d OdDbPolyline::normal() const
{
    assertReadEnabled();
    return m_normal;
}

void OdDbPolyline::setNormal(const OdGeVector3d& normal)
{
    assertWriteEnabled();
    // Zero vectors are rejected because they have no direction; any other vector is stored at unit
    // length.
    if (normal.isZeroLength())
        throw OdError(eInvalidInput);
    m_normal = normal.normal();
}

double OdDbPolyline::getConstantWidth() const
{
    assertReadEnabled();
    return m_constantWidth;
}

void OdDbPolyline::setConstantWidth(double width)
{
    assertWriteEnabled();
    m_constantWidth = width;
    // Overwrites every vertex's widths, so values set earlier through setWidthsAt are lost.
    for (Vertex& vertex : m_vertices) {
        vertex.startWidth = width;
        vertex.endWidth = width;
    }
}

OdResult OdDbPolyline::getStartPoint(OdGePoint3d& point) const
{
    if (numVerts() == 0)
        return eInvalidIndex;
    getPointAt(0, point);
    return eOk;
}

OdResult OdDbPolyline::getEndPoint(OdGePoint3d& point) const
{
    const unsigned int count = numVerts();
    if (count == 0)
        return eInvalidIndex;
    // A closed polyline ends where it starts, at vertex 0; an open one with 4 vertices ends at
    // vertex 3.
    getPointAt(m_closed ? 0 : count - 1, point);
    return eOk;
}

OdResult OdDbPolyline::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    // Bulges stand for circular arcs, which only an even scale without shear keeps.
    for (const Vertex& vertex : m_vertices)
        if (vertex.bulge != 0.0 && !DrawingRuntime::keepsCirclesIn(transform, m_normal))
            return eNotApplicable;
    // The points are copied out and transformed through pointers into the copy, so a failing
    // transformPlanar leaves the vertices unchanged.
    std::vector<OdGePoint2d> points;
    points.reserve(m_vertices.size());
    std::vector<OdGePoint2d*> refs;
    for (const Vertex& vertex : m_vertices)
        points.push_back(vertex.point);
    for (OdGePoint2d& point : points)
        refs.push_back(&point);
    DrawingRuntime::PlanarResult result;
    if (!DrawingRuntime::transformPlanar(transform, m_normal, m_elevation, refs, result))
        return eInvalidInput;
    // Widths scale with the transform, so a uniform scale of 2 turns a start width of 0.25 into
    // 0.5.
    for (std::size_t i = 0; i < m_vertices.size(); ++i) {
        m_vertices[i].point = points[i];
        m_vertices[i].startWidth *= result.scale;
        m_vertices[i].endWidth *= result.scale;
    }
    // The plane itself may move, so the normal and elevation are replaced with those the planar
    // transform reports.
    m_normal = result.normal;
    m_elevation = result.elevation;
    m_constantWidth *= result.scale;
    m_thickness *= result.scale;
    return eOk;
}

OdResult OdDbPolyline::getGeomExtents(OdGeExtents3d& extents) const
{
    const unsigned int count = numVerts();
    if (count == 0)
        return eInvalidExtents;
    extents = OdGeExtents3d();
    for (unsigned int i = 0; i < count; ++i) {
        // For the last vertex of an open polyline the segment collapses onto that vertex with zero
        // bulge, so it adds only the point; a closed polyline adds the closing segment back to
        // vertex 0.
        const bool last = i + 1 == count;
        const Vertex& vertex = m_vertices[i];
        const OdGePoint2d& next = m_vertices[last ? 0 : i + 1].point;
        // Bulged segments reach beyond their ends.
        DrawingRuntime::addBulgeExtents(extents, vertex.point, last && !m_closed ? vertex.point : next,
                                        last && !m_closed ? 0.0 : vertex.bulge, m_elevation, m_normal);
    }
    return eOk;
}

void OdDbPolyline::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    filer->wrVector3d(m_normal);
    filer->wrDouble(m_elevation);
    filer->wrDouble(m_thickness);
    filer->wrDouble(m_constantWidth);
    filer->wrBool(m_closed);
    // The field order here must match dwgInFields, and the count comes before the vertices so the
    // reader can size its vector.
    filer->wrCount(static_cast<OdUInt32>(m_vertices.size()));
    for (const Vertex& vertex : m_vertices) {
        filer->wrPoint2d(vertex.point);
        filer->wrDouble(vertex.bulge);
        filer->wrDouble(vertex.startWidth);
        filer->wrDouble(vertex.endWidth);
    }
}

OdResult OdDbPolyline::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_normal = filer->rdVector3d();
    m_elevation = filer->rdDouble();
    m_thickness = filer->rdDouble();
    m_constantWidth = filer->rdDouble();
    m_closed = filer->rdBool();
    const OdUInt32 count = filer->rdCount(40);
    // Vertices are read into a separate vector and swapped in, so the old ones stay until every
    // new vertex has been read.
    std::vector<Vertex> vertices(count);
    for (Vertex& vertex : vertices) {
        vertex.point = filer->rdPoint2d();
        vertex.bulge = filer->rdDouble();
        vertex.startWidth = filer->rdDouble();
        vertex.endWidth = filer->rdDouble();
    }
    m_vertices.swap(vertices);
    return eOk;
}

namespace DrawingRuntime {

// Builds one segment from a to b in the polyline's plane as an entity that takes the owner's
// properties, the normal and the thickness: a line for zero bulge, otherwise an arc.
OdDbEntityPtr polylineSegment(const OdDbEntity& owner, const OdGePoint2d& a, const OdGePoint2d& b, double bulge,
                              double elevation, const OdGeVector3d& normal, double thickness)
{
    const OdGeVector2d chord = b - a;
    const double c = chord.length();
    // Coincident ends give a zero chord, which the arc formulas divide by, so that case becomes a
    // zero-length line whatever the bulge.
    if (bulge == 0.0 || c <= 0.0) {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setPropertiesFrom(&owner);
        line->setNormal(normal);
        line->setStartPoint(ocsToWcs(OdGePoint3d(a.x, a.y, elevation), normal));
        line->setEndPoint(ocsToWcs(OdGePoint3d(b.x, b.y, elevation), normal));
        line->setThickness(thickness);
        return line;
    }
    // The sagitta s and radius r of the arc the bulge (tan of a quarter of the
    // included angle) stands for; the centre lies left of a to b for a positive bulge.
    const double s = std::fabs(bulge) * c / 2.0;
    // For a bulge of 0.5 on a chord of 2: s = 0.5, r = (1 + 0.25) / 1 = 1.25, and the centre sits
    // r - s = 0.75 from the chord's midpoint.
    const double r = (c * c / 4.0 + s * s) / (2.0 * s);
    const OdGeVector2d left(-chord.y / c, chord.x / c);
    const OdGePoint2d middle(a.x + chord.x / 2.0, a.y + chord.y / 2.0);
    // Above a bulge of 1 the arc is more than half a circle, s exceeds r and the centre crosses
    // the chord: a bulge of 2 on a chord of 2 gives s = 2, r = 1.25 and an offset of -0.75.
    const OdGePoint2d centre = middle + left * ((r - s) * (bulge > 0.0 ? 1.0 : -1.0));
    // Arcs run counter-clockwise: a negative bulge runs from b to a.
    const OdGePoint2d& from = bulge > 0.0 ? a : b;
    const OdGePoint2d& to = bulge > 0.0 ? b : a;
    OdDbArcPtr arc = OdDbArc::createObject();
    arc->setPropertiesFrom(&owner);
    arc->setNormal(normal);
    arc->setCenter(ocsToWcs(OdGePoint3d(centre.x, centre.y, elevation), normal));
    arc->setRadius(r);
    arc->setStartAngle(std::atan2(from.y - centre.y, from.x - centre.x));
    arc->setEndAngle(std::atan2(to.y - centre.y, to.x - centre.x));
    arc->setThickness(thickness);
    return arc;
}

} // namespace DrawingRuntime

OdResult OdDbPolyline::explode(OdRxObjectPtrArray& entitySet) const
{
    assertReadEnabled();
    const unsigned int count = numVerts();
    // Fewer than two vertices make no segment, so nothing is appended.
    if (count < 2)
        return eNotApplicable;
    const unsigned int segments = m_closed ? count : count - 1;
    for (unsigned int i = 0; i < segments; ++i) {
        const Vertex& vertex = m_vertices[i];
        // The modulo wraps the closing segment back to vertex 0: with 3 closed vertices, segment 2
        // runs from vertex 2 to vertex 0.
        const OdGePoint2d& next = m_vertices[(i + 1) % count].point;
        entitySet.append(OdRxObjectPtr(DrawingRuntime::polylineSegment(*this, vertex.point, next, vertex.bulge, m_elevation,
                                                                        m_normal, m_thickness).get()));
    }
    return eOk;
}

OdDbEntityPtr OdDbPolyline::subentPtr(const OdDbFullSubentPath& path) const
{
    assertReadEnabled();
    const OdDbSubentId part = path.subentId();
    const unsigned int count = numVerts();
    const OdInt64 segments = count < 2 ? 0 : (m_closed ? count : count - 1);
    // Edge indices are 1-based: 4 open vertices allow 1 to 3 and 4 closed ones allow 1 to 4;
    // anything else yields a null pointer.
    if (part.type() != OdDb::kEdgeSubentType || part.index() < 1 || part.index() > segments)
        return OdDbEntityPtr();
    const unsigned int i = static_cast<unsigned int>(part.index() - 1);
    return DrawingRuntime::polylineSegment(*this, m_vertices[i].point, m_vertices[(i + 1) % count].point,
                                           m_vertices[i].bulge, m_elevation, m_normal, m_thickness);
}

OdResult OdDbPolyline::transformSubentPathsBy(const OdDbFullSubentPathArray& paths, const OdGeMatrix3d& transform)
{
    assertReadEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    const unsigned int count = numVerts();
    const OdInt64 segments = count < 2 ? 0 : (m_closed ? count : count - 1);
    // Flags rather than a list, so a vertex shared by two named edges is moved once: edges 1 and 2
    // both set vertex 1.
    std::vector<bool> moving(count, false);
    for (const OdDbFullSubentPath& path : paths) {
        const OdDbSubentId part = path.subentId();
        if (part.type() != OdDb::kEdgeSubentType || part.index() < 1 || part.index() > segments)
            return eInvalidInput;
        const unsigned int i = static_cast<unsigned int>(part.index() - 1);
        moving[i] = true;
        moving[(i + 1) % count] = true;
    }
    // Every moved vertex is worked out first: nothing changes unless all stay in the plane.
    std::vector<OdGePoint2d> moved(count);
    for (unsigned int i = 0; i < count; ++i) {
        if (!moving[i])
            continue;
        const OdGePoint3d world = transform * DrawingRuntime::ocsToWcs(
                                                  OdGePoint3d(m_vertices[i].point.x, m_vertices[i].point.y, m_elevation), m_normal);
        const OdGePoint3d plane = DrawingRuntime::wcsToOcs(world, m_normal);
        // The out-of-plane tolerance is 1e-9 relative to the elevation and never below 1e-9
        // absolute: at elevation 1000, a drift of up to 1e-6 passes.
        if (std::fabs(plane.z - m_elevation) > 1e-9 * std::max(1.0, std::fabs(m_elevation)))
            return eNotApplicable;
        moved[i] = OdGePoint2d(plane.x, plane.y);
    }
    // Write access is asserted only after every vertex has passed, so a rejected call never opens
    // the object for write.
    assertWriteEnabled();
    for (unsigned int i = 0; i < count; ++i)
        if (moving[i])
            m_vertices[i].point = moved[i];
    return eOk;
}
