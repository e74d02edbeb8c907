// Pages of the library's ground: the generated pictures.

#include "Gallery.h"

#include <QLabel>
#include <QPixmap>

TRV_GALLERY_PAGE(fileIcons)
{
    QLabel sheet;
    sheet.setPixmap(QPixmap(QStringLiteral(":/TRVStudio/Resources/Images/Main/fileIcons.png")));
    session.save(&sheet);
}
