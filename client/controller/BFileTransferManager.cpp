#include "BFileTransferManager.h"

#include "BFileTransferWorker.h"
#include "BReplyHandlerBase.h"

namespace Brevik {
namespace Pav {
namespace TRVController {

BFileTransferManager::BFileTransferManager(bool persist) : mPersist(persist) {}
BFileTransferManager::BFileTransferManager(const QString& userId, bool persist) : mUserId(userId), mPersist(persist) {}
BFileTransferManager::~BFileTransferManager() { qDeleteAll(mUnfinishedItems); qDeleteAll(mFinishedItems); }
void BFileTransferManager::upload(const QStringList&, const QString&, const QString&) {}
void BFileTransferManager::upload(const QString&, const QString&, const QString&, const QString&) {}
void BFileTransferManager::download(const QList<QWeakPointer<TRVModel::MFile>>&, const QString&) {}
void BFileTransferManager::download(const QWeakPointer<TRVModel::MFile>&, const QString&, const QString&) {}
bool BFileTransferManager::removeItem(TRVModel::MFileTransferItem*) { return false; }
bool BFileTransferManager::removeUnfinishedItem(const QString&, bool, bool) { return true; }
void BFileTransferManager::removeUnfinishedItems() {}
void BFileTransferManager::removeFinishedItems() {}
void BFileTransferManager::removeAllItems() {}
void BFileTransferManager::retryFailedItems() {}
bool BFileTransferManager::retryItem(TRVModel::MFileTransferItem*) { return false; }
void BFileTransferManager::setUserId(const QString& userId, const QString&) { mUserId = userId; }
void BFileTransferManager::slotUpdateTransferProgress(TRVModel::MFileTransferItem*, qint64, qint64, qint64) {}
void BFileTransferManager::slotWorkerFinished(BFileTransferWorker*, TRVModel::MFileTransferItem*, int, QString) {}
void BFileTransferManager::slotFillRemoteInfo(BFileTransferWorker*, TRVModel::MFileTransferItem*, int, QString) {}
void BFileTransferManager::slotCacheFile(QString, QString, QString) {}
void BFileTransferManager::slotTransferItemProgressUpdated(TRVModel::MFileTransferItem*) {}
void BFileTransferManager::slotTransferItemStatusUpdated(TRVModel::MFileTransferItem*, int, int) {}
void BFileTransferManager::slotSpeedCheckTimerTriggered() {}
void BFileTransferManager::executeDBOperation() {}
void BFileTransferManager::onQueryChildrenFinished(BReplyHandlerBase*) {}
void BFileTransferManager::onQueryFilePathByIdFinished(BReplyHandlerBase*) {}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
