/*
 * Qt Test suite for the geometry library. It checks matrix inversion and transforms, coordinate
 * frames, the arbitrary-axis rule, planes and lines, tolerance comparisons, extents, circular and
 * elliptical arcs, NURBS curves, spheres and 2D segment intersection. The helpers in the anonymous
 * namespace build reference values without using the library's own evaluation: a Cox-de Boor
 * basis, a de Boor evaluator and generators of long clamped curves. Each data-driven slot has a
 * `_data` partner; QtTest runs the data function first, then runs the test once per row, and
 * QFETCH reads the columns by name. One test widens the global tolerance OdGeContext::gTol and
 * restores it before its remaining checks.
 */
#include "TestMain.h"

#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeExtents3d.h"
#include "OdGeLineSeg2d.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGePlane.h"
#include "OdGeSphere.h"

#include <QtTest>

#include <cmath>
#include <vector>

// These declarations let the geometry types be stored in QTest data columns and fetched back with
// QFETCH.
Q_DECLARE_METATYPE(OdGePoint3d)
Q_DECLARE_METATYPE(OdGeVector3d)
Q_DECLARE_METATYPE(OdGeMatrix3d)
Q_DECLARE_METATYPE(OdGePoint2d)
Q_DECLARE_METATYPE(OdGePoint3dArray)
Q_DECLARE_METATYPE(OdGeDoubleArray)

namespace {

// Passed explicitly to most isEqualTo calls, so those comparisons use 1e-9 instead of the global
// OdGeContext::gTol.
const OdGeTol kTight(1e-9);

// Prints 17 significant digits so a QVERIFY2 failure shows the exact double values; the result is
// returned as UTF-8 bytes because QVERIFY2 takes a C string message.
QByteArray describe(const OdGePoint3d& p)
{
    return QStringLiteral("(%1, %2, %3)").arg(p.x, 0, 'g', 17).arg(p.y, 0, 'g', 17).arg(p.z, 0, 'g', 17).toUtf8();
}

// A shear and a non-uniform scale on top of a rotation and a translation: no
// special structure for the inverse to lean on.
OdGeMatrix3d generalAffine()
{
    OdGeMatrix3d m = OdGeMatrix3d::rotation(0.7, OdGeVector3d(1, 2, 3), OdGePoint3d(4, -5, 6));
    OdGeMatrix3d shear;
    shear.entry[0][1] = 0.5;
    shear.entry[2][0] = -1.25;
    shear.entry[1][1] = 3.0;
    // The shear becomes the right factor, so it acts on points before the rotation, following the
    // right-to-left order checked in transformationsMovePointsAsNamed.
    m.postMultBy(shear);
    // Overwrites the whole translation column, including the part that came from rotating about
    // (4, -5, 6).
    m.setTranslation(OdGeVector3d(10, 20, -30));
    return m;
}

// B-spline basis by the Cox-de Boor recursion, independent of the curve's own
// evaluation; the end of the range belongs to the last non-empty span.
double basis(const OdGeDoubleArray& k, int i, int p, double t, int n)
{
    // Degree-0 spans are half-open [k_i, k_{i+1}), but at t == k[n] they switch to (k_i, k_{i+1}].
    // Otherwise no span holds the end. Example: knots {0,0,1,3,3}, n=3, t=3: span i=2 gives
    // 1<3<=3, so it is 1. Under the half-open rule every span would give 0, and the curve end
    // would evaluate to the origin.
    if (p == 0) {
        if (t == k[static_cast<unsigned>(n)])
            return k[i] < t && t <= k[i + 1] ? 1.0 : 0.0;
        return k[i] <= t && t < k[i + 1] ? 1.0 : 0.0;
    }
    double value = 0.0;
    // A repeated knot makes this denominator zero; the term is dropped, which takes 0/0 as 0, as
    // the recursion requires.
    if (k[i + p] > k[i])
        value += (t - k[i]) / (k[i + p] - k[i]) * basis(k, i, p - 1, t, n);
    if (k[i + p + 1] > k[i + 1])
        value += (k[i + p + 1] - t) / (k[i + p + 1] - k[i + 1]) * basis(k, i + 1, p - 1, t, n);
    return value;
}

// Builds a library array from a brace list so data rows can be written inline.
OdGeDoubleArray doubles(std::initializer_list<double> values)
{
    OdGeDoubleArray a;
    for (double v : values)
        a.append(v);
    return a;
}

// Same as doubles, for control points.
OdGePoint3dArray points(std::initializer_list<OdGePoint3d> values)
{
    OdGePoint3dArray a;
    for (const OdGePoint3d& v : values)
        a.append(v);
    return a;
}

// De Boor's algorithm as written in the textbooks, independent of the curve's
// own evaluation: the span by a walk over the knots, the points weighted when
// rational. The end of the range belongs to the last non-empty span.
OdGePoint3d deBoor(int p, const OdGeDoubleArray& k, const OdGePoint3dArray& c, const OdGeDoubleArray& w, double t)
{
    // n is the control-point count; the knot vector is expected to hold n + p + 1 entries.
    const int n = static_cast<int>(c.size());
    // s ends as the last index in [p, n) whose span is non-empty and starts at or before t. A t
    // below k[p] keeps s = p, and t == k[n] lands in the last non-empty span. Example: knots
    // {0,0,0,1,1,1}, p=2, n=3: only i=2 has k2 < k3, so s=2.
    int s = p;
    for (int i = p; i < n; ++i) {
        if (k[i] < k[i + 1] && k[i] <= t)
            s = i;
    }
    // Homogeneous coordinates: x, y and z hold the weighted point and h holds the weight. When
    // weights is empty every h is 1 and the division at the end changes nothing.
    std::vector<double> x(p + 1), y(p + 1), z(p + 1), h(p + 1);
    for (int j = 0; j <= p; ++j) {
        // Only control points s-p through s affect span s; i stays within [0, n) because p <= s <
        // n.
        const unsigned i = static_cast<unsigned>(j + s - p);
        const double weight = w.isEmpty() ? 1.0 : w[i];
        x[j] = c[i].x * weight;
        y[j] = c[i].y * weight;
        z[j] = c[i].z * weight;
        h[j] = weight;
    }
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            // With i = j+s-p, i <= s and j+1+s-r >= s+1 for j >= r. So the denominator spans the
            // non-empty span s and is never zero, even with repeated knots.
            const double a = (t - k[j + s - p]) / (k[j + 1 + s - r] - k[j + s - p]);
            x[j] = (1 - a) * x[j - 1] + a * x[j];
            y[j] = (1 - a) * y[j - 1] + a * y[j];
            z[j] = (1 - a) * z[j - 1] + a * z[j];
            h[j] = (1 - a) * h[j - 1] + a * h[j];
        }
    }
    // Projective division turns the blended homogeneous point back into a 3D point.
    return OdGePoint3d(x[p] / h[p], y[p] / h[p], z[p] / h[p]);
}

