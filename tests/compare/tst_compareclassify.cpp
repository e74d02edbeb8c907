// Alignment, comparison of copies, classification, colouring and whole runs of the
// comparison engine on bare databases. Source (S) and destination (D) drawings are
// built in the same order, so entities made at the same step share a handle.

#include "CompareFixture.h"
#include "CompareSetupDlg.h"

#include "OdDb2dPolyline.h"
#include "OdDbArc.h"
#include "OdDbBlockReference.h"
#include "OdDbCircle.h"
#include "OdDbDimension.h"
#include "OdDbDxfReader.h"
#include "OdDbEllipse.h"
#include "OdDbHatch.h"
#include "OdDbMText.h"
#include "OdDbPolyline.h"
#include "OdDbSolid.h"
#include "OdDbSpline.h"
#include "OdDbTables.h"
#include "OdDbText.h"
#include "OdRxSystemServices.h"
#include "dialogs/MessageBox.h"

#include "TestMain.h"

#include <QAbstractButton>
#include <QFile>
#include <QTimer>
#include <QRandomGenerator>

#include <functional>
#include <set>

using namespace CompareTest;
using namespace DrawingTest;

namespace {

using Builder = std::function<void(OdDbDatabase*)>;

// Every model-space helper below goes through here, so each entity takes the database's default
// layer, colour and so on before it is appended and its id returned.
OdDbObjectId add(OdDbDatabase* db, OdDbEntity* entity)
{
    entity->setDatabaseDefaults(db);
    return appendToModelSpace(db, entity);
}

// Builds a line from a to b; the comparison cases rely on direction mattering, since a reversed
// line is expected to compare as 0 rather than 1.
OdDbObjectId line(OdDbDatabase* db, OdGePoint3d a, OdGePoint3d b)
{
    OdDbLinePtr e = OdDbLine::createObject();
    e->setStartPoint(a);
    e->setEndPoint(b);
    return add(db, e);
}

OdDbObjectId circle(OdDbDatabase* db, OdGePoint3d c, double r)
{
    OdDbCirclePtr e = OdDbCircle::createObject();
    e->setCenter(c);
    e->setRadius(r);
    return add(db, e);
}

OdDbObjectId arc(OdDbDatabase* db, OdGePoint3d c, double r, double start, double end)
{
    OdDbArcPtr e = OdDbArc::createObject();
    e->setCenter(c);
    e->setRadius(r);
    e->setStartAngle(start);
    e->setEndAngle(end);
    return add(db, e);
}

// Text height is fixed at 2.5 on both sides, so only position and string can differ between a
// source and a destination text.
OdDbObjectId text(OdDbDatabase* db, OdGePoint3d p, const OdString& s)
{
    OdDbTextPtr e = OdDbText::createObject();
    e->setPosition(p);
    e->setTextString(s);
    e->setHeight(2.5);
    return add(db, e);
}

OdDbObjectId mtext(OdDbDatabase* db, OdGePoint3d p, const OdString& s)
{
    OdDbMTextPtr e = OdDbMText::createObject();
    e->setLocation(p);
    e->setContents(s);
    return add(db, e);
}

// The polyline is appended first and then reopened for write, so each vertex is appended to a
// polyline that already lives in the database. An empty list gives a polyline with no vertex,
// which alignment row 6 uses.
OdDbObjectId poly2d(OdDbDatabase* db, const std::vector<OdGePoint3d>& points)
{
    OdDb2dPolylinePtr e = OdDb2dPolyline::createObject();
    const OdDbObjectId id = add(db, e);
    OdDb2dPolylinePtr open = id.safeOpenObject(OdDb::kForWrite);
    for (const OdGePoint3d& p : points) {
        OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
        vertex->setPosition(p);
        open->appendVertex(vertex);
    }
    return id;
}

// Every vertex gets the same bulge. The case "lightweight polylines, bulges only" differs only
// here and still expects 1.
OdDbObjectId lwpoly(OdDbDatabase* db, const std::vector<OdGePoint2d>& points, double bulge)
{
    OdDbPolylinePtr e = OdDbPolyline::createObject();
    for (unsigned int i = 0; i < points.size(); ++i)
        e->addVertexAt(i, points[i], bulge);
    return add(db, e);
}

// Corners 0 to 2 are fixed, so two solids can differ only in corner 3.
OdDbObjectId solid(OdDbDatabase* db, OdGePoint3d corner3)
{
    OdDbSolidPtr e = OdDbSolid::createObject();
    e->setPointAt(0, OdGePoint3d(0, 0, 0));
    e->setPointAt(1, OdGePoint3d(1, 0, 0));
    e->setPointAt(2, OdGePoint3d(0, 1, 0));
    e->setPointAt(3, corner3);
    return add(db, e);
}

// Centre (2,3), major axis (4,0,0) and start parameter 0 are fixed. Only the axis ratio and the
// end parameter vary, with 6.283185307179586 giving a whole ellipse.
OdDbObjectId ellipse(OdDbDatabase* db, double ratio, double end)
{
    OdDbEllipsePtr e = OdDbEllipse::createObject();
    e->set(OdGePoint3d(2, 3, 0), OdGeVector3d(0, 0, 1), OdGeVector3d(4, 0, 0), ratio, 0.0, end);
    return add(db, e);
}

// Any pattern other than SOLID is first registered with the shared services' pattern manager as
// one stroke, so setPattern can resolve the name. The hatch is appended to model space before its
// pattern and its square outer loop of side size are set.
OdDbObjectId hatch(OdDbDatabase* db, const OdString& pattern, double size)
{
    if (pattern != OD_T("SOLID")) {
        OdHatchPatternLine stroke;
        stroke.angle = 0.7853981633974483;
        stroke.patternOffset = OdGeVector2d(-0.0883883476, 0.0883883476);
        // This runs on every call, so the same name is appended again for each hatch built.
        services().patternManager()->appendPattern(OdHatchPatternManager::kPreDefined, pattern, {stroke});
    }
    OdDbHatchPtr e = OdDbHatch::createObject();
    e->setDatabaseDefaults(db);
    const OdDbObjectId id = appendToModelSpace(db, e);
    e->setPattern(OdDbHatch::kPreDefined, pattern);
    OdGePoint2dArray square{OdGePoint2d(0, 0), OdGePoint2d(size, 0), OdGePoint2d(size, size), OdGePoint2d(0, size)};
    e->appendLoop(OdDbHatch::kExternal | OdDbHatch::kPolyline, square, OdGeDoubleArray());
    return id;
}

// Gets or creates a block definition by name. A second call with the same name returns the
// existing record, so a definition is never duplicated.
OdDbObjectId block(OdDbDatabase* db, const OdString& name)
{
    OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
    if (blocks->has(name))
        return blocks->getAt(name);
    OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::createObject();
    record->setName(name);
    return blocks->add(record);
}

// Appends an entity to a block definition rather than to model space. Defaults come from the
// block's own database.
OdDbObjectId toBlock(const OdDbObjectId& blockId, OdDbEntity* entity)
{
    OdDbBlockTableRecordPtr record = blockId.safeOpenObject(OdDb::kForWrite);
    entity->setDatabaseDefaults(blockId.database());
    return record->appendOdDbEntity(entity);
}

// The reference is a model-space entity, so it is appended through add like the others.
OdDbObjectId insert(OdDbDatabase* db, const OdDbObjectId& blockId, OdGePoint3d at)
{
    OdDbBlockReferencePtr e = OdDbBlockReference::createObject();
    e->setBlockTableRecord(blockId);
    e->setPosition(at);
    return add(db, e);
}

// The extension lines are always at (0,0) and (10,0). Only the height y of the dimension line
// differs, and the case with y 5 against 9 still expects 1.
OdDbObjectId dimension(OdDbDatabase* db, double y)
{
    OdDbRotatedDimensionPtr e = OdDbRotatedDimension::createObject();
    e->setXLine1Point(OdGePoint3d(0, 0, 0));
    e->setXLine2Point(OdGePoint3d(10, 0, 0));
    e->setDimLinePoint(OdGePoint3d(5, y, 0));
    return add(db, e);
}

// A degree-3 fit spline through three points with start tangent (1,1,0). The cases vary either the
// middle fit point's height or the end tangent, expecting 1 and 0 respectively.
OdDbObjectId fitSpline(OdDbDatabase* db, double middleY, OdGeVector3d endTangent)
{
    OdDbSplinePtr e = OdDbSpline::createObject();
    OdGePoint3dArray fit{OdGePoint3d(0, 0, 0), OdGePoint3d(5, middleY, 0), OdGePoint3d(10, 0, 0)};
    e->setFitData(fit, 3, 0.0, OdGeVector3d(1, 1, 0), endTangent);
    return add(db, e);
}

// A single cubic segment: 4 control points with degree 3 need 4 + 3 + 1 = 8 knots, clamped as four
// zeros then four ones. The two inner points share the height middleY. No weights are given, so
// the spline is non-rational.
OdDbObjectId controlSpline(OdDbDatabase* db, double middleY)
{
    OdDbSplinePtr e = OdDbSpline::createObject();
    OdGePoint3dArray controls{OdGePoint3d(0, 0, 0), OdGePoint3d(3, middleY, 0), OdGePoint3d(7, middleY, 0),
                              OdGePoint3d(10, 0, 0)};
    OdGeDoubleArray knots{0, 0, 0, 0, 1, 1, 1, 1};
    e->setNurbsData(3, false, false, false, controls, knots, OdGeDoubleArray());
    return add(db, e);
}

// Holds a source, a destination and a result database, each new, plus the engine that works on
// them. A test builds s and d, then either copies and calls single steps, or runs Compare.
struct Run {
    OdDbDatabasePtr s = newDatabase();
    OdDbDatabasePtr d = newDatabase();
    OdDbDatabasePtr r = newDatabase();
    TestEngine engine;

