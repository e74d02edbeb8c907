// Object snap points of the entities, against values worked out by hand.

#include "DrawingFixture.h"
#include "OdDb3dPolyline.h"
#include "OdDbArc.h"
#include "OdDbBlockReference.h"
#include "OdDbCircle.h"
#include "OdDbEllipse.h"
#include "OdDbFace.h"
#include "OdDbMText.h"
#include "OdDbSolid.h"
#include "OdDbSpline.h"
#include "OdDbText.h"
#include "OdDbXline.h"
#include "OdRxSystemServices.h"

#include "TestMain.h"

#include <QDirIterator>
#include <QVector>
#include <QtTest>

#include <cmath>
#include <functional>
#include <map>

using Points = QVector<OdGePoint3d>;
// Registering both types lets QTest::addColumn and QFETCH carry a point and a list of points
// through QVariant; without it the data columns below would not compile.
Q_DECLARE_METATYPE(OdGePoint3d)
Q_DECLARE_METATYPE(Points)

namespace {

const double kRoot2 = std::sqrt(2.0);
const double kRoot3 = std::sqrt(3.0);

// z defaults to 0, so plan points are written with two coordinates and only 3D cases give a third.
OdGePoint3d P(double x, double y, double z = 0.0)
{
    return OdGePoint3d(x, y, z);
}

// Used only to build the failure message, joining each point's DrawingTest::point text with single
// spaces.
QString text(const Points& points)
{
    QStringList parts;
    for (const OdGePoint3d& p : points)
        parts << DrawingTest::point(p);
    return parts.join(' ');
}

// The same points in any order, each within the tolerance.
bool samePoints(const Points& actual, const Points& expected)
{
    // A size mismatch fails at once, so an extra or a missing snap point is caught even if all the
    // others match.
    if (actual.size() != expected.size())
        return false;
    // used marks actual points already matched, so two equal expected points need two equal actual
    // points rather than one matched twice.
    QVector<bool> used(actual.size(), false);
    for (const OdGePoint3d& e : expected) {
        bool found = false;
        for (int i = 0; i < actual.size() && !found; ++i) {
            if (!used[i] && actual[i].distanceTo(e) <= 1e-6)
                used[i] = found = true;
        }
        if (!found)
            return false;
    }
    return true;
}

// The point half way along the quarter ellipse x = 4 cos t, y = 2 sin t, t in
// [0, pi/2], by Simpson's rule on the speed and bisection on the parameter.
OdGePoint3d quarterMiddle()
{
    // The speed is |dP/dt| for P(t) = (4 cos t, 2 sin t), whose derivative is (-4 sin t, 2 cos t).
    const auto speed = [](double t) { return std::hypot(4.0 * std::sin(t), 2.0 * std::cos(t)); };
    const auto length = [&](double a, double b) {
        // Simpson's rule needs an even number of intervals, and 2000 keeps the error well below
        // the 1e-6 that samePoints allows.
        const int n = 2000;
        const double h = (b - a) / n;
        double sum = speed(a) + speed(b);
        for (int i = 1; i < n; ++i)
            sum += speed(a + i * h) * (i % 2 ? 4.0 : 2.0);
        return sum * h / 3.0;
    };
    const double half = length(0.0, M_PI / 2.0) / 2.0;
    double lo = 0.0;
    double hi = M_PI / 2.0;
    // Sixty halvings shrink the bracket from pi/2 to about 1.4e-18, far finer than the tolerance.
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2.0;
        (length(0.0, mid) < half ? lo : hi) = mid;
    }
    return OdGePoint3d(4.0 * std::cos(lo), 2.0 * std::sin(lo), 0.0);
}

// A view looking down the direction (1, 0, 1) / sqrt 2 toward the target: the
// eye's z axis is that direction, its y axis the world's.
OdGeMatrix3d obliqueWorldToEye()
{
    OdGeMatrix3d eyeToWorld;
    // The axes are x = (1,0,-1)/√2, y and z = (1,0,1)/√2, a right-handed frame since x × y = z.
    // For example, (5,0,3) maps to eye x = (5 - 3)/√2 = √2, and (2,0,0) maps to 2/√2 = √2, which
    // is the same x and y, so the two points lie on one line of sight.
    eyeToWorld.setCoordSystem(OdGePoint3d::kOrigin, OdGeVector3d(1.0, 0.0, -1.0) / kRoot2, OdGeVector3d::kYAxis,
                              OdGeVector3d(1.0, 0.0, 1.0) / kRoot2);
    // The frame gives eye-to-world, and getOsnapPoints takes world-to-eye, hence the inverse.
    return eyeToWorld.inverse();
}

} // namespace