// A clamped curve of the given degree through count wavy points, knots of the
// given multiplicity inside, weights when asked.
struct LongCurve
{
    // Clamped knot vector of count + degree + 1 entries.
    OdGeDoubleArray knots;
    // count points with x = i, y = 5 sin(0.7 i) and z cycling through 0, 0.25, 0.5, 0.75, 1.
    OdGePoint3dArray points;
    // Empty for a polynomial curve; otherwise one weight per point, cycling 0.5, 1, 1.5, 2, so
    // none is zero.
    OdGeDoubleArray weights;
};

// Starts with degree+1 zeros and appends inner knots until the vector holds count entries, giving
// count-degree-1 inner knots. It then appends degree+1 copies of the last inner knot plus one, so
// the last span is non-empty.
LongCurve longCurve(int degree, int count, int multiplicity, bool rational)
{
    LongCurve curve;
    for (int i = 0; i < count; ++i) {
        curve.points.append(OdGePoint3d(i, 5.0 * std::sin(i * 0.7), (i % 5) * 0.25));
        if (rational)
            curve.weights.append(0.5 + (i % 4) * 0.5);
    }
    for (int i = 0; i <= degree; ++i)
        curve.knots.append(0.0);
    double knot = 0.0;
    while (static_cast<int>(curve.knots.size()) < count) {
        // Gaps of 0.5, 0.75 or 1.0 depend on the current size, which makes the spacing
        // non-uniform. Example: degree 3 has size 4, 4 % 3 = 1, so the first inner knot is 0.75.
        knot += 0.5 + (curve.knots.size() % 3) * 0.25;
        // Each knot is repeated up to multiplicity times, but the loop stops once count is
        // reached, so the last inner knot may repeat fewer times.
        for (int m = 0; m < multiplicity && static_cast<int>(curve.knots.size()) < count; ++m)
            curve.knots.append(knot);
    }
    for (int i = 0; i <= degree; ++i)
        curve.knots.append(knot + 1.0);
    return curve;
}

} // namespace

// QtTest runs each private slot as a test function, and a slot named X_data supplies the rows for
// X.
class TestGeometry : public QObject
{
    Q_OBJECT

private slots:
    void inverse_data();
    void inverse();
    void singularMatrix();
    void transformationsMovePointsAsNamed();
    void coordinateSystem();
    void alignCoordSysMapsOneFrameOntoTheOther();

    void arbitraryAxis_data();
    void arbitraryAxis();

    void planeLineIntersection_data();
    void planeLineIntersection();
    void planeThroughThreePoints();

    void zeroVectorNormalisesToItself();
    void comparisonsUseTheGlobalTolerance();
    void extentsOfATransformedBox();

    void circularArc();
    void ellipseParametersAndAngles();
    void nurbsMatchesTheBasisSum_data();
    void nurbsMatchesTheBasisSum();
    void rationalNurbsDrawsACircle();
    void nurbsMatchesDeBoor_data();
    void nurbsMatchesDeBoor();
    void nurbsRefusesBadDefinitions_data();
    void nurbsRefusesBadDefinitions();
    void sphere();
    void segmentIntersection2d_data();
    void segmentIntersection2d();
};

void TestGeometry::inverse_data()
{
    QTest::addColumn<OdGeMatrix3d>("matrix");
    QTest::newRow("identity") << OdGeMatrix3d();
    QTest::newRow("translation") << OdGeMatrix3d::translation(OdGeVector3d(3, -4, 5));
    QTest::newRow("rotation about a point") << OdGeMatrix3d::rotation(1.2, OdGeVector3d(0, 0, 1), OdGePoint3d(7, 8, 0));
    QTest::newRow("scaling about a point") << OdGeMatrix3d::scaling(0.25, OdGePoint3d(1, 1, 1));
    QTest::newRow("general affine") << generalAffine();
    // Row pivoting: a zero on the diagonal must not stop the elimination.
    OdGeMatrix3d permutation;
    // Swapping the first two axes puts a zero at entry[0][0]. Elimination without row exchange
    // would divide by it.
    permutation.entry[0][0] = 0;
    permutation.entry[0][1] = 1;
    permutation.entry[1][0] = 1;
    permutation.entry[1][1] = 0;
    QTest::newRow("zero pivot") << permutation;
}

void TestGeometry::inverse()
{
    QFETCH(OdGeMatrix3d, matrix);
    const OdGeMatrix3d inv = matrix.inverse();
    // Both products are checked, so a left-only or right-only inverse would fail.
    QVERIFY(inv.isSingular() == false);
    QVERIFY((matrix * inv).isEqualTo(OdGeMatrix3d::kIdentity, kTight));
    QVERIFY((inv * matrix).isEqualTo(OdGeMatrix3d::kIdentity, kTight));
    const OdGePoint3d p(1.5, -2.5, 3.5);
    QVERIFY((inv * (matrix * p)).isEqualTo(p, kTight));
    // The determinant of the inverse must be the reciprocal of the original's.
    QVERIFY(std::fabs(matrix.det() * inv.det() - 1.0) < 1e-9);

    // invert() works on a copy and must reach the same matrix as inverse().
    OdGeMatrix3d inPlace(matrix);
    QVERIFY(inPlace.invert().isEqualTo(inv, kTight));
}

void TestGeometry::singularMatrix()
{
    // scaling(0.0) zeroes the linear part, so the product has determinant zero whatever
    // worldToPlane contributes.
    const OdGeMatrix3d flatten = OdGeMatrix3d::worldToPlane(OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(0.0);
    QVERIFY(flatten.isSingular());
    // Seeded with a known translation so the check below can see that the failing inverse(result,
    // tol) overload leaves its output untouched and only returns false.
    OdGeMatrix3d untouched = OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3));
    QVERIFY(!flatten.inverse(untouched, 1e-10));
    QVERIFY(untouched.isEqualTo(OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3))));
    // The no-argument inverse reports a singular matrix by throwing OdError with eInvalidInput;
    // QFAIL is reached only if nothing is thrown.
    try {
        flatten.inverse();
        QFAIL("inverting a singular matrix must fail");
    } catch (const OdError& e) {
        QCOMPARE(e.code(), eInvalidInput);
    }
}

