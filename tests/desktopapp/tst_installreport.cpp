// The one-time install report: the address it picks, what the service receives, and
// the flag in the user's data folder that keeps it to one report.

#include "DesktopTestMain.h"
#include "LocalServiceForClient.h"
#include "TRVStatisticManager.h"
#include "WaitUntil.h"

#include <ACloudWorld.h>
#include <AConfiguration.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Brevik::Pav;
using TRVDesktop::TRVStatisticManager;
namespace ls = corvela::localservice;

using Interfaces = QList<TRVStatisticManager::InterfaceAddresses>;
Q_DECLARE_METATYPE(Interfaces)

namespace {

// Requests to this path are the only ones that reports() counts as install reports, so any other
// traffic to the local service is ignored by the checks.
const char* const kReportPath = "/workspace/installation";

// Builds one interface entry from plain strings so the data rows stay readable; each address
// string is parsed by QHostAddress, so a string it cannot parse becomes a null address rather than
// an error.
TRVStatisticManager::InterfaceAddresses interface(const QString& hardware, const QStringList& addresses)
{
    TRVStatisticManager::InterfaceAddresses entry;
    entry.hardwareAddress = hardware;
    for (const QString& address : addresses)
        entry.addresses.append(QHostAddress(address));
    return entry;
}

} // namespace

class InstallReportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void addressChoice_data();
    void addressChoice();
    void reportReachesTheService_data();
    void reportReachesTheService();
    void reportedOncePerUser();

private:
    std::vector<ls::RecordedRequest> reports() const;

    QTemporaryDir mDir;
    std::unique_ptr<ls::LocalService> mService;
    std::unique_ptr<QTemporaryDir> mData;
    std::unique_ptr<QTemporaryDir> mProgram;
};

