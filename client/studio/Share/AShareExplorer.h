/*
 * A page widget that lists the active workspace's share links in a ZShareDetailView, with a remove
 * button above the list, and leaves the list's logic to an AShareExplorerManager. The manager
 * reads the world, the top window (the parent for its notices, menus and dialogs) and the view
 * through the getters. As a friend, it emits the page's fileNumberChanged and warningTriggered
 * signals through the private notify helpers.
 */
#pragma once

#include <QWidget>

class QHBoxLayout;

namespace Brevik {
namespace Pav {
namespace TRVStudio {

class ACloudWorld;
class AShareExplorerManager;
class ZButton;
class ZShareDetailView;

// The "我的分享" page: a tool bar with the remove button above the list of the active
// workspace's share links.
class AShareExplorer : public QWidget
{
    Q_OBJECT
public:
    AShareExplorer(ACloudWorld* world, QWidget* topWindow, QWidget* parent);
    ~AShareExplorer() override;

    void refreshShareLinks();

    ACloudWorld* getCloudWorld() const { return mWorld; }
    QWidget* getTopWindow() const { return mTopWindow; }
    ZShareDetailView* getShareDetailView() const { return mShareDetailView; }
    AShareExplorerManager* getManager() const { return mManager; }
    void setRemoveShareButtonEnabled(bool enabled);

signals:
    void fileNumberChanged(int number);
    void warningTriggered(const QString& message, int type);

private slots:
    void slotDeleteSelections();

private:
    // Lets the manager call the private notify helpers and setup members.
    friend class AShareExplorerManager;

    void setupForm();
    void init();
    void notifyFileNumberChanged(int number) { emit fileNumberChanged(number); }
    void notifyWarningTriggered(const QString& message, int type) { emit warningTriggered(message, type); }

    ZButton* mDeleteShareButton = nullptr;
    ZShareDetailView* mShareDetailView = nullptr;
    ACloudWorld* mWorld;
    QWidget* mTopWindow;
    AShareExplorerManager* mManager = nullptr;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
