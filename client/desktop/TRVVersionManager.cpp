/*
 * Drives one BVersionUpdater through a timed version check, an update dialog and a download, and
 * ends the client once the desktop has taken the installer. A check connects the updater's answer,
 * starts the request and starts the timer. Whichever of answer or timeout comes first calls
 * endCheck, which stops the timer, disconnects and clears mChecking, so the other is ignored.
 * Download progress is passed on only while mDownloading is set. Both dialogs run in nested loops
 * and guard the dialog and its parent with QPointer, since either may be destroyed meanwhile.
 */
#include "TRVVersionManager.h"

#include "AMainWindow.h"
#include "AVersionUpdateDialog.h"

#include <AConfiguration.h>
#include <BVersionUpdater.h>
#include <Dialogs/AProgressDialog.h>
#include <Dialogs/AWarningDialog.h>
#include <IDesktopPlatform.h>
#include <ServiceConfig.h>

#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

using TRVController::BVersionUpdater;
using TRVStudio::AConfiguration;
using TRVStudio::AProgressDialog;
using TRVStudio::AWarningDialog;

const QString TRVVersionManager::CURRENT_VERSION = QStringLiteral("3.5.3(90)");

namespace {

const int kDefaultCheckTimeoutMs = 3000;

} // namespace

TRVVersionManager::TRVVersionManager(AMainWindow* mainWindow, QObject* parent)
    : QObject(parent)
    , mMainWindow(mainWindow)
    , mUpdater(new BVersionUpdater())
{
    // The time limit comes from the setting, else 3000 ms.
    mTimer.setInterval(AConfiguration::getValue(AConfiguration::versionCheckTimeout(), kDefaultCheckTimeoutMs).toInt());
    // Connected once: a check started while another runs still answers only once.
    connect(&mTimer, SIGNAL(timeout()), this, SLOT(slotCheckNewVersionTimeout()));
}

TRVVersionManager::~TRVVersionManager()
{
    delete mUpdater;
    mUpdater = nullptr;
}

QString TRVVersionManager::releaseInfoUrl()
{
    const QString fallback = QStringLiteral("https://") + ServiceConfig::hostName(ServiceConfig::Host::Collaboration)
                             + QStringLiteral("/client/desktop/ReleaseHistory.xml");
    return AConfiguration::getValue(AConfiguration::versionReleaseInfoUrl(), fallback).toString();
}

void TRVVersionManager::checkNewVersion()
{
    // UniqueConnection keeps a repeated check from connecting the answer twice.
    connect(mUpdater, SIGNAL(versionAvailable(bool, const QString&, bool)), this,
            SLOT(slotCheckNewVersionFinished(bool, const QString, bool)), Qt::UniqueConnection);
    mChecking = true;
    mLastCheckFailed = false;
    mUpdater->checkNewVersion(releaseInfoUrl(), CURRENT_VERSION);
    // Started after the request, so an answer given inside checkNewVersion leaves the timer
    // running with no check; the timeout slot then only stops it.
    mTimer.start();
}

void TRVVersionManager::endCheck()
{
    mTimer.stop();
    disconnect(mUpdater, SIGNAL(versionAvailable(bool, const QString&, bool)), this,
               SLOT(slotCheckNewVersionFinished(bool, const QString, bool)));
    mChecking = false;
}

void TRVVersionManager::slotCheckNewVersionFinished(bool hasNewVersion, const QString newVersion, bool forceUpdate)
{
    // An answer after the time limit ran out finds mChecking false and is dropped.
    if (!mChecking)
        return;
    endCheck();
    mLastCheckFailed = mUpdater->isLastCheckFailed();
    emit versionAvailable(hasNewVersion, newVersion, forceUpdate);
}

void TRVVersionManager::slotCheckNewVersionTimeout()
{
    if (!mChecking) {
        mTimer.stop();
        return;
    }
    endCheck();
    // No answer in time counts as a failed check reporting no new version.
    mLastCheckFailed = true;
    emit versionAvailable(false, QString(), false);
}

void TRVVersionManager::connectDownloadProgress()
{
    connect(mUpdater, SIGNAL(downloadNewVersionProgressUpdated(bool, int)), this,
            SLOT(slotDownloadNewVersionProgressUpdated(bool, int)), Qt::UniqueConnection);
}