void TestGeometry::transformationsMovePointsAsNamed()
{
    // A quarter turn about z through (1, 0, 0) takes (2, 0, 0) to (1, 1, 0).
    QVERIFY((OdGeMatrix3d::rotation(kOdGeHalfPi, OdGeVector3d::kZAxis, OdGePoint3d(1, 0, 0)) * OdGePoint3d(2, 0, 0))
                .isEqualTo(OdGePoint3d(1, 1, 0), kTight));
    // Scaling by 3 about (1, 1, 1) takes (2, 1, 1) to (4, 1, 1).
    QVERIFY((OdGeMatrix3d::scaling(3.0, OdGePoint3d(1, 1, 1)) * OdGePoint3d(2, 1, 1))
                .isEqualTo(OdGePoint3d(4, 1, 1), kTight));
    // Vectors ignore the translation.
    QVERIFY((OdGeMatrix3d::translation(OdGeVector3d(5, 5, 5)) * OdGeVector3d(1, 0, 0))
                .isEqualTo(OdGeVector3d(1, 0, 0), kTight));
    // The product applies its right factor first.
    const OdGeMatrix3d moveThenTurn = OdGeMatrix3d::rotation(kOdGeHalfPi, OdGeVector3d::kZAxis)
        * OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0));
    // Translation first takes the origin to (1, 0, 0), and the quarter turn then gives (0, 1, 0).
    // Applying the left factor first would give (1, 0, 0) instead.
    QVERIFY((moveThenTurn * OdGePoint3d::kOrigin).isEqualTo(OdGePoint3d(0, 1, 0), kTight));
    // Only the translation column changes.
    OdGeMatrix3d keepsRotation = OdGeMatrix3d::rotation(0.3, OdGeVector3d::kXAxis);
    keepsRotation.setTranslation(OdGeVector3d(9, 8, 7));
    // The y axis column of the rotation is compared before and after setTranslation.
    QVERIFY(keepsRotation.getCsYAxis().isEqualTo(OdGeMatrix3d::rotation(0.3, OdGeVector3d::kXAxis).getCsYAxis()));
    QVERIFY(keepsRotation.translation().isEqualTo(OdGeVector3d(9, 8, 7)));
}

void TestGeometry::coordinateSystem()
{
    const OdGePoint3d origin(10, 20, 30);
    // The frame axes are world y, z and x, a cyclic permutation, so mistakes in the order of the
    // columns would show.
    const OdGeVector3d x(0, 1, 0), y(0, 0, 1), z(1, 0, 0);
    OdGeMatrix3d cs;
    cs.setCoordSystem(origin, x, y, z);
    // Local (1, 2, 3) is origin + 1 x + 2 y + 3 z.
    QVERIFY((cs * OdGePoint3d(1, 2, 3)).isEqualTo(OdGePoint3d(13, 21, 32), kTight));
    // The inverse maps world coordinates back to local ones.
    QVERIFY((cs.inverse() * OdGePoint3d(13, 21, 32)).isEqualTo(OdGePoint3d(1, 2, 3), kTight));

    OdGePoint3d o;
    OdGeVector3d gx, gy, gz;
    // getCoordSystem must return the same origin and axes that setCoordSystem stored.
    cs.getCoordSystem(o, gx, gy, gz);
    QVERIFY(o.isEqualTo(origin) && gx.isEqualTo(x) && gy.isEqualTo(y) && gz.isEqualTo(z));
}

void TestGeometry::alignCoordSysMapsOneFrameOntoTheOther()
{
    const OdGePoint3d fromOrigin(1, 1, 0), toOrigin(-5, 2, 7);
    const OdGeVector3d fx(1, 0, 0), fy(0, 1, 0), fz(0, 0, 1);
    // The target axes are 2z, 2y and -2x: a rotation with a scale of 2, still right-handed since
    // tx x ty = (-4, 0, 0) = 2 tz.
    const OdGeVector3d tx(0, 0, 2), ty(0, 2, 0), tz(-2, 0, 0);
    const OdGeMatrix3d m = OdGeMatrix3d::alignCoordSys(fromOrigin, fx, fy, fz, toOrigin, tx, ty, tz);
    QVERIFY((m * fromOrigin).isEqualTo(toOrigin, kTight));
    QVERIFY((m * (fromOrigin + fx)).isEqualTo(toOrigin + tx, kTight));
    // Linearity: 3 fy away from the source origin lands 3 ty away from the target origin.
    QVERIFY((m * (fromOrigin + fy * 3.0)).isEqualTo(toOrigin + ty * 3.0, kTight));
    // fz is a vector, so only the linear part applies and the origins play no part.
    QVERIFY((m * fz).isEqualTo(tz, kTight));
}

void TestGeometry::arbitraryAxis_data()
{
    QTest::addColumn<OdGeVector3d>("normal");
    QTest::addColumn<OdGeVector3d>("xAxis");

    // Threshold of the arbitrary-axis rule: a normal counts as near z when both |x| and |y| of the
    // unit normal are below r.
    const double r = 1.0 / 64.0;
    QTest::newRow("world z") << OdGeVector3d(0, 0, 1) << OdGeVector3d(1, 0, 0);
    // Near z: world y cross (0, 0, -1) = (nz, 0, -nx) = (-1, 0, 0).
    QTest::newRow("minus z") << OdGeVector3d(0, 0, -1) << OdGeVector3d(-1, 0, 0);
    // Not near z: world z cross (1, 0, 0) = (-ny, nx, 0) = (0, 1, 0).
    QTest::newRow("world x") << OdGeVector3d(1, 0, 0) << OdGeVector3d(0, 1, 0);
    QTest::newRow("world y") << OdGeVector3d(0, 1, 0) << OdGeVector3d(-1, 0, 0);
    // Not normalised: the rule looks at the unit normal.
    QTest::newRow("world y, long") << OdGeVector3d(0, 7, 0) << OdGeVector3d(-1, 0, 0);
    // Near z (both x and y below 1/64): world y cross normal = (nz, 0, -nx), normalised.
    const OdGeVector3d nearZ = OdGeVector3d(0.01, 0.0, 1.0).normal();
    QTest::newRow("near z") << nearZ << OdGeVector3d(nearZ.z, 0, -nearZ.x).normal();
    // Exactly 1/64 in x is no longer near z: world z cross normal = (-ny, nx, 0), normalised.
    const OdGeVector3d atLimit(r, 0.0, std::sqrt(1.0 - r * r));
    // (-ny, nx, 0) = (0, r, 0), which normalises to (0, 1, 0).
    QTest::newRow("x at the limit") << atLimit << OdGeVector3d(0, 1, 0);
    const OdGeVector3d oblique = OdGeVector3d(1, 2, 2).normal();
    QTest::newRow("oblique") << oblique << OdGeVector3d(-oblique.y, oblique.x, 0).normal();
}

