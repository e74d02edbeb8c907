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
#include "OdDbDxfReader.h"
#include "OdDbDxfWriter.h"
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

// Registering these types lets data rows carry vectors, points, factories and extents as QFETCH
// columns.
Q_DECLARE_METATYPE(OdGeVector3d)
Q_DECLARE_METATYPE(OdGePoint3d)
using EntityFactory = std::function<OdDbEntityPtr(OdDbDatabase*)>;
// Rows hold a factory rather than an entity, so each run builds its entity against the database
// that the test function makes for it.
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
    // Reuses the filing rows, so every entity kind there is also written to a whole file and read
    // back.
    void fileRoundTripKeepsEveryEntity_data() { filingKeepsEveryField_data(); }
    void fileRoundTripKeepsEveryEntity();
    // The same rows again, each moved by one transformation and checked against its old extents.
    void transformMovesExtents_data() { filingKeepsEveryField_data(); }
    void transformMovesExtents();
    void dxfGroups_data();
    void dxfGroups();
    void readsFilesWithoutMarkers();
    void refusesBadValues_data();
    void refusesBadValues();
    void extents_data();
    void extents();
    void splineThroughFitPoints_data();
    void splineThroughFitPoints();
    void blockReferenceExtents();
    void selfReferencingBlockEnds();
    void ownedEntitiesFollowTheirOwner();
    void textAlignment();
    void mtextAttachment();
    void hatchLoops();
    void ellipseAngles();
    void dimensionPoints();
    void corruptBinaryCountIsRefused();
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

    // Both copies must meet the same expectations. The database is passed so the copies resolve
    // the layer by name.
    for (const OdDbCirclePtr& copy : {dwgRoundTrip(circle.get(), db), dxfRoundTrip(circle.get(), db)}) {
        QCOMPARE_POINT(copy->center(), circle->center());
        QCOMPARE(copy->radius(), 4.25);
        QCOMPARE(copy->thickness(), 0.5);
        // Compared with the normalised vector, because (0,1,1) is stored with unit length.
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
    // A bare circle with default colour, thickness and normal writes no groups for them, only its
    // layer, centre and radius.
    QCOMPARE(dxfItems(circle), QStringList({"100=AcDbEntity", "8=0", "100=AcDbCircle", "10=1,2,3", "40=5"}));

    // A file without markers (old releases) reads the same.
    OdDbCirclePtr read = OdDbCircle::createObject();
    // Groups without markers: 62 gives the colour and 39 gives the thickness, and they are read in
    // the same way as after markers.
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
    // Code 10 is in the plane's coordinates. With normal -Z the plane's X and Z axes are the
    // world's -X and -Z, so the world centre is (-1,2,-3).
    QCOMPARE(dxfRead(circle.get(), {"100=AcDbEntity", "8=0", "100=AcDbCircle", "10=1,2,3", "40=1", "210=0,0,-1"}), eOk);
    QCOMPARE_POINT(circle->center(), OdGePoint3d(-1.0, 2.0, -3.0));
    OdGePoint3d start;
    circle->getStartPoint(start);
    // The start lies at angle 0 along the plane's X axis, which here is -X: (-1,2,-3) plus 1 along
    // -X gives (-2,2,-3).
    QCOMPARE_POINT(start, OdGePoint3d(-2.0, 2.0, -3.0));
    // On writing, the centre goes back into plane coordinates, so the groups match what was read.
    QVERIFY(dxfItems(circle).contains("10=1,2,3"));
    QVERIFY(dxfItems(circle).contains("210=0,0,-1"));
}

