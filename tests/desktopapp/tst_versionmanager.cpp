// The version manager and "更新提示" against the local service's release document and
// installer: when the dialog is shown, the check's time limit and answers, the download
// with its end report, the handover of the installer and what a failed handover does.

#include "AVersionUpdateDialog.h"
#include "DesktopFakes.h"
#include "DesktopTestMain.h"
#include "LocalServiceForClient.h"
#include "TRVVersionManager.h"
#include "WaitUntil.h"

#include <ACloudWorld.h>
#include <AConfiguration.h>
#include <BVersionUpdater.h>
#include <Dialogs/AWarningDialog.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Brevik::Pav;
using TRVDesktop::AVersionUpdateDialog;
using TRVDesktop::TRVVersionManager;
using TRVStudio::AConfiguration;
namespace ls = corvela::localservice;

namespace {

// Each version check is expected to fetch this path: eachCheckAnswersOnce counts three requests to
// it after three checks. The faults that cut or hold the release document are keyed on a GET of
// it.
const char* const kReleasePath = "/client/desktop/ReleaseHistory.xml";
// serveRelease joins this to the service's base URL in the release document's path attribute, so
// every installer download comes here. Faults on a GET of this path cut the installer short or
// hold it back.
const char* const kInstallerPath = "/client/desktop/TRVDesktopSetup-3.6.0.exe";
// Longer than any test here runs: a held answer is let go by the test, never by the clock.
const int kHeldMs = 120000;

// Looks the child up by object name anywhere under the dialog, and a missing child counts as not
// visible. isVisibleTo judges it against the dialog alone, so the answer does not depend on
// whether the dialog itself is on screen yet.
bool isVisibleIn(QWidget* dialog, const char* name)
{
    auto* widget = dialog->findChild<QWidget*>(QLatin1String(name));
    return widget && widget->isVisibleTo(dialog);
}

// A missing child fails the test through QVERIFY2, with the name as its message. That returns from
// this helper only, so the caller carries on. Otherwise a left-button click lands in the middle of
// the widget.
void click(QWidget* dialog, const char* name)
{
    auto* widget = dialog->findChild<QWidget*>(QLatin1String(name));
    QVERIFY2(widget, name);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Gives an empty string when no label has that name, so a renamed label shows up as a failed
// comparison rather than a crash.
QString textOf(QWidget* dialog, const char* name)
{
    auto* label = dialog->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QString();
}

} // namespace

// QtTest runs each private slot as a test and wraps each one in init and cleanup. Each _data slot
// feeds rows to the slot of the same name, which then runs once per row.
class VersionManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void whenTheDialogShows_data();
    void whenTheDialogShows();
    void checkAnswers_data();
    void checkAnswers();
    void eachCheckAnswersOnce();
    void reminderChoice();
    void downloadHandsTheInstallerOver();
    void downloadCutShortReturnsToTheOffer();
    void progressBelowTheEndDoesNotAccept();
    void cancelledThenRestarted();
    void failedHandOver_data();
    void failedHandOver();
    void closingTheOffer_data();
    void closingTheOffer();
    void downloadFromTheSettings_data();
    void downloadFromTheSettings();

private:
    void serveRelease(const QString& version, bool forced);
    bool check(TRVVersionManager& versions, QList<QVariant>* answer = nullptr);
    int requestsFor(const char* path) const;

    // Root of the run's temporary files: the XDG config, data and cache folders and the local
    // service's folder all live under it until the test object is destroyed.
    QTemporaryDir mDir;
    std::unique_ptr<ls::LocalService> mService;
    // Made anew in each init, so every test gets its own empty data location.
    std::unique_ptr<QTemporaryDir> mData;
    // The bytes the service hands out as the installer; a finished download must match them byte
    // for byte.
    QByteArray mInstaller;
    // Records each file URL handed to the desktop in files, and acceptFiles decides whether such a
    // handover succeeds. init resets both.
    TrvTest::RecordingDesktop mDesktop;
    // Counts calls of the exit handler that each test installs on its manager; init sets it back
    // to zero.
    int mExits = 0;
};

