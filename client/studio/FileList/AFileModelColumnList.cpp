/*
 * Builds and queries the ordered column list behind the file lists. The default constructor starts
 * with the four base columns, and columns for other keys are appended or inserted after them.
 * Every index-taking accessor checks its range and returns InvalidType, an empty name or false
 * instead of reading outside the list. Lookup by name ignores case, while equality compares each
 * type and name exactly, in order.
 */
#include "FileList/AFileModelColumnList.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

AFileModelColumnList::AFileModelColumnList()
{
    // The base columns keep this order, so each sits at the index equal to its Type value (Name 0
    // … Date 3) until something is inserted before them.
    mColumns << AFileModelColumn(AFileModelColumn::Name, QStringLiteral("文件名"))
             << AFileModelColumn(AFileModelColumn::Operator, QStringLiteral("操作人"))
             << AFileModelColumn(AFileModelColumn::Size, QStringLiteral("大小"))
             << AFileModelColumn(AFileModelColumn::Date, QStringLiteral("日期"));
}

AFileModelColumnList::AFileModelColumnList(Empty) {}

void AFileModelColumnList::appendColumn(int type, const QString& name)
{
    mColumns.append(AFileModelColumn(type, name));
}

void AFileModelColumnList::insertColumn(int type, const QString& name, int index)
{
    // An index equal to count, say 4 with four columns, appends. A negative index also appends, so
    // it never prepends.
    if (index >= 0 && index < mColumns.size())
        mColumns.insert(index, AFileModelColumn(type, name));
    else
        appendColumn(type, name);
}

int AFileModelColumnList::count() const
{
    return mColumns.size();
}

int AFileModelColumnList::getColumnType(int index) const
{
    if (index < 0 || index >= mColumns.size())
        return AFileModelColumn::InvalidType;
    return mColumns.at(index).type;
}

QString AFileModelColumnList::getColumnName(int index) const
{
    if (index < 0 || index >= mColumns.size())
        return QString();
    return mColumns.at(index).name;
}

QStringList AFileModelColumnList::getColumnNames() const
{
    QStringList names;
    names.reserve(mColumns.size());
    for (const AFileModelColumn& column : mColumns)
        names.append(column.name);
    return names;
}

int AFileModelColumnList::indexOfColumn(int type, const QString& name) const
{
    // An empty name returns -1 at once, so a column whose name is empty is never found by name.
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < mColumns.size(); ++i) {
        const AFileModelColumn& column = mColumns.at(i);
        if (column.type == type && column.name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool AFileModelColumnList::isColumnType(int index, int type) const
{
    return index >= 0 && index < mColumns.size() && mColumns.at(index).type == type;
}

bool AFileModelColumnList::hasAttributeColumn() const
{
    for (const AFileModelColumn& column : mColumns) {
        if (column.type == AFileModelColumn::Attribute)
            return true;
    }
    return false;
}

bool AFileModelColumnList::operator==(const AFileModelColumnList& other) const
{
    if (mColumns.size() != other.mColumns.size())
        return false;
    for (int i = 0; i < mColumns.size(); ++i) {
        // Names compare case-sensitively here, unlike indexOfColumn, so lists differing only in
        // name case are unequal.
        if (mColumns.at(i).type != other.mColumns.at(i).type || mColumns.at(i).name != other.mColumns.at(i).name)
            return false;
    }
    return true;
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
