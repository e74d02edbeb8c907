#pragma once

// One way to read and set the camera of anything that is a view: graphics views
// (OdGsView), viewport table records and viewport entities. Found through the
// object's class: OdAbstractViewPE::cast(object) or OdAbstractViewPEPtr(object),
// which throws OdError_NotThatKindOfClass for objects without it.

#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdGeVector2d.h"
#include "OdGeVector3d.h"
#include "OdRxClass.h"
#include "OdRxObject.h"

class OdGsView;

class OdAbstractViewPE : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdAbstractViewPE);

public:
    virtual OdGePoint3d target(const OdRxObject* view) const = 0;
    // From the target toward the camera.
    virtual OdGeVector3d direction(const OdRxObject* view) const = 0;
    virtual OdGeVector3d upVector(const OdRxObject* view) const = 0;
    virtual double fieldWidth(const OdRxObject* view) const = 0;
    virtual double fieldHeight(const OdRxObject* view) const = 0;
    virtual bool isPerspective(const OdRxObject* view) const = 0;
    virtual double lensLength(const OdRxObject* view) const = 0;
    virtual void setLensLength(OdRxObject* view, double lensLength) const = 0;
    // The centre of the view on its view plane, relative to the target (the view
    // centre of viewport records and entities; zero for graphics views).
    virtual OdGeVector2d viewOffset(const OdRxObject* view) const = 0;
    // Sets the camera; non-finite values, a zero direction or a field that is not
    // positive leave the view unchanged.
    virtual void setView(OdRxObject* view, const OdGePoint3d& target, const OdGeVector3d& direction,
                         const OdGeVector3d& upVector, double fieldWidth, double fieldHeight, bool isPerspective,
                         const OdGeVector2d& viewOffset = OdGeVector2d()) const = 0;

    // World to eye coordinates (origin at the target, z toward the camera) and back.
    OdGeMatrix3d worldToEye(const OdRxObject* view) const;
    OdGeMatrix3d eyeToWorld(const OdRxObject* view) const;

    // The user coordinate system of the view; views without one answer the world's.
    virtual bool hasUcs(const OdRxObject* view) const;
    virtual bool getUcs(const OdRxObject* view, OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const;
    virtual bool setUcs(OdRxObject* view, const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                        const OdGeVector3d& yAxis) const;
    virtual double elevation(const OdRxObject* view) const;

    // The render mode as the view keeps it (0 to 6).
    virtual int renderMode(const OdRxObject* view) const = 0;
    virtual void setRenderMode(OdRxObject* view, int mode) const = 0;

    // The extents the view shows: the drawing of a graphics view's models, the model
    // space of a viewport's database. False when there is nothing.
    virtual bool viewExtents(const OdRxObject* view, OdGeExtents3d& extents) const = 0;
    // Fits the extents (the view's own when none are given) into the view, larger by
    // the margin factor; empty extents leave the view unchanged (false).
    bool zoomExtents(OdRxObject* view, const OdGeExtents3d* extents = nullptr, double margin = 1.02) const;
};

using OdAbstractViewPEPtr = OdSmartPtr<OdAbstractViewPE>;

// Viewport records and viewport entities: the camera and the graphics view that shows
// the viewport while a layout is set up on a device.
class OdDbAbstractViewportData : public OdAbstractViewPE {
    DRX_DECLARE_MEMBERS(OdDbAbstractViewportData);

public:
    // The view linked to the viewport object, or null.
    virtual OdGsView* gsView(const OdRxObject* viewport) const;
    virtual void setGsView(OdRxObject* viewport, OdGsView* view) const;
};

using OdDbAbstractViewportDataPtr = OdSmartPtr<OdDbAbstractViewportData>;

// Registers the protocol extensions on the view and viewport classes (done by the
// graphics module).
void odgsInitViewProtocolExtensions();
void odgsUninitViewProtocolExtensions();
