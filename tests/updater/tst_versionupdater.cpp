// The version updater: reading the release document, comparing versions, and fetching the
// installer from the local service, including the faults that must never leave a partial
// or foreign installer behind as if it were good.

#include "BVersionReplyHandler.h"
#include "BVersionUpdateManager.h"
#include "BVersionUpdater.h"
#include "LocalService.h"
#include "LocalServiceForClient.h"
#include "ServiceConfig.h"
#include "TestMain.h"

#include <ApplicationSettings.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <memory>

namespace ls = corvela::localservice;
using namespace Brevik::Pav;
using TRVCommon::ApplicationSettings;
using TRVController::BVersionReplyHandler;
using TRVController::BVersionUpdateManager;
using TRVController::BVersionUpdater;

namespace {

// Converts the std::string values that the local service API returns, such as baseUrl(), into the
// QString form that the updater calls and comparisons take.
QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

constexpr int kWaitMs = 60000; // a guard against a hung test, not a timing assertion

// Builds the 300000-byte installer body that the service serves and the tests compare byte for
// byte with the stored file, so a cut or substituted download cannot compare equal. The cut-short
// fault at 100000 bytes falls well inside it.
QByteArray installerBytes()
{
    QByteArray bytes;
    // Byte i is (i * 131 + 7) & 0xff. For example, i = 0 gives 7, i = 1 gives 138, and i = 2 gives
    // 269 & 0xff = 13.
    for (int i = 0; i < 300000; ++i)
        bytes.append(static_cast<char>((i * 131 + 7) & 0xff));
    return bytes;
}

// Starts a second, independent service on its own data folder, unlike the one set up through
// startLocalServiceForClient. It returns nullptr when start() fails, so the caller's
// QVERIFY(other) stops the test instead of using a dead service.
std::unique_ptr<ls::LocalService> startService(const QString& dataDir)
{
    auto service = std::make_unique<ls::LocalService>(TrvTest::localServiceOptions(dataDir));
    if (!service->start())
        return nullptr;
    return service;
}

} // namespace

// One local service is shared by every test function for the whole run. init() resets its faults,
// its recorded requests and the updater's temp folder, so no test sees another's state.
class VersionUpdaterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void isOlder_data();
    void isOlder();
    void releaseDocument_data();
    void releaseDocument();
    void installerFileName_data();
    void installerFileName();
    void progressNeedsANewPercent();

    void checkAgainstService_data();
    void checkAgainstService();
    void checkFailsOnErrorStatus();
    void checkRefusesUnconfiguredHost_data();
    void checkRefusesUnconfiguredHost();
    void updateWithoutNewVersionSendsNothing();

    void downloadInstaller_data();
    void downloadInstaller();
    void downloadFailureLeavesNoFile_data();
    void downloadFailureLeavesNoFile();
    void downloadFromUnconfiguredHostRefused();
    void cancelledDownloadLeavesNoFile();
    void progressStaysBelowTheEnd();

private:
    // The release document address on the shared service; checkNewVersion is pointed here by
    // check().
    QString releaseUrl() const { return qs(mService->baseUrl()) + QStringLiteral("/client/desktop/ReleaseHistory.xml"); }
    QString installerUrl(const QString& name) const
    {
        return qs(mService->baseUrl()) + QStringLiteral("/client/desktop/") + name;
    }
    // Wraps a version and an installer address in a complete release document; extra is placed
    // verbatim inside the latest element.
    QString releaseDocument(const QString& version, const QString& path, const QString& extra = QString()) const;
    // Checks against the local service and waits for the answer.
    bool check(BVersionUpdater& updater, const QString& current, QList<QVariant>* answer = nullptr);
    // Starts the download and waits for its outcome; false when none came.
    bool download(BVersionUpdater& updater, QList<QList<QVariant>>* reports);
    // Counts the requests the shared service has recorded since init() whose path starts with
    // prefix.
    int requestsFor(const std::string& prefix) const;
    // Lists the plain files directly inside folder, hidden and system ones included, so a leftover
    // partial file is still seen.
    static QStringList filesIn(const QString& folder);

    // Holds the XDG folders and the service data for the whole run, so the paths put into the
    // environment stay valid until the last test.
    QTemporaryDir mDir;
    std::unique_ptr<ls::LocalService> mService;
    // The exact bytes handed to the service as its installer, kept for the digest and content
    // comparisons.
    QByteArray mInstaller;
};

