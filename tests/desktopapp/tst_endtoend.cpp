// The whole program through its real widgets against the in-process local service: the
// login dialog, the file list, an upload and a download through the explorer, a text file
// opened in its (fake) default program and its change uploaded, "切换账号" to another
// user, and "退出" from the user menu ending the main loop with 0. Nothing the program
// logs holds a password or a token.

#include "ALoginDialog.h"
#include "DesktopAppFixture.h"
#include "DesktopFakes.h"

#include "BFileOpenManager.h"
#include "Dialogs/AWarningDialog.h"
#include "Explorer/AFileExplorer.h"
#include "FileList/AFileItemModel.h"
#include "IDesktopPlatform.h"
#include "LinuxDesktopPlatform.h"
#include "MFile.h"
#include "MToken.h"
#include "MWorkspace.h"
#include "Panel/ADocumentPanel.h"
#include "Workspace/AWorkspaceButton.h"

#include <Keyring/AMemorySecretStore.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QPushButton>
#include <QtTest>

using namespace DesktopTest;
using namespace Brevik::Pav;
using TRVStudio::AConfiguration;

namespace {

const char* const kReleasePath = "/client/desktop/ReleaseHistory.xml";

// Every message of the run, whoever logs it.
QStringList& loggedLines()
{
    // Kept for the whole run, so the last test can read every line that earlier tests logged.
    // Messages can arrive from any thread that logs, so every access goes through
    // loggedLinesMutex().
    static QStringList lines;
    return lines;
}

QMutex& loggedLinesMutex()
{
    static QMutex mutex;
    return mutex;
}

// Holds the handler that was active before recordingHandler was installed. Messages still reach
// it, and cleanupTestCase puts it back.
QtMessageHandler& forwardedHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// Stores only the message text, not its type or context. The lock is released before forwarding,
// so the forwarded handler never runs while the mutex is held.
void recordingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&loggedLinesMutex());
        loggedLines() << message;
    }
    if (forwardedHandler())
        forwardedHandler()(type, context, message);
}

// A hex digest, so the downloaded file and the service's content are compared as short byte
// strings.
QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A failing QVERIFY2 here records the failure and returns from this helper only; the calling test
// function goes on.
void click(QWidget* parent, const char* name)
{
    auto* widget = parent->findChild<QWidget*>(QLatin1String(name));
    QVERIFY2(widget, name);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Fills the login dialog and presses its button.
void logIn(QWidget* dialog, const char* user, const char* password)
{
    // setEditText lets a user name be typed even if the combo box does not list it yet.
    dialog->findChild<QComboBox*>(QStringLiteral("userComboBox"))->setEditText(QString::fromUtf8(user));
    dialog->findChild<QLineEdit*>(QStringLiteral("passwordLineEdit"))->setText(QString::fromUtf8(password));
    click(dialog, "loginButton");
}

// Runs action once a popup menu is up (the menus run their own loops).
void onNextPopup(const std::function<void(QMenu*)>& action)
{
    // The timer has no parent and is added to modalWatchers(), so cleanup() deletes it if no menu
    // ever shows. It is stopped and deleteLater'd before the action runs, so a menu that stays up
    // is not handled twice. The deferred delete keeps the lambda alive while the action runs its
    // own loops.
    auto* timer = new QTimer();
    modalWatchers().append(timer);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(menu);
    });
    timer->start();
}

