#pragma once

#include "BFileInfoHandlerBase.h"

#include "MDocumentViewcode.h"
#include "MFilePath.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <memory>

namespace Brevik {
namespace Pav {
namespace TRVController {

using TRVModel::MDocumentViewcode;
using TRVModel::MFilePath;

// The waitable handlers carry a second, QObject-based part (BSyncWorker); they declare no
// signals or slots of their own and therefore no meta-object.

// The children of a folder, read from the top-level "items".
class BQueryChildrenHandler : public BReplyHandlerBase, public BSyncWorker {
public:
    BQueryChildrenHandler(BActionFinishedCallerBase* caller, const QString& workspaceId, const MFileWeak& folder);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    MFileWeak getFolder() const { return mFolder; }
    const QList<MFilePtr>& getChildren() const { return mChildren; }
    // Orders this listing among the others of its folder.
    void setListingSerial(quint64 serial) { mListingSerial = serial; }
    quint64 getListingSerial() const { return mListingSerial; }

protected:
    void parseReply() override;

private:
    QString mWorkspaceId;
    MFileWeak mFolder;
    QList<MFilePtr> mChildren;
    quint64 mListingSerial = 0;
};

// The children of a folder named by id or path, read from "data"."items".
class BQueryChildrenByInfoHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BQueryChildrenByInfoHandler(BActionFinishedCallerBase* caller, const QString& workspaceId,
                                const QString& folderIdOrPath, bool byPath);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    const QString& getFolderId() const { return mFolderIdOrPath; }
    bool getIsRoot() const { return mByPath; }
    const QList<MFilePtr>& getChildren() const { return mChildren; }
    // Orders this listing among the others of the folder it turns out to be.
    void setListingSerial(quint64 serial) { mListingSerial = serial; }
    quint64 getListingSerial() const { return mListingSerial; }

protected:
    void parseReply() override;
    // A folder the service does not have is announced (BFolderNotFoundReplies).
    void parseRefusal() override;

private:
    QString mWorkspaceId;
    QList<MFilePtr> mChildren;
    QString mFolderIdOrPath;
    bool mByPath = false;
    quint64 mListingSerial = 0;
};

// The meta data of one file, asked for by id (with a target node) or by path.
class BQueryFileMetaHandler : public BFileInfoHandlerBase, public BSyncWorker {
public:
    BQueryFileMetaHandler(BActionFinishedCallerBase* caller, const MFileWeak& targetFile);
    BQueryFileMetaHandler(BActionFinishedCallerBase* caller, const QString& path);
    MFileWeak getTargetFile() const { return mTargetFile; }
    const QString& getPath() const { return mPath; }

private:
    MFileWeak mTargetFile;
    QString mPath;
};

class BQueryFileThumbnailHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BQueryFileThumbnailHandler(BActionFinishedCallerBase* caller, const MFileWeak& file);
    MFileWeak getFile() const { return mFile; }
    const QByteArray& getThumbnailData() const { return mThumbnailData; }

protected:
    void parseReply() override;

private:
    MFileWeak mFile;
    QByteArray mThumbnailData;
};

// The names and ids from the workspace root down to a file, for a finished upload. The
// transfer worker and item are kept by identity only: either may be gone when the reply comes.
class BQueryFilePathHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BQueryFilePathHandler(BActionFinishedCallerBase* caller, QObject* worker, const QString& transferItemId,
                          int status, const QString& fileId);
    QString getRemotePath() const { return mRemotePath; }
    QString getRemoteParentPath() const { return mRemoteParentPath; }
    QString getIdPath() const { return mIdPath; }
    QString getParentIdPath() const { return mParentIdPath; }
    QObject* getWorker() const { return mWorker.data(); }
    QString getTransferItem() const { return mTransferItemId; }
    int getStatus() const { return mStatus; }
    QString getFileId() const { return mFileId; }

protected:
    void parseReply() override;

private:
    QString mRemotePath;
    QString mRemoteParentPath;
    QString mIdPath;
    QString mParentIdPath;
    QPointer<QObject> mWorker;
    QString mTransferItemId;
    int mStatus = 0;
    QString mFileId;
};

// The ancestors of a file ("data"."parents").
class BGetFilePathHandler : public BReplyHandlerBase, public BSyncWorker {
public:
    BGetFilePathHandler(BActionFinishedCallerBase* caller, const QString& fileId);
    const MFilePath& getFilePath() const { return mFilePath; }
    const QString& getPathString() const { return mPathString; }
    const QString& getFileId() const { return mFileId; }

protected:
    void parseReply() override;

private:
    MFilePath mFilePath;
    QString mFileId;
    QString mPathString;
};

class BQueryAttributesHandler : public BReplyHandlerBase, public BSyncWorker {
public:
    BQueryAttributesHandler(BActionFinishedCallerBase* caller, const MFileWeak& file);
    MFileWeak getFile() const { return mFile; }
    const QMap<QString, QString>& getAttributes() const { return mAttributes; }

protected:
    void parseReply() override;

private:
    QMap<QString, QString> mAttributes;
    MFileWeak mFile;
};

class BQueryViewcodeHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BQueryViewcodeHandler(BActionFinishedCallerBase* caller, const QString& workspaceId, const MFileWeak& file);
    ~BQueryViewcodeHandler() override;
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    MFileWeak getFile() const { return mFile; }
    // With release true the caller takes ownership of the returned view code.
    MDocumentViewcode* takeViewcode(bool release);

protected:
    void parseReply() override;

private:
    QString mWorkspaceId;
    MFileWeak mFile;
    MDocumentViewcode* mViewcode = nullptr;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
