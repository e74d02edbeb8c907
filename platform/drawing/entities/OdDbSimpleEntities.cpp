// Entities of a few fixed points: solids and traces (one quadrilateral), 3D faces, rays
// and construction lines.

#include "DbProperty.h"
#include "EntityDxf.h"
#include "OdDbFace.h"
#include "OdDbRay.h"
#include "OdDbSolid.h"
#include "OdDbTrace.h"
#include "OdDbXline.h"

using namespace DrawingRuntime;

// Registers the solid, trace, 3D face, ray and construction line classes under their DXF names and
// implements the quadrilateral base used by solids, the 3D face, and the ray and construction
// line. The quadrilateral keeps four world-space corners, a unit normal and a thickness. The face
// keeps four corners and a bit set of hidden edges. Rays and construction lines share helpers for
// transforming and filing a base point and unit direction. DWG filing writes raw fields and reads
// them back in the same order. DXF reading collects group codes through readRest and checks every
// corner or point for finiteness before it answers eOk.
DRX_DEFINE_DB_CLASS(OdDbSolid, OdDbEntity, OD_T("SOLID"))
DRX_DEFINE_DB_CLASS(OdDbTrace, OdDbEntity, OD_T("TRACE"))
DRX_DEFINE_DB_CLASS(OdDbFace, OdDbEntity, OD_T("3DFACE"))
DRX_DEFINE_DB_CLASS(OdDbRay, OdDbCurve, OD_T("RAY"))
DRX_DEFINE_DB_CLASS(OdDbXline, OdDbCurve, OD_T("XLINE"))

namespace {

// Valid indices are 0 to 3, and the unsigned type rules out negatives. Callers check the index
// before their read or write assertion, so a bad index throws eInvalidIndex whatever state the
// object is open in.
void checkIndex(OdUInt16 index)
{
    if (index > 3)
        throw OdError(eInvalidIndex);
}

} // namespace

void OdDbQuadrilateral::getPointAt(OdUInt16 index, OdGePoint3d& point) const
{
    checkIndex(index);
    assertReadEnabled();
    point = m_points[index];
}

void OdDbQuadrilateral::setPointAt(OdUInt16 index, const OdGePoint3d& point)
{
    checkIndex(index);
    assertWriteEnabled();
    m_points[index] = point;
}

// Generates the thickness getter and setter over m_thickness.
DB_PROPERTY(OdDbQuadrilateral, double, thickness, setThickness, double, m_thickness)

OdGeVector3d OdDbQuadrilateral::normal() const
{
    assertReadEnabled();
    return m_normal;
}

void OdDbQuadrilateral::setNormal(const OdGeVector3d& normal)
{
    // The normal is checked before assertWriteEnabled, so if checkedNormal throws, the entity has
    // not yet been opened for write and nothing is changed.
    const OdGeVector3d checked = checkedNormal(normal);
    assertWriteEnabled();
    m_normal = checked;
}

// The normal is mapped as a vector, so translation does not touch it. If it collapses to zero, the
// method returns eNotApplicable before any corner moves, which leaves the entity as it was.
OdResult OdDbQuadrilateral::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    const OdGeVector3d normal = transform * m_normal;
    if (normal.isZeroLength())
        return eNotApplicable;
    for (OdGePoint3d& point : m_points)
        point.transformBy(transform);
    // Thickness grows with the stretch of the unit normal. For example, a uniform scale by 2 maps
    // the normal to length 2 and doubles the thickness, and the normal is then made unit again.
    m_thickness *= normal.length();
    m_normal = normal.normal();
    return eOk;
}

// Each corner is added, and when the thickness is nonzero its copy is added too, pushed thickness
// units along the normal. A negative thickness therefore extends the box on the far side of the
// plane.
OdResult OdDbQuadrilateral::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    extents = OdGeExtents3d();
    for (const OdGePoint3d& point : m_points) {
        extents.addPoint(point);
        if (m_thickness != 0.0)
            extents.addPoint(point + m_normal * m_thickness);
    }
    return eOk;
}

// The field order here must match dwgInFields exactly, because the DWG stream carries no tags:
// four corners, then the normal, then the thickness.
void OdDbQuadrilateral::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    for (const OdGePoint3d& point : m_points)
        filer->wrPoint3d(point);
    filer->wrVector3d(m_normal);
    filer->wrDouble(m_thickness);
}

OdResult OdDbQuadrilateral::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    for (OdGePoint3d& point : m_points)
        point = filer->rdPoint3d();
    m_normal = filer->rdVector3d();
    m_thickness = filer->rdDouble();
    return eOk;
}

// Corners are written in the plane's own coordinates through wcsToOcs, as group codes 10 to 13.
// Thickness and normal are written only when they differ from their defaults.
void OdDbQuadrilateral::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbTrace"));
    for (int i = 0; i < 4; ++i)
        filer->wrPoint3d(10 + i, wcsToOcs(m_points[i], m_normal));
    filer->wrDoubleOpt(39, m_thickness);
    filer->wrVector3dOpt(210, m_normal, OdGeVector3d::kZAxis);
}

