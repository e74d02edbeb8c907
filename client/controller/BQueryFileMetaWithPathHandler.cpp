#include "BQueryFileMetaWithPathHandler.h"

#include <QJsonArray>
#include <QStringList>

namespace Brevik {
namespace Pav {
namespace TRVController {

void BQueryFileMetaWithPathHandler::parseReply()
{
    QJsonObject data;
    if (!parseCodeData(data))
        return;
    readFileObject(data);
    if (const MFilePtr file = getFile())
        file->setRemotePath(data.value(QStringLiteral("path")).toArray());
}

bool BQueryFileMetaWithPathHandler::parentNamesPath(const MFile& file, QString* path)
{
    QList<MFile::RemotePathItem> items = file.getRemotePath();
    if (items.isEmpty())
        return false;
    // The list runs from the workspace root to the file itself; neither is a folder name.
    if (items.last().id == file.getId())
        items.removeLast();
    if (!items.isEmpty()
        && (items.first().id == file.getWorkspaceId() || items.first().name == QLatin1String("/")))
        items.removeFirst();
    QStringList names;
    for (const MFile::RemotePathItem& item : qAsConst(items)) {
        // A name that is no single path component would address another folder.
        if (item.name.isEmpty() || item.name == QLatin1String(".") || item.name == QLatin1String("..")
            || item.name.contains(QLatin1Char('/')) || item.name.contains(QLatin1Char('\\')))
            return false;
        names.append(item.name);
    }
    *path = names.join(QLatin1Char('/'));
    return true;
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
