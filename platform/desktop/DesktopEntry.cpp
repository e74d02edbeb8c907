/*
 * Helpers for opening a file with an installed application described by a desktop entry. locate()
 * maps a desktop id to a file in the applications folders. value() reads one key of the [Desktop
 * Entry] group and undoes its string escapes, leaving the quoting that splitArguments() then
 * reads. command() splits an Exec value with splitArguments() and expands its field codes for one
 * file, returning an empty list whenever the line cannot be used.
 */
#include "DesktopEntry.h"

#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

namespace Brevik {
namespace Pav {
namespace Platform {

namespace {

QString unescapeString(const QString& raw)
{
    QString result;
    result.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A lone backslash at the very end is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 >= raw.size()) {
            result += c;
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's': result += QLatin1Char(' '); break;
        case 'n': result += QLatin1Char('\n'); break;
        case 't': result += QLatin1Char('\t'); break;
        case 'r': result += QLatin1Char('\r'); break;
        case '\\': result += QLatin1Char('\\'); break;
        // Unknown escapes keep both characters, so "\;" stays "\;".
        default:
            result += QLatin1Char('\\');
            result += next;
        }
    }
    return result;
}

// The single and list forms of both the file and the URL code all stand for the one file passed
// in.
bool isFileCode(QChar code)
{
    return code == QLatin1Char('f') || code == QLatin1Char('F') || code == QLatin1Char('u') || code == QLatin1Char('U');
}

} // namespace

QString DesktopEntry::locate(const QString& desktopId)
{
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/')) || !desktopId.endsWith(QLatin1String(".desktop")))
        return QString();
    // Each "-" may stand for a folder level below the applications folder.
    QString candidate = desktopId;
    // For example, "org-foo-bar.desktop" tries org-foo-bar.desktop, then org/foo-bar.desktop, then
    // org/foo/bar.desktop. Dashes are replaced left to right, one per round, and the loop ends
    // when none is left.
    for (;;) {
        const QString found = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, candidate);
        if (!found.isEmpty())
            return found;
        const int dash = candidate.indexOf(QLatin1Char('-'));
        if (dash < 0)
            return QString();
        candidate[dash] = QLatin1Char('/');
    }
}

QString DesktopEntry::value(const QString& desktopFile, const QString& key)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    bool inEntry = false;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Only keys of the [Desktop Entry] group count; any other group switches reading off
            // until that group starts again.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || line.startsWith(QLatin1Char('#')))
            continue;
        // "Key = value" is allowed around the equals sign.
        const int equals = line.indexOf(QLatin1Char('='));
        // The key must match exactly, so a localized "Name[de]" is not taken for "Name". The first
        // match wins.
        if (equals <= 0 || line.left(equals).trimmed() != key)
            continue;
        // An empty result cannot tell an empty value apart from a missing key or an unreadable
        // file.
        return unescapeString(line.mid(equals + 1).trimmed());
    }
    return QString();
}

// Appends to the list without clearing it first. For example, app "a b" c gives app, a b and c.
bool DesktopEntry::splitArguments(const QString& exec, QStringList* arguments)
{
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\')) {
                // A backslash closing a quoted part has nothing to escape, so the line is refused.
                if (i + 1 >= exec.size())
                    return false;
                current += exec.at(++i);
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArgument)
                arguments->append(current);
            current.clear();
            inArgument = false;
        } else if (c == QLatin1Char('"')) {
            // Setting inArgument here means "" on its own still yields one empty argument.
            quoted = true;
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // An unterminated quote makes the whole line unusable.
    if (quoted)
        return false;
    if (inArgument)
        arguments->append(current);
    return true;
}

QStringList DesktopEntry::command(const QString& exec, const QString& filePath, const QString& name,
                                  const QString& desktopFile)
{
    QStringList raw;
    // The program itself never comes from a field code: that could run the file.
    if (!splitArguments(exec, &raw) || raw.isEmpty() || raw.first().contains(QLatin1Char('%')))
        return {};
    QStringList result;
    bool namedFile = false;
    for (const QString& argument : raw) {
        // Dropped whole, because it would otherwise expand to an icon option with no value.
        if (argument == QLatin1String("%i"))
            continue; // the icon option is of no use here
        QString expanded;
        bool onlyCodes = true;
        for (int i = 0; i < argument.size(); ++i) {
            const QChar c = argument.at(i);
            // A trailing '%' with no code after it is kept as a literal character.
            if (c != QLatin1Char('%') || i + 1 >= argument.size()) {
                expanded += c;
                onlyCodes = false;
                continue;
            }
            const QChar code = argument.at(++i);
            if (isFileCode(code)) {
                // A second file code would hand the program the file twice.
                if (!namedFile)
                    expanded += filePath;
                namedFile = true;
            } else if (code == QLatin1Char('c')) {
                expanded += name;
            } else if (code == QLatin1Char('k')) {
                expanded += desktopFile;
            } else if (code == QLatin1Char('%')) {
                expanded += QLatin1Char('%');
                onlyCodes = false;
            }
        }
        // Drops an argument made only of codes that expanded to nothing. For example, with exec
        // viewer --open=%u %F and file /tmp/x, the result is viewer --open=/tmp/x: the second code
        // adds nothing and its argument disappears. Unknown codes such as %d vanish the same way.
        if (!expanded.isEmpty() || !onlyCodes)
            result.append(expanded);
    }
    if (result.isEmpty())
        return {};
    // Without any file code the file is passed as the last argument.
    if (!namedFile)
        result.append(filePath);
    return result;
}

} // namespace Platform
} // namespace Pav
} // namespace Brevik
