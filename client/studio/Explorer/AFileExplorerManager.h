#pragma once

#include "MFile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;

namespace Brevik {
namespace Pav {
namespace TRVModel {
class MWorkspace;
}
namespace TRVController {
class BZCloudManager;
}
namespace TRVStudio {

class ADirectoryTreeManager;
class AFileExplorer;
class AFileManager;

// The controller behind the all-files page: owns the folder tree's and the file list's
// managers on the explorer's views, keeps tree, list, breadcrumb and buttons in step with
// the cloud manager's active workspace and folder, uploads local files into the active
// folder (chosen, dropped or pasted) and relays the notices about files uploaded back
// after a change. Reads the active workspace and folder from the cloud manager each time.
// GUI thread only.
class AFileExplorerManager : public QObject
{
    Q_OBJECT
public:
    // The explorer owns this manager; its views must exist.
    explicit AFileExplorerManager(AFileExplorer* explorer, QObject* parent = nullptr);
    ~AFileExplorerManager() override;

    void uploadFiles(const QStringList& localPaths);
    void selectAndUploadFiles();
    void createFolder();
    void refreshDocument();
    void upwardFolder();
    void navigateByInfo(const QString& workspaceId, const QString& folderIdOrPath, bool byPath,
                        const QString& fileIdToSelect);
    QList<TRVModel::MWeakFile> getSelectedFiles() const;
    void showAttributesInDetailMode(bool shown);

    ADirectoryTreeManager* getDirectoryTreeManager() const { return mTreeManager; }
    AFileManager* getFileManager() const { return mFileManager; }

    // The local paths that data dropped or pasted from outside names, in its order: the
    // URLs of "text/uri-list", else those of a file manager's copied-files list. Only
    // "file:" URLs on this machine whose targets are regular files or folders are kept;
    // anything else (a FIFO whose read blocks, a device without end, another host) is
    // left out.
    static QStringList localPathsOf(const QMimeData* mimeData);

public slots:
    void handleFilesDropped(const QMimeData* mimeData);
    void slotRequestNavigateDocument(Brevik::Pav::TRVModel::MWorkspace* workspace,
                                     Brevik::Pav::TRVModel::MWeakFile file);
    void slotActiveFolderChanged(Brevik::Pav::TRVModel::MWorkspace* workspace,
                                 Brevik::Pav::TRVModel::MWeakFile folder);
    void slotQueryFileMetaFinished(bool ok, Brevik::Pav::TRVModel::MWeakFile file);
    void slotUploadModifiedFileStarted(const QString& name);
    void slotUploadModifiedFileFinished(bool ok, const QString& localPath, const QString& workspaceId,
                                        const QString& remoteFolderPath);
    void slotRequestNavigateDocument(const QString& workspaceId, const QString& folderIdOrPath, bool byPath);
    void slotFolderRenamed(Brevik::Pav::TRVModel::MWorkspace* workspace, Brevik::Pav::TRVModel::MWeakFile folder,
                           const QString& oldName, const QString& newName);
    void slotFoldersCreated(Brevik::Pav::TRVModel::MWorkspace* workspace,
                            const QList<Brevik::Pav::TRVModel::MWeakFile>& folders);
    void slotFoldersDeleted(Brevik::Pav::TRVModel::MWorkspace* workspace,
                            const QList<Brevik::Pav::TRVModel::MWeakFile>& folders);
    void slotActiveWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace* workspace);

private:
    void setup();
    TRVController::BZCloudManager* cloudManager() const;
    void updateNavigationBar(TRVModel::MWorkspace* workspace, const TRVModel::MWeakFile& folder);
    void updateExplorerState();
    static QList<QUrl> copiedFileUrls(const QMimeData* mimeData);

    AFileExplorer* mExplorer = nullptr;
    ADirectoryTreeManager* mTreeManager = nullptr;
    AFileManager* mFileManager = nullptr;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
