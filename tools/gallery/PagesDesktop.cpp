// The client program's own windows: the signed-in main window, the user menu, the tray
// menu, the exit confirmation and the first-run tutorial over the main window.
#include "Gallery.h"
#include "GalleryService.h"

#include "AExitWarningDialog.h"
#include "AMainWindow.h"
#include "ASettingMenu.h"
#include "ASystemTrayIcon.h"
#include "ASystemTrayMenu.h"
#include "ATutorDialog.h"
#include "AUserInfoButton.h"

#include "ACloudWorld.h"
#include "BZCloudManager.h"
#include "MUser.h"
#include "Widgets/ZSysButtons.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace Brevik::Pav;
using TRVDesktop::AExitWarningDialog;
using TRVDesktop::AMainWindow;
using TRVDesktop::ASettingMenu;
using TRVDesktop::ASystemTrayMenu;
using TRVStudio::ACloudWorld;
namespace ls = corvela::localservice;

namespace {

// A main window signed in as alice through the local service.
struct SignedInWindow
{
    // Members are destroyed in reverse order of declaration: window, world, service, then the
    // temporary folder, which goes last after everything that uses it.
    QTemporaryDir data;
    std::unique_ptr<ls::LocalService> service;
    std::unique_ptr<ACloudWorld> world;
    std::unique_ptr<AMainWindow> window;
    bool ready = false;

    // Starts the service, points the client store into the temporary folder, and signs in as the
    // sample user1. It waits up to settleUntil's default 20 s for loginDone; status starts at -1,
    // so any reported value ends the wait, and only 0 makes the window ready.
    SignedInWindow()
    {
        std::string error;
        service = Gallery::startService(data.filePath(QStringLiteral("service")), &error);
        if (!service) {
            std::fprintf(stderr, "desktop pages: no local service: %s\n", error.c_str());
            return;
        }
        ACloudWorld::setDataLocation(data.filePath(QStringLiteral("store")));
        world = std::make_unique<ACloudWorld>();
        window = std::make_unique<AMainWindow>(world.get());
        int status = -1;
        QObject::connect(world.get(), &ACloudWorld::loginDone, [&status](int done) { status = done; });
        world->login(QString::fromLatin1(ls::Sample::user1), QString::fromLatin1(ls::Sample::user1Password));
        ready = Gallery::settleUntil([&] { return status >= 0; }) && status == 0;
        if (!ready)
            std::fprintf(stderr, "desktop pages: alice could not sign in\n");
    }

    // The window goes before the world it was built with. The data location is cleared so later
    // pages do not use this temporary folder.
    ~SignedInWindow()
    {
        window.reset();
        world.reset();
        ACloudWorld::setDataLocation(QString());
    }
};

// The program's style sheet on top of the library's, as the program has it, while a page runs.
class ProgramStyle
{
public:
    // The previous sheet is saved before appending. The destructor restores it, so the next page
    // gets only the library's sheet; a missing desktop sheet leaves it unchanged.
    ProgramStyle()
        : mSaved(qApp->styleSheet())
    {
        QFile sheet(QStringLiteral(":/TRVDesktop/Resources/Style/TRVDesktop.qss"));
        if (sheet.open(QIODevice::ReadOnly))
            qApp->setStyleSheet(mSaved + QString::fromUtf8(sheet.readAll()));
    }
    ~ProgramStyle() { qApp->setStyleSheet(mSaved); }

private:
    QString mSaved;
};

} // namespace

TRV_GALLERY_PAGE(desktopMainWindow)
{
    ProgramStyle style;
    SignedInWindow signedIn;
    if (!signedIn.ready)
        return;
    AMainWindow* window = signedIn.window.get();
    window->show();
    // The result is not checked: after the timeout the shot is taken anyway.
    Gallery::settleUntil([window] {
        return !window->findChild<TRVStudio::ZSysUserButton*>(QStringLiteral("sysUserButton"))
                    ->getUserName()
                    .isEmpty();
    });
    // A sample file shown mid-sync at 42 percent.
    window->slotUpdateSyncOpenedFileProgress(QStringLiteral("总平面布置图-第三版.dwg"), true, 42);
    session.save(window);

    ASettingMenu menu(window);
    auto* button = window->findChild<TRVStudio::ZSysUserButton*>(QStringLiteral("sysUserButton"));
    const QPoint origin = button->mapToGlobal(QPoint(0, 0));
    // The menu's right edge lines up with the button's: a button at x 800 and width 40 with a menu
    // width of 120 gives x 720, just under the button.
    menu.popup(QPoint(origin.x() + button->width() - menu.width(), origin.y() + button->height()));
    // The third action is highlighted so the shot shows a hovered item.
    menu.setActiveAction(menu.actions().at(2));
    session.save(&menu, QStringLiteral("userMenu"));
    menu.hide();
    window->hide();
}

TRV_GALLERY_PAGE(desktopMenus)
{
    ProgramStyle style;
    ASystemTrayMenu tray(nullptr);
    tray.popup(session.parentWindow()->mapToGlobal(QPoint(100, 100)));
    tray.setActiveAction(tray.actions().at(0));
    session.save(&tray, QStringLiteral("tray"));
    tray.hide();

    // The user menu's head without a user: the default portrait, and a long name cut.
    TRVDesktop::AUserInfoButton head;
    QImage portrait(QStringLiteral(":/TRVDesktop/Resources/Images/App/defaultPortrait.jpg"));
    head.setAvatar(portrait);
    head.setName(QStringLiteral("一个名字很长很长很长的用户"));
    session.save(&head, QStringLiteral("longName"));
}

TRV_GALLERY_PAGE(desktopExitWarning)
{
    ProgramStyle style;
    AExitWarningDialog dialog(session.parentWindow());
    session.save(&dialog);
}

TRV_GALLERY_PAGE(desktopTutorial)
{
    ProgramStyle style;
    SignedInWindow signedIn;
    if (!signedIn.ready)
        return;
    AMainWindow* window = signedIn.window.get();
    window->move(20, 20);
    window->show();
    Gallery::settleUntil([window] {
        return !window->findChild<TRVStudio::ZSysUserButton*>(QStringLiteral("sysUserButton"))
                    ->getUserName()
                    .isEmpty();
    });
    // As the main window runs it, but shown without its own event loop; the pointer away
    // from the project picture.
    QCursor::setPos(0, 0);
    // Sized and placed to cover the main window exactly.
    TRVDesktop::ATutorDialog tutorial(signedIn.world.get(), window);
    tutorial.resize(window->size());
    tutorial.move(window->pos());
    tutorial.show();
    // The condition is never true, so this just runs events for 300 ms.
    Gallery::settleUntil([] { return false; }, 300);
    session.save(&tutorial);
    session.saveScreen(QStringLiteral("overWindow"));

    QWidget* picture = tutorial.findChild<QWidget*>(QStringLiteral("wsProjectIcon"));
    // An Enter event is sent straight to the picture instead of moving the pointer over it.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(picture, &enter);
    Gallery::settleUntil([] { return false; }, 100);
    session.save(&tutorial, QStringLiteral("hover"));
    tutorial.hide();
    window->hide();
}
