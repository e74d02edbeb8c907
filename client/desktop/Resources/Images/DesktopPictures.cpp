/*
 * Draws the desktop client's pictures by name. paintDesktopPicture looks the name up in a static
 * table of lambdas, scales the painter so that a 16 x 16 grid covers the requested size, and
 * passes each lambda a Canvas holding the painter, the real size and the ink colour. Most glyphs
 * draw in grid units through Canvas's outline and fill helpers. The login logo, the login spread
 * and the two workspace cards reset the transform and draw in real pixels. An unknown name paints
 * nothing and returns false.
 */
#include "DesktopPictures.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>

// Like the library's pictures, glyphs are drawn on a 16 x 16 grid scaled to the
// canvas, with lines of a width in real pixels.

namespace {

// size is the real canvas size, not the grid. Pictures that reset the transform measure themselves
// from it directly.
struct Canvas
{
    QPainter& p;
    QSize size;
    QColor ink;

    QPen pen(const QColor& colour) const
    {
        // The pen aims at a real width of the shorter side / 14, but never less than 1.3 pixels,
        // and is then divided by the grid scale so the painter's scaling brings it back. On 32 x
        // 32 the real width is 2.29 pixels and the pen width is 1.14 grid units. On 16 x 16 the
        // 1.3 floor applies, giving 1.3 units.
        const qreal real = qMax<qreal>(1.3, qMin(size.width(), size.height()) / 14.0);
        QPen result(colour, real * 16.0 / qMin(size.width(), size.height()));
        result.setCapStyle(Qt::RoundCap);
        result.setJoinStyle(Qt::RoundJoin);
        return result;
    }
    // Sets the painter to stroke with the rounded pen and no fill.
    void outline(const QColor& colour) const
    {
        p.setPen(pen(colour));
        p.setBrush(Qt::NoBrush);
    }
    // Sets the painter to fill with no outline, for solid shapes.
    void fill(const QColor& colour) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
    }
};

// Builds three circles joined by a rectangle under their centres, placed in grid units times scale
// from origin. Winding fill and simplified() merge the overlapping shapes into a single outline.
QPainterPath cloudPath(const QPointF& origin, qreal scale)
{
    QPainterPath cloud;
    cloud.setFillRule(Qt::WindingFill);
    cloud.addEllipse(origin + QPointF(5.8, 9.2) * scale, 2.4 * scale, 2.4 * scale);
    cloud.addEllipse(origin + QPointF(8.6, 7.4) * scale, 3.2 * scale, 3.2 * scale);
    cloud.addEllipse(origin + QPointF(11.0, 9.6) * scale, 2.0 * scale, 2.0 * scale);
    cloud.addRect(QRectF(origin + QPointF(5.8, 9.2) * scale, QSizeF(5.2, 2.4) * scale));
    return cloud.simplified();
}

// Head and shoulders, the shape of a person.
void person(Canvas& c, const QPointF& centre, qreal scale)
{
    // The head is a circle of radius 2.6 whose centre sits 2.6 above centre. The body is an open
    // curve between the shoulders: the outline pen strokes it as an arc, while the fill brush
    // closes it into a solid shape.
    c.p.drawEllipse(centre + QPointF(0, -2.6) * scale, 2.6 * scale, 2.6 * scale);
    QPainterPath body;
    body.moveTo(centre + QPointF(-4.6, 5.2) * scale);
    body.cubicTo(centre + QPointF(-4.6, 1.2) * scale, centre + QPointF(4.6, 1.2) * scale,
                 centre + QPointF(4.6, 5.2) * scale);
    c.p.drawPath(body);
}

