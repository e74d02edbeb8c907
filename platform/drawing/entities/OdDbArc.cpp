/*
 * Implements the arc's accessors, geometry and filing. The centre is stored in world coordinates,
 * while the angles are measured in the arc's plane from the direction ocsDirection gives for that
 * normal. Each end point is therefore the centre plus that direction times the radius. transformBy
 * rebuilds centre, normal, radius and both angles from the transformed end points, and refuses
 * transforms that fail its checks. DXF stores the centre in plane coordinates and converts it both
 * ways; DWG stores world values directly.
 */
#include "OdDbArc.h"

#include "DbProperty.h"
#include "EntityDxf.h"

using namespace DrawingRuntime;

DRX_DEFINE_DB_CLASS(OdDbArc, OdDbCurve, OD_T("ARC"))

DB_PROPERTY(OdDbArc, OdGePoint3d, center, setCenter, const OdGePoint3d&, m_center)
DB_PROPERTY(OdDbArc, double, startAngle, setStartAngle, double, m_startAngle)
DB_PROPERTY(OdDbArc, double, endAngle, setEndAngle, double, m_endAngle)
DB_PROPERTY(OdDbArc, double, thickness, setThickness, double, m_thickness)

double OdDbArc::radius() const
{
    assertReadEnabled();
    return m_radius;
}

void OdDbArc::setRadius(double radius)
{
    // Validation comes before the write check, so a bad radius throws without the arc needing to
    // be open for write. A radius of zero is accepted.
    if (!isFinite(radius) || radius < 0.0)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_radius = radius;
}

OdGeVector3d OdDbArc::normal() const
{
    assertReadEnabled();
    return m_normal;
}

void OdDbArc::setNormal(const OdGeVector3d& normal)
{
    // checkedNormal runs before anything is stored, so whatever it rejects leaves the arc
    // unchanged.
    const OdGeVector3d checked = checkedNormal(normal);
    assertWriteEnabled();
    m_normal = checked;
}

OdResult OdDbArc::getStartPoint(OdGePoint3d& point) const
{
    assertReadEnabled();
    point = m_center + ocsDirection(m_startAngle, m_normal) * m_radius;
    return eOk;
}

OdResult OdDbArc::getEndPoint(OdGePoint3d& point) const
{
    assertReadEnabled();
    point = m_center + ocsDirection(m_endAngle, m_normal) * m_radius;
    return eOk;
}

OdResult OdDbArc::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    // Transforms the plane's X and Y axes and crosses them to get the new normal. With a mirroring
    // transform the cross product flips, so the sweep from start to end still runs
    // counter-clockwise about the new normal.
    const OdGeVector3d x = transform * ocsDirection(0.0, m_normal);
    const OdGeVector3d y = transform * m_normal.crossProduct(ocsDirection(0.0, m_normal));
    const OdGeVector3d normal = x.crossProduct(y);
    // Both checks run before any field changes, so eNotApplicable leaves the arc exactly as it
    // was.
    if (normal.isZeroLength() || !DrawingRuntime::keepsCirclesIn(transform, m_normal))
        return eNotApplicable;
    // The end points are computed from the old centre and normal, before those are overwritten,
    // because the new angles are measured from them.
    const OdGePoint3d start = transform * (m_center + ocsDirection(m_startAngle, m_normal) * m_radius);
    const OdGePoint3d end = transform * (m_center + ocsDirection(m_endAngle, m_normal) * m_radius);
    // Thickness scales by the stretch of the normal; a uniform scale of 2 doubles it.
    m_thickness *= (transform * m_normal).length();
    m_center.transformBy(transform);
    m_normal = normal.normal();
    // Radius scales by the length of the transformed X axis; with a scale of 2, radius 3 becomes
    // 6.
    m_radius *= x.length();
    // The angles are re-measured around the new centre in the new plane, so a rotation of the
    // plane needs no separate angle arithmetic.
    m_startAngle = ocsAngle(start - m_center, m_normal);
    m_endAngle = ocsAngle(end - m_center, m_normal);
    return eOk;
}

OdResult OdDbArc::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    extents = OdGeExtents3d();
    // Equal start and end angles are treated as a full circle: start 1 and end 1 become the range
    // 1 to 1+2π.
    const double end = m_endAngle == m_startAngle ? m_startAngle + kTwoPi : m_endAngle;
    addArcExtents(extents, m_center, m_normal, m_radius, m_startAngle, end);
    if (m_thickness != 0.0) {
        const OdGeExtents3d base = extents;
        // The box of the end face is the base box shifted by normal times thickness; a negative
        // thickness shifts it the other way.
        extents.addExt(OdGeExtents3d(base.minPoint() + m_normal * m_thickness, base.maxPoint() + m_normal * m_thickness));
    }
    return eOk;
}

void OdDbArc::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    filer->wrPoint3d(m_center);
    filer->wrDouble(m_radius);
    filer->wrDouble(m_startAngle);
    filer->wrDouble(m_endAngle);
    filer->wrVector3d(m_normal);
    filer->wrDouble(m_thickness);
}

OdResult OdDbArc::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    // Read order mirrors dwgOutFields. Nothing is validated here, unlike the DXF path.
    m_center = filer->rdPoint3d();
    m_radius = filer->rdDouble();
    m_startAngle = filer->rdDouble();
    m_endAngle = filer->rdDouble();
    m_normal = filer->rdVector3d();
    m_thickness = filer->rdDouble();
    return eOk;
}

void OdDbArc::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbCircle"));
    filer->wrDoubleOpt(39, m_thickness);
    // DXF carries the centre in the plane's coordinates, so it is converted from world using the
    // normal.
    filer->wrPoint3d(10, wcsToOcs(m_center, m_normal));
    filer->wrDouble(40, m_radius);
    filer->wrVector3dOpt(210, m_normal, OdGeVector3d::kZAxis);
    filer->wrSubclassMarker(OD_T("AcDbArc"));
    filer->wrAngle(50, m_startAngle);
    filer->wrAngle(51, m_endAngle);
}

OdResult OdDbArc::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    OdGePoint3d center;
    // Defaults used when groups are missing: normal along Z and radius 0. Thickness and angles go
    // straight into the members and keep their old values if absent.
    OdGeVector3d normal = OdGeVector3d::kZAxis;
    double radius = 0.0;
    readRest(filer, [&](int code) {
        switch (code) {
        case 10: center = filer->rdPoint3d(); break;
        case 40: radius = filer->rdDouble(); break;
        case 39: m_thickness = filer->rdDouble(); break;
        case 50: m_startAngle = filer->rdAngle(); break;
        case 51: m_endAngle = filer->rdAngle(); break;
        case 210: normal = fileNormal(filer->rdPoint3d()); break;
        default: break;
        }
    });
    // The checks run only after every group has been read.
    if (!isFinite(center) || !isFinite(radius) || radius < 0.0 || !isFinite(m_startAngle) || !isFinite(m_endAngle))
        return eInvalidInput;
    m_normal = normal;
    // The conversion happens after reading, because group 210 may come after group 10 and the
    // final normal is needed.
    m_center = ocsToWcs(center, normal);
    m_radius = radius;
    return eOk;
}
