/*
 * For every stretch entity in model space whose section opens, draws one line per calculation
 * edge, lifted by kLift. First the ends of all stretches are grouped into junctions. Then the ends
 * of each edge are moved to where its line comes closest to the same-numbered edge of another
 * stretch at that junction, found by ClosestApproach with Wm3's line-to-line distance. Layers are
 * created only once the first edge is reached, and the database's current layer changes as a side
 * effect.
 */
#include "SectionLines.h"

#include "CompareEngine.h"
#include "ExDbSection.h"
#include "ExDbStretch.h"
#include "OdDbBlockTable.h"
#include "OdDbLine.h"
#include "OdDbObjectIterator.h"
#include "Wm3DistLine3Line3.h"

#include <cmath>
#include <vector>

namespace SectionLines {

namespace {

// Distance in drawing units within which ends share a junction and two lines count as meeting.
const double kTolerance = 5.0;
const double kLift = 1000.0;

Wm3::Vector3<double> toWm(const OdGePoint3d& p)
{
    return Wm3::Vector3<double>(p.x, p.y, p.z);
}

// A direction too short to trust becomes the zero vector: its line is then the point
// itself, and no division by a vanishing length makes a NaN.
Wm3::Vector3<double> direction(const OdGePoint3d& from, const OdGePoint3d& to)
{
    const OdGeVector3d d = to - from;
    const double length = d.length();
    if (!(length > 1e-8))
        return Wm3::Vector3<double>(0.0, 0.0, 0.0);
    return Wm3::Vector3<double>(d.x / length, d.y / length, d.z / length);
}

// Tests run in order and the first match wins: near p0 gives 1, a distance from p0 equal to the
// segment length gives 2, and distances to both ends summing to the length gives 3. Example with
// tolerance 5, p0 (0,0,0), p1 (10,0,0) and point (4,0,0): f is 4 and |4-10| is 6, so neither 1 nor
// 2 applies, but |6+4-10| is 0, so the result is 3.
int classify(const OdGePoint3d& p0, const OdGePoint3d& p1, const OdGePoint3d& point, double tolerance)
{
    const double f = p0.distanceTo(point);
    const double g = p1.distanceTo(point);
    const double h = p0.distanceTo(p1);
    if (f <= tolerance)
        return 1;
    if (std::fabs(f - h) <= tolerance)
        return 2;
    if (std::fabs(g + f - h) <= tolerance)
        return 3;
    return 0;
}

struct Junction {
    OdGePoint3d point;
    std::vector<OdDbObjectId> stretches;
};

// The first junction within kTolerance takes the id, so each junction keeps the point that founded
// it. A stretch whose two ends lie within kTolerance of each other is listed twice in one
// junction.
void addEnd(std::vector<Junction>& junctions, const OdGePoint3d& point, const OdDbObjectId& id)
{
    for (Junction& junction : junctions) {
        if (junction.point.distanceTo(point) < kTolerance) {
            junction.stretches.push_back(id);
            return;
        }
    }
    junctions.push_back(Junction{point, {id}});
}

bool sectionOpens(const ExDbStretch* stretch)
{
    const OdDbObjectId id = stretch->sectionId();
    if (id.isNull())
        return false;
    return !ExDbSection::cast(id.openObject().get()).isNull();
}

// Segment k of a stretch, when its section opens and has one.
bool segment(const ExDbStretch* stretch, int k, OdGePoint3d& atStart, OdGePoint3d& atEnd)
{
    if (!sectionOpens(stretch) || k >= stretch->getCalEdgeCount())
        return false;
    double length = 0.0;
    stretch->getCalEdge(k, length, atStart, atEnd);
    return true;
}

// Moves one end of segment (p1, p2) (p1 when atFirst) to where the segment's line
// meets segment k of the first other stretch of each junction near `at`.
void meet(const std::vector<Junction>& junctions, const OdGePoint3d& at, const OdDbObjectId& self, int k,
          OdGePoint3d& p1, OdGePoint3d& p2, bool atFirst)
{
    // Every junction near at is applied in turn, so when several match, the last one that meets
    // wins.
    for (const Junction& junction : junctions) {
        if (!(junction.point.distanceTo(at) < kTolerance))
            continue;
        OdDbObjectId otherId;
        // Only the first id other than self is used; a junction holding only this stretch is
        // skipped.
        for (const OdDbObjectId& id : junction.stretches) {
            if (id != self) {
                otherId = id;
                break;
            }
        }
        if (otherId.isNull())
            continue;
        ExDbStretchPtr other = ExDbStretch::cast(otherId.safeOpenObject().get());
        OdGePoint3d q1;
        OdGePoint3d q2;
        if (other.isNull() || !segment(other.get(), k, q1, q2))
            continue;
        OdGePoint3d closest;
        int classA = -1;
        int classB = -1;
        // closest lies on the line through p1 and p2, so the moved end stays on the edge's own
        // line.
        ClosestApproach(p1, p2, q1, q2, kTolerance, closest, classA, classB);
        if (classA != -1)
            (atFirst ? p1 : p2) = closest;
    }
}

} // namespace

void ClosestApproach(const OdGePoint3d& a0, const OdGePoint3d& a1, const OdGePoint3d& b0, const OdGePoint3d& b1,
                     double tolerance, OdGePoint3d& closest, int& classA, int& classB)
{
    classA = -1;
    classB = -1;
    const Wm3::Vector3<double> dA = direction(a0, a1);
    const Wm3::Vector3<double> dB = direction(b0, b1);
    // Wm3 measures infinite lines, so the parameters may fall outside either segment; classify
    // reports where they fall.
    const Wm3::DistLine3Line3d distance(Wm3::Line3<double>(toWm(a0), dA), Wm3::Line3<double>(toWm(b0), dB));
    if (distance.Get() > tolerance)
        return;
    const double s = distance.GetLine0Parameter();
    const double t = distance.GetLine1Parameter();
    // The parameters count unit lengths along the normalised directions, so each start point plus
    // parameter times direction gives the nearest point on that line.
    const OdGePoint3d c(a0.x + s * dA.X(), a0.y + s * dA.Y(), a0.z + s * dA.Z());
    const OdGePoint3d d(b0.x + t * dB.X(), b0.y + t * dB.Y(), b0.z + t * dB.Z());
    closest = c;
    classA = classify(a0, a1, c, tolerance);
    classB = classify(b0, b1, d, tolerance);
}

void run(OdDbDatabase* database)
{
    // The stretches are listed before any line is added, so the lines drawn never
    // take part.
    std::vector<OdDbObjectId> stretchIds;
    std::vector<Junction> junctions;
    {
        // Scoped so that the model space opened for read is released before the loop below reopens
        // it for write.
        OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
            ExDbStretchPtr stretch = ExDbStretch::cast(it->entity().get());
            if (stretch.isNull())
                continue;
            stretchIds.push_back(it->objectId());
            addEnd(junctions, stretch->start(), it->objectId());
            addEnd(junctions, stretch->end(), it->objectId());
        }
    }

