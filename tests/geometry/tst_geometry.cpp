#include "TestMain.h"

#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "OdGePlane.h"

#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(OdGePoint3d)
Q_DECLARE_METATYPE(OdGeVector3d)
Q_DECLARE_METATYPE(OdGeMatrix3d)

namespace {

const OdGeTol kTight(1e-9);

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
    m.postMultBy(shear);
    m.setTranslation(OdGeVector3d(10, 20, -30));
    return m;
}

} // namespace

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
    QVERIFY(inv.isSingular() == false);
    QVERIFY((matrix * inv).isEqualTo(OdGeMatrix3d::kIdentity, kTight));
    QVERIFY((inv * matrix).isEqualTo(OdGeMatrix3d::kIdentity, kTight));
    const OdGePoint3d p(1.5, -2.5, 3.5);
    QVERIFY((inv * (matrix * p)).isEqualTo(p, kTight));
    QVERIFY(std::fabs(matrix.det() * inv.det() - 1.0) < 1e-9);

    OdGeMatrix3d inPlace(matrix);
    QVERIFY(inPlace.invert().isEqualTo(inv, kTight));
}

void TestGeometry::singularMatrix()
{
    const OdGeMatrix3d flatten = OdGeMatrix3d::worldToPlane(OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(0.0);
    QVERIFY(flatten.isSingular());
    OdGeMatrix3d untouched = OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3));
    QVERIFY(!flatten.inverse(untouched, 1e-10));
    QVERIFY(untouched.isEqualTo(OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3))));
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
    QVERIFY((moveThenTurn * OdGePoint3d::kOrigin).isEqualTo(OdGePoint3d(0, 1, 0), kTight));
    // Only the translation column changes.
    OdGeMatrix3d keepsRotation = OdGeMatrix3d::rotation(0.3, OdGeVector3d::kXAxis);
    keepsRotation.setTranslation(OdGeVector3d(9, 8, 7));
    QVERIFY(keepsRotation.getCsYAxis().isEqualTo(OdGeMatrix3d::rotation(0.3, OdGeVector3d::kXAxis).getCsYAxis()));
    QVERIFY(keepsRotation.translation().isEqualTo(OdGeVector3d(9, 8, 7)));
}

void TestGeometry::coordinateSystem()
{
    const OdGePoint3d origin(10, 20, 30);
    const OdGeVector3d x(0, 1, 0), y(0, 0, 1), z(1, 0, 0);
    OdGeMatrix3d cs;
    cs.setCoordSystem(origin, x, y, z);
    // Local (1, 2, 3) is origin + 1 x + 2 y + 3 z.
    QVERIFY((cs * OdGePoint3d(1, 2, 3)).isEqualTo(OdGePoint3d(13, 21, 32), kTight));
    QVERIFY((cs.inverse() * OdGePoint3d(13, 21, 32)).isEqualTo(OdGePoint3d(1, 2, 3), kTight));

    OdGePoint3d o;
    OdGeVector3d gx, gy, gz;
    cs.getCoordSystem(o, gx, gy, gz);
    QVERIFY(o.isEqualTo(origin) && gx.isEqualTo(x) && gy.isEqualTo(y) && gz.isEqualTo(z));
}

void TestGeometry::alignCoordSysMapsOneFrameOntoTheOther()
{
    const OdGePoint3d fromOrigin(1, 1, 0), toOrigin(-5, 2, 7);
    const OdGeVector3d fx(1, 0, 0), fy(0, 1, 0), fz(0, 0, 1);
    const OdGeVector3d tx(0, 0, 2), ty(0, 2, 0), tz(-2, 0, 0);
    const OdGeMatrix3d m = OdGeMatrix3d::alignCoordSys(fromOrigin, fx, fy, fz, toOrigin, tx, ty, tz);
    QVERIFY((m * fromOrigin).isEqualTo(toOrigin, kTight));
    QVERIFY((m * (fromOrigin + fx)).isEqualTo(toOrigin + tx, kTight));
    QVERIFY((m * (fromOrigin + fy * 3.0)).isEqualTo(toOrigin + ty * 3.0, kTight));
    QVERIFY((m * fz).isEqualTo(tz, kTight));
}

