/*
 * Both constructors share init, which builds the tray menu and routes clicks to the main window.
 * mShown remembers the requested visibility even when the desktop has no tray, and the static
 * override lets isSystemTrayAvailable answer without asking the desktop.
 */
#include "ASystemTrayIcon.h"

#include "AMainWindow.h"
#include "ASystemTrayMenu.h"

#include <QCoreApplication>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

ASystemTrayIcon::TrayOverride ASystemTrayIcon::mTrayOverride = ASystemTrayIcon::OverrideNone;

ASystemTrayIcon::ASystemTrayIcon(AMainWindow* mainWindow, const QIcon& icon, QObject* parent)
    : QSystemTrayIcon(icon, parent)
    , mMainWindow(mainWindow)
{
    init();
}

ASystemTrayIcon::ASystemTrayIcon(AMainWindow* mainWindow, QObject* parent)
    : QSystemTrayIcon(parent)
    , mMainWindow(mainWindow)
{
    init();
}

ASystemTrayIcon::~ASystemTrayIcon()
{
    // The menu was created with no parent and setContextMenu does not take ownership, so nothing
    // else deletes it.
    delete mMenu;
}

bool ASystemTrayIcon::isSystemTrayAvailable()
{
    if (mTrayOverride != OverrideNone)
        return mTrayOverride == OverrideAvailable;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void ASystemTrayIcon::setSystemTrayOverride(TrayOverride value)
{
    mTrayOverride = value;
}

void ASystemTrayIcon::show()
{
    setVisible(true);
}

void ASystemTrayIcon::hide()
{
    setVisible(false);
}

void ASystemTrayIcon::setVisible(bool visible)
{
    mShown = visible;
    // Hiding always reaches Qt; showing does so only when the desktop really has a tray, ignoring
    // the override, so isVisible can be true while nothing is on screen.
    if (!visible || QSystemTrayIcon::isSystemTrayAvailable())
        QSystemTrayIcon::setVisible(visible);
}

void ASystemTrayIcon::init()
{
    mMenu = new ASystemTrayMenu(mMainWindow, nullptr);
    setContextMenu(mMenu);
    setToolTip(QStringLiteral("Corvela"));
    connect(this, SIGNAL(activated(QSystemTrayIcon::ActivationReason)), this,
            SLOT(slotActivated(QSystemTrayIcon::ActivationReason)));
}

void ASystemTrayIcon::slotActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Only a single click or a double click opens the window; the context and middle-click reasons
    // do nothing here.
    if (mMainWindow && (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick))
        mMainWindow->showMainWindow();
}

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
