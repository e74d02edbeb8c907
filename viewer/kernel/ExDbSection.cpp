/*
 * Answers queries about a section's calculation edges by opening each stored id in turn. validEdge
 * and getCalEdgeCount agree on which entries are valid, and getCalEdgeSubCount and getCalEdgePos
 * reach the polyline through validEdge. Vertex positions come from ExSection::vertexPositions, and
 * getCalEdgePos gives a segment's ends relative to the base point. DWG filing saves the base,
 * boundary and edge ids after ExDbObject's name.
 */
#include "ExDbSection.h"

#include "ExDbSectionCalLine.h"
#include "ExFiling.h"
#include "OdDbObjectIterator.h"
#include "OdDbPoint.h"

EX_DEFINE_MEMBERS(ExDbSection, ExDbObject, 0, OD_T("ExDbSection"), EX_APP_NAME_SKETVON)

ExDbSection::ExDbSection() = default;
ExDbSection::~ExDbSection() = default;

std::vector<OdGePoint3d> ExSection::vertexPositions(const OdDb2dPolyline* polyline)
{
    std::vector<OdGePoint3d> points;
    // Only entities that cast to OdDb2dVertex are kept, in the iterator's order.
    for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity(OdDb::kForRead);
        if (OdDb2dVertexPtr vertex = OdDb2dVertex::cast(entity.get()))
            points.push_back(vertex->position());
    }
    return points;
}

OdDb2dPolylinePtr ExDbSection::validEdge(int index) const
{
    int valid = 0;
    // safeOpenObject throws when an id does not open, so a bad entry ends the search rather than
    // being skipped.
    for (const OdDbObjectId& id : m_calEdges) {
        ExDbSectionCalLinePtr edge = ExDbSectionCalLine::cast(id.safeOpenObject().get());
        if (edge.isNull())
            continue;
        OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(edge->get().safeOpenObject().get());
        if (polyline.isNull())
            continue;
        // The post-increment compares before counting. With valid edges at entries 0 and 2, index
        // 1 returns the polyline of entry 2.
        if (valid++ == index)
            return polyline;
    }
    return OdDb2dPolylinePtr();
}

int ExDbSection::getCalEdgeCount() const
{
    int count = 0;
    for (const OdDbObjectId& id : m_calEdges) {
        ExDbSectionCalLinePtr edge = ExDbSectionCalLine::cast(id.safeOpenObject().get());
        if (!edge.isNull() && !OdDb2dPolyline::cast(edge->get().safeOpenObject().get()).isNull())
            ++count;
    }
    return count;
}

OdDbObjectId ExDbSection::getCalEdgeId(int index) const
{
    int found = 0;
    for (const OdDbObjectId& id : m_calEdges) {
        // Unlike validEdge, this checks only the calculation-line class, not its polyline. Take
        // entries A valid, B naming a non-polyline and C valid: getCalEdgeId(1) is B, while
        // validEdge(1) is C's polyline.
        if (ExDbSectionCalLine::cast(id.safeOpenObject().get()).isNull())
            continue;
        if (found++ == index)
            return id;
    }
    return OdDbObjectId();
}

int ExDbSection::getCalEdgeSubCount(int index) const
{
    OdDb2dPolylinePtr polyline = validEdge(index);
    if (polyline.isNull())
        return 0;
    int count = static_cast<int>(ExSection::vertexPositions(polyline.get()).size());
    // A closed polyline gains one segment back to its first vertex: four vertices give 3 segments
    // open and 4 closed.
    if (polyline->isClosed() && count > 0)
        ++count;
    return count - 1;
}

bool ExDbSection::getCalEdgePos(int index, int segment, OdGePoint3d& first, OdGePoint3d& second) const
{
    OdDbObjectPtr baseObject = m_base.safeOpenObject();
    OdDbPointPtr basePoint = OdDbPoint::cast(baseObject.get());
    if (basePoint.isNull())
        throw OdError_NotThatKindOfClass(baseObject->isA(), OdDbPoint::desc());
    const OdGePoint3d base = basePoint->position();
    bool found = false;
    const OdDb2dPolylinePtr polyline = validEdge(index);
    if (!polyline.isNull()) {
        found = true;
        const std::vector<OdGePoint3d> vertices = ExSection::vertexPositions(polyline.get());
        // Segment j runs from vertex j to j + 1; the last of a closed polyline ends at
        // vertex 0, which is why vertex 0 goes to the second point first.
        for (int k = 0; k < static_cast<int>(vertices.size()); ++k) {
            // Example with four vertices and segment 3 of a closed polyline: k == 3 sets first to
            // vertex 3, and no k equals 4, so second stays vertex 0.
            if (k == 0)
                second = vertices[0];
            if (k == segment)
                first = vertices[k];
            else if (k == segment + 1)
                second = vertices[k];
        }
    }
    // The shift by the base runs whether or not an edge was found.
    first = OdGePoint3d(first.x - base.x, first.y - base.y, first.z - base.z);
    second = OdGePoint3d(second.x - base.x, second.y - base.y, second.z - base.z);
    return found;
}

OdResult ExDbSection::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult result = ExDbObject::dwgInFields(filer);
    if (result != eOk)
        return result;
    if (filer->rdInt16() > lastKnownVersion)
        return eMakeMeProxy;
    // Read into locals and stored only when both id lists were read, so a failed read leaves the
    // section unchanged.
    const OdDbObjectId base = ExFiling::rdId(filer);
    std::vector<OdDbObjectId> boundary;
    std::vector<OdDbObjectId> edges;
    OdResult counted = ExFiling::rdIds(filer, boundary);
    if (counted == eOk)
        counted = ExFiling::rdIds(filer, edges);
    if (counted != eOk)
        return counted;
    m_base = base;
    m_boundary.swap(boundary);
    m_calEdges.swap(edges);
    return eOk;
}

void ExDbSection::dwgOutFields(OdDbDwgFiler* filer) const
{
    ExDbObject::dwgOutFields(filer);
    filer->wrInt16(2);
    ExFiling::wrId(filer, m_base);
    ExFiling::wrIds(filer, m_boundary);
    ExFiling::wrIds(filer, m_calEdges);
}
