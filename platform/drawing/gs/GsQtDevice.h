#pragma once

// The device of the graphics module: paints its views with QPainter into a back
// buffer (the main models) and a front image (the back buffer with the overlay
// models over it), and shows the front image on a widget when one is given through
// the property "WindowHWND". Without a widget it is an offscreen device whose
// pixels getSnapShot hands out.

#include "GsPainter.h"
#include "OdGsDevice.h"

#include <QImage>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <vector>

class QEvent;
class QObject;

namespace DrawingRuntime {

class GsBandThreads;
class GsWidgetBridge;
struct GsGridMarks;

class GsQtDevice : public OdGsDevice {
public:
    GsQtDevice();
    ~GsQtDevice() override;

    OdRxDictionaryPtr properties() override { return m_properties; }
    OdGiContext* userGiContext() const override { return m_context; }
    void setUserGiContext(OdGiContext* context) override;
    void onSize(const OdGsDCRect& outputRect) override;
    void getSize(OdGsDCRect& outputRect) const override { outputRect = m_size; }
    void update(OdGsDCRect* updatedRect = nullptr) override;
    void invalidate() override;
    void invalidate(const OdGsDCRect& screenRect) override;
    bool isValid() const override;
    OdGsViewPtr createView(const OdGsClientViewInfo* info = nullptr, bool enableLayerVisibilityPerView = false) override;
    void addView(OdGsView* view) override;
    void insertView(int index, OdGsView* view) override;
    bool eraseView(OdGsView* view) override;
    bool eraseView(int index) override;
    void eraseAllViews() override;
    int numViews() const override { return int(m_views.size()); }
    OdGsView* viewAt(int index) override;
    bool setBackgroundColor(ODCOLORREF color) override;
    ODCOLORREF getBackgroundColor() override { return m_background; }
    void setLogicalPalette(const ODCOLORREF* palette, int numColors) override;
    const ODCOLORREF* getLogicalPalette(int& numColors) const override;
    OdGsModelPtr createModel() override;
    bool getSnapShot(QImage& image, const OdGsDCRect& area) override;

    // Counts of painting passes, for tests and benchmarks.
    const GsPaintStats& paintStats() const { return m_stats; }
    // Antialiased lines and fills (on by default).
    void setAntialiasing(bool on) { m_antialiasing = on; invalidate(); }
    // Tiny shapes drawn as dots and tiny texts as lines (on by default).
    void setLevelOfDetail(bool on) { m_options.levelOfDetail = on; invalidate(); }
    // Pans scroll the kept picture and draw only the strips that came into view (on
    // by default; off repaints the whole view, the reference the fast path is held to).
    void setScrolling(bool on) { m_scrolling = on; }
    // Whole repaints are painted in horizontal bands at once, one thread each: by
    // default (0) those of large drawings, in as many bands as the machine runs
    // threads at once, at most 4; 1 paints all on the calling thread (the reference
    // the bands are held to); more paints every whole repaint in that many bands.
    void setPaintThreads(int threads) { m_paintThreads = std::max(0, threads); }
    // Collects the device boxes of what the level of detail simplified, until reset to null.
    void setSimplifiedAreas(std::vector<QRectF>* areas) { m_options.simplifiedAreas = areas; }

    // Called by the widget bridge while the widget paints.
    void paintOnWidget(QObject* widget, QEvent* event);

private:
    QObject* widget() const;
    void bindWidget();
    void ensureImages();
    void paintMain(const OdGsDCRect* area);
    void paintStrip(const OdGsDCRect& strip);
    bool paintMainInBands();
    void paintOnScratch(QImage& scratch, const OdGsDCRect& strip, GsPaintStats& stats, GsGridMarks* marks,
                        std::vector<const OdGiTextRun*>* unshapedTexts = nullptr) const;
    void copyRows(const QImage& from, const OdGsDCRect& strip);
    bool scrollView(OdGsView& view, int dx, int dy, std::vector<OdGsDCRect>& strips);

    OdRxDictionaryPtr m_properties;
    OdGiContext* m_context = nullptr;
    std::vector<OdGsViewPtr> m_views;
    OdGsDCRect m_size;
    ODCOLORREF m_background = ODRGB(0, 0, 0);
    std::vector<ODCOLORREF> m_palette;
    QImage m_back;
    QImage m_front;
    // Where strips uncovered by a scroll are painted before they are copied in.
    QImage m_scratch;
    bool m_invalid = true;
    OdGsDCRect m_invalidArea;
    bool m_painted = false;
    bool m_antialiasing = true;
    bool m_scrolling = true;
    GsPaintOptions m_options;
    bool m_inWidgetPaint = false;
    bool m_paintedInWidgetPaint = false;
    GsPaintStats m_stats;
    int m_paintThreads = 0;
    std::unique_ptr<GsBandThreads> m_bandThreads;
    // Per band: the image it is painted on and the marks of its grid queries.
    std::vector<QImage> m_bandImages;
    std::vector<GsGridMarks> m_bandMarks;
    std::unique_ptr<GsWidgetBridge> m_bridge;
    QObject* m_boundWidget = nullptr;
};

} // namespace DrawingRuntime