void TestGeometry::arbitraryAxis()
{
    QFETCH(OdGeVector3d, normal);
    QFETCH(OdGeVector3d, xAxis);

    QVERIFY(odgeArbitraryXAxis(normal).isEqualTo(xAxis, kTight));

    // The entity system: right-handed and orthonormal with the normal as z,
    // and world-to-plane undoes plane-to-world.
    const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal);
    const OdGeVector3d n = normal.normal();
    QVERIFY(toWorld.getCsXAxis().isEqualTo(xAxis, kTight));
    QVERIFY(toWorld.getCsZAxis().isEqualTo(n, kTight));
    QVERIFY(toWorld.getCsYAxis().isEqualTo(n.crossProduct(xAxis), kTight));
    // A determinant of 1 shows the frame is a rotation, with no reflection or scale.
    QVERIFY(std::fabs(toWorld.det() - 1.0) < 1e-12);
    QVERIFY((OdGeMatrix3d::worldToPlane(normal) * toWorld).isEqualTo(OdGeMatrix3d::kIdentity, kTight));

    // OdGePlane built from a normal uses the same axes.
    OdGePoint3d origin;
    OdGeVector3d u, v;
    // Only the u axis is checked; origin and v are filled but not compared.
    OdGePlane(OdGePoint3d(1, 2, 3), normal).get(origin, u, v);
    QVERIFY(u.isEqualTo(xAxis, kTight));
}

void TestGeometry::planeLineIntersection_data()
{
    QTest::addColumn<OdGePoint3d>("planeOrigin");
    QTest::addColumn<OdGeVector3d>("planeNormal");
    QTest::addColumn<OdGePoint3d>("linePoint");
    QTest::addColumn<OdGeVector3d>("lineDirection");
    QTest::addColumn<bool>("meets");
    QTest::addColumn<OdGePoint3d>("point");

    QTest::newRow("vertical line through z = 5") << OdGePoint3d(0, 0, 5) << OdGeVector3d(0, 0, 1)
                                                 << OdGePoint3d(2, 3, -1) << OdGeVector3d(0, 0, 4) << true
                                                 << OdGePoint3d(2, 3, 5);
    // The plane x + y + z = 3 and the line (t, t, 0): 2t = 3.
    QTest::newRow("oblique") << OdGePoint3d(1, 1, 1) << OdGeVector3d(1, 1, 1) << OdGePoint3d(0, 0, 0)
                             << OdGeVector3d(-2, -2, 0) << true << OdGePoint3d(1.5, 1.5, 0);
    // The line's start already satisfies y = 0, so the intersection is that start point.
    QTest::newRow("line starting on the plane") << OdGePoint3d(0, 0, 0) << OdGeVector3d(0, 1, 0)
                                                << OdGePoint3d(4, 0, 4) << OdGeVector3d(1, 1, 1) << true
                                                << OdGePoint3d(4, 0, 4);
    QTest::newRow("parallel above") << OdGePoint3d(0, 0, 0) << OdGeVector3d(0, 0, 1) << OdGePoint3d(0, 0, 1)
                                    << OdGeVector3d(1, 1, 0) << false << OdGePoint3d();
    // A line lying in the plane has no single intersection point and is reported as not meeting.
    QTest::newRow("inside the plane") << OdGePoint3d(0, 0, 0) << OdGeVector3d(0, 0, 1) << OdGePoint3d(5, 5, 0)
                                      << OdGeVector3d(1, 0, 0) << false << OdGePoint3d();
    // A zero direction defines no line, so there is no intersection.
    QTest::newRow("no direction") << OdGePoint3d(0, 0, 0) << OdGeVector3d(0, 0, 1) << OdGePoint3d(0, 0, 1)
                                  << OdGeVector3d() << false << OdGePoint3d();
}

void TestGeometry::planeLineIntersection()
{
    QFETCH(OdGePoint3d, planeOrigin);
    QFETCH(OdGeVector3d, planeNormal);
    QFETCH(OdGePoint3d, linePoint);
    QFETCH(OdGeVector3d, lineDirection);
    QFETCH(bool, meets);
    QFETCH(OdGePoint3d, point);

    const OdGePlane plane(planeOrigin, planeNormal);
    const OdGeLine3d line(linePoint, lineDirection);
    // Sentinel value: for the rows that do not meet, result must keep it, showing intersectWith
    // does not write on failure.
    const OdGePoint3d before(-99, -99, -99);
    OdGePoint3d result = before;
    QCOMPARE(plane.intersectWith(line, result), meets);
    if (meets) {
        QVERIFY2(result.isEqualTo(point, kTight), describe(result).constData());
        // The point must lie on both the plane and the line, not just match the expected
        // coordinates.
        QVERIFY(plane.isOn(result, kTight) && line.isOn(result, kTight));
    } else {
        QVERIFY(result.isEqualTo(before));
    }
}

void TestGeometry::planeThroughThreePoints()
{
    // u point, origin, v point: the plane y = 2 with normal (1,0,0) x (0,0,1) = (0,-1,0).
    const OdGePlane plane(OdGePoint3d(1, 2, 0), OdGePoint3d(0, 2, 0), OdGePoint3d(0, 2, 1));
    QVERIFY(plane.normal().isEqualTo(OdGeVector3d(0, -1, 0)));
    // The closest point drops the component along the normal, so y becomes 2.
    QVERIFY(plane.closestPointTo(OdGePoint3d(5, 9, 6)).isEqualTo(OdGePoint3d(5, 2, 6)));
    // Normal (0, -1, 0) and y = 9 on a plane at y = 2 give (9 - 2) * -1 = -7; the point is on the
    // side opposite the normal.
    QCOMPARE(plane.signedDistanceTo(OdGePoint3d(5, 9, 6)), -7.0);
    // u runs along (1, 0, 0) and v along (0, 0, 1) from origin (0, 2, 0), so (5, 9, 6) has
    // parameters (5, 6).
    const OdGePoint2d uv = plane.paramOf(OdGePoint3d(5, 9, 6));
    QVERIFY(uv.isEqualTo(OdGePoint2d(5, 6)));
    QVERIFY(plane.evalPoint(uv).isEqualTo(OdGePoint3d(5, 2, 6)));
    // Plane-to-world and back through the plane's own axes.
    const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(plane);
    // planeToWorld maps local (u, v, 0) onto the plane point with those parameters.
    QVERIFY((toWorld * OdGePoint3d(5, 6, 0)).isEqualTo(OdGePoint3d(5, 2, 6), kTight));
    QVERIFY((OdGeMatrix3d::worldToPlane(plane) * OdGePoint3d(5, 2, 6)).isEqualTo(OdGePoint3d(5, 6, 0), kTight));
}

