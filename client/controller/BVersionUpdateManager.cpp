/*
 * Runs the update check and the installer download on the creating thread. queryLatestVersion
 * sends the release request and keeps its digest in mLatestDigest for pickup after
 * queryLatestVersionFinished. downloadLatestVersion writes into a partial file, then checks the
 * byte count and the digest before renaming it to the final name. mDownloadHandler and
 * mInstallerFile describe the one download under way; endDownload clears both and emits the finish
 * signal.
 */
#include "BVersionUpdateManager.h"

#include "BActionFinishedCaller.h"
#include "BDownloadFileHandler.h"
#include "BVersionReplyHandler.h"

#include <ServiceConfig.h>
#include <TRVVersion.h>

#include <QCryptographicHash>
#include <QFile>
#include <QUrl>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVService::TRVVersion;

BVersionUpdateManager::BVersionUpdateManager(QObject* parent)
    : QThread(parent)
{
}

BVersionUpdateManager::~BVersionUpdateManager()
{
    if (mDownloadHandler)
        mDownloadHandler->slotCancel();
    if (mInstallerFile) {
        mInstallerFile->close();
        mInstallerFile->remove();
        delete mInstallerFile;
        mInstallerFile = nullptr;
    }
}

bool BVersionUpdateManager::isAllowedAddress(const QString& url)
{
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
        || address.host().isEmpty())
        return false;
    using ServiceConfig::Host;
    for (Host host : {Host::Account, Host::Api, Host::Collaboration, Host::ModelView}) {
        const QUrl configured(QStringLiteral("https://") + ServiceConfig::hostName(host));
        if (configured.isValid() && !configured.host().isEmpty()
            && configured.host().compare(address.host(), Qt::CaseInsensitive) == 0
            && configured.port(443) == address.port(443))
            return true;
    }
    return false;
}

void BVersionUpdateManager::queryLatestVersion(const QString& releaseInfoUrl, const QString& currentVersion)
{
    // Cleared first, so a failed check never leaves the digest of an earlier one.
    mLatestDigest.clear();
    if (!isAllowedAddress(releaseInfoUrl)) {
        // The failure is queued, so it arrives after this call returns, as a real reply would.
        QMetaObject::invokeMethod(
            this, [this] { emit queryLatestVersionFinished(false, QString(), QString(), false); },
            Qt::QueuedConnection);
        return;
    }
    auto* caller = new BActionFinishedCaller<BVersionUpdateManager>(
        this, &BVersionUpdateManager::onQueryLatestVersionFinished);
    auto* handler = new BVersionReplyHandler(caller, currentVersion);
    TRVVersion::QueryLatestVersion(releaseInfoUrl, handler);
    if (BReplyHandlerBase::disposeIfUnsent(handler)) {
        QMetaObject::invokeMethod(
            this, [this] { emit queryLatestVersionFinished(false, QString(), QString(), false); },
            Qt::QueuedConnection);
    }
}

void BVersionUpdateManager::onQueryLatestVersionFinished(BReplyHandlerBase* baseHandler)
{
    auto* handler = dynamic_cast<BVersionReplyHandler*>(baseHandler);
    // Both status 200 and the handler's own success are needed; anything else is a plain failure
    // with empty values.
    if (handler && handler->getStatusCode() == 200 && handler->isSucceeded()) {
        mLatestDigest = handler->getDigest();
        emit queryLatestVersionFinished(true, handler->getLatestVersion(), handler->getPath(),
                                        handler->isForceUpdate());
        return;
    }
    emit queryLatestVersionFinished(false, QString(), QString(), false);
}

QString BVersionUpdateManager::partialPathOf(const QString& installFile)
{
    return installFile + QStringLiteral(".part");
}

