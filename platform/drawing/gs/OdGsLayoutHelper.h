#pragma once

// A device set up for a layout of a drawing: the layout's views on an underlying
// device, with the active view. A model layout has one view (the active viewport
// record's); a paper layout has the paper view first and one clipped view per
// viewport entity after it.

#include "OdDbObjectId.h"
#include "OdGePoint2d.h"
#include "OdGsDevice.h"

class OdGsLayoutHelper : public OdGsDevice {
    DRX_DECLARE_MEMBERS(OdGsLayoutHelper);

public:
    virtual OdGsDevicePtr underlyingDevice() const = 0;
    virtual OdDbObjectId layoutId() const = 0;
    // The model the layout's drawables are cached in (null without one).
    virtual OdGsModel* gsModel() const = 0;
    virtual OdGsView* activeView() const = 0;
    // Makes the view under a device pixel active (the topmost viewport view there, in
    // a paper layout; the paper view elsewhere); false when that was active already
    // or no view is there.
    virtual bool setActiveViewport(const OdGePoint2d& screenPoint) = 0;
    // Makes the view of a viewport object active; false when no view shows it.
    virtual bool setActiveViewport(const OdDbObjectId& viewportId) = 0;
    // Whether this is a paper layout.
    virtual bool isPaperLayout() const = 0;
};

using OdGsLayoutHelperPtr = OdSmartPtr<OdGsLayoutHelper>;
