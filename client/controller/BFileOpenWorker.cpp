#include "BFileOpenWorker.h"

#include <IDesktopPlatform.h>

#include <QDebug>

namespace Brevik {
namespace Pav {
namespace TRVController {

BFileOpenWorker::BFileOpenWorker(const QString& fileId, const QString& localPath, QObject* parent)
    : QThread(parent)
    , mLocalPath(localPath)
    , mFileId(fileId)
{
}

void BFileOpenWorker::run()
{
    // Files that would run (programs, scripts, desktop entries, exec bits) are refused by
    // the platform; the reason goes to the log and, through the open manager, to the user.
    const Platform::IDesktopPlatform::OpenOutcome outcome =
        Platform::desktopPlatform().openWithDefaultApplication(mLocalPath);
    if (!outcome.opened)
        qWarning().noquote() << "Cannot open the file:" << outcome.error;
    emit openFinished(outcome.opened, outcome.opened && outcome.modified, mFileId);
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
