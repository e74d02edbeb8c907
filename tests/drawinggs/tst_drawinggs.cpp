// Graphics devices and views: the matrices and their round trips, the device
// rectangle's flip, wheel zoom about a pixel, zoom to extents, the view count of
// layouts, pixels of a painted line, and overlays repainting alone.

#include "GsModelCache.h"
#include "GsQtDevice.h"
#include "OdAbstractViewPE.h"
#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbGsManager.h"
#include "OdDbHostAppServices.h"
#include "OdDbLayout.h"
#include "OdDbLine.h"
#include "OdDbViewport.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGiDrawableImpl.h"
#include "OdGiWorldDraw.h"
#include "OdGsDevice.h"
#include "OdGsLayoutHelper.h"
#include "OdRxSystemServices.h"
#include "TestMain.h"

#include "OdGsSelectionReactor.h"
#include "OdRxVariantValue.h"

#include <QImage>
#include <QMap>
#include <QWidget>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// A polyline drawable of its own: draws through the graphics interfaces without a database.
class PolylineDrawable : public OdGiDrawableImpl<> {
public:
    // Replaces the points and the colour index. subWorldDraw reads both members each time it runs,
    // so a call between paints shows up at the next redraw with no change notice;
    // drawableWithoutAModelIsDrawnAtEachPaint relies on this.
    void set(std::vector<OdGePoint3d> points, OdUInt16 colorIndex)
    {
        m_points = std::move(points);
        m_color = colorIndex;
    }
    // Reports no drawable flags and leaves the traits untouched, so only the colour set in
    // subWorldDraw styles the geometry.
    OdUInt32 subSetAttributes(OdGiDrawableTraits*) const override { return kDrawableNone; }
    // Sets the colour first and then emits every point as one polyline, so the whole polyline
    // takes that colour. In the pixel tests, index 1 is expected to paint as (255, 0, 0), 3 as (0,
    // 255, 0) and 5 as (0, 0, 255).
    bool subWorldDraw(OdGiWorldDraw* draw) const override
    {
        draw->subEntityTraits().setColor(m_color);
        // The vertex count is narrowed to the 32-bit count the polyline call takes.
        draw->geometry().polyline(OdInt32(m_points.size()), m_points.data());
        return true;
    }

private:
    std::vector<OdGePoint3d> m_points;
    // Colour index used when set is never called.
    OdUInt16 m_color = 1;
};

// Builds and fills a PolylineDrawable, then hands it back through the OdGiDrawable interface that
// views and models take.
OdSmartPtr<OdGiDrawable> polyline(std::vector<OdGePoint3d> points, OdUInt16 colorIndex)
{
    auto object = OdRxObjectImpl<PolylineDrawable>::createObject();
    static_cast<PolylineDrawable*>(object.get())->set(std::move(points), colorIndex);
    return OdSmartPtr<OdGiDrawable>(object.get());
}

// Loads the graphics module by file name and casts it to a GS module. A failed load or a module of
// another kind gives a null device pointer. Otherwise the result is a bitmap device, which the
// tests size with onSize and read back with getSnapShot.
OdGsDevicePtr newDevice()
{
    OdGsModulePtr module = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get());
    if (module.isNull())
        return OdGsDevicePtr();
    return module->createBitmapDevice();
}

// dynamic_cast gives null when the device is not a GsQtDevice. Callers that then use
// setAntialiasing or paintStats depend on the bitmap device being one.
DrawingRuntime::GsQtDevice* qtDevice(OdGsDevice* device)
{
    return dynamic_cast<DrawingRuntime::GsQtDevice*>(device);
}

// Pixel to a point on the view plane through the target, as the editor converts the
// mouse position.
OdGePoint3d pixelToWorld(const OdGsView* view, double x, double y)
{
    // The pixel starts at depth 0 in device space. In perspective the depth is taken from the
    // projection matrix's (2, 3) entry instead, before both matrices are inverted.
    OdGePoint3d p(x, y, 0.0);
    if (view->isPerspective())
        p.z = view->projectionMatrix()(2, 3);
    // The inverse of screen × projection takes the pixel to eye coordinates. Zeroing z then puts
    // it on the eye plane through the target, which matrixRoundTrip checks to within 1e-9 along
    // the view direction.
    p.transformBy((view->screenMatrix() * view->projectionMatrix()).inverse());
    p.z = 0.0;
    // Eye coordinates to world coordinates.
    return view->eyeToWorldMatrix() * p;
}

// Returns false at the first NaN or infinite entry of all 16. Used to check that degenerate input
// never leaves a broken matrix.
bool finiteMatrix(const OdGeMatrix3d& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m(r, c)))
                return false;
    return true;
}

// Square faces of one colour each, at a depth along z, drawn as one shell per face.
class FacesDrawable : public OdGiDrawableImpl<> {
public:
    // One axis-aligned rectangle from (x0, y0) to (x1, y1) in the plane at depth z, drawn in
    // colour index color.
    struct Face {
        double x0, y0, x1, y1, z;
        OdUInt16 color;
    };
    void set(std::vector<Face> faces) { m_faces = std::move(faces); }
    OdUInt32 subSetAttributes(OdGiDrawableTraits*) const override { return kDrawableNone; }
    // Each face sets its own colour before its shell, so faces keep distinct colours. The face
    // list is a vertex count (4) followed by indices into corners, which makes 5 entries for one
    // quadrilateral.
    bool subWorldDraw(OdGiWorldDraw* draw) const override
    {
        for (const Face& f : m_faces) {
            draw->subEntityTraits().setColor(f.color);
            const OdGePoint3d corners[4] = {{f.x0, f.y0, f.z}, {f.x1, f.y0, f.z}, {f.x1, f.y1, f.z}, {f.x0, f.y1, f.z}};
            const OdInt32 faceList[5] = {4, 0, 1, 2, 3};
            draw->geometry().shell(4, corners, 5, faceList);
        }
        return true;
    }

private:
    std::vector<Face> m_faces;
};

// Collects the transient drawables a selection reports.
class Collector : public OdGsSelectionReactor {
public:
    // Stores each reported path's transient drawable in report order. Returning kContinue keeps
    // the selection going after the first hit, so found can hold several entries.
    OdUInt32 selected(const OdGiPathNode& node, const OdGiViewport&) override
    {
        found.push_back(node.transientDrawable());
        return kContinue;
    }
    std::vector<const OdGiDrawable*> found;
};

} // namespace

class TestDrawingGs : public QObject {
    Q_OBJECT

private:
    // Passed to odInitialize in initTestCase. m_services creates the databases for the layout
    // tests.
    OdStaticRxObject<OdPlainSystemServices> m_system;
    OdStaticRxObject<OdDbHostAppServices> m_services;

private slots:
    // Runs once before the first test slot; cleanupTestCase runs once after the last.
    void initTestCase() { odInitialize(&m_system); }
    void cleanupTestCase() { odUninitialize(); }

