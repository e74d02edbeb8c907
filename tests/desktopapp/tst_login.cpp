// The login dialog against the local service: warnings, results, the remembered login
// (names in the settings, the password only in the keyring), the automatic login after
// the keyring's answer and one login at a time while the version check is awaited.

#include "ALoginDialog.h"
#include "DesktopFakes.h"
#include "DesktopTestMain.h"
#include "LocalServiceForClient.h"
#include "TRVVersionManager.h"
#include "WaitUntil.h"

#include <ACloudWorld.h>
#include <AConfiguration.h>
#include <Keyring/AMemorySecretStore.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Brevik::Pav;
using TRVDesktop::ALoginDialog;
using TRVDesktop::TRVVersionManager;
using TRVStudio::ACloudWorld;
using TRVStudio::AConfiguration;
namespace ls = corvela::localservice;

namespace {

// Token requests counted by requestsFor; each login attempt that reaches the service adds one.
const char* const kTokenPath = "/oauth2/token";
// The version check fetches this document; delaying it through a fault keeps a check running for
// as long as a test needs.
const char* const kReleasePath = "/client/desktop/ReleaseHistory.xml";

// A keyring that answers a read only when the test lets it.
class SlowSecretStore : public TRVStudio::AMemorySecretStore
{
public:
    // Counts the read, then runs a nested event loop that polls every 5 ms until released is set,
    // so timers and the dialog keep running while the read is pending; if released is never set,
    // the read never returns.
    QString read(const QString& key, bool* ok = nullptr) override
    {
        ++reads;
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (released)
                loop.quit();
        });
        poll.start(5);
        loop.exec();
        return AMemorySecretStore::read(key, ok);
    }
    int reads = 0;
    bool released = false;
};

// A keyring that counts what it is asked to store.
class CountingSecretStore : public TRVStudio::AMemorySecretStore
{
public:
    // Counts every write and still stores the secret, so the later reads and checks see real
    // values.
    bool write(const QString& key, const QString& secret) override
    {
        ++writes;
        return AMemorySecretStore::write(key, secret);
    }
    int writes = 0;
};

} // namespace

class LoginTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void missingNameOrPassword_data();
    void missingNameOrPassword();
    void loginResults_data();
    void loginResults();
    void boxesAreCoupled();
    void recentNamesKeepTheirOrder();
    void namesRoundTrip_data();
    void namesRoundTrip();
    void otherNameEmptiesThePassword();
    void automaticLoginWaitsForTheKeyring();
    void automaticLoginWithoutKeyringStops_data();
    void automaticLoginWithoutKeyringStops();
    void closedDuringTheKeyringReadLogsNobodyIn();
    void oneLoginWhileTheVersionIsAwaited();
    void closedDuringTheVersionWaitLogsNobodyIn();
    void passwordNeverInTheDataFolder();
    void keyringOnlyWhileKeepingThePassword();
    void refusedKeyringIsToldAtTheLogin_data();
    void refusedKeyringIsToldAtTheLogin();
    void picturesTurn();
    void linksOpenInTheBrowser();

private:
    int requestsFor(const char* path) const;
    ALoginDialog* newDialog();
    void fill(ALoginDialog& dialog, const QString& name, const QString& password);
    static QString warningOf(ALoginDialog& dialog);

    QTemporaryDir mDir;
    std::unique_ptr<ls::LocalService> mService;
    std::unique_ptr<QTemporaryDir> mData;
    std::unique_ptr<ACloudWorld> mWorld;
    // The keyring installed for the whole run; tests that install a local store put this one back
    // before the local store goes out of scope.
    TRVStudio::AMemorySecretStore mSecrets;
};

void LoginTest::initTestCase()
{
    QVERIFY(mDir.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(mDir.path() + QStringLiteral("/cache")));
    std::string error;
    mService = TrvTest::startLocalServiceForClient(mDir.path() + QStringLiteral("/service"), &error);
    QVERIFY2(mService, error.c_str());
    // Installed once here and removed in cleanupTestCase, so the global instance never outlives
    // this member.
    TRVStudio::ASecretStore::setInstance(&mSecrets);
}

