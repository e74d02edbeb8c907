// The frame layer: routing of command ids, controls' states, documents in tabs, views'
// handler values, ribbon, menus, status bar, panes and the profile.

#include "ChildFrameBase.h"
#include "CommandRouter.h"
#include "ContextMenus.h"
#include "DockPane.h"
#include "DocumentManager.h"
#include "DocumentTemplate.h"
#include "FrameApplication.h"
#include "FrameFixtures.h"
#include "MenuTables.h"
#include "Profile.h"
#include "RibbonBar.h"
#include "TestMain.h"

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace Frame;
using FrameTest::RecordingDocument;
using FrameTest::RecordingFrame;
using FrameTest::RecordingView;
using FrameTest::ScriptedApplication;

namespace {

// Valid only while the ScriptedApplication built in main exists.
FrameApplication& app()
{
    return *FrameApplication::instance();
}

// Null for a null document or any document that is not a RecordingDocument.
RecordingDocument* recording(DocumentBase* doc)
{
    return qobject_cast<RecordingDocument*>(doc);
}

RecordingView* recordingView(DocumentBase* doc)
{
    // Null-safe: no document, or a first view of another type, gives null.
    return doc ? qobject_cast<RecordingView*>(doc->firstView()) : nullptr;
}

// Lets deferred deletions run.
void settle()
{
    // Pending deleteLater calls are sent explicitly first, since a plain processEvents at this
    // level may leave them queued. processEvents then handles whatever those deletions posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

// Each test slot gets a fresh main frame from init(). cleanup() closes every document, deletes the
// frame, and checks that no document is left behind for the next slot.
class tst_Frame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void routesToFirstHandler_data();
    void routesToFirstHandler();
    void routesToActiveDocument();
    void postedCommandRunsLater();

    void updateHandlersSetState();
    void idleUpdateFollowsState();
    void menuShowUpdatesItems();

    void templateMakesNewAndOpenDocuments();
    void failedOpenLeavesNothing_data();
    void failedOpenLeavesNothing();
    void closeAsksDocumentAndTakesLastFrame();
    void closingFrameClosesDocuments();
    void droppedFilesOpen();

    void viewHandlerValues_data();
    void viewHandlerValues();
    void charCodes_data();
    void charCodes();
    void viewSizeCaptureAndUpdates();

    void ribbon308();
    void ribbon307Categories();
    void categoryChangeReachesHook();
    void recentFilesInApplicationMenu();

    void acceleratorSendsSave();
    void contextMenusFromTables();
    void statusPanesByIndex();
    void dockingPanes();
    void windowListActivates();

    void profileKeepsLookAndRecentFiles();
    void runOrdersStartLoopAndEnd();

private:
    RecordingFrame* makeFrame();

    // Config folder for the whole run; initTestCase points XDG_CONFIG_HOME at it.
    QTemporaryDir m_config;
    // Owns the main frame. Some tests reset it to make the frame vanish, or release it to hand
    // ownership to the application.
    std::unique_ptr<RecordingFrame> m_frame;
};

void tst_Frame::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Set before the profile key, so every profile the run creates lands in the temporary folder
    // (profileKeepsLookAndRecentFiles checks this).
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    app().setProfileKey(QStringLiteral("FrameTest"));
    // Every document the application makes uses these factories, so recording() and
    // recordingView() casts succeed on them.
    app().addDocumentTemplate(std::make_unique<DocumentTemplate>(
        QStringLiteral("\nSketvon\nSketvon\n\n\nSketvon.Document\nSketvon.Document"),
        [] { return new RecordingDocument; }, [] { return new ChildFrameBase; }, [] { return new RecordingView; }));
    // The idle update runs only where a test asks for it.
    app().commandRouter().setIdleUpdate(false);
}

void tst_Frame::init()
{
    makeFrame();
}

void tst_Frame::cleanup()
{
    // Documents are closed while the frame still exists. Only then is the frame deleted and the
    // application left without a main frame.
    app().documentManager().closeAllDocuments();
    settle();
    m_frame.reset();
    app().setMainFrame(nullptr);
    settle();
    // The invariant each slot must keep: nothing it opened survives it.
    QCOMPARE(app().documentManager().count(), 0);
}

RecordingFrame* tst_Frame::makeFrame()
{
    m_frame = std::make_unique<RecordingFrame>();
    m_frame->setFrameTitle(QStringLiteral("DWG 识图 "));
    m_frame->resize(800, 600);
    // The frame title is what windowTitle later combines with a document title, for example
    // "plan.dwg - DWG 识图 ".
    app().setMainFrame(m_frame.get());
    return m_frame.get();
}

// --- routing

enum Who { View = 1, Document = 2, Child = 4, Frame_ = 8, App = 16 };