    // Copies both drawings as the run does up to the alignment.
    void copy() { copyAll(engine, s, d, r); }
    // The copy of the entity with this handle in its own drawing.
    OdDbObjectId src(const OdDbObjectId& id) const { return engine.sourceMap().at(id.getHandle()); }
    // Both maps are keyed by the original's handle. Because S and D are built in the same order, a
    // source id's handle also finds the destination copy made at that step, and tests pass source
    // ids here.
    OdDbObjectId dst(const OdDbObjectId& id) const { return engine.destMap().at(id.getHandle()); }
    // Returns -2 for a copy with no entry, a value outside the categories 0 to 5 the engine sets.
    int category(const OdDbObjectId& copy) const
    {
        const auto found = engine.categoryMap().find(copy);
        return found == engine.categoryMap().end() ? -2 : found->second;
    }
};

OdGeVector3d translation(const OdGeMatrix3d& m)
{
    return m.translation();
}

// The plain pass 2 the index must agree with: every destination copy in handle order.
std::map<OdDbObjectId, int> plainClassify(CCompareEngine& engine)
{
    std::map<OdDbObjectId, int> categories;
    for (const auto& entry : engine.sourceMap()) {
        const auto partner = engine.destMap().find(entry.first);
        if (partner == engine.destMap().end())
            continue;
        const int result = engine.CompareEntities(entry.second, partner->second);
        if (result == 1) {
            categories[entry.second] = 2;
            categories[partner->second] = 5;
        } else if (result == 0) {
            categories[entry.second] = 1;
            categories[partner->second] = 4;
        } else {
            categories[entry.second] = 0;
        }
    }
    for (const auto& entry : engine.sourceMap()) {
        const auto found = categories.find(entry.second);
        // A source already equal to its handle partner needs no search.
        if (found != categories.end() && found->second == 2)
            continue;
        // Scans all destinations, including ones already 5. One destination can end up matched by
        // several sources, and a partner marked 4 in pass 1 can turn into 5.
        for (const auto& candidate : engine.destMap()) {
            if (engine.CompareEntities(entry.second, candidate.second) == 1) {
                categories[entry.second] = 2;
                categories[candidate.second] = 5;
                break;
            }
        }
    }
    // emplace keeps existing entries, so only destinations that nothing marked become 3. Sources
    // left unmarked in both passes become 0.
    for (const auto& entry : engine.destMap())
        categories.emplace(entry.second, 3);
    for (const auto& entry : engine.sourceMap())
        categories.emplace(entry.second, 0);
    return categories;
}

// Returns a null pointer if the file cannot be opened. Otherwise the whole file is read into a
// memory stream named after the path and read as DXF with the shared services.
OdDbDatabasePtr readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return OdDbDatabasePtr();
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject(file.readAll(), OdString(path));
    return odDbReadDxf(&services(), stream);
}

