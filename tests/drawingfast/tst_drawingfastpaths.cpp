// The fast paths of painting against the full repaint they stand in for: pictures
// with the level of detail on and off differ only where it simplified something;
// repaints of parts of the device (culled through the grid and per primitive) equal
// the whole picture, so nothing at a cell border goes missing; pans that scroll the
// kept picture equal a full repaint at the same camera; zooming in and back out gives
// the same frame again.

#include "GsListPacker.h"
#include "GsModelCache.h"
#include "GsQtDevice.h"
#include "GsViewport.h"
#include "OdAbstractViewPE.h"
#include "OdDbArc.h"
#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbCircle.h"
#include "OdDbDictionary.h"
#include "OdDbFace.h"
#include "OdDbGsManager.h"
#include "OdDbHatch.h"
#include "OdDbHostAppServices.h"
#include "OdDbLayout.h"
#include "OdDbLine.h"
#include "OdDbPolyline.h"
#include "OdDbRay.h"
#include "OdDbText.h"
#include "OdDbXline.h"
#include "OdError.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGiDisplayListRecorder.h"
#include "OdGiDrawableImpl.h"
#include "OdGiWorldDraw.h"
#include "OdGsDevice.h"
#include "OdGsLayoutHelper.h"
#include "OdRxSystemServices.h"
// Texts are painted as glyphs only in a GUI application.
#define TRV_TEST_GUI_APPLICATION
#include "TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QtTest>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;

// One layout of a drawing on a device of its own.
class Scene {
public:
    // `origin` is where the device's rectangle starts (a window's client area need not
    // start at 0, 0).
    Scene(OdDbDatabase* db, const OdDbObjectId& layoutId, const QSize& size = QSize(kWidth, kHeight),
          const QPoint& origin = QPoint())
        : m_db(db)
    {
        m_context.setDatabase(db, false);
        m_context.setPaletteBackground(ODRGB(0, 0, 0));
        OdGsModulePtr module = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get());
        m_device = module->createBitmapDevice();
        m_layout = layoutId.isNull() ? OdDbGsManager::setupActiveLayoutViews(m_device, &m_context)
                                     : OdDbGsManager::setupLayoutViews(layoutId, m_device, &m_context);
        if (m_layout.isNull())
            return;
        m_layout->onSize(OdGsDCRect(origin.x(), origin.x() + size.width(), origin.y() + size.height(), origin.y()));
        OdGsView* view = m_layout->activeView();
        if (view)
            OdAbstractViewPE::cast(view)->zoomExtents(view);
    }

    ~Scene()
    {
        m_layout = nullptr;
        m_device = nullptr;
    }

    bool isValid() const { return !m_layout.isNull() && m_layout->activeView(); }
    OdGiContext* context() { return &m_context; }

    // Ends the device, its views and the threads it painted on; the context stays.
    void dropDevice()
    {
        m_layout = nullptr;
        m_device = nullptr;
    }
    OdGsView* view() const { return m_layout->activeView(); }
    DrawingRuntime::GsQtDevice* device() const { return dynamic_cast<DrawingRuntime::GsQtDevice*>(m_device.get()); }

    QImage frame()
    {
        m_layout->update();
        QImage image;
        m_layout->getSnapShot(image, OdGsDCRect());
        return image;
    }

    // The picture as the slow path paints it: everything, from the lists, with no scroll.
    QImage fullFrame()
    {
        device()->setScrolling(false);
        m_layout->invalidate();
        QImage image = frame();
        device()->setScrolling(true);
        return image;
    }

    // Moves the camera so that the drawing follows a mouse drag of (dx, dy) pixels.
    void pan(int dx, int dy)
    {
        OdGsView* v = view();
        OdGsDCRect rect;
        v->getViewport(rect);
        const double unitsPerPixelX = v->fieldWidth() / double(rect.width());
        const double unitsPerPixelY = v->fieldHeight() / double(rect.height());
        v->dolly(-dx * unitsPerPixelX, dy * unitsPerPixelY, 0.0);
    }

private:
    OdDbDatabase* m_db;
    OdStaticRxObject<OdGiContextForDbDatabase> m_context;
    OdGsDevicePtr m_device;
    OdGsLayoutHelperPtr m_layout;
};

// A text drawn straight through the graphics interfaces, in colour 2.
class TextDrawable : public OdGiDrawableImpl<> {
public:
    void set(const OdGePoint3d& position, double height, double width, double oblique, const OdString& message)
    {
        m_position = position;
        m_height = height;
        m_width = width;
        m_oblique = oblique;
        m_message = message;
    }
    OdUInt32 subSetAttributes(OdGiDrawableTraits*) const override { return kDrawableNone; }
    bool subWorldDraw(OdGiWorldDraw* draw) const override
    {
        draw->subEntityTraits().setColor(2);
        draw->geometry().text(m_position, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, m_height, m_width, m_oblique,
                              m_message);
        return true;
    }

private:
    OdGePoint3d m_position;
    double m_height = 1.0;
    double m_width = 1.0;
    double m_oblique = 0.0;
    OdString m_message;
};

int channelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// The pixels where two pictures differ by more than `tolerance` in a channel.
std::vector<QPoint> differences(const QImage& a, const QImage& b, int tolerance = 0)
{
    std::vector<QPoint> out;
    if (a.size() != b.size()) {
        out.push_back(QPoint(-1, -1));
        return out;
    }
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (rowA[x] != rowB[x] && channelDifference(rowA[x], rowB[x]) > tolerance)
                out.push_back(QPoint(x, y));
    }
    return out;
}

QString describe(const std::vector<QPoint>& pixels)
{
    QStringList text;
    for (std::size_t i = 0; i < pixels.size() && i < 30; ++i)
        text << QStringLiteral("(%1,%2)").arg(pixels[i].x()).arg(pixels[i].y());
    return QStringLiteral("%1 pixels differ, first %2").arg(pixels.size()).arg(text.join(QLatin1Char(' ')));
}

