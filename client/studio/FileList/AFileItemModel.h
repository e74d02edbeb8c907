#pragma once

#include "FileList/AFileModelColumnList.h"
#include "MFile.h"

#include <QIcon>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QSharedPointer>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

class AFilePrivilegeHelper;

// The roles the file lists put on their cells beyond Qt's own.
namespace AFileItemRole {
// Name column: the row's MWeakFile; size column: the byte count (qint64); date column:
// the update time (QDateTime).
constexpr int Data = Qt::UserRole + 1;
// Name column: the large file-type icon (QIcon) drawn by the icon view.
constexpr int LargeIcon = Qt::UserRole + 2;
} // namespace AFileItemRole

// One cell of a file list row.
class AFileItem : public QStandardItem
{
public:
    AFileItem();
    explicit AFileItem(const QString& text);
    AFileItem(const QIcon& icon, const QString& text);
    AFileItem(int rows, int columns = 1);

    // The row's file: this cell's own, else the first one another cell of the row holds.
    TRVModel::MWeakFile getFile() const;
    void setFile(const TRVModel::MWeakFile& file);
    // The small (decoration) and large (LargeIcon) icons of the cell's file.
    void updateIcon();

    QStandardItem* clone() const override;
    // Folders before files; names in the locale's order; files by size in the size column.
    bool operator<(const QStandardItem& other) const override;
};

// The item model behind the file lists: one row per file in the columns of an
// AFileModelColumnList, folders first, committed edits turned into requests.
class AFileItemModel : public QStandardItemModel
{
    Q_OBJECT
public:
    // The helper answers the views' privilege questions; not owned, may be null.
    explicit AFileItemModel(AFilePrivilegeHelper* helper = nullptr, QObject* parent = nullptr);
    ~AFileItemModel() override;

    void setFiles(const QString& workspaceId, const QList<QSharedPointer<TRVModel::MFile>>& files);
    void setColumnsAndFiles(const QString& workspaceId, const AFileModelColumnList& columns,
                            const QList<QSharedPointer<TRVModel::MFile>>& files);
    void setColumnList(const AFileModelColumnList& columns);
    const AFileModelColumnList& getColumnList() const { return mColumns; }
    const QString& getWorkspaceId() const { return mWorkspaceId; }
    AFilePrivilegeHelper* getPrivilegeHelper() const { return mPrivilegeHelper; }

    void appendFile(const TRVModel::MWeakFile& file);
    void insertFile(int row, const TRVModel::MWeakFile& file);
    void removeFile(const TRVModel::MWeakFile& file);
    void removeFiles(const QList<TRVModel::MWeakFile>& files);
    void updateFile(const TRVModel::MWeakFile& file, bool resort);
    void updateFiles(const QList<TRVModel::MWeakFile>& files, bool resort);

    TRVModel::MWeakFile getFile(const QModelIndex& index) const;
    QList<TRVModel::MWeakFile> getFiles(const QModelIndexList& indexes) const;
    QModelIndex indexOfFile(const TRVModel::MWeakFile& file) const;
    QModelIndex indexOfFileId(const QString& id) const;
    void updateIcon(const QModelIndex& index);

    void resort();
    int getSortColumn() const;
    int getSortOrder() const { return mSortOrder; }

    bool canDelete(const QModelIndex& index) const;
    bool canDownload(const QModelIndex& index) const;
    bool canPreview(const QModelIndex& index) const;
    bool canShare(const QModelIndex& index) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void requestRenameFile(const QModelIndex& index, const QString& oldName, const QString& newName);
    void requestUpdateFileAttributes(const QModelIndex& index, const QMap<QString, QString>& attributes);
    void columnCountChanged();

private:
    QList<QStandardItem*> createRow(const TRVModel::MWeakFile& file) const;
    QStandardItem* createItem(int column, const QSharedPointer<TRVModel::MFile>& file) const;
    void replaceColumns(const AFileModelColumnList& columns);
    void updateHeaders();

    QString mWorkspaceId;
    int mSortColumn = 0;
    int mSortOrder = Qt::AscendingOrder;
    AFileModelColumnList mColumns;
    AFilePrivilegeHelper* mPrivilegeHelper = nullptr;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
