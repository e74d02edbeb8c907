/*
 * Builds xdg-open command lines for web addresses and for downloaded local files, then starts them
 * detached with quiet output. webPageCommand and downloadedFileCommand return an empty list for
 * anything they reject, and each opening method turns that empty list into false without starting
 * anything. The watched variant hands its context and outcome to startDetachedReported, which
 * reports how the opener ended.
 */
#include "LinuxDesktopPlatform.h"

#include "DetachedStart.h"
#include "ExitReportWatch.h"

#include <QFileInfo>

namespace Brevik {
namespace Pav {
namespace Platform {

QStringList LinuxDesktopPlatform::webPageCommand(const QUrl& url)
{
    // Only web addresses: any other scheme (file:, a custom handler) could open or run
    // something local.
    if (!url.isValid() || url.host().isEmpty())
        return {};
    // Lower-cased first so that "HTTPS" or "Http" pass the comparison below.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    // The fully encoded form percent-encodes spaces and other characters, so the address reaches
    // xdg-open as one argument.
    return {QStringLiteral("xdg-open"), url.toString(QUrl::FullyEncoded)};
}

namespace {

bool startDetachedQuietly(const QStringList& command)
{
    // An empty list is how the command builders refuse a target.
    if (command.isEmpty())
        return false;
    DetachedStart start;
    start.program = command.first();
    start.arguments = command.mid(1);
    start.quiet = true;
    return startDetached(start);
}

} // namespace

bool LinuxDesktopPlatform::openWebPage(const QUrl& url) const
{
    return startDetachedQuietly(webPageCommand(url));
}

bool LinuxDesktopPlatform::openWebPageWatched(const QUrl& url, QObject* context, const WebPageOutcome& outcome) const
{
    const QStringList command = webPageCommand(url);
    if (command.isEmpty())
        return false;
    DetachedStart start;
    start.program = command.first();
    start.arguments = command.mid(1);
    start.quiet = true;
    return startDetachedReported(start, context, outcome);
}

QStringList LinuxDesktopPlatform::downloadedFileCommand(const QUrl& fileUrl)
{
    // Only file: URLs name a local file.
    if (!fileUrl.isValid() || !fileUrl.isLocalFile())
        return {};
    const QFileInfo file(fileUrl.toLocalFile());
    // A relative path, a folder or a missing file is refused.
    if (!file.isAbsolute() || !file.isFile())
        return {};
    // Rebuilt from the absolute path, so xdg-open receives a complete file URL.
    return {QStringLiteral("xdg-open"), QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)};
}

bool LinuxDesktopPlatform::openDownloadedFile(const QUrl& fileUrl) const
{
    return startDetachedQuietly(downloadedFileCommand(fileUrl));
}

} // namespace Platform
} // namespace Pav
} // namespace Brevik
