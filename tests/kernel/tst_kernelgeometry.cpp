// The kernel's queries and drawing: a section's calculation edges, the stretch's
// frame, placement and mesh, the project with its dictionary, levels and layers,
// and the grid, node, axis and sphere as drawn.

#include "KernelDescribe.h"
#include "KernelFixture.h"
#include "OdDbDictionary.h"
#include "OdDbTables.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGiDisplayListRecorder.h"
#include "TestMain.h"

#include <QtTest>

#include <cmath>

using namespace DrawingTest;
using namespace KernelTest;

// Checks the kernel's section, stretch, project, level, layer and drawable objects, driving them
// from the small builders in the anonymous namespace. Most tests build a fresh database, put
// polylines, calculation edges and a section into it, and then read the results back through the
// objects' query methods or through a RecordingDraw or an OdGiDisplayListRecorder. The stretch
// tests hang on one frame: the profile's x runs along the up vector crossed with the path
// direction, its y along the up vector, and its z along the path. The project tests share the
// process-wide ExGlobal map and the ExDbProject name counter, so some of them set that counter
// before they look at keys.
Q_DECLARE_METATYPE(OdGePoint3d)
Q_DECLARE_METATYPE(OdGeVector3d)

namespace {

// Wraps the position in a database point and appends it to model space; sections use such a point
// as their base.
OdDbObjectId addPoint(OdDbDatabase* db, const OdGePoint3d& at)
{
    OdDbPointPtr point = OdDbPoint::createObject();
    point->setPosition(at);
    return appendToModelSpace(db, point);
}

// Builds a 2D polyline from the points in order. An empty list gives a polyline with no vertices,
// which the section tests rely on. Closing it adds the segment from the last vertex back to the
// first.
OdDbObjectId addPolyline(OdDbDatabase* db, const std::vector<OdGePoint3d>& points, bool closed)
{
    OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
    for (const OdGePoint3d& p : points) {
        OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
        vertex->setPosition(p);
        polyline->appendVertex(vertex);
    }
    if (closed)
        polyline->makeClosed();
    return appendToModelSpace(db, polyline);
}

// Makes a calculation edge naming the given id and appends it to model space. Passing a null id
// gives an edge that names nothing, as unopenableEdgesAndBases needs.
OdDbObjectId addEdge(OdDbDatabase* db, const OdDbObjectId& polylineId)
{
    ExDbSectionCalLinePtr edge = ExDbSectionCalLine::createObject();
    edge->set(polylineId);
    return appendToModelSpace(db, edge);
}

// A section in the drawing's dictionary with its base point.
OdDbObjectId addSection(OdDbDatabase* db, const OdGePoint3d& base, const std::vector<OdDbObjectId>& edges,
                        const std::vector<OdDbObjectId>& boundary = {})
{
    // The section exists only in memory until setAt hands it to the dictionary. Base, edges and
    // boundary must therefore all be set before the section is stored.
    ExDbSectionPtr section = ExDbSection::createObject();
    section->SetBase(addPoint(db, base));
    section->getCalEdge() = edges;
    section->getBoundary() = boundary;
    // The section goes under the one key TstSection in the named objects dictionary. Each test
    // that uses it adds a single section per database.
    OdDbDictionaryPtr named = db->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
    return named->setAt(OD_T("TstSection"), section);
}

ExDbSectionPtr openSection(const OdDbObjectId& id)
{
    // Opens the section read-only (the default open mode). unopenableEdgesAndBases calls
    // upgradeOpen before it writes the edge list.
    return ExDbSectionPtr(id.safeOpenObject());
}

// Left outside any database, so the stretch can be drawn and queried without being appended. Tests
// that need a section link it afterwards with setSectionId.
ExDbStretchPtr newStretch(const OdGePoint3d& start, const OdGePoint3d& end, const OdGeVector3d& up)
{
    ExDbStretchPtr stretch = ExDbStretch::createObject();
    stretch->setStart(start);
    stretch->setEnd(end);
    stretch->setYAxis(up);
    return stretch;
}

// Gives 0 when the call returns normally and otherwise the code of the OdError it threw.
// Exceptions of any other kind pass through and fail the test.
int errorCode(const std::function<void()>& call)
{
    try {
        call();
    } catch (const OdError& error) {
        return error.code();
    }
    return 0;
}

// True only when all three coordinates are neither infinite nor NaN; degenerateFrames uses it on
// the placed points.
bool finite(const OdGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Collects the dictionary's keys in iteration order, so a test can count how often a key appears.
QStringList keysOf(const OdDbDictionary* dictionary)
{
    QStringList keys;
    for (OdDbDictionaryIteratorPtr it = dictionary->newIterator(); !it->done(); it->next())
        keys << it->name().toQString();
    return keys;
}

// Gathers the layer table's record names in table order. addLayerMakesTheTypesLayer compares the
// lists before and after a call.
QStringList layerNames(OdDbDatabase* db)
{
    QStringList names;
    OdDbSymbolTablePtr layers = db->getLayerTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step())
        names << it->getRecord()->getName().toQString();
    return names;
}

} // namespace

// QtTest runs each private slot as a test, and a slot named with _data supplies the rows that the
// slot of the same name fetches with QFETCH. Registration of the kernel classes brackets the whole
// run through initTestCase and cleanupTestCase.
class TestKernelGeometry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerAll(); }
    void cleanupTestCase() { unregisterAll(); }

    // Sections.
    void segmentPositions_data();
    void segmentPositions();
    void sectionWithoutEdges();
    void edgesThatAreNotPolylinesAreSkipped();
    void unopenableEdgesAndBases();

    // Stretches.
    void placement_data();
    void placement();
    void matrixSetsOnlyTheTranslationOfTheSecond();
    void calculationEdgeAlongThePath();
    void meshOfOwnPointsAndOfSectionBoundary_data();
    void meshOfOwnPointsAndOfSectionBoundary();
    void linkedToNullOrForeignSection();
    void degenerateFrames_data();
    void degenerateFrames();

    // Project, levels, layers.
    void projectDictionaryMadeOnce();
    void levelKeysStepOverExistingEntries();
    void levelsAndSubLevels();
    void operationsOutsideADatabaseGiveNull();
    void newDatabaseAtAFreedAddressGetsItsOwnProject_data();
    void newDatabaseAtAFreedAddressGetsItsOwnProject();
    void projectEntryOfAnotherClass();
    void addLayerMakesTheTypesLayer_data();
    void addLayerMakesTheTypesLayer();

    // Grid, node, axis, sphere, wall.
    void gridDrawsOneLineWithItsProperties();
    void nodeDrawsAPointAxisNothing();
    void sphereMesh();
    void wallAccessorsOrder();
};

