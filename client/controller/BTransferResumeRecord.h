#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {

// What a partial download was begun from: the remote file's size and entity tag. A partial
// file is continued only when its record exists and still describes the item's remote
// file; the record lives in the user's private application data, keyed by the partial
// file's path, so it never clutters the download folder.
struct BTransferResumeRecord {
    qint64 size = -1;
    QString tag;

    static bool read(const QString& partialPath, BTransferResumeRecord& record);
    static bool write(const QString& partialPath, const BTransferResumeRecord& record);
    static void remove(const QString& partialPath);

    // The folder of the records; created with owner-only access when missing.
    static QString folder();
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