class RefusingPatterns : public OdHatchPatternManager {
public:
    // Fails every lookup whatever the type, name or measurement, so no pattern can be retrieved.
    OdResult retrievePattern(PatternType, const OdString&, OdDb::MeasurementValue, OdHatchPattern&) override
    {
        return eKeyNotFound;
    }
};

// Services whose pattern manager knows no pattern: a patterned hatch cannot be copied.
class RefusingServices : public OdDbHostAppServices {
public:
    // The pattern manager is made once per services object and handed out by patternManager.
    RefusingServices() { m_refusing = OdRxObjectImpl<RefusingPatterns>::createObject(); }
    OdHatchPatternManager* patternManager() override { return m_refusing.get(); }

private:
    OdSmartPtr<OdHatchPatternManager> m_refusing;
};

// One comparison case: a builder per drawing, each adding one model-space entity, and the result
// CompareEntities must give for that pair.
struct Case {
    const char* name;
    Builder source;
    Builder dest;
    int expected;
};

const OdGePoint3d O(0, 0, 0);

// Built once as a static, so compare_data and compare index the same vector. Expected values are 1
// for equal, 0 for a differing pair of one kind, and -1 otherwise (line against arc, or a moved
// text).
std::vector<Case>& compareCases()
{
    static std::vector<Case> cases{
        {"lines equal", [](OdDbDatabase* db) { line(db, O, {10, 0, 0}); },
         [](OdDbDatabase* db) { line(db, O, {10, 0, 0}); }, 1},
        {"line reversed", [](OdDbDatabase* db) { line(db, O, {10, 0, 0}); },
         [](OdDbDatabase* db) { line(db, {10, 0, 0}, O); }, 0},
        {"line against arc", [](OdDbDatabase* db) { line(db, O, {10, 0, 0}); },
         [](OdDbDatabase* db) { arc(db, O, 5, 0, 1); }, -1},
        {"texts equal", [](OdDbDatabase* db) { text(db, {1, 2, 0}, OD_T("门")); },
         [](OdDbDatabase* db) { text(db, {1, 2, 0}, OD_T("门")); }, 1},
        {"text other string", [](OdDbDatabase* db) { text(db, {1, 2, 0}, OD_T("门")); },
         [](OdDbDatabase* db) { text(db, {1, 2, 0}, OD_T("窗")); }, 0},
        {"text moved", [](OdDbDatabase* db) { text(db, {1, 2, 0}, OD_T("A")); },
         [](OdDbDatabase* db) { text(db, {6, 2, 0}, OD_T("A")); }, -1},
        {"2-D polyline one vertex more", [](OdDbDatabase* db) { poly2d(db, {O, {1, 0, 0}}); },
         [](OdDbDatabase* db) { poly2d(db, {O, {1, 0, 0}, {1, 1, 0}}); }, 0},
        {"lightweight polylines, bulges only", [](OdDbDatabase* db) { lwpoly(db, {{0, 0}, {1, 0}}, 0.0); },
         [](OdDbDatabase* db) { lwpoly(db, {{0, 0}, {1, 0}}, 0.5); }, 1},
        {"solid corner 3 moved", [](OdDbDatabase* db) { solid(db, {1, 1, 0}); },
         [](OdDbDatabase* db) { solid(db, {1, 2, 0}); }, 0},
        {"ellipse ratio by 1e-12", [](OdDbDatabase* db) { ellipse(db, 0.5, 6.283185307179586); },
         [](OdDbDatabase* db) { ellipse(db, 0.5 + 1e-12, 6.283185307179586); }, 0},
        {"elliptic arc against whole", [](OdDbDatabase* db) { ellipse(db, 0.5, 3.0); },
         [](OdDbDatabase* db) { ellipse(db, 0.5, 6.283185307179586); }, 1},
        {"circle centre 5e-11 off", [](OdDbDatabase* db) { circle(db, {1, 1, 0}, 2); },
         [](OdDbDatabase* db) { circle(db, {1 + 5e-11, 1, 0}, 2); }, 1},
        {"arc end angle", [](OdDbDatabase* db) { arc(db, O, 5, 0, 1); },
         [](OdDbDatabase* db) { arc(db, O, 5, 0, 1.5); }, 0},
        {"MText with paragraph code", [](OdDbDatabase* db) { mtext(db, O, OD_T("\\Pab")); },
         [](OdDbDatabase* db) { mtext(db, O, OD_T("ab")); }, 0},
        {"ANSI31 against SOLID", [](OdDbDatabase* db) { hatch(db, OD_T("ANSI31"), 4); },
         [](OdDbDatabase* db) { hatch(db, OD_T("SOLID"), 8); }, 1},
        {"moved insert",
         [](OdDbDatabase* db) { insert(db, block(db, OD_T("B")), O); },
         [](OdDbDatabase* db) { insert(db, block(db, OD_T("B")), {7, 7, 0}); }, 1},
        {"dimensions with other points", [](OdDbDatabase* db) { dimension(db, 5); },
         [](OdDbDatabase* db) { dimension(db, 9); }, 1},
        {"fit splines, other fit points", [](OdDbDatabase* db) { fitSpline(db, 4, {1, -1, 0}); },
         [](OdDbDatabase* db) { fitSpline(db, 6, {1, -1, 0}); }, 1},
        {"fit splines, other end tangent", [](OdDbDatabase* db) { fitSpline(db, 4, {1, -1, 0}); },
         [](OdDbDatabase* db) { fitSpline(db, 4, {1, -2, 0}); }, 0},
        {"control splines equal", [](OdDbDatabase* db) { controlSpline(db, 4); },
         [](OdDbDatabase* db) { controlSpline(db, 4); }, 1},
        {"control splines, a point moved", [](OdDbDatabase* db) { controlSpline(db, 4); },
         [](OdDbDatabase* db) { controlSpline(db, 5); }, 0},
        {"fit against control spline", [](OdDbDatabase* db) { fitSpline(db, 4, {1, -1, 0}); },
         [](OdDbDatabase* db) { controlSpline(db, 4); }, 0},
    };
    return cases;
}

} // namespace

