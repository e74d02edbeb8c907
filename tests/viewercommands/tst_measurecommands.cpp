// InsertPoint, MeasurePP and MoveStretch in the viewer's own document and view:
// answered at the view's prompt as a user would, or by a scripted stream over the
// same document where a case needs a fault or typed points. What MeasurePP made is
// also read by ezdxf from the drawing our writer saved.

#include "Editor/ExEditorObject.h"
#include "ExDbCommandContext.h"
#include "OdDbBlockTable.h"
#include "OdDbDimension.h"
#include "OdDbDxfWriter.h"
#include "OdDbEntity.h"
#include "OdDbLayerTable.h"
#include "OdDbLayout.h"
#include "OdDbLine.h"
#include "OdDbObjectIterator.h"
#include "OdDbTables.h"
#include "LineOnScreen.h"
#include "OdDbViewport.h"
#include "OdEdCommandStack.h"
#include "OdGsView.h"
#include "ScriptedIO.h"
#include "SketvonApp.h"
#include "SketvonCommands.h"
#include "SketvonDoc.h"
#include "SketvonView.h"
#include "TrackerPreview.h"
#include "TestMain.h"
#include "ViewScript.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using CommandsTest::Answer;
using CommandsTest::ViewScript;

namespace {

// Shortcut to the running application. main builds the application before the test object, so an
// instance exists whenever a test calls this.
CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

OdGePoint3d P(double x, double y, double z = 0.0)
{
    return OdGePoint3d(x, y, z);
}

// Formats a point as "(x y z)" with fixed decimals, the form every geometry comparison here uses.
// Coordinates within 1e-9 of zero print as 0, so a residue such as -1e-12 gives "0.0000" rather
// than "-0.0000" and still matches text(P(0, 0)).
QString text(const OdGePoint3d& p, int decimals = 4)
{
    QStringList parts;
    for (double c : {p.x, p.y, p.z})
        parts << QString::number(std::fabs(c) < 1e-9 ? 0.0 : c, 'f', decimals);
    return QStringLiteral("(%1)").arg(parts.join(QLatin1Char(' ')));
}

QString lineText(const OdDbObjectId& id)
{
    OdDbLinePtr line = id.safeOpenObject();
    return text(line->startPoint()) + text(line->endPoint());
}

// Uses openObject and a cast rather than safeOpenObject, so an erased id or a non-entity gives
// false instead of throwing; otherwise the entity's highlight flag.
bool lit(const OdDbObjectId& id)
{
    OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForRead).get());
    return !entity.isNull() && entity->isHighlighted();
}

// Writes a minimal DXF holding only an ENTITIES section around the given records. Returns the
// path, or an empty string when the file cannot be opened for writing.
QString writeDxf(const QString& path, const QByteArray& entities)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n");
    return path;
}

// One LINE record on layer "0" in DXF group codes: 10/20/30 for the start and 11/21/31 for the
// end, both at z = 0. QString::arg writes whole numbers without decimals, so dxfLine(0, 20, 10,
// 20) holds "20" and "10".
QByteArray dxfLine(double x0, double y0, double x1, double y1)
{
    return QStringLiteral("0\nLINE\n8\n0\n10\n%1\n20\n%2\n30\n0\n11\n%3\n21\n%4\n31\n0\n")
        .arg(x0)
        .arg(y0)
        .arg(x1)
        .arg(y1)
        .toLatin1();
}

// Runs the ezdxf helper script in its "dimensions" mode on a saved drawing and parses its standard
// output as one JSON object. It waits up to 120 s. On a timeout or a nonzero exit it kills the
// process, logs the error output and returns an empty object, so later lookups yield empty arrays
// and the comparisons fail instead of hanging.
QJsonObject ezdxfDimensions(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(EZDXF_COMMANDS), QStringLiteral("dimensions"), path});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        qWarning("ezdxf_commands.py failed: %s", process.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

} // namespace

