#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace Brevik {
namespace Pav {
namespace Platform {

// What the client asks of the desktop it runs on. One implementation per platform;
// tests install a fake with setDesktopPlatform. Every operation may be called from any
// thread and must not depend on an event loop.
class IDesktopPlatform
{
public:
    // Whether some program other than the caller keeps a file open.
    enum class FileHold {
        Free,       // nobody else has the file open
        Held,       // another open descriptor exists
        Unreadable, // the file is missing or cannot be opened for reading
        Unknown     // the platform cannot tell (no permission for the test, unsupported file system)
    };

    virtual ~IDesktopPlatform() = default;

    // Whether the desktop names a program that opens files of this type.
    // fileType is an extension with its dot, e.g. ".txt".
    virtual bool hasAssociatedApplication(const QString& fileType) const = 0;

    virtual FileHold fileHold(const QString& path) const = 0;

    // What became of a file handed to its default program.
    struct OpenOutcome {
        bool opened = false;   // a program took the file
        bool modified = false; // the file changed while that program had it
        QString error;         // why it was not opened; empty when it was
    };

    // Opens a file with the program the desktop names for its type and returns only when
    // that program is done with it: when the program ends, or, for a program that hands
    // the file to an instance already running and exits at once, when the file has
    // stopped changing (bounded). Files that would run (see refusalToOpen) are refused.
    // Blocks: call it on a worker thread. The default refuses everything.
    virtual OpenOutcome openWithDefaultApplication(const QString& path) const;

    // Starts a program that outlives the caller: an argument list (never a shell) and
    // variables added to this process's environment. False when it could not start.
    // The default starts nothing.
    virtual bool startDetachedProgram(const QString& program, const QStringList& arguments,
                                      const QMap<QString, QString>& extraEnvironment) const;

    // Shows a file selected in its folder, or a folder itself, in the desktop's file
    // manager. Never runs or opens the file. Returns once the request went out; what
    // comes of it may be handled later by the application's event loop. False when
    // nothing could be asked (a missing path). The default shows nothing.
    virtual bool showInFolder(const QString& path) const;

    // Whether the desktop took what it was handed, told once and later; see the watched
    // operations below.
    using OpenedOutcome = std::function<void(bool opened)>;

    // Shows a path as showInFolder does, and tells once whether it was shown:
    // outcome(false) when the file manager refused it and the desktop's opener that was
    // asked instead ended with a failure (nothing there opens folders), outcome(true)
    // otherwise. The outcome comes through the event loop of the context's thread, which
    // must be the application's (call it there), and never after the context is gone.
    // False, and no outcome, when nothing could be asked. The default asks showInFolder
    // and takes a request that went out for a success.
    virtual bool showInFolderWatched(const QString& path, QObject* context, const OpenedOutcome& outcome) const;

    // Opens a web page (http or https only) in the desktop's browser. False when the
    // address was refused or nothing could be started. The default opens nothing.
    virtual bool openWebPage(const QUrl& url) const;

    // Opens a web page as openWebPage does, and tells once whether the browser took it:
    // outcome(false) when the desktop's opener ended with a failure (no browser there),
    // outcome(true) when it ended well. The outcome comes through the event loop of the
    // context's thread (call it on that thread) and never after the context is gone. False, and no outcome, when
    // nothing could be started. The default asks openWebPage and takes a start for a
    // success.
    using WebPageOutcome = OpenedOutcome;
    virtual bool openWebPageWatched(const QUrl& url, QObject* context, const WebPageOutcome& outcome) const;

    // Hands a file that the client downloaded (the installer of a new release) to the
    // desktop as a file: address, for the desktop to open as it opens any such file.
    // False for another scheme, for a path that is not an existing regular file, or when
    // nothing could be started. The default hands over nothing.
    virtual bool openDownloadedFile(const QUrl& fileUrl) const;

    // Why a file must not be handed to a default program because doing so could run it
    // (an executable, a script, a ".desktop" entry, a file with an exec bit); empty when
    // it may be opened. A missing file is refused too.
    static QString refusalToOpen(const QString& path);

protected:
    IDesktopPlatform() = default;
    IDesktopPlatform(const IDesktopPlatform&) = default;
    IDesktopPlatform& operator=(const IDesktopPlatform&) = default;
};

// The platform in use: the one installed by setDesktopPlatform, else the built-in one.
IDesktopPlatform& desktopPlatform();

// Installs another implementation (not owned; it must outlive its use). nullptr
// restores the built-in one.
void setDesktopPlatform(IDesktopPlatform* platform);

} // namespace Platform
} // namespace Pav
} // namespace Brevik