void VersionUpdaterTest::initTestCase()
{
    QVERIFY(mDir.isValid());
    // Qt's standard locations on Linux follow XDG_DATA_HOME and XDG_CACHE_HOME, so these are set
    // before the service or any updater is created, keeping written files inside mDir.
    qputenv("XDG_DATA_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/cache")));
    std::string error;
    mService = TrvTest::startLocalServiceForClient(mDir.path() + QStringLiteral("/service"), &error);
    // The error text filled in by startLocalServiceForClient becomes the failure message.
    QVERIFY2(mService, error.c_str());
    mInstaller = installerBytes();
    // Set once, so every download test is served the same bytes unless a fault changes the reply.
    mService->setInstaller(mInstaller.toStdString());
}

void VersionUpdaterTest::cleanupTestCase()
{
    // mService is null when initTestCase failed, so stop() is only called on a started service.
    if (mService)
        mService->stop();
}

void VersionUpdaterTest::init()
{
    // Faults and the request log carry over between test functions unless cleared here.
    // requestsFor and the empty-request checks rely on starting from zero.
    mService->clearFaults();
    mService->clearRequests();
    const QString temp = ApplicationSettings::tempDataLocation();
    // An empty location would turn temp + '/' + name into a path under the file system root, so
    // the test stops before removing anything.
    QVERIFY(!temp.isEmpty());
    // Only files at the top level are removed, because filesIn lists no folders. The later filesIn
    // checks therefore see only what the current test wrote.
    for (const QString& name : filesIn(temp))
        QFile::remove(temp + QLatin1Char('/') + name);
}

// The history entry is always version 1.0.0 with forceUpdate false. Only the path is escaped, so
// an '&' in an address keeps the XML well formed, while version and extra go in as given. For
// example, version 3.6.0 with extra sha256="AB" yields <latest version="3.6.0" path="..."
// forceUpdate="false" sha256="AB"/>.
QString VersionUpdaterTest::releaseDocument(const QString& version, const QString& path, const QString& extra) const
{
    return QStringLiteral("<?xml version=\"1.0\"?><releases><latest version=\"%1\" path=\"%2\" forceUpdate=\"false\" %3/>"
                          "<histories><historyRelease version=\"1.0.0\" forceUpdate=\"false\"/></histories></releases>")
        .arg(version, path.toHtmlEscaped(), extra);
}

// The spy exists before checkNewVersion is called, but wait() only succeeds on an emission during
// the wait. An answer emitted synchronously, or more than one answer, therefore makes this return
// false.
bool VersionUpdaterTest::check(BVersionUpdater& updater, const QString& current, QList<QVariant>* answer)
{
    QSignalSpy spy(&updater, &BVersionUpdater::versionAvailable);
    updater.checkNewVersion(releaseUrl(), current);
    if (!spy.wait(kWaitMs) || spy.count() != 1)
        return false;
    // The answer is laid out as {has newer release, version, force}.
    if (answer)
        *answer = spy.takeFirst();
    return true;
}