void TestDrawingEntities::circleRefusesBadValues()
{
    OdDbCirclePtr circle = OdDbCircle::createObject();
    QVERIFY_EXCEPTION_THROWN(circle->setRadius(-1.0), OdError);
    QVERIFY_EXCEPTION_THROWN(circle->setNormal(OdGeVector3d(0.0, 0.0, 0.0)), OdError);
    // A negative radius in a file is returned as eInvalidInput, while the setter throws.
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
    // Centre (1,0,0) with radius 2 in the XY plane spans x from -1 to 3 and y from -2 to 2.
    QTest::newRow("flat") << OdGeVector3d::kZAxis << 0.0 << OdGePoint3d(-1, -2, 0) << OdGePoint3d(3, 2, 0);
    // The thickness extrudes along the normal, raising the top of the box to z = 2.
    QTest::newRow("thick") << OdGeVector3d::kZAxis << 2.0 << OdGePoint3d(-1, -2, 0) << OdGePoint3d(3, 2, 2);
    // With normal X the circle stands in the plane x = 1 and spans ±2 in both y and z.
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

// Full precision of π, so angle checks to 1e-12 hold.
constexpr double kPi = 3.141592653589793;

// The block table is opened for write only for the add. References use the returned id, and the
// origin defaults to the world origin.
OdDbObjectId addBlock(OdDbDatabase* db, const OdString& name, const OdGePoint3d& origin = OdGePoint3d::kOrigin)
{
    OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    block->setOrigin(origin);
    return blocks->add(block);
}

// Opens the block record for write and returns the id the entity is given there.
OdDbObjectId appendTo(const OdDbObjectId& blockId, OdDbEntity* entity)
{
    OdDbBlockTableRecordPtr block = blockId.safeOpenObject(OdDb::kForWrite);
    return block->appendOdDbEntity(entity);
}

// Looks up the name first, so several calls in one database share a single layer; only when none
// exists is one added.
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

// One closed loop with one edge of each kind: a line from (0,0) to (10,0), an arc on (10,5) to
// (10,10), a clockwise elliptical arc back to (0,10), and a rational quadratic spline down to
// (0,0).
OdDbHatch::EdgeArray allEdges()
{
    OdDbHatch::EdgeArray edges(4);
    edges[0].type = OdDbHatch::kLine;
    edges[0].start.set(0.0, 0.0);
    edges[0].end.set(10.0, 0.0);
    edges[1].type = OdDbHatch::kCirArc;
    edges[1].start.set(10.0, 5.0);
    edges[1].radius = 5.0;
    // From -90° to 90° around (10,5) with radius 5: the arc starts at (10,0), bulges out to x = 15
    // and ends at (10,10).
    edges[1].startAngle = -kPi / 2.0;
    edges[1].endAngle = kPi / 2.0;
    edges[2].type = OdDbHatch::kEllArc;
    // Here start is the centre (5,10) and end the major axis (5,0), with radius as the axis ratio.
    // At angle 0 the arc begins at (10,10), and running clockwise it ends at (0,10).
    edges[2].start.set(5.0, 10.0);
    edges[2].end.set(5.0, 0.0);
    edges[2].radius = 0.5;
    edges[2].startAngle = 0.0;
    edges[2].endAngle = kPi;
    edges[2].counterClockwise = false;
    edges[3].type = OdDbHatch::kSpline;
    edges[3].degree = 2;
    edges[3].rational = true;
    // Three control points at degree 2 need 3 + 2 + 1 = 6 knots, clamped at both ends.
    edges[3].knots = OdGeDoubleArray{0.0, 0.0, 0.0, 1.0, 1.0, 1.0};
    edges[3].controlPoints = points2({OdGePoint2d(0, 10), OdGePoint2d(-2, 5), OdGePoint2d(0, 0)});
    // One weight per control point. The middle weight below 1 is what makes the rational flag
    // matter.
    edges[3].weights = OdGeDoubleArray{1.0, 0.7, 1.0};
    edges[3].fitPoints = points2({OdGePoint2d(0, 10), OdGePoint2d(0, 0)});
    edges[3].startTangent.set(-1.0, 0.0);
    edges[3].endTangent.set(1.0, 0.0);
    return edges;
}

template <class T>
OdSmartPtr<T> linearDimension(OdDbDatabase* db)
{
    // Shared by the aligned and rotated rows and by dimensionPoints. That test reads these points
    // back as groups 13, 14 and 10.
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
    // Each factory builds a free entity from made(), so its layer Walls and colour 4 show up in
    // the written groups.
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
        // Index, point, bulge, start width, end width. Every vertex has different widths, so a
        // field that gets lost changes the written groups.
        e->addVertexAt(0, OdGePoint2d(0, 0), 0.5, 1.0, 2.0);
        e->addVertexAt(1, OdGePoint2d(10, 0), 0.0, 2.0, 0.5);
        // A bulge of -1 is a clockwise half circle on the last segment, which exists only because
        // the polyline is closed.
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
        // A normal lying along no axis, so the plane's axes are not simple sign flips.
        e->setNormal(OdGeVector3d(1, 1, 1));
        return OdDbEntityPtr(e);
    });
    QTest::newRow("arc") << EntityFactory([](OdDbDatabase* db) {
        OdDbArcPtr e = made<OdDbArc>(db);
        e->setCenter(OdGePoint3d(1, 2, 0));
        e->setRadius(3.0);
        e->setStartAngle(0.25);
        // The end angle of 4.0 is past π, so the arc covers more than half a turn.
        e->setEndAngle(4.0);
        e->setThickness(1.5);
        return OdDbEntityPtr(e);
    });
    QTest::newRow("ellipse") << EntityFactory([](OdDbDatabase* db) {
        OdDbEllipsePtr e = made<OdDbEllipse>(db);
        // Centre, normal, major axis (3,4,0) of length 5, ratio 0.25, then start and end
        // parameters.
        e->set(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 1), OdGeVector3d(3, 4, 0), 0.25, 0.5, 2.5);
        return OdDbEntityPtr(e);
    });
    QTest::newRow("spline") << EntityFactory([](OdDbDatabase* db) {
        OdDbSplinePtr e = made<OdDbSpline>(db);
        // Degree 2, rational: four control points need 4 + 2 + 1 = 7 knots and four weights.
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
        // Characters outside ASCII must come through both filers unchanged.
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
        // Unequal scale factors with a flipped normal, so axes cannot be swapped without changing
        // the groups.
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
        // Only edge 2 is hidden, so the edge flags must keep the edge's position.
        e->makeEdgeInvisibleAt(2);
        return OdDbEntityPtr(e);
    });
    QTest::newRow("ray") << EntityFactory([](OdDbDatabase* db) {
        OdDbRayPtr e = made<OdDbRay>(db);
        e->setBasePoint(OdGePoint3d(1, 2, 3));
        // Direction (0,3,4) has length 5. The copies must write whatever the original stored.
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
        // Front clipping is switched on with a distance, and the viewport is turned off, so
        // several on/off states are filed at once.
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
        // Three vertices with three bulges, the second a bulge of 0.5, in a loop flagged both
        // external and polyline.
        e->appendLoop(OdDbHatch::kExternal | OdDbHatch::kPolyline,
                      points2({OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10)}),
                      OdGeDoubleArray{0.0, 0.5, 0.0});
        e->appendLoop(OdDbHatch::kDefault, allEdges());
        // Two seed points, so the count and order of seeds are both checked.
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
        // Polygon clipping with three points, the first outside the image, then clipping switched
        // on.
        e->setClipBoundary(OdDbRasterImage::kPoly,
                           points2({OdGePoint2d(-0.5, -0.5), OdGePoint2d(100, 0), OdGePoint2d(50, 200)}));
        e->setClipped(true);
        return OdDbEntityPtr(e);
    });
    QTest::newRow("wipeout") << EntityFactory([](OdDbDatabase* db) {
        OdDbWipeoutPtr e = made<OdDbWipeout>(db);
        e->setOrigin(OdGePoint3d(-1, -1, 0));
        e->setVectors(OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0));
        // A rectangular boundary given by two opposite corners.
        e->setClipBoundary(OdDbRasterImage::kRect, points2({OdGePoint2d(-0.5, -0.5), OdGePoint2d(0.5, 0.5)}));
        return OdDbEntityPtr(e);
    });
}

void TestDrawingEntities::filingKeepsEveryField()
{
    QFETCH(EntityFactory, factory);
    OdDbDatabasePtr db = newDatabase();
    OdDbEntityPtr entity = factory(db);
    // What the original writes is the reference. Comparing whole group lists checks every written
    // field without accessors for each class.
    const QStringList written = dxfItems(entity, db);
    QVERIFY(written.contains("8=Walls"));
    QVERIFY(written.contains("62=4"));
    // The binary form (undo, copies) and the group-code form both keep every
    // field: what the copies write equals what the original wrote.
    OdDbEntityPtr binaryCopy = dwgRoundTrip(entity.get(), db.get());
    // The binary copy must write the same groups, in the same order, as the original.
    QCOMPARE(dxfItems(binaryCopy, db), written);
    OdDbEntityPtr dxfCopy = dxfRoundTrip(entity.get(), db.get());
    QCOMPARE(dxfItems(dxfCopy, db), written);
    QCOMPARE(dxfCopy->linetypeScale(), 2.5);
    QCOMPARE(dxfCopy->lineWeight(), OdDb::kLnWt035);
}


void TestDrawingEntities::fileRoundTripKeepsEveryEntity()
{
    // Written to a file by the writer and read back by the reader: the entity
    // comes back as its own class, with its handle and every field.
    QFETCH(EntityFactory, factory);
    OdDbDatabasePtr db = newDatabase();
    OdDbEntityPtr entity = factory(db);
    // Appended so the writer includes it and it gets a handle to be found by afterwards.
    const OdDbObjectId id = appendToModelSpace(db, entity);
    const QStringList written = dxfItems(entity, db);
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject();
    odDbWriteDxf(db, stream.get());
    // The reader gets a second stream built over the written data, named entity.dxf.
    OdStreamBufPtr file =
        OdMemoryStreamBuf::createObject(static_cast<OdMemoryStreamBuf*>(stream.get())->data(), OD_T("entity.dxf"));
    OdDbDatabasePtr read = odDbReadDxf(&services(), file.get());
    // Looked up by the handle from before the file, so the handle has to survive the write and
    // read.
    OdDbEntityPtr back = read->getOdDbObjectId(id.getHandle()).safeOpenObject();
    QCOMPARE(back->isA(), entity->isA());
    QCOMPARE(dxfItems(back, read), written);
}

