/*
 * Decides whether a path may be handed to a default application, returning a readable reason to
 * refuse or an empty string to allow it. refusalToOpen runs its checks in a fixed order: empty
 * name, existence, regular file, any execute bit, a .desktop name, the first bytes of the file,
 * and last the MIME type judged both by name and by content. The base interface's opening and
 * starting methods do nothing useful here: one reports an error and the other returns false.
 */
#include "IDesktopPlatform.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

#include <sys/stat.h>

namespace Brevik {
namespace Pav {
namespace Platform {

namespace {

// Types whose default program runs the file instead of showing it. Script types derive
// from application/x-executable in the shared MIME database, so they are caught by it.
const char* const kRunnableTypes[] = {
    "application/x-executable",
    "application/x-sharedlib",
    "application/x-pie-executable",
    "application/x-desktop",
    "application/x-shellscript",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/x-msi",
    "application/vnd.microsoft.portable-executable",
    "application/x-java-archive",
    "application/vnd.appimage",
    "application/x-appimage",
};

bool isRunnableType(const QMimeType& type)
{
    // inherits is true for the named type and for any type derived from it, so a subtype of a
    // listed type counts as runnable too.
    for (const char* name : kRunnableTypes) {
        if (type.inherits(QLatin1String(name)))
            return true;
    }
    return false;
}

} // namespace

QString IDesktopPlatform::refusalToOpen(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("no file was named");
    // stat follows symbolic links, so a link is judged by the file it points to.
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::stat(native.constData(), &status) != 0)
        return QStringLiteral("the file does not exist: ") + path;
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("not a regular file: ") + path;
    // Any one of the three execute bits refuses the file, even when the current user could not run
    // it.
    if (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        return QStringLiteral("the file is marked executable and is not opened: ") + path;
    // Judged by name alone and case-insensitively, so "launcher.DESKTOP" is refused before its
    // content is read.
    if (QFileInfo(path).fileName().endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        return QStringLiteral("a desktop entry starts a program and is not opened: ") + path;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the file cannot be read: ") + path;
    // peek leaves the read position at the start, so mimeTypeForData below still reads the content
    // from its beginning.
    const QByteArray head = file.peek(4);
    if (head.startsWith("#!"))
        return QStringLiteral("a script is not opened: ") + path;
    // These four bytes begin an ELF program.
    if (head.startsWith("\x7f" "ELF"))
        return QStringLiteral("a program is not opened: ") + path;

    // Both the name and the content may claim a runnable type.
    static const QMimeDatabase database;
    // The first test goes only by the name and the second only by the content; either one alone
    // refuses the file.
    if (isRunnableType(database.mimeTypeForFile(path, QMimeDatabase::MatchExtension))
        || isRunnableType(database.mimeTypeForData(&file)))
        return QStringLiteral("a program or script is not opened: ") + path;
    // An empty string means nothing stands against opening the file.
    return QString();
}

IDesktopPlatform::OpenOutcome IDesktopPlatform::openWithDefaultApplication(const QString&) const
{
    OpenOutcome outcome;
    // Only the error text is set; the other fields keep their defaults.
    outcome.error = QStringLiteral("this desktop cannot open files");
    return outcome;
}

bool IDesktopPlatform::startDetachedProgram(const QString&, const QStringList&, const QMap<QString, QString>&) const
{
    // No program is started.
    return false;
}

} // namespace Platform
} // namespace Pav
} // namespace Brevik
