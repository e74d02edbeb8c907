#include "LinuxDesktopPlatform.h"

#include "DetachedStart.h"

#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>

#include <sys/wait.h>
#include <unistd.h>

namespace Brevik {
namespace Pav {
namespace Platform {

QStringList LinuxDesktopPlatform::webPageCommand(const QUrl& url)
{
    // Only web addresses: any other scheme (file:, a custom handler) could open or run
    // something local.
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return {QStringLiteral("xdg-open"), url.toString(QUrl::FullyEncoded)};
}

namespace {

bool startDetachedQuietly(const QStringList& command)
{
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

namespace {

// Waits, on its parent's event loop, for the one status that a watched start reports,
// hands it on and goes; with its parent it goes too, and the report is then dropped.
class ExitReportWatch : public QObject
{
public:
    ExitReportWatch(int descriptor, const IDesktopPlatform::WebPageOutcome& outcome, QObject* parent)
        : QObject(parent), m_descriptor(descriptor), m_outcome(outcome),
          m_notifier(descriptor, QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { readReport(); });
    }
    ~ExitReportWatch() override { ::close(m_descriptor); }
    ExitReportWatch(const ExitReportWatch&) = delete;
    ExitReportWatch& operator=(const ExitReportWatch&) = delete;

private:
    void readReport()
    {
        m_notifier.setEnabled(false);
        int status = 0;
        ssize_t got = 0;
        do {
            got = ::read(m_descriptor, &status, sizeof status);
        } while (got < 0 && errno == EINTR);
        // A report cut short (the watcher was killed) says nothing against the browser.
        const bool failed = got == static_cast<ssize_t>(sizeof status)
            && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const IDesktopPlatform::WebPageOutcome outcome = m_outcome;
        deleteLater();
        if (outcome)
            outcome(!failed);
    }

    int m_descriptor;
    IDesktopPlatform::WebPageOutcome m_outcome;
    QSocketNotifier m_notifier;
};

} // namespace

bool LinuxDesktopPlatform::openWebPageWatched(const QUrl& url, QObject* context, const WebPageOutcome& outcome) const
{
    const QStringList command = webPageCommand(url);
    if (command.isEmpty())
        return false;
    if (!context || !outcome)
        return startDetachedQuietly(command);
    DetachedStart start;
    start.program = command.first();
    start.arguments = command.mid(1);
    start.quiet = true;
    int report = -1;
    if (!startDetachedWatched(start, &report))
        return false;
    new ExitReportWatch(report, outcome, context); // owned by the context, gone once it reported
    return true;
}

QStringList LinuxDesktopPlatform::downloadedFileCommand(const QUrl& fileUrl)
{
    if (!fileUrl.isValid() || !fileUrl.isLocalFile())
        return {};
    const QFileInfo file(fileUrl.toLocalFile());
    if (!file.isAbsolute() || !file.isFile())
        return {};
    return {QStringLiteral("xdg-open"), QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)};
}

bool LinuxDesktopPlatform::openDownloadedFile(const QUrl& fileUrl) const
{
    return startDetachedQuietly(downloadedFileCommand(fileUrl));
}

} // namespace Platform
} // namespace Pav
} // namespace Brevik
