/*
 * Finds the object snap point nearest the cursor and draws its marker. snap() sets up state for
 * one call, then has the view select everything crossing a box of 5 pixels either side of the
 * cursor, with the manager as reactor. selected() receives each drawable hit and asks its entity
 * for snap points; every candidate goes through checkCandidate, which keeps the one nearest the
 * cursor in device pixels within the aperture. The cursor and last-point pointers are valid only
 * inside snap(). A centre found from a curve is remembered and drawn by subViewportDraw as a cross
 * whose pick offers the centre again; subViewportDraw also draws the marker of the kept mode.
 */
#include "OSnapManager.h"

#include "OdAbstractViewPE.h"
#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdDbLine.h"
#include "OdDbSelectionSet.h"
#include "OdEdPointTrackerWithSnapInfo.h"
#include "OdError.h"
#include "OdGiSubEntityTraits.h"
#include "OdGiWorldDraw.h"
#include "OdGsView.h"
#include "Wm3DistLine3Line3.h"

#include <cmath>
#include <limits>

namespace {

// Coordinate of the "no snap point" sentinel; its x is compared against this value to tell a real
// point from none.
const double kNoSnap = 1e100;
// Mode held while a search runs; real modes are 1 to 99, so after select() a value of 100 means
// nothing was taken.
constexpr int kSearching = 100;
// Half the side of the snap box, and of the rectangle a marker covers, in pixels.
constexpr long kBoxHalf = 5;
// Half side of the rectangle invalidated around a marker, 20 pixels across.
constexpr long kMarkerHalf = 10;

// A device coordinate rounded half away from zero; false when it does not fit 32 bits.
bool roundDevice(double value, long& rounded)
{
    // std::round rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. NaN fails both
    // comparisons, so it also answers false.
    const double r = std::round(value);
    if (!(r >= double(std::numeric_limits<OdInt32>::min()) && r <= double(std::numeric_limits<OdInt32>::max())))
        return false;
    rounded = long(r);
    return true;
}

// Same rounding for the cursor's own position, where a value that does not fit is an error rather
// than something to skip.
long roundDeviceOrThrow(double value)
{
    long rounded = 0;
    if (!roundDevice(value, rounded))
        throw OdError(eOutOfRange);
    return rounded;
}

Wm3::Vector3d toWm(const OdGePoint3d& p)
{
    return Wm3::Vector3d(p.x, p.y, p.z);
}

Wm3::Vector3d toWm(const OdGeVector3d& v)
{
    return Wm3::Vector3d(v.x, v.y, v.z);
}

// Tells where a point lies against segment start-end within tol. 1 when it is within tol of start;
// 2 when its distance from start matches the length; 3 when the distances to both ends add up to
// the length, i.e. on the segment; otherwise 0. The tests run in that order, so a point near the
// start gives 1 even though it is also on the segment.
int classify(const OdGePoint3d& start, const OdGePoint3d& end, const OdGePoint3d& point, double tol)
{
    const double a = start.distanceTo(point);
    const double b = end.distanceTo(point);
    const double length = start.distanceTo(end);
    if (a <= tol)
        return 1;
    if (std::fabs(a - length) <= tol)
        return 2;
    if (std::fabs(a + b - length) <= tol)
        return 3;
    return 0;
}

// Restores the aperture however the tracker's branch ends.
class ApertureGuard {
public:
    // Saves the current value before overwriting it, so the destructor restores the value from
    // before the guard even if an exception leaves the scope.
    ApertureGuard(double& aperture, double during) : m_aperture(aperture), m_before(aperture) { aperture = during; }
    ~ApertureGuard() { m_aperture = m_before; }
    ApertureGuard(const ApertureGuard&) = delete;
    ApertureGuard& operator=(const ApertureGuard&) = delete;

private:
    double& m_aperture;
    double m_before;
};

} // namespace

OSnapManager::OSnapManager() = default;

// Answers the tracker as the snap-information interface, or null for any other tracker, so callers
// can write results into it.
OdEdPointTrackerWithSnapInfo* OSnapManager::snapInfoTracker() const
{
    // A kind test, not a name test: a tracker wanting snap information is always of
    // a class derived from the interface.
    if (m_pTracker && m_pTracker->isKindOf(OdEdPointTrackerWithSnapInfo::desc()))
        return static_cast<OdEdPointTrackerWithSnapInfo*>(m_pTracker);
    return nullptr;
}

