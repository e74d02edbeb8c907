// Entities drawn into display lists: the properties primitives get (ByLayer, ByBlock
// through nested references, layers off or frozen, invisible entities, lineweights),
// linetype dashes, polyline segments and their markers, hatch pattern lines, texts
// and multi-line texts, and the standard palette against the checker's.

#include "DrawingFixture.h"
#include "CurveFit.h"
#include "GiText.h"
#include "HatchFill.h"
#include "MTextLayout.h"
#include "OdDbArc.h"
#include "OdDbAttributeDefinition.h"
#include "OdDbBlockReference.h"
#include "OdDbCircle.h"
#include "OdDbHatch.h"
#include "OdDbMText.h"
#include "OdDbProxy.h"
#include "OdDbRay.h"
#include "OdDbTables.h"
#include "OdDbText.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGiDisplayListRecorder.h"
#include "OdGiDrawableImpl.h"
#include "ProxyGraphics.h"
#include "TestMain.h"

#include <QProcess>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

using namespace DrawingTest;

// Qt test cases that build small databases in memory, draw one object each through
// OdGiDisplayListRecorder and check the display list it fills: primitive kinds, colours,
// lineweights, the reference paths leading to each primitive, their transforms and extents.
// Helpers in the anonymous namespaces create blocks, references, linetypes and proxy data, and
// record() draws one object with a fresh context that borrows the database. Other cases call
// lower-level functions directly with fixed inputs whose expected numbers are worked out beside
// the rows: hatch pattern segments, text code decoding, MText layout, curve fitting, font family
// choice and saved proxy graphics. Each _data slot fills rows that its paired slot fetches by
// column name, and these two metatype declarations let std::vector<double> and OdGeVector3d serve
// as column types. The palette case starts python3 with ezdxf, so both must be installed for it to
// pass.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(OdGeVector3d)

namespace {

// Angles below are all in radians: arc start and end angles, array rotation and hatch line angles
// are written as fractions of kPi.
constexpr double kPi = 3.141592653589793;

using Context = OdStaticRxObject<OdGiContextForDbDatabase>;

// Draws one object into a new display list. Each call makes its own context and recorder, so
// nothing carries over from one call to the next; layerChangesReachTheNextDrawing builds its own
// recorder to check reuse.
OdGiDisplayList record(OdDbDatabase* db, const OdDbObjectId& id)
{
    Context context;
    // False borrows the database without adding a reference (contextHoldsItsDatabase checks this),
    // which is enough because the caller holds db for longer than this function runs.
    context.setDatabase(db, false);
    OdGiDisplayListRecorder recorder(&context);
    OdGiDisplayList list;
    // Opened for read; the smart pointer keeps it open until record() has filled the list and the
    // function returns.
    OdDbObjectPtr object = id.safeOpenObject();
    recorder.record(object.get(), list);
    return list;
}

// Adds an empty block definition to the block table and returns its id; entities are added
// afterwards with appendTo.
OdDbObjectId addBlock(OdDbDatabase* db, const OdString& name)
{
    OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    return blocks->add(block);
}

// Opens the block for write and appends the entity to it, so the entity is owned by the database
// from here on and gets the id that display paths report.
OdDbObjectId appendTo(const OdDbObjectId& blockId, OdDbEntity* entity)
{
    OdDbBlockTableRecordPtr block = blockId.safeOpenObject(OdDb::kForWrite);
    return block->appendOdDbEntity(entity);
}

// A line that is not yet in any block; the callers append it to a block or to model space before
// drawing.
OdDbLinePtr newLine(const OdGePoint3d& a, const OdGePoint3d& b)
{
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(a);
    line->setEndPoint(b);
    return line;
}

// A reference to a block placed at a point, with unit scale and no rotation unless the caller
// changes them.
OdDbBlockReferencePtr newInsert(const OdDbObjectId& block, const OdGePoint3d& at)
{
    OdDbBlockReferencePtr insert = OdDbBlockReference::createObject();
    insert->setBlockTableRecord(block);
    insert->setPosition(at);
    return insert;
}

// Builds a linetype from signed dash lengths: positive draws, negative is a gap, zero is a dot.
// The pattern length is the sum of their absolute values, so {2, -0.5, 0, -0.5} gives 3.
OdDbObjectId addLinetype(OdDbDatabase* db, const OdString& name, const std::vector<double>& dashes)
{
    OdDbLinetypeTablePtr table = db->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
    OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
    linetype->setName(name);
    linetype->setNumDashes(int(dashes.size()));
    double length = 0;
    for (std::size_t i = 0; i < dashes.size(); ++i) {
        linetype->setDashLengthAt(int(i), dashes[i]);
        length += std::fabs(dashes[i]);
    }
    linetype->setPatternLength(length);
    return table->add(linetype);
}

// The argb value a primitive of palette colour index carries: the palette RGB with the top byte
// set to 0xFF, fully opaque, so tests compare primitives against palette indices directly.
OdUInt32 argbOfIndex(int index)
{
    return 0xFF000000u | OdCmEntityColor::lookUpRGB(OdInt16(index));
}

// Pointers into list.primitives for one kind, in drawing order; they stay valid only while the
// list lives and is not changed.
std::vector<const OdGiDisplayPrimitive*> ofKind(const OdGiDisplayList& list, OdGiDisplayPrimitive::Kind kind)
{
    std::vector<const OdGiDisplayPrimitive*> out;
    for (const OdGiDisplayPrimitive& p : list.primitives)
        if (p.kind == kind)
            out.push_back(&p);
    return out;
}

// Sums the distances between consecutive points of one primitive; a single point gives 0. For
// (0,0)-(3,4)-(3,8) it returns 5 + 4 = 9.
double primitiveLength(const OdGiDisplayList& list, const OdGiDisplayPrimitive& p)
{
    double length = 0;
    for (OdUInt32 i = 1; i < p.pointCount; ++i)
        length += list.pointsOf(p)[i - 1].distanceTo(list.pointsOf(p)[i]);
    return length;
}

} // namespace

// Qt test slots run in declaration order; each slot named X_data supplies rows that slot X runs
// once each.
class TestDrawingGi : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test.
    void initTestCase() { services(); }

    void paletteEqualsCheckersColours();
    void foregroundFollowsBackground();
    void contextHoldsItsDatabase();

    void colourResolution_data();
    void colourResolution();
    void hiddenEntitiesDrawNothing_data();
    void hiddenEntitiesDrawNothing();
    void layerChangesReachTheNextDrawing();
    void nestedPathsAndTransforms();
    void blockCyclesDrawOnce_data();
    void blockCyclesDrawOnce();
    void placementsPastTheBudgetDrawCoarser_data();
    void placementsPastTheBudgetDrawCoarser();
    void denseArraysShowAsFilledAreas_data();
    void denseArraysShowAsFilledAreas();
    void giantArraysFromBrokenFilesEnd_data();
    void giantArraysFromBrokenFilesEnd();
    void coincidingPlacementsDrawOnce_data();
    void coincidingPlacementsDrawOnce();
    void missingBlockDrawsNothing();
    void constantAttributesShowTheirValue();
    void lineweightsFollowDisplaySetting();

    void linetypeDashes_data();
    void linetypeDashes();

    void polylineSegmentsCarryMarkers();
    void wideSegmentsAreFilled();
    void arcsFollowTheirSweep();
    void raysStayOutOfZoomExtents();
    void pointFigures_data();
    void pointFigures();
    void splinesOfFitPointsPassThroughThem();

    void hatchPatternLines_data();
    void hatchPatternLines();
    void hatchPatternsFromBrokenFiles_data();
    void hatchPatternsFromBrokenFiles();
    void solidHatchKeepsItsHoles();

    void textCodes_data();
    void textCodes();
    void textAlignment_data();
    void textAlignment();
    void mtextLayout();
    void mtextWrapsAtWidth();
    void mtextDrawsColoursAndStacks();
    void fontFamilies_data();
    void fontFamilies();

    void transientDrawablesInPaths();
    void viewportDrawingInEyeCoordinates();

    void proxyReferencingABlock();
    void proxyMultiline();
    void proxySavedGraphics();
    void proxySavedGraphicsCutShort();
    void proxyEntityCarriesItsGraphics_data();
    void proxyEntityCarriesItsGraphics();
};

// ---------------------------------------------------------------------------------

