#pragma once

// The drawing input of a command: points, distances and angles in world
// coordinates, the last point, trackers, and object selection.

#include "OdEdUserIO.h"
#include "OdGePoint3d.h"

class OdCmColor;
class OdDbSelectionSet;
class OdGsModel;

class OdDbUserIO : public OdEdUserIO
{
    DRX_DECLARE_MEMBERS(OdDbUserIO);

public:
    // Option bits of getPoint and getDist.
    enum PointInputOptions : int {
        kGptNoLimCheck = 0x1,    // no check against the drawing limits
        kGptNoUCS = 0x2,         // the point is not moved onto the UCS plane
        kGptRubberBand = 0x4,    // a rubber band from the last point follows the cursor
        kGptRectFrame = 0x8,     // a rectangle from the last point follows the cursor
        kGptNoOSnap = 0x40,      // no object snap
        kGdsFromLastPoint = 0x80 // getDist: the first point is the last point
    };

    virtual OdGePoint3d getLASTPOINT() const = 0;
    virtual void setLASTPOINT(const OdGePoint3d& point) = 0;
    virtual OdEdPointDefTrackerPtr createRubberBand(const OdGePoint3d& basePoint, OdGsModel* model = nullptr) const = 0;
    virtual OdEdPointDefTrackerPtr createRectFrame(const OdGePoint3d& basePoint, OdGsModel* model = nullptr) const = 0;
    // A default point is used for an empty answer when one is given.
    virtual OdGePoint3d getPoint(const OdString& prompt, int options = 0, const OdGePoint3d* defaultValue = nullptr,
                                 const OdString& keywords = OdString(), OdEdPointTracker* tracker = nullptr) = 0;
    virtual double getAngle(const OdString& prompt, int options = 0, double defaultValue = 0.0,
                            const OdString& keywords = OdString(), OdEdRealTracker* tracker = nullptr) = 0;
    virtual double getDist(const OdString& prompt, int options = 0, double defaultValue = 0.0,
                           const OdString& keywords = OdString(), OdEdRealTracker* tracker = nullptr) = 0;
    // Null clears the pickfirst set.
    virtual void setPickfirst(OdDbSelectionSet* selection) = 0;
    virtual OdSmartPtr<OdDbSelectionSet> pickfirst() = 0;
    virtual OdCmColor getCmColor(const OdString& prompt, int options = 0, const OdCmColor* defaultValue = nullptr,
                                 const OdString& keywords = OdString(), OdEdInputTracker* tracker = nullptr) = 0;
    virtual OdSmartPtr<OdDbSelectionSet> select(const OdString& prompt = OdString(), int options = 0,
                                                const OdDbSelectionSet* defaultSelection = nullptr,
                                                const OdString& keywords = OdString(),
                                                OdEdSSetTracker* tracker = nullptr) = 0;
};

using OdDbUserIOPtr = OdSmartPtr<OdDbUserIO>;
