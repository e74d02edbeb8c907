// The tray icon and both menus: their actions, order and targets on a signed-in main
// window; the user menu's head; and the exit confirmation's form and answers.
#include "DesktopAppFixture.h"
#include "DesktopFakes.h"

#include "AExitWarningDialog.h"
#include "ASettingDialog.h"
#include "ASettingMenu.h"
#include "ASystemTrayIcon.h"
#include "ASystemTrayMenu.h"
#include "AUserInfoButton.h"

#include "Dialogs/AWarningDialog.h"
#include "MWorkspace.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QWidgetAction>

using namespace DesktopTest;
using namespace Brevik::Pav;
using TRVDesktop::AExitWarningDialog;
using TRVDesktop::ASettingMenu;
using TRVDesktop::ASystemTrayIcon;
using TRVDesktop::ASystemTrayMenu;
using TRVDesktop::AUserInfoButton;

Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

namespace {

// Image the user menu head is expected to show when the avatar bytes are empty or cannot be
// decoded; userMenuHead loads it and compares pixels against the head's avatar.
const QString DefaultPortrait = QStringLiteral(":/TRVDesktop/Resources/Images/App/defaultPortrait.jpg");

// Flattens a menu into strings that can be compared as one list. Separators become "-" only when
// withSeparators is set, widget actions become "[head]", and other actions give their text. For
// example, the user menu reads "[head]", "-", "进入用户中心", and so on.
QStringList actionTexts(const QMenu& menu, bool withSeparators)
{
    QStringList texts;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            if (withSeparators)
                texts << QStringLiteral("-");
        } else if (!qobject_cast<QWidgetAction*>(action)) {
            texts << action->text();
        } else {
            texts << QStringLiteral("[head]");
        }
    }
    return texts;
}

