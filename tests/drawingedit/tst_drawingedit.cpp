// Editing services of the drawing runtime: class records, transforms, transactions,
// selection methods, sub-entities, explode and texts.

#include "DrawingFixture.h"
#include "TestMain.h"

#include "OdDbArc.h"
#include "OdDbBlockReference.h"
#include "OdDbCircle.h"
#include "OdDbDimension.h"
#include "OdDbFace.h"
#include "OdDbMText.h"
#include "OdDbPolyFaceMesh.h"
#include "OdDbSelectionSet.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGiDisplayListRecorder.h"
#include "OdDbText.h"
#include "OdDiagnostics.h"
#include "OdRxClass.h"
#include "OdRxSystemServices.h"

#include <cmath>
#include <limits>

namespace EditTest {

// An object whose class record is made at run time, as a module's custom class is.
class Custom : public OdRxObject {
public:
    // Returned by isA() for every Custom; the test points it at a record made with newOdRxClass
    // before creating an object and clears it before that record is deleted.
    static OdRxClass* record;
    OdRxClass* isA() const override { return record; }
};
OdRxClass* Custom::record = nullptr;

// A protocol and its extension, attached to the parent record only.
class Describer : public OdRxObject {
    // A protocol with no members of its own; the test attaches an instance to the parent record as
    // an extension and finds it again through a Custom object.
    DRX_DECLARE_MEMBERS(Describer);
};
DRX_DEFINE_ABSTRACT(Describer, OdRxObject)

} // namespace EditTest

using namespace EditTest;
using namespace DrawingTest;

namespace {

// Starts from the identity, which any unmatched name also gives, and changes single entries: "nan"
// and "shear" set how x depends on y, "infinite move" the y translation, "flat" zeroes the z scale
// so the matrix is singular, and "stretch y" doubles y alone.
OdGeMatrix3d matrixNamed(const QString& name)
{
    OdGeMatrix3d m;
    if (name == "nan")
        m.entry[0][1] = std::numeric_limits<double>::quiet_NaN();
    else if (name == "infinite move")
        m.entry[1][3] = std::numeric_limits<double>::infinity();
    else if (name == "flat")
        m.entry[2][2] = 0.0; // squashes space onto the XY plane
    else if (name == "stretch y")
        m.entry[1][1] = 2.0;
    else if (name == "shear")
        m.entry[0][1] = 0.5;
    else if (name == "even scale")
        m = OdGeMatrix3d::scaling(2.0);
    else if (name == "rotation")
        m = OdGeMatrix3d::rotation(0.5, OdGeVector3d::kZAxis);
    return m;
}

// The entity of a row, and a text of its fields that a refused transform must keep.
OdDbEntityPtr entityNamed(const QString& name)
{
    // Each entity is made outside a database; the line lies at z 3, the circle and arc have radius
    // 2 about (1,1).
    if (name == "line") {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(1, 2, 3));
        line->setEndPoint(OdGePoint3d(4, 6, 3));
        return line;
    }
    if (name == "circle") {
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setCenter(OdGePoint3d(1, 1, 0));
        circle->setRadius(2);
        return circle;
    }
    if (name == "arc") {
        OdDbArcPtr arc = OdDbArc::createObject();
        arc->setCenter(OdGePoint3d(1, 1, 0));
        arc->setRadius(2);
        arc->setStartAngle(0.1);
        arc->setEndAngle(2.0);
        return arc;
    }
    // Any name not matched above falls through to this polyline; only "bulged polyline" gives its
    // first segment bulge 0.5, so "polyline" stays straight throughout.
    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    polyline->addVertexAt(0, OdGePoint2d(0, 0), name == "bulged polyline" ? 0.5 : 0.0);
    polyline->addVertexAt(1, OdGePoint2d(10, 0));
    polyline->addVertexAt(2, OdGePoint2d(10, 5));
    return polyline;
}

// Describes an entity by the two corners of its extents; the status of getGeomExtents is ignored,
// the string only being compared before and after a transform and searched for "nan".
QString fieldsOf(OdDbEntity* entity)
{
    OdGeExtents3d extents;
    entity->getGeomExtents(extents);
    return point(extents.minPoint()) + " " + point(extents.maxPoint());
}

// The record is added to the table before the entities are appended, so each appended entity gets
// an object id; nestedEntityOfAnInsert and highlightedEdgeAlone read objectId() of such entities.
OdDbObjectId addBlock(OdDbDatabase* db, const OdString& name, const std::vector<OdDbEntityPtr>& entities)
{
    OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    const OdDbObjectId id = blocks->add(block);
    for (const OdDbEntityPtr& entity : entities)
        block->appendOdDbEntity(entity);
    return id;
}

OdDbEntityPtr lineFrom(const OdGePoint3d& a, const OdGePoint3d& b)
{
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(a);
    line->setEndPoint(b);
    return line;
}

OdDbEntityPtr circleAt(const OdGePoint3d& centre, double radius)
{
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(centre);
    circle->setRadius(radius);
    return circle;
}

