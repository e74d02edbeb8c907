#pragma once

#include "Widgets/ZFileDetailViewBase.h"

#include <QImage>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The hovered share row's buttons: cancel share, settings, copy link and view link
// (operation 0 rightmost). Every button is always usable.
class ZShareDetailItemDelegate : public ZFileDetailItemDelegateBase
{
    Q_OBJECT
public:
    enum Operation { RemoveShare = 0, ShareSettings = 1, CopyLink = 2, ViewLink = 3 };

    ZShareDetailItemDelegate(ZFileDetailViewBase* view, QObject* parent);

    int operationCount() const override;
    QImage operationImage(int operation, const QModelIndex& index, bool hovered) const override;
    bool isOperationEnabled(int operation, const QModelIndex& index) const override;
    QString operationToolTip(int operation) const override;

private:
    QImage mDelete;
    QImage mDeleteHover;
    QImage mSetting;
    QImage mSettingHover;
    QImage mCopy;
    QImage mCopyHover;
    QImage mView;
    QImage mViewHover;
};

// The share page's table. Rows keep the model's order (newest link first); column widths
// are not kept.
class ZShareDetailView : public ZFileDetailViewBase
{
    Q_OBJECT
public:
    explicit ZShareDetailView(QWidget* parent = nullptr);

protected:
    void drawEmptyTip() override;
    int defaultColumnWidth(int column) const override;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