// A double click as the window system sends it: press, release, double click, release.
void doubleClick(QAbstractItemView* view, const QModelIndex& index)
{
    // QTest::mouseDClick alone sends no press and release before it, so the view gets all four
    // events a real double click produces, at the row's centre.
    const QPoint at = view->visualRect(index).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Returns the first action whose text equals text exactly, or nullptr when there is none.
QAction* actionNamed(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// QtTest runs the private slots in declaration order, and each one builds on the state the
// previous one left: Alice logged in, Documents open, readme.txt listed, then Bob, then exit.
// mTokens is filled along the way and checked by the last slot.
class EndToEndTest : public QObject
{
    Q_OBJECT

private:
    Fixture mFixture;
    TRVStudio::AMemorySecretStore mSecrets;
    // Holds the local upload source and the download target.
    QTemporaryDir mLocal;
    QTemporaryDir mEditorDir;
    // Registered as the global desktop platform in installEditor; cleanupTestCase unregisters it
    // before this member is destroyed.
    std::unique_ptr<Platform::LinuxDesktopPlatform> mPlatform;
    // Access and refresh tokens of each user who logged in, used by nothingSecretLogged.
    QStringList mTokens;

    static AMainWindow* window() { return Fixture::window(); }
    static TRVController::BZCloudManager* manager() { return window()->getCloudManager(); }

    // The file list in front: the view of the file explorer that is shown.
    static QAbstractItemView* fileView()
    {
        // The explorer may hold several item views. This takes the first visible one whose model
        // is an AFileItemModel, or nullptr when none is shown.
        TRVStudio::AFileExplorer* explorer = window()->getDocumentPanel()->getFileExplorer();
        for (QAbstractItemView* view : explorer->findChildren<QAbstractItemView*>()) {
            if (view->isVisible() && qobject_cast<TRVStudio::AFileItemModel*>(view->model()))
                return view;
        }
        return nullptr;
    }

    // The row of the file list that shows the named file, once listed.
    static QModelIndex rowNamed(const QString& name)
    {
        // Polls for up to kGuard ms and returns an invalid index if the name is not listed in
        // time. A file whose weak reference has already lapsed is skipped. The index is column 0
        // of the model current at that moment.
        QModelIndex found;
        TrvTest::waitUntil(
            [&] {
                QAbstractItemView* view = fileView();
                auto* model = view ? qobject_cast<TRVStudio::AFileItemModel*>(view->model()) : nullptr;
                if (!model)
                    return false;
                for (int row = 0; row < model->rowCount(); ++row) {
                    const QModelIndex index = model->index(row, 0);
                    const auto file = model->getFile(index).toStrongRef();
                    if (file && file->getFileName() == name) {
                        found = index;
                        return true;
                    }
                }
                return false;
            },
            kGuard);
        return found;
    }

    // The fake default program of text files appends a line to every file it is given.
    bool installEditor()
    {
        // The script appends the line "edited" to the file passed as $1. Exec's %f supplies that
        // path, and openedTextFileChangeUploads expects exactly that change on the service. The
        // XDG folders read here are the fixture's private ones, so prepare() must run first.
        const QString editor = mEditorDir.filePath(QStringLiteral("fake-editor"));
        if (!writeFile(editor, "#!/bin/sh\necho edited >> \"$1\"\n")
            || !QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
        const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
        if (!writeFile(data + QStringLiteral("/applications/trvtest-editor.desktop"),
                       "[Desktop Entry]\nType=Application\nName=Editor\nExec=" + QFile::encodeName(editor) + " %f\n")
            || !writeFile(config + QStringLiteral("/mimeapps.list"),
                          "[Default Applications]\ntext/plain=trvtest-editor.desktop\n"))
            return false;
        Platform::LinuxDesktopPlatform::WaitPolicy policy;
        policy.quickExitMs = 0; // the editor's end is the end of its use of the file
        // From here on, files are opened through this platform, using the desktop entry and
        // mimeapps.list written above.
        mPlatform = std::make_unique<Platform::LinuxDesktopPlatform>(policy);
        Platform::setDesktopPlatform(mPlatform.get());
        return true;
    }

    void rememberTokens()
    {
        // An empty refresh token is skipped, because nothingSecretLogged treats an empty secret as
        // a failure (every line contains the empty string).
        if (TRVModel::MToken* token = manager()->getToken()) {
            mTokens << token->getAccessToken();
            if (!token->getRefreshToken().isEmpty())
                mTokens << token->getRefreshToken();
        }
    }

    std::string aliceFileId(const std::string& path) const
    {
        // Looked up by workspace name and path on the service; uploadThroughExplorer waits for
        // this id to become non-empty.
        return mFixture.service->idOfPath("Alice Personal", path);
    }

private slots:
    void initTestCase()
    {
        // Installed before anything else runs, so messages from the fixture's start are recorded
        // too.
        forwardedHandler() = qInstallMessageHandler(recordingHandler);
        QVERIFY(mFixture.prepare());
        QVERIFY(mLocal.isValid() && mEditorDir.isValid());
        QVERIFY(installEditor());
        TRVStudio::ASecretStore::setInstance(&mSecrets);
        mFixture.setFirstRun(false);
        // No "configuration.ini": the client asks for a login.
        QFile::remove(TRVDesktop::TRVStartupParameters::configurationFilePath());
        AConfiguration::setValue(AConfiguration::versionCheckTimeout(), 20000);
        // Served before the first start, so the version check in logInAsAlice finds a release that
        // is not forced.
        mFixture.service->setReleaseDocument("<releases><latest version=\"3.5.3(90)\" path=\""
                                             + mFixture.service->baseUrl()
                                             + "/client/desktop/setup.exe\" forceUpdate=\"false\"/></releases>");
    }

    // Runs after each test: watchers left over from a failed test would otherwise later run
    // actions that refer to its finished locals.
    void cleanup() { cancelModalWatchers(); }

    void cleanupTestCase()
    {
        // The message handler is restored last, so anything logged while the fixture finishes is
        // still recorded.
        Platform::setDesktopPlatform(nullptr);
        TRVStudio::ASecretStore::setInstance(nullptr);
        mFixture.finish();
        qInstallMessageHandler(forwardedHandler());
    }

    void logInAsAlice()
    {
        int dialogs = 0;
        // start() runs the login dialog in a nested loop; the driver answers it from there and
        // stops polling when it goes out of scope at the end of this function.
        TrvTest::ModalDriver driver([&](QWidget* modal) {
            if (!qobject_cast<TRVDesktop::ALoginDialog*>(modal))
                return;
            ++dialogs;
            logIn(modal, ls::Sample::user1, ls::Sample::user1Password);
        });
        QVERIFY(TRVApplication::instance()->start());
        QCOMPARE(dialogs, 1);
        // The version check runs exactly once before the login.
        QCOMPARE(mFixture.requests("GET", kReleasePath), 1);
        QVERIFY(window()->isVisible());
        QVERIFY(TrvTest::waitUntil(
            [] { return Fixture::userButton()->getUserName() == QStringLiteral("Alice Example"); }, kGuard));
        rememberTokens();
        QVERIFY(!mTokens.isEmpty());
        // The panel lists the active workspace.
        QVERIFY(manager()->getActiveWorkspace());
        QCOMPARE(manager()->getActiveWorkspace()->getName(), QStringLiteral("Alice Personal"));
        QVERIFY(rowNamed(QStringLiteral("Documents")).isValid());
    }

    void openFolderInFileList()
    {
        QAbstractItemView* view = fileView();
        QVERIFY(view);
        const QModelIndex documents = rowNamed(QStringLiteral("Documents"));
        QVERIFY(documents.isValid());
        // Brings the row into the viewport so that visualRect, and with it the clicks, land on the
        // row.
        view->scrollTo(documents);
        doubleClick(view, documents);
        QVERIFY(rowNamed(QStringLiteral("readme.txt")).isValid());
        QVERIFY(rowNamed(QStringLiteral("Reports")).isValid());
        const auto active = manager()->getActiveFolder().toStrongRef();
        QVERIFY(active);
        QCOMPARE(active->getFileName(), QStringLiteral("Documents"));
    }

    void uploadThroughExplorer()
    {
        // 18 bytes repeated 300 times: a 5400-byte file.
        const QByteArray bytes = QByteArray("end-to-end upload\n").repeated(300);
        const QString path = mLocal.filePath(QStringLiteral("e2e-upload.bin"));
        QVERIFY(writeFile(path, bytes));
        // Set before the click, because the click runs the file dialog modally and returns only
        // after it closes. That also keeps the by-reference captures valid.
        onNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->setDirectory(mLocal.path());
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        click(window()->getDocumentPanel()->getFileExplorer(), "uploadButton");
        // First wait until the file exists on the service, then until its whole content matches
        // the bytes written.
        QVERIFY(TrvTest::waitUntil([&] { return !aliceFileId("/Documents/e2e-upload.bin").empty(); }, kGuard));
        QVERIFY(TrvTest::waitUntil(
            [&] { return mFixture.service->contentOf(aliceFileId("/Documents/e2e-upload.bin")) == bytes.toStdString(); },
            kGuard));
        QVERIFY(rowNamed(QStringLiteral("e2e-upload.bin")).isValid());
    }

    void downloadThroughFileList()
    {
        QAbstractItemView* view = fileView();
        const QModelIndex readme = rowNamed(QStringLiteral("readme.txt"));
        QVERIFY(view && readme.isValid());
        view->scrollTo(readme);
        // Selects the row, so the context menu's actions apply to readme.txt.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(readme).center());
        const QString target = mLocal.filePath(QStringLiteral("downloaded-readme.txt"));
        // The watcher must be in place before sendEvent, which runs the menu's loop and returns
        // only when the menu is gone. The inner modal watcher is set before trigger because the
        // download action may open its file dialog modally. target is copied into it, since the
        // inner action can run after this lambda's frame has ended.
        onNextPopup([&](QMenu* menu) {
            QAction* download = actionNamed(menu, QStringLiteral("下载"));
            QVERIFY(download && download->isEnabled());
            onNextModal([&, target](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog);
                dialog->selectFile(target);
                static_cast<QDialog*>(dialog)->accept();
            });
            download->trigger();
            menu->close();
        });
        // Local position for the viewport, global position for where the menu pops up; both are
        // the row's centre.
        QContextMenuEvent event(QContextMenuEvent::Mouse, view->visualRect(readme).center(),
                                view->viewport()->mapToGlobal(view->visualRect(readme).center()));
        QApplication::sendEvent(view->viewport(), &event);
        // The download finishes asynchronously, so the target file is polled until its digest
        // matches the service's content.
        const std::string expected = mFixture.service->contentOf(aliceFileId("/Documents/readme.txt"));
        QVERIFY(!expected.empty());
        QVERIFY(TrvTest::waitUntil(
            [&] {
                QFile file(target);
                return file.open(QIODevice::ReadOnly)
                       && sha256(file.readAll()) == sha256(QByteArray::fromStdString(expected));
            },
            kGuard));
    }

    void openedTextFileChangeUploads()
    {
        const std::string id = aliceFileId("/Documents/readme.txt");
        const std::string before = mFixture.service->contentOf(id);
        QAbstractItemView* view = fileView();
        const QModelIndex readme = rowNamed(QStringLiteral("readme.txt"));
        QVERIFY(view && readme.isValid());
        // The prefix "/" matches every path, so this counts POST requests of any kind.
        const int uploadsBefore = mFixture.requests("POST", "/");
        doubleClick(view, readme);
        // The editor's appended line shows up on the service only once the client has uploaded the
        // change.
        QVERIFY(TrvTest::waitUntil([&] { return mFixture.service->contentOf(id) == before + "edited\n"; }, kGuard));
        QVERIFY(mFixture.requests("POST", "/") > uploadsBefore);
        auto* openManager = manager()->getFileOpenManager();
        // Waits for the open manager's transfers to finish, so the account switch does not start
        // in the middle of one.
        QVERIFY(TrvTest::waitUntil([&] { return !openManager->hasUnfinishedTransferItem(false); }, kGuard));
    }

    void switchAccountToBob()
    {
        // Class names of each modal widget, in the order the driver saw them.
        QStringList seen;
        TrvTest::ModalDriver driver([&](QWidget* modal) {
            seen << QString::fromLatin1(modal->metaObject()->className());
            if (qobject_cast<TRVStudio::AWarningDialog*>(modal)) {
                QCOMPARE(static_cast<TRVStudio::ZDialog*>(modal)->getTitle(), QStringLiteral("切换账号"));
                click(modal, "okButton");
            } else if (qobject_cast<TRVDesktop::ALoginDialog*>(modal)) {
                logIn(modal, ls::Sample::user2, ls::Sample::user2Password);
            }
        });
        onNextPopup([](QMenu* menu) {
            QAction* action = actionNamed(menu, QStringLiteral("切换账号"));
            QVERIFY(action);
            // Closing the menu first ends its loop before the action runs the warning and login
            // dialogs.
            menu->close();
            action->trigger();
        });
        click(window(), "sysUserButton");
        // Two dialogs mean the warning was confirmed and the login dialog was shown.
        QVERIFY(TrvTest::waitUntil([&] { return seen.size() >= 2 && window()->isVisible(); }, kGuard));
        QCOMPARE(seen, QStringList({"Brevik::Pav::TRVStudio::AWarningDialog", "Brevik::Pav::TRVDesktop::ALoginDialog"}));
        QVERIFY(TrvTest::waitUntil(
            [] { return Fixture::userButton()->getUserName() == QStringLiteral("Bob Example"); }, kGuard));
        rememberTokens();
        QVERIFY(TrvTest::waitUntil(
            [] {
                return manager()->getActiveWorkspace()
                       && manager()->getActiveWorkspace()->getName() == QStringLiteral("Bob Personal");
            },
            kGuard));
        QVERIFY(window()->getDocumentPanel()->isEnabled());
    }

    void exitFromUserMenu()
    {
        onNextPopup([](QMenu* menu) {
            QAction* action = actionNamed(menu, QStringLiteral("退出"));
            QVERIFY(action);
            menu->close();
            action->trigger();
        });
        // Deferred so the click runs inside QCoreApplication::exec below. 退出 ends that loop, and
        // exec's result must be 0.
        QTimer::singleShot(0, [] { click(window(), "sysUserButton"); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!window()->isTrayIconVisible());
    }

    void nothingSecretLogged()
    {
        // Both passwords, plus every token gathered by rememberTokens. The whole scan holds the
        // mutex, so lines logged meanwhile wait.
        QStringList secrets{QString::fromLatin1(ls::Sample::user1Password),
                            QString::fromLatin1(ls::Sample::user2Password)};
        secrets << mTokens;
        QMutexLocker lock(&loggedLinesMutex());
        // An empty log would let the scan below pass without checking anything.
        QVERIFY(!loggedLines().isEmpty());
        for (const QString& line : loggedLines()) {
            for (const QString& secret : secrets)
                QVERIFY2(!secret.isEmpty() && !line.contains(secret), qPrintable(line));
        }
    }
};

// The main function comes from TRV_DESKTOP_TEST_MAIN, so qApp is the program's own application
// object and the private folders exist before it is built.
TRV_DESKTOP_TEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
