// The command context's point input at the real view's prompt: a test command run by
// the document's executor asks for a point and the view is answered as a user would.

#include "ExDbCommandContext.h"
#include "MainFrm.h"
#include "OdEdCommandStack.h"
#include "OdEdExceptions.h"
#include "OdGsModel.h"
#include "OdGsView.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "SketvonView.h"
#include "TestMain.h"
#include "ViewScript.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>

using CommandsTest::ViewScript;

namespace {

// Qt test of point input at the real view's prompt. Each test sets the fields of one shared point
// command (reset in init), queues a scripted answer in a ViewScript on the view, then runs the
// command by name through the document's executor. It then checks the command's outcome, whether
// the run completed, and the view and status bar once the prompt has ended. initTestCase must
// start the application and register the command before any test, and cleanupTestCase removes it
// and closes the document. The rubber-band test also counts the records in the view's main and
// overlay models while the prompt is up.
CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

// Asks one point with the options, default and keywords a test sets, and keeps what
// came of it.
class PointCommand : public OdEdCommand {
public:
    // Passed unchanged as the options argument of getPoint, and set back to 0 by init before each
    // test.
    int options = 0;
    // When set, its address is given to getPoint as the default point; otherwise null is passed.
    std::optional<OdGePoint3d> defaultPoint;
    OdString keywords;
    QString outcome;
    // Written only when getPoint returns a point, so a run ending in a keyword, empty input or
    // cancel leaves the previous value here.
    OdGePoint3d point;
    const OdString groupName() const override { return OD_T("ViewerCommandsTest"); }
    const OdString globalName() const override { return OD_T("ViewerCommandsTestPoint"); }
    // Each input exception becomes a text outcome. Only a cancel is thrown on, so the executor
    // sees that run fail while all the others end normally.
    void execute(OdEdCommandContext* context) override
    {
        // Stays "none" if getPoint throws anything not caught below.
        outcome = QStringLiteral("none");
        OdDbUserIOPtr io = OdDbCommandContextPtr(context)->userIO();
        try {
            const OdGePoint3d p = io->getPoint(OD_T("Point:"), options, defaultPoint ? &*defaultPoint : nullptr,
                                              keywords);
            point = p;
            // Coordinates print as plain numbers, so typing 10,20 gives "point 10 20 0" as the
            // answers data expects.
            outcome = QStringLiteral("point %1 %2 %3").arg(p.x).arg(p.y).arg(p.z);
        } catch (const OdEdKeyword& keyword) {
            outcome = QStringLiteral("keyword %1").arg(keyword.keywordIndex());
        } catch (const OdEdEmptyInput&) {
            outcome = QStringLiteral("empty");
        } catch (const OdEdOtherInput& other) {
            outcome = QStringLiteral("other ") + other.string().toQString();
        } catch (const OdEdCancel&) {
            outcome = QStringLiteral("cancel");
            // Thrown on so that ExecuteCommand reports failure, and the answers test then expects
            // an "Error: " line on the document's output.
            throw;
        }
    }
};

// The models the view draws with: the drawing's and the overlays.
struct Models {
    // The sum of record counts over all main-type drawables, not a count of models.
    OdUInt64 main = 0;
    // Only counted and compared by size, never dereferenced after modelsOf returns.
    std::vector<OdGsModel*> overlays;
    OdUInt64 overlayRecords = 0;
};

// Entries without a model are skipped, and every model that is not kMain counts as an overlay.
Models modelsOf(CSketvonView* view)
{
    Models models;
    for (const OdGsView::DrawableEntry& entry : view->GetGsView()->drawables()) {
        if (entry.model.isNull())
            continue;
        if (entry.model->renderType() == OdGsModel::kMain) {
            models.main += entry.model->recordCount();
        } else {
            models.overlays.push_back(entry.model.get());
            models.overlayRecords += entry.model->recordCount();
        }
    }
    return models;
}

} // namespace