// Entities are built once in initTestCase and looked up by name. Each data row of snapPoints asks
// one entity for one snap kind and compares the result, in any order, with hand-worked points.
class TestDrawingSnap : public QObject {
    Q_OBJECT

private:
    // The services object handed to odInitialize, which must outlive the runtime until
    // odUninitialize in cleanupTestCase.
    OdStaticRxObject<OdPlainSystemServices> m_system;
    OdDbDatabasePtr m_db;
    // Maps each row's entity name to its object id; rows name entities by these keys.
    std::map<QString, OdDbObjectId> m_entities;

    // A repeated name overwrites the earlier id, so each name must be unique.
    void add(const QString& name, OdDbEntity* entity) { m_entities[name] = DrawingTest::appendToModelSpace(m_db, entity); }

    // An unknown name yields a null pointer, which snapPoints turns into a failed QVERIFY rather
    // than a crash.
    OdDbEntityPtr entity(const QString& name)
    {
        const auto it = m_entities.find(name);
        if (it == m_entities.end())
            return OdDbEntityPtr();
        return it->second.safeOpenObject();
    }

private slots:
    void initTestCase()
    {
        // Reading files needs the runtime started.
        odInitialize(&m_system);
        m_db = DrawingTest::newDatabase();

        // Length 10 along (0.8, 0.6), which keeps the worked nearest and perpendicular points
        // exact to two decimals.
        m_entities["line"] = DrawingTest::addLine(m_db, P(1, 1), P(9, 7));
        m_entities["x axis"] = DrawingTest::addLine(m_db, P(0, 0), P(10, 0));

        // Ends at (7,3) and (2,8), and its 45-degree middle is (2 + 5/√2, 3 + 5/√2).
        OdDbArcPtr arc = OdDbArc::createObject();
        arc->setCenter(P(2, 3));
        arc->setRadius(5.0);
        arc->setStartAngle(0.0);
        arc->setEndAngle(M_PI / 2.0);
        add("arc", arc);

        OdDbCirclePtr circle = OdDbCircle::createObject();
        // Only the radius is set; the rows expect the centre at the origin.
        circle->setRadius(2.0);
        add("circle", circle);

        // Seen from below: the plane's x axis is the world's -x.
        OdDbCirclePtr flipped = OdDbCircle::createObject();
        flipped->setCenter(P(10, 0, 3));
        flipped->setNormal(OdGeVector3d(0, 0, -1));
        flipped->setRadius(1.0);
        add("circle below", flipped);

        OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
        // A major axis of length 4 along x and a radius ratio of 0.5 give a minor radius of 2
        // along y.
        ellipse->set(P(0, 0), OdGeVector3d::kZAxis, OdGeVector3d(4, 0, 0), 0.5);
        add("ellipse", ellipse);

        OdDbEllipsePtr quarter = OdDbEllipse::createObject();
        // From parameter 0 to pi/2, that is from (4,0) to (0,2).
        quarter->set(P(0, 0), OdGeVector3d::kZAxis, OdGeVector3d(4, 0, 0), 0.5, 0.0, M_PI / 2.0);
        add("ellipse quarter", quarter);

        OdDbEllipsePtr unset = OdDbEllipse::createObject();
        // Equal start and end parameters; the rows expect these to be read as a whole ellipse,
        // with neither ends nor a middle.
        unset->set(P(0, 0), OdGeVector3d::kZAxis, OdGeVector3d(4, 0, 0), 0.5, 0.0, 0.0);
        add("ellipse without range", unset);

        // Straight, a half circle bulging to +x (centre (10, 5)), straight.
        OdDbPolylinePtr poly = OdDbPolyline::createObject();
        poly->addVertexAt(0, OdGePoint2d(0, 0));
        // A bulge of 1 is tan(180°/4), a half circle, from (10,0) to (10,10) with centre (10,5),
        // radius 5 and middle (15,5).
        poly->addVertexAt(1, OdGePoint2d(10, 0), 1.0);
        poly->addVertexAt(2, OdGePoint2d(10, 10));
        poly->addVertexAt(3, OdGePoint2d(0, 10));
        add("polyline", poly);

        // A clockwise half circle from (0, 0) to (2, 0): it bulges to +y.
        OdDbPolylinePtr clockwise = OdDbPolyline::createObject();
        // A bulge of -1 gives a half circle turning clockwise, with centre (1,0) and radius 1.
        clockwise->addVertexAt(0, OdGePoint2d(0, 0), -1.0);
        clockwise->addVertexAt(1, OdGePoint2d(2, 0));
        add("polyline clockwise", clockwise);

        OdDbPolylinePtr square = OdDbPolyline::createObject();
        square->addVertexAt(0, OdGePoint2d(0, 0));
        square->addVertexAt(1, OdGePoint2d(4, 0));
        square->addVertexAt(2, OdGePoint2d(4, 4));
        square->addVertexAt(3, OdGePoint2d(0, 4));
        // Closing adds a fourth segment from (0,4) back to (0,0), which marker 4 selects; the
        // elevation puts every snap point at z = 2.
        square->setClosed(true);
        square->setElevation(2.0);
        add("square", square);

        // A spline-fit 2D polyline at elevation 1: its frame vertex is not on the curve.
        OdDb2dPolylinePtr old = OdDb2dPolyline::createObject();
        old->setElevation(1.0);
        // The polyline is added to model space first and gets its vertices only after that.
        add("2d polyline", old);
        // The control vertex (100,100) is far off the curve, so any snap point at it would show up
        // plainly; the rows expect only the two fit vertices.
        for (const auto& [point, type] : {std::pair{P(0, 0), OdDb::k2dSplineFitVertex},
                                          std::pair{P(100, 100), OdDb::k2dSplineCtlVertex},
                                          std::pair{P(6, 0), OdDb::k2dSplineFitVertex}}) {
            OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
            vertex->setPosition(point);
            vertex->setVertexType(type);
            old->appendVertex(vertex);
        }
        // Releases this reference to the polyline now that its vertices are in place.
        old = nullptr;

        OdDb3dPolylinePtr spatial = OdDb3dPolyline::createObject();
        add("3d polyline", spatial);
        // Segment 1 runs up the z axis to (0,0,5), and segment 2 runs from there to (3,4,5), with
        // middle (1.5,2,5).
        for (const OdGePoint3d& point : {P(0, 0, 0), P(0, 0, 5), P(3, 4, 5)}) {
            OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
            vertex->setPosition(point);
            spatial->appendVertex(vertex);
        }
        spatial = nullptr;

        OdDbPointPtr node = OdDbPoint::createObject();
        node->setPosition(P(3, 4, 5));
        add("point", node);

        OdDbTextPtr left = OdDbText::createObject();
        left->setPosition(P(1, 2));
        left->setTextString(OD_T("left"));
        add("text", left);

        OdDbTextPtr centred = OdDbText::createObject();
        centred->setPosition(P(1, 2));
        centred->setHorizontalMode(OdDb::kTextCenter);
        // With centred alignment, the insertion snap is expected at this alignment point (5,2),
        // not at the position (1,2).
        centred->setAlignmentPoint(P(5, 2));
        centred->setTextString(OD_T("centred"));
        add("text centred", centred);

        OdDbMTextPtr paragraph = OdDbMText::createObject();
        paragraph->setLocation(P(4, 6));
        // Uses a paragraph break ("\P"), so the text has two lines, but the insertion snap is
        // still the location.
        paragraph->setContents(OD_T("two\\Plines"));
        add("mtext", paragraph);

        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
        block->setName(OD_T("Mark"));
        OdDbBlockTablePtr blocks = m_db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
        OdDbBlockReferencePtr insert = OdDbBlockReference::createObject();
        // The block is added to the block table and the reference points at the returned id; the
        // block stays empty.
        insert->setBlockTableRecord(blocks->add(block));
        insert->setPosition(P(7, 8));
        add("insert", insert);

        // Corners 0 1 2 3 outline as 0 1 3 2.
        OdDbSolidPtr solid = OdDbSolid::createObject();
        solid->setPointAt(0, P(0, 0));
        solid->setPointAt(1, P(4, 0));
        solid->setPointAt(2, P(0, 3));
        // Outlined as 0 1 3 2, these corners trace the rectangle (0,0) (4,0) (4,3) (0,3).
        solid->setPointAt(3, P(4, 3));
        add("solid", solid);

        OdDbSolidPtr triangle = OdDbSolid::createObject();
        triangle->setPointAt(0, P(0, 0));
        triangle->setPointAt(1, P(4, 0));
        triangle->setPointAt(2, P(0, 3));
        // Corners 2 and 3 coincide, so the outline has a zero-length edge; the rows expect three
        // corners and three middles, so that repeated corner and that edge give no extra points.
        triangle->setPointAt(3, P(0, 3));
        add("triangle", triangle);

        OdDbFacePtr face = OdDbFace::createObject();
        face->setVertexAt(0, P(0, 0));
        face->setVertexAt(1, P(4, 0));
        face->setVertexAt(2, P(4, 4));
        face->setVertexAt(3, P(0, 4));
        // Edge 1 runs from vertex 1 to vertex 2, (4,0)-(4,4), so its middle (4,2) is not expected.
        face->makeEdgeInvisibleAt(1);
        add("face", face);

        // Degree 1: the segment (0,0)-(10,0). Degree 2: y = 2x - x^2/5 for x in 0..10.
        OdDbSplinePtr straight = OdDbSpline::createObject();
        straight->setNurbsData(1, false, false, false, OdGePoint3dArray{P(0, 0), P(10, 0)},
                               OdGeDoubleArray{0, 0, 1, 1}, OdGeDoubleArray());
        add("spline line", straight);
        OdDbSplinePtr parabola = OdDbSpline::createObject();
        // Clamped knots make this a quadratic Bezier: x = 10t and y = 20t(1 - t), which with t =
        // x/10 is the parabola in the comment above, with its peak at (5,5).
        parabola->setNurbsData(2, false, false, false, OdGePoint3dArray{P(0, 0), P(5, 10), P(10, 0)},
                               OdGeDoubleArray{0, 0, 0, 1, 1, 1}, OdGeDoubleArray());
        add("spline parabola", parabola);
    }