// The open polyline (0,0)-(10,0)-(10,5) with base (1,1); the caller's points start at
// (100,100,100), so a point the walk does not reach shows as (99,99,100).
void TestKernelGeometry::segmentPositions_data()
{
    // With base (1,1), each vertex is shifted by (-1,-1): (0,0) becomes (-1,-1,0), (10,0) becomes
    // (9,-1,0) and (10,5) becomes (9,4,0).
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("segment");
    QTest::addColumn<OdGePoint3d>("first");
    QTest::addColumn<OdGePoint3d>("second");
    // (100,100,100) minus the base (1,1,0) gives (99,99,100): the base is subtracted even from an
    // output the walk never wrote.
    const OdGePoint3d untouched(99, 99, 100);
    QTest::newRow("open 0") << false << 0 << OdGePoint3d(-1, -1, 0) << OdGePoint3d(9, -1, 0);
    QTest::newRow("open 1") << false << 1 << OdGePoint3d(9, -1, 0) << OdGePoint3d(9, 4, 0);
    // On the open polyline, segment 2 is past the two real segments, yet it still runs from the
    // last vertex back to the first, exactly like the closing segment of the closed case.
    QTest::newRow("open 2, beyond the count") << false << 2 << OdGePoint3d(9, 4, 0) << OdGePoint3d(-1, -1, 0);
    // At segment 3 only the second output is written, with the first vertex; the first output
    // keeps the caller's value less the base.
    QTest::newRow("open 3") << false << 3 << untouched << OdGePoint3d(-1, -1, 0);
    QTest::newRow("closed 2, back to the start") << true << 2 << OdGePoint3d(9, 4, 0) << OdGePoint3d(-1, -1, 0);
}

void TestKernelGeometry::segmentPositions()
{
    QFETCH(bool, closed);
    QFETCH(int, segment);
    QFETCH(OdGePoint3d, first);
    QFETCH(OdGePoint3d, second);
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId polyline = addPolyline(db, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, closed);
    ExDbSectionPtr section = openSection(addSection(db, OdGePoint3d(1, 1, 0), {addEdge(db, polyline)}));
    QCOMPARE(section->getCalEdgeCount(), 1);
    // An open polyline with three vertices has two segments, and closing it adds a third.
    QCOMPARE(section->getCalEdgeSubCount(0), closed ? 3 : 2);
    OdGePoint3d a(100, 100, 100), b(100, 100, 100);
    // getCalEdgePos reports true for every segment index in these rows, including 2 and 3 on the
    // open polyline.
    QVERIFY(section->getCalEdgePos(0, segment, a, b));
    KERNEL_COMPARE_POINT(a, first);
    KERNEL_COMPARE_POINT(b, second);
}

void TestKernelGeometry::sectionWithoutEdges()
{
    OdDbDatabasePtr db = newDatabase();
    ExDbSectionPtr section = openSection(addSection(db, OdGePoint3d(1, 2, 3), {}));
    QCOMPARE(section->getCalEdgeCount(), 0);
    // A sub count for an edge index with no edge behind it is 0, both at 0 and at 4.
    QCOMPARE(section->getCalEdgeSubCount(0), 0);
    QCOMPARE(section->getCalEdgeSubCount(4), 0);
    QVERIFY(section->getCalEdgeId(0).isNull());
    OdGePoint3d a(10, 10, 10), b(0, 0, 0);
    // With no edges the call reports false, yet it still subtracts the base (1,2,3) from both
    // outputs: (10,10,10) becomes (9,8,7) and (0,0,0) becomes (-1,-2,-3).
    QVERIFY(!section->getCalEdgePos(0, 0, a, b));
    KERNEL_COMPARE_POINT(a, OdGePoint3d(9, 8, 7));
    KERNEL_COMPARE_POINT(b, OdGePoint3d(-1, -2, -3));

    // An open polyline without vertices has -1 segments, one of one vertex none.
    OdDbDatabasePtr db2 = newDatabase();
    const OdDbObjectId empty = addEdge(db2, addPolyline(db2, {}, false));
    const OdDbObjectId single = addEdge(db2, addPolyline(db2, {{1, 1, 0}}, false));
    ExDbSectionPtr two = openSection(addSection(db2, OdGePoint3d(), {empty, single}));
    QCOMPARE(two->getCalEdgeCount(), 2);
    // The sub count is the vertex count minus one for an open polyline: 0 vertices give -1 and 1
    // vertex gives 0.
    QCOMPARE(two->getCalEdgeSubCount(0), -1);
    QCOMPARE(two->getCalEdgeSubCount(1), 0);
}

void TestKernelGeometry::edgesThatAreNotPolylinesAreSkipped()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId lineEdge = addEdge(db, addLine(db, OdGePoint3d(), OdGePoint3d(1, 0, 0)));
    const OdDbObjectId polyEdge = addEdge(db, addPolyline(db, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, false));
    // A plain line in the edge list is no calculation edge at all.
    const OdDbObjectId plainLine = addLine(db, OdGePoint3d(), OdGePoint3d(2, 0, 0));
    ExDbSectionPtr section = openSection(addSection(db, OdGePoint3d(), {lineEdge, plainLine, polyEdge}));
    // Only the edge over the polyline is counted, so index 0 of getCalEdgeSubCount and
    // getCalEdgePos refers to it. The plain line in the list is not counted at all.
    QCOMPARE(section->getCalEdgeCount(), 1);
    QCOMPARE(section->getCalEdgeSubCount(0), 2);
    // getCalEdgeId counts every calculation edge, whatever it names, and skips only list entries
    // that are not edges. Here index 0 is the edge over a line, index 1 the edge over the
    // polyline, and index 2 is past the end and gives null.
    QCOMPARE(section->getCalEdgeId(0), lineEdge);
    QCOMPARE(section->getCalEdgeId(1), polyEdge);
    QVERIFY(section->getCalEdgeId(2).isNull());
    OdGePoint3d a, b;
    // The base is the origin here, so segment 1 comes back as the raw vertices (10,0)-(10,5).
    QVERIFY(section->getCalEdgePos(0, 1, a, b));
    KERNEL_COMPARE_POINT(a, OdGePoint3d(10, 0, 0));
    KERNEL_COMPARE_POINT(b, OdGePoint3d(10, 5, 0));
}