// A frame built from a vanishing cross product must stay finite.
void TestGeometry::zeroVectorNormalisesToItself()
{
    // Crossing two parallel vectors gives the zero vector.
    OdGeVector3d zero = OdGeVector3d::kXAxis.crossProduct(OdGeVector3d(2, 0, 0));
    QVERIFY(zero.isZeroLength());
    // normalize() leaves a zero-length vector unchanged instead of dividing by zero; kIdentity is
    // the additive identity, the zero vector.
    zero.normalize();
    QVERIFY(zero.isEqualTo(OdGeVector3d::kIdentity, OdGeContext::gZeroTol));
    const OdGeVector3d tiny(1e-12, 0, 0);
    // A vector shorter than the zero tolerance is also returned as it is.
    QVERIFY(tiny.normal().isEqualTo(tiny, OdGeContext::gZeroTol));
    QVERIFY(OdGeVector3d(0, 3, 4).normal().isEqualTo(OdGeVector3d(0, 0.6, 0.8), kTight));
    // The zero vector is not reported as parallel to the x axis.
    QVERIFY(!OdGeVector3d::kIdentity.isParallelTo(OdGeVector3d::kXAxis));
}

void TestGeometry::comparisonsUseTheGlobalTolerance()
{
    // Saved so the tests after this one see the default tolerance again.
    const OdGeTol saved = OdGeContext::gTol;
    const OdGePoint3d a(1, 1, 1), b(1, 1, 1.0 + 1e-6);
    // Points 1e-6 apart differ under the default global tolerance.
    QVERIFY(!a.isEqualTo(b));
    // operator!= follows the same global tolerance as isEqualTo.
    QVERIFY(a != b);
    // Widening the equal-point tolerance to 1e-5 makes the same two points equal.
    OdGeContext::gTol.setEqualPoint(1e-5);
    QVERIFY(a.isEqualTo(b));
    QVERIFY(a == b);
    OdGeContext::gTol = saved;
    // The 1e-12 y component is within tolerance, and opposite directions still count as parallel.
    QVERIFY(OdGeVector3d(1, 0, 0).isParallelTo(OdGeVector3d(-3, 1e-12, 0)));
    // Codirectional also requires the same sense, so (-3, 0, 0) fails.
    QVERIFY(OdGeVector3d(1, 0, 0).isCodirectionalTo(OdGeVector3d(3, 0, 0)));
    QVERIFY(!OdGeVector3d(1, 0, 0).isCodirectionalTo(OdGeVector3d(-3, 0, 0)));
}

void TestGeometry::extentsOfATransformedBox()
{
    OdGeExtents3d empty;
    // A default-constructed extents holds no points and is invalid; transforming it must keep it
    // invalid.
    QVERIFY(!empty.isValidExtents());
    empty.transformBy(OdGeMatrix3d::rotation(1.0, OdGeVector3d::kZAxis));
    QVERIFY(!empty.isValidExtents());

    OdGeExtents3d box;
    // addPoint returns the extents itself, so calls chain. Min and max are taken per coordinate,
    // giving corners (0,0,0) and (2,1,3).
    box.addPoint(OdGePoint3d(2, 1, 0)).addPoint(OdGePoint3d(0, 0, 3));
    QVERIFY(box.minPoint().isEqualTo(OdGePoint3d(0, 0, 0)) && box.maxPoint().isEqualTo(OdGePoint3d(2, 1, 3)));
    // A quarter turn about z: x in [-1, 0], y in [0, 2].
    box.transformBy(OdGeMatrix3d::rotation(kOdGeHalfPi, OdGeVector3d::kZAxis));
    QVERIFY2(box.minPoint().isEqualTo(OdGePoint3d(-1, 0, 0), kTight), describe(box.minPoint()).constData());
    QVERIFY2(box.maxPoint().isEqualTo(OdGePoint3d(0, 2, 3), kTight), describe(box.maxPoint()).constData());
    QVERIFY(box.contains(OdGePoint3d(-0.5, 1, 1)));
    QVERIFY(!box.contains(OdGePoint3d(0.5, 1, 1)));
}

void TestGeometry::circularArc()
{
    // A quarter arc of radius 2 about (1, 1, 0), from 90 to 180 degrees.
    const OdGeCircArc3d arc(OdGePoint3d(1, 1, 0), OdGeVector3d(0, 0, 3), OdGeVector3d(5, 0, 0), 2.0, kOdGeHalfPi,
                            kOdGePi);
    // Angles are measured from the normalised reference vector (1, 0, 0) about the normal: centre
    // + 2 (cos 90, sin 90) = (1, 3, 0).
    QVERIFY(arc.startPoint().isEqualTo(OdGePoint3d(1, 3, 0), kTight));
    QVERIFY(arc.endPoint().isEqualTo(OdGePoint3d(-1, 1, 0), kTight));
    // The length is radius times sweep: 2 * pi/2 = pi.
    QVERIFY(std::fabs(arc.length() - kOdGePi) < 1e-12);
    // (1, -5, 7) lies straight along -y from the centre once projected into the plane, giving
    // angle 3pi/2. It is outside the arc and off its plane.
    QVERIFY(std::fabs(arc.paramOf(OdGePoint3d(1, -5, 7)) - 1.5 * kOdGePi) < 1e-12);
    QVERIFY(!arc.isClosed());

    // Seen from below (normal -z) the same angles run the other way round.
    const OdGeCircArc3d flipped(OdGePoint3d(), OdGeVector3d(0, 0, -1), OdGeVector3d(1, 0, 0), 1.0, 0.0, kOdGeHalfPi);
    // With normal -z the second axis is normal x ref = (0, -1, 0), so 90 degrees lands at (0, -1,
    // 0).
    QVERIFY(flipped.endPoint().isEqualTo(OdGePoint3d(0, -1, 0), kTight));

    // An end angle below the start runs on through zero.
    const OdGeCircArc3d wrapping(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0, 1.5 * kOdGePi,
                                 0.5 * kOdGePi);
    // The end angle is raised by a whole turn: 0.5pi + 2pi = 2.5pi.
    QVERIFY(std::fabs(wrapping.endAng() - 2.5 * kOdGePi) < 1e-12);
    // Parameter 2pi lies inside [1.5pi, 2.5pi] and points along the reference vector.
    QVERIFY(wrapping.evalPoint(2.0 * kOdGePi).isEqualTo(OdGePoint3d(1, 0, 0), kTight));

    // A full circle from a normal alone uses the entity axes and closes.
    const OdGeCircArc3d circle(OdGePoint3d(0, 0, 4), OdGeVector3d(1, 0, 0), 3.0);
    // With no reference vector given, the arbitrary-axis rule supplies it.
    QVERIFY(circle.refVec().isEqualTo(odgeArbitraryXAxis(OdGeVector3d(1, 0, 0))));
    QVERIFY(circle.isClosed());
}

