// The section commands, AddStretch and MoveStretch run through the command stack,
// answered by a scripted input stream, over a drawing shown in an offscreen device
// (so picks select): lines L1 and L2, polyline P, a project with an empty section S
// and a calculation edge E, and a paper layout.

#include "DrawingFixture.h"
#include "ExDbCommandContext.h"
#include "ExDbProject.h"
#include "ExDbSection.h"
#include "ExDbSectionCalLine.h"
#include "ExDbStretch.h"
#include "ExGlobal.h"
#include "KernelFixture.h"
#include "OdDbDxfWriter.h"
#include "OdDbGsManager.h"
#include "OdDbLayout.h"
#include "OdDbTables.h"
#include "OdDbViewport.h"
#include "OdEdCommandStack.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGsDevice.h"
#include "OdGsLayoutHelper.h"
#include "OdGsView.h"
#include "OdRxModule.h"
#include "OdRxSystemServices.h"
#include "ScriptedIO.h"
#include "SketvonCommands.h"
#include "TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using CommandsTest::Answer;

// Writes the context's current section and calculation line directly, so the section commands find
// them without any main frame; setSection wraps it.
struct ExDbCommandContextTestAccess {
    static void setSection(ExDbCommandContext* context, const OdDbObjectId& section, const OdDbObjectId& calLine)
    {
        context->m_currentSection = section;
        context->m_currentCalLine = calLine;
    }
};

namespace SectionTest {

// A line whose transformBy fails while told to.
class ThrowingLine : public OdDbLine {
    DRX_DECLARE_MEMBERS(ThrowingLine);

public:
    // Static, so it applies to every instance; init and the end of moveFailsHalfWay reset it.
    static bool fail;
    // Throws OdError rather than returning an error result, so the move command meets an exception
    // while it transforms its members.
    OdResult transformBy(const OdGeMatrix3d& transform) override
    {
        if (fail)
            throw OdError(eInvalidInput);
        return OdDbLine::transformBy(transform);
    }
};

bool ThrowingLine::fail = false;

// Registers the class under the DXF name THROWINGLINE with OdDbLine as its parent.
DRX_DEFINE_DB_CLASS(ThrowingLine, OdDbLine, OD_T("THROWINGLINE"))

} // namespace SectionTest

namespace {

OdGePoint3d P(double x, double y, double z = 0.0)
{
    return OdGePoint3d(x, y, z);
}

// 'g' with 10 significant digits prints whole numbers bare: P(10, 0) is "(10 0 0)", the form the
// expected strings use.
QString text(const OdGePoint3d& p)
{
    QStringList parts;
    for (double c : {p.x, p.y, p.z})
        parts << QString::number(std::fabs(c) < 1e-9 ? 0.0 : c, 'g', 10);
    return QStringLiteral("(%1)").arg(parts.join(QLatin1Char(' ')));
}

// The handle as hex text, or "null", so state() can also show empty links.
QString handleOf(const OdDbObjectId& id)
{
    return id.isNull() ? QStringLiteral("null") : id.getHandle().ascii().toQString();
}

// Runs /usr/bin/python3 on a script of the tests with the arguments and reads its JSON.
QJsonValue python(const QString& script, const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{script} + arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        qWarning("%s did not finish", qPrintable(script));
        return {};
    }
    // A crash or a nonzero exit is logged with the script's error output and gives a null value,
    // as a timeout does.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(script), process.readAllStandardError().constData());
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(process.readAllStandardOutput());
    // Keeps whichever top-level JSON the script wrote, array or object.
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// The stream with a Ctrl key that can be held.
class KeyIO : public CommandsTest::ScriptedIO {
public:
    bool ctrl = false;
    // Reports Ctrl as held while ctrl is set; moveByParts uses this for its Ctrl-pick.
    OdUInt32 getKeyState() override { return ctrl ? OdUInt32(kControlIsDown) : 0u; }
};

} // namespace

// Lets OdGePoint3d go in QVariant and QTest data columns.
Q_DECLARE_METATYPE(OdGePoint3d)

class TestSectionCommands : public QObject {
    Q_OBJECT

    OdStaticRxObject<OdPlainSystemServices> m_system;
    // Gives the bitmap device the database to draw. cleanup detaches it before the database is
    // released.
    OdStaticRxObject<OdGiContextForDbDatabase> m_giContext;
    OdStaticRxObject<KeyIO> m_io;
    QTemporaryDir m_dir;
    // A new database each test, built by init.
    OdDbDatabasePtr m_db;
    OdGsDevicePtr m_device;
    // Views of the active layout on the offscreen device, so picked points can select entities.
    OdGsLayoutHelperPtr m_layout;
    ExDbCommandContextPtr m_ctx;
    OdDbObjectId m_l1, m_l2, m_p, m_s, m_e, m_sheet;
    // state() taken before each run, popped by undoAll one undo at a time.
    std::vector<QString> m_undoStates;