// Returns the first action whose text matches exactly, or nullptr when none does.
QAction* actionNamed(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// Every case runs against the one signed-in main window that initTestCase starts, so a case that
// hides the window, exits or changes the avatar puts that state back for the cases after it.
class MenusTest : public QObject
{
    Q_OBJECT

private:
    Fixture mFixture;

    static AMainWindow* window() { return Fixture::window(); }

private slots:
    // The order matters: the fixture is prepared, first run is turned off, and the client signs in
    // before the tray override is set for all cases. cleanupTestCase sets the override back to
    // none before finishing.
    void initTestCase()
    {
        QVERIFY(mFixture.prepare());
        mFixture.setFirstRun(false);
        QVERIFY(mFixture.startSignedIn());
        ASystemTrayIcon::setSystemTrayOverride(ASystemTrayIcon::OverrideAvailable);
    }

    void cleanupTestCase()
    {
        ASystemTrayIcon::setSystemTrayOverride(ASystemTrayIcon::OverrideNone);
        mFixture.finish();
    }

    // Several cases hide the window, so each case starts with it shown again. Cancelling modal
    // watchers afterwards keeps a handler a case left unfired from answering the next case's
    // dialog.
    void init() { window()->showMainWindow(); }
    void cleanup() { cancelModalWatchers(); }

    void trayIcon()
    {
        ASystemTrayIcon* tray = window()->getTrayIcon();
        QCOMPARE(tray->toolTip(), QStringLiteral("Corvela"));
        // The tray's context menu must be the very object getMenu returns, so the menu tested
        // below is the one the tray shows.
        QCOMPARE(tray->contextMenu(), static_cast<QMenu*>(tray->getMenu()));
        QVERIFY(!tray->icon().isNull());
    }

    void menuActions()
    {
        const ASystemTrayMenu& trayMenu = *window()->getTrayIcon()->getMenu();
        // Both menu widths are fixed at 120 for the tray and 152 for the user menu. The user menu
        // differs from the tray menu by its head in place of "显示主界面" and "设置".
        QCOMPARE(trayMenu.width(), 120);
        QCOMPARE(actionTexts(trayMenu, true),
                 QStringList({"显示主界面", "-", "设置", "-", "进入用户中心", "-", "访问网页版", "-", "切换账号", "-",
                              "退出"}));
        ASettingMenu userMenu(window());
        QCOMPARE(userMenu.width(), 152);
        QCOMPARE(actionTexts(userMenu, true),
                 QStringList({"[head]", "-", "进入用户中心", "-", "访问网页版", "-", "切换账号", "-", "退出"}));
        // Every plain action in both menus must have an icon that yields a 16 px pixmap;
        // separators and the head widget are skipped. A failure names the action's text.
        for (const QMenu* menu : {static_cast<const QMenu*>(&trayMenu), static_cast<const QMenu*>(&userMenu)}) {
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator() && !qobject_cast<QWidgetAction*>(action))
                    QVERIFY2(!action->icon().pixmap(16).isNull(), qPrintable(action->text()));
            }
        }
    }

    void menuTargets_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QString>("text");
        // The four actions shared by both menus give eight rows, and the two actions only the tray
        // has bring the total to ten.
        for (bool tray : {true, false}) {
            const char* menu = tray ? "tray: " : "user: ";
            for (const char* text : {"进入用户中心", "访问网页版", "切换账号", "退出"})
                QTest::newRow((QByteArray(menu) + text).constData()) << tray << QString::fromUtf8(text);
        }
        QTest::newRow("tray: 显示主界面") << true << QStringLiteral("显示主界面");
        QTest::newRow("tray: 设置") << true << QStringLiteral("设置");
    }

    void menuTargets()
    {
        QFETCH(bool, tray);
        QFETCH(QString, text);
        // The user menu is built per case and owned here, so it is destroyed when the case ends.
        // The tray menu belongs to the window and is used as it is.
        std::unique_ptr<ASettingMenu> userMenu;
        QMenu* menu = window()->getTrayIcon()->getMenu();
        if (!tray) {
            userMenu = std::make_unique<ASettingMenu>(window());
            menu = userMenu.get();
        }
        QAction* action = actionNamed(*menu, text);
        QVERIFY(action);
        // Each page is opened signed in through one login token.
        const int loginTokens = mFixture.requests("GET", "/account/login_token");

        if (text == QStringLiteral("进入用户中心") || text == QStringLiteral("访问网页版")) {
            // A sign-in of the case before may still be listing the workspaces.
            QVERIFY(TrvTest::waitUntil([this] { return window()->getCloudManager()->getActiveWorkspace() != nullptr; },
                                       kGuard));
            // The web version's address is built from the active workspace's id, which is why the
            // wait above must first see a workspace.
            const TRVModel::MWorkspace* active = window()->getCloudManager()->getActiveWorkspace();
            QVERIFY(active);
            const QString target = text == QStringLiteral("进入用户中心")
                                       ? AMainWindow::userCenterUrl()
                                       : AMainWindow::workspaceWebUrl(active->getId());
            QVERIFY(target.startsWith(QStringLiteral("https://")));
            const QString suffix = QStringLiteral("&target_url=") + QString::fromLatin1(QUrl::toPercentEncoding(target));
            action->trigger();
            // The stand-in keeps the last address it was given.
            QVERIFY(TrvTest::waitUntil(
                [&] { return !mFixture.opened().isEmpty() && mFixture.opened().last().endsWith(suffix); }, kGuard));
        } else if (text == QStringLiteral("切换账号")) {
            QString title;
            // The handler records the dialog's title and then rejects it, so the account switch is
            // cancelled and the window must still be visible afterwards.
            onNextModal([&](QWidget* modal) {
                title = static_cast<TRVStudio::ZDialog*>(modal)->getTitle();
                QVERIFY(qobject_cast<TRVStudio::AWarningDialog*>(modal));
                static_cast<QDialog*>(modal)->reject();
            });
            action->trigger();
            QCOMPARE(title, QStringLiteral("切换账号"));
            QVERIFY(window()->isVisible());
        } else if (text == QStringLiteral("退出")) {
            // runUntilExit must return exit code 0. Exiting leaves the tray icon hidden, so it is
            // shown again for the cases that follow.
            QCOMPARE(runUntilExit([action] { action->trigger(); }), 0);
            QVERIFY(!window()->isTrayIconVisible());
            window()->getTrayIcon()->show();
        } else if (text == QStringLiteral("显示主界面")) {
            // Hiding the window first means the visibility check proves the action showed it.
            window()->hide();
            action->trigger();
            QVERIFY(window()->isVisible());
        } else {
            // "设置" shows the window first, then the settings over it.
            window()->hide();
            bool windowShown = false;
            QString dialogClass;
            onNextModal([&](QWidget* modal) {
                // Visibility is read at the moment the modal appears, which proves the window was
                // shown before the settings dialog rather than after it.
                windowShown = window()->isVisible();
                dialogClass = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            });
            action->trigger();
            QVERIFY(windowShown);
            QCOMPARE(dialogClass, QStringLiteral("Brevik::Pav::TRVDesktop::ASettingDialog"));
        }
        // Exactly one new login-token request is expected for the two web actions, and none for
        // the other actions.
        QCOMPARE(mFixture.requests("GET", "/account/login_token") - loginTokens,
                 text == QStringLiteral("进入用户中心") || text == QStringLiteral("访问网页版") ? 1 : 0);
    }

    // Where nothing opens web pages the desktop's opener starts, finds no browser and ends
    // with a failure: the web actions say so, with the address to copy, instead of
    // nothing. A browser that took the page gets no message.
    void webActionsWithoutABrowser_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("exitStatus");
        // Three actions times three statuses give nine rows. Status 0 is the browser taking the
        // page; 3 and 4 are failing exits.
        for (const char* action : {"进入用户中心", "访问网页版", "访问Corvela"}) {
            for (int status : {3, 4, 0})
                QTest::newRow(QByteArray(action).append(" exits ").append(QByteArray::number(status)).constData())
                    << QString::fromUtf8(action) << status;
        }
    }

    void webActionsWithoutABrowser()
    {
        QFETCH(QString, action);
        QFETCH(int, exitStatus);
        QVERIFY(mFixture.browser->setExitStatus(exitStatus));
        const auto restore = qScopeGuard([this] { mFixture.browser->setExitStatus(0); });
        // As in menuTargets, the web version's address needs the active workspace to be known.
        QVERIFY(TrvTest::waitUntil([this] { return window()->getCloudManager()->getActiveWorkspace() != nullptr; },
                                   kGuard));
        // Clearing the recorded calls makes waitForCalls(1) count only the launch this case
        // causes.
        mFixture.browser->clearCalls();
        QString title;
        QString text;
        QString copyable;
        // The driver rejects every modal, but it records the title, text and copy field only from
        // a warning dialog.
        TrvTest::ModalDriver driver([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<TRVStudio::AWarningDialog*>(modal)) {
                title = dialog->getTitle();
                text = dialog->findChild<QLabel*>(QStringLiteral("contentLabel"))->text();
                if (auto* line = dialog->findChild<QLineEdit*>(QStringLiteral("copyLineEdit")))
                    copyable = line->text();
            }
            static_cast<QDialog*>(modal)->reject();
        });
        if (action == QStringLiteral("访问Corvela")) {
            auto* button = window()->findChild<QWidget*>(QStringLiteral("statusJumpWebButton"));
            QVERIFY(button);
            // Invoking "clicked" by name emits the button's signal directly, without a mouse
            // event.
            QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        } else {
            QAction* item = actionNamed(*window()->getTrayIcon()->getMenu(), action);
            QVERIFY(item);
            item->trigger();
        }
        QVERIFY(mFixture.browser->waitForCalls(1));
        const QString address = mFixture.opened().last();
        QString failing = address;
        // When the first page was taken, a second launch from "进入用户中心" fails with status 3.
        // Exactly one message must then appear, and it must carry the second address rather than
        // the first.
        if (exitStatus == 0) {
            // A page the browser took gets no message: a failing one after it gets the only
            // one, for its own address.
            QVERIFY(mFixture.browser->setExitStatus(3));
            mFixture.browser->clearCalls();
            actionNamed(*window()->getTrayIcon()->getMenu(), QStringLiteral("进入用户中心"))->trigger();
            QVERIFY(mFixture.browser->waitForCalls(1));
            failing = mFixture.opened().last();
        }
        // The case waits for the first dialog and then processes pending events so that a second
        // dialog would be counted before asserting there was only one.
        QVERIFY(TrvTest::waitUntil([&] { return driver.seen() > 0; }, kGuard));
        QCoreApplication::processEvents();
        QCOMPARE(driver.seen(), 1);
        QCOMPARE(title, QStringLiteral("打开网页"));
        QVERIFY2(text.contains(QStringLiteral("无法打开网页")), qPrintable(text));
        QCOMPARE(copyable, failing);
        QVERIFY(copyable.startsWith(QStringLiteral("https://")));
    }

    void trayActivation_data()
    {
        QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
        QTest::addColumn<bool>("shows");
        QTest::newRow("click") << QSystemTrayIcon::Trigger << true;
        QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << true;
        QTest::newRow("context") << QSystemTrayIcon::Context << false;
        QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << false;
    }

    void trayActivation()
    {
        QFETCH(QSystemTrayIcon::ActivationReason, reason);
        QFETCH(bool, shows);
        // Minimizing before hiding means a reason that shows the window must also restore it from
        // minimized. Only Trigger and DoubleClick show it.
        window()->showMinimized();
        window()->hide();
        emit window()->getTrayIcon()->activated(reason);
        QCOMPARE(window()->isVisible(), shows);
        if (shows)
            QVERIFY(!window()->isMinimized() && !window()->isMaximized());
    }

    void userMenuHead_data()
    {
        QTest::addColumn<QByteArray>("avatar");
        QTest::addColumn<bool>("portrait");
        // A 32×32 red PNG is built in memory as a valid avatar. The empty row and the undecodable
        // row must both fall back to the default portrait.
        QImage red(32, 32, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        QTest::newRow("no avatar") << QByteArray() << true;
        QTest::newRow("undecodable bytes") << QByteArray("\x89PNG not really", 15) << true;
        QTest::newRow("avatar") << png << false;
    }

    void userMenuHead()
    {
        QFETCH(QByteArray, avatar);
        QFETCH(bool, portrait);
        TRVModel::MUser* user = window()->getCloudManager()->getCurrentUser();
        QVERIFY(user);
        const QByteArray saved = user->getAvatarData32();
        // The head reads the avatar when the menu is built, so the saved bytes go back right away
        // and later cases see the user's own avatar.
        user->setAvatarData32(avatar);
        ASettingMenu menu(window());
        user->setAvatarData32(saved);
        AUserInfoButton* head = menu.getUserInfoButton();
        QCOMPARE(head->getName(), user->getDisplayName());
        QCOMPARE(head->toolTip(), user->getDisplayName());
        QCOMPARE(head->size(), QSize(150, 50));
        const QImage expected = portrait ? QImage(DefaultPortrait) : QImage::fromData(avatar);
        QVERIFY(!expected.isNull());
        // Both images are converted to RGB32 so that a difference in pixel format alone does not
        // fail the comparison.
        QCOMPARE(head->getAvatar().convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
        QVERIFY(!head->grab().isNull());
    }

    void headNameElided_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << QStringLiteral("Alice") << false;
        QTest::newRow("long") << QStringLiteral("一个名字很长很长很长很长很长的用户名称") << true;
    }

    void headNameElided()
    {
        QFETCH(QString, name);
        QFETCH(bool, cut);
        AUserInfoButton head;
        head.setName(name);
        const QString shown = head.displayedName();
        QCOMPARE(shown != name, cut);
        QFont font = head.font();
        font.setPixelSize(14);
        // The shown name, measured at 14 px, must fit within the head's width less 57 pixels,
        // whether or not it was cut.
        QVERIFY(QFontMetrics(font).horizontalAdvance(shown) <= head.width() - 57);
        if (cut) {
            // A cut name ends with U+2026. Dropping that character must leave a prefix of the full
            // name.
            QVERIFY(shown.endsWith(QChar(0x2026)));
            QVERIFY(name.startsWith(shown.chopped(1)));
        }
        QVERIFY(!head.grab().isNull());
    }

    void exitWarningDialog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("untick");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("toTray");
        // The result is 1 only for OK, and 0 for cancel and the close button. The tray box starts
        // ticked, so toTray is false only in the row that unticks it; cancelling keeps it true.
        QTest::newRow("OK") << "okButton" << false << 1 << true;
        QTest::newRow("OK unticked") << "okButton" << true << 1 << false;
        QTest::newRow("cancel") << "cancelButton" << false << 0 << true;
        QTest::newRow("close button") << "sysCloseButton" << false << 0 << true;
    }

    void exitWarningDialog()
    {
        QFETCH(QString, button);
        QFETCH(bool, untick);
        AExitWarningDialog dialog;
        QCOMPARE(dialog.getTitle(), QStringLiteral("关闭窗口"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("关闭窗口"));
        QCOMPARE(dialog.size(), QSize(360, 240));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("contentLabel"))->text(),
                 QStringLiteral("确定要退出Corvela吗？"));
        auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("systemTrayCheckBox"));
        QCOMPARE(box->text(), QStringLiteral("最小化到系统托盘"));
        QVERIFY(box->isChecked());
        // The clicks are queued to run once exec's own event loop is running, because exec blocks
        // until the dialog closes.
        QTimer::singleShot(0, &dialog, [&] {
            if (untick)
                QTest::mouseClick(box, Qt::LeftButton);
            QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
        });
        QTEST(dialog.exec(), "result");
        QTEST(dialog.isMinimizeToTray(), "toTray");
    }
};

TRV_DESKTOP_TEST_MAIN(MenusTest)
#include "tst_menus.moc"