void TestGeometry::ellipseParametersAndAngles()
{
    // Major radius 4 along y, minor 1 along -x, normal z: parameter pi/2 is (-1, 0) from the centre.
    OdGeEllipArc3d ellipse;
    // The major axis (0, 4, 0) gives major radius 4, and ratio 0.25 gives minor radius 1. The
    // minor axis is normal x major direction = z x y = -x.
    ellipse.set(OdGePoint3d(10, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d(0, 4, 0), 0.25);
    QVERIFY(ellipse.minorAxis().isEqualTo(OdGeVector3d(-1, 0, 0)));
    QCOMPARE(ellipse.minorRadius(), 1.0);
    QCOMPARE(ellipse.radiusRatio(), 0.25);
    // At parameter pi/2 the point is centre + r sin t along the minor axis: (10, 0, 0) + (-1, 0,
    // 0).
    QVERIFY(ellipse.evalPoint(kOdGeHalfPi).isEqualTo(OdGePoint3d(9, 0, 0), kTight));
    QVERIFY(ellipse.evalPoint(0.0).isEqualTo(OdGePoint3d(10, 4, 0), kTight));

    // The point at 45 degrees from the major axis lies where R cos t = r sin t.
    const double t = ellipse.paramFromAngle(kOdGePi / 4);
    // At 45 degrees the major and minor offsets are equal, so tan t = 4.
    QVERIFY(std::fabs(4.0 * std::cos(t) - 1.0 * std::sin(t)) < 1e-12);
    for (double angle : {0.0, 0.3, kOdGeHalfPi, 2.0, kOdGePi, 4.0, 1.5 * kOdGePi, kOdGeTwoPi, -0.7}) {
        QVERIFY(std::fabs(ellipse.angleFromParam(ellipse.paramFromAngle(angle)) - angle) < 1e-12);
        // Axis directions keep their value, so a whole turn stays a whole turn.
        if (std::fabs(std::sin(2.0 * angle)) < 1e-15)
            QVERIFY(std::fabs(ellipse.paramFromAngle(angle) - angle) < 1e-12);
    }
}

void TestGeometry::nurbsMatchesTheBasisSum_data()
{
    QTest::addColumn<int>("degree");
    QTest::addColumn<OdGeDoubleArray>("knots");
    QTest::addColumn<OdGePoint3dArray>("controlPoints");

    // Three points of degree 1 need 3 + 1 + 1 = 5 knots; the range is [k1, k3] = [0, 3].
    QTest::newRow("polyline, degree 1") << 1 << doubles({0, 0, 1, 3, 3})
                                        << points({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}});
    QTest::newRow("quadratic Bezier") << 2 << doubles({0, 0, 0, 1, 1, 1})
                                      << points({{0, 0, 0}, {1, 2, 0}, {2, 0, 1}});
    QTest::newRow("cubic, non-uniform, double knot")
        << 3 << doubles({0, 0, 0, 0, 0.5, 2, 2, 3.5, 3.5, 3.5, 3.5})
        << points({{0, 0, 0}, {1, 3, 0}, {2, -1, 1}, {4, 4, 0}, {5, 0, 2}, {7, 1, 0}, {8, 3, 1}});
    // Unclamped: 5 points of degree 3 use 9 knots, and the range is [k3, k5] = [3, 5], away from
    // the knot ends.
    QTest::newRow("unclamped cubic") << 3 << doubles({0, 1, 2, 3, 4, 5, 6, 7, 8})
                                     << points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}});
}

void TestGeometry::nurbsMatchesTheBasisSum()
{
    QFETCH(int, degree);
    QFETCH(OdGeDoubleArray, knots);
    QFETCH(OdGePoint3dArray, controlPoints);

    const OdGeNurbCurve3d curve(degree, knots, controlPoints);
    OdGeInterval range;
    curve.getInterval(range);
    const int n = static_cast<int>(controlPoints.size());
    // The parameter range is [k_degree, k_n], with n the control-point count.
    QCOMPARE(range.lowerBound(), knots[static_cast<unsigned>(degree)]);
    QCOMPARE(range.upperBound(), knots[static_cast<unsigned>(n)]);
    // Samples 41 evenly spaced parameters, both ends included.
    for (int step = 0; step <= 40; ++step) {
        const double t = range.lowerBound() + (range.upperBound() - range.lowerBound()) * step / 40.0;
        OdGePoint3d expected(0, 0, 0);
        for (int i = 0; i < n; ++i)
            expected += controlPoints[static_cast<unsigned>(i)].asVector() * basis(knots, i, degree, t, n);
        QVERIFY2(curve.evalPoint(t).isEqualTo(expected, kTight), qPrintable(QString::number(t)));
    }
    // Outside the range the ends hold.
    QVERIFY(curve.evalPoint(range.lowerBound() - 5).isEqualTo(curve.startPoint()));
    QVERIFY(curve.evalPoint(range.upperBound() + 5).isEqualTo(curve.endPoint()));
}

