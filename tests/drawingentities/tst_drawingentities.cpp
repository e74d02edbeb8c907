// The entities: their fields through the binary filer (undo and copies) and the
// group-code filer, the exchange-format groups they write, and their extents.

#include "DrawingFixture.h"
#include "EntityTest.h"
#include "OdDb3dPolyline.h"
#include "OdDbArc.h"
#include "OdDbAttribute.h"
#include "OdDbAttributeDefinition.h"
#include "OdDbBlockReference.h"
#include "OdDbCircle.h"
#include "OdDbDimension.h"
#include "OdDbEllipse.h"
#include "OdDbFace.h"
#include "OdDbHatch.h"
#include "OdDbLeader.h"
#include "OdDbMText.h"
#include "OdDbPolyFaceMesh.h"
#include "OdDbPolygonMesh.h"
#include "OdDbRasterImage.h"
#include "OdDbRay.h"
#include "OdDbSolid.h"
#include "OdDbSpline.h"
#include "OdDbText.h"
#include "OdDbTrace.h"
#include "OdDbViewport.h"
#include "OdDbXline.h"
#include "TestMain.h"

#include <functional>

#include <QtTest>

using namespace DrawingTest;

Q_DECLARE_METATYPE(OdGeVector3d)
Q_DECLARE_METATYPE(OdGePoint3d)
using EntityFactory = std::function<OdDbEntityPtr(OdDbDatabase*)>;
Q_DECLARE_METATYPE(EntityFactory)
Q_DECLARE_METATYPE(OdGeExtents3d)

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

    void filingKeepsEveryField_data();
    void filingKeepsEveryField();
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

namespace {

constexpr double kPi = 3.141592653589793;

OdDbObjectId addBlock(OdDbDatabase* db, const OdString& name, const OdGePoint3d& origin = OdGePoint3d::kOrigin)
{
    OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    block->setOrigin(origin);
    return blocks->add(block);
}

[[maybe_unused]] OdDbObjectId appendTo(const OdDbObjectId& blockId, OdDbEntity* entity)
{
    OdDbBlockTableRecordPtr block = blockId.safeOpenObject(OdDb::kForWrite);
    return block->appendOdDbEntity(entity);
}

OdDbObjectId layerNamed(OdDbDatabase* db, const OdString& name)
{
    OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
    const OdDbObjectId id = layers->getAt(name);
    return id.isNull() ? addLayer(db, name, 3) : id;
}

// Common properties that every row carries through its filings.
template <class T>
OdSmartPtr<T> made(OdDbDatabase* db)
{
    OdSmartPtr<T> entity = T::createObject();
    entity->setDatabaseDefaults(db);
    entity->setLayer(layerNamed(db, OD_T("Walls")));
    entity->setColorIndex(4);
    entity->setLineWeight(OdDb::kLnWt035);
    entity->setLinetypeScale(2.5);
    return entity;
}

OdGePoint2dArray points2(std::initializer_list<OdGePoint2d> points) { return OdGePoint2dArray(points); }

OdDbHatch::EdgeArray allEdges()
{
    OdDbHatch::EdgeArray edges(4);
    edges[0].type = OdDbHatch::kLine;
    edges[0].start.set(0.0, 0.0);
    edges[0].end.set(10.0, 0.0);
    edges[1].type = OdDbHatch::kCirArc;
    edges[1].start.set(10.0, 5.0);
    edges[1].radius = 5.0;
    edges[1].startAngle = -kPi / 2.0;
    edges[1].endAngle = kPi / 2.0;
    edges[2].type = OdDbHatch::kEllArc;
    edges[2].start.set(5.0, 10.0);
    edges[2].end.set(5.0, 0.0);
    edges[2].radius = 0.5;
    edges[2].startAngle = 0.0;
    edges[2].endAngle = kPi;
    edges[2].counterClockwise = false;
    edges[3].type = OdDbHatch::kSpline;
    edges[3].degree = 2;
    edges[3].rational = true;
    edges[3].knots = OdGeDoubleArray{0.0, 0.0, 0.0, 1.0, 1.0, 1.0};
    edges[3].controlPoints = points2({OdGePoint2d(0, 10), OdGePoint2d(-2, 5), OdGePoint2d(0, 0)});
    edges[3].weights = OdGeDoubleArray{1.0, 0.7, 1.0};
    edges[3].fitPoints = points2({OdGePoint2d(0, 10), OdGePoint2d(0, 0)});
    edges[3].startTangent.set(-1.0, 0.0);
    edges[3].endTangent.set(1.0, 0.0);
    return edges;
}

template <class T>
OdSmartPtr<T> linearDimension(OdDbDatabase* db)
{
    OdSmartPtr<T> dim = made<T>(db);
    dim->setXLine1Point(OdGePoint3d(0, 0, 0));
    dim->setXLine2Point(OdGePoint3d(10, 0, 0));
    dim->setDimLinePoint(OdGePoint3d(10, 5, 0));
    dim->setOblique(0.25);
    dim->setTextPosition(OdGePoint3d(5, 6, 0));
    dim->setDimensionText(OD_T("<> mm"));
    dim->setTextRotation(0.5);
    dim->setDimensionStyle(db->getDimStyleStandardId());
    return dim;
}

} // namespace