void TestDrawingGi::paletteEqualsCheckersColours()
{
    // Asks ezdxf, run by python3, for its 256 default colours so the palette is checked against a
    // second implementation rather than against a table kept in this test.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("from ezdxf.colors import DXF_DEFAULT_COLORS as c\nprint(' '.join(str(x) for x in c))")});
    // Sixty seconds is the wait for the interpreter to start and print; a timeout fails the test
    // with the message given.
    QVERIFY2(python.waitForFinished(60000), "the checker did not answer");
    QCOMPARE(python.exitCode(), 0);
    // The script prints the colours as decimal integers separated by spaces; splitting and
    // skipping empty parts also drops the trailing newline's effect.
    const QStringList values = QString::fromLatin1(python.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    QCOMPARE(values.size(), 256);
    // Indices 1 to 255 are compared as the integers printed by the script; index 0 is not
    // compared.
    for (int i = 1; i < 256; ++i)
        QCOMPARE(OdCmEntityColor::lookUpRGB(OdInt16(i)), values[i].toUInt());
}

void TestDrawingGi::foregroundFollowsBackground()
{
    // The palette depends on the background it is drawn on; one palette for a black background,
    // one for white.
    const ODCOLORREF* dark = odcmAcadPalette(ODRGB(0, 0, 0));
    const ODCOLORREF* light = odcmAcadPalette(ODRGB(255, 255, 255));
    // Index 7 flips with the background: white on black, black on white.
    QCOMPARE(dark[7], ODRGB(255, 255, 255));
    QCOMPARE(light[7], ODRGB(0, 0, 0));
    // Ordinary colours such as red (1) and blue (5) do not depend on the background.
    QCOMPARE(dark[1], ODRGB(255, 0, 0));
    QCOMPARE(light[5], ODRGB(0, 0, 255));
    // Index 250 is expected the same on both backgrounds.
    QCOMPARE(light[250], dark[250]);
}

void TestDrawingGi::contextHoldsItsDatabase()
{
    OdDbDatabasePtr db = newDatabase();
    // The reference count before any context holds the database, to see exactly one reference
    // added and later released.
    const long before = db->numRefs();
    {
        Context holding;
        // True makes the context hold a reference of its own, so the count rises by one.
        holding.setDatabase(db, true);
        QCOMPARE(db->numRefs(), before + 1);
        QVERIFY(holding.database() == db.get());
        // Lineweight display is read from the database as it is now: false here, true straight
        // after LWDISPLAY is set, without setting the database again.
        QVERIFY(!holding.isLineWeightDisplayOn());
        db->setLWDISPLAY(true);
        QVERIFY(holding.isLineWeightDisplayOn());
        Context borrowing;
        // A second context with false borrows: the count stays where the holding context left it.
        borrowing.setDatabase(db, false);
        QCOMPARE(db->numRefs(), before + 1);
        // Clearing the database releases the held reference, and with no database lineweight
        // display reads as off.
        holding.setDatabase(nullptr);
        QCOMPARE(db->numRefs(), before);
        QVERIFY(!holding.isLineWeightDisplayOn());
        // The palette background is kept by the context itself and is unaffected by dropping the
        // database.
        holding.setPaletteBackground(ODRGB(255, 255, 255));
        QCOMPARE(holding.paletteBackground(), ODRGB(255, 255, 255));
    }
    // Both contexts are gone; the borrowing one released nothing since it held nothing.
    QCOMPARE(db->numRefs(), before);
}

// An entity in a block, the block in a reference, the reference in model space.
// The colour of the line primitive the inner entity leaves.
void TestDrawingGi::colourResolution_data()
{
    QTest::addColumn<int>("entityColor");   // 256 ByLayer, 0 ByBlock
    QTest::addColumn<bool>("onLayerZero");  // else on layer "inner" (colour 3)
    QTest::addColumn<int>("insertColor");
    QTest::addColumn<int>("expected");      // palette index
    // Entity colour 1 is used as is, whatever its layer or the reference.
    QTest::newRow("own colour") << 1 << false << 5 << 1;
    // ByLayer on layer "inner" takes that layer's colour 3; the reference's colour 5 plays no
    // part.
    QTest::newRow("by layer, own layer") << 256 << false << 5 << 3;
    QTest::newRow("by block takes the reference's colour") << 0 << false << 5 << 5;
    // ByBlock takes the reference's colour, which is itself ByLayer, so it resolves through the
    // reference's layer "outer": 4.
    QTest::newRow("by block through a by-layer reference") << 0 << false << 256 << 4;
    // An entity on layer 0 inside a block is drawn as if on the reference's layer, so ByLayer
    // gives "outer"'s colour 4, not layer 0's.
    QTest::newRow("by layer on layer 0 takes the reference's layer") << 256 << true << 5 << 4;
}

// Builds block B holding one line, places it at (10,0,0) in model space on layer "outer" with the
// row's colour, and checks the one primitive's resolved colour.
void TestDrawingGi::colourResolution()
{
    QFETCH(int, entityColor);
    QFETCH(bool, onLayerZero);
    QFETCH(int, insertColor);
    QFETCH(int, expected);
    OdDbDatabasePtr db = newDatabase();
    addLayer(db, OD_T("inner"), 3);
    addLayer(db, OD_T("outer"), 4);
    const OdDbObjectId block = addBlock(db, OD_T("B"));
    OdDbLinePtr line = newLine(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    appendTo(block, line);
    // The line is opened for write again to set its layer and colour, then downgraded so it is
    // open for read when drawing starts.
    line->upgradeOpen();
    line->setLayer(onLayerZero ? OD_T("0") : OD_T("inner"));
    line->setColorIndex(OdInt16(entityColor));
    line->downgradeOpen();
    OdDbBlockReferencePtr insert = newInsert(block, OdGePoint3d(10, 0, 0));
    const OdDbObjectId insertId = appendToModelSpace(db, insert);
    // The reference's layer and colour are set after it is in model space, since setting a layer
    // by name needs the database's layer table.
    insert->setLayer(OD_T("outer"));
    insert->setColorIndex(OdInt16(insertColor));
    insert->downgradeOpen();

    const OdGiDisplayList list = record(db, insertId);
    // Exactly one primitive: the block holds one line and the reference adds none of its own.
    QCOMPARE(list.primitives.size(), std::size_t(1));
    QCOMPARE(list.primitives[0].argb, argbOfIndex(expected));
    // The block reference moved the line.
    QCOMPARE(list.pointsOf(list.primitives[0])[0].x, 10.0);
}

void TestDrawingGi::hiddenEntitiesDrawNothing_data()
{
    // "what" selects what is hidden; the block holds two lines, so two primitives means nothing
    // was hidden.
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("expectedPrimitives");
    QTest::newRow("visible") << "visible" << 2;
    QTest::newRow("invisible entity") << "invisible" << 1;
    QTest::newRow("entity on a frozen layer") << "frozen" << 1;
    QTest::newRow("entity on a layer that is off") << "off" << 1;
    // The layer-0 line follows the reference onto the switched-off layer and disappears, while the
    // line on "plain" stays.
    QTest::newRow("reference on an off layer hides its layer-0 entities") << "insert off" << 1;
    // Freezing the reference's layer hides both lines, including the one on "plain", so nothing is
    // drawn.
    QTest::newRow("reference on a frozen layer hides everything") << "insert frozen" << 0;
}

// Block B holds two lines, one on layer 0 and one on "plain" or "hidden"; a reference places B at
// the origin and the row decides which layer is frozen or switched off.
void TestDrawingGi::hiddenEntitiesDrawNothing()
{
    QFETCH(QString, what);
    QFETCH(int, expectedPrimitives);
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId hiddenLayer = addLayer(db, OD_T("hidden"), 2);
    addLayer(db, OD_T("plain"), 2);
    const OdDbObjectId block = addBlock(db, OD_T("B"));
    // One entity on layer 0 (follows the reference's layer), one on layer "plain".
    OdDbLinePtr first = newLine(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    appendTo(block, first);
    OdDbLinePtr second = newLine(OdGePoint3d(0, 1, 0), OdGePoint3d(1, 1, 0));
    appendTo(block, second);
    second->setLayer(OD_T("plain"));
    if (what == QLatin1String("invisible"))
        second->setVisibility(OdDb::kInvisible);
    // For these two rows the second line moves to "hidden", whose state is set below.
    if (what == QLatin1String("frozen") || what == QLatin1String("off"))
        second->setLayer(OD_T("hidden"));
    first->downgradeOpen();
    second->downgradeOpen();
    OdDbBlockReferencePtr insert = newInsert(block, OdGePoint3d::kOrigin);
    const OdDbObjectId insertId = appendToModelSpace(db, insert);
    // The reference is on "hidden" only in the two "insert" rows; elsewhere it stays on layer 0.
    if (what.startsWith(QLatin1String("insert")))
        insert->setLayer(OD_T("hidden"));
    insert->downgradeOpen();
    {
        // Layer state is set after everything is built: frozen when the row's name contains
        // "frozen", off when it contains "off", so "visible" and "invisible" leave "hidden" shown.
        OdDbLayerTableRecordPtr layer = hiddenLayer.safeOpenObject(OdDb::kForWrite);
        layer->setIsFrozen(what.contains(QLatin1String("frozen")));
        layer->setIsOff(what.contains(QLatin1String("off")));
    }
    const OdGiDisplayList list = record(db, insertId);
    QCOMPARE(int(list.primitives.size()), expectedPrimitives);
    // The surviving line is at y = 1, the one on "plain", proving the layer-0 line is the one that
    // was hidden.
    if (what == QLatin1String("insert off"))
        QCOMPARE(list.pointsOf(list.primitives[0])[0].y, 1.0);
}

// Draws the same line three times with one recorder, changing the layer table between drawings.
void TestDrawingGi::layerChangesReachTheNextDrawing()
{
    // One recorder for several drawings, as a view keeps it: a layer switched off
    // or recoloured in between shows in the next drawing.
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId layerId = addLayer(db, OD_T("L"), 1);
    OdDbLinePtr line = newLine(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    appendToModelSpace(db, line);
    line->setLayer(layerId);
    line->downgradeOpen();
    // One context and recorder for all three drawings, unlike record(), which would start fresh
    // each time.
    Context context;
    context.setDatabase(db, false);
    OdGiDisplayListRecorder recorder(&context);
    OdGiDisplayList first, second, third;
    recorder.record(line.get(), first);
    QCOMPARE(first.primitives.at(0).argb, argbOfIndex(1));
    {
        OdDbLayerTableRecordPtr layer = layerId.safeOpenObject(OdDb::kForWrite);
        // The layer's colour changes while the line stays ByLayer, so the next drawing must read
        // the layer again rather than reuse colour 1.
        layer->setColorIndex(5);
    }
    recorder.record(line.get(), second);
    QCOMPARE(second.primitives.at(0).argb, argbOfIndex(5));
    {
        OdDbLayerTableRecordPtr layer = layerId.safeOpenObject(OdDb::kForWrite);
        // A layer switched off leaves an empty list, not the last drawing's primitives.
        layer->setIsOff(true);
    }
    recorder.record(line.get(), third);
    QVERIFY(third.primitives.empty());
}

// A line in INNER, INNER placed in OUTER at (0,5,0) scaled by 2, OUTER placed in model space at
// (100,0,0): one primitive whose path runs through both references.
void TestDrawingGi::nestedPathsAndTransforms()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId inner = addBlock(db, OD_T("INNER"));
    const OdDbObjectId lineId = appendTo(inner, newLine(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)));
    const OdDbObjectId outer = addBlock(db, OD_T("OUTER"));
    OdDbBlockReferencePtr innerInsert = newInsert(inner, OdGePoint3d(0, 5, 0));
    innerInsert->setScaleFactors(OdGeVector3d(2, 2, 2));
    const OdDbObjectId innerInsertId = appendTo(outer, innerInsert);
    const OdDbObjectId outerInsertId = appendToModelSpace(db, newInsert(outer, OdGePoint3d(100, 0, 0)));

    const OdGiDisplayList list = record(db, outerInsertId);
    QCOMPARE(list.primitives.size(), std::size_t(1));
    const OdGiDisplayPrimitive& line = list.primitives[0];
    const OdGiDisplayPath& path = list.pathOf(line);
    // The path lists each object from the outermost reference down to the line itself: three
    // entries.
    QCOMPARE(path.size(), std::size_t(3));
    QCOMPARE(OdDbObjectId(path[0].id), outerInsertId);
    QCOMPARE(OdDbObjectId(path[1].id), innerInsertId);
    QCOMPARE(OdDbObjectId(path[2].id), lineId);
    // Each path has one transform at the same index, so a primitive's path index also selects its
    // transform.
    QCOMPARE(list.paths.size(), list.pathTransforms.size());
    // The line's model-to-world: scaled by 2 and moved to (100, 5).
    const OdGePoint3d end = list.pathTransforms[line.path] * OdGePoint3d(1, 0, 0);
    QVERIFY(end.isEqualTo(OdGePoint3d(102, 5, 0)));
    // The stored points are already in world coordinates, so the line's end equals the transformed
    // point.
    QVERIFY(list.pointsOf(line)[1].isEqualTo(end));
    // The line's start (0,0,0) goes to (100,5,0), the lowest corner of the drawing.
    QVERIFY(list.extents.minPoint().isEqualTo(OdGePoint3d(100, 5, 0)));
}

void TestDrawingGi::placementsPastTheBudgetDrawCoarser_data()
{
    QTest::addColumn<double>("pixel");
    QTest::addColumn<int>("budget");
    QTest::addColumn<int>("lines");
    // 8 blocks, each a line (0,0)-(1,1) placing the next 4 times at half its size in
    // the corners of its square: 21845 placements, the smallest 1/128 across.
    // lines: what is drawn whole, -1 for fewer than all (drawn coarser).
    QTest::newRow("fine pixels, within the budget") << 1e-4 << 100000 << 21845;
    // 2000 is far below 21845 placements, so the recorder must stop drawing some of them whole.
    QTest::newRow("fine pixels, past the budget") << 1e-4 << 2000 << -1;
    // Levels 7 and 8 smaller than the pixels: dots.
    QTest::newRow("coarse pixels, within the budget") << 0.02 << 100000 << 5461;
    QTest::newRow("coarse pixels, past the budget") << 0.02 << 2000 << -1;
    // Pixel 0 gives no size to judge by, so only the budget limits the drawing.
    QTest::newRow("no view's pixels, past the budget") << 0.0 << 2000 << -1;
}

// Eight blocks nest four times each at half scale; the recorder gets a placement budget and a
// pixel size, and the test checks how many lines come out whole.
void TestDrawingGi::placementsPastTheBudgetDrawCoarser()
{
    QFETCH(double, pixel);
    QFETCH(int, budget);
    QFETCH(int, lines);
    // 8 levels give 1 + 4 + ... + 4^7 = 21845 placements in all.
    constexpr int kLevels = 8;
    OdDbDatabasePtr db = newDatabase();
    std::vector<OdDbObjectId> blocks;
    for (int i = 0; i < kLevels; ++i) {
        blocks.push_back(addBlock(db, OdString(QString("NEST%1").arg(i))));
        appendTo(blocks.back(), newLine(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)));
    }
    // k % 2 * 0.5 and k / 2 * 0.5 place the four copies at (0,0), (0.5,0), (0,0.5) and (0.5,0.5):
    // the four corners of the parent's unit square.
    for (int i = 0; i + 1 < kLevels; ++i)
        for (int k = 0; k < 4; ++k) {
            OdDbBlockReferencePtr reference = newInsert(blocks[std::size_t(i + 1)], OdGePoint3d(k % 2 * 0.5, k / 2 * 0.5, 0));
            reference->setScaleFactors(OdGeVector3d(0.5, 0.5, 0.5));
            appendTo(blocks[std::size_t(i)], reference);
        }
    const OdDbObjectId top = appendToModelSpace(db, newInsert(blocks.front(), OdGePoint3d(0, 0, 0)));

    Context context;
    context.setDatabase(db, false);
    OdGiDisplayListRecorder recorder(&context);
    // The budget caps how many primitives the drawing may leave; the checks below allow one more
    // than the budget.
    recorder.setPlacementBudget(std::size_t(budget));
    // The pixel size applies over the area given here, (-1,-1) to (2,2), which covers the whole
    // nest.
    recorder.setBlockDetail(pixel, OdGeExtents3d(OdGePoint3d(-1, -1, 0), OdGePoint3d(2, 2, 0)));
    OdDbObjectPtr object = top.safeOpenObject();
    OdGiDisplayList first;
    QVERIFY(recorder.record(object.get(), first));
    // Only polylines count as lines drawn whole; placements drawn coarser leave other kinds of
    // primitive.
    const std::size_t drawnLines = ofKind(first, OdGiDisplayPrimitive::kPolyline).size();
    if (lines < 0) {
        // At most budget + 1 primitives, yet some but not all of the 21845 lines are drawn.
        QVERIFY2(first.primitives.size() <= std::size_t(budget) + 1, qPrintable(QString::number(first.primitives.size())));
        QVERIFY(drawnLines > 0 && drawnLines < 21845);
        // Kept as resolved to the pixels asked for, whatever it was drawn at: zooming
        // in past them draws it again.
        QCOMPARE(first.detailSize, pixel);
    } else {
        // Within the budget every placement large enough for the pixels is drawn whole, and the
        // count is exact.
        QCOMPARE(drawnLines, std::size_t(lines));
    }
    // The extents are the nest's whole square.
    QVERIFY2(first.boundedExtents.minPoint().isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(1e-9))
                 && first.boundedExtents.maxPoint().isEqualTo(OdGePoint3d(1, 1, 0), OdGeTol(1e-9)),
             qPrintable(QString("%1 %2").arg(first.boundedExtents.maxPoint().x).arg(first.boundedExtents.maxPoint().y)));
    // Drawn again at the same pixels (a view repainting it), it comes out the same.
    OdGiDisplayList second;
    // The same recorder draws the same object a second time; it must give the same primitive and
    // point counts, so no state left over from the first drawing changes the second.
    QVERIFY(recorder.record(object.get(), second));
    QCOMPARE(second.primitives.size(), first.primitives.size());
    QCOMPARE(second.points.size(), first.points.size());
}

