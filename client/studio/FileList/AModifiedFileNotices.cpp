#include "FileList/AModifiedFileNotices.h"

#include "Dialogs/AWarningDialog.h"
#include "FileList/AFileNoticeText.h"
#include "Util/FileUtil.h"
#include "Widgets/ZFadeWidget.h"

#include <QPointer>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

void AModifiedFileNotices::showUploadStarted(const QString& fileName, QWidget* topWindow)
{
    ZFadeInfoWidget::showInfo(AFileNoticeText::literal(AFileNoticeText::uploadBackStarted(fileName)), topWindow);
}

void AModifiedFileNotices::askShowFailedUpload(const QString& localPath, QWidget* topWindow)
{
    // The path is a copy: nothing the dialog's event loop destroys is used afterwards.
    const QString path = localPath;
    const QPointer<QWidget> top(topWindow);
    const int answer = AWarningDialog::warning(
        QStringLiteral("同步文件"), AFileNoticeText::literal(AFileNoticeText::uploadBackFailed(path)), topWindow,
        QString());
    if (answer == 1)
        Util::FileUtil::showInExplorer(path, top.data());
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
