#include "GsQtDevice.h"

#include "GsBandThreads.h"
#include "GsCamera.h"
#include "GsModelCache.h"
#include "GsViewArea.h"
#include "OdGsModel.h"
#include "OdRxVariantValue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPaintDevice>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace DrawingRuntime {

// Shows the device's front image whenever the widget paints. The widget's own paint
// handling runs inside (it may update the device, which then paints directly).
class GsWidgetBridge : public QObject {
public:
    explicit GsWidgetBridge(GsQtDevice& device) : m_device(device) {}

    void bind(QObject* widget)
    {
        if (m_widget == widget)
            return;
        if (m_widget)
            m_widget->removeEventFilter(this);
        m_widget = widget;
        if (m_widget)
            m_widget->installEventFilter(this);
    }

    ~GsWidgetBridge() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_widget || event->type() != QEvent::Paint)
            return false;
        m_device.paintOnWidget(watched, event);
        return true;
    }

private:
    GsQtDevice& m_device;
    QPointer<QObject> m_widget;
};

GsQtDevice::GsQtDevice() : m_properties(OdRxDictionary::createObject()), m_bridge(std::make_unique<GsWidgetBridge>(*this))
{
    m_properties->putAt(OD_T("WindowHWND"), OdRxVariantValue::create(OdVariant(OdInt64(0))));
    m_properties->putAt(OD_T("RegenCoef"), OdRxVariantValue::create(OdVariant(1.0)));
    const ODCOLORREF* palette = odcmAcadPalette(m_background);
    m_palette.assign(palette, palette + 256);
}

GsQtDevice::~GsQtDevice()
{
    for (OdGsViewPtr& view : m_views)
        view->setDevice(nullptr);
}

QObject* GsQtDevice::widget() const
{
    const OdRxObjectPtr value = m_properties->getAt(OD_T("WindowHWND"));
    const OdRxVariantValue* variant = value.isNull() ? nullptr : OdRxVariantValue::cast(value.get()).get();
    if (!variant)
        return nullptr;
    const OdVariant& v = variant->value();
    OdInt64 address = 0;
    switch (v.varType()) {
    case OdVariant::kInt64: address = v.getInt64(); break;
    case OdVariant::kInt32: address = v.getInt32(); break;
    default: return nullptr;
    }
    return reinterpret_cast<QObject*>(static_cast<quintptr>(address));
}

void GsQtDevice::bindWidget()
{
    QObject* current = widget();
    if (current != m_boundWidget) {
        m_boundWidget = current;
        m_bridge->bind(current);
    }
}

void GsQtDevice::setUserGiContext(OdGiContext* context)
{
    m_context = context;
    for (OdGsViewPtr& view : m_views)
        if (!view->userGiContext())
            view->setUserGiContext(context);
    invalidate();
}

void GsQtDevice::onSize(const OdGsDCRect& outputRect)
{
    if (outputRect.isNull())
        return;
    // The widget's paints reach the device through the bridge from now on: the first
    // update may come inside a paint that does not show on screen (a grab of the
    // window), and there the device must paint at once, not ask for a later paint.
    bindWidget();
    m_size = outputRect;
    for (OdGsViewPtr& view : m_views)
        view->setDeviceRect(m_size);
    invalidate();
}

void GsQtDevice::invalidate()
{
    m_invalid = true;
    m_invalidArea = OdGsDCRect();
    for (OdGsViewPtr& view : m_views)
        view->invalidate();
}

void GsQtDevice::invalidate(const OdGsDCRect& screenRect)
{
    if (screenRect.isNull())
        return;
    for (OdGsViewPtr& view : m_views)
        view->invalidate(screenRect);
}

bool GsQtDevice::isValid() const
{
    if (m_invalid)
        return false;
    return std::all_of(m_views.begin(), m_views.end(), [](const OdGsViewPtr& view) { return view->isValid(); });
}

OdGsViewPtr GsQtDevice::createView(const OdGsClientViewInfo* info, bool)
{
    OdGsViewPtr view = OdRxObjectImpl<OdGsView>::createObject();
    view->setDevice(this);
    view->setDeviceRect(m_size);
    if (info)
        view->setClientViewInfo(*info);
    if (m_context)
        view->setUserGiContext(m_context);
    return view;
}

void GsQtDevice::addView(OdGsView* view)
{
    insertView(int(m_views.size()), view);
}

void GsQtDevice::insertView(int index, OdGsView* view)
{
    if (!view)
        return;
    index = std::clamp(index, 0, int(m_views.size()));
    view->setDevice(this);
    view->setDeviceRect(m_size);
    m_views.insert(m_views.begin() + index, OdGsViewPtr(view));
    invalidate();
}