// Each slot builds fresh databases through Run, so no state carries over between test rows.
class TestCompareClassify : public QObject {
    Q_OBJECT

private slots:
    void alignment_data();
    void alignment();
    void alignmentSkipsBlockContents();
    void compare_data();
    void compare();
    void compareAfterAlignment();
    void classifyPairs();
    void classifyWithoutPartners();
    void classifyManyToOne();
    void colours();
    void colourOfSharedDefinition();
    void colourOfDimensionParts();
    void colourTwiceAndSelfInsert();
    void runEmpty();
    void runSample();
    void runRotated();
    void runWithFailingHatch();
    void differential();
    void setupDialog_data();
    void setupDialog();
};

// row picks the scene built in alignment, aligned is the expected isAligned, and (fx, fy) is the
// expected forward translation when aligned.
void TestCompareClassify::alignment_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("aligned");
    QTest::addColumn<double>("fx");
    QTest::addColumn<double>("fy");
    // The source line (10,0)-(20,0) minus the destination line (0,0)-(10,0) gives a forward move
    // of (10,0), mapping destination onto source.
    QTest::newRow("first pair: lines") << 0 << true << 10.0 << 0.0;
    QTest::newRow("identical circles first") << 1 << false << 0.0 << 0.0;
    QTest::newRow("MTexts first") << 2 << false << 0.0 << 0.0;
    QTest::newRow("no equal-class partner") << 3 << false << 0.0 << 0.0;
    QTest::newRow("5e-11 apart") << 4 << false << 0.0 << 0.0;
    // A line against an arc cannot align, so the circles decide: (5,5) minus (0,0) gives (5,5).
    QTest::newRow("line/arc, then circles") << 5 << true << 5.0 << 5.0;
    // Only the source polyline has a vertex, at (3,4), and the expected move is (3,4).
    QTest::newRow("2-D polylines, one without vertex") << 6 << true << 3.0 << 4.0;
}

void TestCompareClassify::alignment()
{
    QFETCH(int, row);
    QFETCH(bool, aligned);
    QFETCH(double, fx);
    QFETCH(double, fy);
    const OdGeVector3d forward(fx, fy, 0);
    Run run;
    OdDbDatabase* s = run.s;
    OdDbDatabase* d = run.d;
    // Each scene is built in both drawings in the same order, so paired entities share handles.
    switch (row) {
    case 0:
        line(s, {10, 0, 0}, {20, 0, 0});
        line(d, O, {10, 0, 0});
        break;
    case 1:
        circle(s, {1, 1, 0}, 2);
        circle(d, {1, 1, 0}, 2);
        line(s, O, {1, 0, 0});
        line(d, {50, 0, 0}, {51, 0, 0});
        break;
    case 2:
        mtext(s, O, OD_T("a"));
        mtext(d, {9, 9, 0}, OD_T("a"));
        line(s, O, {1, 0, 0});
        line(d, {50, 0, 0}, {51, 0, 0});
        break;
    case 3:
        line(s, O, {1, 0, 0});
        circle(d, {4, 4, 0}, 1);
        break;
    case 4:
        circle(s, {5e-11, 0, 0}, 1);
        circle(d, O, 1);
        break;
    case 5:
        line(s, O, {1, 0, 0});
        arc(d, {3, 3, 0}, 1, 0, 1);
        circle(s, {5, 5, 0}, 1);
        circle(d, O, 1);
        break;
    case 6:
        poly2d(s, {{3, 4, 0}});
        poly2d(d, {});
        break;
    }
    // Alignment works on the copies, so the copy steps must run first.
    run.copy();
    run.engine.ComputeAlignment();
    QCOMPARE(run.engine.isAligned(), aligned);
    if (aligned) {
        QVERIFY(translation(run.engine.forwardMatrix()).isEqualTo(forward));
        // The inverse matrix must carry the opposite translation.
        QVERIFY(translation(run.engine.inverseMatrix()).isEqualTo(-forward));
    }
}

