/*
 * Paints the file icon sheet as one 1800×2100 transparent image. For each icon index,
 * FileIconExtensions gives a cell code: the hundreds are the column and the rest is the row. Each
 * icon is drawn twice in its cell, large at the left and small 100 px to the right. drawIcon picks
 * a folder, an unknown file, an unused or a typed-page shape; typed pages take their colour from
 * typeColour and their label from the extension table. Finally, a share-link badge is painted at
 * the position the extensions header gives.
 */
#include "FileIconSheet.h"

#include "FileIconExtensions.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace Icons = Brevik::Pav::TRVStudio::FileIconExtensions;

namespace {

const QSize SheetSize(1800, 2100);
const QSize LargeSize(96, 72);
const QSize SmallSize(32, 32);

// A type colour per icon index: documents blue, slides orange, sheets green, PDF red,
// pictures violet, drawings teal, archives brown; the family's own types cycle
// through a set of their own so that neighbours differ.
QColor typeColour(int index)
{
    switch (index) {
    case 0: return QColor(QStringLiteral("#2F6FD0"));
    case 1: return QColor(QStringLiteral("#E2762E"));
    case 2: return QColor(QStringLiteral("#2E9E55"));
    case 3: return QColor(QStringLiteral("#D8403A"));
    case 4: return QColor(QStringLiteral("#7A8694"));
    case 87: return QColor(QStringLiteral("#E0702A"));
    case 88: return QColor(QStringLiteral("#6A8F2E"));
    case 89: case 90: case 91: case 92: return QColor(QStringLiteral("#9A6B3C"));
    case 76: return QColor(QStringLiteral("#C23B3B"));
    case 77: return QColor(QStringLiteral("#3B7FC2"));
    default: break;
    }
    if (index >= 5 && index <= 10)
        return QColor(QStringLiteral("#8A4FC8"));
    if (index >= 11 && index <= 17)
        return QColor(QStringLiteral("#1E9AA0"));
    static const char* const family[] = {"#3E7CB1", "#C0504D", "#4F9A6A", "#8064A2", "#D28C1E", "#2C8C9C"};
    // Every other index cycles through the six family colours by its remainder, e.g. index 20
    // gives 20 % 6 = 2, the third colour.
    return QColor(QString::fromLatin1(family[index % 6]));
}

QString labelOf(int index)
{
    // A linear search in which the first entry with the index wins and its extension is
    // upper-cased; an index with no entry gets an empty label.
    for (const auto& entry : Icons::entries()) {
        if (entry.index == index)
            return entry.extension.toUpper();
    }
    return QString();
}

QPainterPath pagePath(const QRectF& box)
{
    // The folded corner is 28% of the width, e.g. 15.68 px on a 56 px page, cut at both the top
    // and the right edge.
    const qreal fold = box.width() * 0.28;
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.right() - fold, box.top());
    path.lineTo(box.right(), box.top() + fold);
    path.lineTo(box.bottomRight());
    path.lineTo(box.bottomLeft());
    path.closeSubpath();
    return path;
}

QPainterPath folderPath(const QRectF& box)
{
    // The tab is 18% of the box height; the top edge runs flat to 38% of the width and slopes down
    // to the tab line at 46%.
    const qreal tab = box.height() * 0.18;
    QPainterPath path;
    path.moveTo(box.left(), box.bottom());
    path.lineTo(box.left(), box.top());
    path.lineTo(box.left() + box.width() * 0.38, box.top());
    path.lineTo(box.left() + box.width() * 0.46, box.top() + tab);
    path.lineTo(box.right(), box.top() + tab);
    path.lineTo(box.right(), box.bottom());
    path.closeSubpath();
    return path;
}

// Writes the label as large as fits the width.
void drawLabel(QPainter& painter, const QRectF& box, const QString& text, const QColor& colour)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Sizing starts at the box height (at least 6 px) and shrinks 1 px at a time until the text
    // fits; at 6 px the text is drawn even if it is still too wide.
    font.setPixelSize(qMax(6, int(box.height())));
    while (font.pixelSize() > 6 && QFontMetricsF(font).horizontalAdvance(text) > box.width())
        font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
}