    void cleanupTestCase()
    {
        // The ids and the database are released before odUninitialize, while the runtime that owns
        // them still runs.
        m_entities.clear();
        m_db = nullptr;
        odUninitialize();
    }

    void snapPoints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        // marker picks a segment (1 is the first), and 0 asks for the whole entity.
        QTest::addColumn<qint64>("marker");
        QTest::addColumn<OdGePoint3d>("pick");
        // last is the previous point, the one that perpendicular and tangent snaps are measured
        // from.
        QTest::addColumn<OdGePoint3d>("last");
        QTest::addColumn<bool>("oblique");
        QTest::addColumn<Points>("expected");

        using namespace OdDb;
        const OdGePoint3d o = P(0, 0);
        // The streaming order must match the addColumn order: oblique goes in before expected even
        // though it is the lambda's last parameter, so that it can default to false.
        auto row = [](const char* tag, const char* name, int mode, qint64 marker, const OdGePoint3d& pick,
                      const OdGePoint3d& last, const Points& expected, bool oblique = false) {
            QTest::newRow(tag) << QString(name) << mode << marker << pick << last << oblique << expected;
        };

        // Line (1,1)-(9,7), length 10 along (0.8, 0.6).
        row("line end", "line", kOsModeEnd, 0, o, o, {P(1, 1), P(9, 7)});
        row("line middle", "line", kOsModeMid, 0, o, o, {P(5, 4)});
        // From (1,1) to the pick, (7,0), projects to 7 × 0.8 = 5.6 along the line, giving (1 +
        // 4.48, 1 + 3.36).
        row("line nearest", "line", kOsModeNear, 0, P(8, 1), o, {P(5.48, 4.36)});
        // The projection is -6 × 0.8 - 6 × 0.6 = -8.4, before the start, so nearest clamps to the
        // start (1,1).
        row("line nearest before start", "line", kOsModeNear, 0, P(-5, -5), o, {P(1, 1)});
        // (-1,7) projects to -0.8 + 4.2 = 3.4, giving (1 + 2.72, 1 + 2.04).
        row("line perpendicular", "line", kOsModePerp, 0, o, P(0, 8), {P(3.72, 3.04)});
        // (19,-1) projects to 15.2 - 0.6 = 14.6, beyond the length 10; unlike nearest,
        // perpendicular gives no point there rather than clamping.
        row("line perpendicular off the line", "line", kOsModePerp, 0, o, P(20, 0), {});
        row("line centre", "line", kOsModeCen, 0, o, o, {});
        row("line tangent", "line", kOsModeTan, 0, o, P(0, 8), {});
        // Seen along (1,0,1): the cursor (5,0,3) lies over (2,0,0) of the x axis.
        row("line nearest oblique view", "x axis", kOsModeNear, 0, P(5, 0, 3), o, {P(2, 0)}, true);
        row("spline nearest oblique view", "spline line", kOsModeNear, 0, P(5, 0, 3), o, {P(2, 0)}, true);