// Each row is a bit mask of the targets given a handler. expected names the single target that
// must run, or is empty when none should.
void tst_Frame::routesToFirstHandler_data()
{
    QTest::addColumn<int>("handlers");
    QTest::addColumn<QString>("expected");
    QTest::newRow("view") << int(View) << "view";
    QTest::newRow("document") << int(Document) << "document";
    QTest::newRow("child frame") << int(Child) << "child";
    QTest::newRow("main frame") << int(Frame_) << "frame";
    QTest::newRow("application") << int(App) << "application";
    QTest::newRow("nobody") << 0 << "";
    QTest::newRow("view before document") << (View | Document) << "view";
    QTest::newRow("document before frame") << (Document | Frame_ | App) << "document";
    QTest::newRow("frame before application") << (Frame_ | App) << "frame";
    // With handlers everywhere only the view runs, so routing stops at the first handler.
    QTest::newRow("everybody") << (View | Document | Child | Frame_ | App) << "view";
}

void tst_Frame::routesToFirstHandler()
{
    QFETCH(int, handlers);
    QFETCH(QString, expected);
    // The application outlives the rows: each row has its own id.
    static int nextId = 40000;
    // The pre-increment makes the first row use 40001, and each later row a new id. A handler left
    // behind by an earlier row can then never answer.
    const int id = ++nextId;

    // newDocument builds the document, its child frame and view, and makes that view active, as
    // checked just below.
    DocumentBase* doc = app().newDocument();
    QVERIFY(doc);
    ViewBase* view = doc->firstView();
    ChildFrameBase* child = view->childFrame();
    QVERIFY(child);
    QCOMPARE(app().activeView(), view);

    QStringList reached;
    auto add = [&](CommandTarget* target, const char* name) {
        // The handler captures reached by reference. reached outlives the routeCommand call, the
        // only time it runs.
        target->onCommand(id, [&reached, name] { reached << QLatin1String(name); });
    };
    if (handlers & View)
        add(view, "view");
    if (handlers & Document)
        add(doc, "document");
    if (handlers & Child)
        add(child, "child");
    if (handlers & Frame_)
        add(m_frame.get(), "frame");
    if (handlers & App)
        add(&app(), "application");

    // routeCommand reports whether any handler ran, so the "nobody" row expects false.
    QCOMPARE(app().routeCommand(id), handlers != 0);
    QCOMPARE(reached, expected.isEmpty() ? QStringList() : QStringList{expected});
}

void tst_Frame::routesToActiveDocument()
{
    DocumentBase* first = app().newDocument();
    DocumentBase* second = app().newDocument();
    QStringList reached;
    first->onCommand(32844, [&] { reached << QStringLiteral("first"); });
    second->onCommand(32844, [&] { reached << QStringLiteral("second"); });

    // The document made last is the active one.
    QCOMPARE(app().activeDocument(), second);
    app().routeCommand(32844);
    // Activating a child frame switches the active document, and with it the routing target.
    m_frame->activateChildFrame(first->firstView()->childFrame());
    QCOMPARE(app().activeDocument(), first);
    app().routeCommand(32844);
    // Each routing reached only the document active at that moment: second first, then first.
    QCOMPARE(reached, (QStringList{"second", "first"}));
}

void tst_Frame::postedCommandRunsLater()
{
    DocumentBase* doc = app().newDocument();
    int runs = 0;
    doc->onCommand(32799, [&] { ++runs; });
    // Queued, not run at once: the counter is still 0 right after the call.
    app().postCommand(32799);
    QCOMPARE(runs, 0);
    // Polls the event loop for up to 60 seconds until the queued command has run.
    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 60000);
}

// --- controls' states

void tst_Frame::updateHandlersSetState()
{
    DocumentBase* doc = app().newDocument();
    CommandRouter& router = app().commandRouter();
    bool selection = false;
    doc->onCommand(32838, [] {});
    doc->onUpdate(32838, [&](CommandUpdate& u) { u.enable(selection); });
    doc->onCommand(32775, [] {});
    doc->onUpdate(32775, [&](CommandUpdate& u) { u.setCheck(selection); });
    m_frame->onCommandRange(205, 219, [](int) {});
    // One range on the frame covers 205 to 219. Only 216 is marked as the radio choice.
    m_frame->onUpdateRange(205, 219, [](CommandUpdate& u) { u.setRadio(u.id() == 216); });
    doc->onCommand(32809, [] {});
    // An update handler that says nothing about enabling leaves that to the command handler.
    doc->onUpdate(32809, [](CommandUpdate& u) { u.setText(QStringLiteral("捕捉…")); });

    QObject owner;
    QAction* guarded = router.createAction(32838, QStringLiteral("hide others"), &owner);
    QAction* checked = router.createAction(32775, QStringLiteral("原图"), &owner);
    QAction* look215 = router.createAction(215, QStringLiteral("blue"), &owner);
    QAction* look216 = router.createAction(216, QStringLiteral("black"), &owner);
    QAction* relabelled = router.createAction(32809, QStringLiteral("捕捉"), &owner);
    // No target handles 39999, so its action is expected disabled.
    QAction* orphan = router.createAction(39999, QStringLiteral("nobody"), &owner);

    router.updateAll();
    QVERIFY(!guarded->isEnabled());
    QVERIFY(checked->isEnabled());
    QVERIFY(!checked->isChecked());
    QVERIFY(look216->isChecked());
    QVERIFY(!look215->isChecked());
    // The two radio actions share an exclusive group, so checking one clears the other.
    QVERIFY(look215->actionGroup() && look215->actionGroup()->isExclusive());
    QVERIFY(relabelled->isEnabled());
    QCOMPARE(relabelled->text(), QStringLiteral("捕捉…"));
    // Without any command handler the action is disabled.
    QVERIFY(!orphan->isEnabled());

    selection = true;
    router.updateAll();
    QVERIFY(guarded->isEnabled());
    QVERIFY(checked->isChecked());

    // Without a document the document's handlers are out of the chain.
    doc->onCloseDocument();
    settle();
    router.updateAll();
    QVERIFY(!guarded->isEnabled());
    QVERIFY(look216->isEnabled());
}