void TestDrawingEntities::transformMovesExtents()
{
    QFETCH(EntityFactory, factory);
    OdDbDatabasePtr db = newDatabase();
    OdDbEntityPtr entity = factory(db);
    OdGeExtents3d before;
    // Rows without finite extents are skipped rather than failed.
    if (entity->getGeomExtents(before) != eOk)
        QSKIP("no extents: unbounded, or an empty block");
    // A quarter turn, doubled and moved: boxes stay boxes under it.
    const OdGeMatrix3d transform = OdGeMatrix3d::translation(OdGeVector3d(5, -3, 2))
                                   * OdGeMatrix3d::rotation(kPi / 2.0, OdGeVector3d::kZAxis)
                                   * OdGeMatrix3d::scaling(2.0);
    const OdResult result = entity->transformBy(transform);
    // Only a viewport may refuse with eNotApplicable; any other refusal fails on the next check.
    if (result == eNotApplicable && entity->isKindOf(OdDbViewport::desc()))
        QSKIP("viewports do not turn on the paper");
    QCOMPARE(result, eOk);
    OdGeExtents3d after;
    QCOMPARE(entity->getGeomExtents(after), eOk);
    OdGeExtents3d expected;
    // Two transformed corners are enough for the new box. Example: (0,0,0)-(1,2,0) doubles to
    // (0,0)-(2,4), turns to (0,0)-(-4,2) and moves to (5,-3,2)-(1,-1,2), which is the box
    // (1,-3,2)-(5,-1,2).
    expected.addPoint(transform * before.minPoint());
    expected.addPoint(transform * before.maxPoint());
    // A looser tolerance, because a transformation can move some fields more than others.
    QVERIFY2(samePoint(after.minPoint(), expected.minPoint(), 1e-6) && samePoint(after.maxPoint(), expected.maxPoint(), 1e-6),
             qPrintable(QString("(%1 %2 %3)-(%4 %5 %6)")
                            .arg(after.minPoint().x)
                            .arg(after.minPoint().y)
                            .arg(after.minPoint().z)
                            .arg(after.maxPoint().x)
                            .arg(after.maxPoint().y)
                            .arg(after.maxPoint().z)));
}

void TestDrawingEntities::dxfGroups_data()
{
    QTest::addColumn<EntityFactory>("factory");
    QTest::addColumn<QStringList>("groups");
    // These factories ignore the database, so only layer "0" and the class's own groups appear.
    QTest::newRow("arc: angles in degrees") << EntityFactory([](OdDbDatabase*) {
        OdDbArcPtr e = OdDbArc::createObject();
        e->setCenter(OdGePoint3d(1, 2, 0));
        e->setRadius(3.0);
        e->setStartAngle(kPi / 2.0);
        e->setEndAngle(kPi);
        return OdDbEntityPtr(e);
    }) << QStringList{"100=AcDbEntity", "8=0", "100=AcDbCircle", "10=1,2,0", "40=3", "100=AcDbArc", "50=90", "51=180"};
    QTest::newRow("text: both markers, alignment point") << EntityFactory([](OdDbDatabase*) {
        OdDbTextPtr e = OdDbText::createObject();
        e->setPosition(OdGePoint3d(1, 2, 0));
        e->setAlignmentPoint(OdGePoint3d(3, 2, 0));
        e->setHeight(2.0);
        e->setTextString(OD_T("A"));
        e->setHorizontalMode(OdDb::kTextRight);
        e->setVerticalMode(OdDb::kTextTop);
        return OdDbEntityPtr(e);
    }) << QStringList{"100=AcDbEntity", "8=0", "100=AcDbText", "10=1,2,0", "40=2", "1=A", "72=2",
                      "11=3,2,0", "100=AcDbText", "73=3"};
    QTest::newRow("lightweight polyline") << EntityFactory([](OdDbDatabase*) {
        OdDbPolylinePtr e = OdDbPolyline::createObject();
        e->addVertexAt(0, OdGePoint2d(0, 0), 1.0);
        e->addVertexAt(1, OdGePoint2d(4, 0));
        e->setClosed(true);
        return OdDbEntityPtr(e);
    }) << QStringList{"100=AcDbEntity", "8=0", "100=AcDbPolyline", "90=2", "70=1", "10=0,0,0", "42=1", "10=4,0,0"};
    QTest::newRow("ellipse") << EntityFactory([](OdDbDatabase*) {
        OdDbEllipsePtr e = OdDbEllipse::createObject();
        e->set(OdGePoint3d(1, 1, 0), OdGeVector3d::kZAxis, OdGeVector3d(2, 0, 0), 0.5);
        return OdDbEntityPtr(e);
    }) << QStringList{"100=AcDbEntity", "8=0",  "100=AcDbEllipse", "10=1,1,0", "11=2,0,0",
                      "40=0.5",        "41=0", "42=6.28318530718"};
    QTest::newRow("rotated dimension") << EntityFactory([](OdDbDatabase*) {
        OdDbRotatedDimensionPtr e = OdDbRotatedDimension::createObject();
        e->setXLine1Point(OdGePoint3d(0, 0, 0));
        e->setXLine2Point(OdGePoint3d(4, 0, 0));
        e->setDimLinePoint(OdGePoint3d(4, 2, 0));
        e->setRotation(kPi / 2.0);
        return OdDbEntityPtr(e);
    }) << QStringList{"100=AcDbEntity", "8=0", "100=AcDbDimension", "2=", "10=4,2,0", "11=0,0,0", "70=32", "71=5",
                      "3=Standard", "100=AcDbAlignedDimension", "13=0,0,0", "14=4,0,0", "50=90",
                      "100=AcDbRotatedDimension"};
    QTest::newRow("3D face: invisible edges") << EntityFactory([](OdDbDatabase*) {
        OdDbFacePtr e = OdDbFace::createObject();
        e->setVertexAt(1, OdGePoint3d(1, 0, 0));
        e->setVertexAt(2, OdGePoint3d(1, 1, 0));
        e->setVertexAt(3, OdGePoint3d(1, 1, 0));
        e->makeEdgeInvisibleAt(1);
        e->makeEdgeInvisibleAt(3);
        return OdDbEntityPtr(e);
    }) << QStringList{"100=AcDbEntity", "8=0", "100=AcDbFace", "10=0,0,0", "11=1,0,0", "12=1,1,0", "13=1,1,0", "70=10"};
}

void TestDrawingEntities::dxfGroups()
{
    QFETCH(EntityFactory, factory);
    QFETCH(QStringList, groups);
    OdDbDatabasePtr db = newDatabase();
    // dxfItems gets no database, as in the rows' factories.
    QCOMPARE(dxfItems(factory(db)), groups);
}