void TestKernelGeometry::unopenableEdgesAndBases()
{
    OdDbDatabasePtr db = newDatabase();
    // An edge read from a drawing names no polyline: the queries end with the open's error.
    const OdDbObjectId bare = addEdge(db, OdDbObjectId());
    // Count and sub count both open the polyline an edge names, so a null name makes them throw.
    ExDbSectionPtr section = openSection(addSection(db, OdGePoint3d(), {bare}));
    QVERIFY(errorCode([&] { section->getCalEdgeCount(); }) != 0);
    QVERIFY(errorCode([&] { section->getCalEdgeSubCount(0); }) != 0);
    // getCalEdgeId returns the edge itself without opening what it names, so the bare edge still
    // comes back.
    QCOMPARE(section->getCalEdgeId(0), bare);
    section->upgradeOpen();
    // A null id placed directly in the edge list cannot be opened as an edge, so even the id query
    // throws.
    section->getCalEdge() = {OdDbObjectId()};
    QVERIFY(errorCode([&] { section->getCalEdgeId(0); }) != 0);
    // A base that is no point.
    section->getCalEdge().clear();
    section->SetBase(addLine(db, OdGePoint3d(), OdGePoint3d(1, 1, 0)));
    OdGePoint3d a, b;
    try {
        // The base is opened as a point before any edge is looked at. With the edge list empty,
        // the line as base still throws, expecting OdDbPoint.
        section->getCalEdgePos(0, 0, a, b);
        QFAIL("a line served as the base point");
    } catch (const OdError_NotThatKindOfClass& error) {
        QCOMPARE(error.expectedClass(), OdDbPoint::desc());
    }
    section->SetBase(OdDbObjectId());
    // A null base fails the same open with some error code.
    QVERIFY(errorCode([&] { section->getCalEdgePos(0, 0, a, b); }) != 0);
}

void TestKernelGeometry::placement_data()
{
    QTest::addColumn<OdGeVector3d>("up");
    QTest::addColumn<OdGePoint3d>("atStart");
    QTest::addColumn<OdGePoint3d>("atEnd");
    // Profile (2,3,0) with up z: profile x goes along up × path = (0,1,0) and profile y along up =
    // (0,0,1), so the start gives (0,2,3). The end adds the path (100,0,0).
    QTest::newRow("up z") << OdGeVector3d(0, 0, 1) << OdGePoint3d(0, 2, 3) << OdGePoint3d(100, 2, 3);
    // With up y, up × path = (0,1,0)×(1,0,0) = (0,0,-1), so profile x 2 becomes z -2 and profile y
    // 3 becomes y 3.
    QTest::newRow("up y (default)") << OdGeVector3d(0, 1, 0) << OdGePoint3d(0, 3, -2) << OdGePoint3d(100, 3, -2);
    // The up vector is normalized, since a length of 7 gives the same placement as unit z.
    QTest::newRow("up z, not unit") << OdGeVector3d(0, 0, 7) << OdGePoint3d(0, 2, 3) << OdGePoint3d(100, 2, 3);
}

void TestKernelGeometry::placement()
{
    QFETCH(OdGeVector3d, up);
    QFETCH(OdGePoint3d, atStart);
    QFETCH(OdGePoint3d, atEnd);
    ExDbStretchPtr stretch = newStretch(OdGePoint3d(), OdGePoint3d(100, 0, 0), up);
    OdGePoint3d a, b;
    stretch->getRealPos(OdGePoint3d(2, 3, 0), a, b);
    KERNEL_COMPARE_POINT(a, atStart);
    KERNEL_COMPARE_POINT(b, atEnd);
    // Along the path: the profile's z runs with it.
    stretch->getRealPos(OdGePoint3d(0, 0, 5), a, b);
    // Profile z of 5 lands 5 along the path direction from the start.
    KERNEL_COMPARE_POINT(a, OdGePoint3d(5, 0, 0));
}

void TestKernelGeometry::matrixSetsOnlyTheTranslationOfTheSecond()
{
    ExDbStretchPtr stretch = newStretch(OdGePoint3d(1, 2, 3), OdGePoint3d(101, 2, 3), OdGeVector3d(0, 0, 1));
    OdGeMatrix3d placement;
    // A value planted in the bottom row must be overwritten, which shows getMatrix writes every
    // entry of the placement.
    placement(3, 0) = 9; // the whole first matrix is set
    OdGeMatrix3d translation;
    translation(0, 0) = 7;
    translation(1, 2) = 5;
    stretch->getMatrix(placement, translation);
    // The columns are the frame axes and the origin: profile x goes to (0,1,0), profile y to
    // (0,0,1), profile z to (1,0,0), and the last column is the start (1,2,3).
    const double expectedPlacement[4][4] = {{0, 0, 1, 1}, {1, 0, 0, 2}, {0, 1, 0, 3}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            QVERIFY2(std::fabs(placement(r, c) - expectedPlacement[r][c]) < 1e-12,
                     qPrintable(QString("%1,%2").arg(r).arg(c)));
    }
    // The second matrix gets only its translation column, end minus start (100,0,0); the planted
    // entries 7 and 5 stay as they were.
    QCOMPARE(translation(0, 3), 100.0);
    QCOMPARE(translation(1, 3), 0.0);
    QCOMPARE(translation(2, 3), 0.0);
    QCOMPARE(translation(0, 0), 7.0);
    QCOMPARE(translation(1, 2), 5.0);
}

void TestKernelGeometry::calculationEdgeAlongThePath()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId polyline = addPolyline(db, {{0, 0, 0}, {10, 0, 0}}, false);
    const OdDbObjectId sectionId = addSection(db, OdGePoint3d(1, 1, 0), {addEdge(db, polyline)});
    ExDbStretchPtr stretch = newStretch(OdGePoint3d(), OdGePoint3d(100, 0, 0), OdGeVector3d(0, 0, 1));
    stretch->setSectionId(sectionId);
    QCOMPARE(stretch->getCalEdgeCount(), 1);
    double length = -1;
    OdGePoint3d a, b;
    // The length is that of the section segment (-1,-1)-(9,-1), which is 10. The points are the
    // segment's midpoint (4,-1,0), placed as (0,4,-1) at the start and (100,4,-1) at the end.
    stretch->getCalEdge(0, length, a, b);
    QCOMPARE(length, 10.0);
    KERNEL_COMPARE_POINT(a, OdGePoint3d(0, 4, -1));
    KERNEL_COMPARE_POINT(b, OdGePoint3d(100, 4, -1));
    // Beyond the segments the outputs stay as they were.
    length = -1;
    a = b = OdGePoint3d(7, 7, 7);
    // Index 1 is past the single segment, so none of the three outputs is written.
    stretch->getCalEdge(1, length, a, b);
    QCOMPARE(length, -1.0);
    KERNEL_COMPARE_POINT(a, OdGePoint3d(7, 7, 7));
    KERNEL_COMPARE_POINT(b, OdGePoint3d(7, 7, 7));
}

