/*
 * Builds and maintains the rows of the file lists: each file becomes one row with a cell per
 * column of the current column list, and all cells are AFileItem. Only the name cell stores the
 * file itself; size and date cells put their raw value under the same role, so AFileItem::getFile
 * falls back to a sibling cell to find the row's file. Rows are ordered through
 * AFileItem::operator<, and sort() remembers its column and order so setFiles and the update calls
 * can re-sort the same way through resort(). Committed edits are passed on as rename or attribute
 * signals, and privilege questions go to the optional helper.
 */
#include "FileList/AFileItemModel.h"

#include "AFileIconTable.h"
#include "AFilePrivilegeHelper.h"
#include "Util/StringUtil.h"

#include <QDateTime>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVModel::MFile;
using TRVModel::MWeakFile;

namespace {

// Used both when a row is built and when it is refreshed, so the text looks the same either way;
// the text also sorts in time order when compared as plain strings.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QString sizeText(qint64 size)
{
    // A negative size is clamped to zero before it is formatted.
    return Util::StringUtil::formatFileSize(static_cast<quint64>(qMax<qint64>(size, 0)), 2, QStringLiteral("-"));
}

QDateTime updateTime(const MFile& file)
{
    // The stored time is milliseconds since the epoch, shown in the machine's local zone.
    return QDateTime::fromMSecsSinceEpoch(file.getUpdateTime()).toLocalTime();
}

// Rows are matched by the object itself: an id may repeat across trees, and a file that
// is gone matches nothing (its address may since have been reused).
bool sameFile(const QSharedPointer<MFile>& a, const MWeakFile& b)
{
    if (!a)
        return false;
    const QSharedPointer<MFile> strong = b.toStrongRef();
    return strong && strong == a;
}

} // namespace

// --- AFileItem ---------------------------------------------------------------------

AFileItem::AFileItem() = default;

AFileItem::AFileItem(const QString& text) : QStandardItem(text) {}

AFileItem::AFileItem(const QIcon& icon, const QString& text) : QStandardItem(icon, text) {}

AFileItem::AFileItem(int rows, int columns) : QStandardItem(rows, columns) {}

QStandardItem* AFileItem::clone() const
{
    // Returning an AFileItem means a copy keeps getFile and the folder-first ordering.
    return new AFileItem(*this);
}

MWeakFile AFileItem::getFile() const
{
    // In the size and date cells this role holds a number or a time, so the conversion gives an
    // empty reference and the row is searched instead.
    const MWeakFile own = data(AFileItemRole::Data).value<MWeakFile>();
    if (own.toStrongRef())
        return own;
    // The size and date cells hold other data under the same role: ask the row.
    const QStandardItem* container = parent();
    // Top-level rows have no parent item, so the model's invisible root is used to reach their
    // sibling cells.
    if (!container && model())
        container = model()->invisibleRootItem();
    if (!container)
        return MWeakFile();
    const int ownRow = row();
    const int ownColumn = column();
    // For example, a size cell in column 2 skips itself, then finds the live file in the name cell
    // at column 0.
    for (int c = 0; c < container->columnCount(); ++c) {
        if (c == ownColumn)
            continue;
        const QStandardItem* cell = container->child(ownRow, c);
        if (!cell)
            continue;
        const MWeakFile other = cell->data(AFileItemRole::Data).value<MWeakFile>();
        if (other.toStrongRef())
            return other;
    }
    return MWeakFile();
}

void AFileItem::setFile(const MWeakFile& file)
{
    setData(QVariant::fromValue(file), AFileItemRole::Data);
}

void AFileItem::updateIcon()
{
    const QSharedPointer<MFile> file = getFile().toStrongRef();
    // A file that no longer exists leaves both icons as they were.
    if (!file)
        return;
    QIcon smallIcon;
    QIcon largeIcon;
    // The large icon is kept under LargeIcon for the icon view, while the small one becomes the
    // cell's decoration.
    AFileIconTable::getFileIcons(file->getFileName(), file->getIsFolder(), file->isAppFolder(), smallIcon,
                                 largeIcon);
    setIcon(smallIcon);
    setData(QVariant::fromValue(largeIcon), AFileItemRole::LargeIcon);
}