// Returns false at once when updateNewVersion refuses to start, with no reports collected.
bool VersionUpdaterTest::download(BVersionUpdater& updater, QList<QList<QVariant>>* reports)
{
    QSignalSpy spy(&updater, &BVersionUpdater::downloadNewVersionProgressUpdated);
    if (!updater.updateNewVersion())
        return false;
    // The outcome is the report with 100 that follows the last progress report.
    QDeadlineTimer deadline(kWaitMs);
    // Each report is {success, percent}. The download has ended when a report carries 100 and is
    // either a failure or a success whose install file already exists. For example, {true, 99}
    // keeps waiting, {false, 100} ends, and {true, 100} ends only once the file is on disk.
    auto ended = [&] {
        for (const QList<QVariant>& report : spy) {
            if (report.at(1).toInt() == 100 && (!report.at(0).toBool() || QFileInfo::exists(updater.getInstallFile())))
                return true;
        }
        return false;
    };
    // Polls in 50 ms steps until the outcome appears or kWaitMs has passed. The reports themselves
    // carry no ordering guarantee against the file check, so each pass rescans the whole spy.
    while (!ended() && !deadline.hasExpired())
        spy.wait(50);
    // Let anything queued behind the outcome arrive too.
    QTest::qWait(50);
    *reports = QList<QList<QVariant>>(spy.begin(), spy.end());
    // ended() is asked again because the loop may have stopped on the deadline.
    return ended();
}

int VersionUpdaterTest::requestsFor(const std::string& prefix) const
{
    int count = 0;
    for (const auto& request : mService->requests()) {
        // rfind(prefix, 0) == 0 is a starts-with test, so query strings or longer paths under the
        // prefix also count.
        if (request.path.rfind(prefix, 0) == 0)
            ++count;
    }
    return count;
}

QStringList VersionUpdaterTest::filesIn(const QString& folder)
{
    // QDir::Hidden and QDir::System widen the default listing, so dot-files and special files left
    // behind are not missed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// ---------------------------------------------------------------------------------------------

void VersionUpdaterTest::isOlder_data()
{
    // Each row asks whether a is older than b; the row name states the comparison rule it pins
    // down.
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("older");
    QTest::newRow("last part numeric, not textual") << "3.5.2" << "3.5.10" << true;
    QTest::newRow("newer is not older") << "3.5.10" << "3.5.2" << false;
    // Fewer parts count as older even though padding "3.5" with a zero would make the two equal.
    QTest::newRow("fewer parts") << "3.5" << "3.5.0" << true;
    QTest::newRow("more parts") << "3.5.0" << "3.5" << false;
    // The last part "3(90)" counts as 0, so 3.5.0 against 3.5.3 is older.
    QTest::newRow("build suffix counts as 0") << "3.5.3(90)" << "3.5.3" << true;
    QTest::newRow("equal") << "3.6.0" << "3.6.0" << false;
    // "3..5" becomes 3.5 once the empty part is dropped. That equals b, and equal is not older.
    QTest::newRow("empty parts dropped") << "3..5" << "3.5" << false;
    QTest::newRow("first part decides") << "2.9.9" << "3.0.0" << true;
    // An empty a is older than anything, and the next row shows that an empty b makes nothing
    // older.
    QTest::newRow("empty against any") << "" << "1" << true;
    QTest::newRow("any against empty") << "1" << "" << false;
}

void VersionUpdaterTest::isOlder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, older);
    // isOlder is static, so the rows need no handler instance.
    QCOMPARE(BVersionReplyHandler::isOlder(a, b), older);
}

