// The drawing summary of sketvon-drawinginfo on drawings built in memory: counts
// per type and layout, the names it lists, and extents that leave texts and
// construction lines out, also inside placed blocks.

#include "DrawingInfo.h"
#include "TestMain.h"

#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbCircle.h"
#include "OdDbDxfWriter.h"
#include "OdDbHostAppServices.h"
#include "OdDbLayerTable.h"
#include "OdDbLayout.h"
#include "OdDbLine.h"
#include "OdDbProxy.h"
#include "OdDbText.h"
#include "OdDbXline.h"
#include "OdRxSystemServices.h"

#include <QJsonArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <utility>
#include <vector>

using BlockList = std::vector<std::pair<QString, QStringList>>;
// The alias gives the pair vector a single name, so the macro can register it and the QTest
// columns and QFETCH in readingWarnsOfBlockFaults can carry a block list by value.
Q_DECLARE_METATYPE(BlockList)

#include <cmath>

namespace {

// One plain host services object shared by every test that needs no warnings kept; as a
// function-local static it is built on the first call, which comes from a test, after initTestCase
// has run odInitialize.
OdDbHostAppServices& services()
{
    static OdStaticRxObject<OdDbHostAppServices> plain;
    return plain;
}

// Opens the block for write only for the length of the call and returns the id the appended entity
// gets, so callers can chain several appends to the same block.
OdDbObjectId append(const OdDbObjectId& blockId, OdDbEntity* entity)
{
    OdDbBlockTableRecordPtr block = blockId.safeOpenObject(OdDb::kForWrite);
    return block->appendOdDbEntity(entity);
}

// A free line in no database yet, with no database defaults set; it takes a place only when append
// adds it to a block.
OdDbLinePtr line(const OdGePoint3d& start, const OdGePoint3d& end)
{
    OdDbLinePtr entity = OdDbLine::createObject();
    entity->setStartPoint(start);
    entity->setEndPoint(end);
    return entity;
}

// A 50-unit text that the tests place far from everything else, such as at (100,100) beside a line
// ending at (4,2), so an extents box that stays small shows that texts are left out.
OdDbTextPtr text(const OdGePoint3d& position)
{
    OdDbTextPtr entity = OdDbText::createObject();
    entity->setPosition(position);
    entity->setHeight(50.0);
    entity->setTextString(OD_T("far away"));
    return entity;
}

// Adds a named record to the block table and returns its id; the block is empty until entities are
// appended to it.
OdDbObjectId addBlock(OdDbDatabase* db, const OdString& name)
{
    OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    return blocks->add(block);
}

// Expected extents in the form sameBox compares, {"min":[x,y,z],"max":[x,y,z]}, with z always 0
// because every scene lies in the plane.
QJsonObject box(double x0, double y0, double x1, double y1)
{
    return QJsonObject{{"min", QJsonArray{x0, y0, 0.0}}, {"max", QJsonArray{x1, y1, 0.0}}};
}

// The same three-number form for a point, used to turn the library's own extents into JSON.
QJsonArray pointArray(const OdGePoint3d& p)
{
    return QJsonArray{p.x, p.y, p.z};
}

bool sameBox(const QJsonValue& actual, const QJsonObject& expected)
{
    if (!actual.isObject())
        return false;
    for (const char* key : {"min", "max"}) {
        const QJsonArray a = actual.toObject().value(key).toArray();
        const QJsonArray e = expected.value(key).toArray();
        for (int i = 0; i < 3; ++i) {
            // An absolute tolerance, because quarter turns leave residues near 1e-16 where the
            // cosine should be zero, and exact equality would reject them.
            if (std::abs(a.at(i).toDouble() - e.at(i).toDouble()) > 1e-9)
                return false;
        }
    }
    return true;
}

// Compact JSON for failure messages; any value that is not an object, whether null, array or
// number, prints as "null".
QString show(const QJsonValue& value)
{
    return value.isObject() ? QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact))
                            : QStringLiteral("null");
}

