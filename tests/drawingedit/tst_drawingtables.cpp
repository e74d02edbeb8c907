// Table records as the comparison copies them: the fields our DXF writer keeps
// (read back by ezdxf and by our reader), the name index of the tables, block
// extents, the viewports of layouts, layer filters and linetype files.

#include "DrawingFixture.h"
#include "EzdxfCheck.h"
#include "OdDbBlockTable.h"
#include "OdDbCircle.h"
#include "OdDbArc.h"
#include "OdDbDictionary.h"
#include "OdDbDxfReader.h"
#include "OdDbDxfWriter.h"
#include "OdDbLayout.h"
#include "OdDbLinetypeFile.h"
#include "OdDbTables.h"
#include "OdDbViewport.h"
#include "OdDiagnostics.h"
#include "OdError.h"
#include "OdLyLayerFilter.h"
#include "OdRxSystemServices.h"

#include "TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cmath>

using namespace DrawingTest;

namespace {

// Folder of sample drawings fixed at build time; the tests that read from it skip when the file is
// absent.
const QString kDrawings = QStringLiteral(SKETVON_SAMPLE_DRAWINGS);
constexpr double kPi = 3.14159265358979323846;

// Reads the whole file into a memory stream named by the path, so reader messages can cite it;
// returns a null pointer when the file can't be opened, leaving the caller's null check to fail.
OdDbDatabasePtr readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return OdDbDatabasePtr();
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject(file.readAll(), OdString(path));
    return odDbReadDxf(&services(), stream);
}

// Adds a text style through the table opened for write and returns the id that add gives; shapes
// marks the style as a shape file.
OdDbObjectId addTextStyle(OdDbDatabase* db, const OdString& name, const OdString& file, bool shapes)
{
    OdDbTextStyleTablePtr styles = db->getTextStyleTableId().safeOpenObject(OdDb::kForWrite);
    OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
    style->setName(name);
    style->setFileName(file);
    style->setIsShapeFile(shapes);
    return styles->add(style);
}

// A linetype with a plain dash, a text "GAS" and a shape 132, each after its dash.
OdDbObjectId addComplexLinetype(OdDbDatabase* db)
{
    // The text dash uses the drawing's Standard style and the shape dash a new shape-file style,
    // so both kinds of 340 reference reach the file.
    const OdDbObjectId standard = db->getTextStyleStandardId();
    const OdDbObjectId shapes = addTextStyle(db, OD_T("ltypeshp"), OD_T("ltypeshp.shx"), true);
    OdDbLinetypeTablePtr linetypes = db->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
    OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
    linetype->setName(OD_T("GAS_LINE"));
    linetype->setComments(OD_T("Gas line\nsecond line"));
    linetype->setNumDashes(4);
    // The pattern length is the sum of the absolute dash lengths: 0.5 + 0.2 + 0.5 + 0.4 = 1.6.
    linetype->setPatternLength(1.6);
    const double lengths[] = {0.5, -0.2, -0.5, -0.4};
    for (int i = 0; i < 4; ++i)
        linetype->setDashLengthAt(i, lengths[i]);
    // Dash 1 (-0.2) carries the text and dash 2 (-0.5) the shape; dashes 0 and 3 stay plain, which
    // fixes the tag positions checked in tableRecordFieldsWritten.
    linetype->setTextAt(1, OD_T("GAS"));
    linetype->setShapeStyleAt(1, standard);
    linetype->setShapeScaleAt(1, 0.1);
    linetype->setShapeOffsetAt(1, OdGeVector2d(-0.1, -0.05));
    linetype->setShapeNumberAt(2, 132);
    linetype->setShapeStyleAt(2, shapes);
    linetype->setShapeScaleAt(2, 0.2);
    // Set in radians: the DXF pattern read by ezdxf gives pi/2 back, while the compiled .lin in
    // linetypeFile is compared in degrees, 90.
    linetype->setShapeRotationAt(2, kPi / 2.0);
    linetype->setShapeOffsetAt(2, OdGeVector2d(0.25, 0.0));
    return linetypes->add(linetype);
}

} // namespace

