// Draws the frame's images from the table images.txt: frame_images <table> <output folder>.
// Every picture is our own, made of plain shapes in a 16-unit box (scaled to the cell).

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Picture = std::function<void(QPainter&)>;

// Shared palette; the pictures use these named colours, apart from a few one-off fills set inline.
const QColor ink(0x2b, 0x3a, 0x4f);
const QColor blue(0x2f, 0x6f, 0xc8);
const QColor lightBlue(0x9c, 0xc3, 0xf0);
const QColor paper(0xfb, 0xfb, 0xf7);
const QColor red(0xd9, 0x2b, 0x2b);
const QColor green(0x2e, 0x9b, 0x47);
const QColor amber(0xf2, 0xb1, 0x1f);
const QColor grey(0x9a, 0xa0, 0xa8);

// Builds a polygon from a brace list of points, so shapes can be written inline as {{x, y}, ...}.
QPolygonF poly(std::initializer_list<QPointF> points)
{
    return QPolygonF(QVector<QPointF>(points));
}

// Every stroke uses round caps and joins, so line ends stay soft when the 16-unit drawing is
// scaled up.
QPen pen(const QColor& colour, qreal width = 1.0, Qt::PenStyle style = Qt::SolidLine)
{
    QPen p(colour, width, style, Qt::RoundCap, Qt::RoundJoin);
    return p;
}

// --- toolbar pictures --------------------------------------------------------------------

enum class Face { None, Front, Top, Right, Back, Left, Bottom };

// Draws a cube in oblique view inside the 16-unit box with one face highlighted: the front square
// spans (2,6)-(10,14) and the back square is offset by (4,-4). The visible faces (front, top,
// right) are painted paper first. The chosen face is then filled blue, or light blue when it is a
// hidden face (back, left, bottom). The hidden edges meeting at (6,10) are dotted before the
// visible outline is stroked over them. A corner with a negative x, as by default, draws no red
// dot.
void cube(QPainter& p, Face face, QPointF corner = QPointF(-1, -1))
{
    const QPolygonF front = poly({{2, 6}, {10, 6}, {10, 14}, {2, 14}});
    const QPolygonF top = poly({{2, 6}, {6, 2}, {14, 2}, {10, 6}});
    const QPolygonF right = poly({{10, 6}, {14, 2}, {14, 10}, {10, 14}});
    const QPolygonF back = poly({{6, 2}, {14, 2}, {14, 10}, {6, 10}});
    const QPolygonF left = poly({{2, 6}, {6, 2}, {6, 10}, {2, 14}});
    const QPolygonF bottom = poly({{2, 14}, {6, 10}, {14, 10}, {10, 14}});
    p.setPen(Qt::NoPen);
    p.setBrush(paper);
    p.drawPolygon(front);
    p.drawPolygon(top);
    p.drawPolygon(right);
    const bool hidden = face == Face::Back || face == Face::Left || face == Face::Bottom;
    QColor fill = hidden ? lightBlue : blue;
    p.setBrush(fill);
    switch (face) {
    case Face::Front: p.drawPolygon(front); break;
    case Face::Top: p.drawPolygon(top); break;
    case Face::Right: p.drawPolygon(right); break;
    case Face::Back: p.drawPolygon(back); break;
    case Face::Left: p.drawPolygon(left); break;
    case Face::Bottom: p.drawPolygon(bottom); break;
    case Face::None: break;
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(grey, 1.0, Qt::DotLine));
    p.drawLine(QPointF(6, 2), QPointF(6, 10));
    p.drawLine(QPointF(6, 10), QPointF(14, 10));
    p.drawLine(QPointF(6, 10), QPointF(2, 14));
    p.setPen(pen(ink));
    p.drawPolygon(front);
    p.drawPolyline(poly({{2, 6}, {6, 2}, {14, 2}, {10, 6}}));
    p.drawPolyline(poly({{14, 2}, {14, 10}, {10, 14}}));
    if (corner.x() >= 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawEllipse(corner, 2.2, 2.2);
    }
}