// Where two lists differ, or an empty string: the same primitives with their kind,
// flags, colour, lineweight, marker, path (ids and transform), contours and text
// runs, and points that differ by no more than the kept lists' single precision (a
// ten-millionth of the list's size) allows.
QString difference(const OdGiDisplayList& kept, const OdGiDisplayList& recorded)
{
    if (kept.primitives.size() != recorded.primitives.size())
        return QStringLiteral("%1 primitives, recorded %2").arg(kept.primitives.size()).arg(recorded.primitives.size());
    const double size = recorded.boundedExtents.isValidExtents() ? recorded.boundedExtents.diagonal().length() : 0.0;
    const double tolerance = 1e-6 * std::max(1.0, size);
    auto near = [](double a, double b, double tol) { return std::fabs(a - b) <= tol; };
    auto sameMatrix = [&](const OdGeMatrix3d& a, const OdGeMatrix3d& b) {
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                if (!near(a.entry[row][column], b.entry[row][column], 1e-9 * std::max(1.0, std::fabs(b.entry[row][column]))))
                    return false;
        return true;
    };
    auto transformOf = [](const OdGiDisplayList& list, const OdGiDisplayPrimitive& p) {
        // A kept list may leave out identity transforms.
        return p.path < list.pathTransforms.size() ? list.pathTransforms[p.path] : OdGeMatrix3d::kIdentity;
    };
    for (std::size_t i = 0; i < kept.primitives.size(); ++i) {
        const OdGiDisplayPrimitive& a = kept.primitives[i];
        const OdGiDisplayPrimitive& b = recorded.primitives[i];
        const QString where = QStringLiteral("primitive %1: ").arg(i);
        if (a.kind != b.kind || a.closed != b.closed || a.highlighted != b.highlighted || a.unbounded != b.unbounded)
            return where + QStringLiteral("kind or flags");
        if (a.argb != b.argb || a.lineWeight != b.lineWeight || a.selectionMarker != b.selectionMarker)
            return where + QStringLiteral("colour %1/%2, lineweight %3/%4, marker %5/%6")
                               .arg(a.argb, 8, 16).arg(b.argb, 8, 16).arg(a.lineWeight).arg(b.lineWeight)
                               .arg(qlonglong(a.selectionMarker)).arg(qlonglong(b.selectionMarker));
        if (!(kept.pathOf(a) == recorded.pathOf(b)))
            return where + QStringLiteral("path");
        if (!sameMatrix(transformOf(kept, a), transformOf(recorded, b)))
            return where + QStringLiteral("path transform");
        if (a.pointCount != b.pointCount || a.contourCount != b.contourCount)
            return where + QStringLiteral("%1 points, recorded %2").arg(a.pointCount).arg(b.pointCount);
        for (OdUInt32 k = 0; k < a.pointCount; ++k) {
            const OdGePoint3d& p = kept.pointsOf(a)[k];
            const OdGePoint3d& q = recorded.pointsOf(b)[k];
            const double tol = b.unbounded ? 1e-9 * std::max(1.0, q.asVector().length()) : tolerance;
            if (!near(p.x, q.x, tol) || !near(p.y, q.y, tol) || !near(p.z, q.z, tol))
                return where + QStringLiteral("point %1 (%2 %3 %4), recorded (%5 %6 %7)")
                                   .arg(k).arg(p.x, 0, 'g', 17).arg(p.y, 0, 'g', 17).arg(p.z, 0, 'g', 17)
                                   .arg(q.x, 0, 'g', 17).arg(q.y, 0, 'g', 17).arg(q.z, 0, 'g', 17);
        }
        for (OdUInt32 c = 0; c < a.contourCount; ++c)
            if (kept.contourSizes[a.firstContour + c] != recorded.contourSizes[b.firstContour + c])
                return where + QStringLiteral("contour %1").arg(c);
        if ((a.text >= 0) != (b.text >= 0))
            return where + QStringLiteral("text");
        if (a.text >= 0) {
            const OdGiTextRun& x = kept.texts[std::size_t(a.text)];
            const OdGiTextRun& y = recorded.texts[std::size_t(b.text)];
            if (x.text != y.text || x.family != y.family || x.bold != y.bold || x.italic != y.italic ||
                x.underline != y.underline || x.overline != y.overline || x.strikeOut != y.strikeOut ||
                x.advance != y.advance || !sameMatrix(x.placement, y.placement))
                return where + QStringLiteral("text run \"%1\", recorded \"%2\"").arg(x.text, y.text);
        }
    }
    return QString();
}

// Every list the scene's view keeps against a fresh recording of its entity: counts
// the lists compared and notes the first difference.
void compareKeptLists(Scene& scene, const QString& what, int& compared, QString& mismatch)
{
    scene.frame();
    OdGsView* view = scene.view();
    for (const OdGsView::DrawableEntry& entry : view->drawables()) {
        OdGiContext* context = entry.model->context() ? entry.model->context() : view->userGiContext();
        DrawingRuntime::GsViewport viewport(*view);
        OdGiDisplayListRecorder recorder(context);
        recorder.setViewport(&viewport);
        recorder.setPaletteBackground(ODRGB(0, 0, 0));
        entry.model->cache().forEachList(entry.drawable.get(), *view, nullptr, [&](const DrawingRuntime::GsListRef& ref) {
            OdDbObjectPtr object = OdDbObjectId(ref.id).openObject();
            if (object.isNull())
                return;
            if (ref.list->isEmpty())
                return;
            OdGiDisplayList kept;
            ref.list->unpack(kept, ref.root());
            // A list whose block placements were resolved to the view's pixels is
            // recorded again at the same resolution.
            recorder.setBlockDetail(kept.detailSize, kept.detailArea);
            OdGiDisplayList fresh;
            recorder.record(object.get(), fresh);
            if (fresh.viewDependent)
                return;
            const QString why = difference(kept, fresh);
            if (!why.isEmpty() && mismatch.isEmpty())
                mismatch = QStringLiteral("%1 of %2: %3").arg(quintptr(ref.id), 0, 16).arg(what, why);
            ++compared;
        });
    }
}

// The sample DXF files, when the samples are there.
QStringList sampleFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(SKETVON_SAMPLE_DIR), {QStringLiteral("*.dxf"), QStringLiteral("*.DXF")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// The rows of a test over drawings: the generated mixed drawing ("") and every sample DXF.
void addDrawingRows()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("mixed") << QString();
    for (const QString& file : sampleFiles())
        QTest::newRow(qPrintable(QDir(QStringLiteral(SKETVON_SAMPLE_DIR)).relativeFilePath(file))) << file;
}

std::vector<OdDbObjectId> layoutsOf(OdDbDatabase* db)
{
    std::vector<OdDbObjectId> ids;
    OdDbDictionaryPtr layouts = db->getLayoutDictionaryId().safeOpenObject();
    for (OdDbDictionaryIteratorPtr it = layouts->newIterator(); !it->done(); it->next())
        ids.push_back(it->objectId());
    return ids;
}

} // namespace

class TestDrawingFastPaths : public QObject {
    Q_OBJECT

private:
    OdStaticRxObject<OdPlainSystemServices> m_system;
    OdStaticRxObject<OdDbHostAppServices> m_services;
    OdDbDatabasePtr m_mixed;

    // The drawing of a row: the mixed one for "", else the sample read from its file; null,
    // with the reason, for a sample the runtime cannot read.
    OdDbDatabasePtr drawingOf(const QString& file, QString* notRead)
    {
        if (file.isEmpty())
            return m_mixed;
        try {
            return m_services.readFile(OdString(file));
        } catch (const OdError& error) {
            *notRead = QStringLiteral("not read: ") + error.description().toQString();
            return OdDbDatabasePtr();
        }
    }