// Each of `levels` blocks N0..N(levels-1) holds a line from (0,0) to (1,0) and,
// but the last, places the next `copies` times, copy k at (k * step, 0), turned by
// k * turn and stretched along its x axis by 1 + k * stretch: copies^(levels-1)
// placements of the innermost block from a few records.
void buildNest(OdDbDatabase* db, int levels, int copies, double step, double turn, double stretch = 0.0)
{
    // Every block is created before any placement, so placements can name the next block by id.
    std::vector<OdDbObjectId> blocks;
    for (int i = 0; i < levels; ++i) {
        blocks.push_back(addBlock(db, OdString(QString("N%1").arg(i))));
        // Every level holds its own unit line, so outer levels add lines too, but each lies within
        // the box the innermost copies already reach.
        append(blocks.back(), line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)));
    }
    // The bound i + 1 < levels leaves the last block with only its line, which ends the nest.
    for (int i = 0; i + 1 < levels; ++i) {
        for (int k = 0; k < copies; ++k) {
            OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
            reference->setBlockTableRecord(blocks[std::size_t(i + 1)]);
            // The offsets add up along a chain. With 12 levels, 4 copies and step 2, each of the
            // 11 placements moves at most 3 * 2, so the innermost line starts at 66 and ends at
            // 67, as the data row expects.
            reference->setPosition(OdGePoint3d(k * step, 0, 0));
            // The rotation is in radians, so copy k of a turn of M_PI / 2 is turned k quarters,
            // and in extentsCutShortSaySo copy k is turned 0.1 * k.
            reference->setRotation(k * turn);
            // Only the x axis is stretched, so copies that differ in k get transforms no other
            // copy shares.
            reference->setScaleFactors(OdGeVector3d(1.0 + k * stretch, 1.0, 1.0));
            append(blocks[std::size_t(i)], reference);
        }
    }
    // Model space gets a single unturned placement of N0 at the origin, which is the entity
    // nestedPlacementsMeasuredOnce finds first.
    OdDbBlockReferencePtr top = OdDbBlockReference::createObject();
    top->setBlockTableRecord(blocks.front());
    append(db->getModelSpaceId(), top);
}

// A DXF file of blocks: each entry names a block and the blocks it places;
// model space places the first, and the blocks in `missing`, which are not defined.
QByteArray blocksDxf(const std::vector<std::pair<QString, QStringList>>& blocks, const QStringList& missing)
{
    // A DXF made of code and value pairs on alternate lines, with only a BLOCKS and an ENTITIES
    // section, enough for reading to meet the block references.
    QByteArray dxf = "0\nSECTION\n2\nBLOCKS\n";
    // n numbers the blocks in order. Block n's line runs from (n,0) to (n,1), so a chain of 300
    // reaches x 299, matching box(0, 0, 299, 1).
    int n = 0;
    for (const auto& [name, places] : blocks) {
        // Code 8 is the layer "0", codes 2 and 3 the block name, 70 the flags and 10/20/30 the
        // base point at the origin.
        dxf += "0\nBLOCK\n8\n0\n2\n" + name.toUtf8() + "\n70\n0\n10\n0.0\n20\n0.0\n30\n0.0\n3\n" +
               name.toUtf8() + "\n";
        // Codes 10/20/30 give the start and 11/21/31 the end of the line.
        dxf += "0\nLINE\n8\n0\n10\n" + QByteArray::number(n) + "\n20\n0.0\n30\n0.0\n11\n" +
               QByteArray::number(n) + "\n21\n1.0\n31\n0.0\n";
        // Each placed block becomes an INSERT at the origin, so a block and the blocks it places
        // all keep their own coordinates.
        for (const QString& placed : places)
            dxf += "0\nINSERT\n8\n0\n2\n" + placed.toUtf8() + "\n10\n0.0\n20\n0.0\n30\n0.0\n";
        dxf += "0\nENDBLK\n8\n0\n";
        ++n;
    }
    dxf += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    // Model space places only the first block, and nothing when the list is empty.
    if (!blocks.empty())
        dxf += "0\nINSERT\n8\n0\n2\n" + blocks.front().first.toUtf8() + "\n10\n0.0\n20\n0.0\n30\n0.0\n";
    // Each entry of missing, duplicates included, gets its own INSERT at (5,5). The "missing
    // block" row expects box(0,0,0,1) from HERE alone, so these placements add nothing to the
    // extents.
    for (const QString& name : missing)
        dxf += "0\nINSERT\n8\n0\n2\n" + name.toUtf8() + "\n10\n5.0\n20\n5.0\n30\n0.0\n";
    dxf += "0\nENDSEC\n0\nEOF\n";
    return dxf;
}

// Keeps what reading warns of.
class WarningServices : public OdDbHostAppServices {
public:
    QStringList warnings;
    void warning(const char* group, const OdString& message) override
    {
        // Each warning is kept as "group: message", with a null group giving an empty prefix; the
        // tests match on prefixes such as "blocks: ".
        warnings << QString::fromUtf8(group ? group : "") + QStringLiteral(": ") + message.toQString();
    }
};

} // namespace

