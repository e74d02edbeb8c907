/*
 * Picks the IDesktopPlatform that desktopPlatform() returns: one installed with
 * setDesktopPlatform, kept in an atomic pointer that any thread may load or replace, else a
 * LinuxDesktopPlatform made on first use. The base class's plain defaults return false; its
 * watched defaults call the plain operation and, when it started, queue outcome(true).
 */
#include "IDesktopPlatform.h"

#include "LinuxDesktopPlatform.h"

#include <atomic>

namespace Brevik {
namespace Pav {
namespace Platform {

namespace {

std::atomic<IDesktopPlatform*>& installedPlatform()
{
    static std::atomic<IDesktopPlatform*> platform{nullptr};
    return platform;
}

IDesktopPlatform& builtInPlatform()
{
    static LinuxDesktopPlatform platform;
    return platform;
}

// A platform that cannot watch what it started reports its start as the outcome, later,
// as a watched start would.
bool reportStarted(bool started, QObject* context, const IDesktopPlatform::OpenedOutcome& outcome)
{
    // No outcome without a start, a context or a callback; being queued, it never runs inside the
    // call, and Qt drops it if the context is deleted first.
    if (started && context && outcome)
        QMetaObject::invokeMethod(context, [outcome] { outcome(true); }, Qt::QueuedConnection);
    return started;
}

} // namespace

bool IDesktopPlatform::showInFolder(const QString&) const
{
    return false;
}

bool IDesktopPlatform::showInFolderWatched(const QString& path, QObject* context, const OpenedOutcome& outcome) const
{
    return reportStarted(showInFolder(path), context, outcome);
}

bool IDesktopPlatform::openWebPage(const QUrl&) const
{
    return false;
}

bool IDesktopPlatform::openWebPageWatched(const QUrl& url, QObject* context, const WebPageOutcome& outcome) const
{
    return reportStarted(openWebPage(url), context, outcome);
}

bool IDesktopPlatform::openDownloadedFile(const QUrl&) const
{
    return false;
}

IDesktopPlatform& desktopPlatform()
{
    IDesktopPlatform* installed = installedPlatform().load();
    return installed ? *installed : builtInPlatform();
}

void setDesktopPlatform(IDesktopPlatform* platform)
{
    installedPlatform().store(platform);
}

} // namespace Platform
} // namespace Pav
} // namespace Brevik