class TstDrawingTables : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tableRecordFieldsWritten();
    void layerPlotStyle();
    void nameIndex();
    void blockExtents();
    void layoutViewports();
    void linetypeFile_data();
    void linetypeFile();
    void layerFilters();
    void layerFiltersNoneStored();

private:
    OdStaticRxObject<OdPlainSystemServices> m_system;
    // Holds every file the tests write; QTemporaryDir removes it when the test object goes.
    QTemporaryDir m_dir;
};

void TstDrawingTables::initTestCase()
{
    odInitialize(&m_system);
    // Every later test writes into this directory, so an invalid one stops the run here.
    QVERIFY(m_dir.isValid());
}

// The fields of layers, linetypes, dimension styles and layouts that the copies
// carry reach the file: ezdxf reads them, and so does our reader.
void TstDrawingTables::tableRecordFieldsWritten()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId linetype = addComplexLinetype(db);
    const OdDbObjectId layerId = addLayer(db, OD_T("Walls"), 3);
    {
        OdDbLayerTableRecordPtr layer = layerId.safeOpenObject(OdDb::kForWrite);
        // Checked below as bit 2 of the layer's flags in the file.
        layer->setVPDFLT(true);
        OdCmColor color;
        color.setRGB(10, 20, 30);
        layer->setColor(color);
        // Alpha 127 of 255; ezdxf reports transparency as 1 - 127/255, about 0.502, compared
        // within 1e-9.
        layer->setTransparency(OdCmTransparency(OdUInt8(127)));
        // The global material is expected in the file by its name, "Global".
        layer->setMaterialId(db->getMaterialGlobalId());
        layer->setDescription(OD_T("outer walls"));
        layer->setLinetypeObjectId(linetype);
    }
    {
        OdDbDimStyleTablePtr styles = db->getDimStyleTableId().safeOpenObject(OdDb::kForWrite);
        OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::createObject();
        style->setName(OD_T("Fixed"));
        style->setDimfxlon(true);
        style->setDimfxl(2.5);
        style->setDimarcsym(1);
        // Set as pi/6 radians; ezdxf reads it back as 30 degrees.
        style->setDimjogang(kPi / 6.0);
        style->setDimltype(linetype);
        // Continuous must come out by its own name while the other two name GAS_LINE, so each
        // linetype reference is resolved on its own.
        style->setDimltex1(db->getLinetypeContinuousId());
        style->setDimltex2(linetype);
        styles->add(style);
    }
    OdDbObjectId sheet = db->createLayout(OD_T("Sheet"));
    {
        OdDbLayoutPtr layout = sheet.safeOpenObject(OdDb::kForWrite);
        // Together these two settings must give the layout flags value 2 checked below.
        layout->setPSLTSCALE(false);
        layout->setLIMCHECK(true);
    }
    const QString written = m_dir.filePath(QStringLiteral("tables.dxf"));
    odDbWriteDxf(db, OdString(written));
    const QJsonObject tables = ezdxfCheck({QStringLiteral("tables"), written});
    const QJsonObject walls = tables.value("layers").toObject().value("Walls").toObject();
    QCOMPARE(walls.value("flags").toInt() & 2, 2);
    // True color packs red, green and blue as 0xRRGGBB: 10·65536 + 20·256 + 30 = 660510.
    QCOMPARE(walls.value("true_color").toInt(), (10 << 16) | (20 << 8) | 30);
    QVERIFY(std::fabs(walls.value("transparency").toDouble() - (1.0 - 127 / 255.0)) < 1e-9);
    QCOMPARE(walls.value("material").toString(), QStringLiteral("Global"));
    QCOMPARE(walls.value("description").toString(), QStringLiteral("outer walls"));
    QCOMPARE(walls.value("linetype").toString(), QStringLiteral("GAS_LINE"));

    const QJsonArray pattern = tables.value("linetypes").toObject().value("GAS_LINE").toObject().value("pattern").toArray();
    // 72 65, 73 4, 40 1.6 | 49 0.5 74 0 | 49 -0.2 74 2 75 0 340 Standard 46 0.1 50 0 44 -0.1 45 -0.05 9 GAS |
    // 49 -0.5 74 4 75 132 340 ltypeshp 46 0.2 50 pi/2 44 0.25 45 0 | 49 -0.4 74 0
    const auto tag = [&](int index) { return pattern.at(index).toArray(); };
    // 24 tags: three header tags, 2 for dash 0, 9 for the text dash (49, 74, 75, 340, 46, 50, 44,
    // 45, 9), 8 for the shape dash and 2 for dash 3; so tag 6 is the text dash's 74 and tag 15 the
    // shape dash's 74.
    QVERIFY2(pattern.size() == 24, QJsonDocument(pattern).toJson(QJsonDocument::Compact).constData());
    QCOMPARE(tag(2).at(1).toDouble(), 1.6);
    QCOMPARE(tag(6).at(0).toInt(), 74);
    QCOMPARE(tag(6).at(1).toInt(), 2);
    QCOMPARE(tag(8).at(1).toString(), QStringLiteral("Standard"));
    QCOMPARE(tag(9).at(1).toDouble(), 0.1);
    QCOMPARE(tag(12).at(1).toDouble(), -0.05);
    QCOMPARE(tag(13).at(1).toString(), QStringLiteral("GAS"));
    QCOMPARE(tag(15).at(1).toInt(), 4);
    QCOMPARE(tag(16).at(1).toInt(), 132);
    QCOMPARE(tag(17).at(1).toString(), QStringLiteral("ltypeshp"));
    QCOMPARE(tag(19).at(1).toDouble(), kPi / 2.0);
    QCOMPARE(tag(22).at(1).toDouble(), -0.4);

    const QJsonObject fixed = tables.value("dimstyles").toObject().value("Fixed").toObject();
    QCOMPARE(fixed.value("dimfxlon").toInt(), 1);
    QCOMPARE(fixed.value("dimfxl").toDouble(), 2.5);
    QCOMPARE(fixed.value("dimarcsym").toInt(), 1);
    // Compared with a tolerance, since pi/6 turned into degrees need not be exactly 30.
    QVERIFY(std::fabs(fixed.value("dimjogang").toDouble() - 30.0) < 1e-9);
    QCOMPARE(fixed.value("dimltype").toString(), QStringLiteral("GAS_LINE"));
    QCOMPARE(fixed.value("dimltex1").toString(), QStringLiteral("Continuous"));
    QCOMPARE(fixed.value("dimltex2").toString(), QStringLiteral("GAS_LINE"));
    QCOMPARE(tables.value("layouts").toObject().value("Sheet").toObject().value("flags").toInt(), 2);

    // Our reader takes back what our writer wrote.
    OdDbDatabasePtr again = readFile(written);
    QVERIFY(!again.isNull());
    OdDbLayerTablePtr layers = again->getLayerTableId().safeOpenObject();
    // Asked in lower case: the hit shows lookups ignore letter case for records read from a file
    // too.
    OdDbLayerTableRecordPtr layer = layers->getAt(OD_T("walls"), OdDb::kForRead);
    QVERIFY(!layer.isNull());
    QVERIFY(layer->VPDFLT());
    QCOMPARE(int(layer->color().red()), 10);
    // Alpha comes back as the stored 127, not as the 0.502 fraction ezdxf reports.
    QCOMPARE(int(layer->transparency().alpha()), 127);
    QCOMPARE(layer->materialId(), again->getMaterialGlobalId());
    QCOMPARE(layer->description().toQString(), QStringLiteral("outer walls"));
    OdDbLinetypeTablePtr linetypes = again->getLinetypeTableId().safeOpenObject();
    OdDbLinetypeTableRecordPtr gas = linetypes->getAt(OD_T("GAS_LINE"), OdDb::kForRead);
    QCOMPARE(gas->numDashes(), 4);
    QCOMPARE(gas->textAt(1).toQString(), QStringLiteral("GAS"));
    // Style references come back as ids of the reread database, so this compares against that
    // database's Standard style.
    QCOMPARE(gas->shapeStyleAt(1), again->getTextStyleStandardId());
    QCOMPARE(int(gas->shapeNumberAt(2)), 132);
    QCOMPARE(gas->shapeRotationAt(2), kPi / 2.0);
    QCOMPARE(gas->shapeOffsetAt(1).y, -0.05);
    OdDbDimStyleTablePtr dimstyles = again->getDimStyleTableId().safeOpenObject();
    OdDbDimStyleTableRecordPtr style = dimstyles->getAt(OD_T("Fixed"), OdDb::kForRead);
    QVERIFY(style->dimfxlon());
    QCOMPARE(style->dimfxl(), 2.5);
    QCOMPARE(int(style->dimarcsym()), 1);
    QVERIFY(std::fabs(style->dimjogang() - kPi / 6.0) < 1e-12);
    // dimltex2 must point at the very record the reread GAS_LINE lookup returned.
    QCOMPARE(style->dimltex2(), gas->objectId());
    OdDbDictionaryPtr layouts = again->getLayoutDictionaryId().safeOpenObject();
    OdDbLayoutPtr layout = layouts->getAt(OD_T("Sheet"), OdDb::kForRead);
    QVERIFY(!layout->getPSLTSCALE());
    QVERIFY(layout->getLIMCHECK());
}

