// The editor's operations on the view's graphics: pixels to drawing points, the
// standard views, zooming with the wheel and by a window, and the double clicks.

#include "ExEditorObject.h"
#include "RectFrame.h"

#include "OdAbstractViewPE.h"
#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbLayout.h"
#include "OdDbTables.h"
#include "OdError.h"
#include "OdGeLine3d.h"
#include "OdGsDevice.h"
#include "OdGsView.h"

#include <algorithm>
#include <cmath>

namespace {

// Eye point on the unit axis or diagonal from the origin, with the up vector to use for it.
struct StandardView {
    OdGePoint3d eye;
    OdGeVector3d up;
};

// The targets are the origin, so the eye point is also the view direction. For the diagonal views,
// up is normalised and perpendicular to the eye: for south-west, (-1,-1,1)·(0.5,0.5,1) = 0. Any
// value outside the enum gives the top view.
StandardView standardView(OdExEditorObject::_3DViewType type)
{
    const OdGePoint3d o = OdGePoint3d::kOrigin;
    const OdGeVector3d x = OdGeVector3d::kXAxis;
    const OdGeVector3d y = OdGeVector3d::kYAxis;
    const OdGeVector3d z = OdGeVector3d::kZAxis;
    switch (type) {
    case OdExEditorObject::kViewTop:
        return {o + z, y};
    case OdExEditorObject::kViewBottom:
        return {o - z, y};
    case OdExEditorObject::kViewLeft:
        return {o - x, z};
    case OdExEditorObject::kViewRight:
        return {o + x, z};
    case OdExEditorObject::kViewFront:
        return {o - y, z};
    case OdExEditorObject::kViewBack:
        return {o + y, z};
    case OdExEditorObject::kViewSouthWest:
        return {o - x - y + z, OdGeVector3d(0.5, 0.5, 1.0).normal()};
    case OdExEditorObject::kViewSouthEast:
        return {o + x - y + z, OdGeVector3d(-0.5, 0.5, 1.0).normal()};
    case OdExEditorObject::kViewNorthEast:
        return {o + x + y + z, OdGeVector3d(-0.5, -0.5, 1.0).normal()};
    case OdExEditorObject::kViewNorthWest:
        return {o - x + y + z, OdGeVector3d(0.5, -0.5, 1.0).normal()};
    }
    return {o + z, y};
}

// Inverse of screen times projection, mapping device pixels back to eye coordinates.
OdGeMatrix3d deviceToEye(const OdGsView* view)
{
    return (view->screenMatrix() * view->projectionMatrix()).inverse();
}

// Halves rounded up; OdError(eOutOfRange) for what no pixel can be.
int roundUp(double value)
{
    // floor(v + 0.5) rounds halves upward: 2.5 gives 3 and -2.5 gives -2. NaN fails the range test
    // and throws.
    const double r = std::floor(value + 0.5);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw OdError(eOutOfRange);
    return int(r);
}

} // namespace

// Pixel to world: the device point goes to eye space, depth is dropped to the eye plane, then it
// goes to world space. It checks m_bInitial rather than ready(). In perspective, depth is first
// set from the projection matrix so that the inverse has a usable depth.
OdGePoint3d OdExEditorObject::toEyeToWorld(int x, int y) const
{
    OdGePoint3d pt(x, y, 0.0);
    const OdGsView* view = m_bInitial ? activeView() : nullptr;
    if (!view)
        return OdGePoint3d::kOrigin;
    if (view->isPerspective())
        pt.z = view->projectionMatrix()(2, 3);
    pt.transformBy(deviceToEye(view));
    pt.z = 0.0;
    OdAbstractViewPEPtr pe(view);
    pt.transformBy(pe->eyeToWorld(view));
    return pt;
}

// Leaves the plane untouched when not ready.
void OdExEditorObject::ucsPlane(OdGePlane& plane) const
{
    if (!ready())
        return;
    // A view with no viewport object of its own works in the world's plane.
    OdDbObjectPtr viewport = activeVpId().openObject();
    OdDbAbstractViewportDataPtr data = OdDbAbstractViewportData::cast(viewport.get());
    if (data.isNull()) {
        plane.set(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis);
        return;
    }
    OdGePoint3d origin;
    OdGeVector3d xAxis;
    OdGeVector3d yAxis;
    data->getUcs(viewport, origin, xAxis, yAxis);
    const double elevation = data->elevation(viewport);
    // Elevation moves the origin along the UCS normal. With world axes and an elevation of 5, the
    // origin becomes (0,0,5). Values within 1e-10 of zero are ignored.
    if (!(std::fabs(elevation) <= 1e-10))
        origin += xAxis.crossProduct(yAxis) * elevation;
    plane.set(origin, xAxis, yAxis);
}

