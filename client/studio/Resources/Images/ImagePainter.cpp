/*
 * Draws named vector pictures into a QPainter for the image table. paintPicture looks a name up in
 * a static table of lambdas and scales the painter so a 16 x 16 grid spans the requested size. It
 * then hands the lambda a Canvas holding the painter, the real pixel size and the ink colour. The
 * lambdas build on shared helpers for arrows, folders, pages, stars, gears and badges, while the
 * tip and shadow pictures drop the grid scale and work in real pixels. The painter is saved before
 * each picture and restored after it, so pens, brushes and transforms set by a lambda do not reach
 * the caller.
 */
#include "ImagePainter.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>

// Glyphs are drawn on a 16 x 16 grid scaled to the canvas; lines keep a width in
// real pixels so that small and large pictures look equally crisp.

namespace {

// Green fills only the logo's background; LightGrey is the ink of the empty-view tip motifs.
const QColor Green(QStringLiteral("#45D87C"));
const QColor LightGrey(QStringLiteral("#CCCCCC"));

// Drawing context handed to each painter: p is already scaled to the 16-unit grid, size is the
// real pixel size used to keep line widths in pixels, and ink is the colour most glyphs draw with.
struct Canvas
{
    QPainter& p;
    QSize size;
    QColor ink;

    // Stroke width in real pixels is the shorter side / 14, never below 1.4. Example: 16 x 16
    // gives 1.14, raised to 1.4; 32 x 32 gives 2.29; 96 x 96 gives 6.86.
    qreal lineWidth() const { return qMax<qreal>(1.4, qMin(size.width(), size.height()) / 14.0); }
    QPen pen(const QColor& colour) const
    {
        // Converts the pixel width into grid units, since the painter is scaled by size / 16. On
        // 32 x 32, 2.29 px becomes 2.29 * 16 / 32 = 1.14 units, which the x2 scale turns back into
        // 2.29 px. Round caps and joins keep line ends and polyline corners smooth.
        QPen result(colour, lineWidth() * 16.0 / qMin(size.width(), size.height()));
        result.setCapStyle(Qt::RoundCap);
        result.setJoinStyle(Qt::RoundJoin);
        return result;
    }
    // outline strokes without filling and fill fills without stroking; glyphs call one of them
    // before each shape so a pen or brush from an earlier step does not carry into the next one.
    void outline(const QColor& colour) const
    {
        p.setPen(pen(colour));
        p.setBrush(Qt::NoBrush);
    }
    void fill(const QColor& colour) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
    }
};

// Arrow on the grid's vertical centre line with a baseline at y 14 in both directions: up runs the
// shaft from 11.5 to a tip at 2.5 with wings at 6.5, while down puts the tip at 11.5 and the wings
// at 7.5 so the head points at the baseline.
void arrow(Canvas& c, bool up)
{
    c.outline(c.ink);
    const qreal tip = up ? 2.5 : 11.5;
    const qreal tail = up ? 11.5 : 2.5;
    const qreal wing = up ? 6.5 : 7.5;
    c.p.drawLine(QPointF(8, tip), QPointF(8, tail));
    c.p.drawPolyline(QPolygonF({QPointF(4, wing), QPointF(8, tip), QPointF(12, wing)}));
    c.p.drawLine(QPointF(3, 14), QPointF(13, 14));
}

void chevron(Canvas& c, const QPolygonF& line)
{
    c.outline(c.ink);
    c.p.drawPolyline(line);
}

// cross and check take their colour explicitly so they can draw white marks over discs filled in
// the ink.
void cross(Canvas& c, const QColor& colour, const QRectF& box)
{
    c.outline(colour);
    c.p.drawLine(box.topLeft(), box.bottomRight());
    c.p.drawLine(box.topRight(), box.bottomLeft());
}

void check(Canvas& c, const QColor& colour, const QPolygonF& line)
{
    c.outline(colour);
    c.p.drawPolyline(line);
}

