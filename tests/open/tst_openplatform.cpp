// Opening a file with its default program on Linux: which files are refused, how a
// desktop entry's command line is built, and the open-and-wait path with a fake default
// program set up in private XDG folders.

#include "DesktopEntry.h"
#include "IDesktopPlatform.h"
#include "LinuxDesktopPlatform.h"
#include "TestMain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <atomic>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

using namespace Brevik::Pav::Platform;

namespace {

// Also caps the fake program's wait in programHandingTheFileOnIsWatched and bounds the poll for
// the recorder's output in detachedProgramGetsArgumentsAndEnvironment.
constexpr int kWaitMs = 60000; // a guard against a hung test, not a timing assertion

// Creates the parent folders first, truncates any earlier file and returns false on a short write.
// An empty permission set means owner read and write only, so a file gets the exec bit only when
// kExecutable is passed; refusal passes Permissions() for every row whose exec column is false.
bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    if (permissions == QFileDevice::Permissions())
        permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    return file.setPermissions(permissions);
}

// A missing or unreadable file gives an empty array, so a comparison against expected content
// fails instead of stopping the test.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Owner read, write and execute, used for every script the tests run and for the refusal row that
// is refused for its exec bit alone.
constexpr QFileDevice::Permissions kExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

#if defined(__SANITIZE_ADDRESS__)
// Counts what a forked child of the watched process allocates before it runs its program:
// a child of a process with other threads that allocates can hang for ever on an
// allocator lock one of them held at the fork. The count lives in memory shared with the
// children.
std::atomic<pid_t> gWatchedParent{0};
// Points into an anonymous MAP_SHARED mapping while detachedProgramGetsArgumentsAndEnvironment
// watches, so increments made in forked children reach the parent's copy; it is null outside that
// window and the hook then does nothing.
std::atomic<int>* gChildAllocations = nullptr;

// Counts only when a watched pid is set and the calling process is not that pid, that is, in a
// child of it. The test's own allocations never count, and the pointer and size are ignored.
void countChildAllocation(const volatile void*, size_t)
{
    const pid_t parent = gWatchedParent.load(std::memory_order_relaxed);
    if (parent != 0 && ::getpid() != parent && gChildAllocations)
        gChildAllocations->fetch_add(1, std::memory_order_relaxed);
}

// The installer takes a free hook too; frees are not counted.
void ignoreFree(const volatile void*) {}
#endif

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Declared here by hand; the test treats a nonzero result as the hooks being installed.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                          void (*freeHook)(const volatile void*));
#endif

// Each case that runs a program first installs a fake default program through the private XDG
// folders under mDir, and then checks what it recorded.
class OpenPlatformTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void refusal_data();
    void refusal();
    void desktopCommand_data();
    void desktopCommand();

    void openAndWait_data();
    void openAndWait();
    void programHandingTheFileOnIsWatched();
    void refusedFileNeverReachesAProgram();
    void typeWithoutProgramFails();
    void detachedProgramGetsArgumentsAndEnvironment();
    void platformsWithoutTheseOperationsRefuse();

private:
    // Makes the fake editor the default program of text/plain. Its script records its
    // arguments and then runs body.
    void installEditor(const QByteArray& body);
    // These two folders are exported as XDG_DATA_HOME and XDG_CONFIG_HOME in initTestCase, so the
    // desktop entry and mimeapps.list written by installEditor land where the lookup reads.
    QString dataHome() const { return mDir.path() + QStringLiteral("/data"); }
    QString configHome() const { return mDir.path() + QStringLiteral("/config"); }
    // The fake editor writes its argument count here and then one argument per line; it exists
    // only if the editor ran.
    QString recordFile() const { return mDir.path() + QStringLiteral("/editor-args"); }
    QString editorScript() const { return mDir.path() + QStringLiteral("/bin/fake-editor.sh"); }
    // Each call gets a fresh docsN folder, so the same file name can be reused across cases. It
    // returns an empty string if writing fails, which every caller checks.
    QString newDocument(const QString& name);

    QTemporaryDir mDir;
    // Shared by newDocument and refusal, so no two folders in one run collide.
    int mCounter = 0;
};