        // Arc about (2,3), radius 5, from 0 to 90 degrees.
        row("arc end", "arc", kOsModeEnd, 0, o, o, {P(7, 3), P(2, 8)});
        row("arc middle", "arc", kOsModeMid, 0, o, o, {P(2 + 5 / kRoot2, 3 + 5 / kRoot2)});
        row("arc centre", "arc", kOsModeCen, 0, o, o, {P(2, 3)});
        row("arc quadrants", "arc", kOsModeQuad, 0, o, o, {P(7, 3), P(2, 8)});
        row("arc nearest", "arc", kOsModeNear, 0, P(12, 13), o, {P(2 + 5 / kRoot2, 3 + 5 / kRoot2)});
        // The pick lies in the direction (-2,-8) from the centre, outside the arc's quarter, so
        // nearest falls to the closer end: (7,3) at a distance of √113, against √173 for (2,8).
        row("arc nearest past its end", "arc", kOsModeNear, 0, P(0, -5), o, {P(7, 3)});
        // Only the near foot is expected; the far foot at 225 degrees is off the arc.
        row("arc perpendicular", "arc", kOsModePerp, 0, o, P(12, 13), {P(2 + 5 / kRoot2, 3 + 5 / kRoot2)});
        // The distance 10 and radius 5 give cos a = 0.5, so the tangent points lie 60 degrees
        // either side of 90 degrees; only 30 degrees, (2 + 2.5√3, 5.5), lies on the arc.
        row("arc tangent", "arc", kOsModeTan, 0, o, P(2, 13), {P(2 + 2.5 * kRoot3, 5.5)});

