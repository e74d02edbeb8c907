/*
 * Builds the table that maps file extensions to icon indexes, and maps an icon index to its cell
 * in the sprite-sheet grid. entries() builds the table on first use and returns that same table on
 * every later call.
 */
#include "FileIconExtensions.h"

#include <QStringList>

namespace Brevik {
namespace Pav {
namespace TRVStudio {
namespace FileIconExtensions {

namespace {

// The 64 document types of the application family the service stores, one for each
// of the indexes 18, 19, 21-75 and 78-84.
QStringList familyExtensions()
{
    QStringList names;
    for (const char* stem : {"cv", "cw", "cx"}) {
        // The letters run through each stem until 64 names exist: cva to cvz, cwa to cwz, then cxa
        // to cxl.
        for (char letter = 'a'; letter <= 'z' && names.size() < 64; ++letter)
            names << QString::fromLatin1(stem) + QLatin1Char(letter);
    }
    return names;
}

QVector<Entry> makeEntries()
{
    const QStringList family = familyExtensions();
    int next = 0;
    QVector<Entry> table;
    auto add = [&table](const char* extension, int index) { table.push_back({QString::fromLatin1(extension), index}); };
    // The shared counter makes each family run carry on where the last one stopped: indexes 18 and
    // 19 take the first two names, 21 to 75 take the next 55, and 78 to 84 take the last 7, which
    // uses all 64.
    auto addFamily = [&](int from, int to) {
        for (int index = from; index <= to; ++index)
            table.push_back({family.at(next++), index});
    };
    add("doc", 0); add("docx", 0); add("ppt", 1); add("pptx", 1); add("xlsx", 2); add("xls", 2);
    add("pdf", 3); add("txt", 4); add("jpg", 5); add("jpeg", 5); add("png", 6); add("gif", 7);
    add("bmp", 8); add("tga", 9); add("psd", 10); add("nwd", 11); add("dxf", 12); add("dgn", 13);
    add("3ds", 14); add("dwf", 15); add("skp", 16); add("rvt", 17);
    addFamily(18, 19);
    addFamily(21, 75);
    add("dwg", 76); add("ifc", 77);
    addFamily(78, 84);
    // Indexes 20, 85, 86 and 93 get no extension, which leaves 94 entries in all.
    add("html", 87); add("xml", 88); add("rar", 89); add("zip", 90); add("7z", 91); add("jar", 92);
    return table;
}

} // namespace

const QVector<Entry>& entries()
{
    static const QVector<Entry> table = makeEntries();
    return table;
}

int cellCode(int index)
{
    // First index and height of each column's run of cells.
    static const int firstIndex[] = {0, 5, 11, 18, 39, 57, 65, 76, 85, 94};
    // Finds the column whose run holds the index and returns 100 times the column plus the offset
    // within it. Index 40 lies in column 4, which starts at 39, so it gives 401; anything outside
    // 0 to 93 gives -1.
    for (int column = 0; column < 9; ++column) {
        if (index >= firstIndex[column] && index < firstIndex[column + 1])
            return 100 * column + (index - firstIndex[column]);
    }
    return -1;
}

} // namespace FileIconExtensions
} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
