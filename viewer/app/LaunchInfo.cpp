/*
 * Fills the launch record from the argument list. A mutex guards the revision, since rev() and
 * setRev() may run on different threads.
 */
#include "LaunchInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

QString CLaunchInfo::launchPath(const QString& argument)
{
    if (argument.isEmpty())
        return QString();
    // A relative argument is resolved against the current directory: "a/../b.dwg" run from /home/u
    // gives /home/u/b.dwg.
    return QDir::cleanPath(QFileInfo(argument).absoluteFilePath());
}

void CLaunchInfo::fill(const QStringList& arguments, const QString& accessToken)
{
    const auto argument = [&arguments](int index) { return index < arguments.size() ? arguments.at(index) : QString(); };
    localPath = launchPath(argument(1));
    token = accessToken;
    workspaceId = argument(3);
    fileId = argument(4);
    userId = argument(5);
    userName = argument(6);
    name = argument(7);
    version = QStringLiteral("3.0");
    screenshotName = QStringLiteral("1");
    screenshotType = QStringLiteral("1");
    subjectType = QStringLiteral("Dwg");
    // Argument 8 is not trusted: the revision is read from the service when needed.
    setRev(QStringLiteral("-1"));
}

QString CLaunchInfo::rev() const
{
    QMutexLocker lock(&m_revLock);
    return m_rev;
}

void CLaunchInfo::setRev(const QString& rev)
{
    QMutexLocker lock(&m_revLock);
    m_rev = rev;
}