bool OSnapManager::snap(OdDbDatabase* db, OdGsView* view, OdGePoint3d& point, const OdGePoint3d* basePoint)
{
    // The tracker's result is marked invalid until a candidate is taken during this call.
    if (OdEdPointTrackerWithSnapInfo* info = snapInfoTracker())
        info->m_bValid = false;
    m_bRedraw = false;
    m_pointBuffer.clear();
    m_pView = view;
    m_pPickPoint = &point;
    m_pLastPoint = basePoint;
    m_pDb = db;
    m_worldToDevice = view->worldToDeviceMatrix();
    // The previous result is kept to decide at the end whether the marker moved. While searching,
    // subViewportDraw keeps drawing it as the shown point, so a repaint during the search does not
    // flicker.
    const OdGePoint3d previousPoint = m_snapPoint;
    const int previousMode = m_snapMode;
    m_shownPoint = previousPoint;
    m_shownMode = previousMode;
    m_searching = true;
    // The caller's points live only for this call.
    struct Forget {
        OSnapManager& m;
        ~Forget()
        {
            m.m_pPickPoint = nullptr;
            m.m_pLastPoint = nullptr;
            m.m_searching = false;
        }
    } forget{*this};

    // If the previous snap point still lies within the aperture of the new cursor, it is taken
    // again as the starting best, and a new candidate must be strictly nearer. Otherwise the
    // search starts empty, with an infinite best distance and the sentinel point.
    if (previousMode == 0 || !checkCandidate(previousMode, previousPoint)) {
        m_bestDist = std::numeric_limits<double>::max();
        m_snapPoint = OdGePoint3d(kNoSnap, kNoSnap, kNoSnap);
        m_snapMode = kSearching;
    }

    // The cursor goes to device pixels for the pick box. Example: a cursor at pixel (200,150)
    // gives the box (195,145)-(205,155).
    const OdGePoint3d centre = m_worldToDevice * point;
    const long x = roundDeviceOrThrow(centre.x);
    const long y = roundDeviceOrThrow(centre.y);
    const OdGsDCPoint box[2] = {OdGsDCPoint(x - kBoxHalf, y - kBoxHalf), OdGsDCPoint(x + kBoxHalf, y + kBoxHalf)};
    // Each drawable crossing the box comes back through selected(), which may change m_snapMode
    // and m_snapPoint.
    view->select(box, 2, this, OdGsView::kCrossing);

    // A mode of 1 to 99 means a candidate was taken, so the caller's point is moved onto it.
    if (m_snapMode >= 1 && m_snapMode <= 99) {
        point = m_snapPoint;
    } else {
        // No candidate: the old marker's pixels are invalidated while m_snapMode is still nonzero,
        // because invalidateMarker does nothing at mode 0.
        if (previousMode >= 1 && previousMode <= 99)
            invalidateMarker(previousPoint);
        m_snapMode = 0;
    }
    const bool changed = !m_snapPoint.isEqualTo(previousPoint);
    if (changed) {
        if (previousPoint.x < kNoSnap)
            invalidateMarker(previousPoint);
        if (m_snapPoint.x < kNoSnap)
            invalidateMarker(m_snapPoint);
    }
    // True when the view needs a repaint, either because a centre cross was recorded or because
    // the snap point changed.
    return m_bRedraw || changed;
}

// Distance on screen, ignoring depth, between the cursor and a candidate. It reads m_pPickPoint,
// so it may only run during snap().
double OSnapManager::deviceDistance(const OdGePoint3d& point) const
{
    const OdGePoint3d cursor = m_worldToDevice * *m_pPickPoint;
    const OdGePoint3d candidate = m_worldToDevice * point;
    return std::hypot(cursor.x - candidate.x, cursor.y - candidate.y);
}

