#include "BUploadFolderNames.h"

#include "BActionFinishedCaller.h"
#include "BQueryHandlers.h"

#include <TRVDocument.h>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVService::TRVDocument;

BUploadFolderNames::BUploadFolderNames(QObject* parent)
    : QObject(parent)
{
}

void BUploadFolderNames::remember(const QString& folderId, const QString& namesPath)
{
    if (folderId.isEmpty())
        return;
    mNames.insert(folderId, namesPath);
}

bool BUploadFolderNames::namesOf(const QString& folderId, QString* namesPath)
{
    const auto known = mNames.constFind(folderId);
    if (known != mNames.constEnd()) {
        if (namesPath)
            *namesPath = known.value();
        return true;
    }
    if (folderId.isEmpty() || mAccessToken.isEmpty() || mAsked.contains(folderId))
        return false;
    mAsked.insert(folderId);
    auto* caller = new BActionFinishedCaller<BUploadFolderNames>(this, &BUploadFolderNames::onFolderPathFinished);
    auto* handler = new BQueryFilePathHandler(caller, nullptr, QString(), 0, folderId);
    TRVDocument::GetFilePathById(mAccessToken, folderId, handler);
    BReplyHandlerBase::disposeIfUnsent(handler);
    return false;
}

void BUploadFolderNames::onFolderPathFinished(BReplyHandlerBase* baseHandler)
{
    auto* handler = qobject_cast<BQueryFilePathHandler*>(baseHandler);
    // A path that cannot be had (the address was a name already, or the folder is gone)
    // leaves the address as it is. A workspace's root has no names: its path is empty.
    if (!handler || !handler->isSucceeded())
        return;
    const QString folderId = handler->getFileId();
    mNames.insert(folderId, handler->getRemotePath());
    emit namesFound(folderId);
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