// A layer's plot style goes by the handle of the drawing's named style entry: read
// into its name, written back as ezdxf finds it.
void TstDrawingTables::layerPlotStyle()
{
    if (!QFileInfo::exists(kDrawings + QStringLiteral("/2000/Leader.dxf")))
        QSKIP("the sample drawings are missing (SKETVON_SAMPLE_DIR)");
    OdDbDatabasePtr db = readFile(kDrawings + QStringLiteral("/2000/Leader.dxf"));
    QVERIFY(!db.isNull());
    const OdDbObjectId zero = db->getLayerZeroId();
    {
        OdDbLayerTableRecordPtr layer = zero.safeOpenObject();
        // The sample's layer 0 already names the Normal entry.
        QCOMPARE(layer->plotStyleName().toQString(), QStringLiteral("Normal"));
    }
    const OdDbObjectId walls = addLayer(db, OD_T("Walls"));
    {
        OdDbLayerTableRecordPtr layer = walls.safeOpenObject(OdDb::kForWrite);
        // Given in lower case: ezdxf and our reader must both report Normal, the entry's own
        // spelling, so the name is resolved to the entry rather than kept as typed.
        layer->setPlotStyleName(OD_T("normal"));
    }
    const QString written = m_dir.filePath(QStringLiteral("plotstyles.dxf"));
    odDbWriteDxf(db, OdString(written));
    const QJsonObject layers = ezdxfCheck({QStringLiteral("tables"), written}).value("layers").toObject();
    QCOMPARE(layers.value("0").toObject().value("plotstyle").toString(), QStringLiteral("Normal"));
    QCOMPARE(layers.value("Walls").toObject().value("plotstyle").toString(), QStringLiteral("Normal"));
    OdDbDatabasePtr again = readFile(written);
    OdDbLayerTablePtr table = again->getLayerTableId().safeOpenObject();
    OdDbLayerTableRecordPtr reread = table->getAt(OD_T("Walls"), OdDb::kForRead);
    QCOMPARE(reread->plotStyleName().toQString(), QStringLiteral("Normal"));
}

