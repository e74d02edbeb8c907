#pragma once

#include <QString>
#include <QStringList>

namespace Brevik {
namespace Pav {
namespace Platform {

// The parts of a freedesktop.org desktop entry that starting its program needs.
class DesktopEntry
{
public:
    DesktopEntry() = delete;

    // The file of a desktop file id ("editor.desktop", or "vendor-editor.desktop" for
    // "vendor/editor.desktop") in the applications folders; empty when there is none.
    static QString locate(const QString& desktopId);

    // The value of a key of the [Desktop Entry] group, with the string escapes
    // (\s \n \t \r \\) resolved; empty when absent.
    static QString value(const QString& desktopFile, const QString& key);

    // The command an Exec value asks for to open one file: the program first, then its
    // arguments. %f %F %u %U stand for the file, always as one argument (the path is
    // appended when the value names no file); %c is the name, %k the entry's own file,
    // %% a percent sign; other codes are dropped. Empty when the value is malformed.
    static QStringList command(const QString& exec, const QString& filePath, const QString& name,
                               const QString& desktopFile);

private:
    static bool splitArguments(const QString& exec, QStringList* arguments);
};

} // namespace Platform
} // namespace Pav
} // namespace Brevik
