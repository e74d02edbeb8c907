// Linear dimensions building their block: lines, ticks and text at hand-worked
// points, the measurement format, one block however often rebuilt, dimensions
// built outside a database, moved ones, and failures that change nothing.

#include "DrawingFixture.h"
#include "TestMain.h"

#include "OdDbBlockReference.h"
#include "OdDbDimension.h"
#include "OdDbDxfReader.h"
#include "OdDbDxfWriter.h"
#include "OdDbTables.h"
#include "OdDbText.h"
#include "OdRxSystemServices.h"

#include <algorithm>

using namespace DrawingTest;

namespace {

// The dimension style of the measuring command: ticks, no extension-line offset,
// large text and arrows.
OdDbObjectId measuringStyle(OdDbDatabase* db)
{
    // Each call adds another record named OdaDimStyle to the style table and returns its id; the
    // tests call it once per database, so the later lookup by that name in
    // styleFieldsTravelThroughDxf finds this one record.
    OdDbSymbolTablePtr table = db->getDimStyleTableId().safeOpenObject(OdDb::kForWrite);
    OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::createObject();
    style->setName(OD_T("OdaDimStyle"));
    // The record joins the table before its fields are set; the tick names set below are later
    // read back as block ids through dimblk1() and dimblk2(), and failureChangesNothing expects an
    // unknown arrow name to throw.
    const OdDbObjectId id = table->add(style);
    style->setDimtxsty(db->getTextStyleStandardId());
    style->setDimsah(true);
    style->setDimblk1(OD_T("_OBLIQUE"));
    style->setDimblk2(OD_T("_OBLIQUE"));
    // An extension-line offset of 0 makes the extension lines start exactly at the measured
    // points, which is why kMeasured has them begin at y 0.00.
    style->setDimexo(0);
    // Text height 500 and arrow size 120 reappear in kMeasured as the text height and as the scale
    // of each tick insert.
    style->setDimtxt(500);
    style->setDimasz(120);
    return id;
}

// Formats with two decimals and turns any value within 1e-9 of zero into 0.0, so a computed
// -0.000001 prints "0.00" rather than "-0.00" and the fixed expected strings keep matching.
QString round(double value)
{
    return QString::number(std::fabs(value) < 1e-9 ? 0.0 : value, 'f', 2);
}

QString at(const OdGePoint3d& p)
{
    return QString("(%1 %2)").arg(round(p.x), round(p.y));
}

// Turns each entity into one comparable string and sorts the result, so the expected lists do not
// depend on the order a block holds its entities in. Lines, inserts and texts get their geometry;
// any other class shows up by class name only, which is how rotatedDimension counts its
// "OdDbSolid" arrows.
QStringList describeParts(const std::vector<OdDbEntityPtr>& parts)
{
    QStringList lines;
    for (const OdDbEntityPtr& entity : parts) {
        if (OdDbLinePtr line = OdDbLine::cast(entity)) {
            OdGePoint3d a = line->startPoint(), b = line->endPoint();
            // Puts the smaller x first, and on an equal x (within 1e-9) the smaller y, so a line
            // reads the same whichever way it was drawn: (0,20.18)-(0,0) prints as "(0.00
            // 0.00)-(0.00 20.18)".
            if (b.x < a.x - 1e-9 || (std::fabs(b.x - a.x) <= 1e-9 && b.y < a.y))
                std::swap(a, b);
            lines << "line " + at(a) + "-" + at(b);
        } else if (OdDbBlockReferencePtr insert = OdDbBlockReference::cast(entity)) {
            OdDbBlockTableRecordPtr block = insert->blockTableRecord().safeOpenObject();
            // Only the x scale is printed; the ticks are expected with a uniform scale equal to
            // the style's arrow size.
            lines << "insert " + block->getName().toQString() + " " + at(insert->position()) + " scale "
                         + round(insert->scaleFactors().x);
        } else if (OdDbTextPtr text = OdDbText::cast(entity)) {
            // The alignment point is printed rather than the position; the tests expect the text
            // anchored at the dimension-line point, (50 20) in kMeasured.
            lines << "text \"" + text->textString().toQString() + "\" " + at(text->alignmentPoint()) + " height "
                         + round(text->height());
        } else {
            lines << entity->isA()->name().toQString();
        }
    }
    lines.sort();
    return lines;
}

// Collects a block record's entities in the block's own order; describeParts sorts them
// afterwards.
std::vector<OdDbEntityPtr> blockParts(const OdDbObjectId& blockId)
{
    std::vector<OdDbEntityPtr> parts;
    OdDbBlockTableRecordPtr block = blockId.safeOpenObject();
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
        parts.push_back(it->entity());
    return parts;
}

// A failed explode gives an empty list, so a comparison with kMeasured then fails instead of
// throwing; each part is handed back as an entity pointer.
std::vector<OdDbEntityPtr> exploded(const OdDbEntity* entity)
{
    OdRxObjectPtrArray set;
    if (entity->explode(set) != eOk)
        return {};
    std::vector<OdDbEntityPtr> parts;
    for (const OdRxObjectPtr& part : set)
        parts.push_back(OdDbEntity::cast(part.get()));
    return parts;
}

// Counts block records whose name starts with "*D", the names these tests take as dimension
// blocks; used to check that rebuilding or appending leaves exactly one such block.
int dimensionBlocks(OdDbDatabase* db)
{
    int count = 0;
    OdDbSymbolTablePtr blocks = db->getBlockTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
        OdDbSymbolTableRecordPtr record = it->getRecordId().safeOpenObject();
        if (record->getName().toQString().startsWith("*D"))
            ++count;
    }
    return count;
}