void TestDrawingGi::denseArraysShowAsFilledAreas_data()
{
    QTest::addColumn<double>("pixel");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<int>("budget");
    QTest::addColumn<bool>("filled");
    // 200 x 100 cells 1 apart, each a line (0,0)-(0.5,0.5).
    QTest::newRow("cells 4 pixels apart: each drawn") << 0.25 << 0.0 << 0 << false;
    // Cells 1 apart at 4 units a pixel are a quarter pixel apart, too dense to draw one by one.
    QTest::newRow("cells a quarter pixel apart: one area") << 4.0 << 0.0 << 0 << true;
    // Rotating the array by 30 degrees must still give one area, with extents matching the turned
    // array.
    QTest::newRow("turned by 30 degrees, dense: one area") << 4.0 << kPi / 6 << 0 << true;
    // 2 pixels apart would be drawn cell by cell, but 20000 cells exceed the budget of 5000.
    QTest::newRow("cells 2 pixels apart, past the budget: one area") << 0.5 << 0.0 << 5000 << true;
}

// A 200 x 100 array of one small line per cell, drawn at the row's pixel size and budget; rows
// with budget 0 still expect all cells drawn when they are far enough apart, so 0 does not cap the
// count here.
void TestDrawingGi::denseArraysShowAsFilledAreas()
{
    QFETCH(double, pixel);
    QFETCH(double, rotation);
    QFETCH(int, budget);
    QFETCH(bool, filled);
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId cell = addBlock(db, OD_T("CELL"));
    appendTo(cell, newLine(OdGePoint3d(0, 0, 0), OdGePoint3d(0.5, 0.5, 0)));
    OdDbMInsertBlockPtr array = OdDbMInsertBlock::createObject();
    array->setBlockTableRecord(cell);
    array->setColumns(200);
    array->setRows(100);
    array->setColumnSpacing(1.0);
    array->setRowSpacing(1.0);
    array->setRotation(rotation);
    const OdDbObjectId id = appendToModelSpace(db, array);
    // The array's own geometric extents are the reference for where a filled area must land.
    OdGeExtents3d expected;
    QCOMPARE(OdDbEntityPtr(id.safeOpenObject())->getGeomExtents(expected), eOk);

    Context context;
    context.setDatabase(db, false);
    OdGiDisplayListRecorder recorder(&context);
    recorder.setPlacementBudget(std::size_t(budget));
    // The detail area, (-1000,-1000) to (1000,1000), covers the whole array whichever way it is
    // turned.
    recorder.setBlockDetail(pixel, OdGeExtents3d(OdGePoint3d(-1000, -1000, 0), OdGePoint3d(1000, 1000, 0)));
    OdGiDisplayList list;
    OdDbObjectPtr object = id.safeOpenObject();
    QVERIFY(recorder.record(object.get(), list));
    const auto areas = ofKind(list, OdGiDisplayPrimitive::kPolygon);
    if (filled) {
        // The area the cells cover, and the corner cells drawn whole around it.
        QCOMPARE(areas.size(), std::size_t(1));
        // The one area plus at most the four corner cells drawn whole: five primitives in all.
        QVERIFY(list.primitives.size() <= 5);
        QVERIFY2(areas[0]->extents.minPoint().isEqualTo(expected.minPoint(), OdGeTol(1e-6))
                     && areas[0]->extents.maxPoint().isEqualTo(expected.maxPoint(), OdGeTol(1e-6)),
                 qPrintable(QString("%1 %2").arg(areas[0]->extents.maxPoint().x).arg(areas[0]->extents.maxPoint().y)));
    } else {
        QVERIFY(areas.empty());
        // 200 columns times 100 rows: one polyline per cell when every cell is drawn.
        QCOMPARE(ofKind(list, OdGiDisplayPrimitive::kPolyline).size(), std::size_t(20000));
    }
    // Whether filled or drawn cell by cell, the bounded extents are the array's own.
    QVERIFY(list.boundedExtents.minPoint().isEqualTo(expected.minPoint(), OdGeTol(1e-6)));
    QVERIFY(list.boundedExtents.maxPoint().isEqualTo(expected.maxPoint(), OdGeTol(1e-6)));
}

void TestDrawingGi::giantArraysFromBrokenFilesEnd_data()
{
    QTest::addColumn<double>("baseZ");
    QTest::addColumn<OdGeVector3d>("normal");
    QTest::addColumn<bool>("drawsCells");
    // 32767 x 32767 cells 1 apart, drawn for pixels of 0.001 over a small area.
    // A block base point at infinity puts every cell nowhere.
    QTest::newRow("base point at infinity") << HUGE_VAL << OdGeVector3d(0, 0, 1) << false;
    // Turned on its side, its rows and columns fall on one line in the plan: the
    // cells to visit cannot be narrowed to the area.
    QTest::newRow("turned out of the plan") << 0.0 << OdGeVector3d(1, 0, 0) << true;
}

// An array of 32767 x 32767 cells, over a thousand million, whose block origin or normal is
// damaged; drawn at pixel 0.001 over a 2 x 2 x 2 box around the origin.
void TestDrawingGi::giantArraysFromBrokenFilesEnd()
{
    QFETCH(double, baseZ);
    QFETCH(OdGeVector3d, normal);
    QFETCH(bool, drawsCells);
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId cell = addBlock(db, OD_T("CELL"));
    {
        // The block's base point is moved in z only; HUGE_VAL there makes every cell's position
        // infinite.
        OdDbBlockTableRecordPtr block = cell.safeOpenObject(OdDb::kForWrite);
        block->setOrigin(OdGePoint3d(0, 0, baseZ));
    }
    appendTo(cell, newLine(OdGePoint3d(0, 0, 0), OdGePoint3d(0.5, 0.5, 0)));
    OdDbMInsertBlockPtr array = OdDbMInsertBlock::createObject();
    array->setBlockTableRecord(cell);
    // Normal (1,0,0) stands the array on its side, so its rows and columns no longer spread over
    // the plan.
    array->setNormal(normal);
    array->setColumns(32767);
    array->setRows(32767);
    array->setColumnSpacing(1.0);
    array->setRowSpacing(1.0);
    const OdDbObjectId id = appendToModelSpace(db, array);

    Context context;
    context.setDatabase(db, false);
    OdGiDisplayListRecorder recorder(&context);
    recorder.setBlockDetail(0.001, OdGeExtents3d(OdGePoint3d(-1, -1, -1), OdGePoint3d(1, 1, 1)));
    OdGiDisplayList list;
    OdDbObjectPtr object = id.safeOpenObject();
    // The result is not checked: the test is that recording returns at all, and what it leaves is
    // bounded below.
    recorder.record(object.get(), list);
    // The count must stay at most 40005 for either row, far fewer than the cells.
    QVERIFY2(list.primitives.size() <= 40005, qPrintable(QString::number(list.primitives.size())));
    QCOMPARE(!list.primitives.empty(), drawsCells);
}

// Block chains whose last reference points back to the first; arrayForm makes that last reference
// an array.
void TestDrawingGi::blockCyclesDrawOnce_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("arrayForm");
    QTest::newRow("a block inserting itself") << 1 << false;
    QTest::newRow("two blocks inserting each other") << 2 << false;
    QTest::newRow("a chain of 300 closing on itself") << 300 << false;
    QTest::newRow("an array inserting itself") << 1 << true;
    QTest::newRow("a chain of 3 closing through an array") << 3 << true;
}