    // Checks that the same module newDevice relies on loads, is a GS module and yields a device.
    // The later slots use newDevice's result without a null check.
    void moduleLoadsByName()
    {
        OdRxModulePtr module = odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv"));
        QVERIFY(!module.isNull());
        QVERIFY(!OdGsModule::cast(module.get()).isNull());
        QVERIFY(!newDevice().isNull());
    }

    // Each row gives a view direction (dx, dy, dz), from target to position, and a pixel on an 800
    // × 600 device. The rows cover parallel and perspective projections, looking straight down,
    // obliquely and from the side.
    void matrixRoundTrip_data()
    {
        QTest::addColumn<bool>("perspective");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("dz");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("parallel top") << false << 0.0 << 0.0 << 1.0 << 123.0 << 45.0;
        QTest::newRow("parallel iso") << false << -1.0 << -1.0 << 1.0 << 700.0 << 10.0;
        QTest::newRow("perspective top") << true << 0.0 << 0.0 << 1.0 << 321.0 << 456.0;
        QTest::newRow("perspective side") << true << 1.0 << 0.0 << 0.0 << 5.0 << 590.0;
    }

    // Checks the matrix composition, the pixel→world→pixel round trip, and that the target maps to
    // the device centre.
    void matrixRoundTrip()
    {
        QFETCH(bool, perspective);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(double, dz);
        const OdGeVector3d direction(dx, dy, dz);
        QFETCH(double, x);
        QFETCH(double, y);
        OdGsDevicePtr device = newDevice();
        OdGsViewPtr view = device->createView();
        device->addView(view);
        device->onSize(OdGsDCRect(0, 800, 600, 0));
        const OdGePoint3d target(10, 20, 30);
        // The position lies 50 units from the target along the direction; for the "top" rows that
        // is (10, 20, 80). When the direction is parallel to z, z cannot serve as the up vector,
        // so y is used; otherwise up is z. The field is 40 × 30, which matches the 4:3 device.
        view->setView(target + direction * 50.0, target, OdGeVector3d(0, 0, 1).isParallelTo(direction) ? OdGeVector3d(0, 1, 0) : OdGeVector3d(0, 0, 1),
                      40.0, 30.0, perspective ? OdGsView::kPerspective : OdGsView::kParallel);
        // The composition the editor computes with.
        QVERIFY(view->worldToDeviceMatrix().isEqualTo(view->screenMatrix() * view->projectionMatrix() * view->viewingMatrix()));
        // Pixel to the target plane and back to the same pixel.
        const OdGePoint3d world = pixelToWorld(view, x, y);
        // The back-projected point must lie on the plane through the target perpendicular to the
        // direction: its offset from the target has no component along the direction.
        QVERIFY(std::fabs((world - target).dotProduct(direction.normal())) < 1e-9);
        // Forward again through the full world-to-device matrix. It must return the starting pixel
        // to within 1e-6.
        const OdGePoint3d device2 = view->worldToDeviceMatrix() * world;
        QVERIFY2(std::fabs(device2.x - x) < 1e-6 && std::fabs(device2.y - y) < 1e-6,
                 qPrintable(QString("%1 %2").arg(device2.x).arg(device2.y)));
        // The target lands in the middle of the device.
        const OdGePoint3d centre = view->worldToDeviceMatrix() * target;
        // The target projects to the middle of the 800 × 600 device: (400, 300).
        QCOMPARE(centre.x, 400.0);
        QCOMPARE(centre.y, 300.0);
    }

