/*
 * Turns a code/data reply into one MFile: parseReply unwraps the envelope, and only when that
 * succeeds readFileObject builds a fresh file from the JSON and stores it for getFile.
 */
#include "BFileInfoHandlerBase.h"

namespace Brevik {
namespace Pav {
namespace TRVController {

BFileInfoHandlerBase::BFileInfoHandlerBase(BActionFinishedCallerBase* caller)
    : BReplyHandlerBase(caller)
{
}

void BFileInfoHandlerBase::parseReply()
{
    QJsonObject object;
    if (parseCodeData(object))
        readFileObject(object);
}

void BFileInfoHandlerBase::readFileObject(const QJsonObject& object)
{
    MFilePtr file(new MFile);
    MFile::fromJson(object, *file);
    mFile = file;
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
