#pragma once

// Paints a view's display lists on a QPainter through the view's world-to-device
// matrix: lists outside the view's rectangle are skipped through the models' grids,
// lineweights become pen widths, highlighted primitives get the highlight style, and
// in the shaded modes faces are filled from the farthest to the nearest.

#include "OdGsDCRect.h"

#include <QRectF>

#include <vector>

class OdGsView;
class QPainter;
struct OdGiTextRun;

namespace DrawingRuntime {

struct GsGridMarks;

struct GsPaintStats {
    OdUInt64 mainPasses = 0;
    OdUInt64 overlayPasses = 0;
    OdUInt64 primitivesPainted = 0;
    // Primitives drawn in a simpler form because they are too small to show their shape.
    OdUInt64 primitivesSimplified = 0;
    // Drawables a pass beside others left out because their lists were not prepared
    // for the view: that pass's picture is incomplete.
    OdUInt64 drawablesUnprepared = 0;
};

// How a pass paints. Level of detail: a line, area or face whose device box is under a
// pixel is drawn as a point, a text under 2 pixels of cap height as the line along its box.
struct GsPaintOptions {
    bool levelOfDetail = true;
    // When set, receives the device box of every primitive the level of detail drew
    // simpler (for comparing pictures with and without it).
    std::vector<QRectF>* simplifiedAreas = nullptr;
    // The area of a paint only chooses what is drawn; the clip stays the view's
    // rectangle, so that every pixel of the area comes out as a paint of the whole
    // view gives it (the line stroker steps from where a line enters the clip).
    bool areaSelectsOnly = false;
    // Set for a pass that runs beside others on other threads (each with its own
    // marks): it only reads the caches, whose lists must be prepared for every view
    // already (GsModelCache::prepareLists, isPrepared).
    GsGridMarks* marks = nullptr;
    // Set for a pass off the application's thread, which may not shape texts: receives
    // the runs it left out for want of their glyphs (odgiShapeTextRun).
    std::vector<const OdGiTextRun*>* unshapedTexts = nullptr;
};

class GsPainter {
public:
    // The view's drawables of the main models (overlays false) or of the overlay
    // models (overlays true), clipped to the view's rectangle and to `area` when it is
    // not null. The border is painted with the main pass.
    static void paintView(QPainter& painter, OdGsView& view, bool overlays, const OdGsDCRect* area,
                          GsPaintStats& stats, const GsPaintOptions& options = GsPaintOptions());
};

} // namespace DrawingRuntime
