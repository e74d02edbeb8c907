/*
 * Keeps a viewport's window (center, width, height) together with the view it shows (target,
 * direction, view center and height, twist, lens length, clip distances), its snap and grid
 * settings and a UCS, with the on, front-clip and back-clip switches held as bits of one status
 * word. Geometry calls work on the window only: transformBy moves or evenly scales it, and
 * getGeomExtents returns its rectangle. Binary filing writes the fields in a fixed order that
 * dwgInFields reads back in the same order. DXF reading collects all groups first and settles the
 * status and the UCS only after the last one.
 */
#include "OdDbViewport.h"

#include "DbProperty.h"
#include "EntityDxf.h"

using namespace DrawingRuntime;

DRX_DEFINE_DB_CLASS(OdDbViewport, OdDbEntity, OD_T("VIEWPORT"))

DB_PROPERTY(OdDbViewport, OdGePoint3d, centerPoint, setCenterPoint, const OdGePoint3d&, m_center)
DB_PROPERTY(OdDbViewport, double, width, setWidth, double, m_width)
DB_PROPERTY(OdDbViewport, double, height, setHeight, double, m_height)
DB_PROPERTY(OdDbViewport, OdInt16, number, setNumber, OdInt16, m_number)
DB_PROPERTY(OdDbViewport, OdGePoint3d, viewTarget, setViewTarget, const OdGePoint3d&, m_target)
DB_PROPERTY(OdDbViewport, double, viewHeight, setViewHeight, double, m_viewHeight)
DB_PROPERTY(OdDbViewport, OdGePoint2d, viewCenter, setViewCenter, const OdGePoint2d&, m_viewCenter)
DB_PROPERTY(OdDbViewport, double, twistAngle, setTwistAngle, double, m_twist)
DB_PROPERTY(OdDbViewport, double, lensLength, setLensLength, double, m_lensLength)
DB_PROPERTY(OdDbViewport, double, frontClipDistance, setFrontClipDistance, double, m_frontClip)
DB_PROPERTY(OdDbViewport, double, backClipDistance, setBackClipDistance, double, m_backClip)

OdGeVector3d OdDbViewport::viewDirection() const
{
    assertReadEnabled();
    return m_direction;
}

void OdDbViewport::setViewDirection(const OdGeVector3d& direction)
{
    // A zero direction throws before the object is asserted writable. The DXF reader likewise
    // keeps the previous direction when it reads a zero one.
    if (direction.isZeroLength())
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_direction = direction;
}

bool OdDbViewport::isOn() const
{
    assertReadEnabled();
    // Off is a set bit, so the viewport is on while that bit is clear.
    return (m_status & kOff) == 0;
}

void OdDbViewport::setOn()
{
    assertWriteEnabled();
    // Each switch changes only its own bit of the status word.
    m_status &= ~kOff;
}

void OdDbViewport::setOff()
{
    assertWriteEnabled();
    m_status |= kOff;
}

bool OdDbViewport::isFrontClipOn() const
{
    assertReadEnabled();
    return (m_status & kFrontClip) != 0;
}

void OdDbViewport::setFrontClipOn()
{
    assertWriteEnabled();
    m_status |= kFrontClip;
}

void OdDbViewport::setFrontClipOff()
{
    assertWriteEnabled();
    m_status &= ~kFrontClip;
}

bool OdDbViewport::isBackClipOn() const
{
    assertReadEnabled();
    return (m_status & kBackClip) != 0;
}

void OdDbViewport::setBackClipOn()
{
    assertWriteEnabled();
    m_status |= kBackClip;
}

void OdDbViewport::setBackClipOff()
{
    assertWriteEnabled();
    m_status &= ~kBackClip;
}

OdResult OdDbViewport::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    // The window stays upright on the paper: moves and even scalings only.
    const OdGeVector3d x = transform * OdGeVector3d::kXAxis;
    const OdGeVector3d y = transform * OdGeVector3d::kYAxis;
    // Accepts only transforms that keep X along X and Y along Y, with the same positive scale on
    // both. E.g. scaling by 2 plus a move gives x = (2,0,0) and y = (0,2,0), which passes; a
    // 90-degree rotation gives x.y = 1 and a mirror gives x.x < 0, and both return eNotApplicable
    // with nothing changed. The two scales must agree to within 1e-9 of the X scale.
    if (std::fabs(x.y) > 1e-12 || std::fabs(y.x) > 1e-12 || x.x <= 0.0 || std::fabs(x.x - y.y) > 1e-9 * x.x)
        return eNotApplicable;
    m_center.transformBy(transform);
    // Width and height scale by that single factor. The view inside (target, view center, view
    // height and the rest) stays as it was.
    m_width *= x.x;
    m_height *= x.x;
    return eOk;
}

OdResult OdDbViewport::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    // The window as a flat box around the center, e.g. center (5,5,0), width 10 and height 6 give
    // (0,2,0) to (10,8,0).
    const OdGeVector3d half(m_width / 2.0, m_height / 2.0, 0.0);
    extents.set(m_center - half, m_center + half);
    return eOk;
}

void OdDbViewport::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    filer->wrPoint3d(m_center);
    filer->wrPoint3d(m_target);
    filer->wrVector3d(m_direction);
    filer->wrPoint2d(m_viewCenter);
    filer->wrPoint2d(m_snapBase);
    filer->wrVector2d(m_snapSpacing);
    filer->wrVector2d(m_gridSpacing);
    // The eight doubles are written in this order, and the loop in dwgInFields lists the same
    // fields in the same order, so the two lists have to change together.
    for (double value : {m_width, m_height, m_viewHeight, m_twist, m_lensLength, m_frontClip, m_backClip, m_snapAngle})
        filer->wrDouble(value);
    filer->wrInt32(m_status);
    filer->wrInt16(m_number);
    filer->wrInt16(m_circleZoom);
    filer->wrInt16(m_renderMode);
    filer->wrPoint3d(m_ucsOrigin);
    filer->wrVector3d(m_ucsXAxis);
    filer->wrVector3d(m_ucsYAxis);
}

