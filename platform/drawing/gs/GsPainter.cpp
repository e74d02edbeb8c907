#include "GsPainter.h"

#include "GsCamera.h"
#include "GsModelCache.h"
#include "GsViewArea.h"
#include "OdGsView.h"

#include "OdGsHighlightStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace DrawingRuntime {

namespace {

// Projects world points to device pixels; false for a point behind a perspective camera.
class Projector {
public:
    explicit Projector(const OdGeMatrix3d& m) : m_m(m)
    {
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

    // False when any point cannot be projected.
    bool project(const OdGePoint3d* points, OdUInt32 count, std::vector<QPointF>& out) const
    {
        out.resize(count);
        for (OdUInt32 i = 0; i < count; ++i)
            if (!project(points[i], out[i]))
                return false;
        return true;
    }

private:
    OdGeMatrix3d m_m;
    bool m_affine = true;
};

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
    ListPainter(QPainter& painter, const OdGeMatrix3d& worldToDevice, bool shaded, GsPaintStats& stats)
        : m_painter(painter), m_projector(worldToDevice), m_worldToDevice(worldToDevice), m_shaded(shaded), m_stats(stats)
    {
    }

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

    void paint(const OdGiDisplayList& list)
    {
        for (const OdGiDisplayPrimitive& primitive : list.primitives) {
            if ((m_clipFront || m_clipBack) && clipped(list, primitive))
                continue;
            if (primitive.kind == OdGiDisplayPrimitive::kFace) {
                if (m_shaded)
                    queueFace(list, primitive);
                continue;
            }
            paintPrimitive(list, primitive);
        }
    }

    // Faces of the shaded modes, farthest first.
    void flushFaces()
    {
        std::stable_sort(m_faces.begin(), m_faces.end(),
                         [](const Face& a, const Face& b) { return a.depth < b.depth; });
        for (const Face& face : m_faces)
            paintArea(*face.list, *face.primitive);
        m_faces.clear();
    }

private:
    bool clipped(const OdGiDisplayList& list, const OdGiDisplayPrimitive& primitive) const
    {
        const OdGePoint3d* points = list.pointsOf(primitive);
        bool allInFront = m_clipFront, allBehind = m_clipBack;
        for (OdUInt32 i = 0; i < primitive.pointCount && (allInFront || allBehind); ++i) {
            const OdGePoint3d& p = points[i];
            const double z = m_worldToEye.entry[2][0] * p.x + m_worldToEye.entry[2][1] * p.y +
                             m_worldToEye.entry[2][2] * p.z + m_worldToEye.entry[2][3];
            allInFront = allInFront && z > m_front;
            allBehind = allBehind && z < m_back;
        }
        return primitive.pointCount > 0 && (allInFront || allBehind);
    }

    struct Face {
        const OdGiDisplayList* list;
        const OdGiDisplayPrimitive* primitive;
        double depth;
    };

    void queueFace(const OdGiDisplayList& list, const OdGiDisplayPrimitive& primitive)
    {
        // Mean depth in device z (eye z: larger is nearer the camera).
        double sum = 0.0;
        int n = 0;
        const OdGePoint3d* points = list.pointsOf(primitive);
        for (OdUInt32 i = 0; i < primitive.pointCount; ++i) {
            QPointF ignored;
            double depth = 0.0;
            if (m_projector.project(points[i], ignored, &depth)) {
                sum += depth;
                ++n;
            }
        }
        m_faces.push_back(Face{&list, &primitive, n ? sum / n : 0.0});
    }

    void setPen(const OdGiDisplayPrimitive& primitive)
    {
        QPen pen(colorOf(primitive.argb));
        pen.setWidthF(penWidth(primitive.lineWeight));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        m_painter.setPen(primitive.highlighted ? highlightPen(pen) : pen);
    }

    void paintArea(const OdGiDisplayList& list, const OdGiDisplayPrimitive& primitive)
    {
        if (!m_projector.project(list.pointsOf(primitive), primitive.pointCount, m_points))
            return;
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
        if (primitive.contourCount == 0) {
            addContour(0, primitive.pointCount);
        } else {
            OdUInt32 start = 0;
            for (OdUInt32 c = 0; c < primitive.contourCount; ++c) {
                const OdUInt32 size = list.contourSizes[primitive.firstContour + c];
                if (start + size > primitive.pointCount)
                    break;
                addContour(start, size);
                start += size;
            }
        }
        const QColor color = colorOf(primitive.argb);
        QBrush brush(color);
        if (primitive.highlighted)
            brush = highlightBrush(brush);
        // A hairline of the same colour keeps slivers narrower than a pixel visible.
        QPen pen(color);
        pen.setWidthF(0.0);
        m_painter.setPen(primitive.highlighted ? highlightPen(pen) : pen);
        m_painter.setBrush(brush);
        m_painter.drawPath(path);
        m_painter.setBrush(Qt::NoBrush);
        ++m_stats.primitivesPainted;
    }