void TestCompareClassify::alignmentSkipsBlockContents()
{
    // The definitions' lines come first (lower handles) and lie in block coordinates.
    Run run;
    // The same Door definition with one line from (0,0) to (1,0) is built in both drawings before
    // any model-space entity.
    for (OdDbDatabase* db : {run.s.get(), run.d.get()}) {
        const OdDbObjectId b = block(db, OD_T("Door"));
        OdDbLinePtr inner = OdDbLine::createObject();
        inner->setStartPoint(O);
        inner->setEndPoint({1, 0, 0});
        toBlock(b, inner);
    }
    line(run.s, {10, 0, 0}, {20, 0, 0});
    line(run.d, O, {10, 0, 0});
    insert(run.s, block(run.s, OD_T("Door")), {10, 0, 0});
    insert(run.d, block(run.d, OD_T("Door")), O);
    run.copy();
    // More than the two model-space lines are mapped, so the block's line copies are present and
    // alignment had them to skip.
    QVERIFY(run.engine.sourceMap().size() > 2);
    run.engine.ComputeAlignment();
    QVERIFY(run.engine.isAligned());
    // The (10,0) comes from the model-space lines. The definitions' lines are equal at the origin
    // and would give no move.
    QVERIFY(translation(run.engine.forwardMatrix()).isEqualTo(OdGeVector3d(10, 0, 0)));
}

// Rows are indices into compareCases, named by each case.
void TestCompareClassify::compare_data()
{
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < compareCases().size(); ++i)
        QTest::newRow(compareCases()[i].name) << static_cast<int>(i);
}

void TestCompareClassify::compare()
{
    QFETCH(int, row);
    const Case& c = compareCases()[static_cast<size_t>(row)];
    Run run;
    c.source(run.s);
    c.dest(run.d);
    run.copy();
    // The last model-space copies of each side are the pair (a block's contents come first).
    const OdDbObjectId s = run.engine.sourceIds().back();
    const OdDbObjectId d = run.engine.destIds().back();
    // Compared straight after copying, with no alignment computed.
    QCOMPARE(run.engine.CompareEntities(s, d), c.expected);
}

void TestCompareClassify::compareAfterAlignment()
{
    // A destination drawn at an offset: once moved onto the source it is the same.
    Run run;
    const OdGeVector3d offset(500, 200, 0);
    const OdDbObjectId l = line(run.s, O, {100, 0, 0});
    line(run.d, O + offset, OdGePoint3d(100, 0, 0) + offset);
    const OdDbObjectId c = circle(run.s, {50, 50, 0}, 10);
    circle(run.d, OdGePoint3d(50, 50, 0) + offset, 10);
    const OdDbObjectId t = text(run.s, {0, 80, 0}, OD_T("A"));
    text(run.d, OdGePoint3d(0, 80, 0) + offset, OD_T("A"));
    // The whole run: copy, align, classify and so on.
    run.engine.Compare(run.s, run.d, run.r);
    QVERIFY(run.engine.isAligned());
    for (const OdDbObjectId& id : {l, c, t}) {
        // With the offset (500,200) undone, each pair compares equal and is classified 2 and 5.
        QCOMPARE(run.engine.CompareEntities(run.src(id), run.dst(id)), 1);
        QCOMPARE(run.category(run.src(id)), 2);
        QCOMPARE(run.category(run.dst(id)), 5);
    }
}

// Four handle pairs, one per outcome of CompareEntities, classified without alignment.
void TestCompareClassify::classifyPairs()
{
    Run run;
    const OdDbObjectId equal = line(run.s, O, {1, 0, 0});
    line(run.d, O, {1, 0, 0});
    const OdDbObjectId reversed = line(run.s, {0, 5, 0}, {1, 5, 0});
    line(run.d, {1, 5, 0}, {0, 5, 0});
    const OdDbObjectId changedKind = line(run.s, {0, 9, 0}, {1, 9, 0});
    arc(run.d, {0, 9, 0}, 1, 0, 1);
    const OdDbObjectId moved = text(run.s, {0, 20, 0}, OD_T("T"));
    text(run.d, {3, 20, 0}, OD_T("T"));
    run.copy();
    run.engine.Classify(run.r);
    const std::vector<std::tuple<OdDbObjectId, int, int>> expected{
        {equal, 2, 5}, {reversed, 1, 4}, {changedKind, 0, 3}, {moved, 0, 3}};
    for (const auto& [id, s, d] : expected) {
        QCOMPARE(run.category(run.src(id)), s);
        QCOMPARE(run.category(run.dst(id)), d);
    }
}

void TestCompareClassify::classifyWithoutPartners()
{
    Run run;
    // h1: S line, D a changed line. h2: S circle gone, D a line equal to S h1.
    const OdDbObjectId h1 = line(run.s, O, {1, 0, 0});
    line(run.d, O, {2, 0, 0});
    const OdDbObjectId h2 = circle(run.s, {9, 9, 0}, 1);
    line(run.d, O, {1, 0, 0});
    const OdDbObjectId h3 = line(run.d, {40, 0, 0}, {41, 0, 0}); // D only
    run.copy();
    run.engine.Classify(run.r);
    // Pass 1 gives h1 the pair 1 and 4. Pass 2 then finds the destination line at h2 equal to the
    // source h1, so the source becomes 2 while its handle partner keeps 4.
    QCOMPARE(run.category(run.src(h1)), 2);
    QCOMPARE(run.category(run.dst(h1)), 4);
    QCOMPARE(run.category(run.dst(h2)), 5);
    QCOMPARE(run.category(run.src(h2)), 0); // gone from the destination
    QCOMPARE(run.category(run.dst(h3)), 3);
}

