#include "DisplayList.h"

#include <QFont>
#include <QGlyphRun>
#include <QTextLayout>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QThread>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Texts are shaped at this pixel size and scaled to their height, so that small
// heights keep the font's proportions.
constexpr int kShapingPixelSize = 100;

bool projectPoint(const OdGeMatrix3d& m, const OdGePoint3d& p, QPointF& out)
{
    const double x = m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3];
    const double y = m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3];
    const double w = m[3][0] * p.x + m[3][1] * p.y + m[3][2] * p.z + m[3][3];
    if (!(std::fabs(w) > 1e-300) || !std::isfinite(x) || !std::isfinite(y))
        return false;
    out = QPointF(x / w, y / w);
    return std::isfinite(out.x()) && std::isfinite(out.y());
}

// Cap heights per font at the shaping size, asked of the font engine once.
double capHeightOf(const QFont& font)
{
    static std::mutex mutex;
    static QHash<QString, double> cache;
    const QString key = font.key();
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = cache.constFind(key);
    if (found == cache.constEnd()) {
        const QFontMetricsF metrics(font);
        found = cache.insert(key, metrics.capHeight() > 0 ? metrics.capHeight() : metrics.ascent() * 0.7);
    }
    return found.value();
}

} // namespace

struct OdGiShapedText {
    QList<QGlyphRun> glyphs;
    QFont font;
    double capHeight = 1.0;
};

