// SelectObject, UnselectObject and ZoomWin in the viewer's own document and view,
// answered at the view's prompt as a user would.

#include "DrawingFixture.h"
#include "ExDbCommandContext.h"
#include "MainFrameBase.h"
#include "OdDbBlockTable.h"
#include "OdDbEntity.h"
#include "OdDbLine.h"
#include "OdDbObjectIterator.h"
#include "OdEdCommandStack.h"
#include "OdGsView.h"
#include "RibbonBar.h"
#include "RibbonTables.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "SketvonView.h"
#include "SpreadsheetExport.h"
#include "TestMain.h"
#include "ViewScript.h"

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using CommandsTest::ViewScript;

namespace {

CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

OdGePoint3d P(double x, double y)
{
    return OdGePoint3d(x, y, 0.0);
}

// Opens the object for read and reports whether it is a highlighted entity; an id that is not an
// entity gives false, since the cast then yields null.
bool lit(const OdDbObjectId& id)
{
    OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForRead).get());
    return !entity.isNull() && entity->isHighlighted();
}

// Takes the export in place of the spreadsheet file.
class RecordingWriter : public SpreadsheetExport::Writer {
public:
    // Counts each call and records how many entities the selection held, 0 for a null selection;
    // if the flag it points to is set at the time of the call, it marks that the export ran while
    // the command was still executing, which the tests require never happens.
    void write(QWidget*, OdDbSelectionSet* selection, const QString&, const OdGeMatrix3d&) override
    {
        ++calls;
        members = selection ? selection->numEntities() : 0;
        if (executing && *executing)
            insideExecutor = true;
    }
    // Points at the test's m_executing flag; left null, the inside-executor check is skipped.
    const bool* executing = nullptr;
    int calls = 0;
    OdUInt32 members = 0;
    bool insideExecutor = false;
};

// True once every event posted before the call has been handled.
bool drainPosted()
{
    // A zero-time single shot is queued behind every event already posted, so once its lambda sets
    // reached, all earlier events have been handled; the wait gives up after 60 seconds and then
    // returns false.
    bool reached = false;
    QTimer::singleShot(0, [&reached] { reached = true; });
    return QTest::qWaitFor([&reached] { return reached; }, 60000);
}

} // namespace

