/*
 * Checks the Wm3 distance query between two 3D lines, and the intersection queries for 2D lines
 * and 2D segments, against cases worked out by hand. Each `_data` slot streams rows of inputs and
 * expected answers. The slot of the same name without the suffix fetches one row, runs the query
 * and compares distances, parameters, points or intersection types through the `near` helpers.
 * Several tests run the query a second time with its operands swapped, so an answer that depends
 * on argument order fails.
 */
#include "TestMain.h"

#include "Wm3DistLine3Line3.h"
#include "Wm3Intersection2.h"

#include <QtTest>

#include <cmath>

using namespace Wm3;

// Registering these types with Qt's meta-type system is what lets `QTest::addColumn` and `QFETCH`
// hold them. Without the registration the column declarations below do not compile.
Q_DECLARE_METATYPE(Wm3::Vector3d)
Q_DECLARE_METATYPE(Wm3::Vector2d)
Q_DECLARE_METATYPE(Wm3::IntersectionType)

namespace {

// The tolerance is absolute, not relative. With the default 1e-9, an expected 3.0 accepts
// 3.0000000005 but rejects 3.000000002, which suits the unit-scale numbers these rows use.
bool near(double a, double b, double tol = 1e-9)
{
    return std::fabs(a - b) <= tol;
}

// Vectors are compared by the Euclidean length of their difference, so the tolerance bounds the
// whole error rather than each coordinate on its own.
bool near(const Vector3d& a, const Vector3d& b, double tol = 1e-9)
{
    return (a - b).Length() <= tol;
}

bool near(const Vector2d& a, const Vector2d& b, double tol = 1e-9)
{
    return (a - b).Length() <= tol;
}

} // namespace

// QtTest runs each slot once per row of the `_data` slot whose name is the same plus that suffix.
// Slots without a `_data` partner run once.
class TestGeometryKit : public QObject
{
    Q_OBJECT

private slots:
    void lineDistance_data();
    void lineDistance();
    void parallelLinesGiveAConsistentClosestPair_data();
    void parallelLinesGiveAConsistentClosestPair();
    void zeroDirectionIsAPoint();

    void lineIntersection_data();
    void lineIntersection();
    void segmentIntersection_data();
    void segmentIntersection();
};

// Worked by hand: each pair's common perpendicular is along an axis.
void TestGeometryKit::lineDistance_data()
{
    // The columns must match, in order and exact type, the values each row streams and the types
    // `QFETCH` later asks for. A mismatch fails at run time rather than at compile time.
    QTest::addColumn<Vector3d>("origin0");
    QTest::addColumn<Vector3d>("direction0");
    QTest::addColumn<Vector3d>("origin1");
    QTest::addColumn<Vector3d>("direction1");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("parameter0");
    QTest::addColumn<double>("parameter1");
    QTest::addColumn<bool>("parallel");

    // x axis against the vertical line x = 2 in the plane z = 0: they cross at (2, 0, 0).
    QTest::newRow("crossing") << Vector3d(0, 0, 0) << Vector3d(1, 0, 0) << Vector3d(2, -1, 0) << Vector3d(0, 1, 0)
                              << 0.0 << 2.0 << 1.0 << false;
    // Line 0 at 45 degrees (unit direction) crosses the line x = 3 at (3, 3, 0).
    QTest::newRow("crossing oblique") << Vector3d(0, 0, 0) << Vector3d(1, 1, 0) * (1.0 / std::sqrt(2.0))
                                      << Vector3d(3, 0, 0) << Vector3d(0, 1, 0) << 0.0 << 3.0 * std::sqrt(2.0) << 3.0
                                      << false;
    // x axis against the line through (5, 7, 3) along y: perpendicular along z at x = 5.
    QTest::newRow("skew") << Vector3d(0, 0, 0) << Vector3d(1, 0, 0) << Vector3d(5, 7, 3) << Vector3d(0, 1, 0) << 3.0
                          << 5.0 << -7.0 << false;
    // The same with line 1's direction doubled: its parameter halves.
    QTest::newRow("skew, direction not unit") << Vector3d(0, 0, 0) << Vector3d(1, 0, 0) << Vector3d(5, 7, 3)
                                              << Vector3d(0, 2, 0) << 3.0 << 5.0 << -3.5 << false;
    // Skew at 45 degrees: line 1's points (t, 4 + t, -2) lie sqrt((4 + t)^2 + 4) from the
    // x axis, least at t = -4, the point (-4, 0, -2) above (-4, 0, 0).
    QTest::newRow("skew oblique") << Vector3d(0, 0, 0) << Vector3d(1, 0, 0) << Vector3d(0, 4, -2) << Vector3d(1, 1, 0)
                                  << 2.0 << -4.0 << -4.0 << false;
    QTest::newRow("parallel") << Vector3d(0, 0, 0) << Vector3d(1, 0, 0) << Vector3d(1, 4, 0) << Vector3d(1, 0, 0)
                              << 4.0 << 1.0 << 0.0 << true;
    QTest::newRow("antiparallel") << Vector3d(0, 0, 0) << Vector3d(1, 0, 0) << Vector3d(-2, 0, 3)
                                  << Vector3d(-1, 0, 0) << 3.0 << -2.0 << 0.0 << true;
    QTest::newRow("identical") << Vector3d(1, 2, 3) << Vector3d(0, 0, 1) << Vector3d(1, 2, 3) << Vector3d(0, 0, 1)
                               << 0.0 << 0.0 << 0.0 << true;
    QTest::newRow("same line, other origin and sense")
        << Vector3d(1, 2, 3) << Vector3d(0, 0, 1) << Vector3d(1, 2, -7) << Vector3d(0, 0, -1) << 0.0 << -10.0 << 0.0
        << true;
}

