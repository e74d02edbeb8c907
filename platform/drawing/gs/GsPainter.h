#pragma once

// Paints a view's display lists on a QPainter through the view's world-to-device
// matrix: lists outside the view's rectangle are skipped through the models' grids,
// lineweights become pen widths, highlighted primitives get the highlight style, and
// in the shaded modes faces are filled from the farthest to the nearest.

#include "OdGsDCRect.h"

class OdGsView;
class QPainter;

namespace DrawingRuntime {

struct GsPaintStats {
    OdUInt64 mainPasses = 0;
    OdUInt64 overlayPasses = 0;
    OdUInt64 primitivesPainted = 0;
};

class GsPainter {
public:
    // The view's drawables of the main models (overlays false) or of the overlay
    // models (overlays true), clipped to the view's rectangle and to `area` when it is
    // not null. The border is painted with the main pass.
    static void paintView(QPainter& painter, OdGsView& view, bool overlays, const OdGsDCRect* area,
                          GsPaintStats& stats);
};

} // namespace DrawingRuntime
