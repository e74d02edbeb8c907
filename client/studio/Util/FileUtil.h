#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVStudio {
namespace Util {

// File-name and shell helpers shared across the library.
class FileUtil
{
public:
    FileUtil() = delete;
    ~FileUtil() = delete;

    // The text after the last dot of the name, lower-cased; empty without a dot.
    static QString getExtentsion(const QString& fileName);

    // Shows an existing file selected in its folder (or a folder) in the file manager;
    // a path that does not exist does nothing.
    static void showInExplorer(const QString& path);

    // A long name shortened for display: the first head and last tail characters of the
    // name up to its first dot, "..." between them, then the rest after that dot. A name
    // whose part before the first dot has at most head + tail characters comes back
    // unchanged.
    static QString truncateFileName(const QString& fileName, int head, int tail);
};

} // namespace Util
} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
