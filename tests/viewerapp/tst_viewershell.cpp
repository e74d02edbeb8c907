// The viewer's shell in one process: the main frame's ribbon, status panes and docking
// panes, the command pane's layout tabs, the view's command line, prompts, mouse and
// device, all offscreen.

#include "CommandRouter.h"
#include "DockPane.h"
#include "DocumentManager.h"
#include "ExGlobal.h"
#include "InputParser.h"
#include "LaunchDrawing.h"
#include "MainFrm.h"
#include "OdAbstractViewPE.h"
#include "OdDbBlockTable.h"
#include "OdDbDxfWriter.h"
#include "OdDbLayout.h"
#include "OdDbLine.h"
#include "OdDbSymbolTable.h"
#include "OdEdCommandStack.h"
#include "OdEdExceptions.h"
#include "OdError.h"
#include "OutputWnd.h"
#include "RibbonBar.h"
#include "ViewerOffline.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "SketvonView.h"
#include "TestMain.h"
#include "dialogs/MessageBox.h"
#include "dialogs/SplashWindow.h"
#include "resources/FrameImages.h"
#include "looks/ApplicationLook.h"

#include <QAbstractButton>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <functional>
#include <stdexcept>

using Frame::MessageBoxRecorder;

namespace {

// Group name that every ScriptedCommand reports, so the commands these tests register sit under
// one group of their own in the command stack.
constexpr const OdChar* kTestGroup = OD_T("ViewerShellTest");

// A command that counts its runs and then calls an optional body with the command context, which
// lets a test observe whether and how often typed input, messages or routing reached it.
class ScriptedCommand : public OdEdCommand {
public:
    ScriptedCommand(const OdChar* name, std::function<void(OdEdCommandContext*)> body)
        : m_name(name), m_body(std::move(body))
    {
    }
    const OdString groupName() const override { return OdString(kTestGroup); }
    const OdString globalName() const override { return m_name; }
    // The count goes up before the body runs, so a body that throws still counts as a run.
    void execute(OdEdCommandContext* context) override
    {
        ++runs;
        // With a null body the command only counts; the typed-command and control-key tests
        // register it this way.
        if (m_body)
            m_body(context);
    }
    // Public so a test can read it before and after sending input and compare.
    int runs = 0;

private:
    OdString m_name;
    std::function<void(OdEdCommandContext*)> m_body;
};

// Trackers that count what the view hands them.
class CountingPointTracker : public OdEdPointTracker {
public:
    // Adds nothing to the view: the tracker only records the values it is handed.
    int addDrawables(OdGsView*) override { return 0; }
    void removeDrawables(OdGsView*) override {}
    // Appends every point it receives, duplicates included, so a test can count exactly how many
    // cursor positions reached the editor.
    void setValue(const OdGePoint3d& value) override { values.push_back(value); }
    std::vector<OdGePoint3d> values;
};

// Records the prompt's text after each change as a QString, in the order the view reports it.
class CountingStringTracker : public OdEdStringTracker {
public:
    int addDrawables(OdGsView*) override { return 0; }
    void removeDrawables(OdGsView*) override {}
    void setValue(const OdString& value) override { values << value.toQString(); }
    QStringList values;
};

// Dereferences the instance without a check, so the CSketvonApp built in main must exist before
// any test slot calls this.
CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

// qobject_cast gives null if the main frame is of another type; initTestCase verifies it is not
// null before the later tests use it.
CMainFrame* frame()
{
    return qobject_cast<CMainFrame*>(app().mainFrame());
}

// Each character goes through the view's own character path, as a key would; '\b' becomes the
// Backspace code, so "(\b " sends '(', Backspace and then a blank.
void typeText(CSketvonView* view, const QString& text)
{
    for (const QChar c : text)
        view->sendChar(c == QLatin1Char('\b') ? Frame::CharCodes::Backspace : c.unicode());
}

} // namespace

// QtTest runs the private slots in declaration order, and most of them share the launch document
// opened in initTestCase, so each test restores the tab, zoom, prompt or pane it changed for the
// ones that follow.
class TestViewerShell : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Owns each registered command; OdStaticRxObject keeps reference counting from deleting them,
    // and cleanupTestCase removes each one from the stack before this vector is destroyed.
    std::vector<std::unique_ptr<OdStaticRxObject<ScriptedCommand>>> m_commands;
    // A QPointer, so it reads as null once the launch document is deleted and launchView then
    // returns null instead of a dangling view.
    QPointer<CSketvonDoc> m_launch;
    // Made on the first data row of controlKeysAreNotTyped and reused by later rows, so only one
    // command of that name is ever registered.
    ScriptedCommand* m_controlKeyCommand = nullptr;

    // Registers the command globally at once; the returned pointer stays valid until the test case
    // ends because m_commands owns the object.
    ScriptedCommand* addCommand(const OdChar* name, std::function<void(OdEdCommandContext*)> body)
    {
        m_commands.push_back(std::make_unique<OdStaticRxObject<ScriptedCommand>>(name, std::move(body)));
        odedRegCmds()->addCommand(m_commands.back().get());
        return m_commands.back().get();
    }

    // Aborts the whole run with qFatal when the application yields no document, since every later
    // step would need it.
    CSketvonDoc* newDocument()
    {
        auto* document = qobject_cast<CSketvonDoc*>(app().newDocument());
        if (!document)
            qFatal("no new document");
        return document;
    }

    // Lines in model space and on the paper; the layouts Model, Layout1 and Layout2,
    // with a layout "Extra" that the manifest does not name.
    QString writeFixture(const QString& name)
    {
        // The first argument and kEnglish are handed to the application's factory as they stand;
        // the database then holds the default layouts that the fixture's comment lists.
        OdDbDatabasePtr database = app().createDatabase(true, OdDb::kEnglish);
        OdDbBlockTableRecordPtr model =
            OdDbBlockTableRecord::cast(database->getModelSpaceId().safeOpenObject(OdDb::kForWrite).get());
        // Five lines from (0, 10i) to (100, 50 - 10i): i = 0 gives (0,0)-(100,50) and i = 4 gives
        // (0,40)-(100,10), so the drawing spans x 0..100 and y 0..50.
        for (int i = 0; i < 5; ++i) {
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(OdGePoint3d(0, i * 10.0, 0));
            line->setEndPoint(OdGePoint3d(100, 50 - i * 10.0, 0));
            model->appendOdDbEntity(line.get());
        }
        // Closes the model space record opened for write before layouts are created and the file
        // is written.
        model.release();
        // "Extra" is made before "Layout2", so the file holds a layout between the named ones that
        // the manifest leaves out.
        database->createLayout(OdString("Extra"));
        database->createLayout(OdString("Layout2"));
        const QString path = m_dir.filePath(name);
        // Written into the temporary folder, which lives as long as the test object, so the path
        // stays readable for the whole run.
        odDbWriteDxf(database.get(), OdString(path));
        return path;
    }

    // Returns null when the launch document is gone, as well as when the document has no view.
    CSketvonView* launchView() const { return m_launch ? m_launch->GetView() : nullptr; }

    // Counts pixels whose RGB differs from the background, ignoring alpha; an opaque black pixel
    // 0xFF000000 masked to 0 equals qRgb(0,0,0) masked to 0 and so is not counted.
    static int countDrawnPixels(const QImage& image, QRgb background)
    {
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                    ++drawn;
        return drawn;
    }