    void paintPrimitive(const OdGiDisplayList& list, const OdGiDisplayPrimitive& primitive)
    {
        switch (primitive.kind) {
        case OdGiDisplayPrimitive::kPolyline: {
            if (primitive.pointCount == 0 ||
                !m_projector.project(list.pointsOf(primitive), primitive.pointCount, m_points))
                return;
            setPen(primitive);
            if (m_points.size() == 1)
                m_painter.drawPoint(m_points[0]);
            else if (primitive.closed)
                m_painter.drawPolygon(m_points.data(), int(m_points.size()));
            else
                m_painter.drawPolyline(m_points.data(), int(m_points.size()));
            break;
        }
        case OdGiDisplayPrimitive::kPolygon:
            paintArea(list, primitive);
            return;
        case OdGiDisplayPrimitive::kFace:
            return;
        case OdGiDisplayPrimitive::kText: {
            if (primitive.text < 0 || std::size_t(primitive.text) >= list.texts.size())
                return;
            const QColor color = colorOf(primitive.argb);
            m_painter.setPen(QPen(color));
            m_painter.setBrush(Qt::NoBrush);
            odgiPaintTextRun(m_painter, list.texts[std::size_t(primitive.text)], m_worldToDevice);
            break;
        }
        case OdGiDisplayPrimitive::kPoint: {
            QPointF p;
            if (primitive.pointCount == 0 || !m_projector.project(*list.pointsOf(primitive), p))
                return;
            setPen(primitive);
            m_painter.drawPoint(p);
            break;
        }
        }
        ++m_stats.primitivesPainted;
    }

    QPainter& m_painter;
    Projector m_projector;
    OdGeMatrix3d m_worldToDevice;
    bool m_shaded;
    GsPaintStats& m_stats;
    std::vector<QPointF> m_points;
    std::vector<Face> m_faces;
    OdGeMatrix3d m_worldToEye;
    bool m_clipFront = false;
    bool m_clipBack = false;
    double m_front = 0.0;
    double m_back = 0.0;
};

} // namespace

void GsPainter::paintView(QPainter& painter, OdGsView& view, bool overlays, const OdGsDCRect* area,
                          GsPaintStats& stats)
{
    double x0, y0, x1, y1;
    view.camera().viewportPixels(x0, y0, x1, y1);
    QRectF clip(QPointF(x0, y0), QPointF(x1, y1));
    if (area && !area->isNull())
        clip &= QRectF(QPointF(area->left(), area->top()), QPointF(area->right(), area->bottom()));
    if (clip.isEmpty())
        return;
    painter.save();
    painter.setClipRect(clip);
    const bool shaded = view.mode() == OdGsView::kFlatShaded || view.mode() == OdGsView::kGouraudShaded;
    ListPainter lists(painter, view.worldToDeviceMatrix(), shaded, stats);
    lists.setClipping(view.viewingMatrix(), view.isFrontClipped(), view.frontClip(), view.isBackClipped(),
                      view.backClip());
    GsWorldArea worldArea;
    const bool limited = worldAreaOfDeviceBox(view, clip.left() - 1.0, clip.top() - 1.0, clip.right() + 1.0,
                                              clip.bottom() + 1.0, worldArea);
    // The list of drawables may change while overlays draw (a tracker adding one).
    const std::vector<OdGsView::DrawableEntry> entries = view.drawables();
    for (const OdGsView::DrawableEntry& entry : entries) {
        if (entry.model->isOverlay() != overlays)
            continue;
        entry.model->cache().forEachList(entry.drawable.get(), view, limited ? &worldArea.box : nullptr,
                                         [&](const GsListRef& ref) { lists.paint(*ref.list); });
    }
    lists.flushFaces();
    painter.restore();
    if (!overlays && view.isViewportBorderVisible()) {
        ODCOLORREF color;
        int width;
        view.getViewportBorderProperties(color, width);
        painter.save();
        QPen pen(QColor(ODGETRED(color), ODGETGREEN(color), ODGETBLUE(color)));
        pen.setWidth(width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const double inset = width / 2.0;
        painter.drawRect(QRectF(QPointF(x0 + inset, y0 + inset), QPointF(x1 - inset, y1 - inset)));
        painter.restore();
    }
    if (overlays)
        ++stats.overlayPasses;
    else
        ++stats.mainPasses;
}

} // namespace DrawingRuntime
