/*
 * Carries out the file-list actions: it gathers what each action needs from the model files, asks
 * the user through modal dialogs and passes the request to the world's cloud manager. Files are
 * held as weak references, so each step resolves them again and drops the ones that have gone.
 * Across a dialog, the world and parent are tracked with QPointer and the cloud manager is fetched
 * afresh. openFile either hands the file to the open manager or, once the user agrees, continues
 * into downloadFiles.
 */
#include "AFileOperationHelper.h"

#include "ACloudWorld.h"
#include "BFileOpenManager.h"
#include "BTransferLocalName.h"
#include "BZCloudManager.h"
#include "Dialogs/AWarningDialog.h"
#include "FileUtils.h"
#include "MFileShareLink.h"
#include "MWorkspace.h"
#include "ServiceConfig.h"
#include "Util/FileUtil.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVController::BZCloudManager;
using TRVModel::MFile;
using TRVModel::MWeakFile;

namespace {

BZCloudManager* cloudManagerOf(const QPointer<ACloudWorld>& world)
{
    // This returns null once the world has been destroyed, which is why callers fetch the manager
    // again after each dialog instead of holding on to it.
    return world ? world->getZCloudManager() : nullptr;
}

// The save dialog's filter: the file's own type, then all files.
QString saveFilter(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    // For "plan.dwg" this yields "DWG 文件 (*.dwg);;所有文件 (*.*)". A name with no suffix gives the
    // pattern "*.".
    return suffix.toUpper() + QStringLiteral(" 文件 ") + QStringLiteral("(*.") + suffix + QStringLiteral(");;")
        + QStringLiteral("所有文件 ") + QStringLiteral("(*.*)");
}

} // namespace

void AFileOperationHelper::createShareLink(ACloudWorld* world, const QList<MWeakFile>& files)
{
    BZCloudManager* manager = world ? world->getZCloudManager() : nullptr;
    // Nothing is sent without an active workspace, because the link is created under that
    // workspace's id.
    if (!manager || files.isEmpty() || !manager->getActiveWorkspace())
        return;
    QStringList ids;
    for (const MWeakFile& file : files) {
        // A file removed from the tree meanwhile has no id to share.
        if (const QSharedPointer<MFile> strong = file.toStrongRef())
            ids.append(strong->getId());
    }
    // If every file in the list has gone, no request is made.
    if (ids.isEmpty())
        return;
    TRVModel::MFileShareLink link;
    link.setFileIds(ids);
    manager->createShareLink(manager->getActiveWorkspace()->getId(), link);
}

