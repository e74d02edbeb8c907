/*
 * Exercises the frame's dialog and messaging layer under Qt Test. It covers private message ports
 * between the UI thread and workers, the nested modal input loop, message boxes and their
 * recorder, and the FrameDialog base with its data exchange. It also covers file and folder
 * choosers with filter-text conversion, showing a file in its folder, the splash window,
 * compiled-in images and the application look kept in a profile. Most UI tests call whenModal just
 * before a blocking call, so the callback runs inside that call's nested event loop and ends the
 * dialog. initTestCase redirects the config folder and session bus once; cleanup restores PATH,
 * clears any desktop platform override and waits until no modal widget remains, so each test
 * starts without leftovers.
 */
#include "TestMain.h"
#include "WaitUntil.h"

#include "CommandTarget.h"
#include "MainFrameBase.h"
#include "Profile.h"
#include "dialogs/FileDialogs.h"
#include "dialogs/FrameDialog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/SplashWindow.h"
#include "dialogs/WaitCursor.h"
#include "input/ModalInputLoop.h"
#include "looks/ApplicationLook.h"
#include "messages/MessagePort.h"
#include "resources/FrameImages.h"

#include <IDesktopPlatform.h>
#include <LinuxDesktopPlatform.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <functional>
#include <memory>

using namespace Frame;
namespace Desktop = Brevik::Pav::Platform;

// Registering these enums as metatypes lets the data-driven tests below put them in QTest columns
// and QFETCH them.
Q_DECLARE_METATYPE(Frame::ModalInputLoop::End)
Q_DECLARE_METATYPE(Frame::MessageIcon)
Q_DECLARE_METATYPE(Frame::MessageButtons)

namespace {

using StartRequest = PrivateMessage<0x801, int, int, QObject*>;
using RequestDone = PrivateMessage<0x802, int, int>;
using MarkupListReady = PrivateMessage<0x803, int, int>;

// A worker thread running one function.
class Worker : public QThread
{
public:
    // The function is moved in and runs once, on the new thread, when start() is called.
    explicit Worker(std::function<void()> work) : m_work(std::move(work)) {}
    // Waiting in the destructor means a Worker leaving scope never destroys a still-running
    // QThread, which Qt treats as fatal.
    ~Worker() override { wait(); }

protected:
    void run() override { m_work(); }

private:
    std::function<void()> m_work;
};

// Runs fn once the next modal widget is up (a dialog or message box started right after).
void whenModal(std::function<void(QWidget*)> fn)
{
    // A zero-delay timer only fires once the event loop turns again, which is inside the nested
    // loop of the modal call the caller makes next.
    QTimer::singleShot(0, qApp, [fn] {
        QWidget* modal = nullptr;
        // The predicate both tests and stores the widget, so fn receives the same modal widget
        // that ended the wait.
        TrvTest::waitUntil([&] { return (modal = QApplication::activeModalWidget()) != nullptr; });
        fn(modal);
    });
}

// A minimal FrameDialog with a line edit, a check box and the base's OK/Cancel buttons, used to
// test runModal results and data exchange.
class NumberDialog : public FrameDialog
{
public:
    NumberDialog()
    {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        box = new QCheckBox(this);
        buttons = createOkCancelButtons();
        layout->addWidget(edit);
        layout->addWidget(box);
        layout->addWidget(buttons);
    }
    QLineEdit* edit;
    QCheckBox* box;
    QDialogButtonBox* buttons;
    // These defaults are what the dialog shows on opening: dialogExchangesData expects the edit to
    // read "7" and the box to be checked.
    int number = 7;
    int ticked = 1;

protected:
    void doDataExchange(DataExchange& exchange) override
    {
        // With range 1 to 99, typing "100" makes accept refuse and keeps the dialog open, while
        // "42" is written back to number.
        exchange.number(edit, number, 1, 99);
        exchange.check(box, ticked);
    }
};

class RecordingPlatform : public Desktop::IDesktopPlatform
{
public:
    bool hasAssociatedApplication(const QString&) const override { return false; }
    FileHold fileHold(const QString&) const override { return FileHold::Unknown; }
    bool showInFolder(const QString& path) const override
    {
        shown << path;
        return true;
    }
    // Mutable because showInFolder is a const override but must still record the path.
    mutable QStringList shown;
};

} // namespace