void tst_Frame::idleUpdateFollowsState()
{
    DocumentBase* doc = app().newDocument();
    bool enabled = true;
    doc->onCommand(32817, [] {});
    doc->onUpdate(32817, [&](CommandUpdate& u) { u.enable(enabled); });
    QObject owner;
    QAction* zoomIn = app().commandRouter().createAction(32817, QStringLiteral("放大"), &owner);

    CommandRouter& router = app().commandRouter();
    // Idle updates are on only in this test and are switched off again before the checks.
    router.setIdleUpdate(true);
    enabled = false;
    // The event loop runs out of events and updates the controls before it waits.
    QEventLoop loop;
    // The loop ends on the first commandUiUpdated signal, or after 30 seconds through the guard.
    connect(&router, &CommandRouter::commandUiUpdated, &loop, &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(30000);
    loop.exec();
    router.setIdleUpdate(false);
    // A guard that is still running proves the loop ended through the signal, not the timeout.
    QVERIFY(guard.isActive());
    QVERIFY(!zoomIn->isEnabled());
}

void tst_Frame::menuShowUpdatesItems()
{
    // The output list's menu: its handlers come before the chain.
    struct OutputList : CommandTarget
    {
        // Receives the menu's commands before the routing chain does.
        QStringList reached;
        OutputList()
        {
            onCommand(57634, [this] { reached << QStringLiteral("copy"); });
            onCommand(149, [this] { reached << QStringLiteral("hide"); });
        }
    } list;
    // Menu 182 is built with the list as its first target.
    std::unique_ptr<QMenu> menu = app().contextMenus().createMenu(182, nullptr, &list);
    QVERIFY(menu);
    const QList<QAction*> items = menu->actions();
    QCOMPARE(items.size(), 4);
    // Forced enabled, so any disabled item below must have been set by the show-time update.
    for (QAction* item : items)
        item->setEnabled(true);

    // Emits aboutToShow directly, so the update runs without opening the menu on screen.
    QMetaObject::invokeMethod(menu.get(), "aboutToShow");
    QVERIFY(items.at(0)->isEnabled());  // 57634: the list handles it
    // Index 2 is the separator (see contextMenusFromTables), so 149 sits at index 3.
    QVERIFY(!items.at(1)->isEnabled()); // 57632: nobody does
    QVERIFY(items.at(3)->isEnabled());  // 149
    // Triggering reaches the list's own 149 handler.
    items.at(3)->trigger();
    QCOMPARE(list.reached, QStringList{"hide"});
}

// --- documents

void tst_Frame::templateMakesNewAndOpenDocuments()
{
    // A new, unsaved document must leave the recent-files list the same length.
    const int recentBefore = app().profile().recentFiles().size();
    DocumentBase* fresh = app().newDocument();
    QVERIFY(fresh);
    // The untitled name comes from the template string's "Sketvon" entry.
    QVERIFY(fresh->title().startsWith(QStringLiteral("Sketvon")));
    QCOMPARE(recording(fresh)->steps, QStringList{"new"});
    QCOMPARE(recordingView(fresh)->initialUpdates, 1);
    QCOMPARE(app().profile().recentFiles().size(), recentBefore);

    DocumentBase* opened = app().openDocumentFile(QStringLiteral("/data/plans/plan.dwg"));
    QVERIFY(opened);
    QCOMPARE(recording(opened)->steps, QStringList{"open /data/plans/plan.dwg"});
    QCOMPARE(opened->pathName(), QStringLiteral("/data/plans/plan.dwg"));
    QCOMPARE(opened->title(), QStringLiteral("plan.dwg"));
    QCOMPARE(app().profile().recentFiles().value(0), QStringLiteral("/data/plans/plan.dwg"));
    // The main frame's title is the active document's title, " - ", then the frame title.
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("plan.dwg - DWG 识图 "));
    QCOMPARE(m_frame->mdiArea()->subWindowList().size(), 2);
    QCOMPARE(app().documentManager().count(), 2);

    // The same file again activates the document that holds it.
    m_frame->activateChildFrame(fresh->firstView()->childFrame());
    // Opening an already open path returns the existing document and activates it. No third
    // document is made, and no second initial update runs.
    QCOMPARE(app().openDocumentFile(QStringLiteral("/data/plans/plan.dwg")), opened);
    QCOMPARE(app().activeDocument(), opened);
    QCOMPARE(app().documentManager().count(), 2);
    QCOMPARE(recordingView(opened)->initialUpdates, 1);
}

void tst_Frame::failedOpenLeavesNothing_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("open step fails") << "fail";
    QTest::newRow("document closed while opening") << "close document";
    QTest::newRow("main frame gone while opening") << "delete frame";
}