// Builds an insert without appending it; callers append it themselves or put it inside another
// block.
OdDbBlockReferencePtr referenceTo(const OdDbObjectId& block, const OdGePoint3d& at, double rotation, const OdGeVector3d& scale)
{
    OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setBlockTableRecord(block);
    reference->setPosition(at);
    reference->setRotation(rotation);
    reference->setScaleFactors(scale);
    return reference;
}

template <class T>
OdSmartPtr<T> partAt(const OdRxObjectPtrArray& parts, unsigned index)
{
    // Gives a null pointer both for an index past the end and for a part of another class, so one
    // isNull check covers both.
    return index < parts.size() ? T::cast(parts[index].get()) : OdSmartPtr<T>();
}

bool near(const OdGePoint3d& a, const OdGePoint3d& b)
{
    // Points within 1e-9 count as equal, absorbing the rounding that turning by pi/2 leaves.
    return a.distanceTo(b) < 1e-9;
}

// Set only while openTransactionDoesNotBlockUndo runs; recordTrace drops traces while it is null.
QStringList* g_traces = nullptr;

void recordTrace(const OdChar* line)
{
    // Trimmed so the test can match each trace line by its start.
    if (g_traces)
        *g_traces << QString::fromWCharArray(line).trimmed();
}

} // namespace

// Slots share only the runtime started in initTestCase; each builds its own database or objects.
class TestDrawingEdit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void childRecordOutlivesItsUnregisteredParent();
    void transformsAreCheckedBeforeAnyChange_data();
    void transformsAreCheckedBeforeAnyChange();
    void openTransactionDoesNotBlockUndo();
    void membersKeepTheirSelectionMethod();
    void textBoundingPointsFollowTheAlignment_data();
    void textBoundingPointsFollowTheAlignment();
    void plainServicesHaveNoFileDialog();
    void explodeInsertHoldingAnInsert();
    void explodeArray();
    void explodePolylineIntoLinesAndArcs_data();
    void explodePolylineIntoLinesAndArcs();
    void explodePolyfaceMesh();
    void explodeDimensionAndMText();
    void explodeRefusedChangesNothing();
    void polylineEdgesAsEntities();
    void movingAnEdgeMovesItsTwoVertices();
    void nestedEntityOfAnInsert();
    void highlightedEdgeAlone();

private:
    OdStaticRxObject<OdPlainSystemServices> m_system;
};

void TestDrawingEdit::initTestCase()
{
    odInitialize(&m_system);
}

void TestDrawingEdit::cleanupTestCase()
{
    odUninitialize();
}

void TestDrawingEdit::childRecordOutlivesItsUnregisteredParent()
{
    // The child derives from the parent, the parent from OdRxObject; both are found by name in the
    // registry once made.
    OdRxClass* parent = newOdRxClass(OD_T("EditTestParent"), OdRxObject::desc());
    OdRxClass* child = newOdRxClass(OD_T("EditTestChild"), parent);
    QCOMPARE(child->myParent(), parent);
    OdRxObjectPtr extension = OdRxObjectImpl<Describer, Describer>::createObject();
    // The extension sits on the parent only; queryX on a Custom, whose record is the child, still
    // has to reach it through the parent.
    parent->addX(Describer::desc(), extension.get());
    // Set before the object is made, since isA() of every Custom reads it.
    Custom::record = child;
    OdRxObjectPtr object = OdRxObjectImpl<Custom>::createObject();

    // The parent's module goes first: its record leaves the registry but the child,
    // still registered, keeps it.
    deleteOdRxClass(parent);
    QVERIFY(!odrxFindClass(OD_T("EditTestParent")));
    QCOMPARE(odrxFindClass(OD_T("EditTestChild")), child);
    QCOMPARE(child->myParent(), parent);
    QCOMPARE(child->myParent()->name(), OdString(OD_T("EditTestParent")));
    QVERIFY(object->isKindOf(parent));
    QVERIFY(object->isKindOf(OdRxObject::desc()));
    // kOdRxObjAttach takes over the reference queryX returns instead of adding another.
    OdRxObjectPtr found(object->queryX(Describer::desc()), kOdRxObjAttach);
    QCOMPARE(found.get(), extension.get());
    // Querying for the parent's own class gives back the object itself, as it is of that kind.
    OdRxObjectPtr self(object->queryX(parent), kOdRxObjAttach);
    QCOMPARE(self.get(), object.get());

    // Then the child: its record and, with it, the parent's go (the sanitizer sees
    // any use of either after this).
    object = nullptr;
    // The object and the record pointer go first, so nothing reads the child record once it is
    // deleted.
    Custom::record = nullptr;
    deleteOdRxClass(child);
    QVERIFY(!odrxFindClass(OD_T("EditTestChild")));
    // OdRxObject's own record is still whole after both deletions.
    QVERIFY(OdRxObject::desc()->name() == OdString(OD_T("OdRxObject")));
}