void magnifier(QPainter& p, QPointF centre = QPointF(6.5, 6.5), qreal radius = 4.5)
{
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(pen(ink, 1.4));
    p.drawEllipse(centre, radius, radius);
    p.setPen(pen(ink, 2.4));
    const qreal d = radius * 0.72;
    p.drawLine(centre + QPointF(d, d), centre + QPointF(d + 4.5, d + 4.5));
}

void snap(QPainter& p)
{
    p.setPen(pen(ink));
    p.drawLine(QPointF(8, 1), QPointF(8, 15));
    p.drawLine(QPointF(1, 8), QPointF(15, 8));
    p.setPen(pen(green, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4.5, 4.5, 7, 7));
}

void zoomExtents(QPainter& p)
{
    // The lens is drawn first so the mark inside it sits on top.
    magnifier(p);
    p.setPen(pen(blue));
    p.drawRect(QRectF(4.5, 4.5, 4, 4));
}

void zoomIn(QPainter& p)
{
    magnifier(p);
    p.setPen(pen(green, 1.5));
    p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
    p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
}

void zoomOut(QPainter& p)
{
    magnifier(p);
    p.setPen(pen(red, 1.5));
    p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
}

void zoomWindow(QPainter& p)
{
    p.setPen(pen(blue, 1.0, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 1.5, 11, 8));
    // A smaller lens centred at (9.5, 9.5), on the dashed rectangle's bottom edge, over its
    // right-hand part.
    magnifier(p, QPointF(9.5, 9.5), 3.2);
}

void layers(QPainter& p)
{
    const QColor colours[] = {amber, green, blue};
    // The bottom layer is drawn first (y = 10, then 6.5, then 3), so each higher diamond overlaps
    // the one below.
    for (int i = 0; i < 3; ++i) {
        const qreal y = 10 - i * 3.5;
        p.setPen(pen(ink));
        p.setBrush(colours[i]);
        p.drawPolygon(poly({{1, y + 2}, {8, y - 1.5}, {15, y + 2}, {8, y + 5.5}}));
    }
}

void measure(QPainter& p)
{
    // The ruler is drawn in a frame turned 35 degrees anticlockwise about the centre (8, 8);
    // restore returns to the plain box before the two end dots are placed.
    p.save();
    p.translate(8, 8);
    p.rotate(-35);
    p.setPen(pen(ink));
    p.setBrush(amber);
    p.drawRect(QRectF(-7.5, -2.5, 15, 5));
    for (int i = -6; i <= 6; i += 2)
        p.drawLine(QPointF(i, -2.5), QPointF(i, i % 4 == 0 ? 0.5 : -0.5));
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawEllipse(QPointF(2, 13), 1.6, 1.6);
    p.drawEllipse(QPointF(14, 3), 1.6, 1.6);
}

void openFolder(QPainter& p)
{
    p.setPen(pen(ink));
    p.setBrush(amber);
    p.drawPolygon(poly({{1, 4}, {6, 4}, {7.5, 5.5}, {14, 5.5}, {14, 13}, {1, 13}}));
    p.setBrush(QColor(0xf8, 0xd2, 0x6a));
    p.drawPolygon(poly({{3, 8}, {15.5, 8}, {14, 13}, {1, 13}}));
}

void closeDocument(QPainter& p)
{
    p.setPen(pen(ink));
    p.setBrush(paper);
    p.drawPolygon(poly({{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}}));
    p.setPen(pen(red, 1.8));
    p.drawLine(QPointF(5.5, 6.5), QPointF(10.5, 11.5));
    p.drawLine(QPointF(10.5, 6.5), QPointF(5.5, 11.5));
}

