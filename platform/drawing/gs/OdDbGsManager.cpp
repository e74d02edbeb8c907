/*
 * Builds the graphics views of one drawing layout on a device and wraps them in a layout helper
 * that forwards device calls to the real device. setupLayoutViews first clears that device. For a
 * model layout it then creates one model-space view; for a paper layout, a paper view at index 0
 * followed by one view per usable viewport entity. Each view is pointed from its database view and
 * linked to its viewport object. The helper keeps the list of paper viewports and the active view.
 * Before painting, resizing, snapshots and hit tests, it re-derives each viewport view's rectangle
 * from its entity's paper corners as the paper view at index 0 maps them to device pixels.
 */
#include "OdDbGsManager.h"

#include "GsCamera.h"
#include "GsQtDevice.h"
#include "GsViewLink.h"
#include "OdAbstractViewPE.h"
#include "OdDbBlockTable.h"
#include "OdDbHostAppServices.h"
#include "OdDbLayout.h"
#include "OdDbObjectIterator.h"
#include "OdDbTables.h"
#include "OdDbViewport.h"
#include "OdGiContextForDbDatabase.h"
#include "PaperSheet.h"

#include <cmath>

DRX_DEFINE_ABSTRACT(OdGsDevice, OdRxObject)
DRX_DEFINE_ABSTRACT(OdGsLayoutHelper, OdGsDevice)
DRX_DEFINE_ABSTRACT(OdGsModule, OdRxModule)

namespace DrawingRuntime {

namespace {

// A layout's views on an underlying device. Viewport views follow the paper view:
// their rectangles are the viewport entities' paper rectangles seen through it.
class GsLayoutHelperImpl : public OdGsLayoutHelper {
public:
    // Pairs a viewport entity with the view made for it. The id is reopened on each sync, so the
    // rectangle follows edits to the entity.
    struct PaperViewport {
        OdDbObjectId id;
        OdGsViewPtr view;
    };

    // Called by setupLayoutViews right after creation. m_device must be set before any other
    // member is used, since nearly all of them dereference it.
    void setup(OdGsDevice* device, const OdDbObjectId& layoutId, const OdGsModelPtr& model, bool paper)
    {
        m_device = device;
        m_layoutId = layoutId;
        m_model = model;
        m_paper = paper;
    }
    void addPaperViewport(const OdDbObjectId& id, OdGsView* view) { m_viewports.push_back({id, view}); }
    void setActive(OdGsView* view) { m_active = view; }

    OdGsDevicePtr underlyingDevice() const override { return m_device; }
    OdDbObjectId layoutId() const override { return m_layoutId; }
    OdGsModel* gsModel() const override { return m_model.get(); }
    // Without an explicit active view, the device's first view stands in: the paper view of a
    // paper layout or the single view of a model layout. It is null if the device has no views.
    OdGsView* activeView() const override { return m_active.get() ? m_active.get() : m_device->viewAt(0); }
    bool isPaperLayout() const override { return m_paper; }

    bool setActiveViewport(const OdGePoint2d& screenPoint) override
    {
        // Rectangles are brought up to date first, so the hit test matches the current paper view
        // and device size.
        syncViewports();
        OdGsView* found = nullptr;
        // Walks the list backward, so where rectangles overlap the view added last wins. The test
        // is half-open: left and top edges are included, right and bottom edges are not, so a
        // pixel on a shared edge belongs to one view only. Example: a view spanning x 100 to 300
        // takes x = 100 but not x = 300.
        for (auto it = m_viewports.rbegin(); it != m_viewports.rend() && !found; ++it) {
            OdGsDCRect rect;
            it->view->getViewport(rect);
            const OdGsDCRect r = rect.normalized();
            if (screenPoint.x >= r.left() && screenPoint.x < r.right() && screenPoint.y >= r.top() &&
                screenPoint.y < r.bottom())
                found = it->view.get();
        }
        // Outside every viewport view, and always in a model layout (whose list stays empty), the
        // view at index 0 is chosen.
        if (!found)
            found = m_device->viewAt(0);
        if (!found || found == activeView())
            return false;
        m_active = found;
        return true;
    }