// Takes the candidate only if it is strictly inside the aperture and strictly nearer than the best
// so far. With two candidates at the same distance, the first one offered stays.
bool OSnapManager::checkCandidate(int mode, const OdGePoint3d& point)
{
    const double d = deviceDistance(point);
    if (!(d < m_aperture && d < m_bestDist))
        return false;
    take(mode, point, d);
    return true;
}

bool OSnapManager::offerCentre(const OdGePoint3d& point)
{
    if (checkCandidate(OdDb::kOsModeCen, point))
        return true;
    // The curve itself lies under the cursor, its centre a radius away: counted at its
    // own distance, no centre of a curve larger than the aperture could ever be taken.
    // It counts as lying just inside the aperture, so that a point really near the
    // cursor still wins over it.
    const double reach = std::nextafter(m_aperture, 0.0);
    // Example: with an aperture of 10, a centre 40 pixels away still counts at just under 10 and
    // is taken if nothing better is known, while an endpoint 3 pixels away later replaces it.
    if (!(reach < m_bestDist))
        return false;
    take(OdDb::kOsModeCen, point, reach);
    return true;
}

// Records the new best and mirrors it into a snap-information tracker, if there is one.
void OSnapManager::take(int mode, const OdGePoint3d& point, double d)
{
    m_bestDist = d;
    m_snapPoint = point;
    m_snapMode = mode;
    if (OdEdPointTrackerWithSnapInfo* info = snapInfoTracker()) {
        info->m_point = point;
        info->m_mode = mode;
        info->m_bValid = true;
    }
}

void OSnapManager::invalidateMarker(const OdGePoint3d& point)
{
    // Nothing to repaint when no marker is shown or no view has been set.
    if (m_snapMode == 0 || !m_pView)
        return;
    const OdGePoint3d p = m_worldToDevice * point;
    long x = 0;
    long y = 0;
    // A marker off any screen covers no pixel to repaint.
    if (!roundDevice(p.x, x) || !roundDevice(p.y, y))
        return;
    // Example: a marker at pixel (300,200) invalidates the rectangle from 290 to 310 in x and 190
    // to 210 in y.
    m_pView->invalidate(OdGsDCRect(x - kMarkerHalf, x + kMarkerHalf, y - kMarkerHalf, y + kMarkerHalf));
}

// Reactor callback for each drawable hit by select(). kContinue keeps the selection going, and
// kSkipDrawable passes over the drawable.
OdUInt32 OSnapManager::selected(const OdGiPathNode& pathNode, const OdGiViewport& viewInfo)
{
    // The manager's own drawable is a centre cross. subViewportDraw set each cross's selection
    // marker to its index in m_centres, so the marker picks the centre to offer, provided bit
    // 0x008 of the modes is set and the index is in range.
    if (pathNode.transientDrawable() == this) {
        const OdGsMarker marker = pathNode.selectionMarker();
        if (marker >= 0 && (m_snapModes & 0x008) && marker < OdGsMarker(m_centres.size()))
            checkCandidate(OdDb::kOsModeCen, m_centres[OdUInt32(marker)].point);
        return kContinue;
    }
    // Trackers' drawables have no object; an object erased meanwhile no longer opens.
    const OdDbObjectId id(pathNode.persistentDrawableId());
    if (id.isNull())
        return kSkipDrawable;
    OdDbObjectPtr object;
    if (id.openObject(object, OdDb::kForRead) != eOk)
        return kSkipDrawable;
    OdDbEntityPtr entity = OdDbEntity::cast(object);
    if (entity.isNull())
        return kSkipDrawable;

    // The transforms between the entity's model space (e.g. inside a block) and world space, both
    // built through eye space.
    const OdGeMatrix3d modelToWorld = viewInfo.getEyeToWorldTransform() * viewInfo.getModelToEyeTransform();
    const OdGeMatrix3d worldToModel = viewInfo.getEyeToModelTransform() * viewInfo.getWorldToEyeTransform();
    const OdGeMatrix3d worldToEye = viewInfo.getWorldToEyeTransform();

    OdUInt32 modes = m_snapModes;
    // Without a last point, bits 0x100 and 0x200 are cleared, so the loop in collectSnapPoints
    // never asks for modes 8 and 9.
    if (!m_pLastPoint)
        modes &= ~OdUInt32(0x100 | 0x200);
    collectSnapPoints(entity, pathNode, modes, pathNode.selectionMarker(), modelToWorld, worldToModel, worldToEye);
    // Insertion points of the outermost reference are offered only when no snap-information
    // tracker is in charge.
    if ((modes & 0x080) && !snapInfoTracker())
        offerInsertionOfOutermost(pathNode, worldToEye);
    if (modes & 0x040)
        findIntersection(entity);
    return kContinue;
}

