#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// One column of the file lists: what its cells show, and its header text (for an
// attribute column the attribute key whose values it shows).
class AFileModelColumn
{
public:
    enum Type {
        Name = 0,
        Operator = 1,
        Size = 2,
        Date = 3,
        Attribute = 4,
    };
    // The answer for an index outside a column list; no column has it.
    static constexpr int InvalidType = 5;

    AFileModelColumn() = default;
    AFileModelColumn(int type, const QString& name) : type(type), name(name) {}

    int getType() const { return type; }
    void setType(int value) { type = value; }

    int type = Name;
    QString name;
};

// The ordered columns of a file list: the four base columns, then one per attribute key.
class AFileModelColumnList
{
public:
    struct Empty {};

    // The base columns: name, operator, size, date.
    AFileModelColumnList();
    // No columns at all.
    explicit AFileModelColumnList(Empty);

    void appendColumn(int type, const QString& name);
    // Appends when the index is outside 0 .. count - 1.
    void insertColumn(int type, const QString& name, int index);

    int count() const;
    int columnCount() const { return count(); }
    // AFileModelColumn::InvalidType for an index out of range.
    int getColumnType(int index) const;
    // Empty for an index out of range.
    QString getColumnName(int index) const;
    QStringList getColumnNames() const;
    // The first column of that type whose name equals the given one ignoring case; an
    // empty name never matches. -1 when none.
    int indexOfColumn(int type, const QString& name) const;
    bool isColumnType(int index, int type) const;
    bool hasAttributeColumn() const;

    bool operator==(const AFileModelColumnList& other) const;
    bool operator!=(const AFileModelColumnList& other) const { return !(*this == other); }

private:
    QList<AFileModelColumn> mColumns;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
