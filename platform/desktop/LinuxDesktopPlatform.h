#pragma once

#include "IDesktopPlatform.h"

#include <QStringList>

namespace Brevik {
namespace Pav {
namespace Platform {

// The freedesktop.org answers: file types through the shared MIME database and
// `xdg-mime`, held files through a write lease.
class LinuxDesktopPlatform : public IDesktopPlatform
{
public:
    // How long a file opened by a program that exited at once is watched.
    struct WaitPolicy {
        int quickExitMs = 3000;  // a program ending sooner handed the file on
        int pollMs = 500;        // how often the file is looked at
        int quietMs = 30000;     // unchanged this long (and held by nobody): done
        int boundMs = 4 * 3600 * 1000; // never watched longer than this
    };

    LinuxDesktopPlatform() = default;
    explicit LinuxDesktopPlatform(const WaitPolicy& policy) : m_policy(policy) {}

    bool hasAssociatedApplication(const QString& fileType) const override;
    FileHold fileHold(const QString& path) const override;

    // Runs the desktop entry that `xdg-mime` names as the default for the file's type,
    // without a shell, and waits for it.
    OpenOutcome openWithDefaultApplication(const QString& path) const override;
    bool startDetachedProgram(const QString& program, const QStringList& arguments,
                              const QMap<QString, QString>& extraEnvironment) const override;

    // Asks the file manager's FileManager1 service on the session bus without waiting
    // for it; when it answers with an error (none there, or none in time) the folder (the
    // file's own folder for a file) goes to `xdg-open`. The answer is handled by the
    // application's event loop. True when the request went out.
    bool showInFolder(const QString& path) const override;
    // The same, with the outcome: the file manager's answer, else `xdg-open`'s exit status
    // (0 a success, anything else, 3 for a folder nothing opens, a failure).
    bool showInFolderWatched(const QString& path, QObject* context, const OpenedOutcome& outcome) const override;

    // `xdg-open` with the address as one argument; http and https only.
    bool openWebPage(const QUrl& url) const override;
    // The same, with `xdg-open`'s exit status read: 0 is a success, anything else (3: no
    // program for web pages, 4: the browser failed) a failure.
    bool openWebPageWatched(const QUrl& url, QObject* context, const WebPageOutcome& outcome) const override;

    // `xdg-open` with the file: address as one argument.
    bool openDownloadedFile(const QUrl& fileUrl) const override;

    // The command that opens a web page; empty for an address that is not http(s) or has
    // no host.
    static QStringList webPageCommand(const QUrl& url);

    // The command that hands a downloaded file to the desktop; empty for an address that
    // is not a local file: address of an existing regular file.
    static QStringList downloadedFileCommand(const QUrl& fileUrl);

    // The command that opens the folder of a path (the path itself for a folder) in the
    // file manager; empty for an empty path.
    static QStringList folderOpenCommand(const QString& path);

    // The command that opens the file with its default program; empty when the desktop
    // names none.
    static QStringList defaultCommandFor(const QString& path);

    // The MIME types whose default program would open a file of this type: the type
    // itself, then the types it derives from. Empty when the extension is unknown.
    static QStringList candidateMimeTypes(const QString& fileType);

private:
    static QString defaultApplicationFor(const QString& mimeType);
    void waitUntilSettled(const QString& path) const;

    WaitPolicy m_policy;
};

} // namespace Platform
} // namespace Pav
} // namespace Brevik