// Builds, without appending it, an aligned dimension measuring from (0,0) to (100,0) with its line
// through (50,20), using a new measuringStyle record; the caller decides whether and when it
// enters the database.
OdDbAlignedDimensionPtr measuring(OdDbDatabase* db, const OdString& text)
{
    OdDbAlignedDimensionPtr dimension = OdDbAlignedDimension::createObject();
    dimension->setDimensionStyle(measuringStyle(db));
    dimension->setXLine1Point(OdGePoint3d(0, 0, 0));
    dimension->setXLine2Point(OdGePoint3d(100, 0, 0));
    dimension->setDimLinePoint(OdGePoint3d(50, 20, 0));
    // "100" is literal text, while "<> mm" in measurementFormatByDimdec leaves <> to be replaced
    // by the measured value.
    dimension->setDimensionText(text);
    return dimension;
}

// The six parts measuring() should produce: a tick insert at each end of the dimension line at y
// 20, that line, two extension lines rising from the measured points to 20.18 (the line's y plus
// the 0.18 extension past it), and the text centred at (50 20).
const QStringList kMeasured{
    "insert _OBLIQUE (0.00 20.00) scale 120.00",
    "insert _OBLIQUE (100.00 20.00) scale 120.00",
    "line (0.00 0.00)-(0.00 20.18)",
    "line (0.00 20.00)-(100.00 20.00)",
    "line (100.00 0.00)-(100.00 20.18)",
    "text \"100\" (50.00 20.00) height 500.00",
};

} // namespace

// Each slot builds its own database, so nothing carries from one test to the next except the
// runtime started in initTestCase.
class TestDrawingDimensions : public QObject {
    Q_OBJECT

private slots:
    // The runtime has to be up before any database or object is made, and is shut down once after
    // the last slot.
    void initTestCase() { odInitialize(&m_system); }
    void cleanupTestCase() { odUninitialize(); }
    void measuringDimensionAtHandWorkedPoints();
    void rotatedDimension();
    void measurementFormatByDimdec();
    void recomputedTwiceKeepsOneBlock();
    void builtOutsideThenAppended();
    void movedDimensionDrawsAtItsNewPlace();
    void failureChangesNothing();
    void colourAndLayerReachTheParts();
    void styleFieldsTravelThroughDxf();

private:
    // Held by the test object, so it outlives every slot between odInitialize and odUninitialize.
    OdStaticRxObject<OdPlainSystemServices> m_system;
};

