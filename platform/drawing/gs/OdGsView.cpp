/*
 * Implements the view: camera state lives in GsCamera, and each setter that changes it either
 * calls cameraMoved (picture unchanged, only moved) or invalidate (picture redrawn). Drawables are
 * kept in pairs with the model whose cache holds their display lists; add and erase attach and
 * detach the view on that cache, and modelless drawables share one lazily made kDirect model. The
 * repaint state (m_mainInvalid, m_overlayInvalid, m_invalidArea, m_cameraOnly) is set here, read
 * by the device through needsMainRepaint, invalidArea and scrolledSincePaint, and cleared by
 * markPainted. select feeds the cached display lists to the shared hit test.
 */
#include "OdGsView.h"

#include "GsCamera.h"
#include "GsHitTest.h"
#include "GsModelCache.h"
#include "GsViewArea.h"
#include "GsViewLink.h"
#include "GsViewport.h"
#include "OdAbstractViewPE.h"
#include "OdGsDevice.h"

#include <algorithm>
#include <deque>
#include <cmath>

using DrawingRuntime::GsCamera;

DRX_DEFINE_ABSTRACT(OdGsView, OdRxObject)

OdGsView::OdGsView()
    : m_camera(std::make_unique<GsCamera>()), m_viewport(std::make_unique<DrawingRuntime::GsViewport>(*this))
{
    odgsInitViewProtocolExtensions();
}

OdGsView::~OdGsView()
{
    // Undoes the attachView that add made on each entry's model, then unlinks the view from
    // viewport views.
    for (DrawableEntry& entry : m_drawables)
        if (entry.model)
            entry.model->cache().detachView(this);
    DrawingRuntime::unlinkViewportViews(this);
}

void OdGsView::setUserGiContext(OdGiContext* context)
{
    m_context = context;
    invalidate();
}

OdGePoint3d OdGsView::position() const
{
    return m_camera->position();
}

OdGePoint3d OdGsView::target() const
{
    return m_camera->target();
}

OdGeVector3d OdGsView::upVector() const
{
    return m_camera->upVector();
}

double OdGsView::fieldWidth() const
{
    return m_camera->fieldWidth();
}

double OdGsView::fieldHeight() const
{
    return m_camera->fieldHeight();
}

bool OdGsView::isPerspective() const
{
    return m_camera->isPerspective();
}

double OdGsView::lensLength() const
{
    return m_camera->lensLength();
}

void OdGsView::setLensLength(double lensLength)
{
    // invalidate rather than cameraMoved: a new lens changes the perspective, so the picture must
    // be drawn again and cannot be scrolled.
    if (m_camera->setLensLength(lensLength))
        invalidate();
}

void OdGsView::setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& upVector,
                       double fieldWidth, double fieldHeight, Projection projection)
{
    // The camera reports whether anything changed; only a real change marks the view, and
    // cameraMoved leaves the pan shortcut of scrolledSincePaint open.
    if (m_camera->setView(position, target, upVector, fieldWidth, fieldHeight, projection == kPerspective))
        cameraMoved();
}

void OdGsView::zoom(double factor)
{
    if (m_camera->zoom(factor))
        cameraMoved();
}

void OdGsView::dolly(const OdGeVector3d& eyeVector)
{
    if (m_camera->dolly(eyeVector))
        cameraMoved();
}

void OdGsView::zoomExtents(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint)
{
    OdGeExtents3d extents(minPoint, maxPoint);
    if (!std::isfinite(minPoint.x) || !std::isfinite(minPoint.y) || !std::isfinite(minPoint.z) ||
        !std::isfinite(maxPoint.x) || !std::isfinite(maxPoint.y) || !std::isfinite(maxPoint.z))
        return;
    // Rejects reversed boxes; non-finite corners were already rejected above.
    if (!(minPoint.x <= maxPoint.x && minPoint.y <= maxPoint.y && minPoint.z <= maxPoint.z))
        return;
    // The box in eye coordinates decides the field; the target moves to its centre.
    const OdGeMatrix3d toEye = viewingMatrix();
    OdGeExtents3d eye;
    // Each bit of corner picks min or max on one axis: corner 5 (binary 101) is (max.x, min.y,
    // max.z).
    for (int corner = 0; corner < 8; ++corner) {
        OdGePoint3d p((corner & 1) ? maxPoint.x : minPoint.x, (corner & 2) ? maxPoint.y : minPoint.y,
                      (corner & 4) ? maxPoint.z : minPoint.z);
        eye.addPoint(toEye * p);
    }
    double width = eye.maxPoint().x - eye.minPoint().x;
    double height = eye.maxPoint().y - eye.minPoint().y;
    // Both sides zero means a point, or a box lying along the eye's z axis only.
    if (!(width > 0.0) && !(height > 0.0))
        return; // a single point has no size to fit
    // A box without width or height (a horizontal line) keeps the other side's size.
    if (!(width > 0.0))
        width = height;
    if (!(height > 0.0))
        height = width;
    const OdGePoint3d eyeCentre((eye.minPoint().x + eye.maxPoint().x) / 2.0, (eye.minPoint().y + eye.maxPoint().y) / 2.0,
                                0.0);
    const OdGePoint3d newTarget = eyeToWorldMatrix() * eyeCentre;
    // Keeping the offset from target to camera preserves both the view direction and the distance.
    const OdGeVector3d toCamera = position() - target();
    // The camera's return value is ignored and invalidate follows, so a fit never takes the scroll
    // path.
    m_camera->setView(newTarget + toCamera, newTarget, upVector(), width, height, isPerspective());
    invalidate();
}

