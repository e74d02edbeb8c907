// "设置" over a signed-in client (the application object started with a token): the
// general page's switches, the backup page's workspaces, folder, hour and state, and the
// about page's answers.

#include "ASettingDialog.h"
#include "DesktopAppFixture.h"
#include "DesktopFakes.h"
#include "TRVStartupParameters.h"
#include "TRVVersionManager.h"

#include <ApplicationSettings.h>
#include <Sync/ASyncManager.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QtTest>

using namespace Brevik::Pav;
using DesktopTest::Fixture;
using TRVDesktop::ASettingDialog;
using TRVStudio::AConfiguration;
namespace ls = corvela::localservice;

namespace {

// The release document's path; aboutPage registers a fault on it so the version check gets the
// row's status instead of the document.
const char* const kReleasePath = "/client/desktop/ReleaseHistory.xml";

// Finds a descendant by object name and type, defaulting to QWidget; the result is null when there
// is no match.
template <typename T = QWidget>
T* child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QLatin1String(name));
}

void click(QWidget* widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

// Each case signs in again through startAs, which restarts the application with a fresh
// configuration and dialog.
class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void switchesOfTheStartUp_data();
    void switchesOfTheStartUp();
    void autoRunEntry();
    void closeToTray();
    void onlyOwnWorkspaces_data();
    void onlyOwnWorkspaces();
    void tickingWorkspaces();
    void dailyHour();
    void clickingAWorkspaceShowsItsFolder();
    void folderOfAnotherWorkspace_data();
    void folderOfAnotherWorkspace();
    void backupState();
    void aboutPage_data();
    void aboutPage();
    void clearCache();

private:
    bool startAs(const char* user, const QByteArray& uiSection = QByteArray());
    static TRVStudio::ASyncManager* scheduler();

    Fixture mFixture;
    // The dialog startAs builds on the current window. It is dropped before each restart and in
    // cleanup, so no dialog is left from an earlier start.
    std::unique_ptr<ASettingDialog> mDialog;
};

void SettingsTest::initTestCase()
{
    // Only the fixture is prepared here; each case signs in for itself.
    QVERIFY(mFixture.prepare());
}

void SettingsTest::cleanupTestCase()
{
    mDialog.reset();
    mFixture.finish();
}

void SettingsTest::init()
{
    mFixture.service->clearFaults();
    mFixture.service->clearRequests();
    // Each case starts with the release version equal to the client's own "3.5.3(90)", so a
    // version check reports that the client is up to date unless a case replaces the document.
    mFixture.service->setReleaseDocument(
        "<releases><latest version=\"3.5.3(90)\" path=\"" + mFixture.service->baseUrl()
        + "/client/desktop/setup.exe\" forceUpdate=\"false\"/></releases>");
}

void SettingsTest::cleanup()
{
    mDialog.reset();
    // Clears the folder chooser that folderOfAnotherWorkspace installs.
    ASettingDialog::setFolderChooser({});
}

bool SettingsTest::startAs(const char* user, const QByteArray& uiSection)
{
    // The configuration is a [Startup] section with the user's token and the data folder, followed
    // by any extra section. For example, passing "[UI]\nAutoRunEnabled=false\n" hides the auto-run
    // box.
    const QByteArray configuration = "[Startup]\nToken=" + QByteArray::fromStdString(mFixture.service->tokenFor(user))
                                     + "\nAppDataLocation=" + QFile::encodeName(mFixture.dataFolder()) + "\n"
                                     + uiSection;
    if (!DesktopTest::writeFile(TRVDesktop::TRVStartupParameters::configurationFilePath(), configuration))
        return false;
    TRVDesktop::TRVApplication* application = TRVDesktop::TRVApplication::instance();
    mDialog.reset();
    // The function returns false when writing the file fails, when the start fails, or when the
    // wait times out.
    if (!application->start())
        return false;
    // Signed in once the user and the workspace list are known.
    const bool ready = TrvTest::waitUntil([&] {
        auto* manager = Fixture::window()->getCloudManager();
        return manager->getCurrentUser() && !manager->getWorkspaces()->isEmpty();
    });
    if (!ready)
        return false;
    // The window is passed as both constructor arguments. The dialog is shown so that clicks and
    // visibility checks work on it.
    mDialog = std::make_unique<ASettingDialog>(Fixture::window(), Fixture::window());
    mDialog->show();
    return true;
}