void TestDrawingDimensions::measuringDimensionAtHandWorkedPoints()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbAlignedDimensionPtr dimension = measuring(db, OD_T("100"));
    appendToModelSpace(db, dimension);
    QCOMPARE(dimension->recomputeDimBlock(true), eOk);
    // The measurement is the 100 between the two extension-line points, independent of the literal
    // text "100".
    QCOMPARE(dimension->measurement(), 100.0);
    QVERIFY(!dimension->dimBlockId().isNull());
    // The text (500 high) is wider than the line: the line stays whole under it.
    QCOMPARE(describeParts(blockParts(dimension->dimBlockId())), kMeasured);
    // The tick block is a stroke at 45 degrees.
    OdDbObjectId tick = OdDbDimStyleTableRecordPtr(dimension->dimensionStyle().safeOpenObject())->dimblk1();
    // The _OBLIQUE block at unit size is one stroke from (-0.5,-0.5) to (0.5,0.5); the inserts
    // scale it by 120.
    QCOMPARE(describeParts(blockParts(tick)), QStringList{"line (-0.50 -0.50)-(0.50 0.50)"});
}

void TestDrawingDimensions::rotatedDimension()
{
    OdDbDatabasePtr db = newDatabase();
    // No style is set, so the database's default style applies; the offset, extension and text
    // height checked below come from it.
    OdDbRotatedDimensionPtr dimension = OdDbRotatedDimension::createObject();
    appendToModelSpace(db, dimension);
    dimension->setXLine1Point(OdGePoint3d(0, 0, 0));
    dimension->setXLine2Point(OdGePoint3d(30, 100, 0));
    dimension->setDimLinePoint(OdGePoint3d(-20, 50, 0));
    // Rotation pi/2 measures along y: from (0,0) to (30,100) that gives 100, the 30 in x not
    // counting.
    dimension->setRotation(M_PI / 2);
    dimension->setDimensionText(OD_T("<>"));
    QCOMPARE(dimension->recomputeDimBlock(), eOk);
    QCOMPARE(dimension->measurement(), 100.0);
    const QStringList parts = describeParts(blockParts(dimension->dimBlockId()));
    // Extension lines run left from the measured points past the vertical
    // dimension line (DIMEXO 0.0625 and DIMEXE 0.18 of the default style).
    QVERIFY2(parts.contains("line (-20.18 0.00)-(-0.06 0.00)"), qPrintable(parts.join('\n')));
    QVERIFY2(parts.contains("line (-20.18 100.00)-(29.94 100.00)"), qPrintable(parts.join('\n')));
    // "<>" becomes the measurement in the default format, 100.0000, placed at the dimension-line
    // point (-20, 50).
    QVERIFY2(parts.contains("text \"100.0000\" (-20.00 50.00) height 0.18"), qPrintable(parts.join('\n')));
    // The default arrows are filled; the line is broken around the text.
    QCOMPARE(parts.count("OdDbSolid"), 2);
    // Counts parts whose left end lies at x -20.00; the extension lines start at -20.18, so only
    // the two pieces of the dimension line match.
    QCOMPARE(std::count_if(parts.begin(), parts.end(), [](const QString& p) { return p.startsWith("line (-20.00"); }), 2);
}

