#pragma once

#include <QDateTime>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVModel {

// One file the user opened from the client: a row of the opened-file table.
class MOpenedFileItem
{
public:
    MOpenedFileItem() = default;

    const QString& getId() const { return m_id; }
    void setId(const QString& id) { m_id = id; }

    const QString& getUserId() const { return m_userId; }
    void setUserId(const QString& userId) { m_userId = userId; }

    const QString& getFileId() const { return m_fileId; }
    void setFileId(const QString& fileId) { m_fileId = fileId; }

    const QString& getWorkspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }

    const QString& getRemotePath() const { return m_remotePath; }
    void setRemotePath(const QString& remotePath) { m_remotePath = remotePath; }

    const QString& getLocalPath() const { return m_localPath; }
    void setLocalPath(const QString& localPath) { m_localPath = localPath; }

    const QString& getDigest() const { return m_digest; }
    void setDigest(const QString& digest) { m_digest = digest; }

    // The local file's modification time when the open manager recorded it.
    const QDateTime& getLastModifiedTime() const { return m_lastModifiedTime; }
    void setLastModifiedTime(const QDateTime& lastModifiedTime) { m_lastModifiedTime = lastModifiedTime; }

private:
    QString m_id;
    QString m_userId;
    QString m_fileId;
    QString m_workspaceId;
    QString m_remotePath;
    QString m_localPath;
    QString m_digest;
    QDateTime m_lastModifiedTime;
};

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