    // Made with the first segment: a drawing that gets no line keeps its layers and
    // its current layer as they were.
    OdDbObjectId propertiesLayer;
    OdDbObjectId otherLayer;
    // Both layers are made on the first call only, with otherLayer as the marker that this has
    // happened.
    const auto makeLayers = [&] {
        if (!otherLayer.isNull())
            return;
        CCompareEngine::GetOrCreateLayer(nullptr, propertiesLayer, database, OD_T("section-properties-line"), 3,
                                         OD_T("CONTINUOUS"));
        CCompareEngine::GetOrCreateLayer(nullptr, otherLayer, database, OD_T("section-other"), 5,
                                         OD_T("CONTINUOUS"));
    };

    for (const OdDbObjectId& id : stretchIds) {
        ExDbStretchPtr stretch = ExDbStretch::cast(id.safeOpenObject().get());
        if (stretch.isNull() || !sectionOpens(stretch.get()))
            continue;
        const int count = stretch->getCalEdgeCount();
        for (int k = 0; k < count; ++k) {
            OdGePoint3d p1;
            OdGePoint3d p2;
            double length = 0.0;
            stretch->getCalEdge(k, length, p1, p2);
            makeLayers();
            database->setCLAYER(propertiesLayer);
            meet(junctions, stretch->start(), id, k, p1, p2, true);
            meet(junctions, stretch->end(), id, k, p1, p2, false);
            database->setCLAYER(otherLayer);
            // The lift is applied after meeting, so junction matching works at the stretches' own
            // heights.
            p1.z += kLift;
            p2.z += kLift;
            OdDbLinePtr line = OdDbLine::createObject();
            // setDatabaseDefaults gives the line the current layer, which is section-other at this
            // point.
            line->setDatabaseDefaults(database);
            line->setStartPoint(p1);
            line->setEndPoint(p2);
            OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
            space->appendOdDbEntity(line);
        }
    }
}

} // namespace SectionLines