// Block i holds a line at x = i and places block i + 1 (wrapping to block 0) at (0,2,0); a
// reference in model space places block 0 at the origin.
void TestDrawingGi::blockCyclesDrawOnce()
{
    QFETCH(int, length);
    QFETCH(bool, arrayForm);
    // Block i holds a line of its own at x = i and places the next at (0, 2); the
    // last places the first.
    OdDbDatabasePtr db = newDatabase();
    std::vector<OdDbObjectId> chain;
    for (int i = 0; i < length; ++i) {
        chain.push_back(addBlock(db, OdString(QString("C%1").arg(i))));
        appendTo(chain.back(), newLine(OdGePoint3d(i, 0, 0), OdGePoint3d(i, 1, 0)));
    }
    for (int i = 0; i < length; ++i) {
        OdDbBlockReferencePtr next;
        // In array rows only the chain's last reference, the one closing the cycle, is an array.
        if (arrayForm && i + 1 == length) {
            OdDbMInsertBlockPtr array = OdDbMInsertBlock::createObject();
            // Two columns with spacing 0 place the same block twice at one spot.
            array->setColumns(2);
            array->setColumnSpacing(0.0);
            next = array;
        } else {
            next = OdDbBlockReference::createObject();
        }
        // (i + 1) % length wraps the last block to the first; with length 1 a block places itself.
        next->setBlockTableRecord(chain[std::size_t((i + 1) % length)]);
        next->setPosition(OdGePoint3d(0, 2, 0));
        appendTo(chain[std::size_t(i)], next);
    }
    const OdDbObjectId top = appendToModelSpace(db, newInsert(chain.front(), OdGePoint3d()));
    // Each block's line once, each two higher than the one before; the reference
    // back to the first block draws nothing.
    const OdGiDisplayList list = record(db, top);
    // One line per block: drawing the cycle stops at the reference back to block 0.
    QCOMPARE(list.primitives.size(), std::size_t(length));
    for (int i = 0; i < length; ++i) {
        const OdGiDisplayPrimitive& line = list.primitives[std::size_t(i)];
        // Block i is reached through the top reference and i chain references, and the line adds
        // one more: i + 2 entries.
        QCOMPARE(list.pathOf(line).size(), std::size_t(i + 2));
        // Each level adds (0,2,0), so block i's line starts at (i, 2i, 0).
        QVERIFY(list.pointsOf(line)[0].isEqualTo(OdGePoint3d(i, 2.0 * i, 0)));
    }
    // Its extents take each line once as well.
    OdDbEntityPtr reference = top.safeOpenObject();
    OdGeExtents3d box;
    QCOMPARE(reference->getGeomExtents(box), eOk);
    QVERIFY(box.minPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
    // For length 3 the lines run up to (2,4)-(2,5), so the maximum is (2, 5, 0); the extents also
    // visit each block once.
    QVERIFY(box.maxPoint().isEqualTo(OdGePoint3d(length - 1, 2.0 * (length - 1) + 1, 0)));
}

void TestDrawingGi::coincidingPlacementsDrawOnce_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<double>("step");
    // Copies k at k * 2: 4^7 placements of the innermost block on 22 places.
    QTest::newRow("8 levels, 4 copies each, overlapping") << 8 << 2.0;
    // Copies k at k * 4^level apart: every placement has a place of its own.
    QTest::newRow("5 levels, 4 copies each, apart") << 5 << 0.0;
}

// Block i holds a line at y = i and places block i + 1 four times; expected places are worked out
// alongside and compared as a set with what is drawn.
void TestDrawingGi::coincidingPlacementsDrawOnce()
{
    QFETCH(int, levels);
    QFETCH(double, step);
    OdDbDatabasePtr db = newDatabase();
    std::vector<OdDbObjectId> blocks;
    for (int i = 0; i < levels; ++i) {
        blocks.push_back(addBlock(db, OdString(QString("N%1").arg(i))));
        appendTo(blocks.back(), newLine(OdGePoint3d(0, i, 0), OdGePoint3d(1, i, 0)));
    }
    // Where each block is placed, relative to the outermost: the lines expected.
    std::vector<std::set<double>> at(static_cast<std::size_t>(levels));
    // at[i] holds the x positions at which block i lands relative to the outermost block; block 0
    // only at 0.
    at[0].insert(0.0);
    for (int i = 0; i + 1 < levels; ++i) {
        // With step 0 the gap is 4^(levels - i): for 5 levels, 1024 at level 0, 256 at level 1 and
        // so on, wide enough that no two placements share an x.
        const double gap = step > 0.0 ? step : std::pow(4.0, levels - i);
        for (int k = 0; k < 4; ++k) {
            // Copy k of block i + 1 lies at k * gap inside block i, so every known place of block
            // i yields four places of block i + 1.
            appendTo(blocks[std::size_t(i)], newInsert(blocks[std::size_t(i + 1)], OdGePoint3d(k * gap, 0, 0)));
            for (double x : at[std::size_t(i)])
                at[std::size_t(i + 1)].insert(x + k * gap);
        }
    }
    const OdDbObjectId top = appendToModelSpace(db, newInsert(blocks.front(), OdGePoint3d()));
    // A line is identified by its start (x, level); with step 2 level i has 3i + 1 distinct x
    // positions, 0 to 6i, so 8 levels give 92 lines from 21845 placements.
    std::set<std::pair<double, double>> expected;
    for (int i = 0; i < levels; ++i)
        for (double x : at[std::size_t(i)])
            expected.insert({x, double(i)});

    const OdGiDisplayList list = record(db, top);
    std::set<std::pair<double, double>> drawn;
    for (const OdGiDisplayPrimitive& line : list.primitives) {
        // Every primitive must be a plain two-point line; nothing here is drawn coarser or filled.
        QCOMPARE(line.pointCount, OdUInt32(2));
        drawn.insert({list.pointsOf(line)[0].x, list.pointsOf(line)[0].y});
    }
    QCOMPARE(drawn, expected);
    // Each line drawn once: a block placed again where it was drawn adds nothing.
    QCOMPARE(list.primitives.size(), expected.size());
}

// A reference with no block set: it draws nothing and has no extents.
void TestDrawingGi::missingBlockDrawsNothing()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbBlockReferencePtr insert = OdDbBlockReference::createObject();
    insert->setPosition(OdGePoint3d(3, 3, 0));
    const OdDbObjectId id = appendToModelSpace(db, insert);
    const OdGiDisplayList list = record(db, id);
    QVERIFY(list.primitives.empty());
    OdGeExtents3d box;
    // The reference reports that it has no valid extents, not an empty box at its position.
    QCOMPARE(OdDbEntityPtr(id.safeOpenObject())->getGeomExtents(box), eInvalidExtents);
}

// Block B holds a constant attribute definition and an ordinary one; only the constant one shows
// when the block is placed, with its value as text.
void TestDrawingGi::constantAttributesShowTheirValue()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId block = addBlock(db, OD_T("B"));
    OdDbObjectId constantId;
    // The constant definition is made first, so its id is known before the second is added.
    for (bool constant : {true, false}) {
        OdDbAttributeDefinitionPtr definition = OdDbAttributeDefinition::createObject();
        definition->setTag(constant ? OD_T("FIXED") : OD_T("ASKED"));
        definition->setTextString(constant ? OD_T("value") : OD_T("default"));
        definition->setHeight(1.0);
        definition->setConstant(constant);
        const OdDbObjectId id = appendTo(block, definition);
        if (constant)
            constantId = id;
    }
    const OdDbObjectId insertId = appendToModelSpace(db, newInsert(block, OdGePoint3d(10, 0, 0)));
    const OdGiDisplayList list = record(db, insertId);
    // The ordinary definition draws nothing inside a reference, so exactly one text run remains.
    QCOMPARE(list.texts.size(), std::size_t(1));
    QCOMPARE(list.texts[0].text, QString("value"));
    const OdGiDisplayPath& path = list.pathOf(list.primitives[0]);
    // Reference and definition: the text primitive's path has two entries, the second being the
    // constant definition.
    QCOMPARE(path.size(), std::size_t(2));
    QCOMPARE(OdDbObjectId(path[1].id), constantId);
    // The text's origin is moved with the reference to (10,0,0).
    QVERIFY((list.texts[0].placement * OdGePoint3d::kOrigin).isEqualTo(OdGePoint3d(10, 0, 0)));
}

// Checks the lineweight primitives carry: none while display is off, the layer's or the default
// one while it is on.
void TestDrawingGi::lineweightsFollowDisplaySetting()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId layerId = addLayer(db, OD_T("heavy"), 1);
    {
        OdDbLayerTableRecordPtr layer = layerId.safeOpenObject(OdDb::kForWrite);
        // kLnWt050 is the layer's lineweight, which the ByLayer line reports as 50.
        layer->setLineWeight(OdDb::kLnWt050);
    }
    OdDbLinePtr byLayer = newLine(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    const OdDbObjectId byLayerId = appendToModelSpace(db, byLayer);
    byLayer->setLayer(layerId);
    byLayer->downgradeOpen();
    OdDbLinePtr byDefault = newLine(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    const OdDbObjectId byDefaultId = appendToModelSpace(db, byDefault);
    // This line asks for the default lineweight rather than its layer's.
    byDefault->setLineWeight(OdDb::kLnWtByLwDefault);
    byDefault->downgradeOpen();

    // With LWDISPLAY off every primitive carries 0, whatever weight its layer has.
    QCOMPARE(record(db, byLayerId).primitives[0].lineWeight, OdInt16(0));
    db->setLWDISPLAY(true);
    // Each call to record() makes a new context, which reads LWDISPLAY as now set.
    QCOMPARE(record(db, byLayerId).primitives[0].lineWeight, OdInt16(50));
    // The default lineweight resolves to 25 in this database.
    QCOMPARE(record(db, byDefaultId).primitives[0].lineWeight, OdInt16(25));
}

// A 10-unit line in a linetype: the pieces it becomes.
void TestDrawingGi::linetypeDashes_data()
{
    QTest::addColumn<std::vector<double>>("dashes");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("dashCount");
    QTest::addColumn<int>("dotCount");
    QTest::addColumn<double>("drawnLength");
    QTest::newRow("dash 1, gap 1") << std::vector<double>{1.0, -1.0} << 1.0 << 5 << 0 << 5.0;
    // Pattern length 4: dashes [0,3], [4,7] and [8,10], the last cut by the line's end: 3 pieces,
    // 3 + 3 + 2 = 8.
    QTest::newRow("dash 3, gap 1: the last dash cut at the end") << std::vector<double>{3.0, -1.0} << 1.0 << 3 << 0 << 8.0;
    // Scale 2.5 makes dash and gap 2.5 each: [0,2.5] and [5,7.5], two pieces of 5 in total.
    QTest::newRow("scaled by the linetype scale") << std::vector<double>{1.0, -1.0} << 2.5 << 2 << 0 << 5.0;
    // Pattern length 3: dashes [0,2], [3,5], [6,8] and [9,10] with dots at 2.5, 5.5 and 8.5: 4
    // dashes, 3 dots, 2 + 2 + 2 + 1 = 7.
    QTest::newRow("dash dot") << std::vector<double>{2.0, -0.5, 0.0, -0.5} << 1.0 << 4 << 3 << 7.0;
    // A pattern of 2e-7 would give 50 million pieces; the line is drawn as one solid piece of 10
    // instead.
    QTest::newRow("too fine to draw: solid") << std::vector<double>{1e-7, -1e-7} << 1.0 << 1 << 0 << 10.0;
}

// A line from (0,0,0) to (10,0,0) in a linetype built from the row's dashes, drawn and measured
// piece by piece.
void TestDrawingGi::linetypeDashes()
{
    QFETCH(std::vector<double>, dashes);
    QFETCH(double, scale);
    QFETCH(int, dashCount);
    QFETCH(int, dotCount);
    QFETCH(double, drawnLength);
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId linetype = addLinetype(db, OD_T("PATTERN"), dashes);
    OdDbLinePtr line = newLine(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
    const OdDbObjectId id = appendToModelSpace(db, line);
    line->setLinetype(linetype);
    // The linetype scale multiplies every dash and gap of the pattern.
    line->setLinetypeScale(scale);
    line->downgradeOpen();

    const OdGiDisplayList list = record(db, id);
    const auto pieces = ofKind(list, OdGiDisplayPrimitive::kPolyline);
    // Dashes come out as polylines and dots as points, counted separately.
    QCOMPARE(int(pieces.size()), dashCount);
    QCOMPARE(int(ofKind(list, OdGiDisplayPrimitive::kPoint).size()), dotCount);
    double length = 0;
    for (const OdGiDisplayPrimitive* piece : pieces)
        length += primitiveLength(list, *piece);
    // The total drawn length is compared within 1e-9 and printed on failure.
    QVERIFY2(std::fabs(length - drawnLength) < 1e-9, qPrintable(QString::number(length)));
    // Dashes start at the line's start.
    QVERIFY(list.pointsOf(*pieces.front())[0].isEqualTo(OdGePoint3d(0, 0, 0)));
}

// A closed lightweight polyline of three vertices, the middle segment a half circle; each segment
// becomes one primitive with its own selection marker.
void TestDrawingGi::polylineSegmentsCarryMarkers()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    polyline->addVertexAt(0, OdGePoint2d(0, 0));
    // Bulge 1 is a half circle; it applies to the segment from this vertex to the next, (10,0) to
    // (10,10).
    polyline->addVertexAt(1, OdGePoint2d(10, 0), 1.0); // a half circle to the next vertex
    polyline->addVertexAt(2, OdGePoint2d(10, 10));
    // Closing adds a third segment from (10,10) back to (0,0).
    polyline->setClosed(true);
    const OdDbObjectId id = appendToModelSpace(db, polyline);
    polyline->downgradeOpen();

    const OdGiDisplayList list = record(db, id);
    QCOMPARE(list.primitives.size(), std::size_t(3));
    // Markers count segments from 1: the first segment has marker 1, the closing one 3.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(list.primitives[std::size_t(i)].selectionMarker, OdGsMarker(i + 1));
    // The bulge 1 segment from (10,0) to (10,10) is a half circle bulging to the
    // right of its direction of travel... to the left: counter-clockwise.
    const OdGiDisplayPrimitive& arc = list.primitives[1];
    // The half circle is approximated by many points, more than ten.
    QVERIFY(arc.pointCount > 10);
    QVERIFY(list.pointsOf(arc)[0].isEqualTo(OdGePoint3d(10, 0, 0)));
    QVERIFY(list.pointsOf(arc)[arc.pointCount - 1].isEqualTo(OdGePoint3d(10, 10, 0), OdGeTol(1e-9)));
    // A half circle from (10,0) to (10,10) has centre (10,5) and radius 5; turning
    // counter-clockwise from the bottom it passes x = 15.
    QCOMPARE(arc.extents.maxPoint().x, 15.0);
    // The closing segment runs back to the start.
    QVERIFY(list.pointsOf(list.primitives[2])[1].isEqualTo(OdGePoint3d(0, 0, 0)));
}

// A two-vertex polyline of constant width 2 draws as one filled polygon.
void TestDrawingGi::wideSegmentsAreFilled()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    polyline->addVertexAt(0, OdGePoint2d(0, 0));
    polyline->addVertexAt(1, OdGePoint2d(10, 0));
    polyline->setConstantWidth(2.0);
    const OdDbObjectId id = appendToModelSpace(db, polyline);
    polyline->downgradeOpen();

    const OdGiDisplayList list = record(db, id);
    QCOMPARE(list.primitives.size(), std::size_t(1));
    QCOMPARE(list.primitives[0].kind, OdGiDisplayPrimitive::kPolygon);
    QCOMPARE(list.primitives[0].selectionMarker, OdGsMarker(1));
    // Width 2 spreads 1 to each side of the segment from (0,0) to (10,0): y from -1 to 1.
    QVERIFY(list.extents.minPoint().isEqualTo(OdGePoint3d(0, -1, 0)));
    QVERIFY(list.extents.maxPoint().isEqualTo(OdGePoint3d(10, 1, 0)));
}

