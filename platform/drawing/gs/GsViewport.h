#pragma once

// A graphics view seen through the viewport interface of the graphics layer: what
// viewport drawing and selection reactors ask of the view. A model transform (the
// path of a nested drawable) may be put in front of world coordinates.

#include "OdGiViewport.h"

class OdGsView;

namespace DrawingRuntime {

class GsViewport : public OdGiViewport {
public:
    explicit GsViewport(const OdGsView& view, const OdGeMatrix3d& modelToWorld = OdGeMatrix3d::kIdentity);

    void setModelToWorld(const OdGeMatrix3d& modelToWorld) { m_modelToWorld = modelToWorld; }

    OdGeMatrix3d getModelToEyeTransform() const override;
    OdGeMatrix3d getEyeToModelTransform() const override;
    OdGeMatrix3d getWorldToEyeTransform() const override;
    OdGeMatrix3d getEyeToWorldTransform() const override;
    bool isPerspective() const override;
    bool doPerspective(OdGePoint3d& point) const override;
    bool doInversePerspective(OdGePoint3d& point) const override;
    void getNumPixelsInUnitSquare(const OdGePoint3d& point, OdGePoint2d& pixelDensity,
                                  bool usePerspective = true) const override;
    OdGePoint3d getCameraLocation() const override;
    OdGePoint3d getCameraTarget() const override;
    OdGeVector3d getCameraUpVector() const override;
    OdGeVector3d viewDir() const override;
    bool getFrontAndBackClipValues(bool& clipFront, bool& clipBack, double& front, double& back) const override;
    OdDbStub* viewportObjectId() const override;

private:
    const OdGsView& m_view;
    OdGeMatrix3d m_modelToWorld;
};

} // namespace DrawingRuntime
