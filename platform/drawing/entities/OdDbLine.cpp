/*
 * Implements the line and point entities. Each keeps its geometry in world coordinates, together
 * with a unit normal and a thickness measured along that normal. transformBy moves the points and
 * passes the normal through transformedNormal, so the thickness scales with the normal's stretch.
 * getGeomExtents boxes the points together with their extruded copies. The dwg filer pair writes
 * and reads the fields in one fixed order after the base entity's fields.
 */
#include "OdDbLine.h"
#include "OdDbPoint.h"

#include "DbProperty.h"
#include "EntityDxf.h"

DRX_DEFINE_DB_CLASS(OdDbLine, OdDbCurve, OD_T("LINE"))
DRX_DEFINE_DB_CLASS(OdDbPoint, OdDbEntity, OD_T("POINT"))

namespace {

// Returns the unit vector along normal. A zero-length vector throws OdError(eInvalidInput), so
// setNormal can never store a zero normal.
OdGeVector3d checkedNormal(const OdGeVector3d& normal)
{
    if (normal.isZeroLength())
        throw OdError(eInvalidInput);
    return normal.normal();
}

// The normal a transformation gives; the thickness scales with it.
OdGeVector3d transformedNormal(const OdGeMatrix3d& transform, const OdGeVector3d& normal, double& thickness)
{
    OdGeVector3d moved = transform * normal;
    const double length = moved.length();
    // If the transform collapses the normal, both the normal and the thickness are left unchanged.
    if (length <= 0.0)
        return normal;
    // Example: a uniform scale by 2 maps (0,0,1) to (0,0,2), whose length is 2. A thickness of 3
    // becomes 6, and the returned normal is again (0,0,1).
    thickness *= length;
    return moved / length;
}

} // namespace

DB_PROPERTY(OdDbLine, OdGePoint3d, startPoint, setStartPoint, const OdGePoint3d&, m_start)
DB_PROPERTY(OdDbLine, OdGePoint3d, endPoint, setEndPoint, const OdGePoint3d&, m_end)
DB_PROPERTY(OdDbLine, double, thickness, setThickness, double, m_thickness)

OdGeVector3d OdDbLine::normal() const
{
    assertReadEnabled();
    return m_normal;
}

void OdDbLine::setNormal(const OdGeVector3d& normal)
{
    assertWriteEnabled();
    m_normal = checkedNormal(normal);
}

OdResult OdDbLine::getStartPoint(OdGePoint3d& point) const
{
    point = startPoint();
    return eOk;
}

OdResult OdDbLine::getEndPoint(OdGePoint3d& point) const
{
    point = endPoint();
    return eOk;
}

OdResult OdDbLine::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    // The check runs before any field changes, so a rejected matrix leaves the line exactly as it
    // was.
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    m_start.transformBy(transform);
    m_end.transformBy(transform);
    m_normal = transformedNormal(transform, m_normal, m_thickness);
    return eOk;
}

OdResult OdDbLine::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    // The box starts from the two endpoints. With a nonzero thickness, the endpoints shifted along
    // the normal are added, so a negative thickness extends the box to the side opposite the
    // normal.
    extents.set(m_start, m_end);
    if (m_thickness != 0.0) {
        extents.addPoint(m_start + m_normal * m_thickness);
        extents.addPoint(m_end + m_normal * m_thickness);
    }
    return eOk;
}

void OdDbLine::dwgOutFields(OdDbDwgFiler* filer) const
{
    // These fields follow the base entity's fields in this order. dwgInFields reads them back in
    // the same order, so the two methods must change together.
    OdDbEntity::dwgOutFields(filer);
    filer->wrPoint3d(m_start);
    filer->wrPoint3d(m_end);
    filer->wrVector3d(m_normal);
    filer->wrDouble(m_thickness);
}

OdResult OdDbLine::dwgInFields(OdDbDwgFiler* filer)
{
    // A failed base read returns its result at once and leaves this entity's own fields untouched.
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_start = filer->rdPoint3d();
    m_end = filer->rdPoint3d();
    m_normal = filer->rdVector3d();
    m_thickness = filer->rdDouble();
    return eOk;
}

DB_PROPERTY(OdDbPoint, OdGePoint3d, position, setPosition, const OdGePoint3d&, m_position)
DB_PROPERTY(OdDbPoint, double, thickness, setThickness, double, m_thickness)
DB_PROPERTY(OdDbPoint, double, ecsRotation, setEcsRotation, double, m_ecsRotation)

OdGeVector3d OdDbPoint::normal() const
{
    assertReadEnabled();
    return m_normal;
}

void OdDbPoint::setNormal(const OdGeVector3d& normal)
{
    assertWriteEnabled();
    m_normal = checkedNormal(normal);
}

OdResult OdDbPoint::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    m_position.transformBy(transform);
    m_normal = transformedNormal(transform, m_normal, m_thickness);
    return eOk;
}

OdResult OdDbPoint::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    // A point with zero thickness gets a zero-size box at its position.
    extents.set(m_position, m_position);
    if (m_thickness != 0.0)
        extents.addPoint(m_position + m_normal * m_thickness);
    return eOk;
}

void OdDbPoint::dwgOutFields(OdDbDwgFiler* filer) const
{
    // The order ends with ecsRotation, matching the read order in dwgInFields.
    OdDbEntity::dwgOutFields(filer);
    filer->wrPoint3d(m_position);
    filer->wrVector3d(m_normal);
    filer->wrDouble(m_thickness);
    filer->wrDouble(m_ecsRotation);
}

OdResult OdDbPoint::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_position = filer->rdPoint3d();
    m_normal = filer->rdVector3d();
    m_thickness = filer->rdDouble();
    m_ecsRotation = filer->rdDouble();
    return eOk;
}