void TestDrawingEntities::readsFilesWithoutMarkers()
{
    // Old releases write an entity's groups in one run, without subclass markers.
    OdDbDatabasePtr db = newDatabase();
    addLayer(db, OD_T("L1"));
    OdDbArcPtr arc = OdDbArc::createObject();
    // The 210 extrusion applies without markers as well: plane point (1,2,0) with normal -Z is
    // world (-1,2,0), and 50=90 gives π/2.
    QCOMPARE(dxfRead(arc.get(), {"8=L1", "62=2", "10=1,2,0", "40=3", "50=90", "51=270", "210=0,0,-1"}, db), eOk);
    QCOMPARE(arc->layer(), OdString(OD_T("L1")));
    QCOMPARE(arc->colorIndex(), OdInt16(2));
    QCOMPARE_POINT(arc->center(), OdGePoint3d(-1, 2, 0));
    QVERIFY(std::fabs(arc->startAngle() - kPi / 2.0) < 1e-12);

    OdDbTextPtr text = OdDbText::createObject();
    // Groups 72 and 11 come in one run; 72=4 must still give the middle mode and the alignment
    // point (5,1,0).
    QCOMPARE(dxfRead(text.get(), {"8=0", "10=1,1,0", "40=2.5", "1=R12", "72=4", "11=5,1,0", "73=0"}, db), eOk);
    QCOMPARE(text->textString(), OdString(OD_T("R12")));
    QCOMPARE(text->horizontalMode(), OdDb::kTextMid);
    QCOMPARE_POINT(text->alignmentPoint(), OdGePoint3d(5, 1, 0));

    // A block named before its definition was read is found once it exists.
    OdDbBlockReferencePtr insert = OdDbBlockReference::createObject();
    // Names a block that is not in the database yet. The reference stays unresolved, and the read
    // still succeeds.
    QCOMPARE(dxfRead(insert.get(), {"8=0", "2=LATER", "10=3,4,0", "41=2", "50=45"}, db), eOk);
    QVERIFY(insert->blockTableRecord().isNull());
    const OdDbObjectId later = addBlock(db, OD_T("LATER"));
    // Appending to model space after the block exists is what links the name to its id.
    appendToModelSpace(db, insert);
    QCOMPARE(insert->blockTableRecord(), later);
    QCOMPARE(insert->scaleFactors().x, 2.0);
    // 41=2 is the X scale, and 50=45 is π/4 radians.
    QVERIFY(std::fabs(insert->rotation() - kPi / 4.0) < 1e-12);

    // The kind's own groups share numbers with the common part only after markers.
    OdDbArcDimensionPtr arcDim = OdDbArcDimension::createObject();
    // Codes 70 and 41 occur twice. Before the AcDbArcDimension marker 41=1.25 is the text line
    // spacing; after it 41=2 is the arc's end parameter, and 70=1 marks it partial.
    QCOMPARE(dxfRead(arcDim.get(), {"100=AcDbEntity", "8=0", "100=AcDbDimension", "10=1,1,0", "70=37", "41=1.25",
                                    "100=AcDbArcDimension", "15=0,0,0", "70=1", "40=0.5", "41=2"},
                     db),
             eOk);
    QCOMPARE(arcDim->textLineSpacingFactor(), 1.25);
    QCOMPARE(arcDim->arcEndParam(), 2.0);
    QVERIFY(arcDim->isPartial());
}

void TestDrawingEntities::refusesBadValues_data()
{
    QTest::addColumn<EntityFactory>("factory");
    QTest::addColumn<QStringList>("groups");
    // Builds a bare instance from a class descriptor, with no database and no fields set, so only
    // the listed groups reach dxfIn.
    auto make = [](OdRxClass* (*desc)()) {
        return EntityFactory([desc](OdDbDatabase*) { return OdDbEntityPtr(desc()->create()); });
    };
    QTest::newRow("circle at NaN") << make(&OdDbCircle::desc) << QStringList{"10=nan,0,0", "40=1"};
    QTest::newRow("arc, infinite radius") << make(&OdDbArc::desc) << QStringList{"10=0,0,0", "40=inf"};
    QTest::newRow("ellipse without axis") << make(&OdDbEllipse::desc) << QStringList{"10=0,0,0", "11=0,0,0", "40=1"};
    QTest::newRow("ellipse ratio 0") << make(&OdDbEllipse::desc) << QStringList{"11=1,0,0", "40=0"};
    // Knots 0, 2, 1, 3 fall between the second and third value.
    QTest::newRow("spline, falling knots")
        << make(&OdDbSpline::desc)
        << QStringList{"71=1", "40=0", "40=2", "40=1", "40=3", "10=0,0,0", "10=1,0,0"};
    // Degree 99 with a single control point.
    QTest::newRow("spline degree 99") << make(&OdDbSpline::desc) << QStringList{"71=99", "10=0,0,0"};
    QTest::newRow("insert scaled by 0") << make(&OdDbBlockReference::desc) << QStringList{"2=B", "41=0"};
    QTest::newRow("text of negative height") << make(&OdDbText::desc) << QStringList{"1=x", "40=-2"};
    QTest::newRow("polyline vertex at NaN") << make(&OdDbPolyline::desc) << QStringList{"90=1", "10=nan,1,0"};
    // The base point equals the second point, so there is no direction.
    QTest::newRow("construction line without direction") << make(&OdDbXline::desc)
                                                         << QStringList{"10=0,0,0", "11=0,0,0"};
}

void TestDrawingEntities::refusesBadValues()
{
    QFETCH(EntityFactory, factory);
    QFETCH(QStringList, groups);
    OdDbEntityPtr entity = factory(nullptr);
    // Every row must give eInvalidInput specifically, not just any failure.
    QCOMPARE(dxfRead(entity.get(), groups), eInvalidInput);
}

