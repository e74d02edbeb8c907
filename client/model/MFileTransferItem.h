/*
 * Holds the data of one queued transfer: identity, the remote and local paths, size and progress,
 * direction, times, status and error details. Plain getters and setters; the paired .cpp file only
 * derives the file names from the paths.
 */
#pragma once

#include <QDateTime>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVModel {

// One upload or download of the transfer queue, and a row of the transfer table.
class MFileTransferItem
{
public:
    // Each status carries an explicit number, so reordering or inserting entries leaves the number
    // of every existing status unchanged.
    enum TransferStatus {
        StatusQueued = 0,
        StatusRunning = 1,
        StatusFinished = 2,
        StatusFailed = 3,
        // A running item found when the queue is cleared or loaded again.
        StatusInterrupted = 4,
    };

    // A default item is a queued upload of size 0 with null times and empty text fields.
    MFileTransferItem() = default;

    const QString& getId() const { return m_id; }
    void setId(const QString& id) { m_id = id; }

    const QString& getUserId() const { return m_userId; }
    void setUserId(const QString& userId) { m_userId = userId; }

    const QString& getWorkspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }

    const QString& getFileId() const { return m_fileId; }
    void setFileId(const QString& fileId) { m_fileId = fileId; }

    const QString& getRemotePath() const { return m_remotePath; }
    void setRemotePath(const QString& remotePath) { m_remotePath = remotePath; }
    // The text after the last directory separator of the remote path.
    QString getRemoteFileName() const;

    const QString& getRemoteParentPath() const { return m_remoteParentPath; }
    void setRemoteParentPath(const QString& remoteParentPath) { m_remoteParentPath = remoteParentPath; }

    const QString& getLocalPath() const { return m_localPath; }
    void setLocalPath(const QString& localPath) { m_localPath = localPath; }
    // The text after the last directory separator of the local path.
    QString getLocalFileName() const;

    // Total bytes of the transfer; the class neither checks it against m_bytesCompleted nor keeps
    // the two in any order.
    qint64 getSize() const { return m_size; }
    void setSize(qint64 size) { m_size = size; }

    qint64 getBytesCompleted() const { return m_bytesCompleted; }
    void setBytesCompleted(qint64 bytesCompleted) { m_bytesCompleted = bytesCompleted; }

    // False means upload; the default item is therefore an upload.
    bool getIsDownload() const { return m_isDownload; }
    void setIsDownload(bool isDownload) { m_isDownload = isDownload; }

    // Null until a caller sets it; QDateTime::isNull tells whether it is set.
    const QDateTime& getCreateTime() const { return m_createTime; }
    void setCreateTime(const QDateTime& createTime) { m_createTime = createTime; }

    const QDateTime& getUpdateTime() const { return m_updateTime; }
    void setUpdateTime(const QDateTime& updateTime) { m_updateTime = updateTime; }

    // Nothing here checks transitions, so any status may follow any other.
    TransferStatus getStatus() const { return m_status; }
    void setStatus(TransferStatus status) { m_status = status; }

    // The error code and message are set independently of the status, so they may be empty while
    // the status is StatusFailed.
    const QString& getErrorCode() const { return m_errorCode; }
    void setErrorCode(const QString& errorCode) { m_errorCode = errorCode; }

    const QString& getErrorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString& errorMessage) { m_errorMessage = errorMessage; }

private:
    QString m_id;
    QString m_userId;
    QString m_workspaceId;
    QString m_fileId;
    QString m_remotePath;
    QString m_remoteParentPath;
    QString m_localPath;
    qint64 m_size = 0;
    // Progress in bytes, starting at 0.
    qint64 m_bytesCompleted = 0;
    bool m_isDownload = false;
    QDateTime m_createTime;
    QDateTime m_updateTime;
    // New items start as queued.
    TransferStatus m_status = StatusQueued;
    QString m_errorCode;
    QString m_errorMessage;
};

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
