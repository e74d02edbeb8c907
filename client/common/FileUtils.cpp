#include "FileUtils.h"

#include "IDesktopPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace Brevik {
namespace Pav {
namespace TRVCommon {

namespace {

const QChar kSeparator = QLatin1Char('/');
const QChar kBlank = QLatin1Char(' ');
constexpr int kUniqueNameLimit = 999;
constexpr int kCopyChunk = 1 << 20;

// Backslashes to "/" and one trailing "/" dropped, with no exception for the root.
QString formatSegment(const QString& path)
{
    QString result = path;
    result.replace(QLatin1Char('\\'), kSeparator);
    if (result.endsWith(kSeparator))
        result.chop(1);
    return result;
}

// A name is taken by anything at all, a dangling symbolic link included.
bool isTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Copies into a fresh file beside the target and renames it over the target, so the
// old target stays whole until the copy is complete.
bool replaceWithCopy(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo targetInfo(target);
    QTemporaryFile out(targetInfo.absolutePath() + kSeparator + QLatin1Char('.') + targetInfo.fileName()
                       + QStringLiteral(".XXXXXX"));
    if (!out.open())
        return false;
    // Read until the end is seen rather than trusting the size, which some files lack.
    QByteArray chunk(kCopyChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(chunk.data(), chunk.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (out.write(chunk.constData(), got) != got)
            return false;
    }
    if (!out.flush())
        return false;
    out.setPermissions(in.permissions());
    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    out.setAutoRemove(false);
    return true;
}

} // namespace

QString FileUtils::formatPath(const QString& path)
{
    QString result = path;
    result.replace(QLatin1Char('\\'), kSeparator);
    // The root of the file system is a folder of its own, not the empty path.
    if (result.size() > 1 && result.endsWith(kSeparator))
        result.chop(1);
    return result;
}

QString FileUtils::concat(const QString& first, const QString& second)
{
    if (first.isEmpty())
        return second;
    // Joined as if the root were the empty path, which puts exactly one "/" after it.
    const QString head = formatSegment(first);
    const QString tail = formatSegment(second);
    const QString joined = second.startsWith(kSeparator) ? head + tail : head + kSeparator + tail;
    return joined.isEmpty() ? QString(kSeparator) : joined;
}

QString FileUtils::getFileName(const QString& path)
{
    const QString formatted = formatPath(path);
    const int at = formatted.lastIndexOf(kSeparator);
    return at > 0 ? formatted.mid(at + 1) : path;
}

QString FileUtils::getParentFolderPath(const QString& path)
{
    const QString formatted = formatPath(path);
    const int at = formatted.lastIndexOf(kSeparator);
    return at > 0 ? formatted.left(at) : QString();
}

QString FileUtils::getFileExtension(const QString& name, bool withDot)
{
    const int at = name.lastIndexOf(QLatin1Char('.'));
    if (at <= 0)
        return QString();
    return withDot ? name.mid(at) : name.mid(at + 1);
}

QString FileUtils::generateUniqueName(const QString& folder, const QString& name)
{
    const QString base = formatPath(folder) + kSeparator;
    if (!isTaken(base + name))
        return name;
    // The number goes before the last "."; joined piecewise so that a name holding
    // "%1" stays as it is.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString suffix = dot < 0 ? QString() : name.mid(dot);
    for (int n = 1; n <= kUniqueNameLimit; ++n) {
        const QString candidate = stem + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + suffix;
        if (!isTaken(base + candidate))
            return candidate;
    }
    return QString();
}

QString FileUtils::copyFile(const QString& sourceFolder, const QString& sourceName, const QString& targetFolder,
                            const QString& targetName, bool overwrite)
{
    const QString source = concat(sourceFolder, sourceName);
    if (!QFileInfo(source).isFile())
        return QString();
    if (!QDir().mkpath(targetFolder))
        return QString();
    if (overwrite) {
        return replaceWithCopy(source, concat(targetFolder, targetName)) ? targetName : QString();
    }
    QString name = targetName;
    if (isTaken(concat(targetFolder, name))) {
        name = generateUniqueName(targetFolder, name);
        if (name.isEmpty())
            return QString();
    }
    return QFile::copy(source, concat(targetFolder, name)) ? name : QString();
}

bool FileUtils::deleteFileOrDir(const QString& path)
{
    const QFileInfo info(path);
    // A link goes as a link, whatever it points to.
    if (info.isSymLink())
        return QFile::remove(path);
    if (!info.exists())
        return true;
    if (!info.isDir())
        return QFile::remove(path);
    const QDir folder(path);
    const QFileInfoList entries = folder.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        if (!deleteFileOrDir(entry.absoluteFilePath()))
            return false;
    }
    return QDir().rmdir(path);
}

void FileUtils::removeFilesInDir(const QString& folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    for (const QString& name : dir.entryList(QDir::Files))
        QFile::remove(dir.filePath(name));
}

qint64 FileUtils::getFileSizeInDir(const QString& folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return 0;
    qint64 total = 0;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files))
        total += entry.size();
    return total;
}

QString FileUtils::removeContinuousSpacesInFileName(const QString& name)
{
    const QString pair(2, kBlank);
    QString result = name;
    while (result.contains(pair))
        result.replace(pair, QString(kBlank));
    return result;
}

bool FileUtils::hasAssociatedApplication(const QString& fileType)
{
    return Platform::desktopPlatform().hasAssociatedApplication(fileType);
}

bool FileUtils::isOpenedByOtherApplication(const QString& path)
{
    // A file that cannot be opened counts as held, as a file locked by another program
    // would; a platform that cannot tell does not block the caller.
    switch (Platform::desktopPlatform().fileHold(path)) {
    case Platform::IDesktopPlatform::FileHold::Held:
    case Platform::IDesktopPlatform::FileHold::Unreadable:
        return true;
    case Platform::IDesktopPlatform::FileHold::Free:
    case Platform::IDesktopPlatform::FileHold::Unknown:
        break;
    }
    return false;
}

} // namespace TRVCommon
} // namespace Pav
} // namespace Brevik
