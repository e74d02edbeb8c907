#pragma once

// The object snap engine of an editor: it asks the view for the drawables under a
// small box around the cursor, gathers the snap points the entities compute for
// the enabled modes, keeps the one nearest to the cursor within the aperture,
// writes it into the caller's point and draws its marker as a drawable of the view.

#include "OdArray.h"
#include "OdDbObjectId.h"
#include "OdGeArrays.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdGiDrawableImpl.h"
#include "OdGsSelectionReactor.h"

class OdDbDatabase;
class OdDbEntity;
class OdEdInputTracker;
class OdEdPointTrackerWithSnapInfo;
class OdGsView;
class OdExEditorObject;

class OSnapManager : public OdGiDrawableImpl<OdGiDrawable>, public OdGsSelectionReactor {
public:
    // Where a centre point came from: the ids from the picked drawable up through
    // the block references holding it, the drawable's selection marker, the centre.
    struct CentreRecord {
        OdArray<OdDbStub*> path;
        OdGsMarker marker = 0;
        OdGePoint3d point;
        bool operator==(const CentreRecord& other) const { return marker == other.marker && path == other.path; }
    };

    // A pair of codes of closestPointOfSegments: -1 when the lines pass farther apart
    // than the tolerance; else 1 at the start, 2 at the end, 3 inside, 0 outside.
    struct SegmentCodes {
        int a = -1;
        int b = -1;
    };

    OSnapManager();

    // Searches the view around the point. The point is replaced by the snap point
    // whenever there is one; true when the marker must be drawn again.
    bool snap(OdDbDatabase* db, OdGsView* view, OdGePoint3d& point, const OdGePoint3d* basePoint);

    // Empties the recorded centre.
    void scanCentres(OdDbDatabase* db);
    // Follows the recorded entity centres: drops those whose entity is gone and
    // moves the others to the entity's centre now.
    void refreshCentres();
    void resetCentres();
    // No snap point is current any more: the marker goes, and the next search starts
    // afresh. A marker belongs to the prompt that found it, in the space it was found.
    void forgetSnapPoint();

    OdUInt32 snapModes() const { return m_snapModes; }
    void setSnapModes(OdUInt32 modes) { m_snapModes = modes; }
    OdEdInputTracker* tracker() const { return m_pTracker; }
    void setTracker(OdEdInputTracker* tracker) { m_pTracker = tracker; }

    const OdGePoint3d& snapPoint() const { return m_snapPoint; }
    int snapMode() const { return m_snapMode; }
    double aperture() const { return m_aperture; }
    const OdArray<CentreRecord>& centres() const { return m_centres; }
    OdArray<CentreRecord>& entityCentres() { return m_entityCentres; }

    // The closest point of two segments' lines, on the first, and where it lies on
    // each segment.
    static SegmentCodes closestPointOfSegments(const OdGePoint3d& p0, const OdGePoint3d& p1, const OdGePoint3d& q0,
                                               const OdGePoint3d& q1, double tol, OdGePoint3d& point);

    // Drawable.
    OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;

    // Selection reactor.
    OdUInt32 selected(const OdGiPathNode& pathNode, const OdGiViewport& viewInfo) override;
    OdUInt32 selected(const OdGiDrawableDesc& drawableDesc) override;

private:
    double deviceDistance(const OdGePoint3d& point) const;
    bool checkCandidate(int mode, const OdGePoint3d& point);
    // The centre of an entity under the cursor, wherever it lies.
    bool offerCentre(const OdGePoint3d& point);
    void take(int mode, const OdGePoint3d& point, double d);
    void invalidateMarker(const OdGePoint3d& point);
    void collectSnapPoints(OdDbEntity* entity, const OdGiPathNode& pathNode, OdUInt32 modes, OdGsMarker marker,
                           const OdGeMatrix3d& modelToWorld, const OdGeMatrix3d& worldToModel,
                           const OdGeMatrix3d& worldToEye);
    void rememberCentre(const CentreRecord& record);
    void findIntersection(OdDbEntity* entity);
    void offerInsertionOfOutermost(const OdGiPathNode& pathNode, const OdGeMatrix3d& worldToEye);
    OdEdPointTrackerWithSnapInfo* snapInfoTracker() const;

    OdGsView* m_pView = nullptr;
    OdGePoint3d* m_pPickPoint = nullptr;
    const OdGePoint3d* m_pLastPoint = nullptr;
    OdUInt32 m_snapModes = 6;
    OdGePoint3dArray m_pointBuffer;
    OdEdInputTracker* m_pTracker = nullptr;
    OdDbDatabase* m_pDb = nullptr;
    double m_bestDist = 0.0;
    OdGePoint3d m_snapPoint{1e100, 1e100, 1e100};
    int m_snapMode = 0;
    bool m_bRedraw = false;
    double m_aperture = 5.0;
    OdArray<CentreRecord> m_centres;
    OdArray<CentreRecord> m_entityCentres;
    // The view's world-to-device matrix for the length of one snap.
    OdGeMatrix3d m_worldToDevice;
    // The marker as shown before the snap under way: the runtime draws overlays
    // again whenever it looks at them, also while the search picks on them.
    bool m_searching = false;
    int m_shownMode = 0;
    OdGePoint3d m_shownPoint;
};