void VersionUpdaterTest::releaseDocument_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("digest");

    // A lower-case "true" counts as forced. The current version "3.5.3(90)" reads as 3.5.0 against
    // 3.6.0.
    QTest::newRow("newer, forced in lower case")
        << "3.5.3(90)" << "<r><latest version=\"3.6.0\" path=\"https://h/s.exe\" forceUpdate=\"true\"/></r>"
        << "3.6.0" << "https://h/s.exe" << true << "";
    // Latest equals current, so version and path stay empty. The forced 3.7 history after latest
    // leaves force false.
    QTest::newRow("not newer: histories after it unread")
        << "3.6.0"
        << "<r><latest version=\"3.6.0\" path=\"p\" forceUpdate=\"TRUE\"/>"
           "<histories><historyRelease version=\"3.7\" forceUpdate=\"TRUE\"/></histories></r>"
        << "" << "" << false << "";
    // The newer forced 3.5.1 history that comes before latest sets force, while version and path
    // are still expected empty.
    QTest::newRow("histories before latest are read")
        << "3.5"
        << "<r><histories><historyRelease version=\"3.5.1\" forceUpdate=\"TRUE\"/></histories>"
           "<latest version=\"3.6\" path=\"p\" forceUpdate=\"false\"/></r>"
        << "" << "" << true << "";
    // The unrelated <other/> element and the older 3.4 entry are passed over. The newer 3.5.5 with
    // "True" forces the 3.6 update.
    QTest::newRow("forced history makes a newer latest forced")
        << "3.5"
        << "<r><latest version=\"3.6\" path=\"p\" forceUpdate=\"false\"/>"
           "<histories><other/><historyRelease version=\"3.4\" forceUpdate=\"TRUE\"/>"
           "<historyRelease version=\"3.5.5\" forceUpdate=\"True\"/></histories></r>"
        << "3.6" << "p" << true << "";
    QTest::newRow("older forced history ignored")
        << "3.5"
        << "<r><latest version=\"3.6\" path=\"p\"/><histories><historyRelease version=\"3.4\" forceUpdate=\"TRUE\"/>"
           "</histories></r>"
        << "3.6" << "p" << false << "";
    // A newer version without a path attribute is still reported, with an empty path.
    QTest::newRow("newer without path") << "1.0" << "<r><latest version=\"2.0\"/></r>" << "2.0" << "" << false << "";
    QTest::newRow("digest taken with the path")
        << "1.0" << "<r><latest version=\"2.0\" path=\"p\" sha256=\"AB12\"/></r>" << "2.0" << "p" << false << "AB12";
    // A latest element nested inside another element is not taken; only the one directly under the
    // root counts.
    QTest::newRow("other elements skipped")
        << "1.0" << "<r><notes><latest version=\"9\"/></notes><latest version=\"2.0\" path=\"p\"/></r>" << "2.0" << "p"
        << false << "";
    // The root is never closed, so every field stays empty even though a complete latest element
    // was read.
    QTest::newRow("not well-formed") << "1.0" << "<r><latest version=\"2.0\" path=\"p\"/>" << "" << "" << false << "";
    QTest::newRow("no XML") << "1.0" << "version=2.0" << "" << "" << false << "";
    QTest::newRow("empty body") << "1.0" << "" << "" << "" << false << "";
}

void VersionUpdaterTest::releaseDocument()
{
    QFETCH(QString, current);
    QFETCH(QString, xml);
    // The handler is built with a null first argument and the current version. readDocument is
    // then fed the UTF-8 bytes directly, with no network involved.
    BVersionReplyHandler handler(nullptr, current);
    handler.readDocument(xml.toUtf8());
    QTEST(handler.getLatestVersion(), "version");
    QTEST(handler.getPath(), "path");
    QTEST(handler.isForceUpdate(), "force");
    QTEST(handler.getDigest(), "digest");
}

void VersionUpdaterTest::installerFileName_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("name");
    // The last path segment is used when it ends in ".exe".
    QTest::newRow("name from the address") << "https://h/d/setup_3.6.0.exe" << "3.6.0" << "setup_3.6.0.exe";
    // Otherwise the name falls back to TRVDesktopSetup-<version>.exe.
    QTest::newRow("not ending in .exe") << "https://h/d/setup?id=3" << "3.6.0" << "TRVDesktopSetup-3.6.0.exe";
    QTest::newRow("suffix is case-sensitive") << "https://h/d/SETUP.EXE" << "3.6" << "TRVDesktopSetup-3.6.exe";
    // An empty name means refused; the name never comes from a version containing a slash.
    QTest::newRow("version with a slash refused") << "https://h/d/x" << "1/../../x" << "";
    QTest::newRow("backslash in the name refused") << "https://h/d/..\\..\\x.exe" << "1" << "";
}

