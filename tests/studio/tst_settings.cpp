// The settings store: where each store lives, which user ids may name a folder, the
// installation's file and its overlay, the auto-start entry, the remembered names, and
// the remembered password in a real keyring (see run-with-keyring) and in the fake.
#include "AConfiguration.h"
#include "AutostartEntry.h"
#include "DesktopEntry.h"
#include "Keyring/AKeychainSecretStore.h"
#include "Keyring/AMemorySecretStore.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

using namespace Brevik::Pav;
using Brevik::Pav::TRVStudio::AConfiguration;
using Brevik::Pav::TRVStudio::ASecretStore;

namespace {

// Every file below a folder, as paths relative to it.
QStringList filesBelow(const QString& folder)
{
    // Hidden and system files count too, so nothing written below the folder escapes the checks;
    // sorting makes the result comparable with a literal list whatever order the iterator yields
    // entries in.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The files below a folder whose bytes hold any of the needles.
QStringList filesHolding(const QString& folder, const QList<QByteArray>& needles)
{
    // A file holding two needles is listed twice, and a file that cannot be opened is skipped
    // rather than failing the check, so an empty result means no readable file holds any needle.
    QStringList holding;
    for (const QString& name : filesBelow(folder)) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        for (const QByteArray& needle : needles) {
            if (bytes.contains(needle))
                holding << name;
        }
    }
    return holding;
}

// The keyring tests read this variable to decide whether to run; unset or any other value makes
// them skip.
QString keyringState()
{
    return QString::fromLocal8Bit(qgetenv("TRV_KEYRING_STATE"));
}

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run, because the user-scope location is read from XDG_CONFIG_HOME
    // only once; init empties it rather than replacing it.
    QTemporaryDir mConfigHome;
    // Recreated by init for every test, which deletes the previous folder, so file listings start
    // empty each time.
    std::unique_ptr<QTemporaryDir> mDir;

    QString path(const QString& relative) const { return mDir->filePath(relative); }

private slots:
    void initTestCase()
    {
        QVERIFY(mConfigHome.isValid());
        // Before the first settings object: Qt reads the user-scope folder once.
        qputenv("XDG_CONFIG_HOME", mConfigHome.path().toLocal8Bit());
        QCoreApplication::setApplicationName(QStringLiteral("TRVDesktop"));
    }

    void init()
    {
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
        // Each test starts with no data folder, an installation folder inside the fresh temporary
        // folder, no secret store and an empty user-scope folder, so the listings a test compares
        // hold only what that test wrote.
        AConfiguration::setAppCustomDataLocation(QString());
        AConfiguration::setInstallFolder(path(QStringLiteral("program")));
        QVERIFY(QDir().mkpath(path(QStringLiteral("program"))));
        // Cleared; a test that needs a particular store installs it itself.
        ASecretStore::setInstance(nullptr);
        // Removing and recreating keeps the path Qt has already read while dropping files that
        // earlier tests left there.
        QDir(mConfigHome.path()).removeRecursively();
        QVERIFY(QDir().mkpath(mConfigHome.path()));
    }

    void cleanup()
    {
        // Resets the static configuration so later tests do not inherit a data folder or install
        // folder inside a deleted temporary folder, nor a pointer to a fake store that went out of
        // scope.
        AConfiguration::setAppCustomDataLocation(QString());
        AConfiguration::setInstallFolder(QString());
        ASecretStore::setInstance(nullptr);
    }

    void dataFolderHoldsMainAndUserFiles_data()
    {
        QTest::addColumn<QString>("given");
        QTest::newRow("trailing slash") << QStringLiteral("Data/");
        QTest::newRow("no trailing slash") << QStringLiteral("Data");
        QTest::newRow("backslashes") << QStringLiteral("Data\\");
    }