bool GsQtDevice::eraseView(OdGsView* view)
{
    auto found = std::find_if(m_views.begin(), m_views.end(), [view](const OdGsViewPtr& v) { return v.get() == view; });
    if (found == m_views.end())
        return false;
    (*found)->setDevice(nullptr);
    m_views.erase(found);
    invalidate();
    return true;
}

bool GsQtDevice::eraseView(int index)
{
    if (index < 0 || index >= int(m_views.size()))
        return false;
    return eraseView(m_views[std::size_t(index)].get());
}

void GsQtDevice::eraseAllViews()
{
    for (OdGsViewPtr& view : m_views)
        view->setDevice(nullptr);
    m_views.clear();
    invalidate();
}

OdGsView* GsQtDevice::viewAt(int index)
{
    if (index < 0 || index >= int(m_views.size()))
        return nullptr;
    return m_views[std::size_t(index)].get();
}

bool GsQtDevice::setBackgroundColor(ODCOLORREF color)
{
    if (color != m_background) {
        m_background = color;
        invalidate();
    }
    return true;
}

void GsQtDevice::setLogicalPalette(const ODCOLORREF* palette, int numColors)
{
    if (!palette || numColors <= 0)
        return;
    m_palette.assign(palette, palette + numColors);
    invalidate();
}

const ODCOLORREF* GsQtDevice::getLogicalPalette(int& numColors) const
{
    numColors = int(m_palette.size());
    return m_palette.data();
}

OdGsModelPtr GsQtDevice::createModel()
{
    OdGsModelPtr model = OdRxObjectImpl<OdGsModel>::createObject();
    model->setContext(m_context);
    return model;
}

void GsQtDevice::ensureImages()
{
    const QSize size(int(m_size.width()), int(m_size.height()));
    if (m_back.size() != size) {
        m_back = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_front = QImage();
        m_invalid = true;
        m_invalidArea = OdGsDCRect();
        for (OdGsViewPtr& view : m_views)
            view->invalidate();
    }
}

void GsQtDevice::paintMain(const OdGsDCRect* area)
{
    if (!area && paintMainInBands())
        return;
    QPainter painter(&m_back);
    painter.setRenderHint(QPainter::Antialiasing, m_antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing, m_antialiasing);
    // Device pixels are counted from the device rectangle's top-left corner.
    painter.translate(-double(m_size.left()), -double(m_size.top()));
    const QColor background(ODGETRED(m_background), ODGETGREEN(m_background), ODGETBLUE(m_background));
    if (area)
        painter.fillRect(QRect(QPoint(int(area->left()), int(area->top())),
                               QPoint(int(area->right()) - 1, int(area->bottom()) - 1)),
                         background);
    else
        painter.fillRect(QRect(QPoint(int(m_size.left()), int(m_size.top())), QSize(m_back.width(), m_back.height())),
                         background);
    for (OdGsViewPtr& view : m_views)
        GsPainter::paintView(painter, *view, false, area, m_stats, m_options);
}

void GsQtDevice::paintOnScratch(QImage& scratch, const OdGsDCRect& strip, GsPaintStats& stats, GsGridMarks* marks,
                                std::vector<const OdGiTextRun*>* unshapedTexts) const
{
    // Drawn with the views' own clips, then copied: clipped to the strip, lines
    // crossing its border would be stepped from another start and their antialiased
    // pixels would not meet those painted beside it.
    if (scratch.size() != m_back.size() || scratch.format() != m_back.format())
        scratch = QImage(m_back.size(), m_back.format());
    const QRect target(QPoint(int(strip.left() - m_size.left()), int(strip.top() - m_size.top())),
                       QSize(int(strip.width()), int(strip.height())));
    QPainter painter(&scratch);
    painter.setRenderHint(QPainter::Antialiasing, m_antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing, m_antialiasing);
    painter.fillRect(target, QColor(ODGETRED(m_background), ODGETGREEN(m_background), ODGETBLUE(m_background)));
    painter.translate(-double(m_size.left()), -double(m_size.top()));
    GsPaintOptions options = m_options;
    options.areaSelectsOnly = true;
    options.marks = marks;
    options.unshapedTexts = unshapedTexts;
    for (const OdGsViewPtr& view : m_views)
        GsPainter::paintView(painter, *view, false, &strip, stats, options);
}

