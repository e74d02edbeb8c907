/*
 * Adapts a graphics view to the viewport interface by asking the view on every call for its
 * matrices, camera values and clip settings, so answers follow later view changes. Only the
 * model-to-world matrix is kept here, and it is put in front wherever model coordinates are
 * involved. The view is held by reference, so it must outlive this object.
 */
#include "GsViewport.h"

#include "GsCamera.h"
#include "OdGsView.h"

namespace DrawingRuntime {

GsViewport::GsViewport(const OdGsView& view, const OdGeMatrix3d& modelToWorld)
    : m_view(view), m_modelToWorld(modelToWorld)
{
}

OdGeMatrix3d GsViewport::getModelToEyeTransform() const
{
    return m_view.viewingMatrix() * m_modelToWorld;
}

OdGeMatrix3d GsViewport::getEyeToModelTransform() const
{
    OdGeMatrix3d worldToModel;
    // A singular model transform falls back to identity, so eye-to-model then equals eye-to-world.
    if (!m_modelToWorld.inverse(worldToModel, 1e-300))
        worldToModel = OdGeMatrix3d::kIdentity;
    return worldToModel * m_view.eyeToWorldMatrix();
}

OdGeMatrix3d GsViewport::getWorldToEyeTransform() const
{
    return m_view.viewingMatrix();
}

OdGeMatrix3d GsViewport::getEyeToWorldTransform() const
{
    return m_view.eyeToWorldMatrix();
}

bool GsViewport::isPerspective() const
{
    return m_view.isPerspective();
}

bool GsViewport::doPerspective(OdGePoint3d& point) const
{
    if (!m_view.isPerspective())
        return true;
    const double f = m_view.camera().focalLength();
    // The eye sits at the focal length f on eye z: with f = 10, a point at z = 5 gives w = 0.5,
    // and its x and y double.
    const double w = 1.0 - point.z / f;
    // Points at or beyond the eye plane give w near zero or negative and cannot be projected, so
    // false is returned with the point unchanged.
    if (w <= 1e-12)
        return false;
    point.x /= w;
    point.y /= w;
    return true;
}

bool GsViewport::doInversePerspective(OdGePoint3d& point) const
{
    if (!m_view.isPerspective())
        return true;
    const double f = m_view.camera().focalLength();
    const double w = 1.0 - point.z / f;
    if (w <= 1e-12)
        return false;
    // Undoes doPerspective by multiplying by the same w.
    point.x *= w;
    point.y *= w;
    return true;
}

void GsViewport::getNumPixelsInUnitSquare(const OdGePoint3d& point, OdGePoint2d& pixelDensity,
                                          bool usePerspective) const
{
    // Without perspective, the density at the target stands for the whole view. Both axes get the
    // same value.
    const double density = usePerspective ? m_view.camera().pixelsPerUnit(point)
                                          : m_view.camera().pixelsPerUnit(m_view.target());
    pixelDensity.set(density, density);
}

OdGePoint3d GsViewport::getCameraLocation() const
{
    return m_view.position();
}

OdGePoint3d GsViewport::getCameraTarget() const
{
    return m_view.target();
}

OdGeVector3d GsViewport::getCameraUpVector() const
{
    return m_view.camera().eyeY();
}

OdGeVector3d GsViewport::viewDir() const
{
    return m_view.camera().eyeZ();
}

bool GsViewport::getFrontAndBackClipValues(bool& clipFront, bool& clipBack, double& front, double& back) const
{
    clipFront = m_view.isFrontClipped();
    clipBack = m_view.isBackClipped();
    front = m_view.frontClip();
    back = m_view.backClip();
    return clipFront || clipBack;
}

OdDbStub* GsViewport::viewportObjectId() const
{
    OdGsClientViewInfo info;
    m_view.clientViewInfo(info);
    return info.viewportObjectId;
}

} // namespace DrawingRuntime
