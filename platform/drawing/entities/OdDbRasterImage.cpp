/*
 * Implements the raster image entity and its wipeout subclass. An image is placed by an origin at
 * its lower-left corner and two vectors, u and v, that each span one pixel, u along a row and v up
 * a column. It also holds a pixel size, a reference to its definition and an optional clip
 * boundary in pixel coordinates. outline turns the rectangular clip, the polygon clip or, failing
 * both, the full image frame into world corners, and getGeomExtents boxes those. DWG and DXF
 * filing carry the same fields in different layouts, and the wipeout adds only its own DXF
 * subclass marker.
 */
#include "OdDbRasterImage.h"

#include "DbProperty.h"
#include "EntityDxf.h"

using namespace DrawingRuntime;

DRX_DEFINE_DB_CLASS(OdDbRasterImage, OdDbEntity, OD_T("IMAGE"))
DRX_DEFINE_DB_CLASS(OdDbWipeout, OdDbRasterImage, OD_T("WIPEOUT"))

DB_PROPERTY(OdDbRasterImage, OdGePoint3d, origin, setOrigin, const OdGePoint3d&, m_origin)
DB_PROPERTY(OdDbRasterImage, OdDbObjectId, imageDefId, setImageDefId, const OdDbObjectId&, m_definition)
DB_PROPERTY(OdDbRasterImage, bool, isClipped, setClipped, bool, m_clipped)

OdGeVector3d OdDbRasterImage::uVector() const
{
    assertReadEnabled();
    return m_u;
}

OdGeVector3d OdDbRasterImage::vVector() const
{
    assertReadEnabled();
    return m_v;
}

void OdDbRasterImage::setVectors(const OdGeVector3d& u, const OdGeVector3d& v)
{
    // Checked before assertWriteEnabled, so bad vectors throw without opening the object for
    // write; parallel vectors would flatten the image to a line.
    if (u.isZeroLength() || v.isZeroLength() || u.isParallelTo(v))
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_u = u;
    m_v = v;
}

OdGeVector2d OdDbRasterImage::imageSize() const
{
    assertReadEnabled();
    return m_size;
}

void OdDbRasterImage::setImageSize(const OdGeVector2d& size)
{
    // Written as !(x > 0.0) so that NaN sizes are rejected along with zero and negative ones.
    if (!(size.x > 0.0) || !(size.y > 0.0))
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_size = size;
}

OdDbRasterImage::ClipBoundaryType OdDbRasterImage::clipBoundaryType() const
{
    assertReadEnabled();
    return static_cast<ClipBoundaryType>(m_clipType);
}

const OdGePoint2dArray& OdDbRasterImage::clipBoundary() const
{
    assertReadEnabled();
    return m_clip;
}

void OdDbRasterImage::setClipBoundary(ClipBoundaryType type, const OdGePoint2dArray& points)
{
    // kRect needs exactly two opposite corners and kPoly at least three; other types accept any
    // count.
    if ((type == kRect && points.size() != 2) || (type == kPoly && points.size() < 3))
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_clipType = static_cast<OdInt16>(type);
    m_clip = points;
}

OdGePoint3dArray OdDbRasterImage::outline() const
{
    assertReadEnabled();
    OdGePoint2dArray boundary = m_clip;
    if (m_clipType == kRect && boundary.size() == 2) {
        const OdGePoint2d a = boundary[0];
        const OdGePoint2d b = boundary[1];
        // Two opposite corners become four, in order: (0, 0) and (10, 5) give (0, 0), (10, 0),
        // (10, 5) and (0, 5).
        boundary = OdGePoint2dArray{a, OdGePoint2d(b.x, a.y), b, OdGePoint2d(a.x, b.y)};
    } else if (boundary.size() < 3) {
        const double w = m_size.x - 0.5;
        const double h = m_size.y - 0.5;
        boundary = OdGePoint2dArray{OdGePoint2d(-0.5, -0.5), OdGePoint2d(w, -0.5), OdGePoint2d(w, h),
                                    OdGePoint2d(-0.5, h)};
    }
    // Pixel coordinates start at the centre of the top left pixel and grow down.
    OdGePoint3dArray points;
    for (const OdGePoint2d& p : boundary)
        points.push_back(m_origin + m_u * (p.x + 0.5) + m_v * (m_size.y - p.y - 0.5));
    return points;
}

OdResult OdDbRasterImage::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    const OdGeVector3d u = transform * m_u;
    const OdGeVector3d v = transform * m_v;
    // The vectors are transformed and checked first, so a transform that flattens the image leaves
    // it untouched.
    if (u.isZeroLength() || v.isZeroLength() || u.isParallelTo(v))
        return eNotApplicable;
    m_origin.transformBy(transform);
    m_u = u;
    m_v = v;
    return eOk;
}