OdGeMatrix3d OdGsView::viewingMatrix() const
{
    return m_camera->viewingMatrix();
}

OdGeMatrix3d OdGsView::projectionMatrix() const
{
    return m_camera->projectionMatrix();
}

OdGeMatrix3d OdGsView::screenMatrix() const
{
    return m_camera->screenMatrix();
}

OdGeMatrix3d OdGsView::worldToDeviceMatrix() const
{
    return m_camera->worldToDeviceMatrix();
}

OdGeMatrix3d OdGsView::eyeToWorldMatrix() const
{
    return m_camera->eyeToWorldMatrix();
}

void OdGsView::getNumPixelsInUnitSquare(const OdGePoint3d& point, OdGePoint2d& pixelDensity) const
{
    // The camera gives one density, used for both x and y.
    const double density = m_camera->pixelsPerUnit(point);
    pixelDensity.set(density, density);
}

void OdGsView::setViewport(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight)
{
    if (m_camera->setViewport(lowerLeft, upperRight))
        invalidate();
}

void OdGsView::getViewport(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const
{
    lowerLeft = m_camera->viewportLowerLeft();
    upperRight = m_camera->viewportUpperRight();
}

void OdGsView::setViewport(const OdGsDCRect& screenRect)
{
    const OdGsDCRect& device = m_camera->deviceRect();
    const double dx = m_camera->deviceWidth(), dy = m_camera->deviceHeight();
    // A device without size leaves nothing to divide by.
    if (dx == 0.0 || dy == 0.0)
        return;
    // Pixels become fractions of the device: with a device from 0 to 800, a rectangle from 200 to
    // 600 becomes 0.25 to 0.75.
    OdGePoint2d a((double(screenRect.m_min.x) - double(device.m_min.x)) / dx,
                  (double(screenRect.m_min.y) - double(device.m_min.y)) / dy);
    OdGePoint2d b((double(screenRect.m_max.x) - double(device.m_min.x)) / dx,
                  (double(screenRect.m_max.y) - double(device.m_min.y)) / dy);
    // min and max let the rectangle's corners come in either order.
    setViewport(OdGePoint2d(std::min(a.x, b.x), std::min(a.y, b.y)), OdGePoint2d(std::max(a.x, b.x), std::max(a.y, b.y)));
}

void OdGsView::getViewport(OdGsDCRect& screenRect) const
{
    screenRect = m_camera->viewportRect();
}

void OdGsView::setViewportBorderProperties(ODCOLORREF color, int width)
{
    m_borderColor = color;
    // Widths below 1 are stored as 1.
    m_borderWidth = std::max(1, width);
    invalidate();
}

void OdGsView::getViewportBorderProperties(ODCOLORREF& color, int& width) const
{
    color = m_borderColor;
    width = m_borderWidth;
}

void OdGsView::setViewportBorderVisibility(bool visible)
{
    m_borderVisible = visible;
    invalidate();
}

bool OdGsView::setMode(RenderMode mode)
{
    switch (mode) {
    case k2DOptimized:
    case kWireframe:
    case kFlatShaded:
    case kGouraudShaded:
        // Setting the current mode again still succeeds but repaints nothing.
        if (m_mode != mode) {
            m_mode = mode;
            invalidate();
        }
        return true;
    default:
        return false;
    }
}

bool OdGsView::add(OdGiDrawable* drawable, OdGsModel* model)
{
    if (!drawable)
        return false;
    // A drawable already in the view is refused, even with another model.
    for (const DrawableEntry& entry : m_drawables)
        if (entry.drawable.get() == drawable)
            return false;
    // Drawables without a model (drag copies, rubber lines: objects in no database,
    // which no change notice reaches) go to the view's own overlay model, which draws
    // them anew at every paint.
    OdGsModelPtr owner = model;
    // The transient model is made on first need and records each use, so its drawables are drawn
    // again at every paint.
    if (owner.isNull()) {
        if (m_transientModel.isNull()) {
            m_transientModel = OdRxObjectImpl<OdGsModel>::createObject();
            m_transientModel->setRenderType(OdGsModel::kDirect);
            m_transientModel->cache().setRecordEachUse(true);
        }
        owner = m_transientModel;
    }
    owner->cache().attachView(this);
    m_drawables.push_back(DrawableEntry{OdGiDrawablePtr(drawable), owner});
    // Overlay models repaint only the overlays, leaving the main picture kept.
    if (owner->isOverlay())
        invalidateOverlays();
    else
        invalidate();
    return true;
}

bool OdGsView::erase(OdGiDrawable* drawable)
{
    auto found = std::find_if(m_drawables.begin(), m_drawables.end(),
                              [drawable](const DrawableEntry& entry) { return entry.drawable.get() == drawable; });
    if (found == m_drawables.end())
        return false;
    // Copies made before erasing the entry, whose smart pointers are released by the erase; they
    // keep the model and drawable alive for the steps below.
    const OdGsModelPtr model = found->model;
    const OdGiDrawablePtr kept = found->drawable;
    m_drawables.erase(found);
    // Only the view's own transient model forgets the drawable; other models keep their lists,
    // which other views may still use.
    if (model == m_transientModel)
        model->cache().forget(kept.get());
    // The view stays attached while any other of its drawables uses the same model.
    const bool stillUsed = std::any_of(m_drawables.begin(), m_drawables.end(),
                                       [&model](const DrawableEntry& entry) { return entry.model == model; });
    if (!stillUsed)
        model->cache().detachView(this);
    if (model->isOverlay())
        invalidateOverlays();
    else
        invalidate();
    return true;
}

void OdGsView::eraseAll()
{
    for (DrawableEntry& entry : m_drawables)
        entry.model->cache().detachView(this);
    m_drawables.clear();
    // Dropping the transient model frees its lists; the next modelless add makes a new one.
    m_transientModel = nullptr;
    invalidate();
}

void OdGsView::cameraMoved()
{
    // Stays camera-only only if nothing was waiting or only camera changes were: an edit waiting
    // before a pan keeps the flag false, so the whole view is drawn again.
    m_cameraOnly = !m_mainInvalid || m_cameraOnly;
    m_mainInvalid = true;
    m_overlayInvalid = true;
    // An empty area means the whole view.
    m_invalidArea = OdGsDCRect();
}

bool OdGsView::scrolledSincePaint(int& dx, int& dy) const
{
    // Only a plain parallel, unclipped, unbordered wireframe view whose sole change since a prior
    // paint was the camera can scroll its kept picture.
    if (!m_mainInvalid || !m_cameraOnly || !m_paintedOnce || isPerspective() || m_frontClipOn || m_backClipOn ||
        m_borderVisible || m_mode == kFlatShaded || m_mode == kGouraudShaded)
        return false;
    const OdGeMatrix3d now = worldToDeviceMatrix();
    const OdGeMatrix3d& before = m_paintedWorldToDevice;
    // The same scale and rotation in the screen plane, and a shift of whole pixels.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            // Relative compare of the screen-plane scale and rotation rows; the depth row is not
            // compared.
            const double a = now.entry[row][column], b = before.entry[row][column];
            if (std::fabs(a - b) > 1e-9 * std::max(std::fabs(a), std::fabs(b)))
                return false;
        }
    // The projective row must match exactly.
    for (int column = 0; column < 4; ++column)
        if (now.entry[3][column] != before.entry[3][column])
            return false;
    const double sx = now.entry[0][3] - before.entry[0][3], sy = now.entry[1][3] - before.entry[1][3];
    // Shifts beyond a million pixels are not taken as scrolls.
    if (!std::isfinite(sx) || !std::isfinite(sy) || std::fabs(sx) > 1e6 || std::fabs(sy) > 1e6)
        return false;
    // Example: a shift of 12.0004 rounds to 12 and passes; 12.3 is off by 0.3 and fails.
    const double rx = std::round(sx), ry = std::round(sy);
    if (std::fabs(sx - rx) > 1e-3 || std::fabs(sy - ry) > 1e-3)
        return false;
    dx = int(rx);
    dy = int(ry);
    return true;
}

