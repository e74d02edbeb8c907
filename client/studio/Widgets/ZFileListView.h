#pragma once

#include "Widgets/ZFileListViewBase.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

class ZFileListlItemDelegate : public ZFileListlItemDelegateBase
{
    Q_OBJECT
public:
    ZFileListlItemDelegate(ZFileListViewBase* view, QObject* parent);
};

// The file explorer's icon view; names are edited with the platform's edit key only.
class ZFileListView : public ZFileListViewBase
{
    Q_OBJECT
public:
    explicit ZFileListView(QWidget* parent = nullptr);

protected:
    void drawEmptyTip() override;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