// The XDG homes are pointed into the temporary folder before anything reads settings, so whatever
// the code writes there lands in the test's folder and not in the real user's home; one local
// service serves every test.
void InstallReportTest::initTestCase()
{
    QVERIFY(mDir.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/share")));
    std::string error;
    mService = TrvTest::startLocalServiceForClient(mDir.path() + QStringLiteral("/service"), &error);
    QVERIFY2(mService, error.c_str());
}

void InstallReportTest::cleanupTestCase()
{
    if (mService)
        mService->stop();
}

// Each test gets fresh data and program folders, so the flag left by reportedOncePerUser cannot
// make a later test skip its report; clearing the recorded requests keeps reports() to this test's
// traffic.
void InstallReportTest::init()
{
    mService->clearRequests();
    mData = std::make_unique<QTemporaryDir>();
    mProgram = std::make_unique<QTemporaryDir>();
    QVERIFY(mData->isValid() && mProgram->isValid());
    TRVStudio::ACloudWorld::setDataLocation(mData->path());
    TRVStudio::AConfiguration::setInstallFolder(mProgram->path());
}

void InstallReportTest::cleanup()
{
    TRVStudio::ACloudWorld::setDataLocation(QString());
    TRVStudio::AConfiguration::setInstallFolder(QString());
}

// Matches the path exactly, so a request to a longer or differently cased path does not count.
std::vector<ls::RecordedRequest> InstallReportTest::reports() const
{
    std::vector<ls::RecordedRequest> found;
    for (const ls::RecordedRequest& request : mService->requests()) {
        if (request.path == kReportPath)
            found.push_back(request);
    }
    return found;
}

// ---------------------------------------------------------------------------------------------

void InstallReportTest::addressChoice_data()
{
    QTest::addColumn<Interfaces>("interfaces");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("hardware");
    // Both addresses end in ".1" and are passed over, so nothing qualifies and both results stay
    // empty.
    QTest::newRow("only addresses ending in .1")
        << Interfaces{interface("00:00:00:00:00:00", {"127.0.0.1"}), interface("AA:BB:CC:00:00:01", {"192.168.0.1"})}
        << "" << "";
    QTest::newRow("10.0.0.1 passed over, 10.0.0.11 taken")
        << Interfaces{interface("AA:BB:CC:00:00:02", {"10.0.0.1", "10.0.0.11"})} << "10.0.0.11" << "AA:BB:CC:00:00:02";
    QTest::newRow("IPv6 never")
        << Interfaces{interface("AA:BB:CC:00:00:03", {"fe80::1:2", "2001:db8::5"}),
                      interface("AA:BB:CC:00:00:04", {"::ffff:1.2.3.4", "172.16.0.5"})}
        << "172.16.0.5" << "AA:BB:CC:00:00:04";
    QTest::newRow("first qualifying interface wins")
        << Interfaces{interface("AA:BB:CC:00:00:05", {"127.0.0.1"}), interface("AA:BB:CC:00:00:06", {"10.1.2.3"}),
                      interface("AA:BB:CC:00:00:07", {"10.9.9.9"})}
        << "10.1.2.3" << "AA:BB:CC:00:00:06";
    QTest::newRow("no interface") << Interfaces{} << "" << "";
}

void InstallReportTest::addressChoice()
{
    QFETCH(Interfaces, interfaces);
    const TRVStatisticManager::ChosenAddress chosen = TRVStatisticManager::chooseAddress(interfaces);
    QTEST(chosen.ip, "ip");
    QTEST(chosen.hardwareAddress, "hardware");
}

void InstallReportTest::reportReachesTheService_data()
{
    QTest::addColumn<QString>("installFile");
    QTest::addColumn<QString>("channel");
    QTest::newRow("no install.ini") << "" << "official";
    QTest::newRow("channel of the installation") << "[General]\nchannel=partner-7\n" << "partner-7";
}

void InstallReportTest::reportReachesTheService()
{
    QFETCH(QString, installFile);
    QFETCH(QString, channel);
    // An empty row value means no install.ini exists in the program folder, which is the case
    // expected to give the "official" channel.
    if (!installFile.isEmpty()) {
        QFile file(mProgram->filePath(QStringLiteral("install.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(installFile.toUtf8());
    }
    TRVStatisticManager::reportInstallInfo();
    // The report is sent without blocking, so the test polls until the service has recorded it
    // instead of checking right after the call.
    QVERIFY(TrvTest::waitUntil([&] { return !reports().empty(); }));
    const ls::RecordedRequest request = reports().front();
    QCOMPARE(request.method, std::string("POST"));
    // rfind with position 0 only matches at the start, so this is a prefix test on the header.
    QVERIFY(request.header("Authorization").rfind("Basic ", 0) == 0);
    const QByteArray body = QByteArray::fromStdString(request.body);
    QJsonParseError error;
    const QJsonObject report = QJsonDocument::fromJson(body, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(report.keys().size(), 6);
    QCOMPARE(report.value("os").toString(), QStringLiteral("Linux"));
    QCOMPARE(report.value("clientVersion").toString(), QStringLiteral("3.5.3(90)"));
    QCOMPARE(report.value("channel").toString(), channel);
    // The expected address is worked out by the same chooser over this machine's real interfaces,
    // so the test holds on any machine, including one where both values come out empty.
    const TRVStatisticManager::ChosenAddress chosen =
        TRVStatisticManager::chooseAddress(TRVStatisticManager::machineInterfaces());
    QCOMPARE(report.value("ip").toString(), chosen.ip);
    QCOMPARE(report.value("hardware").toString(), chosen.hardwareAddress);
    // The members in the order the service reads them.
    const QList<QByteArray> order{"\"hardware\"", "\"ip\"", "\"os\"", "\"channel\"", "\"clientName\"",
                                  "\"clientVersion\""};
    // Each key must appear after the previous one; starting at -1 also fails a missing key, since
    // indexOf then returns -1 and -1 > -1 is false.
    int at = -1;
    for (const QByteArray& key : order) {
        const int next = body.indexOf(key);
        QVERIFY2(next > at, key.constData());
        at = next;
    }
}

void InstallReportTest::reportedOncePerUser()
{
    QVERIFY(!TRVStatisticManager::isReported());
    TRVStatisticManager::reportInstallInfo();
    QVERIFY(TrvTest::waitUntil([&] { return reports().size() == 1; }));
    QVERIFY(TRVStatisticManager::isReported());
    // The flag lies in the user's data folder; the installation's folder is left alone.
    QCOMPARE(QFileInfo(TRVStatisticManager::reportFlagFile()).absolutePath(), QDir(mData->path()).absolutePath());
    // The flag is the StatReported value of install.ini in the data folder, read back as a
    // boolean.
    QVERIFY(QSettings(mData->filePath(QStringLiteral("install.ini")), QSettings::IniFormat)
                .value(QStringLiteral("StatReported"))
                .toBool());
    QVERIFY(!QFileInfo::exists(mProgram->filePath(QStringLiteral("install.ini"))));
    TRVStatisticManager::reportInstallInfo();
    // A missing second report cannot be polled for, so the test waits a fixed 300 ms and then
    // expects the count still to be one.
    QTest::qWait(300);
    QCOMPARE(reports().size(), size_t(1));
}

TRV_DESKTOP_TEST_MAIN(InstallReportTest)
#include "tst_installreport.moc"