OdResult OdDbViewport::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_center = filer->rdPoint3d();
    m_target = filer->rdPoint3d();
    m_direction = filer->rdVector3d();
    m_viewCenter = filer->rdPoint2d();
    m_snapBase = filer->rdPoint2d();
    m_snapSpacing = filer->rdVector2d();
    m_gridSpacing = filer->rdVector2d();
    for (double* value : {&m_width, &m_height, &m_viewHeight, &m_twist, &m_lensLength, &m_frontClip, &m_backClip,
                          &m_snapAngle})
        *value = filer->rdDouble();
    m_status = filer->rdInt32();
    m_number = filer->rdInt16();
    m_circleZoom = filer->rdInt16();
    m_renderMode = filer->rdInt16();
    m_ucsOrigin = filer->rdPoint3d();
    m_ucsXAxis = filer->rdVector3d();
    m_ucsYAxis = filer->rdVector3d();
    return eOk;
}

void OdDbViewport::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbViewport"));
    filer->wrPoint3d(10, m_center);
    filer->wrDouble(40, m_width);
    filer->wrDouble(41, m_height);
    // Group 68 carries only on or off, as 1 or -1; all the switches go out in group 90.
    filer->wrInt16(68, isOn() ? 1 : -1);
    filer->wrInt16(69, m_number);
    filer->wrPoint2d(12, m_viewCenter);
    filer->wrPoint2d(13, m_snapBase);
    filer->wrVector2d(14, m_snapSpacing);
    filer->wrVector2d(15, m_gridSpacing);
    filer->wrVector3d(16, m_direction);
    filer->wrPoint3d(17, m_target);
    filer->wrDouble(42, m_lensLength);
    filer->wrDouble(43, m_frontClip);
    filer->wrDouble(44, m_backClip);
    filer->wrDouble(45, m_viewHeight);
    filer->wrAngle(50, m_snapAngle);
    filer->wrAngle(51, m_twist);
    filer->wrInt16(72, m_circleZoom);
    filer->wrInt32(90, m_status);
    // The render mode is narrowed to eight bits for group 281.
    filer->wrInt8(281, static_cast<OdInt8>(m_renderMode));
    filer->wrPoint3d(110, m_ucsOrigin);
    filer->wrVector3d(111, m_ucsXAxis);
    filer->wrVector3d(112, m_ucsYAxis);
}

OdResult OdDbViewport::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    bool off = false;
    bool statusGiven = false;
    // The UCS axes go into locals and are applied only after the last group, because each axis may
    // come without the other.
    OdGeVector3d ucsX = m_ucsXAxis;
    OdGeVector3d ucsY = m_ucsYAxis;
    // Groups 14 and 15 are read as 3D points and their Z is dropped.
    auto vector2 = [&]() {
        const OdGePoint3d p = filer->rdPoint3d();
        return OdGeVector2d(p.x, p.y);
    };
    readRest(filer, [&](int code) {
        switch (code) {
        case 10: m_center = filer->rdPoint3d(); break;
        case 40: m_width = filer->rdDouble(); break;
        case 41: m_height = filer->rdDouble(); break;
        // Zero or a negative value counts as off, e.g. the -1 that dxfOutFields writes.
        case 68: off = filer->rdInt16() <= 0; break;
        case 69: m_number = filer->rdInt16(); break;
        case 12: m_viewCenter = filer->rdPoint2d(); break;
        case 13: m_snapBase = filer->rdPoint2d(); break;
        case 14: m_snapSpacing = vector2(); break;
        case 15: m_gridSpacing = vector2(); break;
        case 16: {
            const OdGeVector3d direction = asVector(filer->rdPoint3d());
            // A zero direction keeps the previous one, the same rule that setViewDirection
            // enforces.
            if (!direction.isZeroLength())
                m_direction = direction;
            break;
        }
        case 17: m_target = filer->rdPoint3d(); break;
        case 42: m_lensLength = filer->rdDouble(); break;
        case 43: m_frontClip = filer->rdDouble(); break;
        case 44: m_backClip = filer->rdDouble(); break;
        case 45: m_viewHeight = filer->rdDouble(); break;
        case 50: m_snapAngle = filer->rdAngle(); break;
        case 51: m_twist = filer->rdAngle(); break;
        case 72: m_circleZoom = filer->rdInt16(); break;
        case 90:
            m_status = filer->rdInt32();
            statusGiven = true;
            break;
        case 281: m_renderMode = filer->rdInt16(); break;
        case 110: m_ucsOrigin = filer->rdPoint3d(); break;
        case 111: ucsX = asVector(filer->rdPoint3d()); break;
        case 112: ucsY = asVector(filer->rdPoint3d()); break;
        default: break;
        }
    });
    // Axes that make no plane leave the viewport's UCS as it was.
    if (!ucsX.isZeroLength() && !ucsY.isZeroLength() && !ucsX.isParallelTo(ucsY)) {
        m_ucsXAxis = ucsX;
        m_ucsYAxis = ucsY;
    }
    // Older files say off only through group 68.
    if (off && !statusGiven)
        m_status |= kOff;
    // Only the center, width and height are checked, and only after every group has been stored.
    if (!isFinite(m_center) || !isFinite(m_width) || !isFinite(m_height))
        return eInvalidInput;
    return eOk;
}
