// The main window against the local service: a token start, every way of closing it,
// the upload tip, the warning of a failed workspace list, the first-run steps, the user
// menu's place, and a restart asked for while a dialog of the client is open.
#include "DesktopAppFixture.h"

#include "AExitWarningDialog.h"
#include "ASettingMenu.h"
#include "ASystemTrayIcon.h"
#include "ASettingDialog.h"
#include "BFileOpenManager.h"
#include "Dialogs/AWarningDialog.h"
#include "IDesktopPlatform.h"
#include "LinuxDesktopPlatform.h"
#include "MFile.h"
#include "MWorkspace.h"
#include "Explorer/AFileExplorer.h"
#include "Explorer/AFileExplorerManager.h"
#include "FileList/ADirectoryTreeManager.h"
#include "FileList/ADirectoryTreeModel.h"
#include "Panel/ADocumentPanel.h"
#include "Share/AShareExplorer.h"
#include "Sync/ASyncManager.h"
#include "Widgets/ZDirectoryTreeView.h"
#include "Widgets/ZFileListView.h"
#include "Widgets/ZStatusBar.h"

#include <algorithm>
#include <QCheckBox>
#include <QPushButton>
#include <QLineEdit>
#include <QComboBox>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QLabel>

using namespace DesktopTest;
using Brevik::Pav::TRVDesktop::AExitWarningDialog;
using Brevik::Pav::TRVDesktop::ASettingDialog;
using Brevik::Pav::TRVDesktop::ASettingMenu;
using Brevik::Pav::TRVDesktop::ASystemTrayIcon;
using Brevik::Pav::TRVStudio::AConfiguration;
using Brevik::Pav::TRVStudio::ZStatusBar;

Q_DECLARE_METATYPE(ASystemTrayIcon::TrayOverride)