// Look-ups by name follow renames, undo and erasing, in any letter case.
void TstDrawingTables::nameIndex()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId first = addLayer(db, OD_T("Doors"));
    OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
    // The lookup ignores letter case.
    QCOMPARE(layers->getAt(OD_T("DOORS")), first);
    // The undo record opens before the rename, so the undo below reverts it.
    db->startUndoRecord();
    {
        OdDbLayerTableRecordPtr layer = first.safeOpenObject(OdDb::kForWrite);
        layer->setName(OD_T("Windows"));
    }
    // After the rename the old name no longer finds the record and the new name does.
    QVERIFY(layers->getAt(OD_T("doors")).isNull());
    QCOMPARE(layers->getAt(OD_T("windows")), first);
    db->undo();
    QCOMPARE(layers->getAt(OD_T("Doors")), first);
    // Undo restores the old name and drops the new one from the index.
    QVERIFY(!layers->has(OD_T("Windows")));
    {
        OdDbLayerTableRecordPtr layer = first.safeOpenObject(OdDb::kForWrite);
        layer->erase();
    }
    // An erased record is hidden from lookups unless the second argument asks for erased ones as
    // well.
    QVERIFY(layers->getAt(OD_T("Doors")).isNull());
    QCOMPARE(layers->getAt(OD_T("Doors"), true), first);
    // The erased record's name is free again, here in another letter case.
    const OdDbObjectId second = addLayer(db, OD_T("DOORS"));
    QCOMPARE(layers->getAt(OD_T("doors")), second);
    try {
        // A name differing only in case from a live layer must throw eDuplicateKey; reaching QFAIL
        // means nothing was thrown.
        addLayer(db, OD_T("Doors"));
        QFAIL("a second layer of one name was added");
    } catch (const OdError& error) {
        QCOMPARE(error.code(), eDuplicateKey);
    }
}