// The slots are declared here and defined below; QTest runs them in declaration order, with each
// _data slot feeding the rows of the slot after it.
class TestDrawingInfo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void countsNamesAndVersion();
    void proxiesCountUnderTheirRecordName();
    void extents_data();
    void extents();
    void nestedPlacementsMeasuredOnce_data();
    void nestedPlacementsMeasuredOnce();
    void extentsCutShortSaySo();
    void readingWarnsOfBlockFaults_data();
    void readingWarnsOfBlockFaults();
    void cyclesMixedIntoSamples_data();
    void cyclesMixedIntoSamples();
    void damagedTextsReadAndRender_data();
    void damagedTextsReadAndRender();
    void renderTakesTheImportTime_data();
    void renderTakesTheImportTime();

private:
    // The system services handed to odInitialize, kept as a member so they last from initTestCase
    // to cleanupTestCase.
    OdStaticRxObject<OdPlainSystemServices> m_system;
};

void TestDrawingInfo::initTestCase()
{
    // Runs once before any test, so every database below is created on an initialized runtime.
    odInitialize(&m_system);
}

void TestDrawingInfo::cleanupTestCase()
{
    // Runs once after the last test.
    odUninitialize();
}

// Model space gets two lines and a text, paper space one line, and the Door block one line that is
// never placed.
void TestDrawingInfo::countsNamesAndVersion()
{
    OdDbDatabasePtr db = services().createDatabase();
    {
        OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        layer->setName(OD_T("Walls"));
        layers->add(layer);
    }
    const OdDbObjectId door = addBlock(db, OD_T("Door"));
    append(door, line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)));
    append(db->getModelSpaceId(), line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)));
    append(db->getModelSpaceId(), line(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 1, 0)));
    append(db->getModelSpaceId(), text(OdGePoint3d(0, 0, 0)));
    append(db->getPaperSpaceId(), line(OdGePoint3d(0, 0, 0), OdGePoint3d(3, 3, 0)));

    // The version string is passed in and reported as given.
    const QJsonObject info = DrawingInfo::describe(db, QStringLiteral("AC1032"));
    QCOMPARE(info.value("version").toString(), QStringLiteral("AC1032"));
    // LINE counts 3, the two model-space lines and the paper-space one, and not the line inside
    // Door, so only entities in layouts are counted.
    QCOMPARE(info.value("entities").toObject(), (QJsonObject{{"LINE", 3}, {"TEXT", 1}}));
    const QJsonObject layouts = info.value("layouts").toObject();
    QCOMPARE(layouts.value("Model").toObject(), (QJsonObject{{"LINE", 2}, {"TEXT", 1}}));
    OdDbBlockTableRecordPtr paper = db->getPaperSpaceId().safeOpenObject();
    OdDbLayoutPtr paperLayout = paper->getLayoutId().safeOpenObject();
    // The paper layout's name is read from the database, not assumed.
    QCOMPARE(layouts.value(paperLayout->getLayoutName().toQString()).toObject(), (QJsonObject{{"LINE", 1}}));
    // Only named blocks: the spaces are layouts; names sorted.
    QCOMPARE(info.value("blocks").toArray(), (QJsonArray{"Door"}));
    // "0" is the layer the new database already has, listed before the added "Walls".
    QCOMPARE(info.value("layers").toArray(), (QJsonArray{"0", "Walls"}));
    // The paper-space line to (3,3) and the text are outside the box, which holds only the
    // model-space lines: (0,0) to (2,1).
    QVERIFY2(sameBox(info.value("extents"), box(0, 0, 2, 1)), qPrintable(show(info.value("extents"))));
}

// The proxy is counted under the DXF name in its proxy data, and since it carries no geometry the
// model-space extents stay null.
void TestDrawingInfo::proxiesCountUnderTheirRecordName()
{
    OdDbDatabasePtr db = services().createDatabase();
    OdDbProxyEntityPtr proxy = OdDbProxyEntity::createObject();
    OdDbProxyData data;
    data.originalDxfName = OD_T("TCH_WALL");
    proxy->setProxyData(data);
    append(db->getModelSpaceId(), proxy);
    const QJsonObject info = DrawingInfo::describe(db, QString());
    QCOMPARE(info.value("entities").toObject(), (QJsonObject{{"TCH_WALL", 1}}));
    QVERIFY(info.value("extents").isNull());
}