void TestGeometryKit::lineDistance()
{
    QFETCH(Vector3d, origin0);
    QFETCH(Vector3d, direction0);
    QFETCH(Vector3d, origin1);
    QFETCH(Vector3d, direction1);
    QFETCH(double, distance);
    QFETCH(double, parameter0);
    QFETCH(double, parameter1);
    QFETCH(bool, parallel);

    // Parameters count in units of each line's direction vector, which is why the doubled
    // direction in "skew, direction not unit" halves parameter1 from -7 to -3.5.
    const Line3d line0(origin0, direction0), line1(origin1, direction1);
    const DistLine3Line3d query(line0, line1);
    // `QVERIFY2` prints the computed value on failure, so a wrong row shows what the query
    // actually returned.
    QVERIFY2(near(query.Get(), distance), qPrintable(QString::number(query.Get())));
    // Checking the squared distance against `distance * distance` ensures the two accessors agree,
    // not just that one of them is right.
    QVERIFY(near(query.GetSquared(), distance * distance));
    QVERIFY2(near(query.GetLine0Parameter(), parameter0), qPrintable(QString::number(query.GetLine0Parameter())));
    QVERIFY2(near(query.GetLine1Parameter(), parameter1), qPrintable(QString::number(query.GetLine1Parameter())));
    QCOMPARE(query.AreParallel(), parallel);
    // The closest points must be exactly `PointAt` of the reported parameters, so points and
    // parameters cannot drift apart.
    QVERIFY(near(query.GetClosestPoint0(), line0.PointAt(parameter0)));
    QVERIFY(near(query.GetClosestPoint1(), line1.PointAt(parameter1)));

    // The query is symmetric: swapping the lines swaps the answers (the pair
    // chosen for parallel lines may differ, so only the distance there).
    const DistLine3Line3d swapped(line1, line0);
    QVERIFY(near(swapped.Get(), distance));
    // For a non-parallel pair the closest pair is unique, so swapping the lines must just exchange
    // the two parameters.
    if (!parallel) {
        QVERIFY(near(swapped.GetLine0Parameter(), parameter1));
        QVERIFY(near(swapped.GetLine1Parameter(), parameter0));
    }
}

void TestGeometryKit::parallelLinesGiveAConsistentClosestPair_data()
{
    QTest::addColumn<Vector3d>("offset");
    QTest::newRow("3 apart") << Vector3d(0, 3, 0);
    QTest::newRow("3 apart, shifted along") << Vector3d(250, 0, 3);
    // This row puts the origin a million units along the line with a gap of only 1e-3, so rounding
    // in the projection is large compared with the answer.
    QTest::newRow("far out") << Vector3d(1e6, 1e-3, 0);
}