// A block's extents are the box ezdxf gives its entities.
void TstDrawingTables::blockExtents()
{
    OdDbDatabasePtr db = newDatabase();
    addLine(db, OdGePoint3d(-3, 1, 0), OdGePoint3d(4, 2, 0));
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(OdGePoint3d(10, 10, 0));
    circle->setRadius(2.5);
    appendToModelSpace(db, circle);
    OdDbArcPtr arc = OdDbArc::createObject();
    arc->setCenter(OdGePoint3d(0, -5, 0));
    arc->setRadius(3);
    arc->setStartAngle(kPi / 4.0);
    // The arc runs from 45° to 225°, through 90° and 180°: its leftmost point is x = -3 and its
    // lowest its end at y = -5 - 3·sin 45° ≈ -7.121; with the circle's 12.5 the box is (-3,
    // -7.121) to (12.5, 12.5).
    arc->setEndAngle(kPi * 1.25);
    appendToModelSpace(db, arc);
    OdGeExtents3d extents;
    {
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
        QCOMPARE(space->getGeomExtents(extents), eOk);
    }
    const QString written = m_dir.filePath(QStringLiteral("extents.dxf"));
    odDbWriteDxf(db, OdString(written));
    const QJsonObject box = ezdxfCheck({QStringLiteral("bbox"), written, QStringLiteral("*Model_Space")});
    const QJsonArray low = box.value("min").toArray();
    const QJsonArray high = box.value("max").toArray();
    QCOMPARE(low.size(), 3);
    // Only x and y are compared; every entity lies at z = 0.
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(std::fabs(extents.minPoint()[i] - low.at(i).toDouble()) < 1e-9, qPrintable(QString::number(i)));
        QVERIFY2(std::fabs(extents.maxPoint()[i] - high.at(i).toDouble()) < 1e-9, qPrintable(QString::number(i)));
    }
    OdGeExtents3d none;
    OdDbBlockTableRecordPtr paper = db->getPaperSpaceId().safeOpenObject();
    // An empty paper space has no extents and reports eInvalidExtents rather than a default box.
    QCOMPARE(paper->getGeomExtents(none), eInvalidExtents);
}

