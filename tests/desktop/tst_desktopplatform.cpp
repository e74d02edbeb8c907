#include "CommandStandIn.h"
#include "TestMain.h"

#include <IDesktopPlatform.h>
#include <LinuxDesktopPlatform.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <memory>

#include <sys/stat.h>

using namespace Brevik::Pav::Platform;

// Registering FileHold with the meta-type system lets it be used as a QTest data column and read
// back with QFETCH.
Q_DECLARE_METATYPE(IDesktopPlatform::FileHold)

class DesktopPlatformTest : public QObject
{
    Q_OBJECT

private:
    // Puts a stand-in `xdg-mime` first on PATH that names a program only for
    // text/plain and records the arguments it was given.
    void installFakeXdgMime()
    {
        const QString bin = m_dir.path() + "/bin";
        QVERIFY(QDir().mkpath(bin));
        QFile script(bin + "/xdg-mime");
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes each argument on its own line to a calls file beside itself and exits
        // 1 unless it is run as query default. It prints a desktop entry only when the third
        // argument is text/plain, so exit 0 with no output means no default program.
        script.write("#!/bin/sh\n"
                     "printf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/calls\"\n"
                     "[ \"$1\" = query ] && [ \"$2\" = default ] || exit 1\n"
                     "[ \"$3\" = text/plain ] && echo editor.desktop\n"
                     "exit 0\n");
        script.close();
        // The owner execute bit is what lets the shell run the script by name once it is found on
        // PATH.
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // Prepending the bin folder makes the script win over any real xdg-mime, while the saved
        // PATH keeps every other command reachable.
        qputenv("PATH", QFile::encodeName(bin) + ':' + m_savedPath);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // PATH is captured before any test changes it; cleanup writes this value back after each
        // test.
        m_savedPath = qgetenv("PATH");
    }
    void cleanup()
    {
        qputenv("PATH", m_savedPath);
        // Resetting to nullptr restores the built-in platform even when a test fails before
        // undoing its own fake.
        setDesktopPlatform(nullptr);
    }

    void candidateMimeTypes_data()
    {
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<QString>("expectedFirst");
        QTest::addColumn<bool>("derivesFromText");
        QTest::newRow("text") << ".txt" << "text/plain" << false;
        // The .c row expects text/x-csrc first and text/plain later in the list as its parent
        // type; that case is the only one where derivesFromText is true.
        QTest::newRow("c source") << ".c" << "text/x-csrc" << true;
        QTest::newRow("upper case") << ".TXT" << "text/plain" << false;
        // This row and the three after it expect an empty list; value(0) then gives an empty
        // string, which matches the empty expectation.
        QTest::newRow("unknown") << ".zq-unclaimed" << "" << false;
        QTest::newRow("no dot") << "txt" << "" << false;
        QTest::newRow("dot alone") << "." << "" << false;
        QTest::newRow("empty") << "" << "" << false;
    }
    void candidateMimeTypes()
    {
        QFETCH(QString, fileType);
        QFETCH(QString, expectedFirst);
        QFETCH(bool, derivesFromText);
        const QStringList types = LinuxDesktopPlatform::candidateMimeTypes(fileType);
        QCOMPARE(types.value(0), expectedFirst);
        // This is true only when text/plain is present but not first, so a parent type must follow
        // the more specific type rather than replace it.
        QCOMPARE(types.contains("text/plain") && types.first() != "text/plain", derivesFromText);
        QVERIFY(!types.contains("application/octet-stream"));
    }

    void hasAssociatedApplication_data()
    {
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<bool>("expected");
        QTest::newRow("claimed type") << ".txt" << true;
        // The fake xdg-mime names a program only for text/plain, so .c can pass only by asking
        // about its parent type after its own type.
        QTest::newRow("claimed parent type") << ".c" << true;
        QTest::newRow("unclaimed type") << ".png" << false;
        QTest::newRow("unknown extension") << ".zq-unclaimed" << false;
    }
    void hasAssociatedApplication()
    {
        QFETCH(QString, fileType);
        QFETCH(bool, expected);
        installFakeXdgMime();
        LinuxDesktopPlatform platform;
        QCOMPARE(platform.hasAssociatedApplication(fileType), expected);
    }

    void mimeTypeIsPassedAsOneArgument()
    {
        installFakeXdgMime();
        // The script appends to the log, so any earlier log is removed first to leave only this
        // call's arguments.
        QFile::remove(m_dir.path() + "/bin/calls");
        QVERIFY(LinuxDesktopPlatform().hasAssociatedApplication(".txt"));
        QFile calls(m_dir.path() + "/bin/calls");
        QVERIFY(calls.open(QIODevice::ReadOnly));
        // Three lines mean three separate arguments, with the MIME type delivered whole as the
        // third one.
        QCOMPARE(calls.readAll(), QByteArray("query\ndefault\ntext/plain\n"));
    }