TRVStudio::ASyncManager* SettingsTest::scheduler()
{
    // The window's sync manager, whose settings the backup page reads and writes.
    return Fixture::window()->getSyncManager();
}

// ---------------------------------------------------------------------------------------------

void SettingsTest::switchesOfTheStartUp_data()
{
    QTest::addColumn<QByteArray>("ui");
    QTest::addColumn<bool>("autoRunShown");
    QTest::addColumn<bool>("checkShown");
    QTest::newRow("no [UI]") << QByteArray() << true << true;
    QTest::newRow("auto-run off") << QByteArray("[UI]\nAutoRunEnabled=false\n") << false << true;
    QTest::newRow("check off") << QByteArray("[UI]\nCheckVersionEnabled=0\n") << true << false;
}

void SettingsTest::switchesOfTheStartUp()
{
    QFETCH(QByteArray, ui);
    QFETCH(bool, autoRunShown);
    QFETCH(bool, checkShown);
    QVERIFY(startAs(ls::Sample::user1, ui));
    QCOMPARE(!child(mDialog.get(), "genAutoRunCheckBox")->isHidden(), autoRunShown);
    QCOMPARE(!child(mDialog.get(), "checkVersionButton")->isHidden(), checkShown);
    // No version check has run yet, so the result area starts hidden and the general tab is
    // selected.
    QVERIFY(child(mDialog.get(), "versionResultContainer")->isHidden());
    QCOMPARE(child<QLabel>(mDialog.get(), "versionLabel")->text(), QStringLiteral("CorvelaPC版\n当前版本 V3.5.3(90)"));
    QVERIFY(child<QPushButton>(mDialog.get(), "generalTabButton")->isChecked());
}

void SettingsTest::autoRunEntry()
{
    QVERIFY(startAs(ls::Sample::user1));
    // The entry lives under XDG_CONFIG_HOME/autostart. It is removed before a new dialog is built,
    // so the box starts unticked.
    const QString entry = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/autostart/TRVDesktop.desktop");
    QFile::remove(entry);
    mDialog = std::make_unique<ASettingDialog>(Fixture::window(), Fixture::window());
    auto* box = child<QCheckBox>(mDialog.get(), "genAutoRunCheckBox");
    QVERIFY(!box->isChecked());
    box->setChecked(true);
    // Ticking the box writes the entry with an Exec line that names this binary, and unticking it
    // deletes the file.
    QVERIFY(QFileInfo(entry).isFile());
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("\nExec="));
    QVERIFY2(text.contains(QFile::encodeName(QCoreApplication::applicationFilePath())), text.constData());
    // A new dialog reads the entry.
    ASettingDialog again(Fixture::window(), Fixture::window());
    QVERIFY(child<QCheckBox>(&again, "genAutoRunCheckBox")->isChecked());
    box->setChecked(false);
    QVERIFY(!QFileInfo::exists(entry));
}

void SettingsTest::closeToTray()
{
    QVERIFY(startAs(ls::Sample::user1));
    // The key is set to false before the dialog is built so the box starts unticked. Each read
    // uses the opposite default, so a missing key cannot satisfy the check.
    AConfiguration::setValue(AConfiguration::minimizeSystemTray(), false);
    ASettingDialog dialog(Fixture::window(), Fixture::window());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("设置"));
    auto* box = child<QCheckBox>(&dialog, "genMinSystemTrayCheckBox");
    QVERIFY(!box->isChecked());
    box->setChecked(true);
    QVERIFY(AConfiguration::getValue(AConfiguration::minimizeSystemTray(), false).toBool());
    box->setChecked(false);
    QVERIFY(!AConfiguration::getValue(AConfiguration::minimizeSystemTray(), true).toBool());
}