    bool setActiveViewport(const OdDbObjectId& viewportId) override
    {
        // The view comes from the link made by linkViewportView during setup.
        OdGsView* view = linkedViewportView(viewportId);
        if (!view || view == activeView())
            return false;
        // The view is accepted only while it is still among the device's views, so a view erased
        // from the device is never made active.
        for (int i = 0; i < m_device->numViews(); ++i)
            if (m_device->viewAt(i) == view) {
                m_active = view;
                return true;
            }
        return false;
    }

    // Device calls go to the underlying device.
    OdRxDictionaryPtr properties() override { return m_device->properties(); }
    OdGiContext* userGiContext() const override { return m_device->userGiContext(); }
    void setUserGiContext(OdGiContext* context) override { m_device->setUserGiContext(context); }
    void onSize(const OdGsDCRect& rect) override
    {
        // The device is resized before syncing, because viewport rectangles are fractions of the
        // device size derived through the paper view's matrix.
        m_device->onSize(rect);
        syncViewports();
    }
    void getSize(OdGsDCRect& rect) const override { m_device->getSize(rect); }
    void update(OdGsDCRect* updatedRect) override
    {
        // Syncing before painting keeps viewport views in step with any change to the paper view's
        // camera.
        syncViewports();
        m_device->update(updatedRect);
    }
    void invalidate() override { m_device->invalidate(); }
    void invalidate(const OdGsDCRect& rect) override { m_device->invalidate(rect); }
    bool isValid() const override { return m_device->isValid(); }
    OdGsViewPtr createView(const OdGsClientViewInfo* info, bool perView) override
    {
        return m_device->createView(info, perView);
    }
    void addView(OdGsView* view) override { m_device->addView(view); }
    void insertView(int index, OdGsView* view) override { m_device->insertView(index, view); }
    bool eraseView(OdGsView* view) override
    {
        // Dropping the active pointer lets activeView fall back to view 0 instead of naming an
        // erased view.
        if (view == m_active.get())
            m_active = nullptr;
        return m_device->eraseView(view);
    }
    // Goes through erase-by-pointer so the active view is cleared here too.
    bool eraseView(int index) override { return eraseView(m_device->viewAt(index)); }
    void eraseAllViews() override
    {
        // The viewport list is cleared along with the views, so syncViewports has nothing left to
        // place.
        m_active = nullptr;
        m_viewports.clear();
        m_device->eraseAllViews();
    }
    int numViews() const override { return m_device->numViews(); }
    OdGsView* viewAt(int index) override { return m_device->viewAt(index); }
    bool setBackgroundColor(ODCOLORREF color) override { return m_device->setBackgroundColor(color); }
    ODCOLORREF getBackgroundColor() override { return m_device->getBackgroundColor(); }
    void setLogicalPalette(const ODCOLORREF* palette, int n) override { m_device->setLogicalPalette(palette, n); }
    const ODCOLORREF* getLogicalPalette(int& n) const override { return m_device->getLogicalPalette(n); }
    OdGsModelPtr createModel() override { return m_device->createModel(); }
    bool getSnapShot(QImage& image, const OdGsDCRect& area) override
    {
        // Syncs and paints first, so the snapshot shows current rectangles.
        syncViewports();
        m_device->update();
        return m_device->getSnapShot(image, area);
    }