// The variables must be set before any lookup runs, because every later case resolves programs
// through them.
void OpenPlatformTest::initTestCase()
{
    QVERIFY(mDir.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    // The generic lookup of `xdg-mime` reads exactly these folders.
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("DESKTOP_SESSION");
    qunsetenv("KDE_FULL_SESSION");
    qunsetenv("GNOME_DESKTOP_SESSION_ID");
}

void OpenPlatformTest::cleanup()
{
    // A later case checks that the record file is absent to prove no program ran, so an earlier
    // case's record must not survive.
    QFile::remove(recordFile());
}

void OpenPlatformTest::installEditor(const QByteArray& body)
{
    const QString script = editorScript();
    // The first echo truncates, and the loop appends. For one call with "--edit" and the document,
    // the record is "2\n--edit\n<path>\n". The body runs afterwards, so in the bodies "$2" is the
    // document.
    QVERIFY(writeFile(script,
                      "#!/bin/sh\n"
                      "rec=\"" + QFile::encodeName(recordFile()) + "\"\n"
                      "echo \"$#\" > \"$rec\"\n"
                      "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$rec\"; done\n"
                      + body,
                      kExecutable));
    // `xdg-mime` checks the first word of the command itself, so the path is unquoted;
    // the quoting rules are covered by desktopCommand.
    QVERIFY(writeFile(dataHome() + QStringLiteral("/applications/trvtest-editor.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Test Editor\nExec=" + QFile::encodeName(script)
                          + " --edit %f\n"));
    // Maps text/plain to the entry's file name under applications; the document names used end in
    // .txt.
    QVERIFY(writeFile(configHome() + QStringLiteral("/mimeapps.list"),
                      "[Default Applications]\ntext/plain=trvtest-editor.desktop\n"));
    // Never let a real program of this machine take the test's files.
    QCOMPARE(LinuxDesktopPlatform::defaultCommandFor(mDir.path() + QStringLiteral("/probe.txt")).value(0), script);
}

QString OpenPlatformTest::newDocument(const QString& name)
{
    // With mCounter at 3, the file goes to <mDir>/docs4/<name>.
    const QString folder = mDir.path() + QStringLiteral("/docs%1").arg(++mCounter);
    const QString path = folder + QLatin1Char('/') + name;
    // "first line\n" is the baseline that programHandingTheFileOnIsWatched compares against.
    return writeFile(path, "first line\n") ? path : QString();
}

// ---------------------------------------------------------------------------------------------

void OpenPlatformTest::refusal_data()
{
    // A row expects refusal when refusalToOpen gives a non-empty reason; exec adds the owner exec
    // bit to the written file.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exec");
    QTest::addColumn<bool>("refused");
    QTest::newRow("text") << "notes.txt" << QByteArray("hello\n") << false << false;
    QTest::newRow("drawing") << "plan.dwg" << QByteArray("AC1032 drawing") << false << false;
    // Same name and content as the "text" row, so the permission alone decides.
    QTest::newRow("exec bit") << "notes.txt" << QByteArray("hello\n") << true << true;
    // A .txt name does not help a file whose content starts with a shebang line.
    QTest::newRow("script by its first line") << "notes.txt" << QByteArray("#!/bin/sh\necho hi\n") << false << true;
    QTest::newRow("shell script by name") << "run.sh" << QByteArray("echo hi\n") << false << true;
    QTest::newRow("python script by name") << "tool.py" << QByteArray("print(1)\n") << false << true;
    QTest::newRow("desktop entry") << "app.desktop" << QByteArray("[Desktop Entry]\nExec=x\n") << false << true;
    QTest::newRow("desktop entry, upper case") << "APP.DESKTOP" << QByteArray("x") << false << true;
    // The .png name does not help a file whose content is a program.
    QTest::newRow("program by content") << "picture.png" << QByteArray("\x7f" "ELF\x02\x01\x01", 7) << false << true;
    QTest::newRow("windows program by name") << "setup.exe" << QByteArray("MZ\x90\x00", 4) << false << true;
    // An empty name writes nothing, so the path ends in "absent" and a missing file is refused.
    QTest::newRow("missing") << "" << QByteArray() << false << true;
}

void OpenPlatformTest::refusal()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, exec);
    QFETCH(bool, refused);
    // The per-row folder keeps the several notes.txt rows apart.
    QString path = mDir.path() + QStringLiteral("/refusal%1/").arg(++mCounter) + (name.isEmpty() ? "absent" : name);
    if (!name.isEmpty())
        QVERIFY(writeFile(path, content, exec ? kExecutable : QFileDevice::Permissions()));
    const QString reason = IDesktopPlatform::refusalToOpen(path);
    QCOMPARE(!reason.isEmpty(), refused);
}

