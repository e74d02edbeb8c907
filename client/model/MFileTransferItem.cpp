/*
 * Derives the bare file names of a transfer from its stored remote and local paths;
 * QFileInfo::fileName works on the path text alone.
 */
#include "MFileTransferItem.h"

#include <QFileInfo>

namespace Brevik {
namespace Pav {
namespace TRVModel {

QString MFileTransferItem::getRemoteFileName() const
{
    // "/docs/a/report.txt" gives "report.txt"; a path ending in a separator, such as "/docs/a/",
    // gives an empty name.
    return QFileInfo(m_remotePath).fileName();
}

QString MFileTransferItem::getLocalFileName() const
{
    return QFileInfo(m_localPath).fileName();
}

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
