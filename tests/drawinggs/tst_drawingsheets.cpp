// Sheets as the runtime shows them: the overall viewport a sheet gets when it is
// shown, the contents of viewports kept within their frames on a fitted sheet, and
// viewports of extreme sizes drawn or refused the way sketvon-render --layout draws
// them, with nothing overflowing on the way.

#include "DrawingRender.h"
#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdDbLayout.h"
#include "OdDbLine.h"
#include "OdDbViewport.h"
#include "OdGsDevice.h"
#include "OdGsView.h"
#include "OdRxSystemServices.h"
#include "PaperSheet.h"
#include "TestMain.h"

#include <QImage>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace {

// The plain services, keeping what the runtime warns of.
class WarningServices : public OdDbHostAppServices {
public:
    using OdDbHostAppServices::warning;
    QStringList warnings;
    void warning(const char* group, const OdString& message) override
    {
        warnings << QString::fromUtf8(group ? group : "") + QStringLiteral(": ") + message.toQString();
    }
};

// Model space: red lines `step` apart, across and up, over a square `side` across
// around the origin; whatever a viewport shows of it reaches its frame on all sides.
void addRedGrid(OdDbDatabase* db, double side, double step)
{
    OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    const int count = int(side / step);
    for (int i = -count / 2; i <= count / 2; ++i) {
        for (const bool across : {true, false}) {
            OdDbLinePtr line = OdDbLine::createObject();
            line->setDatabaseDefaults(db);
            const double at = i * step;
            line->setStartPoint(across ? OdGePoint3d(-side / 2, at, 0.0) : OdGePoint3d(at, -side / 2, 0.0));
            line->setEndPoint(across ? OdGePoint3d(side / 2, at, 0.0) : OdGePoint3d(at, side / 2, 0.0));
            line->setColorIndex(1);
            model->appendOdDbEntity(line);
        }
    }
}

struct ViewportSpec {
    double x, y, width, height;
    double viewHeight;
    OdInt16 number;
};

OdDbObjectId addViewport(const OdDbObjectId& paperId, const ViewportSpec& spec)
{
    OdDbBlockTableRecordPtr paper = paperId.safeOpenObject(OdDb::kForWrite);
    OdDbViewportPtr viewport = OdDbViewport::createObject();
    viewport->setCenterPoint(OdGePoint3d(spec.x, spec.y, 0.0));
    viewport->setWidth(spec.width);
    viewport->setHeight(spec.height);
    viewport->setNumber(spec.number);
    if (spec.number == 1) {
        viewport->setViewCenter(OdGePoint2d(spec.x, spec.y));
    } else {
        viewport->setViewTarget(OdGePoint3d(0.0, 0.0, 0.0));
        viewport->setViewCenter(OdGePoint2d(0.0, 0.0));
    }
    viewport->setViewHeight(spec.viewHeight);
    viewport->setOn();
    return paper->appendOdDbEntity(viewport);
}

// A paper layout of the given sheet size with blue paper lines along its edges; its
// paper block through `paperId`.
OdDbObjectId addSheet(OdDbDatabase* db, const OdString& name, double width, double height, OdDbObjectId& paperId)
{
    const OdDbObjectId layoutId = db->createLayout(name, &paperId);
    {
        OdDbLayoutPtr layout = layoutId.safeOpenObject(OdDb::kForWrite);
        layout->setLIMMIN(OdGePoint2d(0.0, 0.0));
        layout->setLIMMAX(OdGePoint2d(width, height));
    }
    OdDbBlockTableRecordPtr paper = paperId.safeOpenObject(OdDb::kForWrite);
    const OdGePoint3d corners[] = {{0.0, 0.0, 0.0}, {width, 0.0, 0.0}, {width, height, 0.0}, {0.0, height, 0.0}};
    for (int i = 0; i < 4; ++i) {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setDatabaseDefaults(db);
        line->setStartPoint(corners[i]);
        line->setEndPoint(corners[(i + 1) % 4]);
        line->setColorIndex(5);
        paper->appendOdDbEntity(line);
    }
    return layoutId;
}

bool isFrame(QRgb pixel)
{
    return qRed(pixel) < 64 && qGreen(pixel) < 64 && qBlue(pixel) < 64;
}

// Red ink, however faint its antialiased edge.
bool isContents(QRgb pixel)
{
    return qRed(pixel) > 128 && qRed(pixel) - qGreen(pixel) > 40 && qRed(pixel) - qBlue(pixel) > 40;
}

} // namespace