void SettingsTest::onlyOwnWorkspaces_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("alice created all three") << "alice" << QStringList{"Alice Personal", "Project Space", "Team Space"};
    // Only workspaces the user created are listed: bob belongs to two but has created only one.
    QTest::newRow("bob is a member of two") << "bob" << QStringList{"Bob Personal"};
}

void SettingsTest::onlyOwnWorkspaces()
{
    QFETCH(QString, user);
    QFETCH(QStringList, listed);
    QVERIFY(startAs(user.toLatin1().constData()));
    const QAbstractItemModel* model = child<QListView>(mDialog.get(), "syncWorkspaceListView")->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    names.sort();
    QCOMPARE(names, listed);
}

void SettingsTest::tickingWorkspaces()
{
    QVERIFY(startAs(ls::Sample::user1));
    // The sync list is emptied before the dialog is built, so all three rows start unticked and
    // the instant button starts disabled.
    scheduler()->setSyncWorkspaces({});
    mDialog = std::make_unique<ASettingDialog>(Fixture::window(), Fixture::window());
    auto* model = qobject_cast<QStandardItemModel*>(child<QListView>(mDialog.get(), "syncWorkspaceListView")->model());
    auto* instant = child<QPushButton>(mDialog.get(), "syncInstantButton");
    QVERIFY(model && model->rowCount() == 3);
    QVERIFY(!instant->isEnabled());
    // Each row keeps its workspace id in Qt::UserRole + 1.
    const auto idOf = [&](int row) { return model->index(row, 0).data(Qt::UserRole + 1).toString(); };
    QCOMPARE(idOf(0), QString::fromStdString(mFixture.service->workspaceId(model->item(0)->text().toStdString())));
    // Ticked ids are kept in row order, whatever the order of the ticks.
    model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(scheduler()->getSyncWorkspaces(), (QStringList{idOf(1), idOf(2)}));
    QVERIFY(instant->isEnabled());
    model->setData(model->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    // The instant button stays enabled while any workspace is ticked, and turns disabled only once
    // none is.
    QVERIFY(instant->isEnabled());
    model->setData(model->index(2, 0), Qt::Unchecked, Qt::CheckStateRole);
    QVERIFY(scheduler()->getSyncWorkspaces().isEmpty());
    QVERIFY(!instant->isEnabled());
}

void SettingsTest::dailyHour()
{
    QVERIFY(startAs(ls::Sample::user1));
    // Auto sync is turned off first so the hour box starts disabled.
    scheduler()->setAutoSync(false);
    mDialog = std::make_unique<ASettingDialog>(Fixture::window(), Fixture::window());
    auto* hours = child<QComboBox>(mDialog.get(), "syncDailyComboBox");
    // There are 24 entries "HH:00", and index 7 shows "07:00" and stores 7 as the daily hour. A
    // new dialog must read that hour back.
    QCOMPARE(hours->count(), 24);
    QCOMPARE(hours->itemText(0), QStringLiteral("00:00"));
    QCOMPARE(hours->itemText(23), QStringLiteral("23:00"));
    QVERIFY(!hours->isEnabled());
    child<QCheckBox>(mDialog.get(), "syncAutoCheckBox")->setChecked(true);
    QVERIFY(hours->isEnabled());
    QVERIFY(scheduler()->isAutoSync());
    hours->setCurrentIndex(7);
    QCOMPARE(hours->currentText(), QStringLiteral("07:00"));
    QCOMPARE(scheduler()->getDailySyncTime(), 7);
    ASettingDialog again(Fixture::window(), Fixture::window());
    QCOMPARE(child<QComboBox>(&again, "syncDailyComboBox")->currentText(), QStringLiteral("07:00"));
    // Auto sync is turned back off so it does not carry into later cases.
    scheduler()->setAutoSync(false);
}

void SettingsTest::clickingAWorkspaceShowsItsFolder()
{
    QVERIFY(startAs(ls::Sample::user1));
    const QString team = QString::fromStdString(mFixture.service->workspaceId("Team Space"));
    // The path is stored while Team Space is selected, and then the selection is cleared. The
    // dialog opens with nothing selected, so the click itself has to select Team Space and bring
    // up its folder.
    scheduler()->setCurrentSelectWorkspaceId(team);
    scheduler()->setSyncPath(QStringLiteral("/backup/Team"));
    scheduler()->setCurrentSelectWorkspaceId(QString());
    mDialog = std::make_unique<ASettingDialog>(Fixture::window(), Fixture::window());
    mDialog->show();
    click(child(mDialog.get(), "syncTabButton"));
    auto* list = child<QListView>(mDialog.get(), "syncWorkspaceListView");
    const QAbstractItemModel* model = list->model();
    QModelIndex teamRow;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(Qt::UserRole + 1).toString() == team)
            teamRow = model->index(row, 0);
    }
    QVERIFY(teamRow.isValid());
    // The click lands at the center of the row's rectangle in the list's viewport.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(teamRow).center());
    QCOMPARE(scheduler()->getCurrentSelectWorkspaceId(), team);
    auto* folder = child<QLineEdit>(mDialog.get(), "syncDirLineEdit");
    QCOMPARE(folder->text(), QStringLiteral("/backup/Team"));
    QCOMPARE(folder->toolTip(), QStringLiteral("/backup/Team"));
}

