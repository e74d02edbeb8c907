// The document's drawing commands that need no view: the section lines drawn over the
// stretches and where two segments' lines meet, and the spreadsheet export's output
// path, folders and world-to-UCS matrix.

#include "CompareEngine.h"
#include "DrawingFixture.h"
#include "ExDbSection.h"
#include "ExDbSectionCalLine.h"
#include "ExDbStretch.h"
#include "ExGlobal.h"
#include "OdDbBlockTable.h"
#include "OdDbDictionary.h"
#include "OdDbLayerTable.h"
#include "OdDbLayout.h"
#include "OdDbLine.h"
#include "OdDbObjectIterator.h"
#include "OdDbPoint.h"
#include "OdDbTables.h"
#include "SectionLines.h"
#include "SpreadsheetExport.h"
#include "TestMain.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <unistd.h>

using namespace DrawingTest;

// Lets OdGePoint3d serve as a QTest data column type.
Q_DECLARE_METATYPE(OdGePoint3d)

namespace {

// Shorthand for a point, z defaulting to 0.
OdGePoint3d P(double x, double y, double z = 0.0)
{
    return OdGePoint3d(x, y, z);
}

// A section whose one calculation edge is a segment of length 10 centred `offset` to
// the side of the base point: placed on a stretch, its segment runs along the stretch
// that far to the side.
OdDbObjectId addSection(OdDbDatabase* db, const OdString& key, double offset)
{
    // The base point sits at the origin, so the edge's x range is measured from it: offset 10
    // gives a polyline from 5 to 15.
    OdDbPointPtr base = OdDbPoint::createObject();
    base->setPosition(P(0, 0));
    const OdDbObjectId baseId = appendToModelSpace(db, base);
    OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
    for (double x : {offset - 5.0, offset + 5.0}) {
        OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
        vertex->setPosition(P(x, 0));
        polyline->appendVertex(vertex);
    }
    const OdDbObjectId polylineId = appendToModelSpace(db, polyline);
    ExDbSectionCalLinePtr edge = ExDbSectionCalLine::createObject();
    edge->set(polylineId);
    const OdDbObjectId edgeId = appendToModelSpace(db, edge);
    ExDbSectionPtr section = ExDbSection::createObject();
    section->SetBase(baseId);
    section->getCalEdge() = {edgeId};
    OdDbDictionaryPtr named = db->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
    // The section is kept in the named objects dictionary under key, not in model space; the id
    // setAt returns is what stretches link to.
    return named->setAt(key, section);
}

// Up is world z: a stretch along x puts the profile's x on world y, one along y on
// world -x.
OdDbObjectId addStretch(OdDbDatabase* db, const OdGePoint3d& start, const OdGePoint3d& end,
                        const OdDbObjectId& sectionId, bool linked = true)
{
    ExDbStretchPtr stretch = ExDbStretch::createObject();
    stretch->setStart(start);
    stretch->setEnd(end);
    stretch->setYAxis(OdGeVector3d(0, 0, 1));
    // With linked false the section id stays unset; a linked id need not be a section, as
    // stretchWithoutSection shows.
    if (linked)
        stretch->setSectionId(sectionId);
    return appendToModelSpace(db, stretch);
}

struct DrawnLine {
    OdGePoint3d start;
    OdGePoint3d end;
    QString layer;
};

// All lines in model space in the iterator's order; tests index into the result and rely on that
// order, the fixture's own line coming before any section line.
std::vector<DrawnLine> lines(OdDbDatabase* db)
{
    std::vector<DrawnLine> result;
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
        OdDbLinePtr line = OdDbLine::cast(it->entity().get());
        if (!line.isNull())
            result.push_back({line->startPoint(), line->endPoint(), line->layer().toQString()});
    }
    return result;
}

// Points closer than 1e-6 count as equal.
bool near(const OdGePoint3d& a, const OdGePoint3d& b)
{
    return a.distanceTo(b) < 1e-6;
}

QString text(const OdGePoint3d& p)
{
    return QStringLiteral("(%1, %2, %3)").arg(p.x).arg(p.y).arg(p.z);
}