// Traced: a pairs equal (2 and 5); b differs (1 and 4); c meets a circle (0); e has no partner.
void TestCompareClassify::classifyManyToOne()
{
    Run run;
    // Two S lines equal to one D line; D h2 (a 4 by handle) equal to S h3.
    const OdDbObjectId a = line(run.s, O, {1, 0, 0});
    line(run.d, O, {1, 0, 0});
    const OdDbObjectId b = line(run.s, {7, 7, 0}, {8, 8, 0});
    line(run.d, {7, 7, 0}, {9, 9, 0});
    const OdDbObjectId c = line(run.s, O, {1, 0, 0});
    circle(run.d, {30, 0, 0}, 1);
    const OdDbObjectId e = line(run.s, {7, 7, 0}, {9, 9, 0});
    run.copy();
    // Pass 2 matches c to the destination a again, and e to the destination b, turning that 4 into
    // 5. b finds nothing equal and keeps 1.
    run.engine.Classify(run.r);
    QCOMPARE(run.category(run.src(a)), 2);
    QCOMPARE(run.category(run.src(c)), 2);
    QCOMPARE(run.category(run.dst(a)), 5);
    QCOMPARE(run.category(run.src(b)), 1);
    QCOMPARE(run.category(run.src(e)), 2);
    QCOMPARE(run.category(run.dst(b)), 5);
}

// One result-side line per category, at height y equal to the category. The expected colours give
// categories 2 and 5 the same grey.
void TestCompareClassify::colours()
{
    Run run;
    std::vector<OdDbObjectId> copies;
    for (int category = 0; category < 6; ++category)
        copies.push_back(line(run.r, OdGePoint3d(0, category, 0), OdGePoint3d(1, category, 0)));
    for (int category = 0; category < 6; ++category)
        run.engine.setCategory(copies[static_cast<size_t>(category)], category);
    run.engine.ColorByCategory(run.r);
    // Expected RGB per category 0 to 5, as ColorByCategory sets them.
    const int rgb[6][3] = {{255, 48, 48}, {255, 0, 255}, {136, 136, 136}, {0, 255, 0}, {28, 134, 238}, {136, 136, 136}};
    for (int category = 0; category < 6; ++category) {
        OdDbEntityPtr e = copies[static_cast<size_t>(category)].safeOpenObject();
        QCOMPARE(int(e->color().red()), rgb[category][0]);
        QCOMPARE(int(e->color().green()), rgb[category][1]);
        QCOMPARE(int(e->color().blue()), rgb[category][2]);
    }
}

// Two references share one definition whose line is coloured through them.
void TestCompareClassify::colourOfSharedDefinition()
{
    Run run;
    const OdDbObjectId b = block(run.r, OD_T("Door"));
    OdDbLinePtr inner = OdDbLine::createObject();
    const OdDbObjectId innerId = toBlock(b, inner);
    const OdDbObjectId first = insert(run.r, b, O);
    const OdDbObjectId second = insert(run.r, b, {5, 0, 0});
    // Map order is id order: the first reference is coloured first.
    run.engine.setCategory(first, 2);
    run.engine.setCategory(second, 0);
    run.engine.ColorByCategory(run.r);
    OdDbEntityPtr e = innerId.safeOpenObject();
    // The inner line keeps the grey of category 2 from the first reference. The second reference's
    // category 0 colour (red 255) is not applied over it.
    QCOMPARE(int(e->color().red()), 136);
    QCOMPARE(int(e->color().green()), 136);
}

// A dimension's drawn parts take its category colour with it.
void TestCompareClassify::colourOfDimensionParts()
{
    Run run;
    const OdDbObjectId id = dimension(run.r, 3);
    {
        OdDbDimensionPtr open = id.safeOpenObject(OdDb::kForWrite);
        // The dimension's block is built here, so there are drawn parts to colour.
        open->recomputeDimBlock(true);
    }
    run.engine.setCategory(id, 0);
    run.engine.ColorByCategory(run.r);
    OdDbDimensionPtr coloured = id.safeOpenObject();
    QCOMPARE(int(coloured->color().red()), 255);
    QVERIFY(!coloured->dimBlockId().isNull());
    OdDbBlockTableRecordPtr parts = coloured->dimBlockId().safeOpenObject();
    int seen = 0;
    for (OdDbObjectIteratorPtr it = parts->newIterator(); !it->done(); it->step(), ++seen) {
        OdDbEntityPtr part = it->objectId().safeOpenObject();
        QCOMPARE(int(part->color().red()), 255);
        QCOMPARE(int(part->color().green()), 48);
        QCOMPARE(int(part->color().blue()), 48);
    }
    // Guards against an empty dimension block, which would let the loop check nothing.
    QVERIFY(seen > 0);
}

