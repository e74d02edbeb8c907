/*
 * Keeps the workspace id, source folder, weak file pointers and move flag given at construction,
 * and answers a format query for one name only.
 */
#include "FileList/AFileListMimeData.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// hasFormat accepts only this name; the record stores no bytes under it.
const QString AFileListMimeData::FormatName = QStringLiteral("AFileListMimeData");

AFileListMimeData::AFileListMimeData(const QString& workspaceId, const TRVModel::MWeakFile& parentFolder,
                                     const QList<TRVModel::MWeakFile>& files, bool move)
    : mWorkspaceId(workspaceId), mParentFolder(parentFolder), mFiles(files), mMove(move)
{
}

AFileListMimeData::~AFileListMimeData() = default;

bool AFileListMimeData::hasFormat(const QString& mimeType) const
{
    return mimeType == FormatName;
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
