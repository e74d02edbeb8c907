// The entities: their fields through the binary filer (undo and copies) and the
// group-code filer, the exchange-format groups they write, and their extents.

#include "DrawingFixture.h"
#include "EntityTest.h"
#include "OdDbCircle.h"
#include "TestMain.h"

#include <QtTest>

using namespace DrawingTest;

Q_DECLARE_METATYPE(OdGeVector3d)
Q_DECLARE_METATYPE(OdGePoint3d)

class TestDrawingEntities : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { services(); }

    void circleFiling();
    void circleDxfGroups();
    void circleOcs();
    void circleRefusesBadValues();
    void circleExtents_data();
    void circleExtents();
};

void TestDrawingEntities::circleFiling()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId walls = addLayer(db, OD_T("Walls"), 3);
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setDatabaseDefaults(db);
    circle->setLayer(walls);
    circle->setColorIndex(5);
    circle->setCenter(OdGePoint3d(1.5, -2.0, 3.0));
    circle->setRadius(4.25);
    circle->setThickness(0.5);
    circle->setNormal(OdGeVector3d(0.0, 1.0, 1.0));
    appendToModelSpace(db, circle);

    for (const OdDbCirclePtr& copy : {dwgRoundTrip(circle.get(), db), dxfRoundTrip(circle.get(), db)}) {
        QCOMPARE_POINT(copy->center(), circle->center());
        QCOMPARE(copy->radius(), 4.25);
        QCOMPARE(copy->thickness(), 0.5);
        QVERIFY(copy->normal().isEqualTo(OdGeVector3d(0.0, 1.0, 1.0).normal()));
        QCOMPARE(copy->layer(), OdString(OD_T("Walls")));
        QCOMPARE(copy->colorIndex(), OdInt16(5));
    }

    // Undo brings back the fields as they were before the change.
    db->startUndoRecord();
    {
        OdDbCirclePtr open = circle->objectId().safeOpenObject(OdDb::kForWrite);
        open->setRadius(9.0);
    }
    db->undo();
    OdDbCirclePtr reopened = circle->objectId().safeOpenObject();
    QCOMPARE(reopened->radius(), 4.25);
}

void TestDrawingEntities::circleDxfGroups()
{
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(OdGePoint3d(1.0, 2.0, 3.0));
    circle->setRadius(5.0);
    QCOMPARE(dxfItems(circle), QStringList({"100=AcDbEntity", "8=0", "100=AcDbCircle", "10=1,2,3", "40=5"}));

    // A file without markers (old releases) reads the same.
    OdDbCirclePtr read = OdDbCircle::createObject();
    QCOMPARE(dxfRead(read.get(), {"8=0", "62=1", "10=4,5,0", "40=2.5", "39=1"}), eOk);
    QCOMPARE_POINT(read->center(), OdGePoint3d(4.0, 5.0, 0.0));
    QCOMPARE(read->radius(), 2.5);
    QCOMPARE(read->thickness(), 1.0);
    QCOMPARE(read->colorIndex(), OdInt16(1));
}

void TestDrawingEntities::circleOcs()
{
    // Centre (1,2,3) in the plane with normal -Z: the plane's X axis is -X.
    OdDbCirclePtr circle = OdDbCircle::createObject();
    QCOMPARE(dxfRead(circle.get(), {"100=AcDbEntity", "8=0", "100=AcDbCircle", "10=1,2,3", "40=1", "210=0,0,-1"}), eOk);
    QCOMPARE_POINT(circle->center(), OdGePoint3d(-1.0, 2.0, -3.0));
    OdGePoint3d start;
    circle->getStartPoint(start);
    QCOMPARE_POINT(start, OdGePoint3d(-2.0, 2.0, -3.0));
    QVERIFY(dxfItems(circle).contains("10=1,2,3"));
    QVERIFY(dxfItems(circle).contains("210=0,0,-1"));
}

void TestDrawingEntities::circleRefusesBadValues()
{
    OdDbCirclePtr circle = OdDbCircle::createObject();
    QVERIFY_EXCEPTION_THROWN(circle->setRadius(-1.0), OdError);
    QVERIFY_EXCEPTION_THROWN(circle->setNormal(OdGeVector3d(0.0, 0.0, 0.0)), OdError);
    QCOMPARE(dxfRead(circle.get(), {"10=0,0,0", "40=-3"}), eInvalidInput);
    // A zero extrusion in a file stands for the Z axis.
    QCOMPARE(dxfRead(circle.get(), {"10=0,0,0", "40=3", "210=0,0,0"}), eOk);
    QVERIFY(circle->normal().isEqualTo(OdGeVector3d::kZAxis));
}

void TestDrawingEntities::circleExtents_data()
{
    QTest::addColumn<OdGeVector3d>("normal");
    QTest::addColumn<double>("thickness");
    QTest::addColumn<OdGePoint3d>("min");
    QTest::addColumn<OdGePoint3d>("max");
    QTest::newRow("flat") << OdGeVector3d::kZAxis << 0.0 << OdGePoint3d(-1, -2, 0) << OdGePoint3d(3, 2, 0);
    QTest::newRow("thick") << OdGeVector3d::kZAxis << 2.0 << OdGePoint3d(-1, -2, 0) << OdGePoint3d(3, 2, 2);
    QTest::newRow("standing") << OdGeVector3d::kXAxis << 0.0 << OdGePoint3d(1, -2, -2) << OdGePoint3d(1, 2, 2);
}

void TestDrawingEntities::circleExtents()
{
    QFETCH(OdGeVector3d, normal);
    QFETCH(double, thickness);
    QFETCH(OdGePoint3d, min);
    QFETCH(OdGePoint3d, max);
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(OdGePoint3d(1.0, 0.0, 0.0));
    circle->setRadius(2.0);
    circle->setNormal(normal);
    circle->setThickness(thickness);
    OdGeExtents3d extents;
    QCOMPARE(circle->getGeomExtents(extents), eOk);
    QCOMPARE_POINT(extents.minPoint(), min);
    QCOMPARE_POINT(extents.maxPoint(), max);
}

TRV_TEST_MAIN(TestDrawingEntities)
#include "tst_drawingentities.moc"
