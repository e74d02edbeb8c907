#pragma once

// Trackers follow an input while the user gives it: a point tracker receives
// every cursor position, a string tracker the text typed so far, and each may
// draw into the view while the prompt is up. The view adds a tracker's
// drawables when the prompt starts and removes them when it ends.

#include "OdGePoint3d.h"
#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdString.h"

class OdGsView;
class OdDbObjectId;
class OdDbSelectionMethod;

class OdEdInputTracker : public OdRxObject
{
    DRX_DECLARE_MEMBERS(OdEdInputTracker);

public:
    // Non-zero when the tracker draws, so the view must redraw after each value.
    virtual int addDrawables(OdGsView* view) = 0;
    virtual void removeDrawables(OdGsView* view) = 0;
};

class OdEdPointTracker : public OdEdInputTracker
{
    DRX_DECLARE_MEMBERS(OdEdPointTracker);

public:
    virtual void setValue(const OdGePoint3d& value) = 0;
};

// A point tracker that measures from a base point (a rubber band, a frame).
class OdEdPointDefTracker : public OdEdPointTracker
{
    DRX_DECLARE_MEMBERS(OdEdPointDefTracker);

public:
    virtual OdGePoint3d basePoint() const = 0;
};

class OdEdStringTracker : public OdEdInputTracker
{
    DRX_DECLARE_MEMBERS(OdEdStringTracker);

public:
    virtual void setValue(const OdString& value) = 0;
    // Whether the input's caret shows now; nothing to do for a tracker that draws none.
    virtual void setCursor(bool visible) { (void)visible; }
};

// Receives the distance that a distance input computes from the cursor.
class OdEdRealTracker : public OdEdInputTracker
{
    DRX_DECLARE_MEMBERS(OdEdRealTracker);

public:
    virtual void setValue(double value) = 0;
};

// Consulted by a selection before each entity goes into or out of the result;
// answering false keeps the entity where it is.
class OdEdSSetTracker : public OdEdInputTracker
{
    DRX_DECLARE_MEMBERS(OdEdSSetTracker);

public:
    virtual bool append(const OdDbObjectId& entityId, const OdDbSelectionMethod* method) = 0;
    virtual bool remove(const OdDbObjectId& entityId, const OdDbSelectionMethod* method) = 0;
};

using OdEdInputTrackerPtr = OdSmartPtr<OdEdInputTracker>;
using OdEdPointTrackerPtr = OdSmartPtr<OdEdPointTracker>;
using OdEdPointDefTrackerPtr = OdSmartPtr<OdEdPointDefTracker>;
using OdEdStringTrackerPtr = OdSmartPtr<OdEdStringTracker>;
using OdEdRealTrackerPtr = OdSmartPtr<OdEdRealTracker>;
using OdEdSSetTrackerPtr = OdSmartPtr<OdEdSSetTracker>;