        // Circle about the origin, radius 2.
        row("circle quadrants", "circle", kOsModeQuad, 0, o, o, {P(2, 0), P(0, 2), P(-2, 0), P(0, -2)});
        row("circle centre", "circle", kOsModeCen, 0, o, o, {o});
        row("circle has no end", "circle", kOsModeEnd, 0, o, o, {});
        // The distance 4 and radius 2 put the tangent points 60 degrees either side of the x axis,
        // at (1, ±√3).
        row("circle tangent", "circle", kOsModeTan, 0, o, P(4, 0), {P(1, kRoot3), P(1, -kRoot3)});
        row("circle tangent from inside", "circle", kOsModeTan, 0, o, P(1, 0), {});
        // last lies off the circle's plane; the expected feet are those of its projection (4,0),
        // both the near one and the far one.
        row("circle perpendicular", "circle", kOsModePerp, 0, o, P(4, 0, 7), {P(2, 0), P(-2, 0)});
        // Projected, last falls on the centre, where every radius is perpendicular, so no point is
        // expected.
        row("circle perpendicular from its centre", "circle", kOsModePerp, 0, o, P(0, 0, 7), {});
        row("circle nearest", "circle", kOsModeNear, 0, P(3, 3, 5), o, {P(kRoot2, kRoot2)});
        row("circle below quadrants", "circle below", kOsModeQuad, 0, o, o,
            {P(9, 0, 3), P(10, 1, 3), P(11, 0, 3), P(10, -1, 3)});

        // Ellipse about the origin, radii 4 (x) and 2 (y).
        row("ellipse quadrants", "ellipse", kOsModeQuad, 0, o, o, {P(4, 0), P(0, 2), P(-4, 0), P(0, -2)});
        row("ellipse centre", "ellipse", kOsModeCen, 0, o, o, {o});
        row("ellipse whole has no end", "ellipse", kOsModeEnd, 0, o, o, {});
        row("ellipse nearest", "ellipse", kOsModeNear, 0, P(0, 5), o, {P(0, 2)});
        // (P - L) . P' = cos t (-12 sin t - 10): t = 90, 270 degrees and sin t = -5/6.
        row("ellipse perpendicular", "ellipse", kOsModePerp, 0, o, P(0, 5),
            {P(0, 2), P(0, -2), P(2 * std::sqrt(11.0) / 3, -5.0 / 3), P(-2 * std::sqrt(11.0) / 3, -5.0 / 3)});
        // The polar of (0,4) is y = 1.
        row("ellipse tangent", "ellipse", kOsModeTan, 0, o, P(0, 4), {P(2 * kRoot3, 1), P(-2 * kRoot3, 1)});
        row("ellipse without range is whole", "ellipse without range", kOsModeEnd, 0, o, o, {});
        row("ellipse without range has no middle", "ellipse without range", kOsModeMid, 0, o, o, {});
        row("ellipse quarter end", "ellipse quarter", kOsModeEnd, 0, o, o, {P(4, 0), P(0, 2)});
        row("ellipse quarter quadrants", "ellipse quarter", kOsModeQuad, 0, o, o, {P(4, 0), P(0, 2)});
        // Half way along the quarter's length (not at the middle parameter).
        row("ellipse quarter middle", "ellipse quarter", kOsModeMid, 0, o, o, {quarterMiddle()});