void OdGsView::invalidate()
{
    // Clearing the camera-only flag closes the scroll shortcut: the next paint draws everything.
    m_cameraOnly = false;
    m_mainInvalid = true;
    m_overlayInvalid = true;
    m_invalidArea = OdGsDCRect();
}

void OdGsView::invalidate(const OdGsDCRect& screenRect)
{
    // A moved camera repaints all of the view anyway.
    if (m_cameraOnly) {
        invalidate();
        return;
    }
    // A pending repaint with an empty area already covers the whole view, so a smaller rectangle
    // adds nothing.
    if (m_mainInvalid && m_invalidArea.isNull())
        return; // all of it waits already
    m_mainInvalid = true;
    m_overlayInvalid = true;
    m_invalidArea |= screenRect;
}

void OdGsView::invalidateOverlays()
{
    m_overlayInvalid = true;
}

bool OdGsView::isValid() const
{
    return !m_mainInvalid && !m_overlayInvalid;
}

void OdGsView::markPainted(bool main, bool overlays)
{
    if (main) {
        m_mainInvalid = false;
        m_invalidArea = OdGsDCRect();
        m_cameraOnly = false;
        m_paintedOnce = true;
        // Kept so that scrolledSincePaint can compare the next camera against what was painted.
        m_paintedWorldToDevice = worldToDeviceMatrix();
    }
    if (overlays)
        m_overlayInvalid = false;
}