// A ring of radius 5 around the grid centre, drawn from 60 degrees through 290 degrees
// counter-clockwise (Qt arc angles are in sixteenths of a degree), which leaves a gap from 350 to
// 60 degrees.
void roundArrow(Canvas& c)
{
    c.outline(c.ink);
    const QRectF ring(3, 3, 10, 10);
    c.p.drawArc(ring, 60 * 16, 290 * 16);
    // The head sits where the arc starts, at 60 degrees.
    const QPointF end(8 + 5 * qCos(qDegreesToRadians(60.0)), 8 - 5 * qSin(qDegreesToRadians(60.0)));
    // The filled triangle sits around that start point, (10.5, 3.67) on the grid; the sine is
    // subtracted because y grows downwards.
    c.fill(c.ink);
    c.p.drawPolygon(QPolygonF({end + QPointF(-3.2, -1.2), end + QPointF(1.6, -2.4), end + QPointF(0.6, 2.4)}));
}

// Folder outline inside box. The tab is 22% of the height deep and runs along the top to 40% of
// the width before slanting down at 50%; the body takes the rest. For the folder glyph's box (1.5,
// 3, 13, 10.5) the tab is 2.31 units deep and slants from x 6.7 to 8.
QPainterPath folderPath(const QRectF& box)
{
    const qreal tab = box.height() * 0.22;
    QPainterPath path;
    path.moveTo(box.left(), box.top() + tab);
    path.lineTo(box.left(), box.top());
    path.lineTo(box.left() + box.width() * 0.4, box.top());
    path.lineTo(box.left() + box.width() * 0.5, box.top() + tab);
    path.lineTo(box.right(), box.top() + tab);
    path.lineTo(box.right(), box.bottom());
    path.lineTo(box.left(), box.bottom());
    path.closeSubpath();
    return path;
}

// filled gives a solid folder with no stroke; otherwise only the outline is stroked, which leaves
// room for marks drawn inside it.
void folder(Canvas& c, bool filled)
{
    if (filled)
        c.fill(c.ink);
    else
        c.outline(c.ink);
    c.p.drawPath(folderPath(QRectF(1.5, 3, 13, 10.5)));
}

// Three nodes (top right, middle left, bottom right) joined by two lines; scale and origin shrink
// and move the whole glyph on the grid. The discs are filled after the lines so they cover the
// line ends. share-remove passes 0.8, which pulls the nodes towards the top-left corner and frees
// the lower right for the badge.
void shareGlyph(Canvas& c, qreal scale = 1.0, QPointF origin = QPointF())
{
    const QPointF a = origin + QPointF(11.5, 3.5) * scale;
    const QPointF b = origin + QPointF(4, 8) * scale;
    const QPointF d = origin + QPointF(11.5, 12.5) * scale;
    c.outline(c.ink);
    c.p.drawLine(a, b);
    c.p.drawLine(b, d);
    c.fill(c.ink);
    const qreal r = 2.2 * scale;
    for (const QPointF& point : {a, b, d})
        c.p.drawEllipse(point, r, r);
}

// Ten vertices that alternate between the outer and inner radius, 36 degrees apart, starting at
// -90 degrees, which is straight up because y grows downwards; the even indices are the five
// points.
QPolygonF starPolygon(const QPointF& centre, qreal outer, qreal inner)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        const qreal angle = qDegreesToRadians(-90.0 + 36.0 * i);
        star << centre + QPointF(radius * qCos(angle), radius * qSin(angle));
    }
    return star;
}

// Eight tooth discs of 0.24 r sit on a circle of radius r around a body disc of 0.82 r. The
// winding fill and simplified() merge them into one outline, and then the 0.36 r hole is
// subtracted. With r = 6 the teeth reach 6 + 1.44 = 7.44 from the centre, from 0.56 to 15.44, so
// they stay inside the grid.
void gear(Canvas& c, const QPointF& centre, qreal radius)
{
    c.fill(c.ink);
    QPainterPath teeth;
    teeth.setFillRule(Qt::WindingFill);
    for (int i = 0; i < 8; ++i) {
        const qreal angle = qDegreesToRadians(45.0 * i);
        const QPointF tip = centre + QPointF(radius * qCos(angle), radius * qSin(angle));
        teeth.addEllipse(tip, radius * 0.24, radius * 0.24);
    }
    teeth.addEllipse(centre, radius * 0.82, radius * 0.82);
    QPainterPath hole;
    hole.addEllipse(centre, radius * 0.36, radius * 0.36);
    c.p.drawPath(teeth.simplified().subtracted(hole));
}