        // Polyline (0,0) (10,0) arc (10,10) (0,10); segments are markers 1, 2, 3.
        row("polyline ends", "polyline", kOsModeEnd, 0, o, o, {P(0, 0), P(10, 0), P(10, 10), P(0, 10)});
        row("polyline ends of segment 2", "polyline", kOsModeEnd, 2, o, o, {P(10, 0), P(10, 10)});
        row("polyline middles", "polyline", kOsModeMid, 0, o, o, {P(5, 0), P(15, 5), P(5, 10)});
        row("polyline middle of segment 1", "polyline", kOsModeMid, 1, o, o, {P(5, 0)});
        row("polyline middle of the arc", "polyline", kOsModeMid, 2, o, o, {P(15, 5)});
        row("polyline centre of the arc", "polyline", kOsModeCen, 2, o, o, {P(10, 5)});
        row("polyline straight segment has no centre", "polyline", kOsModeCen, 1, o, o, {});
        // Quadrant points of the full circle about (10,5) that lie on the right half; (5,5) is
        // left out.
        row("polyline quadrants of the arc", "polyline", kOsModeQuad, 2, o, o, {P(15, 5), P(10, 10), P(10, 0)});
        // The far foot (5,5) lies off the half circle, so only (15,5) is expected.
        row("polyline perpendicular to the arc", "polyline", kOsModePerp, 2, o, P(20, 5), {P(15, 5)});
        row("polyline perpendicular to segment 3", "polyline", kOsModePerp, 3, o, P(5, 20), {P(5, 10)});
        // The distance 10 and radius 5 give 60 degrees either side of +x, at (10 + 2.5, 5 ±
        // 2.5√3), both on the right half.
        row("polyline tangent to the arc", "polyline", kOsModeTan, 2, o, P(20, 5),
            {P(12.5, 5 + 2.5 * kRoot3), P(12.5, 5 - 2.5 * kRoot3)});
        row("polyline nearest on segment 3", "polyline", kOsModeNear, 3, P(3, 12), o, {P(3, 10)});
        row("polyline clockwise arc middle", "polyline clockwise", kOsModeMid, 1, o, o, {P(1, 1)});
        // Marker 0 still yields the centre, since the polyline's only segment is an arc.
        row("polyline clockwise arc centre", "polyline clockwise", kOsModeCen, 0, o, o, {P(1, 0)});
        row("closed polyline closing segment", "square", kOsModeMid, 4, o, o, {P(0, 2, 2)});
        row("closed polyline ends", "square", kOsModeEnd, 0, o, o, {P(0, 0, 2), P(4, 0, 2), P(4, 4, 2), P(0, 4, 2)});
        // The control vertex (100,100) gives no end point.
        row("2d polyline ends", "2d polyline", kOsModeEnd, 0, o, o, {P(0, 0, 1), P(6, 0, 1)});
        row("2d polyline middle", "2d polyline", kOsModeMid, 1, o, o, {P(3, 0, 1)});
        row("3d polyline middle of segment 2", "3d polyline", kOsModeMid, 2, o, o, {P(1.5, 2, 5)});
        // The foot on the z-axis segment from (1,1,2) is (0,0,2).
        row("3d polyline perpendicular", "3d polyline", kOsModePerp, 1, o, P(1, 1, 2), {P(0, 0, 2)});