void VersionUpdaterTest::installerFileName()
{
    QFETCH(QString, url);
    QFETCH(QString, version);
    QTEST(BVersionUpdater::installerFileName(url, version), "name");
}

void VersionUpdaterTest::progressNeedsANewPercent()
{
    // The manager forwards raw byte counts, not percentages, as the checks on passed.at(n).at(0)
    // show.
    BVersionUpdateManager own;
    QSignalSpy passed(&own, &BVersionUpdateManager::downloadLatestVersionProgress);
    const qint64 total = 1000;
    // Out of 1000 bytes, 0 is passed on as nothing, 50 is passed on, the repeated 50 adds nothing
    // new, and 120 is passed on, giving exactly two emissions.
    for (qint64 received : {qint64(0), qint64(50), qint64(50), qint64(120)})
        own.onDownloadLatestVersionProgress(received, total);
    QCOMPARE(passed.count(), 2);
    QCOMPARE(passed.at(0).at(0).toLongLong(), qint64(50));
    QCOMPARE(passed.at(1).at(0).toLongLong(), qint64(120));
    // Without a size nothing is reported; a size of 0 always is.
    own.onDownloadLatestVersionProgress(900, -1);
    QCOMPARE(passed.count(), 2);
    own.onDownloadLatestVersionProgress(0, 0);
    QCOMPARE(passed.count(), 3);
}

// Progress never says 100: only the end report does, after the installer is in place.
void VersionUpdaterTest::progressStaysBelowTheEnd()
{
    BVersionUpdater updater;
    QSignalSpy spy(&updater, &BVersionUpdater::downloadNewVersionProgressUpdated);
    // The manager is a child object of the updater. Emitting its signal directly drives the
    // updater's progress handling without any download.
    auto* manager = updater.findChild<BVersionUpdateManager*>();
    QVERIFY(manager);
    emit manager->downloadLatestVersionProgress(1000, 1000);
    emit manager->downloadLatestVersionProgress(500, 0);
    emit manager->downloadLatestVersionProgress(500, -1);
    // All three reports are counted straight after the emits, so the updater forwards them
    // synchronously.
    QCOMPARE(spy.count(), 3);
    // A complete 1000 of 1000 is held at 99, and a total of 0 or -1 reports 0.
    QCOMPARE(spy.at(0), (QList<QVariant>{true, 99}));
    QCOMPARE(spy.at(1), (QList<QVariant>{true, 0}));
    QCOMPARE(spy.at(2), (QList<QVariant>{true, 0}));
}

// ---------------------------------------------------------------------------------------------

void VersionUpdaterTest::checkAgainstService_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("forceText");
    QTest::addColumn<bool>("hasNew");
    QTest::addColumn<bool>("force");
    QTest::newRow("newer") << "3.5.3(90)" << "3.6.0" << "false" << true << false;
    // Mixed-case "True" is read as forced.
    QTest::newRow("newer, forced") << "3.5.3" << "3.6.0" << "True" << true << true;
    // A forced flag on an older release does not force anything, because there is no newer
    // release.
    QTest::newRow("older") << "3.7" << "3.6.0" << "true" << false << false;
    QTest::newRow("same") << "3.6.0" << "3.6.0" << "false" << false << false;
}

