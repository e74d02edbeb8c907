// A start without a start-up token, through the application object: the install report,
// the login dialog after the version check, the automatic login, and a refused forced
// update that ends the client.

#include "ALoginDialog.h"
#include "AVersionUpdateDialog.h"
#include "DesktopAppFixture.h"
#include "DesktopFakes.h"
#include "TRVStartupParameters.h"
#include "TRVStatisticManager.h"

#include <Keyring/AMemorySecretStore.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Brevik::Pav;
using DesktopTest::Fixture;
using TRVDesktop::ALoginDialog;
using TRVDesktop::AVersionUpdateDialog;
using TRVStudio::AConfiguration;
namespace ls = corvela::localservice;

namespace {

const char* const kTokenPath = "/oauth2/token";
const char* const kReportPath = "/workspace/installation";
const char* const kReleasePath = "/client/desktop/ReleaseHistory.xml";

void click(QWidget* dialog, const char* name)
{
    auto* widget = dialog->findChild<QWidget*>(QLatin1String(name));
    QVERIFY2(widget, name);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

class DialogStartTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void loginThroughTheDialog();
    void automaticLoginAtStart();
    void refusedForcedUpdateEndsTheClient();

private:
    void serveRelease(const QString& version, bool forced);

    Fixture mFixture;
    TRVStudio::AMemorySecretStore mSecrets;
};

void DialogStartTest::initTestCase()
{
    QVERIFY(mFixture.prepare());
    TRVStudio::ASecretStore::setInstance(&mSecrets);
    // No "configuration.ini": the start runs the login dialog.
    QFile::remove(TRVDesktop::TRVStartupParameters::configurationFilePath());
    AConfiguration::setValue(AConfiguration::versionCheckTimeout(), 20000);
}

void DialogStartTest::cleanupTestCase()
{
    TRVStudio::ASecretStore::setInstance(nullptr);
    mFixture.finish();
}

void DialogStartTest::init()
{
    mFixture.service->clearFaults();
    mFixture.service->clearRequests();
    serveRelease(QStringLiteral("3.5.3(90)"), false);
}

void DialogStartTest::serveRelease(const QString& version, bool forced)
{
    mFixture.service->setReleaseDocument("<releases><latest version=\"" + version.toStdString() + "\" path=\""
                                         + mFixture.service->baseUrl() + "/client/desktop/setup.exe\" forceUpdate=\""
                                         + (forced ? "true" : "false") + "\"/></releases>");
}

// The first start reports the installation once, checks the version before the login
// and shows the main window once the dialog has logged in.
void DialogStartTest::loginThroughTheDialog()
{
    QVERIFY(!TRVDesktop::TRVStatisticManager::isReported());
    int dialogs = 0;
    int releaseRequestsAtLogin = -1;
    TrvTest::ModalDriver driver([&](QWidget* modal) {
        if (!qobject_cast<ALoginDialog*>(modal))
            return;
        ++dialogs;
        modal->findChild<QComboBox*>(QStringLiteral("userComboBox"))->setEditText(QStringLiteral("alice"));
        modal->findChild<QLineEdit*>(QStringLiteral("passwordLineEdit"))->setText(QStringLiteral("alice-pass"));
        click(modal, "loginButton");
    });
    QVERIFY(TRVDesktop::TRVApplication::instance()->start());
    releaseRequestsAtLogin = mFixture.requests("GET", kReleasePath);
    QCOMPARE(dialogs, 1);
    QCOMPARE(releaseRequestsAtLogin, 1);
    QCOMPARE(mFixture.requests("POST", kTokenPath), 1);
    // The report goes out beside the login; the main window's panel lists its folder at
    // the same time, so it may still be on its way.
    QVERIFY(TrvTest::waitUntil([&] { return mFixture.requests("POST", kReportPath) == 1; }));
    QVERIFY(TRVDesktop::TRVStatisticManager::isReported());
    DesktopTest::AMainWindow* window = Fixture::window();
    QVERIFY(window->isVisible());
    QVERIFY(window->isTrayIconVisible());
    // A second dialog start sends no second report.
    QVERIFY(TRVDesktop::TRVApplication::instance()->start());
    QCOMPARE(dialogs, 2);
    QTest::qWait(100);
    QCOMPARE(mFixture.requests("POST", kReportPath), 1);
}

// With the login remembered, the dialog logs in by itself once the keyring answered.
void DialogStartTest::automaticLoginAtStart()
{
    AConfiguration::setCurrentUserName(QStringLiteral("bob"));
    AConfiguration::setRecentUserNames({QStringLiteral("bob"), QStringLiteral("alice")});
    AConfiguration::setValue(AConfiguration::keepPassword(), true);
    AConfiguration::setValue(AConfiguration::autoLogin(), true);
    QVERIFY(AConfiguration::setCurrentUserPassword(QString::fromLatin1(ls::Sample::user2Password)));
    int dialogs = 0;
    TrvTest::ModalDriver driver([&](QWidget* modal) { dialogs += qobject_cast<ALoginDialog*>(modal) ? 1 : 0; });
    QVERIFY(TRVDesktop::TRVApplication::instance()->start());
    QCOMPARE(dialogs, 1);
    QCOMPARE(mFixture.requests("POST", kTokenPath), 1);
    QVERIFY(TrvTest::waitUntil([] { return Fixture::userButton()->getUserName() == QStringLiteral("Bob Example"); }));
    AConfiguration::setValue(AConfiguration::autoLogin(), false);
}

// A forced update closed at login ends the client: no login, start fails.
void DialogStartTest::refusedForcedUpdateEndsTheClient()
{
    serveRelease(QStringLiteral("9.0"), true);
    int offers = 0;
    TrvTest::ModalDriver driver([&](QWidget* modal) {
        if (qobject_cast<AVersionUpdateDialog*>(modal)) {
            ++offers;
            click(modal, "sysCloseButton");
            return;
        }
        if (qobject_cast<ALoginDialog*>(modal)) {
            modal->findChild<QComboBox*>(QStringLiteral("userComboBox"))->setEditText(QStringLiteral("alice"));
            modal->findChild<QLineEdit*>(QStringLiteral("passwordLineEdit"))->setText(QStringLiteral("alice-pass"));
            click(modal, "loginButton");
        }
    });
    bool started = true;
    const int result = DesktopTest::runUntilExit([&] { started = TRVDesktop::TRVApplication::instance()->start(); });
    QCOMPARE(result, 0);
    QVERIFY(!started);
    QCOMPARE(offers, 1);
    QCOMPARE(mFixture.requests("POST", kTokenPath), 0);
    QVERIFY(!Fixture::window()->isVisible());
}

TRV_DESKTOP_TEST_MAIN(DialogStartTest)
#include "tst_dialogstart.moc"
