#pragma once

#include <QListView>

namespace Brevik {
namespace Pav {
namespace TRVController {
class BZCloudManager;
}
namespace TRVStudio {

class ZWorkspaceItemDelegate;

// The list of workspaces in the switcher's drop-down, painted by its own delegate.
class ZWorkspaceListView : public QListView
{
    Q_OBJECT
public:
    explicit ZWorkspaceListView(QWidget* parent = nullptr);

    // Where the rows look up their workspaces.
    void setCloudManager(TRVController::BZCloudManager* manager);

private:
    ZWorkspaceItemDelegate* mDelegate = nullptr;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
