#pragma once

// Moves points given in an entity's plane (its normal and elevation) by a
// transformation and finds the plane they land in. The new normal is the cross
// product of the transformed plane axes, so the points keep their turning sense in
// the new plane (bulges keep their sign, also under a mirroring).

#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

#include <vector>

namespace DrawingRuntime {

struct PlanarResult {
    OdGeVector3d normal;
    double elevation = 0.0;
    double scale = 1.0; // length factor in the plane, for widths and thickness
};

// False when the transformation flattens the plane.
inline bool transformPlanar(const OdGeMatrix3d& transform, const OdGeVector3d& normal, double elevation,
                            std::vector<OdGePoint2d*> points, PlanarResult& result)
{
    const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal);
    const OdGeVector3d xAxis = transform * toWorld.getCsXAxis();
    const OdGeVector3d yAxis = transform * toWorld.getCsYAxis();
    OdGeVector3d newNormal = xAxis.crossProduct(yAxis);
    if (newNormal.isZeroLength())
        return false;
    newNormal.normalize();
    const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(newNormal);
    result.normal = newNormal;
    result.scale = xAxis.length();
    const OdGePoint3d origin = toPlane * (transform * (toWorld * OdGePoint3d(0.0, 0.0, elevation)));
    result.elevation = origin.z;
    for (OdGePoint2d* point : points) {
        const OdGePoint3d moved = toPlane * (transform * (toWorld * OdGePoint3d(point->x, point->y, elevation)));
        point->set(moved.x, moved.y);
    }
    return true;
}

} // namespace DrawingRuntime
