#pragma once

#include <QString>
#include <QStringList>

namespace Brevik {
namespace Pav {
namespace TRVController {

// The process-wide record of the local files that downloads write. A download claims its
// target and its partial file before it may touch either, and gives them back only once it
// has let go of them (closed, kept or removed). Another download whose files overlap gets
// no claim: two writers on one file would leave a wrong file behind. The queues of the
// user, of file opening and of a backup run share the record; it is safe from any thread.
class BLocalFileClaim {
public:
    BLocalFileClaim() = default;
    ~BLocalFileClaim();
    BLocalFileClaim(BLocalFileClaim&& other) noexcept;
    BLocalFileClaim& operator=(BLocalFileClaim&& other) noexcept;
    BLocalFileClaim(const BLocalFileClaim&) = delete;
    BLocalFileClaim& operator=(const BLocalFileClaim&) = delete;

    // Claims the files of a download to localPath: the file itself and its partial file
    // (localPath + partialSuffix). An empty claim when another download holds either.
    static BLocalFileClaim forDownload(const QString& localPath, const QString& partialSuffix);
    // Whether a download to localPath would find its files claimed by another one now.
    static bool isClaimed(const QString& localPath, const QString& partialSuffix);

    // The one spelling of a local file's path that claims are kept under.
    static QString fileKey(const QString& path);

    bool isHeld() const { return !mKeys.isEmpty(); }
    // Gives the files back; nothing when the claim is empty.
    void release();

private:
    QStringList mKeys;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