// Writes no file; keeps the call count and the last call's arguments so exportRun can check what
// the export passes on.
class RecordingWriter : public SpreadsheetExport::Writer
{
public:
    void write(QWidget*, OdDbSelectionSet* selection, const QString& path, const OdGeMatrix3d& worldToUcs) override
    {
        ++calls;
        // Only the number of selected entities is kept, not the set itself.
        members = selection->numEntities();
        this->path = path;
        matrix = worldToUcs;
    }
    int calls = 0;
    OdUInt32 members = 0;
    QString path;
    OdGeMatrix3d matrix;
};

} // namespace

class TestViewerSections : public QObject
{
    Q_OBJECT

private slots:
    // Brings the drawing library's runtime up for all tests and takes it down after them.
    void initTestCase() { ExGlobal::RxInit(true); }
    void cleanupTestCase() { ExGlobal::RxInit(false); }

    // Class codes as the rows expect them: 0 past an end of the segment, 1 at its first end, 2 at
    // its second, 3 between; -1 for both when the segments stay farther apart than the tolerance
    // of 5, and then the point is left untouched.
    void closestApproach_data()
    {
        QTest::addColumn<OdGePoint3d>("a0");
        QTest::addColumn<OdGePoint3d>("a1");
        QTest::addColumn<OdGePoint3d>("b0");
        QTest::addColumn<OdGePoint3d>("b1");
        QTest::addColumn<int>("classA");
        QTest::addColumn<int>("classB");
        QTest::addColumn<OdGePoint3d>("closest");

        QTest::newRow("at A0") << P(0, 0) << P(100, 0) << P(0, -50) << P(0, 50) << 1 << 3 << P(0, 0);
        QTest::newRow("at A1") << P(0, 0) << P(100, 0) << P(100, -50) << P(100, 50) << 2 << 3 << P(100, 0);
        QTest::newRow("between") << P(0, 0) << P(100, 0) << P(50, -50) << P(50, 50) << 3 << 3 << P(50, 0);
        QTest::newRow("outside A, at B0") << P(0, 0) << P(100, 0) << P(500, 0) << P(500, 50) << 0 << 1
                                          << P(500, 0);
        QTest::newRow("outside B") << P(-100, 0) << P(100, 0) << P(0, 200) << P(0, 300) << 3 << 0 << P(0, 0);
        // Ten above A, beyond the tolerance, so point must come back as its starting (7, 7, 7).
        QTest::newRow("too far") << P(0, 0) << P(100, 0) << P(50, -50, 10) << P(50, 50, 10) << -1 << -1
                                 << P(7, 7, 7);
        // Five above A, equal to the tolerance, still counts as meeting.
        QTest::newRow("within the tolerance") << P(0, 0) << P(100, 0) << P(50, -50, 5) << P(50, 50, 5) << 3 << 3
                                              << P(50, 0);
        // A ends at (100, 0) and B starts at (100, 3): the gap of 3 is within the tolerance and
        // the point is taken on A.
        QTest::newRow("parallel 3 apart") << P(0, 0) << P(100, 0) << P(100, 3) << P(200, 3) << 2 << 1
                                          << P(100, 0);
        // Zero-length segments must not give NaN; such a segment reports class 1 and its single
        // point.
        QTest::newRow("zero-length A") << P(3, 0) << P(3, 0) << P(0, -50) << P(0, 50) << 1 << 3 << P(3, 0);
        QTest::newRow("both zero-length") << P(3, 0) << P(3, 0) << P(0, 0) << P(0, 0) << 1 << 1 << P(3, 0);
        QTest::newRow("both zero-length, far") << P(30, 0) << P(30, 0) << P(0, 0) << P(0, 0) << -1 << -1
                                               << P(7, 7, 7);
    }