bool TRVVersionManager::updateNewVersion()
{
    connectDownloadProgress();
    // Set before the call so that progress reported during it is passed on.
    mDownloading = true;
    if (!mUpdater->updateNewVersion()) {
        mDownloading = false;
        return false;
    }
    return true;
}

void TRVVersionManager::cancelUpdateNewVersion()
{
    // The updater reports the cancelled download's end; the user asked for it, so
    // nobody is told it failed.
    mDownloading = false;
    mUpdater->cancelUpdateNewVersion();
}

void TRVVersionManager::slotDownloadNewVersionProgressUpdated(bool statusOk, int value)
{
    if (!mDownloading)
        return;
    // A failure or a value of 100 ends the download. For example, 40 is passed on and keeps it
    // open, while 100 is passed on and closes it; later reports are dropped.
    if (!statusOk || value >= 100)
        mDownloading = false;
    emit downloadNewVersionProgressUpdated(statusOk, value);
}

bool TRVVersionManager::handOverInstaller() const
{
    const QString path = mUpdater->getInstallFile();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    return Platform::desktopPlatform().openDownloadedFile(QUrl::fromLocalFile(path));
}

void TRVVersionManager::showHandOverFailure(QWidget* parent) const
{
    AWarningDialog::information(QStringLiteral("升级"), QStringLiteral("获取安装包失败，请重试！"), parent, QString());
}

void TRVVersionManager::exitClient()
{
    if (mExitHandler)
        mExitHandler();
    else if (mMainWindow)
        mMainWindow->exitApp();
}

bool TRVVersionManager::runUpdateDialog(QWidget* parent)
{
    const QString version = mUpdater->getNewVersion();
    const QString url = mUpdater->getNewVersionUrl();
    const bool force = mUpdater->getIsForceUpdate();
    // Without a known version and address there is nothing to offer.
    if (version.isEmpty() || url.isEmpty())
        return false;
    // The ignore setting holds back only updates that are not forced.
    if (!force && AConfiguration::getValue(AConfiguration::versionIgnore(), false).toBool())
        return false;

    // On the heap: a parent destroyed during the run takes the dialog with it.
    QPointer<AVersionUpdateDialog> dialog = new AVersionUpdateDialog(force, parent);
    connect(dialog.data(), SIGNAL(requestUpdateNewVersion()), this, SLOT(updateNewVersion()));
    connect(dialog.data(), SIGNAL(requestCancelUpdate()), this, SLOT(cancelUpdateNewVersion()));
    connect(this, SIGNAL(downloadNewVersionProgressUpdated(bool, int)), dialog.data(),
            SLOT(slotDownloadProgressUpdated(bool, int)));
    const int result = dialog->exec();
    // Taken after exec: a parent destroyed during the dialog leaves this null.
    const QPointer<QWidget> owner = parent;
    // A vanished dialog went with its parent; any download it started is cancelled.
    if (dialog)
        delete dialog.data();
    else
        cancelUpdateNewVersion();
    if (result == QDialog::Accepted) {
        if (handOverInstaller()) {
            exitClient();
            return true;
        }
        // Nothing was started: the same as closing the dialog.
        showHandOverFailure(owner);
    }
    // A forced update ends the client whether it was refused or the installer could not be handed
    // over.
    if (force) {
        exitClient();
        return true;
    }
    return false;
}

void TRVVersionManager::runDownloadDialog(QWidget* parent)
{
    QPointer<AProgressDialog> dialog = new AProgressDialog(QString(), parent);
    dialog->setPromptInfo(QStringLiteral("下载中..."));
    connect(this, SIGNAL(downloadNewVersionProgressUpdated(bool, int)), dialog.data(), SLOT(setProgress(bool, int)));
    const bool started = updateNewVersion();
    if (!started) {
        // Nothing to download: report it as the failure it is rather than waiting forever.
        dialog->setProgress(false, 100);
    }
    // When nothing started, no dialog runs and the result counts as accepted, so the status set
    // above decides what follows.
    const int result = started ? dialog->exec() : QDialog::Accepted;
    // Read before the dialog is deleted.
    const bool ok = dialog && dialog->isStatusOk();
    const QPointer<QWidget> owner = parent;
    if (dialog)
        delete dialog.data();
    // A rejected dialog cancels the download.
    if (result != QDialog::Accepted) {
        cancelUpdateNewVersion();
        return;
    }
    if (ok && handOverInstaller()) {
        exitClient();
        return;
    }
    showHandOverFailure(owner);
}

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