OdUInt32 OSnapManager::selected(const OdGiDrawableDesc&)
{
    return kContinue;
}

// Asks the entity for snap points in its model space and offers each one, taken to world space.
// The pick and last points are first taken into model space.
void OSnapManager::collectSnapPoints(OdDbEntity* entity, const OdGiPathNode& pathNode, OdUInt32 modes,
                                     OdGsMarker marker, const OdGeMatrix3d& modelToWorld,
                                     const OdGeMatrix3d& worldToModel, const OdGeMatrix3d& worldToEye)
{
    const OdGePoint3d pick = worldToModel * *m_pPickPoint;
    const OdGePoint3d last = m_pLastPoint ? worldToModel * *m_pLastPoint : OdGePoint3d::kOrigin;
    OdEdPointTrackerWithSnapInfo* info = snapInfoTracker();
    if (!info) {
        // Bit 1<<mode of modes enables each of modes 1 to 10.
        for (int mode = 1; mode <= 10; ++mode) {
            if (!(modes & (OdUInt32(1) << mode)))
                continue;
            if (entity->getOsnapPoints(OdDb::OsnapMode(mode), marker, pick, last, worldToEye, m_pointBuffer) == eOk) {
                for (const OdGePoint3d& found : m_pointBuffer) {
                    const OdGePoint3d point = modelToWorld * found;
                    if (mode != OdDb::kOsModeCen) {
                        checkCandidate(mode, point);
                    } else {
                        // A centre is offered by its own rule and remembered with the path from
                        // the hit node up to the root, innermost first. m_bRedraw makes snap()
                        // report a repaint, so the cross gets drawn.
                        offerCentre(point);
                        CentreRecord record;
                        for (const OdGiPathNode* node = &pathNode; node; node = node->parent())
                            record.path.append(node->persistentDrawableId());
                        record.marker = marker;
                        record.point = point;
                        rememberCentre(record);
                        m_bRedraw = true;
                    }
                }
            }
            // Emptied after each mode, so the next mode starts from an empty buffer.
            m_pointBuffer.clear();
        }
        return;
    }
    if (!info->acceptsSnapEntity(entity))
        return;
    // With a snap-information tracker, the aperture is widened to 1500 pixels for this branch and
    // restored when the function returns.
    const ApertureGuard wide(m_aperture, 1500.0);
    OdArray<OdDb::OsnapMode> trackerModes;
    info->snapModesFor(entity, trackerModes);
    for (const OdDb::OsnapMode mode : trackerModes) {
        if (entity->getOsnapPoints(mode, marker, pick, last, worldToEye, m_pointBuffer) != eOk)
            continue;
        // The entity and marker are recorded whenever a mode yields points, even if none of them
        // is taken.
        info->m_entityId = entity->objectId();
        info->m_marker = marker;
        for (const OdGePoint3d& found : m_pointBuffer)
            checkCandidate(mode, modelToWorld * found);
    }
}

// The runtime reports what was hit inside a block reference by its innermost entity;
// the insertion point belongs to the reference that lies in the space shown.
void OSnapManager::offerInsertionOfOutermost(const OdGiPathNode& pathNode, const OdGeMatrix3d& worldToEye)
{
    const OdGiPathNode* outermost = &pathNode;
    while (outermost->parent())
        outermost = outermost->parent();
    // A node with no parent lies directly in the shown space, so the regular loop has already
    // handled it.
    if (outermost == &pathNode)
        return;
    OdDbObjectPtr object;
    if (OdDbObjectId(outermost->persistentDrawableId()).openObject(object, OdDb::kForRead) != eOk)
        return;
    OdDbEntityPtr reference = OdDbEntity::cast(object);
    if (reference.isNull())
        return;
    OdGePoint3dArray points;
    const OdGePoint3d last = m_pLastPoint ? *m_pLastPoint : OdGePoint3d::kOrigin;
    // The world cursor point is passed as is, and marker 0 is used for the reference.
    if (reference->getOsnapPoints(OdDb::kOsModeIns, 0, *m_pPickPoint, last, worldToEye, points) != eOk)
        return;
    for (const OdGePoint3d& point : points)
        checkCandidate(OdDb::kOsModeIns, point);
}