// The definition Loop holds a line and a reference to itself, so colouring through it could
// recurse without end.
void TestCompareClassify::colourTwiceAndSelfInsert()
{
    Run run;
    const OdDbObjectId b = block(run.r, OD_T("Loop"));
    OdDbLinePtr inner = OdDbLine::createObject();
    const OdDbObjectId innerId = toBlock(b, inner);
    OdDbBlockReferencePtr self = OdDbBlockReference::createObject();
    self->setBlockTableRecord(b);
    toBlock(b, self);
    const OdDbObjectId reference = insert(run.r, b, O);
    const OdDbObjectId plain = line(run.r, O, {1, 0, 0});
    run.engine.setCategory(reference, 1);
    run.engine.setCategory(plain, 3);
    run.engine.ColorByCategory(run.r); // ends although the definition inserts itself
    {
        OdDbEntityPtr e = innerId.safeOpenObject();
        // Category 1 colours the definition's line through the reference as red 255, green 0.
        QCOMPARE(int(e->color().red()), 255);
        QCOMPARE(int(e->color().green()), 0);
    }
    // Recolour by hand, then again by category: plain copies get theirs back, the
    // definition (already coloured once) keeps what it has now.
    for (const OdDbObjectId& id : {innerId, plain}) {
        OdDbEntityPtr e = id.safeOpenObject(OdDb::kForWrite);
        e->setColorIndex(7);
    }
    run.engine.ColorByCategory(run.r);
    OdDbEntityPtr p = plain.safeOpenObject();
    // Category 3 colours the plain line green again after its manual change.
    QCOMPARE(int(p->color().green()), 255);
    OdDbEntityPtr e = innerId.safeOpenObject();
    // The definition's line keeps the index 7 set by hand on the second pass.
    QCOMPARE(int(e->color().colorIndex()), 7);
    // A copy a command erased is passed over.
    {
        OdDbEntityPtr gone = plain.safeOpenObject(OdDb::kForWrite);
        // The erased copy stays in the category map. The third ColorByCategory must pass over it
        // without failing.
        gone->erase();
    }
    run.engine.ColorByCategory(run.r);
}

// Comparing two empty drawings maps and classifies nothing. The result's active viewport is still
// set, to centre (0,0) with these exact sizes.
void TestCompareClassify::runEmpty()
{
    Run run;
    run.engine.Compare(run.s, run.d, run.r);
    QVERIFY(run.engine.sourceMap().empty());
    QVERIFY(run.engine.categoryMap().empty());
    OdDbViewportTablePtr table = run.r->getViewportTableId().safeOpenObject();
    OdDbViewportTableRecordPtr active = table->getActiveViewportId().safeOpenObject();
    QCOMPARE(active->centerPoint().x, 0.0);
    QCOMPARE(active->centerPoint().y, 0.0);
    QCOMPARE(active->height(), 2.1e20);
    QCOMPARE(active->width(), 2.1e20);
}

void TestCompareClassify::runSample()
{
    // The same sample file is read into both sides, so every entity has an identical partner.
    const QString path = QStringLiteral(SKETVON_SAMPLE_DRAWINGS "/2000/TS1.dxf");
    Run run;
    run.s = readFile(path);
    run.d = readFile(path);
    QVERIFY(!run.s.isNull() && !run.d.isNull());
    run.engine.Compare(run.s, run.d, run.r);
    // Identical drawings give no alignment.
    QVERIFY(!run.engine.isAligned());
    QVERIFY(!run.engine.sourceMap().empty());
    for (const auto& entry : run.engine.sourceMap())
        QCOMPARE(run.category(entry.second), 2);
    for (const auto& entry : run.engine.destMap())
        QCOMPARE(run.category(entry.second), 5);
    // Non-entities and block references are skipped. Every other classified copy must have red
    // 136, the grey of categories 2 and 5.
    for (const auto& entry : run.engine.categoryMap()) {
        OdDbEntityPtr e = OdDbEntity::cast(entry.first.safeOpenObject().get());
        if (e.isNull() || !OdDbBlockReference::cast(e).isNull())
            continue;
        QCOMPARE(int(e->color().red()), 136);
    }
}

// The destination is the source turned a quarter turn about the origin: (10,0) becomes (0,10),
// (20,0) becomes (0,20) and (5,5) becomes (-5,5). No translation fits, so nothing aligns.
void TestCompareClassify::runRotated()
{
    Run run;
    const OdDbObjectId l = line(run.s, O, {10, 0, 0});
    line(run.d, O, {0, 10, 0});
    const OdDbObjectId c = circle(run.s, {20, 0, 0}, 5);
    circle(run.d, {0, 20, 0}, 5);
    const OdDbObjectId t = text(run.s, {5, 5, 0}, OD_T("A"));
    text(run.d, {-5, 5, 0}, OD_T("A"));
    run.engine.Compare(run.s, run.d, run.r);
    QVERIFY(!run.engine.isAligned());
    QCOMPARE(run.category(run.src(l)), 1);
    QCOMPARE(run.category(run.dst(l)), 4);
    QCOMPARE(run.category(run.src(c)), 1);
    QCOMPARE(run.category(run.dst(c)), 4);
    // Lines and circles stay comparable and give 1 and 4. The texts at other positions compare as
    // -1 and give 0 and 3.
    QCOMPARE(run.category(run.src(t)), 0);
    QCOMPARE(run.category(run.dst(t)), 3);
}

void TestCompareClassify::runWithFailingHatch()
{
    // Static, so the services live past the Run and the result database they create.
    static OdStaticRxObject<RefusingServices> refusing;
    Run run;
    // Only the result uses the refusing services, so the BOX hatch can be built in the destination
    // but fails when copied into the result.
    run.r = refusing.createDatabase(true, OdDb::kEnglish);
    const OdDbObjectId l = line(run.s, O, {1, 0, 0});
    line(run.d, O, {1, 0, 0});
    {
        OdDbHatchPtr h = OdDbHatch::createObject();
        h->setDatabaseDefaults(run.d);
        appendToModelSpace(run.d, h);
        h->setPattern(OdDbHatch::kPreDefined, OD_T("BOX"));
    }
    // Made after the hatch, this circle's handle has no source partner, so it ends as 3 and
    // coloured green.
    const OdDbObjectId added = circle(run.d, {5, 5, 0}, 1);
    Frame::MessageBoxRecorder boxes;
    run.engine.Compare(run.s, run.d, run.r);
    // The failed hatch copy raises exactly one message box with this caption.
    QCOMPARE(boxes.boxes().size(), std::size_t(1));
    QCOMPARE(boxes.boxes()[0].caption, QStringLiteral("add hatch Error"));
    // The run went on: classified, coloured and viewed.
    QCOMPARE(run.category(run.src(l)), 2);
    QCOMPARE(run.category(run.dst(added)), 3);
    OdDbEntityPtr e = run.dst(added).safeOpenObject();
    QCOMPARE(int(e->color().green()), 255);
}

