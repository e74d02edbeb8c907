/*
 * A seven-column item model of one workspace's share links. setShareLinks rebuilds every row,
 * newest first, and stores a weak pointer to each link on its name cell under LinkRole.
 * shareLinkAt reads that pointer back from any cell of a row, and removeShareLinks and refreshRow
 * find rows through it. Each cell's tool tip repeats its display text.
 */
#include "Share/AShareModel.h"

#include "AFileIconTable.h"

#include <QDateTime>

#include <algorithm>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVModel::MFileShareLink;
using TRVModel::MWeakFileShareLink;

AShareModelItem::AShareModelItem(const QIcon& icon, const QString& text) : QStandardItem(icon, text) {}

AShareModelItem::AShareModelItem(const QString& text) : QStandardItem(text) {}

AShareModelItem::AShareModelItem(int rows, int columns) : QStandardItem(rows, columns) {}

AShareModelItem::AShareModelItem() = default;

namespace {

bool sameLink(const MWeakFileShareLink& a, const MWeakFileShareLink& b)
{
    // Equal weak pointers share the control block and the object.
    return a == b;
}

} // namespace

AShareModel::AShareModel(QObject* parent) : QStandardItemModel(0, ColumnCount, parent)
{
    // Seven labels, one per column, matching ColumnCount.
    setHorizontalHeaderLabels({QString::fromUtf8("名称"), QString::fromUtf8("访问密码"), QString::fromUtf8("分享者"),
                               QString::fromUtf8("分享时间"), QString::fromUtf8("浏览"), QString::fromUtf8("下载"),
                               QString::fromUtf8("转存")});
}

QString AShareModel::passwordText(const MFileShareLink& link)
{
    // An encrypted link shows its password; any other shows the not-set text.
    return link.getEncrypt() ? link.getPassword() : QString::fromUtf8("未设置");
}

void AShareModel::setShareLinks(const QString& workspaceId, const QList<QSharedPointer<MFileShareLink>>& links)
{
    // The old rows go first; the workspace id is recorded even when links is empty.
    removeRows(0, rowCount());
    mWorkspaceId = workspaceId;

    QList<QSharedPointer<MFileShareLink>> ordered;
    // Null entries are skipped, so they never reach the sort or the getters below.
    for (const auto& link : links) {
        if (link)
            ordered.append(link);
    }
    // Stable: links created at the same time keep the service's order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        // Descending by creation time: times 5, 9, 9 give the order 9, 9, 5, with the two 9s in
        // their input order.
        return a->getCreateTime() > b->getCreateTime();
    });

    for (const auto& link : qAsConst(ordered)) {
        auto* name = new AShareModelItem(AFileIconTable::getShareLinkIcon(), link->getTitleWithExpireStatus());
        // Only the name cell carries the link; the other cells reach it through column 0.
        name->setData(QVariant::fromValue(MWeakFileShareLink(link)), LinkRole);
        const QList<QStandardItem*> row{
            name,
            new AShareModelItem(passwordText(*link)),
            new AShareModelItem(link->getCreator().getAccountName()),
            new AShareModelItem(QDateTime::fromMSecsSinceEpoch(link->getCreateTime()).toString(
                QStringLiteral("yyyy-MM-dd hh:mm:ss"))),
            new AShareModelItem(QString::number(link->getViewTimes())),
            new AShareModelItem(QString::number(link->getDownloadTimes())),
            new AShareModelItem(QString::number(link->getTransferTimes())),
        };
        // Cells cannot be edited in place.
        for (QStandardItem* cell : row)
            cell->setEditable(false);
        appendRow(row);
    }
}

MWeakFileShareLink AShareModel::shareLinkAt(const QModelIndex& index) const
{
    // An invalid index, or one from another model, gives an empty link.
    if (!index.isValid() || index.model() != this)
        return {};
    MWeakFileShareLink link;
    if (auto* item = dynamic_cast<AShareModelItem*>(itemFromIndex(index)))
        link = item->data(LinkRole).value<MWeakFileShareLink>();
    // Cells other than the name cell hold no link, so the lookup falls back to column 0 of the
    // same row.
    if (link.isNull()) {
        const QModelIndex first = index.sibling(index.row(), 0);
        link = first.data(LinkRole).value<MWeakFileShareLink>();
    }
    return link;
}

void AShareModel::removeShareLinks(const QList<MWeakFileShareLink>& links)
{
    for (const MWeakFileShareLink& link : links) {
        if (link.isNull())
            continue;
        // Only the first matching row is removed and the scan stops there, so the removal never
        // shifts rows still to be visited; links without a row are ignored.
        for (int row = 0; row < rowCount(); ++row) {
            if (sameLink(shareLinkAt(index(row, 0)), link)) {
                removeRow(row);
                break;
            }
        }
    }
}

void AShareModel::refreshRow(const QModelIndex& index)
{
    // Invalid, foreign or out-of-range indexes are ignored, as are rows whose link is gone.
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return;
    const QSharedPointer<MFileShareLink> link = shareLinkAt(index).toStrongRef();
    if (!link)
        return;
    const int row = index.row();
    // Only columns 1, 4, 5 and 6 change; the name, sharer and time cells stay as set.
    setData(this->index(row, 1), passwordText(*link), Qt::DisplayRole);
    setData(this->index(row, 4), QString::number(link->getViewTimes()), Qt::DisplayRole);
    setData(this->index(row, 5), QString::number(link->getDownloadTimes()), Qt::DisplayRole);
    setData(this->index(row, 6), QString::number(link->getTransferTimes()), Qt::DisplayRole);
}

QVariant AShareModel::data(const QModelIndex& index, int role) const
{
    // A cell's tool tip is its display text, so a cut-off value can be read in full.
    if (role == Qt::ToolTipRole && index.isValid())
        return QStandardItemModel::data(index, Qt::DisplayRole);
    return QStandardItemModel::data(index, role);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