        row("point node", "point", kOsModeNode, 0, o, o, {P(3, 4, 5)});
        row("point has no end", "point", kOsModeEnd, 0, o, o, {});
        row("text insertion", "text", kOsModeIns, 0, o, o, {P(1, 2)});
        row("centred text insertion", "text centred", kOsModeIns, 0, o, o, {P(5, 2)});
        row("mtext insertion", "mtext", kOsModeIns, 0, o, o, {P(4, 6)});
        row("mtext has no end", "mtext", kOsModeEnd, 0, o, o, {});
        row("insert insertion", "insert", kOsModeIns, 0, o, o, {P(7, 8)});
        row("insert has no end", "insert", kOsModeEnd, 0, o, o, {});

        row("solid corners", "solid", kOsModeEnd, 0, o, o, {P(0, 0), P(4, 0), P(4, 3), P(0, 3)});
        row("solid middles", "solid", kOsModeMid, 0, o, o, {P(2, 0), P(4, 1.5), P(2, 3), P(0, 1.5)});
        // The feet on the vertical edges would be (0,10) and (4,10), off the edges, so only the
        // feet on the two horizontal edges are expected.
        row("solid perpendicular", "solid", kOsModePerp, 0, o, P(2, 10), {P(2, 3), P(2, 0)});
        row("triangle corners", "triangle", kOsModeEnd, 0, o, o, {P(0, 0), P(4, 0), P(0, 3)});
        row("triangle middles", "triangle", kOsModeMid, 0, o, o, {P(2, 0), P(2, 1.5), P(0, 1.5)});
        row("face corners", "face", kOsModeEnd, 0, o, o, {P(0, 0), P(4, 0), P(4, 4), P(0, 4)});
        row("face middles of visible edges", "face", kOsModeMid, 0, o, o, {P(2, 0), P(2, 4), P(0, 2)});