    // A drawing with what the fast paths treat apart: single lines of several pens
    // (batched), wide lineweights at the edges of grid cells (culling reaches out by
    // the pen), polylines, arcs, texts large and tiny, filled areas, inserts, and
    // a dense corner of shapes smaller than a pixel at extents.
    OdDbDatabasePtr mixedDrawing()
    {
        OdDbDatabasePtr db = m_services.createDatabase();
        db->setLWDISPLAY(true);
        OdDbObjectId blockId;
        {
            OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
            OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
            block->setName(OD_T("Mark"));
            blockId = blocks->add(block);
            OdDbCirclePtr circle = OdDbCircle::createObject();
            circle->setRadius(1.5);
            block->appendOdDbEntity(circle);
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(OdGePoint3d(-2.0, 0.0, 0.0));
            line->setEndPoint(OdGePoint3d(2.0, 0.0, 0.0));
            block->appendOdDbEntity(line);
        }
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        const OdDb::LineWeight weights[] = {OdDb::kLnWt000, OdDb::kLnWt050, OdDb::kLnWt100, OdDb::kLnWt211};
        for (int i = 0; i < 400; ++i) {
            const double x = (i % 20) * 10.0, y = (i / 20) * 10.0;
            OdDbEntityPtr entity;
            switch (i % 6) {
            case 0: {
                OdDbLinePtr line = OdDbLine::createObject();
                line->setStartPoint(OdGePoint3d(x, y, 0.0));
                line->setEndPoint(OdGePoint3d(x + 9.0, y + 3.0, 0.0));
                entity = line;
                break;
            }
            case 1: {
                OdDbArcPtr arc = OdDbArc::createObject();
                arc->setCenter(OdGePoint3d(x + 4, y + 4, 0.0));
                arc->setRadius(3.5);
                arc->setStartAngle(0.3);
                arc->setEndAngle(4.0);
                entity = arc;
                break;
            }
            case 2: {
                OdDbPolylinePtr polyline = OdDbPolyline::createObject();
                for (unsigned int v = 0; v < 5; ++v)
                    polyline->addVertexAt(v, OdGePoint2d(x + v * 2.0, y + (v % 2) * 6.0));
                entity = polyline;
                break;
            }
            case 3: {
                OdDbTextPtr text = OdDbText::createObject();
                text->setPosition(OdGePoint3d(x, y, 0.0));
                text->setHeight(i % 4 == 3 ? 0.05 : 3.0);
                text->setTextString(OD_T("Ag12"));
                entity = text;
                break;
            }
            case 4: {
                OdDbHatchPtr hatch = OdDbHatch::createObject();
                hatch->setPattern(OdDbHatch::kPreDefined, OD_T("SOLID"));
                OdGePoint2dArray vertices;
                vertices.push_back(OdGePoint2d(x, y));
                vertices.push_back(OdGePoint2d(x + 6.0, y));
                vertices.push_back(OdGePoint2d(x + 6.0, y + 5.0));
                vertices.push_back(OdGePoint2d(x, y + 5.0));
                hatch->appendLoop(OdDbHatch::kExternal | OdDbHatch::kPolyline, vertices, OdGeDoubleArray());
                entity = hatch;
                break;
            }
            default: {
                OdDbBlockReferencePtr insert = OdDbBlockReference::createObject();
                insert->setBlockTableRecord(blockId);
                insert->setPosition(OdGePoint3d(x + 5, y + 5, 0.0));
                entity = insert;
                break;
            }
            }
            entity->setColorIndex(OdInt16(1 + i % 7));
            entity->setLineWeight(weights[(i / 6) % 4]);
            space->appendOdDbEntity(entity);
        }
        // Specks: lines and areas far under a pixel at extents.
        for (int i = 0; i < 200; ++i) {
            const double x = 150.0 + (i % 20) * 0.9, y = 150.0 + (i / 20) * 0.9;
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(OdGePoint3d(x, y, 0.0));
            line->setEndPoint(OdGePoint3d(x + 0.05, y + 0.04, 0.0));
            line->setColorIndex(OdInt16(1 + i % 7));
            space->appendOdDbEntity(line);
        }
        return db;
    }

    // A large drawing's kind of texts: in each cell of a grid a line, a circle and a
    // text of `pattern` (%1 the cell's number), of heights that cross the size drawn as
    // a line one after another as the view zooms in.
    OdDbDatabasePtr textDrawing(const QString& pattern, int cells)
    {
        OdDbDatabasePtr db = m_services.createDatabase();
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        const int columns = std::max(1, int(std::sqrt(double(cells))));
        for (int i = 0; i < cells; ++i) {
            const double x = (i % columns) * 10.0, y = (i / columns) * 10.0;
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(OdGePoint3d(x, y, 0.0));
            line->setEndPoint(OdGePoint3d(x + 8.0, y + 1.0, 0.0));
            line->setColorIndex(OdInt16(1 + i % 7));
            space->appendOdDbEntity(line);
            OdDbCirclePtr circle = OdDbCircle::createObject();
            circle->setCenter(OdGePoint3d(x + 7.0, y + 6.0, 0.0));
            circle->setRadius(1.5);
            space->appendOdDbEntity(circle);
            OdDbTextPtr text = OdDbText::createObject();
            text->setPosition(OdGePoint3d(x + 0.5, y + 2.0, 0.0));
            text->setHeight(0.5 + 0.1 * (i % 20));
            text->setTextString(OdString(pattern.arg(i)));
            text->setColorIndex(OdInt16(1 + (i / 7) % 7));
            space->appendOdDbEntity(text);
        }
        return db;
    }

    // Qt's line stroker steps an antialiased line from where it enters the clip, so a
    // line crossing the view's edge is shaded a little differently once the picture
    // has moved: such pixels may differ by part of a step of coverage. A stale or
    // missing strip differs by whole lines of full colour, and shows.
    void compareWithFull(Scene& scene, const QImage& fast, const char* what)
    {
        constexpr int kCoverageTolerance = 100;
        const QImage full = scene.fullFrame();
        const std::vector<QPoint> diff = differences(fast, full, kCoverageTolerance);
        if (!diff.empty())
            QFAIL(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(what), describe(diff))));
        const std::size_t shaded = differences(fast, full).size();
        QVERIFY2(shaded <= std::size_t(kWidth * kHeight / 500),
                 qPrintable(QStringLiteral("%1: %2 pixels shaded differently").arg(QLatin1String(what)).arg(shaded)));
    }