// Each row picks by number one scene that extents builds in its switch; scene 0 leaves model space
// empty.
void TestDrawingInfo::extents_data()
{
    QTest::addColumn<int>("scene");
    QTest::addColumn<QJsonValue>("expected");
    QTest::newRow("empty model space") << 0 << QJsonValue(QJsonValue::Null);
    // The xline through (-50,-50) runs without end and the text sits at (100,100); either one
    // would widen the box beyond the line's (0,0) to (4,2).
    QTest::newRow("text and construction line left out") << 1 << QJsonValue(box(0, 0, 4, 2));
    // The block holds a line (0,0)-(2,0) and a text; placed at (10,10), scale 2,
    // turned a quarter: the line runs (10,10)-(10,14).
    QTest::newRow("placed block, its text left out") << 2 << QJsonValue(box(10, 10, 10, 14));
    // The array form: 3 columns and 2 rows 7 apart, turned a quarter.
    QTest::newRow("array of a block") << 3 << QJsonValue(box(-7, 0, 0, 14));
    // A block placing itself ends at the depth limit with the block's own line.
    QTest::newRow("block that places itself") << 4 << QJsonValue(box(0, 0, 1, 0));
    // The outline is measured, not the extrusion of a thickness.
    QTest::newRow("thickness left out") << 5 << QJsonValue(box(-1, -1, 1, 1));
}

// Each row builds its scene in a fresh database, so only that scene's entities are measured.
void TestDrawingInfo::extents()
{
    QFETCH(int, scene);
    QFETCH(QJsonValue, expected);
    OdDbDatabasePtr db = services().createDatabase();
    const OdDbObjectId model = db->getModelSpaceId();
    switch (scene) {
    case 1: {
        append(model, line(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 2, 0)));
        append(model, text(OdGePoint3d(100, 100, 0)));
        OdDbXlinePtr xline = OdDbXline::createObject();
        xline->setBasePoint(OdGePoint3d(-50, -50, 0));
        xline->setUnitDir(OdGeVector3d(1, 0, 0));
        append(model, xline);
        break;
    }
    case 2: {
        const OdDbObjectId block = addBlock(db, OD_T("Mark"));
        append(block, line(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0)));
        append(block, text(OdGePoint3d(500, 500, 0)));
        OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
        reference->setBlockTableRecord(block);
        reference->setPosition(OdGePoint3d(10, 10, 0));
        reference->setScaleFactors(OdGeVector3d(2, 2, 2));
        reference->setRotation(M_PI / 2);
        append(model, reference);
        break;
    }
    case 3: {
        const OdDbObjectId block = addBlock(db, OD_T("Post"));
        append(block, line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 0)));
        // The zero-length line at the block's origin makes each array cell a point. Columns sit at
        // x 0, 7 and 14 and rows at y 0 and 7; the quarter turn maps (x, y) to (-y, x), which
        // gives the box (-7,0) to (0,14).
        OdDbMInsertBlockPtr array = OdDbMInsertBlock::createObject();
        array->setBlockTableRecord(block);
        array->setRotation(M_PI / 2);
        array->setColumns(3);
        array->setColumnSpacing(7.0);
        array->setRows(2);
        array->setRowSpacing(7.0);
        append(model, array);
        break;
    }
    case 4: {
        const OdDbObjectId block = addBlock(db, OD_T("Loop"));
        append(block, line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)));
        // inner places the block inside itself, so measuring recurses until the depth limit stops
        // it; only the line from (0,0) to (1,0) is left.
        OdDbBlockReferencePtr inner = OdDbBlockReference::createObject();
        inner->setBlockTableRecord(block);
        append(block, inner);
        OdDbBlockReferencePtr outer = OdDbBlockReference::createObject();
        outer->setBlockTableRecord(block);
        append(model, outer);
        break;
    }
    case 5: {
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setRadius(1.0);
        // A thickness of 5 would lift the circle along z; the expected box keeps z at 0.
        circle->setThickness(5.0);
        append(model, circle);
        break;
    }
    default:
        break;
    }
    // Called with its default arguments, so there is no warning list and no limit argument.
    const QJsonValue actual = DrawingInfo::modelSpaceExtents(db);
    if (expected.isNull())
        QVERIFY2(actual.isNull(), qPrintable(show(actual)));
    else
        QVERIFY2(sameBox(actual, expected.toObject()), qPrintable(show(actual)));
}