        row("spline ends", "spline line", kOsModeEnd, 0, o, o, {P(0, 0), P(10, 0)});
        row("spline nearest", "spline line", kOsModeNear, 0, P(3, 5), o, {P(3, 0)});
        row("spline perpendicular", "spline parabola", kOsModePerp, 0, o, P(5, 20), {P(5, 5)});
        row("spline tangent", "spline parabola", kOsModeTan, 0, o, P(5, 7.5),
            {P(5 - 2.5 * kRoot2, 2.5), P(5 + 2.5 * kRoot2, 2.5)});
        row("straight spline has no tangent", "spline line", kOsModeTan, 0, o, P(5, 7.5), {});
    }

    void snapPoints()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(qint64, marker);
        QFETCH(OdGePoint3d, pick);
        QFETCH(OdGePoint3d, last);
        QFETCH(bool, oblique);
        QFETCH(Points, expected);

        OdDbEntityPtr e = entity(name);
        // A misspelt entity name in a row fails here rather than on a null pointer.
        QVERIFY(!e.isNull());
        // Points already in the buffer stay: the snap engine gathers into one.
        OdGePoint3dArray buffer;
        // A sentinel point: the snap call must append to the buffer and leave what was already
        // there.
        buffer.append(P(-99, -99, -99));
        const OdResult result = e->getOsnapPoints(static_cast<OdDb::OsnapMode>(mode), marker, pick, last,
                                                  oblique ? obliqueWorldToEye() : OdGeMatrix3d::kIdentity, buffer);
        QCOMPARE(result, eOk);
        QVERIFY(buffer.size() >= 1 && buffer[0] == P(-99, -99, -99));
        // Skips the sentinel, so only what the call added is compared.
        const Points actual(buffer.begin() + 1, buffer.end());
        QVERIFY2(samePoints(actual, expected), qPrintable("got " + text(actual) + ", expected " + text(expected)));
    }

    // Entities without snap points, kinds that do not exist, segments that do not.
    void refusals()
    {
        // One array is shared by every refused call, so the final isEmpty check shows that none of
        // them appended anything.
        OdGePoint3dArray points;
        // Other entities have no snap points.
        OdDbXlinePtr xline = OdDbXline::createObject();
        QCOMPARE(xline->getOsnapPoints(OdDb::kOsModeNear, 0, P(0, 0), P(0, 0), OdGeMatrix3d::kIdentity, points),
                 eNotApplicable);
        OdDbEntityPtr line = entity("line");
        // Each of these mode values is refused with eInvalidInput.
        for (int mode : {0, 11, -1}) {
            QCOMPARE(line->getOsnapPoints(static_cast<OdDb::OsnapMode>(mode), 0, P(0, 0), P(0, 0),
                                          OdGeMatrix3d::kIdentity, points),
                     eInvalidInput);
        }
        OdDbEntityPtr polyline = entity("polyline");
        // The open polyline has three segments, so marker 4 is out of range.
        QCOMPARE(polyline->getOsnapPoints(OdDb::kOsModeEnd, 4, P(0, 0), P(0, 0), OdGeMatrix3d::kIdentity, points),
                 eInvalidIndex);
        QVERIFY(points.isEmpty());
    }

    // Every entity of every block of the sample drawings (DXF) answers every kind,
    // whole and by its first segments, without an error other than the refusals
    // and with finite points only.
    void sampleDrawings()
    {
        const QString folder = QStringLiteral(SKETVON_SAMPLE_DIR);
        QStringList files;
        for (QDirIterator it(folder, {"*.dxf"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files << it.next();
        // Without sample drawings the test is skipped rather than passed with nothing asked.
        if (files.isEmpty())
            QSKIP(qPrintable("no sample drawings at " + folder));
        // Sorting makes the order of files, and thus of any failure, the same on each run.
        files.sort();
        int asked = 0;
        int answered = 0;
        for (const QString& file : files) {
            OdDbDatabasePtr db;
            try {
                db = DrawingTest::services().readFile(OdString(file));
            } catch (const OdError& error) {
                qInfo("%s: %s", qPrintable(file), qPrintable(error.description().toQString()));
                // A file that fails to read is logged and skipped.
                continue; // reading is tested elsewhere
            }
            OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject();
            for (OdDbSymbolTableIteratorPtr b = blocks->newIterator(); !b->done(); b->step()) {
                OdDbBlockTableRecordPtr block = b->getRecordId().safeOpenObject();
                for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
                    OdDbEntityPtr e = it->entity();
                    OdGeExtents3d box;
                    // Entities with no geometric extents are skipped, since the pick is derived
                    // from the box.
                    if (e.isNull() || e->getGeomExtents(box) != eOk)
                        continue;
                    // The pick is the box centre and last is its minimum corner, so every entity
                    // gets points inside or on its own extents.
                    const OdGePoint3d pick = box.minPoint() + (box.maxPoint() - box.minPoint()) / 2.0;
                    // Steps through every integer mode from kOsModeEnd to kOsModeNear inclusive.
                    for (int mode = OdDb::kOsModeEnd; mode <= OdDb::kOsModeNear; ++mode) {
                        for (OdGsMarker marker : {0, 1, 2}) {
                            // A fresh array for each call, so the finite check covers only that
                            // call's points.
                            OdGePoint3dArray points;
                            const OdResult result =
                                e->getOsnapPoints(static_cast<OdDb::OsnapMode>(mode), marker, pick, box.minPoint(),
                                                  OdGeMatrix3d::kIdentity, points);
                            ++asked;
                            QVERIFY2(result == eOk || result == eNotApplicable || result == eInvalidIndex,
                                     qPrintable(QString("%1 %2 mode %3: %4")
                                                    .arg(file, e->isA()->name().toQString())
                                                    .arg(mode)
                                                    .arg(int(result))));
                            // Counts the calls that returned eOk; the final check needs at least
                            // one, so the test cannot pass with every call refused.
                            answered += result == eOk;
                            for (const OdGePoint3d& p : points)
                                QVERIFY2(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z),
                                         qPrintable(file + " " + e->isA()->name().toQString()));
                        }
                    }
                }
            }
        }
        QVERIFY(answered > 0);
        qInfo("%d questions, %d answered", asked, answered);
    }

    // A view transform that cannot be inverted leaves the plan view's direction.
    void singularViewTransform()
    {
        OdGeMatrix3d flat;
        // Zeroing the z-z entry of the identity leaves the matrix without an inverse.
        flat.entry[2][2] = 0.0;
        OdGePoint3dArray points;
        // The pick's z of 4 is dropped along the plan direction, which gives the same (8,1) case
        // as the "line nearest" row.
        QCOMPARE(entity("line")->getOsnapPoints(OdDb::kOsModeNear, 0, P(8, 1, 4), P(0, 0), flat, points), eOk);
        QCOMPARE(points.size(), 1u);
        // A tighter tolerance than samePoints, since the foot here is worked exactly.
        QVERIFY(points[0].distanceTo(P(5.48, 4.36)) < 1e-9);
    }
};

TRV_TEST_MAIN(TestDrawingSnap)
#include "tst_drawingsnap.moc"