void OpenPlatformTest::desktopCommand_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("expected");
    // The space, semicolon and $(x) must reach the program unchanged inside one argument, without
    // any shell reading them.
    const QString f = QStringLiteral("/d/my file;$(x).txt");
    QTest::newRow("file code") << "editor %f" << QStringList{"editor", f};
    QTest::newRow("url code, list codes") << "editor --new-window %U" << QStringList{"editor", "--new-window", f};
    // With no field code in Exec, the file is added as the last argument.
    QTest::newRow("no code: file appended") << "viewer" << QStringList{"viewer", f};
    QTest::newRow("quoted program and escapes")
        << "\"/opt/my app/run\" \"a \\\"b\\\"\" %u" << QStringList{"/opt/my app/run", "a \"b\"", f};
    QTest::newRow("code inside an option") << "editor --file=%f" << QStringList{"editor", "--file=" + f};
    // Traced: %i gives nothing, %c becomes "Name", 100%% becomes "100%" and %d gives nothing,
    // leaving editor, --title, Name, 100% and the file.
    QTest::newRow("icon dropped, name, percent")
        << "editor %i --title %c 100%% %d %f" << QStringList{"editor", "--title", "Name", "100%", f};
    // A second file code adds nothing, because only one file is opened.
    QTest::newRow("two file codes: one file") << "editor %f %F" << QStringList{"editor", f};
    // An empty list is the failure answer: for an unclosed quote, for a program word that is
    // itself a code, and for an empty Exec.
    QTest::newRow("unclosed quote") << "editor \"%f" << QStringList{};
    QTest::newRow("program from a code") << "%f" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void OpenPlatformTest::desktopCommand()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, expected);
    QCOMPARE(DesktopEntry::command(exec, QStringLiteral("/d/my file;$(x).txt"), QStringLiteral("Name"),
                                   QStringLiteral("/apps/e.desktop")),
             expected);
}

void OpenPlatformTest::openAndWait_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("modified");
    // "$2" is the document, since "$1" is the entry's --edit.
    QTest::newRow("program edits the file") << QByteArray("echo edited >> \"$2\"\n") << true;
    QTest::newRow("program only reads it") << QByteArray("cat \"$2\" > /dev/null\n") << false;
    // A nonzero exit still counts as opened, and the edit is still reported.
    QTest::newRow("program edits and fails") << QByteArray("echo edited >> \"$2\"\nexit 3\n") << true;
}