    // Checks that the order of the rectangle's y bounds decides whether world y up becomes pixel y
    // down.
    void deviceRectangleFlipsY()
    {
        OdGsDevicePtr device = newDevice();
        OdGsViewPtr view = device->createView();
        device->addView(view);
        // The view spans 100 × 100 world units around the origin on a 500 × 500 device, so one
        // unit is 5 pixels.
        view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 100.0, 100.0);
        // Bottom-left (0, 500) to top-right (500, 0): world y up is pixel y down.
        device->onSize(OdGsDCRect(0, 500, 500, 0));
        // With the flip, world (0, 0) maps to pixel row 250 and world (0, 10) to row 200, above it
        // on screen. The lower-left world corner (-50, -50) maps to pixel (0, 500).
        const OdGeMatrix3d m = view->worldToDeviceMatrix();
        QVERIFY((m * OdGePoint3d(0, 10, 0)).y < (m * OdGePoint3d(0, 0, 0)).y);
        QCOMPARE((m * OdGePoint3d(-50, -50, 0)).x, 0.0);
        QCOMPARE((m * OdGePoint3d(-50, -50, 0)).y, 500.0);
        // Given top-left to bottom-right instead, nothing is flipped.
        device->onSize(OdGsDCRect(0, 500, 0, 500));
        // Without the flip the same world point goes below the centre: row 250 + 10 × 5 = 300.
        QVERIFY((view->worldToDeviceMatrix() * OdGePoint3d(0, 10, 0)).y > 250.0);
    }

    // Checks that the view widens its field to keep pixels square, and how zoom and dolly change
    // it.
    void pixelsStaySquare()
    {
        OdGsDevicePtr device = newDevice();
        OdGsViewPtr view = device->createView();
        device->addView(view);
        device->onSize(OdGsDCRect(0, 1000, 500, 0));
        view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 100.0, 100.0);
        // On a 1000 × 500 device, the requested 100 × 100 field is widened to 200 × 100 to match
        // the 2:1 device.
        QCOMPARE(view->fieldWidth(), 200.0);
        QCOMPARE(view->fieldHeight(), 100.0);
        OdGePoint2d density;
        view->getNumPixelsInUnitSquare(OdGePoint3d(), density);
        // 1000 pixels across 200 units gives 5 pixels per world unit.
        QCOMPARE(density.x, 5.0);
        // A zoom factor of 2 halves the field: height 100 becomes 50.
        view->zoom(2.0);
        QCOMPARE(view->fieldHeight(), 50.0);
        // In this top view the dolly moves target and position together by 10 along x, so the view
        // direction is unchanged.
        view->dolly(OdGeVector3d(10, 0, 0));
        QVERIFY(view->target().isEqualTo(OdGePoint3d(10, 0, 0)));
        QVERIFY(view->position().isEqualTo(OdGePoint3d(10, 0, 1)));
    }

    // The editor's wheel zoom: dolly the pixel to the centre, zoom, dolly back.
    void wheelZoomKeepsThePointUnderTheCursor_data()
    {
        // The wheel factors: 1 / 0.6 ≈ 1.667 zooms in and 0.6 zooms out.
        QTest::addColumn<double>("factor");
        QTest::newRow("in") << 1.0 / 0.6;
        QTest::newRow("out") << 0.6;
    }

    // Checks that the world point under the cursor pixel is the same before and after the
    // three-step wheel zoom.
    void wheelZoomKeepsThePointUnderTheCursor()
    {
        QFETCH(double, factor);
        OdGsDevicePtr device = newDevice();
        OdGsViewPtr view = device->createView();
        device->addView(view);
        device->onSize(OdGsDCRect(0, 800, 600, 0));
        view->setView(OdGePoint3d(5, 5, 10), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 80.0, 60.0);
        // A pixel well away from the 800 × 600 centre, so the dolly offsets are large.
        const int x = 613, y = 97;
        const OdGePoint3d before = pixelToWorld(view, x, y);
        // Converts a pixel offset into an eye-space vector through the inverse of screen ×
        // projection. Being a vector, it takes no translation from the matrices, only scale and
        // the y flip. The offset is negated before the dolly.
        auto dolly = [&](double dx, double dy) {
            OdGeVector3d v(-dx, -dy, 0.0);
            v.transformBy((view->screenMatrix() * view->projectionMatrix()).inverse());
            view->dolly(v);
        };
        // The projected camera position is the view centre in pixels: (400, 300) here. Rounding to
        // whole pixels with floor(+0.5) makes vx = 613 − 400 = 213 and vy = 97 − 300 = −203.
        const OdGePoint3d pos = view->worldToDeviceMatrix() * view->position();
        const double vx = x - std::floor(pos.x + 0.5), vy = y - std::floor(pos.y + 0.5);
        // dolly(−vx, −vy) moves the view by (vx, vy) pixels, which brings the cursor point to the
        // centre. The zoom then scales about that centre, and the second dolly moves back by the
        // same pixel count at the new scale.
        dolly(-vx, -vy);
        view->zoom(factor);
        dolly(vx, vy);
        const OdGePoint3d after = pixelToWorld(view, x, y);
        // The point under pixel (613, 97) must match the one before the zoom to within 1e-9.
        QVERIFY2(before.distanceTo(after) < 1e-9, qPrintable(QString::number(before.distanceTo(after))));
    }

    // Checks that a view with no size and a series of invalid calls keep finite, invertible
    // matrices. After the view is set, none of the invalid calls may change its world-to-device
    // matrix.
    void degenerateCallsLeaveTheViewAlone()
    {
        OdGsDevicePtr device = newDevice();
        OdGsViewPtr view = device->createView();
        device->addView(view);
        // No size yet: matrices are still finite and invertible.
        QVERIFY(finiteMatrix(view->worldToDeviceMatrix()));
        // Before any onSize the matrix must still be invertible, so pixelToWorld can be used at
        // once.
        QVERIFY(!view->worldToDeviceMatrix().isSingular());
        device->update(); // nothing to paint on: no-op
        QImage image;
        // With no size there is nothing to capture, so the snapshot reports failure.
        QVERIFY(!device->getSnapShot(image, OdGsDCRect()));
        device->onSize(OdGsDCRect(0, 0, 0, 0)); // ignored
        device->onSize(OdGsDCRect(0, 400, 300, 0));
        view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 40.0, 30.0);
        // Reference matrix for a valid 40 × 30 field on a 400 × 300 device. Every call up to the
        // check below must leave it unchanged.
        const OdGeMatrix3d before = view->worldToDeviceMatrix();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Zero, negative, NaN, infinite and overflowing zoom factors are each expected to be
        // refused.
        view->zoom(0.0);
        view->zoom(-2.0);
        view->zoom(nan);
        view->zoom(std::numeric_limits<double>::infinity());
        view->zoom(1e300); // a field no matrix could hold
        // A zero-width field and a NaN position are each expected to be refused as a whole.
        view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 0.0, 30.0);
        view->setView(OdGePoint3d(nan, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 10.0, 30.0);
        view->dolly(OdGeVector3d(nan, 0, 0));
        // A box whose minimum exceeds its maximum, and a box of a single point, give no area to
        // frame.
        view->zoomExtents(OdGePoint3d(1, 1, 1), OdGePoint3d(0, 0, 0)); // empty box
        view->zoomExtents(OdGePoint3d(3, 3, 0), OdGePoint3d(3, 3, 0)); // a single point
        OdGeExtents3d empty;
        // A default-constructed extents holds no points, so zooming to it reports false.
        QVERIFY(!OdAbstractViewPE::cast(view.get())->zoomExtents(view, &empty));
        // Exact equality: none of the calls above may have moved the view, even slightly.
        QVERIFY(view->worldToDeviceMatrix().isEqualTo(before));
        // Position on the target keeps the direction it had.
        view->setView(OdGePoint3d(2, 2, 0), OdGePoint3d(2, 2, 0), OdGeVector3d(0, 1, 0), 40.0, 30.0);
        // Position equal to the target gives no direction. The view must keep the last one, (0, 0,
        // 1), from the setView above.
        QVERIFY(finiteMatrix(view->worldToDeviceMatrix()));
        QVERIFY((view->position() - view->target()).isCodirectionalTo(OdGeVector3d(0, 0, 1)));
        // An up vector along the direction is replaced by a perpendicular one.
        view->setView(OdGePoint3d(0, 0, 5), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 1), 40.0, 30.0);
        // With up along the view direction, a perpendicular up must be chosen, or the matrix would
        // be singular.
        QVERIFY(finiteMatrix(view->worldToDeviceMatrix()));
        QVERIFY(!view->worldToDeviceMatrix().isSingular());
    }

    // Render mode numbers as passed to setMode. "accepted" says whether the view takes the mode.
    void renderModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("2d") << 0 << true;
        QTest::newRow("wireframe") << 1 << true;
        QTest::newRow("hidden line") << 2 << false;
        QTest::newRow("flat") << 3 << true;
        QTest::newRow("gouraud") << 4 << true;
        QTest::newRow("flat with wires") << 5 << false;
        QTest::newRow("gouraud with wires") << 6 << false;
    }

    // Starts from wireframe (1). An accepted mode is returned by mode(); a refused one returns
    // false and leaves mode() at 1.
    void renderModes()
    {
        QFETCH(int, mode);
        QFETCH(bool, accepted);
        OdGsDevicePtr device = newDevice();
        OdGsViewPtr view = device->createView();
        view->setMode(OdGsView::kWireframe);
        QCOMPARE(view->setMode(OdGsView::RenderMode(mode)), accepted);
        QCOMPARE(int(view->mode()), accepted ? mode : 1);
    }

    // Checks exact pixel colours of a line: the background is black and antialiasing is off, so
    // each pixel is either the line's colour or black.
    void paintsALineInItsColour()
    {
        OdGsDevicePtr device = newDevice();
        device->setBackgroundColor(ODRGB(0, 0, 0));
        qtDevice(device)->setAntialiasing(false);
        OdGsViewPtr view = device->createView();
        device->addView(view);
        // 200 × 100 pixels showing a 200 × 100 field gives one pixel per world unit, centred at
        // pixel (100, 50).
        device->onSize(OdGsDCRect(0, 200, 100, 0));
        view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 200.0, 100.0);
        OdGsModelPtr model = device->createModel();
        // A red horizontal line through the middle, from x -50 to 50.
        OdSmartPtr<OdGiDrawable> line = polyline({OdGePoint3d(-50, 0.25, 0), OdGePoint3d(50, 0.25, 0)}, 1);
        // World y 0.25 maps to device y 50 − 0.25 = 49.75, which lies inside row 49. x from −50 to
        // 50 covers columns 50 to 150.
        view->add(line, model);
        device->update();
        QImage image;
        // An empty rectangle captures the whole device, hence the 200 × 100 image.
        QVERIFY(device->getSnapShot(image, OdGsDCRect()));
        QCOMPARE(image.size(), QSize(200, 100));
        for (int x : {60, 100, 140})
            QCOMPARE(QColor(image.pixel(x, 49)), QColor(255, 0, 0));
        // Rows 10 and 90 are far above and below the line. Columns 20 and 180 lie beyond its ends
        // at 50 and 150.
        for (QPoint away : {QPoint(100, 10), QPoint(100, 90), QPoint(20, 49), QPoint(180, 49)})
            QCOMPARE(QColor(image.pixel(away)), QColor(0, 0, 0));
    }

    // Checks that changes to a direct-render overlay model repaint only the overlays. Main-pass
    // and record counts are compared before and after.
    void overlaysRepaintAlone()
    {
        OdGsDevicePtr device = newDevice();
        auto* gs = qtDevice(device);
        gs->setAntialiasing(false);
        OdGsViewPtr view = device->createView();
        device->addView(view);
        // 100 × 100 pixels for a 100 × 100 field: one pixel per unit. The red line lies in row 49
        // from column 10 to 90.
        device->onSize(OdGsDCRect(0, 100, 100, 0));
        view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 100.0, 100.0);
        OdGsModelPtr main = device->createModel();
        OdSmartPtr<OdGiDrawable> line = polyline({OdGePoint3d(-40, 0.25, 0), OdGePoint3d(40, 0.25, 0)}, 1);
        view->add(line, main);
        device->update();
        // Counters taken after the first full paint, to compare once the overlay has changed.
        const OdUInt64 mainPasses = gs->paintStats().mainPasses;
        const OdUInt64 records = main->recordCount();

        OdGsModelPtr overlay = device->createModel();
        // The overlay model renders directly. Its changes are expected to leave the main pass and
        // the main model's record count alone.
        overlay->setRenderType(OdGsModel::kDirect);
        // A green vertical marker at x 0.25, which is column 50, from row 10 to 90.
        OdSmartPtr<OdGiDrawable> marker = polyline({OdGePoint3d(0.25, -40, 0), OdGePoint3d(0.25, 40, 0)}, 3);
        view->add(marker, overlay);
        // Adding to the view invalidates it, so the next update paints.
        QVERIFY(!view->isValid());
        device->update();
        QImage image;
        QVERIFY(device->getSnapShot(image, OdGsDCRect()));
        // Column 50, row 20 lies on the marker only. Pixel (20, 49) lies on the red line only.
        QCOMPARE(QColor(image.pixel(50, 20)), QColor(0, 255, 0));
        QCOMPARE(QColor(image.pixel(20, 49)), QColor(255, 0, 0));
        // A change of the marker repaints the overlay only.
        overlay->onModified(marker, nullptr);
        // Three updates follow the overlay's creation: after the add, after onModified and after
        // the erase. Hence the check below for at least 3 overlay passes.
        device->update();
        view->erase(marker);
        device->update();
        QVERIFY(device->getSnapShot(image, OdGsDCRect()));
        // Erasing the marker clears its pixels, while the red line stays without a main repaint.
        QCOMPARE(QColor(image.pixel(50, 20)), QColor(0, 0, 0));
        QCOMPARE(QColor(image.pixel(20, 49)), QColor(255, 0, 0));
        QCOMPARE(gs->paintStats().mainPasses, mainPasses);
        QCOMPARE(main->recordCount(), records);
        QVERIFY(gs->paintStats().overlayPasses >= 3);
        // Changing the drawing itself repaints the main pass and redraws only that list.
        main->onModified(line, nullptr);
        // A change in the main model is expected to add a main pass and exactly one record, for
        // the modified line.
        device->update();
        QVERIFY(gs->paintStats().mainPasses > mainPasses);
        QCOMPARE(main->recordCount(), records + 1);
    }

    // A drawable added without a model is in no database, so no change of it is ever
    // told: it is drawn anew at each paint, with the overlays, and is never picked.
    void drawableWithoutAModelIsDrawnAtEachPaint()
    {
        // The red line here is at y 20.25, which is row 50 − 20.25 = 29.75, so row 29.
        OdGsDevicePtr device = newDevice();
        auto* gs = qtDevice(device);
        gs->setAntialiasing(false);
        OdGsViewPtr view = device->createView();
        device->addView(view);
        device->onSize(OdGsDCRect(0, 100, 100, 0));
        view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 100.0, 100.0);
        OdGsModelPtr main = device->createModel();
        view->add(polyline({OdGePoint3d(-40, 20.25, 0), OdGePoint3d(40, 20.25, 0)}, 1), main);
        device->update();
        const OdUInt64 mainPasses = gs->paintStats().mainPasses;
        const OdUInt64 records = main->recordCount();

        auto object = OdRxObjectImpl<PolylineDrawable>::createObject();
        auto* drag = static_cast<PolylineDrawable*>(object.get());
        drag->set({OdGePoint3d(0.25, -40, 0), OdGePoint3d(0.25, 0, 0)}, 3);
        // Added with a null model; the view places it in an overlay model, as the next check
        // shows.
        QVERIFY(view->add(drag, nullptr));
        QVERIFY(view->drawables().back().model->isOverlay());
        // The green drag line covers column 50 from row 50 (world y 0) to row 90 (world y −40).
        device->update();
        QImage image;
        QVERIFY(device->getSnapShot(image, OdGsDCRect()));
        QCOMPARE(QColor(image.pixel(50, 70)), QColor(0, 255, 0));
        for (int step = 1; step <= 3; ++step) {
            // Moved without a word to anyone: the redraw alone shows it.
            const double x = 0.25 + 10.0 * step;
            drag->set({OdGePoint3d(x, -40, 0), OdGePoint3d(x, 0, 0)}, 3);
            view->invalidateOverlays();
            device->update();
            QVERIFY(device->getSnapShot(image, OdGsDCRect()));
            QCOMPARE(QColor(image.pixel(50 + 10 * step, 70)), QColor(0, 255, 0));
            QCOMPARE(QColor(image.pixel(50 + 10 * (step - 1), 70)), QColor(0, 0, 0));
            // The red line in the main model must survive every overlay repaint.
            QCOMPARE(QColor(image.pixel(20, 29)), QColor(255, 0, 0));
        }
        // Three overlay-only redraws left the main pass count and the main model's records
        // unchanged.
        QCOMPARE(gs->paintStats().mainPasses, mainPasses);
        QCOMPARE(main->recordCount(), records);
        // A box around column 80, row 70, where the drag line now lies. The selection still
        // reports nothing, since drawables without a model are not picked.
        const OdGsDCPoint box[2] = {OdGsDCPoint(75, 65), OdGsDCPoint(85, 75)};
        Collector picked;
        view->select(box, 2, &picked, OdGsView::kCrossing);
        QVERIFY(picked.found.empty());
        // erase returns true for the drawable added without a model. After the next update its
        // last column is black.
        QVERIFY(view->erase(drag));
        device->update();
        QVERIFY(device->getSnapShot(image, OdGsDCRect()));
        QCOMPARE(QColor(image.pixel(80, 70)), QColor(0, 0, 0));
    }

    // Checks crossing selection: an empty result before the device has a size, then one hit per
    // box afterwards. No update is called, so selection here does not depend on a paint.
    void selectReportsWhatLiesUnderTheBox()
    {
        OdGsDevicePtr device = newDevice();
        OdGsViewPtr view = device->createView();
        device->addView(view);
        view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 100.0, 100.0);
        OdGsModelPtr model = device->createModel();
        OdSmartPtr<OdGiDrawable> horizontal = polyline({OdGePoint3d(-40, 0, 0), OdGePoint3d(40, 0, 0)}, 1);
        OdSmartPtr<OdGiDrawable> vertical = polyline({OdGePoint3d(30, -40, 0), OdGePoint3d(30, 40, 0)}, 2);
        view->add(horizontal, model);
        view->add(vertical, model);
        // A 10 × 10 pixel box around the centre. The horizontal line at world y 0 crosses it at
        // row 50. The vertical line at world x 30 is at column 80, outside the box.
        const OdGsDCPoint box[2] = {OdGsDCPoint(45, 45), OdGsDCPoint(55, 55)};
        Collector beforeSize;
        view->select(box, 2, &beforeSize, OdGsView::kCrossing);
        // The view has no size yet, so no pixel maps to any geometry.
        QVERIFY(beforeSize.found.empty()); // no pixels yet: nothing under any point
        device->onSize(OdGsDCRect(0, 100, 100, 0));
        Collector centre;
        view->select(box, 2, &centre, OdGsView::kCrossing);
        QCOMPARE(int(centre.found.size()), 1);
        QCOMPARE(centre.found[0], horizontal.get());
        Collector right;
        // Columns 76 to 84 contain column 80 of the vertical line. Rows 10 to 20 are world y 40 to
        // 30, far from the horizontal line at row 50.
        const OdGsDCPoint rightBox[2] = {OdGsDCPoint(76, 10), OdGsDCPoint(84, 20)};
        view->select(rightBox, 2, &right, OdGsView::kCrossing);
        QCOMPARE(int(right.found.size()), 1);
        QCOMPARE(right.found[0], vertical.get());
    }

    // Wireframe shows face edges only; the shaded modes fill faces, the nearest on top
    // whatever order they were drawn in.
    void shadedModesFillFacesByDepth()
    {
        OdGsDevicePtr device = newDevice();
        qtDevice(device)->setAntialiasing(false);
        OdGsViewPtr view = device->createView();
        device->addView(view);
        device->onSize(OdGsDCRect(0, 100, 100, 0));
        // The camera looks down from z 10 onto a 100 × 100 field on 100 × 100 pixels. Pixel (px,
        // py) shows world (px − 50, 50 − py).
        view->setView(OdGePoint3d(0, 0, 10), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 100.0, 100.0);
        auto object = OdRxObjectImpl<FacesDrawable>::createObject();
        // The near (z 5) red face first, the far (z -5) green one after it, overlapping.
        static_cast<FacesDrawable*>(object.get())->set({{-30, -30, 10, 10, 5.0, 1}, {-10, -10, 30, 30, -5.0, 3}});
        // The red face covers columns 20 to 60 and rows 40 to 80. The green face covers columns 40
        // to 80 and rows 20 to 60. They overlap over columns 40 to 60 and rows 40 to 60.
        view->add(object.get(), device->createModel());
        QImage image;
        view->setMode(OdGsView::kWireframe);
        device->update();
        QVERIFY(device->getSnapShot(image, OdGsDCRect()));
        // Pixel (50, 50) is world (0, 0), inside both faces but on no edge. Wireframe draws only
        // edges, so it stays black.
        QCOMPARE(QColor(image.pixel(50, 50)), QColor(0, 0, 0));
        // Flat shading is one of the accepted modes (see renderModes), so setMode returns true.
        QVERIFY(view->setMode(OdGsView::kFlatShaded));
        device->update();
        QVERIFY(device->getSnapShot(image, OdGsDCRect()));
        // Pixel (45, 55) is world (−5, −5), inside both faces. The red face at z 5 is nearer the
        // camera at z 10, so it shows although it was drawn first.
        QCOMPARE(QColor(image.pixel(45, 55)), QColor(255, 0, 0)); // both faces: the near one
        QCOMPARE(QColor(image.pixel(70, 30)), QColor(0, 255, 0)); // only the far one
        QCOMPARE(QColor(image.pixel(5, 5)), QColor(0, 0, 0));
        // A front clip between the two faces leaves only the far one.
        view->setFrontClip(0.0);
        // The front clip at 0 is expected to fall between the red face at z 5 and the green face
        // at z −5.
        view->setEnableFrontClip(true);
        device->update();
        QVERIFY(device->getSnapShot(image, OdGsDCRect()));
        // With the near face clipped away, (45, 55) shows the green face behind it. (35, 65),
        // which is world (−15, −15), was inside the red face only and turns black.
        QCOMPARE(QColor(image.pixel(45, 55)), QColor(0, 255, 0));
        QCOMPARE(QColor(image.pixel(35, 65)), QColor(0, 0, 0));
    }

    // Highlighting the whole of an entity is taken into what was drawn, with nothing
    // drawn again; a reference whose nested entity is highlighted on its own is drawn
    // again when it goes off, so that the nested one stays lit. A change (opened for
    // write) draws that entity again, and the entity is found where it went.
    void highlightingAnEntity()
    {
        // Block B holds two lines, at y 0 and y 1; nestedId is the first. Model space holds a line
        // along x, a line along y, and a reference to B at (20, 0).
        OdDbDatabasePtr db = m_services.createDatabase(true, OdDb::kMetric);
        OdDbObjectId lineId, otherId, insertId, nestedId;
        {
            // The scope ends the write access of every opened object before the layout reads the
            // database.
            OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
            OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
            block->setName(OD_T("B"));
            blocks->add(block);
            for (int i = 0; i < 2; ++i) {
                OdDbLinePtr part = OdDbLine::createObject();
                part->setStartPoint(OdGePoint3d(0, i, 0));
                part->setEndPoint(OdGePoint3d(5, i, 0));
                const OdDbObjectId id = block->appendOdDbEntity(part);
                if (i == 0)
                    nestedId = id;
            }
            OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
            OdDbLinePtr line = OdDbLine::createObject();
            line->setEndPoint(OdGePoint3d(10, 0, 0));
            lineId = space->appendOdDbEntity(line);
            OdDbLinePtr other = OdDbLine::createObject();
            other->setEndPoint(OdGePoint3d(0, 10, 0));
            otherId = space->appendOdDbEntity(other);
            OdDbBlockReferencePtr insert = OdDbBlockReference::createObject();
            insert->setBlockTableRecord(block->objectId());
            insert->setPosition(OdGePoint3d(20, 0, 0));
            insertId = space->appendOdDbEntity(insert);
        }
        OdStaticRxObject<OdGiContextForDbDatabase> context;
        context.setDatabase(db, false);
        OdGsDevicePtr device = newDevice();
        // Sets up the device's views for the active layout. The checks below then compare the
        // layout model's record count and read each list's lit primitives.
        OdGsLayoutHelperPtr layout = OdDbGsManager::setupActiveLayoutViews(device, &context);
        layout->onSize(OdGsDCRect(0, 100, 100, 0));
        layout->update();
        OdGsModel* model = layout->gsModel();
        QVERIFY(model);
        OdGsView* view = layout->viewAt(0);
        OdDbBlockTableRecordPtr modelSpace = db->getModelSpaceId().safeOpenObject();
        // Per entity of the model space in the area, its primitives as "+" (lit) and "-".
        auto drawn = [&](const OdGeExtents3d* area = nullptr) {
            // Maps each model-space entity to one character per primitive of its list: "+" when
            // lit, "-" otherwise. A list without a shape maps to an empty string. The optional
            // area limits which lists are visited.
            QMap<OdDbStub*, QString> lit;
            model->cache().forEachList(modelSpace.get(), *view, area, [&](const DrawingRuntime::GsListRef& ref) {
                QString marks;
                if (const DrawingRuntime::GsShape* shape = ref.list->shape())
                    for (const DrawingRuntime::GsPackedPrimitive& primitive : shape->primitives)
                        marks += ref.list->isLit(primitive) ? QLatin1Char('+') : QLatin1Char('-');
                lit[ref.id] = marks;
            });
            return lit;
        };
        auto highlight = [](const OdDbObjectId& id, bool on) { OdDbEntityPtr(id.safeOpenObject())->highlight(on); };
        // Records after the first full update. Highlighting alone is expected to leave this count
        // unchanged.
        const OdUInt64 records = model->recordCount();
        QVERIFY(layout->isValid());

        // Whole-entity highlights on the line and the reference. Both must invalidate the layout
        // yet be taken into the existing lists without drawing again.
        highlight(lineId, true);
        highlight(insertId, true);
        QVERIFY(!layout->isValid());
        layout->update();
        QCOMPARE(model->recordCount(), records);
        QMap<OdDbStub*, QString> lit = drawn();
        QCOMPARE(lit.value(lineId), QStringLiteral("+"));
        QCOMPARE(lit.value(otherId), QStringLiteral("-"));
        // The reference's list holds the two block lines, and both are lit.
        QCOMPARE(lit.value(insertId), QStringLiteral("++"));

        // The reference goes off while its first nested line is highlighted alone. That costs
        // exactly one new record, the reference's, after which only its first primitive is lit.
        highlight(lineId, false);
        highlight(nestedId, true);
        highlight(insertId, false);
        layout->update();
        QCOMPARE(model->recordCount(), records + 1); // the reference only
        lit = drawn();
        QCOMPARE(lit.value(lineId), QStringLiteral("-"));
        QCOMPARE(lit.value(insertId), QStringLiteral("+-"));
        highlight(nestedId, false);

        {
            // The moved line is drawn again in the next update. The record count across the two
            // changes becomes records + 2.
            OdDbLinePtr other = otherId.safeOpenObject(OdDb::kForWrite);
            other->setStartPoint(OdGePoint3d(100, 100, 0));
            other->setEndPoint(OdGePoint3d(110, 100, 0));
        }
        layout->update();
        QCOMPARE(model->recordCount(), records + 2);
        const OdGeExtents3d there(OdGePoint3d(99, 99, -1), OdGePoint3d(111, 101, 1));
        // Within a box around the line's new place, that line is the only model-space entity
        // listed.
        QCOMPARE(drawn(&there).keys(), QList<OdDbStub*>{otherId});
        const OdGeExtents3d before(OdGePoint3d(-1, 5, -1), OdGePoint3d(1, 11, 1));
        // Its old place, around (0, 5) to (0, 10), no longer lists it.
        QVERIFY(!drawn(&before).contains(otherId));
        // Releases the layout helper and then the device, before the context and the database go
        // out of scope.
        layout = nullptr;
        device = nullptr;
    }

    // Checks that a device given a widget through the "WindowHWND" property paints into that
    // widget.
    void paintsOnTheWidgetItIsGiven()
    {
        QWidget widget;
        widget.resize(120, 80);
        OdGsDevicePtr device = newDevice();
        qtDevice(device)->setAntialiasing(false);
        // The widget's address goes into the property as a 64-bit integer.
        device->properties()->putAt(OD_T("WindowHWND"),
                                    OdRxVariantValue::create(OdVariant(OdInt64(reinterpret_cast<quintptr>(&widget)))));
        OdGsViewPtr view = device->createView();
        device->addView(view);
        device->onSize(OdGsDCRect(0, 120, 80, 0));
        view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 120.0, 80.0);
        // On 120 × 80 pixels showing 120 × 80 units, y 0.25 is row 40 − 0.25 = 39.75, so row 39.
        // The line spans columns 10 to 110 in colour index 5, which is expected as blue.
        OdSmartPtr<OdGiDrawable> line = polyline({OdGePoint3d(-50, 0.25, 0), OdGePoint3d(50, 0.25, 0)}, 5);
        view->add(line, device->createModel());
        device->update();
        const QImage shown = widget.grab().toImage();
        // The widget must show what the device painted: blue on the line, black away from it.
        QCOMPARE(QColor(shown.pixel(60, 39)), QColor(0, 0, 255));
        QCOMPARE(QColor(shown.pixel(60, 10)), QColor(0, 0, 0));
    }

    void zoomExtentsShowsEveryEntity()
    {
        OdDbDatabasePtr db = m_services.createDatabase(true, OdDb::kMetric);
        // Three lines spread from x −500 to 1200 and y −310 to 950, far beyond any default view.
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        const OdGePoint3d ends[][2] = {{{-500, 20, 0}, {-400, 30, 0}}, {{1000, 900, 0}, {1200, 950, 0}}, {{0, -300, 0}, {5, -310, 0}}};
        std::vector<OdDbObjectId> ids;
        for (const auto& e : ends) {
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(e[0]);
            line->setEndPoint(e[1]);
            ids.push_back(space->appendOdDbEntity(line));
        }
        // Ends write access to model space before the layout helper reads it.
        space = nullptr;
        OdStaticRxObject<OdGiContextForDbDatabase> context;
        context.setDatabase(db, false);
        OdGsDevicePtr device = newDevice();
        OdGsLayoutHelperPtr layout = OdDbGsManager::setupActiveLayoutViews(device, &context);
        QVERIFY(!layout.isNull());
        // A model-space layout gives a single view, which is also the active one.
        QCOMPARE(layout->numViews(), 1);
        QVERIFY(!layout->isPaperLayout());
        layout->onSize(OdGsDCRect(0, 640, 480, 0));
        OdGsView* view = layout->activeView();
        QVERIFY(view == layout->viewAt(0));
        // Zooming to extents must report success.
        QVERIFY(OdAbstractViewPE::cast(view)->zoomExtents(view));
        const OdGeMatrix3d m = view->worldToDeviceMatrix();
        // After the zoom, every endpoint must land inside the 640 × 480 device.
        for (const auto& e : ends)
            for (const OdGePoint3d& p : e) {
                const OdGePoint3d d = m * p;
                QVERIFY2(d.x >= 0 && d.x <= 640 && d.y >= 0 && d.y <= 480, qPrintable(QString("%1 %2").arg(d.x).arg(d.y)));
            }
        layout->update();
        // The linked viewport record answers the view.
        OdDbObjectPtr record = db->activeViewportId().openObject();
        // The active viewport record must hand back the same view the layout uses.
        QVERIFY(!record.isNull());
        QCOMPARE(OdDbAbstractViewportData::cast(record.get())->gsView(record), view);
        layout = nullptr;
        device = nullptr;
    }

    void wideNestsDrawWhatThePixelsShow_data()
    {
        // shape picks the nest built below: 0 scaled nest, 1 unscaled nest, 2 rectangular array.
        // maxX and maxY are the expected upper corner of the extents, whose lower corner is the
        // origin.
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("maxX");
        QTest::addColumn<double>("maxY");
        // 10 blocks, each a line placing the next 4 times: 262144 placements of the
        // innermost block, each at a place of its own, half the size of its parent.
        QTest::newRow("nest spread out") << 0 << 1.0 << 1.0;
        // 12 blocks with copies 2 apart and not scaled: 4.2 million placements that
        // land on one another.
        QTest::newRow("nest overlapping") << 1 << 67.0 << 1.0;
        // 30000 x 30000 cells of a one-line block, 1 apart.
        QTest::newRow("array of 900 million cells") << 2 << 29999.5 << 29999.5;
    }

    // Checks that extents, pixel output and model memory stay bounded for a reference nest with a
    // huge number of placements.
    void wideNestsDrawWhatThePixelsShow()
    {
        QFETCH(int, shape);
        QFETCH(double, maxX);
        QFETCH(double, maxY);
        OdDbDatabasePtr db = m_services.createDatabase(true, OdDb::kMetric);
        // Each call opens the block table for write, adds a new named record, and returns its id.
        const auto addBlock = [&db](const OdString& name) {
            OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
            OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
            block->setName(name);
            return blocks->add(block);
        };
        // Opens the block for write only for the append, so the record is released before the next
        // call opens it again.
        const auto append = [](const OdDbObjectId& blockId, OdDbEntity* entity) {
            OdDbBlockTableRecordPtr block = blockId.safeOpenObject(OdDb::kForWrite);
            return block->appendOdDbEntity(entity);
        };
        // A line from the origin to (x1, y1).
        const auto line = [](double x1, double y1) {
            OdDbLinePtr entity = OdDbLine::createObject();
            entity->setEndPoint(OdGePoint3d(x1, y1, 0));
            return entity;
        };
        OdDbObjectId top;
        // A 30000 × 30000 array, 1 apart, of a cell whose line ends at (0.5, 0.5). The far corner
        // is 29999 + 0.5 = 29999.5 on both axes.
        if (shape == 2) {
            const OdDbObjectId cell = addBlock(OD_T("CELL"));
            append(cell, line(0.5, 0.5));
            OdDbMInsertBlockPtr array = OdDbMInsertBlock::createObject();
            array->setBlockTableRecord(cell);
            array->setColumns(30000);
            array->setRows(30000);
            array->setColumnSpacing(1.0);
            array->setRowSpacing(1.0);
            top = append(db->getModelSpaceId(), array);
        } else {
            // Every block holds a line to (1, 1). Each block except the last places the next one 4
            // times, giving 4^9 = 262144 innermost placements with 10 levels and 4^11 = 4194304
            // with 12.
            const int levels = shape == 0 ? 10 : 12;
            std::vector<OdDbObjectId> blocks;
            for (int i = 0; i < levels; ++i) {
                blocks.push_back(addBlock(OdString(QString("NEST%1").arg(i))));
                append(blocks.back(), line(1.0, 1.0));
            }
            for (int i = 0; i + 1 < levels; ++i)
                for (int k = 0; k < 4; ++k) {
                    OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
                    reference->setBlockTableRecord(blocks[std::size_t(i + 1)]);
                    if (shape == 0) {
                        // Shape 0: the four copies go to (0, 0), (0.5, 0), (0, 0.5) and (0.5, 0.5)
                        // at half scale. Each child stays within its parent's unit square, so the
                        // extents stay (0, 0) to (1, 1).
                        reference->setPosition(OdGePoint3d(k % 2 * 0.5, k / 2 * 0.5, 0));
                        reference->setScaleFactors(OdGeVector3d(0.5, 0.5, 0.5));
                    } else {
                        // Shape 1: copies at x 0, 2, 4 and 6, unscaled. Each of the 11 nesting
                        // steps adds up to 6, so x reaches 11 × 6 + 1 = 67, while y stays at 1.
                        reference->setPosition(OdGePoint3d(2.0 * k, 0, 0));
                    }
                    append(blocks[std::size_t(i)], reference);
                }
            // A single reference to the outermost block, or the array above, is the only
            // model-space entity.
            OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
            reference->setBlockTableRecord(blocks.front());
            top = append(db->getModelSpaceId(), reference);
        }
        // Extents without walking every placement.
        OdGeExtents3d box;
        // The extents must equal the derived (maxX, maxY) corner exactly, as the row comments give
        // them.
        QCOMPARE(OdDbEntityPtr(top.safeOpenObject())->getGeomExtents(box), eOk);
        QVERIFY2(box.minPoint().isEqualTo(OdGePoint3d(0, 0, 0)) && box.maxPoint().isEqualTo(OdGePoint3d(maxX, maxY, 0)),
                 qPrintable(QString("%1 %2").arg(box.maxPoint().x).arg(box.maxPoint().y)));

        OdStaticRxObject<OdGiContextForDbDatabase> context;
        context.setDatabase(db, false);
        OdGsDevicePtr device = newDevice();
        OdGsLayoutHelperPtr layout = OdDbGsManager::setupActiveLayoutViews(device, &context);
        layout->onSize(OdGsDCRect(0, 160, 120, 0));
        OdGsView* view = layout->viewAt(0);
        QVERIFY(OdAbstractViewPE::cast(view)->zoomExtents(view));
        // The whole of it framed: its far corner in the picture.
        const OdGePoint3d far = view->worldToDeviceMatrix() * OdGePoint3d(maxX, maxY, 0);
        // On the 160 × 120 device the whole extents are framed. The far corner must lie right of
        // column 100 and in the upper half, with y pixels growing downward.
        QVERIFY2(far.x > 100 && far.x <= 161 && far.y >= -1 && far.y < 60, qPrintable(QString("%1 %2").arg(far.x).arg(far.y)));
        // What the view shows costs what its pixels hold, not what the nest places.
        constexpr std::size_t kMaxListBytes = 64u << 20;
        // Updates, captures the full 160 × 120 device, and counts pixels whose HSV value is above
        // 64. A failed capture returns −1, which fails the "> 50" checks.
        const auto drawnPixels = [&]() {
            layout->update();
            QImage image;
            if (!device->getSnapShot(image, OdGsDCRect(0, 160, 120, 0)))
                return -1;
            int lit = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    lit += QColor(image.pixel(x, y)).value() > 64 ? 1 : 0;
            return lit;
        };
        QVERIFY(drawnPixels() > 50);
        // The layout model must stay under 64 MiB (64 << 20 = 67108864 bytes), however many
        // placements the nest holds.
        QVERIFY2(layout->gsModel()->memoryUsage() < kMaxListBytes, qPrintable(QString::number(layout->gsModel()->memoryUsage())));
        // Zoomed in on the middle: what the dots stood for is drawn, still within bounds.
        const OdUInt64 recorded = layout->gsModel()->recordCount();
        // Zooming by 32 shrinks the field to 1/32, so finer parts of the nest fill the pixels. New
        // records are expected for shapes 0 and 2; shape 1 is exempt from that check.
        view->zoom(32.0);
        QVERIFY(drawnPixels() > 50);
        QVERIFY2(layout->gsModel()->memoryUsage() < kMaxListBytes, qPrintable(QString::number(layout->gsModel()->memoryUsage())));
        if (shape != 1)
            QVERIFY(layout->gsModel()->recordCount() > recorded);
        // Back out again: the extents are still the whole.
        QVERIFY(OdAbstractViewPE::cast(view)->zoomExtents(view));
        // Zooming back to extents must return the far corner to within one pixel of where it first
        // appeared.
        const OdGePoint3d again = view->worldToDeviceMatrix() * OdGePoint3d(maxX, maxY, 0);
        QVERIFY(std::fabs(again.x - far.x) < 1.0 && std::fabs(again.y - far.y) < 1.0);
        QVERIFY(drawnPixels() > 50);
        layout = nullptr;
        device = nullptr;
    }

    void paperLayoutWithTwoViewportsHasThreeViews()
    {
        // The new layout "Sheet" gets its own block. Three viewports are appended to it: number 1
        // is 400 × 300 at the origin, and numbers 2 and 3 are 80 × 60 at (60, 50) and (160, 50).
        OdDbDatabasePtr db = m_services.createDatabase(true, OdDb::kMetric);
        OdDbObjectId blockId;
        const OdDbObjectId layoutId = db->createLayout(OD_T("Sheet"), &blockId);
        {
            OdDbBlockTableRecordPtr paper = blockId.safeOpenObject(OdDb::kForWrite);
            const double centres[][2] = {{0, 0}, {60, 50}, {160, 50}};
            for (int i = 0; i < 3; ++i) {
                OdDbViewportPtr viewport = OdDbViewport::createObject();
                viewport->setCenterPoint(OdGePoint3d(centres[i][0], centres[i][1], 0));
                viewport->setWidth(i == 0 ? 400 : 80);
                viewport->setHeight(i == 0 ? 300 : 60);
                viewport->setNumber(OdInt16(i + 1));
                viewport->setViewHeight(i == 0 ? 300 : 100);
                viewport->setOn();
                paper->appendOdDbEntity(viewport);
            }
        }
        db->setCurrentLayout(layoutId);
        OdStaticRxObject<OdGiContextForDbDatabase> context;
        context.setDatabase(db, false);
        OdGsDevicePtr device = newDevice();
        OdGsLayoutHelperPtr layout = OdDbGsManager::setupActiveLayoutViews(device, &context);
        QVERIFY(!layout.isNull());
        QVERIFY(layout->isPaperLayout());
        // Three views for the layout's three viewports, with viewAt(0) used below as the sheet's
        // view.
        QCOMPARE(layout->numViews(), 3);
        layout->onSize(OdGsDCRect(0, 800, 600, 0));
        layout->update();
        // Each viewport view covers its viewport's paper rectangle: 80 x 60 paper units
        // of the 400 x 300 sheet on 800 x 600 pixels.
        OdGsDCRect rect;
        // The 400-unit sheet on 800 pixels gives 2 pixels per unit, so an 80 × 60 viewport is 160
        // × 120 pixels.
        layout->viewAt(1)->getViewport(rect);
        QCOMPARE(rect.width(), 160L);
        QCOMPARE(rect.height(), 120L);
        // A pixel inside the second viewport makes its view active.
        const OdGeMatrix3d paper = layout->viewAt(0)->worldToDeviceMatrix();
        // Sheet point (160, 50), the centre of the third viewport, maps through the sheet view to
        // about pixel (720, 200).
        const OdGePoint3d inside = paper * OdGePoint3d(160, 50, 0);
        // The pixel lies inside viewport 3, whose view is viewAt(2), so that view becomes active.
        QVERIFY(layout->setActiveViewport(OdGePoint2d(inside.x, inside.y)));
        QCOMPARE(layout->activeView(), layout->viewAt(2));
        // The same pixel again returns false, because that view is already active.
        QVERIFY(!layout->setActiveViewport(OdGePoint2d(inside.x, inside.y)));
        layout = nullptr;
        device = nullptr;
    }
};

TRV_TEST_MAIN(TestDrawingGs)
#include "tst_drawinggs.moc"