// Points the XDG config, data and cache locations into mDir before the service or any settings are
// touched, then starts the service there. A start failure stops the whole run with the service's
// own error text.
void VersionManagerTest::initTestCase()
{
    QVERIFY(mDir.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/cache")));
    std::string error;
    mService = TrvTest::startLocalServiceForClient(mDir.path() + QStringLiteral("/service"), &error);
    QVERIFY2(mService, error.c_str());
    // 300000 bytes, so a download cut after 1000 bytes leaves most of the installer unread.
    mInstaller = QByteArray(300000, 'x');
    mService->setInstaller(mInstaller.toStdString());
    // The recording desktop stays installed for every test. cleanupTestCase removes it before
    // mDesktop is destroyed.
    Platform::setDesktopPlatform(&mDesktop);
}

void VersionManagerTest::cleanupTestCase()
{
    Platform::setDesktopPlatform(nullptr);
    if (mService)
        mService->stop();
}

// Faults and recorded requests left by the previous test are dropped first, so fault lists and
// requestsFor see only this test's traffic. The desktop is reset to an empty record that accepts
// handovers.
void VersionManagerTest::init()
{
    mService->clearFaults();
    mService->clearRequests();
    mData = std::make_unique<QTemporaryDir>();
    QVERIFY(mData->isValid());
    TRVStudio::ACloudWorld::setDataLocation(mData->path());
    mDesktop.files.clear();
    mDesktop.acceptFiles = true;
    mExits = 0;
}

void VersionManagerTest::cleanup()
{
    // Only the location is cleared; the temporary folder itself stays until the next init replaces
    // mData.
    TRVStudio::ACloudWorld::setDataLocation(QString());
}

// Serves one latest release whose installer path is an absolute URL on the service. For example,
// "3.6.0" with forced false gives version="3.6.0", a path made of the base URL followed by
// kInstallerPath, and forceUpdate="false".
void VersionManagerTest::serveRelease(const QString& version, bool forced)
{
    mService->setReleaseDocument(QStringLiteral("<releases><latest version=\"%1\" path=\"%2\" forceUpdate=\"%3\"/>"
                                                "</releases>")
                                     .arg(version, QString::fromStdString(mService->baseUrl()) + kInstallerPath,
                                          forced ? QStringLiteral("true") : QStringLiteral("false"))
                                     .toStdString());
}

// The spy is connected before checkNewVersion, so an answer emitted during the call is still
// caught. After the first answer, a 20 ms pause lets a stray second one arrive, and the check
// counts as good only with exactly one. A waitUntil timeout or a second answer gives false;
// otherwise answer receives the signal's arguments.
bool VersionManagerTest::check(TRVVersionManager& versions, QList<QVariant>* answer)
{
    QSignalSpy spy(&versions, &TRVVersionManager::versionAvailable);
    versions.checkNewVersion();
    if (!TrvTest::waitUntil([&] { return !spy.isEmpty(); }))
        return false;
    QTest::qWait(20);
    if (spy.count() != 1)
        return false;
    if (answer)
        *answer = spy.first();
    return true;
}

// Counts recorded requests of any method whose path equals path; repeated requests count each
// time.
int VersionManagerTest::requestsFor(const char* path) const
{
    int count = 0;
    for (const ls::RecordedRequest& request : mService->requests())
        count += request.path == path ? 1 : 0;
    return count;
}

// ---------------------------------------------------------------------------------------------

void VersionManagerTest::whenTheDialogShows_data()
{
    // The dialog shows for a newer release unless it is optional and ignored; a forced release
    // shows even when ignored. The row with "3.5.3(90)" expects no dialog, so that version is not
    // treated as newer.
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<bool>("ignore");
    QTest::addColumn<bool>("shown");
    QTest::newRow("newer, optional") << "3.6.0" << false << false << true;
    QTest::newRow("newer, forced") << "3.6.0" << true << false << true;
    QTest::newRow("same version") << "3.5.3(90)" << false << false << false;
    QTest::newRow("optional, ignored") << "3.6.0" << false << true << false;
    QTest::newRow("forced, ignored") << "3.6.0" << true << true << true;
}

void VersionManagerTest::whenTheDialogShows()
{
    QFETCH(QString, version);
    QFETCH(bool, forced);
    QFETCH(bool, ignore);
    QFETCH(bool, shown);
    serveRelease(version, forced);
    // The ignore choice is stored before the manager is built and before the check runs.
    AConfiguration::setValue(AConfiguration::versionIgnore(), ignore);
    TRVVersionManager versions(nullptr);
    versions.setExitHandler([this] { ++mExits; });
    QVERIFY(check(versions));
    QString first;
    QString second;
    bool remindShown = false;
    // The driver's function runs for each modal dialog shown during runUpdateDialog. Here it reads
    // both info labels and the reminder area, then closes the dialog with its title-bar close
    // button.
    TrvTest::ModalDriver driver([&](QWidget* modal) {
        first = textOf(modal, "infoLabel1");
        second = textOf(modal, "infoLabel2");
        remindShown = isVisibleIn(modal, "remindContainer");
        click(modal, "sysCloseButton");
    });
    const bool stop = versions.runUpdateDialog(nullptr);
    QCOMPARE(driver.seen(), shown ? 1 : 0);
    // runUpdateDialog reports true, and the exit handler runs once, only when a forced offer was
    // shown and closed. Closing an optional offer, or showing none, lets the caller go on.
    QCOMPARE(stop, shown && forced);
    QCOMPARE(mExits, shown && forced ? 1 : 0);
    if (shown) {
        QCOMPARE(first, forced ? QStringLiteral("您的Corvela") : QStringLiteral("Corvela有新版本啦，"));
        QCOMPARE(second, forced ? QStringLiteral("需要更新后才能继续使用！") : QStringLiteral("功能更强大，快去试试吧！"));
        QCOMPARE(remindShown, !forced);
    }
    // Closing the offer never starts a download, so nothing may be handed to the desktop.
    QVERIFY(mDesktop.files.isEmpty());
}

void VersionManagerTest::checkAnswers_data()
{
    // In every row versionAvailable is emitted exactly once; a failed check answers false with an
    // empty version.
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("cutShort");
    QTest::addColumn<bool>("hasNew");
    QTest::addColumn<bool>("failed");
    QTest::newRow("answer with a newer release") << 60000 << false << true << false;
    // The document is held: the limit surely ends the check first.
    QTest::newRow("time limit 0") << 0 << false << false << true;
    // Cut after 30 bytes, the release document cannot be read whole, so the check fails even
    // though the service answered.
    QTest::newRow("document cut short") << 60000 << true << false << true;
}

void VersionManagerTest::checkAnswers()
{
    QFETCH(int, timeoutMs);
    QFETCH(bool, cutShort);
    QFETCH(bool, hasNew);
    QFETCH(bool, failed);
    serveRelease(QStringLiteral("3.6.0"), false);
    if (cutShort) {
        ls::Fault fault;
        fault.cutAfterBytes = 30;
        mService->addFault("GET", kReleasePath, fault);
    }
    if (timeoutMs == 0) {
        ls::Fault held;
        held.delayMs = kHeldMs;
        mService->addFault("GET", kReleasePath, held);
    }
    // The guard lets held answers go when the test leaves, including after a failed QVERIFY
    // returns early.
    const auto release = qScopeGuard([this] { mService->endDelays(); });
    // The limit is stored before the manager is built; the last line puts 3000 back for later
    // tests.
    AConfiguration::setValue(AConfiguration::versionCheckTimeout(), timeoutMs);
    TRVVersionManager versions(nullptr);
    QList<QVariant> answer;
    QVERIFY(check(versions, &answer));
    QCOMPARE(answer.at(0).toBool(), hasNew);
    QCOMPARE(answer.at(1).toString(), hasNew ? QStringLiteral("3.6.0") : QString());
    // isLastCheckFailed tells a failed check apart from a successful one that found nothing newer,
    // since both answer false.
    QCOMPARE(versions.isLastCheckFailed(), failed);
    // After a timeout the check must be over, not still waiting on the held document.
    QVERIFY(!versions.isChecking());
    AConfiguration::setValue(AConfiguration::versionCheckTimeout(), 3000);
}

void VersionManagerTest::eachCheckAnswersOnce()
{
    // Serves the same version as the no-dialog row, so each round is a successful "nothing newer"
    // answer.
    serveRelease(QStringLiteral("3.5.3(90)"), false);
    TRVVersionManager versions(nullptr);
    QSignalSpy spy(&versions, &TRVVersionManager::versionAvailable);
    // The spy counts across rounds, so round n waits for the n-th answer. The final count of three
    // requests rules out retries and second connections.
    for (int round = 1; round <= 3; ++round) {
        versions.checkNewVersion();
        QVERIFY(TrvTest::waitUntil([&] { return spy.count() >= round; }));
        // Another answer (a late one, or a second connection) would show up here.
        QTest::qWait(100);
        QCOMPARE(spy.count(), round);
        QVERIFY(!versions.isLastCheckFailed());
    }
    QCOMPARE(requestsFor(kReleasePath), 3);
}

void VersionManagerTest::reminderChoice()
{
    // The two check boxes exclude each other, and each toggle writes versionIgnore at once.
    AConfiguration::setValue(AConfiguration::versionIgnore(), false);
    AVersionUpdateDialog dialog(false);
    auto* ignore = dialog.findChild<QCheckBox*>(QStringLiteral("ignoreCheckBox"));
    auto* remind = dialog.findChild<QCheckBox*>(QStringLiteral("remindCheckBox"));
    QVERIFY(!ignore->isChecked() && remind->isChecked());
    ignore->setChecked(true);
    QVERIFY(!remind->isChecked());
    // Each read passes the opposite of the expected value as its default, so a pass proves a value
    // was really stored.
    QVERIFY(AConfiguration::getValue(AConfiguration::versionIgnore(), false).toBool());
    remind->setChecked(true);
    QVERIFY(!ignore->isChecked());
    QVERIFY(!AConfiguration::getValue(AConfiguration::versionIgnore(), true).toBool());
    // A new dialog takes its initial check state from the stored value. The setting goes back to
    // false for later tests.
    AConfiguration::setValue(AConfiguration::versionIgnore(), true);
    AVersionUpdateDialog again(false);
    QVERIFY(again.findChild<QCheckBox*>(QStringLiteral("ignoreCheckBox"))->isChecked());
    QVERIFY(!again.findChild<QCheckBox*>(QStringLiteral("remindCheckBox"))->isChecked());
    AConfiguration::setValue(AConfiguration::versionIgnore(), false);
}

void VersionManagerTest::downloadHandsTheInstallerOver()
{
    // Clicking update must show the progress area and disable the close button for the whole
    // download.
    serveRelease(QStringLiteral("3.6.0"), false);
    TRVVersionManager versions(nullptr);
    versions.setExitHandler([this] { ++mExits; });
    QVERIFY(check(versions));
    QList<QList<QVariant>> reports;
    connect(&versions, &TRVVersionManager::downloadNewVersionProgressUpdated, this,
            [&](bool ok, int value) { reports.append({ok, value}); });
    bool fileThereAtAccept = false;
    TrvTest::ModalDriver driver([&](QWidget* modal) {
        // Connected before the click, so the accepted signal of this download is caught. It
        // records whether the installer file already exists at the moment the dialog accepts,
        // which is before the handover.
        connect(qobject_cast<QDialog*>(modal), &QDialog::accepted, this,
                [&] { fileThereAtAccept = QFileInfo(versions.getUpdater()->getInstallFile()).isFile(); });
        click(modal, "updateButton");
        QVERIFY(isVisibleIn(modal, "progressContainer"));
        QVERIFY(!modal->findChild<QWidget*>(QStringLiteral("sysCloseButton"))->isEnabled());
    });
    // A successful handover makes runUpdateDialog report true and run the exit handler once.
    QVERIFY(versions.runUpdateDialog(nullptr));
    QVERIFY(fileThereAtAccept);
    const QString installer = versions.getUpdater()->getInstallFile();
    QCOMPARE(mDesktop.files, (QList<QUrl>{QUrl::fromLocalFile(installer)}));
    // A local absolute path gives three slashes after "file:"; the second check rules out a
    // fourth.
    QVERIFY(mDesktop.files.first().toString().startsWith(QStringLiteral("file:///")));
    QVERIFY(!mDesktop.files.first().toString().startsWith(QStringLiteral("file:////")));
    QCOMPARE(mExits, 1);
    QFile file(installer);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The saved file must equal the served installer byte for byte.
    QCOMPARE(file.readAll(), mInstaller);
    // Only the last report says 100.
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.last(), (QList<QVariant>{true, 100}));
    for (int i = 0; i + 1 < reports.size(); ++i)
        QVERIFY(reports.at(i).at(1).toInt() < 100);
}