void GsQtDevice::copyRows(const QImage& from, const OdGsDCRect& strip)
{
    const QRect target(QPoint(int(strip.left() - m_size.left()), int(strip.top() - m_size.top())),
                       QSize(int(strip.width()), int(strip.height())));
    const int bytesPerPixel = m_back.depth() / 8;
    for (int row = target.top(); row <= target.bottom(); ++row)
        std::memcpy(m_back.scanLine(row) + target.left() * bytesPerPixel,
                    from.constScanLine(row) + target.left() * bytesPerPixel,
                    std::size_t(target.width()) * bytesPerPixel);
}

void GsQtDevice::paintStrip(const OdGsDCRect& strip)
{
    paintOnScratch(m_scratch, strip, m_stats, nullptr);
    copyRows(m_scratch, strip);
}

namespace {

// Below this many lists a whole repaint takes a few milliseconds: threads would
// add more than they save.
constexpr std::size_t kBandMinimumLists = 20000;
constexpr int kMaxBands = 4;
constexpr long kMinBandRows = 64;

} // namespace

bool GsQtDevice::paintMainInBands()
{
    const OdGsDCRect device = m_size.normalized();
    int bands = m_paintThreads > 0 ? m_paintThreads : std::clamp(QThread::idealThreadCount(), 1, kMaxBands);
    bands = int(std::min<long>(bands, device.height() / kMinBandRows));
    if (bands < 2 || m_options.simplifiedAreas || m_views.empty())
        return false;
    // Every list is drawn here first, for every view: the bands only read the caches.
    // A view that looks at everything whatever the area (not along z) would be painted
    // whole by each band, and a cache that draws its lists at each use cannot be shared.
    for (const OdGsViewPtr& view : m_views) {
        double x0, y0, x1, y1;
        view->camera().viewportPixels(x0, y0, x1, y1);
        GsWorldArea area;
        if (!worldAreaOfDeviceBox(*view, x0, y0, x1, y1, area))
            return false;
    }
    // Views of one model share its lists: drawing them for one view may draw again a
    // list another view was prepared with, which then looks again. Each view draws
    // only what is its own to draw, so a second round finds all settled.
    constexpr int kPrepareRounds = 3;
    for (int round = 0;; ++round) {
        bool settled = true;
        for (const OdGsViewPtr& view : m_views)
            for (const OdGsView::DrawableEntry& entry : view->drawables()) {
                if (entry.model.isNull() || entry.model->isOverlay())
                    continue;
                GsModelCache& cache = entry.model->cache();
                if (cache.recordsEachUse())
                    return false;
                if (cache.isPrepared(entry.drawable.get(), *view))
                    continue;
                settled = false;
                cache.prepareLists(entry.drawable.get(), *view);
                // A drawable drawn anew at each use (one that draws per view) is never
                // ready before a pass.
                if (!cache.isPrepared(entry.drawable.get(), *view))
                    return false;
            }
        if (settled)
            break;
        if (round == kPrepareRounds)
            return false;
    }
    std::size_t lists = 0;
    std::vector<const GsModelCache*> counted;
    for (const OdGsViewPtr& view : m_views)
        for (const OdGsView::DrawableEntry& entry : view->drawables()) {
            if (entry.model.isNull() || entry.model->isOverlay())
                continue;
            const GsModelCache& cache = entry.model->cache();
            if (std::find(counted.begin(), counted.end(), &cache) == counted.end()) {
                counted.push_back(&cache);
                lists += cache.listCount();
            }
        }
    if (m_paintThreads == 0 && lists < kBandMinimumLists)
        return false;

    std::vector<OdGsDCRect> strips;
    for (int i = 0; i < bands; ++i)
        strips.push_back(OdGsDCRect(device.left(), device.right(), device.top() + device.height() * i / bands,
                                    device.top() + device.height() * (i + 1) / bands));
    m_bandImages.resize(std::size_t(bands));
    m_bandMarks.resize(std::size_t(bands));
    std::vector<GsPaintStats> stats(static_cast<std::size_t>(bands));
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(bands));
    std::vector<std::vector<const OdGiTextRun*>> unshaped(static_cast<std::size_t>(bands));
    auto paintBand = [&](std::size_t i) {
        try {
            stats[i] = GsPaintStats();
            unshaped[i].clear();
            paintOnScratch(m_bandImages[i], strips[i], stats[i], &m_bandMarks[i], &unshaped[i]);
        } catch (...) {
            errors[i] = std::current_exception();
        }
    };
    if (!m_bandThreads)
        m_bandThreads = std::make_unique<GsBandThreads>();
    auto paintBands = [&](const std::vector<std::size_t>& which) {
        // The calling thread takes the first band of its own.
        m_bandThreads->run(which.size(), [&](std::size_t k) { paintBand(which[k]); });
        for (const std::exception_ptr& error : errors)
            if (error)
                std::rethrow_exception(error);
    };
    std::vector<std::size_t> all(strips.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    paintBands(all);
    // Texts seen for the first time are shaped here, on the application's thread, and
    // the bands that had to leave them out are painted again.
    std::vector<std::size_t> again;
    for (std::size_t i = 0; i < unshaped.size(); ++i) {
        for (const OdGiTextRun* run : unshaped[i])
            odgiShapeTextRun(*run);
        if (!unshaped[i].empty())
            again.push_back(i);
    }
    if (!again.empty())
        paintBands(again);
    // Nothing draws lists while the bands paint, so none can have left a drawable out;
    // if one did, the picture is painted whole on this thread instead.
    for (const GsPaintStats& band : stats)
        if (band.drawablesUnprepared > 0)
            return false;
    for (std::size_t i = 0; i < strips.size(); ++i) {
        copyRows(m_bandImages[i], strips[i]);
        // A primitive on a band's border counts once per band it was painted in.
        m_stats.primitivesPainted += stats[i].primitivesPainted;
        m_stats.primitivesSimplified += stats[i].primitivesSimplified;
    }
    m_stats.mainPasses += stats[0].mainPasses;
    return true;
}