void TestDrawingEdit::transformsAreCheckedBeforeAnyChange_data()
{
    QTest::addColumn<QString>("entity");
    QTest::addColumn<QString>("matrix");
    QTest::addColumn<int>("result");

    // Each row names an entity, a matrix and the expected OdResult as int: for the entities tried,
    // NaN, infinite or singular matrices give eInvalidInput, a matrix an arc or circle cannot
    // follow gives eNotApplicable, and the rest eOk.
    QTest::newRow("line, NaN") << "line" << "nan" << int(eInvalidInput);
    QTest::newRow("line, infinite move") << "line" << "infinite move" << int(eInvalidInput);
    QTest::newRow("line, singular") << "line" << "flat" << int(eInvalidInput);
    QTest::newRow("line, stretched") << "line" << "stretch y" << int(eOk);
    QTest::newRow("polyline, singular") << "polyline" << "flat" << int(eInvalidInput);
    // A bulged segment is an arc, which stretching y or shearing would bend into a piece of an
    // ellipse, so both are refused; an even scale keeps it an arc, and a straight polyline takes
    // the stretch.
    QTest::newRow("bulged polyline, scale (1,2,1)") << "bulged polyline" << "stretch y" << int(eNotApplicable);
    QTest::newRow("bulged polyline, shear") << "bulged polyline" << "shear" << int(eNotApplicable);
    QTest::newRow("bulged polyline, even scale") << "bulged polyline" << "even scale" << int(eOk);
    QTest::newRow("straight polyline, scale (1,2,1)") << "polyline" << "stretch y" << int(eOk);
    // A circle likewise refuses shear and uneven scale but takes a rotation.
    QTest::newRow("circle, shear") << "circle" << "shear" << int(eNotApplicable);
    QTest::newRow("circle, scale (1,2,1)") << "circle" << "stretch y" << int(eNotApplicable);
    QTest::newRow("circle, rotation") << "circle" << "rotation" << int(eOk);
    QTest::newRow("arc, shear") << "arc" << "shear" << int(eNotApplicable);
    QTest::newRow("arc, NaN") << "arc" << "nan" << int(eInvalidInput);
}

void TestDrawingEdit::transformsAreCheckedBeforeAnyChange()
{
    QFETCH(QString, entity);
    QFETCH(QString, matrix);
    QFETCH(int, result);
    OdDbEntityPtr subject = entityNamed(entity);
    // Taken before the call so a refusal can be checked against it; on success the extents only
    // have to be free of "nan".
    const QString before = fieldsOf(subject);
    QCOMPARE(int(subject->transformBy(matrixNamed(matrix))), result);
    if (result != eOk)
        QCOMPARE(fieldsOf(subject), before);
    else
        QVERIFY(!fieldsOf(subject).contains("nan"));
}

void TestDrawingEdit::openTransactionDoesNotBlockUndo()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId lineId = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    // Reopens the line for read on each call, so it sees the state after every undo.
    auto endX = [&] { return OdDbLinePtr(lineId.safeOpenObject())->endPoint().x; };
    QStringList traces;
    g_traces = &traces;
    // The previous trace function is restored and g_traces cleared at the end, so later slots
    // trace as before.
    const OdTraceFunc previous = odSetTraceFunc(&recordTrace);

    // A command moved the line, then another started a transaction and failed
    // before ending it.
    db->startUndoRecord();
    OdDbLinePtr(lineId.safeOpenObject(OdDb::kForWrite))->setEndPoint(OdGePoint3d(2, 0, 0));
    db->startUndoRecord();
    // The transaction starts inside a second undo record and is left open, with the line moved to
    // 3 inside it.
    db->startTransaction();
    OdDbLinePtr(lineId.safeOpenObject(OdDb::kForWrite))->setEndPoint(OdGePoint3d(3, 0, 0));

    db->undo(); // aborts the transaction (back to 2), then undoes the move (back to 1)
    // No transaction stays open after the undo, and exactly one trace line names it.
    QCOMPARE(db->numActiveTransactions(), 0);
    QCOMPARE(traces.size(), 1);
    QVERIFY2(traces.at(0).startsWith("undo: 1 transaction"), qPrintable(traces.at(0)));
    QCOMPARE(endX(), 2.0);
    db->undo();
    QCOMPARE(endX(), 1.0);

    // A new undo record aborts one left open as well.
    db->startTransaction();
    OdDbLinePtr(lineId.safeOpenObject(OdDb::kForWrite))->setEndPoint(OdGePoint3d(5, 0, 0));
    db->startUndoRecord();
    QCOMPARE(db->numActiveTransactions(), 0);
    QCOMPARE(endX(), 1.0);
    QCOMPARE(traces.size(), 2);
    QVERIFY(traces.at(1).startsWith("startUndoRecord: 1 transaction"));

    odSetTraceFunc(previous);
    g_traces = nullptr;
}