void tst_Frame::failedOpenLeavesNothing()
{
    QFETCH(QString, failure);
    // A template built for this row alone. Its document fails in the way the row names.
    auto failing = std::make_unique<DocumentTemplate>(
        QStringLiteral("\nFail"),
        [this, failure] {
            auto* doc = new RecordingDocument;
            // Only the "fail" row makes the open step itself return false.
            doc->openResult = failure != QLatin1String("fail");
            // Runs inside onOpenDocument: it either closes the document mid-open or deletes the
            // main frame under it.
            doc->duringOpen = [this, failure](RecordingDocument& self) {
                if (failure == QLatin1String("close document"))
                    self.onCloseDocument();
                else if (failure == QLatin1String("delete frame"))
                    m_frame.reset();
            };
            return doc;
        },
        [] { return new ChildFrameBase; }, [] { return new RecordingView; });
    // Turns null if the row's failure deletes the main frame.
    QPointer<MainFrameBase> frame(m_frame.get());
    RecordingView::destroyCount() = 0;
    // In all three rows the open returns null.
    QVERIFY(!failing->openDocumentFile(QStringLiteral("/data/broken.dwg"), m_frame.get()));
    settle();
    QCOMPARE(app().documentManager().count(), 0);
    // Exactly one view, the one made for the failed document, was destroyed.
    QCOMPARE(RecordingView::destroyCount(), 1);
    // The sub-window check needs a surviving frame.
    if (frame)
        QCOMPARE(frame->mdiArea()->subWindowList().size(), 0);
    QCOMPARE(bool(frame), failure != QLatin1String("delete frame"));
}

void tst_Frame::closeAsksDocumentAndTakesLastFrame()
{
    DocumentBase* doc = app().openDocumentFile(QStringLiteral("/data/a.dwg"));
    QPointer<DocumentBase> watch(doc);
    QPointer<ChildFrameBase> frame(doc->firstView()->childFrame());
    RecordingView::destroyCount() = 0;

    // A document busy with a command keeps its frame.
    recording(doc)->allowFrameClose = false;
    // A refused close returns false and keeps both the child frame and its document.
    QVERIFY(!frame->close());
    settle();
    QVERIFY(frame && watch);
    QCOMPARE(recording(doc)->steps.last(), QStringLiteral("can close"));

    recording(doc)->allowFrameClose = true;
    // The document leaves the manager at once, with count 0 before settle. The frame and document
    // objects are deleted only once deferred deletions run.
    frame->close();
    QCOMPARE(app().documentManager().count(), 0);
    QCOMPARE(m_frame->mdiArea()->subWindowList().size(), 0);
    QCOMPARE(RecordingView::destroyCount(), 1);
    settle();
    QVERIFY(!frame);
    QVERIFY(!watch);

    // Close (57602) reaches the active document.
    DocumentBase* other = app().newDocument();
    QPointer<DocumentBase> otherWatch(other);
    // Routed through the normal chain, so the active document closes.
    QVERIFY(app().routeCommand(DocumentBase::CloseCommand));
    QCOMPARE(app().documentManager().count(), 0);
    settle();
    QVERIFY(!otherWatch);
}

void tst_Frame::closingFrameClosesDocuments()
{
    app().newDocument();
    app().newDocument();
    // Counts emissions of closing for the whole test.
    QSignalSpy closing(m_frame.get(), &MainFrameBase::closing);
    m_frame->show();

    m_frame->allowClose = false;
    // A refused close keeps both documents and does not enter the closing state.
    QVERIFY(!m_frame->close());
    QCOMPARE(app().documentManager().count(), 2);
    QVERIFY(!m_frame->isClosing());

    m_frame->allowClose = true;
    QVERIFY(m_frame->close());
    QCOMPARE(app().documentManager().count(), 0);
    QVERIFY(m_frame->isClosing());
    // closing is emitted once, for the close that succeeded.
    QCOMPARE(closing.count(), 1);
}

void tst_Frame::droppedFilesOpen()
{
    QMimeData data;
    // The https URL is not a local file and opens nothing, so two documents result from three
    // URLs.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/data/one.dwg")), QUrl(QStringLiteral("https://example.invalid/x.dwg")),
                  QUrl::fromLocalFile(QStringLiteral("/data/two.dwg"))});
    m_frame->setAcceptFiles(true);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the frame: the application's delivery of drops needs a drag in progress.
    static_cast<QObject*>(m_frame.get())->event(&drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(app().documentManager().count(), 2);
    QVERIFY(app().documentManager().findByPath(QStringLiteral("/data/one.dwg")));
    QVERIFY(app().documentManager().findByPath(QStringLiteral("/data/two.dwg")));
}

// --- view

void tst_Frame::viewHandlerValues_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");
    // Flags add up per button and modifier: left 1, right 2, Shift 4, Ctrl 8. In "middle ctrl
    // shift", 28 is 16 + 8 + 4, so middle counts 16.
    QTest::newRow("left") << int(Qt::LeftButton) << 0 << "LDown 1 30,40";
    QTest::newRow("left shift") << int(Qt::LeftButton) << int(Qt::ShiftModifier) << "LDown 5 30,40";
    QTest::newRow("left ctrl") << int(Qt::LeftButton) << int(Qt::ControlModifier) << "LDown 9 30,40";
    QTest::newRow("right") << int(Qt::RightButton) << 0 << "RDown 2 30,40";
    QTest::newRow("middle ctrl shift") << int(Qt::MiddleButton) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                       << "MDown 28 30,40";
}

