/*
 * Keeps a process-wide set of normalized local paths that running downloads hold, behind one
 * mutex. forDownload normalizes the target through fileKey and adds its partial-file name, then
 * claims both paths or neither. The returned object is move-only and owns those keys; release or
 * the destructor removes them from the set. isClaimed checks the same two keys without taking
 * them.
 */
#include "BLocalFileClaim.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace Brevik {
namespace Pav {
namespace TRVController {

namespace {

struct Registry {
    QMutex mutex;
    QSet<QString> claimed;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

QStringList keysOf(const QString& localPath, const QString& partialSuffix)
{
    if (localPath.isEmpty())
        return {};
    // Both keys come from one normalized spelling, so the partial name cannot differ from the
    // target by how the path was written.
    const QString target = BLocalFileClaim::fileKey(localPath);
    return { target, target + partialSuffix };
}

} // namespace

// One spelling per file: the nearest folder on the way that exists, as the file system
// resolves it (links, ".."), then the rest of the path. Two ways of writing one path give
// one key, whether or not its folders exist yet.
QString BLocalFileClaim::fileKey(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString existing = QFileInfo(absolute).absolutePath();
    QString rest = QFileInfo(absolute).fileName();
    // For example, "/home/u/new/sub/f.txt" with only "/home/u" existing climbs twice. rest becomes
    // "new/sub/f.txt", and the key is the canonical "/home/u" joined with that rest.
    while (!QFileInfo(existing).isDir()) {
        const QFileInfo step(existing);
        const QString parent = step.absolutePath();
        // The top of the file system was reached and no folder on the way exists, so the cleaned
        // absolute path serves as the key.
        if (parent == existing)
            return absolute;
        rest = step.fileName() + QLatin1Char('/') + rest;
        existing = parent;
    }
    const QString resolved = QFileInfo(existing).canonicalFilePath();
    // canonicalFilePath is empty when resolution fails.
    if (resolved.isEmpty())
        return absolute;
    return resolved.endsWith(QLatin1Char('/')) ? resolved + rest : resolved + QLatin1Char('/') + rest;
}

BLocalFileClaim::~BLocalFileClaim()
{
    release();
}

BLocalFileClaim::BLocalFileClaim(BLocalFileClaim&& other) noexcept
    : mKeys(std::move(other.mKeys))
{
    // The moved-from object is left with no keys, so its destructor releases nothing that now
    // belongs to this one.
    other.mKeys.clear();
}

BLocalFileClaim& BLocalFileClaim::operator=(BLocalFileClaim&& other) noexcept
{
    if (this != &other) {
        // Any keys this object held are given back before it takes over the other's, so none stay
        // in the set with no owner.
        release();
        mKeys = std::move(other.mKeys);
        other.mKeys.clear();
    }
    return *this;
}

BLocalFileClaim BLocalFileClaim::forDownload(const QString& localPath, const QString& partialSuffix)
{
    BLocalFileClaim claim;
    const QStringList keys = keysOf(localPath, partialSuffix);
    if (keys.isEmpty())
        return claim;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    for (const QString& key : keys) {
        // Both keys are checked before either is inserted, so a conflict leaves the set untouched.
        if (r.claimed.contains(key))
            return claim;
    }
    for (const QString& key : keys)
        r.claimed.insert(key);
    claim.mKeys = keys;
    return claim;
}

bool BLocalFileClaim::isClaimed(const QString& localPath, const QString& partialSuffix)
{
    const QStringList keys = keysOf(localPath, partialSuffix);
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    for (const QString& key : keys) {
        if (r.claimed.contains(key))
            return true;
    }
    return false;
}

void BLocalFileClaim::release()
{
    if (mKeys.isEmpty())
        return;
    Registry& r = registry();
    {
        QMutexLocker lock(&r.mutex);
        // Only the mutex is scoped here; mKeys belongs to this object alone and is cleared after
        // the lock is dropped.
        for (const QString& key : qAsConst(mKeys))
            r.claimed.remove(key);
    }
    mKeys.clear();
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