void TestKernelGeometry::meshOfOwnPointsAndOfSectionBoundary_data()
{
    QTest::addColumn<int>("kind"); // 0 own points, 1 closed square boundary, 2 open boundary + null id
    QTest::addColumn<int>("vertices");
    QTest::addColumn<int>("faces");
    QTest::newRow("three own points") << 0 << 6 << 2;
    QTest::newRow("closed square boundary") << 1 << 10 << 4;
    QTest::newRow("boundary with a null id and an open polyline") << 2 << 6 << 2;
    QTest::newRow("no points (a new stretch)") << 3 << 0 << 0;
    QTest::newRow("one point") << 4 << 2 << 0;
}

void TestKernelGeometry::meshOfOwnPointsAndOfSectionBoundary()
{
    QFETCH(int, kind);
    QFETCH(int, vertices);
    QFETCH(int, faces);
    OdDbDatabasePtr db = newDatabase();
    ExDbStretchPtr stretch = newStretch(OdGePoint3d(), OdGePoint3d(100, 0, 0), OdGeVector3d(0, 0, 1));
    // Own profile points are set first in every row. Rows 3 and 4 replace them, and rows 1 and 2
    // link a section whose boundary is drawn instead.
    stretch->setSection({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    if (kind == 3)
        stretch->setSection({});
    else if (kind == 4)
        stretch->setSection({{1, 1, 0}});
    if (kind == 1) {
        // A closed polyline of four vertices yields a ring of five points, the first repeated. Two
        // rings of five give 10 vertices and 4 faces.
        const OdDbObjectId square = addPolyline(db, {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}}, true);
        stretch->setSectionId(addSection(db, OdGePoint3d(1, 1, 0), {}, {square}));
    } else if (kind == 2) {
        const OdDbObjectId open = addPolyline(db, {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}}, false);
        // The null id in the boundary is skipped, and the open polyline's three vertices give
        // rings of three, the same count as the own points.
        stretch->setSectionId(addSection(db, OdGePoint3d(1, 1, 0), {}, {OdDbObjectId(), open}));
    }
    RecordingDraw draw;
    QVERIFY(stretch->worldDraw(&draw));
    // Exactly one shell comes out in every row, even an empty one for a stretch without points.
    QCOMPARE(int(draw.shells.size()), 1);
    const Shell& shell = draw.shells.front();
    QCOMPARE(int(shell.vertices.size()), vertices);
    QCOMPARE(shell.faceCount(), faces);
    // The vertices hold the start ring (0..n-1) followed by the end ring (n..2n-1). Each face is a
    // quad between point i and i+1 of both rings, written as a count of 4 followed by four
    // indices.
    const int n = vertices / 2;
    for (int i = 0; i + 1 < n; ++i) {
        const std::vector<OdInt32> face(shell.faces.begin() + 5 * i, shell.faces.begin() + 5 * i + 5);
        QCOMPARE(face, (std::vector<OdInt32>{4, i, i + 1, n + i + 1, n + i}));
    }
    // The end ring is the start ring moved along the path.
    for (int i = 0; i < n; ++i)
        KERNEL_COMPARE_POINT(shell.vertices[n + i], shell.vertices[i] + OdGeVector3d(100, 0, 0));
    // The runtime's graphics take every such shell, the empty ones too.
    OdStaticRxObject<OdGiContextForDbDatabase> context;
    context.setDatabase(db, false);
    OdGiDisplayListRecorder recorder(&context);
    OdGiDisplayList list;
    // Recording through the display list runs the stretch in the real graphics pipeline. The
    // assert only checks that no drawable failed there, for the empty and the single-point shells
    // as well.
    recorder.record(stretch.get(), list);
    QCOMPARE(recorder.failedDrawables(), std::size_t(0));
    if (kind == 1) {
        // The square relative to the base, across the path; closed by its first point.
        KERNEL_COMPARE_POINT(shell.vertices[0], OdGePoint3d(0, 0, 0));
        KERNEL_COMPARE_POINT(shell.vertices[2], OdGePoint3d(0, 2, 2));
        KERNEL_COMPARE_POINT(shell.vertices[4], shell.vertices[0]);
    }
}

