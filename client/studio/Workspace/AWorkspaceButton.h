#pragma once

#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QString>

class QModelIndex;

namespace Brevik {
namespace Pav {
namespace TRVModel {
class MWorkspace;
}
namespace TRVStudio {

class ACloudWorld;
class AWorkspaceManager;
class ZWorkspaceContainer;

// The workspace switcher of the main window: shows the active workspace (logo, name,
// storage bar) and drops down the list of workspaces to switch to. It keeps the shown
// workspace's id and looks the workspace up at each use.
class AWorkspaceButton : public QPushButton
{
    Q_OBJECT
public:
    explicit AWorkspaceButton(QWidget* parent = nullptr);
    ~AWorkspaceButton() override;

    void initContext(ACloudWorld* world, QWidget* topWindow);
    void setSwitchWorkspaceEnabled(bool enabled);

    void setWorkspace(TRVModel::MWorkspace* workspace);
    // The workspace shown, or null when none is shown or it has left the list.
    TRVModel::MWorkspace* getWorkspace() const;

    // The drop-down once it has been opened; null before.
    ZWorkspaceContainer* getContainer() const;
    AWorkspaceManager* getManager() const { return mManager; }

public slots:
    void slotClicked();
    void slotWorkspaceItemClicked(const QModelIndex& index);
    void slotViewAboutToHideOutside();
    void slotViewAllWorkspace(const QString& link);
    void slotCreateWorkspace(const QString& link);
    void slotRefreshWorkspaces();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class AWorkspaceManager;

    ACloudWorld* getCloudWorld() const { return mWorld; }
    QWidget* getTopWindow() const { return mTopWindow; }
    void setExpandState(bool expanded);
    void createContainer();
    void showExpiredNotice();

    ACloudWorld* mWorld = nullptr;
    QWidget* mTopWindow = nullptr;
    AWorkspaceManager* mManager = nullptr;
    QString mWorkspaceId;
    QPointer<ZWorkspaceContainer> mContainer;
    bool mExpanded = false;
    bool mSwitchEnabled = true;
    QPixmap mDefaultLogo;
    QPixmap mLogoShadow;
    QPixmap mExpandArrow;
    QPixmap mCollapseArrow;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
