/*
 * Works out the current user's privilege words on one file from a reply that lists the file's
 * authorities. parseReply first checks whether the file lies under the top-level app-data folder;
 * if it does, it grants a fixed set of words without reading the reply. Otherwise it takes the
 * first authority entry whose id is the user's and turns its role into a number. The words kept
 * are every table word whose key is at or below that number. The number-to-word table is shared by
 * the whole process and is filled once under a mutex, by the constructor or by any lookup.
 */
#include "BGetFilePrivilegeHandler.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <cmath>
#include <limits>

namespace Brevik {
namespace Pav {
namespace TRVController {

namespace {

// Function-local statics are built on first use, so the table exists before initPrivilegeTable
// runs.
QMap<int, QString>& table()
{
    static QMap<int, QString> instance;
    return instance;
}

QMutex& tableMutex()
{
    static QMutex mutex;
    return mutex;
}

const QString kAppDataFolderName = QStringLiteral("应用数据");

// Toward zero, clamped: a value out of range from the service must not be undefined behaviour.
int truncateToInt(double value)
{
    // -1 is below every key in the table, so a NaN value yields no words at all.
    if (std::isnan(value))
        return -1;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace

BGetFilePrivilegeHandler::BGetFilePrivilegeHandler(BActionFinishedCallerBase* caller, const QString& userId,
                                                   const MFileWeak& file, const MFileWeak& folder)
    : BReplyHandlerBase(caller)
    , mFile(file)
    , mFolder(folder)
    , mUserId(userId)
{
    initPrivilegeTable();
}

void BGetFilePrivilegeHandler::initPrivilegeTable()
{
    // Filled once; the lock only matters when handlers are first made on two threads at once.
    QMutexLocker locker(&tableMutex());
    QMap<int, QString>& words = table();
    // A table that is already filled is left alone, so repeated calls from each constructor and
    // lookup cost only the lock.
    if (!words.isEmpty())
        return;
    words.insert(0x1, QStringLiteral("enter"));
    words.insert(0x7, QStringLiteral("view"));
    words.insert(0x2F, QStringLiteral("download"));
    words.insert(0xB12F, QStringLiteral("create"));
    words.insert(0xBF2F, QStringLiteral("update"));
    words.insert(0x15BF2F, QStringLiteral("delete"));
    words.insert(0x55BF2F, QStringLiteral("grant"));
}

const QMap<int, QString>& BGetFilePrivilegeHandler::privilegeTable()
{
    initPrivilegeTable();
    return table();
}

QList<QString> BGetFilePrivilegeHandler::wordsForValue(int value)
{
    QList<QString> words;
    const QMap<int, QString>& all = privilegeTable();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        // Keys are compared rather than masked. For example, 0x2F keeps the keys 0x1, 0x7 and
        // 0x2F, giving "enter", "view" and "download" in key order.
        if (it.key() <= value)
            words.append(it.value());
    }
    return words;
}

void BGetFilePrivilegeHandler::privilegesFromValue(int value)
{
    mPrivileges = wordsForValue(value);
}

bool BGetFilePrivilegeHandler::isInAppDataFolder(const MFileWeak& file, const MFileWeak& folder)
{
    MFilePtr remembered = file.toStrongRef();
    MFilePtr current = folder.toStrongRef();
    // A tree whose parent links loop (a node assigned from its own child) must not hang the
    // listing: each node is visited once.
    QSet<const MFile*> visited;
    // The walk stops at the node that has no parent. remembered is then the ancestor just below
    // it, or the file itself when folder is already that top node or is null.
    while (current && current->getParent() && !visited.contains(current.data())) {
        visited.insert(current.data());
        remembered = current;
        current = current->getParent();
    }
    return remembered && remembered->getFileName() == kAppDataFolderName;
}

void BGetFilePrivilegeHandler::parseReply()
{
    if (isInAppDataFolder(mFile, mFolder)) {
        const QMap<int, QString>& all = privilegeTable();
        // The fixed grant is "view", "download" and "grant", looked up by their keys.
        mPrivileges = {all.value(0x7), all.value(0x2F), all.value(0x55BF2F)};
        return;
    }
    QJsonObject object;
    if (!parseJsonObject(object))
        return;
    const QJsonArray authorities = object.value(QStringLiteral("authorityList")).toArray();
    // A file that is gone leaves mPrivileges as it was, because privilegesFromValue is never
    // reached.
    if (mFile.isNull())
        return;
    // The value stays -1, which yields an empty word list, when no entry names this user or the
    // entry's role is none of the three handled here.
    int value = -1;
    for (const QJsonValue& entryValue : authorities) {
        const QJsonObject entry = entryValue.toObject();
        if (entry.isEmpty())
            continue;
        const QString authorityId = entry.value(QStringLiteral("authorityId")).toString();
        if (authorityId.isEmpty() || authorityId != mUserId)
            continue;
        const QString role = entry.value(QStringLiteral("role")).toString();
        if (role == QLatin1String("CREATOR") || role == QLatin1String("ADMIN"))
            value = 0x55BF2F;
        else if (role == QLatin1String("MEMBER"))
            value = truncateToInt(entry.value(QStringLiteral("maxPrivilegeValue")).toDouble());
        // Only the first entry carrying the user's id counts; any later ones are ignored.
        break;
    }
    privilegesFromValue(value);
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