void TestDrawingEdit::membersKeepTheirSelectionMethod()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId a = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    const OdDbObjectId b = addLine(db, OdGePoint3d(0, 1, 0), OdGePoint3d(1, 1, 0));
    const OdDbObjectId c = addLine(db, OdGePoint3d(0, 2, 0), OdGePoint3d(1, 2, 0));
    // The set keeps the method objects it is given, as the last check compares object identity
    // with window.
    const OdDbSelectionMethodPtr window = OdDbSelectionMethod::createObject(OdDbVisualSelection::kWindow);
    const OdDbSelectionMethodPtr fence = OdDbSelectionMethod::createObject(OdDbVisualSelection::kFence);
    OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(db);
    set->append(a, window);
    // b comes without a method; its entry reads as null and is listed as -1.
    set->append(b);
    // The iteration below sees a only once, still with window.
    set->append(a, fence); // a member keeps the method it came by
    OdDbSelectionSetPtr other = OdDbSelectionSet::createObject(db);
    other->append(c, fence);
    // Appending another set brings in its member with its method, here c with fence.
    set->append(other);

    QList<int> modes;
    for (OdDbSelectionSetIteratorPtr it = set->newIterator(); !it->done(); it->next())
        modes << (it->method().isNull() ? -1 : int(it->method()->mode()));
    QCOMPARE(modes, (QList<int>{OdDbVisualSelection::kWindow, -1, OdDbVisualSelection::kFence}));
    OdDbSelectionSetIteratorPtr first = set->newIterator();
    // A new iterator starts at a, and method() is the very window object passed in.
    QCOMPARE(first->method().get(), window.get());
}

void TestDrawingEdit::textBoundingPointsFollowTheAlignment_data()
{
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<double>("rotation");
    QTest::newRow("left") << int(OdDb::kTextLeft) << 0.0;
    QTest::newRow("right") << int(OdDb::kTextRight) << 0.0;
    QTest::newRow("centre") << int(OdDb::kTextCenter) << 0.0;
    // 0.5235987755982988 radians is 30 degrees.
    QTest::newRow("right, turned 30 degrees") << int(OdDb::kTextRight) << 0.5235987755982988;
}

void TestDrawingEdit::textBoundingPointsFollowTheAlignment()
{
    QFETCH(int, horizontal);
    QFETCH(double, rotation);
    // A text outside any database, as a tracker's text is.
    OdDbTextPtr text = OdDbText::createObject();
    text->setTextString(OD_T("Sketvon 42"));
    text->setHeight(2.5);
    text->setRotation(rotation);
    text->setPosition(OdGePoint3d(1, 1, 0));
    text->setHorizontalMode(OdDb::TextHorzMode(horizontal));
    const OdGePoint3d anchor(10, 20, 0);
    // For left alignment no alignment point is set and the position (1,1,0) is expected to stay;
    // for right and centre, adjustAlignment works the position out from the anchor (10,20).
    if (horizontal != OdDb::kTextLeft)
        text->setAlignmentPoint(anchor);

    text->adjustAlignment();
    OdGePoint3dArray points;
    QCOMPARE(text->getBoundingPoints(points), eOk);
    QCOMPARE(points.size(), 4u);
    // The four points are taken as top-left, top-right, bottom-left, bottom-right: along runs the
    // baseline from [2] to [3], up from [2] to [0].
    const OdGeVector3d along = points[3] - points[2];
    const OdGeVector3d up = points[0] - points[2];
    QVERIFY(along.length() > 2.5); // ten characters are wider than one is high
    // The baseline follows the rotation, the height is 2.5, the sides meet at right angles and [1]
    // completes the rectangle.
    QVERIFY(std::fabs(along.angleTo(OdGeVector3d(std::cos(rotation), std::sin(rotation), 0))) < 1e-9);
    QVERIFY(std::fabs(up.length() - 2.5) < 1e-9);
    QVERIFY(std::fabs(along.dotProduct(up)) < 1e-9);
    QVERIFY((points[1] - (points[0] + along)).length() < 1e-9);
    // The position is the bottom-left corner, and the alignment point lies where
    // the alignment says.
    QVERIFY2(text->position().isEqualTo(points[2]), qPrintable(point(text->position()) + " " + point(points[2])));
    // Right alignment puts the anchor at the bottom-right corner and centre at the middle of the
    // baseline; left leaves the bottom-left at the position set.
    if (horizontal == OdDb::kTextRight)
        QVERIFY2(points[3].isEqualTo(anchor), qPrintable(point(points[3])));
    else if (horizontal == OdDb::kTextCenter)
        QVERIFY(OdGePoint3d(points[2] + along / 2).isEqualTo(anchor));
    else
        QVERIFY(points[2].isEqualTo(OdGePoint3d(1, 1, 0)));
}

void TestDrawingEdit::plainServicesHaveNoFileDialog()
{
    // Not "", which a command would take for a cancelled dialog: callers go on to
    // ask for the path on the command line.
    QCOMPARE(services().fileDialog(0, OD_T("Open"), OD_T("dwg"), OdString(), OD_T("*.dwg")),
             OdString(OD_T("*unsupported*")));
}