void tst_Frame::viewHandlerValues()
{
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    // A bare view with no document, so no routing or frame is involved.
    RecordingView view;
    view.resize(200, 100);
    QTest::mousePress(&view, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers), QPoint(30, 40));
    QCOMPARE(view.events.value(0), expected);

    if (button == Qt::LeftButton && modifiers == 0) {
        // The release no longer counts the button; the wheel gives steps of 120.
        view.events.clear();
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(31, 41));
        // At release the left button is no longer held, so flags are 0.
        QCOMPARE(view.events.value(0), QStringLiteral("LUp 0 31,41"));
        // One notch down, angleDelta y -120, with Ctrl held gives flags 8 and delta -120.
        QWheelEvent wheel(QPointF(5, 6), view.mapToGlobal(QPoint(5, 6)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &wheel);
        QCOMPARE(view.events.value(1), QStringLiteral("Wheel 8 -120 5,6"));
    }
}

void tst_Frame::charCodes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("enter") << int(Qt::Key_Return) << "\r" << QStringList{"Char 13 1"};
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << "\r" << QStringList{"Char 13 1"};
    QTest::newRow("escape") << int(Qt::Key_Escape) << "\x1b" << QStringList{"Char 27 1"};
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << QStringList{"Char 8 1"};
    QTest::newRow("tab") << int(Qt::Key_Tab) << "\t" << QStringList{"Char 9 1"};
    QTest::newRow("letter") << int(Qt::Key_Z) << "z" << QStringList{"Char 122 1"};
    QTest::newRow("blank") << int(Qt::Key_Space) << " " << QStringList{"Char 32 1"};
    // With key 0 and two characters of text, one Char entry per character results, each with its
    // character code and a repeat of 1.
    QTest::newRow("chinese") << 0 << "批注" << QStringList{"Char 25209 1", "Char 27880 1"};
    // A modifier key alone carries no text and produces no Char entry.
    QTest::newRow("shift alone") << int(Qt::Key_Shift) << "" << QStringList{};
}

void tst_Frame::charCodes()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    RecordingView view;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&view, &press);
    QCOMPARE(view.events, expected);
}

void tst_Frame::viewSizeCaptureAndUpdates()
{
    DocumentBase* doc = app().newDocument();
    auto* first = recordingView(doc);
    RecordingView second;
    // Attaching a second view keeps the template's view as firstView.
    second.setDocument(doc);
    QCOMPARE(doc->views().size(), 2);
    QCOMPARE(doc->firstView(), first);

    second.resize(320, 200);
    second.show();
    // Waits until the window is shown, so the resize has reached onSize; its first recorded size
    // is 320 x 200.
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QCOMPARE(second.sizes.value(0), QSize(320, 200));

    // Capture is the widget's mouse grab: mouseGrabber reports the view until releaseCapture.
    second.setCapture();
    QVERIFY(second.hasCapture());
    QCOMPARE(QWidget::mouseGrabber(), &second);
    second.releaseCapture();
    QVERIFY(!QWidget::mouseGrabber());

    // Key state: 8 for Ctrl, plus 4 for Shift.
    QTest::keyPress(&second, Qt::Key_Control, Qt::ControlModifier);
    QCOMPARE(ViewBase::keyState(), 8);
    QTest::keyPress(&second, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ViewBase::keyState(), 12);
    QTest::keyRelease(&second, Qt::Key_Control, Qt::ShiftModifier);
    QCOMPARE(ViewBase::keyState(), 4);
    QTest::keyRelease(&second, Qt::Key_Shift, Qt::NoModifier);
    QCOMPARE(ViewBase::keyState(), 0);
    second.setCursorShape(Qt::CrossCursor);
    QCOMPARE(second.cursor().shape(), Qt::CrossCursor);

    // Every view but the sender is told of a change.
    doc->updateAllViews(&second, 7);
    QCOMPARE(first->updates, QList<int>{7});
    QVERIFY(second.updates.isEmpty());
    // Detaching with null removes the view from the document's list.
    second.setDocument(nullptr);
    QCOMPARE(doc->views(), QList<ViewBase*>{first});
}

// --- ribbon