// Drives the commands through one open document of the real application. Each case reopens a DXF
// written to m_dir, so geometry and handles start fresh. Answers come either from ViewScript
// events on the view or from m_io through runScripted.
class TestMeasureCommands : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // QPointer reads null once the closed document has been deleted; openDocument and
    // cleanupTestCase test it before closing.
    QPointer<CSketvonDoc> m_document;
    // Scripted stream for runScripted. OdStaticRxObject lets it live as a plain member without
    // reference-counted deletion; init resets it before each row.
    OdStaticRxObject<CommandsTest::ScriptedIO> m_io;
    // Ids of L1 and L2, taken by openLines in model-space iteration order.
    OdDbObjectId m_l1;
    OdDbObjectId m_l2;

    CSketvonView* view() const { return m_document->GetView(); }
    OdDbDatabase* db() const { return m_document->database(); }
    OdExEditorObject* editor() const { return m_document->cmdCtx()->editorObject(); }

    // Starts the script first so it is ready when the command prompts, then runs the command
    // through the document. The result is whether the script reports that all its steps were used.
    bool run(ViewScript& script, const QString& command)
    {
        script.start();
        m_document->ExecuteCommand(command, false);
        return script.finished();
    }

    // Runs the command with the scripted stream in place of the view's input, on the
    // document's drawing; the error that left it, if any.
    QString runScripted(const QString& command)
    {
        // A fresh context over the scripted stream and the document's database. It takes the
        // view's editor object, so snap settings made through editor() are the ones the command
        // reads and changes.
        ExDbCommandContextPtr context = ExDbCommandContext::createObject(&m_io, db(), m_document);
        context->setEditorObject(editor());
        // Only OdEdCancel and OdError are turned into text; any other exception leaves the test
        // function.
        try {
            odedRegCmds()->executeCommand(OdString(command), context);
        } catch (const OdEdCancel&) {
            return QStringLiteral("cancel");
        } catch (const OdError& error) {
            return QStringLiteral("error %1").arg(int(error.code()));
        }
        return QString();
    }

    // All entities of one block record whose class is kind or derives from it, in the block's
    // iteration order. Each entity is opened to test its class.
    std::vector<OdDbObjectId> spaceIds(const OdDbObjectId& space, OdRxClass* kind) const
    {
        std::vector<OdDbObjectId> ids;
        OdDbBlockTableRecordPtr block = space.safeOpenObject();
        for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
            if (it->objectId().safeOpenObject()->isKindOf(kind))
                ids.push_back(it->objectId());
        return ids;
    }

    std::vector<OdDbObjectId> modelIds(OdRxClass* kind) const { return spaceIds(db()->getModelSpaceId(), kind); }

    // Null unless model space holds exactly one aligned dimension, so a leftover second dimension
    // fails a test as surely as a missing one.
    OdDbAlignedDimensionPtr onlyDimension() const
    {
        const std::vector<OdDbObjectId> ids = modelIds(OdDbAlignedDimension::desc());
        return ids.size() == 1 ? OdDbAlignedDimensionPtr(ids[0].safeOpenObject()) : OdDbAlignedDimensionPtr();
    }

    // Erases every dimension in model space, aligned ones included, so onlyDimension counts only
    // what the next run makes.
    void eraseDimensions()
    {
        for (const OdDbObjectId& id : modelIds(OdDbDimension::desc()))
            id.safeOpenObject(OdDb::kForWrite)->erase();
    }

    bool hasLayer(const char* name) const
    {
        OdDbLayerTablePtr layers = db()->getLayerTableId().safeOpenObject();
        return !layers->getAt(OdString(name)).isNull();
    }

    // A missing name is ignored.
    void dropLayer(const char* name)
    {
        OdDbLayerTablePtr layers = db()->getLayerTableId().safeOpenObject();
        const OdDbObjectId id = layers->getAt(OdString(name));
        if (!id.isNull())
            id.safeOpenObject(OdDb::kForWrite)->erase();
    }

    // The old document is marked unmodified and closed. Objects it scheduled with deleteLater are
    // then deleted before the new file opens.
    void openDocument(const QByteArray& entities, const char* name)
    {
        if (m_document) {
            m_document->setModified(false);
            m_document->onCloseDocument();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const QString path = writeDxf(m_dir.filePath(QString::fromLatin1(name)), entities);
        m_document = qobject_cast<CSketvonDoc*>(app().openDocumentFile(path));
        QVERIFY(m_document && view());
        QWidget* frame = view()->window();
        // Grows the window by the frame's extra width and height so the view's client area is
        // exactly 1600 x 1000 pixels. The pixel offsets and tolerances in the tests assume that
        // size.
        frame->resize(1600 + frame->width() - view()->width(), 1000 + frame->height() - view()->height());
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QCoreApplication::processEvents();
    }

    // L1 (0,0)-(10,0) and L2 (0,20)-(10,20), shown 100 units wide.
    void openLines()
    {
        // The two lines are read back in file order: the first model-space entity is L1, the next
        // L2.
        openDocument(dxfLine(0, 0, 10, 0) + dxfLine(0, 20, 10, 20), "lines.dxf");
        OdDbBlockTableRecordPtr model = db()->getModelSpaceId().safeOpenObject();
        OdDbObjectIteratorPtr it = model->newIterator();
        m_l1 = it->objectId();
        it->step();
        m_l2 = it->objectId();
        // Looks down the z axis at (5, 10), the middle of both lines. 100 x 62.5 units over 1600 x
        // 1000 pixels gives 16 pixels per unit both ways.
        view()->GetGsView()->setView(P(5, 10) + OdGeVector3d::kZAxis, P(5, 10), OdGeVector3d::kYAxis, 100.0, 62.5);
        view()->Refresh();
        QCoreApplication::processEvents();
    }

    // R: the 10000 x 6000 rectangle at the origin, shown whole with room below.
    void openRectangle()
    {
        openDocument(dxfLine(0, 0, 10000, 0) + dxfLine(10000, 0, 10000, 6000) + dxfLine(10000, 6000, 0, 6000) +
                         dxfLine(0, 6000, 0, 0),
                     "rectangle.dxf");
        // 16000 x 10000 units over 1600 x 1000 pixels is 10 units per pixel. Centring at y = 2500
        // shows y from -2500 to 7500, which leaves room below the rectangle for dimension lines
        // such as y = -1500.
        view()->GetGsView()->setView(P(5000, 2500) + OdGeVector3d::kZAxis, P(5000, 2500), OdGeVector3d::kYAxis,
                                     16000.0, 10000.0);
        view()->Refresh();
        QCoreApplication::processEvents();
    }

    // The line a drawable in the view shows: the line itself, or the line a command's
    // preview draws.
    static const OdDbLine* shownLine(const OdGiDrawable* drawable)
    {
        // A TrackerPreview wraps the entity a command drags, so that entity is tested; other
        // drawables are tested directly. Non-lines give null.
        if (const auto* preview = dynamic_cast<const TrackerPreview*>(drawable))
            return dynamic_cast<const OdDbLine*>(preview->entity());
        return dynamic_cast<const OdDbLine*>(drawable);
    }

    QString savePicture(const char* name)
    {
        // Pictures go to MEASURE_PICTURES_DIR, which is made if missing. A refresh comes first so
        // the grab shows the current state. Returns the saved path, or an empty string when saving
        // fails; callers check that it is not empty.
        const QString folder = QStringLiteral(MEASURE_PICTURES_DIR);
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        view()->Refresh();
        QCoreApplication::processEvents();
        return view()->grab().toImage().save(path) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Qt settings go under m_dir, so the application's configuration is written to the
        // temporary folder instead of the user's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        QVERIFY(app().InitInstance());
        // Every test then finds a document and a view already open.
        openLines();
    }

    // Drops queued answers, prompts and the fault set by the previous row.
    void init() { m_io.reset(); }

    void cleanupTestCase()
    {
        // Marked unmodified before closing, as in openDocument; ExitInstance must then return 0.
        if (m_document) {
            m_document->setModified(false);
            m_document->onCloseDocument();
        }
        QCOMPARE(app().ExitInstance(), 0);
    }

    // --- InsertPoint ------------------------------------------------------------------

    void insertPoint_data()
    {
        QTest::addColumn<QString>("answer"); // "esc", "right", or a typed point
        QTest::addColumn<bool>("layer");
        QTest::addColumn<bool>("paper");
        QTest::newRow("mark") << "100,200" << true << false;
        QTest::newRow("no insertpoint layer") << "100,200" << false << false;
        QTest::newRow("Esc") << "esc" << true << false;
        QTest::newRow("right click") << "right" << true << false;
        // The paper row creates a layout and makes it current, so the marks must go into that
        // layout's block rather than model space.
        QTest::newRow("paper layout") << "100,200" << true << true;
    }

    void insertPoint()
    {
        QFETCH(QString, answer);
        QFETCH(bool, layer);
        QFETCH(bool, paper);
        openLines();
        // The layer is made only when the row asks for it; without it the marks land on layer "0".
        if (layer) {
            OdDbLayerTablePtr layers = db()->getLayerTableId().safeOpenObject(OdDb::kForWrite);
            OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::createObject();
            record->setName(OD_T("insertpoint"));
            layers->add(record);
        }
        if (paper) {
            // A paper layout with its overall viewport, as the layout tab leaves it.
            OdDbObjectId paperBlock;
            const OdDbObjectId sheet = db()->createLayout(OD_T("Sheet"), &paperBlock);
            OdDbViewportPtr viewport = OdDbViewport::createObject();
            viewport->setNumber(1);
            OdDbBlockTableRecordPtr block = paperBlock.safeOpenObject(OdDb::kForWrite);
            const OdDbObjectId overall = block->appendOdDbEntity(viewport);
            OdDbLayoutPtr layout = sheet.safeOpenObject(OdDb::kForWrite);
            layout->addViewport(overall);
            layout->setActiveViewportId(overall);
            db()->setCurrentLayout(sheet);
        }
        // The space the marks are expected in: model space, or the Sheet block in the paper row.
        const OdDbObjectId space = db()->getActiveLayoutBTRId();
        // L1 stands in as an earlier mark. A cancelled command must leave this list as it was; a
        // completed one replaces it.
        const OdDbObjectIdArray kept{m_l1};
        m_document->SetInsertPointIds(kept);
        const std::vector<OdDbObjectId> before = spaceIds(space, OdDbLine::desc());
        ViewScript script(view());
        // One answer per row: Esc, a right click, or the typed point.
        answer == "esc" ? script.escape() : answer == "right" ? script.rightClick() : script.type(answer);
        QVERIFY(run(script, "InsertPoint"));
        std::vector<OdDbObjectId> lines = spaceIds(space, OdDbLine::desc());
        if (answer == "esc" || answer == "right") {
            QCOMPARE(lines, before);
            QCOMPARE(m_document->insertPointIds(), kept);
            return;
        }
        // A mark adds two lines at the end of the space's iteration, and the document's mark list
        // becomes exactly those two.
        QCOMPARE(int(lines.size()), int(before.size()) + 2);
        const OdDbObjectIdArray ids{lines[lines.size() - 2], lines[lines.size() - 1]};
        QCOMPARE(m_document->insertPointIds(), ids);
        // The mark is a cross of two diagonals through the point, each end 10 units from it. 10 /
        // sqrt(2) = 7.0711, so for 100,200 one diagonal runs from (107.0711, 207.0711) to
        // (92.9289, 192.9289).
        QCOMPARE(lineText(ids[0]), text(P(107.0711, 207.0711)) + text(P(92.9289, 192.9289)));
        QCOMPARE(lineText(ids[1]), text(P(107.0711, 192.9289)) + text(P(92.9289, 207.0711)));
        for (const OdDbObjectId& id : ids)
            QCOMPARE(OdDbEntityPtr(id.safeOpenObject())->layer().toQString(),
                     layer ? QStringLiteral("insertpoint") : QStringLiteral("0"));
        if (paper)
            QVERIFY(space != db()->getModelSpaceId());
    }

    // The menu command: the layer is made red, only the latest mark stays.
    void insertPointCommand()
    {
        openLines();
        // Puts the document in compare slot 0 for the menu command; the last line clears the slot
        // again.
        app().SetCompareDoc(0, m_document);
        const std::size_t before = modelIds(OdDbLine::desc()).size();
        // Each mark goes through handleCommand with the id 32794 rather than by command name. The
        // script is started before the call and must be used up after it.
        auto mark = [&](const char* answer) {
            ViewScript script(view());
            QString(answer) == "esc" ? script.escape() : script.type(QString::fromLatin1(answer));
            script.start();
            QVERIFY(m_document->handleCommand(32794));
            QVERIFY(script.finished());
        };
        mark("100,200");
        QVERIFY(hasLayer("insertpoint"));
        OdDbLayerTablePtr layers = db()->getLayerTableId().safeOpenObject();
        // The first mark creates the insertpoint layer with colour index 1.
        QCOMPARE(int(OdDbLayerTableRecordPtr(layers->getAt(OdString(OD_T("insertpoint"))).safeOpenObject())->colorIndex()),
                 1);
        // The second mark erases the first mark's lines. The count therefore stays two above the
        // start, and the old ids no longer open.
        const OdDbObjectIdArray first = m_document->insertPointIds();
        mark("0,0");
        QCOMPARE(modelIds(OdDbLine::desc()).size(), before + 2);
        for (const OdDbObjectId& id : first)
            QVERIFY(id.openObject().isNull());
        // At 0,0 the first diagonal runs from (7.0711, 7.0711) to (-7.0711, -7.0711).
        QCOMPARE(lineText(m_document->insertPointIds()[0]), text(P(7.0711, 7.0711)) + text(P(-7.0711, -7.0711)));
        // Esc removes the current mark without placing a new one, so the count drops back to the
        // start.
        mark("esc");
        QCOMPARE(modelIds(OdDbLine::desc()).size(), before);
        mark("50,50");
        QCOMPARE(modelIds(OdDbLine::desc()).size(), before + 2);
        app().SetCompareDoc(0, nullptr);
    }

    // --- MeasurePP ----------------------------------------------------------------------

    // Picks 3 pixels off the corners snap to them; the dimension line goes where the
    // cursor leaves it. ezdxf reads the same from the saved drawing.
    void measureBottomEdge()
    {
        openRectangle();
        // Snapping starts off with mask 0x6. After the run it must be off again.
        editor()->setSnapModes(false, 0x6);
        ViewScript script(view());
        QString placing;
        // Each corner is clicked 3 pixels off in x and y, which is 30 units at this zoom.
        // Extension points that land exactly on (0, 0) and (10000, 0) therefore show that the snap
        // took hold.
        script.click(P(0, 0), QPoint(3, -3)).click(P(10000, 0), QPoint(-3, 3)).move(P(4000, -1500));
        // The check runs while the cursor rests at the dimension-line place, before the last
        // click, so the picture shows the dimension being placed.
        script.check([&](CSketvonView*) { placing = savePicture("measure-placing.png"); });
        script.click(P(4000, -1500));
        QVERIFY(run(script, "MeasurePP"));
        OdDbAlignedDimensionPtr dimension = onlyDimension();
        QVERIFY(!dimension.isNull());
        QCOMPARE(text(dimension->xLine1Point()), text(P(0, 0)));
        QCOMPARE(text(dimension->xLine2Point()), text(P(10000, 0)));
        // x is the middle of the edge. y comes from a click's pixel, so it can be a pixel (10
        // units) off; the tolerance is 16.
        QCOMPARE(dimension->dimLinePoint().x, 5000.0);
        QVERIFY(std::fabs(dimension->dimLinePoint().y + 1500.0) < 16.0); // the click's pixel
        QCOMPARE(dimension->dimensionText().toQString(), QStringLiteral("10000"));
        QCOMPARE(dimension->jogSymbolHeight(), 1.5);
        QCOMPARE(dimension->color().red(), OdUInt8(255));
        QCOMPARE(dimension->color().green(), OdUInt8(97));
        QCOMPARE(dimension->color().blue(), OdUInt8(0));
        QVERIFY(!editor()->isSnapOn());
        QVERIFY(!placing.isEmpty());
        // Drops the open reference before the next command run and the DXF write.
        dimension = nullptr;

        // A diagonal, its dimension line 1000 off it.
        ViewScript diagonal(view());
        const OdGeVector3d off = OdGeVector3d(-6000, 10000, 0).normal() * 1000.0;
        diagonal.click(P(0, 0), QPoint(2, 2)).click(P(10000, 6000), QPoint(-2, 3)).move(P(3000, 1800) + off);
        diagonal.click(P(3000, 1800) + off);
        QVERIFY(run(diagonal, "MeasurePP"));
        const QString path = m_dir.filePath(QStringLiteral("measured.dxf"));
        // The library's DXF writer saves into m_dir, and a copy replaces any old one next to the
        // pictures.
        odDbWriteDxf(db(), OdString(path));
        QFile::remove(QStringLiteral(MEASURE_PICTURES_DIR "/measured.dxf"));
        QFile::copy(path, QStringLiteral(MEASURE_PICTURES_DIR "/measured.dxf"));

        const QJsonObject read = ezdxfDimensions(path);
        const QJsonArray dimensions = read["dimensions"].toArray();
        // Both dimensions are in the same drawing, read in the order they were made: the bottom
        // edge first, then the diagonal.
        QCOMPARE(dimensions.size(), 2);
        const QJsonObject bottom = dimensions[0].toObject();
        // The low three bits of a DXF dimension type give its kind, and 1 is aligned; the higher
        // bits are flags.
        QCOMPARE(bottom["type"].toInt() & 7, 1);
        // defpoint2 and defpoint3 are the extension line origins, and defpoint is the dimension
        // line point.
        QCOMPARE(bottom["defpoint2"].toArray(), (QJsonArray{0.0, 0.0, 0.0}));
        QCOMPARE(bottom["defpoint3"].toArray(), (QJsonArray{10000.0, 0.0, 0.0}));
        QCOMPARE(bottom["defpoint"].toArray()[0].toDouble(), 5000.0);
        QCOMPARE(bottom["text"].toString(), QStringLiteral("10000"));
        QCOMPARE(bottom["dimstyle"].toString(), QStringLiteral("OdaDimStyle"));
        QCOMPARE(bottom["layer"].toString(), QStringLiteral("Layer_Dimension"));
        QCOMPARE(bottom["true_color"].toArray(), (QJsonArray{255, 97, 0}));
        bool labelled = false;
        for (const QJsonValue& part : bottom["block"].toArray()) {
            const QJsonObject entity = part.toObject();
            QCOMPARE(entity["layer"].toString(), QStringLiteral("Layer_Dimension"));
            // Drawn in the dimension's colour: by block, or the colour itself.
            QVERIFY(entity["color"].toInt() == 0 || entity["true_color"].toArray() == (QJsonArray{255, 97, 0}));
            if (entity["type"].toString().endsWith("TEXT")) {
                QCOMPARE(entity["text"].toString(), QStringLiteral("10000"));
                labelled = true;
            }
        }
        QVERIFY(labelled);
        // The diagonal measures sqrt(10000^2 + 6000^2) = 11661.9..., shown as 11662.
        QCOMPARE(dimensions[1].toObject()["text"].toString(), QStringLiteral("11662"));
        const QJsonObject layer = read["layers"].toObject()["Layer_Dimension"].toObject();
        // The command's dimension layer has colour 5, a continuous linetype and lineweight 0.
        QCOMPARE(layer["color"].toInt(), 5);
        QCOMPARE(layer["linetype"].toString().toUpper(), QStringLiteral("CONTINUOUS"));
        QCOMPARE(layer["lineweight"].toInt(), 0);
    }

    // Snapping is on with the mask less the nearest point while the command runs, and
    // off with that mask after it.
    void measureSnapping_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("modes");
        // The rows start with snapping on and off. Both masks hold bit 0x400, which the command
        // must clear.
        QTest::newRow("on, nearest") << true << 0x402;
        QTest::newRow("off, nearest") << false << 0x406;
    }

    void measureSnapping()
    {
        QFETCH(bool, on);
        QFETCH(int, modes);
        openRectangle();
        editor()->setSnapModes(on, OdUInt32(modes));
        bool snapping = false;
        OdUInt32 meanwhile = 0;
        ViewScript script(view());
        // Added before the clicks, so it reads the editor's snap state while the command is
        // waiting at its first prompt.
        script.check([&](CSketvonView*) {
            snapping = editor()->isSnapOn();
            meanwhile = editor()->getSnapModes();
        });
        // The first pick is 2 pixels below the bottom edge at 40% of its length.
        script.click(P(4000, 0), QPoint(0, 2)).click(P(10000, 3000)).click(P(5000, -1000));
        QVERIFY(run(script, "MeasurePP"));
        QVERIFY(snapping);
        // Bit 0x400 is cleared both during the run and after it, whichever way the row began; the
        // other bits are kept.
        QCOMPARE(meanwhile, OdUInt32(modes & ~0x400));
        QVERIFY(!editor()->isSnapOn());
        QCOMPARE(editor()->getSnapModes(), OdUInt32(modes & ~0x400));
        OdDbAlignedDimensionPtr dimension = onlyDimension();
        QVERIFY(!dimension.isNull());
        // 40 % along the bottom edge is no point of any kind left on: the pick stays.
        QVERIFY(std::fabs(dimension->xLine1Point().x - 4000.0) < 20.0);
        QVERIFY(std::fabs(dimension->xLine1Point().y) < 40.0);
        QVERIFY(dimension->xLine1Point().y != 0.0 || dimension->xLine1Point().x != 4000.0);
    }

    void measureEnds_data()
    {
        QTest::addColumn<QStringList>("steps"); // "click", "esc", "right", or typed
        QTest::newRow("Esc at the first point") << QStringList{"esc"};
        QTest::newRow("right click at the first point") << QStringList{"right"};
        QTest::newRow("Esc at the second point") << QStringList{"click", "esc"};
        QTest::newRow("right click at the second point") << QStringList{"click", "right"};
        QTest::newRow("Esc at the dimension line") << QStringList{"click", "click", "esc"};
        QTest::newRow("right click at the dimension line") << QStringList{"click", "click", "right"};
        QTest::newRow("3P asks the first point again") << QStringList{"3P", "2P", "esc"};
    }

    void measureEnds()
    {
        QFETCH(QStringList, steps);
        openRectangle();
        editor()->setSnapModes(true, 0x6);
        ViewScript script(view());
        int clicks = 0;
        // The first click goes to (1000, 0) and any later one to (9000, 6000); other steps are
        // Esc, a right click or typed text.
        for (const QString& step : steps) {
            if (step == "click")
                script.click(clicks++ == 0 ? P(1000, 0) : P(9000, 6000));
            else if (step == "esc")
                script.escape();
            else if (step == "right")
                script.rightClick();
            else
                script.type(step);
        }
        QVERIFY(run(script, "MeasurePP"));
        // Whatever step ends the command, no dimension remains and snapping is off. OdaDimStyle
        // exists even in the rows ended at the first prompt.
        QVERIFY(onlyDimension().isNull());
        QVERIFY(!editor()->isSnapOn());
        OdDbDimStyleTablePtr styles = db()->getDimStyleTableId().safeOpenObject();
        QVERIFY(!styles->getAt(OdString(OD_T("OdaDimStyle"))).isNull());
    }

    // A failure of the input passes on; snapping is off all the same.
    void measureInputFails()
    {
        openRectangle();
        editor()->setSnapModes(true, 0x6);
        // One point is queued and failAt is set to 1, so the stream fails partway through the
        // command. The failure must reach runScripted as error eInvalidInput.
        m_io << Answer::pointAt(P(0, 0));
        m_io.failAt = 1;
        QCOMPARE(runScripted("MeasurePP"), QStringLiteral("error %1").arg(int(eInvalidInput)));
        QVERIFY(!editor()->isSnapOn());
        QVERIFY(onlyDimension().isNull());
    }

    // Typed points: the dimension line goes to the typed place; the text is the 3D
    // distance rounded half up, without decimals, at any size.
    void measureTyped_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("placed");
        // 3,4,12 is 13 from the origin, sqrt(9 + 16 + 144). The placed point is the xy midpoint
        // (1.5, 2) moved along the unit normal (-0.8, 0.6) by the typed point's offset from it,
        // (18.5, 18) . (-0.8, 0.6) = -4, giving (4.7, -0.4).
        QTest::newRow("space diagonal") << "0,0,0" << "3,4,12" << "20,20" << "13" << "(4.7000 -0.4000 0.0000)";
        // 1234.4 gives 1234 and 1234.5 gives 1235. With a horizontal edge the placed point is the
        // midpoint's x at the typed y.
        QTest::newRow("1234.4") << "0,0" << "1234.4,0" << "600,100" << "1234" << "(617.2000 100.0000 0.0000)";
        QTest::newRow("1234.5") << "0,0" << "1234.5,0" << "600,100" << "1235" << "(617.2500 100.0000 0.0000)";
        // A 3e9 distance is written in full, without exponent or decimals.
        QTest::newRow("3e9") << "0,0" << "3000000000,0" << "5,100" << "3000000000"
                             << "(1500000000.0000 100.0000 0.0000)";
        // The three cursor rows share the edge (0,0)-(30,40) with midpoint (15, 20). Both 0,10 and
        // 30,50 lie 6 along the normal (-0.8, 0.6), so both give (10.2, 23.6); -8,16 lies 16 along
        // it and gives (2.2, 29.6).
        QTest::newRow("cursor across") << "0,0" << "30,40" << "0,10" << "50" << "(10.2000 23.6000 0.0000)";
        QTest::newRow("cursor along") << "0,0" << "30,40" << "30,50" << "50" << "(10.2000 23.6000 0.0000)";
        QTest::newRow("cursor further") << "0,0" << "30,40" << "-8,16" << "50" << "(2.2000 29.6000 0.0000)";
    }

    void measureTyped()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, line);
        QFETCH(QString, label);
        QFETCH(QString, placed);
        openRectangle();
        eraseDimensions();
        // Three typed answers, one for each prompt.
        m_io << Answer::typed(first) << Answer::typed(second) << Answer::typed(line);
        QCOMPARE(runScripted("MeasurePP"), QString());
        OdDbAlignedDimensionPtr dimension = onlyDimension();
        QVERIFY(!dimension.isNull());
        QCOMPARE(dimension->dimensionText().toQString(), label);
        QCOMPARE(text(dimension->dimLinePoint()), placed);
        QCOMPARE(m_io.promptTexts(), (QStringList{"点击左键指定尺寸线第一点(ESC/右键退出):",
                                                   "鼠标左键指定下一点(ESC/右键结束):",
                                                   "点击左键指定尺寸线的位置（ESC/右键结束）: "}));
        QCOMPARE(m_io.prompts[1].options, int(0x80000084u));
    }

    // --- MoveStretch ---------------------------------------------------------------------

    // The copies and the rubber line follow the cursor while the drawing stays; the
    // click moves the selection, and undo puts it back.
    void moveStretch()
    {
        openLines();
        QStringList shown;
        QString unchanged;
        QString dragging;
        ViewScript script(view());
        // Two clicks span a window round both lines, and the empty answer ends the selection. (0,
        // 0) is the base point, and the cursor moves twice before the check.
        script.click(P(-5, -5)).click(P(15, 25)).type(QString()).click(P(0, 0)).move(P(5, 5)).move(P(20, -10));
        script.check([&](CSketvonView* v) {
            // Drawables whose line has a null object id are not in the database: these are the
            // drag copies and the rubber line. Each is recorded with whole-unit coordinates and
            // its colour index.
            for (const OdGsView::DrawableEntry& entry : v->GetGsView()->drawables())
                if (const OdDbLine* line = shownLine(entry.drawable.get()))
                    if (line->objectId().isNull())
                        shown << text(line->startPoint(), 0) + text(line->endPoint(), 0) +
                                     QString::number(line->colorIndex());
            // The database lines themselves must still be where they were while the copies are
            // dragged.
            unchanged = lineText(m_l1) + lineText(m_l2);
            dragging = savePicture("move-dragging.png");
        });
        script.click(P(20, -10));
        QVERIFY(run(script, "MoveStretch"));
        shown.sort();
        // Expected with the cursor at (20, -10): the rubber line from the base with colour 3, and
        // both copies offset by (20, -10) with colour 256.
        QCOMPARE(shown, (QStringList{"(0 0 0)(20 -10 0)3", "(20 -10 0)(30 -10 0)256", "(20 10 0)(30 10 0)256"}));
        QCOMPARE(unchanged, text(P(0, 0)) + text(P(10, 0)) + text(P(0, 20)) + text(P(10, 20)));
        QCOMPARE(lineText(m_l1), text(P(20, -10)) + text(P(30, -10)));
        QCOMPARE(lineText(m_l2), text(P(20, 10)) + text(P(30, 10)));
        // After the click, no highlight and no transaction are left open, and no line remains
        // among the view's drawables.
        QVERIFY(!lit(m_l1) && !lit(m_l2));
        QCOMPARE(db()->numActiveTransactions(), 0);
        QVERIFY(!dragging.isEmpty());
        for (const OdGsView::DrawableEntry& entry : view()->GetGsView()->drawables())
            QVERIFY(!shownLine(entry.drawable.get()));
        // The move is one undoable step; a single undo restores both lines.
        db()->undo();
        QCOMPARE(lineText(m_l1), text(P(0, 0)) + text(P(10, 0)));
        QCOMPARE(lineText(m_l2), text(P(0, 20)) + text(P(10, 20)));
    }

    // The current layer off, frozen or locked (the lines stay on "0"): while the copies
    // are dragged the rubber line from the base point follows the mouse all the same,
    // and the move still moves the lines.
    void moveStretchRubberLineOnAnyLayerState_data()
    {
        QTest::addColumn<QString>("state");
        for (const char* state : {"off", "frozen", "locked"})
            QTest::newRow(state) << QString::fromLatin1(state);
    }

    void moveStretchRubberLineOnAnyLayerState()
    {
        QFETCH(QString, state);
        openLines();
        {
            // A new layer becomes current and gets exactly one of the three states; L1 and L2 stay
            // on layer "0".
            OdDbLayerTablePtr layers = db()->getLayerTableId().safeOpenObject(OdDb::kForWrite);
            OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
            layer->setName(OD_T("Current"));
            const OdDbObjectId id = layers->add(layer);
            db()->setCLAYER(id);
            layer->setIsOff(state == QLatin1String("off"));
            layer->setIsFrozen(state == QLatin1String("frozen"));
            layer->setIsLocked(state == QLatin1String("locked"));
        }
        view()->Refresh();
        QCoreApplication::processEvents();

        // Toward the lower right, then the upper right: the copies stand away from the
        // line's middle part in both pictures.
        const OdGePoint3d base = P(0, 0), lower = P(20, -10), upper = P(20, 30);
        QImage towardLower, towardUpper;
        // Repaints synchronously before grabbing, so the picture holds the frame for the current
        // cursor position.
        const auto grab = [](CSketvonView* v) {
            v->repaint();
            return v->grab().toImage();
        };
        ViewScript script(view());
        // Same selection as moveStretch. The view is grabbed once with the cursor toward the lower
        // point and once toward the upper one; the final click moves the lines by (20, 30).
        script.click(P(-5, -5)).click(P(15, 25)).type(QString()).click(base).move(lower);
        script.check([&](CSketvonView* v) { towardLower = grab(v); });
        script.move(upper);
        script.check([&](CSketvonView* v) { towardUpper = grab(v); });
        script.click(upper);
        QVERIFY(run(script, "MoveStretch"));
        QCOMPARE(lineText(m_l1), text(P(20, 30)) + text(P(30, 30)));
        QVERIFY(!towardLower.isNull() && towardLower.size() == towardUpper.size());

        // The line's middle part, pixel by pixel: where it is drawn the other picture
        // differs within a pixel.
        const auto shareToward = [&](const QImage& along, const QImage& other, const OdGePoint3d& to) {
            // Screen positions of the base and the target bound the part of the picture that
            // drawnShare compares with the other picture.
            return drawnShare(along, other, view()->WorldToScreen(base), view()->WorldToScreen(to));
        };
        const double lowerShare = shareToward(towardLower, towardUpper, lower);
        const double upperShare = shareToward(towardUpper, towardLower, upper);
        // Both directions must reach a share of 0.8 or more.
        QVERIFY2(lowerShare >= 0.8 && upperShare >= 0.8,
                 qPrintable(QStringLiteral("the rubber line drawn along %1 of the way down and %2 of the way up")
                                .arg(lowerShare)
                                .arg(upperShare)));
        db()->undo();
        QCOMPARE(lineText(m_l1), text(P(0, 0)) + text(P(10, 0)));
    }
};

int main(int argc, char* argv[])
{
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    // The application sees only the program name, while the test runner below gets every
    // command-line argument.
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    TestMeasureCommands test;
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}
#include "tst_measurecommands.moc"