// Moves the point along the view direction onto the UCS plane. It answers false, with point
// unchanged, when not ready or when the line misses the plane, as a line parallel to the plane
// does.
bool OdExEditorObject::toUcsToWorld(OdGePoint3d& point) const
{
    const OdGsView* view = ready() ? activeView() : nullptr;
    if (!view)
        return false;
    OdAbstractViewPEPtr pe(view);
    const OdGeLine3d line(point, pe->direction(view));
    OdGePlane plane;
    ucsPlane(plane);
    OdGePoint3d onPlane;
    if (!plane.intersectWith(line, onPlane))
        return false;
    point = onPlane;
    return true;
}

// Pixel to eye coordinates only; no world step, and depth is set to 0.
OdGePoint3d OdExEditorObject::toScreenCoord(int x, int y) const
{
    const OdGsView* view = ready() ? activeView() : nullptr;
    if (!view)
        return OdGePoint3d::kOrigin;
    OdGePoint3d pt = deviceToEye(view) * OdGePoint3d(x, y, 0.0);
    pt.z = 0.0;
    return pt;
}

// Expresses a world point in the view's own 2D frame: the x axis is up × direction, and the origin
// is the target moved back by the view offset. Example: target at the origin, direction +Z, up +Y
// and no offset give X as the x axis, so (3,4,7) maps to (3,4,0).
OdGePoint3d OdExEditorObject::toScreenCoord(const OdGePoint3d& point) const
{
    const OdGsView* view = ready() ? activeView() : nullptr;
    if (!view)
        return OdGePoint3d::kOrigin;
    OdDbObjectPtr viewport = activeVpId().openObject();
    // Without a viewport object the view itself says where it looks.
    const OdRxObject* o = viewport.isNull() ? static_cast<const OdRxObject*>(view) : viewport.get();
    OdAbstractViewPEPtr pe(o);
    const OdGePoint3d target = pe->target(o);
    const OdGeVector3d direction = pe->direction(o);
    const OdGeVector3d up = pe->upVector(o);
    const OdGeVector2d offset = pe->viewOffset(o);
    const OdGeVector3d xAxis = up.crossProduct(direction).normal();
    const OdGePoint3d origin = target - xAxis * offset.x - up * offset.y;
    const OdGeVector3d r = point - origin;
    return OdGePoint3d(r.dotProduct(xAxis), r.dotProduct(up), 0.0);
}

void OdExEditorObject::set3DView(_3DViewType type)
{
    OdGsView* view = ready() ? activeView() : nullptr;
    if (!view)
        return;
    const StandardView standard = standardView(type);
    const OdGePoint3d target = OdGePoint3d::kOrigin;
    // The selection is dropped before the view changes.
    unselect();
    // The viewport object keeps the view's coordinate system; a view without one has
    // only the world's.
    if (OdDbObjectPtr viewport = activeVpId().openObject(OdDb::kForWrite); !viewport.isNull()) {
        OdAbstractViewPEPtr pe(viewport.get());
        // The UCS gets up × eye as its x axis and up as its y axis. For the top view, Y × Z = X,
        // so the UCS is the world's.
        pe->setUcs(viewport, target, standard.up.crossProduct(standard.eye.asVector()), standard.up);
    }
    // The field size and the projection kind are kept; only the camera changes.
    view->setView(standard.eye, target, standard.up, view->fieldWidth(), view->fieldHeight(),
                  view->isPerspective() ? OdGsView::kPerspective : OdGsView::kParallel);
}

// The flags are ignored. It always answers true, and the model is invalidated for the top view so
// that the zoom is repainted.
bool OdExEditorObject::OnMouseWheel(OdUInt32, int x, int y, short delta)
{
    OdGsView* view = ready() ? activeView() : nullptr;
    if (!view)
        return true;
    zoomAt(view, x, y, delta);
    if (!m_pModel.isNull())
        m_pModel->invalidate(activeTopView());
    return true;
}

void OdExEditorObject::zoomAt(OdGsView* view, int x, int y, short delta)
{
    OdGePoint3d pos = view->worldToDeviceMatrix() * view->position();
    // In 2D-optimised perspective mode, the screen centre stands in for the camera's pixel.
    if (view->isPerspective() && view->mode() == OdGsView::k2DOptimized)
        pos = view->screenMatrix() * OdGePoint3d(0.5, 0.5, 0.0);
    const int vx = x - roundUp(pos.x);
    const int vy = y - roundUp(pos.y);
    dolly(view, -vx, -vy);
    view->zoom(delta > 0 ? 1.0 / 0.6 : 0.6);
    dolly(view, vx, vy);
}