void VersionUpdaterTest::checkAgainstService()
{
    QFETCH(QString, current);
    QFETCH(QString, latest);
    QFETCH(QString, forceText);
    QFETCH(bool, hasNew);
    QFETCH(bool, force);
    // The installer address lies on the shared service, so getNewVersionUrl can be compared with
    // it.
    const QString path = installerUrl(QStringLiteral("setup.exe"));
    mService->setReleaseDocument(QStringLiteral("<releases><latest version=\"%1\" path=\"%2\" forceUpdate=\"%3\"/></releases>")
                                     .arg(latest, path, forceText)
                                     .toStdString());
    BVersionUpdater updater;
    QList<QVariant> answer;
    QVERIFY(check(updater, current, &answer));
    QCOMPARE(answer.at(0).toBool(), hasNew);
    QCOMPARE(answer.at(1).toString(), hasNew ? latest : QString());
    QCOMPARE(answer.at(2).toBool(), force);
    QCOMPARE(updater.getNewVersion(), hasNew ? latest : QString());
    QCOMPARE(updater.getNewVersionUrl(), hasNew ? path : QString());
    QCOMPARE(updater.getIsForceUpdate(), force);
    // An answer without a newer release is an answer, not a failure.
    QVERIFY(!updater.isLastCheckFailed());
    // A single check issues exactly one request for the release document.
    QCOMPARE(requestsFor("/client/desktop/ReleaseHistory.xml"), 1);
}

void VersionUpdaterTest::checkFailsOnErrorStatus()
{
    // A first successful check leaves a newer version and address, which the failing checks below
    // must clear.
    mService->setReleaseDocument(releaseDocument(QStringLiteral("9.0"), installerUrl("s.exe")).toStdString());
    BVersionUpdater updater;
    QList<QVariant> answer;
    QVERIFY(check(updater, QStringLiteral("1.0"), &answer));
    QVERIFY(answer.at(0).toBool());

    // A missing document, and one cut short, each reset the earlier answer.
    for (const ls::Fault& fault : {ls::Fault{404, "gone", 0, -1, false, false, -1},
                                   ls::Fault{0, "", 0, 40, false, false, -1}}) {
        // Clearing first means only the current fault is active on the release document.
        mService->clearFaults();
        mService->addFault("GET", "/client/desktop/ReleaseHistory.xml", fault);
        QVERIFY(check(updater, QStringLiteral("1.0"), &answer));
        QCOMPARE(answer, (QList<QVariant>{false, QString(), false}));
        QVERIFY(updater.isLastCheckFailed());
        QVERIFY(updater.getNewVersion().isEmpty());
        QVERIFY(updater.getNewVersionUrl().isEmpty());
        // With the earlier answer cleared there is no new version, so no download can be started.
        QVERIFY(!updater.updateNewVersion());
    }
}

void VersionUpdaterTest::checkRefusesUnconfiguredHost_data()
{
    QTest::addColumn<bool>("plainHttp");
    QTest::newRow("another https host") << false;
    QTest::newRow("plain http") << true;
}

void VersionUpdaterTest::checkRefusesUnconfiguredHost()
{
    QFETCH(bool, plainHttp);
    QTemporaryDir otherDir;
    QVERIFY(otherDir.isValid());
    // This service is not the one set up for the client. The expected result is an empty answer
    // with no request reaching it.
    auto other = startService(otherDir.path());
    QVERIFY(other);
    QString url = qs(other->baseUrl()) + QStringLiteral("/client/desktop/ReleaseHistory.xml");
    // Only the scheme changes; host, port and path stay those of the other service.
    if (plainHttp)
        url = QString(url).replace(QStringLiteral("https://"), QStringLiteral("http://"));
    BVersionUpdater updater;
    QSignalSpy spy(&updater, &BVersionUpdater::versionAvailable);
    updater.checkNewVersion(url, QStringLiteral("0.1"));
    // The refusal still has to arrive as an asynchronous versionAvailable answer.
    QVERIFY(spy.wait(kWaitMs));
    QCOMPARE(spy.first(), (QList<QVariant>{false, QString(), false}));
    QVERIFY(other->requests().empty());
    other->stop();
}

void VersionUpdaterTest::updateWithoutNewVersionSendsNothing()
{
    BVersionUpdater updater;
    QSignalSpy spy(&updater, &BVersionUpdater::downloadNewVersionProgressUpdated);
    QVERIFY(!updater.updateNewVersion());
    // The 20 ms wait gives any queued report time to show up before the count is checked.
    QTest::qWait(20);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(mService->requests().size(), size_t(0));
}