// A layout's viewports after reading a file, and after one more is appended.
void TstDrawingTables::layoutViewports()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbObjectId blockId;
    // blockId receives the layout's block record, where its viewports are appended.
    const OdDbObjectId layoutId = db->createLayout(OD_T("Plan"), &blockId);
    OdDbObjectIdArray made;
    for (int i = 0; i < 2; ++i) {
        OdDbViewportPtr viewport = OdDbViewport::createObject();
        // Centers (5, 5) and (15, 5), so the second viewport can be told apart after reading.
        viewport->setCenterPoint(OdGePoint3d(5 + 10 * i, 5, 0));
        viewport->setWidth(8);
        viewport->setHeight(8);
        // Opened for write in each pass and closed when the pointer leaves scope at the end of the
        // pass.
        OdDbBlockTableRecordPtr block = blockId.safeOpenObject(OdDb::kForWrite);
        made.append(block->appendOdDbEntity(viewport));
    }
    {
        OdDbLayoutPtr layout = layoutId.safeOpenObject();
        // The layout lists its viewports in append order.
        const OdDbObjectIdArray viewports = layout->getViewportArray();
        QCOMPARE(viewports.size(), 2u);
        QCOMPARE(viewports[0], made[0]);
        QCOMPARE(viewports[1], made[1]);
    }
    const QString written = m_dir.filePath(QStringLiteral("viewports.dxf"));
    odDbWriteDxf(db, OdString(written));
    OdDbDatabasePtr again = readFile(written);
    QVERIFY(!again.isNull());
    OdDbDictionaryPtr layouts = again->getLayoutDictionaryId().safeOpenObject();
    OdDbLayoutPtr plan = layouts->getAt(OD_T("Plan"), OdDb::kForRead);
    QVERIFY(!plan.isNull());
    const OdDbObjectIdArray viewports = plan->getViewportArray();
    QCOMPARE(viewports.size(), 2u);
    OdDbViewportPtr second = viewports[1].safeOpenObject();
    // Order and position survive writing and reading.
    QCOMPARE(second->centerPoint(), OdGePoint3d(15, 5, 0));
    OdDbBlockTableRecordPtr block = plan->getBlockTableRecordId().safeOpenObject(OdDb::kForWrite);
    const OdDbObjectId third = block->appendOdDbEntity(OdDbViewport::createObject());
    // The layout is fetched again after the append so its viewport array is read afresh, now with
    // the third.
    plan = layouts->getAt(OD_T("Plan"), OdDb::kForRead);
    QCOMPARE(plan->getViewportArray().size(), 3u);
    QCOMPARE(plan->getViewportArray()[2], third);
    // Model space is no layout of paper: nothing to add there.
    OdDbBlockTableRecordPtr model = again->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    // The test only needs this append to go through; nothing is checked in model space afterward.
    model->appendOdDbEntity(OdDbViewport::createObject());
}

void TstDrawingTables::linetypeFile_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("patterns");
    // The sample's linetypes (ByBlock, ByLayer, Continuous) have no pattern to write.
    QTest::newRow("TS1.dxf") << QStringLiteral("2000/TS1.dxf") << 0;
    // An empty sample builds the GAS_LINE drawing, whose only linetype with dashes is GAS_LINE.
    QTest::newRow("text and shape") << QString() << 1;
}

