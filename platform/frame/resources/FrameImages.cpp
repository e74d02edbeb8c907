/*
 * Loads the frame's built-in images from Qt resources by the integer ids of the header's enum and
 * turns them into pixmaps and icons. resourcePath maps a known id to a PNG and pixmap loads it.
 * cells cuts a strip into equal-width cells and makes the mask colour transparent in layer-state
 * cells. toolbarIcon uses a command's position in toolbarCommands as the cell index in both
 * toolbar strips.
 */
#include "resources/FrameImages.h"

#include <QBitmap>
#include <QHash>

namespace Frame {
namespace FrameImages {

namespace {

// Width of one cell in a strip; any id that is not a strip gets 0, which makes cells return an
// empty list.
int cellWidth(int id)
{
    switch (id) {
    case Toolbar:
    case FilterTree:
        return 16;
    case ToolbarHighColour:
        return 32;
    case LayerStates:
        return 12;
    default:
        return 0;
    }
}

} // namespace

QString resourcePath(int id)
{
    switch (id) {
    case ProgramIcon:
    case OutputPaneIcon:
    case OutputPaneIconHighColour:
    case MarkupPaneIcon:
    case MarkupPaneIconHighColour:
    case Toolbar:
    case ToolbarHighColour:
    case FilterTree:
    case LayerStates:
    case Splash:
        // The id itself names the file: Toolbar (179) loads ":/SketvonFrame/images/179.png".
        return QStringLiteral(":/SketvonFrame/images/%1.png").arg(id);
    default:
        return QString();
    }
}

QPixmap pixmap(int id)
{
    const QString path = resourcePath(id);
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

const QList<int>& toolbarCommands()
{
    static const QList<int> commands{
        32809, // snap settings
        32820, 32823, 32821, 32822, 32824, 32825, 32849, 32850, // top, bottom, left, right, front, back, two isometric
        32844, 32817, 32818, 32819, // zoom extents, in, out, window
        32802, // layers
        32852, // point-to-point distance
        57601, 57602, 57665, // open, close, exit
    };
    return commands;
}

QColor layerStateMaskColour()
{
    return QColor(0, 0, 128);
}

QList<QPixmap> cells(int id)
{
    QList<QPixmap> result;
    const int width = cellWidth(id);
    const QPixmap strip = pixmap(id);
    if (width <= 0 || strip.isNull())
        return result;
    // A trailing piece narrower than a cell is dropped: a 290 px strip with 16 px cells gives 18
    // cells.
    for (int x = 0; x + width <= strip.width(); x += width) {
        QPixmap cell = strip.copy(x, 0, width, strip.height());
        if (id == LayerStates)
            cell.setMask(cell.createMaskFromColor(layerStateMaskColour(), Qt::MaskInColor));
        result << cell;
    }
    return result;
}

QIcon toolbarIcon(int commandId)
{
    const int index = toolbarCommands().indexOf(commandId);
    if (index < 0)
        return QIcon();
    const QList<QPixmap> normal = cells(Toolbar);
    const QList<QPixmap> highColour = cells(ToolbarHighColour);
    QIcon icon;
    // Both sizes go into one icon so Qt can pick the closer one for the size being shown.
    if (index < normal.size())
        icon.addPixmap(normal.at(index));
    if (index < highColour.size())
        icon.addPixmap(highColour.at(index));
    return icon;
}

QIcon paneIcon(int id)
{
    return QIcon(pixmap(id));
}

QIcon programIcon()
{
    return QIcon(pixmap(ProgramIcon));
}

} // namespace FrameImages
} // namespace Frame