void SettingsTest::folderOfAnotherWorkspace_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("announced");
    // The chosen folder is compared to Team Space's "/backup/Team". A path that cleans to the same
    // folder is announced, while one differing only in case is not.
    QTest::newRow("same folder") << "/backup/Team" << true;
    QTest::newRow("same folder, not cleaned") << "/backup//Team/" << true;
    QTest::newRow("other case") << "/backup/team" << false;
}

void SettingsTest::folderOfAnotherWorkspace()
{
    QFETCH(QString, chosen);
    QFETCH(bool, announced);
    QVERIFY(startAs(ls::Sample::user1));
    const QString personal = QString::fromStdString(mFixture.service->workspaceId("Alice Personal"));
    const QString team = QString::fromStdString(mFixture.service->workspaceId("Team Space"));
    scheduler()->setCurrentSelectWorkspaceId(team);
    scheduler()->setSyncPath(QStringLiteral("/backup/Team"));
    scheduler()->setCurrentSelectWorkspaceId(personal);
    scheduler()->setSyncPath(QString());
    // The stub stands in for the folder dialog and returns the row's folder only for the "选择文件夹"
    // caption.
    ASettingDialog::setFolderChooser([&](QWidget*, const QString& caption, const QString&) {
        return caption == QStringLiteral("选择文件夹") ? chosen : QString();
    });
    mDialog = std::make_unique<ASettingDialog>(Fixture::window(), Fixture::window());
    QString message;
    TrvTest::ModalDriver driver([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            message = box->text();
            box->accept();
        }
    });
    click(child(mDialog.get(), "syncDirBrowseButton"));
    // The wait lets a queued message box appear before the count is taken.
    QTest::qWait(100);
    QCOMPARE(driver.seen(), announced ? 1 : 0);
    if (announced)
        QCOMPARE(message, QStringLiteral("当前路径与工作空间(Team Space)的存储路径相同"));
    // The choice is taken either way, for the workspace that was selected.
    QCOMPARE(scheduler()->getCurrentSelectWorkspaceId(), personal);
    QCOMPARE(scheduler()->getSyncPath(), chosen);
    QCOMPARE(child<QLineEdit>(mDialog.get(), "syncDirLineEdit")->text(), chosen);
}

