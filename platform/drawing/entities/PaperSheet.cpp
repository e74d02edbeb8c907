/*
 * Finds, and creates when it is missing, the overall viewport of a paper layout, and works out the
 * box its sheet covers. odDbPaperExtents merges the paper block's own extents with the frames of
 * usable viewports that are on, leaving out the overall one. odDbSheetBox unions that result with
 * the layout limits and falls back to the unit square. odDbActivatePaperSheet opens the layout and
 * its block for write, builds an overall viewport around that box when none exists, places it
 * first in the layout's viewport list and makes it active.
 */
#include "PaperSheet.h"

#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbLayout.h"
#include "OdDbObjectIterator.h"
#include "OdDbViewport.h"

#include <algorithm>
#include <cmath>

namespace {

bool isOverall(const OdDbViewport* viewport)
{
    // Number 0 also counts, so a viewport whose number was never set (the class default) is taken
    // as overall.
    return viewport->number() == 1 || viewport->number() == 0;
}

bool finiteBox(const OdGeExtents3d& box)
{
    const OdGePoint3d& a = box.minPoint();
    const OdGePoint3d& b = box.maxPoint();
    // The corners must also be finite, so one entity with infinite coordinates cannot stretch the
    // sheet box.
    return box.isValidExtents() && std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) &&
           std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.z);
}

} // namespace

bool odDbViewportFrameUsable(const OdDbViewport* viewport)
{
    constexpr double kLargest = 1e15;
    if (!viewport)
        return false;
    const OdGePoint3d c = viewport->centerPoint();
    // Written so that NaN fails every test.
    const auto within = [](double value) { return std::fabs(value) <= kLargest; };
    return within(c.x) && within(c.y) && within(c.z) && within(viewport->width()) && within(viewport->height());
}

OdDbObjectId odDbOverallViewportId(const OdDbBlockTableRecord* paperBlock)
{
    if (!paperBlock)
        return OdDbObjectId();
    for (OdDbObjectIteratorPtr it = paperBlock->newIterator(); !it->done(); it->step()) {
        OdDbViewportPtr viewport = OdDbViewport::cast(it->entity().get());
        if (!viewport.isNull() && isOverall(viewport.get()))
            return it->objectId();
    }
    return OdDbObjectId();
}

bool odDbPaperExtents(const OdDbBlockTableRecord* paperBlock, OdGeExtents3d& extents)
{
    extents = OdGeExtents3d();
    if (!paperBlock)
        return false;
    OdGeExtents3d box;
    if (paperBlock->getGeomExtents(box) == eOk && finiteBox(box))
        extents.addExt(box);
    // Only the first viewport numbered 1 is the paper's own window; the rest are drawn
    // as frames on it.
    const OdDbObjectId overall = odDbOverallViewportId(paperBlock);
    for (OdDbObjectIteratorPtr it = paperBlock->newIterator(); !it->done(); it->step()) {
        if (it->objectId() == overall)
            continue;
        OdDbViewportPtr viewport = OdDbViewport::cast(it->entity().get());
        // Writing !(w > 0.0) rejects zero, negative and NaN sizes alike.
        if (viewport.isNull() || !viewport->isOn() || !(viewport->width() > 0.0) || !(viewport->height() > 0.0) ||
            !odDbViewportFrameUsable(viewport.get()))
            continue;
        OdGeExtents3d frame;
        if (viewport->getGeomExtents(frame) == eOk && finiteBox(frame))
            extents.addExt(frame);
    }
    return extents.isValidExtents();
}

OdGeExtents3d odDbSheetBox(const OdDbLayout* layout, const OdDbBlockTableRecord* paperBlock)
{
    OdGeExtents3d box;
    if (layout) {
        const OdGePoint2d a = layout->getLIMMIN(), b = layout->getLIMMAX();
        // Limits count only when they are finite and strictly increasing. For example, LIMMIN
        // (0,0) with LIMMAX (420,297) gives the box (0,0,0)-(420,297,0), while equal limits are
        // ignored.
        if (std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y) && b.x > a.x &&
            b.y > a.y)
            box.set(OdGePoint3d(a.x, a.y, 0.0), OdGePoint3d(b.x, b.y, 0.0));
    }
    OdGeExtents3d drawing;
    if (odDbPaperExtents(paperBlock, drawing))
        box.addExt(drawing);
    if (!box.isValidExtents())
        box.set(OdGePoint3d(0.0, 0.0, 0.0), OdGePoint3d(1.0, 1.0, 0.0));
    return box;
}

OdDbObjectId odDbActivatePaperSheet(const OdDbObjectId& layoutId)
{
    OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObject(OdDb::kForWrite).get());
    if (layout.isNull())
        return OdDbObjectId();
    OdDbDatabase* database = layoutId.database();
    const OdDbObjectId blockId = layout->getBlockTableRecordId();
    // Model space has no paper sheet, so the model layout yields null.
    if (!database || blockId.isNull() || blockId == database->getModelSpaceId())
        return OdDbObjectId();
    OdDbBlockTableRecordPtr paper = OdDbBlockTableRecord::cast(blockId.openObject(OdDb::kForWrite).get());
    if (paper.isNull())
        return OdDbObjectId();
    OdDbObjectId overall = odDbOverallViewportId(paper.get());
    // For example, a box (0,0)-(420,297) gives centre (210,148.5), width 420 and height 297.
    // Because the view centre and view height equal the frame's, the paper is shown at scale 1.
    if (overall.isNull()) {
        const OdGeExtents3d box = odDbSheetBox(layout.get(), paper.get());
        const OdGePoint3d low = box.minPoint(), high = box.maxPoint();
        const OdGePoint3d centre((low.x + high.x) / 2.0, (low.y + high.y) / 2.0, 0.0);
        // A sheet of no height (a single line) is still seen a unit high.
        const double width = std::max(high.x - low.x, 1e-6), height = std::max(high.y - low.y, 1e-6);
        OdDbViewportPtr viewport = OdDbViewport::createObject();
        viewport->setCenterPoint(centre);
        viewport->setWidth(width);
        viewport->setHeight(height);
        viewport->setNumber(1);
        viewport->setViewCenter(OdGePoint2d(centre.x, centre.y));
        viewport->setViewHeight(height);
        viewport->setOn();
        overall = paper->appendOdDbEntity(viewport);
        // Appending to a layout's block lists the viewport already, last; the paper's
        // own window stands once, first, as a drawing that was shown keeps it.
        OdDbObjectIdArray viewports;
        viewports.append(overall);
        for (const OdDbObjectId& id : layout->getViewportArray())
            if (id != overall)
                viewports.append(id);
        layout->setViewportArray(viewports);
    }
    // The active viewport is set only when it differs, so a sheet that is already active is not
    // changed again.
    if (layout->activeViewportId() != overall)
        layout->setActiveViewportId(overall);
    return overall;
}
