#include "DisplayList.h"

#include <QFont>
#include <QGlyphRun>
#include <QTextLayout>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QThread>
#include <QTransform>

#include <cmath>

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
    static QMutex mutex;
    static QHash<QString, double> cache;
    const QString key = font.key();
    QMutexLocker lock(&mutex);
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
// and FreeType's faces are not guarded either. One text at a time.
QMutex& textMutex()
{
    static QMutex mutex;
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

} // namespace

bool odgiShapeTextRun(const OdGiTextRun& run)
{
    const QMutexLocker lock(&textMutex());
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
    // Below half a pixel of cap height a text is no more than a speck.
    if (std::hypot(y.x() - o.x(), y.y() - o.y()) < 0.5)
        return true;
    const QMutexLocker lock(&textMutex());
    if (!shapeHere(run))
        return false;
    const OdGiShapedText& shaped = *run.shaped;
    // Shaping units (y down) to run units (cap height 1, y up), then to device.
    const double s = 1.0 / shaped.capHeight;
    const QTransform toRun(s, 0, 0, -s, 0, 0);
    const QTransform toDevice(x.x() - o.x(), x.y() - o.y(), y.x() - o.x(), y.y() - o.y(), o.x(), o.y());
    const QTransform saved = painter.transform();
    painter.setTransform(toRun * toDevice * saved);
    painter.setFont(shaped.font);
    for (const QGlyphRun& glyphs : shaped.glyphs)
        painter.drawGlyphRun(QPointF(0, 0), glyphs);
    painter.setTransform(saved);
    return true;
}