private slots:
    void initTestCase()
    {
        // Every later file, including the fixture and the printed PDF, goes into this folder.
        QVERIFY(m_dir.isValid());
        // The launch drawing asks the services for its views: none answers here.
        keepViewerOffline(m_dir);
        // Must run after keepViewerOffline so the launch drawing finds the services unreachable.
        QVERIFY(app().InitInstance());
        QVERIFY(frame());

        // The launch drawing with its manifest's views: the command pane gets its tabs.
        const QString path = writeFixture(QStringLiteral("launch.dxf"));
        // Three manifest names in lower case; layoutTabs expects the tabs Model, Layout1 and
        // Layout2 from them, and no tab for "Extra".
        m_launch = openLaunchDrawing(path, {"model", "layout1", "layout2"});
        QVERIFY(m_launch);
        QVERIFY(launchView());
        // A fixed frame size gives later tests a known view area for their pixel positions and
        // picture checks.
        frame()->resize(1000, 700);
        frame()->show();
        // Mouse events, grabs and paints later need a mapped window, so this waits until the frame
        // is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(frame()));
    }

    void frameParts()
    {
        CMainFrame* f = frame();
        QCOMPARE(f->frameTitle(), QStringLiteral("DWG 识图 "));
        QVERIFY(f->isCreated());
        // Only ribbon table 308 is loaded, with a single category, which the next lines check by
        // name and by command id.
        QCOMPARE(f->ribbon()->tableId(), 308);
        QCOMPARE(f->ribbon()->categoryNames(), QStringList{QStringLiteral("预览")});
        QVERIFY(f->ribbon()->findById(CSketvonView::SetupSnapCommand));
        QVERIFY(f->ribbon()->findById(CSketvonView::MeasureCommand));
        // The layout list and the folder box stand on ribbon 307, which is not loaded.
        QVERIFY(!f->ribbon()->findById(32774));
        QVERIFY(!f->ribbon()->findById(32800));

        // Exactly three status panes, so valid indexes are 0 to 2.
        QCOMPARE(f->statusPaneCount(), 3);
        QCOMPARE(f->statusPaneId(0), 600);
        QCOMPARE(f->statusPaneId(1), 603);
        QCOMPARE(f->statusPaneId(2), 604);
        // An index past the last pane or below zero throws std::invalid_argument instead of
        // writing anywhere.
        QVERIFY_EXCEPTION_THROWN(f->SetStatusText(OdString("x"), 3), std::invalid_argument);
        QVERIFY_EXCEPTION_THROWN(f->SetStatusText(OdString("x"), -1), std::invalid_argument);
        // The cursor position is written to pane 0 with two decimals and a blank between
        // coordinates: (1,2,3) shows as "1.00 2.00 3.00".
        f->ShowCursorPosition(OdGePoint3d(1, 2, 3));
        QCOMPARE(f->statusPaneText(0), QStringLiteral("1.00 2.00 3.00"));
        f->SetStatusText(OdString("指定点:"), 1);
        QCOMPARE(f->statusPaneText(1), QStringLiteral("指定点:"));

        Frame::DockPane* output = f->outputPane();
        QVERIFY(output);
        QCOMPARE(output->windowTitle(), QStringLiteral("命令"));
        QCOMPARE(f->dockWidgetArea(output), Qt::BottomDockWidgetArea);
        // The output pane is docked at the bottom, without a gripper, and visible from the start.
        QVERIFY(!output->hasGripper());
        QVERIFY(output->isVisible());
        Frame::DockPane* markup = f->markupPane();
        QVERIFY(markup);
        QCOMPARE(markup->windowTitle(), QStringLiteral("批注"));
        QCOMPARE(f->dockWidgetArea(markup), Qt::LeftDockWidgetArea);
        // The markup pane starts hidden on the left; ribbonCategoryChanges shows and hides it.
        QVERIFY(markup->isHidden());
        // The model space id is passed in so that the null result proves GetCurrentSection wrote
        // the id rather than left it.
        OdDbObjectId section = m_launch->database()->getModelSpaceId();
        f->GetCurrentSection(section);
        QVERIFY(section.isNull());
    }

    void splashGoesAtItsNextTick()
    {
        // A second frame shows the splash again while it is built.
        CMainFrame second;
        Frame::SplashWindow* splash = Frame::SplashWindow::current();
        QVERIFY(splash);
        QCOMPARE(Frame::SplashWindow::text(), QStringLiteral("正在加载资源，请稍候..."));
        // The splash is already set to close, with a one-second tick.
        QVERIFY(splash->isClosing());
        QCOMPARE(splash->intervalMs(), 1000);
        // One tick is triggered by hand; the splash then goes away through the event loop, which
        // QTRY keeps running for up to 60 seconds until current() is null.
        splash->onTick();
        QTRY_VERIFY_WITH_TIMEOUT(!Frame::SplashWindow::current(), 60000);
    }

    void ribbonCategoryChanges()
    {
        CMainFrame* f = frame();
        Frame::DockPane* markup = f->markupPane();
        // The markup pane is shown first so that hiding it on the next category change can be
        // observed.
        f->showPane(markup, true);
        emit f->ribbon()->activeCategoryChanged(QStringLiteral("预览"));
        QVERIFY(markup->isHidden());
        // "批注": the markup list cannot be read yet, so it is asked for again next time.
        emit f->ribbon()->activeCategoryChanged(QStringLiteral("批注"));
        QVERIFY(markup->isVisible());
        QVERIFY(!f->markupsFetched());
        // A category other than the markup one hides the pane again.
        emit f->ribbon()->activeCategoryChanged(QStringLiteral("主页"));
        QVERIFY(markup->isHidden());
    }

    void applicationLooks()
    {
        CMainFrame* f = frame();
        // Ids 205 to 219 inclusive, fifteen routes: each becomes the current look and is written
        // to the profile under "ApplicationLook".
        for (int id = 205; id <= 219; ++id) {
            QVERIFY(app().commandRouter().route(id));
            QCOMPARE(f->applicationLook()->current(), id);
            QCOMPARE(app().profile().readInt(QStringLiteral("ApplicationLook"), 0), id);
        }
        // Routing 210 last leaves the frame on that look instead of 219 for the tests that follow.
        QVERIFY(app().commandRouter().route(210));
    }

    void closeRefusedWhileBusy()
    {
        bool closed = true;
        // The close is requested from inside a running command, which is the busy state the frame
        // refuses to close in.
        addCommand(OD_T("ViewerShellClose"), [&](OdEdCommandContext*) { closed = frame()->close(); });
        // Collects the message boxes the code shows, read back through boxes(), which the checks
        // below inspect.
        MessageBoxRecorder boxes;
        // The launch view's child frame must be active so the command runs against the launch
        // document.
        frame()->activateChildFrame(launchView()->childFrame());
        QVERIFY(m_launch->ExecuteCommand(QStringLiteral("ViewerShellClose"), false));
        // close() returned false and the frame stays visible; the first recorded box carries the
        // refusal text and caption.
        QVERIFY(!closed);
        QVERIFY(frame()->isVisible());
        QVERIFY(!boxes.boxes().empty());
        QCOMPARE(boxes.boxes().front().text, QStringLiteral("命令正在执行，请先终止命令再退出"));
        QCOMPARE(boxes.boxes().front().caption, QStringLiteral("提示"));
    }

    void layoutTabs()
    {
        COutputWnd* output = frame()->outputWnd();
        CMyMFCTabCtrl* tabs = output->tabs();
        // Three tabs, one for each manifest name; "Extra" is in the file but not in the manifest,
        // so it gets none.
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Model"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Layout1"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Layout2"));
        QCOMPARE(tabs->tabPosition(), QTabWidget::South);
        const OdDbObjectIdArray& ids = m_launch->layoutIds();
        QCOMPARE(int(ids.size()), 3);
        // The first activation, when the first tab came, switched nothing.
        QCOMPARE(tabs->lastActiveTab(), 0);
        // The database's current layout is still the first id, Model.
        QCOMPARE(m_launch->database()->currentLayoutId(), ids[0]);

        CSketvonView* view = launchView();
        frame()->activateChildFrame(view->childFrame());
        // The device pointer before the switch, to prove the switch builds a new one.
        OdGsLayoutHelper* before = view->device();
        tabs->SetActiveTab(1);
        // Activating a tab makes its layout current in the database and gives the view a device
        // for that layout.
        QCOMPARE(m_launch->database()->currentLayoutId(), tabs->layoutIdAt(1));
        QVERIFY(view->device());
        QCOMPARE(view->device()->layoutId(), tabs->layoutIdAt(1));
        QVERIFY(view->device() != before);
        // Again: the device is made anew for the same layout.
        before = view->device();
        tabs->SetActiveTab(1);
        QVERIFY(view->device() != before);
        QCOMPARE(view->device()->layoutId(), tabs->layoutIdAt(1));

        // A click on the tab bar is an activation.
        const QRect second = tabs->tabBar()->tabRect(2);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, second.center());
        QCOMPARE(tabs->currentIndex(), 2);
        QCOMPARE(m_launch->database()->currentLayoutId(), tabs->layoutIdAt(2));

        // By name, in any letter case; an unknown name changes nothing.
        frame()->SelectLayoutTab(QStringLiteral("layout1"));
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(m_launch->database()->currentLayoutId(), tabs->layoutIdAt(1));
        frame()->SelectLayoutTab(QStringLiteral("Nowhere"));
        QCOMPARE(tabs->currentIndex(), 1);

        // A document without the tab's layout switches nothing.
        CSketvonDoc* other = newDocument();
        const OdDbObjectId otherLayout = other->database()->currentLayoutId();
        tabs->SetActiveTab(0);
        QCOMPARE(other->database()->currentLayoutId(), otherLayout);
        other->onCloseDocument();
        // The closed document's view and frame are deleted later; flushing deferred deletes here
        // makes sure they are gone before the launch view is activated again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        frame()->activateChildFrame(view->childFrame());
        // Back to Model, so later tests start on model space.
        frame()->SelectLayoutTab(QStringLiteral("Model"));
        QCOMPARE(m_launch->database()->currentLayoutId(), ids[0]);
    }

    void failedPageShiftsNothing()
    {
        // A pane of its own: an id that opens no layout gets no tab, and every tab keeps
        // the layout it was made for.
        COutputWnd pane;
        const OdDbObjectIdArray& ids = m_launch->layoutIds();
        // Five ids in this order: Layout2, a null id, the model space block, Model and Layout1;
        // only three of them open as layouts.
        OdDbObjectIdArray withBroken;
        withBroken.push_back(ids[2]);
        withBroken.push_back(OdDbObjectId());
        withBroken.push_back(m_launch->database()->getModelSpaceId()); // a block, not a layout
        withBroken.push_back(ids[0]);
        withBroken.push_back(ids[1]);
        // The return value is the count passed in (5), not the number of tabs made (3).
        QCOMPARE(pane.FillLayoutTabs(int(withBroken.size()), withBroken), 5);
        QCOMPARE(pane.tabs()->count(), 3);
        // Input order Layout2, Model, Layout1 yields tabs Model, Layout2, Layout1, so each tab's
        // id is checked here rather than assumed from its position in the input.
        QCOMPARE(pane.tabs()->tabText(0), QStringLiteral("Model"));
        QCOMPARE(pane.tabs()->layoutIdAt(0), ids[0]);
        QCOMPARE(pane.tabs()->tabText(1), QStringLiteral("Layout2"));
        QCOMPARE(pane.tabs()->layoutIdAt(1), ids[2]);
        QCOMPARE(pane.tabs()->tabText(2), QStringLiteral("Layout1"));
        QCOMPARE(pane.tabs()->layoutIdAt(2), ids[1]);

        // Filled again (the drawing opened once more): the earlier tabs go, none is doubled.
        QCOMPARE(pane.FillLayoutTabs(int(withBroken.size()), withBroken), 5);
        QCOMPARE(pane.tabs()->count(), 3);
        QCOMPARE(pane.pages().size(), 3);
        pane.ClearLayoutTabs();
        QCOMPARE(pane.tabs()->count(), 0);
        // After clearing, an index with no tab yields a null id rather than failing.
        QVERIFY(pane.tabs()->layoutIdAt(0).isNull());

        // No ids: no tab, the pane's own list shows.
        COutputWnd empty;
        // With zero ids no tab is made and the pane's own list shows instead.
        QCOMPARE(empty.FillLayoutTabs(0, OdDbObjectIdArray()), 0);
        QCOMPARE(empty.tabs()->count(), 0);
        // The text is split at line breaks; "a\nb\n" gives two items, with no empty third one for
        // the trailing break.
        empty.AddLine(QStringLiteral("a\nb\n"));
        QCOMPARE(empty.ownList()->count(), 2);
    }

    void outputLinesOnEveryPage()
    {
        COutputWnd* output = frame()->outputWnd();
        // One putString reaches every layout page and the pane's own list, each ending with the
        // same line.
        m_launch->putString(OdString("Unknown command 'X'"));
        for (COutputList* page : output->pages()) {
            QVERIFY(page->count() > 0);
            QCOMPARE(page->item(page->count() - 1)->text(), QStringLiteral("Unknown command 'X'"));
        }
        QCOMPARE(output->ownList()->item(output->ownList()->count() - 1)->text(), QStringLiteral("Unknown command 'X'"));

        COutputList* page = output->pages().front();
        MessageBoxRecorder boxes;
        // Copy and Clear each show a message box with their own text, and Clear still leaves the
        // page's lines in place.
        QVERIFY(page->handleCommand(COutputList::CopyCommand));
        QVERIFY(page->handleCommand(COutputList::ClearCommand));
        QCOMPARE(boxes.boxes().size(), std::size_t(2));
        QCOMPARE(boxes.boxes()[0].text, QStringLiteral("复制输出"));
        QCOMPARE(boxes.boxes()[1].text, QStringLiteral("清除输出"));
        QVERIFY(page->count() > 0);

        // Hide: the whole pane goes.
        QVERIFY(page->handleCommand(COutputList::HideCommand));
        QVERIFY(frame()->outputPane()->isHidden());
        frame()->showPane(frame()->outputPane(), true);
    }

    void inputParser_data()
    {
        // "\b" in the typed string is fed to eraseChar instead of addChar.
        QTest::addColumn<QString>("typed"); // "\b" erases
        QTest::addColumn<bool>("spaces");
        QTest::addColumn<int>("endsAt"); // index of the character that ended it, -1 none
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result"); // "<cancel>": OdEdCancel

        // The blank at index 4 ends the input, so the '1' after it is never fed and the text is
        // "LINE".
        QTest::newRow("name and blank") << "LINE 1" << false << 4 << "LINE" << "LINE";
        QTest::newRow("tab ends too") << "ZOOM\t" << false << 4 << "ZOOM" << "ZOOM";
        QTest::newRow("Enter ends") << "abc\r" << false << 3 << "abc" << "abc";
        QTest::newRow("line feed ends") << "abc\n" << false << 3 << "abc" << "abc";
        // Blanks inside the nested parentheses do not end it; the blank at index 9, after they are
        // balanced, does.
        QTest::newRow("blank inside parentheses") << "(a (b c)) x" << false << 9 << "(a (b c))" << "(a (b c))";
        // A leading quote makes the closing quote at index 4 end the input, and the text is kept
        // without the quotes.
        QTest::newRow("quoted text without its quotes") << "\"a b\" c" << false << 4 << "a b" << "a b";
        // A quote that is not the first character is literal, so the blank at index 6 ends the
        // input and both quotes stay.
        QTest::newRow("quote not at the start stays") << "x\"a b\" " << false << 6 << "x\"a b\"" << "x\"a b\"";
        // Erasing the '(' leaves nothing open, so the blank at index 2 ends the input with empty
        // text.
        QTest::newRow("backspace over a parenthesis") << "(\b " << false << 2 << "" << "";
        QTest::newRow("backspace over a quote") << "\"\b " << false << 2 << "" << "";
        // With spaces allowed nothing ends the input, and all of "a b c" is kept.
        QTest::newRow("spaces allowed") << "a b c" << true << -1 << "a b c" << "a b c";
        // A leading quote still ends the input at its closing quote even when spaces are allowed.
        QTest::newRow("quotes switch spaces off") << "\"a b\"" << true << 4 << "a b" << "a b";
        // "^C" or "^c" makes result() throw OdEdCancel, while text() still holds the two
        // characters.
        QTest::newRow("caret C cancels") << "^C" << false << -1 << "^C" << "<cancel>";
        QTest::newRow("caret c cancels") << "^c" << false << -1 << "^c" << "<cancel>";
        // "^M" and "^J" give an empty result; a lone caret or a caret with another letter is
        // returned as typed.
        QTest::newRow("caret M is empty") << "^M" << false << -1 << "^M" << "";
        QTest::newRow("caret J is empty") << "^J" << false << -1 << "^J" << "";
        QTest::newRow("caret alone") << "^" << false << -1 << "^" << "^";
        QTest::newRow("caret other") << "^X" << false << -1 << "^X" << "^X";
        // Two characters, so the blank that ends the input is at index 2.
        QTest::newRow("Chinese") << "图层 " << false << 2 << "图层" << "图层";
    }

    void inputParser()
    {
        QFETCH(QString, typed);
        QFETCH(bool, spaces);
        QFETCH(int, endsAt);
        QFETCH(QString, text);
        QFETCH(QString, result);
        InputParser parser;
        // A fresh parser per row, reset with that row's spaces setting.
        parser.reset(spaces);
        int ended = -1;
        for (int i = 0; i < typed.size(); ++i) {
            // A backspace never counts as the character that ends the input.
            if (typed.at(i) == QLatin1Char('\b')) {
                parser.eraseChar();
                continue;
            }
            // addChar returns false for the character that ends the input; the loop stops there,
            // so nothing after it is fed.
            if (!parser.addChar(OdChar(typed.at(i).unicode()))) {
                ended = i;
                break;
            }
        }
        QCOMPARE(ended, endsAt);
        QCOMPARE(parser.text().toQString(), text);
        // A cancelling row is checked as a thrown OdEdCancel, any other row as the returned text.
        if (result == QLatin1String("<cancel>"))
            QVERIFY_EXCEPTION_THROWN(parser.result(), OdEdCancel);
        else
            QCOMPARE(parser.result().toQString(), result);
    }

    void typedCommandRuns()
    {
        ScriptedCommand* command = addCommand(OD_T("ViewerShellTyped"), nullptr);
        CSketvonView* view = launchView();
        // The trailing blank ends the name and runs the command once.
        typeText(view, QStringLiteral("ViewerShellTyped "));
        QCOMPARE(command->runs, 1);
        // The lower-case name ended by Enter runs the same command, so names match in any letter
        // case.
        typeText(view, QStringLiteral("viewershelltyped\r"));
        QCOMPARE(command->runs, 2);
        // Message 0x465 runs a command by name too.
        QCOMPARE(view->messagePort()->send<RunCommandMessage>(QStringLiteral("ViewerShellTyped"), 0), 0);
        QCOMPARE(command->runs, 3);
        // Escape drops what was typed.
        typeText(view, QStringLiteral("ViewerShell"));
        view->sendChar(Frame::CharCodes::Escape);
        QCOMPARE(view->inputParser().text().toQString(), QString());
        // "^C" with no prompt only clears the text.
        typeText(view, QStringLiteral("^Cx"));
        QCOMPARE(view->inputParser().text().toQString(), QString());
        // Nothing here leaves the view waiting: it stays in idle mode.
        QCOMPARE(view->inputMode(), int(CSketvonView::IdleMode));
    }

    // Keys that do nothing in the view (F1, Ctrl+P, Ctrl+Z, Ctrl+O, Ctrl+S) come with
    // control characters as their text, as the window system gives them: none of them
    // becomes part of the command typed after them, which runs and is echoed once.
    void controlKeysAreNotTyped_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");

        QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::NoModifier) << QString();
        QTest::newRow("Ctrl+P") << int(Qt::Key_P) << int(Qt::ControlModifier) << QString(QChar(0x10));
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << QString(QChar(0x1A));
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << QString(QChar(0x0F));
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << QString(QChar(0x13));
        // One key event whose text holds three control characters.
        QTest::newRow("Ctrl+Q, Ctrl+K, Ctrl+N")
            << int(Qt::Key_Q) << int(Qt::ControlModifier) << QString::fromLatin1("\x11\x0B\x0E");
        // A NUL character as the event text.
        QTest::newRow("Ctrl+@") << int(Qt::Key_At) << int(Qt::ControlModifier) << QString(QChar(0x00));
        // A C1 control with an unknown key and no modifier.
        QTest::newRow("a C1 control") << int(Qt::Key_unknown) << int(Qt::NoModifier) << QString(QChar(0x85));
    }

    void controlKeysAreNotTyped()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        ScriptedCommand* command = m_controlKeyCommand;
        if (!command)
            command = m_controlKeyCommand = addCommand(OD_T("ViewerShellKeys"), nullptr);
        // The command is shared by all rows, so each row counts runs from its own starting value.
        const int runs = command->runs;
        CSketvonView* view = launchView();
        frame()->activateChildFrame(view->childFrame());
        // Records every line the document emits, to prove the command is echoed exactly once.
        QSignalSpy output(m_launch.data(), &CSketvonDoc::output);
        // Nothing typed here is left for the next case, however this one ends.
        const auto clear = qScopeGuard([view] { view->sendChar(Frame::CharCodes::Escape); });
        // Builds a key press with the given key, modifiers and text and delivers it synchronously
        // to the view.
        const auto press = [view](int code, Qt::KeyboardModifiers held, const QString& typed) {
            QKeyEvent event(QEvent::KeyPress, code, held, typed);
            QApplication::sendEvent(view, &event);
        };
        // The control key alone must leave the parser's text empty.
        press(key, Qt::KeyboardModifiers(modifiers), text);
        QCOMPARE(view->inputParser().text().toQString(), QString());
        // Each letter maps to Qt::Key_A plus its offset, upper or lower case: 'V' gives Key_A +
        // 21, which is Key_V; the event text keeps the letter's real case.
        for (const QChar c : QStringLiteral("ViewerShellKeys"))
            press(c.isUpper() ? Qt::Key_A + (c.unicode() - 'A') : Qt::Key_A + (c.unicode() - 'a'), Qt::NoModifier,
                  QString(c));
        // Between the letters too.
        press(key, Qt::KeyboardModifiers(modifiers), text);
        QCOMPARE(view->inputParser().text().toQString(), QStringLiteral("ViewerShellKeys"));
        // Return ends the name and runs the command once more.
        press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCOMPARE(command->runs, runs + 1);
        QStringList lines;
        for (const QList<QVariant>& line : output)
            lines << line.at(0).toString();
        // Exactly one echoed line, with no control character in it.
        QCOMPARE(lines, QStringList{QStringLiteral("命令: ViewerShellKeys")});
        QVERIFY(view->promptWindow()->isHidden());
    }

    // The program's message boxes are Chinese to their buttons, as its own texts are.
    void messageBoxButtonsSpeakChinese_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("OK") << int(Frame::MessageButtons::Ok) << QStringList{QStringLiteral("确定")};
        QTest::newRow("Yes and No") << int(Frame::MessageButtons::YesNo)
                                    << QStringList{QStringLiteral("是"), QStringLiteral("否")};
    }

    void messageBoxButtonsSpeakChinese()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, texts);
        QStringList seen;
        bool found = false;
        // A zero-delay timer runs once show() has entered the box's modal loop; QTRY inside waits
        // until the box is the active modal widget.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), 60000);
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            found = true;
            for (QAbstractButton* button : box->buttons())
                seen << button->text().remove(QLatin1Char('&'));
            // Closing the box lets show() return to the test.
            box->done(0);
        });
        Frame::FrameMessageBox::show(frame(), QStringLiteral("帮助文件无法打开"), QString(), Frame::MessageIcon::Exclamation,
                                     Frame::MessageButtons(buttons));
        // Proves the timer ran while the box was open, not after it had closed.
        QVERIFY(found);
        for (const QString& text : texts)
            QVERIFY2(seen.join(QLatin1Char(' ')).contains(text), qPrintable(seen.join(QLatin1Char(' '))));
    }

    void inputMethodText()
    {
        CSketvonView* view = launchView();
        QVERIFY(view->testAttribute(Qt::WA_InputMethodEnabled));
        QInputMethodEvent event;
        // A committed input method string goes into the parser as if its characters had been
        // typed.
        event.setCommitString(QStringLiteral("图层"));
        QApplication::sendEvent(view, &event);
        QCOMPARE(view->inputParser().text().toQString(), QStringLiteral("图层"));
        // Escape clears the text so later tests start with an empty command line.
        view->sendChar(Frame::CharCodes::Escape);
    }

    void prompts_data()
    {
        QTest::addColumn<bool>("point");
        QTest::addColumn<QString>("action"); // click, right, escape, type:<text>, close; "|" between steps
        QTest::addColumn<QString>("outcome"); // point, empty, other:<text>, string:<text>, cancel

        QTest::newRow("point by click") << true << "click" << "point";
        QTest::newRow("point, right click") << true << "right" << "empty";
        QTest::newRow("point, Escape") << true << "escape" << "other:";
        QTest::newRow("point, typed text") << true << "type:10,20\r" << "other:10,20";
        QTest::newRow("point, caret M") << true << "type:^M\r" << "other:";
        QTest::newRow("point, caret C") << true << "type:^Cx" << "cancel";
        // In a string prompt without spaces the blank ends the answer, so "a b" answers "a".
        QTest::newRow("string typed") << false << "type:a b\r" << "string:a";
        QTest::newRow("string, Escape") << false << "escape" << "string:";
        // A right click answers point prompts only: a text prompt waits for the text,
        // and never answers with a line typed before it.
        QTest::newRow("string, right click waits") << false << "right|type:typed\r" << "string:typed";
        QTest::newRow("string, right click after a typed line")
            << false << "type:earlier\r|right|type:x\r" << "string:x";
        // In a point prompt a right click after an earlier typed line answers with empty input,
        // not with that line.
        QTest::newRow("point, right click after a typed line") << true << "type:earlier\r|right" << "empty";
        QTest::newRow("point, view closed") << true << "close" << "cancel";
        QTest::newRow("string, view closed") << false << "close" << "cancel";
    }

    void prompts()
    {
        QFETCH(bool, point);
        QFETCH(QString, action);
        QFETCH(QString, outcome);
        // Rows that close the view use a new document, so the launch document survives for later
        // rows and tests.
        const bool closes = action == QLatin1String("close");
        CSketvonDoc* document = closes ? newDocument() : m_launch.data();
        QPointer<CSketvonView> view = document->GetView();
        QVERIFY(view);
        frame()->activateChildFrame(view->childFrame());
        QVERIFY(QTest::qWaitForWindowExposed(view));
        const QPoint pixel(view->width() / 2, view->height() / 2);
        // The world point under the centre pixel, computed before the prompt, is what a click
        // there must return.
        const OdGePoint3d expected = ExGlobal::getViewEditor(view)->toEyeToWorld(pixel.x(), pixel.y());
        QPointer<CSketvonDoc> doc(document);
        // A line typed and ended before the prompt starts (as the command's own name is).
        QStringList steps = action.split(QLatin1Char('|'));
        if (steps.size() > 1 && steps.first().startsWith(QLatin1String("type:")))
            typeText(view, steps.takeFirst().mid(5));
        // getPoint and getString wait for an answer, so this zero-delay timer fires inside that
        // wait, while the prompt window is visible, and plays the remaining steps.
        QTimer::singleShot(0, view, [view, doc, steps, pixel] {
            QCOMPARE(view->promptWindow()->isVisible(), true);
            for (const QString& step : steps) {
                if (step == QLatin1String("click"))
                    QTest::mouseClick(view, Qt::LeftButton, {}, pixel);
                else if (step == QLatin1String("right"))
                    QTest::mouseClick(view, Qt::RightButton, {}, pixel);
                else if (step == QLatin1String("escape"))
                    view->sendChar(Frame::CharCodes::Escape);
                else if (step.startsWith(QLatin1String("type:")))
                    typeText(view, step.mid(5));
                else if (step == QLatin1String("close"))
                    doc->onCloseDocument();
            }
        });
        QString got;
        try {
            if (point) {
                const OdGePoint3d p = view->getPoint(OdString("指定点: "), 0x40, nullptr);
                got = QStringLiteral("point");
                QVERIFY(p.isEqualTo(expected));
            } else {
                got = QStringLiteral("string:") + view->getString(OdString("名称: "), 0, nullptr).toQString();
            }
        } catch (const OdEdEmptyInput&) {
            got = QStringLiteral("empty");
        } catch (const OdEdOtherInput& other) {
            got = QStringLiteral("other:") + other.string().toQString();
        } catch (const OdEdCancel&) {
            got = QStringLiteral("cancel");
        }
        QCOMPARE(got, outcome);
        // After a close the view is gone, so the idle-mode and status checks only run for the
        // other rows.
        if (!closes) {
            QCOMPARE(view->inputMode(), int(CSketvonView::IdleMode));
            // Status pane 1 still holds the prompt's text after the answer; the trailing blank is
            // trimmed off.
            QCOMPARE(frame()->statusPaneText(1).trimmed(), point ? QStringLiteral("指定点:") : QStringLiteral("名称:"));
            // The prompt window is hidden and any leftover text dropped, so the next row starts
            // clean.
            view->ShowPrompt(false);
            view->sendChar(Frame::CharCodes::Escape);
        }
        // Deletes a closed document's view before the next row starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A click on nothing in the idle view starts a box that asks for its other corner;
    // once the box (and any further selection prompt) is over, no prompt stays.
    void idleBoxLeavesNoPrompt()
    {
        CSketvonView* view = launchView();
        frame()->activateChildFrame(view->childFrame());
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // Zooming to extents first gives a known view for the two click positions.
        view->ZoomExtents();
        const QPoint first(5, 5);
        const QPoint second(25, 20);
        QPointer<CSketvonView> watched(view);
        bool secondClicked = false;
        bool promptSeen = false;
        // A zero-interval timer keeps firing inside the nested waits of the box prompt and answers
        // it from there.
        QTimer driver;
        driver.setInterval(0);
        connect(&driver, &QTimer::timeout, this, [&] {
            // It acts only while the view asks for a point.
            if (!watched || watched->inputMode() != CSketvonView::PointMode)
                return;
            // On the first point prompt it records whether the prompt window and status text show,
            // then clicks the other corner.
            if (!secondClicked) {
                promptSeen = !watched->promptWindow()->isHidden() && !frame()->statusPaneText(1).isEmpty();
                secondClicked = true;
                QTest::mouseClick(watched, Qt::LeftButton, {}, second);
            } else {
                watched->sendChar(Frame::CharCodes::Escape);
            }
        });
        driver.start();
        // The click returns only after the box and any further prompts are over, because the
        // driver answers them from inside.
        QTest::mouseClick(view, Qt::LeftButton, {}, first);
        driver.stop();
        QVERIFY(secondClicked);
        QVERIFY(promptSeen);
        QCOMPARE(view->inputMode(), int(CSketvonView::IdleMode));
        QVERIFY(view->promptWindow()->isHidden());
        // Once the prompts are over, the status pane's prompt text is empty as well.
        QCOMPARE(frame()->statusPaneText(1), QString());
        view->sendChar(Frame::CharCodes::Escape);
    }

    void trackersFollowTheCursorAndTheText()
    {
        CSketvonView* view = launchView();
        frame()->activateChildFrame(view->childFrame());
        QVERIFY(QTest::qWaitForWindowExposed(view));
        OdSmartPtr<CountingPointTracker> points = OdRxObjectImpl<CountingPointTracker>::createObject();
        QTimer::singleShot(0, view, [view] {
            // The same pixel twice reaches the editor once.
            for (const QPoint p : {QPoint(40, 30), QPoint(40, 30), QPoint(60, 30)}) {
                QMouseEvent move(QEvent::MouseMove, QPointF(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(view, &move);
            }
            // Escape ends the point prompt, which getPoint reports as OdEdOtherInput.
            view->sendChar(Frame::CharCodes::Escape);
        });
        QVERIFY_EXCEPTION_THROWN(view->getPoint(OdString("点: "), 0x40, points.get()), OdEdOtherInput);
        QCOMPARE(int(points->values.size()), 2);
        // The first recorded point is the world point under the first pixel.
        QVERIFY(points->values[0].isEqualTo(ExGlobal::getViewEditor(view)->toEyeToWorld(40, 30)));

        OdSmartPtr<CountingStringTracker> texts = OdRxObjectImpl<CountingStringTracker>::createObject();
        QTimer::singleShot(0, view, [view] { typeText(view, QStringLiteral("a b\r")); });
        QCOMPARE(view->getString(OdString("文字: "), 0, texts.get()).toQString(), QStringLiteral("a b"));
        // The tracker sees the text after each character: "a", "a ", "a b", and nothing for the
        // '\r' that ends it.
        QCOMPARE(texts->values, (QStringList{"a", "a ", "a b"}));
        view->ShowPrompt(false);
    }

    void wheelKeepsThePointUnderTheCursor()
    {
        CSketvonView* view = launchView();
        frame()->activateChildFrame(view->childFrame());
        OdExEditorObject* editor = ExGlobal::getViewEditor(view);
        // A pixel away from the centre, so zooming about the centre would move the world point
        // under it.
        const QPoint pixel(view->width() / 3, view->height() / 4);
        const OdGePoint3d before = editor->toEyeToWorld(pixel.x(), pixel.y());
        const double fieldBefore = view->GetGsView()->fieldWidth();
        // An angle delta of (0,120) is one wheel step forward.
        QWheelEvent wheel(QPointF(pixel), QPointF(view->mapToGlobal(pixel)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        // A smaller field width means the view zoomed in.
        QVERIFY(view->GetGsView()->fieldWidth() < fieldBefore);
        const OdGePoint3d after = editor->toEyeToWorld(pixel.x(), pixel.y());
        // Within the pixel steps the zoom moves by.
        QVERIFY2(before.distanceTo(after) <= 2.0 * fieldBefore / view->width(),
                 qPrintable(QStringLiteral("moved by %1").arg(before.distanceTo(after))));
        // The zoom is undone so later tests see the whole drawing.
        view->ZoomExtents();
    }

    void panMovesTheViewAndItsViewport()
    {
        CSketvonView* view = launchView();
        frame()->activateChildFrame(view->childFrame());
        OdGsView* gsView = view->GetGsView();
        const OdGePoint3d target = gsView->target();
        // Press, a 40-pixel move to the right with the middle button held, then release.
        QTest::mousePress(view, Qt::MiddleButton, {}, QPoint(100, 100));
        QMouseEvent move(QEvent::MouseMove, QPointF(140, 100), Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::MiddleButton, {}, QPoint(140, 100));
        // Dragged right: the drawing follows, the camera goes left.
        QVERIFY(gsView->target().x < target.x);
        // The active viewport shows what the view shows; a second sync changes nothing.
        OdGsClientViewInfo info;
        // The client view info holds the id of the viewport object behind the view.
        gsView->clientViewInfo(info);
        OdDbObjectPtr viewport = OdDbObjectId(info.viewportObjectId).openObject();
        QVERIFY(!viewport.isNull());
        OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(viewport.get());
        QVERIFY(pe->target(viewport.get()).isEqualTo(gsView->target()));
        const double field = pe->fieldWidth(viewport.get());
        viewport.release();
        // The viewport is reopened after SyncViewport(false) so its values are read afresh, and
        // they must equal those before the second sync.
        view->SyncViewport(false);
        viewport = OdDbObjectId(info.viewportObjectId).openObject();
        QVERIFY(pe->target(viewport.get()).isEqualTo(gsView->target()));
        QCOMPARE(pe->fieldWidth(viewport.get()), field);
        viewport.release();
        view->ZoomExtents();
    }

    void renderModes()
    {
        CSketvonView* view = launchView();
        MessageBoxRecorder boxes;
        // Mode 2 is refused with one box, and the mode stays 0.
        view->SetRenderMode(2);
        QCOMPARE(boxes.boxes().size(), std::size_t(1));
        QCOMPARE(boxes.boxes().front().text,
                 QStringLiteral("Sorry, this render mode is not supported by the current device"));
        QCOMPARE(boxes.boxes().front().caption, QStringLiteral("SKETVON"));
        QCOMPARE(view->renderMode(), 0);
        // The command routed to the view sets mode 1, and the Gs view's mode follows it.
        QVERIFY(view->handleCommand(32810));
        QCOMPARE(view->renderMode(), 1);
        QCOMPARE(int(view->GetGsView()->mode()), 1);
        view->SetRenderMode(0);
        // Going back to mode 0 shows no further box.
        QCOMPARE(boxes.boxes().size(), std::size_t(1));
    }

    void paintShowsTheDrawing()
    {
        CSketvonView* view = launchView();
        frame()->activateChildFrame(view->childFrame());
        view->ZoomExtents();
        const QImage image = view->grab().toImage();
        // Grabbing paints the view into an image; more than 100 pixels that are not black means
        // lines were drawn on the black background.
        QVERIFY(countDrawnPixels(image, qRgb(0, 0, 0)) > 100);
    }

    // The frame's own picture holds what the view paints: at once after a layout tab
    // made the view's device anew (its first paint is the grab's), and after the view
    // painted on screen.
    void frameGrabShowsTheDrawing_data()
    {
        QTest::addColumn<bool>("paintedFirst");
        QTest::newRow("device made anew") << false;
        QTest::newRow("after a paint on screen") << true;
    }

    void frameGrabShowsTheDrawing()
    {
        QFETCH(bool, paintedFirst);
        CSketvonView* view = launchView();
        frame()->activateChildFrame(view->childFrame());
        // Switching to Layout1 and back to Model makes the view's device anew, which the first
        // data row relies on.
        frame()->SelectLayoutTab(QStringLiteral("Layout1"));
        frame()->SelectLayoutTab(QStringLiteral("Model"));
        view->ZoomExtents();
        if (paintedFirst) {
            int paints = 0;
            // Clears the static hook when the scope ends, even when QTRY fails and returns early,
            // so no later paint calls a lambda holding a reference to paints.
            struct HookReset {
                ~HookReset() { CSketvonView::paintedHook() = nullptr; }
            } reset;
            CSketvonView::paintedHook() = [&paints](CSketvonView*) { ++paints; };
            view->update();
            QTRY_VERIFY_WITH_TIMEOUT(paints > 0, 60000);
        }
        const QImage picture = frame()->grab().toImage();
        // The view's rectangle in frame coordinates, so only the view's part of the frame's
        // picture is counted.
        const QRect area(view->mapTo(frame(), QPoint()), view->size());
        QVERIFY(picture.rect().contains(area));
        // The background comes from the view and is converted channel by channel, so the count
        // does not depend on a fixed colour.
        const ODCOLORREF background = view->backgroundColour();
        const int drawn = countDrawnPixels(picture.copy(area),
                                           qRgb(ODGETRED(background), ODGETGREEN(background), ODGETBLUE(background)));
        QVERIFY2(drawn > 100, qPrintable(QString::number(drawn)));
    }

    void printToPdf()
    {
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        // Without pdftoppm the page cannot be turned into an image, so the test is skipped.
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed");
        CSketvonView* view = launchView();
        frame()->activateChildFrame(view->childFrame());
        view->ZoomExtents();
        QPrinter* printer = app().printer();
        const QString pdf = m_dir.filePath(QStringLiteral("printed.pdf"));
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setResolution(150);
        // Printing through the command router writes the PDF at once, with no dialog.
        QVERIFY(app().commandRouter().route(Frame::ViewBase::PrintDirectCommand));
        QVERIFY(QFileInfo(pdf).size() > 0);

        QProcess convert;
        // At 60 dpi with -singlefile, pdftoppm writes a single PNG named after the given prefix
        // plus ".png".
        convert.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                 pdf, m_dir.filePath(QStringLiteral("printed"))});
        QVERIFY(convert.waitForFinished(120000));
        QCOMPARE(convert.exitCode(), 0);
        const QImage page(m_dir.filePath(QStringLiteral("printed.png")));
        QVERIFY(!page.isNull());
        // The view's picture: its dark background, and light lines on it.
        QRect dark;
        // The bounding rectangle of all dark pixels (gray below 40) grows by union, one pixel at a
        // time.
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 40)
                    dark |= QRect(x, y, 1, 1);
        // The dark area spans more than half the page's width or height: the view's background was
        // printed.
        QVERIFY(dark.width() > page.width() / 2 || dark.height() > page.height() / 2);
        int light = 0;
        // Light pixels (gray above 100) inside the dark area are the drawing's lines.
        for (int y = dark.top(); y <= dark.bottom(); ++y)
            for (int x = dark.left(); x <= dark.right(); ++x)
                if (qGray(page.pixel(x, y)) > 100)
                    ++light;
        QVERIFY2(light > 50, qPrintable(QString::number(light)));
        const QString shots = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            page.save(QDir(shots).filePath(QStringLiteral("printed-page.png")));
    }

    void printPreviewAndItsCommands()
    {
        CSketvonView* view = launchView();
        frame()->activateChildFrame(view->childFrame());
        QPrinter* printer = app().printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = m_dir.filePath(QStringLiteral("from-preview.pdf"));
        printer->setOutputFileName(pdf);
        bool seen = false, checked = false;
        // The preview command waits while the preview runs, so this timer fires inside it and
        // inspects the running preview.
        QTimer::singleShot(0, view, [&] {
            QWidget* preview = Frame::ViewBase::activePreview();
            seen = preview != nullptr;
            // The check state is asked through the view's update handler, as the ribbon would ask
            // for it.
            Frame::CommandUpdate update(Frame::ViewBase::PrintPreviewCommand);
            view->handleUpdate(update);
            checked = update.isChecked();
            const QString shots = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
            if (preview && !shots.isEmpty()) {
                preview->resize(800, 600);
                preview->grab().save(QDir(shots).filePath(QStringLiteral("print-preview.png")));
            }
            // Printing while the preview runs prints from it and ends it.
            app().commandRouter().route(Frame::ViewBase::PrintDirectCommand);
        });
        // Returns only after the preview has ended, which the print inside the timer causes.
        QVERIFY(app().commandRouter().route(Frame::ViewBase::PrintPreviewCommand));
        QVERIFY(seen);
        QVERIFY(checked);
        QVERIFY(!Frame::ViewBase::activePreview());
        QVERIFY(QFileInfo(pdf).size() > 0);

        // The preview command closes a running preview.
        QTimer::singleShot(0, view, [] { CSketvonApp::instance()->commandRouter().route(Frame::ViewBase::PrintPreviewCommand); });
        QVERIFY(app().commandRouter().route(Frame::ViewBase::PrintPreviewCommand));
        QVERIFY(!Frame::ViewBase::activePreview());
        Frame::CommandUpdate update(Frame::ViewBase::PrintPreviewCommand);
        view->handleUpdate(update);
        // With no preview running, the command's check mark is off.
        QVERIFY(!update.isChecked());
    }

    // Pictures for a person to look at, when SKETVON_SCREENSHOT_DIR names a folder.
    void screenshots()
    {
        const QString shots = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
        if (shots.isEmpty())
            QSKIP("SKETVON_SCREENSHOT_DIR is not set");
        QDir().mkpath(shots);
        CSketvonView* view = launchView();
        frame()->activateChildFrame(view->childFrame());
        // A line in the output pane, so the pictures show a command history.
        m_launch->putString(OdString("命令: ZoomWin"));
        frame()->SelectLayoutTab(QStringLiteral("Model"));
        view->ZoomExtents();
        QVERIFY(frame()->grab().save(QDir(shots).filePath(QStringLiteral("viewer-model.png"))));
        frame()->SelectLayoutTab(QStringLiteral("Layout1"));
        view->ZoomExtents();
        QVERIFY(frame()->grab().save(QDir(shots).filePath(QStringLiteral("viewer-paper.png"))));
        frame()->SelectLayoutTab(QStringLiteral("Model"));
        view->ZoomExtents();
        // Runs while getPoint waits, so the picture shows the prompt with the cursor at the
        // centre.
        QTimer::singleShot(0, view, [view, shots] {
            QTest::mouseMove(view, QPoint(view->width() / 2, view->height() / 2));
            frame()->grab().save(QDir(shots).filePath(QStringLiteral("viewer-prompt.png")));
            view->sendChar(Frame::CharCodes::Escape);
        });
        try {
            view->getPoint(OdString("指定第一点:"), 0x40, nullptr);
        } catch (const OdEdCancel&) {
        }
        view->ShowPrompt(false);
        // The splash is shown, captured and then closed here, so no splash is left for later
        // tests.
        Frame::SplashWindow::show(nullptr, Frame::FrameImages::pixmap(Frame::FrameImages::Splash));
        Frame::SplashWindow::setText(QStringLiteral("正在加载资源，请稍候..."));
        QVERIFY(Frame::SplashWindow::current()->grab().save(QDir(shots).filePath(QStringLiteral("viewer-splash.png"))));
        Frame::SplashWindow::close(true);
    }

    void handlersWithoutADevice()
    {
        // A view never set up: no device, no document; its handlers do nothing.
        CSketvonView view;
        view.resize(200, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!view.device());
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(10, 10));
        QTest::mouseMove(&view, QPoint(20, 20));
        QWheelEvent wheel(QPointF(5, 5), QPointF(view.mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &wheel);
        typeText(&view, QStringLiteral("ZoomWin "));
        view.ZoomExtents();
        view.SyncViewport(true);
        view.Regen();
        view.Refresh();
        MessageBoxRecorder boxes;
        view.SetRenderMode(1);
        QVERIFY(boxes.boxes().empty());
        // Without a device, WorldToScreen gives a null point and ScreenToWorld gives the origin.
        QVERIFY(view.WorldToScreen(OdGePoint3d(1, 2, 3)).isNull());
        QCOMPARE(view.ScreenToWorld(QPoint(3, 4)), OdGePoint3d());
        const QImage image = view.grab().toImage();
        // The grab shows only black, since nothing was drawn.
        QCOMPARE(countDrawnPixels(image, qRgb(0, 0, 0)), 0);
        // Destroys the view's own parts before the stack object goes out of scope.
        view.destroyView();
    }

    void cleanupTestCase()
    {
        // Commands leave the global stack before ExitInstance and before m_commands deletes them.
        for (auto& command : m_commands)
            odedRegCmds()->removeCmd(command.get());
        app().ExitInstance();
    }
};

int main(int argc, char* argv[])
{
    // The previous handler is kept so the test handler can pass messages on to it.
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    // Only the program name reaches the application, so QtTest's options in argv are not parsed by
    // it; the full argc and argv go to exec.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    TestViewerShell test;
    // The test's exit code passes through finish before it is returned.
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}

#include "tst_viewershell.moc"
