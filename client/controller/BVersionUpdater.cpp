/*
 * A front end over BVersionUpdateManager. checkNewVersion resets the known release and starts a
 * query. slotCheckNewVersionFinished then stores the version, address, forced flag and the
 * manager's digest and emits versionAvailable. updateNewVersion builds the installer path in the
 * temporary data folder and starts the download, whose progress and end become percent values on
 * one signal.
 */
#include "BVersionUpdater.h"

#include "BVersionUpdateManager.h"

#include <ApplicationSettings.h>

#include <QFileInfo>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVCommon::ApplicationSettings;

namespace {

bool isPlainFileName(const QString& name)
{
    // Rejects names that could leave the folder: empty, ".", "..", any slash or backslash, and
    // NUL.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace

BVersionUpdater::BVersionUpdater(QObject* parent)
    : QObject(parent)
{
    init();
}

BVersionUpdater::~BVersionUpdater()
{
    // Deleting the manager here, before QObject frees its children, lets its destructor cancel a
    // running download and remove the partial file.
    delete mManager;
    mManager = nullptr;
}

void BVersionUpdater::init()
{
    mManager = new BVersionUpdateManager(this);
    // These are string-based connections: the signatures must match the manager's signals exactly,
    // or the connection fails only at run time.
    connect(mManager, SIGNAL(queryLatestVersionFinished(bool, const QString&, const QString&, bool)), this,
            SLOT(slotCheckNewVersionFinished(bool, const QString&, const QString&, bool)));
    connect(mManager, SIGNAL(downloadLatestVersionFinished(bool)), this, SLOT(slotDownloadNewVersionFinished(bool)));
    connect(mManager, SIGNAL(downloadLatestVersionProgress(qint64, qint64)), this,
            SLOT(slotDownloadNewVersionPrgress(qint64, qint64)));
}

void BVersionUpdater::checkNewVersion(const QString& releaseInfoUrl, const QString& currentVersion)
{
    // Everything from an earlier check is cleared, so a failed check leaves updateNewVersion
    // nothing to download.
    mCurrentVersion = currentVersion;
    mNewVersion.clear();
    mNewVersionUrl.clear();
    mNewVersionDigest.clear();
    mForceUpdate = false;
    mLastCheckFailed = false;
    mManager->queryLatestVersion(releaseInfoUrl, currentVersion);
}

bool BVersionUpdater::updateNewVersion()
{
    if (mNewVersion.isEmpty() || mNewVersionUrl.isEmpty())
        return false;
    downloadNewVersion();
    return true;
}

void BVersionUpdater::cancelUpdateNewVersion()
{
    emit mManager->requestCancelDownloadLatestVersion();
}

QString BVersionUpdater::installerFileName(const QString& url, const QString& version)
{
    // An address ending in "/Setup-2.1.exe" gives "Setup-2.1.exe". Any other address with version
    // "2.1" gives "TRVDesktopSetup-2.1.exe". A version "../x" puts a slash in the name, so the
    // result is empty.
    const QString name = url.endsWith(QLatin1String(".exe")) ? QFileInfo(url).fileName()
                                                              : QStringLiteral("TRVDesktopSetup-") + version
                                                                    + QStringLiteral(".exe");
    return isPlainFileName(name) ? name : QString();
}

void BVersionUpdater::downloadNewVersion()
{
    const QString folder = ApplicationSettings::tempDataLocation();
    const QString name = installerFileName(mNewVersionUrl, mNewVersion);
    // Without a private folder or a usable name there is nowhere safe to put the installer;
    // the manager reports the download as failed.
    mInstallFile = folder.isEmpty() || name.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
    mManager->downloadLatestVersion(mNewVersionUrl, mInstallFile, mNewVersionDigest);
}

void BVersionUpdater::slotCheckNewVersionFinished(bool ok, const QString& version, const QString& url,
                                                  bool forceUpdate)
{
    mLastCheckFailed = !ok;
    if (ok) {
        mNewVersion = version;
        mNewVersionUrl = url;
        mForceUpdate = forceUpdate;
        // The digest does not travel with the signal; the manager stored it just before emitting,
        // so it is read here.
        mNewVersionDigest = mManager->getLatestDigest();
    }
    // An answer that names no newer release is still a successful check, and hasNewVersion is
    // false then.
    emit versionAvailable(ok && !mNewVersion.isEmpty() && !mNewVersionUrl.isEmpty(), mNewVersion, mForceUpdate);
}

void BVersionUpdater::slotDownloadNewVersionFinished(bool ok)
{
    emit downloadNewVersionProgressUpdated(ok, 100);
}

void BVersionUpdater::slotDownloadNewVersionPrgress(qint64 received, qint64 total)
{
    // Only the end report says 100: a progress report of 100 would let a dialog take the
    // installer for complete before it has been checked and put in place. Without a size
    // the share is unknown.
    const int percent = total > 0 ? static_cast<int>(qBound<qint64>(0, received * 100 / total, 99)) : 0;
    emit downloadNewVersionProgressUpdated(true, percent);
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