    void noXdgMimeMeansNoAssociation()
    {
        // With PATH set to a folder that does not exist, xdg-mime cannot be found, and the result
        // must be false rather than an error.
        qputenv("PATH", QFile::encodeName(m_dir.path() + "/empty"));
        QVERIFY(!LinuxDesktopPlatform().hasAssociatedApplication(".txt"));
    }

    void fileHold_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<IDesktopPlatform::FileHold>("expected");
        QTest::newRow("closed file") << "closed" << IDesktopPlatform::FileHold::Free;
        QTest::newRow("file open elsewhere") << "open" << IDesktopPlatform::FileHold::Held;
        QTest::newRow("missing file") << "missing" << IDesktopPlatform::FileHold::Unreadable;
        QTest::newRow("empty path") << "empty" << IDesktopPlatform::FileHold::Unreadable;
        QTest::newRow("folder") << "folder" << IDesktopPlatform::FileHold::Unknown;
        QTest::newRow("pipe") << "fifo" << IDesktopPlatform::FileHold::Unknown;
    }
    void fileHold()
    {
        QFETCH(QString, kind);
        QFETCH(IDesktopPlatform::FileHold, expected);
        // The counter gives each data row a fresh path, because earlier rows leave files, a folder
        // and a pipe in the shared directory.
        const QString path = m_dir.path() + "/hold-" + QString::number(m_counter++);
        QFile other(path);
        if (kind == "closed" || kind == "open") {
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("x");
            // For "open", the QFile stays open for writing through the fileHold call; that open
            // handle is what should make the file count as Held.
            if (kind == "closed")
                other.close();
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "fifo") {
            // mkfifo makes a named pipe with mode 0600; like a folder, a pipe must yield Unknown
            // rather than Free or Held.
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        }
        // The "empty" row passes a null QString instead of the prepared path.
        QCOMPARE(LinuxDesktopPlatform().fileHold(kind == "empty" ? QString() : path), expected);
        // The test leaves the file as it was: a granted lease is given back at once.
        if (kind == "closed") {
            QVERIFY(other.open(QIODevice::ReadWrite));
            // The same file, now open here for reading and writing, must flip to Held, which shows
            // the earlier Free answer reflected that no handle was open.
            QCOMPARE(LinuxDesktopPlatform().fileHold(path), IDesktopPlatform::FileHold::Held);
        }
    }

    // Only web addresses reach the browser, always as a single argument.
    void webPageCommand_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("argument");
        QTest::newRow("https") << "https://example.test/page?a=1&b=2" << "https://example.test/page?a=1&b=2";
        QTest::newRow("http with port") << "http://127.0.0.1:8080/x" << "http://127.0.0.1:8080/x";
        // The scheme comes out in lower case and, in the next row, a space comes out as %20.
        QTest::newRow("upper-case scheme") << "HTTPS://example.test/" << "https://example.test/";
        QTest::newRow("space is encoded") << "https://example.test/a b" << "https://example.test/a%20b";
        // Every row from here on has an empty argument, meaning no command at all: file,
        // javascript and mailto schemes, an https address with no host, a bare relative string and
        // an empty one.
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("custom handler") << "mailto:someone@example.test" << "";
        QTest::newRow("no host") << "https:///path" << "";
        QTest::newRow("relative") << "-h" << "";
        QTest::newRow("empty") << "" << "";
    }

    void webPageCommand()
    {
        QFETCH(QString, address);
        QFETCH(QString, argument);
        const QStringList command = LinuxDesktopPlatform::webPageCommand(QUrl(address));
        if (argument.isEmpty())
            QVERIFY(command.isEmpty());
        else
            QCOMPARE(command, (QStringList{"xdg-open", argument}));
    }

    void openWebPageRunsXdgOpen()
    {
        TrvTest::CommandStandIn xdgOpen(m_dir.path() + "/web", "xdg-open");
        QVERIFY(xdgOpen.isValid());
        const LinuxDesktopPlatform platform;
        // A file address is refused before anything runs, so the only call recorded later is the
        // https one.
        QVERIFY(!platform.openWebPage(QUrl("file:///etc/passwd")));
        // The plus is already encoded as %2B and the UTF-8 character as percent bytes; the
        // expected argument keeps both as they are and encodes only the literal space.
        const QString address = QString::fromUtf8("https://example.test/tokenLogin?token=a%2Bb&target_url=%E4%B8%AD x");
        QVERIFY(platform.openWebPage(QUrl(address)));
        // The call is awaited because the recorded arguments may arrive after openWebPage has
        // returned.
        QVERIFY(xdgOpen.waitForCalls(1));
        QCOMPARE(xdgOpen.calls(),
                 (QList<QStringList>{{"https://example.test/tokenLogin?token=a%2Bb&target_url=%E4%B8%AD%20x"}}));
    }

    // The opener's own exit status is the browser's answer: 3 (no program for web pages)
    // and 4 (it failed) are failures, 0 a success. The answer comes once, on the context's
    // event loop; a context gone first takes it with it.
    void openWebPageWatchedReadsTheExitStatus_data()
    {
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<bool>("opened");
        QTest::newRow("opened") << 0 << true;
        QTest::newRow("no program for web pages") << 3 << false;
        QTest::newRow("the browser failed") << 4 << false;
        QTest::newRow("another failure") << 1 << false;
    }

    void openWebPageWatchedReadsTheExitStatus()
    {
        QFETCH(int, exitStatus);
        QFETCH(bool, opened);
        TrvTest::CommandStandIn xdgOpen(m_dir.path() + "/watched", "xdg-open");
        QVERIFY(xdgOpen.isValid());
        QVERIFY(xdgOpen.setExitStatus(exitStatus));
        const LinuxDesktopPlatform platform;
        QObject context;
        QList<bool> outcomes;
        const auto record = [&outcomes](bool ok) { outcomes.append(ok); };
        // A refused address returns false at once and must never reach record; the single-entry
        // check below confirms this.
        QVERIFY(!platform.openWebPageWatched(QUrl("file:///etc/passwd"), &context, record));
        QVERIFY(platform.openWebPageWatched(QUrl("https://example.test/page"), &context, record));
        QVERIFY(TrvTest::waitUntil([&] { return !outcomes.isEmpty(); }));
        QCOMPARE(outcomes, QList<bool>{opened});
        QCOMPARE(xdgOpen.calls(), (QList<QStringList>{{"https://example.test/page"}}));

        // A context that goes before the answer hears nothing, and nothing else does.
        xdgOpen.clearCalls();
        auto gone = std::make_unique<QObject>();
        // The process runs, but its context is destroyed before the answer arrives.
        QVERIFY(platform.openWebPageWatched(QUrl("https://example.test/again"), gone.get(), record));
        gone.reset();
        // Waiting for this call shows the process for the destroyed context did run; a third
        // request is then made on the live context.
        QVERIFY(xdgOpen.waitForCalls(1));
        QVERIFY(platform.openWebPageWatched(QUrl("https://example.test/third"), &context, record));
        // Exactly two outcomes prove the answer for the destroyed context was dropped rather than
        // delivered to record.
        QVERIFY(TrvTest::waitUntil([&] { return outcomes.size() == 2; }));
        QCOMPARE(outcomes, (QList<bool>{opened, opened}));
    }

    // A downloaded file goes to the desktop as one file: address; nothing else does.
    void downloadedFileRunsXdgOpen()
    {
        TrvTest::CommandStandIn xdgOpen(m_dir.path() + "/installer", "xdg-open");
        QVERIFY(xdgOpen.isValid());
        // The space in the folder name tests how the path is encoded into a file: address.
        const QString folder = m_dir.path() + "/down load";
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + "/TRVDesktopSetup-3.6.0.exe");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("MZ");
        file.close();
        const LinuxDesktopPlatform platform;
        // A web address, a missing file and a folder are all refused; only an existing regular
        // file reaches xdg-open.
        QVERIFY(!platform.openDownloadedFile(QUrl("https://example.test/setup.exe")));
        QVERIFY(!platform.openDownloadedFile(QUrl::fromLocalFile(folder + "/missing.exe")));
        QVERIFY(!platform.openDownloadedFile(QUrl::fromLocalFile(folder)));
        QVERIFY(platform.openDownloadedFile(QUrl::fromLocalFile(file.fileName())));
        QVERIFY(xdgOpen.waitForCalls(1));
        // The argument is the fully encoded file URL, so the space in the folder name appears as
        // %20.
        QCOMPARE(xdgOpen.calls(), (QList<QStringList>{{QUrl::fromLocalFile(file.fileName()).toString(QUrl::FullyEncoded)}}));
        QVERIFY(xdgOpen.calls().first().first().startsWith("file:///"));
        QVERIFY(!xdgOpen.calls().first().first().startsWith("file:////"));
    }

    // Asked from a worker thread with no session bus to carry the request: the folder
    // still reaches xdg-open, through the application's thread.
    void showInFolderFromAWorkerThread()
    {
        // The session bus address names a socket that does not exist in the temporary directory,
        // so no bus request can succeed and the code must fall back to xdg-open.
        qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName("unix:path=" + m_dir.path() + "/no-bus"));
        TrvTest::CommandStandIn xdgOpen(m_dir.path() + "/show", "xdg-open");
        QVERIFY(xdgOpen.isValid());
        const QString folder = m_dir.path() + "/shown";
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + "/plan.dwg");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        const LinuxDesktopPlatform platform;
        bool missing = true;
        bool present = false;
        // The worker writes both locals, and they are read only after wait returns.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            missing = platform.showInFolder(folder + "/missing.dwg");
            present = platform.showInFolder(folder + "/plan.dwg");
        }));
        worker->start();
        // A 30-second bound makes a hang fail the test instead of blocking it.
        QVERIFY(worker->wait(30000));
        QVERIFY(!missing);
        QVERIFY(present);
        QVERIFY(xdgOpen.waitForCalls(1));
        // xdg-open receives the folder that holds the file, not the file path itself.
        QCOMPARE(xdgOpen.calls(), (QList<QStringList>{{folder}}));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // Without a file manager to ask, the desktop's opener gets the folder, and its exit
    // status is the answer: 3 (nothing opens folders) and other failures say the path was
    // not shown, 0 that it was. The answer comes once, on the context's event loop; a
    // context gone first takes it with it.
    void showInFolderWatchedReadsTheExitStatus_data()
    {
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << 0 << true;
        QTest::newRow("nothing opens folders") << 3 << false;
        QTest::newRow("another failure") << 1 << false;
    }

    void showInFolderWatchedReadsTheExitStatus()
    {
        QFETCH(int, exitStatus);
        QFETCH(bool, shown);
        qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName("unix:path=" + m_dir.path() + "/no-bus"));
        // The guard unsets the bus address on every exit, including early returns from failed
        // QVERIFY checks.
        const auto unsetBus = qScopeGuard([] { qunsetenv("DBUS_SESSION_BUS_ADDRESS"); });
        TrvTest::CommandStandIn xdgOpen(m_dir.path() + "/watched-show", "xdg-open");
        QVERIFY(xdgOpen.isValid());
        QVERIFY(xdgOpen.setExitStatus(exitStatus));
        const QString folder = m_dir.path() + "/watched folder";
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + "/plan.dwg");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        const LinuxDesktopPlatform platform;
        QObject context;
        QList<bool> outcomes;
        const auto record = [&outcomes](bool ok) { outcomes.append(ok); };
        QVERIFY(!platform.showInFolderWatched(folder + "/missing.dwg", &context, record));
        QVERIFY(platform.showInFolderWatched(folder + "/plan.dwg", &context, record));
        QVERIFY(TrvTest::waitUntil([&] { return !outcomes.isEmpty(); }));
        QCOMPARE(outcomes, QList<bool>{shown});
        QCOMPARE(xdgOpen.calls(), (QList<QStringList>{{folder}}));

        xdgOpen.clearCalls();
        auto gone = std::make_unique<QObject>();
        // This time the folder itself is passed; it is accepted, and xdg-open again gets that
        // folder.
        QVERIFY(platform.showInFolderWatched(folder, gone.get(), record));
        gone.reset();
        QVERIFY(xdgOpen.waitForCalls(1));
        QVERIFY(platform.showInFolderWatched(folder, &context, record));
        QVERIFY(TrvTest::waitUntil([&] { return outcomes.size() == 2; }));
        QCOMPARE(outcomes, (QList<bool>{shown, shown}));
    }

    void installedPlatformIsUsed()
    {
        // Fake overrides only these two methods; every other IDesktopPlatform member keeps its
        // base behaviour.
        struct Fake : IDesktopPlatform {
            bool hasAssociatedApplication(const QString&) const override { return true; }
            FileHold fileHold(const QString&) const override { return FileHold::Held; }
        } fake;
        // The built-in instance's address is taken before any fake is installed, so the reset can
        // be compared against it.
        IDesktopPlatform* builtIn = &desktopPlatform();
        setDesktopPlatform(&fake);
        QCOMPARE(&desktopPlatform(), static_cast<IDesktopPlatform*>(&fake));
        setDesktopPlatform(nullptr);
        QCOMPARE(&desktopPlatform(), builtIn);
        // The default platform on this system is a LinuxDesktopPlatform.
        QVERIFY(dynamic_cast<LinuxDesktopPlatform*>(builtIn));
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_savedPath;
    // Only fileHold increments this, giving each of its rows its own path.
    int m_counter = 0;
};

// The moc include below is required because Q_OBJECT classes are defined in this .cpp file.
TRV_TEST_MAIN(DesktopPlatformTest)
#include "tst_desktopplatform.moc"
