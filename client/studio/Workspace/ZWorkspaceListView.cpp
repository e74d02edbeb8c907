#include "ZWorkspaceListView.h"

#include "ZWorkspaceItemDelegate.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

ZWorkspaceListView::ZWorkspaceListView(QWidget* parent)
    : QListView(parent)
    , mDelegate(new ZWorkspaceItemDelegate(this, this))
{
    setItemDelegate(mDelegate);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows light up under the mouse.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
}

void ZWorkspaceListView::setCloudManager(TRVController::BZCloudManager* manager)
{
    mDelegate->setCloudManager(manager);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