void VersionManagerTest::downloadCutShortReturnsToTheOffer()
{
    serveRelease(QStringLiteral("3.6.0"), false);
    ls::Fault fault;
    fault.cutAfterBytes = 1000;
    // With the installer cut after 1000 bytes, the driver sees three modals in turn: the offer
    // (where it starts the download), the warning with the failure message, and the offer again.
    mService->addFault("GET", kInstallerPath, fault);
    TRVVersionManager versions(nullptr);
    versions.setExitHandler([this] { ++mExits; });
    QVERIFY(check(versions));
    int offers = 0;
    QString message;
    bool backToOffer = false;
    TrvTest::ModalDriver driver([&](QWidget* modal) {
        if (qobject_cast<TRVStudio::AWarningDialog*>(modal)) {
            message = textOf(modal, "contentLabel");
            click(modal, "okButton");
            return;
        }
        // offers tells the first showing of the offer apart from the one after the failed
        // download.
        if (++offers == 1) {
            click(modal, "updateButton");
            return;
        }
        // The second offer must be back in its first state: update area shown, progress area
        // hidden and close enabled. Closing it then ends the run with false, no handover and no
        // exit.
        backToOffer = isVisibleIn(modal, "updateContainer") && !isVisibleIn(modal, "progressContainer")
                      && modal->findChild<QWidget*>(QStringLiteral("sysCloseButton"))->isEnabled();
        click(modal, "sysCloseButton");
    });
    QVERIFY(!versions.runUpdateDialog(nullptr));
    QCOMPARE(message, QStringLiteral("获取安装包失败，请重试！"));
    QVERIFY(backToOffer);
    QVERIFY(mDesktop.files.isEmpty());
    QCOMPARE(mExits, 0);
}

