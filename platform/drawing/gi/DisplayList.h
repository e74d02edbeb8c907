#pragma once

// What a drawable leaves behind when it is drawn: world-space primitives with their
// resolved display properties (colour after ByLayer/ByBlock, lineweight, fill), the
// selection marker and the path of the drawable through nested block references.
// Views paint and cull these; selection and snapping test them. Nothing here refers
// back to the database objects except by id, so a list outlives a closed object.

#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdGiCommon.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

class OdDbStub;
class OdGiDrawable;
class QPainter;
class QFont;

// One step of a drawable's path: a persistent drawable by its id, a transient one
// (no id) by its address, which is only valid while the drawing that made the list
// runs.
struct OdGiDisplayPathNode {
    OdDbStub* id = nullptr;
    const OdGiDrawable* transientDrawable = nullptr;
    bool operator==(const OdGiDisplayPathNode& other) const
    {
        return id == other.id && transientDrawable == other.transientDrawable;
    }
};

// The chain from the drawable the list was made for (first) to the innermost nested
// drawable that drew the primitive (last): for an entity inside a block reference
// { insert, entity }, for one inside a nested reference { insert, inner insert, entity }.
using OdGiDisplayPath = std::vector<OdGiDisplayPathNode>;

struct OdGiShapedText;

// A text line as drawn: the characters in one font, laid out along the x axis of
// its placement with the baseline on y = 0 and the cap height 1 (the placement
// carries the height, width factor, oblique angle, rotation and mirroring).
struct OdGiTextRun {
    QString text;
    QString family;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool overline = false;
    bool strikeOut = false;
    // Text-local (x along the baseline, y up, cap height 1) to world.
    OdGeMatrix3d placement;
    // Its advance in text-local units (the cap height being 1).
    double advance = 0.0;
    // The glyphs as shaped for painting, made at the first paint and kept: the shape
    // does not depend on the zoom (texts are shaped at one size and scaled).
    mutable std::shared_ptr<const OdGiShapedText> shaped;
};

struct OdGiDisplayPrimitive {
    enum Kind : OdUInt8 {
        kPolyline, // points, closed when `closed`
        kPolygon,  // a filled area (solids, solid hatches, wide polylines, fill-always polygons)
        kFace,     // a shell or mesh face: filled only in shaded modes; its visible edges come as polylines
        kText,     // `text` indexes the list's text runs; `points` holds the run's box (4 corners)
        kPoint     // a single point
    };

    Kind kind = kPolyline;
    bool closed = false;
    // Drawn in a view's highlight style (selected entities).
    bool highlighted = false;
    // Part of an infinite line: its far ends only stand for "beyond the view".
    bool unbounded = false;
    // 0xAARRGGBB, alpha 255 for opaque.
    OdUInt32 argb = 0xFFFFFFFF;
    // Hundredths of a millimetre; 0 for the thinnest line (also when lineweights are off).
    OdInt16 lineWeight = 0;
    OdGsMarker selectionMarker = kNullSubentIndex;
    // Index into OdGiDisplayList::paths.
    OdUInt32 path = 0;
    // Range of OdGiDisplayList::points.
    OdUInt32 firstPoint = 0;
    OdUInt32 pointCount = 0;
    // Areas with holes (kPolygon, kFace): the points split into contours whose sizes
    // are OdGiDisplayList::contourSizes[firstContour, firstContour + contourCount),
    // filled by the even-odd rule; contourCount 0 is one contour of all the points.
    OdUInt32 firstContour = 0;
    OdUInt32 contourCount = 0;
    // Index into OdGiDisplayList::texts for kText, else -1.
    OdInt32 text = -1;
    OdGeExtents3d extents;
};

struct OdGiDisplayList {
    std::vector<OdGiDisplayPrimitive> primitives;
    std::vector<OdGePoint3d> points;
    std::vector<OdUInt32> contourSizes;
    std::vector<OdGiTextRun> texts;
    std::vector<OdGiDisplayPath> paths;
    // Parallel to paths: model to world of the innermost drawable of each path (the
    // composed transforms of the block references on it; identity at the top). A
    // kept list whose transforms are all the identity may hold none: a missing
    // entry is the identity.
    std::vector<OdGeMatrix3d> pathTransforms;
    // All primitives together; invalid when nothing was drawn.
    OdGeExtents3d extents;
    // The same without infinite lines (rays, construction lines), which reach far
    // beyond any drawing: what a zoom to extents shows.
    OdGeExtents3d boundedExtents;
    // The drawable used viewport drawing: the list holds one view's picture.
    bool viewDependent = false;
    // The world size of a pixel that block placements were resolved to (smaller ones
    // drawn as dots, close array cells thinned out), and the x-y area outside which
    // placements were left out (invalid: none was); 0 when all were drawn whole. A
    // view whose pixels are much smaller, or that shows more than the area, needs the
    // list drawn again.
    double detailSize = 0.0;
    OdGeExtents3d detailArea;

    const OdGePoint3d* pointsOf(const OdGiDisplayPrimitive& primitive) const
    {
        return points.data() + primitive.firstPoint;
    }
    const OdGiDisplayPath& pathOf(const OdGiDisplayPrimitive& primitive) const { return paths[primitive.path]; }
    void clear();
    // Gives back the room the vectors grew beyond what they hold.
    void compact();
    // Bytes held, for measuring caches.
    std::size_t memoryUsage() const;
};

// Fonts and painting of text runs.
QFont odgiTextRunFont(const OdGiTextRun& run);
// Shapes the run for painting unless it is shaped already; only the application's
// thread shapes (false on any other, and without a GUI application).
bool odgiShapeTextRun(const OdGiTextRun& run);
// Paints the run on a painter whose transform is the identity, through the
// world-to-device matrix (projective; the run is mapped by its anchor frame).
// Paints nothing in a program without a GUI application (no fonts there). False,
// with nothing painted, for a run that is to be seen but is not shaped, on a thread
// that may not shape it (odgiShapeTextRun): its painter has to come back for it.
// Painters on several threads at once take turns: a font engine's glyph caches are
// its own.
bool odgiPaintTextRun(QPainter& painter, const OdGiTextRun& run, const OdGeMatrix3d& worldToDevice);