void TestDrawingDimensions::measurementFormatByDimdec()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbAlignedDimensionPtr dimension = measuring(db, OD_T("<> mm"));
    {
        OdDbDimStyleTableRecordPtr style = dimension->dimensionStyle().safeOpenObject(OdDb::kForWrite);
        // The style keeps group 271 with value 2; the test expects the measured 100 to print as
        // 100.00 in place of <> in "<> mm".
        style->setKeptDxfGroups(OdResBuf::newRb(271, OdInt16(2)));
    }
    appendToModelSpace(db, dimension);
    // Appended before the rebuild so the block lands in the database and can be read back by id.
    QCOMPARE(dimension->recomputeDimBlock(), eOk);
    QVERIFY(describeParts(blockParts(dimension->dimBlockId())).contains("text \"100.00 mm\" (50.00 20.00) height 500.00"));
}

void TestDrawingDimensions::recomputedTwiceKeepsOneBlock()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbAlignedDimensionPtr dimension = measuring(db, OD_T("100"));
    appendToModelSpace(db, dimension);
    QCOMPARE(dimension->recomputeDimBlock(), eOk);
    const OdDbObjectId first = dimension->dimBlockId();
    // Moving the dimension line from y 20 to 40 and rebuilding must refill the same block rather
    // than add a second *D block.
    dimension->setDimLinePoint(OdGePoint3d(50, 40, 0));
    QCOMPARE(dimension->recomputeDimBlock(), eOk);
    QCOMPARE(dimension->dimBlockId(), first);
    QCOMPARE(dimensionBlocks(db), 1);
    QVERIFY(describeParts(blockParts(first)).contains("line (0.00 40.00)-(100.00 40.00)"));
    // Still six parts: the old contents are replaced, not added to.
    QCOMPARE(blockParts(first).size(), std::size_t(6));
}

void TestDrawingDimensions::builtOutsideThenAppended()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbAlignedDimensionPtr dimension = measuring(db, OD_T("100"));
    // Placed by a tracker: no database yet, the geometry is kept and drawn.
    QCOMPARE(dimension->recomputeDimBlock(), eOk);
    QVERIFY(dimension->dimBlockId().isNull());
    QCOMPARE(describeParts(exploded(dimension)), kMeasured);
    // Nothing reaches the database until append, when the held parts become the block's contents,
    // checked again against kMeasured.
    QCOMPARE(dimensionBlocks(db), 0);
    appendToModelSpace(db, dimension);
    QVERIFY(!dimension->dimBlockId().isNull());
    QCOMPARE(dimensionBlocks(db), 1);
    QCOMPARE(describeParts(blockParts(dimension->dimBlockId())), kMeasured);
}

void TestDrawingDimensions::movedDimensionDrawsAtItsNewPlace()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbAlignedDimensionPtr dimension = measuring(db, OD_T("100"));
    appendToModelSpace(db, dimension);
    QCOMPARE(dimension->recomputeDimBlock(), eOk);
    // A translation of 50 in y should take the dimension line from y 20 to 70; afterwards the
    // block id is null, yet explode and the extents show the parts at their new place.
    QCOMPARE(dimension->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 50, 0))), eOk);
    QVERIFY(dimension->dimBlockId().isNull());
    QVERIFY(describeParts(exploded(dimension)).contains("line (0.00 70.00)-(100.00 70.00)"));
    OdGeExtents3d extents;
    QCOMPARE(dimension->getGeomExtents(extents), eOk);
    QVERIFY(extents.maxPoint().y >= 70.0);
}

