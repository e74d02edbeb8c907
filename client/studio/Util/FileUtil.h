#pragma once

#include <QString>

class QUrl;
class QWidget;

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
    // a path that does not exist does nothing. When nothing could show it (no file
    // manager, and the desktop's opener failed or could not start), the user is told over
    // the parent (the active window when null), with the path to copy, once the caller has
    // returned.
    static void showInExplorer(const QString& path, QWidget* parent = nullptr);
    // The message of a folder that could not be shown; its path is shown to copy.
    static QString folderNotOpenedText();

    // Opens a web page in the desktop's browser. When the address is not valid or nothing
    // could open it, the user is told over the parent (the active window when null) and
    // false comes back. The message comes once the caller has returned: callers may sit
    // in a reply's callback.
    // When the desktop's opener starts but then finds no browser, the same message comes
    // once it has ended.
    static bool openWebPage(const QUrl& url, QWidget* parent = nullptr);
    // The message of a web page that could not be opened; its address is shown to copy.
    static QString webPageNotOpenedText();

    // Where a file dialog starts: the current directory, which holds the folder last
    // chosen in one (the program starts on the desktop, else at home), while it exists;
    // else the home folder.
    static QString dialogFolder();
    // Makes the folder of a choice made in a file dialog (a folder itself, or the folder
    // of a chosen file) the current directory, for the next dialog.
    static void rememberDialogFolder(const QString& folder);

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