namespace {

// Moves the pixels of a rectangle of the image by (dx, dy) within it; what moves out is
// dropped, what is uncovered keeps its old pixels until painted.
void scrollImage(QImage& image, const QRect& rect, int dx, int dy)
{
    const int width = rect.width() - std::abs(dx);
    const int height = rect.height() - std::abs(dy);
    if (width <= 0 || height <= 0)
        return;
    const int bytesPerPixel = image.depth() / 8;
    const int sourceX = rect.left() + std::max(0, -dx), targetX = rect.left() + std::max(0, dx);
    const int sourceY = rect.top() + std::max(0, -dy), targetY = rect.top() + std::max(0, dy);
    auto moveRow = [&](int row) {
        uchar* bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        std::memmove(bits + (targetY + row) * stride + targetX * bytesPerPixel,
                     bits + (sourceY + row) * stride + sourceX * bytesPerPixel, std::size_t(width) * bytesPerPixel);
    };
    // Rows are taken in the order that never reads a row already written.
    if (dy > 0)
        for (int row = height - 1; row >= 0; --row)
            moveRow(row);
    else
        for (int row = 0; row < height; ++row)
            moveRow(row);
}

} // namespace

bool GsQtDevice::scrollView(OdGsView& view, int dx, int dy, std::vector<OdGsDCRect>& strips)
{
    double x0, y0, x1, y1;
    view.camera().viewportPixels(x0, y0, x1, y1);
    // Only a view on whole pixels that no other view overlaps owns the pixels it scrolls.
    if (x0 != std::floor(x0) || y0 != std::floor(y0) || x1 != std::floor(x1) || y1 != std::floor(y1))
        return false;
    const OdGsDCRect own{long(x0), long(x1), long(y0), long(y1)};
    const OdGsDCRect device = m_size.normalized();
    if (own.left() < device.left() || own.top() < device.top() || own.right() > device.right() ||
        own.bottom() > device.bottom() || std::abs(dx) >= own.width() || std::abs(dy) >= own.height())
        return false;
    for (const OdGsViewPtr& other : m_views) {
        if (other.get() == &view)
            continue;
        double ox0, oy0, ox1, oy1;
        other->camera().viewportPixels(ox0, oy0, ox1, oy1);
        if (ox0 < x1 && x0 < ox1 && oy0 < y1 && y0 < oy1)
            return false;
    }
    if (dx == 0 && dy == 0)
        return true;
    scrollImage(m_back, QRect(QPoint(int(own.left() - device.left()), int(own.top() - device.top())),
                              QSize(int(own.width()), int(own.height()))),
                dx, dy);
    // The strips reach two pixels into the moved picture: its edge pixels were cut
    // by the view's edge where they were painted and are drawn whole again.
    constexpr long kSeam = 2;
    if (dx > 0)
        strips.push_back(OdGsDCRect(own.left(), std::min(own.right(), own.left() + dx + kSeam), own.top(), own.bottom()));
    else if (dx < 0)
        strips.push_back(OdGsDCRect(std::max(own.left(), own.right() + dx - kSeam), own.right(), own.top(), own.bottom()));
    if (dy > 0)
        strips.push_back(OdGsDCRect(own.left(), own.right(), own.top(), std::min(own.bottom(), own.top() + dy + kSeam)));
    else if (dy < 0)
        strips.push_back(OdGsDCRect(own.left(), own.right(), std::max(own.top(), own.bottom() + dy - kSeam), own.bottom()));
    return true;
}