void OdGsView::modelInvalidated(OdGsModel* model, bool overlayOnly)
{
    // A change to an overlay model, or one marked overlay-only, leaves the main picture kept.
    if (overlayOnly || model->isOverlay())
        invalidateOverlays();
    else
        invalidate();
}

void OdGsView::setDeviceRect(const OdGsDCRect& rect)
{
    // Same rectangle: no repaint.
    if (rect == m_camera->deviceRect())
        return;
    m_camera->setDeviceRect(rect);
    invalidate();
}

const DrawingRuntime::GsViewport& OdGsView::giViewport() const
{
    return *m_viewport;
}

const GsCamera& OdGsView::camera() const
{
    return *m_camera;
}

void OdGsView::select(const OdGsDCPoint* points, int numPoints, OdGsSelectionReactor* reactor, SelectionMode mode)
{
    if (!points || numPoints <= 0 || !reactor)
        return;
    // A view without pixels has nothing under any point.
    if (m_camera->deviceRect().isNull())
        return;
    OdGsHitTestInput input;
    input.worldToDevice = worldToDeviceMatrix();
    input.viewport = m_viewport.get();
    input.mode = mode;
    // Shaded modes hit faces as well as edges.
    input.shaded = m_mode == kFlatShaded || m_mode == kGouraudShaded;
    for (int i = 0; i < numPoints; ++i)
        input.points.emplace_back(double(points[i].x), double(points[i].y));
    // The kept lists are tested as recorded. Point selection gathers what it finds
    // before it reports, so its lists stay unpacked until the end; the other modes
    // report each list as it is tested.
    std::deque<OdGiDisplayList> unpacked;
    // In point mode every list gets its own deque element; other modes overwrite a single one. A
    // deque keeps earlier elements at their addresses when it grows, so the entries handed to
    // visit stay valid.
    const bool keepLists = mode == kPoint;
    input.entries = [this, &unpacked, keepLists](const OdGeExtents2d& deviceBox,
                                                 const std::function<bool(const OdGsHitTestEntry&)>& visit) {
        DrawingRuntime::GsWorldArea area;
        // When the device box maps to a world area, the cache visits only lists within its box;
        // otherwise every list is offered.
        const bool limited = DrawingRuntime::worldAreaOfDeviceBox(*this, deviceBox.minPoint().x, deviceBox.minPoint().y,
                                                                  deviceBox.maxPoint().x, deviceBox.maxPoint().y, area);
        bool stop = false;
        // Iterates a copy, so add or erase called from the reactor cannot disturb the loop.
        for (const DrawableEntry& entry : std::vector<DrawableEntry>(m_drawables)) {
            if (stop)
                break;
            // What was added without a model (drag copies, rubber lines) is no object
            // to pick, and drawing it again for a pick would cost a cursor step.
            if (entry.model == m_transientModel)
                continue;
            entry.model->cache().forEachList(entry.drawable.get(), *this, limited ? &area.box : nullptr,
                                             [&](const DrawingRuntime::GsListRef& ref) {
                                                 if (stop || !ref.list || ref.list->isEmpty())
                                                     return;
                                                 if (unpacked.empty() || keepLists)
                                                     unpacked.emplace_back();
                                                 ref.list->unpack(unpacked.back(), ref.root());
                                                 OdGsHitTestEntry hit{ref.drawable, &unpacked.back()};
                                                 // The hit test returning false ends the walk over
                                                 // this and all later drawables.
                                                 if (!visit(hit))
                                                     stop = true;
                                             });
        }
    };
    // Runs the hit test on the gathered input, taking its lists from entries and reporting to the
    // reactor.
    odgsSelectOnDisplayLists(input, reactor);
}