bool AFileItem::operator<(const QStandardItem& other) const
{
    const AFileItem* otherItem = dynamic_cast<const AFileItem*>(&other);
    // Cells of another type, or whose file is gone, fall back to Qt's comparison of the display
    // text.
    if (!otherItem)
        return QStandardItem::operator<(other);
    const QSharedPointer<MFile> mine = getFile().toStrongRef();
    const QSharedPointer<MFile> theirs = otherItem->getFile().toStrongRef();
    if (!mine || !theirs)
        return QStandardItem::operator<(other);

    // A folder is less than a file; under descending order Qt swaps the operands, so folders then
    // come last.
    if (mine->getIsFolder() != theirs->getIsFolder())
        return mine->getIsFolder();
    const int sortColumn = column();
    // The choice is made by column number, not column type: column 0 sorts by name, and column 2
    // by name when both rows are folders, else by byte count; any other column compares text,
    // which puts dates in time order through kDateFormat.
    if (sortColumn == 0 || (sortColumn == 2 && mine->getIsFolder()))
        return QString::localeAwareCompare(mine->getFileName(), theirs->getFileName()) < 0;
    if (sortColumn == 2)
        return mine->getSize() < theirs->getSize();
    return QStandardItem::operator<(other);
}

// --- AFileItemModel ----------------------------------------------------------------

AFileItemModel::AFileItemModel(AFilePrivilegeHelper* helper, QObject* parent)
    : QStandardItemModel(parent), mPrivilegeHelper(helper)
{
    // Gives the model as many columns as the starting column list, with its labels, before any row
    // is added.
    updateHeaders();
}

AFileItemModel::~AFileItemModel()
{
    removeRows(0, rowCount());
}

QList<QStandardItem*> AFileItemModel::createRow(const MWeakFile& file) const
{
    QList<QStandardItem*> row;
    const QSharedPointer<MFile> strong = file.toStrongRef();
    if (!strong)
        return row;
    // A column type that createItem does not build adds no cell to the row.
    for (int column = 0; column < mColumns.count(); ++column) {
        if (QStandardItem* item = createItem(column, strong))
            row.append(item);
    }
    return row;
}

QStandardItem* AFileItemModel::createItem(int column, const QSharedPointer<MFile>& file) const
{
    AFileItem* item = nullptr;
    switch (mColumns.getColumnType(column)) {
    case AFileModelColumn::Name: {
        item = new AFileItem(file->getFileName());
        item->setFile(file);
        item->updateIcon();
        // A folder made here and not yet on the service has no privileges yet, and its
        // name is typed in right after it appears.
        const bool localFolder = file->getIsFolder() && file->getPrivileges().isEmpty();
        // Apart from a folder made locally, the name can be edited only when the file grants
        // PrivilegeUpdate.
        item->setEditable(localFolder || file->hasPrivilege(MFile::PrivilegeUpdate));
        return item;
    }
    case AFileModelColumn::Operator:
        item = new AFileItem(file->getCreator().getAccountName());
        break;
    case AFileModelColumn::Size:
        item = new AFileItem(sizeText(file->getSize()));
        // The raw byte count is kept beside the formatted text, so the cell still carries the
        // exact number.
        item->setData(file->getSize(), AFileItemRole::Data);
        break;
    case AFileModelColumn::Date: {
        const QDateTime time = updateTime(*file);
        item = new AFileItem(time.toString(kDateFormat));
        item->setData(time, AFileItemRole::Data);
        break;
    }
    case AFileModelColumn::Attribute:
        // Attribute columns show the file's attribute whose key is the column's name; a file
        // without that attribute gets an empty cell.
        item = new AFileItem(file->getAttributes().value(mColumns.getColumnName(column)));
        break;
    default:
        return nullptr;
    }
    // Every cell except the name is read-only.
    item->setEditable(false);
    return item;
}