void TestCompareClassify::differential()
{
    // Three fixed seeds keep the drawings repeatable. The seed is shown when a map differs.
    for (quint32 seed : {1u, 7u, 42u}) {
        QRandomGenerator random(seed);
        Run run;
        // Whole coordinates from 0 to 19.
        auto coordinate = [&random]() { return double(random.bounded(20)); };
        for (int i = 0; i < 300; ++i) {
            // Per step: kind picks one of six entity types, about one in five is changed on the
            // destination, and about one in seven is shifted there.
            const int kind = random.bounded(6);
            const bool changed = random.bounded(5) == 0;
            const bool shifted = random.bounded(7) == 0;
            const OdGePoint3d p(coordinate(), coordinate(), 0);
            // Points on whole numbers sit on cell borders: a shift of -1e-11 crosses one
            // while staying within tolerance.
            const double shiftBy[] = {1e-11, -1e-11, 1.0};
            const OdGeVector3d shift = shifted ? OdGeVector3d(shiftBy[random.bounded(3)], 0, 0) : OdGeVector3d();
            // Now and then an entity only the destination has: every later handle pairs
            // another entity, and pass 2 does the matching.
            const bool onlyDest = random.bounded(25) == 0;
            // A destination-only entity skips side 0, so from then on handles pair different
            // entities on the two sides.
            for (int side = onlyDest ? 1 : 0; side < 2; ++side) {
                OdDbDatabase* db = side == 0 ? run.s.get() : run.d.get();
                const OdGePoint3d q = side == 0 ? p : p + shift;
                // The change applies only to the destination side. It lengthens a line or polyline
                // by 1 or grows a circle's radius by 1.
                const double delta = side == 1 && changed ? 1.0 : 0.0;
                switch (kind) {
                case 0: line(db, q, q + OdGeVector3d(1 + delta, 1, 0)); break;
                case 1: circle(db, q, 1 + delta); break;
                // Each side draws its own letter, so texts differ in about half the pairs.
                case 2: text(db, q, random.bounded(2) ? OD_T("A") : OD_T("B")); break;
                case 3: mtext(db, q, delta > 0 ? OD_T("x") : OD_T("y")); break;
                // Hatches are the same SOLID square of side 2 on both sides, whatever the shift or
                // change.
                case 4: hatch(db, OD_T("SOLID"), 2); break;
                default: lwpoly(db, {{q.x, q.y}, {q.x + 1 + delta, q.y}}, 0.0); break;
                }
            }
        }
        run.copy();
        const std::map<OdDbObjectId, int> expected = plainClassify(run.engine);
        run.engine.Classify(run.r);
        // The engine's Classify must produce exactly the reference map, entry for entry.
        QVERIFY2(run.engine.categoryMap() == expected, qPrintable(QString("seed %1").arg(seed)));
        std::set<int> seen;
        for (const auto& entry : expected)
            seen.insert(entry.second);
        QCOMPARE(int(seen.size()), 6); // every category occurs: the rows are not trivial

    }
}

// how names a button's object name, or a way to dismiss the dialog. ran says whether a comparison
// ran first. green is the expected green value, or 7 when the colour index must stay 7.
void TestCompareClassify::setupDialog_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("ran");
    QTest::addColumn<int>("green");
    QTest::newRow("OK") << "IDOK" << true << 255;
    QTest::newRow("Cancel") << "IDCANCEL" << true << 7;
    QTest::newRow("close box") << "close" << true << 7;
    QTest::newRow("Escape") << "escape" << true << 7;
    QTest::newRow("OK without a run") << "IDOK" << false << 7;
}

// What the document does for its setup command: the dialog without parent, and on OK
// the category colours again.
void TestCompareClassify::setupDialog()
{
    QFETCH(QString, how);
    QFETCH(bool, ran);
    QFETCH(int, green);
    Run run;
    // A line only in the destination, so after a run its copy is category 3.
    const OdDbObjectId added = line(run.d, O, {1, 0, 0});
    if (ran)
        run.engine.Compare(run.s, run.d, run.r);
    // Without a run, a plain result line with no category stands in for the copy, and OK recolours
    // nothing.
    const OdDbObjectId copy = ran ? run.dst(added) : line(run.r, O, {1, 0, 0});
    {
        OdDbEntityPtr e = copy.safeOpenObject(OdDb::kForWrite);
        e->setColorIndex(7);
    }
    CCompareSetupDlg dialog;
    QVERIFY(dialog.parentWidget() == nullptr);
    // A zero-delay timer fires only once the modal loop is running, so it acts on the shown
    // dialog.
    QTimer::singleShot(0, &dialog, [&dialog, how] {
        if (how == QLatin1String("close")) {
            dialog.close();
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else if (auto* button = dialog.findChild<QAbstractButton*>(how)) {
            button->click();
        }
    });
    // A result of 1 is taken as OK and recolours by category. Any other way out leaves colours as
    // they are.
    if (dialog.runModal() == 1)
        run.engine.ColorByCategory(run.r);
    OdDbEntityPtr e = copy.safeOpenObject();
    // 7 means the index set before the dialog must survive. Otherwise the copy must have taken
    // category 3's green.
    if (green == 7)
        QCOMPARE(int(e->color().colorIndex()), 7);
    else
        QCOMPARE(int(e->color().green()), green); // category 3
}

TRV_TEST_MAIN(TestCompareClassify)
#include "tst_compareclassify.moc"