// A radius 2 arc from 350 to 10 degrees must take the 20-degree arc through angle 0, not the
// 340-degree one.
void TestDrawingGi::arcsFollowTheirSweep()
{
    OdDbDatabasePtr db = newDatabase();
    // From 350 degrees to 10 degrees: a short arc through angle 0.
    OdDbArcPtr arc = OdDbArc::createObject();
    arc->setCenter(OdGePoint3d(0, 0, 0));
    arc->setRadius(2.0);
    arc->setStartAngle(350.0 * kPi / 180.0);
    arc->setEndAngle(10.0 * kPi / 180.0);
    const OdDbObjectId id = appendToModelSpace(db, arc);
    arc->downgradeOpen();
    const OdGiDisplayList list = record(db, id);
    QCOMPARE(list.primitives.size(), std::size_t(1));
    QVERIFY(list.extents.maxPoint().x > 1.99);
    // The arc's leftmost points are its ends at 2 cos(10°), about 1.97; the long way round would
    // reach x = -2.
    QVERIFY(list.extents.minPoint().x > 1.9);
    for (OdUInt32 i = 0; i < list.primitives[0].pointCount; ++i)
        QVERIFY(std::fabs(list.pointsOf(list.primitives[0])[i].distanceTo(OdGePoint3d::kOrigin) - 2.0) < 1e-9);
}

// A ray from (1,2,0) along +x is drawn as one primitive flagged unbounded.
void TestDrawingGi::raysStayOutOfZoomExtents()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbRayPtr ray = OdDbRay::createObject();
    ray->setBasePoint(OdGePoint3d(1, 2, 0));
    ray->setUnitDir(OdGeVector3d(1, 0, 0));
    const OdDbObjectId id = appendToModelSpace(db, ray);
    ray->downgradeOpen();
    const OdGiDisplayList list = record(db, id);
    QCOMPARE(list.primitives.size(), std::size_t(1));
    QVERIFY(list.primitives[0].unbounded);
    // The full extents reach far along the ray, past 1e5.
    QVERIFY(list.extents.maxPoint().x > 1e5);
    // The bounded extents, which leave unbounded primitives out, hold only the base point, so
    // zooming to extents is not stretched by the ray.
    QVERIFY(list.boundedExtents.minPoint().isEqualTo(OdGePoint3d(1, 2, 0)));
    QVERIFY(list.boundedExtents.maxPoint().isEqualTo(OdGePoint3d(1, 2, 0)));
}

void TestDrawingGi::pointFigures_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("polylines");
    QTest::addColumn<int>("points");
    QTest::newRow("dot") << 0 << 0 << 1;
    // Mode 1 draws nothing at all for the point.
    QTest::newRow("nothing") << 1 << 0 << 0;
    QTest::newRow("cross") << 3 << 2 << 0;
    // Mode 34 draws a plus and a circle: three polylines, no dot.
    QTest::newRow("plus in a circle") << 34 << 3 << 0;
    // Mode 64 draws a square and a dot: one polyline and one point.
    QTest::newRow("dot in a square") << 64 << 1 << 1;
}

// A point at (5,5,0) drawn with the row's PDMODE and PDSIZE 2.
void TestDrawingGi::pointFigures()
{
    QFETCH(int, mode);
    QFETCH(int, polylines);
    QFETCH(int, points);
    OdDbDatabasePtr db = newDatabase();
    // PDMODE and PDSIZE are database settings, read when the point is drawn.
    db->setPDMODE(OdInt16(mode));
    db->setPDSIZE(2.0);
    OdDbPointPtr point = OdDbPoint::createObject();
    point->setPosition(OdGePoint3d(5, 5, 0));
    const OdDbObjectId id = appendToModelSpace(db, point);
    point->downgradeOpen();
    const OdGiDisplayList list = record(db, id);
    QCOMPARE(int(ofKind(list, OdGiDisplayPrimitive::kPolyline).size()), polylines);
    QCOMPARE(int(ofKind(list, OdGiDisplayPrimitive::kPoint).size()), points);
    if (polylines > 0) {
        // PDSIZE 2 spans one unit each side of the point: figures fill (4,4) to (6,6).
        QVERIFY(list.extents.minPoint().isEqualTo(OdGePoint3d(4, 4, 0)));
        QVERIFY(list.extents.maxPoint().isEqualTo(OdGePoint3d(6, 6, 0)));
    }
}

// Checks odgiCurveThrough, which fits a smooth curve through points, on five points with one
// repeated.
void TestDrawingGi::splinesOfFitPointsPassThroughThem()
{
    const std::vector<OdGePoint3d> fit = {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}, {10, 0, 0}, {12, 3, 0}};
    // 8 points per span between fit points, plus the last point.
    const std::vector<OdGePoint3d> curve = odgiCurveThrough(fit, 8);
    QCOMPARE(curve.size(), std::size_t(3 * 8 + 1)); // the repeated point adds no span
    // Points 0, 8, 16 and 24 are the fit points; the repeated (10,0,0) adds no span, so index 24
    // is the last fit point, fit[4].
    for (std::size_t k = 0; k < 4; ++k)
        QVERIFY(curve[k * 8].isEqualTo(fit[k == 3 ? 4 : k]));
    // Smooth and near its points: nothing far outside their box.
    for (const OdGePoint3d& p : curve)
        QVERIFY(p.x > -1 && p.x < 13 && p.y > -2 && p.y < 6.5);
    // With no count given, two points give a two-point result: the straight span itself.
    QCOMPARE(odgiCurveThrough({{0, 0, 0}, {1, 1, 0}}).size(), std::size_t(2));
}

// A 10 x 10 square with a 4 x 4 hole in its middle, lines 1 apart through (0.5, 0.5).
void TestDrawingGi::hatchPatternLines_data()
{
    QTest::addColumn<std::vector<double>>("dashes");
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("segments");
    QTest::addColumn<double>("totalLength");
    // Ten lines; the four through the hole break in two pieces of 3.
    QTest::newRow("continuous") << std::vector<double>{} << 0.0 << 14 << 84.0;
    // Dashes from x = 0.5 on: 5 per whole line; a broken line keeps [0.5, 1.5],
    // [2.5, 3], [7, 7.5] and [8.5, 9.5].
    QTest::newRow("dashed 1 on 1 off") << std::vector<double>{1.0, -1.0} << 0.0 << 46 << 42.0;
    // The same pattern turned to vertical crosses the same shapes, with the same counts.
    QTest::newRow("vertical") << std::vector<double>{} << kPi / 2 << 14 << 84.0;
    // Dashes too fine to matter on any screen (or to move along the line at all) are
    // drawn solid.
    QTest::newRow("dashes of 1e-9") << std::vector<double>{1e-9, -1e-9} << 0.0 << 14 << 84.0;
    // Dashes of 1e-300 do not move a point of magnitude 10 at all; the line must still come out
    // solid.
    QTest::newRow("dashes of 1e-300") << std::vector<double>{1e-300, -1e-300} << 0.0 << 14 << 84.0;
    // A pattern with no drawn dash, only a gap, is drawn solid.
    QTest::newRow("gaps only") << std::vector<double>{-1e-9} << 0.0 << 14 << 84.0;
}

// Hatch pattern lines with damaged numbers: how many segments at most.
void TestDrawingGi::hatchPatternsFromBrokenFiles_data()
{
    QTest::addColumn<double>("baseX");
    QTest::addColumn<double>("offsetY");
    QTest::addColumn<int>("atMost");
    // A base point or offset that is no finite number puts the family nowhere.
    QTest::newRow("base point at infinity") << HUGE_VAL << 1.0 << 0;
    QTest::newRow("base point not a number") << std::nan("") << 1.0 << 0;
    QTest::newRow("offset not a number") << 0.5 << std::nan("") << 0;
    // So far from the base point that a step of one line does not change a double:
    // the walk still ends, after the few lines that cross.
    QTest::newRow("base point 1e20 lines away") << 1e20 << 0.0 << 11;
}