private slots:
    void initTestCase()
    {
        odInitialize(&m_system);
        // Every block's lists are packed on the packing thread while the next are
        // recorded, as large drawings have them; the other test programs keep the one
        // thread that small blocks take.
        DrawingRuntime::GsModelCache::setPackerMinimum(1);
        m_mixed = mixedDrawing();
    }

    void cleanupTestCase()
    {
        m_mixed = nullptr;
        odUninitialize();
    }

    void levelOfDetailChangesOnlyWhatItSimplified_data()
    {
        addDrawingRows();
    }

    // Every layout of each drawing with the level of detail off and on: a pixel that
    // differs lies under a primitive drawn simpler (its box grown by the widest pen
    // and the antialiasing), and a repaint in tiles gives the whole picture again.
    void levelOfDetailChangesOnlyWhatItSimplified()
    {
        QFETCH(QString, file);
        QString notRead;
        const OdDbDatabasePtr db = drawingOf(file, &notRead);
        if (!db)
            QSKIP(qPrintable(notRead));
        int layouts = 0;
        OdUInt64 simplifiedInAll = 0;
        for (const OdDbObjectId& layoutId : layoutsOf(db)) {
            Scene scene(db, layoutId);
            if (!scene.isValid())
                continue;
            ++layouts;
            scene.device()->setLevelOfDetail(false);
            const QImage exact = scene.frame();
            const OdUInt64 before = scene.device()->paintStats().primitivesSimplified;
            QCOMPARE(before, OdUInt64(0));
            std::vector<QRectF> simplified;
            scene.device()->setSimplifiedAreas(&simplified);
            scene.device()->setLevelOfDetail(true);
            const QImage fast = scene.frame();
            scene.device()->setSimplifiedAreas(nullptr);
            simplifiedInAll += scene.device()->paintStats().primitivesSimplified;
            for (const QPoint& p : differences(exact, fast)) {
                const bool explained = std::any_of(simplified.begin(), simplified.end(), [&](const QRectF& box) {
                    return box.adjusted(-7, -7, 7, 7).contains(QPointF(p));
                });
                if (!explained)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1,%2) changed where nothing was simplified")
                                         .arg(p.x())
                                         .arg(p.y())));
            }
            // The same picture painted in tiles whose borders cut through grid cells
            // and primitives: every tile culls on its own.
            const int xs[] = {0, 97, 233, 301, kWidth};
            const int ys[] = {0, 71, 160, 257, kHeight};
            for (int ty = 0; ty < 4; ++ty)
                for (int tx = 0; tx < 4; ++tx)
                    scene.device()->invalidate(OdGsDCRect(xs[tx], xs[tx + 1], ys[ty], ys[ty + 1]));
            const QImage tiled = scene.frame();
            const std::vector<QPoint> diff = differences(tiled, fast);
            if (!diff.empty())
                QFAIL(qPrintable(QStringLiteral("tiles: ") + describe(diff)));
        }
        QVERIFY(layouts > 0);
        if (file.isEmpty())
            QVERIFY2(simplifiedInAll >= 200, "the specks of the mixed drawing are drawn as dots");
    }

    void panScrollsTheKeptPicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QPoint>("step");
        QTest::newRow("mixed, right then left") << QString() << QPoint(50, 0);
        QTest::newRow("mixed, down then up") << QString() << QPoint(0, 37);
        QTest::newRow("mixed, diagonal") << QString() << QPoint(-23, 41);
        QTest::newRow("mixed, beyond the view") << QString() << QPoint(kWidth + 10, 0);
        const QString ts1 = QStringLiteral(SKETVON_SAMPLE_DIR "/2000/TS1.dxf");
        if (QFileInfo::exists(ts1))
            QTest::newRow("TS1, right then left") << ts1 << QPoint(50, 0);
    }

    // A pan of one step and back: after each, the frame equals a full repaint at that
    // camera (no stale strip, nothing doubled at the strip's border), and only the
    // strip was painted again.
    void panScrollsTheKeptPicture()
    {
        QFETCH(QString, file);
        QFETCH(QPoint, step);
        OdDbDatabasePtr db = file.isEmpty() ? m_mixed : m_services.readFile(OdString(file));
        Scene scene(db, OdDbObjectId());
        QVERIFY(scene.isValid());
        const QImage start = scene.frame();
        // Zoomed in so that the pans show parts that were outside the view.
        scene.view()->zoom(2.0);
        scene.frame();
        for (int sign : {1, -1}) {
            const OdUInt64 painted = scene.device()->paintStats().primitivesPainted;
            scene.pan(sign * step.x(), sign * step.y());
            const QImage fast = scene.frame();
            const OdUInt64 strip = scene.device()->paintStats().primitivesPainted - painted;
            compareWithFull(scene, fast, sign > 0 ? "after the pan" : "after the pan back");
            const OdUInt64 full = scene.device()->paintStats().primitivesPainted - painted - strip;
            if (std::abs(step.x()) < kWidth / 2 && std::abs(step.y()) < kHeight / 2)
                QVERIFY2(strip < full, qPrintable(QStringLiteral("strip %1, full %2").arg(strip).arg(full)));
        }
        Q_UNUSED(start);
    }

    void keptListsEqualFreshRecordings_data()
    {
        addDrawingRows();
    }

    // The lists the model keeps (packed: single precision points from a frame, shared
    // shapes, styles in a table) against the recorder's own lists of the same
    // entities: the same primitives, colours, points, paths and texts.
    void keptListsEqualFreshRecordings()
    {
        QFETCH(QString, file);
        QString notRead;
        const OdDbDatabasePtr db = drawingOf(file, &notRead);
        if (!db)
            QSKIP(qPrintable(notRead));
        int compared = 0;
        QString mismatch;
        for (const OdDbObjectId& layoutId : layoutsOf(db)) {
            Scene scene(db, layoutId);
            if (!scene.isValid())
                continue;
            compareKeptLists(scene, file, compared, mismatch);
        }
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        if (file.isEmpty())
            QVERIFY(compared >= 600);
    }

    // Entities whose kept lists take the rarer ways: endless lines (double points), a
    // hatch with a hole, a face in space, a text and a line far from the origin,
    // references moved, turned, scaled and nested. Their kept lists equal fresh
    // recordings; references to one block share one shape wherever they are, turned
    // and scaled as they may be, but one whose ByBlock circle takes another colour
    // does not; an erased reference gives its shape back.
    void packedListsShareShapesAndKeepWhatWasDrawn()
    {
        OdDbDatabasePtr db = m_services.createDatabase();
        OdDbObjectId legId, nestId;
        {
            OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
            OdDbBlockTableRecordPtr leg = OdDbBlockTableRecord::createObject();
            leg->setName(OD_T("Leg"));
            legId = blocks->add(leg);
            OdDbCirclePtr circle = OdDbCircle::createObject();
            circle->setCenter(OdGePoint3d(0.3, 0.1, 0.0));
            circle->setRadius(1.25);
            circle->setColorIndex(0); // ByBlock
            leg->appendOdDbEntity(circle);
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(OdGePoint3d(-1.0, 0.0, 0.0));
            line->setEndPoint(OdGePoint3d(1.7, 0.3, 0.0));
            line->setColorIndex(1);
            leg->appendOdDbEntity(line);
            OdDbBlockTableRecordPtr nest = OdDbBlockTableRecord::createObject();
            nest->setName(OD_T("Nest"));
            nestId = blocks->add(nest);
            OdDbBlockReferencePtr inner = OdDbBlockReference::createObject();
            inner->setBlockTableRecord(legId);
            inner->setPosition(OdGePoint3d(3.0, 0.0, 0.0));
            inner->setRotation(0.5);
            nest->appendOdDbEntity(inner);
            OdDbLinePtr bar = OdDbLine::createObject();
            bar->setEndPoint(OdGePoint3d(0.0, 4.0, 0.0));
            nest->appendOdDbEntity(bar);
        }
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        auto insert = [&](const OdDbObjectId& block, const OdGePoint3d& at, double rotation, double scale, int color) {
            OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
            reference->setBlockTableRecord(block);
            reference->setPosition(at);
            reference->setRotation(rotation);
            reference->setScaleFactors(OdGeVector3d(scale, scale, scale));
            reference->setColorIndex(OdInt16(color));
            return space->appendOdDbEntity(reference);
        };
        const OdDbObjectId plain = insert(legId, OdGePoint3d(0, 0, 0), 0.0, 1.0, 3);
        const OdDbObjectId moved = insert(legId, OdGePoint3d(100, 50, 0), 0.0, 1.0, 3);
        const OdDbObjectId turned = insert(legId, OdGePoint3d(40, 40, 0), 0.7, 2.0, 3);
        const OdDbObjectId turnedToo = insert(legId, OdGePoint3d(60.5, 10.25, 7), 0.7, 2.0, 3);
        const OdDbObjectId blue = insert(legId, OdGePoint3d(20, 80, 0), 0.0, 1.0, 5);
        insert(nestId, OdGePoint3d(70, 70, 0), 0.2, 1.5, 2);
        insert(nestId, OdGePoint3d(90, 20, 0), 1.1, 0.5, 2);
        OdDbXlinePtr xline = OdDbXline::createObject();
        xline->setBasePoint(OdGePoint3d(10, 10, 0));
        xline->setUnitDir(OdGeVector3d(1, 2, 0).normal());
        space->appendOdDbEntity(xline);
        OdDbRayPtr ray = OdDbRay::createObject();
        ray->setBasePoint(OdGePoint3d(-3, 7, 0));
        ray->setUnitDir(OdGeVector3d(-1, 0.5, 0).normal());
        space->appendOdDbEntity(ray);
        OdDbHatchPtr hatch = OdDbHatch::createObject();
        hatch->setPattern(OdDbHatch::kPreDefined, OD_T("SOLID"));
        OdGePoint2dArray outer, hole;
        for (const OdGePoint2d& p : {OdGePoint2d(0, -20), OdGePoint2d(10, -20), OdGePoint2d(10, -10), OdGePoint2d(0, -10)})
            outer.push_back(p);
        for (const OdGePoint2d& p : {OdGePoint2d(3, -17), OdGePoint2d(7, -17), OdGePoint2d(7, -13), OdGePoint2d(3, -13)})
            hole.push_back(p);
        hatch->appendLoop(OdDbHatch::kExternal | OdDbHatch::kPolyline, outer, OdGeDoubleArray());
        hatch->appendLoop(OdDbHatch::kPolyline, hole, OdGeDoubleArray());
        space->appendOdDbEntity(hatch);
        OdDbFacePtr face = OdDbFace::createObject();
        face->setVertexAt(0, OdGePoint3d(0, 0, 1));
        face->setVertexAt(1, OdGePoint3d(5, 0, 2.5));
        face->setVertexAt(2, OdGePoint3d(5, 5, -3));
        face->setVertexAt(3, OdGePoint3d(0, 5, 0.125));
        space->appendOdDbEntity(face);
        OdDbLinePtr far = OdDbLine::createObject();
        far->setStartPoint(OdGePoint3d(1e7 + 0.123, 2e7 + 0.456, 0.0));
        far->setEndPoint(OdGePoint3d(1e7 + 0.173, 2e7 + 0.476, 0.0));
        space->appendOdDbEntity(far);
        OdDbTextPtr text = OdDbText::createObject();
        text->setPosition(OdGePoint3d(1e7 + 0.2, 2e7 + 0.4, 0.0));
        text->setHeight(0.01);
        text->setTextString(OD_T("Far"));
        space->appendOdDbEntity(text);
        space = nullptr;

        Scene scene(db, OdDbObjectId());
        QVERIFY(scene.isValid());
        // The references fill the view: with the far line in it too, each would be
        // smaller than a pixel and drawn as a dot of its own.
        scene.view()->zoomExtents(OdGePoint3d(-30, -30, 0), OdGePoint3d(130, 110, 0));
        int compared = 0;
        QString mismatch;
        compareKeptLists(scene, QStringLiteral("references"), compared, mismatch);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QCOMPARE(compared, 13);

        const OdGsView::DrawableEntry& entry = scene.view()->drawables().front();
        std::map<OdDbStub*, const DrawingRuntime::GsShape*> shapes;
        entry.model->cache().forEachList(entry.drawable.get(), *scene.view(), nullptr,
                                         [&](const DrawingRuntime::GsListRef& ref) { shapes[ref.id] = ref.list->shape(); });
        QVERIFY(shapes[plain] != nullptr);
        // A block's shape is its own, in its coordinates: the same at any place, turn,
        // scale and elevation.
        QCOMPARE(shapes[moved], shapes[plain]);
        QCOMPARE(shapes[turned], shapes[plain]);
        QCOMPARE(shapes[turnedToo], shapes[plain]);
        QVERIFY(shapes[blue] != shapes[plain]);
        const DrawingRuntime::GsShapePool& pool = entry.model->cache().pool();
        const std::size_t before = pool.shapeCount();
        QVERIFY2(before <= 10, "13 lists, of which four draw alike");
        OdDbObjectPtr(blue.safeOpenObject(OdDb::kForWrite))->erase();
        scene.frame();
        QCOMPARE(pool.shapeCount(), before - 1);
    }

    // A list packed by hand with what entities seldom give: a marker beyond 32 bits,
    // an area of three contours, points far out and up.
    void packedListKeepsWideMarkersAndContours()
    {
        OdGiDisplayList list;
        list.paths.push_back({OdGiDisplayPathNode{nullptr, nullptr}});
        auto add = [&](OdGiDisplayPrimitive::Kind kind, OdGsMarker marker, std::initializer_list<OdGePoint3d> points) {
            OdGiDisplayPrimitive primitive;
            primitive.kind = kind;
            primitive.selectionMarker = marker;
            primitive.argb = 0xFF102030u + OdUInt32(list.primitives.size());
            primitive.lineWeight = OdInt16(13 * list.primitives.size());
            primitive.firstPoint = OdUInt32(list.points.size());
            primitive.pointCount = OdUInt32(points.size());
            for (const OdGePoint3d& p : points) {
                list.points.push_back(p);
                primitive.extents.addPoint(p);
            }
            list.extents.addExt(primitive.extents);
            list.boundedExtents.addExt(primitive.extents);
            list.primitives.push_back(primitive);
            return &list.primitives.back();
        };
        const double x = -4.5e6, y = 3.25e6, z = 812.5;
        add(OdGiDisplayPrimitive::kPolyline, (OdGsMarker(1) << 40) + 3, {{x, y, z}, {x + 0.75, y + 0.5, z - 0.25}});
        OdGiDisplayPrimitive* area = add(OdGiDisplayPrimitive::kPolygon, -(OdGsMarker(1) << 35),
                                         {{x, y, z}, {x + 9, y, z}, {x + 9, y + 9, z}, {x, y + 9, z},
                                          {x + 1, y + 1, z}, {x + 2, y + 1, z}, {x + 2, y + 2, z},
                                          {x + 5, y + 5, z}, {x + 6, y + 5, z}, {x + 6, y + 6, z}});
        area->closed = true;
        area->firstContour = 0;
        area->contourCount = 3;
        list.contourSizes = {4, 3, 3};
        add(OdGiDisplayPrimitive::kPoint, 7, {{x + 3, y + 3, z + 1}});

        const OdGiDisplayList recorded = list;
        DrawingRuntime::GsShapePool pool;
        DrawingRuntime::GsPackedList packed;
        packed.pack(list, pool);
        OdGiDisplayList unpacked;
        packed.unpack(unpacked, OdGiDisplayPathNode{nullptr, nullptr});
        const QString why = difference(unpacked, recorded);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY(packed.extents().contains(recorded.extents.minPoint()));
        QVERIFY(packed.extents().contains(recorded.extents.maxPoint()));
        packed.clear();
        QCOMPARE(pool.shapeCount(), std::size_t(0));
    }

    void bandsOnThreadsPaintTheSamePicture_data()
    {
        addDrawingRows();
    }

    // Every layout of each drawing, at extents and zoomed to scales whose pixels fall
    // between the drawing's: painted in bands on several threads, the picture is the
    // one a single thread paints, pixel for pixel; a drawing of few lists is painted
    // on one thread by default.
    void bandsOnThreadsPaintTheSamePicture()
    {
        QFETCH(QString, file);
        QString notRead;
        const OdDbDatabasePtr db = drawingOf(file, &notRead);
        if (!db)
            QSKIP(qPrintable(notRead));
        int layouts = 0;
        for (const OdDbObjectId& layoutId : layoutsOf(db)) {
            Scene scene(db, layoutId);
            if (!scene.isValid())
                continue;
            ++layouts;
            for (double zoom : {1.0, 1.25, 2.7}) {
                scene.view()->zoom(zoom);
                const QString where = QStringLiteral("layout %1, zoom %2: ").arg(layouts).arg(zoom);
                const auto paintedBy = [&](int threads, QImage& image) {
                    scene.device()->setPaintThreads(threads);
                    const OdUInt64 before = scene.device()->paintStats().primitivesPainted;
                    scene.device()->invalidate();
                    image = scene.frame();
                    return scene.device()->paintStats().primitivesPainted - before;
                };
                QImage single, bands, byDefault;
                const OdUInt64 once = paintedBy(1, single);
                const OdUInt64 inBands = paintedBy(3, bands);
                const OdUInt64 defaulted = paintedBy(0, byDefault);
                const std::vector<QPoint> diff = differences(single, bands);
                if (!diff.empty())
                    QFAIL(qPrintable(where + describe(diff)));
                QVERIFY2(differences(single, byDefault).empty(), qPrintable(where));
                // The model of the mixed drawing has primitives on the bands' borders,
                // painted by both bands.
                if (file.isEmpty() && layouts == 1) {
                    QVERIFY2(inBands > once, qPrintable(where + QStringLiteral("nothing painted twice")));
                    QCOMPARE(defaulted, once);
                }
            }
        }
        QVERIFY(layouts > 0);
    }

    void textsInBandsThroughWheelSteps_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("bands");
        QTest::newRow("latin, 4 bands") << QStringLiteral("T%1") << 4;
        QTest::newRow("latin and chinese, 4 bands") << QStringLiteral("T%1 \u6587\u5b57") << 4;
        QTest::newRow("latin and chinese, 2 bands") << QStringLiteral("T%1 \u6587\u5b57") << 2;
    }

    // Nine wheel steps in at the middle of a drawing of thousands of texts, each frame
    // painted in bands on several threads first: every step brings texts above the
    // size drawn as a line, met for the first time by whichever band paints them. Each
    // frame is the one a single thread paints afterwards, pixel for pixel, and the
    // sanitizer sees nothing of the threads' fonts.
    void textsInBandsThroughWheelSteps()
    {
        QFETCH(QString, pattern);
        QFETCH(int, bands);
        OdDbDatabasePtr db = textDrawing(pattern, 6400);
        Scene scene(db, OdDbObjectId(), QSize(800, 500));
        QVERIFY(scene.isValid());
        for (int step = 0; step <= 9; ++step) {
            if (step > 0)
                scene.view()->zoom(1.25);
            const QString where = QStringLiteral("step %1: ").arg(step);
            scene.device()->setPaintThreads(bands);
            const OdUInt64 passes = scene.device()->paintStats().mainPasses;
            const QImage inBands = scene.frame();
            QVERIFY2(scene.device()->paintStats().mainPasses > passes, qPrintable(where + QStringLiteral("not painted")));
            scene.device()->setPaintThreads(1);
            scene.device()->invalidate();
            const QImage single = scene.frame();
            const std::vector<QPoint> diff = differences(single, inBands);
            if (!diff.empty())
                QFAIL(qPrintable(where + describe(diff)));
        }
    }

    void textsOutliveTheThreadsThatFirstPaintedThem_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("latin") << QStringLiteral("T%1");
        QTest::newRow("latin and chinese") << QStringLiteral("T%1 \u6587\u5b57");
    }

    // Texts met first by bands on worker threads are painted again after those threads
    // ended (as a thread pool ends its idle threads): the model kept, its device gone
    // with its threads, a new device shows it at another scale (glyphs not drawn
    // before) as a fresh model of the drawing does.
    void textsOutliveTheThreadsThatFirstPaintedThem()
    {
        QFETCH(QString, pattern);
        constexpr int kSide = 640;
        OdDbDatabasePtr db = textDrawing(pattern, 900);
        Scene scene(db, OdDbObjectId(), QSize(kSide, kSide));
        QVERIFY(scene.isValid());
        scene.view()->zoom(3.0);
        scene.device()->setPaintThreads(4);
        scene.frame();
        const OdGsView::DrawableEntry entry = scene.view()->drawables().front();
        const OdUInt64 records = entry.model->recordCount();
        OdGsView* old = scene.view();
        const OdGePoint3d position = old->position(), target = old->target();
        const OdGeVector3d up = old->upVector();
        const double width = old->fieldWidth() / 1.3, height = old->fieldHeight() / 1.3;
        scene.dropDevice();

        const auto paintOnNewDevice = [&](OdGsModel* model) {
            OdGsModulePtr module = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get());
            OdGsDevicePtr device = module->createBitmapDevice();
            device->setUserGiContext(scene.context());
            device->onSize(OdGsDCRect(0, kSide, kSide, 0));
            OdGsModelPtr fresh = model ? OdGsModelPtr(model) : device->createModel();
            OdGsViewPtr view = device->createView();
            device->addView(view);
            view->setView(position, target, up, width, height);
            view->add(entry.drawable.get(), fresh.get());
            device->update();
            QImage image;
            device->getSnapShot(image, OdGsDCRect());
            return image;
        };
        const QImage kept = paintOnNewDevice(entry.model.get());
        QCOMPARE(entry.model->recordCount(), records);
        const QImage fresh = paintOnNewDevice(nullptr);
        QVERIFY(!fresh.isNull());
        const std::vector<QPoint> diff = differences(fresh, kept);
        QVERIFY2(diff.empty(), qPrintable(describe(diff)));
    }

    // Texts whose glyphs no font engine can draw: each pair of extreme values of the
    // height, width factor and oblique angle, and each of them in a view zoomed to a
    // millionth of a millionth and a million million times the size. Every row is
    // painted on the application's thread and in bands, and ends with the same
    // picture both ways; a row of ordinary values still draws glyphs.
    void extremeTextsPaintAloneAndInBands_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("widthFactor");
        QTest::addColumn<double>("oblique");
        QTest::addColumn<double>("zoom");
        // Ordinary texts in an ordinary view show their glyphs.
        QTest::addColumn<bool>("glyphs");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const std::vector<std::pair<const char*, double>> extremes = {
            {"0", 0.0},           {"5e-324", 5e-324}, {"-5e-324", -5e-324}, {"1e-300", 1e-300}, {"1e15", 1e15},
            {"1e300", 1e300},     {"-2.5", -2.5},     {"-1e300", -1e300},   {"nan", nan},       {"inf", inf},
            {"-inf", -inf}};
        const double ordinary[3] = {25.0, 1.0, 0.0};
        const char* names[3] = {"height", "width factor", "oblique"};
        QTest::newRow("ordinary") << ordinary[0] << ordinary[1] << ordinary[2] << 1.0 << true;
        QTest::newRow("ordinary, narrow and slanted") << 25.0 << 0.3 << 0.5 << 1.0 << true;
        QTest::newRow("ordinary, zoomed in") << 25.0 << 1.0 << 0.0 << 8.0 << false;
        for (int first = 0; first < 3; ++first) {
            for (int second = first + 1; second < 3; ++second) {
                for (const auto& a : extremes) {
                    for (const auto& b : extremes) {
                        double values[3] = {ordinary[0], ordinary[1], ordinary[2]};
                        values[first] = a.second;
                        values[second] = b.second;
                        QTest::addRow("%s %s, %s %s", names[first], a.first, names[second], b.first)
                            << values[0] << values[1] << values[2] << 1.0 << false;
                    }
                }
            }
        }
        for (const double zoom : {1e-12, 1e12}) {
            QTest::addRow("ordinary, zoom %g", zoom) << ordinary[0] << ordinary[1] << ordinary[2] << zoom << false;
            for (int which = 0; which < 3; ++which) {
                for (const auto& a : extremes) {
                    double values[3] = {ordinary[0], ordinary[1], ordinary[2]};
                    values[which] = a.second;
                    QTest::addRow("%s %s, zoom %g", names[which], a.first, zoom)
                        << values[0] << values[1] << values[2] << zoom << false;
                }
            }
        }
    }

    void extremeTextsPaintAloneAndInBands()
    {
        QFETCH(double, height);
        QFETCH(double, widthFactor);
        QFETCH(double, oblique);
        QFETCH(double, zoom);
        QFETCH(bool, glyphs);
        const OdString message(QStringLiteral("Ag \u6587\u5b57"));
        const OdGePoint3d position(-40.0, -10.0, 0.0);
        OdDbDatabasePtr db = m_services.createDatabase();
        // As a text entity where it can hold the values, and as any drawable's graphics
        // (proxy graphics hand theirs over as they are).
        if (std::isfinite(height) && height >= 0.0) {
            OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
            OdDbTextPtr text = OdDbText::createObject();
            text->setPosition(position);
            text->setHeight(height);
            text->setWidthFactor(widthFactor);
            text->setOblique(oblique);
            text->setTextString(message);
            text->setColorIndex(2);
            space->appendOdDbEntity(text);
        }
        auto drawn = OdRxObjectImpl<TextDrawable>::createObject();
        static_cast<TextDrawable*>(drawn.get())->set(position, height, widthFactor, oblique, message);
        OdSmartPtr<OdGiDrawable> drawable(drawn.get());
        OdGsModelPtr model;
        Scene scene(db, OdDbObjectId());
        QVERIFY(scene.isValid());
        model = scene.device()->createModel();
        // The view the drawing would have without the text: a hundred units high about
        // it, a few pixels to the unit (where the font engine gives up on a glyph a
        // thousand million million units high and next to nothing wide).
        OdGsView* view = scene.view();
        view->add(drawable.get(), model.get());
        const double fieldHeight = 100.0;
        const double fieldWidth = fieldHeight * kWidth / kHeight;
        view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d::kYAxis, fieldWidth, fieldHeight);
        view->zoom(zoom);
        scene.device()->setPaintThreads(1);
        const QImage alone = scene.frame();
        QVERIFY(!alone.isNull());
        scene.device()->setPaintThreads(3);
        scene.device()->invalidate();
        const QImage inBands = scene.frame();
        const std::vector<QPoint> diff = differences(alone, inBands);
        QVERIFY2(diff.empty(), qPrintable(describe(diff)));
        if (glyphs) {
            // Glyphs, not the outline of a box: lit pixels well inside the text's box,
            // away from its edges (the baseline at y = -10, the cap height 25 above).
            const double pixelsPerUnit = kHeight / fieldHeight;
            const QPoint origin(int(kWidth / 2 + position.x * pixelsPerUnit), int(kHeight / 2 - position.y * pixelsPerUnit));
            const int cap = int(height * pixelsPerUnit);
            const QRect inside(origin.x() + 6, origin.y() - cap + 6, 50, cap - 12);
            int lit = 0;
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x)
                    lit += qRed(alone.pixel(x, y)) > 60 ? 1 : 0;
            QVERIFY2(lit > 20, qPrintable(QStringLiteral("%1 pixels of glyphs").arg(lit)));
        }
    }

    void textBoxesLieWhereTheDeviceIs_data()
    {
        QTest::addColumn<double>("widthFactor");
        QTest::addColumn<double>("oblique");
        QTest::newRow("width factor 0") << 0.0 << 0.0;
        QTest::newRow("width factor 5e-324") << 5e-324 << 0.0;
        QTest::newRow("width factor 1e-300, slanted") << 1e-300 << 0.5;
    }

    // A text drawn as the outline of its box, on a device whose rectangle starts away
    // from 0, 0, shows as it does on one that starts there: the box is clipped where
    // the device is, not where it would be had it started at 0, 0.
    void textBoxesLieWhereTheDeviceIs()
    {
        QFETCH(double, widthFactor);
        QFETCH(double, oblique);
        const OdGePoint3d position(-40.0, -10.0, 0.0);
        const auto paint = [&](const QPoint& origin) {
            OdDbDatabasePtr db = m_services.createDatabase();
            auto drawn = OdRxObjectImpl<TextDrawable>::createObject();
            static_cast<TextDrawable*>(drawn.get())->set(position, 25.0, widthFactor, oblique, OD_T("Ag"));
            OdSmartPtr<OdGiDrawable> drawable(drawn.get());
            Scene scene(db, OdDbObjectId(), QSize(kWidth, kHeight), origin);
            if (!scene.isValid())
                return QImage();
            OdGsModelPtr model = scene.device()->createModel();
            OdGsView* view = scene.view();
            view->add(drawable.get(), model.get());
            const double fieldHeight = 100.0;
            view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d::kYAxis,
                          fieldHeight * kWidth / kHeight, fieldHeight);
            return scene.frame();
        };
        const QImage atZero = paint(QPoint());
        QVERIFY(!atZero.isNull());
        int lit = 0;
        for (int y = 0; y < atZero.height(); ++y)
            for (int x = 0; x < atZero.width(); ++x)
                lit += qRed(atZero.pixel(x, y)) > 60 ? 1 : 0;
        QVERIFY2(lit > 20, qPrintable(QStringLiteral("%1 pixels of the box").arg(lit)));
        for (const QPoint origin : {QPoint(300, 200), QPoint(-150, -90)}) {
            const std::vector<QPoint> diff = differences(atZero, paint(origin));
            QVERIFY2(diff.empty(), qPrintable(QStringLiteral("from %1, %2: ").arg(origin.x()).arg(origin.y())
                                              + describe(diff)));
        }
    }

    void packerFailureReachesTheCaller_data()
    {
        QTest::addColumn<int>("failing");
        QTest::newRow("while recording") << 300;
        QTest::newRow("in the last batch") << 900;
    }

    // A failure on the packing thread reaches the recording side, at its next hand-over
    // or at the end; the lists handed over before it are packed, none after it.
    void packerFailureReachesTheCaller()
    {
        QFETCH(int, failing);
        DrawingRuntime::GsShapePool pool;
        std::vector<std::unique_ptr<DrawingRuntime::GsNode>> nodes;
        for (int i = 0; i < 1000; ++i)
            nodes.push_back(std::make_unique<DrawingRuntime::GsNode>());
        DrawingRuntime::GsListPacker packer(pool, [&](std::size_t i) -> DrawingRuntime::GsNode& {
            if (i == std::size_t(failing))
                throw std::runtime_error("no node");
            return *nodes[i];
        });
        bool thrown = false;
        try {
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                OdGiDisplayList& list = packer.next();
                list.points = {OdGePoint3d(double(i), 0.0, 0.0), OdGePoint3d(double(i), 1.0, 0.0)};
                OdGiDisplayPrimitive line;
                line.pointCount = 2;
                list.primitives.push_back(line);
                list.paths.resize(1);
                list.extents = OdGeExtents3d(list.points[0], list.points[1]);
                list.boundedExtents = list.extents;
                packer.submit(i);
            }
            packer.finish();
        } catch (const std::runtime_error& error) {
            thrown = QByteArray(error.what()) == "no node";
        }
        QVERIFY(thrown);
        for (std::size_t i = 0; i < std::size_t(failing); ++i)
            QVERIFY2(nodes[i]->valid && !nodes[i]->list.isEmpty(), qPrintable(QString::number(i)));
        for (std::size_t i = std::size_t(failing); i < nodes.size(); ++i)
            QVERIFY2(!nodes[i]->valid && nodes[i]->list.isEmpty(), qPrintable(QString::number(i)));
    }

    // Zooming in twice the scale and out again paints the same frame as before, from
    // the same lists.
    void zoomInAndOutGivesTheSameFrame()
    {
        Scene scene(m_mixed, OdDbObjectId());
        QVERIFY(scene.isValid());
        const QImage before = scene.frame();
        const OdUInt64 records = scene.view()->drawables().front().model->recordCount();
        scene.view()->zoom(2.0);
        const QImage in = scene.frame();
        QVERIFY(!differences(before, in).empty());
        scene.view()->zoom(0.5);
        const QImage after = scene.frame();
        const std::vector<QPoint> diff = differences(before, after);
        QVERIFY2(diff.empty(), qPrintable(describe(diff)));
        QCOMPARE(scene.view()->drawables().front().model->recordCount(), records);
    }

    // A change to the drawing between a pan and the next update repaints all of the
    // view: the kept picture no longer shows the drawing.
    void editAfterAPanRepaintsEverything()
    {
        OdDbDatabasePtr db = mixedDrawing();
        Scene scene(db, OdDbObjectId());
        QVERIFY(scene.isValid());
        scene.frame();
        scene.pan(30, 0);
        {
            OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(OdGePoint3d(0.0, 0.0, 0.0));
            line->setEndPoint(OdGePoint3d(200.0, 200.0, 0.0));
            line->setColorIndex(3);
            space->appendOdDbEntity(line);
        }
        const QImage fast = scene.frame();
        compareWithFull(scene, fast, "after an edit and a pan");
    }
};

TRV_TEST_MAIN(TestDrawingFastPaths)
#include "tst_drawingfastpaths.moc"
