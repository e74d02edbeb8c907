/*
 * Implements the circle entity. Setters validate before assertWriteEnabled, so a rejected radius
 * or normal throws without opening the object for writing. transformBy changes centre, normal,
 * radius and thickness together and refuses transforms that would not keep a circle. Extents are
 * the full-sweep arc box extruded along the normal. DWG fields use one fixed order, while DXF
 * stores the centre in the plane's coordinates.
 */
#include "OdDbCircle.h"

#include "DbProperty.h"
#include "EntityDxf.h"

using namespace DrawingRuntime;

DRX_DEFINE_DB_CLASS(OdDbCircle, OdDbCurve, OD_T("CIRCLE"))

DB_PROPERTY(OdDbCircle, OdGePoint3d, center, setCenter, const OdGePoint3d&, m_center)
DB_PROPERTY(OdDbCircle, double, thickness, setThickness, double, m_thickness)

double OdDbCircle::radius() const
{
    assertReadEnabled();
    return m_radius;
}

void OdDbCircle::setRadius(double radius)
{
    if (!isFinite(radius) || radius < 0.0)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_radius = radius;
}

OdGeVector3d OdDbCircle::normal() const
{
    assertReadEnabled();
    return m_normal;
}

void OdDbCircle::setNormal(const OdGeVector3d& normal)
{
    const OdGeVector3d checked = checkedNormal(normal);
    assertWriteEnabled();
    m_normal = checked;
}

OdResult OdDbCircle::getStartPoint(OdGePoint3d& point) const
{
    assertReadEnabled();
    point = m_center + ocsDirection(0.0, m_normal) * m_radius;
    return eOk;
}

// A closed curve: the end point is the same point as the start.
OdResult OdDbCircle::getEndPoint(OdGePoint3d& point) const { return getStartPoint(point); }

OdResult OdDbCircle::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    // Two perpendicular in-plane directions are mapped by the transform; their cross product is
    // the new normal, which has zero length when the transform flattens the plane.
    const OdGeVector3d x = transform * ocsDirection(0.0, m_normal);
    const OdGeVector3d y = transform * m_normal.crossProduct(ocsDirection(0.0, m_normal));
    OdGeVector3d normal = x.crossProduct(y);
    // A circle stays a circle only under a transformation that scales its plane evenly.
    if (normal.isZeroLength() || !DrawingRuntime::keepsCirclesIn(transform, m_normal))
        return eNotApplicable;
    // This uses the old normal, so it must run before m_normal is replaced; a uniform scale by 2
    // doubles the thickness.
    m_thickness *= (transform * m_normal).length();
    m_center.transformBy(transform);
    m_normal = normal.normal();
    // The length of the mapped in-plane direction is the plane's scale: radius 5 under a scale by
    // 2 becomes 10.
    m_radius *= x.length();
    return eOk;
}

OdResult OdDbCircle::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    extents = OdGeExtents3d();
    addArcExtents(extents, m_center, m_normal, m_radius, 0.0, kTwoPi);
    // Adds the base box shifted along the normal: radius 1 at the origin, normal Z and thickness 2
    // give (-1,-1,0) to (1,1,2).
    if (m_thickness != 0.0) {
        const OdGeExtents3d base = extents;
        extents.addExt(OdGeExtents3d(base.minPoint() + m_normal * m_thickness, base.maxPoint() + m_normal * m_thickness));
    }
    return eOk;
}

void OdDbCircle::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    filer->wrPoint3d(m_center);
    filer->wrDouble(m_radius);
    filer->wrVector3d(m_normal);
    filer->wrDouble(m_thickness);
}

OdResult OdDbCircle::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_center = filer->rdPoint3d();
    m_radius = filer->rdDouble();
    m_normal = filer->rdVector3d();
    m_thickness = filer->rdDouble();
    return eOk;
}

void OdDbCircle::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbCircle"));
    if (m_thickness != 0.0)
        filer->wrDouble(39, m_thickness);
    filer->wrPoint3d(10, wcsToOcs(m_center, m_normal));
    filer->wrDouble(40, m_radius);
    // Left out for world Z, which is also the default when group 210 is absent on reading.
    if (!isWorldZ(m_normal))
        filer->wrPoint3d(210, asPoint(m_normal));
}

OdResult OdDbCircle::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    OdGePoint3d center;
    OdGeVector3d normal = OdGeVector3d::kZAxis;
    double radius = 0.0;
    readRest(filer, [&](int code) {
        switch (code) {
        case 10: center = filer->rdPoint3d(); break;
        case 40: radius = filer->rdDouble(); break;
        case 39: m_thickness = filer->rdDouble(); break;
        case 210: normal = fileNormal(filer->rdPoint3d()); break;
        default: break;
        }
    });
    // Checked before the centre, radius or normal is assigned, so rejected input leaves those
    // three unchanged.
    if (!isFinite(center) || !isFinite(radius) || radius < 0.0)
        return eInvalidInput;
    m_normal = normal;
    m_center = ocsToWcs(center, normal);
    m_radius = radius;
    return eOk;
}