// The quarter circle as a rational quadratic: weights 1, cos 45 degrees, 1.
void TestGeometry::rationalNurbsDrawsACircle()
{
    // A weight of cos 45 degrees = sqrt(0.5) on the middle point makes the rational quadratic an
    // exact arc of the unit circle.
    const OdGeNurbCurve3d quarter(2, doubles({0, 0, 0, 1, 1, 1}), points({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                                  doubles({1, std::sqrt(0.5), 1}));
    QVERIFY(quarter.isRational());
    OdGePoint3dArray samples;
    quarter.getSamplePoints(9, samples);
    QCOMPARE(samples.size(), 9u);
    for (const OdGePoint3d& p : samples)
        QVERIFY(std::fabs(p.asVector().length() - 1.0) < 1e-12);
    // The first and last samples fall exactly on the end control points.
    QVERIFY(samples[0].isEqualTo(OdGePoint3d(1, 0, 0)));
    QVERIFY(samples[8].isEqualTo(OdGePoint3d(0, 1, 0)));
    // Halfway in parameter is halfway round by symmetry.
    QVERIFY(samples[4].isEqualTo(OdGePoint3d(std::sqrt(0.5), std::sqrt(0.5), 0), kTight));
}

void TestGeometry::nurbsMatchesDeBoor_data()
{
    QTest::addColumn<int>("degree");
    QTest::addColumn<OdGeDoubleArray>("knots");
    QTest::addColumn<OdGePoint3dArray>("controlPoints");
    QTest::addColumn<OdGeDoubleArray>("weights");

    const OdGeDoubleArray none;
    // Adds one row from a generated curve; the degree passed must match the one used to build it.
    const auto add = [&](const char* name, int degree, const LongCurve& c) {
        QTest::newRow(name) << degree << c.knots << c.points << c.weights;
    };
    add("long cubic", 3, longCurve(3, 400, 1, false));
    add("long rational quadratic", 2, longCurve(2, 300, 1, true));
    add("cubic with double knots", 3, longCurve(3, 120, 2, false));
    add("rational cubic with knots of full multiplicity", 3, longCurve(3, 90, 3, true));
    add("degree 5", 5, longCurve(5, 60, 1, false));
    // Degree 20 exercises deep de Boor recursion and long basis spans with weights.
    add("degree 20", 20, longCurve(20, 80, 1, true));
    add("long polyline", 1, longCurve(1, 500, 1, false));
    // 5 points of degree 3 need 9 knots; the range is [3, 5].
    QTest::newRow("unclamped rational cubic")
        << 3 << doubles({0, 1, 2, 3, 4, 5, 6, 7, 8})
        << points({{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 0}, {4, 0, 0}}) << doubles({1, 2, 0.5, 1, 3});
    QTest::newRow("quarter circle") << 2 << doubles({0, 0, 0, 1, 1, 1}) << points({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}})
                                    << doubles({1, std::sqrt(0.5), 1});
}

// At every knot, inside every span and at the ends, the curve gives the point
// de Boor's algorithm gives, whatever its length.
void TestGeometry::nurbsMatchesDeBoor()
{
    QFETCH(int, degree);
    QFETCH(OdGeDoubleArray, knots);
    QFETCH(OdGePoint3dArray, controlPoints);
    QFETCH(OdGeDoubleArray, weights);

    const OdGeNurbCurve3d curve(degree, knots, controlPoints, weights);
    const int n = static_cast<int>(controlPoints.size());
    std::vector<double> params;
    // For each span [k_i, k_i+1] of the range: its start, a third in, the middle, and just before
    // its end. At a repeated knot a == b, so all four are that knot.
    for (int i = degree; i < n; ++i) {
        const double a = knots[static_cast<unsigned>(i)], b = knots[static_cast<unsigned>(i + 1)];
        params.insert(params.end(), {a, a + (b - a) / 3.0, (a + b) / 2.0, b - (b - a) * 1e-9});
    }
    // The range end, which both evaluators must give from the last non-empty span.
    params.push_back(knots[static_cast<unsigned>(n)]);
    for (double t : params) {
        const OdGePoint3d expected = deBoor(degree, knots, controlPoints, weights, t);
        QVERIFY2(curve.evalPoint(t).isEqualTo(expected, kTight), qPrintable(QString::number(t, 'g', 17)));
    }
    // The samples along the whole curve are the same points.
    OdGePoint3dArray samples;
    curve.getSamplePoints(257, samples);
    QCOMPARE(samples.size(), 257u);
    const double lo = knots[static_cast<unsigned>(degree)], hi = knots[static_cast<unsigned>(n)];
    for (unsigned i = 0; i < samples.size(); ++i) {
        // The expected parameters are evenly spaced, and the last one is pinned to hi so rounding
        // cannot push it off the end.
        const double t = i + 1 == samples.size() ? hi : lo + (hi - lo) / 256.0 * i;
        QVERIFY2(samples[i].isEqualTo(deBoor(degree, knots, controlPoints, weights, t), kTight),
                 qPrintable(QString::number(i)));
    }
}

void TestGeometry::nurbsRefusesBadDefinitions_data()
{
    QTest::addColumn<int>("degree");
    QTest::addColumn<OdGeDoubleArray>("knots");
    QTest::addColumn<OdGeDoubleArray>("weights");

    const OdGeDoubleArray none;
    QTest::newRow("degree 0") << 0 << doubles({0, 1, 2}) << none;
    // Degree 3 needs at least 4 control points, but 3 are supplied.
    QTest::newRow("too few control points") << 3 << doubles({0, 0, 0, 0, 1, 1, 1}) << none;
    // 3 points of degree 2 need 3 + 2 + 1 = 6 knots.
    QTest::newRow("one knot short") << 2 << doubles({0, 0, 0, 1, 1}) << none;
    QTest::newRow("one knot too many") << 2 << doubles({0, 0, 0, 1, 1, 1, 1}) << none;
    QTest::newRow("decreasing knots") << 2 << doubles({0, 0, 0, 1, 0.5, 1}) << none;
    QTest::newRow("not a number") << 2 << doubles({0, 0, 0, std::nan(""), 1, 1}) << none;
    // The range [k2, k3] = [1, 1] has zero length.
    QTest::newRow("empty range") << 2 << doubles({0, 1, 1, 1, 1, 2}) << none;
    // The weight count must equal the 3 control points.
    QTest::newRow("weights short") << 2 << doubles({0, 0, 0, 1, 1, 1}) << doubles({1, 1});
    QTest::newRow("zero weight") << 2 << doubles({0, 0, 0, 1, 1, 1}) << doubles({1, 0, 1});
}

// A spline read from a file may be anything; a bad one is refused with an
// error instead of being read past its arrays or divided by zero.
void TestGeometry::nurbsRefusesBadDefinitions()
{
    QFETCH(int, degree);
    QFETCH(OdGeDoubleArray, knots);
    QFETCH(OdGeDoubleArray, weights);

    // Starts as a valid line from (0,0,0) to (1,0,0), so the checks below can see that a refused
    // set() changes nothing.
    OdGeNurbCurve3d curve(1, doubles({0, 0, 1, 1}), points({{0, 0, 0}, {1, 0, 0}}));
    try {
        curve.set(degree, knots, points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}), weights);
        QFAIL("the definition must be refused");
    } catch (const OdError& e) {
        QCOMPARE(e.code(), eInvalidInput);
    }
    // The curve keeps its previous definition.
    QCOMPARE(curve.degree(), 1);
    QVERIFY(curve.evalPoint(0.5).isEqualTo(OdGePoint3d(0.5, 0, 0)));
    try {
        // A default-constructed curve has no definition, and evaluating it throws an OdError of
        // any code.
        OdGeNurbCurve3d().evalPoint(0.0);
        QFAIL("an undefined spline has no points");
    } catch (const OdError&) {
    }
}

