// "configuration.ini" beside the program: defaults without it, the switches as Qt reads
// them, and the token taken only from a private file of this user, never logged.
#include "TRVStartupParameters.h"

#include "DesktopTestMain.h"

#include <QFile>
#include <QTemporaryDir>

using Brevik::Pav::TRVDesktop::TRVStartupParameters;

namespace {

// A function-local static, so the plain-function message handler below and the test slots share
// one list for the whole run; load() clears it before each row so counts cover only that row.
QStringList& capturedMessages()
{
    static QStringList messages;
    return messages;
}

// Matches the QtMessageHandler signature and ignores type and context, keeping every message text
// so a test can search it for the secret or count the messages.
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedMessages() << message;
}

// A marker token: a captured message that contains it fails the row.
const char* const Secret = "tok-3f9a-SECRET";

} // namespace

class StartupParametersTest : public QObject
{
    Q_OBJECT

private:
    // Taken from the class itself, so the tests write exactly the file that the constructor and
    // load() read.
    QString filePath() const { return TRVStartupParameters::configurationFilePath(); }

    // Truncates so that a shorter content fully replaces an earlier one, and sets the mode only
    // after closing, once the content is in place.
    void writeFile(const QByteArray& content, QFile::Permissions permissions)
    {
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        QVERIFY(file.setPermissions(permissions));
    }

private slots:
    // init runs before every test function and every data row, so each starts with no file;
    // removing a file that is absent only returns false.
    void init() { QFile::remove(filePath()); }
    // Leaves no configuration file behind after the last test.
    void cleanupTestCase() { QFile::remove(filePath()); }

    // Each row gives whether the file exists, its bytes, whether group and others may read it,
    // then the six values the object must end with.
    void load_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("groupReadable");
        QTest::addColumn<QString>("dataLocation");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("workspaceId");
        QTest::addColumn<bool>("switchWorkspace");
        QTest::addColumn<bool>("autoRun");
        QTest::addColumn<bool>("checkVersion");

