/*
 * Drives the all-files page from outside its widgets. setup builds a tree manager and a file
 * manager on the explorer's views and connects them, the cloud manager and its file-open manager
 * to slots here. After that, the cloud manager's workspace and folder signals update the tree
 * selection, the breadcrumb, the upward button and the upload and new-folder buttons. Folder
 * renames, creations and deletions reported by the file list are replayed on the tree. Uploads,
 * whether chosen in a dialog, dropped or pasted, become filtered local paths and may collect
 * attributes through a hook before the cloud manager uploads them.
 */
#include "Explorer/AFileExplorerManager.h"

#include "ACloudWorld.h"
#include "AFilePropertySettingHelperBase.h"
#include "BFileAttributeUpdateHelper.h"
#include "BFileOpenManager.h"
#include "BZCloudManager.h"
#include "Explorer/AFileExplorer.h"
#include "FileList/ADirectoryTreeManager.h"
#include "FileList/AFileManager.h"
#include "FileList/AModifiedFileNotices.h"
#include "MWorkspace.h"
#include "Util/FileUtil.h"
#include "Widgets/ZFileViewBar.h"
#include "Widgets/ZNavigationBar.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVController::BZCloudManager;
using TRVModel::MFile;
using TRVModel::MWeakFile;
using TRVModel::MWorkspace;
using MFileShared = QSharedPointer<MFile>;

namespace {

// The list a file manager puts on the clipboard for copied or cut files: "copy" or "cut"
// on the first line, then one URL per line.
const QString kCopiedFilesFormat = QStringLiteral("x-special/gnome-copied-files");

// A path on this machine for a "file:" URL, empty for anything else. A host other than
// "localhost" names another machine (its path would be taken as a network share).
QString localPathOf(const QUrl& url)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return QString();
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return QString();
    const QString path = url.path(QUrl::FullyDecoded);
    // Refuses a decoded path that is not absolute, or that holds a NUL character, which would end
    // the path early in any C-string use.
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return QString();
    return path;
}

// Regular files and folders only (links followed): reading a FIFO blocks and a device
// such as /dev/zero never ends.
bool isUploadable(const QString& path)
{
    // QFileInfo follows symbolic links, so a link is judged by its target. A link whose target is
    // missing fails exists().
    const QFileInfo info(path);
    return info.exists() && (info.isFile() || info.isDir());
}

} // namespace

AFileExplorerManager::AFileExplorerManager(AFileExplorer* explorer, QObject* parent)
    : QObject(parent), mExplorer(explorer)
{
    setup();
}

// Both sub-managers are made without a Qt parent, so they are freed here.
AFileExplorerManager::~AFileExplorerManager()
{
    delete mTreeManager;
    mTreeManager = nullptr;
    delete mFileManager;
    mFileManager = nullptr;
}

// Returns null when the explorer has no world. The code below calls methods on the result, so it
// requires a world with a cloud manager.
BZCloudManager* AFileExplorerManager::cloudManager() const
{
    ACloudWorld* world = mExplorer->getCloudWorld();
    return world ? world->getZCloudManager() : nullptr;
}