void VersionManagerTest::progressBelowTheEndDoesNotAccept()
{
    // The bar follows each report, and only a report of 100 accepts the dialog; 99 must not.
    AVersionUpdateDialog dialog(true);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    dialog.slotDownloadProgressUpdated(true, 0);
    dialog.slotDownloadProgressUpdated(true, 99);
    QCOMPARE(bar->value(), 99);
    QCOMPARE(accepted.count(), 0);
    dialog.slotDownloadProgressUpdated(true, 100);
    QCOMPARE(accepted.count(), 1);
}

void VersionManagerTest::cancelledThenRestarted()
{
    serveRelease(QStringLiteral("3.6.0"), false);
    // The first download is held back until the cancel has met it running.
    ls::Fault slow;
    slow.delayMs = kHeldMs;
    // times = 1 limits the fault to the first matching request, so only the first download is
    // held.
    slow.times = 1;
    mService->addFault("GET", kInstallerPath, slow);
    const auto release = qScopeGuard([this] { mService->endDelays(); });
    TRVVersionManager versions(nullptr);
    versions.setExitHandler([this] { ++mExits; });
    QVERIFY(check(versions));
    QList<QList<QVariant>> reports;
    connect(&versions, &TRVVersionManager::downloadNewVersionProgressUpdated, this,
            [&](bool ok, int value) { reports.append({ok, value}); });
    int warnings = 0;
    bool backToOffer = false;
    TrvTest::ModalDriver driver([&](QWidget* modal) {
        if (qobject_cast<TRVStudio::AWarningDialog*>(modal)) {
            ++warnings;
            click(modal, "okButton");
            return;
        }
        click(modal, "updateButton");
        // Each timer has the modal as its context, so it is dropped if the modal is destroyed
        // before it fires. modal is captured by value because the driver's argument is gone by the
        // time the timer runs.
        QTimer::singleShot(200, modal, [&, modal] {
            click(modal, "cancelProgressButton");
            // The next download is not held, also when the first never reached the service.
            mService->clearFaults();
            mService->endDelays();
            // Read right after the cancel: the offer must be back at once, with the update area
            // shown and the progress area hidden. Three hundred milliseconds later the second
            // download starts; it must finish with one handover, one exit and no warning.
            backToOffer = isVisibleIn(modal, "updateContainer") && !isVisibleIn(modal, "progressContainer");
            QTimer::singleShot(300, modal, [modal] { click(modal, "updateButton"); });
        });
    });
    QVERIFY(versions.runUpdateDialog(nullptr));
    QVERIFY(backToOffer);
    QCOMPARE(warnings, 0);
    QCOMPARE(mExits, 1);
    QCOMPARE(mDesktop.files.size(), 1);
    // The cancelled download reported nothing; the second one each step once.
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.last(), (QList<QVariant>{true, 100}));
    int last = -1;
    // Every report must be ok and strictly above the one before, so no value from the cancelled
    // download and no repeat can sit in the sequence.
    for (const QList<QVariant>& report : reports) {
        QVERIFY(report.at(0).toBool());
        QVERIFY2(report.at(1).toInt() > last, qPrintable(QString::number(report.at(1).toInt())));
        last = report.at(1).toInt();
    }
}