// With doSubents the parts take the colour and the layer: those built outside a
// database (kept into the block when appended) and those of its block.
void TestDrawingDimensions::colourAndLayerReachTheParts()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId layer = addLayer(db, OD_T("Parts"));
    OdDbAlignedDimensionPtr dimension = measuring(db, OD_T("100"));
    // The parts exist before append and before colour and layer are set, so setColor and setLayer
    // with doSubents true have to reach parts that are in no block yet.
    QCOMPARE(dimension->recomputeDimBlock(), eOk);
    OdCmColor orange;
    // RGB (255, 97, 0); only red and green are read back.
    orange.setRGB(255, 97, 0);
    dimension->setColor(orange, true);
    dimension->setLayer(layer, true);
    appendToModelSpace(db, dimension);
    {
        const std::vector<OdDbEntityPtr> parts = blockParts(dimension->dimBlockId());
        QCOMPARE(parts.size(), std::size_t(6));
        for (const OdDbEntityPtr& part : parts) {
            QCOMPARE(part->color().red(), OdUInt8(255));
            QCOMPARE(part->color().green(), OdUInt8(97));
            QCOMPARE(part->layerId(), layer);
        }
    }
    // With doSubents false the parts are left alone: their green stays 97 though the dimension's
    // own colour is reset.
    dimension->setColor(OdCmColor(), false);
    for (const OdDbEntityPtr& part : blockParts(dimension->dimBlockId()))
        QCOMPARE(part->color().green(), OdUInt8(97));
    // doSubents true again: switching to layer 0 moves every block part to layer 0.
    dimension->setLayer(db->getLayerZeroId(), true);
    for (const OdDbEntityPtr& part : blockParts(dimension->dimBlockId()))
        QCOMPARE(part->layerId(), db->getLayerZeroId());
}

void TestDrawingDimensions::failureChangesNothing()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbAlignedDimensionPtr dimension = measuring(db, OD_T("100"));
    appendToModelSpace(db, dimension);
    QCOMPARE(dimension->recomputeDimBlock(), eOk);
    const OdDbObjectId block = dimension->dimBlockId();
    const QStringList before = describeParts(blockParts(block));
    // With both measured points at (0,0) the length is zero.
    dimension->setXLine2Point(OdGePoint3d(0, 0, 0)); // nothing to measure
    // The rebuild is refused with eInvalidInput, and the checks after it expect block id, block
    // contents, measurement and block count to be as before the call.
    QCOMPARE(dimension->recomputeDimBlock(), eInvalidInput);
    QCOMPARE(dimension->dimBlockId(), block);
    QCOMPARE(describeParts(blockParts(block)), before);
    QCOMPARE(dimension->measurement(), 100.0);
    QCOMPARE(dimensionBlocks(db), 1);
    // A style cannot take an arrow block that is not there.
    OdDbDimStyleTableRecordPtr style = dimension->dimensionStyle().safeOpenObject(OdDb::kForWrite);
    QVERIFY_EXCEPTION_THROWN(style->setDimblk1(OD_T("_NOSUCHARROW")), OdError);
}

void TestDrawingDimensions::styleFieldsTravelThroughDxf()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId styleId = measuringStyle(db);
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject();
    // The database is written as DXF into a memory stream and read back with the fixture's
    // services, so the style fields below are checked after a full write and read.
    odDbWriteDxf(db, stream.get());
    const QByteArray bytes = static_cast<OdMemoryStreamBuf*>(stream.get())->data();
    OdStreamBufPtr input = OdMemoryStreamBuf::createObject(bytes, OdString(OD_T("styles.dxf")));
    OdDbDatabasePtr read = odDbReadDxf(&services(), input.get());
    OdDbSymbolTablePtr table = read->getDimStyleTableId().safeOpenObject();
    // The read database is searched by name; styleId only identifies the record in the written
    // one.
    OdDbDimStyleTableRecordPtr style = table->getAt(OD_T("OdaDimStyle")).safeOpenObject();
    QCOMPARE(style->dimsah(), true);
    QCOMPARE(style->dimexo(), 0.0);
    QCOMPARE(style->dimtxt(), 500.0);
    // The tick names come back as block ids: dimblk1 only has to be set, while dimblk2 must open
    // as the block named _OBLIQUE.
    QVERIFY(!style->dimblk1().isNull());
    OdDbBlockTableRecordPtr tick = style->dimblk2().safeOpenObject();
    QCOMPARE(tick->getName(), OdString(OD_T("_OBLIQUE")));
    Q_UNUSED(styleId);
}

TRV_TEST_MAIN(TestDrawingDimensions)
#include "tst_drawingdimensions.moc"