// An undefined expected value means the row is checked only against the entity's own extents.
void TestDrawingInfo::nestedPlacementsMeasuredOnce_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<double>("turn");
    QTest::addColumn<QJsonValue>("expected");
    // 4^11 (4.2 million) placements of the innermost block along the x axis: copy k
    // of each level moved k * 2, so the last line ends at 3 * 2 * 11 + 1.
    QTest::newRow("12 levels, 4 copies each") << 12 << 0.0 << QJsonValue(box(0, 0, 67, 0));
    // Turned copies: each way a block is turned is measured once.
    QTest::newRow("6 levels, turned copies") << 6 << M_PI / 2 << QJsonValue(QJsonValue::Undefined);
}

// Each row builds a nest of 4 copies a level, 2 apart, which must be measured without warnings.
void TestDrawingInfo::nestedPlacementsMeasuredOnce()
{
    QFETCH(int, levels);
    QFETCH(double, turn);
    QFETCH(QJsonValue, expected);
    OdDbDatabasePtr db = services().createDatabase();
    buildNest(db, levels, 4, 2.0, turn);
    QStringList warnings;
    const QJsonValue actual = DrawingInfo::modelSpaceExtents(db, &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    // The entity's own extents agree with the summary's (no text in the nest).
    OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject();
    // The fresh database's model space holds only the top placement buildNest added, so the first
    // entity is that placement.
    OdDbEntityPtr top = model->newIterator()->entity();
    OdGeExtents3d own;
    // The library's own extents of the top placement are the reference the summary must match.
    QCOMPARE(top->getGeomExtents(own), eOk);
    const QJsonObject ownBox{{"min", pointArray(own.minPoint())}, {"max", pointArray(own.maxPoint())}};
    QVERIFY2(sameBox(actual, ownBox), qPrintable(show(actual) + " " + show(ownBox)));
    if (!expected.isUndefined())
        QVERIFY2(sameBox(actual, expected.toObject()), qPrintable(show(actual)));
}

// Eight levels of 4 copies each give 4^7, that is 16384, placements of the innermost block.
void TestDrawingInfo::extentsCutShortSaySo()
{
    // Every copy turned and stretched its own way: placements hardly ever share a
    // measurement, and a small limit is reached long before 4^7 placements are done.
    OdDbDatabasePtr db = services().createDatabase();
    buildNest(db, 8, 4, 2.0, 0.1, 0.1);
    QStringList warnings;
    // The third argument limits the measuring to 1000 entities: the result is still a box, with
    // one warning that says where it stopped.
    const QJsonValue cut = DrawingInfo::modelSpaceExtents(db, &warnings, 1000);
    QVERIFY(cut.isObject());
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.front().contains("stopped after 1000 entities"), qPrintable(warnings.front()));
    warnings.clear();
    // Without the limit argument the same nest is measured in full and gives no warning.
    QVERIFY(DrawingInfo::modelSpaceExtents(db, &warnings).isObject());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    // Within the limit the summary has nothing to warn of.
    QVERIFY(DrawingInfo::describe(db, QString()).value("warnings").toArray().isEmpty());
}

// Each row gives the blocks and what they place, the undefined names model space places, the
// warning prefixes reading must give and the model-space extents.
void TestDrawingInfo::readingWarnsOfBlockFaults_data()
{
    using Blocks = BlockList;
    QTest::addColumn<Blocks>("blocks");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QJsonValue>("extents");
    QTest::newRow("block placing itself")
        << Blocks{{"SELF", {"SELF"}}} << QStringList()
        << QStringList{"blocks: block \"SELF\" inserts itself through SELF > SELF (1 block in the cycle)"} << QJsonValue(box(0, 0, 0, 1));
    QTest::newRow("two blocks placing each other")
        << Blocks{{"A", {"B"}}, {"B", {"A"}}} << QStringList()
        << QStringList{"blocks: block \"A\" inserts itself through A > B > A (2 blocks in the cycle)"} << QJsonValue(box(0, 0, 1, 1));
    // Block Ci places C(i+1) mod 300, so C299 places C0 and the chain closes; the expected warning
    // shortens the path to its first six blocks and its end.
    Blocks chain;
    for (int i = 0; i < 300; ++i)
        chain.push_back({QString("C%1").arg(i), {QString("C%1").arg((i + 1) % 300)}});
    QTest::newRow("chain of 300 closing on itself")
        << chain << QStringList()
        << QStringList{"blocks: block \"C0\" inserts itself through C0 > C1 > C2 > C3 > C4 > C5 > ... > C299 > C0 (300 blocks in the cycle)"}
        << QJsonValue(box(0, 0, 299, 1));
    QTest::newRow("missing block")
        << Blocks{{"HERE", {}}} << QStringList{"GONE", "GONE"}
        << QStringList{"blocks: 2 reference(s) to block \"GONE\", which the drawing lacks"} << QJsonValue(box(0, 0, 0, 1));
    QTest::newRow("sound nest") << Blocks{{"P", {"Q", "Q"}}, {"Q", {}}} << QStringList() << QStringList()
                                << QJsonValue(box(0, 0, 1, 1));
}