void TestDrawingEntities::filingKeepsEveryField_data()
{
    QTest::addColumn<EntityFactory>("factory");
    QTest::newRow("line") << EntityFactory([](OdDbDatabase* db) {
        OdDbLinePtr e = made<OdDbLine>(db);
        e->setStartPoint(OdGePoint3d(1, 2, 3));
        e->setEndPoint(OdGePoint3d(-4, 5.5, 6));
        e->setThickness(2.0);
        e->setNormal(OdGeVector3d(0, 1, 0));
        return OdDbEntityPtr(e);
    });
    QTest::newRow("point") << EntityFactory([](OdDbDatabase* db) {
        OdDbPointPtr e = made<OdDbPoint>(db);
        e->setPosition(OdGePoint3d(1, 2, 3));
        e->setEcsRotation(0.3);
        return OdDbEntityPtr(e);
    });
    QTest::newRow("lightweight polyline") << EntityFactory([](OdDbDatabase* db) {
        OdDbPolylinePtr e = made<OdDbPolyline>(db);
        e->addVertexAt(0, OdGePoint2d(0, 0), 0.5, 1.0, 2.0);
        e->addVertexAt(1, OdGePoint2d(10, 0), 0.0, 2.0, 0.5);
        e->addVertexAt(2, OdGePoint2d(10, 10), -1.0, 0.0, 0.0);
        e->setClosed(true);
        e->setElevation(4.0);
        e->setNormal(OdGeVector3d(0, 0, -1));
        return OdDbEntityPtr(e);
    });
    QTest::newRow("circle") << EntityFactory([](OdDbDatabase* db) {
        OdDbCirclePtr e = made<OdDbCircle>(db);
        e->setCenter(OdGePoint3d(1, 2, 3));
        e->setRadius(4.0);
        e->setNormal(OdGeVector3d(1, 1, 1));
        return OdDbEntityPtr(e);
    });
    QTest::newRow("arc") << EntityFactory([](OdDbDatabase* db) {
        OdDbArcPtr e = made<OdDbArc>(db);
        e->setCenter(OdGePoint3d(1, 2, 0));
        e->setRadius(3.0);
        e->setStartAngle(0.25);
        e->setEndAngle(4.0);
        e->setThickness(1.5);
        return OdDbEntityPtr(e);
    });
    QTest::newRow("ellipse") << EntityFactory([](OdDbDatabase* db) {
        OdDbEllipsePtr e = made<OdDbEllipse>(db);
        e->set(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 1), OdGeVector3d(3, 4, 0), 0.25, 0.5, 2.5);
        return OdDbEntityPtr(e);
    });
    QTest::newRow("spline") << EntityFactory([](OdDbDatabase* db) {
        OdDbSplinePtr e = made<OdDbSpline>(db);
        e->setNurbsData(2, true, false, false,
                        OdGePoint3dArray{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(3, 2, 1),
                                         OdGePoint3d(4, 0, 0)},
                        OdGeDoubleArray{0, 0, 0, 0.5, 1, 1, 1}, OdGeDoubleArray{1, 0.5, 2, 1});
        e->setFitData(OdGePoint3dArray{OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)}, 2, 0.01, OdGeVector3d(1, 0, 0),
                      OdGeVector3d(0, -1, 0));
        return OdDbEntityPtr(e);
    });
    QTest::newRow("text") << EntityFactory([](OdDbDatabase* db) {
        OdDbTextPtr e = made<OdDbText>(db);
        e->setPosition(OdGePoint3d(1, 2, 3));
        e->setAlignmentPoint(OdGePoint3d(5, 2, 3));
        e->setHorizontalMode(OdDb::kTextCenter);
        e->setVerticalMode(OdDb::kTextTop);
        e->setHeight(2.5);
        e->setRotation(0.5);
        e->setOblique(0.2);
        e->setWidthFactor(0.8);
        e->setTextString(OD_T("Wand \u00e4 \u4e2d"));
        e->setTextStyle(db->getTextStyleStandardId());
        e->mirrorInX(true);
        e->setNormal(OdGeVector3d(0, -1, 0));
        return OdDbEntityPtr(e);
    });
    QTest::newRow("attribute definition") << EntityFactory([](OdDbDatabase* db) {
        OdDbAttributeDefinitionPtr e = made<OdDbAttributeDefinition>(db);
        e->setPosition(OdGePoint3d(1, 2, 0));
        e->setHeight(1.0);
        e->setTextString(OD_T("default"));
        e->setTag(OD_T("ROOM"));
        e->setPrompt(OD_T("Room number"));
        e->setInvisible(true);
        e->setPreset(true);
        e->setVerticalMode(OdDb::kTextVertMid);
        e->setAlignmentPoint(OdGePoint3d(1, 2, 0));
        return OdDbEntityPtr(e);
    });
    QTest::newRow("attribute") << EntityFactory([](OdDbDatabase* db) {
        OdDbAttributePtr e = made<OdDbAttribute>(db);
        e->setPosition(OdGePoint3d(1, 2, 0));
        e->setHeight(1.0);
        e->setTextString(OD_T("101"));
        e->setTag(OD_T("ROOM"));
        e->setConstant(true);
        e->setFieldLength(12);
        return OdDbEntityPtr(e);
    });
    QTest::newRow("multi-line text") << EntityFactory([](OdDbDatabase* db) {
        OdDbMTextPtr e = made<OdDbMText>(db);
        e->setLocation(OdGePoint3d(1, 2, 3));
        e->setTextHeight(2.0);
        e->setWidth(40.0);
        e->setAttachment(OdDbMText::kMiddleCenter);
        e->setDirection(OdGeVector3d(1, 1, 0));
        e->setLineSpacingStyle(2);
        e->setLineSpacingFactor(1.5);
        // Long enough for several items, with a surrogate pair across an item's end.
        e->setContents(OdString(QString(249, 'x') + QString::fromUtf8("\xF0\x9F\x98\x80") + "\\PZweite Zeile"
                                + QString(300, 'y')));
        return OdDbEntityPtr(e);
    });
    QTest::newRow("block reference") << EntityFactory([](OdDbDatabase* db) {
        const OdDbObjectId block = addBlock(db, OD_T("Door"), OdGePoint3d(1, 0, 0));
        OdDbBlockReferencePtr e = made<OdDbBlockReference>(db);
        e->setBlockTableRecord(block);
        e->setPosition(OdGePoint3d(10, 20, 0));
        e->setScaleFactors(OdGeVector3d(2, 3, 1));
        e->setRotation(1.0);
        e->setNormal(OdGeVector3d(0, 0, -1));
        return OdDbEntityPtr(e);
    });
    QTest::newRow("block array") << EntityFactory([](OdDbDatabase* db) {
        const OdDbObjectId block = addBlock(db, OD_T("Window"));
        OdDbMInsertBlockPtr e = made<OdDbMInsertBlock>(db);
        e->setBlockTableRecord(block);
        e->setPosition(OdGePoint3d(1, 1, 0));
        e->setColumns(3);
        e->setRows(2);
        e->setColumnSpacing(5.0);
        e->setRowSpacing(7.0);
        return OdDbEntityPtr(e);
    });
    QTest::newRow("solid") << EntityFactory([](OdDbDatabase* db) {
        OdDbSolidPtr e = made<OdDbSolid>(db);
        for (OdUInt16 i = 0; i < 4; ++i)
            e->setPointAt(i, OdGePoint3d(i, i * i, 2));
        e->setNormal(OdGeVector3d(0, 0, -1));
        e->setThickness(1.0);
        return OdDbEntityPtr(e);
    });
    QTest::newRow("trace") << EntityFactory([](OdDbDatabase* db) {
        OdDbTracePtr e = made<OdDbTrace>(db);
        for (OdUInt16 i = 0; i < 4; ++i)
            e->setPointAt(i, OdGePoint3d(i, 1 - i, 0));
        return OdDbEntityPtr(e);
    });
    QTest::newRow("3D face") << EntityFactory([](OdDbDatabase* db) {
        OdDbFacePtr e = made<OdDbFace>(db);
        for (OdUInt16 i = 0; i < 4; ++i)
            e->setVertexAt(i, OdGePoint3d(i, i, i));
        e->makeEdgeInvisibleAt(2);
        return OdDbEntityPtr(e);
    });
    QTest::newRow("ray") << EntityFactory([](OdDbDatabase* db) {
        OdDbRayPtr e = made<OdDbRay>(db);
        e->setBasePoint(OdGePoint3d(1, 2, 3));
        e->setUnitDir(OdGeVector3d(0, 3, 4));
        return OdDbEntityPtr(e);
    });
    QTest::newRow("construction line") << EntityFactory([](OdDbDatabase* db) {
        OdDbXlinePtr e = made<OdDbXline>(db);
        e->setBasePoint(OdGePoint3d(-1, 2, 0));
        e->setUnitDir(OdGeVector3d(1, 1, 0));
        return OdDbEntityPtr(e);
    });
    QTest::newRow("leader") << EntityFactory([](OdDbDatabase* db) {
        OdDbLeaderPtr e = made<OdDbLeader>(db);
        e->appendVertex(OdGePoint3d(0, 0, 0));
        e->appendVertex(OdGePoint3d(5, 5, 0));
        e->appendVertex(OdGePoint3d(8, 5, 0));
        e->setToSplineLeader();
        e->disableArrowHead();
        e->setDimensionStyle(db->getDimStyleStandardId());
        return OdDbEntityPtr(e);
    });
    QTest::newRow("viewport") << EntityFactory([](OdDbDatabase* db) {
        OdDbViewportPtr e = made<OdDbViewport>(db);
        e->setCenterPoint(OdGePoint3d(100, 80, 0));
        e->setWidth(150);
        e->setHeight(90);
        e->setNumber(2);
        e->setViewTarget(OdGePoint3d(1, 2, 3));
        e->setViewDirection(OdGeVector3d(1, -1, 1));
        e->setViewHeight(40);
        e->setViewCenter(OdGePoint2d(5, 6));
        e->setTwistAngle(0.1);
        e->setLensLength(35);
        e->setFrontClipOn();
        e->setFrontClipDistance(2.0);
        e->setOff();
        return OdDbEntityPtr(e);
    });
    QTest::newRow("hatch") << EntityFactory([](OdDbDatabase* db) {
        OdDbHatchPtr e = made<OdDbHatch>(db);
        e->setNormal(OdGeVector3d(0, 0, -1));
        e->setElevation(2.0);
        e->setPattern(OdDbHatch::kUserDefined, OD_T("_USER"));
        e->setPatternAngle(0.5);
        e->setPatternSpace(2.0);
        e->setPatternDouble(true);
        e->setPattern(OdDbHatch::kUserDefined, OD_T("_USER"));
        e->setHatchStyle(OdDbHatch::kOuter);
        e->appendLoop(OdDbHatch::kExternal | OdDbHatch::kPolyline,
                      points2({OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10)}),
                      OdGeDoubleArray{0.0, 0.5, 0.0});
        e->appendLoop(OdDbHatch::kDefault, allEdges());
        e->appendSeedPoint(OdGePoint2d(1, 1));
        e->appendSeedPoint(OdGePoint2d(2, 3));
        e->setPixelSize(0.25);
        return OdDbEntityPtr(e);
    });
    QTest::newRow("aligned dimension") << EntityFactory([](OdDbDatabase* db) {
        OdDbAlignedDimensionPtr dim = linearDimension<OdDbAlignedDimension>(db);
        return OdDbEntityPtr(dim);
    });
    QTest::newRow("rotated dimension") << EntityFactory([](OdDbDatabase* db) {
        OdDbRotatedDimensionPtr dim = linearDimension<OdDbRotatedDimension>(db);
        dim->setRotation(0.75);
        return OdDbEntityPtr(dim);
    });
    QTest::newRow("radial dimension") << EntityFactory([](OdDbDatabase* db) {
        OdDbRadialDimensionPtr dim = made<OdDbRadialDimension>(db);
        dim->setCenter(OdGePoint3d(1, 1, 0));
        dim->setChordPoint(OdGePoint3d(4, 5, 0));
        dim->setLeaderLength(2.0);
        dim->setTextPosition(OdGePoint3d(6, 7, 0));
        return OdDbEntityPtr(dim);
    });
    QTest::newRow("diametric dimension") << EntityFactory([](OdDbDatabase* db) {
        OdDbDiametricDimensionPtr dim = made<OdDbDiametricDimension>(db);
        dim->setChordPoint(OdGePoint3d(4, 5, 0));
        dim->setFarChordPoint(OdGePoint3d(-2, -3, 0));
        dim->setLeaderLength(1.0);
        return OdDbEntityPtr(dim);
    });
    QTest::newRow("angular dimension, two lines") << EntityFactory([](OdDbDatabase* db) {
        OdDb2LineAngularDimensionPtr dim = made<OdDb2LineAngularDimension>(db);
        dim->setNormal(OdGeVector3d(0, 0, -1));
        dim->setXLine1Start(OdGePoint3d(0, 0, 0));
        dim->setXLine1End(OdGePoint3d(10, 0, 0));
        dim->setXLine2Start(OdGePoint3d(0, 0, 0));
        dim->setXLine2End(OdGePoint3d(0, 10, 0));
        dim->setArcPoint(OdGePoint3d(5, 5, 0));
        return OdDbEntityPtr(dim);
    });
    QTest::newRow("angular dimension, three points") << EntityFactory([](OdDbDatabase* db) {
        OdDb3PointAngularDimensionPtr dim = made<OdDb3PointAngularDimension>(db);
        dim->setCenterPoint(OdGePoint3d(0, 0, 0));
        dim->setXLine1Point(OdGePoint3d(10, 0, 0));
        dim->setXLine2Point(OdGePoint3d(0, 10, 0));
        dim->setArcPoint(OdGePoint3d(6, 6, 0));
        return OdDbEntityPtr(dim);
    });
    QTest::newRow("ordinate dimension") << EntityFactory([](OdDbDatabase* db) {
        OdDbOrdinateDimensionPtr dim = made<OdDbOrdinateDimension>(db);
        dim->setOrigin(OdGePoint3d(0, 0, 0));
        dim->setDefiningPoint(OdGePoint3d(5, 3, 0));
        dim->setLeaderEndPoint(OdGePoint3d(5, 8, 0));
        dim->useXAxis();
        return OdDbEntityPtr(dim);
    });
    QTest::newRow("arc length dimension") << EntityFactory([](OdDbDatabase* db) {
        OdDbArcDimensionPtr dim = made<OdDbArcDimension>(db);
        dim->setCenterPoint(OdGePoint3d(0, 0, 0));
        dim->setXLine1Point(OdGePoint3d(5, 0, 0));
        dim->setXLine2Point(OdGePoint3d(0, 5, 0));
        dim->setArcPoint(OdGePoint3d(4, 4, 0));
        dim->setArcStartParam(0.0);
        dim->setArcEndParam(1.5);
        dim->setHasLeader(true);
        dim->setLeader1Point(OdGePoint3d(1, 1, 0));
        dim->setLeader2Point(OdGePoint3d(2, 2, 0));
        return OdDbEntityPtr(dim);
    });
    QTest::newRow("raster image") << EntityFactory([](OdDbDatabase* db) {
        OdDbRasterImagePtr e = made<OdDbRasterImage>(db);
        e->setOrigin(OdGePoint3d(1, 2, 0));
        e->setVectors(OdGeVector3d(0.5, 0, 0), OdGeVector3d(0, 0.5, 0));
        e->setImageSize(OdGeVector2d(640, 480));
        e->setClipBoundary(OdDbRasterImage::kPoly,
                           points2({OdGePoint2d(-0.5, -0.5), OdGePoint2d(100, 0), OdGePoint2d(50, 200)}));
        e->setClipped(true);
        return OdDbEntityPtr(e);
    });
    QTest::newRow("wipeout") << EntityFactory([](OdDbDatabase* db) {
        OdDbWipeoutPtr e = made<OdDbWipeout>(db);
        e->setOrigin(OdGePoint3d(-1, -1, 0));
        e->setVectors(OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0));
        e->setClipBoundary(OdDbRasterImage::kRect, points2({OdGePoint2d(-0.5, -0.5), OdGePoint2d(0.5, 0.5)}));
        return OdDbEntityPtr(e);
    });
}

void TestDrawingEntities::filingKeepsEveryField()
{
    QFETCH(EntityFactory, factory);
    OdDbDatabasePtr db = newDatabase();
    OdDbEntityPtr entity = factory(db);
    const QStringList written = dxfItems(entity, db);
    QVERIFY(written.contains("8=Walls"));
    QVERIFY(written.contains("62=4"));
    // The binary form (undo, copies) and the group-code form both keep every
    // field: what the copies write equals what the original wrote.
    OdDbEntityPtr binaryCopy = dwgRoundTrip(entity.get(), db.get());
    QCOMPARE(dxfItems(binaryCopy, db), written);
    OdDbEntityPtr dxfCopy = dxfRoundTrip(entity.get(), db.get());
    QCOMPARE(dxfItems(dxfCopy, db), written);
    QCOMPARE(dxfCopy->linetypeScale(), 2.5);
    QCOMPARE(dxfCopy->lineWeight(), OdDb::kLnWt035);
}

TRV_TEST_MAIN(TestDrawingEntities)
#include "tst_drawingentities.moc"