void TestDrawingEdit::explodeInsertHoldingAnInsert()
{
    OdDbDatabasePtr db = newDatabase();
    // inner holds one line from (0,0) to (1,0); outer holds a radius-1 circle at (2,0) and an
    // unscaled, unturned insert of inner at (0,1).
    const OdDbObjectId inner = addBlock(db, OD_T("inner"), {lineFrom(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0))});
    const OdDbObjectId outer = addBlock(
        db, OD_T("outer"),
        {circleAt(OdGePoint3d(2, 0, 0), 1), referenceTo(inner, OdGePoint3d(0, 1, 0), 0.0, OdGeVector3d(1, 1, 1))});
    // Turned a quarter, twice the size.
    OdDbBlockReferencePtr reference = referenceTo(outer, OdGePoint3d(10, 10, 0), M_PI / 2, OdGeVector3d(2, 2, 2));
    appendToModelSpace(db, reference);

    OdRxObjectPtrArray parts;
    // Explode goes one level deep and leaves its parts outside the database. The circle centre
    // (2,0) scaled by 2 is (4,0), turned a quarter (0,4), moved by (10,10) (10,14), with radius 2;
    // the nested insert point (0,1) goes the same way to (8,10).
    QCOMPARE(reference->explode(parts), eOk);
    QCOMPARE(parts.size(), 2u);
    OdDbCirclePtr circle = partAt<OdDbCircle>(parts, 0);
    QVERIFY(!circle.isNull());
    QVERIFY2(near(circle->center(), OdGePoint3d(10, 14, 0)), qPrintable(point(circle->center())));
    QCOMPARE(circle->radius(), 2.0);
    QVERIFY(circle->database() == nullptr);
    OdDbBlockReferencePtr nested = partAt<OdDbBlockReference>(parts, 1);
    QVERIFY(!nested.isNull());
    QVERIFY2(near(nested->position(), OdGePoint3d(8, 10, 0)), qPrintable(point(nested->position())));
    QCOMPARE(nested->blockTableRecord(), inner);
    // One level at a time: the nested reference explodes in its turn.
    OdRxObjectPtrArray lines;
    // The nested reference carries the outer turn and scale: the line's (1,0) becomes (2,0), then
    // (0,2), then (8,12) once moved.
    QCOMPARE(nested->explode(lines), eOk);
    OdDbLinePtr line = partAt<OdDbLine>(lines, 0);
    QVERIFY(!line.isNull());
    QVERIFY2(near(line->startPoint(), OdGePoint3d(8, 10, 0)) && near(line->endPoint(), OdGePoint3d(8, 12, 0)),
             qPrintable(point(line->startPoint()) + point(line->endPoint())));
}

void TestDrawingEdit::explodeArray()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId block = addBlock(db, OD_T("tick"), {lineFrom(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0))});
    OdDbMInsertBlockPtr array = OdDbMInsertBlock::createObject();
    array->setBlockTableRecord(block);
    array->setPosition(OdGePoint3d(100, 0, 0));
    // 2 rows by 3 columns from (100,0), 5 apart in y and 10 in x: the expected start points run
    // along the first row, then the second.
    array->setRows(2);
    array->setColumns(3);
    array->setRowSpacing(5);
    array->setColumnSpacing(10);
    appendToModelSpace(db, array);
    OdRxObjectPtrArray parts;
    QCOMPARE(array->explode(parts), eOk);
    QCOMPARE(parts.size(), 6u);
    QStringList starts;
    for (unsigned i = 0; i < parts.size(); ++i)
        starts << point(partAt<OdDbLine>(parts, i)->startPoint());
    QCOMPARE(starts, (QStringList{"(100 0 0)", "(110 0 0)", "(120 0 0)", "(100 5 0)", "(110 5 0)", "(120 5 0)"}));

    // An array as large as a file may ask for is not made into entities: exploding it
    // is refused at once, and the array stays whole.
    array->setRows(32767);
    array->setColumns(32767);
    parts.clear();
    QCOMPARE(array->explode(parts), eInvalidInput);
    // The refusal leaves the just-cleared list empty.
    QCOMPARE(parts.size(), 0u);
    // A spacing that is no number leaves the first row only.
    array->setRows(2);
    array->setColumns(3);
    array->setRowSpacing(std::nan(""));
    // The list is still empty from the refused call, so the three parts counted are all new.
    QCOMPARE(array->explode(parts), eOk);
    QCOMPARE(parts.size(), 3u);
}

void TestDrawingEdit::explodePolylineIntoLinesAndArcs_data()
{
    QTest::addColumn<double>("bulge");
    QTest::addColumn<bool>("closed");
    QTest::newRow("half circle") << 1.0 << false;
    QTest::newRow("bulge 0.5, closed") << 0.5 << true;
    QTest::newRow("bulge -0.5") << -0.5 << false;
    QTest::newRow("bulge -3 (most of a circle)") << -3.0 << false;
}

