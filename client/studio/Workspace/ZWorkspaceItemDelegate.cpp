/*
 * Draws each row by hand: the hover background and separator, the logo scaled into a fixed box,
 * the elided name, then the storage bar's track. When the row's workspace still has a quota, the
 * filled part and label are drawn on top. The workspace is found through the cloud manager set on
 * the delegate, by the id the model keeps under role 257, and sizeHint gives every row the same
 * height.
 */
#include "ZWorkspaceItemDelegate.h"

#include "WorkspaceQuotaBar.h"

#include "BZCloudManager.h"
#include "MWorkspace.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

ZWorkspaceItemDelegate::ZWorkspaceItemDelegate(QAbstractItemView* view, QObject* parent)
    : QStyledItemDelegate(parent)
    , mView(view)
{
}

void ZWorkspaceItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const QRect r = option.rect;
    const int x = r.x();
    const int y = r.y();
    const int w = r.width();
    const int h = r.height();

    // Saved and restored around the row so the pen and font changes do not carry into the next
    // row.
    painter->save();
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(x, y, w, h - 2, QColor(QStringLiteral("#EBFAFF")));
    painter->setPen(QColor(QStringLiteral("#EEEEEE")));
    painter->drawLine(x + 15, y + h - 3, x + w - 16, y + h - 3);

    // The logo fills its place as on the workspace button: an icon alone never grows, so a
    // small logo would show as a dot.
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    // The pixmap is drawn into an explicit 60×45 rect, so a smaller logo is scaled up to fill the
    // box.
    const QPixmap logo = icon.pixmap(QSize(60, 45));
    if (!logo.isNull())
        painter->drawPixmap(QRect(x + 15, y + 8, 60, 45), logo);

    QFont font = painter->font();
    font.setPixelSize(16);
    painter->setFont(font);
    painter->setPen(QColor(Qt::black));
    const QFontMetrics metrics(font);
    // Elided to the bar's width, so the name never runs past the bar's right end.
    const QString name = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                            WorkspaceQuotaBar::BAR_WIDTH);
    // Adding the ascent puts the text's top, not its baseline, at y + 8, level with the logo's
    // top.
    painter->drawText(x + 84, y + 8 + metrics.ascent(), name);

    // The track is always drawn, so a row without a quota still shows an empty bar; in a 62-pixel
    // row it covers y + 47 to y + 52.
    painter->fillRect(x + 84, y + 47, WorkspaceQuotaBar::BAR_WIDTH, WorkspaceQuotaBar::BAR_HEIGHT,
                      QColor(QStringLiteral("#EEEEEE")));

    // Must match the role AWorkspaceManager stores ids under.
    const QString id = index.data(Qt::UserRole + 1).toString();
    // The QPointer turns null if the cloud manager is destroyed, and rows then paint without a bar
    // instead of touching a dead object.
    const TRVModel::MWorkspace* workspace = mManager ? mManager->getWorkspaceById(id) : nullptr;
    if (workspace && workspace->getQuota()) {
        const WorkspaceQuotaBar bar = WorkspaceQuotaBar::of(*workspace->getQuota());
        painter->fillRect(x + 84, y + 47, bar.usedWidth, WorkspaceQuotaBar::BAR_HEIGHT, bar.color);
        QFont small = painter->font();
        small.setPixelSize(10);
        painter->setFont(small);
        painter->setPen(QColor(QStringLiteral("grey")));
        // The label's baseline at y + 44 sits just above the track at y + 47.
        painter->drawText(x + 84, y + 44, bar.label);
    }
    painter->restore();
}

QSize ZWorkspaceItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Every row is ROW_HEIGHT tall, whatever its content; the width simply follows the view.
    return QSize(option.rect.width(), ROW_HEIGHT);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
