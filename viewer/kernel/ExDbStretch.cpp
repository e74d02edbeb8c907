/*
 * Sweeps a profile straight from start to end. frame builds a placement whose z axis runs along
 * the path and whose y axis lies as near m_up as the path allows. addMesh joins the placed profile
 * to a copy moved by the whole path. The profile is the entity's own points or, when a section id
 * is set, each boundary polyline of that section taken relative to its base point. The
 * calculation-edge queries number every segment of every valid edge in one flat sequence.
 */
#include "ExDbStretch.h"

#include "ExDbSection.h"
#include "ExFiling.h"
#include "OdDb2dPolyline.h"
#include "OdDbPoint.h"
#include "OdGiWorldDraw.h"

#include <QString>

EX_DEFINE_MEMBERS(ExDbStretch, OdDbEntity, 0xBFD, OD_T("ExDbStretch"), EX_APP_NAME_CUSTOBJS)

namespace {

// Uses only the upper three rows of the matrix: columns 0 to 2 rotate and column 3 adds the
// translation.
OdGePoint3d apply(const OdGeMatrix3d& m, const OdGePoint3d& p)
{
    return OdGePoint3d(m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3),
                       m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3),
                       m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3));
}

ExDbSectionPtr openSection(const OdDbObjectId& id)
{
    // safeOpenObject throws on an id that does not open, and a wrong class throws here, so the
    // calculation-edge queries never run on a non-section.
    OdDbObjectPtr object = id.safeOpenObject();
    ExDbSectionPtr section = ExDbSection::cast(object.get());
    if (section.isNull())
        throw OdError_NotThatKindOfClass(object->isA(), ExDbSection::desc());
    return section;
}

} // namespace

ExDbStretch::ExDbStretch() = default;
ExDbStretch::~ExDbStretch() = default;

OdGePoint3d ExDbStretch::start() const
{
    assertReadEnabled();
    return m_start;
}

void ExDbStretch::setStart(const OdGePoint3d& point)
{
    assertWriteEnabled();
    m_start = point;
}

OdGePoint3d ExDbStretch::end() const
{
    assertReadEnabled();
    return m_end;
}

void ExDbStretch::setEnd(const OdGePoint3d& point)
{
    assertWriteEnabled();
    m_end = point;
}

namespace {

void setColumn(OdGeMatrix3d& m, int column, double x, double y, double z)
{
    m(0, column) = x;
    m(1, column) = y;
    m(2, column) = z;
}

} // namespace

bool ExDbStretch::frame(OdGeMatrix3d& placement) const
{
    const OdGeTol& tol = OdGeContext::gTol;
    const OdGeVector3d path = m_end - m_start;
    const OdGeVector3d y = m_up.normal(tol);
    const OdGeVector3d d = path.normal(tol);
    const OdGeVector3d across = y.crossProduct(d);
    placement.setToIdentity();
    setColumn(placement, 3, m_start.x, m_start.y, m_start.z);
    // With a zero path, or an up vector parallel to the path, the result is a plain move to
    // m_start and false; buildMesh then draws nothing.
    if (path.isZeroLength(tol) || across.isZeroLength(tol))
        return false;
    // Example: start (0,0,0), end (0,0,10) and up (0,1,0) give d = (0,0,1), across = (1,0,0), x =
    // (1,0,0) and up = (0,1,0). The rotation is then the identity, and a profile point (2,3,0)
    // lands at (2,3,0).
    const OdGeVector3d x = across.normal(tol);
    // Recomputing up from d and x makes the three columns orthonormal even when m_up is not square
    // to the path.
    const OdGeVector3d up = d.crossProduct(x).normal(tol);
    setColumn(placement, 0, x.x, x.y, x.z);
    setColumn(placement, 1, up.x, up.y, up.z);
    setColumn(placement, 2, d.x, d.y, d.z);
    return true;
}

void ExDbStretch::getMatrix(OdGeMatrix3d& placement, OdGeMatrix3d& translation) const
{
    // The return of frame is not checked here. Only the three translation entries of the second
    // matrix are written; the rest keep what the caller passed.
    frame(placement);
    const OdGeVector3d path = m_end - m_start;
    translation(0, 3) = path.x;
    translation(1, 3) = path.y;
    translation(2, 3) = path.z;
}

void ExDbStretch::getRealPos(const OdGePoint3d& profilePoint, OdGePoint3d& atStart, OdGePoint3d& atEnd) const
{
    OdGeMatrix3d placement;
    frame(placement);
    atStart = apply(placement, profilePoint);
    // The end point is the start point moved by the path, as in addMesh. With the frame above and
    // profile point (2,3,0), atStart is (2,3,0) and atEnd is (2,3,10).
    atEnd = atStart + (m_end - m_start);
}

