#pragma once

// The world area a device rectangle of a view can show, for looking things up in a
// model's grid: only for views that look straight along the z axis, where the area is
// an x-y rectangle; other views look at everything.

class OdGsView;
#include "OdGeExtents3d.h"

namespace DrawingRuntime {

struct GsWorldArea {
    OdGeExtents3d box; // x and y bound the area; z is unbounded
};

// False when the view does not look along z (or the matrices cannot be inverted).
bool worldAreaOfDeviceBox(const OdGsView& view, double x0, double y0, double x1, double y1, GsWorldArea& area);

} // namespace DrawingRuntime