// Whatever pair is chosen, it must be a real closest pair: the connecting
// vector is perpendicular to both lines and as long as the distance.
void TestGeometryKit::parallelLinesGiveAConsistentClosestPair()
{
    QFETCH(Vector3d, offset);
    // (3,4,0) scaled by 0.2 is (0.6,0.8,0), of length 1. The perpendicular (-0.8,0.6,0) is also of
    // length 1 and has a dot product of -0.48 + 0.48 = 0 with it, so the offset's components map
    // directly onto distances.
    const Vector3d direction = Vector3d(3, 4, 0) * 0.2;
    const Vector3d perpendicular(-0.8, 0.6, 0);
    const Vector3d origin1 = Vector3d(1, 1, 1) + direction * offset.X() + perpendicular * offset.Y()
        + Vector3d(0, 0, offset.Z());
    const DistLine3Line3d query(Line3d(Vector3d(1, 1, 1), direction), Line3d(origin1, direction * -2.0));
    QVERIFY(query.AreParallel());
    const Vector3d link = query.GetClosestPoint1() - query.GetClosestPoint0();
    // The looser 1e-6 tolerance allows for the rounding that the "far out" row's 1e6 shift adds to
    // the closest points.
    QVERIFY(near(link.Dot(direction), 0.0, 1e-6));
    QVERIFY(near(link.Length(), query.Get(), 1e-9));
    // For "3 apart, shifted along" the shift of 250 drops out and the distance is `hypot(0, 3)` =
    // 3. For "far out" it is 1e-3.
    QVERIFY(near(query.Get(), std::hypot(offset.Y(), offset.Z()), 1e-6));
}

// A zero direction (a degenerate segment) is the point at the origin.
void TestGeometryKit::zeroDirectionIsAPoint()
{
    const DistLine3Line3d pointAndLine(Line3d(Vector3d(2, 5, 0), Vector3d()), Line3d(Vector3d(), Vector3d(1, 0, 0)));
    QVERIFY(near(pointAndLine.Get(), 5.0));
    QVERIFY(near(pointAndLine.GetLine1Parameter(), 2.0));
    QVERIFY(near(pointAndLine.GetClosestPoint0(), Vector3d(2, 5, 0)));

    // The foot of (1,4,0) on the y axis is y = 4, which is parameter 4 / 2 = 2 with the direction
    // (0,2,0). The distance is 1.
    const DistLine3Line3d lineAndPoint(Line3d(Vector3d(), Vector3d(0, 2, 0)), Line3d(Vector3d(1, 4, 0), Vector3d()));
    QVERIFY(near(lineAndPoint.Get(), 1.0));
    QVERIFY(near(lineAndPoint.GetLine0Parameter(), 2.0));

    // Between two points the distance is the length of (3,4,0), which is 5. The parameters have no
    // meaningful value here, so they only have to be finite.
    const DistLine3Line3d twoPoints(Line3d(Vector3d(), Vector3d()), Line3d(Vector3d(3, 4, 0), Vector3d()));
    QVERIFY(near(twoPoints.Get(), 5.0));
    QVERIFY(std::isfinite(twoPoints.GetLine0Parameter()) && std::isfinite(twoPoints.GetLine1Parameter()));
}

