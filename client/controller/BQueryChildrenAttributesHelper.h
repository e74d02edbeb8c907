#pragma once

#include "MFile.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {

class BReplyHandlerBase;
class BZCloudManager;

// Asks the attributes of every child of a folder that lacks them, one request per child and
// without waiting, and reports the folder once every child has been answered.
class BQueryChildrenAttributesHelper : public QObject {
    Q_OBJECT
public:
    explicit BQueryChildrenAttributesHelper(BZCloudManager* manager);

    // False when the folder is gone, no folder, or has no children.
    bool queryChildrenAttributes(const TRVModel::MWeakFile& folder);
    void queryAttributes(const TRVModel::MWeakFile& file);

    virtual void onQueryAttributesFinished(BReplyHandlerBase* handler);

signals:
    void childrenAttributesQueried(Brevik::Pav::TRVModel::MWeakFile folder);

private:
    struct PendingFolder {
        TRVModel::MWeakFile folder;
        int answered = 0;
    };

    void forgetAnswered(const QSharedPointer<TRVModel::MFile>& file);

    QPointer<BZCloudManager> mManager;
    QMap<QString, PendingFolder> mPendingFolders;
    QList<TRVModel::MWeakFile> mAnsweredFiles;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
