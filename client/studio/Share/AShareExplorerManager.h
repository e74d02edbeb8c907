#pragma once

#include "MFileShareLink.h"

#include <QItemSelection>
#include <QList>
#include <QModelIndexList>
#include <QObject>

namespace Brevik {
namespace Pav {
namespace TRVModel {
class MWorkspace;
}
namespace TRVStudio {

class AShareExplorer;
class AShareModel;

// The share page's logic: fills the model from the active workspace, answers the view's
// buttons and menu, and sends the removals through the cloud manager.
class AShareExplorerManager : public QObject
{
    Q_OBJECT
public:
    AShareExplorerManager(AShareExplorer* explorer, QObject* parent);
    ~AShareExplorerManager() override;

    AShareModel* getModel() const { return mModel; }

    void refreshShareLinks();
    void deleteSelections();

public slots:
    void slotQueryShareLinksFinished(bool bSuccess, const QString& workspaceId);
    void slotRemoveShareLinksFinished(bool bSuccess, const QString& workspaceId,
                                      const QList<Brevik::Pav::TRVModel::MWeakFileShareLink>& sharesToRemove);
    void slotActiveWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace* workspace);
    void slotRequestOperation(int operationIndex, const QModelIndexList& indexes);
    void slotViewSelections();
    void slotCopySelections();
    void slotConfigureSelections();
    void slotDeleteSelections();
    void slotRequestContextMenu();
    void slotResizeDetailView();
    void slotSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

private:
    void init();
    QModelIndexList selectedRows() const;
    void viewShareLink(const QModelIndexList& indexes);
    void copyShareLink(const QModelIndexList& indexes);
    void configureShareLink(const QModelIndexList& indexes);
    void removeShareLinks(const QModelIndexList& indexes);
    void updateFileNumber();
    // The live link of a one-row request; empty for any other request.
    TRVModel::MWeakFileShareLink singleLiveLink(const QModelIndexList& indexes) const;

    AShareExplorer* mExplorer;
    AShareModel* mModel = nullptr;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
