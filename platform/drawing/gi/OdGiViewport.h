#pragma once

// The view a viewport drawing happens in: its transforms between model, world and
// eye coordinates, its camera, its pixel density and its clipping planes.

#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

class OdDbStub;

class OdGiViewport {
public:
    virtual ~OdGiViewport() = default;

    virtual OdGeMatrix3d getModelToEyeTransform() const = 0;
    virtual OdGeMatrix3d getEyeToModelTransform() const = 0;
    virtual OdGeMatrix3d getWorldToEyeTransform() const = 0;
    virtual OdGeMatrix3d getEyeToWorldTransform() const = 0;

    virtual bool isPerspective() const = 0;
    // Applies the perspective division of eye coordinates (false when the point is
    // behind the camera); parallel views leave the point as it is.
    virtual bool doPerspective(OdGePoint3d& point) const = 0;
    virtual bool doInversePerspective(OdGePoint3d& point) const = 0;

    // Pixels per drawing unit in x and y at a world point.
    virtual void getNumPixelsInUnitSquare(const OdGePoint3d& point, OdGePoint2d& pixelDensity,
                                          bool usePerspective = true) const = 0;

    virtual OdGePoint3d getCameraLocation() const = 0;
    virtual OdGePoint3d getCameraTarget() const = 0;
    virtual OdGeVector3d getCameraUpVector() const = 0;
    // From the target toward the camera.
    virtual OdGeVector3d viewDir() const = 0;

    // Front and back clip distances from the target along the view direction.
    virtual bool getFrontAndBackClipValues(bool& clipFront, bool& clipBack, double& front, double& back) const = 0;

    virtual OdDbStub* viewportObjectId() const { return nullptr; }
};
