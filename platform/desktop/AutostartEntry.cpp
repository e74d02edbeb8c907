/*
 * Writes, checks and removes a per-user autostart desktop entry. Every operation builds its file
 * name through path(), which rejects names that could leave the autostart folder and returns empty
 * when the config location is unknown. Callers treat that empty path as failure. write() builds
 * the Exec line with execValue() and saves through QSaveFile, so the entry is replaced whole or
 * not at all.
 */
#include "AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace Brevik {
namespace Pav {
namespace Platform {

namespace {

// Rejects names that would be empty, point at the folder or its parent, reach into another folder,
// or be cut short at a NUL.
bool isUsableName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

QString AutostartEntry::path(const QString& applicationName)
{
    if (!isUsableName(applicationName))
        return QString();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // With no known config location there is nowhere to put the entry.
    if (config.isEmpty())
        return QString();
    return config + QStringLiteral("/autostart/") + applicationName + QStringLiteral(".desktop");
}

bool AutostartEntry::exists(const QString& applicationName)
{
    const QString file = path(applicationName);
    return !file.isEmpty() && QFileInfo(file).isFile();
}

QString AutostartEntry::execValue(const QString& programPath)
{
    // Relative paths, line breaks and NUL are refused, because the entry could not hold them as
    // one program path.
    if (programPath.isEmpty() || !QDir::isAbsolutePath(programPath) || programPath.contains(QLatin1Char('\n'))
        || programPath.contains(QLatin1Char('\r')) || programPath.contains(QChar(0)))
        return QString();
    // Inside double quotes the entry format wants ", `, $ and \ escaped by a backslash,
    // and a percent sign doubled so it is not read as a field code.
    QString quoted = QStringLiteral("\"");
    // For example, /opt/p$1 becomes "/opt/p\$1" here, and /opt/50% becomes "/opt/50%%".
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // Then the value is a string of the format, where a backslash is written twice.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}

bool AutostartEntry::write(const QString& applicationName, const QString& programPath)
{
    const QString file = path(applicationName);
    const QString exec = execValue(programPath);
    if (file.isEmpty() || exec.isEmpty())
        return false;
    // The autostart folder may not exist yet in a fresh profile.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + applicationName
                         + QStringLiteral("\nExec=") + exec + QStringLiteral("\nTerminal=false\n");
    const QByteArray bytes = text.toUtf8();
    if (out.write(bytes) != bytes.size()) {
        // Dropping the temporary file leaves any earlier entry untouched.
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool AutostartEntry::remove(const QString& applicationName)
{
    const QString file = path(applicationName);
    if (file.isEmpty())
        return false;
    // QFileInfo::exists follows links, so a dangling link reads as absent; the isSymLink check
    // makes sure it is still removed.
    if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink())
        return true;
    return QFile::remove(file);
}

} // namespace Platform
} // namespace Pav
} // namespace Brevik
