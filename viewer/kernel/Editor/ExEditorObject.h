#pragma once

// The editor of one drawing view: it binds the view's graphics device to the
// document's command context and holds what the view's mouse and keyboard handling
// needs: the working selection set (kept in the command context), the current input
// tracker with its base point, the object snap engine with its switch and modes, and
// the view operations (pixels to drawing points, standard views, zooming).
//
// Without a device or a command context (a failed set-up, or between uninitialize
// and initialize) no operation touches either: conversions answer the origin,
// queries null or false, and the rest do nothing.

#include "OSnapManager.h"
#include "OdDbCommandContext.h"
#include "OdDbSelectionSet.h"
#include "OdEdCommand.h"
#include "OdEdInputTracker.h"
#include "OdGePlane.h"
#include "OdGsDCRect.h"
#include "OdGsLayoutHelper.h"
#include "OdGsModel.h"

namespace Frame {
class ViewBase;
}
// The view class the editor belongs to; the editor only keeps its address.
using CView = Frame::ViewBase;

class OdGsDevice;

class OdExEditorObject {
public:
    enum Flags : OdUInt32 {
        kSnapEnabled = 0x04,
        kOrbitEnabled = 0x08,
        kTrackerDraws = 0x20,
    };

    enum _3DViewType {
        kViewTop = 0,
        kViewBottom = 1,
        kViewLeft = 2,
        kViewRight = 3,
        kViewFront = 4,
        kViewBack = 5,
        kViewSouthWest = 6,
        kViewSouthEast = 7,
        kViewNorthEast = 8,
        kViewNorthWest = 9,
    };

    // Lets the caller of a left click drag the current selection.
    class OleDragCallback {
    public:
        virtual ~OleDragCallback() = default;
        // True when a drag took place.
        virtual bool startDrag(const OdGePoint3d& point) = 0;
    };

    // The key of the working set in the command context's arbitrary data.
    static const OdChar* workingSelectionSetKey();

    OdExEditorObject();
    ~OdExEditorObject();
    OdExEditorObject(const OdExEditorObject&) = delete;
    OdExEditorObject& operator=(const OdExEditorObject&) = delete;

    // Binding. A device that is no layout helper throws OdError_NotThatKindOfClass
    // with only the initial flag set; a null device stores context and view and
    // makes no graphics model.
    void initialize(OdGsDevice* device, OdDbCommandContext* context, CView* view);
    void uninitialize();
    bool isinitial() const { return m_bInitial; }

    OdGsLayoutHelper* device() const { return m_pDevice.get(); }
    OdGsModel* gsModel() const { return m_pModel.get(); }
    CView* GetView() const { return m_pView; }
    OdDbCommandContext* commandContext() const { return m_pCmdCtx; }
    bool hasDatabase() const;
    const OdGsView* activeView() const;
    OdGsView* activeView();
    const OdGsView* activeTopView() const;
    OdGsView* activeTopView();
    OdDbObjectId activeVpId() const;

    // Selection.
    OdDbSelectionSetPtr workingSSet() const;
    void setWorkingSSet(OdDbSelectionSet* selection);
    void clear();
    bool unselect();
    bool hasSelection() const;
    void selectionSetChanged();
    bool OnMouseLeftButtonClick(OdUInt32 flags, int x, int y, OleDragCallback* dragCallback);

    // Trackers.
    void setTracker(OdEdInputTracker* tracker);
    OdEdInputTracker* tracker() const { return m_pTracker.get(); }
    const OdGePoint3d* basePoint() const { return m_pBasePoint; }
    bool trackPoint(const OdGePoint3d& point);
    bool trackString(const OdString& text);

    // Object snap.
    void initSnapping(OdGsView* view, OdEdInputTracker* tracker);
    void uninitSnapping(OdGsView* view);
    bool snap(OdGePoint3d& point, const OdGePoint3d* lastPoint);
    bool isSnapOn() const { return (m_flags & kSnapEnabled) != 0; }
    void setSnapOn(bool on);
    OdUInt32 getSnapModes() const { return m_snapManager.snapModes(); }
    void setSnapModes(bool on, OdUInt32 modes);
    OdGiDrawablePtr snapDrawable() const;
    OSnapManager& snapManager() { return m_snapManager; }
    void resetSnapManager();
    void Set_Entity_centers();
    void Recalc_Entity_centers();

    bool isOrbitOn() const { return (m_flags & kOrbitEnabled) != 0; }
    void turnOrbitOn(bool on);
    bool OnOrbitBeginDrag(int x, int y);
    bool OnOrbitEndDrag(int x, int y);

    OdUInt32 flags() const { return m_flags; }

    // Device hooks.
    bool OnSize(OdUInt32 flags, int width, int height);
    bool OnPaintFrame(OdUInt32 flags, OdGsDCRect* rect);
    void OnDestroy();

    // Operations without effect.
    bool OnMouseMove(OdUInt32 flags, int x, int y);
    bool OnCtrlClick();
    OdEdCommandPtr command(const OdString& name);
    void dolly(int x, int y);

    // View operations.
    OdGePoint3d toEyeToWorld(int x, int y) const;
    bool toUcsToWorld(OdGePoint3d& point) const;
    void ucsPlane(OdGePlane& plane) const;
    OdGePoint3d toScreenCoord(int x, int y) const;
    OdGePoint3d toScreenCoord(const OdGePoint3d& point) const;
    void set3DView(_3DViewType type);
    bool OnMouseWheel(OdUInt32 flags, int x, int y, short delta);
    static void zoomAt(OdGsView* view, int x, int y, short delta);
    static void dolly(OdGsView* view, int x, int y);
    bool OnZoomWindowBeginDrag(int x, int y);
    bool OnZoomWindowEndDrag(int x, int y);
    bool OnMouseLeftButtonDoubleClick(OdUInt32 flags, int x, int y);
    bool OnMouseRightButtonDoubleClick(OdUInt32 flags, int x, int y);

private:
    bool ready() const { return !m_pDevice.isNull() && m_pCmdCtx != nullptr; }
    static void zoomToWindow(const OdGePoint3d& p1, const OdGePoint3d& p2, OdGsView* view);
    OdGsView* topViewOf(OdGsView* view) const;

    OdGsLayoutHelperPtr m_pDevice;
    OdStaticRxObject<OSnapManager> m_snapManager;
    // The view the snap engine is drawn in: the engine lives inside the editor, so
    // an editor going first takes it out of the view.
    OdGsViewPtr m_snapView;
    OdGsModelPtr m_pModel;
    OdDbCommandContext* m_pCmdCtx = nullptr;
    CView* m_pView = nullptr;
    OdEdInputTrackerPtr m_pTracker;
    OdGePoint3d m_basePoint;
    OdGePoint3d* m_pBasePoint = nullptr;
    OdUInt32 m_flags = kSnapEnabled;
    bool m_bInitial = false;
};