void TestDrawingEdit::explodePolylineIntoLinesAndArcs()
{
    QFETCH(double, bulge);
    QFETCH(bool, closed);
    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    // The bulge sits on the first segment (0,0)-(10,0), which becomes the arc; (10,0)-(10,5) stays
    // a line, and closing adds a third part back to the start.
    polyline->addVertexAt(0, OdGePoint2d(0, 0), bulge);
    polyline->addVertexAt(1, OdGePoint2d(10, 0));
    polyline->addVertexAt(2, OdGePoint2d(10, 5));
    polyline->setClosed(closed);
    // Elevation 2 becomes z 2 of every exploded point.
    polyline->setElevation(2);
    OdRxObjectPtrArray parts;
    QCOMPARE(polyline->explode(parts), eOk);
    QCOMPARE(parts.size(), closed ? 3u : 2u);
    OdDbArcPtr arc = partAt<OdDbArc>(parts, 0);
    QVERIFY(!arc.isNull());
    OdGePoint3d start, end;
    arc->getStartPoint(start);
    arc->getEndPoint(end);
    // Counter-clockwise from the start: a negative bulge runs backwards.
    const OdGePoint3d a(0, 0, 2), b(10, 0, 2);
    QVERIFY2(near(start, bulge > 0 ? a : b) && near(end, bulge > 0 ? b : a), qPrintable(point(start) + point(end)));
    // The radius the sagitta gives, and the centre on the side the bulge says.
    const double sagitta = std::fabs(bulge) * 5.0;
    QVERIFY(std::fabs(arc->radius() - (25.0 + sagitta * sagitta) / (2 * sagitta)) < 1e-9);
    const double centreSide = arc->center().y * (bulge > 0 ? 1 : -1); // above the chord for a positive bulge
    // Below size 1 the arc is less than half a circle and its centre lies on the side the sign
    // names; at size 1 or more it lies on the chord or on the opposite side.
    QVERIFY(std::fabs(bulge) < 1 ? centreSide > 0 : centreSide <= 1e-9);
    OdDbLinePtr line = partAt<OdDbLine>(parts, 1);
    QVERIFY(!line.isNull());
    QVERIFY(near(line->startPoint(), OdGePoint3d(10, 0, 2)) && near(line->endPoint(), OdGePoint3d(10, 5, 2)));
}

void TestDrawingEdit::explodePolyfaceMesh()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::createObject();
    appendToModelSpace(db, mesh);
    // Four vertices, the last raised to z 1; the faces index them from 1, (1,2,3) and (1,3,4).
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(0, 1, 1)}) {
        OdDbPolyFaceMeshVertexPtr vertex = OdDbPolyFaceMeshVertex::createObject();
        vertex->setPosition(p);
        mesh->appendVertex(vertex);
    }
    for (const std::vector<OdInt16>& indices : {std::vector<OdInt16>{1, 2, 3}, std::vector<OdInt16>{1, 3, 4}}) {
        OdDbFaceRecordPtr face = OdDbFaceRecord::createObject();
        for (OdUInt16 k = 0; k < indices.size(); ++k)
            face->setVertexAt(k, indices[k]);
        // Only the second face has 3 as its second index, so only its edge 1 is hidden.
        if (indices[1] == 3)
            face->makeEdgeInvisibleAt(1);
        mesh->appendFaceRecord(face);
    }
    OdRxObjectPtrArray parts;
    QCOMPARE(mesh->explode(parts), eOk);
    QCOMPARE(parts.size(), 2u);
    OdDbFacePtr second = partAt<OdDbFace>(parts, 1);
    QVERIFY(!second.isNull());
    OdGePoint3d corner;
    // Corner 2 of the second face is vertex 4, (0,1,1).
    second->getVertexAt(2, corner);
    QVERIFY(near(corner, OdGePoint3d(0, 1, 1)));
    second->getVertexAt(3, corner); // a triangle repeats its last corner
    QVERIFY(near(corner, OdGePoint3d(0, 1, 1)));
    QVERIFY(second->isEdgeVisibleAt(0));
    QVERIFY(!second->isEdgeVisibleAt(1));
}

void TestDrawingEdit::explodeDimensionAndMText()
{
    OdDbDatabasePtr db = newDatabase();
    // The block is given to the dimension directly; explode places its contents at the block
    // position, so the line's end (100,0) comes out at (100,20).
    const OdDbObjectId block = addBlock(db, OD_T("*D1"), {lineFrom(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0)),
                                                          lineFrom(OdGePoint3d(0, -5, 0), OdGePoint3d(0, 5, 0))});
    OdDbRotatedDimensionPtr dimension = OdDbRotatedDimension::createObject();
    appendToModelSpace(db, dimension);
    dimension->setDimBlockId(block);
    dimension->setDimBlockPosition(OdGePoint3d(0, 20, 0));
    OdRxObjectPtrArray parts;
    QCOMPARE(dimension->explode(parts), eOk);
    QCOMPARE(parts.size(), 2u);
    QVERIFY(near(partAt<OdDbLine>(parts, 0)->endPoint(), OdGePoint3d(100, 20, 0)));

    OdDbMTextPtr text = OdDbMText::createObject();
    appendToModelSpace(db, text);
    text->setLocation(OdGePoint3d(5, 5, 0));
    text->setTextHeight(2);
    // \P in the contents is a paragraph break, splitting the text into two single-line texts at
    // the same x, the second more than one text height lower.
    text->setContents(OD_T("First paragraph\\PSecond"));
    OdRxObjectPtrArray lines;
    QCOMPARE(text->explode(lines), eOk);
    QCOMPARE(lines.size(), 2u);
    OdDbTextPtr first = partAt<OdDbText>(lines, 0), second = partAt<OdDbText>(lines, 1);
    QVERIFY(!first.isNull() && !second.isNull());
    QCOMPARE(first->textString(), OdString(OD_T("First paragraph")));
    QCOMPARE(second->textString(), OdString(OD_T("Second")));
    QCOMPARE(first->height(), 2.0);
    QVERIFY(second->position().y < first->position().y - 2);
    QVERIFY(std::fabs(second->position().x - first->position().x) < 1e-9);
}