int ExDbStretch::getCalEdgeCount() const
{
    ExDbSectionPtr section = openSection(m_sectionId);
    const int edges = section->getCalEdgeCount();
    int total = 0;
    // Each valid edge adds the segment count that getCalEdgeSubCount gives it.
    for (int e = 0; e < edges; ++e)
        total += section->getCalEdgeSubCount(e);
    return total;
}

void ExDbStretch::getCalEdge(int index, double& length, OdGePoint3d& atStart, OdGePoint3d& atEnd) const
{
    ExDbSectionPtr section = openSection(m_sectionId);
    const int edges = section->getCalEdgeCount();
    int before = 0;
    for (int e = 0; e < edges; ++e) {
        const int segments = section->getCalEdgeSubCount(e);
        // The flat index falls in the first edge whose running total passes it: edges with 3 and 2
        // segments map index 4 to segment 1 of edge 1. An index at or past the total returns with
        // the outputs untouched.
        if (before + segments > index) {
            OdGePoint3d first;
            OdGePoint3d second;
            section->getCalEdgePos(e, index - before, first, second);
            length = first.distanceTo(second);
            // length is measured in the profile before placement. The segment's midpoint, already
            // relative to the base point, is placed at both ends of the sweep.
            const OdGePoint3d middle((first.x + second.x) * 0.5, (first.y + second.y) * 0.5,
                                     (first.z + second.z) * 0.5);
            getRealPos(middle, atStart, atEnd);
            return;
        }
        before += segments;
    }
}

bool ExDbStretch::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    buildMesh(worldDraw);
    return true;
}

void ExDbStretch::buildMesh(OdGiWorldDraw* worldDraw) const
{
    OdGeMatrix3d placement;
    if (!frame(placement))
        return;
    // With no valid section id, the entity's own points are swept as one open chain.
    if (!m_sectionId.isValid()) {
        addMesh(worldDraw, placement, m_points);
        return;
    }
    // Drawing never fails on what the ids name: an id that does not open, or names
    // an object of another class, is passed over.
    ExDbSectionPtr section = ExDbSection::cast(m_sectionId.openObject().get());
    if (section.isNull() || section->getBase().isNull())
        return;
    OdDbPointPtr basePoint = OdDbPoint::cast(section->getBase().openObject().get());
    if (basePoint.isNull())
        return;
    const OdGePoint3d base = basePoint->position();
    // Each boundary polyline becomes its own mesh. A closed one repeats its first point, so the
    // last side, from the end vertex back to the start, is swept too.
    for (const OdDbObjectId& id : section->getBoundary()) {
        if (id.isNull())
            continue;
        OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(id.openObject().get());
        if (polyline.isNull())
            continue;
        OdGePoint3dArray profile;
        for (const OdGePoint3d& p : ExSection::vertexPositions(polyline.get()))
            profile.push_back(OdGePoint3d(p.x - base.x, p.y - base.y, p.z - base.z));
        if (polyline->isClosed() && !profile.isEmpty())
            profile.push_back(profile.first());
        addMesh(worldDraw, placement, profile);
    }
}

void ExDbStretch::addMesh(OdGiWorldDraw* worldDraw, const OdGeMatrix3d& placement,
                          const OdGePoint3dArray& points) const
{
    const OdInt32 n = static_cast<OdInt32>(points.size());
    const OdGeVector3d path = m_end - m_start;
    // The first n vertices are the placed profile; the next n are the same points moved by the
    // path.
    std::vector<OdGePoint3d> vertices(static_cast<std::size_t>(2 * n));
    for (OdInt32 i = 0; i < n; ++i) {
        vertices[i] = apply(placement, points[i]);
        vertices[n + i] = vertices[i] + path;
    }
    std::vector<OdInt32> faces;
    // One quad per pair of neighbouring points, n - 1 in all and none for fewer than two points: n
    // = 4 gives 0 1 5 4, 1 2 6 5 and 2 3 7 6.
    for (OdInt32 i = 0; i + 1 < n; ++i) {
        for (OdInt32 index : {4, i, i + 1, n + i + 1, n + i})
            faces.push_back(index);
    }
    worldDraw->geometry().shell(2 * n, vertices.data(), static_cast<OdInt32>(faces.size()), faces.data());
}

void ExDbStretch::checkFiledCount() const
{
    // kMaxFiledPoints bounds the 16-bit count that drawings store; the message names the entity by
    // its handle.
    if (static_cast<int>(m_points.size()) > kMaxFiledPoints) {
        const QString text = QStringLiteral("ExDbStretch %1 has %2 profile points; a drawing holds at most %3")
                                 .arg(getDbHandle().ascii().toQString())
                                 .arg(m_points.size())
                                 .arg(kMaxFiledPoints);
        throw OdError(OdString(text), eInvalidInput);
    }
}