void TestKernelGeometry::linkedToNullOrForeignSection()
{
    OdDbDatabasePtr db = newDatabase();
    ExDbStretchPtr stretch = newStretch(OdGePoint3d(), OdGePoint3d(100, 0, 0), OdGeVector3d(0, 0, 1));
    stretch->setSection({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    // Linked to nothing: draws its own points, but has no edges to count.
    stretch->setSectionId(OdDbObjectId());
    RecordingDraw own;
    stretch->worldDraw(&own);
    QCOMPARE(int(own.shells.size()), 1);
    QCOMPARE(int(own.shells.front().vertices.size()), 6);
    QVERIFY(errorCode([&] { stretch->getCalEdgeCount(); }) != 0);
    // Linked to a line: drawing passes it over, the queries say what it is.
    stretch->setSectionId(addLine(db, OdGePoint3d(), OdGePoint3d(1, 0, 0)));
    RecordingDraw foreign;
    // Drawing a stretch linked to a non-section still succeeds, yet draws no shell and falls back
    // neither to its own points nor to anything else.
    QVERIFY(stretch->worldDraw(&foreign));
    QVERIFY(foreign.shells.empty());
    try {
        stretch->getCalEdgeCount();
        QFAIL("a line served as a section");
    } catch (const OdError_NotThatKindOfClass& error) {
        QCOMPARE(error.expectedClass(), ExDbSection::desc());
    }
    double length = 0;
    OdGePoint3d a, b;
    // getCalEdge fails with the same class mismatch when it opens the link.
    QCOMPARE(errorCode([&] { stretch->getCalEdge(0, length, a, b); }), int(eNotThatKindOfClass));
    // A section whose base is no point, and one whose boundary names a line.
    const OdDbObjectId lineId = addLine(db, OdGePoint3d(), OdGePoint3d(1, 0, 0));
    const OdDbObjectId sectionId = addSection(db, OdGePoint3d(), {}, {lineId});
    stretch->setSectionId(sectionId);
    RecordingDraw boundaryLine;
    // A boundary entry that is a line gives no shell; the own points are not drawn instead.
    stretch->worldDraw(&boundaryLine);
    QVERIFY(boundaryLine.shells.empty());
    {
        // The write open is scoped so that the section is closed again before the stretch opens it
        // to draw.
        ExDbSectionPtr section = sectionId.safeOpenObject(OdDb::kForWrite);
        section->SetBase(addLine(db, OdGePoint3d(), OdGePoint3d(0, 1, 0)));
    }
    RecordingDraw baseLine;
    QVERIFY(stretch->worldDraw(&baseLine));
    QVERIFY(baseLine.shells.empty());
}

void TestKernelGeometry::degenerateFrames_data()
{
    QTest::addColumn<OdGePoint3d>("end");
    QTest::addColumn<OdGeVector3d>("up");
    // Each row breaks the frame differently: the path has zero length, the path is parallel or
    // antiparallel to up, up is zero, or the path is shorter than the tolerance. The expectations
    // are the same for all rows.
    QTest::newRow("no length") << OdGePoint3d(5, 5, 5) << OdGeVector3d(0, 1, 0);
    QTest::newRow("along the up vector") << OdGePoint3d(5, 15, 5) << OdGeVector3d(0, 1, 0);
    QTest::newRow("against the up vector") << OdGePoint3d(5, -15, 5) << OdGeVector3d(0, 1, 0);
    QTest::newRow("zero up vector") << OdGePoint3d(15, 5, 5) << OdGeVector3d(0, 0, 0);
    QTest::newRow("within tolerance") << OdGePoint3d(5 + 1e-12, 5, 5) << OdGeVector3d(0, 1, 0);
}

void TestKernelGeometry::degenerateFrames()
{
    QFETCH(OdGePoint3d, end);
    QFETCH(OdGeVector3d, up);
    const OdGePoint3d start(5, 5, 5);
    ExDbStretchPtr stretch = newStretch(start, end, up);
    stretch->setSection({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    RecordingDraw draw;
    QVERIFY(stretch->worldDraw(&draw));
    // No shell is drawn for a degenerate frame, though worldDraw still reports success.
    QVERIFY(draw.shells.empty());
    // Placement along the world axes at the start; nothing undefined.
    OdGePoint3d a, b;
    stretch->getRealPos(OdGePoint3d(1, 2, 3), a, b);
    // Without a frame the profile point is just added to the start: (1,2,3)+(5,5,5) = (6,7,8). The
    // end position adds the path end minus start.
    KERNEL_COMPARE_POINT(a, OdGePoint3d(6, 7, 8));
    KERNEL_COMPARE_POINT(b, a + (end - start));
    OdGeMatrix3d placement, translation;
    stretch->getMatrix(placement, translation);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            QVERIFY(std::isfinite(placement(r, c)) && std::isfinite(translation(r, c)));
    }
    QVERIFY(finite(a) && finite(b));
}

void TestKernelGeometry::projectDictionaryMadeOnce()
{
    OdDbDatabasePtr db = newDatabase();
    // The first call creates the project dictionary under SketvonProjectDic in the named objects
    // dictionary. Later calls return the same id.
    const OdDbObjectId first = ExGlobal::_GetNamedDictionaryId(db);
    QVERIFY(!first.isNull());
    QCOMPARE(ExGlobal::_GetNamedDictionaryId(db), first);
    OdDbDictionaryPtr named = ExGlobal::_GetDictionary(db);
    QCOMPARE(named->objectId(), db->getNamedObjectsDictionaryId());
    // _GetDictionary hands back the named objects dictionary opened read-only.
    QVERIFY(!named->isWriteEnabled());
    QCOMPARE(named->getAt(OD_T("SketvonProjectDic")), first);
    // Repeated calls must not add the key a second time.
    QCOMPARE(keysOf(named).filter("SketvonProjectDic").size(), 1);
    // The project too, once.
    const OdDbObjectId project = ExGlobal::_CreateProject(db);
    // _CreateProject stores the project under SketvonProject in the project dictionary and returns
    // the existing id when it is called again.
    QCOMPARE(ExGlobal::_CreateProject(db), project);
    QCOMPARE(ExGlobal::_GetProject(db)->objectId(), project);
    OdDbDictionaryPtr projectDictionary = first.safeOpenObject();
    QCOMPARE(projectDictionary->getAt(OD_T("SketvonProject")), project);
    QCOMPARE(ExGlobal::_GetProject(db)->getProjectId(), project);
}

void TestKernelGeometry::levelKeysStepOverExistingEntries()
{
    OdDbDatabasePtr db = newDatabase();
    // The project stays open for write throughout, since AddLevel and AddSection change it.
    ExDbProjectPtr project = ExGlobal::_CreateProject(db).safeOpenObject(OdDb::kForWrite);
    // A drawing from an earlier run holds keys 0 and 1 already; this run counts from 0.
    OdDbObjectId existing[2];
    {
        OdDbDictionaryPtr dictionary = ExGlobal::_GetNamedDictionaryId(db).safeOpenObject(OdDb::kForWrite);
        for (int i = 0; i < 2; ++i) {
            OdDbXrecordPtr record = OdDbXrecord::createObject();
            // Keys take the form SketvonCustomObject followed by a number, which is how AddLevel
            // and AddSection name their entries.
            existing[i] = dictionary->setAt(OdString(QString("SketvonCustomObject%1").arg(i)), record);
        }
    }
    // m_nNameDicName is a static counter shared across databases, so it is reset here to make the
    // keys predictable.
    ExDbProject::m_nNameDicName = 0;
    const OdDbObjectId level = project->AddLevel(OD_T("ground"), 3, 2.5, false);
    // With 0 and 1 taken, AddLevel steps past both and stores at 2, leaving the counter at 3.
    // AddSection then takes 3 and leaves 4.
    QCOMPARE(ExDbProject::m_nNameDicName, 3);
    const OdDbObjectId section = project->AddSection(OD_T("beam"));
    QCOMPARE(ExDbProject::m_nNameDicName, 4);
    OdDbDictionaryPtr dictionary = ExGlobal::_GetNamedDictionaryId(db).safeOpenObject();
    QCOMPARE(dictionary->getAt(OD_T("SketvonCustomObject0")), existing[0]);
    QCOMPARE(dictionary->getAt(OD_T("SketvonCustomObject1")), existing[1]);
    QCOMPARE(dictionary->getAt(OD_T("SketvonCustomObject2")), level);
    QCOMPARE(dictionary->getAt(OD_T("SketvonCustomObject3")), section);
    ExDbSectionPtr sectionObject = section.safeOpenObject();
    QCOMPARE(sectionObject->getName().toQString(), QString("beam"));
    // A section added through the project is listed in its sectionIds.
    QCOMPARE(project->sectionIds(), std::vector<OdDbObjectId>{section});

    // A new drawing in the same run starts from where the counter stands.
    OdDbDatabasePtr other = newDatabase();
    ExDbProject::m_nNameDicName = 0;
    ExDbProjectPtr fresh = ExGlobal::_CreateProject(other).safeOpenObject(OdDb::kForWrite);
    // In a database without existing entries, counting from 0 gives keys 0 and 1 in order.
    const OdDbObjectId l0 = fresh->AddLevel(OD_T("a"), 0, 0, false);
    const OdDbObjectId l1 = fresh->AddLevel(OD_T("b"), 0, 0, false);
    OdDbDictionaryPtr freshDictionary = ExGlobal::_GetNamedDictionaryId(other).safeOpenObject();
    QCOMPARE(freshDictionary->nameAt(l0).toQString(), QString("SketvonCustomObject0"));
    QCOMPARE(freshDictionary->nameAt(l1).toQString(), QString("SketvonCustomObject1"));
}

void TestKernelGeometry::levelsAndSubLevels()
{
    OdDbDatabasePtr db = newDatabase();
    ExDbProjectPtr project = ExGlobal::_CreateProject(db).safeOpenObject(OdDb::kForWrite);
    const OdDbObjectId ground = project->AddLevel(OD_T("ground"), 1, 0.5, false);
    // A level added with the last flag true is stored, but the project does not count it among its
    // levels.
    project->AddLevel(OD_T("loose"), 2, 1.5, true);
    QCOMPARE(project->GetLevelCnt(), 1);
    QCOMPARE(project->GetLevelId(0), ground);
    // Indices out of range, negative or past the count, give a null id rather than throwing.
    QVERIFY(project->GetLevelId(-1).isNull());
    QVERIFY(project->GetLevelId(1).isNull());
    // Releasing the pointer closes the project before the level is opened for write.
    project = nullptr;

    ExDbLevelPtr level = ground.safeOpenObject(OdDb::kForWrite);
    OdString name;
    OdInt32 value = 0;
    double real = 0;
    level->Get(name, value, real);
    QCOMPARE(name.toQString(), QString("ground"));
    QCOMPARE(value, 1);
    QCOMPARE(real, 0.5);
    // The sub-level records the level as its parent and is not counted among the project's levels.
    const OdDbObjectId sub = level->AddSubLevel(OD_T("mezzanine"), 5, 2.75);
    QCOMPARE(level->getSubLevelCount(), 1);
    QCOMPARE(level->getSubLevel(0), sub);
    QVERIFY(level->getSubLevel(1).isNull());
    QVERIFY(level->getSubLevel(-1).isNull());
    ExDbLevelPtr subLevel = sub.safeOpenObject();
    QCOMPARE(subLevel->parentId(), ground);
    QCOMPARE(subLevel->getName().toQString(), QString("mezzanine"));
    QCOMPARE(ExGlobal::_GetProject(db)->GetLevelCnt(), 1);

    // Elements are a separate list from sub-levels; adding the sub-level as an element leaves the
    // sub-level count as it was.
    level->addElement(sub);
    QCOMPARE(level->getElementCount(), 1);
    QCOMPARE(level->getElement(0), sub);
    QVERIFY(level->getElement(1).isNull());
    QVERIFY(level->getElement(-1).isNull());
}

void TestKernelGeometry::operationsOutsideADatabaseGiveNull()
{
    ExDbProjectPtr project = ExDbProject::createObject();
    // Without a database the project has nowhere to store new objects, so each add returns a null
    // id and the lists stay empty.
    QVERIFY(project->AddLevel(OD_T("a"), 0, 0, false).isNull());
    QVERIFY(project->AddSection(OD_T("b")).isNull());
    QCOMPARE(project->GetLevelCnt(), 0);
    QVERIFY(project->sectionIds().empty());
    ExDbLevelPtr level = ExDbLevel::createObject();
    QVERIFY(level->AddSubLevel(OD_T("c"), 0, 0).isNull());
    QCOMPARE(level->getSubLevelCount(), 0);
}

// The map of projects holds a handle by database address. A database made where a
// dead one lay (the sanitizer's quarantine rarely lets that happen here, so the
// entry is also planted) resolves the handle in itself: what it names there, or
// nothing at all, is no reason to take it for the project.
void TestKernelGeometry::newDatabaseAtAFreedAddressGetsItsOwnProject_data()
{
    // The planted case decides what the map holds for the new database's address before
    // _GetProject runs.
    QTest::addColumn<int>("planted"); // 0 none, 1 a line's handle, 2 a handle of nothing, 3 a project not entered
    QTest::newRow("freed address") << 0;
    QTest::newRow("handle of a line") << 1;
    QTest::newRow("handle of nothing") << 2;
    QTest::newRow("project not entered") << 3;
}

void TestKernelGeometry::newDatabaseAtAFreedAddressGetsItsOwnProject()
{
    QFETCH(int, planted);
    OdDbDatabasePtr first = newDatabase();
    const OdDbDatabase* firstAddress = first.get();
    // _GetProject enters the database's address in the map.
    ExGlobal::_GetProject(first);
    QVERIFY(ExGlobal::_mapDatabase2Project.count(firstAddress));
    // Dropping the last reference frees the first database, whose address may be reused by the
    // next one.
    first = nullptr;
    OdDbDatabasePtr next = newDatabase();
    const OdDbObjectId line = addLine(next, OdGePoint3d(), OdGePoint3d(1, 0, 0));
    if (planted == 1)
        ExGlobal::_mapDatabase2Project[next.get()] = line.getHandle();
    else if (planted == 2)
        ExGlobal::_mapDatabase2Project[next.get()] = OdDbHandle(0xFFFFFF);
    else if (planted == 3) {
        ExDbProjectPtr loose = ExDbProject::createObject();
        OdDbDictionaryPtr named = next->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
        // The handle names a project object stored in the database, just not under the
        // SketvonProject key.
        ExGlobal::_mapDatabase2Project[next.get()] = named->setAt(OD_T("TstLooseProject"), loose).getHandle();
    }
    // In every case the project returned lives in the new database under SketvonProject, and the
    // map now holds its handle.
    ExDbProjectPtr project = ExGlobal::_GetProject(next);
    QCOMPARE(project->database(), next.get());
    OdDbDictionaryPtr dictionary = ExGlobal::_GetNamedDictionaryId(next).safeOpenObject();
    QCOMPARE(dictionary->getAt(OD_T("SketvonProject")), project->objectId());
    QCOMPARE(ExGlobal::_GetProject(next)->objectId(), project->objectId());
    QCOMPARE(ExGlobal::_mapDatabase2Project[next.get()], project->getDbHandle());
    // Whatever the planted handle named is left in place; the line stays in the database and is
    // not erased.
    OdDbLinePtr stillALine = line.safeOpenObject();
    QVERIFY(!stillALine->isErased());
}

void TestKernelGeometry::projectEntryOfAnotherClass()
{
    OdDbDatabasePtr db = newDatabase();
    {
        OdDbDictionaryPtr named = db->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
        // An xrecord under the project dictionary's key makes the lookup fail with
        // eNotThatKindOfClass instead of making a new entry.
        named->setAt(OD_T("SketvonProjectDic"), OdDbXrecord::createObject());
    }
    QCOMPARE(errorCode([&] { ExGlobal::_GetNamedDictionaryId(db); }), int(eNotThatKindOfClass));
    OdDbDatabasePtr db2 = newDatabase();
    {
        OdDbDictionaryPtr dictionary = ExGlobal::_GetNamedDictionaryId(db2).safeOpenObject(OdDb::kForWrite);
        // Likewise an xrecord under the project's key makes _CreateProject fail.
        dictionary->setAt(OD_T("SketvonProject"), OdDbXrecord::createObject());
    }
    QCOMPARE(errorCode([&] { ExGlobal::_CreateProject(db2); }), int(eNotThatKindOfClass));
}

void TestKernelGeometry::addLayerMakesTheTypesLayer_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("colour");
    // The layer name is SketvonLayer followed by the type number. Colour index depends on type: 0
    // gives 6, 2 gives 3, and 1 and 5 both give 7.
    QTest::newRow("0") << 0 << "SketvonLayer0" << 6;
    QTest::newRow("1") << 1 << "SketvonLayer1" << 7;
    QTest::newRow("2") << 2 << "SketvonLayer2" << 3;
    QTest::newRow("5") << 5 << "SketvonLayer5" << 7;
}

void TestKernelGeometry::addLayerMakesTheTypesLayer()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(int, colour);
    OdDbDatabasePtr db = newDatabase();
    // A layer that already exists shows that the new one is appended after the table's earlier
    // entries.
    addLayer(db, OD_T("Walls"), 2);
    const QStringList before = layerNames(db);
    const OdDbObjectId id = ExGlobal::addLayer(db, type);
    QVERIFY(!id.isNull());
    QCOMPARE(layerNames(db), QStringList(before) << name);
    OdDbLayerTableRecordPtr record = id.safeOpenObject();
    QCOMPARE(record->getName().toQString(), name);
    QCOMPARE(int(record->colorIndex()), colour);
    OdDbLinetypeTableRecordPtr linetype = record->linetypeObjectId().safeOpenObject();
    QCOMPARE(linetype->getName().toQString().toUpper(), QStringLiteral("CONTINUOUS"));
    // Closes the record before addLayer is called again.
    record.release();
    // Asked again, the same layer; nothing is added.
    QVERIFY(ExGlobal::addLayer(db, type) == id);
    QCOMPARE(layerNames(db).size(), before.size() + 1);
    OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
    // addLayer leaves the layer table closed, or at least not open for write.
    QVERIFY(!layers->isWriteEnabled());
}

void TestKernelGeometry::gridDrawsOneLineWithItsProperties()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId layer = addLayer(db, OD_T("GRID"), 5);
    ExDbGridPtr grid = ExDbGrid::createObject();
    grid->Set(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
    grid->setLayer(layer);
    // Colour index 1 shows as 0xFFFF0000 in the recorded primitive.
    grid->setColorIndex(1);
    const OdDbObjectId id = appendToModelSpace(db, grid);
    // Releasing the local pointer closes the grid, so it can be opened again for recording.
    grid = nullptr;

    OdStaticRxObject<OdGiContextForDbDatabase> context;
    context.setDatabase(db, false);
    OdGiDisplayListRecorder recorder(&context);
    OdGiDisplayList list;
    recorder.record(OdDbObjectPtr(id.safeOpenObject()).get(), list);
    // A grid draws a single two-point polyline from its first point to its second.
    QCOMPARE(int(list.primitives.size()), 1);
    const OdGiDisplayPrimitive& line = list.primitives.front();
    QCOMPARE(int(line.kind), int(OdGiDisplayPrimitive::kPolyline));
    QCOMPARE(line.argb, OdUInt32(0xFFFF0000));
    QCOMPARE(int(line.pointCount), 2);
    KERNEL_COMPARE_POINT(list.pointsOf(line)[0], OdGePoint3d(0, 0, 0));
    KERNEL_COMPARE_POINT(list.pointsOf(line)[1], OdGePoint3d(10, 0, 0));
    QCOMPARE(recorder.failedDrawables(), std::size_t(0));

    // By layer, the layer's colour.
    {
        ExDbGridPtr open = id.safeOpenObject(OdDb::kForWrite);
        // Index 256 means by layer, so the colour comes from the GRID layer (index 5), recorded as
        // 0xFF0000FF.
        open->setColorIndex(256);
    }
    OdGiDisplayList byLayer;
    recorder.record(OdDbObjectPtr(id.safeOpenObject()).get(), byLayer);
    QCOMPARE(byLayer.primitives.front().argb, OdUInt32(0xFF0000FF));
}

void TestKernelGeometry::nodeDrawsAPointAxisNothing()
{
    ExDbNodePtr node = ExDbNode::createObject();
    node->setPosition(OdGePoint3d(1, 2, 0));
    RecordingDraw draw;
    // Outside a drawing there is no point style to apply, so the node emits one point at its
    // position.
    QVERIFY(node->worldDraw(&draw));
    QCOMPARE(int(draw.points.size()), 1);
    KERNEL_COMPARE_POINT(draw.points.front(), OdGePoint3d(1, 2, 0));

    // In a drawing the node takes the drawing's point style: PDMODE 3 is a cross.
    OdDbDatabasePtr db = newDatabase();
    // PDSIZE 2 sets the size of the marker.
    db->setPDMODE(3);
    db->setPDSIZE(2);
    node->setColorIndex(3);
    const OdDbObjectId nodeId = appendToModelSpace(db, node);
    node = nullptr;
    OdStaticRxObject<OdGiContextForDbDatabase> context;
    context.setDatabase(db, false);
    OdGiDisplayListRecorder recorder(&context);
    OdGiDisplayList list;
    recorder.record(OdDbObjectPtr(nodeId.safeOpenObject()).get(), list);
    // The cross is two diagonal strokes centred on the node. Each is 2√2 long, the diagonal of a
    // 2×2 square, so the ends sit 1 off the node in both x and y.
    QCOMPARE(int(list.primitives.size()), 2);
    for (const OdGiDisplayPrimitive& stroke : list.primitives) {
        QCOMPARE(int(stroke.kind), int(OdGiDisplayPrimitive::kPolyline));
        QCOMPARE(stroke.argb, OdUInt32(0xFF00FF00));
        const OdGePoint3d* ends = list.pointsOf(stroke);
        KERNEL_COMPARE_POINT(OdGePoint3d((ends[0].x + ends[1].x) / 2, (ends[0].y + ends[1].y) / 2, 0),
                             OdGePoint3d(1, 2, 0));
        QVERIFY(std::fabs(ends[0].distanceTo(ends[1]) - 2 * std::sqrt(2.0)) < 1e-9);
    }

    ExDbAxisPtr axis = ExDbAxis::createObject();
    axis->setJ1(addLine(db, OdGePoint3d(), OdGePoint3d(1, 0, 0)));
    RecordingDraw nothing;
    // An axis draws nothing, whether shells, polylines or points.
    QVERIFY(axis->worldDraw(&nothing));
    QVERIFY(nothing.shells.empty() && nothing.polylines.empty() && nothing.points.empty());
    // The third constructor argument sets the circle flag; a default-built axis has it off.
    ExDbAxis constructed(axis->j1(), OdDbObjectId(), true);
    QCOMPARE(constructed.j1(), axis->j1());
    QVERIFY(constructed.isCircle());
    QVERIFY(!ExDbAxis().isCircle());
}

void TestKernelGeometry::sphereMesh()
{
    ExDbSpherePtr sphere = ExDbSphere::createObject();
    sphere->setCenter(OdGePoint3d(1, 1, 1));
    sphere->setRadius(2);
    QCOMPARE(sphere->radius(), 2.0);
    KERNEL_COMPARE_POINT(sphere->center(), OdGePoint3d(1, 1, 1));
    RecordingDraw draw;
    QVERIFY(sphere->worldDraw(&draw));
    QCOMPARE(int(draw.shells.size()), 1);
    const Shell& shell = draw.shells.front();
    // 441 vertices form a 21×21 grid and 400 quads a 20×20 grid. At 5 entries per face that makes
    // 2000 face entries, with one colour and one normal per vertex.
    QCOMPARE(int(shell.vertices.size()), 441);
    QCOMPARE(shell.faceCount(), 400);
    QCOMPARE(int(shell.faces.size()), 2000);
    QCOMPARE(int(shell.vertexColors.size()), 441);
    QCOMPARE(int(shell.normals.size()), 441);
    QCOMPARE(shell.orientation, 1);
    QVERIFY(shell.edgeVisibility);
    // Colours are explicit values, not index colours, running from (255,0,0) at the first vertex
    // to (0,254,0) at the last.
    const OdCmColor first = shell.vertexColors.front();
    const OdCmColor last = shell.vertexColors.back();
    QVERIFY(first.isByColor() && last.isByColor());
    QCOMPARE(int(first.red()), 255);
    QCOMPARE(int(first.green()), 0);
    QCOMPARE(int(last.red()), 0);
    QCOMPARE(int(last.green()), 254);
    QCOMPARE(int(last.blue()), 0);
    // Every point on the sphere, the first face as the formula gives it.
    for (const OdGePoint3d& p : shell.vertices)
        QVERIFY(std::fabs(p.distanceTo(OdGePoint3d(1, 1, 1)) - 2.0) < 1e-9);
    // Rows hold 21 vertices each, so the first quad is 0, 1, then 1+21 and 0+21 in the row above.
    QCOMPARE(std::vector<OdInt32>(shell.faces.begin(), shell.faces.begin() + 5),
             (std::vector<OdInt32>{4, 0, 1, 22, 21}));
    // Radius and centre apart.
    sphere->setRadius(5);
    KERNEL_COMPARE_POINT(sphere->center(), OdGePoint3d(1, 1, 1));
    sphere->setCenter(OdGePoint3d());
    QCOMPARE(sphere->radius(), 5.0);
}

void TestKernelGeometry::wallAccessorsOrder()
{
    ExDbWallPtr wall = ExDbWall::createObject();
    // Set takes the values in the order the getters below read them back.
    wall->Set(1, 2, 3, 4, 5, 6, 7, 8);
    QCOMPARE(wall->GetDefineID(), 1);
    QCOMPARE(wall->GetGridID(), 2);
    QCOMPARE(wall->GetEA(), 3);
    QCOMPARE(wall->GetEZB1(), 4);
    QCOMPARE(wall->GetEZB2(), 5);
    QCOMPARE(wall->GetEZT1(), 6);
    QCOMPARE(wall->GetEZT2(), 7);
    QCOMPARE(wall->GetKS(), 8);
    // A wall reports kind 1 and an IsOutWall of 0 without either being passed to Set.
    QCOMPARE(wall->GetKind(), 1);
    QCOMPARE(wall->IsOutWall(), 0);
    ExDbWallDefPtr definition = ExDbWallDef::createObject();
    // The definition takes shape, T and M in that order and reports kind 201 on its own.
    definition->Set(2, 240, 3000);
    QCOMPARE(definition->GetShape(), 2);
    QCOMPARE(definition->GetT(), 240);
    QCOMPARE(definition->GetM(), 3000);
    QCOMPARE(definition->GetKind(), 201);
}

TRV_TEST_MAIN(TestKernelGeometry)
#include "tst_kernelgeometry.moc"