void TestDrawingEntities::extents_data()
{
    QTest::addColumn<EntityFactory>("factory");
    QTest::addColumn<OdGeExtents3d>("expected");
    QTest::newRow("quarter arc") << EntityFactory([](OdDbDatabase*) {
        OdDbArcPtr e = OdDbArc::createObject();
        e->setCenter(OdGePoint3d(1, 1, 0));
        e->setRadius(2.0);
        e->setEndAngle(kPi / 2.0);
        return OdDbEntityPtr(e);
    }) << OdGeExtents3d(OdGePoint3d(1, 1, 0), OdGePoint3d(3, 3, 0));
    QTest::newRow("arc through the left") << EntityFactory([](OdDbDatabase*) {
        OdDbArcPtr e = OdDbArc::createObject();
        e->setRadius(2.0);
        e->setStartAngle(kPi / 4.0);
        e->setEndAngle(-kPi / 4.0);
        return OdDbEntityPtr(e);
    }) << OdGeExtents3d(OdGePoint3d(-2, -2, 0), OdGePoint3d(std::sqrt(2.0), 2, 0));
    QTest::newRow("turned ellipse") << EntityFactory([](OdDbDatabase*) {
        OdDbEllipsePtr e = OdDbEllipse::createObject();
        e->set(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d(0, 4, 0), 0.5);
        return OdDbEntityPtr(e);
    }) << OdGeExtents3d(OdGePoint3d(-2, -4, 0), OdGePoint3d(2, 4, 0));
    QTest::newRow("spline of degree 1") << EntityFactory([](OdDbDatabase*) {
        OdDbSplinePtr e = OdDbSpline::createObject();
        e->setNurbsData(1, false, false, false,
                        OdGePoint3dArray{OdGePoint3d(0, 0, 0), OdGePoint3d(5, 7, 0), OdGePoint3d(9, -1, 2)},
                        OdGeDoubleArray{0, 0, 1, 2, 2}, OdGeDoubleArray());
        return OdDbEntityPtr(e);
    }) << OdGeExtents3d(OdGePoint3d(0, -1, 0), OdGePoint3d(9, 7, 2));
    QTest::newRow("hatch with a half circle") << EntityFactory([](OdDbDatabase*) {
        OdDbHatchPtr e = OdDbHatch::createObject();
        e->setElevation(3.0);
        e->appendLoop(OdDbHatch::kPolyline, points2({OdGePoint2d(0, 0), OdGePoint2d(2, 0)}), OdGeDoubleArray{1.0, 0.0});
        // A bulge of 1 from (0,0) to (2,0) is a half circle of radius 1 below the chord. The
        // elevation sets z = 3.
        return OdDbEntityPtr(e);
    }) << OdGeExtents3d(OdGePoint3d(0, -1, 3), OdGePoint3d(2, 0, 3));
    QTest::newRow("hatch of edges") << EntityFactory([](OdDbDatabase*) {
        OdDbHatchPtr e = OdDbHatch::createObject();
        OdDbHatch::EdgeArray edges = allEdges();
        // Drops the spline, whose control point at x = -2 would widen the box. The arc still
        // reaches x = 10 + 5 = 15.
        edges.pop_back();
        e->appendLoop(OdDbHatch::kDefault, edges);
        return OdDbEntityPtr(e);
    }) << OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(15, 10, 0));
    QTest::newRow("solid on its back") << EntityFactory([](OdDbDatabase*) {
        OdDbSolidPtr e = OdDbSolid::createObject();
        e->setPointAt(1, OdGePoint3d(4, 0, 0));
        e->setPointAt(2, OdGePoint3d(0, 3, 0));
        e->setPointAt(3, OdGePoint3d(0, 3, 0));
        e->setThickness(2.0);
        e->setNormal(OdGeVector3d(0, 0, -1));
        // The thickness extrudes along the normal -Z, so the box runs from z = 0 down to -2.
        return OdDbEntityPtr(e);
    }) << OdGeExtents3d(OdGePoint3d(0, 0, -2), OdGePoint3d(4, 3, 0));
    QTest::newRow("polyline of two half circles") << EntityFactory([](OdDbDatabase*) {
        OdDbPolylinePtr e = OdDbPolyline::createObject();
        e->addVertexAt(0, OdGePoint2d(0, 0), 1.0);
        e->addVertexAt(1, OdGePoint2d(2, 0), 1.0);
        e->setClosed(true);
        e->setElevation(1.0);
        e->setNormal(OdGeVector3d(0, 0, -1));
        return OdDbEntityPtr(e);
    }) << OdGeExtents3d(OdGePoint3d(-2, -1, -1), OdGePoint3d(0, 1, -1));
    QTest::newRow("open polyline, bulge at the end ignored") << EntityFactory([](OdDbDatabase*) {
        OdDbPolylinePtr e = OdDbPolyline::createObject();
        e->addVertexAt(0, OdGePoint2d(0, 0), -1.0);
        e->addVertexAt(1, OdGePoint2d(2, 0), 1.0);
        // The bulge of -1 makes the half circle from (0,0) to (2,0) rise to y = 1. The last
        // vertex's bulge has no segment when the polyline is open.
        return OdDbEntityPtr(e);
    }) << OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 1, 0));
    QTest::newRow("image") << EntityFactory([](OdDbDatabase*) {
        OdDbRasterImagePtr e = OdDbRasterImage::createObject();
        e->setImageSize(OdGeVector2d(10, 5));
        // With no origin or vectors set, the box spans the image size: (0,0)-(10,5).
        return OdDbEntityPtr(e);
    }) << OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 5, 0));
    QTest::newRow("leader") << EntityFactory([](OdDbDatabase*) {
        OdDbLeaderPtr e = OdDbLeader::createObject();
        e->appendVertex(OdGePoint3d(1, 5, 0));
        e->appendVertex(OdGePoint3d(-1, 2, 1));
        return OdDbEntityPtr(e);
    }) << OdGeExtents3d(OdGePoint3d(-1, 2, 0), OdGePoint3d(1, 5, 1));
}

void TestDrawingEntities::extents()
{
    QFETCH(EntityFactory, factory);
    QFETCH(OdGeExtents3d, expected);
    OdDbEntityPtr entity = factory(nullptr);
    OdGeExtents3d extents;
    QCOMPARE(entity->getGeomExtents(extents), eOk);
    QCOMPARE_POINT(extents.minPoint(), expected.minPoint());
    QCOMPARE_POINT(extents.maxPoint(), expected.maxPoint());
    // The copies have the same extents.
    OdGeExtents3d copied;
    // The binary copy gets no database; only its maximum corner is compared.
    QCOMPARE(dwgRoundTrip(entity.get())->getGeomExtents(copied), eOk);
    QCOMPARE_POINT(copied.maxPoint(), expected.maxPoint());
}

void TestDrawingEntities::splineThroughFitPoints_data()
{
    QTest::addColumn<OdGeVector3d>("startTangent");
    QTest::addColumn<OdGeVector3d>("endTangent");
    QTest::addColumn<double>("reach");
    QTest::addColumn<double>("tolerance");
    // A curve through three points round a corner swings out beyond them (the
    // reach as ezdxf's curve has it; without tangents both estimate them).
    QTest::newRow("no tangents") << OdGeVector3d() << OdGeVector3d() << 0.45798 << 0.02;
    // Tangents along +X at the start and +Y at the end keep that symmetry and pull the curve in.
    QTest::newRow("end tangents") << OdGeVector3d(1, 0, 0) << OdGeVector3d(0, 1, 0) << 0.29297 << 0.02;
}

void TestDrawingEntities::splineThroughFitPoints()
{
    QFETCH(OdGeVector3d, startTangent);
    QFETCH(OdGeVector3d, endTangent);
    QFETCH(double, reach);
    QFETCH(double, tolerance);
    OdDbSplinePtr spline = OdDbSpline::createObject();
    // Degree 3 with a fit tolerance of 0, so the curve passes through the three points.
    spline->setFitData(OdGePoint3dArray{OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0)}, 3, 0.0,
                       startTangent, endTangent);
    OdGeExtents3d extents;
    QCOMPARE(spline->getGeomExtents(extents), eOk);
    QVERIFY2(std::fabs(extents.maxPoint().x - 4.0 - reach) < tolerance,
             qPrintable(QString::number(extents.maxPoint().x)));
    QVERIFY2(std::fabs(extents.minPoint().y + reach) < tolerance, qPrintable(QString::number(extents.minPoint().y)));
}

