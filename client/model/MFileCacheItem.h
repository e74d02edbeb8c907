#pragma once

#include <QDateTime>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVModel {

// One file kept in the local cache: a row of the cache table.
class MFileCacheItem
{
public:
    MFileCacheItem() = default;

    const QString& getId() const { return m_id; }
    void setId(const QString& id) { m_id = id; }

    const QString& getFileId() const { return m_fileId; }
    void setFileId(const QString& fileId) { m_fileId = fileId; }

    // The cache folder of the file.
    const QString& getLocalDir() const { return m_localDir; }
    void setLocalDir(const QString& localDir) { m_localDir = localDir; }

    // The file's name inside its cache folder.
    const QString& getLocalName() const { return m_localName; }
    void setLocalName(const QString& localName) { m_localName = localName; }

    // The content digest of the cached copy.
    const QString& getDigest() const { return m_digest; }
    void setDigest(const QString& digest) { m_digest = digest; }

    const QDateTime& getCachedTime() const { return m_cachedTime; }
    void setCachedTime(const QDateTime& cachedTime) { m_cachedTime = cachedTime; }

private:
    QString m_id;
    QString m_fileId;
    QString m_localDir;
    QString m_localName;
    QString m_digest;
    QDateTime m_cachedTime;
};

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
