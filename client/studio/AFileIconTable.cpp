/*
 * Cuts the file-type icons out of one sprite sheet on first use and answers every lookup from that
 * single shared table. The constructor maps each extension to an icon index, then crops a large
 * and a small icon for each index. iconIndex turns a file name or the folder flags into an index.
 * getFileIcons reads the large icon at that index and the small one IconCount places further on.
 */
#include "AFileIconTable.h"

#include "FileIconExtensions.h"
#include "Util/FileUtil.h"

#include <QPixmap>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

namespace {
const QString SheetPath = QStringLiteral(":/TRVStudio/Resources/Images/Main/fileIcons.png");
}

AFileIconTable::AFileIconTable()
{
    // QMap::insert overwrites, so if an extension is listed twice the later entry's index wins.
    for (const FileIconExtensions::Entry& entry : FileIconExtensions::entries())
        mExtensions.insert(entry.extension, entry.index);

    // A sheet that fails to load leaves every icon empty.
    const QPixmap sheet(SheetPath);
    const int count = FileIconExtensions::IconCount;
    // The first half of the vector holds the large icons and the second half holds the small icons
    // for the same indexes.
    mIcons.resize(2 * count);
    for (int index = 0; index < count; ++index) {
        const int code = FileIconExtensions::cellCode(index);
        // The cell code packs column and row in decimal. Code 1203 gives column 12 and row 3, so
        // the large icon is cut at (2400, 300) and the small one at (2500, 300).
        const int column = code / 100;
        const int row = code - 100 * column;
        mIcons[index] = QIcon(sheet.copy(200 * column, 100 * row, 96, 72));
        mIcons[index + count] = QIcon(sheet.copy(200 * column + 100, 100 * row, 32, 32));
    }
    mShareLinkIcon = QIcon(sheet.copy(FileIconExtensions::ShareLinkX, FileIconExtensions::ShareLinkY, 32, 32));
}

AFileIconTable& AFileIconTable::instance()
{
    // Built on first use and kept until the process ends: no pixmap is freed after
    // the application object is gone.
    static AFileIconTable* const table = new AFileIconTable();
    return *table;
}

int AFileIconTable::iconIndex(const QString& fileName, bool isFolder, bool isAppFolder)
{
    if (isFolder)
        return isAppFolder ? FileIconExtensions::AppFolderIndex : FileIconExtensions::FolderIndex;
    // An extension missing from the map falls back to OtherFileIndex. For folders the name is
    // never looked at.
    return instance().mExtensions.value(Util::FileUtil::getExtentsion(fileName), FileIconExtensions::OtherFileIndex);
}

void AFileIconTable::getFileIcons(const QString& fileName, bool isFolder, bool isAppFolder, QIcon& smallIcon,
                                  QIcon& largeIcon)
{
    const int index = iconIndex(fileName, isFolder, isAppFolder);
    const AFileIconTable& table = instance();
    // at() expects the index to be below IconCount, and the small icon sits exactly IconCount
    // further on.
    smallIcon = table.mIcons.at(index + FileIconExtensions::IconCount);
    largeIcon = table.mIcons.at(index);
}

const QIcon& AFileIconTable::getShareLinkIcon()
{
    return instance().mShareLinkIcon;
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