void TestGeometryKit::lineIntersection_data()
{
    QTest::addColumn<Vector2d>("origin0");
    QTest::addColumn<Vector2d>("direction0");
    QTest::addColumn<Vector2d>("origin1");
    QTest::addColumn<Vector2d>("direction1");
    QTest::addColumn<IntersectionType>("type");
    QTest::addColumn<Vector2d>("point");

    QTest::newRow("perpendicular") << Vector2d(0, 3) << Vector2d(1, 0) << Vector2d(5, -2) << Vector2d(0, 2)
                                   << IntersectionType::Point << Vector2d(5, 3);
    // A dimension line through the cursor parallel to a segment from (0,0) to (10,10),
    // against the segment's perpendicular bisector: meets at the cursor's projection.
    const double a = std::atan2(10.0, 10.0);
    QTest::newRow("parallel to a segment against its bisector")
        << Vector2d(2, 8) << Vector2d(std::cos(a), std::sin(a)) << Vector2d(5, 5)
        << Vector2d(std::cos(a + M_PI / 2), std::sin(a + M_PI / 2)) << IntersectionType::Point << Vector2d(2, 8);
    QTest::newRow("oblique") << Vector2d(0, 0) << Vector2d(1, 2) << Vector2d(4, 0) << Vector2d(-1, 2)
                             << IntersectionType::Point << Vector2d(2, 4);
    // The directions (1,1) and (-2,-2) are parallel with opposite senses, and (1,0) is not on y =
    // x, so the lines never meet. The point column is only read for Point rows.
    QTest::newRow("parallel apart") << Vector2d(0, 0) << Vector2d(1, 1) << Vector2d(1, 0) << Vector2d(-2, -2)
                                    << IntersectionType::Empty << Vector2d();
    // (-3,-3) lies on y = x, so both lines are the same line and the expected type is Line.
    QTest::newRow("same line") << Vector2d(0, 0) << Vector2d(1, 1) << Vector2d(-3, -3) << Vector2d(2, 2)
                               << IntersectionType::Line << Vector2d();
    // The zero direction gives Empty even though both origins are (0,0).
    QTest::newRow("zero direction") << Vector2d(0, 0) << Vector2d() << Vector2d(0, 0) << Vector2d(1, 0)
                                    << IntersectionType::Empty << Vector2d();
}

void TestGeometryKit::lineIntersection()
{
    QFETCH(Vector2d, origin0);
    QFETCH(Vector2d, direction0);
    QFETCH(Vector2d, origin1);
    QFETCH(Vector2d, direction1);
    QFETCH(IntersectionType, type);
    QFETCH(Vector2d, point);

    const Line2d line0(origin0, direction0), line1(origin1, direction1);
    const IntrLine2Line2d query(line0, line1);
    QCOMPARE(query.Type(), type);
    // `Find` must be true for both Point and Line and false only for Empty.
    QCOMPARE(query.Find(), type != IntersectionType::Empty);
    if (type == IntersectionType::Point) {
        QVERIFY(near(query.GetPoint(), point));
        // The parameters are checked by evaluating them back into points, which also tests their
        // scaling by each direction's length without listing the parameters in the rows.
        QVERIFY(near(line0.PointAt(query.GetLine0Parameter()), point));
        QVERIFY(near(line1.PointAt(query.GetLine1Parameter()), point));
    }
}