void VersionManagerTest::failedHandOver_data()
{
    // A refused handover shows the failure warning; only a forced release then ends the client.
    QTest::addColumn<bool>("forced");
    QTest::newRow("optional: the login goes on") << false;
    QTest::newRow("forced: the client ends") << true;
}

void VersionManagerTest::failedHandOver()
{
    QFETCH(bool, forced);
    serveRelease(QStringLiteral("3.6.0"), forced);
    // The desktop refuses files, so the download completes and the handover is tried once (files
    // still records the attempt) but fails. The warning carries the failure message under its own
    // title.
    mDesktop.acceptFiles = false;
    TRVVersionManager versions(nullptr);
    versions.setExitHandler([this] { ++mExits; });
    QVERIFY(check(versions));
    QString message;
    QString title;
    TrvTest::ModalDriver driver([&](QWidget* modal) {
        if (auto* warning = qobject_cast<TRVStudio::AWarningDialog*>(modal)) {
            message = textOf(modal, "contentLabel");
            title = warning->getTitle();
            click(modal, "okButton");
            return;
        }
        click(modal, "updateButton");
    });
    // runUpdateDialog returns forced, and the exit handler runs only for a forced release.
    QCOMPARE(versions.runUpdateDialog(nullptr), forced);
    QCOMPARE(mDesktop.files.size(), 1);
    QCOMPARE(message, QStringLiteral("获取安装包失败，请重试！"));
    QCOMPARE(title, QStringLiteral("升级"));
    QCOMPARE(mExits, forced ? 1 : 0);
}