void OpenPlatformTest::openAndWait()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, modified);
    installEditor(body);
    // A QVERIFY failing inside installEditor only returns from the helper, so the case has to stop
    // here itself.
    if (QTest::currentTestFailed())
        return;
    // If the $(touch x) part were run by a shell, the recorded argument would no longer match the
    // path.
    const QString path = newDocument(QStringLiteral("my notes $(touch x).txt"));
    QVERIFY(!path.isEmpty());
    LinuxDesktopPlatform::WaitPolicy policy;
    policy.quickExitMs = 0; // the program's end is the end of its use of the file
    const LinuxDesktopPlatform platform(policy);
    // Returns only after the fake editor ends, which quickExitMs 0 makes the end of the wait.
    const IDesktopPlatform::OpenOutcome outcome = platform.openWithDefaultApplication(path);
    QVERIFY2(outcome.opened, qPrintable(outcome.error));
    QCOMPARE(outcome.modified, modified);
    // The file reached the program as one argument, after the entry's own option.
    QCOMPARE(readAll(recordFile()), "2\n--edit\n" + QFile::encodeName(path) + "\n");
    // The file's own content confirms what outcome.modified claims.
    QCOMPARE(readAll(path).contains("edited"), modified);
}

void OpenPlatformTest::programHandingTheFileOnIsWatched()
{
    // Like a program that passes the file to its running instance: it exits at once, and
    // the edit comes later from another process that holds the file meanwhile.
    installEditor("exec 3>>\"$2\"\n"
                  "( sleep 1; echo edited >&3 ) &\n"
                  "exit 0\n");
    if (QTest::currentTestFailed())
        return;
    const QString path = newDocument(QStringLiteral("handed.txt"));
    QVERIFY(!path.isEmpty());
    LinuxDesktopPlatform::WaitPolicy policy;
    policy.quickExitMs = 600000; // any end counts as handing the file on
    // Small values keep the case short once the delayed write lands; boundMs caps the whole wait
    // at kWaitMs.
    policy.pollMs = 20;
    policy.quietMs = 200;
    policy.boundMs = kWaitMs;
    const LinuxDesktopPlatform platform(policy);
    const IDesktopPlatform::OpenOutcome outcome = platform.openWithDefaultApplication(path);
    QVERIFY2(outcome.opened, qPrintable(outcome.error));
    QVERIFY(outcome.modified);
    // Exactly one appended line: the edit was seen once, and nothing else touched the file.
    QCOMPARE(readAll(path), QByteArray("first line\nedited\n"));
}

void OpenPlatformTest::refusedFileNeverReachesAProgram()
{
    installEditor("echo edited >> \"$2\"\n");
    if (QTest::currentTestFailed())
        return;
    const QString path = newDocument(QStringLiteral("notes.txt"));
    // Only the exec bit makes this text file refused.
    QVERIFY(QFile::setPermissions(path, kExecutable));
    const IDesktopPlatform::OpenOutcome outcome = LinuxDesktopPlatform().openWithDefaultApplication(path);
    QVERIFY(!outcome.opened);
    QVERIFY(!outcome.modified);
    QVERIFY(outcome.error.contains(QLatin1String("executable")));
    // No record file means the editor never started.
    QVERIFY(!QFileInfo::exists(recordFile()));
}

void OpenPlatformTest::typeWithoutProgramFails()
{
    installEditor("exit 0\n");
    if (QTest::currentTestFailed())
        return;
    // Neither the name nor the bytes make this text/plain, the only type the fake entry claims, so
    // no program is found.
    const QString path = mDir.path() + QStringLiteral("/data.zq-unclaimed");
    QVERIFY(writeFile(path, QByteArray("\x00\x01\x02\x03", 4)));
    const IDesktopPlatform::OpenOutcome outcome = LinuxDesktopPlatform().openWithDefaultApplication(path);
    QVERIFY(!outcome.opened);
    QVERIFY(!outcome.error.isEmpty());
    QVERIFY(!QFileInfo::exists(recordFile()));
}