void exitProgram(QPainter& p)
{
    p.setPen(pen(ink));
    p.setBrush(lightBlue);
    p.drawRect(QRectF(2, 1.5, 7, 13));
    p.setPen(pen(red, 1.6));
    p.drawLine(QPointF(7, 8), QPointF(14.5, 8));
    p.drawLine(QPointF(11.5, 5), QPointF(14.5, 8));
    p.drawLine(QPointF(11.5, 11), QPointF(14.5, 8));
}

// The order of the toolbar strips; the library's FrameImages keeps the same order.
const std::vector<Picture>& toolbarPictures()
{
    // Eighteen cells whose order matches toolbarCommands in FrameImages: cell i is the picture for
    // command i, so inserting or moving one here needs the same change there. The two Face::None
    // cubes mark the corners (2, 6) and (10, 14) for the two isometric views.
    static const std::vector<Picture> pictures{
        snap,
        [](QPainter& p) { cube(p, Face::Top); },
        [](QPainter& p) { cube(p, Face::Bottom); },
        [](QPainter& p) { cube(p, Face::Left); },
        [](QPainter& p) { cube(p, Face::Right); },
        [](QPainter& p) { cube(p, Face::Front); },
        [](QPainter& p) { cube(p, Face::Back); },
        [](QPainter& p) { cube(p, Face::None, QPointF(2, 6)); },
        [](QPainter& p) { cube(p, Face::None, QPointF(10, 14)); },
        zoomExtents,
        zoomIn,
        zoomOut,
        zoomWindow,
        layers,
        measure,
        openFolder,
        closeDocument,
        exitProgram,
    };
    return pictures;
}

// --- filter tree, layer states, panes -----------------------------------------------------

void funnel(QPainter& p, const QColor& colour)
{
    // Shared by the second and third filter-tree pictures, which differ only in fill.
    p.setPen(pen(ink));
    p.setBrush(colour);
    p.drawPolygon(poly({{1.5, 2}, {14.5, 2}, {9.5, 8}, {9.5, 14}, {6.5, 12.5}, {6.5, 8}}));
}

const std::vector<Picture>& filterTreePictures()
{
    // Three cells in order: all layers, an amber funnel, and a light-blue funnel with a red dot at
    // its lower right.
    static const std::vector<Picture> pictures{
        [](QPainter& p) { // all layers
            // Rectangles go from the back (i = 2) to the front (i = 0), so the blue front one is
            // drawn last and covers the others.
            for (int i = 2; i >= 0; --i) {
                p.setPen(pen(ink));
                p.setBrush(i == 0 ? blue : lightBlue);
                p.drawRect(QRectF(1.5 + i * 2, 1.5 + i * 2.5, 9, 8));
            }
        },
        [](QPainter& p) { funnel(p, amber); },
        [](QPainter& p) {
            funnel(p, lightBlue);
            p.setPen(Qt::NoPen);
            p.setBrush(red);
            p.drawEllipse(QPointF(12.5, 12.5), 2.5, 2.5);
        },
    };
    return pictures;
}

void padlock(QPainter& p, bool closed)
{
    p.setPen(pen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    // Qt arcs are in sixteenths of a degree, so 0 to 180 * 16 is the upper half circle of the
    // shackle. The open shackle's box is shifted 3 right and 1 up.
    if (closed)
        p.drawArc(QRectF(4, 1.5, 8, 8), 0, 180 * 16);
    else
        p.drawArc(QRectF(7, 0.5, 8, 8), 0, 180 * 16);
    p.setPen(pen(ink));
    p.setBrush(closed ? amber : QColor(0xf6, 0xe2, 0xa8));
    p.drawRect(QRectF(3, 7, 10, 7.5));
}

void bulb(QPainter& p, bool on)
{
    p.setPen(pen(ink));
    p.setBrush(on ? QColor(0xff, 0xe0, 0x3a) : grey);
    p.drawEllipse(QRectF(3, 1, 10, 10));
    p.setBrush(ink);
    p.drawRect(QRectF(6, 11, 4, 3.5));
}

void frozen(QPainter& p, bool isFrozen)
{
    // Frozen: three strokes through the centre at 0, 60 and 120 degrees make a six-armed star.
    // Thawed: eight short rays every 45 degrees, from radius 4.5 to 7.5, around a disc of radius
    // 3.6.
    if (isFrozen) {
        p.setPen(pen(QColor(0x1f, 0x7c, 0xd6), 1.6));
        for (int i = 0; i < 3; ++i) {
            p.save();
            p.translate(8, 8);
            p.rotate(i * 60);
            p.drawLine(QPointF(0, -7), QPointF(0, 7));
            p.restore();
        }
    } else {
        p.setPen(pen(QColor(0xd9, 0x8a, 0x10), 1.4));
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(8, 8);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, 4.5), QPointF(0, 7.5));
            p.restore();
        }
        p.setPen(pen(ink));
        p.setBrush(amber);
        p.drawEllipse(QPointF(8, 8), 3.6, 3.6);
    }
}

