#pragma once

// A paper layout seen as a sheet: the overall viewport through which the paper itself
// is seen (the one numbered 1), and the box the sheet's drawing and viewport frames
// fill. Layouts written by programs that never showed them often have no overall
// viewport: such a sheet gets one when it is shown, so the paper view has a viewport
// object like any other view.

#include "OdDbObjectId.h"
#include "OdGeExtents3d.h"

class OdDbBlockTableRecord;
class OdDbLayout;
class OdDbViewport;

// Whether a viewport's frame can stand on a sheet: its centre's coordinates, its width
// and its height all numbers within 1e15 (the widest field a view takes). Viewports
// of extreme or undefined sizes are left out of the sheet's views and of its box.
bool odDbViewportFrameUsable(const OdDbViewport* viewport);

// The overall viewport of a paper block: its first viewport numbered 1 (or 0); null
// when it has none.
OdDbObjectId odDbOverallViewportId(const OdDbBlockTableRecord* paperBlock);

// The box of the sheet's drawing: its entities' geometry and the frames of the
// viewports that show something (on, of a positive size), the overall viewport left
// out. False when there is nothing.
bool odDbPaperExtents(const OdDbBlockTableRecord* paperBlock, OdGeExtents3d& extents);

// What a sheet shows at first: its paper (the layout's limits) and whatever of its
// drawing lies beyond; the unit square when it has neither.
OdGeExtents3d odDbSheetBox(const OdDbLayout* layout, const OdDbBlockTableRecord* paperBlock);

// Makes the sheet of a paper layout its active view: gives the layout an overall
// viewport when it has none (around its sheet box) and makes that viewport the
// layout's active one. Returns the overall viewport, or null for the model layout or
// one that cannot be opened. The layout and its block are opened for write.
OdDbObjectId odDbActivatePaperSheet(const OdDbObjectId& layoutId);