void TestDrawingEntities::blockReferenceExtents()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId block = addBlock(db, OD_T("B"), OdGePoint3d(1, 0, 0));
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(1, 0, 0));
    line->setEndPoint(OdGePoint3d(3, 0, 0));
    // In block coordinates the line spans 0 to 2 along x from the block origin (1,0,0).
    appendTo(block, line);

    // Origin to the insertion point, doubled, turned a quarter.
    OdDbBlockReferencePtr insert = OdDbBlockReference::createObject();
    insert->setBlockTableRecord(block);
    insert->setPosition(OdGePoint3d(10, 10, 0));
    insert->setScaleFactors(OdGeVector3d(2, 2, 2));
    insert->setRotation(kPi / 2.0);
    appendToModelSpace(db, insert);
    OdGeExtents3d extents;
    QCOMPARE(insert->getGeomExtents(extents), eOk);
    // Doubled, 0..2 becomes 0..4; turned a quarter, it runs along y; moved, it spans (10,10) to
    // (10,14).
    QCOMPARE_POINT(extents.minPoint(), OdGePoint3d(10, 10, 0));
    QCOMPARE_POINT(extents.maxPoint(), OdGePoint3d(10, 14, 0));
    // (2,0,0) is 1 from the origin; doubled that is 2, turned it is (0,2), and moved it is
    // (10,12).
    QCOMPARE_POINT(insert->blockTransform() * OdGePoint3d(2, 0, 0), OdGePoint3d(10, 12, 0));

    // The transformation set back gives the same placement.
    OdDbBlockReferencePtr other = OdDbBlockReference::createObject();
    appendToModelSpace(db, other);
    other->setBlockTableRecord(block);
    // Decomposing the matrix must give back position, rotation and scale.
    other->setBlockTransform(insert->blockTransform());
    QCOMPARE_POINT(other->position(), OdGePoint3d(10, 10, 0));
    QVERIFY(std::fabs(other->rotation() - kPi / 2.0) < 1e-12);
    QCOMPARE(other->scaleFactors().y, 2.0);

    // The array repeats along the turned columns (here up).
    OdDbMInsertBlockPtr array = OdDbMInsertBlock::createObject();
    array->setBlockTableRecord(block);
    array->setPosition(OdGePoint3d(10, 10, 0));
    array->setScaleFactors(OdGeVector3d(2, 2, 2));
    array->setRotation(kPi / 2.0);
    array->setColumns(2);
    array->setColumnSpacing(5.0);
    appendToModelSpace(db, array);
    QCOMPARE(array->getGeomExtents(extents), eOk);
    // The column spacing (5,0) turns to (0,5) and is not doubled, so the top end rises from 14 to
    // 19.
    QCOMPARE_POINT(extents.maxPoint(), OdGePoint3d(10, 19, 0));
}

void TestDrawingEntities::selfReferencingBlockEnds()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId block = addBlock(db, OD_T("LOOP"));
    OdDbBlockReferencePtr inner = OdDbBlockReference::createObject();
    inner->setBlockTableRecord(block);
    inner->setPosition(OdGePoint3d(1, 0, 0));
    // LOOP holds a reference to itself, shifted 1 along x, so walking its contents never bottoms
    // out by itself.
    appendTo(block, inner);
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setRadius(1.0);
    appendTo(block, circle);

    OdDbBlockReferencePtr outer = OdDbBlockReference::createObject();
    outer->setBlockTableRecord(block);
    appendToModelSpace(db, outer);
    OdGeExtents3d extents;
    QCOMPARE(outer->getGeomExtents(extents), eOk);
    QCOMPARE_POINT(extents.minPoint(), OdGePoint3d(-1, -1, 0));
    // Each nested copy would reach 1 further in x, so a bound below 100 shows the walk stopped.
    QVERIFY(extents.maxPoint().x < 100.0);

    // Blocks of ten references each, twelve deep: a million million circles, of
    // which the extents visit a bounded share and end.
    OdDbObjectId level = addBlock(db, OD_T("LEAF"));
    OdDbCirclePtr leaf = OdDbCircle::createObject();
    leaf->setRadius(1.0);
    appendTo(level, leaf);
    // Each level holds ten references to the one below, and twelve levels over LEAF give 10¹²
    // circles, all on the origin.
    for (int depth = 0; depth < 12; ++depth) {
        const OdDbObjectId next = addBlock(db, OdString(QString("LEVEL%1").arg(depth)));
        for (int i = 0; i < 10; ++i) {
            OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
            reference->setBlockTableRecord(level);
            appendTo(next, reference);
        }
        level = next;
    }
    OdDbBlockReferencePtr top = OdDbBlockReference::createObject();
    top->setBlockTableRecord(level);
    appendToModelSpace(db, top);
    QCOMPARE(top->getGeomExtents(extents), eOk);
    QCOMPARE_POINT(extents.minPoint(), OdGePoint3d(-1, -1, 0));
}

void TestDrawingEntities::ownedEntitiesFollowTheirOwner()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId walls = addLayer(db, OD_T("Walls"));
    OdDb3dPolylinePtr polyline = OdDb3dPolyline::createObject();
    for (int i = 0; i < 3; ++i) {
        OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
        vertex->setPosition(OdGePoint3d(i, i * 2, i * 3));
        polyline->appendVertex(vertex);
    }
    // The count is checked before and after appending, so appending to model space neither drops
    // nor repeats vertices.
    QCOMPARE(polyline->numVertices(), OdUInt32(3));
    polyline->makeClosed();
    // The layer is set after the vertices were added, yet the first vertex reports it.
    polyline->setLayer(walls);
    const OdDbObjectId id = appendToModelSpace(db, polyline);
    QCOMPARE(polyline->numVertices(), OdUInt32(3));
    OdDbObjectIteratorPtr it = polyline->vertexIterator();
    OdDb3dPolylineVertexPtr first = it->entity();
    QCOMPARE(first->layer(), OdString(OD_T("Walls")));
    QCOMPARE(first->ownerId(), id);
    OdGePoint3d end;
    QCOMPARE(polyline->getEndPoint(end), eOk);
    // The polyline is closed, so its end is the first vertex, (0,0,0).
    QCOMPARE_POINT(end, OdGePoint3d(0, 0, 0));

    // A copy has vertices of its own with the same positions.
    OdDb3dPolylinePtr copy = polyline->clone();
    QCOMPARE(copy->numVertices(), OdUInt32(3));
    OdGeExtents3d extents;
    QCOMPARE(copy->getGeomExtents(extents), eOk);
    // The copy's box reaches the last vertex, (2,4,6) for i = 2.
    QCOMPARE_POINT(extents.maxPoint(), OdGePoint3d(2, 4, 6));

    // Erasing takes the vertices along; undo brings them back.
    const OdDbObjectId vertexId = first->objectId();
    first.release();
    it.release();
    polyline.release();
    db->startUndoRecord();
    {
        OdDbEntityPtr open = id.safeOpenObject(OdDb::kForWrite);
        open->erase();
    }
    // Erasing the polyline marks its vertex erased as well.
    QVERIFY(vertexId.isErased());
    db->undo();
    QVERIFY(!id.isErased());
    QVERIFY(!vertexId.isErased());

    // Attributes keep their own properties; the reference counts them.
    OdDbBlockReferencePtr insert = OdDbBlockReference::createObject();
    insert->setBlockTableRecord(addBlock(db, OD_T("Tag")));
    appendToModelSpace(db, insert);
    OdDbAttributePtr attribute = OdDbAttribute::createObject();
    attribute->setTag(OD_T("NO"));
    attribute->setLayer(walls);
    insert->appendAttribute(attribute);
    QCOMPARE(attribute->layer(), OdString(OD_T("Walls")));
    QCOMPARE(attribute->ownerId(), insert->objectId());
    // Once the reference owns an attribute, its groups include 66=1.
    QVERIFY(dxfItems(insert).contains("66=1"));
    OdDbObjectIteratorPtr attributes = insert->attributeIterator();
    QVERIFY(!attributes->done());

    // A polyface mesh tells vertices and faces apart.
    OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::createObject();
    for (int i = 0; i < 3; ++i) {
        OdDbPolyFaceMeshVertexPtr vertex = OdDbPolyFaceMeshVertex::createObject();
        vertex->setPosition(OdGePoint3d(i, 0, 1));
        mesh->appendVertex(vertex);
    }
    OdDbFaceRecordPtr face = OdDbFaceRecord::createObject();
    // Face vertex numbers count from 1 into the mesh's vertices.
    face->setVertexAt(0, 1);
    face->setVertexAt(1, 2);
    face->setVertexAt(2, 3);
    face->makeEdgeInvisibleAt(1);
    mesh->appendFaceRecord(face);
    appendToModelSpace(db, mesh);
    QCOMPARE(mesh->numVertices(), OdInt16(3));
    QCOMPARE(mesh->numFaces(), OdInt16(1));
    QVERIFY(dxfItems(mesh).contains("71=3"));
    // Vertex 2 in slot 1 is written as -2 because edge 1 is hidden.
    QCOMPARE(dxfItems(face), QStringList({"100=AcDbEntity", "8=0", "100=AcDbFaceRecord", "10=0,0,0", "70=128", "71=1",
                                          "72=-2", "73=3"}));
}