// Corners are gathered into locals and converted only after the whole record is read, because
// group 210 (the normal) may follow the points. The normal defaults to the Z axis when the record
// has none.
OdResult OdDbQuadrilateral::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    OdGePoint3d points[4];
    bool fourth = false;
    OdGeVector3d normal = OdGeVector3d::kZAxis;
    readRest(filer, [&](int code) {
        if (code >= 10 && code <= 13) {
            points[code - 10] = filer->rdPoint3d();
            fourth = fourth || code == 13;
        } else if (code == 39) {
            // Thickness goes straight into the member, so it stays set even if a later corner
            // fails the finiteness check.
            m_thickness = filer->rdDouble();
        } else if (code == 210) {
            normal = fileNormal(filer->rdPoint3d());
        }
    });
    // A triangle may leave out its fourth corner: it is the third.
    if (!fourth)
        points[3] = points[2];
    // Each corner must be finite before it is taken from plane to world coordinates with the
    // normal that was read. The members change one corner at a time, so a failure partway leaves
    // the earlier corners already replaced.
    for (int i = 0; i < 4; ++i) {
        if (!isFinite(points[i]))
            return eInvalidInput;
        m_points[i] = ocsToWcs(points[i], normal);
    }
    m_normal = normal;
    return eOk;
}

void OdDbFace::getVertexAt(OdUInt16 index, OdGePoint3d& point) const
{
    checkIndex(index);
    assertReadEnabled();
    point = m_points[index];
}

void OdDbFace::setVertexAt(OdUInt16 index, const OdGePoint3d& point)
{
    checkIndex(index);
    assertWriteEnabled();
    m_points[index] = point;
}

// Bit i set means edge i is hidden. For example, m_invisibleEdges of 5 (binary 101) hides edges 0
// and 2.
bool OdDbFace::isEdgeVisibleAt(OdUInt16 index) const
{
    checkIndex(index);
    assertReadEnabled();
    return (m_invisibleEdges & (1 << index)) == 0;
}

void OdDbFace::makeEdgeVisibleAt(OdUInt16 index)
{
    checkIndex(index);
    assertWriteEnabled();
    m_invisibleEdges = static_cast<OdInt16>(m_invisibleEdges & ~(1 << index));
}

void OdDbFace::makeEdgeInvisibleAt(OdUInt16 index)
{
    checkIndex(index);
    assertWriteEnabled();
    m_invisibleEdges = static_cast<OdInt16>(m_invisibleEdges | (1 << index));
}

// A face has no normal or thickness, so only the four corners are moved.
OdResult OdDbFace::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    for (OdGePoint3d& point : m_points)
        point.transformBy(transform);
    return eOk;
}

OdResult OdDbFace::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    extents = OdGeExtents3d();
    for (const OdGePoint3d& point : m_points)
        extents.addPoint(point);
    return eOk;
}

// The order must mirror dwgInFields: four corners, then the edge bits.
void OdDbFace::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    for (const OdGePoint3d& point : m_points)
        filer->wrPoint3d(point);
    filer->wrInt16(m_invisibleEdges);
}

OdResult OdDbFace::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    for (OdGePoint3d& point : m_points)
        point = filer->rdPoint3d();
    m_invisibleEdges = filer->rdInt16();
    return eOk;
}

void OdDbFace::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbFace"));
    for (int i = 0; i < 4; ++i)
        filer->wrPoint3d(10 + i, m_points[i]);
    filer->wrInt16Opt(70, m_invisibleEdges);
}

// Corners are written straight into m_points while reading. Group 70 is masked to its low four
// bits, one per edge, and a missing fourth corner repeats the third, as for the quadrilateral.
OdResult OdDbFace::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    bool fourth = false;
    readRest(filer, [&](int code) {
        if (code >= 10 && code <= 13) {
            m_points[code - 10] = filer->rdPoint3d();
            fourth = fourth || code == 13;
        } else if (code == 70) {
            m_invisibleEdges = static_cast<OdInt16>(filer->rdInt16() & 15);
        }
    });
    if (!fourth)
        m_points[3] = m_points[2];
    for (const OdGePoint3d& point : m_points) {
        if (!isFinite(point))
            return eInvalidInput;
    }
    return eOk;
}