OdResult ExDbStretch::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult result = OdDbEntity::dwgInFields(filer);
    if (result != eOk)
        return result;
    if (filer->rdInt16() > lastKnownVersion)
        return eMakeMeProxy;
    const OdGePoint3d start = filer->rdPoint3d();
    const OdGePoint3d end = filer->rdPoint3d();
    // Undo and copies carry any number of points; the drawing's count is 16 bits.
    const bool file = !ExFiling::carriesUnfiledFields(filer);
    const OdInt32 count = file ? filer->rdInt16() : filer->rdInt32();
    // A negative count refuses the record before any point is read.
    if (count < 0)
        return eInvalidInput;
    // Every field goes into locals and is stored only at the end, so an early return leaves the
    // entity unchanged. The section id is read only when the flag before it is true.
    OdGePoint3dArray points;
    for (OdInt32 i = 0; i < count; ++i)
        points.push_back(filer->rdPoint3d());
    const bool hasSection = filer->rdBool();
    OdDbObjectId sectionId;
    if (hasSection)
        sectionId = ExFiling::rdId(filer);
    // Drawings carry no up vector, so an entity read from a drawing gets (0, 1, 0).
    OdGeVector3d up(0.0, 1.0, 0.0);
    if (!file)
        up = filer->rdVector3d();
    setStart(start);
    setEnd(end);
    m_points = points;
    m_hasSection = hasSection;
    m_sectionId = sectionId;
    m_up = up;
    return eOk;
}

void ExDbStretch::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    const bool file = !ExFiling::carriesUnfiledFields(filer);
    // An oversized point list throws before this class writes any of its own fields.
    if (file)
        checkFiledCount();
    filer->wrInt16(1);
    filer->wrPoint3d(m_start);
    filer->wrPoint3d(m_end);
    if (file)
        filer->wrInt16(static_cast<OdInt16>(m_points.size()));
    else
        filer->wrInt32(static_cast<OdInt32>(m_points.size()));
    for (const OdGePoint3d& p : m_points)
        filer->wrPoint3d(p);
    filer->wrBool(m_hasSection);
    if (m_hasSection)
        ExFiling::wrId(filer, m_sectionId);
    if (!file)
        filer->wrVector3d(m_up);
}

OdResult ExDbStretch::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult result = OdDbEntity::dxfInFields(filer);
    if (result != eOk)
        return result;
    if (!filer->atSubclassData(OD_T("ExDbStretch")))
        return eMissingSubclassMarker;
    // The values come in order whatever their group codes; an item of another type
    // than the one due refuses the record.
    const auto next = [filer](OdResBuf::ValueType type) {
        OdResBufPtr item = filer->nextRb();
        if (item.isNull() || OdResBuf::valueTypeOf(item->restype()) != type)
            return OdResBufPtr();
        return item;
    };
    OdResBufPtr item = next(OdResBuf::kInt16);
    if (item.isNull())
        return eInvalidResBuf;
    if (item->getInt16() > lastKnownVersion)
        return eMakeMeProxy;
    OdResBufPtr start = next(OdResBuf::kPoint3d);
    OdResBufPtr end = start.isNull() ? OdResBufPtr() : next(OdResBuf::kPoint3d);
    OdResBufPtr count = end.isNull() ? OdResBufPtr() : next(OdResBuf::kInt16);
    if (count.isNull())
        return eInvalidResBuf;
    if (count->getInt16() < 0)
        return eInvalidInput;
    OdGePoint3dArray points;
    for (OdInt16 i = 0; i < count->getInt16(); ++i) {
        OdResBufPtr point = next(OdResBuf::kPoint3d);
        if (point.isNull())
            return eInvalidResBuf;
        points.push_back(point->getPoint3d());
    }
    // Only start, end and points are in DXF; the section flag, section id and up vector keep their
    // values.
    setStart(start->getPoint3d());
    setEnd(end->getPoint3d());
    m_points = points;
    return eOk;
}

void ExDbStretch::dxfOutFields(OdDbDxfFiler* filer) const
{
    // Checked before the base class writes, so an oversized entity throws before any output.
    checkFiledCount();
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("ExDbStretch"));
    // Group codes 70 and 10 repeat; dxfInFields goes by order and value type, not by code.
    filer->wrInt16(70, 1);
    filer->wrPoint3d(10, m_start);
    filer->wrPoint3d(10, m_end);
    filer->wrInt16(70, static_cast<OdInt16>(m_points.size()));
    for (const OdGePoint3d& p : m_points)
        filer->wrPoint3d(10, p);
}
