// Paper layouts whose viewports show one model space at different scales: an overall
// viewport where references of a small block are dots, details where they are whole,
// one between. Painted in bands on several threads and on one, the views of the layout
// paint the same pictures, and a paint with nothing changed draws no list again.

#include "GsQtDevice.h"
#include "OdAbstractViewPE.h"
#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbGsManager.h"
#include "OdDbHostAppServices.h"
#include "OdDbLayout.h"
#include "OdDbPolyline.h"
#include "OdDbViewport.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGsDevice.h"
#include "OdGsLayoutHelper.h"
#include "OdGsModel.h"
#include "OdRxSystemServices.h"
#include "TestMain.h"
#include "UnitGrid.h"

#include <QImage>
#include <QtTest>

#include <cmath>
#include <map>
#include <vector>

namespace {

// Model space: references of a block one unit across, in a square grid 2,000 units
// across whatever their number.
constexpr double kGridSide = 2000.0;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A model-space viewport on the sheet: its paper centre and size, and the model point
// at its centre and the model height it shows.
struct Detail {
    double paperX, paperY, paperWidth, paperHeight;
    double modelX, modelY, modelHeight;
};

// The overall viewport first (the whole grid: references a fraction of a pixel), then
// the two ends of the grid (whole references), then the middle at a scale where they
// are still dots but finer than the overall viewport's.
std::vector<Detail> sheetViewports(double lastX, double lastY)
{
    return {{140.0, 148.0, 260.0, 260.0, kGridSide / 2, kGridSide / 2, kGridSide * 1.05},
            {340.0, 240.0, 120.0, 70.0, 0.0, 0.0, 20.0},
            {340.0, 150.0, 120.0, 70.0, lastX, lastY, 20.0},
            {340.0, 55.0, 120.0, 70.0, kGridSide / 2, kGridSide / 2, 250.0}};
}

// A drawing of `references` references and a layout per count of model viewports
// (1 to 4) on an A3 sheet.
struct Drawing {
    OdDbDatabasePtr db;
    std::map<int, OdDbObjectId> layouts;
};

Drawing makeDrawing(OdDbHostAppServices& services, int references)
{
    Drawing drawing;
    OdDbDatabasePtr db = services.createDatabase(true, OdDb::kMetric);
    const OdGePoint3d last = addUnitGrid(db, references, kGridSide);
    const std::vector<Detail> details = sheetViewports(last.x, last.y);
    for (int count = 1; count <= 4; ++count) {
        OdDbObjectId paperId;
        const OdDbObjectId layoutId = db->createLayout(OdString(QStringLiteral("Sheet %1").arg(count)), &paperId);
        OdDbBlockTableRecordPtr paper = paperId.safeOpenObject(OdDb::kForWrite);
        OdDbViewportPtr sheet = OdDbViewport::createObject();
        sheet->setCenterPoint(OdGePoint3d(210.0, 148.5, 0.0));
        sheet->setWidth(420.0);
        sheet->setHeight(297.0);
        sheet->setNumber(1);
        sheet->setViewCenter(OdGePoint2d(210.0, 148.5));
        sheet->setViewHeight(297.0);
        sheet->setOn();
        paper->appendOdDbEntity(sheet);
        for (int i = 0; i < count; ++i) {
            const Detail& d = details[std::size_t(i)];
            OdDbViewportPtr viewport = OdDbViewport::createObject();
            viewport->setCenterPoint(OdGePoint3d(d.paperX, d.paperY, 0.0));
            viewport->setWidth(d.paperWidth);
            viewport->setHeight(d.paperHeight);
            viewport->setNumber(OdInt16(i + 2));
            viewport->setViewTarget(OdGePoint3d(0.0, 0.0, 0.0));
            viewport->setViewCenter(OdGePoint2d(d.modelX, d.modelY));
            viewport->setViewHeight(d.modelHeight);
            viewport->setOn();
            paper->appendOdDbEntity(viewport);
        }
        drawing.layouts[count] = layoutId;
    }
    drawing.db = db;
    return drawing;
}

} // namespace

class TestDrawingPaperPaint : public QObject {
    Q_OBJECT

private:
    OdStaticRxObject<OdPlainSystemServices> m_system;
    OdStaticRxObject<OdDbHostAppServices> m_services;
    // Made once per count of references, for every row that paints it.
    std::map<int, Drawing> m_drawings;

