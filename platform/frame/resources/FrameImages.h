#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

namespace Frame {

// The images drawn at build time, by their resource ids:
//   179 / 180  toolbar strips (16 px cells; 180 the high-colour set at twice the pixels),
//   182        filter-tree images (16 px cells), 205 layer state images (12 px cells, mask
//              colour RGB 0,0,128), 317 splash, 165..168 pane icons, 128 program icon.
namespace FrameImages {

enum : int {
    ProgramIcon = 128,
    OutputPaneIcon = 165,
    OutputPaneIconHighColour = 166,
    MarkupPaneIcon = 167,
    MarkupPaneIconHighColour = 168,
    Toolbar = 179,
    ToolbarHighColour = 180,
    FilterTree = 182,
    LayerStates = 205,
    Splash = 317,
};

// ":/SketvonFrame/images/<id>.png"; empty for an id that has no image.
QString resourcePath(int id);
QPixmap pixmap(int id);

// The command ids of the toolbar strips' cells, in cell order.
const QList<int>& toolbarCommands();
// The cell of a command in strip 179 (with 180 as the high-colour set); null when the
// strips have no cell for it.
QIcon toolbarIcon(int commandId);

QColor layerStateMaskColour();
// The cells of a strip; for 205 with the mask colour made transparent.
QList<QPixmap> cells(int id);

QIcon paneIcon(int id);
QIcon programIcon();

} // namespace FrameImages

} // namespace Frame