// ---------------------------------------------------------------------------------------------

void VersionUpdaterTest::downloadInstaller_data()
{
    QTest::addColumn<QString>("installerName");
    QTest::addColumn<bool>("withDigest");
    QTest::addColumn<QString>("storedName");
    QTest::newRow("name from the address") << "setup_3.6.0.exe" << false << "setup_3.6.0.exe";
    QTest::newRow("with a matching digest") << "setup_3.6.0.exe" << true << "setup_3.6.0.exe";
}

void VersionUpdaterTest::downloadInstaller()
{
    QFETCH(QString, installerName);
    QFETCH(bool, withDigest);
    QFETCH(QString, storedName);
    // QCryptographicHash gives lower-case hex, and upper-casing it in the document shows the
    // digest comparison ignores case.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(mInstaller, QCryptographicHash::Sha256).toHex());
    const QString extra = withDigest ? QStringLiteral("sha256=\"%1\"").arg(digest.toUpper()) : QString();
    mService->setReleaseDocument(releaseDocument(QStringLiteral("3.6.0"), installerUrl(installerName), extra).toStdString());

    BVersionUpdater updater;
    // The check must come first, since it supplies the installer address that the download uses.
    QVERIFY(check(updater, QStringLiteral("3.5")));
    // An earlier installer of the same name is replaced.
    const QString temp = ApplicationSettings::tempDataLocation();
    const QString target = temp + QLatin1Char('/') + storedName;
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QList<QList<QVariant>> reports;
    QVERIFY(download(updater, &reports));
    QCOMPARE(updater.getInstallFile(), target);
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.last(), (QList<QVariant>{true, 100}));
    int last = -1;
    for (const QList<QVariant>& report : reports) {
        QVERIFY(report.at(0).toBool());
        // Percentages must rise strictly, with 100 only allowed as the end report.
        QVERIFY(report.at(1).toInt() > last || report.at(1).toInt() == 100);
        last = report.at(1).toInt();
    }
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), mInstaller);
    // Only the installer remains in the temp folder, with no partial or side files.
    QCOMPARE(filesIn(temp), QStringList{storedName});
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(temp).constData(), &status), 0);
    // The temp folder must be readable, writable and searchable by its owner only.
    QCOMPARE(status.st_mode & 0777, 0700u);
}

void VersionUpdaterTest::downloadFailureLeavesNoFile_data()
{
    QTest::addColumn<QString>("installerPath");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("cutAfter");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<bool>("wrongDigest");
    QTest::newRow("cut short") << "/client/desktop/setup.exe" << 0 << qint64(100000) << false << false;
    QTest::newRow("connection dropped") << "/client/desktop/setup.exe" << 0 << qint64(-1) << true << false;
    QTest::newRow("missing installer") << "/client/desktop/setup.exe" << 404 << qint64(-1) << false << false;
    QTest::newRow("digest mismatch") << "/client/desktop/setup.exe" << 0 << qint64(-1) << false << true;
}

