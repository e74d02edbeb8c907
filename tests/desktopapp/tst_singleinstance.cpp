// The real program run more than once: a second start hands its last argument to the
// running client over the owner-only socket and ends with 0; the running client logs
// in anew when "configuration.ini" lies beside the program, else only shows itself; a
// socket left by a killed client is taken over.
#include "LocalServiceForClient.h"
#include "TestMain.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace ls = corvela::localservice;

namespace {

const int kGuard = 60000;

bool writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    file.close();
    return file.setPermissions(permissions);
}

// The file system's number of the file at path, 0 when there is none.
ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir mDir;
    std::unique_ptr<ls::LocalService> mService;
    std::unique_ptr<QProcess> mFirst;
    QString mFirstOutput;

    QString program() const { return mDir.filePath(QStringLiteral("bin/TRVDesktop")); }
    QString configurationFile() const { return mDir.filePath(QStringLiteral("bin/configuration.ini")); }
    QString socketPath() const { return mDir.filePath(QStringLiteral("runtime/JMICCZJXUM_EU_UV_RWNTUBG")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), mDir.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("HOME"), mDir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), mDir.filePath(QStringLiteral("home/config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), mDir.filePath(QStringLiteral("home/data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), mDir.filePath(QStringLiteral("home/cache")));
        env.insert(QStringLiteral("LSAN_OPTIONS"),
                   QStringLiteral("suppressions=") + mDir.filePath(QStringLiteral("lsan.supp"))
                       + QStringLiteral(":print_suppressions=0"));
        return env;
    }

    // The lines the running client has written so far.
    QStringList firstLines()
    {
        if (mFirst)
            mFirstOutput += QString::fromLocal8Bit(mFirst->readAll());
        return mFirstOutput.split(QLatin1Char('\n'));
    }

    bool startFirst()
    {
        // A killed client leaves its socket file behind. The new one binds its socket beside
        // it and, once listening, renames it into place: a file of another number.
        const ino_t stale = inodeOf(socketPath());
        mFirstOutput.clear();
        mFirst = std::make_unique<QProcess>();
        mFirst->setProcessEnvironment(environment());
        mFirst->setProcessChannelMode(QProcess::MergedChannels);
        mFirst->start(program(), QStringList());
        if (!mFirst->waitForStarted(kGuard))
            return false;
        // A second start before then would find no server and become a client of its own.
        return TrvTest::waitUntil(
            [this, stale] {
                const ino_t socket = inodeOf(socketPath());
                return firstLines().contains(QStringLiteral("Can't connect to server,build a server"))
                    && socket != 0 && socket != stale;
            },
            kGuard);
    }

    void stopFirst()
    {
        if (!mFirst)
            return;
        mFirst->kill();
        mFirst->waitForFinished(kGuard);
        mFirst.reset();
    }

    // Runs a second start to its end; its exit code, -1 when it did not end.
    int runSecond(const QStringList& arguments)
    {
        QProcess second;
        second.setProcessEnvironment(environment());
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(program(), arguments);
        if (!second.waitForFinished(kGuard) || second.exitStatus() != QProcess::NormalExit)
            return -1;
        return second.exitCode();
    }

    int logged(const QString& line) { return firstLines().count(line); }

    int userInfoRequests() const
    {
        int count = 0;
        for (const ls::RecordedRequest& request : mService->requests())
            count += request.path == "/account/userinfo" ? 1 : 0;
        return count;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        for (const char* folder : {"bin", "home/config", "home/data", "home/cache", "data"})
            QVERIFY(QDir().mkpath(mDir.filePath(QLatin1String(folder))));
        QVERIFY(QDir().mkdir(mDir.filePath(QStringLiteral("runtime"))));
        QVERIFY(QFile::setPermissions(mDir.filePath(QStringLiteral("runtime")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // A copy of the program, so that "configuration.ini" beside it is this test's.
        QVERIFY(QFile::copy(QStringLiteral(TRV_DESKTOP_PROGRAM), program()));
        QVERIFY(QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Qt's offscreen platform never frees its screen; the program has no reason to
        // keep it referenced as the tests' main does.
        QFile base(QStringLiteral(TRV_LSAN_SUPPRESSIONS));
        QVERIFY(base.open(QIODevice::ReadOnly));
        QVERIFY(writeFile(mDir.filePath(QStringLiteral("lsan.supp")),
                          base.readAll()
                              + "leak:libqoffscreen.so\nleak:QScreen::QScreen\n"
                                "leak:QPlatformScreen::QPlatformScreen\nleak:QWindowSystemInterface::handleScreenAdded\n",
                          QFile::ReadOwner | QFile::WriteOwner));
        std::string error;
        mService = TrvTest::startLocalServiceForClient(mDir.filePath(QStringLiteral("service")), &error);
        QVERIFY2(mService, error.c_str());
        QVERIFY(startFirst());
    }

    void cleanupTestCase()
    {
        stopFirst();
        if (mService)
            mService->stop();
    }

    void socketIsOwnerOnly()
    {
        const QFileInfo socket(socketPath());
        QVERIFY(socket.exists());
        QCOMPARE(socket.ownerId(), ::geteuid());
        QCOMPARE(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                         | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
    }

    void secondStartHandsOverLastWord_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("line");
        QTest::newRow("two arguments, the last with a blank") << QStringList{QStringLiteral("a"), QStringLiteral("c d")}
                                                              << QStringLiteral("The value is: c");
        QTest::newRow("no argument") << QStringList() << QStringLiteral("The value is: ");
    }

    void secondStartHandsOverLastWord()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, line);
        const int before = logged(line);
        QCOMPARE(runSecond(arguments), 0);
        QVERIFY(TrvTest::waitUntil([&] { return logged(line) == before + 1; }, kGuard));
        QCOMPARE(mFirst->state(), QProcess::Running);
    }

    // With the file the running client logs in anew with its token; without it, it only
    // comes forward. (A client in its login dialog would wait for the dialog to close.)
    void restartOnlyWithConfiguration()
    {
        const QString token = QString::fromStdString(mService->tokenFor(ls::Sample::user1));
        const QByteArray configuration = "[Startup]\nToken=" + token.toUtf8() + "\nAppDataLocation="
                                         + QFile::encodeName(mDir.filePath(QStringLiteral("data"))) + "\n";
        QVERIFY(writeFile(configurationFile(), configuration, QFile::ReadOwner | QFile::WriteOwner));
        stopFirst();
        const int before = userInfoRequests();
        QVERIFY(startFirst());
        QVERIFY(TrvTest::waitUntil([&] { return userInfoRequests() == before + 1; }, kGuard));

        QCOMPARE(runSecond({QStringLiteral("with")}), 0);
        QVERIFY(TrvTest::waitUntil([&] { return userInfoRequests() == before + 2; }, kGuard));

        QVERIFY(QFile::remove(configurationFile()));
        QCOMPARE(runSecond({QStringLiteral("without")}), 0);
        QVERIFY(TrvTest::waitUntil([&] { return logged(QStringLiteral("The value is: without")) == 1; }, kGuard));
        // The file once more: exactly one login more, none from the start without it.
        QVERIFY(writeFile(configurationFile(), configuration, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(runSecond({QStringLiteral("again")}), 0);
        QVERIFY(TrvTest::waitUntil([&] { return userInfoRequests() >= before + 3; }, kGuard));
        QVERIFY(TrvTest::waitUntil([&] { return logged(QStringLiteral("The value is: again")) == 1; }, kGuard));
        QCOMPARE(userInfoRequests(), before + 3);
        QVERIFY(QFile::remove(configurationFile()));
        QCOMPARE(mFirst->state(), QProcess::Running);
        // No log line of the client holds the token.
        for (const QString& line : firstLines())
            QVERIFY2(!line.contains(token), qPrintable(line));
    }

    // The socket of a killed client is left behind; the next start takes it over.
    void staleSocketTakenOver()
    {
        stopFirst();
        QVERIFY(QFileInfo::exists(socketPath()));
        QVERIFY(startFirst());
        QCOMPARE(runSecond({QStringLiteral("after")}), 0);
        QVERIFY(TrvTest::waitUntil([&] { return logged(QStringLiteral("The value is: after")) == 1; }, kGuard));
    }
};

TRV_TEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