// A single 10 x 10 square loop crossed by one family of vertical lines whose base point and offset
// come from the row.
void TestDrawingGi::hatchPatternsFromBrokenFiles()
{
    QFETCH(double, baseX);
    QFETCH(double, offsetY);
    QFETCH(int, atMost);
    const std::vector<std::vector<OdGePoint2d>> loops = {
        {OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10), OdGePoint2d(0, 10)}};
    // Vertical lines 1 apart.
    OdHatchPatternLine line;
    line.angle = kPi / 2;
    // Only x of the base point varies by row; lines are vertical, so x chooses which lines fall
    // where.
    line.basePoint = OdGePoint2d(baseX, 0.5);
    // The offset's x is the step between lines, one unit apart; its y runs along the lines.
    line.patternOffset = OdGeVector2d(-1.0, offsetY);
    const std::vector<HatchSegment> out = hatchPatternSegments(loops, {line});
    // An upper bound only: the function must end with at most atMost segments.
    QVERIFY2(int(out.size()) <= atMost, qPrintable(QString::number(out.size())));
}

// Clips one pattern line family to the square with its hole and checks segment count, total length
// and that nothing falls inside the hole.
void TestDrawingGi::hatchPatternLines()
{
    QFETCH(std::vector<double>, dashes);
    QFETCH(double, angle);
    QFETCH(int, segments);
    QFETCH(double, totalLength);
    const std::vector<std::vector<OdGePoint2d>> loops = {
        {OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10), OdGePoint2d(0, 10)},
        {OdGePoint2d(3, 3), OdGePoint2d(7, 3), OdGePoint2d(7, 7), OdGePoint2d(3, 7)}};
    OdHatchPatternLine line;
    line.basePoint = OdGePoint2d(0.5, 0.5);
    line.angle = angle;
    // The offset is the unit normal of the line direction, so consecutive lines lie exactly 1
    // apart whatever the angle.
    line.patternOffset = OdGeVector2d(-std::sin(angle), std::cos(angle));
    line.dashes = dashes;
    const std::vector<HatchSegment> out = hatchPatternSegments(loops, {line});
    QCOMPARE(int(out.size()), segments);
    double length = 0;
    for (const HatchSegment& s : out) {
        length += (s.to - s.from).length();
        // Nothing inside the hole.
        const OdGePoint2d mid = s.from + (s.to - s.from) * 0.5;
        // A segment's midpoint inside the hole would mean a piece inside it was kept.
        QVERIFY(!(mid.x > 3 && mid.x < 7 && mid.y > 3 && mid.y < 7));
    }
    // Compared within 1e-9 and printed on failure.
    QVERIFY2(std::fabs(length - totalLength) < 1e-9, qPrintable(QString::number(length)));
}

// A solid hatch with an outer square and an inner square: one polygon of two contours, so the hole
// stays empty.
void TestDrawingGi::solidHatchKeepsItsHoles()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbHatchPtr hatch = OdDbHatch::createObject();
    const OdDbObjectId id = appendToModelSpace(db, hatch);
    hatch->appendLoop(OdDbHatch::kExternal | OdDbHatch::kPolyline,
                      OdGePoint2dArray{OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10), OdGePoint2d(0, 10)},
                      OdGeDoubleArray());
    // This loop has no external flag; it becomes the polygon's second contour, the hole.
    hatch->appendLoop(OdDbHatch::kPolyline,
                      OdGePoint2dArray{OdGePoint2d(3, 3), OdGePoint2d(7, 3), OdGePoint2d(7, 7), OdGePoint2d(3, 7)},
                      OdGeDoubleArray());
    hatch->downgradeOpen();
    const OdGiDisplayList list = record(db, id);
    QCOMPARE(list.primitives.size(), std::size_t(1));
    const OdGiDisplayPrimitive& area = list.primitives[0];
    QCOMPARE(area.kind, OdGiDisplayPrimitive::kPolygon);
    // firstContour indexes list.contourSizes; each of the two squares keeps its four corners,
    // eight points in all.
    QCOMPARE(area.contourCount, OdUInt32(2));
    QCOMPARE(list.contourSizes[area.firstContour], OdUInt32(4));
    QCOMPARE(list.contourSizes[area.firstContour + 1], OdUInt32(4));
    QCOMPARE(area.pointCount, OdUInt32(8));
}

void TestDrawingGi::textCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces"); // text, prefixed "_" when underlined
    QTest::newRow("plain") << "abc" << QStringList{"abc"};
    // %%c, %%d and %%p become the diameter, degree and plus-minus signs; %%% is one percent sign.
    QTest::newRow("symbols") << "%%c10 %%d %%p%%%" << QStringList{QString::fromUtf8("⌀10 ° ±%")};
    // %% followed by three digits is a character code: 065 is 'A', then 'B' follows.
    QTest::newRow("character code") << "%%065B" << QStringList{"AB"};
    QTest::newRow("old symbol codes") << "%%1292 90%%127 %%1281" << QStringList{QString::fromUtf8("⌀2 90° ±1")};
    // Our fonts have no symbols at U+E530..E533: the capital phi stands in.
    QTest::newRow("shape-font symbols") << "%%1302 %%131%%133" << QStringList{QString::fromUtf8("Φ2 ΦΦ")};
    // A character code below the printable range is dropped.
    QTest::newRow("control codes dropped") << "a%%007b" << QStringList{"ab"};
    // Each %%u toggles underline, so the text splits into pieces at each toggle.
    QTest::newRow("underline toggles") << "a%%ub%%uc" << QStringList{"a", "_b", "c"};
    // Percent signs that do not form a known code are kept as written.
    QTest::newRow("lone percent signs stay") << "50% %%z" << QStringList{"50% %%z"};
}

// Decodes text codes and checks the pieces, each written with "_" in front when it is underlined.
void TestDrawingGi::textCodes()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    QStringList got;
    for (const OdGiTextPiece& piece : odgiDecodeTextCodes(text))
        got << (piece.underline ? "_" : "") + piece.text;
    QCOMPARE(got, pieces);
}

// Where a text lands for its alignment: the corners of its run box relative to the
// alignment point.
void TestDrawingGi::textAlignment_data()
{
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<double>("boxLeftShare");  // of the text's width, from the point
    QTest::addColumn<double>("baselineShare"); // of the height, from the point
    QTest::newRow("left base") << int(OdDb::kTextLeft) << int(OdDb::kTextBase) << 0.0 << 0.0;
    // Centre shifts the run left by half its width; the baseline stays on the point.
    QTest::newRow("centre base") << int(OdDb::kTextCenter) << int(OdDb::kTextBase) << -0.5 << 0.0;
    // Right top shifts left by the whole width and down by the whole height.
    QTest::newRow("right top") << int(OdDb::kTextRight) << int(OdDb::kTextTop) << -1.0 << -1.0;
    // Middle centres both ways: half the width left, half the height down.
    QTest::newRow("middle") << int(OdDb::kTextMid) << int(OdDb::kTextBase) << -0.5 << -0.5;
}

// A 2-unit-high "Sample" with the row's alignment at (5,5,0): where the run's origin lands.
void TestDrawingGi::textAlignment()
{
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    QFETCH(double, boxLeftShare);
    QFETCH(double, baselineShare);
    OdDbDatabasePtr db = newDatabase();
    OdDbTextPtr text = OdDbText::createObject();
    text->setTextString(OD_T("Sample"));
    text->setHeight(2.0);
    text->setPosition(OdGePoint3d(5, 5, 0));
    // Position and alignment point are the same point, so whichever one the alignment uses the
    // expected origin is the same.
    text->setAlignmentPoint(OdGePoint3d(5, 5, 0));
    text->setHorizontalMode(OdDb::TextHorzMode(horizontal));
    text->setVerticalMode(OdDb::TextVertMode(vertical));
    const OdDbObjectId id = appendToModelSpace(db, text);
    text->downgradeOpen();
    const OdGiDisplayList list = record(db, id);
    QCOMPARE(list.texts.size(), std::size_t(1));
    const OdGiTextRun& run = list.texts[0];
    QCOMPARE(run.text, QString("Sample"));
    // The run's advance is in units of its height; times 2 it is the width in drawing units.
    const double width = run.advance * 2.0;
    QVERIFY(width > 0);
    const OdGePoint3d origin = run.placement * OdGePoint3d::kOrigin;
    QVERIFY2(std::fabs(origin.x - (5 + boxLeftShare * width)) < 1e-9, qPrintable(QString::number(origin.x)));
    QVERIFY2(std::fabs(origin.y - (5 + baselineShare * 2.0)) < 1e-9, qPrintable(QString::number(origin.y)));
    // One run unit up is the cap height.
    QVERIFY(std::fabs((run.placement * OdGePoint3d(0, 1, 0)).distanceTo(origin) - 2.0) < 1e-9);
}

namespace {

// Every character 1 unit per unit of height: layouts that do not depend on fonts.
double fixedMeasure(const QString& text, const MTextFormat& format)
{
    // Width = characters * height * width factor: "ab" at height 1 is 2, "ef" at height 2 is 4.
    return text.size() * format.height * format.widthFactor;
}

} // namespace

// Lays out three lines with a taller part in the middle line, once at top-left and once at
// bottom-right attachment.
void TestDrawingGi::mtextLayout()
{
    MTextParameters parameters;
    parameters.base.height = 1.0;
    // \P breaks lines; {\H2;ef} draws "ef" at height 2 and the group's end returns to height 1 for
    // "g".
    parameters.contents = QStringLiteral("ab\\Pcd{\\H2;ef}g\\Pline three");
    // Top-left: the first baseline lies one height, 1, below the origin.
    parameters.attachment = OdDbMText::kTopLeft;
    const std::vector<MTextFragment> fragments = layoutMText(parameters, fixedMeasure);
    QStringList texts;
    for (const MTextFragment& f : fragments)
        texts << QString("%1@%2,%3").arg(f.text).arg(f.x).arg(f.y);
    // Line 2 is as tall as its tallest part (2): its baseline lies 2 * 5/3 below the first.
    const double second = -1.0 - 2.0 * 5.0 / 3.0;
    // "cd" is 2 wide so "ef" starts at 2, and "ef" is 4 wide so "g" starts at 6; the third line
    // drops 5/3 of height 1.
    const double third = second - 1.0 * 5.0 / 3.0;
    QCOMPARE(texts, (QStringList{"ab@0,-1", QString("cd@0,%1").arg(second), QString("ef@2,%1").arg(second),
                                 QString("g@6,%1").arg(second), QString("line three@0,%1").arg(third)}));

    // Bottom right: the last line ends at the origin.
    parameters.attachment = OdDbMText::kBottomRight;
    const std::vector<MTextFragment> bottom = layoutMText(parameters, fixedMeasure);
    // At bottom right "line three", 10 wide, ends at x = 0 on baseline 0, so it starts at x = -10.
    QCOMPARE(bottom.back().y, 0.0);
    QCOMPARE(bottom.back().x + 10.0, 0.0);
}

// Lines wrap at 9 units, each character 1 unit wide.
void TestDrawingGi::mtextWrapsAtWidth()
{
    MTextParameters parameters;
    parameters.base.height = 1.0;
    // "one two" is 7 wide and fits; adding " three" makes 13, and "three four" is 10, so each of
    // these wraps.
    parameters.referenceWidth = 9.0;
    parameters.contents = QStringLiteral("one two three four");
    const std::vector<MTextFragment> fragments = layoutMText(parameters, fixedMeasure);
    QStringList lines;
    for (const MTextFragment& f : fragments)
        lines << f.text.trimmed();
    QCOMPARE(lines, (QStringList{"one two", "three", "four"}));
    // Ideographs break anywhere.
    parameters.contents = QString::fromUtf8("中文字符测试");
    // Six ideographs at 1 unit each in a width of 4 split anywhere: 4 on the first line, 2 on the
    // second.
    parameters.referenceWidth = 4.0;
    QCOMPARE(layoutMText(parameters, fixedMeasure).size(), std::size_t(2));
}