void printer(QPainter& p, bool plots)
{
    p.setPen(pen(ink));
    p.setBrush(paper);
    p.drawRect(QRectF(4, 1.5, 8, 5));
    p.setBrush(grey);
    p.drawRect(QRectF(1.5, 6, 13, 6));
    p.setBrush(paper);
    p.drawRect(QRectF(4, 10, 8, 4.5));
    // A red diagonal from lower left to upper right strikes out the printer for a layer that does
    // not plot.
    if (!plots) {
        p.setPen(pen(red, 2.0));
        p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 1.5));
    }
}

// Index order: 0 locked, 1 unlocked, 2 on, 3 off, 4 frozen, 5 thawed, 6 plots,
// 7 does not plot, 8 current layer, 9 layer in use.
const std::vector<Picture>& layerStatePictures()
{
    // Cell i of this strip is state i in the order above. The strip is drawn over the mask-colour
    // fill without antialiasing, so every pixel is either drawn or exactly the mask colour, which
    // FrameImages::cells then makes transparent.
    static const std::vector<Picture> pictures{
        [](QPainter& p) { padlock(p, true); },
        [](QPainter& p) { padlock(p, false); },
        [](QPainter& p) { bulb(p, true); },
        [](QPainter& p) { bulb(p, false); },
        [](QPainter& p) { frozen(p, true); },
        [](QPainter& p) { frozen(p, false); },
        [](QPainter& p) { printer(p, true); },
        [](QPainter& p) { printer(p, false); },
        [](QPainter& p) {
            // Current layer: a green tick.
            p.setPen(pen(green, 2.6));
            p.drawPolyline(poly({{2, 8.5}, {6.5, 13}, {14, 3}}));
        },
        [](QPainter& p) {
            p.setPen(pen(ink));
            p.setBrush(lightBlue);
            // Layer in use: a light-blue disc.
            p.drawEllipse(QPointF(8, 8), 5, 5);
        },
    };
    return pictures;
}

void outputPane(QPainter& p)
{
    p.setPen(pen(ink));
    p.setBrush(QColor(0x1e, 0x28, 0x36));
    // A dark console window with a green prompt chevron and a cursor line.
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setPen(pen(QColor(0x7c, 0xe0, 0x8e), 1.3));
    p.drawPolyline(poly({{4, 6}, {6.5, 8}, {4, 10}}));
    p.drawLine(QPointF(8, 10.5), QPointF(12, 10.5));
}

void markupPane(QPainter& p)
{
    p.setPen(pen(ink));
    p.setBrush(paper);
    // A speech-bubble outline with its tail at the lower left, carrying a red cloud stroke of
    // three curves.
    p.drawPolygon(poly({{1.5, 2}, {14.5, 2}, {14.5, 11}, {7, 11}, {3.5, 14.5}, {4, 11}, {1.5, 11}}));
    p.setPen(pen(red, 1.3));
    p.setBrush(Qt::NoBrush);
    QPainterPath cloud;
    cloud.moveTo(4, 8);
    cloud.quadTo(5, 4, 7, 6);
    cloud.quadTo(8.5, 3.5, 10, 6);
    cloud.quadTo(12.5, 5, 12, 8);
    p.drawPath(cloud);
}