void LoginTest::cleanupTestCase()
{
    TRVStudio::ASecretStore::setInstance(nullptr);
    if (mService)
        mService->stop();
}

// The release document names this very version, so version checks find nothing newer; the stored
// password is blanked and the keyring made available again, so no test inherits another's secret
// or outage.
void LoginTest::init()
{
    mService->clearFaults();
    mService->clearRequests();
    // This very version: the checks answer without a newer release.
    mService->setReleaseDocument(
        "<releases><latest version=\"3.5.3(90)\" path=\"" + mService->baseUrl()
        + "/client/desktop/setup.exe\" forceUpdate=\"false\"/></releases>");
    mData = std::make_unique<QTemporaryDir>();
    QVERIFY(mData->isValid());
    ACloudWorld::setDataLocation(mData->path());
    mSecrets.setAvailable(true);
    mSecrets.write(QStringLiteral("CurrentUserPassword"), QString());
    mWorld = std::make_unique<ACloudWorld>();
}

// The world is destroyed before the data location is cleared, so it still has its location while
// it goes away.
void LoginTest::cleanup()
{
    mWorld.reset();
    ACloudWorld::setDataLocation(QString());
}

int LoginTest::requestsFor(const char* path) const
{
    int count = 0;
    for (const ls::RecordedRequest& request : mService->requests())
        count += request.path == path ? 1 : 0;
    return count;
}

// Delete-on-close is turned off because the callers own the dialog through unique_ptr; closing it
// would otherwise delete it under them.
ALoginDialog* LoginTest::newDialog()
{
    auto* dialog = new ALoginDialog(mWorld.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    return dialog;
}

void LoginTest::fill(ALoginDialog& dialog, const QString& name, const QString& password)
{
    dialog.findChild<QComboBox*>(QStringLiteral("userComboBox"))->setEditText(name);
    dialog.findChild<QLineEdit*>(QStringLiteral("passwordLineEdit"))->setText(password);
}

// isVisibleTo is relative to the dialog, so this works before the dialog is shown and gives an
// empty string whenever the warning container is hidden.
QString LoginTest::warningOf(ALoginDialog& dialog)
{
    if (!dialog.findChild<QWidget*>(QStringLiteral("warningContainer"))->isVisibleTo(&dialog))
        return QString();
    return dialog.findChild<QLabel*>(QStringLiteral("warningLabel"))->text();
}

// ---------------------------------------------------------------------------------------------

void LoginTest::missingNameOrPassword_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no name") << "" << "alice-pass" << "账号不能为空，请输入";
    QTest::newRow("no password") << "alice" << "" << "密码不能为空，请输入";
}

// The missing field is caught before any request is sent: no token request within 50 ms, no login
// in progress and no user name stored.
void LoginTest::missingNameOrPassword()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, warning);
    std::unique_ptr<ALoginDialog> dialog(newDialog());
    dialog->show();
    fill(*dialog, name, password);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
    QCOMPARE(warningOf(*dialog), warning);
    QVERIFY(!dialog->isLoginInProgress());
    QTest::qWait(50);
    QCOMPARE(requestsFor(kTokenPath), 0);
    // Nothing was remembered either.
    QVERIFY(AConfiguration::getCurrentUserName().isEmpty());
}

void LoginTest::loginResults_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("faultStatus");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("warning");
    // A fault status of 0 means no fault is injected; the "refused" row gets its answer from the
    // service itself, the failing row from an injected 500.
    QTest::newRow("signed in") << "alice-pass" << 0 << true << "";
    QTest::newRow("refused") << "wrong" << 0 << false << "账号或密码不正确，请重新输入";
    QTest::newRow("service failing") << "alice-pass" << 500 << false << "网络错误，请确认网络正常后重试";
}