// The first-run tutorial's workspace pictures, in real pixels: a card of the ink colour
// with a stack of pages; the project card is a plain dimmed card under its white caption.
void workspaceCard(Canvas& c, bool dimmed)
{
    // Saves the painter and drops the grid scale so the card can be drawn in real pixels. The
    // early return on the dimmed path restores as well.
    c.p.save();
    c.p.resetTransform();
    c.p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(c.size));
    QLinearGradient wash(area.topLeft(), area.bottomRight());
    wash.setColorAt(0, c.ink.lighter(125));
    wash.setColorAt(1, c.ink.darker(110));
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(wash);
    c.p.drawRoundedRect(area, 6, 6);
    if (dimmed) {
        // Only a shade: the caption and its icon sit in the middle.
        c.p.setBrush(QColor(0, 0, 0, 110));
        c.p.drawRoundedRect(area, 6, 6);
        c.p.restore();
        return;
    }
    // One unit is a sixteenth of the shorter side, so the pages keep their proportions on a card
    // that is not square.
    const qreal unit = qMin(area.width(), area.height()) / 16.0;
    const QPointF centre = area.center();
    // Pages are drawn back to front, each 0.8 units right of and 0.6 units below the one in front
    // of it. Page i = 2 has alpha 70, page i = 1 has alpha 110, and the front page i = 0 is opaque
    // white.
    for (int i = 2; i >= 0; --i) {
        const QRectF page(centre + QPointF(-unit * 3.0 + i * unit * 0.8, -unit * 4.2 + i * unit * 0.6),
                          QSizeF(unit * 5.0, unit * 6.4));
        c.p.setBrush(i == 0 ? QColor(Qt::white) : QColor(255, 255, 255, 150 - i * 40));
        c.p.drawRoundedRect(page, unit * 0.3, unit * 0.3);
    }
    c.p.setBrush(c.ink);
    // Four text lines go on the front page. The last one is shorter, 2.0 units against 3.6.
    for (int line = 0; line < 4; ++line)
        c.p.drawRect(QRectF(centre + QPointF(-unit * 2.2, -unit * 3.0 + line * unit * 1.1),
                            QSizeF(unit * (line == 3 ? 2.0 : 3.6), unit * 0.3)));
    c.p.restore();
}

using Painter = std::function<void(Canvas&)>;

