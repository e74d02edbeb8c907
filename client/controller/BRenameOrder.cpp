/*
 * Keeps, per file id, the rename under way, the request that carries it and the renames queued
 * behind it: admit() either starts a line or queues, sent() ties a request to the line, answered()
 * maps an answer back to its rename, and next() promotes the following rename or drops the line
 * once nothing waits.
 */
#include "BRenameOrder.h"

namespace Brevik {
namespace Pav {
namespace TRVController {

bool BRenameOrder::admit(const Rename& rename)
{
    if (rename.fileId.isEmpty())
        return true;
    // A line exists while any rename of this file is unanswered, so a further admit for the same
    // file only queues.
    const auto found = mLines.find(rename.fileId);
    if (found != mLines.end()) {
        found->waiting.append(rename);
        return false;
    }
    Line line;
    line.underWay = rename;
    mLines.insert(rename.fileId, line);
    return true;
}

void BRenameOrder::sent(const Rename& rename, const void* request)
{
    const auto found = mLines.find(rename.fileId);
    if (found == mLines.end())
        return;
    found->underWay = rename;
    found->request = request;
}

bool BRenameOrder::answered(const void* request, Rename& rename) const
{
    if (!request)
        return false;
    for (const Line& line : mLines) {
        if (line.request == request) {
            rename = line.underWay;
            return true;
        }
    }
    return false;
}

bool BRenameOrder::isWaiting(const QString& fileId) const
{
    const auto found = mLines.constFind(fileId);
    return found != mLines.constEnd() && !found->waiting.isEmpty();
}

bool BRenameOrder::next(const QString& fileId, Rename& next)
{
    const auto found = mLines.find(fileId);
    if (found == mLines.end())
        return false;
    if (found->waiting.isEmpty()) {
        // Dropping the line frees the file, so the next admit() for it is sent at once.
        mLines.erase(found);
        return false;
    }
    next = found->waiting.takeFirst();
    found->underWay = next;
    found->request = nullptr;
    return true;
}

void BRenameOrder::clear()
{
    mLines.clear();
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