void smallCross(Canvas& c)
{
    // A badge in the lower right corner: "remove".
    c.fill(Qt::white);
    // The white disc covers whatever lies beneath, clearing a round place for the cross; it spans
    // 8.4 to 15.6 on both axes.
    c.p.drawEllipse(QPointF(12, 12), 3.6, 3.6);
    cross(c, c.ink, QRectF(10.4, 10.4, 3.2, 3.2));
}

// Page whose top-right corner is cut diagonally by 30% of the width. It is filled or stroked in
// the given colour rather than the ink, so tips can draw it in grey.
void page(Canvas& c, const QRectF& box, const QColor& colour, bool filled)
{
    const qreal fold = box.width() * 0.3;
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.right() - fold, box.top());
    path.lineTo(box.right(), box.top() + fold);
    path.lineTo(box.bottomRight());
    path.lineTo(box.bottomLeft());
    path.closeSubpath();
    if (filled)
        c.fill(colour);
    else
        c.outline(colour);
    c.p.drawPath(path);
}

void tipIllustration(Canvas& c, const std::function<void(Canvas&)>& motif)
{
    // The empty-view pictures: a pale disc with the view's motif in grey.
    c.p.resetTransform();
    const QSizeF size = c.size;
    c.fill(QColor(QStringLiteral("#F3F3F3")));
    // The disc's radius is 46% of the shorter side, and the motif gets a square 1.2 radii wide
    // centred on it. Example: on 96 x 96 the radius is 44.16, and the square is 52.99 px wide,
    // from 21.5 to 74.5, with a grid scale of 52.99 / 16 = 3.31.
    const qreal radius = qMin(size.width(), size.height()) * 0.46;
    const QPointF centre(size.width() / 2, size.height() / 2);
    c.p.drawEllipse(centre, radius, radius);
    c.p.translate(centre.x() - radius * 0.6, centre.y() - radius * 0.6);
    c.p.scale(radius * 1.2 / 16.0, radius * 1.2 / 16.0);
    // The inner canvas takes the motif square as its size, so its pens are sized for that square
    // rather than the whole picture.
    Canvas inner{c.p, QSize(qRound(radius * 1.2), qRound(radius * 1.2)), LightGrey};
    motif(inner);
}

using Painter = std::function<void(Canvas&)>;