class TestCommandView : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The test object owns this command. It stays registered from initTestCase until
    // cleanupTestCase removes it.
    OdStaticRxObject<PointCommand> m_command;
    // Becomes null if the document is destroyed, so document() then makes a new one.
    QPointer<CSketvonDoc> m_document;

    CSketvonDoc* document()
    {
        if (!m_document)
            m_document = qobject_cast<CSketvonDoc*>(app().newDocument());
        return m_document;
    }

    // The script is started before ExecuteCommand so its answers are ready once the prompt
    // appears. The result is true only if the command completed and the script reports it
    // finished.
    bool runPoint(ViewScript& script)
    {
        script.start();
        const bool done = document()->ExecuteCommand(QStringLiteral("ViewerCommandsTestPoint"), false);
        return done && script.finished();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Points configuration at the temporary directory before InitInstance reads it, so the run
        // stays out of the user's own settings.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        QVERIFY(app().InitInstance());
        odedRegCmds()->addCommand(&m_command);
        // Every test drives this view, so a document without one fails the whole case.
        QVERIFY(document()->GetView());
    }

    void init()
    {
        // Settings from the previous row or test would otherwise carry over into this one.
        m_command.options = 0;
        m_command.defaultPoint.reset();
        m_command.keywords = OdString();
        m_command.outcome.clear();
        QVERIFY(document());
    }

    void cleanupTestCase()
    {
        odedRegCmds()->removeCmd(&m_command);
        if (m_document)
            m_document->onCloseDocument();
        QCOMPARE(app().ExitInstance(), 0);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("withDefault");
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("completed");
        QTest::newRow("typed point") << "10,20" << 0 << false << "" << "point 10 20 0" << true;
        QTest::newRow("Esc") << "<esc>" << 0 << false << "" << "cancel" << false;
        QTest::newRow("right click") << "<right>" << 0 << false << "" << "cancel" << false;
        // With a default point, both a right click and Esc yield (5,5,0) and the command completes
        // instead of being cancelled.
        QTest::newRow("right click with default") << "<right>" << 0 << true << "" << "point 5 5 0" << true;
        QTest::newRow("Esc with default") << "<esc>" << 0 << true << "" << "point 5 5 0" << true;
        QTest::newRow("Esc, empty raised") << "<esc>" << int(0x80000000) << false << "" << "empty" << true;
        QTest::newRow("keyword") << "u" << 0 << false << "Undo Close" << "keyword 0" << true;
        QTest::newRow("word") << "x" << 0 << false << "Undo Close" << "other x" << true;
    }

    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(int, options);
        QFETCH(bool, withDefault);
        QFETCH(QString, keywords);
        QFETCH(QString, outcome);
        QFETCH(bool, completed);
        m_command.options = options;
        if (withDefault)
            m_command.defaultPoint = OdGePoint3d(5, 5, 0);
        m_command.keywords = OdString(keywords);
        ViewScript script(document()->GetView());
        if (answer == QLatin1String("<esc>"))
            script.escape();
        else if (answer == QLatin1String("<right>"))
            script.rightClick();
        else
            script.type(answer);
        // The spy is made before the run so it catches the error line emitted during
        // ExecuteCommand. Only its last message is checked.
        QSignalSpy output(document(), &CSketvonDoc::output);
        QCOMPARE(runPoint(script), completed);
        QCOMPARE(m_command.outcome, outcome);
        if (!completed)
            QVERIFY(output.last().at(0).toString().startsWith(QLatin1String("Error: ")));
        // However the run ended, the document must be free and the view back in idle mode.
        QVERIFY(!document()->isBusy());
        QCOMPARE(document()->GetView()->inputMode(), int(CSketvonView::IdleMode));
        // However the command ended, its prompt is gone from the view and the status bar.
        QVERIFY(document()->GetView()->promptWindow()->isHidden());
        auto* frame = qobject_cast<CMainFrame*>(app().mainFrame());
        QVERIFY(frame);
        QCOMPARE(frame->statusPaneText(1), QString());
    }

    void clickedPoint()
    {
        m_command.options = 0x40 | 0x2;
        ViewScript script(document()->GetView());
        const OdGePoint3d target(2, 3, 0);
        script.click(target);
        QVERIFY(runPoint(script));
        QVERIFY(m_command.outcome.startsWith(QLatin1String("point ")));
        // The point under the pixel where the target shows.
        CSketvonView* view = document()->GetView();
        // The target's pixel mapped back to world space: x and y must equal this round trip
        // exactly, while the distance bound allows for pixel rounding.
        const OdGePoint3d expected = view->ScreenToWorld(view->WorldToScreen(target));
        QCOMPARE(m_command.point.x, expected.x);
        QCOMPARE(m_command.point.y, expected.y);
        QVERIFY(m_command.point.distanceTo(target) < 1.0);
        // The picked point must also become the context's last point.
        QCOMPARE(document()->cmdCtx()->getLASTPOINT().x, m_command.point.x);
        QCOMPARE(document()->cmdCtx()->getLASTPOINT().y, m_command.point.y);
    }

    // The rubber band is drawn anew at each move, into its own overlay model; the
    // drawing is never drawn again, and the band goes with the prompt.
    void rubberBandFollowsTheCursor()
    {
        m_command.options = 0x4 | 0x40;
        // Each run starts from the same last point at the origin.
        document()->cmdCtx()->setLASTPOINT(OdGePoint3d(0, 0, 0));
        CSketvonView* view = document()->GetView();
        // Updated before counting so the baseline reflects what is already drawn.
        view->device()->update();
        const Models before = modelsOf(view);
        ViewScript script(view);
        std::vector<Models> seen;
        for (const OdGePoint3d& p : {OdGePoint3d(10, 10, 0), OdGePoint3d(20, 5, 0), OdGePoint3d(30, 30, 0)}) {
            script.move(p);
            // Runs while the prompt is still waiting, right after each move, taking a snapshot of
            // the models at that moment.
            script.check([&seen](CSketvonView* v) {
                v->device()->update();
                seen.push_back(modelsOf(v));
            });
        }
        script.type(QStringLiteral("1,1"));
        QVERIFY(runPoint(script));
        QCOMPARE(m_command.outcome, QStringLiteral("point 1 1 0"));
        QCOMPARE(int(seen.size()), 3);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            QCOMPARE(seen[i].main, before.main);
            // While the prompt is up there is exactly one extra overlay, and its record count
            // grows by one with each move.
            QCOMPARE(int(seen[i].overlays.size()), int(before.overlays.size()) + 1);
            if (i > 0)
                QCOMPARE(seen[i].overlayRecords, seen[i - 1].overlayRecords + 1);
        }
        view->device()->update();
        const Models after = modelsOf(view);
        // Once the prompt has ended, the extra overlay is gone and the drawing's record count is
        // unchanged.
        QCOMPARE(after.overlays.size(), before.overlays.size());
        QCOMPARE(after.main, before.main);
    }

};

int main(int argc, char* argv[])
{
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    // The application gets only the program name, and the full argc and argv go to the test
    // runner, so test options are not parsed by the application.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    TestCommandView test;
    // The test is run only after the screens are kept, and its exit code passes through finish.
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}

#include "tst_commandview.moc"
