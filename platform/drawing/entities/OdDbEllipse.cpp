/*
 * Stores an ellipse or elliptical arc as a centre, a unit normal, a major-axis vector, a
 * minor-to-major ratio and start and end parameters, and converts between angles in the plane and
 * the parameters it keeps. Setters check their input before asserting write access, so a rejected
 * call throws before the object is opened for write. Points, closedness and extents are all
 * computed from the stored parameters through pointAtParam and minorAxis. transformBy rebuilds the
 * axes from the mapped vectors. The DWG and DXF filers move the same six fields, and DXF input is
 * range-checked once every group has been read.
 */
#include "OdDbEllipse.h"

#include "DbProperty.h"
#include "EntityDxf.h"

using namespace DrawingRuntime;

DRX_DEFINE_DB_CLASS(OdDbEllipse, OdDbCurve, OD_T("ELLIPSE"))

namespace {

bool validRatio(double ratio) { return isFinite(ratio) && ratio > 0.0 && ratio <= 1.0 + 1e-9; }

} // namespace

void OdDbEllipse::set(const OdGePoint3d& center, const OdGeVector3d& unitNormal, const OdGeVector3d& majorAxis,
                      double radiusRatio, double startAngle, double endAngle)
{
    // The normal goes through checkedNormal before any other test, and the major axis must be
    // perpendicular to that checked normal.
    const OdGeVector3d normal = checkedNormal(unitNormal);
    if (majorAxis.isZeroLength() || !majorAxis.isPerpendicularTo(normal) || !validRatio(radiusRatio))
        throw OdError(eInvalidInput);
    // All validation comes before assertWriteEnabled, so invalid input throws with the entity
    // untouched.
    assertWriteEnabled();
    m_center = center;
    m_normal = normal;
    m_majorAxis = majorAxis;
    m_ratio = radiusRatio;
    // The ratio is stored before the angles are converted, because paramAtAngle reads m_ratio.
    m_startParam = paramAtAngle(startAngle);
    m_endParam = paramAtAngle(endAngle);
    // When the angles span a full turn or more, the parameters take the angle values unchanged;
    // for 0 and 2 pi that gives parameters 0 and 2 pi, which isClosed treats as closed.
    if (std::fabs(endAngle - startAngle) >= kTwoPi - 1e-12) {
        m_startParam = startAngle;
        m_endParam = endAngle;
    }
}

// The stored parameters are turned back into angles through angleAtParam with the current ratio,
// so get returns angles and not the raw parameters.
void OdDbEllipse::get(OdGePoint3d& center, OdGeVector3d& unitNormal, OdGeVector3d& majorAxis, double& radiusRatio,
                      double& startAngle, double& endAngle) const
{
    assertReadEnabled();
    center = m_center;
    unitNormal = m_normal;
    majorAxis = m_majorAxis;
    radiusRatio = m_ratio;
    startAngle = this->startAngle();
    endAngle = this->endAngle();
}

// These accessors work on the raw fields; startParam and endParam are ellipse parameters, unlike
// startAngle and endAngle, which go through the angle conversion.
DB_PROPERTY(OdDbEllipse, OdGePoint3d, center, setCenter, const OdGePoint3d&, m_center)
DB_PROPERTY(OdDbEllipse, double, startParam, setStartParam, double, m_startParam)
DB_PROPERTY(OdDbEllipse, double, endParam, setEndParam, double, m_endParam)

OdGeVector3d OdDbEllipse::normal() const
{
    assertReadEnabled();
    return m_normal;
}

OdGeVector3d OdDbEllipse::majorAxis() const
{
    assertReadEnabled();
    return m_majorAxis;
}

OdGeVector3d OdDbEllipse::minorAxis() const
{
    assertReadEnabled();
    // The minor axis is normal x major scaled by the ratio, a quarter turn counterclockwise from
    // the major axis about the normal; e.g. normal (0,0,1), major (2,0,0) and ratio 0.5 give
    // (0,2,0) * 0.5 = (0,1,0).
    return m_normal.crossProduct(m_majorAxis) * m_ratio;
}

double OdDbEllipse::radiusRatio() const
{
    assertReadEnabled();
    return m_ratio;
}

void OdDbEllipse::setRadiusRatio(double ratio)
{
    // Same rule as set, checked before write access; the stored parameters are kept, so the angles
    // reported for them shift with the new ratio.
    if (!validRatio(ratio))
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_ratio = ratio;
}

// Converts an angle from the major axis into the parameter t of the point in that direction; e.g.
// ratio 0.5 and angle pi/4 give atan2(0.707, 0.354), about 1.107, and the turn term floor((0.785 -
// 1.107 + pi) / 2 pi) = 0 leaves it unchanged, while angle 2 pi gives a raw value near 0 and a
// turn term of 1, so the result is 2 pi.
double OdDbEllipse::paramAtAngle(double angle) const
{
    // The point at the angle lies where (a cos t, b sin t) points that way.
    const double param = std::atan2(std::sin(angle), m_ratio * std::cos(angle));
    // Keep the turns of the angle, so 2 pi stays 2 pi.
    return param + kTwoPi * std::floor((angle - param + kTwoPi / 2.0) / kTwoPi);
}

// Inverse of paramAtAngle: the point at t lies at angle atan2(ratio sin t, cos t), with the same
// turn-keeping step; e.g. ratio 0.5 and t = pi/2 give angle pi/2, the end of the minor axis.
double OdDbEllipse::angleAtParam(double param) const
{
    const double angle = std::atan2(m_ratio * std::sin(param), std::cos(param));
    return angle + kTwoPi * std::floor((param - angle + kTwoPi / 2.0) / kTwoPi);
}

double OdDbEllipse::startAngle() const
{
    assertReadEnabled();
    return angleAtParam(m_startParam);
}

