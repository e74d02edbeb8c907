#pragma once

// The program's objects against the in-process local service: private XDG folders, a
// recording browser, "configuration.ini" with a token written into the test's
// configuration folder, and the application object's start.

#include "DesktopTestMain.h"

#include "AMainWindow.h"
#include "TRVApplication.h"

#include "ACloudWorld.h"
#include "AConfiguration.h"
#include "BZCloudManager.h"
#include "CommandStandIn.h"
#include "LocalServiceForClient.h"
#include "MUser.h"
#include "Widgets/ZSysButtons.h"
#include "WaitUntil.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <memory>

namespace DesktopTest {

namespace ls = corvela::localservice;
using Brevik::Pav::TRVDesktop::AMainWindow;
using Brevik::Pav::TRVDesktop::TRVApplication;

const int kGuard = 60000;

inline bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// Runs action inside an event loop of its own: the result is 0 when the action ended the
// application's loops (QCoreApplication::exit(0)), -1 when it returned without.
inline int runUntilExit(const std::function<void()>& action)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        action();
        if (loop.isRunning())
            loop.exit(-1);
    });
    const int result = loop.exec();
    if (result == 0) {
        // An exit outside the application's own loop leaves Qt's "quit now" mark set, and
        // every later dialog would end at once; one short run of that loop clears it.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
    return result;
}

inline QList<QPointer<QTimer>>& modalWatchers()
{
    static QList<QPointer<QTimer>> watchers;
    return watchers;
}

// Ends the watchers a failed test left behind (their actions refer to its locals).
inline void cancelModalWatchers()
{
    for (const QPointer<QTimer>& timer : modalWatchers())
        delete timer.data();
    modalWatchers().clear();
}

// Acts on the next modal dialog once it is up (checked every few milliseconds).
inline void onNextModal(const std::function<void(QWidget*)>& action)
{
    auto* timer = new QTimer();
    modalWatchers().append(timer);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

class Fixture
{
public:
    bool prepare()
    {
        if (!mDir.isValid())
            return false;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, QFile::encodeName(mDir.filePath(QString::fromLatin1(name).toLower())));
        qunsetenv("XDG_CURRENT_DESKTOP");
        std::string error;
        service = TrvTest::startLocalServiceForClient(mDir.filePath(QStringLiteral("service")), &error);
        if (!service) {
            qWarning("local service: %s", error.c_str());
            return false;
        }
        browser = std::make_unique<TrvTest::CommandStandIn>(mDir.filePath(QStringLiteral("bin")),
                                                           QStringLiteral("xdg-open"));
        Brevik::Pav::TRVStudio::AConfiguration::setInstallFolder(mDir.filePath(QStringLiteral("install")));
        return browser->isValid() && QDir().mkpath(mDir.filePath(QStringLiteral("install")));
    }

    void finish()
    {
        if (service)
            service->stop();
        browser.reset();
    }

    QString dataFolder() const { return mDir.filePath(QStringLiteral("data")); }

    bool writeConfiguration(const QString& token, const QString& workspaceId = QString())
    {
        return writeFile(Brevik::Pav::TRVDesktop::TRVStartupParameters::configurationFilePath(),
                         "[Startup]\nToken=" + token.toUtf8() + "\nWorkspaceId=" + workspaceId.toUtf8()
                             + "\nAppDataLocation=" + QFile::encodeName(dataFolder()) + "\n");
    }

    void setFirstRun(bool firstRun)
    {
        writeFile(mDir.filePath(QStringLiteral("install/install.ini")),
                  QByteArray("[General]\nfirstRun=") + (firstRun ? "true" : "false") + "\n");
    }

    // Starts the application with a token of the user; true once the user's name is on
    // the main window.
    bool startSignedIn(const char* user = ls::Sample::user1)
    {
        if (!writeConfiguration(QString::fromStdString(service->tokenFor(user))))
            return false;
        TRVApplication* application = TRVApplication::instance();
        if (!application || !application->start())
            return false;
        return TrvTest::waitUntil([] { return !userButton()->getUserName().isEmpty(); }, kGuard);
    }

    static AMainWindow* window() { return TRVApplication::instance()->getMainWindow(); }
    static Brevik::Pav::TRVStudio::ZSysUserButton* userButton()
    {
        return window()->findChild<Brevik::Pav::TRVStudio::ZSysUserButton*>(QStringLiteral("sysUserButton"));
    }

    int requests(const std::string& method, const std::string& prefix) const
    {
        int count = 0;
        for (const ls::RecordedRequest& request : service->requests())
            count += request.method == method && request.path.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return count;
    }

    // The addresses the browser was given.
    QStringList opened() const
    {
        QStringList addresses;
        for (const QStringList& run : browser->calls())
            addresses << run.join(QLatin1Char(' '));
        return addresses;
    }

    std::unique_ptr<ls::LocalService> service;
    std::unique_ptr<TrvTest::CommandStandIn> browser;

private:
    QTemporaryDir mDir;
};

} // namespace DesktopTest