void TestDrawingInfo::readingWarnsOfBlockFaults()
{
    using Blocks = BlockList;
    QFETCH(Blocks, blocks);
    QFETCH(QStringList, missing);
    QFETCH(QStringList, expected);
    QFETCH(QJsonValue, extents);
    // The directory and the DXF in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("blocks.dxf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(blocksDxf(blocks, missing));
    file.close();
    OdStaticRxObject<WarningServices> reading;
    // The warnings are given while the file is read, before any extents are measured.
    OdDbDatabasePtr db = reading.readFile(OdString(path));
    QVERIFY(!db.isNull());
    // The counts must agree exactly, and each warning starts with its expected prefix, which
    // leaves the rest of the message free.
    QCOMPARE(reading.warnings.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(reading.warnings.at(i).startsWith(expected.at(i)), qPrintable(reading.warnings.at(i)));
    // The references stay, the missing ones included.
    OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject();
    int references = 0;
    for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
        references += OdDbBlockReference::cast(it->entity()).isNull() ? 0 : 1;
    // The single placement of the first block plus one per missing name: the "missing block" row
    // expects 1 + 2 = 3.
    QCOMPARE(references, (blocks.empty() ? 0 : 1) + missing.size());
    QStringList extentsWarnings;
    const QJsonValue actual = DrawingInfo::modelSpaceExtents(db, &extentsWarnings);
    // The cycle and the missing blocks are measured without any extents warning.
    QVERIFY2(sameBox(actual, extents.toObject()), qPrintable(show(actual)));
    QVERIFY(extentsWarnings.isEmpty());
}

// Each row names a sample and the length of the cycle added to it: 1, 2 or 300 blocks.
void TestDrawingInfo::cyclesMixedIntoSamples_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("length");
    QTest::newRow("2000/TS1.dxf, a block placing itself") << "2000/TS1.dxf" << 1;
    QTest::newRow("2018/Leader.dxf, two blocks placing each other") << "2018/Leader.dxf" << 2;
    QTest::newRow("2000/entities-2d.dxf, a chain of 300") << "2000/entities-2d.dxf" << 300;
}