// A .lin file of the table, read back by ezdxf's compiler: the same dashes, texts
// and shapes, one line of comment.
void TstDrawingTables::linetypeFile()
{
    QFETCH(QString, sample);
    QFETCH(int, patterns);
    OdDbDatabasePtr db;
    if (sample.isEmpty()) {
        db = newDatabase();
        addComplexLinetype(db);
    } else {
        if (!QFileInfo::exists(kDrawings + QLatin1Char('/') + sample))
            QSKIP("the sample drawings are missing (SKETVON_SAMPLE_DIR)");
        db = readFile(kDrawings + QLatin1Char('/') + sample);
    }
    QVERIFY(!db.isNull());
    // A memory stream collects the .lin text so it can be written to disk for ezdxf.
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject();
    {
        OdDbLinetypeTablePtr table = db->getLinetypeTableId().safeOpenObject();
        odDbSaveLineTypeFile(*table, *stream);
    }
    // The cast holds because the stream was created as an OdMemoryStreamBuf just above.
    const QByteArray text = static_cast<OdMemoryStreamBuf*>(stream.get())->data();
    const QString path = m_dir.filePath(QStringLiteral("table.lin"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // ezdxf compiles the file into a description and pattern tags per linetype name.
    const QJsonObject compiled = ezdxfCheck({QStringLiteral("lin"), path});
    OdDbLinetypeTablePtr table = db->getLinetypeTableId().safeOpenObject();
    int written = 0;
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        OdDbLinetypeTableRecordPtr linetype = it->getRecord();
        const QString name = linetype->getName().toQString();
        // A linetype without dashes must have no entry in the compiled file.
        if (linetype->numDashes() == 0) {
            QVERIFY2(!compiled.contains(name), qPrintable(name));
            continue;
        }
        ++written;
        const QJsonObject entry = compiled.value(name).toObject();
        // A comment of several lines becomes one line with spaces: "Gas line\nsecond line" reads
        // back as "Gas line second line".
        QCOMPARE(entry.value("description").toString(),
                 linetype->comments().toQString().replace(QLatin1Char('\n'), QLatin1Char(' ')));
        const QJsonArray tags = entry.value("pattern").toArray();
        // at walks the compiled tags in step with the dashes: each dash takes one 49, seven more
        // for a text or shape, and one 9 more for a text.
        int at = 0;
        for (int i = 0; i < linetype->numDashes(); ++i) {
            QVERIFY(at < tags.size());
            QCOMPARE(tags.at(at).toArray().at(0).toInt(), 49);
            QCOMPARE(tags.at(at++).toArray().at(1).toDouble(), linetype->dashLengthAt(i));
            const bool text = !linetype->textAt(i).isEmpty();
            const bool shape = linetype->shapeNumberAt(i) != 0;
            if (!text && !shape)
                continue;
            // 74, 75, 340, 46, 50, 44, 45 (and 9 for a text), as ezdxf compiles them.
            QCOMPARE(tags.at(at).toArray().at(1).toInt(), text ? 2 : 4);
            QCOMPARE(tags.at(at + 1).toArray().at(1).toInt(), text ? 0 : int(linetype->shapeNumberAt(i)));
            QCOMPARE(tags.at(at + 3).toArray().at(1).toDouble(), linetype->shapeScaleAt(i));
            // The compiled rotation is in degrees: pi/2 gives 90.
            QVERIFY(std::fabs(tags.at(at + 4).toArray().at(1).toDouble() - linetype->shapeRotationAt(i) * 180.0 / kPi) < 1e-9);
            QCOMPARE(tags.at(at + 5).toArray().at(1).toDouble(), linetype->shapeOffsetAt(i).x);
            QCOMPARE(tags.at(at + 6).toArray().at(1).toDouble(), linetype->shapeOffsetAt(i).y);
            at += 7;
            if (text) {
                QCOMPARE(tags.at(at).toArray().at(1).toString(), linetype->textAt(i).toQString());
                ++at;
            }
        }
        // No tags may be left over after the last dash.
        QCOMPARE(at, tags.size());
    }
    QCOMPARE(written, patterns);
    // The compiled file holds exactly the linetypes that have dashes.
    QCOMPARE(compiled.size(), patterns);
    // Lines of the written file end with a bare newline.
    QVERIFY(!text.contains('\r'));
}

namespace {

// Filled by collectTrace while it is the installed trace function; cleared before each use.
QStringList traces;
void collectTrace(const OdChar* line)
{
    traces << QString::fromWCharArray(line);
}

// Names of the layers a filter accepts.
QStringList accepted(OdDbDatabase* db, OdLyLayerFilter* filter)
{
    // Names come in table iteration order, so callers compare against an ordered list.
    QStringList names;
    OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step()) {
        OdDbLayerTableRecordPtr layer = it->getRecord();
        if (filter->filter(layer.get()))
            names << layer->getName().toQString();
    }
    return names;
}

} // namespace

