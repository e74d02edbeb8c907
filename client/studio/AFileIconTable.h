#pragma once

#include <QIcon>
#include <QMap>
#include <QString>
#include <QVector>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The file-type icons, cut once from the sprite sheet "Main/fileIcons.png": a large
// (96 x 72) and a small (32 x 32) icon per type, and the share-link icon.
class AFileIconTable
{
public:
    // The icons of a file by its extension, or of a folder (the name is then not read).
    static void getFileIcons(const QString& fileName, bool isFolder, bool isAppFolder, QIcon& smallIcon,
                             QIcon& largeIcon);
    static const QIcon& getShareLinkIcon();

private:
    static int iconIndex(const QString& fileName, bool isFolder, bool isAppFolder);

    AFileIconTable();
    static AFileIconTable& instance();

    QMap<QString, int> mExtensions;
    QVector<QIcon> mIcons; // large icons 0..93, then the small ones at index + 94
    QIcon mShareLinkIcon;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