        // Shared by the 0600 and 0644 rows, so that only the file mode differs between them.
        const QByteArray startup = QByteArray("[Startup]\nAppDataLocation=/data/demo\nToken=") + Secret
                                   + "\nWorkspaceId=ws-7\n";
        // "no file" and "empty file" expect the same defaults and differ only in what load()
        // returns.
        QTest::newRow("no file") << false << QByteArray() << false << "" << "" << "" << true << true << true;
        QTest::newRow("empty file") << true << QByteArray() << false << "" << "" << "" << true << true << true;
        QTest::newRow("only UI") << true << QByteArray("[UI]\nAutoRunEnabled=false\n") << false << "" << ""
                                 << "" << true << false << true;
        QTest::newRow("switch empty") << true << QByteArray("[UI]\nSwitchWorkspaceEnabled=\n") << false << ""
                                      << "" << "" << false << true << true;
        QTest::newRow("switch 0") << true << QByteArray("[UI]\nSwitchWorkspaceEnabled=0\n") << false << "" << ""
                                  << "" << false << true << true;
        QTest::newRow("switch false") << true << QByteArray("[UI]\nCheckVersionEnabled=false\n") << false << ""
                                      << "" << "" << true << true << false;
        QTest::newRow("switch FALSE") << true << QByteArray("[UI]\nCheckVersionEnabled=FALSE\n") << false << ""
                                      << "" << "" << true << true << false;
        // From the rows, only an empty value, "0" and "false" in any case turn a switch off; "no"
        // and "1" leave it on.
        QTest::newRow("switch no") << true << QByteArray("[UI]\nAutoRunEnabled=no\n") << false << "" << ""
                                   << "" << true << true << true;
        QTest::newRow("switch 1") << true << QByteArray("[UI]\nAutoRunEnabled=1\n") << false << "" << "" << ""
                                  << true << true << true;
        QTest::newRow("token, mode 0600") << true << startup << false << "/data/demo" << Secret << "ws-7" << true
                                          << true << true;
        // With group and others able to read, the token and the workspace id stay empty while the
        // data location is still read.
        QTest::newRow("token, mode 0644") << true << startup << true << "/data/demo" << "" << "" << true << true
                                          << true;
    }

    // One object per row: the constructor loads, and load says whether the file is there.
    void load()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, content);
        QFETCH(bool, groupReadable);
        if (present) {
            // Mode 0600 by default; groupReadable adds read for group and others, giving 0644.
            QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
            if (groupReadable)
                permissions |= QFile::ReadGroup | QFile::ReadOther;
            writeFile(content, permissions);
        }
        capturedMessages().clear();
        // Installed before construction because the constructor reads the file too: a refused
        // token in the 0644 row gives one message from the constructor and one from load(), two in
        // all.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        TRVStartupParameters parameters;
        const bool loaded = parameters.load();
        // Restored right after the two reads, so the list holds only their messages.
        qInstallMessageHandler(previous);

        // load() reports whether the file exists, so an empty file still gives true.
        QCOMPARE(loaded, present);
        QTEST(parameters.getAppDataLocation(), "dataLocation");
        QTEST(parameters.getToken(), "token");
        QTEST(parameters.getWorkspaceId(), "workspaceId");
        QTEST(parameters.isSwitchWorkspaceEnabled(), "switchWorkspace");
        QTEST(parameters.isAutoRunEnabled(), "autoRun");
        QTEST(parameters.isCheckVersionEnabled(), "checkVersion");
        for (const QString& message : capturedMessages())
            QVERIFY2(!message.contains(QLatin1String(Secret)), qPrintable(message));
        // A refused token is said, without the token, once per read.
        QCOMPARE(capturedMessages().size(), groupReadable ? 2 : 0);
    }

    // A link to a private file is not the user's own file.
    void tokenBehindLinkIgnored()
    {
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString target = elsewhere.filePath(QStringLiteral("real.ini"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Startup]\nToken=") + Secret + "\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        // The configuration path becomes a link to a 0600 file holding the secret, and the token
        // read through it must stay empty.
        QVERIFY(QFile::link(target, filePath()));
        // Any refusal message goes into the list instead of the test output; only the
        // constructor's read takes place here.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        TRVStartupParameters parameters;
        qInstallMessageHandler(previous);
        QVERIFY(parameters.getToken().isEmpty());
    }

    // A second read sees the file as it is then; without the file nothing changes.
    void reloadKeepsValuesWithoutFile()
    {
        writeFile(QByteArray("[Startup]\nWorkspaceId=ws-1\nToken=t1\n[UI]\nAutoRunEnabled=false\n"),
                  QFile::ReadOwner | QFile::WriteOwner);
        TRVStartupParameters parameters;
        QCOMPARE(parameters.getToken(), QStringLiteral("t1"));
        QVERIFY(QFile::remove(filePath()));
        // With the file gone, load() returns false and the token and the AutoRunEnabled switch
        // keep their earlier values.
        QVERIFY(!parameters.load());
        QCOMPARE(parameters.getToken(), QStringLiteral("t1"));
        QVERIFY(!parameters.isAutoRunEnabled());
        writeFile(QByteArray("[Startup]\nToken=t2\n"), QFile::ReadOwner | QFile::WriteOwner);
        // The new file has no WorkspaceId and no [UI] section, yet the workspace id empties and
        // autorun turns on again, so a read that finds a file starts from defaults instead of
        // merging.
        QVERIFY(parameters.load());
        QCOMPARE(parameters.getToken(), QStringLiteral("t2"));
        QVERIFY(parameters.getWorkspaceId().isEmpty());
        QVERIFY(parameters.isAutoRunEnabled());
    }
};

TRV_DESKTOP_TEST_MAIN(StartupParametersTest)
#include "tst_startupparameters.moc"
