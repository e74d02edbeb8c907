#pragma once

#include "MFile.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>

class QStandardItemModel;

namespace Brevik {
namespace Pav {
namespace TRVModel {
class MFileTransferItem;
class MWorkspace;
}
namespace TRVController {
class BZCloudManager;
}
namespace TRVStudio {

class AWorkspaceButton;

// The list model of the workspace switcher, kept in step with the cloud manager. Each
// row holds its workspace's id under role 257 (never the workspace object: a list
// refresh deletes the objects while a row may still be shown).
class AWorkspaceManager : public QObject
{
    Q_OBJECT
public:
    AWorkspaceManager(AWorkspaceButton* button, QObject* parent = nullptr);
    ~AWorkspaceManager() override;

    QStandardItemModel* getModel() const { return mModel.get(); }

    void refreshWorkspaces();
    void updateWorkspaceIcon(const QString& workspaceId);

public slots:
    void slotQueryAllWorkspaceFinished(bool success);
    void slotActiveWorkspaceChanged(Brevik::Pav::TRVModel::MWorkspace* workspace);
    void slotQueryQorkspaceQuotaFinished(bool success, const QString& workspaceId);
    void slotQueryQorkspaceLogoFinished(bool success, const QString& workspaceId);
    // The storage used changes with uploads and deletes; the header's figure follows.
    void slotTransferItemStatusUpdated(Brevik::Pav::TRVModel::MFileTransferItem* item, int oldStatus,
                                       int newStatus);
    void slotDeleteFilesFinished(bool success, const QString& workspaceId,
                                 Brevik::Pav::TRVModel::MWeakFile parent,
                                 const QList<Brevik::Pav::TRVModel::MWeakFile>& files);

private:
    TRVController::BZCloudManager* cloudManager() const;
    bool isActiveWorkspace(const QString& workspaceId) const;
    // Asks for the quotas of the workspaces that uploads ended in, once no upload is left.
    void refreshQuotasAfterUploads();

    AWorkspaceButton* mButton = nullptr;
    std::unique_ptr<QStandardItemModel> mModel;
    QSet<QString> mUploadedWorkspaces;
    QTimer mUploadsEndedTimer;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