// --- larger pictures -------------------------------------------------------------------------

void sheet(QPainter& p, const QRectF& area)
{
    p.setPen(pen(QColor(0xc5, 0xd3, 0xe3), 0.8));
    // Light grid lines every twelfth of the width and every eighth of the height, starting at the
    // area's left and top edges.
    for (qreal x = area.left(); x <= area.right(); x += area.width() / 12)
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    for (qreal y = area.top(); y <= area.bottom(); y += area.height() / 8)
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
}

void splash(QPainter& p, const QSize& size)
{
    const QRectF all(QPointF(0, 0), size);
    QLinearGradient sky(all.topLeft(), all.bottomLeft());
    sky.setColorAt(0, QColor(0x1d, 0x4f, 0x91));
    sky.setColorAt(1, QColor(0x3b, 0x82, 0xcc));
    p.fillRect(all, sky);
    // A floor plan on a drawing sheet.
    const QRectF board(40, 36, size.width() - 80, size.height() - 100);
    // The board is inset 40 at the sides and 36 at the top and ends 64 above the bottom, clear of
    // the 28-pixel status band. A 480 by 320 splash gives a board from (40, 36) to (440, 256) and
    // a band from y = 292.
    p.fillRect(board, paper);
    sheet(p, board);
    p.setPen(pen(ink, 3));
    p.setBrush(Qt::NoBrush);
    // The plan is inset 40 by 30 inside the board. The inner wall at 45% of its width stops 30
    // short of the bottom, leaving an opening. The cross wall at 55% of its height runs from that
    // wall to the right side.
    const QRectF plan = board.adjusted(40, 30, -40, -30);
    p.drawRect(plan);
    p.drawLine(QPointF(plan.left() + plan.width() * 0.45, plan.top()),
               QPointF(plan.left() + plan.width() * 0.45, plan.bottom() - 30));
    p.drawLine(QPointF(plan.left() + plan.width() * 0.45, plan.top() + plan.height() * 0.55),
               QPointF(plan.right(), plan.top() + plan.height() * 0.55));
    p.setPen(pen(red, 2.5));
    QPainterPath cloud;
    const QPointF c(plan.right() - plan.width() * 0.2, plan.top() + plan.height() * 0.28);
    // Ten quadratic arcs go around an ellipse of radii 40 by 24 in the plan's upper right. Each
    // control point lies half a step back in angle on the larger 52 by 34 ellipse, so every arc
    // bulges outward. At i = 10 the angle reaches 2π, closing the cloud.
    for (int i = 0; i <= 10; ++i) {
        const qreal a = i * 2 * M_PI / 10;
        const QPointF pt = c + QPointF(std::cos(a) * 40, std::sin(a) * 24);
        if (i == 0)
            cloud.moveTo(pt);
        else
            cloud.quadTo(c + QPointF(std::cos(a - M_PI / 10) * 52, std::sin(a - M_PI / 10) * 34), pt);
    }
    p.drawPath(cloud);
    // The band that carries the status text.
    p.fillRect(QRectF(0, size.height() - 28, size.width(), 28), QColor(0xe8, 0xee, 0xf6));
}

