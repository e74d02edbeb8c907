#pragma once

#include "BReplyHandlerBase.h"

#include "MWorkspace.h"
#include "MWorkspaceQuota.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {

// Every workspace of the signed-in user. The handler owns what it read; the requester
// copies the workspaces it keeps.
class BQueryAllWorkspaceHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BQueryAllWorkspaceHandler(BActionFinishedCallerBase* caller, bool merge);
    ~BQueryAllWorkspaceHandler() override;
    QList<TRVModel::MWorkspace*>* getWorkspaces() { return &mWorkspaces; }
    bool getIsMerge() const { return mMerge; }

protected:
    void parseReply() override;

private:
    void clearWorkspaces();

    QList<TRVModel::MWorkspace*> mWorkspaces;
    bool mMerge = false;
};

// The storage and member quota of one workspace.
class BQueryWorkspaceQuotaHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BQueryWorkspaceQuotaHandler(BActionFinishedCallerBase* caller, const QString& workspaceId);
    ~BQueryWorkspaceQuotaHandler() override;
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    // With release true the caller owns the returned quota and the handler forgets it.
    TRVModel::MWorkspaceQuota* takeQuota(bool release);

protected:
    void parseReply() override;

private:
    TRVModel::MWorkspaceQuota* mQuota = nullptr;
    QString mWorkspaceId;
};

// The logo image of one workspace.
class BQueryWorkspaceLogoHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BQueryWorkspaceLogoHandler(BActionFinishedCallerBase* caller, const QString& workspaceId);
    QString getWorkspaceId() const { return mWorkspaceId; }
    QByteArray getLogoData() const { return mLogoData; }

protected:
    void parseReply() override;

private:
    QString mWorkspaceId;
    QByteArray mLogoData;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