class TestSelectionCommands : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // QPointer so the pointer turns null if the document is destroyed, which cleanupTestCase
    // checks before closing it.
    QPointer<CSketvonDoc> m_document;
    // The first and second entities the model-space iterator yields in initTestCase.
    OdDbObjectId m_l1;
    OdDbObjectId m_l2;
    // Incremented by the follow-up handler; m_ranInsideExecutor records whether any run happened
    // while m_executing was true.
    int m_followUps = 0;
    bool m_executing = false;
    bool m_ranInsideExecutor = false;

    CSketvonView* view() const { return m_document->GetView(); }
    OdExEditorObject* editor() const { return m_document->cmdCtx()->editorObject(); }

    // Renders the working set in set order as "L1", "L2" or "?" for any other id, joined by
    // spaces; a null or empty set both give a string that compares equal to QString(), which the
    // tests use for nothing selected.
    QString working() const
    {
        QStringList names;
        OdDbSelectionSetPtr set = editor()->workingSSet();
        if (set.isNull())
            return QString();
        for (const OdDbObjectId& id : set->objectIdArray())
            names << (id == m_l1 ? "L1" : id == m_l2 ? "L2" : "?");
        return names.join(' ');
    }

    // Arms the script before the command so its answers are queued when the command prompts; the
    // return value is only whether the script used up all its answers.
    bool run(ViewScript& script, const QString& command)
    {
        script.start();
        m_document->ExecuteCommand(command, false);
        return script.finished();
    }

    // The view shows x from -50 to 50 over its width, field 1000 x 800.
    void resetView()
    {
        // Eye one unit above the origin looking down z with y up; the target at the origin is what
        // zoomWindow's not-zoomed rows expect to find unchanged.
        view()->GetGsView()->setView(P(0, 0) + OdGeVector3d::kZAxis, P(0, 0), OdGeVector3d::kYAxis, 1000.0, 800.0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Points the XDG config home into the temporary folder before InitInstance, so the
        // application's settings are read from and written there.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        QVERIFY(app().InitInstance());
        // Two lines, L1 (0,0)-(10,0) and L2 (0,20)-(10,20), in the smallest DXF.
        const QString path = m_dir.filePath(QStringLiteral("lines.dxf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0\nSECTION\n2\nENTITIES\n"
                   "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
                   "0\nLINE\n8\n0\n10\n0\n20\n20\n30\n0\n11\n10\n21\n20\n31\n0\n"
                   "0\nENDSEC\n0\nEOF\n");
        file.close();
        // A file that fails to open or a document of another type yields null, and the QVERIFY
        // stops the run.
        m_document = qobject_cast<CSketvonDoc*>(app().openDocumentFile(path));
        QVERIFY(m_document && view());
        // The two QVERIFYs on done() guard against a drawing with fewer than two entities.
        OdDbBlockTableRecordPtr model = m_document->database()->getModelSpaceId().safeOpenObject();
        OdDbObjectIteratorPtr it = model->newIterator();
        QVERIFY(!it->done());
        m_l1 = it->objectId();
        it->step();
        QVERIFY(!it->done());
        m_l2 = it->objectId();
        // The frame is sized and shown so the view has a real area for points to map to; the wait
        // returns once the window is exposed.
        QWidget* frame = view()->window();
        frame->resize(1200, 1000);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        // Registers the handler for follow-up command 42001; it counts runs and records whether
        // any ran while m_executing was set, which followUpCommandIsPosted checks.
        m_document->onCommand(42001, [this] {
            m_ranInsideExecutor = m_ranInsideExecutor || m_executing;
            ++m_followUps;
        });

        // The export reads its folder from the ribbon's box.
        auto* main = qobject_cast<Frame::MainFrameBase*>(app().mainFrame());
        QVERIFY(main);
        // Adds an edit box with id 32800 to the first panel of the first category before loading
        // the table, then fills it with a path in the temporary folder.
        Frame::RibbonTable table = Frame::ribbonTable308();
        Frame::RibbonButton box;
        box.id = 32800;
        box.kind = Frame::RibbonButton::EditBox;
        table.categories[0].panels[0].buttons << box;
        Frame::RibbonBar* bar = main->loadRibbon(table);
        // findWidget runs only if loadRibbon returned a bar; otherwise edit stays null and the
        // verify fails.
        auto* edit = qobject_cast<QLineEdit*>(bar ? bar->findWidget(32800) : nullptr);
        QVERIFY(edit);
        edit->setText(m_dir.filePath(QStringLiteral("export")));
    }

    void cleanupTestCase()
    {
        if (m_document)
            m_document->onCloseDocument();
        // ExitInstance must return 0 for the run to pass.
        QCOMPARE(app().ExitInstance(), 0);
    }

    void selectObjectReplacesTheWorkingSet()
    {
        // Centres on (5,10) with a 50 x 40 field so both lines, at y 0 and y 20, are in view and
        // the click at (5,20) falls on the middle of L2.
        view()->GetGsView()->setView(P(5, 10) + OdGeVector3d::kZAxis, P(5, 10), OdGeVector3d::kYAxis, 50.0, 40.0);
        view()->Refresh();
        // Lets the refreshed view be drawn before the script's points are mapped.
        QCoreApplication::processEvents();
        // Preloads L1 as selected and lit, so picking L2 shows SelectObject replaces the set:
        // afterwards it holds only L2 and L1 is no longer lit.
        OdDbSelectionSetPtr first = OdDbSelectionSet::createObject(m_document->database());
        first->append(m_l1);
        editor()->setWorkingSSet(first);
        OdDbEntityPtr(m_l1.safeOpenObject())->highlight(true);

        ViewScript script(view());
        script.click(P(5, 20)).escape();
        QVERIFY(run(script, "SelectObject"));
        QCOMPARE(working(), QStringLiteral("L2"));
        QVERIFY(!lit(m_l1));
        QVERIFY(lit(m_l2));

        // UnselectObject unlights; the working set keeps them.
        ViewScript none(view());
        // A script with no answers, so UnselectObject must finish without prompting.
        QVERIFY(run(none, "UnselectObject"));
        QVERIFY(!lit(m_l2));
        QCOMPARE(working(), QStringLiteral("L2"));
    }

    void selectObjectWithNothingPicked()
    {
        // Runs after selectObjectReplacesTheWorkingSet, whose L2 is still in the working set; Esc
        // alone must leave the set empty, so SelectObject clears the earlier set even with nothing
        // picked.
        ViewScript script(view());
        script.escape();
        QVERIFY(run(script, "SelectObject"));
        QCOMPARE(working(), QString());
    }

    // The follow-up command runs from the event loop, after the executor returned;
    // Esc with nothing picked hands over all the same.
    void followUpCommandIsPosted_data()
    {
        // pick decides whether L2 is clicked before Esc; followUp is the command id given to
        // ExecuteCommand, 0 for none; runs is how often the handler must have run in the end.
        QTest::addColumn<bool>("pick");
        QTest::addColumn<int>("followUp");
        QTest::addColumn<int>("runs");
        QTest::newRow("pick") << true << 42001 << 1;
        QTest::newRow("nothing picked") << false << 42001 << 1;
        QTest::newRow("no follow-up") << true << 0 << 0;
    }

    void followUpCommandIsPosted()
    {
        QFETCH(bool, pick);
        QFETCH(int, followUp);
        QFETCH(int, runs);
        // Reset per row, since the members keep their values across rows.
        m_followUps = 0;
        m_ranInsideExecutor = false;
        ViewScript script(view());
        if (pick)
            script.click(P(5, 20));
        script.escape();
        script.start();
        // m_executing brackets only the ExecuteCommand call, so a follow-up run synchronously
        // inside it would set m_ranInsideExecutor.
        m_executing = true;
        QVERIFY(m_document->ExecuteCommand(QStringLiteral("SelectObject"), false, followUp));
        m_executing = false;
        QVERIFY(script.finished());
        // Zero right after the return shows the follow-up was posted rather than called.
        QCOMPARE(m_followUps, 0);
        // A short wait, then polling for up to 60 seconds; for the "no follow-up" row the count
        // must still be 0 after the wait.
        QTest::qWait(50);
        QTRY_COMPARE_WITH_TIMEOUT(m_followUps, runs, 60000);
        QVERIFY(!m_ranInsideExecutor);
        QCOMPARE(working(), pick ? QStringLiteral("L2") : QString());
    }

    // The ribbon's button: 32798 selects and hands over to the export, 32799, whose own
    // handler runs from the event loop once the executor returned, also when nothing
    // was picked; SelectObject typed at the command line hands over to nothing.
    void selectForExport_data()
    {
        // how is the ribbon route through routeCommand or typing at the view; selected is the
        // working() string expected after selection; exports is the number of writer calls
        // expected after the drains.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("pick");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("exports");
        QTest::newRow("button, pick") << "button" << true << "L2" << 1;
        QTest::newRow("button, nothing picked") << "button" << false << "" << 1;
        QTest::newRow("typed") << "typed" << true << "L2" << 0;
    }

    void selectForExport()
    {
        QFETCH(QString, how);
        QFETCH(bool, pick);
        QFETCH(QString, selected);
        QFETCH(int, exports);
        // The ribbon route acts on the active document, so the test's document must be it.
        QCOMPARE(app().activeDocument(), static_cast<Frame::DocumentBase*>(m_document.data()));
        RecordingWriter writer;
        writer.executing = &m_executing;
        // Puts the recorder in place of the spreadsheet file for this row; it is set back to
        // nullptr before writer, a local, goes out of scope.
        m_document->setSpreadsheetWriter(&writer);
        ViewScript script(view());
        if (pick)
            script.click(P(5, 20));
        script.escape();
        script.start();
        m_executing = true;
        if (how == QLatin1String("button")) {
            QVERIFY(app().routeCommand(32798));
        } else {
            // Sends the command name key by key, then Enter, as typed at the command line.
            for (const QChar c : QStringLiteral("SelectObject"))
                view()->sendChar(c.unicode());
            view()->sendChar(Frame::CharCodes::Enter);
        }
        m_executing = false;
        QVERIFY(script.finished());
        QCOMPARE(working(), selected);
        // No export may have happened by the time the command returned.
        QCOMPARE(writer.calls, 0);
        // What the export takes is what the working set holds when it runs: with
        // nothing picked it runs all the same, on what is there by then.
        if (!pick) {
            // Only when nothing was picked: a set holding L1 is put in place before the posted
            // export runs, so members of 1 shows the export read the working set when it ran.
            OdDbSelectionSetPtr later = OdDbSelectionSet::createObject(m_document->database());
            later->append(m_l1);
            editor()->setWorkingSSet(later);
        }
        // Two drains: the first handles what the command posted, the second anything posted while
        // the first batch ran, such as the export's own handler.
        QVERIFY(drainPosted());
        QVERIFY(drainPosted());
        m_document->setSpreadsheetWriter(nullptr);
        QCOMPARE(writer.calls, exports);
        QVERIFY(!writer.insideExecutor);
        if (exports)
            QCOMPARE(writer.members, OdUInt32(1));
        editor()->unselect();
    }

    // An error raised by an answer at the prompt (a point far beyond what the device
    // can map) ends the selection with nothing selected or lit, and the command
    // itself ends normally.
    void errorAtThePrompt()
    {
        ViewScript script(view());
        script.click(P(5, 20)).type(QStringLiteral("1e12,0"));
        script.start();
        QVERIFY(m_document->ExecuteCommand(QStringLiteral("SelectObject"), false));
        QVERIFY(script.finished());
        // L2, clicked before the error, is not kept either: the whole selection is dropped.
        QCOMPARE(working(), QString());
        QVERIFY(!lit(m_l1) && !lit(m_l2));
    }

    void selectObjectWithoutTheViewCancels()
    {
        OdDbSelectionSetPtr first = OdDbSelectionSet::createObject(m_document->database());
        first->append(m_l1);
        editor()->setWorkingSSet(first);
        // Clears the context's reserved pointer for the run; with it null SelectObject must end
        // without prompting, and the L1 set put in place before stays as it was. It is restored
        // before the comparison.
        ExDbCommandContext* context = m_document->cmdCtx();
        void* reserved = context->reservedPointer();
        context->setReservedPointer(nullptr);
        ViewScript none(view());
        QVERIFY(run(none, "SelectObject"));
        context->setReservedPointer(reserved);
        QCOMPARE(working(), QStringLiteral("L1"));
    }

    // A session on a sample drawing, with pictures when SKETVON_SCREENSHOT_DIR names a
    // folder: a crossing box, ALL, ALL with Remove and a pick on a line, a fence, the
    // ribbon's select-for-export button, UnselectObject, then ZoomWin around the middle.
    void sampleSession()
    {
        // SKETVON_SAMPLE_DIR is a string macro joined to the literal; the test is skipped when the
        // file is missing.
        const QString path = QStringLiteral(SKETVON_SAMPLE_DIR "/2000/TS1.dxf");
        if (!QFile::exists(path))
            QSKIP("no sample drawing");
        QPointer<CSketvonDoc> document = qobject_cast<CSketvonDoc*>(app().openDocumentFile(path));
        QVERIFY(document && document->GetView());
        CSketvonView* sampleView = document->GetView();
        QWidget* frame = sampleView->window();
        // The frame's layout settles over a few rounds of events.
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Grows the frame by the gap between frame and view, so the view itself reaches
                // 1000 x 800; repeats until that size holds.
                frame->resize(1000 + frame->width() - sampleView->width(),
                              800 + frame->height() - sampleView->height());
                QCoreApplication::processEvents();
                return sampleView->size() == QSize(1000, 800);
            },
            60000));
        // Waits until the sample is the active document, since the ribbon route later acts on it.
        QTRY_COMPARE_WITH_TIMEOUT(app().activeDocument(), static_cast<Frame::DocumentBase*>(document.data()), 60000);
        const QString shots = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
        // Refreshes and processes events each time; the picture is saved only when the variable
        // names a folder.
        auto shoot = [&](const char* name) {
            sampleView->Refresh();
            QCoreApplication::processEvents();
            if (!shots.isEmpty())
                QVERIFY(sampleView->grab().toImage().save(QDir(shots).filePath(QString::fromLatin1(name))));
        };
        // Maps a fraction of the view, 0 to 1 on each axis, to a world point typed as "x,y"; for
        // example fx 0.6 in a field 200 wide gives eye x 20 before the eye-to-world transform.
        auto world = [&](double fx, double fy) {
            OdGsView* gs = sampleView->GetGsView();
            const OdGePoint3d p = gs->eyeToWorldMatrix()
                                  * OdGePoint3d((fx - 0.5) * gs->fieldWidth(), (fy - 0.5) * gs->fieldHeight(), 0.0);
            return QStringLiteral("%1,%2").arg(p.x, 0, 'f', 6).arg(p.y, 0, 'f', 6);
        };
        auto workingSet = [&] { return document->cmdCtx()->editorObject()->workingSSet(); };
        auto working = [&] { return workingSet()->numEntities(); };
        auto selectObject = [&](ViewScript& script) {
            script.start();
            return document->ExecuteCommand(QStringLiteral("SelectObject"), false) && script.finished();
        };

        ViewScript crossing(sampleView);
        // Crossing box between fractions 0.4 and 0.6 on both axes, the middle fifth of the view;
        // Esc ends the selection.
        crossing.type("C").type(world(0.6, 0.4)).type(world(0.4, 0.6)).escape();
        QVERIFY(selectObject(crossing));
        const OdUInt32 boxed = working();
        QVERIFY(boxed > 0);
        shoot("select-crossing.png");

        // A line, picked at its middle, leaves the whole selection.
        OdDbObjectId line;
        OdGePoint3d middle;
        {
            OdDbBlockTableRecordPtr model = document->database()->getModelSpaceId().safeOpenObject();
            // Stops at the first line in model space; middle is start plus half of start-to-end,
            // so (0,0)-(10,20) gives (5,10).
            for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done() && line.isNull(); it->step()) {
                OdDbLinePtr candidate = OdDbLine::cast(it->entity());
                if (candidate.isNull())
                    continue;
                line = it->objectId();
                middle = candidate->startPoint() + (candidate->endPoint() - candidate->startPoint()) / 2.0;
            }
        }
        QVERIFY(!line.isNull());
        ViewScript all(sampleView);
        all.type("ALL").escape();
        QVERIFY(selectObject(all));
        const OdUInt32 everything = working();
        // ALL must catch more than the crossing box, and the chosen line among them.
        QVERIFY(everything > boxed);
        QVERIFY(workingSet()->isMember(line));
        shoot("select-all.png");

        ViewScript remove(sampleView);
        // Selects all, switches to Remove with R, then the pick at the line's middle takes only it
        // out, so the count drops by exactly one and the line is unlit.
        remove.type("ALL").type("R").click(middle).escape();
        QVERIFY(selectObject(remove));
        QCOMPARE(working(), everything - 1);
        QVERIFY(!workingSet()->isMember(line));
        QVERIFY(!lit(line));
        shoot("select-remove.png");

        ViewScript fence(sampleView);
        // A fence across the horizontal middle from 5% to 95% of the width, with one more Esc
        // queued than the other selections use.
        fence.type("F").type(world(0.05, 0.5)).type(world(0.95, 0.5)).escape().escape();
        QVERIFY(selectObject(fence));
        const OdUInt32 fenced = working();
        // The fence must catch some entities but not all.
        QVERIFY(fenced > 0 && fenced < everything);
        shoot("select-fence.png");

        // The ribbon's button: the export takes the line once the executor returned.
        RecordingWriter writer;
        writer.executing = &m_executing;
        document->setSpreadsheetWriter(&writer);
        ViewScript button(sampleView);
        // Picks only the line; after the button the set is that one line, lit, and no export has
        // run yet.
        button.click(middle).escape();
        button.start();
        m_executing = true;
        QVERIFY(app().routeCommand(32798));
        m_executing = false;
        QVERIFY(button.finished());
        QCOMPARE(working(), OdUInt32(1));
        QVERIFY(workingSet()->isMember(line));
        QVERIFY(lit(line));
        QCOMPARE(writer.calls, 0);
        // Polls until the export runs, then drains so a second export would show in the count.
        QTRY_COMPARE_WITH_TIMEOUT(writer.calls, 1, 60000);
        QVERIFY(drainPosted());
        document->setSpreadsheetWriter(nullptr);
        QCOMPARE(writer.calls, 1);
        QCOMPARE(writer.members, OdUInt32(1));
        QVERIFY(!writer.insideExecutor);
        shoot("select-button.png");

        ViewScript unselect(sampleView);
        // The unselect script is never started, so the command runs with no answers queued; the
        // line must be unlit while it stays in the set.
        QVERIFY(document->ExecuteCommand(QStringLiteral("UnselectObject"), false));
        QVERIFY(!lit(line));
        QCOMPARE(working(), OdUInt32(1));
        shoot("zoomwin-before.png");
        // Width before ZoomWin; a window over the middle fifth must narrow it.
        const double before = sampleView->GetGsView()->fieldWidth();
        ViewScript zoom(sampleView);
        zoom.type(world(0.4, 0.4)).type(world(0.6, 0.6));
        zoom.start();
        QVERIFY(document->ExecuteCommand(QStringLiteral("ZoomWin"), false));
        QVERIFY(zoom.finished());
        QVERIFY(sampleView->GetGsView()->fieldWidth() < before);
        shoot("zoomwin-after.png");
        document->onCloseDocument();
    }

    void zoomWindow_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("zoomed");
        // A 100 x 50 box zooms; a zero-width box, the C keyword at the second corner and Esc at
        // the first point all leave the view as reset.
        QTest::newRow("window") << QStringList{"0,0", "100,50"} << true;
        QTest::newRow("no width") << QStringList{"0,0", "0,50"} << false;
        QTest::newRow("Cancel keyword") << QStringList{"0,0", "C"} << false;
        QTest::newRow("Esc at the first point") << QStringList{"<esc>"} << false;
    }

    void zoomWindow()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, zoomed);
        resetView();
        // The view keeps the window's shape: the field it took is the one to zoom from.
        const double width = view()->GetGsView()->fieldWidth();
        const double height = view()->GetGsView()->fieldHeight();
        ViewScript script(view());
        for (const QString& answer : answers)
            answer == "<esc>" ? script.escape() : script.type(answer);
        QVERIFY(run(script, "ZoomWin"));
        OdGsView* gs = view()->GetGsView();
        if (zoomed) {
            // The box 100 x 50 fills the field where it is tighter.
            QCOMPARE(gs->target().x, 50.0);
            QCOMPARE(gs->target().y, 25.0);
            // Worked example: if the field is 1000 x 800, factor is min(10, 16) = 10, so the new
            // field is 100 x 80 centred on (50, 25).
            const double factor = std::min(width / 100.0, height / 50.0);
            QCOMPARE(gs->fieldWidth(), width / factor);
            QCOMPARE(gs->fieldHeight(), height / factor);
        } else {
            // Not zoomed means the view is exactly as resetView left it, target at the origin and
            // field unchanged.
            QCOMPARE(gs->target().x, 0.0);
            QCOMPARE(gs->target().y, 0.0);
            QCOMPARE(gs->fieldWidth(), width);
            QCOMPARE(gs->fieldHeight(), height);
        }
    }
};

int main(int argc, char* argv[])
{
    // Installs the test message handler and keeps the previous one in TrvTest::previousHandler().
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    // The application is built with only the program name, so Qt sees none of the test's
    // arguments; the full argc and argv go to the test runner.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    TestSelectionCommands test;
    // exec runs the test object with the real arguments, and finish turns its result into the exit
    // code.
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}
#include "tst_selectioncommands.moc"