void OpenPlatformTest::detachedProgramGetsArgumentsAndEnvironment()
{
    const QString program = mDir.path() + QStringLiteral("/bin/recorder");
    const QString record = mDir.path() + QStringLiteral("/recorder-out");
    // The script writes to a .tmp file and renames it, so once the record exists it is complete;
    // the poll below relies on this.
    QVERIFY(writeFile(program,
                      "#!/bin/sh\n"
                      "out=\"" + QFile::encodeName(record) + "\"\n"
                      "{ echo \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done;"
                      " printf 'env=%s\\n' \"$TRV_TEST_SECRET\"; } > \"$out.tmp\"\n"
                      "mv \"$out.tmp\" \"$out\"\n",
                      kExecutable));
    // A space, an empty string and shell characters. The expected "[]" shows the empty argument is
    // kept, and "[$HOME;x]" shows nothing expands it.
    const QStringList arguments{QStringLiteral("a b"), QString(), QStringLiteral("$HOME;x")};
#if defined(__SANITIZE_ADDRESS__)
    // Static, so the hooks are installed once per process even if this case runs again.
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(countChildAllocation, ignoreFree) != 0;
    QVERIFY(hooked);
    // A shared anonymous mapping survives the fork as the same memory, which is what lets the
    // parent read the children's count.
    void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    QVERIFY(shared != MAP_FAILED);
    // Placement new builds the counter inside the mapping.
    gChildAllocations = new (shared) std::atomic<int>(0);
    // Clears the globals before unmapping on every way out of the case, including a failed
    // QVERIFY, so the hook never touches freed memory.
    const auto unwatch = qScopeGuard([shared] {
        gWatchedParent = 0;
        gChildAllocations = nullptr;
        ::munmap(shared, sizeof(std::atomic<int>));
    });
    // Set just before the start and cleared just after it, so that only children forked by that
    // call are counted.
    gWatchedParent = ::getpid();
#endif
    QVERIFY(LinuxDesktopPlatform().startDetachedProgram(program, arguments,
                                                        {{QStringLiteral("TRV_TEST_SECRET"), QStringLiteral("s3")}}));
#if defined(__SANITIZE_ADDRESS__)
    gWatchedParent = 0;
    // After exec the new program no longer runs this hook, so a zero means the child allocated
    // nothing between the fork and the exec.
    QCOMPARE(gChildAllocations->load(), 0);
#endif
    QDeadlineTimer deadline(kWaitMs);
    // Polls in 10 ms steps until the recorder's rename lands or kWaitMs passes.
    while (!QFileInfo::exists(record) && !deadline.hasExpired())
        QTest::qWait(10);
    QCOMPARE(readAll(record), QByteArray("3\n[a b]\n[]\n[$HOME;x]\nenv=s3\n"));
    // The variable went to the child alone; the test's own environment never got it.
    QVERIFY(qgetenv("TRV_TEST_SECRET").isEmpty());
    // A program that does not exist makes the start return false.
    QVERIFY(!LinuxDesktopPlatform().startDetachedProgram(mDir.path() + QStringLiteral("/bin/none"), {}, {}));
}

void OpenPlatformTest::platformsWithoutTheseOperationsRefuse()
{
    // Minimal overrides only these two members, so opening and starting a program come from
    // IDesktopPlatform's own definitions, which the checks below expect to refuse.
    struct Minimal : IDesktopPlatform {
        bool hasAssociatedApplication(const QString&) const override { return true; }
        FileHold fileHold(const QString&) const override { return FileHold::Free; }
    } minimal;
    const QString path = newDocument(QStringLiteral("plain.txt"));
    const IDesktopPlatform::OpenOutcome outcome = minimal.openWithDefaultApplication(path);
    QVERIFY(!outcome.opened);
    QVERIFY(!outcome.modified);
    QVERIFY(!outcome.error.isEmpty());
    // Refused even for a real program given no arguments and no environment.
    QVERIFY(!minimal.startDetachedProgram(QStringLiteral("/bin/true"), {}, {}));
}

TRV_TEST_MAIN(OpenPlatformTest)
#include "tst_openplatform.moc"