// Built once, on the first call, as a function-local static. The keys are the picture names a
// table row may use, and a name that is absent makes paintPicture return false.
const QHash<QString, Painter>& painters()
{
    static const QHash<QString, Painter> table = {
        {QStringLiteral("logo"),
         [](Canvas& c) {
             c.fill(Green);
             c.p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3.5, 3.5);
             // A cloud of three discs on a flat base.
             c.fill(Qt::white);
             // Three overlapping discs and a rectangle joining their lower halves are merged under
             // the winding fill by simplified() into one white shape.
             QPainterPath cloud;
             cloud.setFillRule(Qt::WindingFill);
             cloud.addEllipse(QPointF(5.8, 9.2), 2.4, 2.4);
             cloud.addEllipse(QPointF(8.6, 7.4), 3.2, 3.2);
             cloud.addEllipse(QPointF(11.0, 9.6), 2.0, 2.0);
             cloud.addRect(QRectF(5.8, 9.2, 5.2, 2.4));
             c.p.drawPath(cloud.simplified());
         }},
        {QStringLiteral("tip-file"),
         [](Canvas& c) {
             tipIllustration(c, [](Canvas& inner) {
                 page(inner, QRectF(3, 1, 10, 14), LightGrey, true);
                 // Switches this motif's ink to white so the arrow shows up on the filled grey
                 // page.
                 inner.ink = Qt::white;
                 arrow(inner, true);
             });
         }},
        {QStringLiteral("tip-favorite"),
         [](Canvas& c) {
             tipIllustration(c, [](Canvas& inner) {
                 inner.fill(LightGrey);
                 inner.p.drawPolygon(starPolygon(QPointF(8, 8.5), 7.5, 3.2));
             });
         }},
        {QStringLiteral("tip-share"),
         [](Canvas& c) { tipIllustration(c, [](Canvas& inner) { shareGlyph(inner, 1.0); }); }},
        {QStringLiteral("upload"), [](Canvas& c) { arrow(c, true); }},
        {QStringLiteral("download"), [](Canvas& c) { arrow(c, false); }},
        {QStringLiteral("success"),
         [](Canvas& c) {
             // success and fail are solid discs in the ink with a white mark; ok and cancel only
             // outline the disc and draw the mark in the ink.
             c.fill(c.ink);
             c.p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
             check(c, Qt::white, QPolygonF({QPointF(4.5, 8.2), QPointF(7, 10.8), QPointF(11.5, 5.5)}));
         }},
        {QStringLiteral("fail"),
         [](Canvas& c) {
             c.fill(c.ink);
             c.p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
             cross(c, Qt::white, QRectF(5.2, 5.2, 5.6, 5.6));
         }},
        {QStringLiteral("ok"),
         [](Canvas& c) {
             c.outline(c.ink);
             c.p.drawEllipse(QRectF(1, 1, 14, 14));
             check(c, c.ink, QPolygonF({QPointF(4.5, 8.2), QPointF(7, 10.8), QPointF(11.5, 5.5)}));
         }},
        {QStringLiteral("cancel"),
         [](Canvas& c) {
             c.outline(c.ink);
             c.p.drawEllipse(QRectF(1, 1, 14, 14));
             cross(c, c.ink, QRectF(5.5, 5.5, 5, 5));
         }},
        {QStringLiteral("info"),
         [](Canvas& c) {
             c.fill(c.ink);
             c.p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
             c.fill(Qt::white);
             c.p.drawEllipse(QPointF(8, 4.6), 1.1, 1.1);
             c.p.drawRoundedRect(QRectF(7, 6.8, 2, 5.8), 0.8, 0.8);
         }},
        {QStringLiteral("retry"), [](Canvas& c) { roundArrow(c); }},
        {QStringLiteral("refresh"), [](Canvas& c) { roundArrow(c); }},
        {QStringLiteral("cross"), [](Canvas& c) { cross(c, c.ink, QRectF(3, 3, 10, 10)); }},
        {QStringLiteral("chevron-up"),
         [](Canvas& c) { chevron(c, QPolygonF({QPointF(3, 10.5), QPointF(8, 5.5), QPointF(13, 10.5)})); }},
        {QStringLiteral("chevron-down"),
         [](Canvas& c) { chevron(c, QPolygonF({QPointF(3, 5.5), QPointF(8, 10.5), QPointF(13, 5.5)})); }},
        {QStringLiteral("chevron-right"),
         [](Canvas& c) { chevron(c, QPolygonF({QPointF(5, 2), QPointF(11, 8), QPointF(5, 14)})); }},
        // Drawn into 12 x 24 beside a checked tab: a short chevron in the middle.
        {QStringLiteral("tab-arrow"),
         [](Canvas& c) { chevron(c, QPolygonF({QPointF(5.5, 5), QPointF(10.5, 8), QPointF(5.5, 11)})); }},
        {QStringLiteral("triangle-down"),
         [](Canvas& c) {
             c.fill(c.ink);
             // The triangle spans the whole grid edge to edge.
             c.p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(16, 0), QPointF(8, 16)}));
         }},
        {QStringLiteral("triangle-up"),
         [](Canvas& c) {
             c.fill(c.ink);
             c.p.drawPolygon(QPolygonF({QPointF(0, 16), QPointF(16, 16), QPointF(8, 0)}));
         }},
        // The title-bar buttons are 12 x 12: their glyphs fill the square.
        {QStringLiteral("sys-min"),
         [](Canvas& c) {
             c.outline(c.ink);
             c.p.drawLine(QPointF(2, 8.5), QPointF(14, 8.5));
         }},
        {QStringLiteral("sys-max"),
         [](Canvas& c) {
             c.outline(c.ink);
             c.p.drawRect(QRectF(2.5, 2.5, 11, 11));
         }},
        {QStringLiteral("sys-restore"),
         [](Canvas& c) {
             c.outline(c.ink);
             c.p.drawRect(QRectF(2, 5.5, 8.5, 8.5));
             c.p.drawPolyline(QPolygonF({QPointF(5.5, 5.5), QPointF(5.5, 2), QPointF(14, 2), QPointF(14, 10.5),
                                         QPointF(10.5, 10.5)}));
         }},
        {QStringLiteral("sys-close"), [](Canvas& c) { cross(c, c.ink, QRectF(2.5, 2.5, 11, 11)); }},
        {QStringLiteral("sys-setting"), [](Canvas& c) { gear(c, QPointF(8, 8), 5.6); }},
        {QStringLiteral("caret-up"),
         [](Canvas& c) {
             c.fill(c.ink);
             c.p.drawPolygon(QPolygonF({QPointF(3, 10.5), QPointF(13, 10.5), QPointF(8, 5)}));
         }},
        {QStringLiteral("caret-down"),
         [](Canvas& c) {
             c.fill(c.ink);
             c.p.drawPolygon(QPolygonF({QPointF(3, 5.5), QPointF(13, 5.5), QPointF(8, 11)}));
         }},
        {QStringLiteral("checkbox-off"),
         [](Canvas& c) {
             // Sets pen and white brush directly, because outline() would clear the brush and
             // fill() the pen, and the box needs both a frame and an opaque inside.
             c.p.setPen(c.pen(c.ink));
             c.p.setBrush(Qt::white);
             c.p.drawRoundedRect(QRectF(1, 1, 14, 14), 2.5, 2.5);
         }},
        {QStringLiteral("checkbox-on"),
         [](Canvas& c) {
             c.fill(c.ink);
             c.p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 2.5, 2.5);
             check(c, Qt::white, QPolygonF({QPointF(4, 8.2), QPointF(7, 11), QPointF(12, 5)}));
         }},
        {QStringLiteral("calendar"),
         [](Canvas& c) {
             c.outline(c.ink);
             c.p.drawRoundedRect(QRectF(2, 3.5, 12, 10.5), 1.2, 1.2);
             c.p.drawLine(QPointF(2, 7), QPointF(14, 7));
             c.p.drawLine(QPointF(5.5, 2), QPointF(5.5, 5));
             c.p.drawLine(QPointF(10.5, 2), QPointF(10.5, 5));
             // Switches to filling for three day squares centred at x 5, 8 and 11, from y 9.4.
             c.fill(c.ink);
             for (qreal x : {5.0, 8.0, 11.0})
                 c.p.drawRect(QRectF(x - 0.8, 9.4, 1.6, 1.6));
         }},
        {QStringLiteral("folder"), [](Canvas& c) { folder(c, true); }},
        {QStringLiteral("app-folder"),
         [](Canvas& c) {
             folder(c, true);
             c.fill(Qt::white);
             c.p.drawRoundedRect(QRectF(6, 7, 4, 4), 0.8, 0.8);
         }},
        {QStringLiteral("new-folder"),
         [](Canvas& c) {
             // An outlined folder with a plus centred at (8, 9) inside it.
             folder(c, false);
             c.outline(c.ink);
             c.p.drawLine(QPointF(8, 6.5), QPointF(8, 11.5));
             c.p.drawLine(QPointF(5.5, 9), QPointF(10.5, 9));
         }},
        {QStringLiteral("show-folder"),
         [](Canvas& c) {
             folder(c, false);
             c.outline(c.ink);
             c.p.drawLine(QPointF(6, 11), QPointF(10.5, 6.5));
             c.p.drawPolyline(QPolygonF({QPointF(7.5, 6.5), QPointF(10.5, 6.5), QPointF(10.5, 9.5)}));
         }},
        {QStringLiteral("search"),
         [](Canvas& c) {
             c.outline(c.ink);
             c.p.drawEllipse(QPointF(7, 7), 4.5, 4.5);
             c.p.drawLine(QPointF(10.3, 10.3), QPointF(14, 14));
         }},
        {QStringLiteral("tab-all"),
         [](Canvas& c) {
             // Both pages are only stroked, so the back page's outline stays visible through the
             // front one.
             page(c, QRectF(5, 1.5, 9, 11), c.ink, false);
             page(c, QRectF(2, 4, 9, 11), c.ink, false);
         }},
        {QStringLiteral("share"), [](Canvas& c) { shareGlyph(c); }},
        {QStringLiteral("share-remove"),
         [](Canvas& c) {
             shareGlyph(c, 0.8);
             // The badge is drawn last so that its white disc covers the part of the shrunken
             // share glyph beneath it.
             smallCross(c);
         }},
        {QStringLiteral("star"),
         [](Canvas& c) {
             c.outline(c.ink);
             c.p.drawPolygon(starPolygon(QPointF(8, 8.6), 6.8, 2.9));
         }},
        {QStringLiteral("star-remove"),
         [](Canvas& c) {
             c.outline(c.ink);
             // The star is smaller and shifted up and left to leave room for the badge.
             c.p.drawPolygon(starPolygon(QPointF(7, 7.6), 6.0, 2.6));
             smallCross(c);
         }},
        {QStringLiteral("list"),
         [](Canvas& c) {
             c.outline(c.ink);
             for (qreal y : {4.0, 8.0, 12.0}) {
                 // With the round-capped pen, drawPoint gives a dot as wide as the line, used as
                 // the bullet.
                 c.p.drawPoint(QPointF(2.5, y));
                 c.p.drawLine(QPointF(5.5, y), QPointF(13.5, y));
             }
         }},
        {QStringLiteral("grid"),
         [](Canvas& c) {
             c.outline(c.ink);
             for (qreal x : {2.0, 9.0})
                 for (qreal y : {2.0, 9.0})
                     c.p.drawRect(QRectF(x, y, 5, 5));
         }},
        {QStringLiteral("eye"),
         [](Canvas& c) {
             c.outline(c.ink);
             QPainterPath lid;
             lid.moveTo(1, 8);
             lid.quadTo(8, 1, 15, 8);
             lid.quadTo(8, 15, 1, 8);
             c.p.drawPath(lid);
             c.fill(c.ink);
             c.p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
         }},
        {QStringLiteral("trash"),
         [](Canvas& c) {
             c.outline(c.ink);
             c.p.drawLine(QPointF(2, 4), QPointF(14, 4));
             c.p.drawPolyline(QPolygonF({QPointF(6, 4), QPointF(6, 2), QPointF(10, 2), QPointF(10, 4)}));
             c.p.drawPolyline(QPolygonF({QPointF(3.5, 4), QPointF(4.5, 14), QPointF(11.5, 14), QPointF(12.5, 4)}));
             c.p.drawLine(QPointF(6.8, 6.8), QPointF(6.8, 11.5));
             c.p.drawLine(QPointF(9.2, 6.8), QPointF(9.2, 11.5));
         }},
        {QStringLiteral("gear"), [](Canvas& c) { gear(c, QPointF(8, 8), 6.0); }},
        {QStringLiteral("copy"),
         [](Canvas& c) {
             c.outline(c.ink);
             c.p.drawRoundedRect(QRectF(5, 5, 9, 9.5), 1, 1);
             c.p.drawPolyline(QPolygonF({QPointF(3, 11), QPointF(2, 11), QPointF(2, 1.5), QPointF(10.5, 1.5),
                                         QPointF(10.5, 3)}));
         }},
        {QStringLiteral("pencil"),
         [](Canvas& c) {
             c.outline(c.ink);
             c.p.drawPolygon(QPolygonF({QPointF(2, 14), QPointF(2.8, 10.6), QPointF(11, 2.4), QPointF(13.6, 5),
                                        QPointF(5.4, 13.2)}));
             c.p.drawLine(QPointF(9.2, 4.2), QPointF(11.8, 6.8));
         }},
        {QStringLiteral("workspace"),
         [](Canvas& c) {
             c.fill(c.ink);
             c.p.drawRoundedRect(QRectF(0, 0, 16, 16), 3, 3);
             c.fill(Qt::white);
             c.p.drawRoundedRect(QRectF(4, 4, 8, 2), 0.6, 0.6);
             c.p.drawRoundedRect(QRectF(4, 7, 8, 2), 0.6, 0.6);
             c.p.drawRoundedRect(QRectF(4, 10, 5, 2), 0.6, 0.6);
         }},
        // A soft shadow around the middle of the canvas, where the workspace logo sits
        // (the logo's 60 x 45 place inside the shadow's 96 x 70).
        {QStringLiteral("shadow"),
         [](Canvas& c) {
             // Works in real pixels so the spread and offset below are whole pixels. The logo
             // rectangle keeps the same proportions on any canvas; on 96 x 70 it is (18, 13, 60,
             // 45).
             c.p.resetTransform();
             const QSizeF size = c.size;
             const QRectF logo(size.width() * 18 / 96, size.height() * 13 / 70, size.width() * 60 / 96,
                               size.height() * 45 / 70);
             c.p.setPen(Qt::NoPen);
             // Layers overlap: the ring nearest the logo is the darkest.
             for (int i = 8; i >= 1; --i) {
                 // Each layer is black at alpha 5 and grows the rectangle by i px on every side,
                 // shifted 2 px down. A band between i - 1 and i px out is covered by the 9 - i
                 // larger layers, so the band next to the logo gets all 8 and the outermost gets
                 // 1.
                 c.p.setBrush(QColor(0, 0, 0, 5));
                 c.p.drawRoundedRect(logo.adjusted(-i, -i + 2, i, i + 2), 4 + i, 4 + i);
             }
         }},
        // The explorer bar's "one folder up": a hooked arrow rising from the right.
        {QStringLiteral("level-up"),
         [](Canvas& c) {
             c.outline(c.ink);
             c.p.drawPolyline(QPolygonF({QPointF(13.5, 13), QPointF(7, 13), QPointF(7, 3)}));
             c.p.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(7, 3), QPointF(11, 7)}));
         }},
        // The explorer bar's tree toggle: a parent row with two indented child rows.
        {QStringLiteral("folder-tree"),
         [](Canvas& c) {
             c.outline(c.ink);
             c.p.drawPolyline(QPolygonF({QPointF(4, 5), QPointF(4, 12.5), QPointF(7, 12.5)}));
             c.p.drawLine(QPointF(4, 8.5), QPointF(7, 8.5));
             c.fill(c.ink);
             c.p.drawRoundedRect(QRectF(2, 2, 5, 3), 0.6, 0.6);
             c.p.drawRoundedRect(QRectF(8, 7, 6, 3), 0.6, 0.6);
             c.p.drawRoundedRect(QRectF(8, 11, 6, 3), 0.6, 0.6);
         }},
    };
    return table;
}

} // namespace

// Returns false without touching the painter when the name is unknown. Otherwise it saves the
// painter and scales it so the 16 x 16 grid fills size (for 32 x 24, 2 across and 1.5 down). It
// then runs the lambda with the real size and ink and restores the painter, dropping every pen,
// brush and transform the lambda set.
bool paintPicture(QPainter& painter, const QSize& size, const QString& picture, const QColor& ink)
{
    const auto found = painters().constFind(picture);
    if (found == painters().constEnd())
        return false;
    painter.save();
    painter.scale(size.width() / 16.0, size.height() / 16.0);
    Canvas canvas{painter, size, ink};
    found.value()(canvas);
    painter.restore();
    return true;
}