    void closestApproach()
    {
        QFETCH(OdGePoint3d, a0);
        QFETCH(OdGePoint3d, a1);
        QFETCH(OdGePoint3d, b0);
        QFETCH(OdGePoint3d, b1);
        QFETCH(int, classA);
        QFETCH(int, classB);
        QFETCH(OdGePoint3d, closest);
        // Start values no valid result uses, so an output left unset shows: 9 is no class code,
        // and (7, 7, 7) is what the far rows expect back.
        OdGePoint3d point(7, 7, 7);
        int gotA = 9;
        int gotB = 9;
        SectionLines::ClosestApproach(a0, a1, b0, b1, 5.0, point, gotA, gotB);
        // Checked first so a NaN shows as its value in the failure message.
        QVERIFY2(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z), qPrintable(text(point)));
        QCOMPARE(gotA, classA);
        QCOMPARE(gotB, classB);
        QVERIFY2(near(point, closest), qPrintable(text(point)));
    }

    // Two stretches meeting at a corner: their lines meet where they cross, 1000 above,
    // on their own layer; the layers are made as the command needs them.
    void crossingLinesMeet()
    {
        // Offset 10: the first stretch runs along x, so its line lies at y = 10; the second runs
        // along y, where profile x is world -x, so its line lies at x = 100 - 10 = 90. They cross
        // at (90, 10), which becomes the first line's end and the second's start.
        OdDbDatabasePtr db = newDatabase();
        const OdDbObjectId section = addSection(db, OD_T("S1"), 10.0);
        addStretch(db, P(0, 0), P(100, 0), section);
        addStretch(db, P(100, 0), P(100, 100), section);
        SectionLines::run(db);

        const std::vector<DrawnLine> drawn = lines(db);
        QCOMPARE(int(drawn.size()), 2);
        QVERIFY2(near(drawn[0].start, P(0, 10, 1000)) && near(drawn[0].end, P(90, 10, 1000)),
                 qPrintable(text(drawn[0].start) + text(drawn[0].end)));
        QVERIFY2(near(drawn[1].start, P(90, 10, 1000)) && near(drawn[1].end, P(90, 100, 1000)),
                 qPrintable(text(drawn[1].start) + text(drawn[1].end)));
        for (const DrawnLine& line : drawn)
            QCOMPARE(line.layer, QStringLiteral("section-other"));

        // The command leaves section-other as the current layer.
        OdDbLayerTableRecordPtr current = db->getCLAYER().safeOpenObject();
        QCOMPARE(current->getName().toQString(), QStringLiteral("section-other"));
        // Both layers must exist with these colour indices and the continuous linetype, its name
        // compared without case.
        const struct {
            const char* name;
            int color;
        } expected[] = {{"section-properties-line", 3}, {"section-other", 5}};
        OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
        for (const auto& layer : expected) {
            const OdDbObjectId id = layers->getAt(OdString(QString::fromLatin1(layer.name)));
            QVERIFY2(!id.isNull(), layer.name);
            OdDbLayerTableRecordPtr record = id.safeOpenObject();
            QCOMPARE(int(record->colorIndex()), layer.color);
            OdDbLinetypeTableRecordPtr linetype = record->linetypeObjectId().safeOpenObject();
            QCOMPARE(linetype->getName().toQString().toUpper(), QStringLiteral("CONTINUOUS"));
        }
    }

    // An end 6 from the next start makes a junction of its own: nothing moves.
    void endsSixApartKeepLength()
    {
        OdDbDatabasePtr db = newDatabase();
        const OdDbObjectId section = addSection(db, OD_T("S1"), 10.0);
        addStretch(db, P(0, 0), P(100, 0), section);
        // The second line lies at x = 106 - 10 = 96 and crosses the first at (96, 10), yet both
        // keep their full length.
        addStretch(db, P(106, 0), P(106, 100), section);
        SectionLines::run(db);
        const std::vector<DrawnLine> drawn = lines(db);
        QCOMPARE(int(drawn.size()), 2);
        QVERIFY(near(drawn[0].start, P(0, 10, 1000)) && near(drawn[0].end, P(100, 10, 1000)));
        QVERIFY(near(drawn[1].start, P(96, 0, 1000)) && near(drawn[1].end, P(96, 100, 1000)));
    }

    // Matching lines 3 apart in a straight run count as meeting: the first line's end
    // is taken on it, where the next line starts.
    void parallelLinesMeet()
    {
        OdDbDatabasePtr db = newDatabase();
        // Lines at y = 10 and y = 13, 3 apart; the first ends at (100, 10), across from the next
        // line's start at (100, 13). Only the first line is checked.
        addStretch(db, P(0, 0), P(100, 0), addSection(db, OD_T("S1"), 10.0));
        addStretch(db, P(100, 0), P(200, 0), addSection(db, OD_T("S2"), 13.0));
        SectionLines::run(db);
        const std::vector<DrawnLine> drawn = lines(db);
        QCOMPARE(int(drawn.size()), 2);
        QVERIFY2(near(drawn[0].start, P(0, 10, 1000)) && near(drawn[0].end, P(100, 10, 1000)),
                 qPrintable(text(drawn[0].start) + text(drawn[0].end)));
    }

    // Without a section that opens, a stretch draws nothing and moves no neighbour.
    void stretchWithoutSection()
    {
        OdDbDatabasePtr db = newDatabase();
        // Three stretches follow: one linked to the section, one with no section id and one linked
        // to a plain line.
        const OdDbObjectId section = addSection(db, OD_T("S1"), 10.0);
        const OdDbObjectId lineId = addLine(db, P(500, 500), P(600, 600));
        addStretch(db, P(0, 0), P(100, 0), section);
        addStretch(db, P(100, 0), P(100, 100), OdDbObjectId(), false);
        addStretch(db, P(100, 100), P(0, 100), lineId);
        SectionLines::run(db);
        std::vector<DrawnLine> drawn = lines(db);
        QCOMPARE(int(drawn.size()), 2); // the fixture's own line and one section line
        // The first stretch's line keeps its whole 0 to 100 run; its unlinked neighbour does not
        // trim it.
        QVERIFY(near(drawn[1].start, P(0, 10, 1000)) && near(drawn[1].end, P(100, 10, 1000)));
    }

    // No segment to draw: neither layer is made and the current layer stays.
    void nothingDrawnKeepsLayers_data()
    {
        QTest::addColumn<QString>("drawing");
        QTest::newRow("no stretch") << "none";
        QTest::newRow("stretch without section") << "unlinked";
    }

    void nothingDrawnKeepsLayers()
    {
        QFETCH(QString, drawing);
        OdDbDatabasePtr db = newDatabase();
        addLine(db, P(500, 500), P(600, 600));
        if (drawing == QLatin1String("unlinked"))
            addStretch(db, P(0, 0), P(100, 0), OdDbObjectId(), false);
        // Remembered to show that the command leaves the current layer as it was.
        const OdDbObjectId current = db->getCLAYER();
        SectionLines::run(db);
        // Only the fixture's own line is left.
        QCOMPARE(int(lines(db).size()), 1);
        QVERIFY(db->getCLAYER() == current);
        OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
        for (const char* name : {"section-properties-line", "section-other"})
            QVERIFY2(layers->getAt(OdString(QString::fromLatin1(name))).isNull(), name);
    }

    void outputPath_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("path");
        // An empty box keeps the document's folder; only the text after the last dot becomes xls,
        // and a trailing slash in the box is not doubled.
        QTest::newRow("empty box") << "/w/Plan.dwg" << "" << "/w/Plan.xls";
        QTest::newRow("folder") << "/w/Plan.dwg" << "/out/2024" << "/out/2024/Plan.xls";
        QTest::newRow("trailing slash") << "/w/Plan.dwg" << "/out/" << "/out/Plan.xls";
        QTest::newRow("dots in the name") << "/w/Plan.v2.DXF" << "" << "/w/Plan.v2.xls";
    }

    void outputPath()
    {
        QFETCH(QString, document);
        QFETCH(QString, box);
        QFETCH(QString, path);
        QCOMPARE(SpreadsheetExport::outputPath(document, box), path);
    }

    void createFolderPath()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString nested = dir.filePath(QStringLiteral("Out/2024/a"));
        QVERIFY(SpreadsheetExport::CreateFolderPath(nested));
        QVERIFY(SpreadsheetExport::IsFolder(nested));
        // Calling again on an existing folder, with or without a trailing slash, still succeeds.
        QVERIFY(SpreadsheetExport::CreateFolderPath(nested + QLatin1Char('/')));
        QVERIFY(SpreadsheetExport::CreateFolderPath(dir.filePath(QStringLiteral("Trail")) + QLatin1Char('/')));
        QVERIFY(SpreadsheetExport::IsFolder(dir.filePath(QStringLiteral("Trail"))));
        // The root folder counts as made; an empty or relative path is refused.
        QVERIFY(SpreadsheetExport::CreateFolderPath(QStringLiteral("/")));
        QVERIFY(!SpreadsheetExport::CreateFolderPath(QString()));
        QVERIFY(!SpreadsheetExport::CreateFolderPath(QStringLiteral("relative/name")));

        // A file in the way is no folder, and nothing is made below it.
        QFile file(dir.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!SpreadsheetExport::IsFolder(file.fileName()));
        QVERIFY(!SpreadsheetExport::CreateFolderPath(file.fileName() + QStringLiteral("/below")));

        // Placed after the other checks so they still run as root, which ignores the folder's
        // permissions.
        if (::geteuid() == 0)
            QSKIP("root writes into any folder");
        const QString locked = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(locked));
        // The owner may read and enter but not write, so x cannot be made inside and nothing
        // partial is left.
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(!SpreadsheetExport::CreateFolderPath(locked + QStringLiteral("/x/y")));
        QVERIFY(!QFileInfo::exists(locked + QStringLiteral("/x")));
        // Write permission is given back so the temporary folder can be removed.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Nothing is made or written without a selection or without the box; with both the
    // folder is made and the writer gets the path.
    void exportRun()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        OdDbDatabasePtr db = newDatabase();
        const OdDbObjectId line = addLine(db, P(0, 0), P(1, 0));
        OdDbSelectionSetPtr selection = OdDbSelectionSet::createObject(db);
        QLineEdit box;
        const QString folder = dir.filePath(QStringLiteral("Out/2024"));
        box.setText(folder);

        RecordingWriter writer;
        // An empty selection returns false, calls no writer and makes no folder.
        QVERIFY(!SpreadsheetExport::run(nullptr, db, QStringLiteral("/w/Plan.dwg"), &box, selection, writer));
        QCOMPARE(writer.calls, 0);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Out"))));

        selection->append(line);
        // Without the box it returns false even with a line selected.
        QVERIFY(!SpreadsheetExport::run(nullptr, db, QStringLiteral("/w/Plan.dwg"), nullptr, selection, writer));
        QCOMPARE(writer.calls, 0);

        QVERIFY(SpreadsheetExport::run(nullptr, db, QStringLiteral("/w/Plan.dwg"), &box, selection, writer));
        QCOMPARE(writer.calls, 1);
        QCOMPARE(writer.members, OdUInt32(1));
        QCOMPARE(writer.path, folder + QStringLiteral("/Plan.xls"));
        QVERIFY(SpreadsheetExport::IsFolder(folder));
        // A fresh drawing's UCS is the world, so the matrix is the identity.
        QVERIFY(writer.matrix == OdGeMatrix3d());
        // The folder stays empty: the file is left to the writer, which here only records.
        QVERIFY(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    // A UCS turned 90 degrees about z: world x is the UCS's -y.
    void worldToUcsTurned()
    {
        OdDbDatabasePtr db = newDatabase();
        OdDbLayoutPtr layout = db->currentLayoutId().safeOpenObject(OdDb::kForWrite);
        // A new drawing's layout may have no active viewport; the first viewport table record is
        // then taken and made active.
        OdDbObjectId viewportId = layout->activeViewportId();
        OdDbSymbolTablePtr table = db->getViewportTableId().safeOpenObject(OdDb::kForWrite);
        if (viewportId.isNull()) {
            OdDbSymbolTableIteratorPtr it = table->newIterator();
            QVERIFY(!it->done());
            viewportId = it->getRecordId();
            layout->setActiveViewportId(viewportId);
        }
        OdDbViewportTableRecordPtr record = viewportId.safeOpenObject(OdDb::kForWrite);
        // UCS origin (5, 0, 0), x axis along world y, y axis along world -x. World x has dot
        // product 0 with the UCS x axis and -1 with its y axis, so it maps to (0, -1, 0); the
        // origin maps to (0, 0, 0).
        record->setUcs(P(5, 0, 0), OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0));
        // Releasing the pointers closes the records opened for write before worldToUcs opens them.
        record = OdDbViewportTableRecordPtr();
        table = OdDbSymbolTablePtr();
        layout = OdDbLayoutPtr();

        const OdGeMatrix3d matrix = SpreadsheetExport::worldToUcs(db);
        const OdGeVector3d x = OdGeVector3d(1, 0, 0).transformBy(matrix);
        QVERIFY2(x.isEqualTo(OdGeVector3d(0, -1, 0)), qPrintable(text(OdGePoint3d(x.x, x.y, x.z))));
        const OdGePoint3d origin = P(5, 0, 0).transformBy(matrix);
        QVERIFY2(near(origin, P(0, 0, 0)), qPrintable(text(origin)));
    }
};

TRV_TEST_MAIN(TestViewerSections)
#include "tst_viewersections.moc"
