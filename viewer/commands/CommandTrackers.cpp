/*
 * Draws the temporary graphics shown while a command asks for points: a rubber-band segment, a
 * rectangle frame kept upright on screen, open and closed selection paths, and a tracker that
 * turns a picked point into a distance for a real-value tracker. GraphTrackerBase adds a tracker's
 * drawable to a view under a direct-render model made from the view's device. RubberBand,
 * RectFrame and the selection trackers store the new point in setValue and call modified, so the
 * model redraws them. Draw calls wrap their work in TrackerFlags to get one-pixel lines.
 * PointToDistTracker reads the drawing's coordinate system through databaseUcs when its option
 * bits ask for it.
 */
#include "CommandTrackers.h"

#include "OdAbstractViewPE.h"
#include "OdDbDatabase.h"
#include "OdGePlane.h"
#include "OdGiSubEntityTraits.h"
#include "OdGiViewport.h"
#include "OdGiWorldDraw.h"
#include "OdGsDevice.h"
#include "OdGsView.h"

#include <cmath>

namespace Sketvon {

namespace {

// Trackers draw one pixel wide whatever the lineweight; the caller's flags come back.
class TrackerFlags {
public:
    // The flags are saved before kDrawNoLineWeight is added, and the destructor puts them back.
    // Copying is deleted so the restore runs exactly once, at the end of the draw call's scope.
    explicit TrackerFlags(OdGiSubEntityTraits& traits) : m_traits(traits), m_flags(traits.drawFlags())
    {
        m_traits.setDrawFlags(m_flags | OdGiSubEntityTraits::kDrawNoLineWeight);
    }
    ~TrackerFlags() { m_traits.setDrawFlags(m_flags); }
    TrackerFlags(const TrackerFlags&) = delete;
    TrackerFlags& operator=(const TrackerFlags&) = delete;

private:
    OdGiSubEntityTraits& m_traits;
    OdUInt32 m_flags;
};

void segment(OdGiWorldDraw* draw, const OdGePoint3d& from, const OdGePoint3d& to)
{
    const OdGePoint3d points[2] = {from, to};
    draw->geometry().polyline(2, points);
}

} // namespace

// A null class gives null. Tracker protocols are resolved by the base first. A drawable request
// returns drawable() with an extra reference, which the caller then owns.
OdRxObject* GraphTrackerBase::queryX(const OdRxClass* protocolClass) const
{
    if (!protocolClass)
        return nullptr;
    if (OdEdPointDefTracker::desc()->isDerivedFrom(protocolClass))
        return OdEdPointDefTracker::queryX(protocolClass);
    if (OdGiDrawable::desc()->isDerivedFrom(protocolClass)) {
        OdRxObject* self = const_cast<OdGiDrawable*>(drawable());
        self->addRef();
        return self;
    }
    return OdEdPointDefTracker::queryX(protocolClass);
}

// The model is made once, on the first view whose device exists, and is reused for later views. If
// there is no device or creation fails, the drawable is added with a null model and modified()
// later does nothing. Returns the number of drawables added: 1, or 0 for a null view.
int GraphTrackerBase::addDrawables(OdGsView* view)
{
    if (!view)
        return 0;
    if (m_model.isNull() && view->device()) {
        m_model = view->device()->createModel();
        if (!m_model.isNull())
            m_model->setRenderType(OdGsModel::kDirect);
    }
    view->add(const_cast<OdGiDrawable*>(drawable()), m_model.get());
    return 1;
}

void GraphTrackerBase::removeDrawables(OdGsView* view)
{
    if (view)
        view->erase(const_cast<OdGiDrawable*>(drawable()));
}

OdUInt32 GraphTrackerBase::subSetAttributes(OdGiDrawableTraits*) const
{
    return kDrawableIsAnEntity;
}

// Tells the model the drawable changed so views showing it repaint. Without a model, a new value
// is only seen at the next full redraw.
void GraphTrackerBase::modified()
{
    if (!m_model.isNull())
        m_model->onModified(const_cast<OdGiDrawable*>(drawable()), nullptr);
}

void RubberBand::setValue(const OdGePoint3d& value)
{
    m_current = value;
    modified();
}

bool RubberBand::subWorldDraw(OdGiWorldDraw* draw) const
{
    TrackerFlags flags(draw->subEntityTraits());
    segment(draw, m_base, m_current);
    return true;
}

// Only the base corner and the opposite corner (slot 2, from setValue) are stored. Slots 1 and 3
// are worked out in each viewport.
RectFrame::RectFrame(const OdGePoint3d& base, OdGsModel* model) : GraphTrackerBase(model)
{
    m_corners[0] = base;
}

void RectFrame::setValue(const OdGePoint3d& value)
{
    m_corners[2] = value;
    modified();
}

bool RectFrame::subWorldDraw(OdGiWorldDraw*) const
{
    // Drawn per viewport: the frame stays upright on each screen.
    return false;
}

void RectFrame::subViewportDraw(OdGiViewportDraw* draw) const
{
    const OdGiViewport& viewport = draw->viewport();
    // The two free corners combine the stored corners' eye coordinates. For example, e0 = (0,0)
    // and e2 = (4,3) give (0,3) and (4,0), both at e2's depth, mapped back to world. The frame
    // therefore has screen-aligned sides in any view.
    OdGePoint3d corners[4] = {m_corners[0], m_corners[1], m_corners[2], m_corners[3]};
    const OdGePoint3d e0 = viewport.getWorldToEyeTransform() * corners[0];
    const OdGePoint3d e2 = viewport.getWorldToEyeTransform() * corners[2];
    const OdGeMatrix3d eyeToWorld = viewport.getEyeToWorldTransform();
    corners[1] = eyeToWorld * OdGePoint3d(e0.x, e2.y, e2.z);
    corners[3] = eyeToWorld * OdGePoint3d(e2.x, e0.y, e2.z);

    bool clipFront = false;
    bool clipBack = false;
    double front = 0.0;
    double back = 0.0;
    // Only done when a model exists and both front and back clipping are on.
    if (model() && viewport.getFrontAndBackClipValues(clipFront, clipBack, front, back) && clipFront && clipBack) {
        // Between the clip planes, so neither plane cuts the frame away.
        const OdGeVector3d direction = viewport.viewDir().normal();
        if (!direction.isZeroLength()) {
            // The plane passes through the camera location moved along the view direction by the
            // mean of the two clip values. For example, front 2 and back 10 give 6. Corners are
            // projected onto it along that direction.
            const OdGePlane middle(viewport.getCameraLocation() + direction * ((front + back) / 2.0), direction);
            for (OdGePoint3d& corner : corners) {
                OdGePoint3d projected;
                if (!middle.isOn(corner) && middle.project(corner, direction, projected))
                    corner = projected;
            }
        }
    }

    OdGiSubEntityTraits& traits = draw->subEntityTraits();
    TrackerFlags flags(traits);
    // The polygon is drawn as an outline only.
    traits.setFillType(kOdGiFillNever);
    draw->geometry().polygon(4, corners);
}

void PolylineSelectionTracker::setValue(const OdGePoint3d& value)
{
    m_current = value;
    modified();
}

// With no points yet the origin is returned.
OdGePoint3d PolylineSelectionTracker::basePoint() const
{
    if (!m_points || m_points->isEmpty())
        return OdGePoint3d();
    return m_points->first();
}

// The points are read through the pointer on every draw, so points the caller appends show at the
// next redraw. With a single point, only the segment from it to the cursor is drawn.
void PolylineSelectionTracker::drawPath(OdGiWorldDraw* draw) const
{
    if (!m_points || m_points->isEmpty())
        return;
    const OdUInt32 count = m_points->size();
    if (count >= 2)
        draw->geometry().polyline(static_cast<OdInt32>(count), m_points->getPtr());
    segment(draw, m_points->last(), m_current);
}

bool PolylineSelectionTracker::subWorldDraw(OdGiWorldDraw* draw) const
{
    TrackerFlags flags(draw->subEntityTraits());
    drawPath(draw);
    return true;
}

bool PolygonSelectionTracker::subWorldDraw(OdGiWorldDraw* draw) const
{
    TrackerFlags flags(draw->subEntityTraits());
    drawPath(draw);
    // The closing segment needs at least two points. With one, drawPath's segment already joins it
    // to the cursor.
    if (m_points && m_points->size() >= 2)
        segment(draw, m_current, m_points->first());
    return true;
}

int PointToDistTracker::addDrawables(OdGsView* view)
{
    // The view is kept for distance(), which reads its position and target.
    m_view = view;
    return m_tracker ? m_tracker->addDrawables(view) : 0;
}

void PointToDistTracker::removeDrawables(OdGsView* view)
{
    if (m_tracker)
        m_tracker->removeDrawables(view);
}

void PointToDistTracker::setValue(const OdGePoint3d& value)
{
    if (m_tracker)
        m_tracker->setValue(distance(value));
}

// Option bits: 0xC00 (either bit) loads the drawing's axes, 0x400 measures in them and may flip
// the sign, 0x200 drops z, and 0x800 divides by a view-angle tangent. For example, from (0,0,0) to
// (3,4,5) with 0x200 gives vector (3,4,0) and result 5.
double PointToDistTracker::distance(const OdGePoint3d& point) const
{
    OdGePoint3d from = m_base;
    OdGePoint3d to = point;
    OdGePoint3d origin;
    OdGeVector3d xAxis = OdGeVector3d::kXAxis;
    OdGeVector3d yAxis = OdGeVector3d::kYAxis;
    if (m_database && (m_options & 0xC00))
        databaseUcs(m_database, origin, xAxis, yAxis);
    if ((m_options & 0x400) && m_database) {
        // Measured in the drawing's coordinate system.
        const OdGeVector3d zAxis = xAxis.crossProduct(yAxis);
        auto toUcs = [&](const OdGePoint3d& p) {
            const OdGeVector3d v = p - origin;
            return OdGePoint3d(v.dotProduct(xAxis), v.dotProduct(yAxis), v.dotProduct(zAxis));
        };
        from = toUcs(from);
        to = toUcs(to);
    }
    OdGeVector3d vector = to - from;
    if (m_options & 0x200)
        vector.z = 0.0;
    double result = vector.length();
    if (m_view && (m_options & 0xC00)) {
        const OdGeVector3d normal = xAxis.crossProduct(yAxis);
        const OdGeVector3d viewDirection = m_view->position() - m_view->target();
        if (m_options & 0x800) {
            // The angle is between the view direction and the axes' normal. At 45° the tangent is
            // 1 and the result is unchanged. When the view looks along the normal, the tangent is
            // near 0 and the division is skipped.
            const double tangent = std::tan(viewDirection.angleTo(normal));
            if (!(std::fabs(tangent) <= 1e-10))
                result /= tangent;
        }
        if (m_options & 0x400) {
            const OdGeVector3d side = xAxis + yAxis;
            // The result is negated when the view direction and the measured vector fall on the
            // same side of the x+y direction.
            if ((viewDirection.dotProduct(side) < 0.0) == (vector.dotProduct(side) < 0.0))
                result = -result;
        }
    }
    return result;
}

// These factories wrap the classes in reference-counted objects; the caller holds the returned
// smart pointer.
OdEdPointDefTrackerPtr createRubberBand(const OdGePoint3d& base, OdGsModel* model)
{
    return OdRxObjectImpl<RubberBand, OdEdPointDefTracker>::createObject(base, model);
}

OdEdPointDefTrackerPtr createRectFrame(const OdGePoint3d& base, OdGsModel* model)
{
    return OdRxObjectImpl<RectFrame, OdEdPointDefTracker>::createObject(base, model);
}

OdEdPointDefTrackerPtr createPolylineSelectionTracker(const OdGePoint3dArray* points)
{
    return OdRxObjectImpl<PolylineSelectionTracker, OdEdPointDefTracker>::createObject(points);
}

OdEdPointDefTrackerPtr createPolygonSelectionTracker(const OdGePoint3dArray* points)
{
    return OdRxObjectImpl<PolygonSelectionTracker, OdEdPointDefTracker>::createObject(points);
}

OdSmartPtr<PointToDistTracker> createPointToDistTracker(const OdGePoint3d& base, OdEdRealTracker* tracker,
                                                        OdUInt32 options, OdDbDatabase* database)
{
    return OdRxObjectImpl<PointToDistTracker>::createObject(base, tracker, options, database);
}

// The outputs are reset to world origin and axes first, so a false return still leaves usable
// values. It fails with no database, no coordinate system on the active viewport, or a zero-length
// axis. On success the axes come back normalised.
bool databaseUcs(OdDbDatabase* database, OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis)
{
    origin = OdGePoint3d();
    xAxis = OdGeVector3d::kXAxis;
    yAxis = OdGeVector3d::kYAxis;
    if (!database)
        return false;
    OdDbObjectPtr viewport = database->activeViewportId().openObject(OdDb::kForRead);
    OdAbstractViewPEPtr view = OdAbstractViewPE::cast(viewport.get());
    if (view.isNull() || !view->hasUcs(viewport.get()))
        return false;
    OdGePoint3d o;
    OdGeVector3d x;
    OdGeVector3d y;
    if (!view->getUcs(viewport.get(), o, x, y) || x.isZeroLength() || y.isZeroLength())
        return false;
    origin = o;
    xAxis = x.normal();
    yAxis = y.normal();
    return true;
}

} // namespace Sketvon