class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    Fixture mFixture;
    QTemporaryDir mEditorDir;
    std::unique_ptr<Brevik::Pav::Platform::LinuxDesktopPlatform> mPlatform;

    // The fake default program of text files changes every file it is given.
    bool installEditor()
    {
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
        Brevik::Pav::Platform::LinuxDesktopPlatform::WaitPolicy policy;
        policy.quickExitMs = 0; // the editor's end is the end of its use of the file
        mPlatform = std::make_unique<Brevik::Pav::Platform::LinuxDesktopPlatform>(policy);
        Brevik::Pav::Platform::setDesktopPlatform(mPlatform.get());
        return true;
    }

    // The child of a folder of the active login's workspace, once listed.
    static QSharedPointer<Brevik::Pav::TRVModel::MFile> childOf(const QString& workspaceId,
                                                             const QSharedPointer<Brevik::Pav::TRVModel::MFile>& folder,
                                                             const QString& name)
    {
        auto* manager = Fixture::window()->getCloudManager();
        manager->queryChildren(workspaceId, folder.toWeakRef(), false, true);
        // Other listings (the panel's own) may finish first: wait for this folder's child.
        QSharedPointer<Brevik::Pav::TRVModel::MFile> found;
        TrvTest::waitUntil(
            [&] {
                for (const auto& child : *folder->getChildren()) {
                    if (child->getFileName() == name)
                        found = child;
                }
                return !found.isNull();
            },
            kGuard);
        return found;
    }

    static ZStatusBar* statusBar() { return Fixture::window()->findChild<ZStatusBar*>(QStringLiteral("statusBar")); }

    // Asks the running client for a restart as a second start does.
    static bool secondStart()
    {
        QLocalSocket socket;
        socket.connectToServer(TRVApplication::serverName());
        if (!socket.waitForConnected(kGuard))
            return false;
        socket.write("again");
        return socket.waitForBytesWritten(kGuard);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mFixture.prepare());
        mFixture.setFirstRun(false);
        QVERIFY(mFixture.startSignedIn());
    }

    void cleanup() { cancelModalWatchers(); }

    void cleanupTestCase()
    {
        ASystemTrayIcon::setSystemTrayOverride(ASystemTrayIcon::OverrideNone);
        mFixture.finish();
    }

    // Qt's own dialogs speak Chinese with the rest of the interface.
    void qtDialogsSpeakChinese()
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QVERIFY(lookIn);
        QVERIFY2(!lookIn->text().contains(QLatin1String("Look in")), qPrintable(lookIn->text()));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));
    }

    // A token start shows window and tray at once, without the login dialog, the install
    // report or a password login.
    void tokenStart()
    {
        AMainWindow* window = Fixture::window();
        QVERIFY(window->isVisible());
        QVERIFY(window->isTrayIconVisible());
        QCOMPARE(window->size(), QSize(960, 698));
        QCOMPARE(window->windowTitle(), QStringLiteral("Corvela"));
        QCOMPARE(Fixture::userButton()->toolTip(), Fixture::userButton()->getUserName());
        QCOMPARE(mFixture.requests("POST", "/workspace/installation"), 0);
        QCOMPARE(mFixture.requests("POST", "/oauth2/token"), 0);
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->isVisible() || widget == window, widget->metaObject()->className());
    }

    // The document panel sits between title row and status bar; the file list's count and
    // the explorers' warnings reach the status bar; a logout disables the panel and the
    // next token login brings it back.
    void documentPanelWiring()
    {
        AMainWindow* window = Fixture::window();
        auto* panel = window->findChild<Brevik::Pav::TRVStudio::ADocumentPanel*>(QStringLiteral("documentPage"));
        QVERIFY(panel);
        QCOMPARE(panel, window->getDocumentPanel());
        QCOMPARE(panel->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        auto* layout = qobject_cast<QVBoxLayout*>(window->layout());
        QVERIFY(layout);
        QCOMPARE(layout->indexOf(panel), 1);
        QVERIFY(panel->getFileExplorer());

        // The active workspace's root is listed by the panel itself.
        QVERIFY(TrvTest::waitUntil([] { return statusBar()->getFileNumber() > 0; }, kGuard));
        emit panel->getFileExplorer()->fileNumberChanged(42);
        QCOMPARE(statusBar()->getFileNumber(), 42);
        emit panel->getShareExplorer()->warningTriggered(QStringLiteral("share warning"), 2);
        QCOMPARE(statusBar()->getWarningText(), QStringLiteral("share warning"));
        QCOMPARE(statusBar()->getWarningLevel(), 2);

        QVERIFY(panel->isEnabled());
        window->getWorld()->logout();
        QVERIFY(!panel->isEnabled());
        QVERIFY(mFixture.startSignedIn());
        QVERIFY(Fixture::window()->getDocumentPanel()->isEnabled());
    }

    void closePaths_data()
    {
        QTest::addColumn<ASystemTrayIcon::TrayOverride>("tray");
        QTest::addColumn<bool>("minimizeSetting");
        QTest::addColumn<bool>("hiddenFirst");
        QTest::addColumn<int>("answer"); // -1 no dialog expected, 0 cancel, 1 OK ticked, 2 OK unticked, 3 close button
        QTest::addColumn<bool>("exits");
        QTest::addColumn<bool>("visibleAfter");
        QTest::addColumn<bool>("settingAfter");

        QTest::newRow("no tray") << ASystemTrayIcon::OverrideUnavailable << false << false << -1 << true << true
                                 << false;
        QTest::newRow("MinimizeSystemTray true") << ASystemTrayIcon::OverrideAvailable << true << false << -1 << false
                                                 << false << true;
        QTest::newRow("cancelled while hidden") << ASystemTrayIcon::OverrideAvailable << false << true << 0 << false
                                                << true << false;
        QTest::newRow("close button") << ASystemTrayIcon::OverrideAvailable << false << false << 3 << false << true
                                      << false;
        QTest::newRow("OK ticked") << ASystemTrayIcon::OverrideAvailable << false << false << 1 << false << false
                                   << true;
        QTest::newRow("OK unticked") << ASystemTrayIcon::OverrideAvailable << false << false << 2 << true << true
                                     << false;
    }

    void closePaths()
    {
        QFETCH(ASystemTrayIcon::TrayOverride, tray);
        QFETCH(bool, minimizeSetting);
        QFETCH(bool, hiddenFirst);
        QFETCH(int, answer);
        QFETCH(bool, exits);
        QFETCH(bool, visibleAfter);
        QFETCH(bool, settingAfter);

        AMainWindow* window = Fixture::window();
        ASystemTrayIcon::setSystemTrayOverride(tray);
        AConfiguration::setValue(AConfiguration::minimizeSystemTray(), minimizeSetting);
        window->showMainWindow();
        window->getTrayIcon()->show();
        if (hiddenFirst)
            window->hide();

        bool asked = false;
        bool tickedAtFirst = false;
        if (answer >= 0) {
            onNextModal([&](QWidget* modal) {
                auto* dialog = qobject_cast<AExitWarningDialog*>(modal);
                QVERIFY(dialog);
                asked = true;
                auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("systemTrayCheckBox"));
                tickedAtFirst = box->isChecked();
                box->setChecked(answer == 1);
                const char* button = answer == 0 ? "cancelButton" : answer == 3 ? "sysCloseButton" : "okButton";
                QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
            });
        }
        const int result = runUntilExit([window] { window->slotClose(); });

        QCOMPARE(asked, answer >= 0);
        if (asked)
            QVERIFY(tickedAtFirst);
        QCOMPARE(result, exits ? 0 : -1);
        QCOMPARE(window->isVisible(), visibleAfter);
        if (visibleAfter)
            QVERIFY(!window->isMinimized() && !window->isMaximized());
        // Exiting takes the tray icon away; staying keeps it.
        QCOMPARE(window->isTrayIconVisible(), !exits);
        QCOMPARE(AConfiguration::getValue(AConfiguration::minimizeSystemTray(), false).toBool(), settingAfter);

        AConfiguration::setValue(AConfiguration::minimizeSystemTray(), false);
        window->showMainWindow();
        window->getTrayIcon()->show();
    }

    // Closing the last window goes the way of the close button while the tray icon is
    // shown: here the question comes, and its cancel brings the window back.
    void lastWindowClosed()
    {
        AMainWindow* window = Fixture::window();
        ASystemTrayIcon::setSystemTrayOverride(ASystemTrayIcon::OverrideAvailable);
        AConfiguration::setValue(AConfiguration::minimizeSystemTray(), false);
        window->showMainWindow();
        window->getTrayIcon()->show();
        QString asked;
        onNextModal([&](QWidget* modal) {
            asked = QString::fromLatin1(modal->metaObject()->className());
            static_cast<QDialog*>(modal)->reject();
        });
        // Qt says so only from its own main loop, which tests do not run.
        window->hide();
        emit qApp->lastWindowClosed();
        QCOMPARE(asked, QStringLiteral("Brevik::Pav::TRVDesktop::AExitWarningDialog"));
        QVERIFY(window->isVisible());
        QVERIFY(window->isTrayIconVisible());
    }

    void uploadTip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("progress");
        QTest::addColumn<QString>("tip");
        QTest::newRow("long name at 50") << "abcdefghijk.txt" << true << 50
                                         << QStringLiteral("正在同步  \"abcde...ijk.txt\"  50%");
        QTest::newRow("short name") << "a.txt" << true << 0 << QStringLiteral("正在同步  \"a.txt\"  0%");
        QTest::newRow("done") << "abcdefghijk.txt" << true << 100 << QString();
        QTest::newRow("failed") << "abcdefghijk.txt" << false << 50 << QString();
    }

    void uploadTip()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QFETCH(int, progress);
        statusBar()->setMiddleTip(QStringLiteral("before"));
        auto* openManager = Fixture::window()->getCloudManager()->getFileOpenManager();
        emit openManager->uploadFileProgressUpdated(name, ok, progress);
        QTEST(statusBar()->getMiddleTip(), "tip");
    }

    void failedWorkspaceListWarns()
    {
        ls::Fault fault;
        fault.status = 500;
        fault.body = "{}";
        // Every list fails until the end: a list an earlier step asked for may still be on
        // its way, and its answer, whatever it is, must not be taken for this one's.
        mFixture.service->addFault("GET", "/v3/ws", fault);
        auto* manager = Fixture::window()->getCloudManager();
        QSignalSpy finished(manager, SIGNAL(queryAllWorkspaceFinished(bool)));
        manager->queryAllWorkspace(false);
        QVERIFY(TrvTest::waitUntil(
            [&] {
                return std::any_of(finished.cbegin(), finished.cend(),
                                   [](const QList<QVariant>& args) { return !args.first().toBool(); });
            },
            kGuard));
        QCOMPARE(statusBar()->getWarningText(), QStringLiteral("网络错误，获取空间列表失败"));
        QCOMPARE(statusBar()->getWarningLevel(), 1);
        mFixture.service->clearFaults();
    }

    // The user menu drops down right-aligned under the user button.
    void userMenuUnderItsButton()
    {
        AMainWindow* window = Fixture::window();
        window->showMainWindow();
        // The button must lie well inside the offscreen screen for the menu to keep its place.
        window->move(-400, 40);
        auto* button = Fixture::userButton();
        QRect placed;
        QString className;
        QTimer::singleShot(0, [&] {
            QVERIFY(TrvTest::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, kGuard));
            QWidget* popup = QApplication::activePopupWidget();
            className = QString::fromLatin1(popup->metaObject()->className());
            placed = popup->geometry();
            static_cast<QMenu*>(popup)->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(className, QStringLiteral("Brevik::Pav::TRVDesktop::ASettingMenu"));
        const QPoint origin = button->mapToGlobal(QPoint(0, 0));
        QCOMPARE(placed.width(), 152);
        QCOMPARE(placed.right() + 1, origin.x() + button->width());
        QCOMPARE(placed.top(), origin.y() + button->height());
        window->move(0, 0);
    }

    // A failed token login runs no first-run step; a working one does them once.
    // The tutorial comes only after a working login, and only for a user without a project
    // workspace (here: a workspace list that holds only the personal one).
    void firstRunAfterTokenLogin_data()
    {
        QTest::addColumn<bool>("validToken");
        QTest::addColumn<bool>("withProject");
        QTest::addColumn<bool>("firstRunAfter");
        QTest::addColumn<bool>("tutorial");
        QTest::newRow("refused token") << false << true << true << false;
        QTest::newRow("signed in, project workspace") << true << true << false << false;
        QTest::newRow("signed in, no project workspace") << true << false << false << true;
    }

    void firstRunAfterTokenLogin()
    {
        QFETCH(bool, validToken);
        QFETCH(bool, withProject);
        QFETCH(bool, tutorial);
        // A backup folder chosen earlier for a workspace gets registered by the first-run steps.
        const QString userId = Fixture::window()->getCloudManager()->getCurrentUser()->getId();
        const QString workspaceId = QString::fromStdString(mFixture.service->workspaceId("Team Space"));
        const QString backupFolder = mFixture.dataFolder() + QStringLiteral("/backup-team");
        AConfiguration::setUserValue(AConfiguration::syncDirectory() + QLatin1Char('-') + workspaceId, backupFolder,
                                     userId);
        mFixture.setFirstRun(true);
        QVERIFY(AConfiguration::isFirstRun());
        const QString token = validToken ? QString::fromStdString(mFixture.service->tokenFor(ls::Sample::user1))
                                         : QStringLiteral("not-a-token");
        QVERIFY(mFixture.writeConfiguration(token));
        const QString personalId = QString::fromStdString(mFixture.service->workspaceId("Alice Personal"));
        if (!withProject) {
            ls::Fault onlyPersonal;
            onlyPersonal.status = 200;
            // Until the login is done every list (and, harmlessly, every other answer under
            // it) holds only the personal workspace.
            onlyPersonal.body = QJsonDocument(QJsonObject{
                {"code", 0}, {"message", "success"},
                {"data", QJsonArray{QJsonObject{{"id", personalId}, {"name", "Alice Personal"}, {"type", 0},
                                                {"permanent", true}, {"status", 0}, {"createTime", 0},
                                                {"creatorId", userId}, {"displayName", "Alice Example"},
                                                {"memberRole", 0}, {"memberStatus", 1}}}}}).toJson().toStdString();
            mFixture.service->addFault("GET", "/v3/ws/", onlyPersonal);
        }
        QString tutorialShown;
        onNextModal([&](QWidget* modal) {
            tutorialShown = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        });
        TRVApplication* application = TRVApplication::instance();
        QVERIFY(application->start());
        QSignalSpy done(application->getWorld(), SIGNAL(loginDone(int)));
        // Right after the start the list is not known: nothing has run yet.
        QVERIFY(AConfiguration::isFirstRun());
        QVERIFY(TrvTest::waitUntil([&] { return !done.isEmpty(); }, kGuard));
        QCOMPARE(done.first().first().toInt() == 0, validToken);
        QTEST(AConfiguration::isFirstRun(), "firstRunAfter");
        QCOMPARE(tutorialShown, tutorial ? QStringLiteral("Brevik::Pav::TRVDesktop::ATutorDialog") : QString());
        cancelModalWatchers();
        mFixture.service->clearFaults();
        QCOMPARE(application->getMainWindow()->getSyncManager()->GetWorkspaceSyncPath(workspaceId),
                 validToken && withProject ? backupFolder : QString());
        mFixture.setFirstRun(false);
        QVERIFY(mFixture.startSignedIn());
    }

    // While a changed file still uploads, every exit asks; a declined exit leaves the
    // client reachable: the window comes back, and after a closed login dialog the earlier
    // login goes on with window and tray.
    void exitDeclinedWhileUploading()
    {
        QVERIFY(installEditor());
        AMainWindow* window = Fixture::window();
        auto* manager = window->getCloudManager();
        const QString workspaceId = QString::fromStdString(mFixture.service->workspaceId("Alice Personal"));
        // The sign-in of the test before may still be listing the workspaces.
        QVERIFY(TrvTest::waitUntil([&] { return manager->getWorkspaceById(workspaceId) != nullptr; }, kGuard));
        Brevik::Pav::TRVModel::MWorkspace* workspace = manager->getWorkspaceById(workspaceId);
        QVERIFY(workspace);
        const auto documents = childOf(workspaceId, workspace->getRootFolder(), QStringLiteral("Documents"));
        QVERIFY(documents);
        const auto readme = childOf(workspaceId, documents, QStringLiteral("readme.txt"));
        QVERIFY(readme);

        // The upload of the changed file waits at the service until the dialogs are done.
        ls::Fault slow;
        slow.delayMs = 2 * kGuard;
        slow.times = 1;
        mFixture.service->addFault("POST", "/", slow);
        const auto release = qScopeGuard([this] { mFixture.service->endDelays(); });
        auto* openManager = manager->getFileOpenManager();
        openManager->openFile(readme.toWeakRef());
        QVERIFY(TrvTest::waitUntil([&] { return openManager->hasUnfinishedTransferItem(false); }, kGuard));

        // "退出" declined while the window was hidden in the tray.
        window->hide();
        QString asked;
        onNextModal([&](QWidget* modal) {
            asked = static_cast<Brevik::Pav::TRVStudio::ZDialog*>(modal)->getTitle();
            static_cast<QDialog*>(modal)->reject();
        });
        QCOMPARE(runUntilExit([window] { window->exitApp(); }), -1);
        QCOMPARE(asked, QStringLiteral("退出Corvela"));
        QVERIFY(window->isVisible());
        QVERIFY(window->isTrayIconVisible());

        // "切换账号", then the login dialog closed, then the exit declined.
        const QString userName = Fixture::userButton()->getUserName();
        QStringList dialogs;
        std::function<void(QWidget*)> answer = [&](QWidget* modal) {
            dialogs << QString::fromLatin1(modal->metaObject()->className());
            static_cast<QDialog*>(modal)->done(dialogs.size() == 1 ? QDialog::Accepted : QDialog::Rejected);
            if (dialogs.size() < 3)
                QTimer::singleShot(0, [&] { onNextModal(answer); });
        };
        onNextModal(answer);
        QCOMPARE(runUntilExit([window] { window->logout(); }), -1);
        QCOMPARE(dialogs, QStringList({"Brevik::Pav::TRVStudio::AWarningDialog",
                                       "Brevik::Pav::TRVDesktop::ALoginDialog",
                                       "Brevik::Pav::TRVStudio::AWarningDialog"}));
        QVERIFY(window->isVisible());
        QVERIFY(window->isTrayIconVisible());
        QCOMPARE(manager->getCurrentUser() ? manager->getCurrentUser()->getDisplayName() : QString(), userName);

        mFixture.service->clearFaults();
        mFixture.service->endDelays();
        QVERIFY(TrvTest::waitUntil([&] { return !openManager->hasUnfinishedTransferItem(false); }, kGuard));
        Brevik::Pav::Platform::setDesktopPlatform(nullptr);
    }

    // A restart still waiting when the client ends is dropped with it.
    void restartDroppedWhenClientEnds()
    {
        TRVApplication* application = TRVApplication::instance();
        AMainWindow* before = application->getMainWindow();
        ASystemTrayIcon::setSystemTrayOverride(ASystemTrayIcon::OverrideAvailable);
        AConfiguration::setValue(AConfiguration::minimizeSystemTray(), false);
        QVERIFY(mFixture.writeConfiguration(QString::fromStdString(mFixture.service->tokenFor(ls::Sample::user1))));
        bool pending = false;
        onNextModal([&](QWidget*) {
            QVERIFY(secondStart());
            QVERIFY(TrvTest::waitUntil([&] { return application->isRestartPending(); }, kGuard));
            pending = true;
            before->exitApp();
        });
        QTimer::singleShot(0, before, &AMainWindow::slotClose);
        QCOMPARE(application->exec(), 0);
        QVERIFY(pending);
        QVERIFY(!application->isRestartPending());
        QTest::qWait(250);
        QCOMPARE(application->getMainWindow(), before);
        before->showMainWindow();
        before->getTrayIcon()->show();
    }

    void restartDuringDialog_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("exit confirmation") << "exit";
        QTest::newRow("settings") << "settings";
    }

    // The restart waits for the dialog; the dialog keeps working meanwhile.
    void restartDuringDialog()
    {
        QFETCH(QString, dialog);
        TRVApplication* application = TRVApplication::instance();
        AMainWindow* before = application->getMainWindow();
        QPointer<AMainWindow> watched(before);
        ASystemTrayIcon::setSystemTrayOverride(ASystemTrayIcon::OverrideAvailable);
        AConfiguration::setValue(AConfiguration::minimizeSystemTray(), false);
        QVERIFY(mFixture.writeConfiguration(QString::fromStdString(mFixture.service->tokenFor(ls::Sample::user1))));

        bool deferred = false;
        bool stillUsable = false;
        onNextModal([&](QWidget* modal) {
            QVERIFY(secondStart());
            QVERIFY(TrvTest::waitUntil([&] { return application->isRestartPending(); }, kGuard));
            deferred = application->getMainWindow() == before && !watched.isNull();
            // The dialog still answers its controls.
            if (auto* exitDialog = qobject_cast<AExitWarningDialog*>(modal)) {
                auto* box = exitDialog->findChild<QCheckBox*>(QStringLiteral("systemTrayCheckBox"));
                QTest::mouseClick(box, Qt::LeftButton);
                stillUsable = !exitDialog->isMinimizeToTray();
                QTest::mouseClick(exitDialog->findChild<QPushButton*>(QStringLiteral("cancelButton")),
                                  Qt::LeftButton);
            } else {
                auto* about = modal->findChild<QPushButton*>(QStringLiteral("aboutTabButton"));
                QVERIFY(about);
                QTest::mouseClick(about, Qt::LeftButton);
                stillUsable = modal->isVisible();
                modal->close();
            }
        });
        if (dialog == QLatin1String("exit"))
            before->slotClose();
        else
            before->showSettingDialog();

        QVERIFY(deferred);
        QVERIFY(stillUsable);
        // Back in the main loop the restart runs, once.
        QVERIFY(TrvTest::waitUntil([&] { return watched.isNull(); }, kGuard));
        QVERIFY(!application->isRestartPending());
        QVERIFY(TrvTest::waitUntil([] { return !Fixture::userButton()->getUserName().isEmpty(); }, kGuard));
        AMainWindow* after = application->getMainWindow();
        QTest::qWait(50);
        QCOMPARE(application->getMainWindow(), after);
    }

    // The service ends the session while the user is in a folder of a workspace that is
    // not the default one: after the new login the client is back there, not at the
    // default workspace's root, and the folder tree shows what that folder holds.
    void newLoginGoesBackToTheExpiredPlace()
    {
        QVERIFY(TrvTest::waitUntil([] { return !Fixture::userButton()->getUserName().isEmpty(); }, kGuard));
        AMainWindow* window = Fixture::window();
        auto* manager = window->getCloudManager();
        QVERIFY(TrvTest::waitUntil([&] { return manager->getActiveWorkspace() != nullptr; }, kGuard));
        // The sign-in is over once its workspace shows its rows.
        QVERIFY(TrvTest::waitUntil([] { return statusBar()->getFileNumber() > 0; }, kGuard));
        const auto workspaceNamed = [manager](const QString& name) -> Brevik::Pav::TRVModel::MWorkspace* {
            for (Brevik::Pav::TRVModel::MWorkspace* workspace : *manager->getWorkspaces()) {
                if (workspace->getName() == name)
                    return workspace;
            }
            return nullptr;
        };
        Brevik::Pav::TRVModel::MWorkspace* team = workspaceNamed(QStringLiteral("Team Space"));
        QVERIFY(team && !team->isDefaultWorkspace());
        const QString teamId = team->getId();
        manager->setActiveWorkspace(team);
        QVERIFY(TrvTest::waitUntil([&] {
            return manager->getActiveWorkspace() && manager->getActiveWorkspace()->getId() == teamId
                && manager->getActiveWorkspace()->getRootFolder()->getChild(QStringLiteral("Documents"));
        }, kGuard));
        const QSharedPointer<Brevik::Pav::TRVModel::MFile> documents =
            manager->getActiveWorkspace()->getRootFolder()->getChild(QStringLiteral("Documents"));
        const QString folderId = documents->getId();
        QVERIFY(!folderId.isEmpty());
        window->getDocumentPanel()->getFileExplorer()->slotNavigateDocument(manager->getActiveWorkspace(),
                                                                           documents.toWeakRef());
        QVERIFY(TrvTest::waitUntil([&] { return manager->isActiveFolder(documents.toWeakRef()); }, kGuard));

        ls::Fault forgotten;
        forgotten.status = 401;
        forgotten.body = "{\"code\":401,\"message\":\"invalid token\"}";
        mFixture.service->addFault("", "/", forgotten);
        QString dialogClass;
        onNextModal([&](QWidget* modal) {
            dialogClass = QString::fromLatin1(modal->metaObject()->className());
            mFixture.service->clearFaults();
            modal->findChild<QComboBox*>(QStringLiteral("userComboBox"))->setEditText(QStringLiteral("alice"));
            modal->findChild<QLineEdit*>(QStringLiteral("passwordLineEdit"))->setText(QStringLiteral("alice-pass"));
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
        });
        manager->queryChildren(teamId, documents.toWeakRef(), false, true);
        QVERIFY(TrvTest::waitUntil([&] { return !dialogClass.isEmpty(); }, kGuard));
        QCOMPARE(dialogClass, QStringLiteral("Brevik::Pav::TRVDesktop::ALoginDialog"));
        const auto placeOf = [manager] {
            const QSharedPointer<Brevik::Pav::TRVModel::MFile> folder = manager->getActiveFolder().toStrongRef();
            return QStringList{manager->getActiveWorkspace() ? manager->getActiveWorkspace()->getId() : QString(),
                               folder ? folder->getId() : QString()};
        };
        QVERIFY2(TrvTest::waitUntil([&] {
            return manager->getCurrentUser() && window->isVisible() && placeOf() == QStringList{teamId, folderId};
        }, kGuard), qPrintable(placeOf().join(QLatin1Char(' '))));
        // The list shows that folder's rows.
        QVERIFY(TrvTest::waitUntil([&] {
            const QSharedPointer<Brevik::Pav::TRVModel::MFile> folder = manager->getActiveFolder().toStrongRef();
            return folder && folder->hasStatus(Brevik::Pav::TRVModel::MFile::StatusChildrenLoaded)
                && statusBar()->getFileNumber() == folder->getChildren()->size();
        }, kGuard));
        // The tree shows the folder's subfolder too, under the folder's own node, selected.
        auto* explorer = window->getDocumentPanel()->getFileExplorer();
        const QStandardItemModel* tree = explorer->getManager()->getDirectoryTreeManager()->getModel();
        const auto treeNode = [tree] {
            const QModelIndex top = tree->index(0, 0);
            for (int row = 0; row < tree->rowCount(top); ++row) {
                if (tree->index(row, 0, top).data().toString() == QLatin1String("Documents"))
                    return tree->index(row, 0, top);
            }
            return QModelIndex();
        };
        QVERIFY(treeNode().isValid());
        QStringList below;
        for (int row = 0; row < tree->rowCount(treeNode()); ++row)
            below << tree->index(row, 0, treeNode()).data().toString();
        QCOMPARE(below, QStringList{QStringLiteral("Reports")});
        QCOMPARE(explorer->getDirectoryView()->selectionModel()->selectedRows(), QModelIndexList{treeNode()});
    }

    // Last: it ends the session. The service forgets the token (every call answers 401):
    // the session ends, the listing says it failed (no empty-folder picture, no count),
    // and the login dialog comes up once, with the reason.
    void expiredSessionAsksForTheLogin()
    {
        QVERIFY(TrvTest::waitUntil([] { return !Fixture::userButton()->getUserName().isEmpty(); }, kGuard));
        AMainWindow* window = Fixture::window();
        auto* manager = window->getCloudManager();
        QVERIFY(TrvTest::waitUntil([&] { return manager->getActiveWorkspace() != nullptr; }, kGuard));
        auto* explorer = window->getDocumentPanel()->getFileExplorer();
        auto* listView = explorer->getFileListView();
        QVERIFY(TrvTest::waitUntil([] { return statusBar()->getFileNumber() > 0; }, kGuard));

        ls::Fault forgotten;
        forgotten.status = 401;
        forgotten.body = "{\"code\":401,\"message\":\"invalid token\"}";
        mFixture.service->addFault("", "/", forgotten);
        QSignalSpy expired(manager, SIGNAL(sessionExpired()));
        QStringList dialogs;
        QString reason;
        bool warningShown = false;
        bool listingFailed = false;
        int count = 0;
        onNextModal([&](QWidget* modal) {
            dialogs << QString::fromLatin1(modal->metaObject()->className());
            if (auto* label = modal->findChild<QLabel*>(QStringLiteral("warningLabel")))
                reason = label->text();
            if (auto* container = modal->findChild<QWidget*>(QStringLiteral("warningContainer")))
                warningShown = container->isVisible();
            // Failed, or already signed out: either way no picture of an empty folder.
            listingFailed = listView->getListState() != Brevik::Pav::TRVStudio::ListState::Listed;
            count = statusBar()->getFileNumber();
            static_cast<QDialog*>(modal)->reject();
        });
        const int result = runUntilExit([&] {
            manager->queryChildren(manager->getActiveWorkspace()->getId(),
                                   manager->getActiveWorkspace()->getRootFolder().toWeakRef(), false, true);
            TrvTest::waitUntil([&] { return !dialogs.isEmpty(); }, kGuard);
        });
        mFixture.service->clearFaults();
        QCOMPARE(dialogs, QStringList{"Brevik::Pav::TRVDesktop::ALoginDialog"});
        QCOMPARE(reason, QString::fromUtf8("登录已失效，请重新登录"));
        QVERIFY(warningShown);
        QVERIFY(listingFailed);
        QCOMPARE(count, -1);
        QCOMPARE(expired.count(), 1);
        QVERIFY(!manager->getCurrentUser());
        // The closed dialog ends the program, as after a switch of account.
        QCOMPARE(result, 0);
    }
};

TRV_DESKTOP_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
