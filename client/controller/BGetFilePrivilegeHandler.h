#pragma once

#include "BFileInfoHandlerBase.h"

#include <QList>
#include <QMap>

namespace Brevik {
namespace Pav {
namespace TRVController {

// The user's privilege words on one listed file.
class BGetFilePrivilegeHandler : public BReplyHandlerBase, public BSyncWorker {
public:
    BGetFilePrivilegeHandler(BActionFinishedCallerBase* caller, const QString& userId, const MFileWeak& file,
                             const MFileWeak& folder);
    MFileWeak getFile() const { return mFile; }
    const QList<QString>& getPrivileges() const { return mPrivileges; }

    // Each privilege value includes every value below it; words are picked by comparison.
    static const QMap<int, QString>& privilegeTable();
    static void initPrivilegeTable();
    static QList<QString> wordsForValue(int value);
    // Everything under a top-level folder named "应用数据" is readable and shareable, whatever
    // the service says.
    static bool isInAppDataFolder(const MFileWeak& file, const MFileWeak& folder);

protected:
    void parseReply() override;
    void privilegesFromValue(int value);

private:
    MFileWeak mFile;
    MFileWeak mFolder;
    QList<QString> mPrivileges;
    QString mUserId;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