// One icon into box: a page in the type colour carrying the extension, or a folder.
void drawIcon(QPainter& painter, const QRectF& box, int index)
{
    painter.save();
    // The icon keeps a 3:4 page (or a folder as wide as the box) centred in its place.
    const qreal height = box.height() - 2;
    const QRectF pageBox(box.center().x() - height * 0.4, box.top() + 1, height * 0.8, height);
    // Only the 32 px cell counts as small, and it gets thinner pens.
    const bool small = box.height() <= 32;
    if (index == Icons::FolderIndex || index == Icons::AppFolderIndex) {
        // The folder is 1.24 times the height wide, e.g. 86.8 px in the large cell, so it is wider
        // than a page.
        const QRectF folderBox(box.center().x() - height * 0.62, box.top() + height * 0.12, height * 1.24, height * 0.82);
        const QColor colour = index == Icons::FolderIndex ? QColor(QStringLiteral("#F5C342")) : QColor(QStringLiteral("#408CDF"));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(folderPath(folderBox));
        if (index == Icons::AppFolderIndex) {
            // The app folder's white square is 36% of the folder height and sits 20% of its side
            // below the folder's centre.
            const qreal side = folderBox.height() * 0.36;
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(QRectF(folderBox.center().x() - side / 2, folderBox.center().y() - side / 2 + side * 0.2,
                                           side, side),
                                    side * 0.2, side * 0.2);
        }
    } else if (index == Icons::OtherFileIndex) {
        painter.setPen(QPen(QColor(QStringLiteral("#AAAAAA")), small ? 1.2 : 2));
        painter.setBrush(QColor(QStringLiteral("#F4F4F4")));
        painter.drawPath(pagePath(pageBox));
        // The question mark fills the page from 30% down to 20% above the bottom.
        drawLabel(painter, pageBox.adjusted(0, pageBox.height() * 0.3, 0, -pageBox.height() * 0.2), QStringLiteral("?"),
                  QColor(QStringLiteral("#888888")));
    } else if (index == Icons::UnusedIndex) {
        QPen dashed(QColor(QStringLiteral("#BBBBBB")), small ? 1 : 2, Qt::DashLine);
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(pagePath(pageBox));
    } else {
        const QColor colour = typeColour(index);
        painter.setPen(Qt::NoPen);
        // The page takes a lightened fill and the band below takes the full type colour.
        painter.setBrush(colour.lighter(180));
        painter.drawPath(pagePath(pageBox));
        // The band with the extension may stick out of the page on both sides.
        const QRectF band(box.center().x() - height * 0.62, pageBox.top() + height * 0.48, height * 1.24, height * 0.34);
        painter.setBrush(colour);
        painter.drawRoundedRect(band, 2, 2);
        drawLabel(painter, band.adjusted(1, 1, -1, -1), labelOf(index), Qt::white);
    }
    painter.restore();
}

void drawShareLink(QPainter& painter, const QRectF& box)
{
    painter.save();
    // The badge is drawn in local 32×32 coordinates, as a 30×30 rounded square inset by 1 px.
    painter.translate(box.topLeft());
    const QColor colour(QStringLiteral("#408CDF"));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    // Two links of a chain.
    QPen link(Qt::white, 2.6);
    link.setCapStyle(Qt::RoundCap);
    painter.setPen(link);
    painter.setBrush(Qt::NoBrush);
    // The chain is rotated about the centre (16, 16); the two links span −10.5 to 0.5 and −0.5 to
    // 10.5, so they overlap by 1 unit.
    painter.translate(16, 16);
    painter.rotate(-45);
    painter.drawRoundedRect(QRectF(-10.5, -3.5, 11, 7), 3.5, 3.5);
    painter.drawRoundedRect(QRectF(-0.5, -3.5, 11, 7), 3.5, 3.5);
    painter.restore();
}

} // namespace

QImage drawFileIconSheet()
{
    QImage sheet(SheetSize, QImage::Format_ARGB32);
    // The fill leaves every area outside the icons transparent.
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int index = 0; index < Icons::IconCount; ++index) {
        const int code = Icons::cellCode(index);
        // E.g. code 305 gives column 3 and row 5: the large icon is drawn at (600, 500) and the
        // small one at (700, 500).
        const int column = code / 100;
        const int row = code - 100 * column;
        drawIcon(painter, QRectF(QPointF(200 * column, 100 * row), LargeSize), index);
        drawIcon(painter, QRectF(QPointF(200 * column + 100, 100 * row), SmallSize), index);
    }
    drawShareLink(painter, QRectF(QPointF(Icons::ShareLinkX, Icons::ShareLinkY), SmallSize));
    return sheet;
}