class TestDrawingSheets : public QObject {
    Q_OBJECT

private:
    OdStaticRxObject<OdPlainSystemServices> m_system;

private slots:
    void initTestCase() { odInitialize(&m_system); }
    void cleanupTestCase() { odUninitialize(); }

    void shownSheetListsItsOverallViewportOnce_data()
    {
        QTest::addColumn<int>("viewports");
        QTest::addColumn<int>("shown");
        for (const int viewports : {0, 1, 3})
            for (const int shown : {1, 2})
                QTest::addRow("%d viewports, shown %d times", viewports, shown) << viewports << shown;
    }

    // A sheet written without an overall viewport gets one when it is shown: listed
    // once, first, before the viewports it had, each of them once, and made active.
    // Showing it again changes nothing.
    void shownSheetListsItsOverallViewportOnce()
    {
        QFETCH(int, viewports);
        QFETCH(int, shown);
        OdStaticRxObject<WarningServices> services;
        OdDbDatabasePtr db = services.createDatabase(true, OdDb::kMetric);
        OdDbObjectId paperId;
        const OdDbObjectId layoutId = addSheet(db, OD_T("Sheet"), 420.0, 297.0, paperId);
        std::vector<OdDbObjectId> details;
        for (int i = 0; i < viewports; ++i)
            details.push_back(addViewport(paperId, {100.0 + 80.0 * i, 150.0, 70.0, 50.0, 20.0, OdInt16(i + 2)}));

        OdDbObjectId overall;
        for (int i = 0; i < shown; ++i) {
            const OdDbObjectId id = odDbActivatePaperSheet(layoutId);
            QVERIFY(!id.isNull());
            if (i > 0)
                QCOMPARE(id, overall);
            overall = id;
        }
        OdDbBlockTableRecordPtr paper = paperId.safeOpenObject();
        QCOMPARE(odDbOverallViewportId(paper.get()), overall);
        OdDbLayoutPtr layout = layoutId.safeOpenObject();
        const OdDbObjectIdArray listed = layout->getViewportArray();
        QCOMPARE(int(listed.size()), viewports + 1);
        QCOMPARE(listed[0], overall);
        QCOMPARE(int(std::set<OdDbObjectId>(listed.begin(), listed.end()).size()), viewports + 1);
        for (int i = 0; i < viewports; ++i)
            QCOMPARE(listed[unsigned(i + 1)], details[std::size_t(i)]);
        QCOMPARE(layout->activeViewportId(), overall);
    }

