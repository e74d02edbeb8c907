#pragma once

#include "MFileShareLink.h"

#include <QList>
#include <QSharedPointer>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// Every cell of the share list.
class AShareModelItem : public QStandardItem
{
public:
    AShareModelItem(const QIcon& icon, const QString& text);
    explicit AShareModelItem(const QString& text);
    AShareModelItem(int rows, int columns = 1);
    AShareModelItem();
};

// The share links of one workspace, newest first. Rows hold weak links only: a link the
// workspace drops leaves a row whose operations do nothing until the next refill.
class AShareModel : public QStandardItemModel
{
    Q_OBJECT
public:
    static constexpr int LinkRole = Qt::UserRole + 1;
    static constexpr int ColumnCount = 7;

    explicit AShareModel(QObject* parent = nullptr);

    const QString& workspaceId() const { return mWorkspaceId; }

    void setShareLinks(const QString& workspaceId, const QList<QSharedPointer<TRVModel::MFileShareLink>>& links);
    TRVModel::MWeakFileShareLink shareLinkAt(const QModelIndex& index) const;
    void removeShareLinks(const QList<TRVModel::MWeakFileShareLink>& links);
    // The password and counter cells again from the row's link.
    void refreshRow(const QModelIndex& index);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    static QString passwordText(const TRVModel::MFileShareLink& link);

private:
    QString mWorkspaceId;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
