#pragma once

#include "BFileTransferManager.h"

#include "MFile.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {

class BZCloudManager;

// Opens files of the service on this machine through a private transfer queue whose items
// are not kept in the store. The cloud manager creates one and hands it the session's
// access token and user.
class BFileOpenManager : public QObject {
    Q_OBJECT
public:
    explicit BFileOpenManager(BZCloudManager* manager);
    ~BFileOpenManager() override;

    void setAccessToken(const QString& accessToken);
    // The cloud manager passes the user's id, the access token and the user's full name.
    void setUserId(const QString& userId, const QString& accessToken, const QString& userName);

    QString getAccessToken() const { return mAccessToken; }
    const BFileTransferManager& getTransferQueue() const { return mTransferQueue; }

signals:
    void uploadModifiedFileMetaAvailable(const QString& workspaceId, const QString& remoteFolderPath,
                                         Brevik::Pav::TRVModel::MWeakFile newFile);

private:
    QPointer<BZCloudManager> mManager;
    QString mAccessToken;
    BFileTransferManager mTransferQueue;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
