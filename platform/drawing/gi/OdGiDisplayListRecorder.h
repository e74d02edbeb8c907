#pragma once

// Draws drawables into a display list: an OdGiWorldDraw (and, for drawables that
// need a view, an OdGiViewportDraw) that resolves the traits (ByLayer through the
// layer, ByBlock through the block reference being drawn, layers off or frozen,
// invisible entities), breaks curves into polylines, dashes them by their linetype,
// lays out texts and keeps the path of nested drawables.

#include "DisplayList.h"
#include "OdGiWorldDraw.h"

#include <memory>

class OdGiDisplayListRecorder {
public:
    // The context provides the database's layers and linetypes and the font family;
    // it may be null for drawables outside a database.
    explicit OdGiDisplayListRecorder(OdGiContext* context);
    ~OdGiDisplayListRecorder();
    OdGiDisplayListRecorder(const OdGiDisplayListRecorder&) = delete;
    OdGiDisplayListRecorder& operator=(const OdGiDisplayListRecorder&) = delete;

    // The view for drawables that draw per view (world drawing returns false) and
    // for eye-coordinate figures; null leaves such drawables out.
    void setViewport(const OdGiViewport* viewport);
    // The background the palette and foreground colour (index 7) follow.
    void setPaletteBackground(ODCOLORREF background);
    // The largest distance between a curve and the polyline drawn for it, in world
    // units; 0 chooses from each curve's size.
    void setDeviation(double deviation);
    // How finely block placements are resolved, for a view of pixels of `pixelSize`
    // world units over the x-y `area` (world coordinates; invalid for no limit): a
    // placement smaller than a pixel is drawn as a dot, one lying outside the area is
    // left out (its box still counts in the list's extents), array cells closer than
    // a pixel are thinned out. A pixel size of 0 draws every placement whole.
    void setBlockDetail(double pixelSize, const OdGeExtents3d& area);
    // How many block placements one drawable may draw whole or as dots when they are
    // resolved to a view (0: the default, 40,000); past that the drawable is drawn
    // again at pixels twice as coarse, until it fits. The list keeps the view's own
    // pixel size as its detail, so zooming in draws it again.
    void setPlacementBudget(std::size_t placements);
    // A list recorded for one drawable gives back the room its vectors grew beyond
    // what they hold (the default); off for a list that is read once and cleared for
    // the next, which then keeps its room.
    void setCompacting(bool on);

    // Appends the drawing of the drawable to the list (the list is not cleared);
    // primitives get the drawable as the first node of their path. Returns whether
    // anything was drawn.
    bool record(const OdGiDrawable* drawable, OdGiDisplayList& list);

    // Drawables (nested ones included) whose drawing stopped on an error since the
    // recorder was made: each keeps what it drew before, and a trace line says why.
    std::size_t failedDrawables() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