void GsQtDevice::update(OdGsDCRect* updatedRect)
{
    if (updatedRect)
        *updatedRect = OdGsDCRect();
    bindWidget();
    if (m_size.isNull())
        return; // nothing to paint on yet
    ensureImages();
    OdGsDCRect painted;
    bool mainPainted = false;
    if (m_invalid) {
        paintMain(nullptr);
        painted = m_size.normalized();
        mainPainted = true;
    } else {
        // Repaint the union of what the views wait for; every view over it paints again.
        OdGsDCRect area;
        bool whole = false;
        std::vector<OdGsDCRect> strips;
        bool scrolled = false;
        for (OdGsViewPtr& view : m_views) {
            if (!view->needsMainRepaint())
                continue;
            int dx = 0, dy = 0;
            if (m_scrolling && view->scrolledSincePaint(dx, dy) && scrollView(*view, dx, dy, strips)) {
                mainPainted = scrolled = true;
                continue;
            }
            OdGsDCRect rect = view->invalidArea();
            if (rect.isNull())
                view->getViewport(rect);
            area |= rect;
        }
        if (!area.isNull()) {
            const OdGsDCRect device = m_size.normalized();
            if (area.left() <= device.left() && area.top() <= device.top() && area.right() >= device.right() &&
                area.bottom() >= device.bottom())
                whole = true;
            // A view may reach far beyond the device: only the device's part is painted.
            area = area.intersected(device);
            if (whole || !area.isNull()) {
                paintMain(whole ? nullptr : &area);
                painted = whole ? device : area;
                mainPainted = true;
            }
        }
        if (scrolled) {
            if (!whole)
                for (const OdGsDCRect& strip : strips)
                    paintStrip(strip);
            // The scrolled view's pixels all moved.
            painted = m_size.normalized();
        }
    }
    const bool overlaysWaiting = std::any_of(m_views.begin(), m_views.end(),
                                             [](const OdGsViewPtr& view) { return view->needsOverlayRepaint(); });
    if (mainPainted || overlaysWaiting || m_front.isNull()) {
        m_front = m_back.copy();
        QPainter painter(&m_front);
        painter.setRenderHint(QPainter::Antialiasing, m_antialiasing);
        painter.translate(-double(m_size.left()), -double(m_size.top()));
        for (OdGsViewPtr& view : m_views)
            GsPainter::paintView(painter, *view, true, nullptr, m_stats);
        painted |= m_size.normalized();
    }
    m_invalid = false;
    for (OdGsViewPtr& view : m_views)
        view->markPainted(true, true);
    m_painted = true;
    if (updatedRect)
        *updatedRect = painted;
    if (QObject* target = m_boundWidget) {
        if (m_inWidgetPaint) {
            if (auto* paintDevice = dynamic_cast<QPaintDevice*>(target)) {
                QPainter painter(paintDevice);
                painter.drawImage(0, 0, m_front);
                m_paintedInWidgetPaint = true;
            }
        } else if (!painted.isNull()) {
            QMetaObject::invokeMethod(target, "update", Qt::QueuedConnection);
        }
    }
}

void GsQtDevice::paintOnWidget(QObject* widget, QEvent* event)
{
    // The widget's own painting runs first (the view updates the device there); what
    // it did not paint is shown from the front image.
    m_inWidgetPaint = true;
    m_paintedInWidgetPaint = false;
    widget->event(event);
    m_inWidgetPaint = false;
    if (!m_paintedInWidgetPaint && !m_front.isNull()) {
        if (auto* paintDevice = dynamic_cast<QPaintDevice*>(widget)) {
            QPainter painter(paintDevice);
            painter.drawImage(0, 0, m_front);
        }
    }
}

bool GsQtDevice::getSnapShot(QImage& image, const OdGsDCRect& area)
{
    if (!m_painted || m_front.isNull())
        return false;
    if (area.isNull()) {
        image = m_front.copy();
        return true;
    }
    const OdGsDCRect r = area.normalized();
    image = m_front.copy(QRect(QPoint(int(r.left() - m_size.left()), int(r.top() - m_size.top())),
                               QSize(int(r.width()), int(r.height()))));
    return true;
}

} // namespace DrawingRuntime
