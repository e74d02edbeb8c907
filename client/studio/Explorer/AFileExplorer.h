#pragma once

#include "MFile.h"

#include <QList>
#include <QString>
#include <QWidget>

class QMimeData;
class QSplitter;

namespace Brevik {
namespace Pav {
namespace TRVModel {
class MWorkspace;
}
namespace TRVStudio {

class ACloudWorld;
class AFileExplorerManager;
class ZButton;
class ZDirectoryTreeView;
class ZFileDetailView;
class ZFileDropWidget;
class ZFileListView;
class ZFileViewBar;
class ZHighlightButton;

// The all-files page: upload and new-folder buttons above a splitter with the folder tree
// on the left and, on the right, a drop pane holding the view bar over the icon and the
// detail view (one visible at a time). Its manager does the work; the slots forward.
class AFileExplorer : public QWidget
{
    Q_OBJECT
public:
    // The world and the top window are not owned and must outlive the explorer; the top
    // window parents every dialog and notice the manager opens.
    AFileExplorer(ACloudWorld* world, QWidget* topWindow, QWidget* parent = nullptr);
    ~AFileExplorer() override;

    void setContentViewMode(bool iconMode);
    void showAttributesInDetailMode(bool shown);
    QList<TRVModel::MWeakFile> getSelectedFiles() const;

    // For the manager.
    ACloudWorld* getCloudWorld() const { return mWorld; }
    QWidget* getTopWindow() const { return mTopWindow; }
    ZFileViewBar* getFileViewBar() const { return mFileViewBar; }
    ZDirectoryTreeView* getDirectoryView() const { return mDirectoryView; }
    ZFileListView* getFileListView() const { return mFileListView; }
    ZFileDetailView* getFileDetailView() const { return mFileDetailView; }
    AFileExplorerManager* getManager() const { return mManager; }
    // Upload and new folder go together: both need the create privilege.
    void updateState(bool canCreate);

signals:
    void requestChangeContentViewMode(bool iconMode);
    void fileNumberChanged(int count);
    void warningTriggered(const QString& text, int level);

public slots:
    void slotNavigateDocument(Brevik::Pav::TRVModel::MWorkspace* workspace,
                              const Brevik::Pav::TRVModel::MWeakFile& folder);
    void slotNavigateDocument(const QString& workspaceId, const QString& folderIdOrPath, bool byPath,
                              const QString& fileIdToSelect);
    void slotFilesDropped(const QMimeData* mimeData);

private slots:
    void slotCreateFolder();
    void slotUploadFile();
    void slotUpwardFolder();
    void slotRefreshDocument();
    void slotSetDirectoryViewVisible(bool visible);
    void slotSwitchContentViewMode();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setupForm();
    void init();

    ZHighlightButton* mUploadButton = nullptr;
    ZButton* mCreateFolderButton = nullptr;
    QWidget* mSearchContainer = nullptr;
    QSplitter* mFileContentSplitter = nullptr;

    ACloudWorld* mWorld = nullptr;
    QWidget* mTopWindow = nullptr;
    AFileExplorerManager* mManager = nullptr;
    ZFileViewBar* mFileViewBar = nullptr;
    ZDirectoryTreeView* mDirectoryView = nullptr;
    ZFileListView* mFileListView = nullptr;
    ZFileDetailView* mFileDetailView = nullptr;
    ZFileDropWidget* mDropWidget = nullptr;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