void TestGeometry::arbitraryAxis_data()
{
    QTest::addColumn<OdGeVector3d>("normal");
    QTest::addColumn<OdGeVector3d>("xAxis");

    const double r = 1.0 / 64.0;
    QTest::newRow("world z") << OdGeVector3d(0, 0, 1) << OdGeVector3d(1, 0, 0);
    QTest::newRow("minus z") << OdGeVector3d(0, 0, -1) << OdGeVector3d(-1, 0, 0);
    QTest::newRow("world x") << OdGeVector3d(1, 0, 0) << OdGeVector3d(0, 1, 0);
    QTest::newRow("world y") << OdGeVector3d(0, 1, 0) << OdGeVector3d(-1, 0, 0);
    // Not normalised: the rule looks at the unit normal.
    QTest::newRow("world y, long") << OdGeVector3d(0, 7, 0) << OdGeVector3d(-1, 0, 0);
    // Near z (both x and y below 1/64): world y cross normal = (nz, 0, -nx), normalised.
    const OdGeVector3d nearZ = OdGeVector3d(0.01, 0.0, 1.0).normal();
    QTest::newRow("near z") << nearZ << OdGeVector3d(nearZ.z, 0, -nearZ.x).normal();
    // Exactly 1/64 in x is no longer near z: world z cross normal = (-ny, nx, 0), normalised.
    const OdGeVector3d atLimit(r, 0.0, std::sqrt(1.0 - r * r));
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
    QVERIFY(std::fabs(toWorld.det() - 1.0) < 1e-12);
    QVERIFY((OdGeMatrix3d::worldToPlane(normal) * toWorld).isEqualTo(OdGeMatrix3d::kIdentity, kTight));

    // OdGePlane built from a normal uses the same axes.
    OdGePoint3d origin;
    OdGeVector3d u, v;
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
    QTest::newRow("line starting on the plane") << OdGePoint3d(0, 0, 0) << OdGeVector3d(0, 1, 0)
                                                << OdGePoint3d(4, 0, 4) << OdGeVector3d(1, 1, 1) << true
                                                << OdGePoint3d(4, 0, 4);
    QTest::newRow("parallel above") << OdGePoint3d(0, 0, 0) << OdGeVector3d(0, 0, 1) << OdGePoint3d(0, 0, 1)
                                    << OdGeVector3d(1, 1, 0) << false << OdGePoint3d();
    QTest::newRow("inside the plane") << OdGePoint3d(0, 0, 0) << OdGeVector3d(0, 0, 1) << OdGePoint3d(5, 5, 0)
                                      << OdGeVector3d(1, 0, 0) << false << OdGePoint3d();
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
    const OdGePoint3d before(-99, -99, -99);
    OdGePoint3d result = before;
    QCOMPARE(plane.intersectWith(line, result), meets);
    if (meets) {
        QVERIFY2(result.isEqualTo(point, kTight), describe(result).constData());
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
    QVERIFY(plane.closestPointTo(OdGePoint3d(5, 9, 6)).isEqualTo(OdGePoint3d(5, 2, 6)));
    QCOMPARE(plane.signedDistanceTo(OdGePoint3d(5, 9, 6)), -7.0);
    const OdGePoint2d uv = plane.paramOf(OdGePoint3d(5, 9, 6));
    QVERIFY(uv.isEqualTo(OdGePoint2d(5, 6)));
    QVERIFY(plane.evalPoint(uv).isEqualTo(OdGePoint3d(5, 2, 6)));
    // Plane-to-world and back through the plane's own axes.
    const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(plane);
    QVERIFY((toWorld * OdGePoint3d(5, 6, 0)).isEqualTo(OdGePoint3d(5, 2, 6), kTight));
    QVERIFY((OdGeMatrix3d::worldToPlane(plane) * OdGePoint3d(5, 2, 6)).isEqualTo(OdGePoint3d(5, 6, 0), kTight));
}

// A frame built from a vanishing cross product must stay finite.
void TestGeometry::zeroVectorNormalisesToItself()
{
    OdGeVector3d zero = OdGeVector3d::kXAxis.crossProduct(OdGeVector3d(2, 0, 0));
    QVERIFY(zero.isZeroLength());
    zero.normalize();
    QVERIFY(zero.isEqualTo(OdGeVector3d::kIdentity, OdGeContext::gZeroTol));
    const OdGeVector3d tiny(1e-12, 0, 0);
    QVERIFY(tiny.normal().isEqualTo(tiny, OdGeContext::gZeroTol));
    QVERIFY(OdGeVector3d(0, 3, 4).normal().isEqualTo(OdGeVector3d(0, 0.6, 0.8), kTight));
    QVERIFY(!OdGeVector3d::kIdentity.isParallelTo(OdGeVector3d::kXAxis));
}

void TestGeometry::comparisonsUseTheGlobalTolerance()
{
    const OdGeTol saved = OdGeContext::gTol;
    const OdGePoint3d a(1, 1, 1), b(1, 1, 1.0 + 1e-6);
    QVERIFY(!a.isEqualTo(b));
    QVERIFY(a != b);
    OdGeContext::gTol.setEqualPoint(1e-5);
    QVERIFY(a.isEqualTo(b));
    QVERIFY(a == b);
    OdGeContext::gTol = saved;
    QVERIFY(OdGeVector3d(1, 0, 0).isParallelTo(OdGeVector3d(-3, 1e-12, 0)));
    QVERIFY(OdGeVector3d(1, 0, 0).isCodirectionalTo(OdGeVector3d(3, 0, 0)));
    QVERIFY(!OdGeVector3d(1, 0, 0).isCodirectionalTo(OdGeVector3d(-3, 0, 0)));
}

void TestGeometry::extentsOfATransformedBox()
{
    OdGeExtents3d empty;
    QVERIFY(!empty.isValidExtents());
    empty.transformBy(OdGeMatrix3d::rotation(1.0, OdGeVector3d::kZAxis));
    QVERIFY(!empty.isValidExtents());

    OdGeExtents3d box;
    box.addPoint(OdGePoint3d(2, 1, 0)).addPoint(OdGePoint3d(0, 0, 3));
    QVERIFY(box.minPoint().isEqualTo(OdGePoint3d(0, 0, 0)) && box.maxPoint().isEqualTo(OdGePoint3d(2, 1, 3)));
    // A quarter turn about z: x in [-1, 0], y in [0, 2].
    box.transformBy(OdGeMatrix3d::rotation(kOdGeHalfPi, OdGeVector3d::kZAxis));
    QVERIFY2(box.minPoint().isEqualTo(OdGePoint3d(-1, 0, 0), kTight), describe(box.minPoint()).constData());
    QVERIFY2(box.maxPoint().isEqualTo(OdGePoint3d(0, 2, 3), kTight), describe(box.maxPoint()).constData());
    QVERIFY(box.contains(OdGePoint3d(-0.5, 1, 1)));
    QVERIFY(!box.contains(OdGePoint3d(0.5, 1, 1)));
}

TRV_TEST_MAIN(TestGeometry)
#include "tst_geometry.moc"
