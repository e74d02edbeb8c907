/*
 * Paints a centred placeholder for an empty or failed file list directly onto a widget: an image,
 * a title beneath it and a subtitle beneath that, in light grey. The four painters choose the
 * image and texts and share paintTip. paintTip opens a QPainter on the widget, so it has to run
 * during that widget's paint event.
 */
#include "EmptyTips.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

void paintTip(QWidget* widget, const QImage& image, const QString& title, const QString& subtitle)
{
    if (!widget)
        return;
    QPainter painter(widget);
    QFont titleFont = painter.font();
    titleFont.setPixelSize(22);
    QFont subtitleFont = painter.font();
    subtitleFont.setPixelSize(14);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const int titleWidth = title.isEmpty() ? 0 : titleMetrics.horizontalAdvance(title);
    const int titleAscent = title.isEmpty() ? 0 : titleMetrics.ascent();
    const int subtitleWidth = subtitle.isEmpty() ? 0 : subtitleMetrics.horizontalAdvance(subtitle);
    const int subtitleAscent = subtitle.isEmpty() ? 0 : subtitleMetrics.ascent();

    // The block height counts the image, then adds 20 px plus the title ascent and 6 px plus the
    // subtitle ascent for each text that is present; descents are left out. For example, a 100 px
    // image with ascents of 20 and 13 gives 159, so in a 400 px tall widget the top is 120.
    int blockHeight = image.height();
    if (!title.isEmpty())
        blockHeight += 20 + titleAscent;
    if (!subtitle.isEmpty())
        blockHeight += 6 + subtitleAscent;

    const int w = widget->width();
    const int h = widget->height();
    const int top = (h - blockHeight) / 2;
    painter.drawImage((w - image.width()) / 2, top, image);

    painter.setPen(QColor(QStringLiteral("#CCCCCC")));
    if (!title.isEmpty()) {
        painter.setFont(titleFont);
        // drawText takes the baseline. The title's baseline falls 20 px plus its ascent below the
        // image's last row, which is 120 + 99 + 40 = 259 in the example.
        painter.drawText((w - titleWidth) / 2, top + image.height() - 1 + 20 + titleAscent, title);
    }
    if (!subtitle.isEmpty()) {
        painter.setFont(subtitleFont);
        // The subtitle's baseline is the bottom edge of the block: (400 + 159) / 2 = 279 in the
        // example.
        painter.drawText((w - subtitleWidth) / 2, (h + blockHeight) / 2, subtitle);
    }
}

void paintFileEmptyTip(QWidget* widget)
{
    paintTip(widget, QImage(QStringLiteral(":/TRVStudio/Resources/Images/Tips/tip_file_empty.png")),
             QStringLiteral("还没有上传文件哦"), QStringLiteral("您可以拖拽文件直接上传"));
}

void paintFavoriteEmptyTip(QWidget* widget)
{
    paintTip(widget, QImage(QStringLiteral(":/TRVStudio/Resources/Images/Tips/tip_favorite_empty.png")),
             QStringLiteral("还没有收藏文件哦"), QString());
}

void paintShareEmptyTip(QWidget* widget)
{
    paintTip(widget, QImage(QStringLiteral(":/TRVStudio/Resources/Images/Tips/tip_share_empty.png")),
             QStringLiteral("还没有分享文件哦"), QString());
}

void paintListingFailedTip(QWidget* widget)
{
    // A null QImage has height 0, so here the block consists of the two texts alone.
    paintTip(widget, QImage(), QStringLiteral("未能获取文件列表"), QStringLiteral("请检查网络后刷新重试"));
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