void AFileExplorerManager::setup()
{
    ACloudWorld* world = mExplorer->getCloudWorld();
    QWidget* topWindow = mExplorer->getTopWindow();
    mTreeManager = new ADirectoryTreeManager(world, topWindow, mExplorer->getDirectoryView(), nullptr);
    mFileManager = new AFileManager(world, topWindow, mExplorer->getFileListView(), mExplorer->getFileDetailView(),
                                    nullptr);

    // An upload request from the file list, such as a paste, takes the same path as a drop. Path
    // filtering and the create-privilege check apply to it as well.
    connect(mFileManager, SIGNAL(requestUploadFiles(const QMimeData*)), this,
            SLOT(handleFilesDropped(const QMimeData*)));
    // These signal-to-signal connections re-emit the file manager's count and warnings as the
    // explorer's own signals.
    connect(mFileManager, SIGNAL(fileNumberChanged(int)), mExplorer, SIGNAL(fileNumberChanged(int)));
    connect(mFileManager, SIGNAL(warningTriggered(const QString&, int)), mExplorer,
            SIGNAL(warningTriggered(const QString&, int)));

    BZCloudManager* manager = cloudManager();
    connect(manager, SIGNAL(activeWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace*)), this,
            SLOT(slotActiveWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace*)));
    connect(manager,
            SIGNAL(activeFolderChanged(Brevik::Pav::TRVModel::MWorkspace*, Brevik::Pav::TRVModel::MWeakFile)),
            this, SLOT(slotActiveFolderChanged(Brevik::Pav::TRVModel::MWorkspace*, Brevik::Pav::TRVModel::MWeakFile)));
    connect(manager, SIGNAL(queryFileMetaFinished(bool, Brevik::Pav::TRVModel::MWeakFile)), this,
            SLOT(slotQueryFileMetaFinished(bool, Brevik::Pav::TRVModel::MWeakFile)));
    // getFileOpenManager is called on the cloud manager here, so the cloud manager must already
    // exist when the explorer is built.
    QObject* openManager = manager->getFileOpenManager();
    connect(openManager, SIGNAL(uploadModifiedFileStarted(const QString&)), this,
            SLOT(slotUploadModifiedFileStarted(const QString&)));
    connect(openManager, SIGNAL(uploadModifiedFileFinished(bool, const QString&, const QString&, const QString&)),
            this, SLOT(slotUploadModifiedFileFinished(bool, const QString&, const QString&, const QString&)));

    // A click in the tree enters that folder in the list. The tree's own selection is updated
    // separately in slotActiveFolderChanged.
    connect(mTreeManager,
            SIGNAL(documentClicked(Brevik::Pav::TRVModel::MWorkspace*, Brevik::Pav::TRVModel::MWeakFile)), this,
            SLOT(slotRequestNavigateDocument(Brevik::Pav::TRVModel::MWorkspace*, Brevik::Pav::TRVModel::MWeakFile)));
    connect(mFileManager,
            SIGNAL(folderRenamed(Brevik::Pav::TRVModel::MWorkspace*, Brevik::Pav::TRVModel::MWeakFile,
                                 const QString&, const QString&)),
            this,
            SLOT(slotFolderRenamed(Brevik::Pav::TRVModel::MWorkspace*, Brevik::Pav::TRVModel::MWeakFile,
                                   const QString&, const QString&)));
    connect(mFileManager,
            SIGNAL(foldersCreated(Brevik::Pav::TRVModel::MWorkspace*, const QList<Brevik::Pav::TRVModel::MWeakFile>&)),
            this,
            SLOT(slotFoldersCreated(Brevik::Pav::TRVModel::MWorkspace*, const QList<Brevik::Pav::TRVModel::MWeakFile>&)));
    connect(mFileManager,
            SIGNAL(foldersDeleted(Brevik::Pav::TRVModel::MWorkspace*, const QList<Brevik::Pav::TRVModel::MWeakFile>&)),
            this,
            SLOT(slotFoldersDeleted(Brevik::Pav::TRVModel::MWorkspace*, const QList<Brevik::Pav::TRVModel::MWeakFile>&)));
}

// ---------------------------------------------------------------------------------------
// Keeping tree, list, breadcrumb and buttons in step

void AFileExplorerManager::updateExplorerState()
{
    // With no active folder, or one that has gone away, the buttons keep their current state.
    const MFileShared folder = cloudManager()->getActiveFolder().toStrongRef();
    if (folder)
        mExplorer->updateState(folder->hasPrivilege(MFile::PrivilegeCreate));
}

void AFileExplorerManager::updateNavigationBar(MWorkspace* workspace, const MWeakFile& folder)
{
    ZFileViewBar* bar = mExplorer->getFileViewBar();
    bar->navigationBar()->setCurrentDocument(workspace, folder);
    // This reads the file manager's active folder, not the folder argument. The button is disabled
    // only for a live folder with no parent, such as a root. With no active folder, !(false &&
    // ...) is true, so the button stays enabled.
    const MFileShared active = mFileManager->getActiveFolder().toStrongRef();
    bar->upwardButton()->setEnabled(!(active && !active->getParent()));
}

