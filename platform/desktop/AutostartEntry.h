#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace Platform {

// The program's entry in the desktop's auto-start folder
// ($XDG_CONFIG_HOME/autostart/<name>.desktop): present means the session starts it.
class AutostartEntry
{
public:
    AutostartEntry() = delete;

    static QString path(const QString& applicationName);
    static bool exists(const QString& applicationName);

    // Writes the entry that starts the program at an absolute path, replacing any
    // earlier one whole. False when the path cannot be written into an entry or the
    // file could not be saved.
    static bool write(const QString& applicationName, const QString& programPath);

    // False only when an entry exists and could not be removed.
    static bool remove(const QString& applicationName);

    // The Exec value that runs the program with no arguments: the path quoted as the
    // desktop entry format asks, then escaped as a string value. Empty for a path
    // that no entry can hold (relative, or with a line break).
    static QString execValue(const QString& programPath);
};

} // namespace Platform
} // namespace Pav
} // namespace Brevik