    // Each viewport view covers its entity's paper rectangle as the paper view shows it.
    void syncViewports()
    {
        // Nothing to do in a model layout or without viewport views. Index 0 is taken as the paper
        // view, since setup adds it first.
        if (!m_paper || m_viewports.empty())
            return;
        OdGsView* paperView = m_device->viewAt(0);
        if (!paperView)
            return;
        const OdGeMatrix3d toDevice = paperView->worldToDeviceMatrix();
        for (PaperViewport& entry : m_viewports) {
            // An id that no longer opens as a viewport is skipped, and its view keeps its last
            // rectangle.
            OdDbViewportPtr viewport = OdDbViewport::cast(entry.id.openObject().get());
            if (viewport.isNull())
                continue;
            const OdGePoint3d c = viewport->centerPoint();
            const double w = viewport->width() / 2.0, h = viewport->height() / 2.0;
            // The entity's paper corners, at the centre's elevation, go through the paper view's
            // world-to-device matrix. Non-finite results leave that view as it was.
            OdGePoint3d a = toDevice * OdGePoint3d(c.x - w, c.y - h, c.z);
            OdGePoint3d b = toDevice * OdGePoint3d(c.x + w, c.y + h, c.z);
            if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
                continue;
            OdGsDCRect size;
            m_device->getSize(size);
            // The spans are taken in doubles from m_min to m_max and are signed: on a window whose
            // m_min is the lower-left corner, dy is negative and v grows upward. Example: size
            // (0,600)-(800,0) with a corner at device (100,500) gives u = 100/800 = 0.125 and v =
            // (500-600)/-600 ≈ 0.167. A zero-sized device skips every viewport.
            const double dx = double(size.m_max.x) - double(size.m_min.x), dy = double(size.m_max.y) - double(size.m_min.y);
            if (dx == 0.0 || dy == 0.0)
                continue;
            const double u0 = (a.x - size.m_min.x) / dx, u1 = (b.x - size.m_min.x) / dx;
            const double v0 = (a.y - size.m_min.y) / dy, v1 = (b.y - size.m_min.y) / dy;
            // Min and max yield a true lower-left and upper-right pair whichever way the matrix
            // flips the axes.
            OdGePoint2d lowerLeft(std::min(u0, u1), std::min(v0, v1)), upperRight(std::max(u0, u1), std::max(v0, v1));
            OdGePoint2d oldLowerLeft, oldUpperRight;
            entry.view->getViewport(oldLowerLeft, oldUpperRight);
            // setViewport is called only when a corner differs, so the repeated syncs from update
            // leave unchanged views alone.
            if (!oldLowerLeft.isEqualTo(lowerLeft) || !oldUpperRight.isEqualTo(upperRight))
                entry.view->setViewport(lowerLeft, upperRight);
        }
    }

private:
    OdGsDevicePtr m_device;
    OdDbObjectId m_layoutId;
    OdGsModelPtr m_model;
    bool m_paper = false;
    OdGsViewPtr m_active;
    std::vector<PaperViewport> m_viewports;
};

// Whether the overall viewport keeps a view of the sheet a camera can take: a field
// of a size the matrices hold, around a point that is a number.
bool usableSheetView(const OdDbViewport* overall)
{
    const double height = overall->viewHeight();
    // The field width follows the entity's aspect: a view height of 200 on a 400 x 300 viewport
    // gives a width of 266.67. A viewport whose height is not positive gets a square field.
    const double width = overall->height() > 0.0 ? height * overall->width() / overall->height() : height;
    const OdGePoint2d c = overall->viewCenter();
    const OdGePoint3d t = overall->viewTarget();
    return GsCamera::usableField(height) && GsCamera::usableField(width) && std::isfinite(c.x) &&
           std::isfinite(c.y) && std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z);
}

// Says that a viewport of a layout is not shown, and why, in the drawing's warnings.
void warnLeftOut(OdDbDatabase* db, const OdDbLayout* layout, const OdDbViewport* viewport)
{
    // Without host services the viewport is left out silently.
    OdDbHostAppServices* services = db->appServices();
    if (!services)
        return;
    const OdGePoint3d c = viewport->centerPoint();
    // The handle identifies which viewport was left out, since viewports have no names.
    services->warning("layout", OdString(QStringLiteral("layout \"%1\": viewport %2 is not shown: its centre "
                                                        "(%3, %4) or size %5 x %6 lies beyond what a sheet holds")
                                             .arg(layout->getLayoutName().toQString(),
                                                  viewport->objectId().getHandle().ascii().toQString())
                                             .arg(c.x)
                                             .arg(c.y)
                                             .arg(viewport->width())
                                             .arg(viewport->height())));
}

// Points a view as a database view describes it: target, direction, centre on the
// view plane, twist and field.
void pointView(OdGsView* view, OdRxObject* databaseView)
{
    OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(databaseView);
    // A database object without the view protocol extension leaves the view as it was.
    if (pe.isNull())
        return;
    OdAbstractViewPEPtr viewPE = OdAbstractViewPE::cast(view);
    // The view is always set parallel (perspective false), and the lens length is applied on its
    // own afterwards. By the setView contract, invalid camera values leave the view unchanged.
    viewPE->setView(view, pe->target(databaseView), pe->direction(databaseView), pe->upVector(databaseView),
                    pe->fieldWidth(databaseView), pe->fieldHeight(databaseView), false, pe->viewOffset(databaseView));
    view->setLensLength(pe->lensLength(databaseView));
}

} // namespace

} // namespace DrawingRuntime