// A stored filter of two layers: the root "All" accepts every layer, the stored
// one only its two; removing it, storing and undoing work inside undo records;
// what the file cannot give is left out and traced.
void TstDrawingTables::layerFilters()
{
    OdDbDatabasePtr db = newDatabase();
    addLayer(db, OD_T("A"));
    addLayer(db, OD_T("B"));
    addLayer(db, OD_T("C"));
    OdLyLayerFilterManagerPtr manager = odlyGetLayerFilterManager(db);
    {
        OdLyLayerFilterPtr root, current;
        // A fresh drawing still gives back a root filter to nest under.
        QCOMPARE(manager->getFilters(root, current), eOk);
        OdLyLayerGroupPtr group = OdLyLayerGroup::createObject();
        group->setName(OD_T("Pair"));
        OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
        group->addLayerId(layers->getAt(OD_T("A")));
        group->addLayerId(layers->getAt(OD_T("C")));
        root->addNested(group);
        // Stored with root as both the tree and the current filter.
        QCOMPARE(manager->setFilters(root, root), eOk);
    }
    // Through a file, with a stored record that is no filter and a name of no layer.
    {
        OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
        // Stored filters live under ACAD_LAYERFILTERS in the layer table's extension dictionary;
        // the name Gone and the Xrecord Odd give the reader one unknown layer and one record that
        // is no filter.
        OdDbDictionaryPtr extension = layers->extensionDictionary().safeOpenObject();
        OdDbDictionaryPtr stored = extension->getAt(OD_T("ACAD_LAYERFILTERS"), OdDb::kForWrite);
        OdDbLayerFilterPtr pair = stored->getAt(OD_T("Pair"), OdDb::kForWrite);
        pair->add(OD_T("Gone"));
        stored->setAt(OD_T("Odd"), OdDbXrecord::createObject());
    }
    const QString written = m_dir.filePath(QStringLiteral("filters.dxf"));
    odDbWriteDxf(db, OdString(written));
    OdDbDatabasePtr again = readFile(written);
    QVERIFY(!again.isNull());
    manager = odlyGetLayerFilterManager(again);
    traces.clear();
    // The trace function is swapped only around getFilters and the previous one restored, so the
    // collected traces come from reading the filters alone.
    const OdTraceFunc previous = odSetTraceFunc(&collectTrace);
    OdLyLayerFilterPtr root, current;
    QCOMPARE(manager->getFilters(root, current), eOk);
    odSetTraceFunc(previous);
    // One trace for the record Odd and one for the layer name Gone.
    QCOMPARE(traces.size(), 2);
    QVERIFY(traces.join(' ').contains(QLatin1String("Odd")));
    QVERIFY(traces.join(' ').contains(QLatin1String("Gone")));
    QCOMPARE(root->name().toQString(), QStringLiteral("All"));
    QVERIFY(root->dynamicallyGenerated());
    QVERIFY(!root->isIdFilter());
    QCOMPARE(current.get(), root.get());
    // The root accepts every layer, layer 0 included.
    QCOMPARE(accepted(again, root), QStringList({"0", "A", "B", "C"}));
    QCOMPARE(root->getNestedFilters().size(), 1u);
    OdLyLayerFilterPtr pair = root->getNestedFilters()[0];
    QCOMPARE(pair->name().toQString(), QStringLiteral("Pair"));
    QVERIFY(pair->isIdFilter());
    QVERIFY(!pair->dynamicallyGenerated());
    QCOMPARE(pair->parent(), root.get());
    QCOMPARE(pair->showEditor(), eNotApplicable);
    // Gone names no layer and is left out, so Pair still accepts only A and C.
    QCOMPARE(accepted(again, pair), QStringList({"A", "C"}));

    // Removed and stored inside an undo record; undo brings it back.
    again->startUndoRecord();
    QCOMPARE(root->removeNested(pair), eOk);
    // Removing the same filter twice reports eKeyNotFound the second time.
    QCOMPARE(root->removeNested(pair), eKeyNotFound);
    QCOMPARE(manager->setFilters(root, root), eOk);
    OdLyLayerFilterPtr afterRemove, unused;
    // A fresh read shows the removal reached the drawing.
    QCOMPARE(manager->getFilters(afterRemove, unused), eOk);
    QCOMPARE(afterRemove->getNestedFilters().size(), 0u);
    // Undo reverts the stored removal, so the next read finds Pair again with its two layers.
    again->undo();
    OdLyLayerFilterPtr afterUndo;
    QCOMPARE(manager->getFilters(afterUndo, unused), eOk);
    QCOMPARE(afterUndo->getNestedFilters().size(), 1u);
    QCOMPARE(accepted(again, afterUndo->getNestedFilters()[0]), QStringList({"A", "C"}));
}

// A drawing without stored filters has the root alone.
void TstDrawingTables::layerFiltersNoneStored()
{
    OdDbDatabasePtr db = newDatabase();
    OdLyLayerFilterPtr root, current;
    QCOMPARE(odlyGetLayerFilterManager(db)->getFilters(root, current), eOk);
    QCOMPARE(root->name().toQString(), QStringLiteral("All"));
    QCOMPARE(root->getNestedFilters().size(), 0u);
    // Without a database there is no manager: a null pointer comes back.
    QVERIFY(odlyGetLayerFilterManager(nullptr).isNull());
    // Storing a tree without id filters leaves the drawing as it was.
    QCOMPARE(odlyGetLayerFilterManager(db)->setFilters(root, root), eOk);
    OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
    // No extension dictionary exists afterward, so storing a bare root creates none.
    QVERIFY(layers->extensionDictionary().isNull());
}

TRV_TEST_MAIN(TstDrawingTables)
#include "tst_drawingtables.moc"