// Keeps at most one remembered centre: an equal record is left alone, and any other replaces the
// one stored.
void OSnapManager::rememberCentre(const CentreRecord& record)
{
    if (m_centres.contains(record))
        return;
    if (!m_centres.isEmpty())
        m_centres.removeFirst();
    m_centres.append(record);
}

// Offers the crossing of two lines under the cursor. This runs only when the database selection
// over a box of 5 pixels either side of the cursor finds exactly two entities and both are lines.
void OSnapManager::findIntersection(OdDbEntity* entity)
{
    if (!m_pDb || !m_pView)
        return;
    const OdGePoint3d p = m_worldToDevice * *m_pPickPoint;
    const OdGeMatrix3d deviceToEye = (m_pView->screenMatrix() * m_pView->projectionMatrix()).inverse();
    const OdGeMatrix3d eyeToWorld = OdAbstractViewPEPtr(m_pView)->eyeToWorld(m_pView);
    // Opposite corners of the box, taken from device through eye (depth dropped) to world.
    OdGePoint3d corners[2] = {OdGePoint3d(p.x + kBoxHalf, p.y - kBoxHalf, 0.0),
                              OdGePoint3d(p.x - kBoxHalf, p.y + kBoxHalf, 0.0)};
    for (OdGePoint3d& corner : corners) {
        corner = deviceToEye * corner;
        corner.z = 0.0;
        corner = eyeToWorld * corner;
    }
    OdDbSelectionSetPtr found = OdDbSelectionSet::select(m_pDb->activeViewportId(), 2, corners,
                                                         OdDbVisualSelection::kBox);
    if (found.isNull() || found->numEntities() != 2)
        return;
    OdDbEntityPtr other;
    // The first entity that is not the one being processed is the partner. If it fails to open,
    // other stays null and the line cast below ends the search.
    for (const OdDbObjectId& id : found->objectIdArray()) {
        if (id == entity->objectId())
            continue;
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForRead) == eOk)
            other = OdDbEntity::cast(object);
        break;
    }
    OdDbLinePtr first = OdDbLine::cast(entity);
    OdDbLinePtr second = OdDbLine::cast(other);
    if (first.isNull() || second.isNull())
        return;
    OdGePoint3d p0, p1, q0, q1;
    first->getStartPoint(p0);
    first->getEndPoint(p1);
    second->getStartPoint(q0);
    second->getEndPoint(q1);
    OdGePoint3d crossing;
    // Only a code of 3, a crossing strictly along the first line, is offered. A crossing within
    // 0.1 of either end of that line is classified 1 or 2 and is not offered.
    if (closestPointOfSegments(p0, p1, q0, q1, 0.1, crossing).a == 3)
        checkCandidate(OdDb::kOsModeIntersec, crossing);
}

// Works on the infinite lines through both segments. When they pass farther apart than tol, it
// returns codes untouched and leaves point unchanged. Otherwise point becomes the closest point on
// the first line, and each line's closest point is classified against its own segment.
OSnapManager::SegmentCodes OSnapManager::closestPointOfSegments(const OdGePoint3d& p0, const OdGePoint3d& p1,
                                                               const OdGePoint3d& q0, const OdGePoint3d& q1,
                                                               double tol, OdGePoint3d& point)
{
    SegmentCodes codes;
    const Wm3::Line3d lineA(toWm(p0), toWm((p1 - p0).normal()));
    const Wm3::Line3d lineB(toWm(q0), toWm((q1 - q0).normal()));
    const Wm3::DistLine3Line3d distance(lineA, lineB);
    if (distance.Get() > tol)
        return codes;
    const Wm3::Vector3d& a = distance.GetClosestPoint0();
    const Wm3::Vector3d& b = distance.GetClosestPoint1();
    point = OdGePoint3d(a.X(), a.Y(), a.Z());
    codes.a = classify(p0, p1, point, tol);
    codes.b = classify(q0, q1, OdGePoint3d(b.X(), b.Y(), b.Z()), tol);
    return codes;
}

