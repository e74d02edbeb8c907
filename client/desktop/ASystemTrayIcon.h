#pragma once

#include <QSystemTrayIcon>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

class AMainWindow;
class ASystemTrayMenu;

// The client's icon in the desktop's tray, with its menu; it only forwards to the main
// window. Not shown until a login succeeded.
class ASystemTrayIcon : public QSystemTrayIcon
{
    Q_OBJECT
public:
    ASystemTrayIcon(AMainWindow* mainWindow, const QIcon& icon, QObject* parent = nullptr);
    ASystemTrayIcon(AMainWindow* mainWindow, QObject* parent = nullptr);
    ~ASystemTrayIcon() override;

    ASystemTrayMenu* getMenu() const { return mMenu; }

    // Shown or hidden as the client asks; the desktop gets the icon only when it has a
    // tray (without one Qt has nowhere to put it).
    void show();
    void hide();
    void setVisible(bool visible);
    bool isVisible() const { return mShown; }

    // Whether the desktop shows tray icons. Tests put an answer of their own in its
    // place (OverrideNone restores the desktop's).
    enum TrayOverride { OverrideNone, OverrideAvailable, OverrideUnavailable };
    static bool isSystemTrayAvailable();
    static void setSystemTrayOverride(TrayOverride value);

public slots:
    void slotActivated(QSystemTrayIcon::ActivationReason reason);

private:
    void init();

    AMainWindow* mMainWindow = nullptr;
    ASystemTrayMenu* mMenu = nullptr;
    bool mShown = false;

    static TrayOverride mTrayOverride;
};

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
