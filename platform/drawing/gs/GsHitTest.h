#pragma once

// Picking on display lists: which recorded primitives of a view lie under a window,
// a crossing box, a pick box, a fence or a polygon given in device pixels, reported
// to a selection reactor drawable by drawable.

#include "DisplayList.h"
#include "OdGeExtents2d.h"
#include "OdGeMatrix3d.h"
#include "OdGsSelectionReactor.h"
#include "OdGsView.h"

#include <functional>
#include <vector>

class OdGiViewport;

// One display list of a view and the drawable it was recorded for (null for the
// entities of a block the view shows; their ids are in the list's paths).
struct OdGsHitTestEntry {
    const OdGiDrawable* drawable = nullptr;
    const OdGiDisplayList* list = nullptr;
};

struct OdGsHitTestInput {
    // World to device pixels (the view's worldToDeviceMatrix).
    OdGeMatrix3d worldToDevice;
    // The view as a viewport; each path is reported with this viewport seen through
    // the path's model transform.
    const OdGiViewport* viewport = nullptr;
    OdGsView::SelectionMode mode = OdGsView::kCrossing;
    // Device pixels: two corners for window, crossing and point selection (one
    // point picks the pixels around it), a polyline for a fence, a polygon for the
    // polygon modes.
    std::vector<OdGePoint2d> points;
    // Shaded views show faces as areas; in wireframe only their edges can be hit.
    bool shaded = false;
    // Walks the view's lists that may lie in a device box; visit returns false to end.
    std::function<void(const OdGeExtents2d& deviceBox, const std::function<bool(const OdGsHitTestEntry&)>& visit)>
        entries;
};

// Reports to the reactor, once per path and selection marker, what the selection
// finds: window and window polygon take drawables lying wholly inside (a drawable
// and everything nested in it), crossing, fence and crossing polygon what they
// touch, point selection what lies in its pick box, nearest first. Invisible
// things leave no primitives and so are never found. Nothing happens without a
// reactor, a viewport, a walker or enough points, with points that are not finite,
// or with a world-to-device matrix that flattens the view (a view of no size).
void odgsSelectOnDisplayLists(const OdGsHitTestInput& input, OdGsSelectionReactor* reactor);

// Pixels around a single pick point that point selection takes in.
constexpr double kOdGsPickAperture = 3.0;