OdResult OdDbRasterImage::getGeomExtents(OdGeExtents3d& extents) const
{
    // outline always yields at least three points, so the extents are never empty and eOk is the
    // only result.
    extents = OdGeExtents3d();
    for (const OdGePoint3d& p : outline())
        extents.addPoint(p);
    return eOk;
}

void OdDbRasterImage::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    filer->wrPoint3d(m_origin);
    filer->wrVector3d(m_u);
    filer->wrVector3d(m_v);
    filer->wrVector2d(m_size);
    filer->wrHardPointerId(m_definition);
    filer->wrSoftPointerId(m_reactor);
    filer->wrCount(m_clip.size());
    for (const OdGePoint2d& p : m_clip)
        filer->wrPoint2d(p);
    // These five 16-bit values are written in this fixed order, which the pointer list in
    // dwgInFields repeats.
    for (OdInt16 value : {m_clipType, m_display, m_brightness, m_contrast, m_fade})
        filer->wrInt16(value);
    filer->wrBool(m_clipped);
}

OdResult OdDbRasterImage::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_origin = filer->rdPoint3d();
    m_u = filer->rdVector3d();
    m_v = filer->rdVector3d();
    m_size = filer->rdVector2d();
    m_definition = filer->rdHardPointerId();
    m_reactor = filer->rdSoftPointerId();
    const OdUInt32 n = filer->rdCount(16);
    OdGePoint2dArray clip(n);
    for (OdUInt32 i = 0; i < n; ++i)
        clip.push_back(filer->rdPoint2d());
    m_clip = clip;
    for (OdInt16* value : {&m_clipType, &m_display, &m_brightness, &m_contrast, &m_fade})
        *value = filer->rdInt16();
    m_clipped = filer->rdBool();
    return eOk;
}

void OdDbRasterImage::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbRasterImage"));
    filer->wrInt32(90, 0);
    filer->wrPoint3d(10, m_origin);
    filer->wrVector3d(11, m_u);
    filer->wrVector3d(12, m_v);
    filer->wrVector2d(13, m_size);
    filer->wrObjectId(340, m_definition);
    filer->wrInt16(70, m_display);
    filer->wrInt8(280, m_clipped ? 1 : 0);
    filer->wrInt8(281, static_cast<OdInt8>(m_brightness));
    filer->wrInt8(282, static_cast<OdInt8>(m_contrast));
    filer->wrInt8(283, static_cast<OdInt8>(m_fade));
    filer->wrObjectId(360, m_reactor);
    // Clip groups are written only when a clip type is set, with the count before the points.
    if (m_clipType != kInvalid) {
        filer->wrInt16(71, m_clipType);
        filer->wrInt32(91, static_cast<OdInt32>(m_clip.size()));
        for (const OdGePoint2d& p : m_clip)
            filer->wrPoint2d(14, p);
    }
}

OdResult OdDbRasterImage::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    OdGePoint2dArray clip;
    bool finite = true;
    // Each group code reaches this switch; codes not listed fall to the default case and are
    // skipped.
    readRest(filer, [&](int code) {
        switch (code) {
        case 10: m_origin = filer->rdPoint3d(); break;
        case 11: m_u = asVector(filer->rdPoint3d()); break;
        case 12: m_v = asVector(filer->rdPoint3d()); break;
        // Only x and y of group 13 form the image size.
        case 13: {
            const OdGePoint3d p = filer->rdPoint3d();
            m_size.set(p.x, p.y);
            break;
        }
        case 340: m_definition = filer->rdObjectId(); break;
        case 360: m_reactor = filer->rdObjectId(); break;
        case 70: m_display = filer->rdInt16(); break;
        case 280: m_clipped = filer->rdInt16() != 0; break;
        case 281: m_brightness = filer->rdInt16(); break;
        case 282: m_contrast = filer->rdInt16(); break;
        case 283: m_fade = filer->rdInt16(); break;
        case 71: m_clipType = filer->rdInt16(); break;
        case 14: {
            const OdGePoint3d p = filer->rdPoint3d();
            // A single non-finite clip point fails the whole read below, once every group has been
            // consumed.
            finite = finite && isFinite(p);
            clip.push_back(OdGePoint2d(p.x, p.y));
            break;
        }
        default: break;
        }
    });
    // On this failure, the fields already assigned in the switch keep their new values; only
    // m_clip and the clip type check are skipped.
    if (!finite || !isFinite(m_origin) || !isFinite(asPoint(m_u)) || !isFinite(asPoint(m_v)) || !std::isfinite(m_size.x)
        || !std::isfinite(m_size.y))
        return eInvalidInput;
    // Out-of-range clip types fall back to kInvalid, which dxfOutFields treats as no clip.
    if (m_clipType < kInvalid || m_clipType > kPoly)
        m_clipType = kInvalid;
    m_clip = clip;
    return eOk;
}

void OdDbWipeout::dxfOutFields(OdDbDxfFiler* filer) const
{
    // Every image group is written first, then the wipeout's marker, with no groups of its own.
    OdDbRasterImage::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbWipeout"));
}