void tst_Frame::ribbon308()
{
    RibbonBar* ribbon = m_frame->loadRibbon(ribbonTable308());
    QVERIFY(ribbon);
    // Table 308 holds a single category.
    QCOMPARE(ribbon->categoryNames(), QStringList{"预览"});
    QCOMPARE(ribbon->applicationButton()->text(), QStringLiteral("文件"));
    const QList<QAction*> fileItems = ribbon->applicationMenu()->actions();
    // The application menu starts with Close (57602), then Exit (57665).
    QCOMPARE(CommandRouter::commandId(fileItems.value(0)), 57602);
    QCOMPARE(CommandRouter::commandId(fileItems.value(1)), 57665);

    const QList<QPair<int, QString>> buttons = {
        {32809, "捕捉"}, {32820, "顶视图"}, {32823, "底视图"}, {32821, "左视图"}, {32822, "右视图"},
        {32824, "前视图"}, {32825, "后视图"}, {32849, "左上"}, {32850, "右下"}, {32844, "充满"},
        {32817, "放大"}, {32818, "缩小"}, {32819, "窗口"}, {32802, "图层"}, {32852, "点点距离"}};
    // An exact count, so no button beyond the fifteen listed may exist.
    QCOMPARE(ribbon->buttonActions().size(), buttons.size());
    for (const auto& [id, label] : buttons) {
        QAction* action = ribbon->findById(id);
        QVERIFY2(action, qPrintable(QString::number(id)));
        QCOMPARE(action->text(), label);
        QCOMPARE(CommandRouter::commandId(action), id);
    }
    // Ids that are not on this ribbon give null.
    QVERIFY(!ribbon->findById(32774));
    QVERIFY(!ribbon->findById(32800));

    // A button reaches the active document; the view's handler of 32852 comes first.
    DocumentBase* doc = app().newDocument();
    QStringList reached;
    doc->onCommand(32844, [&] { reached << QStringLiteral("doc 32844"); });
    doc->onCommand(32852, [&] { reached << QStringLiteral("doc 32852"); });
    doc->firstView()->onCommand(32852, [&] { reached << QStringLiteral("view 32852"); });
    ribbon->findById(32844)->trigger();
    ribbon->findById(32852)->trigger();
    // For 32852 only the view ran, not the document, since routing stops at the first handler.
    QCOMPARE(reached, (QStringList{"doc 32844", "view 32852"}));
}

void tst_Frame::ribbon307Categories()
{
    // Reads the table data alone; no ribbon widgets are built.
    const RibbonTable table = ribbonTable307();
    QCOMPARE(table.id, 307);
    QStringList names;
    for (const RibbonCategory& category : table.categories)
        names << category.name;
    QCOMPARE(names, (QStringList{"主页", "批注", "比较"}));
    QList<int> markupIds;
    // Category 1 is "批注". Its panels' button ids are listed in order.
    for (const RibbonPanel& panel : table.categories.at(1).panels) {
        for (const RibbonButton& button : panel.buttons)
            markupIds << button.id;
    }
    QCOMPARE(markupIds, (QList<int>{32868, 32869, 32865, 32877, 32870, 32864, 32873, 32874, 32872, 32867}));
    QList<int> compareIds;
    for (const RibbonPanel& panel : table.categories.at(2).panels) {
        for (const RibbonButton& button : panel.buttons)
            compareIds << button.id;
    }
    // Only membership is checked for this category, not order or count.
    QVERIFY(compareIds.contains(32787) && compareIds.contains(32878) && compareIds.contains(32797));
}

void tst_Frame::categoryChangeReachesHook()
{
    RibbonBar* ribbon = m_frame->loadRibbon(ribbonTable307());
    QCOMPARE(ribbon->activeCategoryName(), QStringLiteral("主页"));
    ribbon->setActiveCategory(1);
    ribbon->setActiveCategory(2);
    // Selecting the already active category does not call the hook again.
    ribbon->setActiveCategory(2);
    ribbon->setActiveCategory(0);
    // The initial "主页" from loading is not reported; only later changes are.
    QCOMPARE(m_frame->categories, (QStringList{"批注", "比较", "主页"}));
}

void tst_Frame::recentFilesInApplicationMenu()
{
    RibbonBar* ribbon = m_frame->loadRibbon(ribbonTable308());
    // The & in this path has to survive into the menu text.
    app().profile().addRecentFile(QStringLiteral("/data/r&d.dwg"));
    app().profile().addRecentFile(QStringLiteral("/data/last.dwg"));
    // Emitting aboutToShow refreshes the recent-file entries.
    QMetaObject::invokeMethod(ribbon->applicationMenu(), "aboutToShow");
    const QList<QAction*> recent = ribbon->recentFileActions();
    QVERIFY(recent.size() >= 2);
    // Newest first, numbered &1, &2. The path's own & is doubled so it shows as text instead of
    // marking a shortcut.
    QCOMPARE(recent.at(0)->text(), QStringLiteral("&1 /data/last.dwg"));
    QCOMPARE(recent.at(1)->text(), QStringLiteral("&2 /data/r&&d.dwg"));

    // Choosing an entry opens that file through the template.
    recent.at(1)->trigger();
    QVERIFY(app().documentManager().findByPath(QStringLiteral("/data/r&d.dwg")));
    QCOMPARE(app().profile().recentFiles().value(0), QStringLiteral("/data/r&d.dwg"));
}

// --- accelerators, menus, status bar, panes