    const Drawing& drawing(int references)
    {
        auto found = m_drawings.find(references);
        if (found == m_drawings.end())
            found = m_drawings.emplace(references, makeDrawing(m_services, references)).first;
        return found->second;
    }

private slots:
    void initTestCase() { odInitialize(&m_system); }
    void cleanupTestCase()
    {
        m_drawings.clear();
        odUninitialize();
    }

    void viewportsPaintTogetherAndRecordOnce_data()
    {
        QTest::addColumn<int>("references");
        QTest::addColumn<int>("viewports");
        QTest::addColumn<int>("threads");
        // 200 references leave the details nearly empty; 60,000 fill every pixel of
        // the overall viewport with a dot.
        for (const int references : {200, 25000, 60000})
            for (int viewports = 1; viewports <= 4; ++viewports)
                for (const int threads : {1, 2, 4, 8})
                    QTest::addRow("%d references, %d viewports, %d threads", references, viewports, threads)
                        << references << viewports << threads;
    }

    // Five paints of the whole device with nothing changed: the views of one model
    // space at different scales share its lists without drawing them on the band
    // threads (the sanitizers watch), every paint shows the same picture, the one a
    // single thread paints, and once the first two paints are done nothing is drawn
    // again.
    void viewportsPaintTogetherAndRecordOnce()
    {
        QFETCH(int, references);
        QFETCH(int, viewports);
        QFETCH(int, threads);
        const Drawing& fixture = drawing(references);
        OdStaticRxObject<OdGiContextForDbDatabase> context;
        context.setDatabase(fixture.db, false);
        context.setPaletteBackground(ODRGB(0, 0, 0));
        OdGsModulePtr module = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get());
        OdGsDevicePtr device = module->createBitmapDevice();
        auto* qtDevice = dynamic_cast<DrawingRuntime::GsQtDevice*>(device.get());
        QVERIFY(qtDevice);
        qtDevice->setPaintThreads(threads);
        OdGsLayoutHelperPtr layout = OdDbGsManager::setupLayoutViews(fixture.layouts.at(viewports), device, &context);
        QVERIFY(!layout.isNull());
        QVERIFY(layout->isPaperLayout());
        QCOMPARE(layout->numViews(), viewports + 1);
        layout->onSize(OdGsDCRect(0, kWidth, kHeight, 0));
        OdGsModel* model = layout->gsModel();
        QVERIFY(model);

        std::vector<OdUInt64> records;
        QImage first;
        for (int paint = 0; paint < 5; ++paint) {
            layout->invalidate();
            layout->update();
            records.push_back(model->recordCount());
            QImage image;
            QVERIFY(layout->getSnapShot(image, OdGsDCRect()));
            if (paint == 0)
                first = image;
            else
                QVERIFY2(image == first, qPrintable(QStringLiteral("paint %1 differs from the first").arg(paint + 1)));
        }
        for (std::size_t paint = 2; paint < records.size(); ++paint)
            QVERIFY2(records[paint] == records[1],
                     qPrintable(QStringLiteral("paint %1 drew %2 lists again").arg(paint + 1).arg(records[paint] - records[1])));
        // Every view shows something: the overall one its dots, the details their
        // whole references.
        for (int i = 1; i < layout->numViews(); ++i) {
            OdGsDCRect rect;
            layout->viewAt(i)->getViewport(rect);
            const OdGsDCRect r = rect.normalized();
            int lit = 0;
            for (long y = r.top() + 2; y < r.bottom() - 2 && lit == 0; ++y)
                for (long x = r.left() + 2; x < r.right() - 2; ++x)
                    if (QColor(first.pixel(int(x), int(y))).value() > 64) {
                        ++lit;
                        break;
                    }
            QVERIFY2(lit > 0, qPrintable(QStringLiteral("viewport %1 shows nothing").arg(i)));
        }
        if (threads > 1) {
            qtDevice->setPaintThreads(1);
            layout->invalidate();
            layout->update();
            QImage single;
            QVERIFY(layout->getSnapShot(single, OdGsDCRect()));
            QVERIFY2(single == first, "the bands paint another picture than one thread");
            QCOMPARE(model->recordCount(), records.back());
        }
        layout = nullptr;
        device = nullptr;
    }
};

TRV_TEST_MAIN(TestDrawingPaperPaint)
#include "tst_drawingpaperpaint.moc"