void LoginTest::loginResults()
{
    QFETCH(QString, password);
    QFETCH(int, faultStatus);
    QFETCH(bool, accepted);
    QFETCH(QString, warning);
    if (faultStatus) {
        ls::Fault fault;
        fault.status = faultStatus;
        fault.body = "down";
        mService->addFault("POST", kTokenPath, fault);
    }
    std::unique_ptr<ALoginDialog> dialog(newDialog());
    QSignalSpy acceptedSpy(dialog.get(), &QDialog::accepted);
    dialog->show();
    fill(*dialog, QStringLiteral("alice"), password);
    auto* button = dialog->findChild<QPushButton*>(QStringLiteral("loginButton"));
    QTest::mouseClick(button, Qt::LeftButton);
    // These are checked straight after the click, before the service can answer, so they show the
    // busy state that the click sets at once.
    QVERIFY(dialog->isLoginInProgress());
    QCOMPARE(button->text(), QStringLiteral("登录中..."));
    QVERIFY(!button->isEnabled());
    QVERIFY(TrvTest::waitUntil([&] { return !dialog->isLoginInProgress(); }));
    QCOMPARE(acceptedSpy.count(), accepted ? 1 : 0);
    QCOMPARE(warningOf(*dialog), warning);
    // After a failure the button must get its label back and be usable again for another try.
    if (!accepted) {
        QCOMPARE(button->text(), QStringLiteral("立即登录"));
        QVERIFY(button->isEnabled());
    }
    QCOMPARE(requestsFor(kTokenPath), 1);
}

// The coupling runs one way: ticking automatic login ticks keep-password, unticking keep-password
// unticks automatic login, but ticking keep-password again does not bring automatic login back.
void LoginTest::boxesAreCoupled()
{
    std::unique_ptr<ALoginDialog> dialog(newDialog());
    auto* keep = dialog->findChild<QCheckBox*>(QStringLiteral("keepPasswordCheckBox"));
    auto* autoLogin = dialog->findChild<QCheckBox*>(QStringLiteral("autoLoginCheckBox"));
    QVERIFY(!keep->isChecked() && !autoLogin->isChecked());
    autoLogin->setChecked(true);
    QVERIFY(keep->isChecked());
    keep->setChecked(false);
    QVERIFY(!autoLogin->isChecked());
    keep->setChecked(true);
    QVERIFY(!autoLogin->isChecked());
}