void VersionManagerTest::closingTheOffer_data()
{
    QTest::addColumn<bool>("forced");
    QTest::newRow("optional") << false;
    QTest::newRow("forced") << true;
}

// An optional offer closed is made again at the next attempt; a forced one ends the client.
void VersionManagerTest::closingTheOffer()
{
    // Two runs on one manager after a single check, each closing at once. Both runs show the
    // dialog, and a forced release reports true and exits each time, two exits in all.
    QFETCH(bool, forced);
    serveRelease(QStringLiteral("3.6.0"), forced);
    TRVVersionManager versions(nullptr);
    versions.setExitHandler([this] { ++mExits; });
    QVERIFY(check(versions));
    TrvTest::ModalDriver driver([&](QWidget* modal) { click(modal, "sysCloseButton"); });
    QCOMPARE(versions.runUpdateDialog(nullptr), forced);
    QCOMPARE(versions.runUpdateDialog(nullptr), forced);
    QCOMPARE(driver.seen(), 2);
    QCOMPARE(mExits, forced ? 2 : 0);
    QVERIFY(mDesktop.files.isEmpty());
}

// "立即更新" of the settings: the download under a progress dialog, then the handover.
void VersionManagerTest::downloadFromTheSettings_data()
{
    // handedOver means the desktop received the installer, and message means one failure warning
    // was shown; a refused handover has both.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<bool>("message");
    QTest::newRow("complete") << "complete" << true << false;
    QTest::newRow("cut short") << "cut" << false << true;
    QTest::newRow("handover refused") << "refused" << true << true;
    QTest::newRow("cancelled") << "cancel" << false << false;
}