void AFileOperationHelper::downloadFiles(ACloudWorld* world, QWidget* parent, const QList<MWeakFile>& files)
{
    if (!world || !parent || files.isEmpty() || !world->getZCloudManager())
        return;
    // The dialogs run nested event loops: the world, the parent and the files may be gone
    // when they return.
    QPointer<ACloudWorld> guardedWorld(world);
    // The list is copied because the caller's list, held only by reference, may be destroyed while
    // a dialog runs.
    const QList<MWeakFile> list = files;
    // Only names are kept across the dialog: holding the file would keep it alive.
    const MWeakFile weakSingle = list.size() == 1 ? list.first() : MWeakFile();
    QString name;
    QString workspaceId;
    bool singleFile = false;
    if (const QSharedPointer<MFile> strong = weakSingle.toStrongRef()) {
        singleFile = !strong->getIsFolder();
        name = strong->getFileName();
        workspaceId = strong->getWorkspaceId();
    }
    if (singleFile) {
        // The proposed name is used only when it is a plain file name.
        const QString proposed = TRVController::BTransferLocalName::isUsable(name) ? name : QString();
        // With an unusable name, the dialog opens on the remembered folder with an empty file
        // name.
        const QString startPath = Util::FileUtil::dialogFolder() + QLatin1Char('/') + proposed;
        const QString chosen =
            QFileDialog::getSaveFileName(parent, QStringLiteral("保存"), startPath, saveFilter(name));
        BZCloudManager* manager = cloudManagerOf(guardedWorld);
        // A cancelled dialog, a world destroyed meanwhile, or a file removed meanwhile each end
        // the download here.
        if (chosen.isEmpty() || !manager || !weakSingle.toStrongRef())
            return;
        const QFileInfo target(chosen);
        // The next dialog starts where this one ended.
        Util::FileUtil::rememberDialogFolder(target.absolutePath());
        // The workspace id was read before the dialog, so the file needs no strong reference while
        // the dialog is open.
        manager->downloadFile(workspaceId, weakSingle, target.absolutePath(), target.fileName());
        return;
    }

    const QString folder = QFileDialog::getExistingDirectory(parent, QStringLiteral("保存"),
                                                             Util::FileUtil::dialogFolder(), QFileDialog::ShowDirsOnly);
    // The folder is remembered even if the world has gone by now.
    if (!folder.isEmpty())
        Util::FileUtil::rememberDialogFolder(folder);
    BZCloudManager* manager = cloudManagerOf(guardedWorld);
    if (folder.isEmpty() || !manager)
        return;
    QString targetWorkspace;
    // The whole list is sent under the workspace id of the first live file that has one.
    for (const MWeakFile& file : list) {
        const QSharedPointer<MFile> strong = file.toStrongRef();
        if (strong && !strong->getWorkspaceId().isEmpty()) {
            targetWorkspace = strong->getWorkspaceId();
            break;
        }
    }
    // If no live file names a workspace, nothing is downloaded.
    if (targetWorkspace.isEmpty())
        return;
    manager->downloadFiles(targetWorkspace, list, folder);
}

void AFileOperationHelper::openFile(ACloudWorld* world, QWidget* parent, MWeakFile file)
{
    if (!world || !parent || !world->getZCloudManager())
        return;
    QString extension;
    {
        // The strong reference lives only inside this block, so the file is not kept alive while
        // the warning dialog runs.
        const QSharedPointer<MFile> strong = file.toStrongRef();
        if (!strong)
            return;
        extension = TRVCommon::FileUtils::getFileExtension(strong->getFileName(), true);
    }
    // Drawings open in the viewer; they are never tested for a desktop program.
    if (extension.toLower() == QLatin1String(".dwg") || TRVCommon::FileUtils::hasAssociatedApplication(extension)) {
        if (TRVController::BFileOpenManager* openManager = world->getZCloudManager()->getFileOpenManager())
            openManager->openFile(file);
        return;
    }
    QPointer<ACloudWorld> guardedWorld(world);
    QPointer<QWidget> guardedParent(parent);
    const int answer = AWarningDialog::warning(
        QStringLiteral("打开文件"), QStringLiteral("未检测到关联应用，\n是否选择下载文件到本地？"), parent,
        QStringLiteral("下载"));
    // Only Accepted (1) continues. A closed dialog, or a world or parent destroyed meanwhile, ends
    // it.
    if (answer != 1 || !guardedWorld || !guardedParent)
        return;
    // This is a list of one, so if the file is still alive and not a folder, the user gets the
    // save-file dialog.
    downloadFiles(guardedWorld, guardedParent, {file});
}

void AFileOperationHelper::previewFile(ACloudWorld* world, MWeakFile file)
{
    const QSharedPointer<MFile> strong = file.toStrongRef();
    if (!world || !strong || strong->getIsFolder())
        return;
    // The id is percent-encoded so characters such as '/' or '?' stay inside their path segment.
    const QString address = ServiceConfig::baseUrl(ServiceConfig::Host::Collaboration)
        + QStringLiteral("/document/id/file/") + QString::fromLatin1(QUrl::toPercentEncoding(strong->getId()))
        + QStringLiteral("?preview");
    world->jumpLinkByToken(address);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