void LoginTest::recentNamesKeepTheirOrder()
{
    AConfiguration::setRecentUserNames({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    std::unique_ptr<ALoginDialog> dialog(newDialog());
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("userComboBox"));
    QCOMPARE(combo->count(), 3);
    dialog->show();
    fill(*dialog, QStringLiteral("b"), QStringLiteral("whatever"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
    // The name is stored at the click, before the login ends: the chosen name moves to the front
    // and the others keep their order, so a, b, c with b chosen gives b, a, c.
    QCOMPARE(AConfiguration::getRecentUserNames(), (QStringList{"b", "a", "c"}));
    QCOMPARE(AConfiguration::getCurrentUserName(), QStringLiteral("b"));
    // Waiting here keeps the dialog alive until its login has finished.
    QVERIFY(TrvTest::waitUntil([&] { return !dialog->isLoginInProgress(); }));
}

void LoginTest::namesRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ascii") << "alice";
    QTest::newRow("latin") << QString::fromUtf8("José");
    QTest::newRow("chinese") << QString::fromUtf8("张三");
}

void LoginTest::namesRoundTrip()
{
    QFETCH(QString, name);
    {
        std::unique_ptr<ALoginDialog> dialog(newDialog());
        dialog->show();
        fill(*dialog, name, QStringLiteral("not-the-password"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
        QVERIFY(TrvTest::waitUntil([&] { return !dialog->isLoginInProgress(); }));
    }
    QCOMPARE(AConfiguration::getCurrentUserName(), name);
    QCOMPARE(AConfiguration::getRecentUserNames().value(0), name);
    std::unique_ptr<ALoginDialog> again(newDialog());
    QCOMPARE(again->findChild<QComboBox*>(QStringLiteral("userComboBox"))->currentText(), name);
}

void LoginTest::otherNameEmptiesThePassword()
{
    AConfiguration::setCurrentUserName(QStringLiteral("alice"));
    AConfiguration::setRecentUserNames({QStringLiteral("alice")});
    AConfiguration::setValue(AConfiguration::keepPassword(), true);
    AConfiguration::setCurrentUserPassword(QStringLiteral("alice-pass"));
    std::unique_ptr<ALoginDialog> dialog(newDialog());
    auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("passwordLineEdit"));
    // The keyring is asked once the dialog is up.
    QVERIFY(password->text().isEmpty());
    dialog->show();
    QVERIFY(TrvTest::waitUntil([&] { return password->text() == QStringLiteral("alice-pass"); }));
    auto* edit = dialog->findChild<QComboBox*>(QStringLiteral("userComboBox"))->lineEdit();
    edit->setText(QStringLiteral("bob"));
    QVERIFY(password->text().isEmpty());
    edit->setText(QStringLiteral("alice"));
    // Compared without waiting: the password read once from the keyring is held and restored at
    // once when the kept name returns.
    QCOMPARE(password->text(), QStringLiteral("alice-pass"));
}

void LoginTest::automaticLoginWaitsForTheKeyring()
{
    AConfiguration::setCurrentUserName(QStringLiteral("alice"));
    AConfiguration::setValue(AConfiguration::keepPassword(), true);
    AConfiguration::setValue(AConfiguration::autoLogin(), true);
    SlowSecretStore slow;
    slow.write(QStringLiteral("CurrentUserPassword"), QStringLiteral("alice-pass"));
    TRVStudio::ASecretStore::setInstance(&slow);
    std::unique_ptr<ALoginDialog> dialog(newDialog());
    dialog->setAutoLogin(true);
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    // The keyring's read holds the event loop in its own nested loop; the test looks in
    // from a timer well past the delay, then lets the keyring answer.
    int requestsWhileReading = -1;
    bool loginWhileReading = true;
    // Runs well past the automatic-login delay while the read is still pending; the timer is
    // parented to the dialog, so it is dropped if the dialog is destroyed first.
    QTimer::singleShot(ALoginDialog::AUTO_LOGIN_DELAY_MS + 300, dialog.get(), [&] {
        requestsWhileReading = requestsFor(kTokenPath);
        loginWhileReading = dialog->isLoginInProgress();
        slow.released = true;
    });
    dialog->show();
    QVERIFY(TrvTest::waitUntil([&] { return accepted.count() == 1; }));
    // The local store is swapped out before the comparisons, since a failing QCOMPARE returns
    // early and would leave the global pointing at a destroyed object.
    TRVStudio::ASecretStore::setInstance(&mSecrets);
    QCOMPARE(slow.reads, 1);
    QCOMPARE(requestsWhileReading, 0);
    QVERIFY(!loginWhileReading);
    QCOMPARE(requestsFor(kTokenPath), 1);
}

void LoginTest::closedDuringTheKeyringReadLogsNobodyIn()
{
    AConfiguration::setCurrentUserName(QStringLiteral("alice"));
    AConfiguration::setValue(AConfiguration::keepPassword(), true);
    SlowSecretStore slow;
    slow.write(QStringLiteral("CurrentUserPassword"), QStringLiteral("alice-pass"));
    TRVStudio::ASecretStore::setInstance(&slow);
    std::unique_ptr<ALoginDialog> dialog(newDialog());
    dialog->setAutoLogin(true);
    // The dialog is closed first and the keyring released after it, so the read completes on a
    // dialog that is already closed.
    QTimer::singleShot(ALoginDialog::AUTO_LOGIN_DELAY_MS + 200, dialog.get(), [&] {
        dialog->close();
        slow.released = true;
    });
    dialog->show();
    QVERIFY(TrvTest::waitUntil([&] { return slow.released && slow.reads == 1; }));
    // A further 300 ms gives a login that would start after the read time to send its request
    // before the count is taken.
    QTest::qWait(300);
    TRVStudio::ASecretStore::setInstance(&mSecrets);
    QVERIFY(!dialog->isLoginInProgress());
    QCOMPARE(requestsFor(kTokenPath), 0);
}

void LoginTest::automaticLoginWithoutKeyringStops_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("warning");
    // With the keyring reachable, the password is still the empty string that init wrote, so the
    // "kept" password cannot be read.
    QTest::newRow("no keyring") << false << QString() << QStringLiteral("系统密钥环不可用，未能记住密码");
    QTest::newRow("keyring without the password") << true << QString() << QStringLiteral("未能记住密码，请重新输入");
    // After a session ended the dialog comes up with its reason: it stays, first.
    QTest::newRow("no keyring, session ended")
        << false << QStringLiteral("登录已失效，请重新登录")
        << QStringLiteral("登录已失效，请重新登录\n系统密钥环不可用，未能记住密码");
    QTest::newRow("keyring without the password, session ended")
        << true << QStringLiteral("登录已失效，请重新登录")
        << QStringLiteral("登录已失效，请重新登录\n未能记住密码，请重新输入");
}

// The flags say a password was kept but none can be read: both boxes are unticked, the
// dialog says why once, and nobody is logged in.
void LoginTest::automaticLoginWithoutKeyringStops()
{
    QFETCH(bool, reachable);
    QFETCH(QString, reason);
    QFETCH(QString, warning);
    AConfiguration::setCurrentUserName(QStringLiteral("alice"));
    AConfiguration::setValue(AConfiguration::keepPassword(), true);
    AConfiguration::setValue(AConfiguration::autoLogin(), true);
    mSecrets.setAvailable(reachable);
    std::unique_ptr<ALoginDialog> dialog(newDialog());
    dialog->setAutoLogin(true);
    // As the main window gives it, before the dialog is shown.
    dialog->setWarning(reason);
    dialog->show();
    // The reason is shown first and the keyring's message is added later, so the test waits for
    // the warning to change before comparing the whole text.
    QVERIFY(TrvTest::waitUntil([&] { return warningOf(*dialog) != reason; }));
    QCOMPARE(warningOf(*dialog), warning);
    QVERIFY(!dialog->findChild<QCheckBox*>(QStringLiteral("keepPasswordCheckBox"))->isChecked());
    QVERIFY(!dialog->findChild<QCheckBox*>(QStringLiteral("autoLoginCheckBox"))->isChecked());
    // The default passed here is true, so a missing key would fail; only a stored false passes.
    QVERIFY(!AConfiguration::getValue(AConfiguration::keepPassword(), true).toBool());
    QVERIFY(!AConfiguration::getValue(AConfiguration::autoLogin(), true).toBool());
    // The automatic login's moment comes (driven, not waited for) without a login.
    QVERIFY(QMetaObject::invokeMethod(dialog.get(), "slotAutoLoginDelayPassed"));
    QCOMPARE(warningOf(*dialog), warning);
    QCOMPARE(requestsFor(kTokenPath), 0);

    // Said once: the next dialog finds the boxes unticked and says nothing.
    dialog.reset();
    std::unique_ptr<ALoginDialog> next(newDialog());
    next->show();
    // Two passes of the event loop let the work queued at show run before the warning is read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(warningOf(*next), QString());
    QVERIFY(!next->findChild<QCheckBox*>(QStringLiteral("keepPasswordCheckBox"))->isChecked());
}

void LoginTest::oneLoginWhileTheVersionIsAwaited()
{
    // The release document is late (until the clicks below were made); the check's limit
    // is later still.
    AConfiguration::setValue(AConfiguration::versionCheckTimeout(), 120000);
    ls::Fault late;
    late.delayMs = 120000;
    mService->addFault("GET", kReleasePath, late);
    TRVVersionManager versions(nullptr);
    versions.setExitHandler([] {});
    std::unique_ptr<ALoginDialog> dialog(newDialog());
    dialog->setVersionManager(&versions);
    dialog->setCheckVersion(true);
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    dialog->show();
    QVERIFY(versions.isChecking());
    fill(*dialog, QStringLiteral("alice"), QStringLiteral("alice-pass"));
    auto* button = dialog->findChild<QPushButton*>(QStringLiteral("loginButton"));
    // The first click waits inside; a second click, Return and a direct call meanwhile
    // must not start a login of their own.
    QTimer::singleShot(50, dialog.get(), [&] {
        QVERIFY(!button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(dialog.get(), Qt::Key_Return);
        QMetaObject::invokeMethod(dialog.get(), "slotLogin");
        mService->clearFaults();
        mService->endDelays();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(TrvTest::waitUntil([&] { return accepted.count() == 1; }));
    QCOMPARE(requestsFor(kTokenPath), 1);
    // One token request and one release fetch prove the extra triggers neither started a login nor
    // started a second check.
    QCOMPARE(requestsFor(kReleasePath), 1);
    // The timeout is put back for the tests that follow.
    AConfiguration::setValue(AConfiguration::versionCheckTimeout(), 3000);
}

void LoginTest::closedDuringTheVersionWaitLogsNobodyIn()
{
    // The release document is late until the dialog was closed.
    AConfiguration::setValue(AConfiguration::versionCheckTimeout(), 120000);
    ls::Fault late;
    late.delayMs = 120000;
    mService->addFault("GET", kReleasePath, late);
    TRVVersionManager versions(nullptr);
    versions.setExitHandler([] {});
    std::unique_ptr<ALoginDialog> dialog(newDialog());
    dialog->setVersionManager(&versions);
    dialog->setCheckVersion(true);
    QSignalSpy rejected(dialog.get(), &QDialog::rejected);
    dialog->show();
    fill(*dialog, QStringLiteral("alice"), QStringLiteral("alice-pass"));
    QTimer::singleShot(50, dialog.get(), [&] {
        QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("sysCloseButton")), Qt::LeftButton);
        mService->clearFaults();
        mService->endDelays();
    });
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
    // Compared without waiting: rejected is emitted by the time the blocking click returns.
    QCOMPARE(rejected.count(), 1);
    QVERIFY(TrvTest::waitUntil([&] { return !versions.isChecking(); }));
    QTest::qWait(100);
    QCOMPARE(requestsFor(kTokenPath), 0);
    AConfiguration::setValue(AConfiguration::versionCheckTimeout(), 3000);
}

void LoginTest::passwordNeverInTheDataFolder()
{
    // The space and &=+ characters make the raw, Base64 and URL-safe Base64 forms differ, so each
    // search below looks for something distinct.
    const QByteArray password = "bob pass&=+";
    {
        std::unique_ptr<ALoginDialog> dialog(newDialog());
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        dialog->show();
        // Ticking automatic login also ticks keep-password, so the password is meant to be
        // remembered.
        dialog->findChild<QCheckBox*>(QStringLiteral("autoLoginCheckBox"))->setChecked(true);
        fill(*dialog, QStringLiteral("bob"), QString::fromUtf8(password));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
        QVERIFY(TrvTest::waitUntil([&] { return accepted.count() == 1; }));
    }
    // Remembered: in the keyring, and the flags in the settings.
    QCOMPARE(mSecrets.secrets().value(QStringLiteral("CurrentUserPassword")), QString::fromUtf8(password));
    // The defaults are false, so only flags actually stored as true pass.
    QVERIFY(AConfiguration::getValue(AConfiguration::keepPassword(), false).toBool());
    QVERIFY(AConfiguration::getValue(AConfiguration::autoLogin(), false).toBool());
    int files = 0;
    for (const QString& root : {mData->path(), mDir.path() + QStringLiteral("/config"),
                                mDir.path() + QStringLiteral("/share")}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            ++files;
            QVERIFY2(!bytes.contains(password), qPrintable(file.fileName()));
            QVERIFY2(!bytes.contains(password.toBase64()), qPrintable(file.fileName()));
            QVERIFY2(!bytes.contains(password.toBase64(QByteArray::Base64UrlEncoding)), qPrintable(file.fileName()));
        }
    }
    // At least one file must have been searched, so the check cannot pass on empty folders.
    QVERIFY(files > 0);
}

// The keyring is written when a password is kept or was kept, and left alone otherwise.
void LoginTest::keyringOnlyWhileKeepingThePassword()
{
    CountingSecretStore keyring;
    TRVStudio::ASecretStore::setInstance(&keyring);
    const auto attempt = [&](bool keep) {
        std::unique_ptr<ALoginDialog> dialog(newDialog());
        dialog->show();
        dialog->findChild<QCheckBox*>(QStringLiteral("keepPasswordCheckBox"))->setChecked(keep);
        fill(*dialog, QStringLiteral("alice"), QStringLiteral("not-her-password"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
        return TrvTest::waitUntil([&] { return !dialog->isLoginInProgress(); });
    };
    // The first attempt with the box unticked writes nothing, the ticked one stores the password,
    // the next unticked one clears it with a second write, and a further unticked one writes
    // nothing, leaving the count at 2.
    QVERIFY(attempt(false));
    QCOMPARE(keyring.writes, 0);
    QVERIFY(attempt(true));
    QCOMPARE(keyring.writes, 1);
    QCOMPARE(keyring.secrets().value(QStringLiteral("CurrentUserPassword")), QStringLiteral("not-her-password"));
    QVERIFY(attempt(false));
    QCOMPARE(keyring.writes, 2);
    QVERIFY(keyring.secrets().value(QStringLiteral("CurrentUserPassword")).isEmpty());
    QVERIFY(attempt(false));
    QCOMPARE(keyring.writes, 2);
    TRVStudio::ASecretStore::setInstance(&mSecrets);
}

void LoginTest::refusedKeyringIsToldAtTheLogin_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<bool>("autoLogin");
    QTest::addColumn<int>("notices");
    QTest::newRow("keyring refuses") << false << false << 1;
    QTest::newRow("keyring refuses, automatic login ticked") << false << true << 1;
    QTest::newRow("keyring keeps it") << true << true << 0;
}

// A password the keyring would not keep is told when the user ticked the box and logged
// in, not at the next start; the login itself goes on.
void LoginTest::refusedKeyringIsToldAtTheLogin()
{
    QFETCH(bool, reachable);
    QFETCH(bool, autoLogin);
    QFETCH(int, notices);
    mSecrets.setAvailable(reachable);
    QStringList texts;
    // Each modal shown during the login has its label texts collected and is accepted at once, so
    // the login can go on; driver.seen() counts them.
    TrvTest::ModalDriver driver([&](QWidget* modal) {
        for (QLabel* label : modal->findChildren<QLabel*>())
            texts << label->text();
        static_cast<QDialog*>(modal)->accept();
    });
    {
        std::unique_ptr<ALoginDialog> dialog(newDialog());
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        dialog->show();
        dialog->findChild<QCheckBox*>(QStringLiteral("keepPasswordCheckBox"))->setChecked(true);
        dialog->findChild<QCheckBox*>(QStringLiteral("autoLoginCheckBox"))->setChecked(autoLogin);
        fill(*dialog, QStringLiteral("alice"), QStringLiteral("alice-pass"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
        QVERIFY(TrvTest::waitUntil([&] { return accepted.count() == 1; }));
        QCOMPARE(driver.seen(), notices);
        QCOMPARE(texts.join(QString()).contains(QStringLiteral("未能记住密码")), notices > 0);
        // When the keyring refuses, the keep-password box is unticked again after the login.
        QCOMPARE(dialog->findChild<QCheckBox*>(QStringLiteral("keepPasswordCheckBox"))->isChecked(), reachable);
    }
    // The default is the opposite of the expected value, so a missing key fails either row.
    QCOMPARE(AConfiguration::getValue(AConfiguration::keepPassword(), !reachable).toBool(), reachable);
    QCOMPARE(AConfiguration::getValue(AConfiguration::autoLogin(), !reachable).toBool(), reachable && autoLogin);

    // Told once: the next start neither fills a password nor says the same again.
    mSecrets.setAvailable(reachable);
    std::unique_ptr<ALoginDialog> next(newDialog());
    next->show();
    // When the keyring is reachable, the test waits for the kept password to be filled in;
    // otherwise the condition holds at once.
    QVERIFY(TrvTest::waitUntil([&] {
        return !reachable || !next->findChild<QLineEdit*>(QStringLiteral("passwordLineEdit"))->text().isEmpty();
    }));
    QCoreApplication::processEvents();
    QCOMPARE(warningOf(*next), QString());
    // The count is unchanged, so the next start shows no second notice.
    QCOMPARE(driver.seen(), notices);
}

void LoginTest::picturesTurn()
{
    std::unique_ptr<ALoginDialog> dialog(newDialog());
    QCOMPARE(dialog->getSpreadIndex(), 0);
    auto* spread = dialog->findChild<QWidget*>(QStringLiteral("spreadContainer"));
    QVERIFY(spread->styleSheet().contains(QStringLiteral("Login/spread0.png")));
    QList<int> seen;
    for (int i = 0; i < 5; ++i) {
        QMetaObject::invokeMethod(dialog.get(), "slotSpreadTimerTriggered");
        seen << dialog->getSpreadIndex();
    }
    // Five ticks from 0 give 1, 2, 3, 0, 1: four pictures in a cycle, ending on picture 1.
    QCOMPARE(seen, (QList<int>{1, 2, 3, 0, 1}));
    QVERIFY(spread->styleSheet().contains(QStringLiteral("Login/spread1.png")));
}

// "忘记密码？" and "注册新账号" open their pages on the service's hosts through the desktop.
void LoginTest::linksOpenInTheBrowser()
{
    TrvTest::RecordingDesktop desktop;
    Platform::setDesktopPlatform(&desktop);
    std::unique_ptr<ALoginDialog> dialog(newDialog());
    dialog->show();
    for (const char* name : {"forgetLabel", "registerLabel"}) {
        auto* label = dialog->findChild<QWidget*>(QLatin1String(name));
        // The clicks land at each label's centre, and the recording desktop keeps the pages it is
        // asked to open in click order.
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    }
    // The platform is reset before the comparisons, so a failing check does not leave it pointing
    // at the local recorder.
    Platform::setDesktopPlatform(nullptr);
    QCOMPARE(desktop.pages.size(), 2);
    const QString host = QString::fromStdString(mService->hostAndPort());
    QCOMPARE(desktop.pages.at(0).scheme(), QStringLiteral("https"));
    QCOMPARE(desktop.pages.at(0).authority(), host);
    QCOMPARE(desktop.pages.at(0).path(), QStringLiteral("/forgetInit"));
    QCOMPARE(desktop.pages.at(1).path(), QStringLiteral("/workspace/signup"));
    // The signup page carries the statistic parameters as its query, compared fully decoded.
    QCOMPARE(desktop.pages.at(1).query(QUrl::FullyDecoded), AConfiguration::getUrlStatisticParam());
}

TRV_DESKTOP_TEST_MAIN(LoginTest)
#include "tst_login.moc"