using DrawingRuntime::GsLayoutHelperImpl;

OdGsLayoutHelperPtr OdDbGsManager::setupActiveLayoutViews(OdGsDevice* device, OdGiContextForDbDatabase* context)
{
    // Null only for a missing device, context or database; otherwise the database's current layout
    // is set up.
    if (!device || !context || !context->database())
        return OdGsLayoutHelperPtr();
    return setupLayoutViews(context->database()->currentLayoutId(), device, context);
}

OdGsLayoutHelperPtr OdDbGsManager::setupLayoutViews(const OdDbObjectId& layoutId, OdGsDevice* device,
                                                    OdGiContextForDbDatabase* context)
{
    if (!device || !context || !context->database())
        return OdGsLayoutHelperPtr();
    // Registers the protocol extensions before any pointView call, because pointView casts views
    // and viewport objects to OdAbstractViewPE.
    odgsInitViewProtocolExtensions();
    OdDbDatabase* db = context->database();
    // An id that does not open as a layout yields null before the device is touched.
    OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObject().get());
    if (layout.isNull())
        return OdGsLayoutHelperPtr();
    // A helper given as the device works on its own underlying device.
    OdGsDevicePtr target = device;
    // Unwrapping keeps helpers from nesting: the new helper forwards to the real device, and the
    // erase below also clears views made through an earlier helper.
    if (OdGsLayoutHelper* helper = dynamic_cast<OdGsLayoutHelper*>(device))
        target = helper->underlyingDevice();
    target->eraseAllViews();
    target->setUserGiContext(context);
    OdGsModelPtr model;
    // Without useGsModel the model stays null, and views are added with a null model.
    if (context->useGsModel())
        model = target->createModel();

    OdSmartPtr<GsLayoutHelperImpl> helper = OdRxObjectImpl<GsLayoutHelperImpl>::createObject();
    const OdDbObjectId blockId = layout->getBlockTableRecordId();
    const bool paper = blockId != db->getModelSpaceId();
    helper->setup(target, layoutId, model, paper);
    OdDbBlockTableRecordPtr modelSpace = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());

    if (!paper) {
        OdDbViewportTablePtr table = OdDbViewportTable::cast(db->getViewportTableId().openObject().get());
        // A missing viewport table gives a null record id. The view still shows model space, but
        // keeps the device's default camera and gets no link.
        const OdDbObjectId recordId = table.isNull() ? OdDbObjectId() : table->getActiveViewportId();
        OdGsClientViewInfo info;
        info.viewportObjectId = recordId;
        OdGsViewPtr view = target->createView(&info);
        target->addView(view);
        if (!modelSpace.isNull())
            view->add(modelSpace.get(), model);
        if (OdDbObjectPtr record = recordId.openObject(); !record.isNull()) {
            DrawingRuntime::pointView(view, record.get());
            DrawingRuntime::linkViewportView(recordId, view);
        }
        helper->setActive(view);
        return helper;
    }

    OdDbBlockTableRecordPtr paperBlock = OdDbBlockTableRecord::cast(blockId.openObject().get());
    // The overall viewport (number 1, else the first) sets the paper view's camera.
    std::vector<OdDbViewportPtr> viewports;
    OdDbViewportPtr overall;
    if (!paperBlock.isNull()) {
        for (OdDbObjectIteratorPtr it = paperBlock->newIterator(); !it->done(); it->step()) {
            OdDbViewportPtr viewport = OdDbViewport::cast(it->entity().get());
            if (viewport.isNull())
                continue;
            // Only the first viewport numbered 1 or 0 becomes the overall one. Every other
            // viewport, including later ones with those numbers, is handled as an ordinary
            // viewport.
            if (overall.isNull() && (viewport->number() == 1 || viewport->number() == 0))
                overall = viewport;
            else
                viewports.push_back(viewport);
        }
    }
    OdGsClientViewInfo paperInfo;
    paperInfo.viewportObjectId = overall.isNull() ? nullptr : static_cast<OdDbStub*>(overall->objectId());
    OdGsViewPtr paperView = target->createView(&paperInfo);
    target->addView(paperView);
    if (!paperBlock.isNull())
        paperView->add(paperBlock.get(), model);
    if (!overall.isNull() && DrawingRuntime::usableSheetView(overall.get())) {
        // The overall viewport's view is the sheet as the user left it: its camera,
        // view centre and view height, with the aspect of its window.
        DrawingRuntime::pointView(paperView, overall.get());
        DrawingRuntime::linkViewportView(overall->objectId(), paperView);
    } else {
        // No view kept: the sheet whole, its paper and whatever lies beyond it.
        const OdGeExtents3d box = odDbSheetBox(layout.get(), paperBlock.get());
        const OdGePoint3d a = box.minPoint(), b = box.maxPoint();
        const OdGePoint3d c((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0);
        // The camera sits one unit above the sheet centre, looking straight down with y up. The
        // field is the box size clamped to 1e-6, so a flat box still gives a positive field.
        // Example: a box from (-10,-5) to (430,302) gives centre (210,148.5) and a 440 x 307
        // field.
        paperView->setView(OdGePoint3d(c.x, c.y, 1.0), c, OdGeVector3d(0.0, 1.0, 0.0), std::max(b.x - a.x, 1e-6),
                           std::max(b.y - a.y, 1e-6));
        // The overall viewport is linked even when its camera is not used, so setActiveViewport
        // with its id finds the paper view.
        if (!overall.isNull())
            DrawingRuntime::linkViewportView(overall->objectId(), paperView);
    }
    // The paper view stays active unless a viewport view below matches the layout's active
    // viewport id.
    helper->setActive(paperView);
    const OdDbObjectId activeId = layout->activeViewportId();
    // Views are added in entity order after the paper view, so a later entity lies above earlier
    // ones in setActiveViewport's hit test.
    for (const OdDbViewportPtr& viewport : viewports) {
        if (!viewport->isOn())
            continue;
        // Only a frame that odDbViewportFrameUsable rejects is reported. Viewports that are off,
        // or whose size is not positive (zero, negative or NaN), are dropped without a warning.
        if (!odDbViewportFrameUsable(viewport.get())) {
            DrawingRuntime::warnLeftOut(db, layout.get(), viewport.get());
            continue;
        }
        if (!(viewport->width() > 0.0) || !(viewport->height() > 0.0))
            continue;
        OdGsClientViewInfo info;
        info.viewportObjectId = viewport->objectId();
        OdGsViewPtr view = target->createView(&info);
        target->addView(view);
        if (!modelSpace.isNull())
            view->add(modelSpace.get(), model);
        DrawingRuntime::pointView(view, viewport.get());
        // Clip distances are set only where the entity enables them; otherwise the view keeps its
        // defaults.
        if (viewport->isFrontClipOn()) {
            view->setEnableFrontClip(true);
            view->setFrontClip(viewport->frontClipDistance());
        }
        if (viewport->isBackClipOn()) {
            view->setEnableBackClip(true);
            view->setBackClip(viewport->backClipDistance());
        }
        DrawingRuntime::linkViewportView(viewport->objectId(), view);
        helper->addPaperViewport(viewport->objectId(), view);
        if (viewport->objectId() == activeId)
            helper->setActive(view);
    }
    // One sync places all viewport views from the current device size. If the device has no size
    // yet, they are placed at the next onSize or update.
    helper->syncViewports();
    return helper;
}
