#pragma once

// The trackers of the command context's input: a point tracker that is also the
// drawable showing it (a rubber band from the last point, a screen-aligned frame,
// the fence or polygon being entered), drawn into an overlay model so the drawing
// itself is never drawn again while the cursor moves; and the tracker that turns
// points into distances for a caller's real-value tracker.
//
// The kernel's editor has trackers of the same names; ours live in a namespace so
// the two never share one vtable in the process.

#include "OdEdInputTracker.h"
#include "OdGeArrays.h"
#include "OdGePoint3d.h"
#include "OdGiDrawableImpl.h"
#include "OdGsModel.h"

class OdDbDatabase;
class OdGsView;

namespace Sketvon {

class GraphTrackerBase : public OdEdPointDefTracker, public OdGiDrawableImpl<OdGiDrawable> {
public:
    explicit GraphTrackerBase(OdGsModel* model) : m_model(model) {}

    OdRxClass* isA() const override { return OdEdPointDefTracker::desc(); }
    // Both faces are answered by this one object.
    OdRxObject* queryX(const OdRxClass* protocolClass) const override;

    // Makes an overlay model on the view's device when none was given.
    int addDrawables(OdGsView* view) override;
    void removeDrawables(OdGsView* view) override;

    OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;

    OdGsModel* model() const { return m_model.get(); }
    const OdGiDrawable* drawable() const { return this; }
    // Tells the model the drawable changed, so only it is drawn again.
    void modified();

private:
    OdGsModelPtr m_model;
};

class RubberBand : public GraphTrackerBase {
public:
    RubberBand(const OdGePoint3d& base, OdGsModel* model) : GraphTrackerBase(model), m_base(base) {}
    void setValue(const OdGePoint3d& value) override;
    OdGePoint3d basePoint() const override { return m_base; }
    bool subWorldDraw(OdGiWorldDraw* draw) const override;
    const OdGePoint3d& currentPoint() const { return m_current; }

private:
    OdGePoint3d m_base;
    OdGePoint3d m_current;
};

class RectFrame : public GraphTrackerBase {
public:
    RectFrame(const OdGePoint3d& base, OdGsModel* model);
    void setValue(const OdGePoint3d& value) override;
    OdGePoint3d basePoint() const override { return m_corners[0]; }
    bool subWorldDraw(OdGiWorldDraw* draw) const override;
    void subViewportDraw(OdGiViewportDraw* draw) const override;

private:
    OdGePoint3d m_corners[4];
};

// Reads the caller's point list each time it draws.
class PolylineSelectionTracker : public GraphTrackerBase {
public:
    PolylineSelectionTracker(const OdGePoint3dArray* points, OdGsModel* model = nullptr)
        : GraphTrackerBase(model), m_points(points)
    {
    }
    void setValue(const OdGePoint3d& value) override;
    OdGePoint3d basePoint() const override;
    bool subWorldDraw(OdGiWorldDraw* draw) const override;

protected:
    void drawPath(OdGiWorldDraw* draw) const;
    const OdGePoint3dArray* m_points;
    OdGePoint3d m_current;
};

class PolygonSelectionTracker : public PolylineSelectionTracker {
public:
    using PolylineSelectionTracker::PolylineSelectionTracker;
    bool subWorldDraw(OdGiWorldDraw* draw) const override;
};

class PointToDistTracker : public OdEdPointTracker {
public:
    PointToDistTracker(const OdGePoint3d& base, OdEdRealTracker* tracker, OdUInt32 options, OdDbDatabase* database)
        : m_base(base), m_tracker(tracker), m_options(options), m_database(database)
    {
    }
    int addDrawables(OdGsView* view) override;
    void removeDrawables(OdGsView* view) override;
    void setValue(const OdGePoint3d& value) override;
    double distance(const OdGePoint3d& point) const;

private:
    OdGePoint3d m_base;
    OdEdRealTracker* m_tracker;
    OdUInt32 m_options;
    OdDbDatabase* m_database;
    OdGsView* m_view = nullptr;
};

OdEdPointDefTrackerPtr createRubberBand(const OdGePoint3d& base, OdGsModel* model);
OdEdPointDefTrackerPtr createRectFrame(const OdGePoint3d& base, OdGsModel* model);
OdEdPointDefTrackerPtr createPolylineSelectionTracker(const OdGePoint3dArray* points);
OdEdPointDefTrackerPtr createPolygonSelectionTracker(const OdGePoint3dArray* points);
OdSmartPtr<PointToDistTracker> createPointToDistTracker(const OdGePoint3d& base, OdEdRealTracker* tracker,
                                                        OdUInt32 options, OdDbDatabase* database);

// The drawing's current coordinate system: the UCS of its active viewport, the
// world's when it has none. False for the world's.
bool databaseUcs(OdDbDatabase* database, OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis);

} // namespace Sketvon
