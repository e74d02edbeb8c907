#include "LinuxDesktopPlatform.h"

#include <QProcess>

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

bool LinuxDesktopPlatform::openWebPage(const QUrl& url) const
{
    const QStringList command = webPageCommand(url);
    if (command.isEmpty())
        return false;
    QProcess process;
    process.setProgram(command.first());
    process.setArguments(command.mid(1));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace Platform
} // namespace Pav
} // namespace Brevik
