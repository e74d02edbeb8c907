#pragma once

#include "BReplyHandlerBase.h"
#include "BSyncWorker.h"

#include "MFile.h"

#include <QSharedPointer>
#include <QWeakPointer>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVModel::MFile;
using MFilePtr = QSharedPointer<MFile>;
using MFileWeak = QWeakPointer<MFile>;

// A handler whose reply describes one file (read with the code/data envelope).
class BFileInfoHandlerBase : public BReplyHandlerBase {
    Q_OBJECT
public:
    explicit BFileInfoHandlerBase(BActionFinishedCallerBase* caller);
    MFilePtr getFile() const { return mFile; }

protected:
    void parseReply() override;
    void readFileObject(const QJsonObject& object);

private:
    MFilePtr mFile;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