// Only the matrix's linear part acts on a vector. The offset is negated so that the drawing
// follows the pointer.
void OdExEditorObject::dolly(OdGsView* view, int x, int y)
{
    OdGeVector3d move(-x, -y, 0.0);
    move.transformBy(deviceToEye(view));
    view->dolly(move);
}

bool OdExEditorObject::OnZoomWindowBeginDrag(int x, int y)
{
    if (!ready())
        return true;
    const OdGePoint3d pt = toEyeToWorld(x, y);
    // A rubber-band frame anchored at the pressed point becomes the tracker, and trackPoint draws
    // its first state.
    OdEdPointTrackerPtr frame = OdRxObjectImpl<RectFrame, OdEdPointTracker>::createObject(pt, m_pModel.get());
    setTracker(frame);
    trackPoint(pt);
    return true;
}

// Throws OdError_NotThatKindOfClass when the tracker is not the frame from OnZoomWindowBeginDrag.
// Otherwise it zooms to the dragged window, takes the frame out of the top view and clears the
// tracker, its base point and the drawing flag.
bool OdExEditorObject::OnZoomWindowEndDrag(int x, int y)
{
    if (!ready() || m_pTracker.isNull())
        return true;
    if (!m_pTracker->isKindOf(RectFrame::desc()))
        throw OdError_NotThatKindOfClass(m_pTracker->isA(), RectFrame::desc());
    const OdGePoint3d base = static_cast<RectFrame*>(m_pTracker.get())->basePoint();
    const OdGePoint3d pt = toEyeToWorld(x, y);
    if (OdGsView* view = activeView())
        zoomToWindow(base, pt, view);
    if (OdGsView* top = activeTopView())
        m_pTracker->removeDrawables(top);
    m_pTracker.release();
    m_pBasePoint = nullptr;
    m_flags &= ~OdUInt32(kTrackerDraws);
    return true;
}

// Eye coordinates are relative to the target, so dollying by the window centre centres it. The
// zoom uses the smaller ratio so that the whole window fits. Example: a 100×50 field and a 20×5
// window give ratios 5 and 10, so the zoom is 5.
void OdExEditorObject::zoomToWindow(const OdGePoint3d& p1, const OdGePoint3d& p2, OdGsView* view)
{
    OdAbstractViewPEPtr pe(view);
    const OdGeMatrix3d worldToEye = pe->worldToEye(view);
    const OdGePoint3d a = worldToEye * p1;
    const OdGePoint3d b = worldToEye * p2;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // A window with no width or no height (within 1e-10) leaves the view unchanged.
    if (!(std::fabs(dx) > 1e-10) || !(std::fabs(dy) > 1e-10))
        return;
    const OdGePoint3d centre = a + (b - a) * 0.5;
    view->dolly(centre.asVector());
    view->zoom(std::min(view->fieldWidth() / std::fabs(dx), view->fieldHeight() / std::fabs(dy)));
}

bool OdExEditorObject::OnMouseLeftButtonDoubleClick(OdUInt32, int x, int y)
{
    if (!ready())
        return false;
    // Answers false when the click did not change the active view.
    const OdGsView* before = m_pDevice->activeView();
    m_pDevice->setActiveViewport(OdGePoint2d(x, y));
    if (m_pDevice->activeView() == before)
        return false;
    OdDbObjectPtr viewport = activeVpId().safeOpenObject();
    OdDbDatabase* db = viewport->database();
    // The new viewport is recorded in the viewport table in model space, or in the paper space
    // layout otherwise. safeOpenObject throws if an object cannot be opened.
    if (db->getTILEMODE()) {
        OdDbViewportTablePtr table = db->getViewportTableId().safeOpenObject(OdDb::kForWrite);
        table->SetActiveViewport(viewport->objectId());
    } else {
        OdDbBlockTableRecordPtr paper = db->getPaperSpaceId().safeOpenObject();
        OdDbLayoutPtr layout = paper->getLayoutId().safeOpenObject(OdDb::kForWrite);
        layout->setActiveViewportId(viewport->objectId());
    }
    unselect();
    return true;
}

// Turns the view into a parallel plan view looking down Z at its current target, keeping the field
// size.
bool OdExEditorObject::OnMouseRightButtonDoubleClick(OdUInt32, int, int)
{
    OdGsView* view = ready() ? activeView() : nullptr;
    if (!view)
        return true;
    unselect();
    const OdGePoint3d target = view->target();
    view->setView(target + OdGeVector3d::kZAxis, target, OdGeVector3d::kYAxis, view->fieldWidth(),
                  view->fieldHeight(), OdGsView::kParallel);
    return true;
}