void AFileItemModel::setFiles(const QString& workspaceId, const QList<QSharedPointer<MFile>>& files)
{
    mWorkspaceId = workspaceId;
    removeRows(0, rowCount());
    // A complete clear of the model also dropped the columns and their labels.
    if (columnCount() != mColumns.count())
        updateHeaders();
    for (const QSharedPointer<MFile>& file : files) {
        const QList<QStandardItem*> row = createRow(file);
        if (!row.isEmpty())
            appendRow(row);
    }
    // New rows follow the column and order last chosen through sort().
    resort();
}

void AFileItemModel::setColumnsAndFiles(const QString& workspaceId, const AFileModelColumnList& columns,
                                        const QList<QSharedPointer<MFile>>& files)
{
    replaceColumns(columns);
    setFiles(workspaceId, files);
}

void AFileItemModel::setColumnList(const AFileModelColumnList& columns)
{
    replaceColumns(columns);
}

void AFileItemModel::replaceColumns(const AFileModelColumnList& columns)
{
    // columnCountChanged fires only when the number of columns differs; swapping columns while
    // keeping the count only relabels the headers.
    const bool countChanged = columns.count() != mColumns.count();
    mColumns = columns;
    updateHeaders();
    if (countChanged)
        emit columnCountChanged();
}

void AFileItemModel::updateHeaders()
{
    setColumnCount(mColumns.count());
    setHorizontalHeaderLabels(mColumns.getColumnNames());
}

void AFileItemModel::appendFile(const MWeakFile& file)
{
    const QList<QStandardItem*> row = createRow(file);
    if (!row.isEmpty())
        appendRow(row);
}

// The row goes exactly where asked; neither this nor appendFile re-sorts.
void AFileItemModel::insertFile(int row, const MWeakFile& file)
{
    const QList<QStandardItem*> items = createRow(file);
    if (!items.isEmpty())
        insertRow(row, items);
}

void AFileItemModel::removeFile(const MWeakFile& file)
{
    // Matching is by object identity, and only the first matching row is removed.
    const QModelIndex index = indexOfFile(file);
    if (index.isValid())
        removeRow(index.row());
}

void AFileItemModel::removeFiles(const QList<MWeakFile>& files)
{
    for (const MWeakFile& file : files)
        removeFile(file);
}

void AFileItemModel::updateFile(const MWeakFile& weakFile, bool resortAfter)
{
    const QSharedPointer<MFile> file = weakFile.toStrongRef();
    if (!file)
        return;
    // A file with no row changes nothing, but a re-sort still runs when asked.
    const QModelIndex index = indexOfFile(weakFile);
    if (index.isValid()) {
        const int row = index.row();
        for (int column = 0; column < mColumns.count(); ++column) {
            QStandardItem* cell = item(row, column);
            if (!cell)
                continue;
            switch (mColumns.getColumnType(column)) {
            case AFileModelColumn::Name:
                cell->setText(file->getFileName());
                if (AFileItem* fileItem = dynamic_cast<AFileItem*>(cell))
                    fileItem->updateIcon();
                // When refreshed, the name's editability follows PrivilegeUpdate alone.
                cell->setEditable(file->hasPrivilege(MFile::PrivilegeUpdate));
                break;
            case AFileModelColumn::Operator:
                cell->setText(file->getCreator().getAccountName());
                break;
            case AFileModelColumn::Size:
                cell->setText(sizeText(file->getSize()));
                cell->setData(file->getSize(), AFileItemRole::Data);
                break;
            case AFileModelColumn::Date: {
                const QDateTime time = updateTime(*file);
                cell->setText(time.toString(kDateFormat));
                cell->setData(time, AFileItemRole::Data);
                break;
            }
            case AFileModelColumn::Attribute:
                cell->setText(file->getAttributes().value(mColumns.getColumnName(column)));
                break;
            default:
                break;
            }
        }
    }
    if (resortAfter)
        resort();
}

void AFileItemModel::updateFiles(const QList<MWeakFile>& files, bool resortAfter)
{
    for (const MWeakFile& file : files)
        updateFile(file, false);
    if (resortAfter)
        resort();
}

MWeakFile AFileItemModel::getFile(const QModelIndex& index) const
{
    if (!index.isValid())
        return MWeakFile();
    const AFileItem* fileItem = dynamic_cast<const AFileItem*>(itemFromIndex(index));
    // Going through the cell's item lets an index in any column of the row yield the row's file.
    return fileItem ? fileItem->getFile() : MWeakFile();
}

