#pragma once

// A view of a graphics device: a camera (position, target, up vector, field,
// projection, lens), the part of the device it covers, the drawables it shows (each
// in a graphics model), its render mode and viewport border, and the matrices that
// take world points to pixels:
//   worldToDeviceMatrix = screenMatrix * projectionMatrix * viewingMatrix.

#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdGiCommon.h"
#include "OdGiDrawable.h"
#include "OdGsDCRect.h"
#include "OdGsModel.h"
#include "OdRxClass.h"
#include "OdRxObject.h"

#include <memory>
#include <vector>

class OdGsDevice;
class OdGiContext;
class OdGsSelectionReactor;
class OdDbStub;

namespace DrawingRuntime {
class GsCamera;
class GsViewport;
}

// What a view stands for in its client: the database viewport (table record or
// viewport entity) it shows.
struct OdGsClientViewInfo {
    long viewportId = -1;
    OdDbStub* viewportObjectId = nullptr;
    OdUInt32 viewportFlags = 0;
};

class OdGsView : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdGsView);

public:
    enum RenderMode {
        kBoundingBox = -1,
        k2DOptimized = 0,
        kWireframe = 1,
        kHiddenLine = 2,
        kFlatShaded = 3,
        kGouraudShaded = 4,
        kFlatShadedWithWireframe = 5,
        kGouraudShadedWithWireframe = 6
    };
    enum Projection { kParallel = 0, kPerspective = 1 };
    // Window: wholly inside; crossing: touching; point: under one pixel (the box is
    // the pixel's neighbourhood of the two points given).
    enum SelectionMode { kWindow = 0, kCrossing = 1, kFence = 2, kWPoly = 3, kCPoly = 4, kPoint = 5 };

    OdGsView();
    ~OdGsView() override;

    OdGsDevice* device() const { return m_device; }
    OdGiContext* userGiContext() const { return m_context; }
    void setUserGiContext(OdGiContext* context);
    void clientViewInfo(OdGsClientViewInfo& info) const { info = m_clientInfo; }
    void setClientViewInfo(const OdGsClientViewInfo& info) { m_clientInfo = info; }

    // Camera.
    OdGePoint3d position() const;
    OdGePoint3d target() const;
    OdGeVector3d upVector() const;
    // The field shown, grown to the aspect of the view's pixels.
    double fieldWidth() const;
    double fieldHeight() const;
    bool isPerspective() const;
    double lensLength() const;
    void setLensLength(double lensLength);
    // Ignored (view unchanged) for non-finite values or a field that is not positive
    // (or beyond 1e-12 .. 1e15, where the matrices would overflow).
    void setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& upVector,
                 double fieldWidth, double fieldHeight, Projection projection = kParallel);
    // Divides the field by factor; a factor that is not positive and finite, or a
    // field it would make zero, changes nothing.
    void zoom(double factor);
    // Moves position and target by an eye-coordinate vector.
    void dolly(const OdGeVector3d& eyeVector);
    void dolly(double x, double y, double z) { dolly(OdGeVector3d(x, y, z)); }
    // Fits the box (world coordinates) into the view, keeping the direction; an empty
    // or non-finite box changes nothing.
    void zoomExtents(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint);

    // Front and back clipping, as distances from the target along the direction
    // toward the camera: what lies wholly beyond them is not painted.
    void setEnableFrontClip(bool enable) { m_frontClipOn = enable; invalidate(); }
    bool isFrontClipped() const { return m_frontClipOn; }
    void setFrontClip(double distance) { m_frontClip = distance; invalidate(); }
    double frontClip() const { return m_frontClip; }
    void setEnableBackClip(bool enable) { m_backClipOn = enable; invalidate(); }
    bool isBackClipped() const { return m_backClipOn; }
    void setBackClip(double distance) { m_backClip = distance; invalidate(); }
    double backClip() const { return m_backClip; }

    // Matrices.
    OdGeMatrix3d viewingMatrix() const;
    OdGeMatrix3d projectionMatrix() const;
    OdGeMatrix3d screenMatrix() const;
    OdGeMatrix3d worldToDeviceMatrix() const;
    OdGeMatrix3d eyeToWorldMatrix() const;
    // Pixels per drawing unit in x and y at a world point.
    void getNumPixelsInUnitSquare(const OdGePoint3d& point, OdGePoint2d& pixelDensity) const;

    // The part of the device the view covers: in 0..1 of the device (y up) or in
    // device pixels (bottom-left to top-right as onSize takes them).
    void setViewport(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight);
    void getViewport(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const;
    void setViewport(const OdGsDCRect& screenRect);
    void getViewport(OdGsDCRect& screenRect) const;

    // Border drawn around the view's rectangle.
    void setViewportBorderProperties(ODCOLORREF color, int width);
    void getViewportBorderProperties(ODCOLORREF& color, int& width) const;
    void setViewportBorderVisibility(bool visible);
    bool isViewportBorderVisible() const { return m_borderVisible; }

    // 0 and 1 (wireframe), 3 and 4 (shaded, faces sorted by depth); the others are
    // refused and leave the mode as it was.
    RenderMode mode() const { return m_mode; }
    bool setMode(RenderMode mode);

    // Drawables shown, each cached in a model. A null model draws it anew on every
    // paint, with the overlays: the caller redraws the view (invalidateOverlays) after
    // changing it.
    bool add(OdGiDrawable* drawable, OdGsModel* model);
    bool erase(OdGiDrawable* drawable);
    void eraseAll();

    // Repaint all of the view, or a rectangle of device pixels, at the next update.
    void invalidate();
    void invalidate(const OdGsDCRect& screenRect);
    // Nothing waits for a repaint.
    bool isValid() const;

    // Reports the drawables under the points (two corners of a box for window,
    // crossing and point selection; a polyline or polygon for the others) to the
    // reactor, in device coordinates. Drawables added without a model are left out.
    void select(const OdGsDCPoint* points, int numPoints, OdGsSelectionReactor* reactor,
                SelectionMode mode = kCrossing);

    // The drawables of the view with their models.
    struct DrawableEntry {
        OdGiDrawablePtr drawable;
        OdGsModelPtr model;
    };
    const std::vector<DrawableEntry>& drawables() const { return m_drawables; }

    // The view seen as a viewport of the graphics interface.
    const DrawingRuntime::GsViewport& giViewport() const;
    const DrawingRuntime::GsCamera& camera() const;

    // Used by the device.
    void setDevice(OdGsDevice* device) { m_device = device; }
    void setDeviceRect(const OdGsDCRect& rect);
    // What waits for a repaint: the whole view, an area, or only its overlays.
    bool needsMainRepaint() const { return m_mainInvalid; }
    const OdGsDCRect& invalidArea() const { return m_invalidArea; }
    bool needsOverlayRepaint() const { return m_overlayInvalid; }
    void invalidateOverlays();
    void markPainted(bool main, bool overlays);
    // When all the view waits for is a camera that moved across the screen by whole
    // pixels since its last paint (a pan), the move in device pixels: the device then
    // scrolls the kept picture and draws only what came into the view.
    bool scrolledSincePaint(int& dx, int& dy) const;

private:
    friend class OdGsModel;
    void modelInvalidated(OdGsModel* model, bool overlayOnly);
    // A camera change: the picture is still right, only in another place.
    void cameraMoved();

    OdGsDevice* m_device = nullptr;
    OdGiContext* m_context = nullptr;
    OdGsClientViewInfo m_clientInfo;
    std::unique_ptr<DrawingRuntime::GsCamera> m_camera;
    std::unique_ptr<DrawingRuntime::GsViewport> m_viewport;
    std::vector<DrawableEntry> m_drawables;
    // Holds the drawables added without a model.
    OdGsModelPtr m_transientModel;
    RenderMode m_mode = k2DOptimized;
    bool m_frontClipOn = false;
    bool m_backClipOn = false;
    double m_frontClip = 0.0;
    double m_backClip = 0.0;
    bool m_borderVisible = false;
    ODCOLORREF m_borderColor = ODRGB(255, 255, 255);
    int m_borderWidth = 1;
    bool m_mainInvalid = true;
    bool m_overlayInvalid = true;
    OdGsDCRect m_invalidArea;
    // Set while nothing but camera changes waits since the last main paint.
    bool m_cameraOnly = false;
    bool m_paintedOnce = false;
    OdGeMatrix3d m_paintedWorldToDevice;
};

using OdGsViewPtr = OdSmartPtr<OdGsView>;
