#pragma once

#include <QString>
#include <QVector>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// Where the file-type icons sit in the sprite sheet "Main/fileIcons.png" and which
// extensions lead to them. The library cuts the icons with it; the picture
// generator draws the sheet with it, so both agree on every cell.
namespace FileIconExtensions {

constexpr int IconCount = 94;
constexpr int FolderIndex = 85;
constexpr int AppFolderIndex = 86;
constexpr int UnusedIndex = 20;
constexpr int OtherFileIndex = 93;

struct Entry
{
    QString extension; // lower case, without the dot
    int index;
};

// The 94 extensions in the order the table inserts them.
const QVector<Entry>& entries();

// 100 * column + row of the cell that holds icon index (0..93).
int cellCode(int index);

// The share-link icon's place (its small-icon place: column 8, row 9).
constexpr int ShareLinkX = 1700;
constexpr int ShareLinkY = 900;

} // namespace FileIconExtensions

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
