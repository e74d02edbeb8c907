#pragma once

#include "BFileInfoHandlerBase.h"

#include "MFileShareLink.h"

#include <QList>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVModel::MFileShareLink;
using MShareLinkPtr = QSharedPointer<MFileShareLink>;
using MShareLinkWeak = QWeakPointer<MFileShareLink>;

class BAddFavoriteFilesHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BAddFavoriteFilesHandler(BActionFinishedCallerBase* caller, const QString& workspaceId,
                             const QList<MFileWeak>& files);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    const QList<MFileWeak>& getFiles() const { return mFiles; }

private:
    QString mWorkspaceId;
    QList<MFileWeak> mFiles;
};

class BRemoveFavoriteFilesHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BRemoveFavoriteFilesHandler(BActionFinishedCallerBase* caller, const QString& workspaceId,
                                const QList<MFileWeak>& files);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    const QList<MFileWeak>& getFiles() const { return mFiles; }

private:
    QString mWorkspaceId;
    QList<MFileWeak> mFiles;
};

class BQueryFavoriteFilesHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BQueryFavoriteFilesHandler(BActionFinishedCallerBase* caller, const QString& workspaceId);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    const QList<MFilePtr>& getFiles() const { return mFiles; }

protected:
    void parseReply() override;

private:
    QString mWorkspaceId;
    QList<MFilePtr> mFiles;
};

class BQueryShareLinksHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BQueryShareLinksHandler(BActionFinishedCallerBase* caller, const QString& workspaceId);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    const QList<MShareLinkPtr>& getShareLinks() const { return mLinks; }

protected:
    void parseReply() override;

private:
    QString mWorkspaceId;
    QList<MShareLinkPtr> mLinks;
};

class BCreateShareLinkHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BCreateShareLinkHandler(BActionFinishedCallerBase* caller, const QString& workspaceId);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    MShareLinkPtr getShareLink() const { return mLink; }

protected:
    void parseReply() override;

private:
    QString mWorkspaceId;
    MShareLinkPtr mLink;
};

class BUpdateShareLinkHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BUpdateShareLinkHandler(BActionFinishedCallerBase* caller, const QString& workspaceId,
                            const MShareLinkWeak& targetLink);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    MShareLinkWeak getTargetShareLink() const { return mTargetLink; }
    MShareLinkPtr getShareLink() const { return mLink; }

protected:
    void parseReply() override;

private:
    QString mWorkspaceId;
    MShareLinkWeak mTargetLink;
    MShareLinkPtr mLink;
};

class BRemoveShareLinksHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BRemoveShareLinksHandler(BActionFinishedCallerBase* caller, const QString& workspaceId,
                             const QList<MShareLinkWeak>& links);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    const QList<MShareLinkWeak>& getTokens() const { return mLinks; }

private:
    QString mWorkspaceId;
    QList<MShareLinkWeak> mLinks;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