    void dataFolderHoldsMainAndUserFiles()
    {
        QFETCH(QString, given);
        AConfiguration::setAppCustomDataLocation(mDir->path() + QLatin1Char('/') + given);
        QCOMPARE(AConfiguration::getAppCustomDataLocation(), path(QStringLiteral("Data")));

        // One machine-wide and one per-user value, to show where each kind of write lands.
        AConfiguration::setValue(AConfiguration::minimizeSystemTray(), true);
        AConfiguration::setUserValue(AConfiguration::syncAutoTime(), 7, QStringLiteral("u1"));

        // The main file sits at the top of the data folder, and user id u1 gets its own subfolder
        // holding config.ini.
        QCOMPARE(filesBelow(mDir->path()),
                 QStringList({QStringLiteral("Data/BrevikCloudDesktop.ini"), QStringLiteral("Data/u1/config.ini")}));
        QCOMPARE(QSettings(path(QStringLiteral("Data/BrevikCloudDesktop.ini")), QSettings::IniFormat)
                     .value(QStringLiteral("MinimizeSystemTray")).toBool(), true);
        QCOMPARE(QSettings(path(QStringLiteral("Data/u1/config.ini")), QSettings::IniFormat)
                     .value(QStringLiteral("SyncAutoTime")).toInt(), 7);
        QCOMPARE(AConfiguration::getValue(AConfiguration::minimizeSystemTray(), false).toBool(), true);
        QCOMPARE(AConfiguration::getUserValue(AConfiguration::syncAutoTime(), 0, QStringLiteral("u1")).toInt(), 7);
        // Another user reads its own file, which does not exist: the default.
        QCOMPARE(AConfiguration::getUserValue(AConfiguration::syncAutoTime(), 0, QStringLiteral("u2")).toInt(), 0);
        // With a data folder set, nothing may reach the user-scope folder.
        QVERIFY(filesBelow(mConfigHome.path()).isEmpty());
    }

    // With no data folder, both files go below XDG_CONFIG_HOME, the per-user file again in a
    // subfolder named after the user id.
    void withoutDataFolderUserScopeIsUsed()
    {
        AConfiguration::setValue(AConfiguration::minimizeSystemTray(), true);
        AConfiguration::setUserValue(AConfiguration::syncAuto(), true, QStringLiteral("u1"));
        QCOMPARE(filesBelow(mConfigHome.path()),
                 QStringList({QStringLiteral("brevik/BrevikCloudDesktop/BrevikCloudDesktop.ini"),
                              QStringLiteral("brevik/BrevikCloudDesktop/u1/config.ini")}));
        QCOMPARE(AConfiguration::getValue(AConfiguration::minimizeSystemTray(), false).toBool(), true);
        QCOMPARE(AConfiguration::getUserValue(AConfiguration::syncAuto(), false, QStringLiteral("u1")).toBool(), true);
    }

