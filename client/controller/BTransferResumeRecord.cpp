/*
 * Stores, for each partial download, a small JSON record of the remote size and tag in a private
 * folder, and reads or deletes it again. read, write and remove all find the record through
 * recordPath, so one partial file always maps to the same record file. The first path lookup also
 * creates the folder.
 */
#include "BTransferResumeRecord.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace Brevik {
namespace Pav {
namespace TRVController {

namespace {

QString recordPath(const QString& partialPath)
{
    // The path is made absolute before hashing, so a relative and an absolute spelling of one
    // partial file share a record. The SHA-256 hex gives a 64-character name with no path
    // separators.
    const QString absolute = QFileInfo(partialPath).absoluteFilePath();
    const QByteArray key = QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha256).toHex();
    return BTransferResumeRecord::folder() + QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".json");
}

} // namespace

QString BTransferResumeRecord::folder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString path = base + QStringLiteral("/transfer-resume");
    // Owner-only permissions are applied only when the folder is created here; an existing folder
    // keeps whatever it has.
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return path;
}

bool BTransferResumeRecord::read(const QString& partialPath, BTransferResumeRecord& record)
{
    QFile file(recordPath(partialPath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(4096));
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    const QJsonValue size = object.value(QStringLiteral("size"));
    // A record without a numeric size is treated as absent; a missing tag reads as an empty
    // string.
    if (!size.isDouble())
        return false;
    record.size = static_cast<qint64>(size.toDouble());
    record.tag = object.value(QStringLiteral("tag")).toString();
    return true;
}

bool BTransferResumeRecord::write(const QString& partialPath, const BTransferResumeRecord& record)
{
    // QSaveFile replaces the record only on commit, so a failed write leaves any earlier record
    // intact.
    QSaveFile file(recordPath(partialPath));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QJsonObject object;
    object.insert(QStringLiteral("size"), static_cast<double>(record.size));
    object.insert(QStringLiteral("tag"), record.tag);
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return file.commit();
}

void BTransferResumeRecord::remove(const QString& partialPath)
{
    QFile::remove(recordPath(partialPath));
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