void VersionManagerTest::downloadFromTheSettings()
{
    QFETCH(QString, how);
    QFETCH(bool, handedOver);
    QFETCH(bool, message);
    serveRelease(QStringLiteral("3.6.0"), false);
    ls::Fault fault;
    if (how == QLatin1String("cut"))
        fault.cutAfterBytes = 1000;
    // A cancelled download is held until the test is done with it.
    if (how == QLatin1String("cancel"))
        fault.delayMs = kHeldMs;
    // Only the cut and cancel rows add a fault; the complete and refused rows download untouched.
    if (fault.cutAfterBytes >= 0 || fault.delayMs)
        mService->addFault("GET", kInstallerPath, fault);
    const auto release = qScopeGuard([this] { mService->endDelays(); });
    // Only the refused row makes the desktop turn the installer down.
    mDesktop.acceptFiles = how != QLatin1String("refused");
    TRVVersionManager versions(nullptr);
    versions.setExitHandler([this] { ++mExits; });
    QVERIFY(check(versions));
    int messages = 0;
    // Every modal is either the failure warning, whose text is checked before it is closed, or the
    // progress dialog, which must say it is downloading. In the cancel row its cancel button is
    // clicked 200 ms later, while the held download is still waiting.
    TrvTest::ModalDriver driver([&](QWidget* modal) {
        if (qobject_cast<TRVStudio::AWarningDialog*>(modal)) {
            ++messages;
            QCOMPARE(textOf(modal, "contentLabel"), QStringLiteral("获取安装包失败，请重试！"));
            click(modal, "okButton");
            return;
        }
        QCOMPARE(textOf(modal, "infoLabel"), QStringLiteral("下载中..."));
        if (how == QLatin1String("cancel"))
            QTimer::singleShot(200, modal, [modal] { click(modal, "cancelButton"); });
    });
    // runDownloadDialog returns nothing, so the outcome is read from the desktop's record, the
    // warning count and the exit count. An exit follows only a handover that succeeded.
    versions.runDownloadDialog(nullptr);
    QCOMPARE(mDesktop.files.size(), handedOver ? 1 : 0);
    QCOMPARE(messages, message ? 1 : 0);
    QCOMPARE(mExits, handedOver && !message ? 1 : 0);
}

TRV_DESKTOP_TEST_MAIN(VersionManagerTest)
#include "tst_versionmanager.moc"