void VersionUpdaterTest::downloadFailureLeavesNoFile()
{
    QFETCH(QString, installerPath);
    QFETCH(int, status);
    QFETCH(qint64, cutAfter);
    QFETCH(bool, drop);
    QFETCH(bool, wrongDigest);
    // The digest-mismatch row carries a sha256 attribute of the expected length, and the full
    // installer is still served.
    const QString extra = wrongDigest ? QStringLiteral("sha256=\"%1\"").arg(QString(64, QLatin1Char('0'))) : QString();
    mService->setReleaseDocument(
        releaseDocument(QStringLiteral("3.6.0"), qs(mService->baseUrl()) + installerPath, extra).toStdString());
    BVersionUpdater updater;
    QVERIFY(check(updater, QStringLiteral("3.5")));
    ls::Fault fault;
    fault.status = status;
    // An error status gets a short body; the other rows send none.
    fault.body = status ? "not here" : "";
    fault.cutAfterBytes = cutAfter;
    fault.dropConnection = drop;
    // The digest row adds no fault, so its failure comes from the digest check alone.
    if (status || cutAfter >= 0 || drop)
        mService->addFault("GET", installerPath.toStdString(), fault);

    QList<QList<QVariant>> reports;
    QVERIFY(download(updater, &reports));
    // Every failure ends with {false, 100}.
    QCOMPARE(reports.last(), (QList<QVariant>{false, 100}));
    // The install path may be known, but no file may exist there.
    QVERIFY(!QFileInfo::exists(updater.getInstallFile()));
    QCOMPARE(filesIn(ApplicationSettings::tempDataLocation()), QStringList());
}

void VersionUpdaterTest::downloadFromUnconfiguredHostRefused()
{
    QTemporaryDir otherDir;
    QVERIFY(otherDir.isValid());
    auto other = startService(otherDir.path());
    QVERIFY(other);
    other->setInstaller(mInstaller.toStdString());
    // The release document is served by the configured service but points the installer at the
    // other one.
    mService->setReleaseDocument(
        releaseDocument(QStringLiteral("3.6.0"), qs(other->baseUrl()) + QStringLiteral("/client/desktop/x.exe"))
            .toStdString());
    BVersionUpdater updater;
    QList<QVariant> answer;
    QVERIFY(check(updater, QStringLiteral("3.5"), &answer));
    // The check itself succeeds and reports the newer version; the refusal comes only at download.
    QVERIFY(answer.at(0).toBool());
    QList<QList<QVariant>> reports;
    QVERIFY(download(updater, &reports));
    // The refused download produces exactly one report, the failure end, and no progress.
    QCOMPARE(reports, (QList<QList<QVariant>>{{false, 100}}));
    QVERIFY(other->requests().empty());
    QCOMPARE(filesIn(ApplicationSettings::tempDataLocation()), QStringList());
    other->stop();
}

void VersionUpdaterTest::cancelledDownloadLeavesNoFile()
{
    mService->setReleaseDocument(releaseDocument(QStringLiteral("3.6.0"), installerUrl("setup.exe")).toStdString());
    BVersionUpdater updater;
    QVERIFY(check(updater, QStringLiteral("3.5")));
    // The answer is held back until the test ends, so that the cancel surely meets a
    // running request.
    ls::Fault slow;
    // At 2 * kWaitMs the reply cannot arrive before the wait guards run out.
    slow.delayMs = 2 * kWaitMs;
    mService->addFault("GET", "/client/desktop/setup.exe", slow);
    // The delayed replies are released when the function returns, including when a QVERIFY returns
    // early.
    const auto release = qScopeGuard([this] { mService->endDelays(); });
    QSignalSpy spy(&updater, &BVersionUpdater::downloadNewVersionProgressUpdated);
    QVERIFY(updater.updateNewVersion());
    // 100 ms gives the request time to reach the service before the cancel.
    QTest::qWait(100);
    updater.cancelUpdateNewVersion();
    // The end report may already have been emitted during cancelUpdateNewVersion, in which case no
    // wait is needed.
    QVERIFY(spy.count() > 0 || spy.wait(kWaitMs));
    QCOMPARE(spy.last(), (QList<QVariant>{false, 100}));
    QTest::qWait(50);
    // After the extra 50 ms there is still only the one failure report, with no later progress or
    // success.
    QCOMPARE(spy.count(), 1);
    QVERIFY(!QFileInfo::exists(updater.getInstallFile()));
    QCOMPARE(filesIn(ApplicationSettings::tempDataLocation()), QStringList());
}

TRV_TEST_MAIN(VersionUpdaterTest)
#include "tst_versionupdater.moc"