void TestGeometryKit::segmentIntersection_data()
{
    QTest::addColumn<Vector2d>("a0");
    QTest::addColumn<Vector2d>("a1");
    QTest::addColumn<Vector2d>("b0");
    QTest::addColumn<Vector2d>("b1");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<Vector2d>("point0");
    QTest::addColumn<Vector2d>("point1");

    // Rows with no meeting point pass this default vector. It is never compared, because the point
    // checks run only when `quantity` > 0.
    const Vector2d none;
    QTest::newRow("crossing") << Vector2d(0, 0) << Vector2d(4, 4) << Vector2d(0, 4) << Vector2d(4, 0) << 1
                              << Vector2d(2, 2) << Vector2d(2, 2);
    // The lines meet at (2,2), but segment 1 only spans x from 0 to 1 along x + y = 4.
    QTest::newRow("lines cross beyond segment 1") << Vector2d(0, 0) << Vector2d(4, 4) << Vector2d(0, 4)
                                                  << Vector2d(1, 3) << 0 << none << none;
    // Here segment 0 stops at (1,1), before the same crossing at (2,2).
    QTest::newRow("lines cross beyond segment 0") << Vector2d(0, 0) << Vector2d(1, 1) << Vector2d(0, 4)
                                                  << Vector2d(4, 0) << 0 << none << none;
    QTest::newRow("touching at an end") << Vector2d(0, 0) << Vector2d(4, 0) << Vector2d(4, 0) << Vector2d(4, 3) << 1
                                        << Vector2d(4, 0) << Vector2d(4, 0);
    QTest::newRow("end on the other's inside") << Vector2d(0, 0) << Vector2d(4, 0) << Vector2d(2, 0)
                                               << Vector2d(2, 5) << 1 << Vector2d(2, 0) << Vector2d(2, 0);
    // An end 1e-6 above the other segment must count as a miss, so whatever tolerance the query
    // uses has to be below 1e-6.
    QTest::newRow("end just short of the other") << Vector2d(0, 0) << Vector2d(4, 0) << Vector2d(2, 1e-6)
                                                 << Vector2d(2, 5) << 0 << none << none;
    QTest::newRow("parallel apart") << Vector2d(0, 0) << Vector2d(4, 0) << Vector2d(0, 1) << Vector2d(4, 1) << 0
                                    << none << none;
    QTest::newRow("collinear disjoint") << Vector2d(0, 0) << Vector2d(4, 0) << Vector2d(5, 0) << Vector2d(9, 0) << 0
                                        << none << none;
    // For an overlap the two points come in increasing order along segment 0, (3,0) then (4,0),
    // even though segment 1 runs from 6 down to 3.
    QTest::newRow("collinear overlapping, reversed") << Vector2d(0, 0) << Vector2d(4, 0) << Vector2d(6, 0)
                                                     << Vector2d(3, 0) << 2 << Vector2d(3, 0) << Vector2d(4, 0);
    QTest::newRow("collinear, one inside the other") << Vector2d(0, 0) << Vector2d(4, 4) << Vector2d(1, 1)
                                                     << Vector2d(2, 2) << 2 << Vector2d(1, 1) << Vector2d(2, 2);
    // Collinear segments that only share an end give one point, not a zero-length overlap.
    QTest::newRow("collinear, end to end") << Vector2d(0, 0) << Vector2d(4, 0) << Vector2d(4, 0) << Vector2d(7, 0)
                                           << 1 << Vector2d(4, 0) << Vector2d(4, 0);
    // Segment 1 is the single point (2,1), halfway along (0,0)-(4,2), so it counts as one meeting
    // point.
    QTest::newRow("point on segment") << Vector2d(0, 0) << Vector2d(4, 2) << Vector2d(2, 1) << Vector2d(2, 1) << 1
                                      << Vector2d(2, 1) << Vector2d(2, 1);
    // The point (2,2) is not on the line y = x/2, so there is no meeting point.
    QTest::newRow("point off segment") << Vector2d(0, 0) << Vector2d(4, 2) << Vector2d(2, 2) << Vector2d(2, 2) << 0
                                       << none << none;
    QTest::newRow("degenerate segment 0 on segment 1") << Vector2d(1, 0) << Vector2d(1, 0) << Vector2d(0, 0)
                                                       << Vector2d(3, 0) << 1 << Vector2d(1, 0) << Vector2d(1, 0);
}

void TestGeometryKit::segmentIntersection()
{
    QFETCH(Vector2d, a0);
    QFETCH(Vector2d, a1);
    QFETCH(Vector2d, b0);
    QFETCH(Vector2d, b1);
    QFETCH(int, quantity);
    QFETCH(Vector2d, point0);
    QFETCH(Vector2d, point1);

    const IntrSegment2Segment2d query(Segment2d(a0, a1), Segment2d(b0, b1));
    QCOMPARE(query.GetQuantity(), quantity);
    QCOMPARE(query.Find(), quantity > 0);
    // The expected type follows from the count: 0 gives Empty, 1 gives Point and 2 gives Segment.
    QCOMPARE(query.Type(), quantity == 0 ? IntersectionType::Empty
                                         : (quantity == 1 ? IntersectionType::Point : IntersectionType::Segment));
    if (quantity > 0) {
        QVERIFY(near(query.GetPoint(0), point0));
        // Single-point rows repeat their point in `point1`, so `GetPoint(1)` must equal
        // `GetPoint(0)` when the quantity is 1.
        QVERIFY(near(query.GetPoint(1), point1));
        // Only segment 0's first parameter is checked, by evaluating it back to `point0`.
        QVERIFY(near(Segment2d(a0, a1).PointAt(query.GetSegment0Parameter(0)), point0));
    }
    // Swapping the segments never changes whether they meet.
    QCOMPARE(IntrSegment2Segment2d(Segment2d(b0, b1), Segment2d(a0, a1)).GetQuantity(), quantity);
}

// A `Q_OBJECT` class defined in a .cpp file needs moc's output included after it, which is why the
// `.moc` include follows this line.
TRV_TEST_MAIN(TestGeometryKit)
#include "tst_geometrykit.moc"