void AFileExplorerManager::slotActiveFolderChanged(MWorkspace* workspace, MWeakFile folder)
{
    // A folder that has already gone away is ignored, and none of the three updates runs.
    if (!folder.toStrongRef())
        return;
    updateExplorerState();
    updateNavigationBar(workspace, folder);
    mTreeManager->selectFolder(workspace, folder);
}

void AFileExplorerManager::slotActiveWorkspaceChanged(MWorkspace* workspace)
{
    // The tree is reloaded and the list enters the new workspace's root. With a null workspace,
    // the breadcrumb and the list get an empty folder.
    mTreeManager->reloadWorkspace();
    const MWeakFile root = workspace ? workspace->getRootFolder().toWeakRef() : MWeakFile();
    updateNavigationBar(workspace, root);
    mFileManager->enterFolder(workspace, root, false);
}

void AFileExplorerManager::slotQueryFileMetaFinished(bool ok, MWeakFile file)
{
    // Buttons are refreshed only after a successful query for the active folder, since that is the
    // folder whose create privilege they reflect.
    if (ok && cloudManager()->isActiveFolder(file))
        updateExplorerState();
}

// ---------------------------------------------------------------------------------------
// Navigation

void AFileExplorerManager::slotRequestNavigateDocument(MWorkspace* workspace, MWeakFile file)
{
    mFileManager->enterFolder(workspace, file, false);
}

void AFileExplorerManager::slotRequestNavigateDocument(const QString& workspaceId, const QString& folderIdOrPath,
                                                       bool byPath)
{
    mFileManager->gotoDocument(workspaceId, folderIdOrPath, byPath, QString());
}

void AFileExplorerManager::navigateByInfo(const QString& workspaceId, const QString& folderIdOrPath, bool byPath,
                                          const QString& fileIdToSelect)
{
    mFileManager->gotoDocument(workspaceId, folderIdOrPath, byPath, fileIdToSelect);
}

void AFileExplorerManager::createFolder()
{
    mFileManager->slotRequestCreateFolder();
}

void AFileExplorerManager::refreshDocument()
{
    mFileManager->slotRequestRefresh();
}

void AFileExplorerManager::upwardFolder()
{
    mFileManager->goUp();
}

QList<MWeakFile> AFileExplorerManager::getSelectedFiles() const
{
    return mFileManager ? mFileManager->getSelectedFiles() : QList<MWeakFile>();
}

void AFileExplorerManager::showAttributesInDetailMode(bool shown)
{
    if (mFileManager)
        mFileManager->setAttributesShown(shown);
}

// ---------------------------------------------------------------------------------------
// Folder changes of the list reach the tree

void AFileExplorerManager::slotFolderRenamed(MWorkspace* workspace, MWeakFile folder, const QString& oldName,
                                             const QString& newName)
{
    mTreeManager->renameFolder(workspace, folder, oldName, newName);
}

void AFileExplorerManager::slotFoldersCreated(MWorkspace* workspace, const QList<MWeakFile>& folders)
{
    mTreeManager->addFolders(workspace, folders);
}

void AFileExplorerManager::slotFoldersDeleted(MWorkspace* workspace, const QList<MWeakFile>& folders)
{
    mTreeManager->removeFolders(workspace, folders);
}

// ---------------------------------------------------------------------------------------
// Uploads

void AFileExplorerManager::selectAndUploadFiles()
{
    // The file dialog runs a nested event loop. The QPointer shows whether this manager was
    // deleted while the dialog was open.
    QPointer<AFileExplorerManager> self(this);
    const QStringList paths = QFileDialog::getOpenFileNames(
        mExplorer->getTopWindow(), QString::fromUtf8("选择上传文件（夹）"), Util::FileUtil::dialogFolder());
    // The folder is remembered even if the manager is gone by now, so the next dialog opens in the
    // folder of the first chosen file.
    if (!paths.isEmpty())
        Util::FileUtil::rememberDialogFolder(QFileInfo(paths.first()).absolutePath());
    if (!self || paths.isEmpty())
        return;
    uploadFiles(paths);
}