// A function-local static, built once on the first call and shared by every later lookup.
const QHash<QString, Painter>& painters()
{
    static const QHash<QString, Painter> table = {
        // The program's logo: a white cloud on a rounded square of the ink colour.
        {QStringLiteral("app-logo"),
         [](Canvas& c) {
             c.fill(c.ink);
             // The square is inset by half a grid unit on each side.
             c.p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3.5, 3.5);
             c.fill(Qt::white);
             c.p.drawPath(cloudPath(QPointF(), 1.0));
         }},
        // The default avatar: a grey person on a pale disc (a JPEG has no transparency).
        {QStringLiteral("portrait"),
         [](Canvas& c) {
             // The white square comes first so the corners outside the disc are not left empty.
             c.fill(Qt::white);
             c.p.drawRect(QRectF(0, 0, 16, 16));
             c.fill(QColor(QStringLiteral("#E6EAF0")));
             c.p.drawEllipse(QRectF(0, 0, 16, 16));
             QPainterPath disc;
             disc.addEllipse(QRectF(0, 0, 16, 16));
             // The clip cuts off the shoulders. At scale 1.25 the body reaches y = 15.7 and spans
             // x from 2.25 to 13.75, which lies outside the disc at that height.
             c.p.setClipPath(disc);
             c.fill(c.ink);
             person(c, QPointF(8, 9.2), 1.25);
         }},
        // A window with its title row.
        {QStringLiteral("show-main"),
         [](Canvas& c) {
             c.outline(c.ink);
             c.p.drawRoundedRect(QRectF(2, 3, 12, 10), 1.2, 1.2);
             c.p.drawLine(QPointF(2, 6), QPointF(14, 6));
         }},
        {QStringLiteral("user-center"),
         [](Canvas& c) {
             c.outline(c.ink);
             person(c, QPointF(8, 8), 1.0);
         }},
        // A globe: a circle with a meridian and the equator.
        {QStringLiteral("web-page"),
         [](Canvas& c) {
             c.outline(c.ink);
             c.p.drawEllipse(QRectF(2, 2, 12, 12));
             c.p.drawEllipse(QRectF(5.5, 2, 5, 12));
             c.p.drawLine(QPointF(2, 8), QPointF(14, 8));
         }},
        // A person with a turning arrow beside it.
        {QStringLiteral("switch-user"),
         [](Canvas& c) {
             c.outline(c.ink);
             person(c, QPointF(6, 8), 0.85);
             // Angles are in sixteenths of a degree. The arc starts at the top (90°) and sweeps
             // 270° clockwise. The filled triangle at its start forms the arrowhead.
             c.p.drawArc(QRectF(9.5, 4.5, 5, 5), 90 * 16, -270 * 16);
             c.fill(c.ink);
             c.p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(13.8, 4.5), QPointF(12, 6)}));
         }},
        // The power symbol.
        {QStringLiteral("exit"),
         [](Canvas& c) {
             c.outline(c.ink);
             // The arc starts at 125° and sweeps 290°, ending at 55°. This leaves a 70° gap
             // centred on the top, where the vertical line stands.
             c.p.drawArc(QRectF(2.5, 3, 11, 11), 125 * 16, 290 * 16);
             c.p.drawLine(QPointF(8, 1.8), QPointF(8, 8));
         }},
        {QStringLiteral("setting"),
         [](Canvas& c) {
             c.outline(c.ink);
             QPainterPath teeth;
             const QPointF centre(8, 8);
             // The 16 points, 22.5° apart, go in pairs. Pairs 0, 2, 4 and 6 lie on radius 6 and
             // the rest on radius 4.6, which gives four flat-topped teeth.
             for (int i = 0; i < 16; ++i) {
                 const qreal radius = (i / 2) % 2 == 0 ? 6.0 : 4.6;
                 const qreal angle = qDegreesToRadians(22.5 * i + 11.25);
                 const QPointF point = centre + QPointF(radius * qCos(angle), radius * qSin(angle));
                 if (i == 0)
                     teeth.moveTo(point);
                 else
                     teeth.lineTo(point);
             }
             teeth.closeSubpath();
             c.p.drawPath(teeth);
             c.p.drawEllipse(centre, 1.8, 1.8);
         }},

        // --- Login, version update and settings pictures --------------------------------
        // These are drawn in real pixels: most are not square.
        {QStringLiteral("login-logo"),
         [](Canvas& c) {
             c.p.save();
             c.p.resetTransform();
             const qreal h = c.size.height();
             // A 30 x 30 mark sits at the left, centred vertically. The cloud is scaled by 30 / 16
             // so it fills the mark the way the app logo's cloud fills its 16-unit grid.
             const QRectF mark(0, (h - 30) / 2, 30, 30);
             c.p.setPen(Qt::NoPen);
             c.p.setBrush(c.ink);
             c.p.drawRoundedRect(mark, 6, 6);
             c.p.setBrush(QColor(QStringLiteral("#2272CA")));
             c.p.drawPath(cloudPath(mark.topLeft(), 30.0 / 16.0));
             QFont font = c.p.font();
             // The name is set in bold at 60% of the canvas height and starts at x = 38, 8 pixels
             // right of the mark.
             font.setPixelSize(qRound(h * 0.6));
             font.setBold(true);
             c.p.setFont(font);
             c.p.setPen(c.ink);
             c.p.drawText(QRectF(38, 0, c.size.width() - 38, h), Qt::AlignVCenter | Qt::AlignLeft,
                          QStringLiteral("Corvela"));
             c.p.restore();
         }},
        {QStringLiteral("login-user"),
         [](Canvas& c) {
             c.fill(c.ink);
             person(c, QPointF(8, 9), 1.2);
         }},
        {QStringLiteral("login-password"),
         [](Canvas& c) {
             c.outline(c.ink);
             // A padlock: the shackle is the top half of an ellipse with two short legs, over a
             // filled body with a white keyhole.
             c.p.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
             c.p.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
             c.p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
             c.fill(c.ink);
             c.p.drawRoundedRect(QRectF(2.5, 7.5, 11, 8), 1.5, 1.5);
             c.fill(Qt::white);
             c.p.drawEllipse(QPointF(8, 11.2), 1.3, 1.3);
         }},
        {QStringLiteral("login-checkbox"),
         [](Canvas& c) {
             c.outline(c.ink);
             c.p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
         }},
        {QStringLiteral("login-checkbox-on"),
         [](Canvas& c) {
             c.fill(c.ink);
             c.p.drawRoundedRect(QRectF(1, 1, 14, 14), 2, 2);
             // The tick is stroked in the accent colour over the ink-filled square.
             c.outline(QColor(QStringLiteral("#2272CA")));
             QPainterPath tick;
             tick.moveTo(4, 8.2);
             tick.lineTo(7, 11);
             tick.lineTo(12, 5);
             c.p.drawPath(tick);
         }},
        {QStringLiteral("login-spread"),
         [](Canvas& c) {
             // A wash of the accent colour with a cloud over a stack of documents.
             c.p.save();
             c.p.resetTransform();
             // Like the workspace card, the spread is drawn in real pixels, here over a
             // full-canvas wash instead of a rounded card.
             const QRectF area(QPointF(0, 0), QSizeF(c.size));
             QLinearGradient wash(area.topLeft(), area.bottomRight());
             wash.setColorAt(0, c.ink.lighter(135));
             wash.setColorAt(1, c.ink.darker(115));
             c.p.fillRect(area, wash);
             const qreal unit = qMin(area.width(), area.height()) / 16.0;
             // The whole group is raised 1.2 units above the middle. The faint disc of radius 6.2
             // sits behind the cloud and the pages.
             const QPointF centre = area.center() - QPointF(0, unit * 1.2);
             c.p.setPen(Qt::NoPen);
             c.p.setBrush(QColor(255, 255, 255, 60));
             c.p.drawEllipse(centre, unit * 6.2, unit * 6.2);
             c.p.setBrush(QColor(255, 255, 255, 210));
             c.p.drawPath(cloudPath(centre + QPointF(-unit * 1.4, -unit * 8.6), unit * 0.62));
             // The page stack follows the same back-to-front order and alphas as the workspace
             // card, with smaller pages and offsets.
             for (int i = 2; i >= 0; --i) {
                 const QRectF page(centre + QPointF(-unit * 2.4 + i * unit * 0.7, -unit * 2.2 + i * unit * 0.5),
                                   QSizeF(unit * 4.2, unit * 5.2));
                 c.p.setBrush(i == 0 ? QColor(Qt::white) : QColor(255, 255, 255, 150 - i * 40));
                 c.p.drawRoundedRect(page, unit * 0.3, unit * 0.3);
             }
             c.p.setBrush(c.ink);
             for (int line = 0; line < 4; ++line)
                 c.p.drawRect(QRectF(centre + QPointF(-unit * 1.8, -unit * 1.2 + line * unit * 0.9),
                                     QSizeF(unit * (line == 3 ? 1.8 : 3.0), unit * 0.25)));
             c.p.restore();
         }},
        {QStringLiteral("tip-warning"),
         [](Canvas& c) {
             // The triangle is filled in ink. The exclamation mark is cut out in white: a rounded
             // bar above a dot.
             c.fill(c.ink);
             QPainterPath triangle;
             triangle.moveTo(8, 1.5);
             triangle.lineTo(15, 14.5);
             triangle.lineTo(1, 14.5);
             triangle.closeSubpath();
             c.p.drawPath(triangle);
             c.fill(Qt::white);
             c.p.drawRoundedRect(QRectF(7.2, 5.5, 1.6, 5.2), 0.8, 0.8);
             c.p.drawEllipse(QPointF(8, 12.4), 0.95, 0.95);
         }},
        // First-run tutorial.
        {QStringLiteral("tutor-workspace"), [](Canvas& c) { workspaceCard(c, false); }},
        {QStringLiteral("tutor-workspace-mask"), [](Canvas& c) { workspaceCard(c, true); }},
        {QStringLiteral("tutor-create"),
         [](Canvas& c) {
             c.outline(c.ink);
             c.p.drawEllipse(QPointF(8, 8), 6.8, 6.8);
             c.p.drawLine(QPointF(8, 4.6), QPointF(8, 11.4));
             c.p.drawLine(QPointF(4.6, 8), QPointF(11.4, 8));
         }},
    };
    return table;
}

} // namespace

bool paintDesktopPicture(QPainter& painter, const QSize& size, const QString& picture, const QColor& ink)
{
    // The lookup comes first, so an unknown name returns false before any painter state changes.
    const auto found = painters().constFind(picture);
    if (found == painters().constEnd())
        return false;
    painter.save();
    // Maps the 16-unit grid onto the canvas. For example, a 32 x 24 canvas gives 2 pixels per unit
    // across and 1.5 pixels per unit down.
    painter.scale(size.width() / 16.0, size.height() / 16.0);
    Canvas canvas{painter, size, ink};
    found.value()(canvas);
    // Undoes the scale along with any pen, brush or clip the lambda left behind, such as the
    // portrait's clip.
    painter.restore();
    return true;
}
