#pragma once

#include "MFile.h"

#include <QIcon>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QStandardItem;

namespace Brevik {
namespace Pav {
namespace TRVModel {
class MWorkspace;
}
namespace TRVStudio {

class ACloudWorld;
class ADirectoryTreeModel;
class ZDirectoryTreeView;

// Fills the explorer's folder tree lazily: from the active workspace's root and the
// children already held, asking the cloud manager for a folder's children only when a
// node that was never read is expanded. Follows created, renamed and deleted folders, shows
// the nodes on the way to a folder reached by its id or path as they were read, and
// reports clicks. GUI thread only.
class ADirectoryTreeManager : public QObject
{
    Q_OBJECT
public:
    // The world and the view are not owned, must not be null and must outlive the manager.
    ADirectoryTreeManager(ACloudWorld* world, QWidget* topWindow, ZDirectoryTreeView* view,
                          QObject* parent = nullptr);
    ~ADirectoryTreeManager() override;

    void reloadWorkspace();
    void selectFolder(TRVModel::MWorkspace* workspace, const TRVModel::MWeakFile& folder);
    void renameFolder(TRVModel::MWorkspace* workspace, const TRVModel::MWeakFile& folder,
                      const QString& oldName, const QString& newName);
    void addFolders(TRVModel::MWorkspace* workspace, const QList<TRVModel::MWeakFile>& folders);
    void removeFolders(TRVModel::MWorkspace* workspace, const QList<TRVModel::MWeakFile>& folders);

    ADirectoryTreeModel* getModel() const { return mModel.get(); }
    ZDirectoryTreeView* getView() const;

signals:
    void documentClicked(Brevik::Pav::TRVModel::MWorkspace* workspace, Brevik::Pav::TRVModel::MWeakFile file);

private slots:
    void slotItemClicked(const QModelIndex& index);
    void slotItemExpanded(const QModelIndex& index);
    void slotQueryChildrenFinished(int status, QString workspaceId, Brevik::Pav::TRVModel::MWeakFile parentFile);
    void slotQueryChildrenByInfoFinished(int status, QString workspaceId, Brevik::Pav::TRVModel::MWeakFile folder);

private:
    QStandardItem* findFolderItem(QStandardItem* start, const TRVModel::MWeakFile& folder, bool recursive) const;
    bool isLoaded(QStandardItem* item) const;
    void fillItem(QStandardItem* item, const TRVModel::MWeakFile& folder);
    // Whether the item's rows are exactly the folder's subfolders, by node.
    bool showsChildrenOf(const QStandardItem* item, const TRVModel::MFile& folder) const;
    QStandardItem* createFolderItem(const QSharedPointer<TRVModel::MFile>& folder, bool plainIcon) const;
    void expandQuietly(const QModelIndex& index);
    // The folder's node, with the nodes on its way from the top made where missing and
    // every node on it showing the children its folder holds, when they were read; null
    // when the folder is not below the tree's top.
    QStandardItem* showWay(const QSharedPointer<TRVModel::MFile>& target);

    ACloudWorld* mWorld = nullptr;
    QWidget* mTopWindow = nullptr;
    std::unique_ptr<ADirectoryTreeModel> mModel;
    // Guarded: the explorer may delete its view before it deletes this manager.
    QPointer<ZDirectoryTreeView> mView;
    QIcon mFolderIcon;
    QIcon mAppFolderIcon;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