void SettingsTest::backupState()
{
    QVERIFY(startAs(ls::Sample::user1));
    scheduler()->setLastSyncTime(QStringLiteral("2026-12-12 07:00:00"));
    mDialog = std::make_unique<ASettingDialog>(Fixture::window(), Fixture::window());
    auto* label = child<QLabel>(mDialog.get(), "syncLastTimeLabel");
    auto* button = child<QPushButton>(mDialog.get(), "syncInstantButton");
    auto* settings = child(mDialog.get(), "syncSettingContainer");
    QCOMPARE(label->text(), QStringLiteral("2026-12-12 07:00:00"));
    // The emitted signals drive the label, the button's check state and text, and the settings
    // container's enabled state, without a real sync.
    emit scheduler()->syncStarted();
    QCOMPARE(label->text(), QStringLiteral("同步正在更新中..."));
    QVERIFY(button->isChecked());
    QCOMPARE(button->text(), QStringLiteral("停止同步"));
    QVERIFY(!settings->isEnabled());
    emit scheduler()->syncFinished(false);
    QCOMPARE(label->text(), QStringLiteral("同步失败！请重试"));
    QVERIFY(!button->isChecked());
    QCOMPARE(button->text(), QStringLiteral("立即同步"));
    QVERIFY(settings->isEnabled());
    // The new time is set before the successful finish, and the label must show it.
    scheduler()->setLastSyncTime(QStringLiteral("2026-12-13 07:00:00"));
    emit scheduler()->syncFinished(true);
    QCOMPARE(label->text(), QStringLiteral("2026-12-13 07:00:00"));
}

void SettingsTest::aboutPage_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("faultStatus");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<QString>("text");
    // A newer release shows the old-version area and leaves the text unused. The same version
    // shows the up-to-date text. A 500 fault fails the check, so the latest-version area shows the
    // network error instead.
    QTest::newRow("newer release") << "3.6.0" << 0 << true << "";
    QTest::newRow("this release") << "3.5.3(90)" << 0 << false << "当前版本已是最新版本";
    QTest::newRow("check failed") << "3.6.0" << 500 << false << "网络错误，请确认网络正常后重试";
}

void SettingsTest::aboutPage()
{
    QFETCH(QString, version);
    QFETCH(int, faultStatus);
    QFETCH(bool, newer);
    QFETCH(QString, text);
    QVERIFY(startAs(ls::Sample::user1));
    // The document is replaced after start, so the version check reads this row's version.
    mFixture.service->setReleaseDocument("<releases><latest version=\"" + version.toStdString() + "\" path=\""
                                         + mFixture.service->baseUrl()
                                         + "/client/desktop/setup.exe\" forceUpdate=\"false\"/></releases>");
    if (faultStatus) {
        ls::Fault fault;
        fault.status = faultStatus;
        fault.body = "down";
        mFixture.service->addFault("GET", kReleasePath, fault);
    }
    click(child(mDialog.get(), "aboutTabButton"));
    QVERIFY(child<QPushButton>(mDialog.get(), "aboutTabButton")->isChecked());
    QVERIFY(!child<QPushButton>(mDialog.get(), "generalTabButton")->isChecked());
    click(child(mDialog.get(), "checkVersionButton"));
    QWidget* result = child(mDialog.get(), "versionResultContainer");
    // The result area appears only after the asynchronous check answers, so the case waits for it.
    QVERIFY(TrvTest::waitUntil([&] { return result->isVisibleTo(mDialog.get()); }));
    QCOMPARE(child(mDialog.get(), "oldVersionContainer")->isVisibleTo(mDialog.get()), newer);
    QCOMPARE(child(mDialog.get(), "latestVersionContainer")->isVisibleTo(mDialog.get()), !newer);
    if (!newer)
        QCOMPARE(child<QLabel>(mDialog.get(), "latestVersionLabel")->text(), text);
}

void SettingsTest::clearCache()
{
    QVERIFY(startAs(ls::Sample::user1));
    const QString cache = TRVCommon::ApplicationSettings::fileCacheLocation();
    QVERIFY(QDir().mkpath(cache));
    // A file placed in the cache folder must be gone after the clear-cache button is clicked.
    const QString stray = cache + QStringLiteral("/old copy.txt");
    QVERIFY(DesktopTest::writeFile(stray, "old"));
    click(child(mDialog.get(), "genClearCacheButton"));
    QVERIFY(!QFileInfo::exists(stray));
}

TRV_DESKTOP_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