void BVersionUpdateManager::downloadLatestVersion(const QString& url, const QString& installFile,
                                                  const QString& sha256)
{
    // A download still under way is abandoned; its handler calls nobody back once cancelled.
    if (mDownloadHandler)
        mDownloadHandler->slotCancel();
    mDownloadHandler = nullptr;
    if (mInstallerFile) {
        mInstallerFile->close();
        mInstallerFile->remove();
        delete mInstallerFile;
        mInstallerFile = nullptr;
    }
    mProgressMark = 0;
    mAnnouncedTotal = -1;
    mInstallFile = installFile;
    // Trimmed and lowered so it compares with the lower-case hex that verifyInstaller produces.
    mExpectedDigest = sha256.trimmed().toLower();

    if (installFile.isEmpty() || !isAllowedAddress(url)) {
        reportLater(false);
        return;
    }
    const QString partial = partialPathOf(installFile);
    // The folder is private to this user: a leftover partial file is ours to replace.
    QFile::remove(partial);
    mInstallerFile = new QFile(partial);
    // NewOnly makes the open fail if a file reappears at the partial path after the removal above.
    if (!mInstallerFile->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        delete mInstallerFile;
        mInstallerFile = nullptr;
        reportLater(false);
        return;
    }
    mInstallerFile->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    auto* caller = new BActionFinishedCaller<BVersionUpdateManager>(
        this, &BVersionUpdateManager::onDownloadLatestVersionFinished);
    caller->setDownloadProgressMember(&BVersionUpdateManager::onDownloadLatestVersionProgress);
    auto* handler = new BDownloadFileHandler(caller, mInstallerFile);
    // Both connections are direct on one thread and run in connection order: the handler is
    // cancelled first, then slotDownloadCancelled deletes the file and reports the end.
    connect(this, &BVersionUpdateManager::requestCancelDownloadLatestVersion, handler,
            &BReplyHandlerBase::slotCancel);
    // A cancelled handler reports nothing: the end of the download is ours to report, after
    // the handler has stopped writing.
    connect(this, &BVersionUpdateManager::requestCancelDownloadLatestVersion, handler,
            [this] { slotDownloadCancelled(); });
    mDownloadHandler = handler;
    TRVVersion::DownloadFile(url, handler);
    if (BReplyHandlerBase::disposeIfUnsent(handler))
        endDownload(false);
}

void BVersionUpdateManager::onDownloadLatestVersionProgress(qint64 received, qint64 total)
{
    // An aborted reply still reports its last numbers; they are no progress.
    if (mDownloadHandler && mDownloadHandler->isCancelled())
        return;
    if (total > 0)
        mAnnouncedTotal = total;
    // Progress is thinned to steps of at least one percent. With total 1000 and mark 0, received 9
    // gives 0 and is dropped; received 10 gives 1, is emitted and moves the mark to 10. A total of
    // 0 skips the division and always emits.
    if (total != 0 && (received - mProgressMark) * 100 / total <= 0)
        return;
    mProgressMark = received;
    emit downloadLatestVersionProgress(received, total);
}

void BVersionUpdateManager::onDownloadLatestVersionFinished(BReplyHandlerBase* baseHandler)
{
    auto* handler = dynamic_cast<BDownloadFileHandler*>(baseHandler);
    if (!handler || handler != mDownloadHandler)
        return; // an abandoned download
    bool ok = mInstallerFile && handler->getStatusCode() == 200 && handler->isSucceeded()
              && !handler->hasWriteFailed();
    // A body shorter or longer than the announced total fails even when the reply itself
    // succeeded.
    if (ok && mAnnouncedTotal > 0 && handler->getBytesWritten() != mAnnouncedTotal)
        ok = false;
    if (ok && !verifyInstaller())
        ok = false;
    if (ok) {
        mInstallerFile->close();
        // An installer already at the final name is removed first, because QFile::rename does not
        // overwrite.
        QFile::remove(mInstallFile);
        ok = mInstallerFile->rename(mInstallFile);
    }
    endDownload(ok);
}

bool BVersionUpdateManager::verifyInstaller() const
{
    if (mExpectedDigest.isEmpty())
        return true;
    // A second handle reads the written bytes from the start, whatever the position of the writing
    // handle.
    QFile file(mInstallerFile->fileName());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return false;
    return QString::fromLatin1(hash.result().toHex()) == mExpectedDigest;
}

void BVersionUpdateManager::slotDownloadCancelled()
{
    // With nothing under way the download has already ended, so a late cancel emits no second
    // finish.
    if (!mDownloadHandler && !mInstallerFile)
        return;
    endDownload(false);
}

void BVersionUpdateManager::endDownload(bool ok)
{
    mDownloadHandler = nullptr;
    if (mInstallerFile) {
        mInstallerFile->close();
        // On success the partial file was already renamed, so deleting the object leaves the
        // installer in place.
        if (!ok)
            mInstallerFile->remove();
        delete mInstallerFile;
        mInstallerFile = nullptr;
    }
    emit downloadLatestVersionFinished(ok);
}

void BVersionUpdateManager::reportLater(bool ok)
{
    QMetaObject::invokeMethod(
        this, [this, ok] { emit downloadLatestVersionFinished(ok); }, Qt::QueuedConnection);
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
