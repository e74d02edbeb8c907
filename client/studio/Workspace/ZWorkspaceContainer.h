#pragma once

#include "Widgets/ZPopupWidget.h"

class QPushButton;

namespace Brevik {
namespace Pav {
namespace TRVStudio {

class ZLinkLabel;
class ZWorkspaceListView;

// The switcher's drop-down: the workspace list and a bottom row with the links to
// create a project workspace and to see all workspaces, and a refresh button.
class ZWorkspaceContainer : public ZPopupWidget
{
    Q_OBJECT
public:
    explicit ZWorkspaceContainer(QWidget* parent = nullptr);

    ZWorkspaceListView* getListView() const { return mListView; }
    ZLinkLabel* getCreateWsLabel() const { return mCreateWsLabel; }
    QPushButton* getRefreshWsButton() const { return mRefreshWsButton; }
    ZLinkLabel* getAllWsLabel() const { return mAllWsLabel; }

private:
    ZWorkspaceListView* mListView = nullptr;
    ZLinkLabel* mCreateWsLabel = nullptr;
    QPushButton* mRefreshWsButton = nullptr;
    ZLinkLabel* mAllWsLabel = nullptr;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