void tst_Frame::acceleratorSendsSave()
{
    m_frame->loadAccelerators(acceleratorTable());
    DocumentBase* doc = app().newDocument();
    int saves = 0;
    doc->onCommand(57603, [&] { ++saves; });
    m_frame->show();
    // The shortcut fires only in the active window.
    QApplication::setActiveWindow(m_frame.get());
    QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
    app().commandRouter().updateAll();
    QTest::keyClick(doc->firstView(), Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S through the accelerator table reaches the document's 57603 handler exactly once.
    QCOMPARE(saves, 1);
}

void tst_Frame::contextMenusFromTables()
{
    ContextMenus& menus = app().contextMenus();
    menus.addMenu(QStringLiteral("编辑"), 119);
    menus.addMenu(QStringLiteral("资源管理器"), 174);
    QCOMPARE(menus.menuId(QStringLiteral("编辑")), 119);
    QCOMPARE(menus.menuId(QStringLiteral("资源管理器")), 174);
    // An unknown name gives 0, and an unknown id gives no menu.
    QCOMPARE(menus.menuId(QStringLiteral("nothing")), 0);
    QVERIFY(!menus.createMenu(999));

    std::unique_ptr<QMenu> output = menus.createMenu(182);
    QCOMPARE(output->title(), QStringLiteral("弹出项"));
    QStringList texts;
    for (QAction* item : output->actions())
        texts << (item->isSeparator() ? QStringLiteral("-") : QStringLiteral("%1 %2").arg(CommandRouter::commandId(item)).arg(item->text()));
    // Separators are listed as "-".
    QCOMPARE(texts, (QStringList{"57634 复制(&C)", "57632 清除(&C)", "-", "149 隐藏(&H)"}));

    std::unique_ptr<QMenu> layers = menus.createMenu(225);
    const QList<QAction*> items = layers->actions();
    QCOMPARE(items.size(), 3);
    QCOMPARE(CommandRouter::commandId(items.at(0)), 1053);
    QCOMPARE(CommandRouter::commandId(items.at(1)), 1054);
    // The third item opens a submenu rather than a command.
    QMenu* overrides = items.at(2)->menu();
    QVERIFY(overrides);
    QCOMPARE(overrides->title(), QStringLiteral("Remove viewport overrides"));
    QList<int> ids;
    for (QAction* item : overrides->actions())
        ids << CommandRouter::commandId(item);
    QCOMPARE(ids, (QList<int>{32917, 32918, 32919, 32920, 32938, 32914, 32921}));
    QCOMPARE(overrides->actions().last()->text(), QStringLiteral("All for all vieports"));
}

void tst_Frame::statusPanesByIndex()
{
    const QString blanks(71, QLatin1Char(' '));
    // Each pane starts with the 71-blank text.
    m_frame->createStatusPanes({600, 603, 604}, blanks);
    QCOMPARE(m_frame->statusPaneCount(), 3);
    QCOMPARE(m_frame->statusPaneText(2), blanks);
    QCOMPARE(m_frame->statusPaneId(1), 603);
    m_frame->setStatusPaneText(0, QStringLiteral("1.00 2.00 0.00"));
    m_frame->setStatusPaneText(1, QStringLiteral("指定第一点:"));
    QCOMPARE(m_frame->statusPaneText(0), QStringLiteral("1.00 2.00 0.00"));
    QCOMPARE(m_frame->statusPaneText(1), QStringLiteral("指定第一点:"));
    // Indexes outside 0 to 2 throw std::invalid_argument, both for writing (3 and -1) and for
    // reading (3).
    QVERIFY_EXCEPTION_THROWN(m_frame->setStatusPaneText(3, QStringLiteral("x")), std::invalid_argument);
    QVERIFY_EXCEPTION_THROWN(m_frame->setStatusPaneText(-1, QStringLiteral("x")), std::invalid_argument);
    QVERIFY_EXCEPTION_THROWN(m_frame->statusPaneText(3), std::invalid_argument);
}

void tst_Frame::dockingPanes()
{
    m_frame->show();
    DockPane* output = m_frame->createDockPane(149, QStringLiteral("命令"), new QListWidget, Qt::BottomDockWidgetArea, false);
    DockPane* markup = m_frame->createDockPane(150, QStringLiteral("批注"), new QListWidget, Qt::LeftDockWidgetArea);
    m_frame->enablePaneDocking(markup, Qt::AllDockWidgetAreas);
    m_frame->dockPane(markup);
    m_frame->showPane(markup, false);
    m_frame->dockPane(output);

    // Panes are found by the id given at creation; an unused id gives null.
    QCOMPARE(m_frame->dockPaneById(149), output);
    QCOMPARE(m_frame->dockPaneById(150), markup);
    QVERIFY(!m_frame->dockPaneById(151));
    QCOMPARE(output->windowTitle(), QStringLiteral("命令"));
    QVERIFY(!output->hasGripper());
    QCOMPARE(m_frame->dockWidgetArea(output), Qt::BottomDockWidgetArea);
    // Created with false, the output pane is allowed only in its starting area.
    QCOMPARE(output->allowedAreas(), Qt::DockWidgetAreas(Qt::BottomDockWidgetArea));
    QCOMPARE(m_frame->dockWidgetArea(markup), Qt::LeftDockWidgetArea);
    QCOMPARE(markup->allowedAreas(), Qt::DockWidgetAreas(Qt::AllDockWidgetAreas));
    QVERIFY(output->isVisible());
    // markup was docked and then hidden, so only output shows.
    QVERIFY(!markup->isVisible());

    // Docking at a side the pane does not allow keeps it where it is.
    m_frame->dockPane(output, Qt::RightDockWidgetArea);
    QCOMPARE(m_frame->dockWidgetArea(output), Qt::BottomDockWidgetArea);
    m_frame->showPane(markup, true, true);
    QVERIFY(markup->isVisible());
}

void tst_Frame::windowListActivates()
{
    m_frame->enableWindowList();
    DocumentBase* first = app().newDocument();
    app().newDocument();
    m_frame->show();
    bool seen = false;
    // Queued before routeCommand, which blocks while the window-list dialog runs, so this fires
    // inside the dialog's loop.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* list = dialog->findChild<QListWidget*>();
        QVERIFY(list);
        QCOMPARE(list->count(), 2);
        seen = true;
        // Row 0 picks the first document, which the activate button then brings to the front.
        list->setCurrentRow(0);
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("激活(&A)"))
                button->click();
        }
    });
    QVERIFY(app().routeCommand(MainFrameBase::WindowListCommand));
    QVERIFY(seen);
    QCOMPARE(app().activeDocument(), first);
}