class FrameDialogsTest : public QObject
{
    Q_OBJECT

private:
    // The folder lives for the whole run and holds the private config folder and the unused bus
    // socket path.
    QTemporaryDir m_dir;
    // Saved once so cleanup can undo the fake xdg-open folder that
    // showInFolderFallsBackToTheFolder puts in front of PATH.
    QByteArray m_savedPath;

private slots:
    void initTestCase()
    {
        // Every environment change below depends on this folder, so the run stops here if it could
        // not be made.
        QVERIFY(m_dir.isValid());
        // The profile lives in a private config folder; no session bus, so showing a
        // folder falls back to xdg-open, which the tests replace.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + "/config"));
        // The bus address points at a socket in the temporary folder that nothing here creates, so
        // no session bus is reached.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_dir.path()) + "/no-bus");
        m_savedPath = qgetenv("PATH");
    }
    void cleanup()
    {
        // PATH is restored after each test so a fake xdg-open never leaks into later tests.
        qputenv("PATH", m_savedPath);
        // Clearing the override means a RecordingPlatform set by one test is not used by the next.
        Desktop::setDesktopPlatform(nullptr);
        // A test that failed while a dialog was open would leave it up; waiting here keeps the
        // next test's whenModal from finding the wrong widget.
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 60000);
    }

    // --- private messages ----------------------------------------------------------------

    void sendOnUiThreadReturnsHandlersResult()
    {
        // send runs the handler at once on this thread and returns its result. With kind 4 the
        // handler answers 0; with 9 it answers 1.
        MessagePort port;
        QObject document;
        QObject* seen = nullptr;
        port.handle<StartRequest>([&](int kind, QObject* doc) {
            seen = doc;
            return kind == 4 ? 0 : 1;
        });
        QCOMPARE(port.send<StartRequest>(4, &document), 0);
        QCOMPARE(seen, &document);
        QCOMPARE(port.send<StartRequest>(9, &document), 1);
        // A message without a handler answers 0, as an unhandled window message does.
        QCOMPARE(port.send<RequestDone>(1), 0);
    }

    void postArrivesAfterCallerReturns()
    {
        // post only queues the message: the handler runs later from the event loop, on the port's
        // thread, in posting order.
        MessagePort port;
        QList<int> calls;
        Qt::HANDLE handlerThread = nullptr;
        port.handle<RequestDone>([&](int callback) {
            calls << callback;
            handlerThread = QThread::currentThreadId();
            return 0;
        });
        QVERIFY(port.post<RequestDone>(1));
        // Nothing has run yet because no events were processed since the post.
        QVERIFY(calls.isEmpty());
        // The worker posts through a copied Handle, not through the port itself, which is how
        // other threads reach it.
        Worker worker([handle = port.handle()] { QVERIFY(handle.post<RequestDone>(2)); });
        worker.start();
        QVERIFY(worker.wait(30000));
        // QTRY processes events while it polls, so both queued posts are delivered in order 1 then
        // 2.
        QTRY_COMPARE_WITH_TIMEOUT(calls, (QList<int>{1, 2}), 60000);
        // Even the post made from the worker ran its handler on the test thread.
        QCOMPARE(handlerThread, QThread::currentThreadId());
    }

    void workerSendBlocksUntilHandled()
    {
        // sendFromWorker blocks the worker until the handler has run on the UI thread, then
        // returns its answer: 21 doubled gives 42.
        MessagePort port;
        // The shared counter records order. The handler takes step 0, and the worker can only take
        // step 1 after its send returned.
        std::atomic<int> step{0};
        Qt::HANDLE handlerThread = nullptr;
        int handledAt = -1;
        port.handle<MarkupListReady>([&](int document) {
            handlerThread = QThread::currentThreadId();
            handledAt = step.fetch_add(1);
            return document * 2;
        });
        std::optional<int> answer;
        int returnedAt = -1;
        Worker worker([&, handle = port.handle()] {
            answer = handle.sendFromWorker<MarkupListReady>(21);
            returnedAt = step.fetch_add(1);
        });
        worker.start();
        // Polling with QTRY keeps events running on this thread, which the handler needs; a plain
        // worker.wait() would leave the worker blocked on a handler that never runs.
        QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 60000);
        QCOMPARE(answer, std::optional<int>(42));
        QCOMPARE(handlerThread, QThread::currentThreadId());
        // The worker went on only after the handler had run.
        QCOMPARE(handledAt, 0);
        QCOMPARE(returnedAt, 1);
    }

    void workerSendToClosingFrameReturns()
    {
        // attachTo ties the port to the frame, so closing the frame closes the port and deleting
        // it kills the handle.
        auto* frame = new MainFrameBase;
        MessagePort* port = MessagePort::attachTo(frame);
        int handled = 0;
        port->handle<MarkupListReady>([&](int) { return ++handled; });
        const MessagePort::Handle handle = port->handle();

        // A send that is already waiting when the frame closes is let go, and its handler
        // does not run later.
        std::atomic<bool> sending{false};
        // Starting at 5 rather than nullopt proves the worker really wrote the result it got.
        std::optional<int> pending = 5;
        Worker waiting([&] {
            sending = true;
            pending = handle.sendFromWorker<MarkupListReady>(1);
        });
        waiting.start();
        // Yields until the worker has set its flag, just before it calls sendFromWorker.
        while (!sending)
            QThread::yieldCurrentThread();
        QVERIFY(frame->close());
        QVERIFY(port->isClosed());
        // The UI thread waits for the worker without running events: no deadlock.
        QVERIFY(waiting.wait(30000));
        QCOMPARE(pending, std::nullopt);

        // A send that starts after the close returns at once.
        std::optional<int> late = 5;
        Worker after([&] { late = handle.sendFromWorker<MarkupListReady>(2); });
        after.start();
        QVERIFY(after.wait(30000));
        QCOMPARE(late, std::nullopt);

        // Delivers anything still queued, so a handled count of 0 shows no refused send ran its
        // handler later.
        QCoreApplication::processEvents();
        QCOMPARE(handled, 0);

        // Gone: the handle outlives the frame and still returns at once.
        delete frame;
        // The handle is a separate value that survives the frame, and it reports whether the port
        // still exists.
        QVERIFY(!handle.isAlive());
        std::optional<int> gone = 5;
        Worker afterGone([&] { gone = handle.sendFromWorker<MarkupListReady>(3); });
        afterGone.start();
        QVERIFY(afterGone.wait(30000));
        QCOMPARE(gone, std::nullopt);
    }

    // Workers that keep sending while the frame closes: none is left waiting, and every
    // send that reports a result had its handler run exactly once.
    void workersRacingAClosingFrame()
    {
        // Six workers each send 1000 messages while the frame closes. A send counts as answered
        // only when it returns its own number; any other result counts as refused.
        auto* frame = new MainFrameBase;
        MessagePort* port = MessagePort::attachTo(frame);
        int handled = 0;
        port->handle<MarkupListReady>([&](int n) {
            ++handled;
            return n;
        });
        const MessagePort::Handle handle = port->handle();
        constexpr int workers = 6;
        constexpr int sends = 1000;
        std::atomic<int> answered{0};
        std::atomic<int> refused{0};
        std::vector<std::unique_ptr<Worker>> threads;
        for (int w = 0; w < workers; ++w) {
            threads.push_back(std::make_unique<Worker>([&, handle] {
                for (int i = 0; i < sends; ++i) {
                    // The handler echoes its argument, so a returned value equal to i shows this
                    // very send was handled.
                    if (handle.sendFromWorker<MarkupListReady>(i) == std::optional<int>(i))
                        ++answered;
                    else
                        ++refused;
                }
            }));
            threads.back()->start();
        }
        // Closing only after at least 20 sends were handled puts the close in the middle of the
        // traffic.
        QVERIFY(TrvTest::waitUntil([&] { return handled >= 20; }));
        QVERIFY(frame->close());
        for (auto& thread : threads)
            QVERIFY(thread->wait(30000));
        QCoreApplication::processEvents();
        // 6 times 1000 makes 6000 sends, and every one returned, so no worker was left waiting.
        QCOMPARE(answered + refused, workers * sends);
        // Each answered send matches exactly one handler run, and no handler ran for a refused
        // send.
        QCOMPARE(answered.load(), handled);
        // At least one refusal shows the close really happened while workers were still sending.
        QVERIFY(refused > 0);
        delete frame;
    }

    void postToDestroyedTargetIsDropped()
    {
        // The counter is shared so the test can still read it after the port, and the handler
        // holding a copy, are deleted.
        auto counter = std::make_shared<int>(0);
        auto* port = new MessagePort;
        port->handle<RequestDone>([counter](int) { return ++*counter; });
        const MessagePort::Handle handle = port->handle();
        QVERIFY(handle.post<RequestDone>(1)); // queued, not yet delivered
        // Deleting the port drops the post still waiting in the queue; the processEvents below
        // proves it never arrives.
        delete port;
        QCoreApplication::processEvents();
        QCOMPARE(*counter, 0);
        // Once the port is gone, post returns false from the UI thread and from a worker alike.
        QVERIFY(!handle.post<RequestDone>(2));
        Worker worker([handle] { QVERIFY(!handle.post<RequestDone>(3)); });
        worker.start();
        QVERIFY(worker.wait(30000));
        QCoreApplication::processEvents();
        QCOMPARE(*counter, 0);
    }

    // --- modal input ---------------------------------------------------------------------

    void modalLoopEnds_data()
    {
        // Each row names how the running loop is ended and the End value that exec must report.
        QTest::addColumn<QString>("how");
        QTest::addColumn<ModalInputLoop::End>("expected");
        QTest::newRow("answer") << "answer" << ModalInputLoop::End::Answered;
        QTest::newRow("cancel") << "cancel" << ModalInputLoop::End::Cancelled;
        QTest::newRow("quit") << "quit" << ModalInputLoop::End::ApplicationQuit;
        QTest::newRow("view deleted") << "delete view" << ModalInputLoop::End::ViewDestroyed;
        QTest::newRow("view closed later") << "view deleteLater" << ModalInputLoop::End::ViewDestroyed;
        QTest::newRow("document deleted") << "delete document" << ModalInputLoop::End::DocumentDestroyed;
    }

    // The prompt loop runs nested in the program's main loop, as it does in the program.
    void modalLoopEnds()
    {
        QFETCH(QString, how);
        QFETCH(ModalInputLoop::End, expected);
        auto* view = new QWidget;
        auto* document = new QObject;
        std::optional<ModalInputLoop::End> end;
        QVariant answered;
        bool viewAlive = false;
        bool documentAlive = false;
        // The loop is started from inside QApplication::exec below, so it runs nested in the main
        // loop.
        QTimer::singleShot(0, qApp, [&] {
            ModalInputLoop loop(view, document);
            // This inner timer fires only after loop.exec has entered its own loop, so each ending
            // happens while the loop is running.
            QTimer::singleShot(0, qApp, [&] {
                QVERIFY(loop.isRunning());
                if (how == "answer")
                    loop.answer(QStringLiteral("ZoomWin"));
                else if (how == "cancel")
                    loop.cancel();
                else if (how == "quit")
                    QCoreApplication::quit();
                else if (how == "delete view")
                    delete view;
                else if (how == "view deleteLater")
                    view->deleteLater();
                else if (how == "delete document")
                    delete document;
            });
            end = loop.exec();
            answered = loop.value();
            viewAlive = loop.viewAlive();
            documentAlive = loop.documentAlive();
            // Ends the outer exec once the results are read, so the test can check them.
            QCoreApplication::quit();
        });
        QApplication::exec();
        QVERIFY(end.has_value());
        QCOMPARE(*end, expected);
        // Only the answer row yields a value; every other ending leaves an empty QVariant.
        QCOMPARE(answered, how == "answer" ? QVariant(QStringLiteral("ZoomWin")) : QVariant());
        // Both view rows, whether deleted at once or through deleteLater, must report the view as
        // gone.
        QCOMPARE(viewAlive, !how.contains("view"));
        QCOMPARE(documentAlive, how != "delete document");
        // Only objects the row left alive are deleted here, to avoid a double delete.
        if (viewAlive)
            delete view;
        if (documentAlive)
            delete document;
    }

    void modalLoopOnGoneViewReturnsAtOnce()
    {
        auto* view = new QObject;
        QObject document;
        // The view is deleted before exec starts, so exec returns ViewDestroyed at once without
        // waiting for input.
        ModalInputLoop loop(view, &document);
        delete view;
        QCOMPARE(loop.exec(), ModalInputLoop::End::ViewDestroyed);
        loop.answer(1); // nothing runs: ignored
        QVERIFY(!loop.isRunning());
    }

    // --- message boxes -------------------------------------------------------------------

    void messageBoxesAreRecorded_data()
    {
        // Columns give the text and caption passed in, the icon and buttons, an answer queued on
        // the recorder (0 means none), the caption expected in the record, and the expected return
        // value.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<MessageIcon>("icon");
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<int>("queued");
        QTest::addColumn<QString>("shownCaption");
        QTest::addColumn<int>("answer");
        QTest::newRow("not a drawing") << "不识别的图形格式" << "错误" << MessageIcon::Exclamation
                                       << MessageButtons::Ok << 0 << "错误" << int(AnswerOk);
        QTest::newRow("rendering") << "Can't load vectorization module WinOpenGL.txv"
                                   << "SKETVON - Rendering aborted" << MessageIcon::Stop << MessageButtons::Ok
                                   << 0 << "SKETVON - Rendering aborted" << int(AnswerOk);
        // An empty caption is recorded with the program's default title instead.
        QTest::newRow("no caption") << "复制输出" << "" << MessageIcon::None << MessageButtons::Ok << 0
                                    << "Corvela看图" << int(AnswerOk);
        QTest::newRow("yes/no answered no") << "Delete this filter?" << "" << MessageIcon::Information
                                            << MessageButtons::YesNo << int(AnswerNo) << "Corvela看图"
                                            << int(AnswerNo);
        // With no answer queued, a Yes/No box answers Yes, while the Ok rows answer Ok.
        QTest::newRow("yes/no default yes") << "是否删除批注:A" << "" << MessageIcon::None << MessageButtons::YesNo
                                            << 0 << "Corvela看图" << int(AnswerYes);
    }

    void messageBoxesAreRecorded()
    {
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(MessageIcon, icon);
        QFETCH(MessageButtons, buttons);
        QFETCH(int, queued);
        QFETCH(QString, shownCaption);
        QFETCH(int, answer);
        QWidget parent;
        // While the recorder exists, boxes are recorded rather than shown, so no modal widget ever
        // appears.
        MessageBoxRecorder recorder;
        // A queued answer is returned instead of the default, as in the "yes/no answered no" row.
        if (queued)
            recorder.queueAnswer(queued);
        QCOMPARE(FrameMessageBox::show(&parent, text, caption, icon, buttons), answer);
        QCOMPARE(recorder.boxes().size(), size_t(1));
        const MessageBoxRequest& box = recorder.boxes().front();
        QCOMPARE(box.text, text);
        QCOMPARE(box.caption, shownCaption);
        QCOMPARE(box.icon, icon);
        QCOMPARE(box.buttons, buttons);
        QCOMPARE(box.parent.data(), &parent);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void messageBoxShowsAndAnswers_data()
    {
        QTest::addColumn<MessageIcon>("icon");
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("qtIcon");
        QTest::addColumn<int>("answer");
        // Each row maps a MessageIcon to the QMessageBox icon expected on screen, and a pressed
        // button to the value show returns.
        QTest::newRow("ok") << MessageIcon::Exclamation << MessageButtons::Ok << int(QMessageBox::Ok)
                            << int(QMessageBox::Warning) << int(AnswerOk);
        QTest::newRow("stop") << MessageIcon::Stop << MessageButtons::Ok << int(QMessageBox::Ok)
                              << int(QMessageBox::Critical) << int(AnswerOk);
        QTest::newRow("yes") << MessageIcon::Information << MessageButtons::YesNo << int(QMessageBox::Yes)
                             << int(QMessageBox::Information) << int(AnswerYes);
        QTest::newRow("no") << MessageIcon::None << MessageButtons::YesNo << int(QMessageBox::No)
                            << int(QMessageBox::NoIcon) << int(AnswerNo);
    }

    void messageBoxShowsAndAnswers()
    {
        QFETCH(MessageIcon, icon);
        QFETCH(MessageButtons, buttons);
        QFETCH(int, press);
        QFETCH(int, qtIcon);
        QFETCH(int, answer);
        QString title;
        int shownIcon = -1;
        // The callback runs inside show's loop: it records the title and icon, then clicks the
        // row's button to end the box.
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            shownIcon = box->icon();
            box->button(QMessageBox::StandardButton(press))->click();
        });
        // With a null parent and an empty caption, the box must still take the default title
        // checked on the next line.
        QCOMPARE(FrameMessageBox::show(nullptr, QStringLiteral("提示文字"), QString(), icon, buttons), answer);
        QCOMPARE(title, QStringLiteral("Corvela看图"));
        QCOMPARE(shownIcon, qtIcon);
    }

    void messageBoxSurvivesItsParent()
    {
        auto* parent = new QWidget;
        // The box's parent is deleted while the box is up. show still returns, answering No just
        // as a pressed No does.
        whenModal([parent](QWidget*) { delete parent; });
        QCOMPARE(FrameMessageBox::show(parent, QStringLiteral("x"), QStringLiteral("y"), MessageIcon::Stop,
                                       MessageButtons::YesNo),
                 int(AnswerNo));
    }

    void waitCursorCoversItsScope()
    {
        {
            // The override cursor is a wait cursor for as long as a WaitCursor lives.
            WaitCursor outer;
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                WaitCursor inner;
            }
            // Ending the inner WaitCursor must not remove the cursor the outer one still holds.
            QVERIFY(QGuiApplication::overrideCursor());
        }
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // --- dialog base -----------------------------------------------------------------------

    void dialogRunsModally_data()
    {
        // Each row ends the dialog one way and gives runModal's expected result: 1 for accept
        // paths, 2 for cancel, Escape and close, and 6 for done(6).
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << "ok" << 1;
        QTest::newRow("ok button") << "ok button" << 1;
        QTest::newRow("cancel") << "cancel" << 2;
        QTest::newRow("cancel button") << "cancel button" << 2;
        QTest::newRow("escape") << "escape" << 2;
        QTest::newRow("window closed") << "close" << 2;
        QTest::newRow("ended with 6") << "end6" << 6;
    }

    void dialogRunsModally()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        NumberDialog dialog;
        whenModal([&](QWidget* modal) {
            QCOMPARE(modal, &dialog);
            const QList<QAbstractButton*> buttons = dialog.buttons->buttons();
            // Finds a button by the label createOkCancelButtons gave it; it yields nullptr when no
            // button has that text.
            const auto button = [&](const QString& text) {
                for (QAbstractButton* b : buttons)
                    if (b->text() == text)
                        return b;
                return static_cast<QAbstractButton*>(nullptr);
            };
            if (how == "ok")
                dialog.accept();
            else if (how == "ok button")
                button(QStringLiteral("确定"))->click();
            else if (how == "cancel button")
                button(QStringLiteral("取消"))->click();
            else if (how == "cancel")
                dialog.reject();
            else if (how == "escape")
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else if (how == "close")
                dialog.close();
            else
                dialog.done(6);
        });
        QCOMPARE(dialog.runModal(), result);
    }

    void dialogExchangesData()
    {
        NumberDialog dialog;
        bool stayedOpen = false;
        whenModal([&](QWidget*) {
            // Filled from the members before it showed.
            QCOMPARE(dialog.edit->text(), QStringLiteral("7"));
            QVERIFY(dialog.box->isChecked());
            // The first accept fails validation, so the dialog stays visible and stayedOpen
            // becomes true.
            dialog.edit->setText(QStringLiteral("100")); // out of range: OK refused
            dialog.box->setChecked(false);
            dialog.accept();
            stayedOpen = dialog.isVisible();
            dialog.edit->setText(QStringLiteral("42"));
            dialog.accept();
        });
        // The second accept, with 42, passes, so runModal returns ResultOk and the values are
        // written back.
        QCOMPARE(dialog.runModal(), int(FrameDialog::ResultOk));
        QVERIFY(stayedOpen);
        QCOMPARE(dialog.number, 42);
        // The unchecked box is stored as 0.
        QCOMPARE(dialog.ticked, 0);
    }

    void dialogDestroyedWhileRunningCountsAsCancel()
    {
        auto* parent = new QWidget;
        QPointer<NumberDialog> dialog = new NumberDialog;
        // Passing Qt::Dialog keeps it a top-level dialog window while the parent still owns it, so
        // deleting the parent destroys the dialog mid-run.
        dialog->setParent(parent, Qt::Dialog);
        whenModal([parent](QWidget*) { delete parent; });
        // runModal reports a dialog destroyed while running as ResultCancel, and the QPointer
        // confirms it is gone.
        QCOMPARE(dialog->runModal(), int(FrameDialog::ResultCancel));
        QVERIFY(dialog.isNull());
    }

    // --- file and folder dialogs --------------------------------------------------------------

    void filterTextBecomesNameFilters_data()
    {
        // Filter text holds description|patterns pairs and ends with ||. Each pair becomes
        // "description (patterns)", with every extension letter made case-blind. For example,
        // "*.dwg" gives "*.[dD][wW][gG]" and "*.*" gives "*".
        QTest::addColumn<QString>("filterText");
        QTest::addColumn<QStringList>("filters");
        QTest::newRow("open drawing")
            << "DWG files (*.dwg)|*.dwg|DXF files (*.dxf)|*.dxf|All Files (*.*)|*.*||"
            << QStringList{"DWG files (*.dwg) (*.[dD][wW][gG])", "DXF files (*.dxf) (*.[dD][xX][fF])",
                           "All Files (*.*) (*)"};
        QTest::newRow("with import modules")
            << "DWG files (*.dwg)|*.dwg|DGN files (*.dgn)|*.dgn|DWF files (*.dwf)|*.dwf|XPS files (*.dwfx)|*.dwfx|"
               "All Files (*.*)|*.*||"
            << QStringList{"DWG files (*.dwg) (*.[dD][wW][gG])", "DGN files (*.dgn) (*.[dD][gG][nN])",
                           "DWF files (*.dwf) (*.[dD][wW][fF])", "XPS files (*.dwfx) (*.[dD][wW][fF][xX])",
                           "All Files (*.*) (*)"};
        // Patterns separated by "; " come out separated by spaces inside a single pair of
        // parentheses.
        QTest::newRow("several patterns") << "图形|*.dwg; *.dxf||"
                                          << QStringList{"图形 (*.[dD][wW][gG] *.[dD][xX][fF])"};
        // Text without the closing || is still read to its end.
        QTest::newRow("no terminator") << "lin file format (*.lin)|*.lin"
                                       << QStringList{"lin file format (*.lin) (*.[lL][iI][nN])"};
        // Reading stops at the first description with an empty pattern field, so the All pair that
        // follows is dropped too and the list is empty.
        QTest::newRow("pair without patterns") << "Nothing||All|*.*||" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void filterTextBecomesNameFilters()
    {
        QFETCH(QString, filterText);
        QFETCH(QStringList, filters);
        QCOMPARE(nameFiltersFromFilterText(filterText), filters);
    }

    // What the filters let the user see in a folder.
    void nameFiltersMatchAsThePatternsMean()
    {
        QTemporaryDir dir;
        for (const char* name : {"plan.dwg", "PLAN2.DWG", "plan.dxf", "README"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QStringList filters = nameFiltersFromFilterText("DWG files (*.dwg)|*.dwg|All Files (*.*)|*.*||");
        const auto patterns = [](const QString& filter) {
            // Takes the text inside the last parentheses and splits it on spaces. "DWG files
            // (*.dwg) (*.[dD][wW][gG])" gives "*.[dD][wW][gG]".
            return filter.mid(filter.lastIndexOf('(') + 1).chopped(1).split(' ');
        };
        QDir folder(dir.path());
        // The case-blind pattern matches both plan.dwg and PLAN2.DWG but not plan.dxf or README.
        QCOMPARE(folder.entryList(patterns(filters[0]), QDir::Files, QDir::Name),
                 (QStringList{"PLAN2.DWG", "plan.dwg"}));
        // "*" matches all four files, including README, which has no extension.
        QCOMPARE(folder.entryList(patterns(filters[1]), QDir::Files).size(), 4);
    }

    void openDialogReturnsTheChosenFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("PLAN.DWG");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QStringList shownFilters;
        whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
            // The user reads the descriptions exactly as the program wrote them.
            if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                for (int i = 0; i < types->count(); ++i)
                    shownFilters << types->itemText(i);
            dialog->setDirectory(dir.path());
            dialog->selectFile(path);
            // The cast reaches QDialog's public accept, which still dispatches virtually to the
            // file dialog's own accept.
            static_cast<QDialog*>(dialog)->accept();
        });
        QWidget owner;
        QCOMPARE(chooseFileToOpen(&owner, "DWG files (*.dwg)|*.dwg|All Files (*.*)|*.*||"), path);
        QCOMPARE(shownFilters, (QStringList{"DWG files (*.dwg)", "All Files (*.*)"}));

        // A rejected dialog makes chooseFileToOpen return an empty string.
        whenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
        QCOMPARE(chooseFileToOpen(&owner, "DWG files (*.dwg)|*.dwg||"), QString());
    }

    void folderChooserReturnsTheFolder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("out"));
        const QString folder = dir.filePath("out");
        QString title;
        whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            title = dialog->windowTitle();
            // The chooser opens in Directory mode and uses the given caption as its window title.
            QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
            dialog->setDirectory(folder);
            static_cast<QDialog*>(dialog)->accept();
        });
        QCOMPARE(chooseFolder(nullptr, QStringLiteral("选择输出文件路径")), folder);
        QCOMPARE(title, QStringLiteral("选择输出文件路径"));
    }

    void showInFolderGoesThroughTheDesktop()
    {
        RecordingPlatform platform;
        // The installed platform takes the call, so the path need not exist; cleanup removes the
        // override afterwards.
        Desktop::setDesktopPlatform(&platform);
        QVERIFY(showInFolder(QStringLiteral("/data/plan.dwg")));
        QCOMPARE(platform.shown, QStringList{"/data/plan.dwg"});
    }

    // Without a file manager on the session bus the folder is opened with xdg-open: the
    // file's folder, never the file itself.
    void showInFolderFallsBackToTheFolder_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("opened");
        QTest::newRow("file") << "sub/plan.dwg" << "sub";
        QTest::newRow("folder") << "sub" << "sub";
    }

    void showInFolderFallsBackToTheFolder()
    {
        QFETCH(QString, target);
        QFETCH(QString, opened);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("sub"));
        QFile drawing(dir.filePath("sub/plan.dwg"));
        QVERIFY(drawing.open(QIODevice::WriteOnly));
        drawing.close();
        const QString bin = dir.filePath("bin");
        QVERIFY(QDir().mkpath(bin));
        QFile script(bin + "/xdg-open");
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The fake xdg-open writes its arguments one per line to calls.tmp and then renames the
        // file to calls. The rename makes calls appear only when complete, so the wait below never
        // reads half a file.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/calls.tmp\"\n"
                     "mv \"$(dirname \"$0\")/calls.tmp\" \"$(dirname \"$0\")/calls\"\n");
        script.close();
        // Owner execute permission is needed for the shell to run the script through its #! line.
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // Putting bin first in PATH makes the real desktop platform find the fake xdg-open before
        // any installed one.
        qputenv("PATH", QFile::encodeName(bin) + ':' + m_savedPath);

        // The real platform is used here; with no session bus, set up in initTestCase, it has to
        // fall back to xdg-open.
        const Desktop::LinuxDesktopPlatform platform;
        QVERIFY(platform.showInFolder(dir.filePath(target)));
        QVERIFY(TrvTest::waitUntil([&] { return QFile::exists(bin + "/calls"); }));
        QFile calls(bin + "/calls");
        QVERIFY(calls.open(QIODevice::ReadOnly));
        // For "sub/plan.dwg" the script receives the folder "sub"; for "sub" it receives "sub"
        // itself.
        QCOMPARE(QString::fromLocal8Bit(calls.readAll()).trimmed(), dir.filePath(opened));

        // A path that does not exist, or an empty one, is refused with false.
        QVERIFY(!platform.showInFolder(dir.filePath("missing.dwg")));
        QVERIFY(!platform.showInFolder(QString()));
    }

    // --- splash ----------------------------------------------------------------------------

    void splashClosesAtTheNextTick()
    {
        QWidget frame;
        // A null pixmap is refused and no splash is created.
        QVERIFY(!SplashWindow::show(&frame, QPixmap()));
        QVERIFY(!SplashWindow::current());

        QVERIFY(SplashWindow::show(&frame, FrameImages::pixmap(FrameImages::Splash)));
        QPointer<SplashWindow> splash = SplashWindow::current();
        QVERIFY(splash);
        QCOMPARE(splash->intervalMs(), 1000);
        QCOMPARE(splash->size(), QSize(480, 300));
        // A second show returns true but keeps the existing window, so at most one splash exists
        // at a time.
        QVERIFY(SplashWindow::show(&frame, FrameImages::pixmap(FrameImages::Splash)));
        QCOMPARE(SplashWindow::current(), splash.data()); // one at most
        SplashWindow::setText(QStringLiteral("正在加载资源，请稍候..."));
        QCOMPARE(SplashWindow::text(), QStringLiteral("正在加载资源，请稍候..."));

        // Ticks close the splash only after a close was asked for. close(false) waits for the next
        // tick, while close(true) below closes at once.
        splash->onTick(); // not asked to close: stays
        QVERIFY(SplashWindow::current());
        SplashWindow::close(false);
        QVERIFY(SplashWindow::current());
        splash->onTick();
        QVERIFY(!SplashWindow::current());
        // current() goes null right away, but the window itself is deleted later from the event
        // loop, which QTRY waits for.
        QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 60000);

        // A null parent is accepted.
        QVERIFY(SplashWindow::show(nullptr, FrameImages::pixmap(FrameImages::Splash)));
        splash = SplashWindow::current();
        SplashWindow::close(true);
        QVERIFY(!SplashWindow::current());
        QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 60000);
        // Calling close(true) again with no splash is a no-op.
        SplashWindow::close(true); // none: nothing happens
    }

    // --- images ------------------------------------------------------------------------------

    void imagesAreCompiledIn_data()
    {
        // Each row gives an image id, its pixmap size and its cell count, with 0 meaning a single
        // image. The strip widths divide evenly by their counts: 288/18 = 16, 576/18 = 32, 48/3 =
        // 16 and 120/10 = 12.
        QTest::addColumn<int>("id");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("cells");
        QTest::newRow("toolbar 179") << 179 << QSize(288, 16) << 18;
        QTest::newRow("toolbar 180") << 180 << QSize(576, 32) << 18;
        QTest::newRow("filter tree 182") << 182 << QSize(48, 16) << 3;
        QTest::newRow("layer states 205") << 205 << QSize(120, 12) << 10;
        QTest::newRow("splash 317") << 317 << QSize(480, 300) << 0;
        QTest::newRow("output pane 165") << 165 << QSize(16, 16) << 0;
        QTest::newRow("output pane 166") << 166 << QSize(32, 32) << 0;
        QTest::newRow("markup pane 167") << 167 << QSize(16, 16) << 0;
        QTest::newRow("markup pane 168") << 168 << QSize(32, 32) << 0;
        QTest::newRow("program icon") << 128 << QSize(256, 256) << 0;
    }

    void imagesAreCompiledIn()
    {
        QFETCH(int, id);
        QFETCH(QSize, size);
        QFETCH(int, cells);
        QCOMPARE(FrameImages::pixmap(id).size(), size);
        QCOMPARE(FrameImages::cells(id).size(), cells);
    }

    void layerStatesUseTheirMaskColour()
    {
        const QImage strip = FrameImages::pixmap(FrameImages::LayerStates).toImage();
        // The strip's top-left pixel holds the mask colour, which is cut out when the strip is
        // split into cells.
        QCOMPARE(QColor(strip.pixel(0, 0)), FrameImages::layerStateMaskColour());
        const QList<QPixmap> cells = FrameImages::cells(FrameImages::LayerStates);
        for (const QPixmap& cell : cells) {
            const QImage image = cell.toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0); // the mask colour is see-through
            bool drawn = false;
            // Scans each cell until it finds a fully opaque pixel, proving the mask did not blank
            // the whole cell.
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) == 255;
            QVERIFY(drawn);
        }
    }

    void toolbarIconsFollowTheirCommands()
    {
        // There is one command per toolbar cell, so a command's index in toolbarCommands picks its
        // cell.
        QCOMPARE(FrameImages::toolbarCommands().size(), FrameImages::cells(FrameImages::Toolbar).size());
        QVERIFY(!FrameImages::toolbarIcon(32852).isNull());
        QVERIFY(!FrameImages::toolbarIcon(57665).isNull());
        // This command has no toolbar icon, so a null icon is returned.
        QVERIFY(FrameImages::toolbarIcon(32797).isNull());
        const QList<QPixmap> cells = FrameImages::cells(FrameImages::Toolbar);
        const int measure = FrameImages::toolbarCommands().indexOf(32852);
        // At 16×16, the icon for a command is the same image as its cell in the strip.
        QCOMPARE(FrameImages::toolbarIcon(32852).pixmap(16, 16).toImage(),
                 cells.at(measure).toImage());
    }

    // --- looks -----------------------------------------------------------------------------

    void lookIsKeptAndApplied()
    {
        const QString key = QStringLiteral("looktest");
        // Removing the profile file first makes the first read start from the Default look.
        QFile::remove(Profile(key, "sketvon").fileName());
        {
            Profile profile(key, "sketvon");
            ApplicationLook look(profile);
            QCOMPARE(look.current(), int(ApplicationLook::Default));
            CommandTarget frame;
            // Once attached, the look's command ids are handled through the frame's command
            // target; handling 216 applies that look and records it.
            look.attach(frame);
            QVERIFY(frame.handleCommand(216));
            QCOMPARE(look.current(), 216);
            QCOMPARE(QApplication::style()->objectName().toLower(), QStringLiteral("fusion"));
            // The application palette takes its Window colour from ApplicationLook::palette for
            // the chosen id.
            QCOMPARE(QApplication::palette().color(QPalette::Window),
                     ApplicationLook::palette(216).color(QPalette::Window));
            // Every look id reports as a radio item, checked only for the current look.
            for (int id = ApplicationLook::First; id <= ApplicationLook::Last; ++id) {
                CommandUpdate update(id);
                QVERIFY(frame.handleUpdate(update));
                QVERIFY(update.isRadio());
                QCOMPARE(update.isChecked(), id == 216);
            }
            // 211..214 show the Office 2007 colours chosen last.
            QVERIFY(frame.handleCommand(212));
            QCOMPARE(QApplication::palette().color(QPalette::Window),
                     ApplicationLook::palette(216).color(QPalette::Window));
            // Look 205 switches the application style to windows.
            QVERIFY(frame.handleCommand(205));
            QCOMPARE(QApplication::style()->objectName().toLower(), QStringLiteral("windows"));
            // Syncing writes the profile to disk so the next block, like a new start, reads 205.
            QVERIFY(profile.sync());
        }
        {
            // The next start finds it.
            Profile profile(key, "sketvon");
            ApplicationLook look(profile);
            QCOMPARE(look.current(), 205);
            look.apply(210);
            // An id outside the look range is ignored, so 210 stays current.
            look.apply(300); // not a look: ignored
            QCOMPARE(look.current(), 210);
            QCOMPARE(profile.readInt("ApplicationLook", 0), 210);
            // Storing an id that is not a look makes the next read fall back to Default.
            profile.writeInt("ApplicationLook", 999);
        }
        {
            Profile profile(key, "sketvon");
            QCOMPARE(ApplicationLook(profile).current(), int(ApplicationLook::Default));
        }
        // Only some ids have a menu label; 212 yields an empty string.
        QCOMPARE(ApplicationLook::menuText(219), QStringLiteral("Windows 7(&D)"));
        QCOMPARE(ApplicationLook::menuText(212), QString());
    }
};

TRV_TEST_MAIN(FrameDialogsTest)

#include "tst_framedialogs.moc"
