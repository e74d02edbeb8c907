/*
 * Declares the reply handlers for favourite files and share links, each tied to a workspace id
 * given at construction. Adding and removing favourites share one base that keeps the files sent,
 * and creating and updating a link share one base that parses the returned link; the update
 * handler also keeps the link it changes. Query handlers own what they parse through shared
 * pointers, while handlers of outgoing changes keep weak pointers, which come back null from
 * lock() once the model objects are deleted before the answer arrives.
 */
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

// What marking and unmarking favourites keep: the workspace and the files sent.
class BFavoriteFilesHandlerBase : public BReplyHandlerBase {
    Q_OBJECT
public:
    BFavoriteFilesHandlerBase(BActionFinishedCallerBase* caller, const QString& workspaceId,
                              const QList<MFileWeak>& files);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    // Weak pointers: each must be checked with lock() before use, since its file may be gone by
    // the time the reply is handled.
    const QList<MFileWeak>& getFiles() const { return mFiles; }

private:
    QString mWorkspaceId;
    QList<MFileWeak> mFiles;
};

class BAddFavoriteFilesHandler : public BFavoriteFilesHandlerBase {
    Q_OBJECT
public:
    using BFavoriteFilesHandlerBase::BFavoriteFilesHandlerBase;
};

class BRemoveFavoriteFilesHandler : public BFavoriteFilesHandlerBase {
    Q_OBJECT
public:
    using BFavoriteFilesHandlerBase::BFavoriteFilesHandlerBase;
};

class BQueryFavoriteFilesHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BQueryFavoriteFilesHandler(BActionFinishedCallerBase* caller, const QString& workspaceId);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    // Stays empty unless parseReply has seen a reply with a non-empty "items" array.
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
    // Replaced on each successful parse, even by an empty list.
    const QList<MShareLinkPtr>& getShareLinks() const { return mLinks; }

protected:
    void parseReply() override;

private:
    QString mWorkspaceId;
    QList<MShareLinkPtr> mLinks;
};

// A reply that describes one share link in its "data" object.
class BShareLinkHandlerBase : public BReplyHandlerBase {
    Q_OBJECT
public:
    BShareLinkHandlerBase(BActionFinishedCallerBase* caller, const QString& workspaceId);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    // Null until a reply with a "data" object has been parsed.
    MShareLinkPtr getShareLink() const { return mLink; }

protected:
    void parseReply() override;

private:
    QString mWorkspaceId;
    MShareLinkPtr mLink;
};

class BCreateShareLinkHandler : public BShareLinkHandlerBase {
    Q_OBJECT
public:
    using BShareLinkHandlerBase::BShareLinkHandlerBase;
};

class BUpdateShareLinkHandler : public BShareLinkHandlerBase {
    Q_OBJECT
public:
    BUpdateShareLinkHandler(BActionFinishedCallerBase* caller, const QString& workspaceId,
                            const MShareLinkWeak& targetLink);
    // Null after lock() once the link model has been deleted.
    MShareLinkWeak getTargetShareLink() const { return mTargetLink; }

private:
    MShareLinkWeak mTargetLink;
};

class BRemoveShareLinksHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BRemoveShareLinksHandler(BActionFinishedCallerBase* caller, const QString& workspaceId,
                             const QList<MShareLinkWeak>& links);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    // Returns the weak link pointers handed to the constructor.
    const QList<MShareLinkWeak>& getTokens() const { return mLinks; }

private:
    QString mWorkspaceId;
    QList<MShareLinkWeak> mLinks;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