void TestDrawingEntities::textAlignment()
{
    OdDbTextPtr text = OdDbText::createObject();
    QVERIFY(text->isDefaultAlignment());
    // With the default alignment no alignment point group 11 is written.
    QVERIFY(!dxfItems(text).join(' ').contains("11="));
    text->setHorizontalMode(OdDb::kTextCenter);
    text->setVerticalMode(OdDb::kTextBottom);
    QVERIFY(!text->isDefaultAlignment());
    // Mode 9 is out of range and is refused with an exception.
    QVERIFY_EXCEPTION_THROWN(text->setHorizontalMode(static_cast<OdDb::TextHorzMode>(9)), OdError);
    text->setNormal(OdGeVector3d(0, 0, -1));
    text->setAlignmentPoint(OdGePoint3d(2, 3, 4));
    text->setPosition(OdGePoint3d(1, 3, 4));
    // Filed in the plane's coordinates: X turns round for the normal -Z.
    const QStringList items = dxfItems(text);
    // The alignment point (2,3,4) is filed in the plane's coordinates: with normal -Z, X and Z
    // flip, giving -2,3,-4.
    QVERIFY(items.contains("11=-2,3,-4"));
    OdDbTextPtr copy = dxfRoundTrip(text.get());
    // Reading converts back, so the copy holds the world point again.
    QCOMPARE_POINT(copy->alignmentPoint(), OdGePoint3d(2, 3, 4));
    QCOMPARE(copy->verticalMode(), OdDb::kTextBottom);
}

void TestDrawingEntities::mtextAttachment()
{
    OdDbMTextPtr text = OdDbMText::createObject();
    text->setAttachment(OdDbMText::kMiddleRight);
    QCOMPARE(text->horizontalMode(), OdDb::kTextRight);
    QCOMPARE(text->verticalMode(), OdDb::kTextVertMid);
    text->setVerticalMode(OdDb::kTextBottom);
    // The attachment follows the two modes: middle-right with bottom becomes bottom-right, and
    // then center makes it bottom-center.
    QCOMPARE(text->attachment(), OdDbMText::kBottomRight);
    text->setHorizontalMode(OdDb::kTextCenter);
    QCOMPARE(text->attachment(), OdDbMText::kBottomCenter);
    // Attachment 0 is out of range and throws.
    QVERIFY_EXCEPTION_THROWN(text->setAttachment(static_cast<OdDbMText::AttachmentPoint>(0)), OdError);

    // Contents longer than one item come back whole; a rotation without direction
    // gives the direction.
    const QString contents = QString(600, 'a') + "{\\fArial|b1;B}";
    text->setContents(OdString(contents));
    QCOMPARE(dxfRoundTrip(text.get())->contents().toQString(), contents);
    OdDbMTextPtr read = OdDbMText::createObject();
    // 71=3 gives top-right. With no direction group, the rotation 50=90 (degrees) turns the
    // direction to +Y.
    QCOMPARE(dxfRead(read.get(), {"10=0,0,0", "40=1", "71=3", "1=x", "50=90"}), eOk);
    QVERIFY(read->direction().isEqualTo(OdGeVector3d::kYAxis));
    QCOMPARE(read->attachment(), OdDbMText::kTopRight);
}

void TestDrawingEntities::hatchLoops()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbHatchPtr hatch = OdDbHatch::createObject();
    appendToModelSpace(db, hatch);
    // A new hatch is a solid fill until a pattern is set.
    QVERIFY(hatch->isSolidFill());
    hatch->appendLoop(OdDbHatch::kExternal | OdDbHatch::kPolyline,
                      points2({OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 4)}), OdGeDoubleArray());
    hatch->appendLoop(OdDbHatch::kDefault, allEdges());
    // One vertex with two bulges is refused, and the loop count stays at 2.
    QVERIFY_EXCEPTION_THROWN(hatch->appendLoop(OdDbHatch::kPolyline, points2({OdGePoint2d(0, 0)}),
                                               OdGeDoubleArray{1.0, 2.0}),
                             OdError);
    QCOMPARE(hatch->numLoops(), 2);
    OdInt32 type = 0;
    OdDbHatch::EdgeArray edges;
    try {
        // Reading a polyline loop through the edge overload throws eNotApplicable.
        hatch->getLoopAt(0, type, edges);
        QFAIL("a polyline loop read as edges");
    } catch (const OdError& error) {
        QCOMPARE(error.code(), eNotApplicable);
    }
    hatch->getLoopAt(1, type, edges);
    QCOMPARE(int(edges.size()), 4);
    // Start points of the edges, also of the clockwise elliptical arc.
    QCOMPARE(edges[1].startPoint().y, 0.0);
    QCOMPARE(edges[2].startPoint().x, 10.0);
    QCOMPARE(edges[3].startPoint().y, 10.0);

    OdDbHatchPtr copy = dxfRoundTrip(hatch.get(), db.get());
    QCOMPARE(copy->numLoops(), 2);
    OdGePoint2dArray vertices;
    OdGeDoubleArray bulges;
    copy->getLoopAt(0, type, vertices, bulges);
    QCOMPARE(type, OdInt32(OdDbHatch::kExternal | OdDbHatch::kPolyline));
    QCOMPARE(int(vertices.size()), 3);
    copy->getLoopAt(1, type, edges);
    QCOMPARE(edges[3].weights.size(), 3u);
    QCOMPARE(edges[2].counterClockwise, false);

    // Patterns: the host's manager knows the predefined ones.
    QVERIFY_EXCEPTION_THROWN(hatch->setPattern(OdDbHatch::kPreDefined, OD_T("NO-SUCH")), OdError);
    OdHatchPatternLine line;
    line.angle = 0.25;
    line.patternOffset = OdGeVector2d(0, 3);
    line.dashes = {1.0, -0.5};
    // Registered in the database's own pattern manager as DASHED, with one line at angle 0.25,
    // offset (0,3) and two dashes.
    db->appServices()->patternManager()->appendPattern(OdHatchPatternManager::kPreDefined, OD_T("DASHED"), {line});
    // Asked for in lower case and found, so the name lookup ignores case.
    hatch->setPattern(OdDbHatch::kPreDefined, OD_T("dashed"));
    QVERIFY(!hatch->isSolidFill());
    QCOMPARE(hatch->numPatternDefinitions(), 1);
    double angle, baseX, baseY, offsetX, offsetY;
    OdGeDoubleArray dashes;
    // The group-code copy must keep the line's angle, offset and dashes.
    dxfRoundTrip(hatch.get(), db.get())->getPatternDefinitionAt(0, angle, baseX, baseY, offsetX, offsetY, dashes);
    QCOMPARE(angle, 0.25);
    QCOMPARE(offsetY, 3.0);
    QCOMPARE(dashes.size(), 2u);
}

