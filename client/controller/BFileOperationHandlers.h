/*
 * Reply handlers for file operations. Each handler is built with the caller that receives the
 * result and the arguments of its request, which it hands back unchanged through getters so that
 * the callback needs no other state. The attribute and delete handlers expose a success flag read
 * from the body. The naming handlers, folder creation and rename, also keep the refusal's message.
 * Copy collects the file objects that the reply describes.
 */
#pragma once

#include "BFileInfoHandlerBase.h"

#include <QList>
#include <QMap>

namespace Brevik {
namespace Pav {
namespace TRVController {

// Attributes set on a file; success is the reply's "message", not the status alone.
class BAddAttributesHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BAddAttributesHandler(BActionFinishedCallerBase* caller, const QMap<QString, QString>& attributes,
                          const MFileWeak& file);
    // A weak reference: the callback must check that the file still exists before using it.
    MFileWeak getFile() const { return mFile; }
    const QMap<QString, QString>& getAttributes() const { return mAttributes; }
    bool isSuccess() const { return mSuccess; }

protected:
    void parseReply() override;

private:
    QMap<QString, QString> mAttributes;
    MFileWeak mFile;
    // Stays false until parseReply finds a "message" equal to "success".
    bool mSuccess = false;
};

// For a file known only by its workspace and path; getFile returns an empty weak reference.
class BAddAttributesByPathHandler : public BAddAttributesHandler {
    Q_OBJECT
public:
    BAddAttributesByPathHandler(BActionFinishedCallerBase* caller, const QMap<QString, QString>& attributes,
                                const QString& workspaceId, const QString& path);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    const QString& getPath() const { return mPath; }

private:
    QString mWorkspaceId;
    QString mPath;
};

// A request that names a file: the service refuses a taken name and an unusable one
// alike by status, so the user needs its own words, the "message" of the refusal's body.
class BNamingHandlerBase : public BFileInfoHandlerBase {
    Q_OBJECT
public:
    using BFileInfoHandlerBase::BFileInfoHandlerBase;
    // Empty when the refusal gave none.
    const QString& getRefusalMessage() const { return mRefusalMessage; }

protected:
    // Fills mRefusalMessage when the service refuses the request.
    void parseRefusal() override;

private:
    QString mRefusalMessage;
};

class BCreateFolderHandler : public BNamingHandlerBase {
    Q_OBJECT
public:
    BCreateFolderHandler(BActionFinishedCallerBase* caller, const QString& workspaceId, const MFileWeak& parentFolder,
                         const MFileWeak& placeholder, const QString& folderName);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    MFileWeak getParentFolder() const { return mParentFolder; }
    MFileWeak getPlaceholder() const { return mPlaceholder; }
    // Returned exactly as given, so the callback can name the folder even when the reply carries
    // no file object.
    const QString& getFolderName() const { return mFolderName; }

protected:
    void parseReply() override;

private:
    QString mWorkspaceId;
    MFileWeak mParentFolder;
    MFileWeak mPlaceholder;
    QString mFolderName;
};

// The upload's reply is read like the other file replies; progress of the request body is
// forwarded to the caller as it is sent.
class BUploadFileHandler : public BFileInfoHandlerBase {
    Q_OBJECT
public:
    explicit BUploadFileHandler(BActionFinishedCallerBase* caller);

public slots:
    // Forwards bytesSent and bytesTotal unchanged; it does not turn them into a percentage.
    void slotUploadProgress(qint64 bytesSent, qint64 bytesTotal) override;

protected:
    void parseReply() override;
};

class BRenameFileHandler : public BNamingHandlerBase {
    Q_OBJECT
public:
    BRenameFileHandler(BActionFinishedCallerBase* caller, const QString& workspaceId, const MFileWeak& targetFile,
                       const QString& oldName, const QString& newName);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    MFileWeak getTargetFile() const { return mTargetFile; }
    const QString& getOldName() const { return mOldName; }
    // Both names are kept as passed in; the renamed file's own object comes from the reply.
    const QString& getNewName() const { return mNewName; }

protected:
    void parseReply() override;

private:
    QString mWorkspaceId;
    MFileWeak mTargetFile;
    QString mOldName;
    QString mNewName;
};

// One handler serves both copy and move; getIsMove tells the callback which one was asked for.
class BCopyFilesHandler : public BFileInfoHandlerBase {
    Q_OBJECT
public:
    BCopyFilesHandler(BActionFinishedCallerBase* caller, const QString& workspaceId, const MFileWeak& sourceFolder,
                      const MFileWeak& targetFolder, const QList<MFileWeak>& files, bool isMove);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    MFileWeak getSourceFolder() const { return mSourceFolder; }
    MFileWeak getTargetFolder() const { return mTargetFolder; }
    // The files that were asked to be copied, as weak references.
    const QList<MFileWeak>& getFiles() const { return mFiles; }
    // Filled by parseReply from the reply's "success" array, with at most one entry per reply.
    const QList<MFilePtr>& getCopiedFiles() const { return mCopiedFiles; }
    bool getIsMove() const { return mIsMove; }

protected:
    void parseReply() override;

private:
    QString mWorkspaceId;
    MFileWeak mSourceFolder;
    MFileWeak mTargetFolder;
    QList<MFileWeak> mFiles;
    QList<MFilePtr> mCopiedFiles;
    // false by default, for a plain copy.
    bool mIsMove = false;
};

// Success is a non-empty "successItems", not the status alone.
class BDeleteFilesHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BDeleteFilesHandler(BActionFinishedCallerBase* caller, const QString& workspaceId, const MFileWeak& folder,
                        const QList<MFileWeak>& files);
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    MFileWeak getFolder() const { return mFolder; }
    const QList<MFileWeak>& getFiles() const { return mFiles; }
    bool isSuccess() const { return mSuccess; }

protected:
    void parseReply() override;

private:
    // Set only by parseReply, from a non-empty "successItems".
    bool mSuccess = false;
    QString mWorkspaceId;
    MFileWeak mFolder;
    // The files asked to be deleted, kept as weak references for the callback.
    QList<MFileWeak> mFiles;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