void TestGeometry::sphere()
{
    // A default sphere is the unit sphere at the origin.
    const OdGeSphere unit;
    QCOMPARE(unit.radius(), 1.0);
    QVERIFY(unit.center().isEqualTo(OdGePoint3d::kOrigin));
    OdGeInterval u, v;
    // u is longitude over [0, 2pi] and v is latitude over [-pi/2, pi/2].
    unit.getEnvelope(u, v);
    QCOMPARE(u.lowerBound(), 0.0);
    QCOMPARE(u.upperBound(), kOdGeTwoPi);
    QCOMPARE(v.lowerBound(), -kOdGeHalfPi);
    QCOMPARE(v.upperBound(), kOdGeHalfPi);

    OdGeSphere ball;
    ball.setCenter(OdGePoint3d(1, 1, 1)).setRadius(2.0);
    // u = v = 0 lies along world x: centre + 2 (1, 0, 0).
    QVERIFY(ball.evalPoint(OdGePoint2d(0, 0)).isEqualTo(OdGePoint3d(3, 1, 1), kTight));
    QVERIFY(ball.evalPoint(OdGePoint2d(kOdGeHalfPi, 0)).isEqualTo(OdGePoint3d(1, 3, 1), kTight));
    // v = pi/2 is the pole whatever u is.
    QVERIFY(ball.evalPoint(OdGePoint2d(1.0, kOdGeHalfPi)).isEqualTo(OdGePoint3d(1, 1, 3), kTight));
    QVERIFY(ball.evalPoint(OdGePoint2d(2.0, -kOdGeHalfPi)).isEqualTo(OdGePoint3d(1, 1, -1), kTight));

    // Normals point outwards with unit length; derivatives are tangent.
    OdGeVector3dArray derivatives;
    OdGeVector3d normal;
    const OdGePoint2d uv(0.8, -0.3);
    // Derivative order 1 fills two vectors, d/du and d/dv.
    const OdGePoint3d p = ball.evalPoint(uv, 1, derivatives, normal);
    // The outward unit normal is (p - centre) / radius.
    QVERIFY(normal.isEqualTo((p - ball.center()) / 2.0, kTight));
    QCOMPARE(derivatives.size(), 2u);
    QVERIFY(std::fabs(derivatives[0].dotProduct(normal)) < 1e-12);
    QVERIFY(std::fabs(derivatives[1].dotProduct(normal)) < 1e-12);
    const double h = 1e-6;
    // A forward difference with h = 1e-6 has error of order h, hence the looser 1e-5 tolerance.
    const OdGeVector3d numericDu = (ball.evalPoint(OdGePoint2d(uv.x + h, uv.y)) - p) / h;
    QVERIFY(numericDu.isEqualTo(derivatives[0], OdGeTol(1e-5)));
}

void TestGeometry::segmentIntersection2d_data()
{
    QTest::addColumn<OdGePoint2d>("a0");
    QTest::addColumn<OdGePoint2d>("a1");
    QTest::addColumn<OdGePoint2d>("b0");
    QTest::addColumn<OdGePoint2d>("b1");
    QTest::addColumn<bool>("meet");
    QTest::addColumn<OdGePoint2d>("point");

    const OdGePoint2d none;
    QTest::newRow("crossing") << OdGePoint2d(0, 0) << OdGePoint2d(2, 2) << OdGePoint2d(0, 2) << OdGePoint2d(2, 0)
                              << true << OdGePoint2d(1, 1);
    QTest::newRow("apart") << OdGePoint2d(0, 0) << OdGePoint2d(1, 1) << OdGePoint2d(0, 2) << OdGePoint2d(0.9, 1.1)
                           << false << none;
    QTest::newRow("touching at a shared end") << OdGePoint2d(0, 0) << OdGePoint2d(2, 0) << OdGePoint2d(2, 0)
                                              << OdGePoint2d(3, 5) << true << OdGePoint2d(2, 0);
    QTest::newRow("end on the inside") << OdGePoint2d(0, 0) << OdGePoint2d(4, 0) << OdGePoint2d(1, 3)
                                       << OdGePoint2d(1, 0) << true << OdGePoint2d(1, 0);
    QTest::newRow("parallel") << OdGePoint2d(0, 0) << OdGePoint2d(4, 0) << OdGePoint2d(0, 1) << OdGePoint2d(4, 1)
                              << false << none;
    // Collinear segments that overlap meet; the point is where the overlap starts.
    QTest::newRow("collinear overlap") << OdGePoint2d(0, 0) << OdGePoint2d(4, 0) << OdGePoint2d(6, 0)
                                       << OdGePoint2d(3, 0) << true << OdGePoint2d(3, 0);
    QTest::newRow("collinear apart") << OdGePoint2d(0, 0) << OdGePoint2d(4, 0) << OdGePoint2d(5, 0)
                                     << OdGePoint2d(6, 0) << false << none;
    // The second segment has zero length; a point on the first segment still counts as meeting.
    QTest::newRow("a point on the segment") << OdGePoint2d(0, 0) << OdGePoint2d(4, 4) << OdGePoint2d(1, 1)
                                            << OdGePoint2d(1, 1) << true << OdGePoint2d(1, 1);
}

void TestGeometry::segmentIntersection2d()
{
    QFETCH(OdGePoint2d, a0);
    QFETCH(OdGePoint2d, a1);
    QFETCH(OdGePoint2d, b0);
    QFETCH(OdGePoint2d, b1);
    QFETCH(bool, meet);
    QFETCH(OdGePoint2d, point);

    OdGePoint2d found;
    // found is compared only when the segments meet.
    QCOMPARE(OdGeLineSeg2d(a0, a1).intersectWith(OdGeLineSeg2d(b0, b1), found), meet);
    if (meet)
        QVERIFY(found.isEqualTo(point, kTight));
    OdGePoint2d unused;
    // Swapping the segments must give the same answer; the point from the swapped call is not
    // checked.
    QCOMPARE(OdGeLineSeg2d(b0, b1).intersectWith(OdGeLineSeg2d(a0, a1), unused), meet);
}

TRV_TEST_MAIN(TestGeometry)
#include "tst_geometry.moc"