namespace {

std::shared_ptr<const OdGiShapedText> shape(const OdGiTextRun& run)
{
    auto shaped = std::make_shared<OdGiShapedText>();
    shaped->font = odgiTextRunFont(run);
    shaped->capHeight = capHeightOf(shaped->font);
    QTextLayout layout(run.text, shaped->font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (line.isValid()) {
        // Glyph positions are relative to the layout's top; the run is drawn on its baseline.
        const QPointF toBaseline(0.0, -line.ascent());
        for (QGlyphRun glyphs : layout.glyphRuns()) {
            QVector<QPointF> positions = glyphs.positions();
            for (QPointF& p : positions)
                p += toBaseline;
            glyphs.setPositions(positions);
            shaped->glyphs.append(glyphs);
        }
    }
    return shaped;
}

} // namespace

void OdGiDisplayList::clear()
{
    primitives.clear();
    points.clear();
    contourSizes.clear();
    texts.clear();
    paths.clear();
    pathTransforms.clear();
    extents = OdGeExtents3d();
    boundedExtents = OdGeExtents3d();
    viewDependent = false;
    detailSize = 0.0;
    detailArea = OdGeExtents3d();
}

void OdGiDisplayList::compact()
{
    primitives.shrink_to_fit();
    points.shrink_to_fit();
    contourSizes.shrink_to_fit();
    texts.shrink_to_fit();
    paths.shrink_to_fit();
    pathTransforms.shrink_to_fit();
}

std::size_t OdGiDisplayList::memoryUsage() const
{
    std::size_t bytes = sizeof(*this);
    bytes += primitives.capacity() * sizeof(OdGiDisplayPrimitive);
    bytes += points.capacity() * sizeof(OdGePoint3d);
    bytes += contourSizes.capacity() * sizeof(OdUInt32);
    bytes += texts.capacity() * sizeof(OdGiTextRun);
    // Family names are shared between runs: counted where they are not.
    for (const OdGiTextRun& run : texts)
        bytes += std::size_t(run.text.capacity()) * sizeof(QChar)
                 + (run.family.isDetached() ? std::size_t(run.family.capacity()) * sizeof(QChar) : 0);
    bytes += paths.capacity() * sizeof(OdGiDisplayPath);
    bytes += pathTransforms.capacity() * sizeof(OdGeMatrix3d);
    for (const OdGiDisplayPath& path : paths)
        bytes += path.capacity() * sizeof(OdGiDisplayPathNode);
    return bytes;
}

QFont odgiTextRunFont(const OdGiTextRun& run)
{
    QFont font(run.family);
    font.setPixelSize(kShapingPixelSize);
    font.setBold(run.bold);
    font.setItalic(run.italic);
    font.setUnderline(run.underline);
    font.setOverline(run.overline);
    font.setStrikeOut(run.strikeOut);
    font.setKerning(true);
    return font;
}

namespace {

// Shaping and drawing of texts: bands of a paint run at once on several threads, and
// a run's shape is set once by one of them, read by all; a font engine's glyph caches
// and FreeType's faces are not guarded either. One text at a time. A standard mutex,
// which ThreadSanitizer follows (it cannot see into Qt's own locks).
std::mutex& textMutex()
{
    static std::mutex mutex;
    return mutex;
}

// With the text mutex held.
bool shapeHere(const OdGiTextRun& run)
{
    if (run.shaped)
        return true;
    // The glyphs keep the font engines they were shaped with, and Qt's font engines
    // and the FreeType data behind them belong to the thread that made them (each
    // thread has its font cache and FreeType library, which go when it ends): only
    // the application's own thread, which lasts as long as the fonts, may shape.
    const QCoreApplication* app = QCoreApplication::instance();
    if (run.text.isEmpty() || !qobject_cast<const QGuiApplication*>(app) || QThread::currentThread() != app->thread())
        return false;
    run.shaped = shape(run);
    return true;
}

// A run's frame in device pixels: its origin and where its x and y units go from there.
struct DeviceFrame {
    QPointF origin;
    QPointF x;
    QPointF y;
};

bool finite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Glyph images are made by the font engine in the run's own frame. A frame that
// engine cannot make an image in (an axis of a billionth of a pixel beside one of a
// billion, a scale past what its fixed-point matrices hold) leaves the glyph without
// an image, and the raster engine reads it all the same. Such texts, and those whose
// glyphs would reach far beyond the device, are no glyphs to draw.
// Thinner than a thousandth of its other axis, a frame has collapsed to a line.
constexpr double kThinnestAxisRatio = 1e-3;
// Pixels per cap height on the thin axis below which the font engine's fixed-point
// matrix (sixteenths of a sixteenth of the shaping size) has next to nothing left of it.
constexpr double kThinnestAxisPixels = 0.05;
// Cap heights beyond this many times the device's larger side show no glyph shapes.
constexpr double kFarBeyondDevice = 64.0;

bool glyphsCanBeMade(const DeviceFrame& frame, const QSize& device)
{
    const double far = kFarBeyondDevice * std::max({device.width(), device.height(), 64});
    const double a = frame.x.x(), b = frame.y.x(), c = frame.x.y(), d = frame.y.y();
    if (std::hypot(a, c) > far || std::hypot(b, d) > far)
        return false;
    // The frame's larger and smaller scales (singular values) from its sums of
    // squares and determinant; the axes are bounded above, so nothing overflows.
    const double squares = a * a + b * b + c * c + d * d;
    const double det = std::fabs(a * d - b * c);
    const double larger = std::sqrt((squares + std::sqrt(std::max(0.0, squares * squares - 4.0 * det * det))) / 2.0);
    if (!(larger > 0.0) || !(larger <= far))
        return false;
    const double smaller = det / larger;
    return smaller >= kThinnestAxisPixels && smaller >= kThinnestAxisRatio * larger;
}

// The clipped part of the segment from a to b inside `area` (Liang-Barsky); false
// when none is.
bool clipSegment(const QRectF& area, QPointF& a, QPointF& b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double enter = 0.0, leave = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - area.left(), area.right() - a.x(), a.y() - area.top(), area.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
    }
    if (!(enter <= leave))
        return false;
    const QPointF from = a;
    a = QPointF(from.x() + enter * dx, from.y() + enter * dy);
    b = QPointF(from.x() + leave * dx, from.y() + leave * dy);
    return finite(a) && finite(b);
}

// A text whose glyphs cannot be drawn shows as the outline of its box (a line when
// the box has collapsed), or not at all when that is below a pixel. Its corners are
// those of the box the run was recorded with; only what lies on the device is handed
// to the painter.
void drawBox(QPainter& painter, const DeviceFrame& frame, double advance, const QSize& device)
{
    constexpr double kDescent = 0.3;
    const auto corner = [&](double u, double v) { return frame.origin + frame.x * u + frame.y * v; };
    const QPointF corners[4] = {corner(0.0, -kDescent), corner(advance, -kDescent), corner(advance, 1.0),
                                corner(0.0, 1.0)};
    double left = corners[0].x(), right = left, top = corners[0].y(), bottom = top;
    for (const QPointF& c : corners) {
        if (!finite(c))
            return;
        left = std::min(left, c.x());
        right = std::max(right, c.x());
        top = std::min(top, c.y());
        bottom = std::max(bottom, c.y());
    }
    if (right - left < 1.0 && bottom - top < 1.0)
        return;
    // The corners are in the painter's own coordinates, which its transform (a device
    // counted from another corner) takes to the device's.
    const QRectF onDevice(-2.0, -2.0, device.width() + 4.0, device.height() + 4.0);
    bool invertible = false;
    const QTransform fromDevice = painter.transform().inverted(&invertible);
    const QRectF area = invertible ? fromDevice.mapRect(onDevice) : onDevice;
    for (int i = 0; i < 4; ++i) {
        QPointF a = corners[i], b = corners[(i + 1) % 4];
        if (clipSegment(area, a, b))
            painter.drawLine(QLineF(a, b));
    }
}

} // namespace

