#include "BFileTransferWorker.h"

#include "BReplyHandlerBase.h"

namespace Brevik {
namespace Pav {
namespace TRVController {

const QString BFileTransferWorker::PARTIAL_SUFFIX = QStringLiteral(".trv");

BFileTransferWorker::BFileTransferWorker(TRVModel::MFileTransferItem* item, const TRVModel::MFileTransferItem& itemCopy,
                                         const QString& accessToken, QObject* parent)
    : QThread(parent), mItem(item), mItemCopy(itemCopy), mAccessToken(accessToken), mItemId(itemCopy.getId())
{
}
BFileTransferWorker::~BFileTransferWorker() = default;
void BFileTransferWorker::stop() {}
void BFileTransferWorker::interrupt() {}
int BFileTransferWorker::idleTimeoutMs() { return 300000; }
void BFileTransferWorker::setIdleTimeoutMs(int) {}
void BFileTransferWorker::run() {}
void BFileTransferWorker::onUploadProgress(qint64, qint64) {}
void BFileTransferWorker::onDownloadProgress(qint64, qint64) {}
void BFileTransferWorker::onUploadFileFinished(BReplyHandlerBase*) {}
void BFileTransferWorker::onDownloadFileFinished(BReplyHandlerBase*) {}
void BFileTransferWorker::slotTimeout() {}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