void TestDrawingEdit::explodeRefusedChangesNothing()
{
    OdDbDatabasePtr db = newDatabase();
    OdRxObjectPtrArray parts;
    // The list already holds one object; a refused explode must neither clear it nor add to it.
    parts.append(OdRxObjectPtr(OdDbLine::createObject().get()));
    OdDbEntityPtr line = lineFrom(OdGePoint3d(), OdGePoint3d(1, 1, 0));
    QCOMPARE(line->explode(parts), eNotApplicable);
    QCOMPARE(parts.size(), 1u);
    // A circle in a block stretched unevenly cannot stay a circle: no half result.
    const OdDbObjectId block = addBlock(db, OD_T("mixed"), {lineFrom(OdGePoint3d(), OdGePoint3d(1, 0, 0)),
                                                            circleAt(OdGePoint3d(), 1)});
    // Scale (1,3,1) stretches y alone; the line could be exploded but the circle cannot, and the
    // test expects nothing at all to be added.
    OdDbBlockReferencePtr reference = referenceTo(block, OdGePoint3d(), 0.0, OdGeVector3d(1, 3, 1));
    appendToModelSpace(db, reference);
    QCOMPARE(reference->explode(parts), eNotApplicable);
    QCOMPARE(parts.size(), 1u);
}

namespace {

// A path of one object id and an edge index; the tests number a polyline's edges from 1, edge i
// running from vertex i-1 to vertex i.
OdDbFullSubentPath edgePath(const OdDbObjectId& id, OdInt64 index)
{
    OdDbObjectIdArray ids;
    ids.append(id);
    return OdDbFullSubentPath(ids, OdDbSubentId(OdDb::kEdgeSubentType, index));
}

// Three vertices with bulge 0.5 on the first segment only: an arc from (0,0) to (10,0), then a
// line up to (10,5).
OdDbPolylinePtr bulgedPolyline()
{
    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    polyline->addVertexAt(0, OdGePoint2d(0, 0), 0.5);
    polyline->addVertexAt(1, OdGePoint2d(10, 0));
    polyline->addVertexAt(2, OdGePoint2d(10, 5));
    return polyline;
}

} // namespace

void TestDrawingEdit::polylineEdgesAsEntities()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbPolylinePtr polyline = bulgedPolyline();
    const OdDbObjectId id = appendToModelSpace(db, polyline);
    // Edge 1 comes back as an arc entity and edge 2 as a line; indices 0 and 3 give null.
    OdDbArcPtr arc = OdDbArc::cast(polyline->subentPtr(edgePath(id, 1)));
    QVERIFY(!arc.isNull());
    OdGePoint3d start, end;
    arc->getStartPoint(start);
    arc->getEndPoint(end);
    QVERIFY(near(start, OdGePoint3d(0, 0, 0)) && near(end, OdGePoint3d(10, 0, 0)));
    // Bulge 0.5: the sagitta is a quarter of the chord, below it.
    QVERIFY(std::fabs(arc->radius() - (25.0 + 6.25) / 5.0) < 1e-9);
    OdDbLinePtr line = OdDbLine::cast(polyline->subentPtr(edgePath(id, 2)));
    QVERIFY(!line.isNull());
    QVERIFY(near(line->startPoint(), OdGePoint3d(10, 0, 0)) && near(line->endPoint(), OdGePoint3d(10, 5, 0)));
    QVERIFY(polyline->subentPtr(edgePath(id, 3)).isNull()); // open: two edges only
    QVERIFY(polyline->subentPtr(edgePath(id, 0)).isNull());
}