// Only empties the remembered centres; the database is not read.
void OSnapManager::scanCentres(OdDbDatabase*)
{
    m_centres.clear();
}

void OSnapManager::resetCentres()
{
    m_centres.clear();
    m_entityCentres.clear();
}

// Drops both the kept and the shown snap point, so the next snap() starts a fresh search and
// nothing is drawn until then.
void OSnapManager::forgetSnapPoint()
{
    m_snapPoint = OdGePoint3d(kNoSnap, kNoSnap, kNoSnap);
    m_snapMode = 0;
    m_bestDist = std::numeric_limits<double>::max();
    m_shownPoint = m_snapPoint;
    m_shownMode = 0;
}

void OSnapManager::refreshCentres()
{
    // Runs backwards so that removeAt does not shift records not yet visited.
    for (OdUInt32 i = m_entityCentres.size(); i-- > 0;) {
        CentreRecord& record = m_entityCentres[i];
        OdDbObjectPtr object;
        OdDbEntityPtr entity;
        // The first id of a path is the innermost drawable recorded. Records whose entity is gone,
        // or that have no path, are removed.
        if (!record.path.isEmpty() && OdDbObjectId(record.path.first()).openObject(object, OdDb::kForRead) == eOk)
            entity = OdDbEntity::cast(object);
        if (entity.isNull()) {
            m_entityCentres.removeAt(i);
            continue;
        }
        OdGePoint3dArray points;
        // The centre is recomputed without a cursor or view. If the entity gives no point, the old
        // one is kept.
        if (entity->getOsnapPoints(OdDb::kOsModeCen, 0, OdGePoint3d::kOrigin, OdGePoint3d::kOrigin,
                                   OdGeMatrix3d::kIdentity, points) == eOk
            && !points.isEmpty())
            record.point = points.first();
    }
}

OdUInt32 OSnapManager::subSetAttributes(OdGiDrawableTraits*) const
{
    return 0;
}

// Returning false makes the graphics system call subViewportDraw, where the geometry depends on
// the viewport's pixel size.
bool OSnapManager::subWorldDraw(OdGiWorldDraw*) const
{
    return false;
}

