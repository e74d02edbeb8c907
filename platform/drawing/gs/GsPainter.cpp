#include "GsPainter.h"

#include "GsCamera.h"
#include "GsModelCache.h"
#include "GsPackedList.h"
#include "GsViewArea.h"
#include "OdGsView.h"

#include "OdGsHighlightStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace DrawingRuntime {

namespace {

// Projects points to device pixels; false for a point behind a perspective camera.
class Projector {
public:
    Projector() = default;
    explicit Projector(const OdGeMatrix3d& m) { set(m); }

    void set(const OdGeMatrix3d& m)
    {
        m_m = m;
        m_affine = m.entry[3][0] == 0.0 && m.entry[3][1] == 0.0 && m.entry[3][2] == 0.0 && m.entry[3][3] == 1.0;
    }

    bool project(const OdGePoint3d& p, QPointF& out, double* depth = nullptr) const
    {
        const double (*e)[4] = m_m.entry;
        double x = e[0][0] * p.x + e[0][1] * p.y + e[0][2] * p.z + e[0][3];
        double y = e[1][0] * p.x + e[1][1] * p.y + e[1][2] * p.z + e[1][3];
        double z = e[2][0] * p.x + e[2][1] * p.y + e[2][2] * p.z + e[2][3];
        if (!m_affine) {
            const double w = e[3][0] * p.x + e[3][1] * p.y + e[3][2] * p.z + e[3][3];
            if (!(w > 1e-12))
                return false;
            x /= w;
            y /= w;
            z /= w;
        }
        out.setX(x);
        out.setY(y);
        if (depth)
            *depth = z;
        return std::isfinite(x) && std::isfinite(y);
    }

    // The points of a primitive of a shape; false when any cannot be projected.
    bool project(const GsShape& shape, const GsPackedPrimitive& primitive, std::vector<QPointF>& out) const
    {
        const OdUInt32 count = primitive.pointCount;
        out.resize(count);
        if (m_affine && shape.flat && !primitive.has(GsPackedPrimitive::kExact)) {
            // Points of a plane, the common case: two coordinates, no division.
            const double (*e)[4] = m_m.entry;
            const float* c = shape.coords.data() + 2 * std::size_t(primitive.firstPoint);
            for (OdUInt32 i = 0; i < count; ++i, c += 2) {
                const double x = e[0][0] * c[0] + e[0][1] * c[1] + e[0][3];
                const double y = e[1][0] * c[0] + e[1][1] * c[1] + e[1][3];
                if (!std::isfinite(x) || !std::isfinite(y))
                    return false;
                out[i] = QPointF(x, y);
            }
            return true;
        }
        for (OdUInt32 i = 0; i < count; ++i)
            if (!project(shape.point(primitive, i), out[i]))
                return false;
        return true;
    }