    // The drawing as the tests compare it: model-space entities with their geometry,
    // S's links and E's polyline.
    QString state() const
    {
        QStringList lines;
        OdDbBlockTableRecordPtr model = m_db->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
            OdDbObjectPtr object = it->objectId().safeOpenObject();
            // Each line starts with the handle and class name, then the geometry of lines, points,
            // lightweight polylines, 2D polylines or stretches.
            QString line = handleOf(it->objectId()) + QLatin1Char(' ') + object->isA()->name().toQString();
            if (auto* l = dynamic_cast<OdDbLine*>(object.get()))
                line += QLatin1Char(' ') + text(l->startPoint()) + text(l->endPoint());
            else if (auto* point = dynamic_cast<OdDbPoint*>(object.get()))
                line += QLatin1Char(' ') + text(point->position());
            else if (auto* polyline = dynamic_cast<OdDbPolyline*>(object.get())) {
                for (unsigned i = 0; i < polyline->numVerts(); ++i) {
                    OdGePoint2d p;
                    polyline->getPointAt(i, p);
                    line += QLatin1Char(' ') + text(P(p.x, p.y));
                }
            } else if (auto* polyline2d = dynamic_cast<OdDb2dPolyline*>(object.get())) {
                line += polyline2d->isClosed() ? QStringLiteral(" closed") : QStringLiteral(" open");
                line += QLatin1Char(' ') + worldVertices(polyline2d).join(QLatin1Char(' '));
            } else if (auto* stretch = dynamic_cast<ExDbStretch*>(object.get())) {
                line += QLatin1Char(' ') + text(stretch->start()) + text(stretch->end()) + QStringLiteral(" section ") +
                        handleOf(stretch->sectionId());
            }
            lines << line;
        }
        // After model space come S's base, its boundary handles and its edge count, then E's
        // polyline, so commands that only relink objects change the text too.
        ExDbSectionPtr section = m_s.safeOpenObject();
        QStringList boundary;
        for (const OdDbObjectId& id : section->getBoundary())
            boundary << handleOf(id);
        lines << QStringLiteral("S base %1 boundary [%2] edges %3")
                     .arg(handleOf(section->getBase()), boundary.join(QLatin1Char(' ')))
                     .arg(section->getCalEdge().size());
        ExDbSectionCalLinePtr edge = m_e.safeOpenObject();
        lines << QStringLiteral("E %1").arg(handleOf(edge->get()));
        return lines.join(QLatin1Char('\n'));
    }

    // T::cast filters, so classes derived from T count as well.
    template <class T> std::vector<OdDbObjectId> modelIds() const
    {
        std::vector<OdDbObjectId> ids;
        OdDbBlockTableRecordPtr model = m_db->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
            if (T::cast(it->objectId().safeOpenObject().get()).get())
                ids.push_back(it->objectId());
        return ids;
    }

    // The vertices in world coordinates.
    static QStringList worldVertices(const OdDb2dPolyline* p)
    {
        QStringList points;
        for (OdDbObjectIteratorPtr it = p->vertexIterator(); !it->done(); it->step()) {
            OdSmartPtr<OdDb2dVertex> vertex = it->objectId().safeOpenObject();
            // vertexPosition gives world coordinates, so a polyline in a tilted plane prints its
            // true 3D points.
            points << text(p->vertexPosition(vertex));
        }
        return points;
    }

    QString polyline(const OdDbObjectId& id) const
    {
        OdSmartPtr<OdDb2dPolyline> p = id.safeOpenObject();
        const QStringList points = worldVertices(p);
        // For example "closed (0 0 0) (10 0 0) (10 10 0)".
        return (p->isClosed() ? QStringLiteral("closed ") : QStringLiteral("open ")) + points.join(QLatin1Char(' '));
    }

    bool lit(const OdDbObjectId& id) const
    {
        OdDbEntityPtr entity = id.safeOpenObject();
        // Also counts highlighted subentity markers, so a segment picked with Ctrl shows as lit.
        return entity->isHighlighted() || !entity->highlightedMarkers().empty();
    }

    // Queues one answer per string: "<empty>" an empty reply, "<esc>" a cancel, two or three
    // comma-separated numbers a picked point ("10,0,5" is (10, 0, 5)), and anything else a typed
    // keyword such as "U" or "Close".
    void script(const QStringList& answers)
    {
        for (const QString& answer : answers) {
            const QStringList xy = answer.split(QLatin1Char(','));
            bool x = false, y = false;
            // A point needs both of the first two fields to parse as numbers; a word without a
            // comma splits into one part and stays typed.
            if (xy.size() >= 2)
                xy[0].toDouble(&x), xy[1].toDouble(&y);
            if (answer == QLatin1String("<empty>"))
                m_io << Answer::empty();
            else if (answer == QLatin1String("<esc>"))
                m_io << Answer::cancel();
            else if (x && y)
                m_io << Answer::pointAt(P(xy[0].toDouble(), xy[1].toDouble(), xy.size() > 2 ? xy[2].toDouble() : 0.0));
            else
                m_io << Answer::typed(answer);
        }
    }

    // Runs the command inside an undo record of its own; the error that left it, if any.
    QString run(const QString& name)
    {
        // The state is saved before the undo record opens, and each run opens its own record. One
        // undo in undoAll must therefore bring back exactly this text.
        m_undoStates.push_back(state());
        m_db->startUndoRecord();
        try {
            odedRegCmds()->executeCommand(OdString(name), m_ctx);
        } catch (const OdEdCancel&) {
            return QStringLiteral("cancel");
        } catch (const OdError& error) {
            return QStringLiteral("error %1").arg(int(error.code()));
        }
        return QString();
    }

    // Undoes every run, checking the drawing as it was before each.
    void undoAll()
    {
        // Undoes in reverse order, so each undo is compared with the state saved for the most
        // recent remaining run.
        while (!m_undoStates.empty()) {
            m_db->undo();
            QCOMPARE(state(), m_undoStates.back());
            m_undoStates.pop_back();
        }
    }

    void setSection(const OdDbObjectId& section, const OdDbObjectId& calLine)
    {
        ExDbCommandContextTestAccess::setSection(m_ctx.get(), section, calLine);
    }

    QString written()
    {
        // Named after the running test function, inside m_dir.
        const QString path = m_dir.filePath(QStringLiteral("%1.dxf").arg(QTest::currentTestFunction()));
        odDbWriteDxf(m_db, OdString(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        odInitialize(&m_system);
        KernelTest::registerAll();
        // Adds the commands in their registration order; cleanupTestCase removes the same list.
        for (OdEdCommand* command : Sketvon::commandsInRegistrationOrder())
            odedRegCmds()->addCommand(command);
    }

    void init()
    {
        m_io.reset();
        m_io.ctrl = false;
        m_undoStates.clear();
        SectionTest::ThrowingLine::fail = false;
        m_db = DrawingTest::newDatabase(OdDb::kMetric);
        m_l1 = DrawingTest::addLine(m_db, P(0, 0), P(10, 0));
        m_l2 = DrawingTest::addLine(m_db, P(0, 20), P(10, 20));
        // P is open, with vertices (100,0), (110,0) and (110,10); moveByParts picks its second
        // segment.
        OdDbPolylinePtr p = OdDbPolyline::createObject();
        p->addVertexAt(0, OdGePoint2d(100, 0));
        p->addVertexAt(1, OdGePoint2d(110, 0));
        p->addVertexAt(2, OdGePoint2d(110, 10));
        m_p = DrawingTest::appendToModelSpace(m_db, p);
        ExDbProject::m_nNameDicName = 0;
        {
            // The project pointer lives in its own scope, so its write-open reference is released
            // before E is appended.
            ExDbProjectPtr project = ExGlobal::_CreateProject(m_db).safeOpenObject(OdDb::kForWrite);
            m_s = project->AddSection(OD_T("S"));
        }
        // E starts with no polyline linked.
        m_e = DrawingTest::appendToModelSpace(m_db, ExDbSectionCalLine::createObject());
        // A paper layout with its overall viewport.
        {
            OdDbObjectId paperBlock;
            m_sheet = m_db->createLayout(OD_T("Sheet"), &paperBlock);
            OdDbViewportPtr viewport = OdDbViewport::createObject();
            viewport->setNumber(1);
            OdDbBlockTableRecordPtr block = paperBlock.safeOpenObject(OdDb::kForWrite);
            const OdDbObjectId overall = block->appendOdDbEntity(viewport);
            OdDbLayoutPtr layout = m_sheet.safeOpenObject(OdDb::kForWrite);
            layout->addViewport(overall);
            layout->setActiveViewportId(overall);
        }
        m_giContext.setDatabase(m_db, false);
        // An offscreen bitmap device, so no window is needed for picks to select.
        OdGsModulePtr module = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get());
        QVERIFY(!module.isNull());
        m_device = module->createBitmapDevice();
        // Views for the active layout, which is model space here since Sheet is not made current.
        m_layout = OdDbGsManager::setupActiveLayoutViews(m_device, &m_giContext);
        QVERIFY(!m_layout.isNull());
        // 800 x 600 pixels, matching the 160 x 120 units below at 5 pixels per unit.
        m_layout->onSize(OdGsDCRect(0, 800, 600, 0));
        // x from -25 to 135 over 800 pixels (5 a unit), centred on y = 25.
        m_layout->activeView()->setView(P(55, 25) + OdGeVector3d::kZAxis, P(55, 25), OdGeVector3d::kYAxis, 160.0,
                                        120.0);
        m_layout->update();
        // No document is given, so the context has no viewer host, which markingNeedsADocument
        // relies on.
        m_ctx = ExDbCommandContext::createObject(&m_io, m_db, nullptr);
    }

    void cleanup()
    {
        // The section query is cleared so a lambda from one test does not answer in the next. The
        // context, views and device go before the database they refer to.
        Sketvon::setCurrentSectionQuery(nullptr);
        m_ctx = nullptr;
        m_layout = nullptr;
        m_device = nullptr;
        m_giContext.setDatabase(nullptr, false);
        m_db = nullptr;
    }

    void cleanupTestCase()
    {
        for (OdEdCommand* command : Sketvon::commandsInRegistrationOrder())
            odedRegCmds()->removeCmd(command);
        KernelTest::unregisterAll();
        odUninitialize();
    }

    // --- the section commands -----------------------------------------------------------

    void noCurrentSection_data()
    {
        QTest::addColumn<QString>("command");
        for (const char* name : {"AddSectionBase", "AddSectionCalEdge", "AddSectionBoundary", "AddStretch"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void noCurrentSection()
    {
        QFETCH(QString, command);
        // AddStretch asks the main frame: here there is none, and then one without a section.
        for (bool frame : {false, true}) {
            Sketvon::setCurrentSectionQuery([frame](OdDbObjectId& id) {
                id = OdDbObjectId();
                return frame;
            });
            m_io.reset();
            script({"1,1", "2,2"});
            const QString before = state();
            QCOMPARE(run(command), QString());
            // Each command stops with one message and asks nothing; the queued points stay unused
            // and the drawing is unchanged.
            QCOMPARE(m_io.messages(), QStringList{QStringLiteral("没有当前截面")});
            QVERIFY(m_io.prompts.empty());
            QCOMPARE(state(), before);
        }
    }

    void sectionBaseMovesOnePoint()
    {
        setSection(m_s, m_e);
        // The second run moves the existing base point instead of adding one, and the Esc run
        // leaves it where it is. In the end there is one point at (30, 40), linked as S's base.
        script({"10,20"});
        QCOMPARE(run("AddSectionBase"), QString());
        script({"30,40"});
        QCOMPARE(run("AddSectionBase"), QString());
        script({"<esc>"});
        QCOMPARE(run("AddSectionBase"), QString());
        const std::vector<OdDbObjectId> points = modelIds<OdDbPoint>();
        QCOMPARE(int(points.size()), 1);
        QCOMPARE(text(OdSmartPtr<OdDbPoint>(points[0].safeOpenObject())->position()), text(P(30, 40)));
        QCOMPARE(ExDbSectionPtr(m_s.safeOpenObject())->getBase(), points[0]);
        QCOMPARE(m_io.promptTexts(), (QStringList{"输入基点:", "输入基点:", "输入基点:"}));
        QCOMPARE(m_io.prompts[0].options, 0);
        undoAll();
    }

    void calculationEdge()
    {
        setSection(m_s, m_e);
        // Seven answers meet seven prompts. After "c" the command asks for a start again, and the
        // final polyline is closed and holds 20,0 as a fourth vertex.
        script({"0,0", "10,0", "U", "10,5", "c", "20,0", "<esc>"});
        QCOMPARE(run("AddSectionCalEdge"), QString());
        QCOMPARE(m_io.promptTexts(),
                 (QStringList{"输入起点:", "输入下一点[Undo]:", "输入下一点[Undo/Close]:", "输入下一点[Undo/Close]:",
                              "输入下一点[Undo/Close]:", "输入起点:", "输入下一点[Undo]:"}));
        QList<int> options;
        for (const auto& prompt : m_io.prompts)
            options << prompt.options;
        // The start prompts pass option 0, and every next-point prompt passes the same mask.
        const int next = int(0x80000004u);
        QCOMPARE(options, (QList<int>{0, next, next, next, next, 0, next}));
        const std::vector<OdDbObjectId> polylines = modelIds<OdDb2dPolyline>();
        QCOMPARE(int(polylines.size()), 1);
        QCOMPARE(polyline(polylines[0]), QStringLiteral("closed (0 0 0) (10 0 0) (10 5 0) (20 0 0)"));
        QCOMPARE(ExDbSectionCalLinePtr(m_e.safeOpenObject())->get(), polylines[0]);

        // A second run goes on with the same polyline.
        m_io.reset();
        script({"30,0", "<esc>"});
        QCOMPARE(run("AddSectionCalEdge"), QString());
        QCOMPARE(modelIds<OdDb2dPolyline>(), polylines);
        QCOMPARE(polyline(polylines[0]), QStringLiteral("closed (0 0 0) (10 0 0) (10 5 0) (20 0 0) (30 0 0)"));
        undoAll();
    }

    void calculationEdgeEnds_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("calLine");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("made");
        // A close or an empty answer at the second point leaves an open polyline of one vertex.
        // Without a calculation line the command fails with eNullObjectId before any prompt.
        QTest::newRow("Close at the second point") << QStringList{"0,0", "Close"} << true << "" << "open (0 0 0)";
        QTest::newRow("empty at the second point") << QStringList{"0,0", "<empty>"} << true << "" << "open (0 0 0)";
        QTest::newRow("no calculation line") << QStringList{"0,0", "<esc>"} << false
                                             << QStringLiteral("error %1").arg(int(eNullObjectId)) << "";
    }

    void calculationEdgeEnds()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, calLine);
        QFETCH(QString, error);
        QFETCH(QString, made);
        setSection(m_s, calLine ? m_e : OdDbObjectId());
        script(answers);
        QCOMPARE(run("AddSectionCalEdge"), error);
        const std::vector<OdDbObjectId> polylines = modelIds<OdDb2dPolyline>();
        QCOMPARE(polylines.empty() ? QString() : polyline(polylines[0]), made);
        if (!calLine)
            QVERIFY(m_io.prompts.empty());
        undoAll();
    }

    void boundaries()
    {
        setSection(m_s, m_e);
        // "C" closes the first boundary, and the command starts a second one at 20,0 that Esc
        // leaves open. S's boundary lists both in the order they were made.
        script({"0,0", "10,0", "10,10", "C", "20,0", "30,0", "<esc>"});
        QCOMPARE(run("AddSectionBoundary"), QString());
        const std::vector<OdDbObjectId> polylines = modelIds<OdDb2dPolyline>();
        QCOMPARE(int(polylines.size()), 2);
        QCOMPARE(polyline(polylines[0]), QStringLiteral("closed (0 0 0) (10 0 0) (10 10 0)"));
        QCOMPARE(polyline(polylines[1]), QStringLiteral("open (20 0 0) (30 0 0)"));
        QCOMPARE(ExDbSectionPtr(m_s.safeOpenObject())->getBoundary(), polylines);
        undoAll();
    }

    // Ids that name objects of other classes end the command before it changes anything.
    void otherClassesEndTheCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("wrong"); // "section", "base", "polyline"
        QTest::newRow("section id, base") << "AddSectionBase"
                                          << "section";
        QTest::newRow("section id, boundary") << "AddSectionBoundary"
                                              << "section";
        QTest::newRow("section id, edge") << "AddSectionCalEdge"
                                          << "section";
        QTest::newRow("base") << "AddSectionBase"
                              << "base";
        QTest::newRow("edge's polyline") << "AddSectionCalEdge"
                                         << "polyline";
    }

    void otherClassesEndTheCommand()
    {
        QFETCH(QString, command);
        QFETCH(QString, wrong);
        // Either the section id names L1, or S's base or E's link names L1. Each must end the
        // command with eNotThatKindOfClass before anything changes.
        setSection(wrong == "section" ? m_l1 : m_s, m_e);
        if (wrong == "base")
            ExDbSectionPtr(m_s.safeOpenObject(OdDb::kForWrite))->SetBase(m_l1);
        if (wrong == "polyline")
            ExDbSectionCalLinePtr(m_e.safeOpenObject(OdDb::kForWrite))->set(m_l1);
        script({"5,5", "6,6", "7,7", "<esc>"});
        const QString before = state();
        QCOMPARE(run(command), QStringLiteral("error %1").arg(int(eNotThatKindOfClass)));
        QCOMPARE(state(), before);
        // The state saved by run is dropped, since nothing is undone here.
        m_undoStates.clear();
    }

    // With a UCS standing up from the world's x-z plane, the polyline lies in that plane
    // and passes through the picks, as ezdxf reads it too.
    void boundaryInATiltedUcs()
    {
        {
            OdDbViewportTablePtr table = m_db->getViewportTableId().safeOpenObject();
            OdSmartPtr<OdDbViewportTableRecord> active = table->getActiveViewportId().safeOpenObject(OdDb::kForWrite);
            // UCS x axis (1,0,0) and y axis (0,0,1). Its normal is their cross product, (1,0,0) x
            // (0,0,1) = (0,-1,0).
            active->setUcs(P(0, 0, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 0, 1));
        }
        setSection(m_s, m_e);
        // The picks are world points in the plane y = 0, and the vertices must come back unchanged
        // in world coordinates.
        script({"0,0,0", "10,0,0", "10,0,5", "<esc>"});
        QCOMPARE(run("AddSectionBoundary"), QString());
        const std::vector<OdDbObjectId> polylines = modelIds<OdDb2dPolyline>();
        QCOMPARE(int(polylines.size()), 1);
        OdSmartPtr<OdDb2dPolyline> made = polylines[0].safeOpenObject();
        QVERIFY(made->normal().isEqualTo(OdGeVector3d(0, -1, 0)));
        QCOMPARE(polyline(polylines[0]), QStringLiteral("open (0 0 0) (10 0 0) (10 0 5)"));
        // Releases the open polyline before the drawing is written.
        made = nullptr;
        const QJsonValue read = python(QStringLiteral(EZDXF_COMMANDS), {QStringLiteral("polylines"), written()});
        const QJsonArray list = read.toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].toObject()[QStringLiteral("normal")].toArray(), (QJsonArray{0.0, -1.0, 0.0}));
        QCOMPARE(list[0].toObject()[QStringLiteral("wcs")].toArray(),
                 (QJsonArray{QJsonArray{0.0, 0.0, 0.0}, QJsonArray{10.0, 0.0, 0.0}, QJsonArray{10.0, 0.0, 5.0}}));
        undoAll();
    }

    // --- AddStretch -----------------------------------------------------------------------

    void stretchesAlongThePicks()
    {
        // Paper space is current, yet the stretches must be made in model space.
        m_db->setCurrentLayout(m_sheet);
        QVERIFY(m_db->getActiveLayoutBTRId() != m_db->getModelSpaceId());
        const OdDbObjectId section = m_s;
        Sketvon::setCurrentSectionQuery([section](OdDbObjectId& id) {
            id = section;
            return true;
        });
        // Four picks make three stretches, one between each pair of consecutive picks; the fifth
        // prompt gets Esc.
        script({"0,0", "10,0", "10,10", "0,0", "<esc>"});
        QCOMPARE(run("AddStretch"), QString());
        QCOMPARE(m_io.promptTexts(),
                 (QStringList{"输入起点:", "输入下一点[Cancel]:", "输入下一点[Cancel]:", "输入下一点[Cancel]:",
                              "输入下一点[Cancel]:"}));
        QCOMPARE(m_io.prompts[1].options, int(0x80000004u));
        const std::vector<OdDbObjectId> stretches = modelIds<ExDbStretch>();
        QCOMPARE(int(stretches.size()), 3);
        const OdGePoint3d picks[] = {P(0, 0), P(10, 0), P(10, 10), P(0, 0)};
        for (int i = 0; i < 3; ++i) {
            OdSmartPtr<ExDbStretch> stretch = stretches[std::size_t(i)].safeOpenObject();
            QCOMPARE(text(stretch->start()), text(picks[i]));
            QCOMPARE(text(stretch->end()), text(picks[i + 1]));
            QCOMPARE(stretch->sectionId(), m_s);
            QVERIFY(stretch->yAxis().isEqualTo(OdGeVector3d::kZAxis));
            QVERIFY(stretch->section().isEmpty());
        }
        // The kernel's exchange records say the same to ezdxf.
        const QJsonObject read = python(QStringLiteral(EZDXF_CUSTOM), {written()}).toObject();
        int seen = 0;
        for (const QJsonValue& record : read[QStringLiteral("records")].toArray())
            if (record.toObject()[QStringLiteral("type")].toString().compare("ExDbStretch", Qt::CaseInsensitive) == 0 &&
                record.toObject()[QStringLiteral("section")].toString() == QLatin1String("ENTITIES"))
                ++seen;
        QCOMPARE(seen, 3);
        undoAll();
    }

    void stretchEnds_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("made");
        QTest::newRow("Cancel keyword") << QStringList{"0,0", "10,0", "C", "20,0"} << 1;
        QTest::newRow("empty at the next point") << QStringList{"0,0", "10,0", "<empty>", "20,0"} << 1;
        QTest::newRow("Esc at the start") << QStringList{"<esc>", "10,0"} << 0;
    }

    void stretchEnds()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, made);
        const OdDbObjectId section = m_s;
        Sketvon::setCurrentSectionQuery([section](OdDbObjectId& id) {
            id = section;
            return true;
        });
        script(answers);
        QCOMPARE(run("AddStretch"), QString());
        QCOMPARE(int(modelIds<ExDbStretch>().size()), made);
        // One answer stays queued in every row, which shows the command stopped at the prompt the
        // row ends.
        QCOMPARE(int(m_io.script.size()), 1);
        undoAll();
    }

    // --- InsertPoint and MeasurePP without a document -----------------------------------

    void markingNeedsADocument_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("InsertPoint") << "InsertPoint";
        QTest::newRow("MeasurePP") << "MeasurePP";
    }

    void markingNeedsADocument()
    {
        QFETCH(QString, command);
        // The context was made with no document, so no viewer host exists. Both commands cancel
        // before any prompt and make no dimension style.
        QVERIFY(!Sketvon::viewerHost());
        script({"0,0", "10,0", "5,5"});
        const QString before = state();
        QCOMPARE(run(command), QStringLiteral("cancel"));
        QVERIFY(m_io.prompts.empty());
        QCOMPARE(state(), before);
        OdDbDimStyleTablePtr styles = m_db->getDimStyleTableId().safeOpenObject();
        QVERIFY(styles->getAt(OdString(OD_T("OdaDimStyle"))).isNull());
    }

    // --- the dimension style of MeasurePP -----------------------------------------------

    // A style of that name is used as it is; a new one has ticks, no extension line
    // offset and the sizes of the drawing units, as ezdxf reads them from our file.
    void measuringDimensionStyle()
    {
        // A second call returns the same style rather than a new one.
        const OdDbObjectId made = getOrCreateDimStyle(m_db, OD_T("OdaDimStyle"));
        QCOMPARE(getOrCreateDimStyle(m_db, OD_T("OdaDimStyle")), made);
        OdDbObjectId kept;
        {
            OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::createObject();
            style->setName(OD_T("Kept"));
            style->setDimtxt(2.5);
            OdDbDimStyleTablePtr styles = m_db->getDimStyleTableId().safeOpenObject(OdDb::kForWrite);
            kept = styles->add(style);
        }
        // An existing style is returned untouched; ezdxf still reads its dimtxt as 2.5.
        QCOMPARE(getOrCreateDimStyle(m_db, OD_T("Kept")), kept);
        const QJsonObject read = python(QStringLiteral(EZDXF_COMMANDS), {QStringLiteral("dimensions"), written()})
                                     .toObject()[QStringLiteral("dimstyles")]
                                     .toObject();
        const QJsonObject style = read[QStringLiteral("OdaDimStyle")].toObject();
        // The new style, as ezdxf reads it from the written file: separate oblique ticks at both
        // ends, no extension line offset, text 500 and tick size 120.
        QCOMPARE(style[QStringLiteral("dimtxsty")].toString(), QStringLiteral("Standard"));
        QCOMPARE(style[QStringLiteral("dimsah")].toInt(), 1);
        QCOMPARE(style[QStringLiteral("dimblk1")].toString(), QStringLiteral("_OBLIQUE"));
        QCOMPARE(style[QStringLiteral("dimblk2")].toString(), QStringLiteral("_OBLIQUE"));
        QCOMPARE(style[QStringLiteral("dimexo")].toDouble(), 0.0);
        QCOMPARE(style[QStringLiteral("dimtxt")].toDouble(), 500.0);
        QCOMPARE(style[QStringLiteral("dimasz")].toDouble(), 120.0);
        QCOMPARE(read[QStringLiteral("Kept")].toObject()[QStringLiteral("dimtxt")].toDouble(), 2.5);
    }

    // --- MoveStretch ----------------------------------------------------------------------

    // A Ctrl-pick moves the picked segment of P; its drag copy is that segment.
    void moveByParts()
    {
        m_io.ctrl = true;
        QString dragged;
        QString rubber;
        // Records the drag copies and the rubber line each time the command shows a
        // TransformTracker.
        m_io.seeTracker = [&](OdEdPointTracker* tracker) {
            auto* transform = dynamic_cast<TransformTracker*>(tracker);
            if (!transform)
                return;
            QStringList copies;
            for (const OdDbEntityPtr& copy : transform->dragEntities()) {
                auto* line = dynamic_cast<OdDbLine*>(copy.get());
                copies << (line ? text(line->startPoint()) + text(line->endPoint()) : QStringLiteral("?"));
            }
            dragged = copies.join(QLatin1Char(' '));
            rubber = text(transform->rubberLine()->startPoint()) + text(transform->rubberLine()->endPoint()) +
                     QString::number(transform->rubberLine()->colorIndex());
        };
        // With Ctrl held, 110,5 picks P's segment from (110,0) to (110,10). The empty answer ends
        // the selection and 110,0 is the base point. The last answer lands at (115,0) after the
        // tracker is shown at (120,3) and at (115,0).
        script({"110,5", "<empty>", "110,0"});
        m_io << Answer::pointAt(P(115, 0), {P(120, 3), P(115, 0)});
        QCOMPARE(run("MoveStretch"), QString());
        // The drag copy is only the picked segment, moved by (5, 0).
        QCOMPARE(dragged, QStringLiteral("(115 0 0)(115 10 0)"));
        QCOMPARE(rubber, QStringLiteral("(110 0 0)(115 0 0)3"));
        QCOMPARE(m_io.prompts.front().text, QStringLiteral("选择要移动的对象:"));
        QCOMPARE(m_io.prompts.back().options, 0x84);
        // P is the third model-space entity. Both ends of the picked segment move by (5, 0) and
        // the first vertex stays.
        const QString moved = state().split('\n')[2];
        QVERIFY2(moved.endsWith(QStringLiteral("(100 0 0) (115 0 0) (115 10 0)")), qPrintable(moved));
        QVERIFY(!lit(m_p));
        QCOMPARE(m_db->numActiveTransactions(), 0);
        undoAll();
    }

    void moveToTheBasePoint()
    {
        // The target equals the base point, so the drawing must stay as it was, with no highlight
        // left on L1.
        script({"5,0", "<empty>", "0,0", "0,0"});
        const QString before = state();
        QCOMPARE(run("MoveStretch"), QString());
        QCOMPARE(state(), before);
        QVERIFY(!lit(m_l1));
    }

    void moveEnds_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("prompts");
        // The prompt counts show where each row stopped: the selection, the base point, or the
        // target. An empty answer at the target cancels like Esc.
        QTest::newRow("Esc with nothing selected") << QStringList{"<esc>"} << "" << 1;
        QTest::newRow("Esc at the base point") << QStringList{"5,0", "<empty>", "<esc>"} << "cancel" << 3;
        QTest::newRow("Esc at the target") << QStringList{"5,0", "<empty>", "0,0", "<esc>"} << "cancel" << 4;
        QTest::newRow("right click at the target") << QStringList{"5,0", "<empty>", "0,0", "<empty>"} << "cancel" << 4;
    }

    void moveEnds()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, outcome);
        QFETCH(int, prompts);
        script(answers);
        const QString before = state();
        QCOMPARE(run("MoveStretch"), outcome);
        QCOMPARE(int(m_io.prompts.size()), prompts);
        QCOMPARE(state(), before);
        QVERIFY(!lit(m_l1));
        QCOMPARE(m_db->numActiveTransactions(), 0);
    }

    // A member that fails to move takes the move back: the members before it return.
    void moveFailsHalfWay()
    {
        // A ThrowingLine at y = 40 that, with fail set, throws when the move transforms it.
        OdSmartPtr<SectionTest::ThrowingLine> line = SectionTest::ThrowingLine::createObject();
        line->setStartPoint(P(0, 40));
        line->setEndPoint(P(10, 40));
        const OdDbObjectId failing = DrawingTest::appendToModelSpace(m_db, line);
        line = nullptr;
        // Updated so the offscreen views draw the new line and the pick at 5,40 can select it.
        m_layout->update();
        SectionTest::ThrowingLine::fail = true;
        // Selects L1 and then the failing line, and moves them by (5, 5).
        script({"5,0", "5,40", "<empty>", "0,0", "5,5"});
        const QString before = state();
        QCOMPARE(run("MoveStretch"), QStringLiteral("error %1").arg(int(eInvalidInput)));
        // The exception reaches run, yet the drawing is as before, with no highlight and no open
        // transaction left.
        QCOMPARE(state(), before);
        QVERIFY(!lit(m_l1));
        QVERIFY(!lit(failing));
        QCOMPARE(m_db->numActiveTransactions(), 0);
        SectionTest::ThrowingLine::fail = false;
    }
};

TRV_TEST_MAIN(TestSectionCommands)
#include "tst_sectioncommands.moc"
