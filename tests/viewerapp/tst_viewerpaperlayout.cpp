// The viewer program's widgets on a drawing sheet: a launch drawing of many block
// references in model space and a layout whose viewports show them at different
// scales (the whole drawing, and two narrow details at opposite ends), its layout tab
// shown, then bursts of the wheel and pans with the middle button, offscreen.

#include "LaunchDrawing.h"
#include "MainFrm.h"
#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbDxfWriter.h"
#include "OdDbLayout.h"
#include "OdDbPolyline.h"
#include "OdDbViewport.h"
#include "OdGsLayoutHelper.h"
#include "OutputWnd.h"
#include "ViewerOffline.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "SketvonView.h"
#include "TestMain.h"
#include "UnitGrid.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>

namespace {

CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

CMainFrame* frame()
{
    return qobject_cast<CMainFrame*>(app().mainFrame());
}

constexpr int kReferences = 25000;
constexpr double kGridSide = 2000.0;

int drawnPixels(const QImage& image)
{
    const QRgb background = image.pixel(0, 0) & 0xFFFFFF;
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != background)
                ++drawn;
    return drawn;
}

} // namespace

class TestViewerPaperLayout : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QPointer<CSketvonDoc> m_launch;

    // References of a block one unit across in a grid 2,000 units across, and the sheet
    // "Layout1": the whole grid (its references well under a pixel) and two details of
    // opposite corners (their references whole).
    QString writeFixture(const QString& name)
    {
        OdDbDatabasePtr database = app().createDatabase(true, OdDb::kMetric);
        const OdGePoint3d last = addUnitGrid(database, kReferences, kGridSide);
        // The new drawing's own sheet.
        OdDbLayoutPtr layout = database->findLayoutNamed(OD_T("Layout1")).safeOpenObject();
        const OdDbObjectId paperId = layout->getBlockTableRecordId();
        layout.release();
        {
            OdDbBlockTableRecordPtr paper = paperId.safeOpenObject(OdDb::kForWrite);
            struct Port {
                double x, y, w, h, modelX, modelY, modelHeight;
            };
            const Port ports[] = {{210.0, 148.5, 420.0, 297.0, 210.0, 148.5, 297.0},
                                  {140.0, 148.0, 260.0, 260.0, kGridSide / 2, kGridSide / 2, kGridSide * 1.05},
                                  {340.0, 220.0, 120.0, 60.0, 0.0, 0.0, 20.0},
                                  {340.0, 80.0, 120.0, 60.0, last.x, last.y, 20.0}};
            OdInt16 number = 1;
            for (const Port& port : ports) {
                OdDbViewportPtr viewport = OdDbViewport::createObject();
                viewport->setCenterPoint(OdGePoint3d(port.x, port.y, 0.0));
                viewport->setWidth(port.w);
                viewport->setHeight(port.h);
                viewport->setNumber(number++);
                viewport->setViewCenter(OdGePoint2d(port.modelX, port.modelY));
                viewport->setViewHeight(port.modelHeight);
                viewport->setOn();
                paper->appendOdDbEntity(viewport);
            }
        }
        const QString path = m_dir.filePath(name);
        odDbWriteDxf(database.get(), OdString(path));
        return path;
    }

    CSketvonView* launchView() const { return m_launch ? m_launch->GetView() : nullptr; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        keepViewerOffline(m_dir);
        QVERIFY(app().InitInstance());
        QVERIFY(frame());
        const QString path = writeFixture(QStringLiteral("sheet.dxf"));
        m_launch = openLaunchDrawing(path, {"model", "layout1"});
        QVERIFY(m_launch);
        QVERIFY(launchView());
        frame()->resize(1000, 700);
        frame()->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame()));
    }

    // Five rounds of nine wheel steps in, nine out and a pan, each step painted before
    // the next comes, in bands on the device's own choice of threads (the drawing is
    // large enough for them): the sanitizers watch the threads, the test that the
    // program is still there and shows the sheet.
    void wheelAndPanOnTheSheet()
    {
        CSketvonView* view = launchView();
        QVERIFY(view);
        frame()->activateChildFrame(view->childFrame());
        CMyMFCTabCtrl* tabs = frame()->outputWnd()->tabs();
        QCOMPARE(tabs->tabText(1), QStringLiteral("Layout1"));
        frame()->SelectLayoutTab(QStringLiteral("Layout1"));
        QCOMPARE(m_launch->database()->currentLayoutId(), tabs->layoutIdAt(1));
        QVERIFY(view->device());
        QVERIFY(view->device()->isPaperLayout());
        QCOMPARE(view->device()->numViews(), 4);
        view->repaint();
        QVERIFY(drawnPixels(view->grab().toImage()) > 100);

        const QPoint centre(view->width() / 3, view->height() / 2);
        const auto wheel = [&](int delta) {
            QWheelEvent event(QPointF(centre), QPointF(view->mapToGlobal(centre)), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view, &event);
            view->repaint();
        };
        for (int round = 0; round < 5; ++round) {
            for (int step = 0; step < 9; ++step)
                wheel(120);
            for (int step = 0; step < 9; ++step)
                wheel(-120);
            // Dragged one way, then back the next round.
            const int sign = round % 2 ? -1 : 1;
            QTest::mousePress(view, Qt::MiddleButton, {}, centre);
            for (int dx = 10; dx <= 60; dx += 10) {
                QMouseEvent move(QEvent::MouseMove, QPointF(centre + sign * QPoint(dx, dx / 2)), Qt::NoButton,
                                 Qt::MiddleButton, Qt::NoModifier);
                QApplication::sendEvent(view, &move);
                view->repaint();
            }
            QTest::mouseRelease(view, Qt::MiddleButton, {}, centre + sign * QPoint(60, 30));
            view->repaint();
        }
        QVERIFY(view->device());
        QVERIFY(drawnPixels(view->grab().toImage()) > 100);
    }

    void cleanupTestCase() { app().ExitInstance(); }
};

int main(int argc, char* argv[])
{
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    TestViewerPaperLayout test;
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}

#include "tst_viewerpaperlayout.moc"
