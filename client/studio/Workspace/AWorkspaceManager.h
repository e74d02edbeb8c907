#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QStandardItemModel;

namespace Brevik {
namespace Pav {
namespace TRVModel {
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

private:
    TRVController::BZCloudManager* cloudManager() const;
    bool isActiveWorkspace(const QString& workspaceId) const;

    AWorkspaceButton* mButton = nullptr;
    std::unique_ptr<QStandardItemModel> mModel;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