// Rays and construction lines keep the same data, a base point and a unit direction, and
// file it alike; only their DXF subclass marker differs.
namespace {

// The direction is mapped first. A matrix that collapses it gives eNotApplicable before the base
// point moves, and a surviving direction is made unit again, so a scale never changes its length.
OdResult transformUnbounded(const OdGeMatrix3d& transform, OdGePoint3d& base, OdGeVector3d& direction)
{
    const OdGeVector3d moved = transform * direction;
    if (moved.isZeroLength())
        return eNotApplicable;
    base.transformBy(transform);
    direction = moved.normal();
    return eOk;
}

void dwgOutUnbounded(OdDbDwgFiler* filer, const OdGePoint3d& base, const OdGeVector3d& direction)
{
    filer->wrPoint3d(base);
    filer->wrVector3d(direction);
}

void dwgInUnbounded(OdDbDwgFiler* filer, OdGePoint3d& base, OdGeVector3d& direction)
{
    base = filer->rdPoint3d();
    direction = filer->rdVector3d();
}

void dxfOutUnbounded(OdDbDxfFiler* filer, const OdString& marker, const OdGePoint3d& base, const OdGeVector3d& direction)
{
    filer->wrSubclassMarker(marker);
    filer->wrPoint3d(10, base);
    filer->wrVector3d(11, direction);
}

// The direction starts as the current one, so a record without group 11 keeps it. Whatever is read
// must be finite and nonzero, and it is then normalised. The base point is written directly during
// the read.
OdResult dxfInUnbounded(OdDbDxfFiler* filer, OdGePoint3d& base, OdGeVector3d& direction)
{
    OdGeVector3d read = direction;
    readRest(filer, [&](int code) {
        if (code == 10)
            base = filer->rdPoint3d();
        else if (code == 11)
            read = asVector(filer->rdPoint3d());
    });
    if (!isFinite(base) || !isFinite(asPoint(read)) || read.isZeroLength())
        return eInvalidInput;
    direction = read.normal();
    return eOk;
}

} // namespace

// Generates basePoint and setBasePoint over m_base.
DB_PROPERTY(OdDbRay, OdGePoint3d, basePoint, setBasePoint, const OdGePoint3d&, m_base)

OdGeVector3d OdDbRay::unitDir() const
{
    assertReadEnabled();
    return m_direction;
}

void OdDbRay::setUnitDir(const OdGeVector3d& direction)
{
    // Checked before the write assertion, so a rejected vector throws without opening the ray for
    // write.
    const OdGeVector3d checked = checkedNormal(direction);
    assertWriteEnabled();
    m_direction = checked;
}

OdResult OdDbRay::getStartPoint(OdGePoint3d& point) const
{
    point = basePoint();
    return eOk;
}

// A ray has no far end, so it reports eNotApplicable and leaves the point untouched.
OdResult OdDbRay::getEndPoint(OdGePoint3d&) const { return eNotApplicable; }

OdResult OdDbRay::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    return transformUnbounded(transform, m_base, m_direction);
}

OdResult OdDbRay::getGeomExtents(OdGeExtents3d&) const { return eInvalidExtents; }

void OdDbRay::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    dwgOutUnbounded(filer, m_base, m_direction);
}

// Returns the base class result unchanged; the ray's own fields are read only when that result is
// eOk.
OdResult OdDbRay::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base == eOk)
        dwgInUnbounded(filer, m_base, m_direction);
    return base;
}

void OdDbRay::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    dxfOutUnbounded(filer, OD_T("AcDbRay"), m_base, m_direction);
}

OdResult OdDbRay::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    // The base class result wins; the ray's own fields are read only after a successful base read.
    return base != eOk ? base : dxfInUnbounded(filer, m_base, m_direction);
}

// The construction line mirrors the ray from here on; only its DXF subclass marker differs.
DB_PROPERTY(OdDbXline, OdGePoint3d, basePoint, setBasePoint, const OdGePoint3d&, m_base)

OdGeVector3d OdDbXline::unitDir() const
{
    assertReadEnabled();
    return m_direction;
}

void OdDbXline::setUnitDir(const OdGeVector3d& direction)
{
    const OdGeVector3d checked = checkedNormal(direction);
    assertWriteEnabled();
    m_direction = checked;
}

OdResult OdDbXline::getStartPoint(OdGePoint3d& point) const
{
    point = basePoint();
    return eOk;
}

// A construction line is unbounded both ways, yet getStartPoint still answers the base point while
// the end point is eNotApplicable.
OdResult OdDbXline::getEndPoint(OdGePoint3d&) const { return eNotApplicable; }

OdResult OdDbXline::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    return transformUnbounded(transform, m_base, m_direction);
}

// Unbounded, so there are no finite extents to give.
OdResult OdDbXline::getGeomExtents(OdGeExtents3d&) const { return eInvalidExtents; }

void OdDbXline::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    dwgOutUnbounded(filer, m_base, m_direction);
}

OdResult OdDbXline::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base == eOk)
        dwgInUnbounded(filer, m_base, m_direction);
    return base;
}

void OdDbXline::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    dxfOutUnbounded(filer, OD_T("AcDbXline"), m_base, m_direction);
}

OdResult OdDbXline::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    return base != eOk ? base : dxfInUnbounded(filer, m_base, m_direction);
}