bool odgiShapeTextRun(const OdGiTextRun& run)
{
    const std::lock_guard<std::mutex> lock(textMutex());
    return shapeHere(run);
}

bool odgiPaintTextRun(QPainter& painter, const OdGiTextRun& run, const OdGeMatrix3d& worldToDevice)
{
    // Fonts need a GUI application (a program with only a core application has no
    // font database): without one texts are left out.
    if (run.text.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    // The run's frame in device pixels: where its origin, its x unit and its y unit land.
    const OdGeMatrix3d& p = run.placement;
    const OdGePoint3d origin = p * OdGePoint3d(0, 0, 0);
    const OdGePoint3d xUnit = p * OdGePoint3d(1, 0, 0);
    const OdGePoint3d yUnit = p * OdGePoint3d(0, 1, 0);
    QPointF o, x, y;
    if (!projectPoint(worldToDevice, origin, o) || !projectPoint(worldToDevice, xUnit, x)
        || !projectPoint(worldToDevice, yUnit, y))
        return true;
    const DeviceFrame frame{o, x - o, y - o};
    if (!finite(frame.x) || !finite(frame.y))
        return true;
    // Below half a pixel of cap height a text is no more than a speck.
    if (std::hypot(frame.y.x(), frame.y.y()) < 0.5)
        return true;
    const QPaintDevice* device = painter.device();
    if (!device)
        return true;
    if (!glyphsCanBeMade(frame, QSize(device->width(), device->height()))) {
        drawBox(painter, frame, run.advance, QSize(device->width(), device->height()));
        return true;
    }
    const std::lock_guard<std::mutex> lock(textMutex());
    if (!shapeHere(run))
        return false;
    const OdGiShapedText& shaped = *run.shaped;
    // Shaping units (y down) to run units (cap height 1, y up), then to device.
    const double s = 1.0 / shaped.capHeight;
    const QTransform toRun(s, 0, 0, -s, 0, 0);
    const QTransform toDevice(frame.x.x(), frame.x.y(), frame.y.x(), frame.y.y(), o.x(), o.y());
    const QTransform saved = painter.transform();
    painter.setTransform(toRun * toDevice * saved);
    painter.setFont(shaped.font);
    for (const QGlyphRun& glyphs : shaped.glyphs)
        painter.drawGlyphRun(QPointF(0, 0), glyphs);
    painter.setTransform(saved);
    return true;
}