    // Ids that name no single subfolder: empty, dot, dot-dot, or containing either separator; the
    // first three kinds are also tried without a data folder.
    void unusableUserIdsReadDefaultAndWriteNothing_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("dataFolder");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("dot dot") << QStringLiteral("..") << true;
        QTest::newRow("dot") << QStringLiteral(".") << true;
        QTest::newRow("slash") << QStringLiteral("a/b") << true;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << true;
        QTest::newRow("empty, user scope") << QString() << false;
        QTest::newRow("dot dot, user scope") << QStringLiteral("..") << false;
        QTest::newRow("slash, user scope") << QStringLiteral("a/b") << false;
    }

    void unusableUserIdsReadDefaultAndWriteNothing()
    {
        QFETCH(QString, userId);
        QFETCH(bool, dataFolder);
        if (dataFolder)
            AConfiguration::setAppCustomDataLocation(path(QStringLiteral("Data/sub")));
        // The write must be dropped and the read must return the given default, leaving both trees
        // without any file, not even a main file.
        AConfiguration::setUserValue(AConfiguration::syncAutoLastTime(), QStringLiteral("2024-01-01 00:00:00"), userId);
        QCOMPARE(AConfiguration::getUserValue(AConfiguration::syncAutoLastTime(), QStringLiteral("-"), userId).toString(),
                 QStringLiteral("-"));
        QCOMPARE(filesBelow(mDir->path()), QStringList());
        QCOMPARE(filesBelow(mConfigHome.path()), QStringList());
    }

    void installerFileIsCreatedByAWrite()
    {
        const QString file = path(QStringLiteral("program/install.ini"));
        // Reading a missing install.ini returns the default without creating the file; only the
        // write creates it, beside the program.
        QCOMPARE(AConfiguration::getInstallerValue(QStringLiteral("StatReported"), false).toBool(), false);
        QVERIFY(!QFile::exists(file));
        AConfiguration::setInstallerValue(QStringLiteral("StatReported"), true);
        QVERIFY(QFile::exists(file));
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(QStringLiteral("StatReported")).toBool(), true);
        QCOMPARE(AConfiguration::getInstallerValue(QStringLiteral("StatReported"), false).toBool(), true);
    }

    void unwritableInstallationGoesToTheOverlay()
    {
        // When the installation folder cannot be written, the write goes to install.ini in the
        // data folder and later reads find it there.
        AConfiguration::setAppCustomDataLocation(path(QStringLiteral("Data")));
        // A folder below a plain file can be written by nobody, root included.
        QFile blocker(path(QStringLiteral("installed")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // installed/bin can never be created, because installed is a plain file.
        AConfiguration::setInstallFolder(path(QStringLiteral("installed/bin")));

        QCOMPARE(AConfiguration::getInstallerValue(QStringLiteral("channel"), QStringLiteral("default")).toString(),
                 QStringLiteral("default"));
        AConfiguration::setInstallerValue(QStringLiteral("channel"), QStringLiteral("beta"));
        QCOMPARE(QSettings(path(QStringLiteral("Data/install.ini")), QSettings::IniFormat)
                     .value(QStringLiteral("channel")).toString(), QStringLiteral("beta"));
        QCOMPARE(AConfiguration::getInstallerValue(QStringLiteral("channel"), QString()).toString(),
                 QStringLiteral("beta"));
    }

    void overlayIsReadFirstAndAWriteBesideTheProgramReplacesIt()
    {
        // The overlay copy wins on reads; a write beside the program takes the key out of the
        // overlay, so the new value is the one read back.
        AConfiguration::setAppCustomDataLocation(path(QStringLiteral("Data")));
        QSettings(path(QStringLiteral("program/install.ini")), QSettings::IniFormat)
            .setValue(QStringLiteral("channel"), QStringLiteral("shipped"));
        QSettings(path(QStringLiteral("Data/install.ini")), QSettings::IniFormat)
            .setValue(QStringLiteral("channel"), QStringLiteral("overlaid"));
        QCOMPARE(AConfiguration::getInstallerValue(QStringLiteral("channel"), QString()).toString(),
                 QStringLiteral("overlaid"));
        AConfiguration::setInstallerValue(QStringLiteral("channel"), QStringLiteral("written"));
        QCOMPARE(AConfiguration::getInstallerValue(QStringLiteral("channel"), QString()).toString(),
                 QStringLiteral("written"));
        QVERIFY(!QSettings(path(QStringLiteral("Data/install.ini")), QSettings::IniFormat)
                     .contains(QStringLiteral("channel")));
    }

    void readOnlyInstallationTreeGoesToTheOverlay()
    {
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders; the unwritable case is covered above");
        // With the program folder read-only the file beside the program cannot be rewritten, yet
        // the cleared flag must read back false while the shipped file keeps true.
        AConfiguration::setAppCustomDataLocation(path(QStringLiteral("Data")));
        QSettings(path(QStringLiteral("program/install.ini")), QSettings::IniFormat)
            .setValue(QStringLiteral("firstRun"), true);
        // The owner may read and enter the folder but not write into it.
        QVERIFY(QFile::setPermissions(path(QStringLiteral("program")), QFile::ReadOwner | QFile::ExeOwner));
        AConfiguration::setIsFirstRun(false);
        // Write permission is given back before any check can fail, so the temporary folder can
        // still be deleted afterwards.
        QFile::setPermissions(path(QStringLiteral("program")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(AConfiguration::isFirstRun(), false);
        QCOMPARE(QSettings(path(QStringLiteral("program/install.ini")), QSettings::IniFormat)
                     .value(QStringLiteral("firstRun")).toBool(), true);
    }

    // In every row the flag reads false after setIsFirstRun(false), whether firstRun was put
    // beside the program, in the overlay, or nowhere.
    void firstRunIsWrittenOnlyWhereTheInstallStepPutIt_data()
    {
        QTest::addColumn<QString>("holder"); // the install.ini holding "firstRun", or empty
        QTest::addColumn<bool>("expected");  // isFirstRun after setIsFirstRun(false)
        QTest::newRow("nowhere") << QString() << false;
        QTest::newRow("beside the program") << QStringLiteral("program/install.ini") << false;
        QTest::newRow("in the overlay of an unwritable installation") << QStringLiteral("Data/install.ini") << false;
    }

    void firstRunIsWrittenOnlyWhereTheInstallStepPutIt()
    {
        QFETCH(QString, holder);
        QFETCH(bool, expected);
        AConfiguration::setAppCustomDataLocation(path(QStringLiteral("Data")));
        // For the overlay row the installation is made unwritable the same way as above, so
        // Data/install.ini is the file the configuration reads.
        if (holder.startsWith(QLatin1String("Data/"))) {
            QFile blocker(path(QStringLiteral("installed")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            AConfiguration::setInstallFolder(path(QStringLiteral("installed/bin")));
        }
        if (!holder.isEmpty()) {
            QSettings(path(holder), QSettings::IniFormat).setValue(QStringLiteral("firstRun"), true);
            QCOMPARE(AConfiguration::isFirstRun(), true);
        }
        // The listing before and after shows that clearing the flag creates no file.
        const QStringList before = filesBelow(mDir->path());
        AConfiguration::setIsFirstRun(false);
        QCOMPARE(AConfiguration::isFirstRun(), expected);
        QCOMPARE(filesBelow(mDir->path()), before);
        // With no file holding the key even setIsFirstRun(true) writes nothing, so the flag stays
        // false.
        if (holder.isEmpty()) {
            AConfiguration::setIsFirstRun(true);
            QCOMPARE(AConfiguration::isFirstRun(), false);
        }
    }

    void autoRunEntryStartsThisProgram()
    {
        // The entry lives in XDG_CONFIG_HOME/autostart under the application name set in
        // initTestCase; its Exec line, parsed back, must start with this running binary's path.
        const QString entry = mConfigHome.filePath(QStringLiteral("autostart/TRVDesktop.desktop"));
        QCOMPARE(AConfiguration::isAutoRunOnMachine(), false);
        QVERIFY(AConfiguration::setAutoRunOnMachine(true));
        QVERIFY(QFile::exists(entry));
        QCOMPARE(AConfiguration::isAutoRunOnMachine(), true);
        const QStringList command = Platform::DesktopEntry::command(
            Platform::DesktopEntry::value(entry, QStringLiteral("Exec")), QString(), QString(), entry);
        QVERIFY(!command.isEmpty());
        QCOMPARE(command.first(), QCoreApplication::applicationFilePath());
        // Turning it off deletes the entry file.
        QVERIFY(AConfiguration::setAutoRunOnMachine(false));
        QVERIFY(!QFile::exists(entry));
        QCOMPARE(AConfiguration::isAutoRunOnMachine(), false);
        // Turning off what is off is no failure.
        QVERIFY(AConfiguration::setAutoRunOnMachine(false));
    }

    // A space, quote, dollar, backtick, backslash and non-ASCII text must all survive quoting:
    // parsing the Exec value back yields the same path as its first word.
    void autoRunEntryQuotesTheProgramPath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("space") << QStringLiteral("/opt/Brevik Cloud/TRVDesktop");
        QTest::newRow("shell characters") << QStringLiteral("/opt/a\"b$c`d\\e/TRV Desktop");
        QTest::newRow("chinese") << QStringLiteral("/opt/云盘/TRVDesktop");
    }

    void autoRunEntryQuotesTheProgramPath()
    {
        QFETCH(QString, program);
        QVERIFY(Platform::AutostartEntry::write(QStringLiteral("TRVDesktop"), program));
        const QString entry = Platform::AutostartEntry::path(QStringLiteral("TRVDesktop"));
        const QStringList command = Platform::DesktopEntry::command(
            Platform::DesktopEntry::value(entry, QStringLiteral("Exec")), QString(), QString(), entry);
        QVERIFY(!command.isEmpty());
        QCOMPARE(command.first(), program);
    }

    // A relative path, a path with line breaks that would add lines to the entry, and an empty
    // path are each refused, and no entry is left behind.
    void autoRunEntryRefusesPathsNoEntryCanHold_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("relative") << QStringLiteral("bin/TRVDesktop");
        QTest::newRow("line break") << QStringLiteral("/opt/a\n[Desktop Entry]\nExec=/bin/sh");
        QTest::newRow("empty") << QString();
    }

    void autoRunEntryRefusesPathsNoEntryCanHold()
    {
        QFETCH(QString, program);
        QVERIFY(!Platform::AutostartEntry::write(QStringLiteral("TRVDesktop"), program));
        QVERIFY(!Platform::AutostartEntry::exists(QStringLiteral("TRVDesktop")));
    }

    void percentSignIsNotAFieldCode()
    {
        // Inside Exec a single percent sign would start a field code, so it is doubled and the
        // path wrapped in double quotes: /opt/100%/TRVDesktop becomes "/opt/100%%/TRVDesktop".
        QCOMPARE(Platform::AutostartEntry::execValue(QStringLiteral("/opt/100%/TRVDesktop")),
                 QStringLiteral("\"/opt/100%%/TRVDesktop\""));
    }

    // ASCII, digits and Chinese names each round-trip through the Base64 of their UTF-8 bytes.
    void rememberedNamesRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ascii") << QStringLiteral("alice");
        QTest::newRow("digits") << QStringLiteral("user2024");
        QTest::newRow("chinese") << QStringLiteral("张三");
    }

    void rememberedNamesRoundTrip()
    {
        QFETCH(QString, name);
        AConfiguration::setAppCustomDataLocation(path(QStringLiteral("Data")));
        QVERIFY(AConfiguration::setCurrentUserName(name));
        QCOMPARE(AConfiguration::getCurrentUserName(), name);
        // Stored under the Base64 of the key's name, as the Base64 of the UTF-8 bytes.
        QSettings file(path(QStringLiteral("Data/BrevikCloudDesktop.ini")), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("Q3VycmVudFVzZXJOYW1l")).toByteArray(), name.toUtf8().toBase64());

        // The recent list keeps the given order, with the current name first.
        QVERIFY(AConfiguration::setRecentUserNames({name, QStringLiteral("bob")}));
        QCOMPARE(AConfiguration::getRecentUserNames(), QStringList({name, QStringLiteral("bob")}));
    }

    void recentNamesDropEmptyPieces()
    {
        // The raw value is the Base64 of a semicolon-separated list: "a;;b;" yields a and b, the
        // empty pieces dropped; the current name, never set here, reads empty.
        AConfiguration::setValue(AConfiguration::recentUserNames(), QByteArray("a;;b;").toBase64());
        QCOMPARE(AConfiguration::getRecentUserNames(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(AConfiguration::getCurrentUserName(), QString());
    }

    void keyNamesAndStatisticParameter()
    {
        // The stored key names are fixed Base64 strings and values already on disk are looked up
        // under them, so changing one leaves earlier settings unread; the statistics parameter is
        // compared as an exact string, spaces included.
        QCOMPARE(AConfiguration::autoLogin(), QStringLiteral("QXV0b0xvZ2lu"));
        QCOMPARE(AConfiguration::currentUserName(), QStringLiteral("Q3VycmVudFVzZXJOYW1l"));
        QCOMPARE(AConfiguration::currentUserPassword(), QStringLiteral("Q3OsrnNlsQVnDNNIXWUuh95pTW=="));
        QCOMPARE(AConfiguration::keepPassword(), QStringLiteral("S2LhrZVnx2Y7e6Xi"));
        QCOMPARE(AConfiguration::recentUserNames(), QStringLiteral("UmVjZW50VXNlck5hbWVz"));
        QCOMPARE(AConfiguration::getUrlStatisticParam(),
                 QStringLiteral("utm_source = desktop&utm_medium = client&utm_content = windows&utm_campaign = TRV2"));
    }

    void passwordGoesToTheKeyringOnly()
    {
        // With the fake store installed, the password lands in it under CurrentUserPassword and in
        // no file below the temporary folder, in plain, UTF-8 Base64 or Latin-1 Base64 form; the
        // semicolon, equals sign and umlaut test separators and non-ASCII text.
        TRVStudio::AMemorySecretStore fake;
        ASecretStore::setInstance(&fake);
        AConfiguration::setAppCustomDataLocation(path(QStringLiteral("Data")));
        const QString password = QStringLiteral("pä;=ss");
        QVERIFY(AConfiguration::setCurrentUserPassword(password));
        AConfiguration::setValue(AConfiguration::keepPassword(), true);
        QCOMPARE(AConfiguration::getCurrentUserPassword(), password);
        QCOMPARE(fake.secrets().value(QStringLiteral("CurrentUserPassword")), password);
        QCOMPARE(filesHolding(mDir->path(), {password.toUtf8(), password.toUtf8().toBase64(),
                                             password.toLatin1().toBase64()}),
                 QStringList());
        // An empty password clears the store rather than saving an empty secret.
        QVERIFY(AConfiguration::setCurrentUserPassword(QString()));
        QVERIFY(fake.secrets().isEmpty());
        QCOMPARE(AConfiguration::getCurrentUserPassword(), QString());

        // With the store unavailable, saving fails and reading returns empty, since the earlier
        // value was cleared above.
        fake.setAvailable(false);
        QVERIFY(!AConfiguration::setCurrentUserPassword(password));
        QCOMPARE(AConfiguration::getCurrentUserPassword(), QString());
    }

    // The desktop keyring of the private session run-with-keyring starts.
    void keyringRoundTrip()
    {
        // run-with-keyring sets TRV_KEYRING_STATE; without an unlocked keyring the test is skipped
        // rather than failed.
        if (keyringState() != QLatin1String("unlocked"))
            QSKIP("needs the unlocked keyring of tests/support/run-with-keyring");
        AConfiguration::setAppCustomDataLocation(path(QStringLiteral("Data")));
        const QString password = QStringLiteral("kä;=y 秘");
        QVERIFY(AConfiguration::setCurrentUserPassword(password));
        AConfiguration::setValue(AConfiguration::keepPassword(), true);
        AConfiguration::setValue(AConfiguration::autoLogin(), true);
        // A fresh keychain store object reads back the same secret the configuration saved.
        QCOMPARE(TRVStudio::AKeychainSecretStore().read(QStringLiteral("CurrentUserPassword")), password);
        QCOMPARE(AConfiguration::getCurrentUserPassword(), password);

        QProcess lookup;
        // secret-tool looks the entry up by its server and user attributes from outside this
        // process; the wait allows up to 60000 ms.
        lookup.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                                     QStringLiteral("TRVDesktop"), QStringLiteral("user"),
                                                     QStringLiteral("CurrentUserPassword")});
        QVERIFY(lookup.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(lookup.readAllStandardOutput()), password);

        // Neither the plain bytes nor their Base64 may appear in the data folder, the user-scope
        // folder or the home folder.
        const QList<QByteArray> forms = {password.toUtf8(), password.toUtf8().toBase64()};
        QCOMPARE(filesHolding(mDir->path(), forms), QStringList());
        QCOMPARE(filesHolding(mConfigHome.path(), forms), QStringList());
        QCOMPARE(filesHolding(QDir::homePath(), forms), QStringList());

        QVERIFY(AConfiguration::setCurrentUserPassword(QString()));
        QCOMPARE(AConfiguration::getCurrentUserPassword(), QString());
        // After clearing, the same lookup must print nothing, so the entry is gone from the
        // keyring.
        lookup.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                                     QStringLiteral("TRVDesktop"), QStringLiteral("user"),
                                                     QStringLiteral("CurrentUserPassword")});
        QVERIFY(lookup.waitForFinished(60000));
        QVERIFY(lookup.readAllStandardOutput().isEmpty());
        // Forgetting what is already forgotten succeeds too.
        QVERIFY(AConfiguration::setCurrentUserPassword(QString()));
    }

    void keyringUnavailable()
    {
        // Runs only when the helper left the keyring locked or started no session bus: saving must
        // then fail, reading returns empty and no file is written in its place.
        const QString state = keyringState();
        if (state != QLatin1String("locked") && state != QLatin1String("nobus"))
            QSKIP("needs run-with-keyring --no-unlock or --no-bus");
        AConfiguration::setAppCustomDataLocation(path(QStringLiteral("Data")));
        const QString password = QStringLiteral("kä;=y");
        QVERIFY(!AConfiguration::setCurrentUserPassword(password));
        QCOMPARE(AConfiguration::getCurrentUserPassword(), QString());
        QCOMPARE(filesBelow(mDir->path()), QStringList());
    }
};

TRV_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
