/*
 * Keeps a sphere as an OdGeSphere and draws it through buildMesh. buildMesh samples any surface on
 * a 21 by 21 grid over its parameter envelope and hands the points, normals and per-vertex colours
 * to a shell. DWG and DXF filing store a version word, the centre and the radius. The readers set
 * the values through setCenter and setRadius, so the write check applies as it does for any
 * caller.
 */
#include "ExDbSphere.h"

#include "OdGiWorldDraw.h"

#include <vector>

EX_DEFINE_MEMBERS(ExDbSphere, OdDbEntity, 0xBFD, OD_T("EXSPHERE"), EX_APP_NAME_CUSTOBJS)

ExDbSphere::ExDbSphere() = default;
ExDbSphere::~ExDbSphere() = default;

OdGePoint3d ExDbSphere::center() const
{
    assertReadEnabled();
    return m_sphere.center();
}

void ExDbSphere::setCenter(const OdGePoint3d& center)
{
    assertWriteEnabled();
    m_sphere.setCenter(center);
}

double ExDbSphere::radius() const
{
    assertReadEnabled();
    return m_sphere.radius();
}

void ExDbSphere::setRadius(double radius)
{
    assertWriteEnabled();
    m_sphere.setRadius(radius);
}

bool ExDbSphere::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    buildMesh(worldDraw, m_sphere);
    return true;
}

void ExDbSphere::buildMesh(OdGiWorldDraw* worldDraw, const OdGeSurface& surface) const
{
    const int nu = 21;
    const int nv = 21;
    // getEnvelope fills both intervals. du and dv split each into nu - 1 = 20 steps, so the 21
    // samples land on both bounds.
    OdGeInterval u(1e-12);
    OdGeInterval v(1e-12);
    surface.getEnvelope(u, v);
    const double du = (u.upperBound() - u.lowerBound()) / (nu - 1);
    const double dv = (v.upperBound() - v.lowerBound()) / (nv - 1);

    std::vector<OdGePoint3d> points;
    std::vector<OdGeVector3d> normals;
    std::vector<OdInt32> faces;
    double pv = v.lowerBound();
    for (int r = 0; r < nv; ++r, pv += dv) {
        double pu = u.lowerBound();
        for (int c = 0; c < nu; ++c, pu += du) {
            OdGeVector3dArray derivatives;
            OdGeVector3d normal;
            points.push_back(surface.evalPoint(OdGePoint2d(pu, pv), 0, derivatives, normal));
            normals.push_back(normal);
            // Each grid point past the first row and column closes a quad with the point before it
            // and the two above it. With nu = 21, r = 1 and c = 1 give k = 22 and the face 0, 1,
            // 22, 21; the whole grid makes 20 by 20 = 400 faces.
            if (r > 0 && c > 0) {
                const OdInt32 k = r * nu + c;
                for (OdInt32 index : {4, k - 22, k - 21, k, k - 1})
                    faces.push_back(index);
            }
        }
    }
    DRX_ASSERT(OdUInt32(nu * nv) == points.size());

    // A gradient from red at the first point to green at the last.
    const OdUInt32 step = 0xFF000000u / static_cast<OdUInt32>(points.size());
    std::vector<OdCmColor> colors(points.size());
    for (OdUInt32 k = 0; k < colors.size(); ++k) {
        colors[k].setRGB(static_cast<OdUInt8>((0xFF000000u - k * step) >> 24), static_cast<OdUInt8>((k * step) >> 24),
                         0);
    }
    std::vector<OdUInt8> visibility(1764, 2);
    OdGiEdgeData edges;
    edges.setVisibility(visibility.data());
    OdGiVertexData vertices;
    vertices.setNormals(normals.data());
    vertices.setOrientationFlag(static_cast<OdGiOrientationType>(1));
    vertices.setTrueColors(colors.data());
    worldDraw->geometry().shell(static_cast<OdInt32>(points.size()), points.data(), static_cast<OdInt32>(faces.size()),
                                faces.data(), &edges, nullptr, &vertices);
}

OdResult ExDbSphere::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult result = OdDbEntity::dwgInFields(filer);
    if (result != eOk)
        return result;
    if (filer->rdInt16() > lastKnownVersion)
        return eMakeMeProxy;
    setCenter(filer->rdPoint3d());
    setRadius(filer->rdDouble());
    return eOk;
}

void ExDbSphere::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    // Fields follow in the order dwgInFields reads them, after a version word equal to
    // lastKnownVersion.
    filer->wrInt16(1);
    filer->wrPoint3d(m_sphere.center());
    filer->wrDouble(m_sphere.radius());
}

OdResult ExDbSphere::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult result = OdDbEntity::dxfInFields(filer);
    if (result != eOk)
        return result;
    if (!filer->atSubclassData(OD_T("ExDbSphere")))
        return eMissingSubclassMarker;
    // Three values in order whatever their group codes; an item of another type
    // than the one due refuses the record.
    OdResBufPtr version = filer->nextRb();
    // All three values are checked before either setter runs, so a refused record leaves the
    // sphere as it was.
    if (version.isNull() || OdResBuf::valueTypeOf(version->restype()) != OdResBuf::kInt16)
        return eInvalidResBuf;
    if (version->getInt16() > lastKnownVersion)
        return eMakeMeProxy;
    OdResBufPtr center = filer->nextRb();
    if (center.isNull() || OdResBuf::valueTypeOf(center->restype()) != OdResBuf::kPoint3d)
        return eInvalidResBuf;
    OdResBufPtr radius = filer->nextRb();
    if (radius.isNull() || OdResBuf::valueTypeOf(radius->restype()) != OdResBuf::kDouble)
        return eInvalidResBuf;
    setCenter(center->getPoint3d());
    setRadius(radius->getDouble());
    return eOk;
}

void ExDbSphere::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("ExDbSphere"));
    filer->wrInt16(70, 1);
    filer->wrPoint3d(10, m_sphere.center());
    filer->wrDouble(40, m_sphere.radius());
}