    // The device box of a world box, for an affine matrix only (false otherwise).
    bool projectBox(const OdGeExtents3d& box, QRectF& out) const
    {
        if (!m_affine || !box.isValidExtents())
            return false;
        const OdGePoint3d& lo = box.minPoint();
        const OdGePoint3d& hi = box.maxPoint();
        const OdGePoint3d centre((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
        const double hx = (hi.x - lo.x) / 2, hy = (hi.y - lo.y) / 2, hz = (hi.z - lo.z) / 2;
        const double (*e)[4] = m_m.entry;
        const double rx = std::fabs(e[0][0]) * hx + std::fabs(e[0][1]) * hy + std::fabs(e[0][2]) * hz;
        const double ry = std::fabs(e[1][0]) * hx + std::fabs(e[1][1]) * hy + std::fabs(e[1][2]) * hz;
        QPointF c;
        if (!project(centre, c) || !std::isfinite(rx) || !std::isfinite(ry))
            return false;
        out = QRectF(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry);
        return true;
    }

    const OdGeMatrix3d& matrix() const { return m_m; }

private:
    OdGeMatrix3d m_m;
    bool m_affine = true;
};

// A box of 6 floats (low x y z, high x y z) under an affine matrix: the box that
// takes in its image.
OdGeExtents3d boxUnder(const OdGeMatrix3d& m, const float* b)
{
    const double c[3] = {(double(b[0]) + b[3]) / 2, (double(b[1]) + b[4]) / 2, (double(b[2]) + b[5]) / 2};
    const double h[3] = {(double(b[3]) - b[0]) / 2, (double(b[4]) - b[1]) / 2, (double(b[5]) - b[2]) / 2};
    double lo[3], hi[3];
    for (int row = 0; row < 3; ++row) {
        const double centre = m.entry[row][0] * c[0] + m.entry[row][1] * c[1] + m.entry[row][2] * c[2] + m.entry[row][3];
        const double reach = std::fabs(m.entry[row][0]) * h[0] + std::fabs(m.entry[row][1]) * h[1] +
                             std::fabs(m.entry[row][2]) * h[2];
        lo[row] = centre - reach;
        hi[row] = centre + reach;
    }
    return OdGeExtents3d(OdGePoint3d(lo[0], lo[1], lo[2]), OdGePoint3d(hi[0], hi[1], hi[2]));
}

QColor colorOf(OdUInt32 argb)
{
    return QColor::fromRgba(argb);
}

// Lineweights are hundredths of a millimetre, shown at 96 pixels per inch.
double penWidth(OdInt16 lineWeight)
{
    if (lineWeight <= 0)
        return 0.0; // cosmetic: one pixel
    return std::max(1.0, std::round(lineWeight / 100.0 * 96.0 / 25.4));
}

QPen highlightPen(const QPen& pen)
{
    return odgsHighlightPen(pen);
}

QBrush highlightBrush(const QBrush& brush)
{
    return odgsHighlightBrush(brush);
}

class ListPainter {
public:
    ListPainter(QPainter& painter, const OdGeMatrix3d& worldToDevice, bool shaded, GsPaintStats& stats,
                const GsPaintOptions& options)
        : m_painter(painter), m_worldProjector(worldToDevice), m_worldToDevice(worldToDevice), m_shaded(shaded),
          m_stats(stats), m_options(options)
    {
    }

    ~ListPainter() { flush(); }

    // Front and back clipping: primitives wholly in front of the front plane or behind
    // the back plane (eye z, from the target toward the camera) are left out.
    void setClipping(const OdGeMatrix3d& worldToEye, bool front, double frontZ, bool back, double backZ)
    {
        m_worldToEye = worldToEye;
        m_clipFront = front;
        m_clipBack = back;
        m_front = frontZ;
        m_back = backZ;
    }

    // The x-y world rectangle the pass can show: primitives of a list wholly outside it
    // are skipped before any point of theirs is projected.
    void setArea(const OdGeExtents3d* area) { m_area = area; }

    void paint(const GsPackedList& list)
    {
        const GsShape* shape = list.shape();
        if (!shape || shape->primitives.empty())
            return;
        use(list);
        const std::size_t count = shape->primitives.size();
        const std::vector<float>& boxes = shape->more().boxes;
        const bool perPrimitiveBoxes = count > 1 && boxes.size() == count * 6;
        const bool cull = m_area && perPrimitiveBoxes;
        const OdGeExtents3d listBox = list.extents();
        OdGeExtents3d box;
        for (std::size_t i = 0; i < count; ++i) {
            const GsPackedPrimitive& primitive = shape->primitives[i];
            if (perPrimitiveBoxes) {
                const float* b = boxes.data() + i * 6;
                box = b[0] > b[3] ? OdGeExtents3d() : boxUnder(m_toWorld, b);
            } else {
                box = listBox;
            }
            if (cull && outsideArea(box))
                continue;
            if ((m_clipFront || m_clipBack) && clipped(*shape, primitive))
                continue;
            if (primitive.kind == OdGiDisplayPrimitive::kFace) {
                if (m_shaded)
                    queueFace(list, i);
                continue;
            }
            if (tinyByBox(*shape, primitive, box))
                continue;
            paintPrimitive(*shape, primitive);
        }
    }

    // Faces of the shaded modes, farthest first.
    void flushFaces()
    {
        std::stable_sort(m_faces.begin(), m_faces.end(),
                         [](const Face& a, const Face& b) { return a.depth < b.depth; });
        for (const Face& face : m_faces) {
            use(*face.list);
            paintArea(*face.list->shape(), face.list->shape()->primitives[face.index]);
        }
        m_faces.clear();
        flush();
    }

    // Draws what waits in the batch of lines and points.
    void flush()
    {
        if (!m_lines.empty()) {
            m_painter.drawLines(m_lines.data(), int(m_lines.size()));
            m_lines.clear();
        }
        if (!m_dots.empty()) {
            m_painter.drawPoints(m_dots.data(), int(m_dots.size()));
            m_dots.clear();
        }
    }

private:
    // The matrices of a list: its shape's points to device, world and eye.
    void use(const GsPackedList& list)
    {
        m_list = &list;
        const GsShape& shape = *list.shape();
        if (list.frame()) {
            m_toDevice = list.fromShape(m_worldToDevice);
            m_toWorld = list.fromShape(OdGeMatrix3d::kIdentity);
            if (m_clipFront || m_clipBack)
                m_toEye = list.fromShape(m_worldToEye);
        } else {
            // A translation: only the last column changes.
            const OdGeVector3d t = list.origin().asVector() + OdGeVector3d(shape.offset[0], shape.offset[1], shape.offset[2]);
            translated(m_worldToDevice, t, m_toDevice);
            m_toWorld.setToTranslation(t);
            if (m_clipFront || m_clipBack)
                translated(m_worldToEye, t, m_toEye);
        }
        m_projector.set(m_toDevice);
    }

    static void translated(const OdGeMatrix3d& m, const OdGeVector3d& t, OdGeMatrix3d& out)
    {
        out = m;
        for (int row = 0; row < 4; ++row)
            out.entry[row][3] = m.entry[row][0] * t.x + m.entry[row][1] * t.y + m.entry[row][2] * t.z + m.entry[row][3];
    }

    bool outsideArea(const OdGeExtents3d& e) const
    {
        if (!e.isValidExtents())
            return false;
        return e.maxPoint().x < m_area->minPoint().x || e.minPoint().x > m_area->maxPoint().x ||
               e.maxPoint().y < m_area->minPoint().y || e.minPoint().y > m_area->maxPoint().y;
    }

    bool clipped(const GsShape& shape, const GsPackedPrimitive& primitive) const
    {
        bool allInFront = m_clipFront, allBehind = m_clipBack;
        for (OdUInt32 i = 0; i < primitive.pointCount && (allInFront || allBehind); ++i) {
            const OdGePoint3d p = shape.point(primitive, i);
            const double z = m_toEye.entry[2][0] * p.x + m_toEye.entry[2][1] * p.y + m_toEye.entry[2][2] * p.z +
                             m_toEye.entry[2][3];
            allInFront = allInFront && z > m_front;
            allBehind = allBehind && z < m_back;
        }
        return primitive.pointCount > 0 && (allInFront || allBehind);
    }

    struct Face {
        const GsPackedList* list;
        std::size_t index;
        double depth;
    };

    void queueFace(const GsPackedList& list, std::size_t index)
    {
        // Mean depth in device z (eye z: larger is nearer the camera).
        const GsShape& shape = *list.shape();
        const GsPackedPrimitive& primitive = shape.primitives[index];
        double sum = 0.0;
        int n = 0;
        for (OdUInt32 i = 0; i < primitive.pointCount; ++i) {
            QPointF ignored;
            double depth = 0.0;
            if (m_projector.project(shape.point(primitive, i), ignored, &depth)) {
                sum += depth;
                ++n;
            }
        }
        m_faces.push_back(Face{&list, index, n ? sum / n : 0.0});
    }

    // The painter's pen for a primitive's colour and lineweight; set only when it
    // changes, which is rare between neighbouring primitives. A change draws the
    // batch first, which belongs to the pen before.
    // Areas are outlined by a plain hairline (`outline`), lines get round ends.
    void usePen(OdUInt32 argb, OdInt16 lineWeight, bool highlighted, bool outline = false)
    {
        if (m_penSet && m_penArgb == argb && m_penWeight == lineWeight && m_penHighlighted == highlighted &&
            m_penOutline == outline)
            return;
        flush();
        QPen pen(colorOf(argb));
        if (outline) {
            pen.setWidthF(0.0);
        } else {
            pen.setWidthF(penWidth(lineWeight));
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
        }
        m_painter.setPen(highlighted ? highlightPen(pen) : pen);
        m_penSet = true;
        m_penArgb = argb;
        m_penWeight = lineWeight;
        m_penHighlighted = highlighted;
        m_penOutline = outline;
    }

    const GsStyle& styleOf(const GsShape& shape, const GsPackedPrimitive& primitive) const
    {
        return shape.pool->style(primitive.style);
    }

    void usePen(const GsShape& shape, const GsPackedPrimitive& primitive)
    {
        const GsStyle& style = styleOf(shape, primitive);
        usePen(style.argb, style.lineWeight, lit(primitive));
    }

    // The brush of filled areas, set only when it changes: lines and points do not
    // use it, and outlines that must not be filled go through noBrush().
    void useBrush(OdUInt32 argb, bool highlighted)
    {
        if (m_brushSet && m_brushArgb == argb && m_brushHighlighted == highlighted)
            return;
        QBrush brush(colorOf(argb));
        m_painter.setBrush(highlighted ? highlightBrush(brush) : brush);
        m_brushSet = true;
        m_brushArgb = argb;
        m_brushHighlighted = highlighted;
    }

    void noBrush()
    {
        if (!m_brushSet)
            return;
        m_painter.setBrush(Qt::NoBrush);
        m_brushSet = false;
    }

    // Any other pen or brush: the batch is drawn first, and the next usePen and
    // useBrush set theirs again.
    void takePainter()
    {
        flush();
        m_penSet = false;
        m_brushSet = false;
    }

    static QRectF boxOf(const std::vector<QPointF>& points)
    {
        double x0 = points[0].x(), x1 = x0, y0 = points[0].y(), y1 = y0;
        for (const QPointF& p : points) {
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
        return QRectF(QPointF(x0, y0), QPointF(x1, y1));
    }

    // Level of detail before any point is projected: a line or area whose world box
    // covers less than a pixel each way is a dot at the box's centre.
    bool tinyByBox(const GsShape& shape, const GsPackedPrimitive& primitive, const OdGeExtents3d& worldBox)
    {
        if (!m_options.levelOfDetail || primitive.pointCount < 2 ||
            (primitive.kind != OdGiDisplayPrimitive::kPolyline && primitive.kind != OdGiDisplayPrimitive::kPolygon))
            return false;
        QRectF box;
        if (!m_worldProjector.projectBox(worldBox, box) || box.width() >= 1.0 || box.height() >= 1.0)
            return false;
        const GsStyle& style = styleOf(shape, primitive);
        if (primitive.kind == OdGiDisplayPrimitive::kPolyline)
            usePen(shape, primitive);
        else
            usePen(style.argb, 0, lit(primitive));
        m_dots.push_back(box.center());
        simplified(box);
        ++m_stats.primitivesPainted;
        return true;
    }

    // Level of detail: a shape whose device box is under a pixel each way shows as
    // no more than a dot of its colour.
    bool drawnAsDot(const GsShape& shape, const GsPackedPrimitive& primitive)
    {
        if (!m_options.levelOfDetail || m_points.size() < 2)
            return false;
        const QRectF box = boxOf(m_points);
        if (box.width() >= 1.0 || box.height() >= 1.0)
            return false;
        if (primitive.kind == OdGiDisplayPrimitive::kPolyline)
            usePen(shape, primitive);
        else
            usePen(styleOf(shape, primitive).argb, 0, lit(primitive));
        m_dots.push_back(box.center());
        simplified(box);
        return true;
    }

    // Level of detail for curves seen small: a vertex less than half a pixel from
    // the last one kept adds nothing the stroker can show, and costs a segment.
    void dropSubpixelSteps()
    {
        constexpr double kStep = 0.5;
        std::size_t kept = 1;
        const std::size_t last = m_points.size() - 1;
        for (std::size_t i = 1; i < last; ++i) {
            const QPointF d = m_points[i] - m_points[kept - 1];
            if (std::fabs(d.x()) < kStep && std::fabs(d.y()) < kStep)
                continue;
            m_points[kept++] = m_points[i];
        }
        m_points[kept++] = m_points[last];
        if (kept == m_points.size())
            return;
        m_points.resize(kept);
        if (m_options.simplifiedAreas)
            m_options.simplifiedAreas->push_back(boxOf(m_points));
        ++m_stats.primitivesSimplified;
    }

    void simplified(const QRectF& box)
    {
        ++m_stats.primitivesSimplified;
        if (m_options.simplifiedAreas)
            m_options.simplifiedAreas->push_back(box);
    }

    void paintArea(const GsShape& shape, const GsPackedPrimitive& primitive)
    {
        if (!m_projector.project(shape, primitive, m_points))
            return;
        if (drawnAsDot(shape, primitive)) {
            ++m_stats.primitivesPainted;
            return;
        }
        const GsStyle& style = styleOf(shape, primitive);
        const bool highlighted = lit(primitive);
        // A hairline of the same colour keeps slivers narrower than a pixel visible.
        usePen(style.argb, 0, highlighted, true);
        flush();
        useBrush(style.argb, highlighted);
        const OdUInt32 contourCount = shape.contourCount(primitive);
        const OdUInt32* contourSizes = contourCount ? shape.contourSizes(primitive) : nullptr;
        if (contourCount <= 1 && primitive.pointCount >= 2 &&
            (contourCount == 0 || contourSizes[0] == primitive.pointCount)) {
            // One contour: no path to build.
            m_painter.drawPolygon(m_points.data(), int(m_points.size()), Qt::OddEvenFill);
            ++m_stats.primitivesPainted;
            return;
        }
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        auto addContour = [&](OdUInt32 first, OdUInt32 count) {
            if (count < 2)
                return;
            path.moveTo(m_points[first]);
            for (OdUInt32 i = 1; i < count; ++i)
                path.lineTo(m_points[first + i]);
            path.closeSubpath();
        };
        if (contourCount == 0) {
            addContour(0, primitive.pointCount);
        } else {
            OdUInt32 start = 0;
            for (OdUInt32 c = 0; c < contourCount; ++c) {
                const OdUInt32 size = contourSizes[c];
                if (start + size > primitive.pointCount)
                    break;
                addContour(start, size);
                start += size;
            }
        }
        m_painter.drawPath(path);
        ++m_stats.primitivesPainted;
    }

    void paintText(const GsShape& shape, const GsPackedPrimitive& primitive)
    {
        const OdGiTextRun& run = shape.texts[std::size_t(primitive.extra)];
        const GsStyle& style = styleOf(shape, primitive);
        if (m_options.levelOfDetail && primitive.pointCount >= 4) {
            // Below 2 pixels of cap height glyphs cannot be told apart: the text shows
            // as the line along the bottom of its box, or not at all when that is
            // shorter than a pixel too.
            QPointF o, up;
            const OdGePoint3d& p = run.placement * OdGePoint3d(0, 0, 0);
            const OdGePoint3d& q = run.placement * OdGePoint3d(0, 1, 0);
            if (m_projector.project(p, o) && m_projector.project(q, up) &&
                std::hypot(up.x() - o.x(), up.y() - o.y()) < 2.0) {
                if (m_projector.project(shape, primitive, m_points)) {
                    const QRectF box = boxOf(m_points);
                    if (box.width() >= 1.0 || box.height() >= 1.0) {
                        usePen(style.argb, 0, lit(primitive));
                        m_lines.emplace_back(m_points[0], m_points[1]);
                    }
                    simplified(box);
                }
                ++m_stats.primitivesPainted;
                return;
            }
        }
        takePainter();
        m_painter.setPen(QPen(colorOf(style.argb)));
        m_painter.setBrush(Qt::NoBrush);
        if (!odgiPaintTextRun(m_painter, run, m_toDevice) && m_options.unshapedTexts)
            m_options.unshapedTexts->push_back(&run);
        // Glyphs have no line to dash: a selected text shows the dashed frame of its box.
        if (lit(primitive) && primitive.pointCount >= 4 && m_projector.project(shape, primitive, m_points)) {
            usePen(style.argb, 0, true);
            flush();
            noBrush();
            m_painter.drawPolygon(m_points.data(), int(m_points.size()));
        }
        ++m_stats.primitivesPainted;
    }

    void paintPrimitive(const GsShape& shape, const GsPackedPrimitive& primitive)
    {
        switch (primitive.kind) {
        case OdGiDisplayPrimitive::kPolyline: {
            if (primitive.pointCount == 0 || !m_projector.project(shape, primitive, m_points))
                return;
            if (drawnAsDot(shape, primitive))
                break;
            if (m_options.levelOfDetail && m_points.size() > 2)
                dropSubpixelSteps();
            usePen(shape, primitive);
            if (m_points.size() == 1) {
                m_dots.push_back(m_points[0]);
            } else if (m_points.size() == 2 && !primitive.has(GsPackedPrimitive::kClosed)) {
                // Single lines of one pen go to the painter together.
                m_lines.emplace_back(m_points[0], m_points[1]);
            } else {
                flush();
                noBrush();
                if (primitive.has(GsPackedPrimitive::kClosed))
                    m_painter.drawPolygon(m_points.data(), int(m_points.size()));
                else
                    m_painter.drawPolyline(m_points.data(), int(m_points.size()));
            }
            break;
        }
        case OdGiDisplayPrimitive::kPolygon:
            paintArea(shape, primitive);
            return;
        case OdGiDisplayPrimitive::kFace:
            return;
        case OdGiDisplayPrimitive::kText:
            if (primitive.extra < 0 || std::size_t(primitive.extra) >= shape.texts.size())
                return;
            paintText(shape, primitive);
            return;
        case OdGiDisplayPrimitive::kPoint: {
            QPointF p;
            if (primitive.pointCount == 0 || !m_projector.project(shape.point(primitive, 0), p))
                return;
            usePen(shape, primitive);
            m_dots.push_back(p);
            break;
        }
        }
        ++m_stats.primitivesPainted;
    }

    QPainter& m_painter;
    Projector m_worldProjector;
    Projector m_projector;
    // The list being painted (set by use()).
    const GsPackedList* m_list = nullptr;

    bool lit(const GsPackedPrimitive& primitive) const { return m_list ? m_list->isLit(primitive) : primitive.has(GsPackedPrimitive::kHighlighted); }
    OdGeMatrix3d m_worldToDevice;
    OdGeMatrix3d m_toDevice;
    OdGeMatrix3d m_toWorld;
    OdGeMatrix3d m_toEye;
    bool m_shaded;
    GsPaintStats& m_stats;
    const GsPaintOptions& m_options;
    std::vector<QPointF> m_points;
    std::vector<Face> m_faces;
    std::vector<QLineF> m_lines;
    std::vector<QPointF> m_dots;
    bool m_penSet = false;
    OdUInt32 m_penArgb = 0;
    OdInt16 m_penWeight = 0;
    bool m_penHighlighted = false;
    bool m_penOutline = false;
    // Set: the painter's brush is the fill of m_brushArgb; clear: no brush.
    bool m_brushSet = false;
    OdUInt32 m_brushArgb = 0;
    bool m_brushHighlighted = false;
    const OdGeExtents3d* m_area = nullptr;
    OdGeMatrix3d m_worldToEye;
    bool m_clipFront = false;
    bool m_clipBack = false;
    double m_front = 0.0;
    double m_back = 0.0;
};

} // namespace

void GsPainter::paintView(QPainter& painter, OdGsView& view, bool overlays, const OdGsDCRect* area,
                          GsPaintStats& stats, const GsPaintOptions& options)
{
    // The view takes whole pixels, those of its device rectangle: its contents, its
    // frame and what a click finds in it end on the same columns and rows, wherever
    // between two pixels its corners fall (a viewport on a fitted sheet). Only the
    // device's part of it is handed to the painter, whose rectangles are of int.
    const OdGsDCRect own = view.camera().viewportRect().normalized();
    const OdGsDCRect device = view.camera().deviceRect().normalized();
    const auto onDevice = [&device](long left, long right, long top, long bottom) {
        const OdGsDCRect part = OdGsDCRect(left, right, top, bottom).intersected(device);
        return part.isNull() ? QRectF()
                             : QRectF(QPointF(double(part.left()), double(part.top())),
                                      QPointF(double(part.right()), double(part.bottom())));
    };
    const QRectF viewRect = onDevice(own.left(), own.right(), own.top(), own.bottom());
    QRectF clip = viewRect;
    if (area && !area->isNull())
        clip &= QRectF(QPointF(area->left(), area->top()), QPointF(area->right(), area->bottom()));
    if (clip.isEmpty())
        return;
    painter.save();
    painter.setClipRect(options.areaSelectsOnly ? viewRect : clip);
    // The list painter sets a brush for areas only and counts on none before.
    painter.setBrush(Qt::NoBrush);
    const bool shaded = view.mode() == OdGsView::kFlatShaded || view.mode() == OdGsView::kGouraudShaded;
    ListPainter lists(painter, view.worldToDeviceMatrix(), shaded, stats, options);
    lists.setClipping(view.viewingMatrix(), view.isFrontClipped(), view.frontClip(), view.isBackClipped(),
                      view.backClip());
    // Boxes hold a primitive's points, not its pen: the area reaches out by the widest
    // pen (lineweight 2.11 mm is 8 pixels) and a glyph's overhang beyond its text box.
    constexpr double kReach = 12.0;
    GsWorldArea worldArea;
    const bool limited = worldAreaOfDeviceBox(view, clip.left() - kReach, clip.top() - kReach,
                                              clip.right() + kReach, clip.bottom() + kReach, worldArea);
    if (limited)
        lists.setArea(&worldArea.box);
    // The list of drawables may change while overlays draw (a tracker adding one).
    const std::vector<OdGsView::DrawableEntry> entries = view.drawables();
    for (const OdGsView::DrawableEntry& entry : entries) {
        if (entry.model->isOverlay() != overlays)
            continue;
        const auto paint = [&](const GsListRef& ref) { lists.paint(*ref.list); };
        const OdGeExtents3d* within = limited ? &worldArea.box : nullptr;
        if (!options.marks)
            entry.model->cache().forEachList(entry.drawable.get(), view, within, paint);
        else if (!std::as_const(entry.model->cache()).visitPrepared(entry.drawable.get(), view, within, paint,
                                                                     options.marks))
            ++stats.drawablesUnprepared;
    }
    lists.flushFaces();
    painter.restore();
    if (!overlays && view.isViewportBorderVisible()) {
        ODCOLORREF color;
        int width;
        view.getViewportBorderProperties(color, width);
        // The frame is the view's outermost pixels, so nothing of its contents lies
        // beyond it.
        const QColor pen(ODGETRED(color), ODGETGREEN(color), ODGETBLUE(color));
        const long w = std::min<long>(width, std::min(own.width(), own.height()));
        for (const QRectF& strip : {onDevice(own.left(), own.right(), own.top(), own.top() + w),
                                    onDevice(own.left(), own.right(), own.bottom() - w, own.bottom()),
                                    onDevice(own.left(), own.left() + w, own.top(), own.bottom()),
                                    onDevice(own.right() - w, own.right(), own.top(), own.bottom())})
            if (!strip.isEmpty())
                painter.fillRect(strip, pen);
    }
    if (overlays)
        ++stats.overlayPasses;
    else
        ++stats.mainPasses;
}

} // namespace DrawingRuntime