void TestDrawingInfo::cyclesMixedIntoSamples()
{
    QFETCH(QString, sample);
    QFETCH(int, length);
    // Keeps only warnings of the blocks group, since reading a sample can give other warnings.
    const auto blockWarnings = [](const QStringList& all) {
        return all.filter(QRegularExpression(QStringLiteral("^blocks: ")));
    };
    OdStaticRxObject<WarningServices> first;
    OdDbDatabasePtr db;
    try {
        db = first.readFile(OdString(QStringLiteral(SKETVON_SAMPLE_DIR "/") + sample));
    } catch (const OdError& error) {
        QFAIL(qPrintable(error.description().toQString()));
    }
    // The sample must read without block warnings, so that the single one after the round trip
    // comes from the added cycle.
    QVERIFY(blockWarnings(first.warnings).isEmpty());
    const QJsonValue before = DrawingInfo::modelSpaceExtents(db);
    QVERIFY(before.isObject());
    // The cycle's blocks hold a line each, from (i, 0) to (i, 1) around a point of
    // the sample's box, and model space places the first.
    const QJsonArray low = before.toObject().value("min").toArray();
    const QJsonArray high = before.toObject().value("max").toArray();
    // The cycle is placed at the lower-left corner of the sample's box, so its lines run right and
    // up from there and leave the minimum unchanged.
    const OdGePoint3d at(low.at(0).toDouble(), low.at(1).toDouble(), 0.0);
    std::vector<OdDbObjectId> chain;
    for (int i = 0; i < length; ++i) {
        chain.push_back(addBlock(db, OdString(QString("CYCLE%1").arg(i))));
        // Block i holds a line from (i,0) to (i,1), and every placement in the chain sits at its
        // block's origin, so line i lands at at + (i,0) to at + (i,1).
        append(chain.back(), line(OdGePoint3d(i, 0, 0), OdGePoint3d(i, 1, 0)));
    }
    for (int i = 0; i < length; ++i) {
        OdDbBlockReferencePtr next = OdDbBlockReference::createObject();
        next->setBlockTableRecord(chain[std::size_t((i + 1) % length)]);
        append(chain[std::size_t(i)], next);
    }
    OdDbBlockReferencePtr placed = OdDbBlockReference::createObject();
    placed->setBlockTableRecord(chain.front());
    placed->setPosition(at);
    append(db->getModelSpaceId(), placed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("mixed.dxf");
    // The database is written out as DXF so that the cycle is met while reading, where the block
    // warnings are given.
    odDbWriteDxf(db, OdString(path));

    OdStaticRxObject<WarningServices> second;
    OdDbDatabasePtr mixed;
    try {
        mixed = second.readFile(OdString(path));
    } catch (const OdError& error) {
        QFAIL(qPrintable(error.description().toQString()));
    }
    const QStringList warned = blockWarnings(second.warnings);
    QCOMPARE(warned.size(), 1);
    QVERIFY2(warned.front().startsWith(QStringLiteral("blocks: block \"CYCLE0\" inserts itself through CYCLE0 > ")),
             qPrintable(warned.front()));
    // The extents: the sample's and each line of the cycle once.
    QStringList extentsWarnings;
    const QJsonObject after = DrawingInfo::modelSpaceExtents(mixed, &extentsWarnings).toObject();
    QVERIFY(extentsWarnings.isEmpty());
    // The lines of a cycle of length 300 reach at.x + 299 and at.y + 1; the maximum grows only
    // where they pass the sample's box.
    const double expected[2][2] = {{low.at(0).toDouble(), low.at(1).toDouble()},
                                   {std::max(high.at(0).toDouble(), at.x + length - 1),
                                    std::max(high.at(1).toDouble(), at.y + 1.0)}};
    const char* keys[2] = {"min", "max"};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 2; ++i) {
            const double actual = after.value(keys[k]).toArray().at(i).toDouble();
            // A tolerance relative to the size of the coordinate, since sample coordinates can be
            // large and pass through DXF text.
            QVERIFY2(std::abs(actual - expected[k][i]) <= 1e-6 * (1.0 + std::abs(expected[k][i])),
                     qPrintable(QString("%1[%2]: %3, not %4").arg(keys[k]).arg(i).arg(actual).arg(expected[k][i])));
        }
}

void TestDrawingInfo::damagedTextsReadAndRender_data()
{
    // Each row replaces the bytes from with to in the fixture; the first row leaves the fixture as
    // it is.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("warning");
    // A view and one text a thousand million million units high and the smallest
    // width factor above zero: glyphs no font engine makes an image of.
    QTest::newRow("text too thin for its height") << QByteArray() << QByteArray() << QString();
    // Group 41, the width factor, goes from the smallest double above zero to 0; %1 in the
    // expected warning is filled with the file's path.
    QTest::newRow("width factor 0") << QByteArray(" 41\n5e-324\n") << QByteArray(" 41\n0\n")
                                    << QStringLiteral("dxf: %1: TEXT width factor 0 kept as 1 (line ");
    // Group 40, the height, goes from 1e15 to a value that is not a number.
    QTest::newRow("height no number") << QByteArray(" 40\n1e15\n") << QByteArray(" 40\nnan\n")
                                      << QStringLiteral("dxf: %1: TEXT height nan kept as 0 (line ");
}