// An MText with a coloured group and a stacked fraction: text runs, their colours and the fraction
// bar between the stacked parts.
void TestDrawingGi::mtextDrawsColoursAndStacks()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbMTextPtr mtext = OdDbMText::createObject();
    // {\C1;red} colours only "red" with index 1; \S1/2; stacks 1 over 2 with a bar.
    mtext->setContents(OD_T("A{\\C1;red}\\S1/2;"));
    mtext->setTextHeight(1.0);
    mtext->setLocation(OdGePoint3d(0, 0, 0));
    const OdDbObjectId id = appendToModelSpace(db, mtext);
    // The entity's own colour 3 applies to everything outside the coloured group.
    mtext->setColorIndex(3);
    mtext->downgradeOpen();
    const OdGiDisplayList list = record(db, id);
    QStringList texts;
    for (const OdGiTextRun& run : list.texts)
        texts << run.text;
    QCOMPARE(texts, (QStringList{"A", "red", "1", "2"}));
    const auto runs = ofKind(list, OdGiDisplayPrimitive::kText);
    QCOMPARE(runs[0]->argb, argbOfIndex(3));
    QCOMPARE(runs[1]->argb, argbOfIndex(1));
    // After the group ends, the numerator is back to the entity's colour 3.
    QCOMPARE(runs[2]->argb, argbOfIndex(3));
    // The fraction bar, numerator above it and denominator below.
    const auto bars = ofKind(list, OdGiDisplayPrimitive::kPolyline);
    // The bar is the only polyline; the texts are not drawn as polylines.
    QCOMPARE(bars.size(), std::size_t(1));
    const double barY = list.pointsOf(*bars[0])[0].y;
    // The numerator's origin lies above the bar, and the top of the denominator's cap height lies
    // below it.
    QVERIFY((list.texts[2].placement * OdGePoint3d::kOrigin).y > barY);
    QVERIFY((list.texts[3].placement * OdGePoint3d(0, 1, 0)).y < barY);
}

void TestDrawingGi::fontFamilies_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("typeface");
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("family");
    QTest::newRow("shape font, default family") << "txt.shx" << "" << "" << odgiDefaultFontFamily();
    // A shape font has no family of its own; the configured family is used.
    QTest::newRow("shape font, configured family") << "gbcbig.shx" << "" << "Noto Sans" << "Noto Sans";
    QTest::newRow("no font at all") << "" << "" << "" << odgiDefaultFontFamily();
    // A TrueType file gives its base name as family, whatever is configured.
    QTest::newRow("TrueType file keeps its name") << "C:\\Fonts\\arial.ttf" << "" << "X" << "arial";
    // A typeface set on the style is used before the file name or the configured family.
    QTest::newRow("typeface wins") << "simsun.ttc" << "SimSun" << "X" << "SimSun";
}

// Builds a text style from the row's file name and typeface and asks which family to draw with.
void TestDrawingGi::fontFamilies()
{
    QFETCH(QString, fileName);
    QFETCH(QString, typeface);
    QFETCH(QString, configured);
    QFETCH(QString, family);
    OdGiTextStyle style;
    style.setFileName(fileName);
    if (!typeface.isEmpty())
        style.setFont(typeface, false, false);
    QCOMPARE(odgiFontFamily(style, configured), family);
}

namespace {

// A drawable with no id that draws a square outline and a nested line through the
// viewport-independent path.
class Marker : public OdGiDrawableImpl<> {
public:
    // Reference counting does nothing: the marker lives on the test's stack.
    void addRef() override {}
    void release() override {}
    // Draws the same square twice: first with the fill left as it was, then with fill forced on.
    bool subWorldDraw(OdGiWorldDraw* wd) const override
    {
        const OdGePoint3d square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        wd->subEntityTraits().setTrueColor(OdCmColor::fromIndex(2));
        // With the fill not forced, the square comes out as a closed polyline outline.
        wd->geometry().polygon(4, square);
        wd->subEntityTraits().setFillType(kOdGiFillAlways);
        wd->geometry().polygon(4, square);
        return true;
    }
};

} // namespace

// Draws a drawable with no database id, with no context, and then an object that draws nothing.
void TestDrawingGi::transientDrawablesInPaths()
{
    Marker marker;
    // A recorder with no context still draws a drawable that needs no database.
    OdGiDisplayListRecorder recorder(nullptr);
    OdGiDisplayList list;
    QVERIFY(recorder.record(&marker, list));
    QCOMPARE(list.primitives.size(), std::size_t(2));
    QCOMPARE(list.primitives[0].kind, OdGiDisplayPrimitive::kPolyline);
    QVERIFY(list.primitives[0].closed);
    QCOMPARE(list.primitives[1].kind, OdGiDisplayPrimitive::kPolygon);
    QCOMPARE(list.primitives[0].argb, argbOfIndex(2));
    const OdGiDisplayPath& path = list.pathOf(list.primitives[0]);
    QCOMPARE(path.size(), std::size_t(1));
    // With no id, the path records the drawable's pointer instead.
    QVERIFY(path[0].id == nullptr);
    QVERIFY(path[0].transientDrawable == &marker);
    // A drawable that draws nothing leaves no trace.
    OdGiDisplayList empty;
    OdDbDatabasePtr db = newDatabase();
    // A new circle with radius 0, not in any database.
    OdDbCirclePtr circle = OdDbCircle::createObject(); // radius 0
    // record() reports false when nothing was drawn, and leaves no path or extents behind.
    QVERIFY(!recorder.record(circle.get(), empty));
    QVERIFY(empty.paths.empty());
    QVERIFY(!empty.extents.isValidExtents());
}

namespace {

// A view looking down at the drawing with the eye 100 units right of the origin:
// world to eye is a move by (-100, 0, 0), 4 pixels to the unit.
class ShiftedView : public OdGiViewport {
public:
    // Model-to-eye is world-to-eye here: this view itself knows nothing of model transforms pushed
    // while drawing.
    OdGeMatrix3d getModelToEyeTransform() const override { return getWorldToEyeTransform(); }
    OdGeMatrix3d getEyeToModelTransform() const override { return getEyeToWorldTransform(); }
    OdGeMatrix3d getWorldToEyeTransform() const override
    {
        OdGeMatrix3d m;
        // Eye x is world x minus 100: the eye origin sits at world (100,0,0).
        return m.setToTranslation(OdGeVector3d(-100, 0, 0));
    }
    OdGeMatrix3d getEyeToWorldTransform() const override { return getWorldToEyeTransform().inverse(); }
    bool isPerspective() const override { return false; }
    bool doPerspective(OdGePoint3d&) const override { return true; }
    bool doInversePerspective(OdGePoint3d&) const override { return true; }
    // Every unit is 4 pixels both ways, at any point.
    void getNumPixelsInUnitSquare(const OdGePoint3d&, OdGePoint2d& density, bool) const override
    {
        density.set(4, 4);
    }
    OdGePoint3d getCameraLocation() const override { return {100, 0, 10}; }
    OdGePoint3d getCameraTarget() const override { return {100, 0, 0}; }
    OdGeVector3d getCameraUpVector() const override { return {0, 1, 0}; }
    OdGeVector3d viewDir() const override { return {0, 0, 1}; }
    // Front and back clipping are both off.
    bool getFrontAndBackClipValues(bool& front, bool& back, double&, double&) const override
    {
        front = back = false;
        return false;
    }
};

// Draws only per view: a square of 5 pixels round the eye point (0, 0), under a
// model transform that the viewport's model-to-eye matrix must include.
class EyeMarker : public OdGiDrawableImpl<> {
public:
    void addRef() override {}
    void release() override {}
    // Nothing is drawn without a view; all geometry comes from subViewportDraw.
    bool subWorldDraw(OdGiWorldDraw*) const override { return false; }
    void subViewportDraw(OdGiViewportDraw* vd) const override
    {
        OdGePoint2d density;
        vd->viewport().getNumPixelsInUnitSquare(vd->viewport().getCameraTarget(), density, true);
        // 5 pixels at 4 pixels a unit: s = 1.25 units.
        const double s = 5.0 / density.x;
        const OdGePoint3d square[4] = {{-s, -s, 0}, {s, -s, 0}, {s, s, 0}, {-s, s, 0}};
        vd->subEntityTraits().setFillType(kOdGiFillNever);
        // The square is given in eye coordinates around eye (0,0).
        vd->geometry().polygonEye(4, square);
        OdGeMatrix3d lift;
        // Pushes a lift of 7 in z so the viewport's model-to-eye must add it: (0,0,0) goes to
        // (0,0,7) and then to eye (-100,0,7).
        vd->geometry().pushModelTransform(lift.setToTranslation(OdGeVector3d(0, 0, 7)));
        modelToEyeOrigin = vd->viewport().getModelToEyeTransform() * OdGePoint3d::kOrigin;
        vd->geometry().popModelTransform();
    }
    // Written from the const draw call, hence mutable; the test reads it after recording.
    mutable OdGePoint3d modelToEyeOrigin;
};

} // namespace

// Records EyeMarker without and with ShiftedView and checks where its eye-space square lands in
// world coordinates.
void TestDrawingGi::viewportDrawingInEyeCoordinates()
{
    EyeMarker marker;
    ShiftedView view;
    OdGiDisplayListRecorder recorder(nullptr);
    OdGiDisplayList withoutView;
    // Without a view such a drawable leaves nothing.
    QVERIFY(!recorder.record(&marker, withoutView));
    // From here the recorder draws per view through ShiftedView.
    recorder.setViewport(&view);
    OdGiDisplayList list;
    QVERIFY(recorder.record(&marker, list));
    // The list is marked view-dependent since the geometry came from viewport drawing.
    QVERIFY(list.viewDependent);
    QCOMPARE(list.primitives.size(), std::size_t(1));
    QVERIFY(list.primitives[0].closed);
    // The eye square lands round the camera target in world coordinates.
    QVERIFY(list.extents.minPoint().isEqualTo(OdGePoint3d(98.75, -1.25, 0)));
    QVERIFY(list.extents.maxPoint().isEqualTo(OdGePoint3d(101.25, 1.25, 0)));
    // The model-to-eye matrix seen while drawing includes the pushed lift as well as the view's
    // -100 shift.
    QVERIFY(marker.modelToEyeOrigin.isEqualTo(OdGePoint3d(-100, 0, 7)));
}

namespace {

// A group-code chain as a proxy keeps it.
class Chain {
public:
    // Appends one typed group code and value; the first call also becomes the head of the chain.
    template <class T>
    Chain& add(int code, const T& value)
    {
        OdResBufPtr item = OdResBuf::newRb(code, value);
        if (m_last.isNull())
            m_first = item;
        else
            m_last->setNext(item);
        m_last = item;
        return *this;
    }
    // Group 160 holds a 64-bit integer, set separately after the buffer is created with its code.
    Chain& addInt64(int code, OdInt64 value)
    {
        OdResBufPtr item = OdResBuf::newRb(code);
        item->setInt64(value);
        return add(item);
    }
    // Copies the bytes one by one into a binary chunk for the given group code.
    Chain& addBinary(int code, const QByteArray& bytes)
    {
        OdResBufPtr item = OdResBuf::newRb(code);
        OdUInt8Array chunk;
        for (char c : bytes)
            chunk.append(OdUInt8(c));
        item->setBinaryChunk(chunk);
        return add(item);
    }
    OdResBufPtr first() const { return m_first; }

private:
    // Links an already built buffer, as the typed add does.
    Chain& add(const OdResBufPtr& item)
    {
        if (m_last.isNull())
            m_first = item;
        else
            m_last->setNext(item);
        m_last = item;
        return *this;
    }