QList<MWeakFile> AFileItemModel::getFiles(const QModelIndexList& indexes) const
{
    QList<MWeakFile> files;
    for (const QModelIndex& index : indexes) {
        const MWeakFile file = getFile(index);
        // Files that are gone are dropped, so the result can be shorter than the list of indexes.
        if (file.toStrongRef())
            files.append(file);
    }
    return files;
}

QModelIndex AFileItemModel::indexOfFile(const MWeakFile& file) const
{
    const QSharedPointer<MFile> wanted = file.toStrongRef();
    if (!wanted)
        return QModelIndex();
    // A linear scan over the name column, stopping at the first row holding the same object.
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex cell = index(row, 0);
        if (sameFile(wanted, getFile(cell)))
            return cell;
    }
    return QModelIndex();
}

QModelIndex AFileItemModel::indexOfFileId(const QString& id) const
{
    // An empty id never matches; otherwise the first row whose file has that id is returned.
    if (id.isEmpty())
        return QModelIndex();
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex cell = index(row, 0);
        const QSharedPointer<MFile> file = getFile(cell).toStrongRef();
        if (file && file->getId() == id)
            return cell;
    }
    return QModelIndex();
}

void AFileItemModel::updateIcon(const QModelIndex& index)
{
    if (AFileItem* fileItem = dynamic_cast<AFileItem*>(itemFromIndex(index)))
        fileItem->updateIcon();
}

void AFileItemModel::resort()
{
    // The base sort is called directly so the remembered column and order stay as they are.
    QStandardItemModel::sort(getSortColumn(), static_cast<Qt::SortOrder>(mSortOrder));
}

int AFileItemModel::getSortColumn() const
{
    // An out-of-range column falls back to 0; for example, a stored column 5 with three columns
    // sorts by column 0.
    return mSortColumn >= 0 && mSortColumn < mColumns.count() ? mSortColumn : 0;
}

void AFileItemModel::sort(int column, Qt::SortOrder order)
{
    // Remembered so that resort() can repeat the view's choice after rows change.
    mSortColumn = column;
    mSortOrder = order;
    QStandardItemModel::sort(column, order);
}

bool AFileItemModel::canDelete(const QModelIndex& index) const
{
    // With no helper, all four permission checks answer false.
    return mPrivilegeHelper && mPrivilegeHelper->canDelete(getFile(index));
}

bool AFileItemModel::canDownload(const QModelIndex& index) const
{
    return mPrivilegeHelper && mPrivilegeHelper->canDownload(getFile(index));
}

bool AFileItemModel::canPreview(const QModelIndex& index) const
{
    return mPrivilegeHelper && mPrivilegeHelper->canPreview(getFile(index));
}

bool AFileItemModel::canShare(const QModelIndex& index) const
{
    return mPrivilegeHelper && mPrivilegeHelper->canShare(getFile(index));
}

QVariant AFileItemModel::data(const QModelIndex& index, int role) const
{
    // The tooltip repeats the cell's text, so a name cut short by the column width can still be
    // read in full.
    if (role == Qt::ToolTipRole && index.isValid())
        return QStandardItemModel::data(index, Qt::DisplayRole);
    return QStandardItemModel::data(index, role);
}

bool AFileItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role == Qt::EditRole && index.isValid()) {
        const QString current = QStandardItemModel::data(index, Qt::DisplayRole).toString();
        const QString entered = value.toString();
        const int column = index.column();
        // A name edit always asks for a rename, even when the text is unchanged; an attribute edit
        // asks only when the value differs.
        if (mColumns.isColumnType(column, AFileModelColumn::Name)) {
            emit requestRenameFile(index, current, entered);
        } else if (mColumns.isColumnType(column, AFileModelColumn::Attribute) && entered != current) {
            QMap<QString, QString> attributes;
            attributes.insert(mColumns.getColumnName(column), entered);
            emit requestUpdateFileAttributes(index, attributes);
        }
    }
    // The entered text is stored in the cell either way, so it shows until the row is updated from
    // the file.
    return QStandardItemModel::setData(index, value, role);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