// --- profile

void tst_Frame::profileKeepsLookAndRecentFiles()
{
    {
        // Scoped so this profile is gone before the same key is opened again below.
        Profile profile(QStringLiteral("RestartTest"), QStringLiteral("sketvon"));
        // The default is returned while the key is missing.
        QCOMPARE(profile.readInt(QStringLiteral("ApplicationLook"), 210), 210);
        QVERIFY(profile.recentFiles().isEmpty());
        profile.writeInt(QStringLiteral("ApplicationLook"), 216);
        for (const char* name : {"a", "b", "c", "d", "e"})
            profile.addRecentFile(QStringLiteral("/data/%1.dwg").arg(QLatin1String(name)));
        // Re-adding c moves it to the front instead of duplicating it.
        profile.addRecentFile(QStringLiteral("/data/c.dwg"));
        QVERIFY(profile.sync());
        // The file lies in a folder named by the first argument, under the temporary config
        // folder.
        QVERIFY(profile.fileName().startsWith(m_config.path() + QStringLiteral("/RestartTest/")));
    }
    Profile again(QStringLiteral("RestartTest"), QStringLiteral("sketvon"));
    QCOMPARE(again.readInt(QStringLiteral("ApplicationLook"), 210), 216);
    // After a to e the list is e, d, c, b (four at most, a dropped). Moving c to the front gives
    // c, e, d, b.
    QCOMPARE(again.recentFiles(), (QStringList{"/data/c.dwg", "/data/e.dwg", "/data/d.dwg", "/data/b.dwg"}));

    // A value that is not a number falls back to the default.
    again.writeString(QStringLiteral("ApplicationLook"), QStringLiteral("blue"));
    QCOMPARE(again.readInt(QStringLiteral("ApplicationLook"), 210), 210);
}

void tst_Frame::runOrdersStartLoopAndEnd()
{
    // Valid because main builds a ScriptedApplication before running the tests.
    auto& scripted = static_cast<ScriptedApplication&>(app());
    QVERIFY(FrameApplication::programFolder().endsWith(QLatin1Char('/')));
    QCOMPARE(FrameApplication::programFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));

    // A failed start skips the loop; the frame goes, the end steps still run and give the result.
    scripted.steps.clear();
    scripted.startResult = false;
    scripted.endResult = 3;
    // The QPointer turns null once run() deletes the frame.
    QPointer<RecordingFrame> frame(m_frame.release()); // the application owns its main frame
    // run() returns the end step's result even though the start failed.
    QCOMPARE(scripted.run(), 3);
    QCOMPARE(scripted.steps, (QStringList{"start", "end"}));
    QVERIFY(!frame);

    // After the loop the main frame goes before the end steps.
    scripted.steps.clear();
    scripted.startResult = true;
    scripted.endResult = 0;
    // Not kept in m_frame, which is null after the release; the application deletes this frame
    // itself.
    frame = new RecordingFrame;
    app().setMainFrame(frame);
    app().newDocument();
    // Both zero timers fire in order once run() enters its loop, so "loop" is recorded before Exit
    // ends it.
    QTimer::singleShot(0, &scripted, [&scripted] { scripted.steps << QStringLiteral("loop"); });
    // Exit (57665) closes the main frame, whose documents close with it; that ends the loop.
    QTimer::singleShot(0, &scripted, [] { QVERIFY(app().routeCommand(FrameApplication::ExitCommand)); });
    frame->show();
    QCOMPARE(scripted.run(), 0);
    QCOMPARE(scripted.steps, (QStringList{"start", "loop", "end"}));
    QVERIFY(!frame);
    QVERIFY(!app().mainFrame());
    QCOMPARE(app().documentManager().count(), 0);
}

int main(int argc, char* argv[])
{
    // Installed before the application exists, so messages from its construction pass through the
    // handler too.
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    // Must exist before the test object runs, because app() and its static_cast rely on this
    // instance.
    ScriptedApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("frametest"));
    tst_Frame tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return TrvTest::finish(QTest::qExec(&tc, argc, argv));
}

#include "tst_frame.moc"