void TestDrawingEdit::movingAnEdgeMovesItsTwoVertices()
{
    OdDbPolylinePtr polyline = bulgedPolyline();
    OdDbFullSubentPathArray paths;
    // The polyline is in no database, so the path carries a null id; edge 2 runs from vertex 1 to
    // vertex 2.
    paths.append(edgePath(OdDbObjectId(), 2));
    QCOMPARE(polyline->transformSubentPathsBy(paths, OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0))), eOk);
    OdGePoint2d p;
    QStringList points;
    for (unsigned i = 0; i < polyline->numVerts(); ++i) {
        polyline->getPointAt(i, p);
        points << QString("(%1 %2)").arg(p.x).arg(p.y);
    }
    // Vertex 0 stays; vertices 1 and 2 move 10 in x, (10,0) to (20,0) and (10,5) to (20,5).
    QCOMPARE(points, (QStringList{"(0 0)", "(20 0)", "(20 5)"}));
    // Out of the plane: refused, nothing moved.
    QCOMPARE(polyline->transformSubentPathsBy(paths, OdGeMatrix3d::translation(OdGeVector3d(0, 0, 1))), eNotApplicable);
    polyline->getPointAt(1, p);
    QCOMPARE(p.x, 20.0);
}

void TestDrawingEdit::nestedEntityOfAnInsert()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbLinePtr inside = OdDbLine::cast(lineFrom(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)));
    const OdDbObjectId block = addBlock(db, OD_T("one"), {inside});
    OdDbBlockReferencePtr reference = referenceTo(block, OdGePoint3d(5, 5, 0), M_PI / 2, OdGeVector3d(3, 3, 3));
    const OdDbObjectId referenceId = appendToModelSpace(db, reference);
    OdDbObjectIdArray ids;
    ids.append(referenceId);
    // The path lists the insert first, then the line inside its block, with no sub-entity index.
    ids.append(inside->objectId());
    // The copy is placed as the insert shows it: (0,0) goes to (5,5); (1,0) scaled by 3 is (3,0),
    // turned a quarter (0,3), moved (5,8).
    OdDbLinePtr copy = OdDbLine::cast(reference->subentPtr(OdDbFullSubentPath(ids, OdDbSubentId())));
    QVERIFY(!copy.isNull());
    QVERIFY(copy->database() == nullptr);
    QVERIFY2(near(copy->startPoint(), OdGePoint3d(5, 5, 0)) && near(copy->endPoint(), OdGePoint3d(5, 8, 0)),
             qPrintable(point(copy->endPoint())));
    // The definition's own line is untouched.
    QVERIFY(near(OdDbLinePtr(inside->objectId().safeOpenObject())->endPoint(), OdGePoint3d(1, 0, 0)));
}

void TestDrawingEdit::highlightedEdgeAlone()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbPolylinePtr polyline = bulgedPolyline();
    const OdDbObjectId id = appendToModelSpace(db, polyline);
    // Lighting one edge does not mark the whole polyline as highlighted.
    polyline->highlight(true, edgePath(id, 2));
    QVERIFY(!polyline->isHighlighted());

    OdStaticRxObject<OdGiContextForDbDatabase> context;
    context.setDatabase(db, false);
    OdGiDisplayListRecorder recorder(&context);
    // Records the polyline and lists each primitive's selection marker, negated when not
    // highlighted: {-1, 2} means edge 1 plain and edge 2 lit.
    auto highlightedMarkers = [&] {
        OdGiDisplayList list;
        recorder.record(polyline.get(), list);
        QList<int> markers;
        for (const OdGiDisplayPrimitive& primitive : list.primitives)
            markers << (primitive.highlighted ? int(primitive.selectionMarker) : -int(primitive.selectionMarker));
        return markers;
    };
    QCOMPARE(highlightedMarkers(), (QList<int>{-1, 2}));
    polyline->highlight(false, edgePath(id, 2));
    QCOMPARE(highlightedMarkers(), (QList<int>{-1, -2}));
    polyline->highlight(true, OdDbFullSubentPath()); // no part: the whole polyline
    QCOMPARE(highlightedMarkers(), (QList<int>{1, 2}));

    // One entity of a block reference alone.
    OdDbEntityPtr lower = lineFrom(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    OdDbEntityPtr upper = lineFrom(OdGePoint3d(0, 1, 0), OdGePoint3d(1, 1, 0));
    const OdDbObjectId block = addBlock(db, OD_T("two"), {lower, upper});
    OdDbBlockReferencePtr reference = referenceTo(block, OdGePoint3d(), 0.0, OdGeVector3d(1, 1, 1));
    OdDbObjectIdArray ids;
    ids.append(appendToModelSpace(db, reference));
    ids.append(upper->objectId());
    // The path names the insert and then the upper line, so only that line is lit while the insert
    // as a whole reads as not highlighted.
    reference->highlight(true, OdDbFullSubentPath(ids, OdDbSubentId()));
    QVERIFY(!reference->isHighlighted());
    OdGiDisplayList list;
    recorder.record(reference.get(), list);
    QStringList drawn;
    for (const OdGiDisplayPrimitive& primitive : list.primitives)
        drawn << QString("%1 y=%2").arg(primitive.highlighted ? "lit" : "plain").arg(list.points[primitive.firstPoint].y);
    QCOMPARE(drawn, (QStringList{"plain y=0", "lit y=1"}));
}

TRV_TEST_MAIN(TestDrawingEdit)
#include "tst_drawingedit.moc"