    void contentsStayWithinTheirFrames_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("overall");
        const QSize sizes[] = {{640, 480}, {800, 600}, {801, 599}, {1023, 767}, {1280, 853}, {1600, 1000}, {333, 247}};
        for (const QSize& size : sizes) {
            QTest::addRow("%dx%d, middle", size.width(), size.height())
                << size << 193.37 << 141.29 << 171.13 << 97.31 << false;
            QTest::addRow("%dx%d, left, overall viewport", size.width(), size.height())
                << size << 61.7 << 83.3 << 93.9 << 121.7 << true;
            QTest::addRow("%dx%d, right", size.width(), size.height())
                << size << 330.1 << 210.6 << 133.3 << 66.7 << false;
        }
    }

    // A sheet fitted to the picture, as sketvon-render --layout draws it, with one
    // viewport on fractions of pixels: every pixel of the viewport's red contents
    // lies within its frame, a closed rectangle of whole pixels.
    void contentsStayWithinTheirFrames()
    {
        QFETCH(QSize, size);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, overall);
        OdStaticRxObject<WarningServices> services;
        OdDbDatabasePtr db = services.createDatabase(true, OdDb::kMetric);
        addRedGrid(db, 400.0, 0.7);
        OdDbObjectId paperId;
        addSheet(db, OD_T("Sheet"), 420.0, 297.0, paperId);
        if (overall)
            addViewport(paperId, {210.0, 148.5, 420.0, 297.0, 297.0, 1});
        addViewport(paperId, {x, y, width, height, 50.0, 2});

        SketvonDrawing::RenderOptions options;
        options.width = size.width();
        options.height = size.height();
        options.layout = QStringLiteral("Sheet");
        QImage image;
        QString error;
        QVERIFY2(SketvonDrawing::renderLayout(db, options, image, error), qPrintable(error));
        QCOMPARE(image.size(), size);

        // The frame: the columns and rows of the picture that are mostly frame colour.
        std::vector<int> columns(std::size_t(image.width()), 0), rows(std::size_t(image.height()), 0);
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px)
                if (isFrame(image.pixel(px, py))) {
                    ++columns[std::size_t(px)];
                    ++rows[std::size_t(py)];
                }
        const int tallest = *std::max_element(columns.begin(), columns.end());
        const int widest = *std::max_element(rows.begin(), rows.end());
        QVERIFY2(tallest > 10 && widest > 10, "no frame drawn");
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int px = 0; px < image.width(); ++px)
            if (columns[std::size_t(px)] >= tallest / 2) {
                left = std::min(left, px);
                right = std::max(right, px);
            }
        for (int py = 0; py < image.height(); ++py)
            if (rows[std::size_t(py)] >= widest / 2) {
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
        QVERIFY(left < right && top < bottom);
        for (int px = left; px <= right; ++px)
            QVERIFY2(isFrame(image.pixel(px, top)) && isFrame(image.pixel(px, bottom)),
                     qPrintable(QStringLiteral("the frame is open at column %1").arg(px)));
        for (int py = top; py <= bottom; ++py)
            QVERIFY2(isFrame(image.pixel(left, py)) && isFrame(image.pixel(right, py)),
                     qPrintable(QStringLiteral("the frame is open at row %1").arg(py)));

        int inside = 0;
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px) {
                if (!isContents(image.pixel(px, py)))
                    continue;
                QVERIFY2(px > left && px < right && py > top && py < bottom,
                         qPrintable(QStringLiteral("contents at (%1, %2), beyond the frame (%3, %4)-(%5, %6)")
                                        .arg(px)
                                        .arg(py)
                                        .arg(left)
                                        .arg(top)
                                        .arg(right)
                                        .arg(bottom)));
                ++inside;
            }
        QVERIFY2(inside > 100, "the viewport shows nothing");
    }

    void deviceRectanglesNeverWrap_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<bool>("taken");
        QTest::newRow("on the device") << 0.25 << 0.75 << true;
        QTest::newRow("1e16 devices either way") << -1e16 << 1e16 << true;
        QTest::newRow("1e16 devices to the right") << 1e16 << 2e16 << true;
        QTest::newRow("1e100 devices either way") << -1e100 << 1e100 << true;
        QTest::newRow("1e300 devices either way") << -1e300 << 1e300 << false;
        QTest::newRow("infinite") << -std::numeric_limits<double>::infinity() << 0.5 << false;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0.5 << false;
    }

    // A view's rectangle in device pixels, however far beyond its device its corners
    // lie: a size that is never negative and corners within reach of an int, and a
    // paint of the device that goes through. Corners too far for the matrices leave
    // the view where it was.
    void deviceRectanglesNeverWrap()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(bool, taken);
        OdGsModulePtr module = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get());
        QVERIFY(!module.isNull());
        OdGsDevicePtr device = module->createBitmapDevice();
        OdGsViewPtr whole = device->createView();
        device->addView(whole);
        OdGsViewPtr view = device->createView();
        device->addView(view);
        view->setViewportBorderVisibility(true);
        device->onSize(OdGsDCRect(0, 800, 600, 0));
        view->setViewport(OdGePoint2d(0.25, 0.25), OdGePoint2d(0.75, 0.75));
        view->setViewport(OdGePoint2d(low, 0.25), OdGePoint2d(high, 0.75));
        OdGePoint2d lowerLeft, upperRight;
        view->getViewport(lowerLeft, upperRight);
        QCOMPARE(lowerLeft.x, taken ? low : 0.25);
        QCOMPARE(upperRight.x, taken ? high : 0.75);

        OdGsDCRect rect;
        view->getViewport(rect);
        const OdGsDCRect r = rect.normalized();
        constexpr long kInt = std::numeric_limits<int>::max();
        QVERIFY2(r.left() >= -kInt && r.right() <= kInt && r.width() >= 0 && r.width() <= kInt,
                 qPrintable(QStringLiteral("%1..%2").arg(r.left()).arg(r.right())));
        QCOMPARE(r.top(), 150L);
        QCOMPARE(r.bottom(), 450L);
        if (low == 0.25)
            QVERIFY(r.left() == 200 && r.right() == 600);
        device->update();
        QImage image;
        QVERIFY(device->getSnapShot(image, OdGsDCRect()));
        QCOMPARE(image.size(), QSize(800, 600));
        view = nullptr;
        whole = nullptr;
        device = nullptr;
    }

    // Corners at the two ends of the range: the widest rectangle, not a wrapped one.
    void rectangleSizesSaturate()
    {
        constexpr long kMin = std::numeric_limits<long>::min(), kMax = std::numeric_limits<long>::max();
        const OdGsDCRect widest(kMin, kMax, kMax, kMin);
        QCOMPARE(widest.width(), kMax);
        QCOMPARE(widest.height(), kMax);
        QVERIFY(!widest.isNull());
        QCOMPARE(OdGsDCRect(-5, 7, 3, -2).width(), 12L);
        QCOMPARE(OdGsDCRect(-5, 7, 3, -2).height(), 5L);
    }

    void extremeViewportsDrawOrAreRefused_data()
    {
        QTest::addColumn<bool>("overall");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        const double infinity = std::numeric_limits<double>::infinity();
        const double values[] = {3e18, 1e19, -1e19, 1e300, std::numeric_limits<double>::quiet_NaN(), infinity, -infinity};
        const char* names[] = {"3e18", "1e19", "-1e19", "1e300", "NaN", "inf", "-inf"};
        for (const bool overall : {false, true})
            for (const char* field : {"width", "height", "view height", "scale", "centre"})
                for (std::size_t i = 0; i < std::size(values); ++i)
                    QTest::addRow("%s viewport, %s %s", overall ? "overall" : "detail", field, names[i])
                        << overall << QString::fromLatin1(field) << values[i];
    }

    // A small sheet with an overall viewport and two details, one of them set to an
    // extreme value, drawn as sketvon-render --layout draws it (the sanitizers watch):
    // a picture, with the other detail's frame in it, or a refusal that says why. A
    // detail whose frame cannot stand on the sheet is left out, and the warnings say so.
    void extremeViewportsDrawOrAreRefused()
    {
        QFETCH(bool, overall);
        QFETCH(QString, field);
        QFETCH(double, value);
        OdStaticRxObject<WarningServices> services;
        OdDbDatabasePtr db = services.createDatabase(true, OdDb::kMetric);
        addRedGrid(db, 200.0, 1.0);
        OdDbObjectId paperId;
        addSheet(db, OD_T("Small"), 100.0, 80.0, paperId);
        const OdDbObjectId overallId = addViewport(paperId, {50.0, 40.0, 100.0, 80.0, 80.0, 1});
        const OdDbObjectId detailId = addViewport(paperId, {25.0, 40.0, 40.0, 60.0, 20.0, 2});
        addViewport(paperId, {75.0, 40.0, 30.0, 30.0, 10.0, 3});
        {
            OdDbViewportPtr viewport = (overall ? overallId : detailId).safeOpenObject(OdDb::kForWrite);
            if (field == QLatin1String("width"))
                viewport->setWidth(value);
            else if (field == QLatin1String("height"))
                viewport->setHeight(value);
            else if (field == QLatin1String("view height"))
                viewport->setViewHeight(value);
            else if (field == QLatin1String("scale"))
                viewport->setViewHeight(viewport->height() / value);
            else
                viewport->setCenterPoint(OdGePoint3d(value, viewport->centerPoint().y, 0.0));
        }

        // About 1.5 pixels a unit: a frame 1e19 wide reaches 7.5e18 pixels either way,
        // each corner a long, their distance not.
        SketvonDrawing::RenderOptions options;
        options.width = 160;
        options.height = 128;
        options.layout = QStringLiteral("Small");
        QImage image;
        QString error;
        if (!SketvonDrawing::renderLayout(db, options, image, error)) {
            QVERIFY2(!error.isEmpty(), "refused without a word");
            return;
        }
        QCOMPARE(image.size(), QSize(options.width, options.height));
        // The third viewport's frame, a 30-unit square right of the middle.
        int frame = 0;
        for (int py = 0; py < image.height(); ++py)
            for (int px = image.width() / 2; px < image.width(); ++px)
                frame += isFrame(image.pixel(px, py)) ? 1 : 0;
        QVERIFY2(frame > 60, "the sound viewport's frame is missing");

        const bool leftOut = !overall && (field == QLatin1String("width") || field == QLatin1String("height") ||
                                          field == QLatin1String("centre"));
        const QStringList said = services.warnings.filter(QStringLiteral("is not shown"));
        QCOMPARE(said.size(), leftOut ? 1 : 0);
        if (leftOut) {
            const OdString handle = detailId.getHandle().ascii();
            QVERIFY2(said.first().contains(QStringLiteral("viewport %1").arg(handle.toQString())), qPrintable(said.first()));
            QVERIFY2(said.first().contains(QStringLiteral("\"Small\"")), qPrintable(said.first()));
        }
    }
};

TRV_TEST_MAIN(TestDrawingSheets)
#include "tst_drawingsheets.moc"
