/*
 * Maps a device rectangle of a parallel view that looks along z to the world x-y box it covers,
 * with z left unbounded; any other view, or a singular matrix, gives false.
 */
#include "GsViewArea.h"

#include "GsCamera.h"
#include "OdGsView.h"

#include <cfloat>
#include <cmath>

namespace DrawingRuntime {

bool worldAreaOfDeviceBox(const OdGsView& view, double x0, double y0, double x1, double y1, GsWorldArea& area)
{
    if (view.isPerspective())
        return false;
    const OdGeVector3d z = view.camera().eyeZ();
    // Only eye z axes of (0,0,1) or (0,0,-1), within 1e-9, pass.
    if (std::fabs(std::fabs(z.z) - 1.0) > 1e-9)
        return false;
    OdGeMatrix3d deviceToWorld;
    if (!view.worldToDeviceMatrix().inverse(deviceToWorld, 1e-300))
        return false;
    OdGeExtents3d box;
    // Bit 0 of corner picks x0 or x1 and bit 1 picks y0 or y1, so the four device corners are all
    // mapped.
    for (int corner = 0; corner < 4; ++corner) {
        const OdGePoint3d p((corner & 1) ? x1 : x0, (corner & 2) ? y1 : y0, 0.0);
        box.addPoint(deviceToWorld * p);
    }
    if (!box.isValidExtents() || !std::isfinite(box.minPoint().x) || !std::isfinite(box.maxPoint().x))
        return false;
    area.box = OdGeExtents3d(OdGePoint3d(box.minPoint().x, box.minPoint().y, -DBL_MAX),
                             OdGePoint3d(box.maxPoint().x, box.maxPoint().y, DBL_MAX));
    return true;
}

} // namespace DrawingRuntime