QList<QUrl> AFileExplorerManager::copiedFileUrls(const QMimeData* mimeData)
{
    QList<QUrl> urls;
    if (!mimeData->hasFormat(kCopiedFilesFormat))
        return urls;
    const QList<QByteArray> lines = mimeData->data(kCopiedFilesFormat).split('\n');
    const QByteArray action = lines.value(0).trimmed();
    // A cut uploads like a copy: the local files are never removed.
    if (action != "copy" && action != "cut")
        return urls;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (!line.isEmpty())
            urls.append(QUrl::fromEncoded(line, QUrl::StrictMode));
    }
    return urls;
}

QStringList AFileExplorerManager::localPathsOf(const QMimeData* mimeData)
{
    QStringList paths;
    if (!mimeData)
        return paths;
    // The standard URL list takes precedence. The copied-files list is read only when the standard
    // list is empty.
    QList<QUrl> urls = mimeData->urls();
    if (urls.isEmpty())
        urls = copiedFileUrls(mimeData);
    for (const QUrl& url : qAsConst(urls)) {
        const QString path = localPathOf(url);
        if (!path.isEmpty() && isUploadable(path))
            paths.append(path);
    }
    return paths;
}

void AFileExplorerManager::handleFilesDropped(const QMimeData* mimeData)
{
    const QStringList paths = localPathsOf(mimeData);
    if (paths.isEmpty())
        return;
    // A drop is ignored, with no message, when there is no live active folder or the folder lacks
    // the create privilege.
    const MFileShared folder = cloudManager()->getActiveFolder().toStrongRef();
    if (folder && folder->hasPrivilege(MFile::PrivilegeCreate))
        uploadFiles(paths);
}

void AFileExplorerManager::uploadFiles(const QStringList& localPaths)
{
    BZCloudManager* manager = cloudManager();
    MWorkspace* workspace = manager->getActiveWorkspace();
    const MWeakFile folder = manager->getActiveFolder();
    MFileShared strong = folder.toStrongRef();
    // Nothing is uploaded without an active workspace and a live active folder.
    if (!workspace || !strong)
        return;
    const QString workspaceId = workspace->getId();

    ACloudWorld* world = mExplorer->getCloudWorld();
    AFilePropertySettingHelperBase* hook = world->getFilePropertySettingHelper();
    // Attributes are collected only while the detail view shows them and the world provides a
    // hook.
    if (mFileManager->isAttributesShown() && hook) {
        const AFileRecord record{strong->getId(), strong->getFileName()};
        const QStringList keys = strong->getAttributes().keys();
        const QString remoteFolder = strong->getPath();
        // The strong reference is released before the hook runs, so it does not keep the folder
        // alive while the user answers. The check after the hook notices if the folder was
        // removed.
        strong.reset();
        QMap<QString, QMap<QString, QString>> attributes;
        // The hook may ask the user: whatever went away meanwhile ends the upload.
        QPointer<AFileExplorerManager> self(this);
        QPointer<BZCloudManager> guard(manager);
        const bool answered = hook->attributesForUploadedFiles(record, keys, localPaths, attributes);
        // The upload ends if the manager, the cloud manager or the folder went away while the hook
        // ran, or if the active workspace changed. The workspace pointer is only compared here,
        // never dereferenced.
        if (!self || !guard || !folder.toStrongRef() || manager->getActiveWorkspace() != workspace)
            return;
        // Attributes are queued only when the hook answered and an update helper exists. The files
        // are uploaded whether or not it answered.
        if (answered && manager->getFileAttributeUpdateHelper())
            manager->getFileAttributeUpdateHelper()->addUploadedFileAttributes(workspaceId, remoteFolder, localPaths,
                                                                               attributes);
    }
    // The upload goes to the folder captured at the start, even if another folder in the same
    // workspace became active while the hook was open.
    manager->uploadFiles(workspaceId, localPaths, folder);
}

// ---------------------------------------------------------------------------------------
// Files uploaded back after a change

void AFileExplorerManager::slotUploadModifiedFileStarted(const QString& name)
{
    // The notice is parented to the explorer's top window.
    AModifiedFileNotices::showUploadStarted(name, mExplorer->getTopWindow());
}

void AFileExplorerManager::slotUploadModifiedFileFinished(bool ok, const QString& localPath, const QString&,
                                                          const QString&)
{
    // Only a failed upload-back is reported; a success shows nothing here.
    if (!ok)
        AModifiedFileNotices::askShowFailedUpload(localPath, mExplorer->getTopWindow());
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
