#pragma once

#include "BReplyHandlerBase.h"

#include <QByteArray>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {

// Reads the release document: whether its latest release is newer than the running
// version, where its installer lies, and whether the update is forced.
//
// Besides "version", "path" and "forceUpdate", the "latest" element may carry a "sha256"
// attribute (the installer's digest, hex); when it does, the downloaded installer must
// match it.
class BVersionReplyHandler : public BReplyHandlerBase {
    Q_OBJECT
public:
    BVersionReplyHandler(BActionFinishedCallerBase* caller, const QString& currentVersion);

    const QString& getLatestVersion() const { return mLatestVersion; }
    const QString& getPath() const { return mPath; }
    bool isForceUpdate() const { return mForceUpdate; }
    const QString& getDigest() const { return mDigest; }

    // Applies a release document to this handler's answer. A body that is empty or not a
    // well-formed XML document changes nothing.
    void readDocument(const QByteArray& body);

    // True when version a is older than version b: dotted parts compared as whole numbers
    // from the left (a part that is no number counts as 0); with equal common parts, the
    // one with fewer parts is older.
    static bool isOlder(const QString& a, const QString& b);

protected:
    void parseReply() override;

private:
    QString mCurrentVersion;
    QString mLatestVersion;
    QString mPath;
    bool mForceUpdate = false;
    QString mDigest;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