    // Head returned by first() and tail that new items link after; both empty until the first add.
    OdResBufPtr m_first;
    OdResBufPtr m_last;
};

// A proxy entity with the given DXF name and group-code chain, added to model space.
OdDbObjectId addProxy(OdDbDatabase* db, const char* dxfName, const Chain& items)
{
    OdDbProxyEntityPtr proxy = OdDbProxyEntity::createObject();
    OdDbProxyData data;
    data.originalDxfName = OdString(QString::fromLatin1(dxfName));
    data.dxfItems = items.first();
    proxy->setProxyData(data);
    return appendToModelSpace(db, proxy);
}

// Saved graphics as their applications write them: a header (size, count), then
// commands of (size, type, data).
class Graphics {
public:
    // Each command's size counts its own 8 bytes of size and type: a 52-byte payload gives size
    // 60.
    Graphics& command(OdInt32 type, const QByteArray& payload)
    {
        put(m_commands, OdInt32(payload.size() + 8));
        put(m_commands, type);
        m_commands += payload;
        ++m_count;
        return *this;
    }
    // The header's size counts its own 8 bytes too, and the count is the number of commands added.
    QByteArray bytes() const
    {
        QByteArray out;
        put(out, OdInt32(m_commands.size() + 8));
        put(out, m_count);
        return out + m_commands;
    }
    // Appends the value's raw bytes in the machine's byte order.
    template <class T>
    static void put(QByteArray& out, T value)
    {
        out.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    // A point count, then x, y, z as doubles for each point: 4 + 24 per point.
    static QByteArray points(std::initializer_list<OdGePoint3d> list)
    {
        QByteArray out;
        put(out, OdInt32(list.size()));
        for (const OdGePoint3d& p : list) {
            put(out, p.x);
            put(out, p.y);
            put(out, p.z);
        }
        return out;
    }

private:
    // Commands as written so far, and how many, for the header.
    QByteArray m_commands;
    OdInt32 m_count = 0;
};

// A drawable drawing saved graphics, as a proxy's world draw does.
class SavedGraphics : public OdGiDrawableImpl<> {
public:
    // Draws saved graphics bytes through drawProxyGraphicsData.
    explicit SavedGraphics(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    void addRef() override {}
    void release() override {}
    // Always returns true; whether the data was read is kept in m_read for the test to check.
    bool subWorldDraw(OdGiWorldDraw* wd) const override
    {
        m_read = drawProxyGraphicsData(wd, reinterpret_cast<const unsigned char*>(m_bytes.constData()),
                                       unsigned(m_bytes.size()));
        return true;
    }
    // What drawProxyGraphicsData returned for the last drawing.
    mutable bool m_read = false;

private:
    QByteArray m_bytes;
};

// Six commands; the assertions in proxySavedGraphics expect three primitives from them.
QByteArray savedSample()
{
    QByteArray matrix;
    // A 4 x 4 matrix of doubles written row by row: identity with 100 in row 0, column 3, which
    // proxySavedGraphics expects to move the next primitive to x = 100.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            Graphics::put(matrix, r == c ? 1.0 : (c == 3 && r == 0 ? 100.0 : 0.0));
    QByteArray red;
    Graphics::put(red, OdInt32(0xC3000001u));
    // A colour, a line, the matrix, a three-point figure, an empty command, another line at y = 5.
    return Graphics()
        .command(22, red)
        .command(6, Graphics::points({OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}))
        .command(29, matrix)
        .command(7, Graphics::points({OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)}))
        .command(31, QByteArray())
        .command(6, Graphics::points({OdGePoint3d(0, 5, 0), OdGePoint3d(1, 5, 0)}))
        .bytes();
}

} // namespace

// A table proxy carries a block name and an insertion point; drawing it draws that block at that
// point.
void TestDrawingGi::proxyReferencingABlock()
{
    // A table-like record: its own graphics stand in a block it names.
    OdDbDatabasePtr db = newDatabase();
    // The line in block *T1 runs from (0,0) to (4,0).
    const OdDbObjectId block = addBlock(db, OD_T("*T1"));
    appendTo(block, newLine(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)));
    Chain items;
    // The first group 10 follows AcDbBlockReference and is the insertion point; the one after
    // AcDbTable at (99,99,99) must not replace it.
    items.add(100, OdString(OD_T("AcDbEntity")))
        .add(8, OdString(OD_T("0")))
        .add(100, OdString(OD_T("AcDbBlockReference")))
        .add(2, OdString(OD_T("*T1")))
        .add(10, OdGePoint3d(10, 20, 0))
        .add(100, OdString(OD_T("AcDbTable")))
        .add(10, OdGePoint3d(99, 99, 99));
    const OdGiDisplayList list = record(db, addProxy(db, "ACAD_TABLE", items));
    QCOMPARE(list.primitives.size(), std::size_t(1));
    // The block's line moved to (10,20,0): extents (10,20) to (14,20).
    QVERIFY(list.extents.minPoint().isEqualTo(OdGePoint3d(10, 20, 0)));
    QVERIFY(list.extents.maxPoint().isEqualTo(OdGePoint3d(14, 20, 0)));
}

// A multiline proxy with two vertices, each with point, direction, miter and two elements'
// parameters.
void TestDrawingGi::proxyMultiline()
{
    OdDbDatabasePtr db = newDatabase();
    Chain items;
    items.add(100, OdString(OD_T("AcDbMline"))).add(71, OdInt16(1)).add(73, OdInt16(2));
    for (double x : {0.0, 10.0}) {
        // Vertices at x = 0 and 10, each with direction (1,0,0) and miter (0,1,0).
        items.add(11, OdGePoint3d(x, 0, 0)).add(12, OdGePoint3d(1, 0, 0)).add(13, OdGePoint3d(0, 1, 0));
        // The asserts expect the first element drawn offset +0.5 along the miter and the second
        // -0.5.
        items.add(74, OdInt16(2)).add(41, 0.5).add(41, 0.0).add(75, OdInt16(0));
        items.add(74, OdInt16(2)).add(41, -0.5).add(41, 0.0).add(75, OdInt16(0));
    }
    const OdGiDisplayList list = record(db, addProxy(db, "MLINE", items));
    QCOMPARE(list.primitives.size(), std::size_t(2));
    // Two elements, two primitives: the first ends at (10,0.5), the second starts at (0,-0.5).
    QVERIFY(list.pointsOf(list.primitives[0])[1].isEqualTo(OdGePoint3d(10, 0.5, 0)));
    QVERIFY(list.pointsOf(list.primitives[1])[0].isEqualTo(OdGePoint3d(0, -0.5, 0)));
}

// Draws the sample saved graphics with no context and checks colour, order and transform.
void TestDrawingGi::proxySavedGraphics()
{
    SavedGraphics drawable(savedSample());
    OdGiDisplayListRecorder recorder(nullptr);
    OdGiDisplayList list;
    recorder.record(&drawable, list);
    QVERIFY(drawable.m_read);
    QCOMPARE(list.primitives.size(), std::size_t(3));
    // The first line is drawn in palette colour 1.
    QCOMPARE(list.primitives[0].argb, argbOfIndex(1));
    // The polygon under the pushed transform, the last line after it was popped.
    QCOMPARE(list.primitives[1].kind, OdGiDisplayPrimitive::kPolyline);
    QVERIFY(list.primitives[1].closed);
    // The closed figure drawn after the matrix starts at x = 100; the last line, after the empty
    // command, is back at x = 0.
    QCOMPARE(list.primitives[1].extents.minPoint().x, 100.0);
    QCOMPARE(list.primitives[2].extents.minPoint().x, 0.0);
}

// Cuts the sample at every length with the header's size made to match, and checks at most the
// three whole primitives come out; then a header that claims one byte more is refused.
void TestDrawingGi::proxySavedGraphicsCutShort()
{
    // Every length the data may be cut to: what was whole is drawn, nothing is read
    // beyond the end (the sanitizer watches), and a header that does not match the
    // data refuses it.
    const QByteArray whole = savedSample();
    for (int length = 0; length < whole.size(); ++length) {
        QByteArray cut = whole.left(length);
        // The header's size field is rewritten to the cut length, so only the command count and
        // the commands can be short.
        if (length >= 4) {
            const OdInt32 size = length;
            std::memcpy(cut.data(), &size, 4);
        }
        SavedGraphics drawable(cut);
        OdGiDisplayListRecorder recorder(nullptr);
        OdGiDisplayList list;
        recorder.record(&drawable, list);
        // Commands cut short are not drawn; at most the three of the whole data.
        QVERIFY(list.primitives.size() <= 3);
    }
    // Header from the whole data but one byte less behind it.
    SavedGraphics mismatched(whole.left(whole.size() - 1));
    OdGiDisplayListRecorder recorder(nullptr);
    OdGiDisplayList list;
    recorder.record(&mismatched, list);
    // A header size that differs from the data makes the reader report failure and draw nothing.
    QVERIFY(!mismatched.m_read);
    QVERIFY(list.primitives.empty());
}

// Where the proxy keeps the size of its graphics, and whether that size exceeds the bytes given.
void TestDrawingGi::proxyEntityCarriesItsGraphics_data()
{
    QTest::addColumn<int>("sizeCode");
    QTest::addColumn<bool>("sizeTooLarge");
    QTest::newRow("size in group 92") << 92 << false;
    QTest::newRow("size in group 160") << 160 << false;
    // A size one larger than the chunks hold: nothing is drawn.
    QTest::newRow("size larger than the chunks") << 92 << true;
}

// A proxy entity whose graphics come as binary chunks (group 310) after a size, drawing one line
// on layer "second".
void TestDrawingGi::proxyEntityCarriesItsGraphics()
{
    QFETCH(int, sizeCode);
    QFETCH(bool, sizeTooLarge);
    OdDbDatabasePtr db = newDatabase();
    addLayer(db, OD_T("second"), 6);
    QByteArray layer;
    // Index 1 in the layer table: layer 0 is the first record, "second" added above is the second,
    // with colour 6.
    Graphics::put(layer, OdInt32(1)); // the layer table's second record
    QByteArray line = Graphics::points({OdGePoint3d(0, 0, 0), OdGePoint3d(3, 4, 0)});
    // 8 header + 12 layer command + 60 line command: 80 bytes, four chunks of 20.
    const QByteArray bytes = Graphics().command(16, layer).command(6, line).bytes();
    // One byte more than the chunks hold when the row asks for it.
    const OdInt32 size = bytes.size() + (sizeTooLarge ? 1 : 0);
    Chain items;
    items.add(100, OdString(OD_T("AcDbEntity"))).add(100, OdString(OD_T("AcDbProxyEntity")));
    // Group 160 carries the size as a 64-bit integer, group 92 as a 32-bit one.
    if (sizeCode == 160)
        items.addInt64(160, size);
    else
        items.add(92, size);
    // Chunks of at most 127 bytes, as files keep them.
    for (int at = 0; at < bytes.size(); at += 20)
        items.addBinary(310, bytes.mid(at, 20));
    // Group 94 with 0 follows the graphics chunks.
    items.add(94, OdInt32(0));
    const OdGiDisplayList list = record(db, addProxy(db, "ACAD_PROXY_ENTITY", items));
    if (sizeTooLarge) {
        QVERIFY(list.primitives.empty());
        return;
    }
    QCOMPARE(list.primitives.size(), std::size_t(1));
    // The line is ByLayer on "second", so it takes colour 6.
    QCOMPARE(list.primitives[0].argb, argbOfIndex(6));
    // (0,0)-(3,4) unchanged: no transform applied.
    QVERIFY(list.extents.maxPoint().isEqualTo(OdGePoint3d(3, 4, 0)));
}

// TestDrawingGi is declared in this .cpp with Q_OBJECT, so the moc output included after this line
// supplies its meta-object code.
TRV_TEST_MAIN(TestDrawingGi)
#include "tst_drawinggi.moc"