void program(QPainter& p, const QSize& size)
{
    // Drawn in a 256-unit design space scaled to the image, so any square size gives the same
    // picture; a 64 by 64 image uses a scale of 0.25.
    p.scale(size.width() / 256.0, size.height() / 256.0);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    p.setBrush(paper);
    p.drawRect(QRectF(48, 40, 160, 176));
    sheet(p, QRectF(48, 40, 160, 176));
    p.setPen(pen(ink, 8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(72, 70, 112, 116));
    p.drawLine(QPointF(124, 70), QPointF(124, 150));
    p.setPen(pen(red, 9));
    p.drawEllipse(QPointF(160, 104), 28, 22);
}

// --- the table -----------------------------------------------------------------------------

void strip(QPainter& p, const std::vector<Picture>& pictures, int cell)
{
    // Each picture gets its own cell: the painter moves i cells right and scales the 16-unit box
    // to the cell. save and restore keep one picture's transform, pen and brush from reaching the
    // next. With cell 32 the scale is 2 and picture 3 starts at x = 96.
    for (size_t i = 0; i < pictures.size(); ++i) {
        p.save();
        p.translate(qreal(i) * cell, 0);
        p.scale(cell / 16.0, cell / 16.0);
        pictures[i](p);
        p.restore();
    }
}

// Paints the named picture into an image already sized and filled by main, and returns false for a
// name it does not know.
bool draw(const QString& picture, QImage& image)
{
    const QSize size = image.size();
    QPainter p(&image);
    // Antialiasing is on only for names ending in -hc and for splash, program and filter-tree. The
    // other pictures are drawn with hard pixel edges, which keeps the layer states from blending
    // into their mask colour.
    const bool highColour = picture.endsWith(QLatin1String("-hc")) || picture == QLatin1String("splash")
        || picture == QLatin1String("program") || picture == QLatin1String("filter-tree");
    p.setRenderHint(QPainter::Antialiasing, highColour);
    // The cell is square, with its side equal to the image height, so the image must be at least
    // the picture count times the height wide, or the last cells fall outside it.
    const int cell = size.height();
    // Any name starting with toolbar, plain or high-colour, gets the same pictures; only the cell
    // size and antialiasing differ.
    if (picture.startsWith(QLatin1String("toolbar")))
        strip(p, toolbarPictures(), cell);
    else if (picture == QLatin1String("filter-tree"))
        strip(p, filterTreePictures(), cell);
    else if (picture == QLatin1String("layer-states"))
        strip(p, layerStatePictures(), cell);
    else if (picture.startsWith(QLatin1String("pane-output")))
        strip(p, {outputPane}, cell);
    else if (picture.startsWith(QLatin1String("pane-markup")))
        strip(p, {markupPane}, cell);
    else if (picture == QLatin1String("splash"))
        splash(p, size);
    else if (picture == QLatin1String("program"))
        program(p, size);
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    // Selects the offscreen platform before QGuiApplication is built, since the platform is chosen
    // in its constructor, so the tool can run with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after QGuiApplication, which may take Qt's own options out of argc and argv.
    if (argc != 3) {
        std::fprintf(stderr, "usage: frame_images <table> <output folder>\n");
        return 2;
    }
    QFile table(QString::fromLocal8Bit(argv[1]));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "frame_images: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QTextStream in(&table);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Blank lines and lines starting with # are skipped.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // A row is four space-separated fields: output file name, width, height and picture name.
        // Any other count stops the whole run with exit code 1.
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() != 4) {
            std::fprintf(stderr, "frame_images: bad row: %s\n", qPrintable(line));
            return 1;
        }
        const QSize size(fields[1].toInt(), fields[2].toInt());
        const QString& picture = fields[3];
        // The layer states keep a mask colour in place of transparency.
        const bool masked = picture == QLatin1String("layer-states");
        // The layer states are opaque RGB32 filled with the same colour as
        // FrameImages::layerStateMaskColour; every other picture starts fully transparent.
        QImage image(size, masked ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        image.fill(masked ? QColor(0, 0, 128) : QColor(Qt::transparent));
        if (!draw(picture, image)) {
            std::fprintf(stderr, "frame_images: unknown picture %s\n", qPrintable(picture));
            return 1;
        }
        // The file name from the table is joined to the folder as given. The first failure to draw
        // or write stops the run with exit code 1, and files written before it stay.
        const QString path = folder + QLatin1Char('/') + fields[0];
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "frame_images: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