// The conversion uses the ratio stored at the time of the call; a later setRadiusRatio keeps this
// parameter, not the angle.
void OdDbEllipse::setStartAngle(double angle)
{
    assertWriteEnabled();
    m_startParam = paramAtAngle(angle);
}

double OdDbEllipse::endAngle() const
{
    assertReadEnabled();
    return angleAtParam(m_endParam);
}

void OdDbEllipse::setEndAngle(double angle)
{
    assertWriteEnabled();
    m_endParam = paramAtAngle(angle);
}

OdGePoint3d OdDbEllipse::pointAtParam(double param) const
{
    assertReadEnabled();
    // Parametric form centre + major cos t + minor sin t; e.g. t = 0 gives centre + major axis and
    // t = pi/2 gives centre + minor axis.
    return m_center + m_majorAxis * std::cos(param) + minorAxis() * std::sin(param);
}

bool OdDbEllipse::isClosed() const
{
    assertReadEnabled();
    // Closed when the parameters span at least a full turn less 1e-10, so 0 to 2 pi counts and a
    // span past 2 pi does too.
    return std::fabs(m_endParam - m_startParam) >= kTwoPi - 1e-10;
}

OdResult OdDbEllipse::getStartPoint(OdGePoint3d& point) const
{
    // pointAtParam does the read check for this method.
    point = pointAtParam(m_startParam);
    return eOk;
}

OdResult OdDbEllipse::getEndPoint(OdGePoint3d& point) const
{
    point = pointAtParam(m_endParam);
    return eOk;
}

OdResult OdDbEllipse::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    // A transform refused by isUsableTransform returns eInvalidInput before any field changes.
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    // Both axes are mapped, then tested; a matrix that shears them out of perpendicular or
    // flattens one returns eNotApplicable with nothing changed.
    const OdGeVector3d major = transform * m_majorAxis;
    const OdGeVector3d minor = transform * minorAxis();
    const OdGeVector3d normal = major.crossProduct(minor);
    // Only transformations that keep the axes perpendicular keep an ellipse's form.
    if (normal.isZeroLength() || !major.isPerpendicularTo(minor))
        return eNotApplicable;
    if (minor.length() > major.length()) {
        // The minor axis became the longer one: it is the new major axis.
        m_majorAxis = minor;
        m_ratio = major.length() / minor.length();
        // Making the old minor axis the major moves every point a quarter turn in parameter: the
        // point at t is now at t - pi/2, e.g. old t = pi/2 (the end of the old minor axis) becomes
        // 0.
        m_startParam -= kTwoPi / 4.0;
        m_endParam -= kTwoPi / 4.0;
        // minor x (-major) equals major x minor, so the normal keeps its direction and normal x
        // new major points along -major, which is what lets the shifted parameters land on the
        // same points.
        m_normal = minor.crossProduct(-major).normal();
    } else {
        m_majorAxis = major;
        // e.g. mapped lengths 4 and 2 give ratio 0.5; the parameters stay as they were.
        m_ratio = minor.length() / major.length();
        m_normal = normal.normal();
    }
    m_center.transformBy(transform);
    return eOk;
}

OdResult OdDbEllipse::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    extents = OdGeExtents3d();
    // Extents start empty and are grown from the centre, both axes and the stored parameter range.
    addEllipseExtents(extents, m_center, m_majorAxis, minorAxis(), m_startParam, m_endParam);
    return eOk;
}

// dwgInFields reads these in exactly this order: centre, major axis, normal, ratio, start, end.
void OdDbEllipse::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    filer->wrPoint3d(m_center);
    filer->wrVector3d(m_majorAxis);
    filer->wrVector3d(m_normal);
    filer->wrDouble(m_ratio);
    filer->wrDouble(m_startParam);
    filer->wrDouble(m_endParam);
}

OdResult OdDbEllipse::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    // DWG values are taken as filed, without the checks applied to DXF input.
    m_center = filer->rdPoint3d();
    m_majorAxis = filer->rdVector3d();
    m_normal = filer->rdVector3d();
    m_ratio = filer->rdDouble();
    m_startParam = filer->rdDouble();
    m_endParam = filer->rdDouble();
    return eOk;
}

void OdDbEllipse::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbEllipse"));
    filer->wrPoint3d(10, m_center);
    filer->wrVector3d(11, m_majorAxis);
    filer->wrVector3dOpt(210, m_normal, OdGeVector3d::kZAxis);
    filer->wrDouble(40, m_ratio);
    // Groups 41 and 42 carry parameters, not angles.
    filer->wrDouble(41, m_startParam);
    filer->wrDouble(42, m_endParam);
}

OdResult OdDbEllipse::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    // Each group the lambda sees overwrites its field, so a repeated group keeps its last value;
    // codes not listed are passed over.
    readRest(filer, [&](int code) {
        switch (code) {
        case 10: m_center = filer->rdPoint3d(); break;
        // The major axis arrives as a point and is taken as a vector from the origin.
        case 11: m_majorAxis = asVector(filer->rdPoint3d()); break;
        case 210: m_normal = fileNormal(filer->rdPoint3d()); break;
        case 40: m_ratio = filer->rdDouble(); break;
        case 41: m_startParam = filer->rdDouble(); break;
        case 42: m_endParam = filer->rdDouble(); break;
        default: break;
        }
    });
    // The checks run after every group has been assigned, so on eInvalidInput the fields hold the
    // values that were read.
    if (!isFinite(m_center) || !isFinite(asPoint(m_majorAxis)) || m_majorAxis.isZeroLength() || !validRatio(m_ratio)
        || !isFinite(m_startParam) || !isFinite(m_endParam))
        return eInvalidInput;
    return eOk;
}
