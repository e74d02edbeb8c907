/*
 * Qt Test suite that checks the path helpers in FileUtils and the data, cache and roaming location
 * rules in ApplicationSettings against real files. Before each test, init makes an empty "case"
 * folder under a QTemporaryDir. After each test, cleanup clears the custom data location and the
 * desktop platform pointer, then deletes that folder. Data-driven tests pair a _data slot that
 * fills rows with a body that fetches them. Three helpers support the checks: writeFile builds
 * deep trees in one call, UndeletableFile forces a deletion to fail, and FakePlatform returns set
 * answers while recording the last argument it was given.
 */
#include "TestMain.h"

#include <ApplicationSettings.h>
#include <FileUtils.h>
#include <IDesktopPlatform.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Brevik::Pav;
using TRVCommon::ApplicationSettings;
using TRVCommon::FileUtils;

namespace {

// Creates any missing parent folders first, so a test can write "tree/a/b/c.txt" in one call. The
// mkpath result is ignored; a failure there shows up as open failing. Returns true only when the
// file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // Returns the marker text rather than an empty array, so a missing file cannot pass a
    // comparison against empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Makes removing one file fail: the immutable flag for root (who ignores folder
// permissions), a read-only folder for everybody else. Undone by the destructor.
class UndeletableFile
{
public:
    explicit UndeletableFile(const QString& path) : m_path(path)
    {
        // m_immutable follows m_ok, so the destructor clears the flag only when this object
        // actually set it.
        if (::geteuid() == 0) {
            m_ok = setImmutable(true);
            m_immutable = m_ok;
        } else {
            // m_folder is recorded before chmod is tried, so the destructor restores the folder
            // even if the chmod failed. Mode 0500 leaves read and search but no write, so entries
            // in the folder cannot be unlinked.
            m_folder = QFileInfo(path).absolutePath();
            m_ok = ::chmod(QFile::encodeName(m_folder).constData(), S_IRUSR | S_IXUSR) == 0;
        }
    }
    // Runs at the end of the test body, before cleanup. Without it, cleanup's deleteFileOrDir of
    // the case folder would fail. The folder is restored to 0700, not to its earlier mode.
    ~UndeletableFile()
    {
        if (m_immutable)
            setImmutable(false);
        if (!m_folder.isEmpty())
            ::chmod(QFile::encodeName(m_folder).constData(), S_IRWXU);
    }
    // Copying is disabled so two objects cannot both undo the same flag or folder mode.
    UndeletableFile(const UndeletableFile&) = delete;
    UndeletableFile& operator=(const UndeletableFile&) = delete;
    bool ok() const { return m_ok; }

private:
    // Reads the inode flags, changes only FS_IMMUTABLE_FL and writes them back, so other flags are
    // kept. Returns false if the open or either ioctl fails; the descriptor is closed on every
    // path after a successful open.
    bool setImmutable(bool on)
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QString m_path;
    QString m_folder;
    bool m_ok = false;
    bool m_immutable = false;
};

// Returns the values put in associated and hold, and keeps the last argument it received. This
// lets a test check that FileUtils passes the path or file type through unchanged. The record
// fields are mutable because the overrides are const.
class FakePlatform : public Platform::IDesktopPlatform
{
public:
    bool hasAssociatedApplication(const QString& fileType) const override
    {
        lastFileType = fileType;
        return associated;
    }
    FileHold fileHold(const QString& path) const override
    {
        lastPath = path;
        return hold;
    }
    bool associated = false;
    FileHold hold = FileHold::Free;
    mutable QString lastFileType;
    mutable QString lastPath;
};

} // namespace

// Registers FileHold so it can be a QTest column type and be read back with QFETCH in
// platformQuestions.
Q_DECLARE_METATYPE(Platform::IDesktopPlatform::FileHold)

class PathsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function. m_dir lives as long as the test object, but cleanup deletes
    // "case" every time, so it is made again here.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_root = m_dir.path() + QStringLiteral("/case");
        QVERIFY(QDir().mkpath(m_root));
    }
    void cleanup()
    {
        // Both resets are global state. The FakePlatform in platformQuestions is a local, so
        // leaving its pointer installed would dangle into later tests.
        ApplicationSettings::setAppCustomDataLocation(QString());
        Platform::setDesktopPlatform(nullptr);
        // The QVERIFY fails the finished test if its leftovers cannot be removed.
        QVERIFY(FileUtils::deleteFileOrDir(m_root));
    }

    void formatPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // Backslashes become slashes and one trailing separator is dropped. "C:/" gives "C:", but
        // a bare root "/" (or "\", or "//") stays "/".
        QTest::newRow("backslashes and trailing") << "C:\\Users\\u\\" << "C:/Users/u";
        QTest::newRow("only one trailing dropped") << "C:/Users/u//" << "C:/Users/u/";
        QTest::newRow("drive root") << "C:/" << "C:";
        QTest::newRow("file-system root stays") << "/" << "/";
        QTest::newRow("backslash root stays") << "\\" << "/";
        QTest::newRow("double root") << "//" << "/";
        QTest::newRow("unix folder") << "/home/u/" << "/home/u";
        QTest::newRow("empty") << "" << "";
    }
    void formatPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(FileUtils::formatPath(path), expected);
    }

    void concat_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("expected");
        // Parts are joined with exactly one slash, so "C:/a/" plus "/b" gives "C:/a/b". An empty
        // first part returns the second unchanged, backslashes included, while an empty second
        // part leaves a trailing slash.
        QTest::newRow("backslashes") << "C:\\a" << "b\\c" << "C:/a/b/c";
        QTest::newRow("both separators") << "C:/a/" << "/b" << "C:/a/b";
        QTest::newRow("empty first untouched") << "" << "x\\y" << "x\\y";
        QTest::newRow("empty second") << "C:/a" << "" << "C:/a/";
        QTest::newRow("unix") << "/home/u" << "f.txt" << "/home/u/f.txt";
        QTest::newRow("root and name") << "/" << "a" << "/a";
        QTest::newRow("root and rooted name") << "/" << "/a" << "/a";
        QTest::newRow("root and empty") << "/" << "" << "/";
        QTest::newRow("root and root") << "/" << "/" << "/";
        // "%1" and "%2" survive as literal text, so the parts are not run through argument
        // substitution.
        QTest::newRow("percent markers kept") << "/d%1" << "%2.txt" << "/d%1/%2.txt";
    }
    void concat()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, expected);
        QCOMPARE(FileUtils::concat(first, second), expected);
    }

    void fileNameAndParent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::newRow("windows path") << "C:\\a\\b.txt" << "b.txt" << "C:/a";
        QTest::newRow("bare name") << "b.txt" << "b.txt" << "";
        QTest::newRow("forward slashes") << "C:/a/b.txt" << "b.txt" << "C:/a";
        QTest::newRow("trailing separator") << "/home/u/dir/" << "dir" << "/home/u";
        // With only a leading separator, the whole "/b.txt" comes back as the name and the parent
        // is empty.
        QTest::newRow("only a leading separator") << "/b.txt" << "/b.txt" << "";
    }
    void fileNameAndParent()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QCOMPARE(FileUtils::getFileName(path), name);
        QCOMPARE(FileUtils::getParentFolderPath(path), parent);
    }

    void fileExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withDot");
        QTest::addColumn<QString>("expected");
        // The extension is whatever follows the last dot of the whole string, not just the last
        // element: "C:/a.b/file" gives "b/file". A leading dot, as in ".hidden", does not count.
        QTest::newRow("last of two") << "a.tar.gz" << false << "gz";
        QTest::newRow("with dot") << "a.tar.gz" << true << ".gz";
        QTest::newRow("hidden file") << ".hidden" << true << "";
        QTest::newRow("no dot") << "README" << false << "";
        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("dot in a folder") << "C:/a.b/file" << false << "b/file";
        QTest::newRow("trailing dot") << "name." << true << ".";
    }
    void fileExtension()
    {
        QFETCH(QString, name);
        QFETCH(bool, withDot);
        QFETCH(QString, expected);
        QCOMPARE(FileUtils::getFileExtension(name, withDot), expected);
    }

    void generateUniqueName_data()
    {
        // Entries: "name" a file, "dir:name" a folder, "link:name" a dangling link.
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free name") << QStringList() << "free.txt" << "free.txt";
        // The lowest free number wins: with report(1) taken the result is report(2). In the "gap
        // is filled" row, g(1) is chosen even though g(2) exists.
        QTest::newRow("next number") << QStringList{"report.pdf", "report(1).pdf"} << "report.pdf" << "report(2).pdf";
        QTest::newRow("no extension") << QStringList{"README"} << "README" << "README(1)";
        // A name that starts with its only dot has an empty base, so the number goes in front:
        // "(1).cfg".
        QTest::newRow("dot first") << QStringList{".cfg"} << ".cfg" << "(1).cfg";
        QTest::newRow("last dot only") << QStringList{"a.tar.gz"} << "a.tar.gz" << "a.tar(1).gz";
        QTest::newRow("folder takes the name") << QStringList{"dir:x"} << "x" << "x(1)";
        // The link points at a path that is never created, yet its name still counts as taken.
        QTest::newRow("dangling link takes the name") << QStringList{"link:y.txt"} << "y.txt" << "y(1).txt";
        QTest::newRow("percent markers kept") << QStringList{"a%1b%2.txt"} << "a%1b%2.txt" << "a%1b%2(1).txt";
        QTest::newRow("gap is filled") << QStringList{"g.txt", "g(2).txt"} << "g.txt" << "g(1).txt";
    }
    void generateUniqueName()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        for (const QString& entry : existing) {
            // The prefixes are four and five characters long, which is what the mid calls strip.
            if (entry.startsWith(QLatin1String("dir:"))) {
                QVERIFY(QDir(m_root).mkdir(entry.mid(4)));
            } else if (entry.startsWith(QLatin1String("link:"))) {
                QVERIFY(QFile::link(m_root + "/nowhere", m_root + '/' + entry.mid(5)));
            } else {
                QVERIFY(writeFile(m_root + '/' + entry, "x"));
            }
        }
        // The folder is passed with a trailing slash here and without one in
        // generateUniqueNameNearLimit, so both forms must work.
        QCOMPARE(FileUtils::generateUniqueName(m_root + '/', name), expected);
    }

    // With n.txt and n(1) to n(998) present, the next name is n(999). Once n(999) exists the
    // result is empty, so numbering stops at 999.
    void generateUniqueNameNearLimit()
    {
        QVERIFY(writeFile(m_root + "/n.txt", "x"));
        for (int i = 1; i <= 998; ++i)
            QVERIFY(writeFile(m_root + QStringLiteral("/n(%1).txt").arg(i), "x"));
        QCOMPARE(FileUtils::generateUniqueName(m_root, "n.txt"), QStringLiteral("n(999).txt"));
        QVERIFY(writeFile(m_root + "/n(999).txt", "x"));
        QCOMPARE(FileUtils::generateUniqueName(m_root, "n.txt"), QString());
        // With every name taken a copy without overwrite fails and writes nothing.
        QVERIFY(writeFile(m_root + "/src/n.txt", "new"));
        // entryList with Files ignores the "src" folder, so the count covers only the 1000
        // numbered files in the case folder.
        const int before = QDir(m_root).entryList(QDir::Files).size();
        // With overwrite off and no free name, copyFile returns empty and adds nothing.
        QCOMPARE(FileUtils::copyFile(m_root + "/src", "n.txt", m_root, "n.txt", false), QString());
        QCOMPARE(QDir(m_root).entryList(QDir::Files).size(), before);
    }

    void copyFile_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("overwrite");
        // expectedName is both the value copyFile returns and the file that must hold the new
        // content.
        QTest::addColumn<QString>("expectedName");
        QTest::newRow("new name") << false << false << "a.txt";
        QTest::newRow("clash gives a unique name") << true << false << "a(1).txt";
        QTest::newRow("overwrite replaces") << true << true << "a.txt";
        QTest::newRow("overwrite of a missing target") << false << true << "a.txt";
    }
    void copyFile()
    {
        QFETCH(bool, targetExists);
        QFETCH(bool, overwrite);
        QFETCH(QString, expectedName);
        const QString source = m_root + "/src";
        // The target folders do not exist in the rows without a clash, so copyFile has to create
        // the missing path.
        const QString target = m_root + "/deep/er/target";
        QVERIFY(writeFile(source + "/a.txt", "new content"));
        // The source is set to owner read/write only, so the permission check at the end proves
        // the copy carries the source mode instead of a default one.
        QVERIFY(QFile::setPermissions(source + "/a.txt", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        if (targetExists)
            QVERIFY(writeFile(target + "/a.txt", "old"));

        QCOMPARE(FileUtils::copyFile(source, "a.txt", target, "a.txt", overwrite), expectedName);
        QCOMPARE(readFile(target + '/' + expectedName), QByteArray("new content"));
        QCOMPARE(QFileInfo(target + '/' + expectedName).permissions(), QFileInfo(source + "/a.txt").permissions());
        // Without overwrite the old file stays beside a(1).txt, which is why two files are
        // expected in the final count. That count includes hidden entries so any dot-named
        // temporary file would also be caught.
        if (targetExists && !overwrite)
            QCOMPARE(readFile(target + "/a.txt"), QByteArray("old"));
        // No temporary file is left behind.
        QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden).size(), targetExists && !overwrite ? 2 : 1);
    }

    void copyFileMissingSource()
    {
        // A missing source gives an empty result, and the target folder is not created either.
        QCOMPARE(FileUtils::copyFile(m_root + "/src", "missing.txt", m_root + "/target", "missing.txt", true), QString());
        QVERIFY(!QFileInfo::exists(m_root + "/target"));
    }

    void copyFileOverwriteKeepsOldOnFailedRead()
    {
        // Reading the start of our own memory image fails part-way like a broken disk.
        QVERIFY(writeFile(m_root + "/target/mem", "old"));
        // Source folder "/proc/self" with name "mem". An empty result, the old content and a
        // single entry show that a failed read leaves the existing target intact, with no partial
        // or temporary file.
        QCOMPARE(FileUtils::copyFile("/proc/self", "mem", m_root + "/target", "mem", true), QString());
        QCOMPARE(readFile(m_root + "/target/mem"), QByteArray("old"));
        QCOMPARE(QDir(m_root + "/target").entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void copyFileOverwriteOntoFileItself()
    {
        QVERIFY(writeFile(m_root + "/a.txt", "keep me"));
        // Copying a file onto itself with overwrite returns the name and keeps the content. The
        // target therefore must not be truncated before the source has been read.
        QCOMPARE(FileUtils::copyFile(m_root, "a.txt", m_root, "a.txt", true), QStringLiteral("a.txt"));
        QCOMPARE(readFile(m_root + "/a.txt"), QByteArray("keep me"));
    }

    void copyFileOverwriteReplacesLinkNotItsTarget()
    {
        QVERIFY(writeFile(m_root + "/outside/victim.txt", "precious"));
        QVERIFY(writeFile(m_root + "/src/a.txt", "new"));
        QVERIFY(QDir().mkpath(m_root + "/target"));
        // The target name is a link to a file outside the target folder.
        QVERIFY(QFile::link(m_root + "/outside/victim.txt", m_root + "/target/a.txt"));
        // After the overwrite the name is a regular file with the new content and the outside file
        // is unchanged. The directory entry is replaced rather than written through the link.
        QCOMPARE(FileUtils::copyFile(m_root + "/src", "a.txt", m_root + "/target", "a.txt", true), QStringLiteral("a.txt"));
        QVERIFY(!QFileInfo(m_root + "/target/a.txt").isSymLink());
        QCOMPARE(readFile(m_root + "/target/a.txt"), QByteArray("new"));
        QCOMPARE(readFile(m_root + "/outside/victim.txt"), QByteArray("precious"));
    }

    void deleteFileOrDir()
    {
        // A path that does not exist counts as success.
        QVERIFY(FileUtils::deleteFileOrDir(m_root + "/missing"));

        QVERIFY(writeFile(m_root + "/file.txt", "x"));
        QVERIFY(FileUtils::deleteFileOrDir(m_root + "/file.txt"));
        QVERIFY(!QFileInfo::exists(m_root + "/file.txt"));

        // Dot-named files and folders at several levels must be removed too.
        QVERIFY(writeFile(m_root + "/tree/a/b/c.txt", "x"));
        QVERIFY(writeFile(m_root + "/tree/.hidden", "x"));
        QVERIFY(writeFile(m_root + "/tree/a/.hidden/d.txt", "x"));
        QVERIFY(FileUtils::deleteFileOrDir(m_root + "/tree"));
        QVERIFY(!QFileInfo::exists(m_root + "/tree"));
    }

    void deleteFileOrDirKeepsLinkTargets_data()
    {
        QTest::addColumn<QString>("linkTarget");
        QTest::newRow("link to a folder") << "outside";
        QTest::newRow("link to a file") << "outside/keep.txt";
        QTest::newRow("dangling link") << "nowhere";
    }
    // One row each for a link to a folder, a link to a file and a link to nothing.
    void deleteFileOrDirKeepsLinkTargets()
    {
        QFETCH(QString, linkTarget);
        QVERIFY(writeFile(m_root + "/outside/keep.txt", "keep"));
        QVERIFY(writeFile(m_root + "/tree/sub/file.txt", "x"));
        QVERIFY(QFile::link(m_root + '/' + linkTarget, m_root + "/tree/sub/link"));
        QVERIFY(QFile::link(m_root + '/' + linkTarget, m_root + "/toplink"));

        // The link itself, then a tree holding one.
        QVERIFY(FileUtils::deleteFileOrDir(m_root + "/toplink"));
        // isSymLink is used instead of exists, because exists follows the link and would already
        // be false for a dangling link that was not removed.
        QVERIFY(!QFileInfo(m_root + "/toplink").isSymLink());
        QVERIFY(FileUtils::deleteFileOrDir(m_root + "/tree"));
        QVERIFY(!QFileInfo::exists(m_root + "/tree"));
        // The file outside the tree still has its content, so deletion removes links without going
        // through them.
        QCOMPARE(readFile(m_root + "/outside/keep.txt"), QByteArray("keep"));
    }

    void deleteFileOrDirStopsAtFirstFailure()
    {
        // Folders come first, so "a" is emptied and removed before the stuck file.
        QVERIFY(writeFile(m_root + "/tree/a/x.txt", "x"));
        QVERIFY(writeFile(m_root + "/tree/b/stuck.txt", "x"));
        // The file is made undeletable only after both files are written, since for a non-root
        // user the read-only folder would also block writing.
        UndeletableFile stuck(m_root + "/tree/b/stuck.txt");
        // Skipped when neither method works here, for example when the file system rejects the
        // immutable flag.
        if (!stuck.ok())
            QSKIP("cannot make a file undeletable here");
        // The call reports failure, and both the stuck file and the tree root remain.
        QVERIFY(!FileUtils::deleteFileOrDir(m_root + "/tree"));
        QVERIFY(QFileInfo::exists(m_root + "/tree/b/stuck.txt"));
        QVERIFY(QFileInfo::exists(m_root + "/tree"));
    }

    void removeFilesAndSizeInDir()
    {
        // A missing folder has size 0, and removing files from it must simply return.
        QCOMPARE(FileUtils::getFileSizeInDir(m_root + "/missing"), qint64(0));
        FileUtils::removeFilesInDir(m_root + "/missing");

        QVERIFY(writeFile(m_root + "/dir/three", "123"));
        QVERIFY(writeFile(m_root + "/dir/five", "12345"));
        QVERIFY(writeFile(m_root + "/dir/.hidden", "1234567"));
        QVERIFY(writeFile(m_root + "/dir/sub/deep", "1234567890"));
        QVERIFY(writeFile(m_root + "/outside/target", "12"));
        QVERIFY(QFile::link(m_root + "/outside/target", m_root + "/dir/link"));
        // 3 + 5 + 2 covers the two top-level regular files plus the link, which is measured by its
        // 2-byte target. ".hidden" (7 bytes) and "sub/deep" (10 bytes) are not counted.
        QCOMPARE(FileUtils::getFileSizeInDir(m_root + "/dir"), qint64(3 + 5 + 2));

        FileUtils::removeFilesInDir(m_root + "/dir");
        // System is included so a remaining link would also be listed. The hidden file and the
        // subfolder stay, and the link's target is untouched.
        QCOMPARE(QDir(m_root + "/dir").entryList(QDir::Files | QDir::System), QStringList());
        QVERIFY(QFileInfo::exists(m_root + "/dir/.hidden"));
        QVERIFY(QFileInfo::exists(m_root + "/dir/sub/deep"));
        QCOMPARE(readFile(m_root + "/outside/target"), QByteArray("12"));
    }

    void removeContinuousSpaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Each run of two or more spaces becomes a single space, so "    " gives " ". Tabs are
        // left as they are.
        QTest::newRow("runs of five and two") << "a     b  c.txt" << "a b c.txt";
        QTest::newRow("single blanks stay") << " a b " << " a b ";
        QTest::newRow("odd run") << "a   b" << "a b";
        QTest::newRow("tabs are not blanks") << "a\t\tb" << "a\t\tb";
        QTest::newRow("only blanks") << "    " << " ";
    }
    void removeContinuousSpaces()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(FileUtils::removeContinuousSpacesInFileName(name), expected);
    }

    void platformQuestions_data()
    {
        QTest::addColumn<Platform::IDesktopPlatform::FileHold>("hold");
        QTest::addColumn<bool>("opened");
        // Held and Unreadable count as opened by another application; Free and Unknown do not. The
        // same bool is also used as the association answer.
        QTest::newRow("free") << Platform::IDesktopPlatform::FileHold::Free << false;
        QTest::newRow("held") << Platform::IDesktopPlatform::FileHold::Held << true;
        QTest::newRow("unreadable") << Platform::IDesktopPlatform::FileHold::Unreadable << true;
        QTest::newRow("cannot tell") << Platform::IDesktopPlatform::FileHold::Unknown << false;
    }
    void platformQuestions()
    {
        QFETCH(Platform::IDesktopPlatform::FileHold, hold);
        QFETCH(bool, opened);
        FakePlatform fake;
        fake.hold = hold;
        fake.associated = opened;
        Platform::setDesktopPlatform(&fake);
        QCOMPARE(FileUtils::isOpenedByOtherApplication("/some/file"), opened);
        // The recorded arguments show that FileUtils passes the path and the file type through
        // unchanged.
        QCOMPARE(fake.lastPath, QStringLiteral("/some/file"));
        QCOMPARE(FileUtils::hasAssociatedApplication(".pdf"), opened);
        QCOMPARE(fake.lastFileType, QStringLiteral(".pdf"));
    }

    void applicationNames()
    {
        QCOMPARE(ApplicationSettings::companyName(), QStringLiteral("brevik"));
        QCOMPARE(ApplicationSettings::applicationName(), QStringLiteral("BrevikCloudDesktop"));
    }

    void dataLocation()
    {
        // XDG_DATA_HOME points inside the case folder, so the computed location is predictable:
        // data home, then the company name, then the application name.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_root + "/share"));
        const QString computed = m_root + "/share/brevik/BrevikCloudDesktop";
        QCOMPARE(ApplicationSettings::appDataLocation(), computed);
        QCOMPARE(ApplicationSettings::defaultDBFile(), computed + "/default.db");
        QCOMPARE(ApplicationSettings::fileCacheLocation(), computed + "/FileCache");
        // Asking for the location must not create the folder.
        QVERIFY(!QFileInfo::exists(computed));

        // The custom location is normalised like formatPath, so "D:\data\" becomes "D:/data". The
        // database and cache paths follow whichever location is in effect.
        ApplicationSettings::setAppCustomDataLocation("D:\\data\\");
        QCOMPARE(ApplicationSettings::appDataLocation(), QStringLiteral("D:/data"));
        QCOMPARE(ApplicationSettings::defaultDBFile(), QStringLiteral("D:/data/default.db"));
        QCOMPARE(ApplicationSettings::fileCacheLocation(), QStringLiteral("D:/data/FileCache"));

        // An empty custom location switches back to the computed one.
        ApplicationSettings::setAppCustomDataLocation(QString());
        QCOMPARE(ApplicationSettings::appDataLocation(), computed);
        qunsetenv("XDG_DATA_HOME");
    }

    void roamingRule_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("roamingExists");
        QTest::addColumn<QString>("expected");
        // The last path element is compared with "Local" ignoring case, as a whole element, and
        // swapped for "Roaming" only when the callback says that folder exists. "NotLocal" and
        // ".local" are not whole-element matches.
        QTest::newRow("roaming exists") << "C:/Users/u/AppData/Local" << true << "C:/Users/u/AppData/Roaming";
        QTest::newRow("no roaming folder") << "C:/Users/u/AppData/Local" << false << "C:/Users/u/AppData/Local";
        QTest::newRow("upper case") << "C:/Users/u/AppData/LOCAL" << true << "C:/Users/u/AppData/Roaming";
        QTest::newRow("last occurrence") << "C:/Local/Local" << true << "C:/Local/Roaming";
        QTest::newRow("not a whole element") << "C:/Users/NotLocal" << true << "C:/Users/NotLocal";
        QTest::newRow("unix data folder") << "/home/u/.local/share" << true << "/home/u/.local/share";
        QTest::newRow("hidden local") << "/home/u/.local" << true << "/home/u/.local";
    }
    void roamingRule()
    {
        QFETCH(QString, folder);
        QFETCH(bool, roamingExists);
        QFETCH(QString, expected);
        QString asked;
        // The callback records which candidate folder it was asked about.
        const QString result = ApplicationSettings::preferRoamingFolder(folder, [&](const QString& roaming) {
            asked = roaming;
            return roamingExists;
        });
        QCOMPARE(result, expected);
        // The candidate is checked only when a swap happened, because with no roaming folder the
        // question asked is not part of the rule.
        if (roamingExists && result != folder)
            QCOMPARE(asked, expected);
    }

    void tempDataLocationIsPrivate_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("made fresh") << "";
        QTest::newRow("too open before") << "open";
        QTest::newRow("a link is refused") << "link";
    }
    void tempDataLocationIsPrivate()
    {
        QFETCH(QString, before);
        // The expected location is the cache home, then company, then application, then "tmp". If
        // "tmp" is a link, an empty path is expected instead.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_root + "/cache"));
        const QString expected = m_root + "/cache/brevik/BrevikCloudDesktop/tmp";
        // The parent folders are made beforehand, so only the state of "tmp" differs between rows.
        QVERIFY(QDir().mkpath(m_root + "/cache/brevik/BrevikCloudDesktop"));
        if (before == QLatin1String("open")) {
            QVERIFY(QDir().mkpath(expected));
            // chmod sets 0777 explicitly, because mkpath's mode is reduced by the umask.
            QVERIFY(::chmod(QFile::encodeName(expected).constData(), 0777) == 0);
        } else if (before == QLatin1String("link")) {
            QVERIFY(QDir().mkpath(m_root + "/elsewhere"));
            QVERIFY(QFile::link(m_root + "/elsewhere", expected));
        }

        const QString location = ApplicationSettings::tempDataLocation();
        // The variable is unset straight after the call, so the early return and any failed check
        // below cannot leak it into later tests.
        qunsetenv("XDG_CACHE_HOME");
        if (before == QLatin1String("link")) {
            QCOMPARE(location, QString());
            return;
        }
        QCOMPARE(location, expected);
        struct stat status {};
        // lstat is used instead of stat, so a link would be seen as a link rather than as its
        // target folder.
        QVERIFY(::lstat(QFile::encodeName(location).constData(), &status) == 0);
        QVERIFY(S_ISDIR(status.st_mode));
        // The 07777 mask also keeps the setuid, setgid and sticky bits, so those must be clear as
        // well: 0777 before must become exactly 0700.
        QCOMPARE(status.st_mode & 07777, mode_t(0700));
        QVERIFY(!location.startsWith(QDir::tempPath() + QStringLiteral("/brevik")));
    }

private:
    // Created once for the test object and removed with its contents when the object is destroyed.
    QTemporaryDir m_dir;
    QString m_root;
};

TRV_TEST_MAIN(PathsTest)
#include "tst_paths.moc"