void OSnapManager::subViewportDraw(OdGiViewportDraw* draw) const
{
    const OdGiViewport& viewport = draw->viewport();
    const OdGeMatrix3d worldToEye = viewport.getWorldToEyeTransform();
    OdGePoint2d density;
    // Pixels per drawing unit at the target. p is one pixel in drawing units and s is 5 pixels;
    // e.g. 2 pixels per unit gives p = 0.5 and s = 2.5.
    viewport.getNumPixelsInUnitSquare(viewport.getCameraTarget(), density);
    if (!(density.x > 0.0))
        return;
    const double p = 1.0 / density.x;
    const double s = 5.0 * p;

    OdGiSubEntityTraits& traits = draw->subEntityTraits();
    const OdUInt32 flags = traits.drawFlags();
    // Markers are drawn without lineweight. GiveBack puts the caller's flags back on every exit.
    if (!(flags & OdGiSubEntityTraits::kDrawNoLineWeight))
        traits.setDrawFlags(flags | OdGiSubEntityTraits::kDrawNoLineWeight);
    struct GiveBack {
        OdGiSubEntityTraits& traits;
        OdUInt32 flags;
        ~GiveBack() { traits.setDrawFlags(flags); }
    } giveBack{traits, flags};

    traits.setColor(2);
    traits.setFillType(kOdGiFillNever);
    OdGiViewportGeometry& geometry = draw->geometry();

    // A centre found from a curve's edge stays marked by a small cross while points
    // are asked for: the cursor brought onto the centre picks the cross, which offers
    // the centre again though no curve lies under the cursor there.
    if (m_snapModes & 0x008) {
        const double h = 0.5 * s;
        // Each cross is 5 pixels across (from -h to +h). Its selection marker is its index, which
        // selected() maps back to the centre.
        for (OdUInt32 i = 0; i < m_centres.size(); ++i) {
            OdGePoint3d centre = worldToEye * m_centres[i].point;
            viewport.doInversePerspective(centre);
            traits.setSelectionMarker(OdGsMarker(i));
            const OdGePoint3d across[2] = {OdGePoint3d(centre.x - h, centre.y, 0.0),
                                           OdGePoint3d(centre.x + h, centre.y, 0.0)};
            const OdGePoint3d upright[2] = {OdGePoint3d(centre.x, centre.y - h, 0.0),
                                            OdGePoint3d(centre.x, centre.y + h, 0.0)};
            geometry.polylineEye(2, across);
            geometry.polylineEye(2, upright);
        }
    }

    // During a search, the marker of the previous result is drawn, not the candidate being built.
    const int mode = m_searching ? m_shownMode : m_snapMode;
    if (mode < 1 || mode > 99)
        return;
    traits.setSelectionMarker(0);

    OdGePoint3d c = worldToEye * (m_searching ? m_shownPoint : m_snapPoint);
    // For a perspective view, the centre is brought into the flat eye frame that the eye-space
    // polylines are drawn in.
    viewport.doInversePerspective(c);
    const auto at = [&c](double dx, double dy) { return OdGePoint3d(c.x + dx, c.y + dy, 0.0); };
    const auto closed = [&](std::initializer_list<OdGePoint3d> points) {
        const std::vector<OdGePoint3d> v(points);
        geometry.polygonEye(OdUInt32(v.size()), v.data());
    };
    const auto open = [&](std::initializer_list<OdGePoint3d> points) {
        const std::vector<OdGePoint3d> v(points);
        geometry.polylineEye(OdUInt32(v.size()), v.data());
    };
    const auto circle = [&](double radius) {
        // The circle is given in eye coordinates, so the eye-to-world transform is pushed around
        // it.
        geometry.pushModelTransform(viewport.getEyeToWorldTransform());
        geometry.circle(OdGePoint3d(c.x, c.y, 0.0), radius, OdGeVector3d::kZAxis);
        geometry.popModelTransform();
    };
    // Outer outline one pixel wider than the inner, so each shape is drawn two pixels thick.
    const double o = s + p;
    switch (mode) {
    case OdDb::kOsModeEnd:
        closed({at(-s, -s), at(s, -s), at(s, s), at(-s, s)});
        closed({at(-o, -o), at(o, -o), at(o, o), at(-o, o)});
        break;
    case OdDb::kOsModeMid:
        closed({at(-1.2 * s, -0.6 * s), at(0, 1.4 * s), at(1.2 * s, -0.6 * s)});
        closed({at(-1.2 * s - p, -0.6 * s - p), at(0, 1.4 * s + p), at(1.2 * s + p, -0.6 * s - p)});
        break;
    case OdDb::kOsModeCen:
        circle(1.4 * s);
        break;
    case OdDb::kOsModeQuad:
        closed({at(-s, 0), at(0, s), at(s, 0), at(0, -s)});
        closed({at(-o, 0), at(0, o), at(o, 0), at(0, -o)});
        break;
    case OdDb::kOsModePerp:
        open({at(-s, s + p), at(-s, -s), at(s + p, -s)});
        open({at(-s - p, s + p), at(-s - p, -s - p), at(s + p, -s - p)});
        open({at(-s, 0), at(0, 0), at(0, -s)});
        open({at(-s - p, p), at(p, p), at(p, -s)});
        break;
    case OdDb::kOsModeTan:
        circle(s);
        open({at(-s, s), at(s, s)});
        open({at(-s, s + p), at(s, s + p)});
        break;
    case OdDb::kOsModeNear:
        closed({at(s, s), at(-s, s), at(s, -s), at(-s, -s)});
        closed({at(o, o), at(-o, o), at(o, -o), at(-o, -o)});
        break;
    // Any other mode draws two two-point diagonals and a square of half side o.
    default:
        closed({at(-s, s), at(s, -s)});
        closed({at(-s, -s), at(s, s)});
        closed({at(-o, -o), at(o, -o), at(o, o), at(-o, o)});
        break;
    }
}