void TestDrawingEntities::ellipseAngles()
{
    OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
    ellipse->set(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d(2, 0, 0), 0.5, kPi / 4.0, kPi);
    // The point at the start lies in the direction of the start angle.
    OdGePoint3d start;
    ellipse->getStartPoint(start);
    QVERIFY(std::fabs(start.x - start.y) < 1e-12);
    QVERIFY(std::fabs(ellipse->startAngle() - kPi / 4.0) < 1e-12);
    // Major axis 2 and minor axis 1: the point (2cos t, sin t) at 45° needs 2cos t = sin t, so t =
    // atan2(1, 0.5).
    QVERIFY(std::fabs(ellipse->startParam() - std::atan2(1.0, 0.5)) < 1e-12);
    QVERIFY(!ellipse->isClosed());
    // An end angle a full turn past the start gives parameters exactly 2π apart.
    ellipse->setEndAngle(2.0 * kPi + kPi / 4.0);
    QVERIFY(std::fabs(ellipse->endParam() - ellipse->startParam() - 2.0 * kPi) < 1e-12);
    // A major axis along the normal is refused.
    QVERIFY_EXCEPTION_THROWN(
        ellipse->set(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d(0, 0, 1), 0.5), OdError);
    // A scaling along the minor axis that makes it the longer one swaps the axes.
    OdDbEllipsePtr circle = OdDbEllipse::createObject();
    circle->set(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d(2, 0, 0), 0.5);
    OdGeMatrix3d stretch;
    // Identity apart from y scaled by 4: the minor axis (0,1) becomes (0,4) and outgrows the major
    // (2,0). The axes swap, and the ratio 2/4 stays 0.5.
    stretch(1, 1) = 4.0;
    QCOMPARE(circle->transformBy(stretch), eOk);
    QVERIFY(circle->majorAxis().isEqualTo(OdGeVector3d(0, 4, 0)));
    QCOMPARE(circle->radiusRatio(), 0.5);
}

void TestDrawingEntities::dimensionPoints()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbAlignedDimensionPtr aligned = linearDimension<OdDbAlignedDimension>(db);
    const QStringList items = dxfItems(aligned, db);
    // 13 and 14 are the two extension line points, and 10 is the dimension line point.
    QVERIFY(items.contains("13=0,0,0"));
    QVERIFY(items.contains("14=10,0,0"));
    QVERIFY(items.contains("10=10,5,0"));
    QVERIFY(items.contains("1=<> mm"));
    QVERIFY(items.contains("70=161")); // aligned, own block, text placed by hand
    aligned->useDefaultTextPosition();
    // Going back to the default text position drops 128 from the flags: 161 becomes 33.
    QVERIFY(dxfItems(aligned, db).contains("70=33"));
    aligned->setJogSymbolOn(true);
    aligned->setJogSymbolHeight(1.5);
    // The binary copy keeps the jog symbol and the style id.
    OdDbAlignedDimensionPtr copy = dwgRoundTrip(aligned.get(), db.get());
    QVERIFY(copy->jogSymbolOn());
    QCOMPARE(copy->jogSymbolHeight(), 1.5);
    QCOMPARE(copy->dimensionStyle(), db->getDimStyleStandardId());

    OdDbOrdinateDimensionPtr ordinate = OdDbOrdinateDimension::createObject();
    ordinate->useXAxis();
    QVERIFY(dxfItems(ordinate).contains("70=102"));
    OdDbOrdinateDimensionPtr read = OdDbOrdinateDimension::createObject();
    QCOMPARE(dxfRead(read.get(), {"70=38", "13=1,2,0", "14=1,5,0"}), eOk);
    QVERIFY(!read->isUsingXAxis());
    // Read without markers, group 14 becomes the leader end point.
    QCOMPARE_POINT(read->leaderEndPoint(), OdGePoint3d(1, 5, 0));

    // The dimension's block gives its extents.
    const OdDbObjectId block = addBlock(db, OD_T("*D1"));
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(-1, -1, 0));
    line->setEndPoint(OdGePoint3d(11, 6, 0));
    appendTo(block, line);
    aligned->setDimBlockId(block);
    OdGeExtents3d extents;
    QCOMPARE(aligned->getGeomExtents(extents), eOk);
    QCOMPARE_POINT(extents.minPoint(), OdGePoint3d(-1, -1, 0));
    QCOMPARE_POINT(extents.maxPoint(), OdGePoint3d(11, 6, 0));
}

void TestDrawingEntities::corruptBinaryCountIsRefused()
{
    // A count that the data left cannot hold ends the read before anything is
    // allocated for it.
    OdDbLeaderPtr leader = OdDbLeader::createObject();
    OdDbDwgMemoryFilerPtr filer = OdDbDwgMemoryFiler::createObject();
    // Only OdDbEntity's fields are written. The next value is the leader's vertex count, set to
    // 2³¹-1, followed by a single point.
    leader->OdDbEntity::dwgOutFields(filer);
    filer->wrInt32(0x7fffffff);
    filer->wrPoint3d(OdGePoint3d());
    filer->rewind();
    OdDbLeaderPtr read = OdDbLeader::createObject();
    // Reading must throw instead of trying to take that many points.
    QVERIFY_EXCEPTION_THROWN(read->dwgIn(filer), OdError);
}

TRV_TEST_MAIN(TestDrawingEntities)
#include "tst_drawingentities.moc"