// Drawings whose texts cannot be drawn as glyphs are read and drawn by the tools:
// each ends on its own with its summary and its picture.
void TestDrawingInfo::damagedTextsReadAndRender()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, warning);
    QFile fixture(QStringLiteral(SKETVON_DAMAGED_DIR "/text-glyphs-too-thin.dxf"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QByteArray data = fixture.readAll();
    if (!from.isEmpty()) {
        // The replaced bytes must be present, so a row cannot pass by leaving the file unchanged.
        QVERIFY(data.contains(from));
        data.replace(from, to);
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("texts.dxf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();

    // Generous bounds for a sanitizer build on a busy machine: the tools take seconds.
    constexpr int kLimit = 600000;
    QProcess info;
    info.start(QStringLiteral(DRAWINGINFO_TOOL), {path});
    // waitForFinished returns false on timeout, which fails the test instead of letting it hang.
    QVERIFY(info.waitForFinished(kLimit));
    QVERIFY2(info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0,
             info.readAllStandardError().constData());
    // The tool writes its summary as JSON on standard output; the single text must still be
    // counted.
    const QJsonObject summary = QJsonDocument::fromJson(info.readAllStandardOutput()).object();
    QCOMPARE(summary.value("entities").toObject(), (QJsonObject{{"TEXT", 1}}));
    const QJsonArray warnings = summary.value("warnings").toArray();
    if (warning.isEmpty()) {
        QVERIFY2(warnings.isEmpty(), qPrintable(QJsonDocument(warnings).toJson()));
    } else {
        QCOMPARE(warnings.size(), 1);
        // arg fills %1 with the path of the temporary file, the name the warning gives for the
        // drawing.
        QVERIFY2(warnings.at(0).toString().startsWith(warning.arg(path)), qPrintable(warnings.at(0).toString()));
    }

    const QString picture = dir.filePath(QStringLiteral("texts.png"));
    QProcess render;
    // --size asks for a 320 by 240 picture, and the written PNG must have that size.
    render.start(QStringLiteral(RENDER_TOOL), {path, picture, QStringLiteral("--size"), QStringLiteral("320x240")});
    QVERIFY(render.waitForFinished(kLimit));
    QVERIFY2(render.exitStatus() == QProcess::NormalExit && render.exitCode() == 0,
             render.readAllStandardError().constData());
    QCOMPARE(QImage(picture).size(), QSize(320, 240));
}

void TestDrawingInfo::renderTakesTheImportTime_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("cut off") << QStringLiteral("1") << 1;
    QTest::newRow("given time") << QStringLiteral("600") << 0;
    QTest::newRow("none") << QStringLiteral("0") << 2;
    QTest::newRow("not a number") << QStringLiteral("ten") << 2;
}

// sketvon-render imports a DWG within the time --import-seconds gives: a stand-in for
// Node that waits 3 s before the real import is cut off at 1 s and let through at 600.
void TestDrawingInfo::renderTakesTheImportTime()
{
    QFETCH(QString, seconds);
    QFETCH(int, exitCode);
    const QString dwg = QStringLiteral(SKETVON_SAMPLE_DIR "/r14/v.dwg");
    if (!QFileInfo::exists(dwg))
        QSKIP("the sample drawings are not here");
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        QSKIP("no node to import DWG files with");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString standIn = dir.filePath(QStringLiteral("node"));
    {
        QFile script(standIn);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script sleeps 3 s and then execs the real node with all its arguments, its path
        // quoted.
        script.write(QStringLiteral("#!/bin/sh\nsleep 3\nexec '%1' \"$@\"\n").arg(node).toUtf8());
    }
    // Owner execute permission is set so the shell script can be run.
    QVERIFY(QFile::setPermissions(standIn, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The temporary directory goes ahead of the rest of PATH.
    environment.insert(QStringLiteral("PATH"), dir.path() + ':' + environment.value(QStringLiteral("PATH")));
    // Leak detection is switched off for the child, so a leak report cannot change the exit code
    // being compared.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));

    const QString picture = dir.filePath(QStringLiteral("v.png"));
    QProcess render;
    render.setProcessEnvironment(environment);
    render.start(QStringLiteral(RENDER_TOOL), {dwg, picture, QStringLiteral("--import-seconds"), seconds});
    // A generous 900 s wait, above the 600 s the longest row gives the import.
    QVERIFY(render.waitForFinished(900000));
    const QString errors = QString::fromUtf8(render.readAllStandardError());
    QCOMPARE(render.exitStatus(), QProcess::NormalExit);
    QVERIFY2(render.exitCode() == exitCode, qPrintable(QStringLiteral("exit %1: %2").arg(render.exitCode()).arg(errors)));
    // Only the cut-off row must name the 1 s limit in its errors.
    if (exitCode == 1)
        QVERIFY2(errors.contains(QStringLiteral("the import took longer than 1 s")), qPrintable(errors));
    // A picture is written only when the tool exits 0.
    QCOMPARE(QFileInfo::exists(picture), exitCode == 0);
}

TRV_TEST_MAIN(TestDrawingInfo)
#include "tst_drawinginfo.moc"
