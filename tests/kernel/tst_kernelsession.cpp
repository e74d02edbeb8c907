// A session with the editor as the view drives it, offscreen, with pictures to be
// looked at under <build>/kernel-editor-pictures: the snap marker of every mode at
// its point, clicks that build and trim the selection, Escape, the wheel, the
// window zoom's rubber band, the ten standard views of a wire box, and a double
// click into a paper layout's second viewport.

#include "EditorFixture.h"
#include "ExGlobal.h"
#include "OdAbstractViewPE.h"
#include "OdRxSystemServices.h"
#include "RectFrame.h"
#include "TestMain.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// Lets OdGePoint3d be a column type in the QTest data tables, as markers_data needs.
Q_DECLARE_METATYPE(OdGePoint3d)

using namespace EditorTest;

namespace {

// A point tracker that draws nothing and only reports a fixed base point; markers hands it to the
// editor so that the perpendicular and tangent modes have a point to measure from.
class BaseTracker : public OdEdPointDefTracker {
public:
    OdGePoint3d base;
    // Returning 0 adds nothing to the view, so the snapshots show only the drawing and the snap
    // marker.
    int addDrawables(OdGsView*) override { return 0; }
    void removeDrawables(OdGsView*) override {}
    void setValue(const OdGePoint3d&) override {}
    OdGePoint3d basePoint() const override { return base; }
};

// mkpath is called on every use and also succeeds when the directory already exists, so any slot
// may save first.
QString picturesDir()
{
    const QString dir = QStringLiteral(KERNEL_EDITOR_PICTURES_DIR);
    QDir().mkpath(dir);
    return dir;
}

// Updating first paints pending invalidations such as a new snap marker; RGB32 makes pixel() give
// plain RGB values for the colour tests.
QImage snapshot(OdGsLayoutHelper* layout)
{
    layout->update();
    QImage image;
    layout->getSnapShot(image, OdGsDCRect());
    return image.convertToFormat(QImage::Format_RGB32);
}

// For example, (200, 200, 0) and (120, 100, 30) pass, white fails on blue and pure red fails on
// the red–green difference.
bool isYellow(QRgb c)
{
    // Smoothed one-pixel lines show darker yellow along their edges.
    return qRed(c) > 90 && qGreen(c) > 90 && qBlue(c) < 60 && std::abs(qRed(c) - qGreen(c)) < 40;
}

// The area is clipped to the image first, so a crop reaching past an edge reads no pixel outside;
// QRect bottom and right are inclusive, hence <=.
int count(const QImage& image, const QRect& area, bool (*test)(QRgb))
{
    int n = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (test(image.pixel(x, y)))
                ++n;
        }
    }
    return n;
}

// Anything brighter than the near-black background: (30, 20, 10) sums to 60 and is not inked, (21,
// 20, 20) is.
bool inked(QRgb c)
{
    return qRed(c) + qGreen(c) + qBlue(c) > 60;
}

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-6)
{
    return a.distanceTo(b) <= tol;
}

bool near(const OdGeVector3d& a, const OdGeVector3d& b, double tol = 1e-9)
{
    return (a - b).length() <= tol;
}

} // namespace

// Every slot shares the database, screen, context and editor built in initTestCase; slots that
// move the view call showUnitPerPixel again, because pixel positions such as (400, 300) assume one
// drawing unit per pixel.
class TestKernelSession : public QObject {
    Q_OBJECT

private:
    // Must outlive the odInitialize to odUninitialize span that uses it.
    OdStaticRxObject<OdPlainSystemServices> m_system;
    QTemporaryDir m_dir;
    QString m_file;
    OdDbDatabasePtr m_db;
    Ids m_ids;
    Screen m_screen;
    // Its io records each call, whose options selectionSession checks after every click.
    OdStaticRxObject<CommandContext> m_ctx;
    // Kept by ExGlobal under viewKey(1) and removed from there in cleanupTestCase.
    OdExEditorObject* m_editor = nullptr;

    OdGsView* view() { return m_screen.layout->activeView(); }
    OdGePoint3d pixelOf(const OdGePoint3d& world) { return view()->worldToDeviceMatrix() * world; }
    // Rounds the device point to the nearest pixel; flags carries the modifier bits (0x04 and 0x08
    // below).
    bool click(OdUInt32 flags, const OdGePoint3d& world)
    {
        const OdGePoint3d at = pixelOf(world);
        return m_editor->OnMouseLeftButtonClick(flags, int(std::lround(at.x)), int(std::lround(at.y)), nullptr);
    }

private slots:
    // odInitialize must precede the read, and the screen must be open before the editor is
    // initialized, since the editor is given its layout.
    void initTestCase()
    {
        odInitialize(&m_system);
        QVERIFY(m_dir.isValid());
        // Beside the pictures, to be looked at with them.
        m_file = picturesDir() + "/fixture.dxf";
        writeFixture(m_file);
        m_db = services().readFile(OdString(m_file));
        m_ids = namesOf(m_db);
        QVERIFY(m_screen.open(m_db));
        m_screen.showUnitPerPixel();
        m_ctx.db = m_db;
        m_ctx.io.db = m_db;
        m_editor = ExGlobal::getViewEditor(viewKey(1));
        m_editor->initialize(m_screen.layout, &m_ctx, viewKey(1));
    }

    // Tears down in reverse: the editor lets go of the layout before the screen closes, and the
    // database is released before odUninitialize.
    void cleanupTestCase()
    {
        m_editor->uninitialize();
        ExGlobal::removeViewEditor(viewKey(1));
        m_ctx.data.clear();
        m_ctx.db = nullptr;
        m_screen.close();
        m_ids.clear();
        m_db = nullptr;
        odUninitialize();
    }

    // Each cursor lies a few units from the expected point; only perpendicular and tangent rows
    // give a base point.
    void markers_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<OdGePoint3d>("cursor");
        QTest::addColumn<bool>("hasBase");
        QTest::addColumn<OdGePoint3d>("base");
        QTest::addColumn<OdGePoint3d>("expected");
        const OdGePoint3d none;
        QTest::newRow("1-endpoint-square") << 1 << P(153, 150) << false << none << P(150, 150);
        QTest::newRow("2-midpoint-triangle") << 2 << P(102, 99) << false << none << P(100, 100);
        QTest::newRow("3-centre-circle") << 3 << P(302, 100) << false << none << P(300, 100);
        QTest::newRow("4-node-crossed-square") << 4 << P(102, 301) << false << none << P(100, 300);
        QTest::newRow("5-quadrant-diamond") << 5 << P(352, 301) << false << none << P(350, 300);
        QTest::newRow("6-intersection-crossed-square") << 6 << P(102, 101) << false << none << P(100, 100);
        QTest::newRow("7-insertion-crossed-square") << 7 << P(501, 302) << false << none << P(500, 300);
        QTest::newRow("8-perpendicular-corner") << 8 << P(652, 41) << true << P(600, 40) << P(650, 40);
        // The large circle is about (300, 300) with radius 50: (43.3, 25) from the centre has
        // length 50 and is at right angles to (43.3, -75) from the base, so the line from (300,
        // 400) touches there.
        QTest::newRow("9-tangent-circle-with-bar")
            << 9 << P(344, 326) << true << P(300, 400) << P(300 + 25 * std::sqrt(3.0), 325);
        QTest::newRow("10-nearest-hourglass") << 10 << P(120, 122) << false << none << P(121, 121);
    }

    // The marker of each mode, yellow, at the snapped point and nowhere else.
    void markers()
    {
        QFETCH(int, mode);
        QFETCH(OdGePoint3d, cursor);
        QFETCH(bool, hasBase);
        QFETCH(OdGePoint3d, base);
        QFETCH(OdGePoint3d, expected);
        OdStaticRxObject<BaseTracker> tracker;
        tracker.base = base;
        // Without a base the editor gets no tracker, so those modes have nothing to work from.
        if (hasBase)
            m_editor->setTracker(&tracker);
        // One bit per mode: mode 3 gives mask 0x008.
        m_editor->setSnapModes(true, OdUInt32(1) << mode);
        m_editor->initSnapping(m_editor->activeTopView(), hasBase ? &tracker : nullptr);
        OdGePoint3d point = cursor;
        m_editor->snap(point, nullptr);
        // Taken while snapping is still on, because uninitSnapping clears the marker.
        const QImage image = snapshot(m_screen.layout);
        // The prompt's end forgets the snap point with its marker.
        const int found = m_editor->snapManager().snapMode();
        m_editor->uninitSnapping(m_editor->activeTopView());
        m_editor->setTracker(nullptr);
        QVERIFY2(near(point, expected), qPrintable(DrawingTest::point(point)));
        QCOMPARE(found, mode);
        QCOMPARE(m_editor->snapManager().snapMode(), 0);

        const OdGePoint3d at = pixelOf(expected);
        const QPoint centre(int(std::lround(at.x)), int(std::lround(at.y)));
        // 61 pixels square, the marker's centre ±30, enlarged six times with FastTransformation so
        // the pixels stay sharp.
        const QRect crop(centre - QPoint(30, 30), QSize(61, 61));
        const QImage big = image.copy(crop).scaled(61 * 6, 61 * 6, Qt::KeepAspectRatio, Qt::FastTransformation);
        QVERIFY(big.save(picturesDir() + "/snap-" + QString(QTest::currentDataTag()) + ".png"));
        const QRect marker(centre - QPoint(9, 9), QSize(19, 19));
        // A 19 pixel box, centre ±9, must hold at least 12 yellow pixels, and the whole 1000 x 800
        // screen no more than that box.
        QVERIFY(count(image, marker, isYellow) >= 12);
        QCOMPARE(count(image, QRect(0, 0, 1000, 800), isYellow), count(image, marker, isYellow));
    }

    // Clicks build and trim the working set as the selection options say.
    void selectionSession()
    {
        // Mask 6 is the endpoint and midpoint bits; the later check shows selecting leaves
        // snapping on.
        m_editor->setSnapModes(true, 6);
        services().pickAdd = 1;
        QVERIFY(click(0, P(75, 75)));
        QVERIFY(m_editor->workingSSet()->objectIdArray() == OdDbObjectIdArray{m_ids["line a"]});

        // With pickAdd 0 the 0x04 click adds line b; with pickAdd 1 the same click at the same
        // point removes it again and the options gain 0x20.
        services().pickAdd = 0;
        QVERIFY(click(0x04, P(75, 125)));
        QCOMPARE(m_ctx.io.calls.back().options, 0xC9);
        QVERIFY((m_editor->workingSSet()->objectIdArray() == OdDbObjectIdArray{m_ids["line a"], m_ids["line b"]}));

        services().pickAdd = 1;
        QVERIFY(click(0x04, P(75, 125)));
        QCOMPARE(m_ctx.io.calls.back().options, 0xC9 | 0x20);
        QVERIFY(m_editor->workingSSet()->objectIdArray() == OdDbObjectIdArray{m_ids["line a"]});

        // Ctrl picks into the insert: the member keeps the path to the block's circle.
        QVERIFY(click(0x08, P(705, 300)));
        QCOMPARE(m_ctx.io.calls.back().options, 0xC9 | 0x400);
        OdDbSelectionSetPtr set = m_editor->workingSSet();
        QVERIFY((set->objectIdArray() == OdDbObjectIdArray{m_ids["line a"], m_ids["insert"]}));
        bool pathSeen = false;
        // The insert's member must carry a subentity path of two ids: the insert, then the circle
        // inside its block.
        for (OdDbSelectionSetIteratorPtr it = set->newIterator(); !it->done(); it->next()) {
            if (it->objectId() != m_ids["insert"])
                continue;
            QVERIFY(it->subentCount() >= 1);
            OdDbFullSubentPath path;
            QVERIFY(it->getSubentity(0, path));
            QCOMPARE(path.objectIds().size(), 2u);
            QVERIFY(path.objectIds()[0] == m_ids["insert"]);
            OdDbEntityPtr inner = path.objectIds()[1].safeOpenObject();
            QVERIFY(OdDbCircle::cast(inner).get());
            pathSeen = true;
        }
        QVERIFY(pathSeen);
        QVERIFY(m_editor->isSnapOn());

        // Escape twice.
        QVERIFY(m_editor->unselect());
        QCOMPARE(m_editor->workingSSet()->numEntities(), 0u);
        // A second Escape on an empty set reports nothing done.
        QVERIFY(!m_editor->unselect());
    }

    // Three steps in and three out about the cursor: the field comes back and the
    // point under the cursor stays there all along.
    void wheelSession()
    {
        m_screen.showUnitPerPixel();
        // The world point under pixel (400, 300), which each wheel step must keep within one pixel
        // of there.
        const OdGePoint3d under = m_editor->toEyeToWorld(400, 300);
        double field = view()->fieldWidth();
        for (short delta : {120, 120, 120, -120, -120, -120}) {
            QVERIFY(m_editor->OnMouseWheel(0, 400, 300, delta));
            // Each +120 step multiplies the field by 0.6 and each -120 divides by it: 1000, 600,
            // 360, 216, then back to 1000.
            field *= delta > 0 ? 0.6 : 1.0 / 0.6;
            QVERIFY(std::fabs(view()->fieldWidth() - field) < 1e-6 * field);
            const OdGePoint3d at = pixelOf(under);
            QVERIFY2(std::hypot(at.x - 400, at.y - 300) <= 1.0, qPrintable(DrawingTest::point(at)));
        }
        QVERIFY(std::fabs(view()->fieldWidth() - 1000.0) < 1e-6);
    }

    // The rubber band follows the cursor, upright, and the window then fills the view.
    void windowZoomSession()
    {
        m_screen.showUnitPerPixel();
        // Drag from pixel (200, 200) to (600, 500); trackPoint takes world coordinates, hence
        // toEyeToWorld.
        QVERIFY(m_editor->OnZoomWindowBeginDrag(200, 200));
        QVERIFY(m_editor->trackPoint(m_editor->toEyeToWorld(600, 500)));
        const QImage image = snapshot(m_screen.layout);
        QVERIFY(image.save(picturesDir() + "/window-zoom-rubber-band.png"));
        // The four sides are drawn along the rectangle from (200, 200) to (600, 500).
        QVERIFY(count(image, QRect(300, 199, 200, 3), inked) >= 150);
        QVERIFY(count(image, QRect(300, 499, 200, 3), inked) >= 150);
        QVERIFY(count(image, QRect(199, 250, 3, 200), inked) >= 150);
        QVERIFY(count(image, QRect(599, 250, 3, 200), inked) >= 150);
        QVERIFY(m_editor->OnZoomWindowEndDrag(600, 500));
        // 400 x 300 into 1000 x 800: the width decides.
        QVERIFY(std::fabs(view()->fieldWidth() - 400.0) < 1e-6);
        // The window's centre pixel (400, 350) lies at world (400, 450), device y running down
        // from 800.
        QVERIFY(near(view()->target(), P(400, 450)));
        const QImage after = snapshot(m_screen.layout);
        QVERIFY(after.save(picturesDir() + "/window-zoom-after.png"));
        m_screen.showUnitPerPixel();
    }

    // The ten standard views of a wire box with coloured axes (x red, y green, z
    // blue), each centred on the origin with the field kept and its UCS set.
    void standardViewsSession()
    {
        // A separate metric database, so the fixture drawing stays as it is.
        OdDbDatabasePtr db = services().createDatabase(true, OdDb::kMetric);
        const OdDbObjectId model = db->getModelSpaceId();
        const double h = 100.0;
        const OdGePoint3d corners[8] = {P(-h, -h, -h), P(h, -h, -h), P(h, h, -h), P(-h, h, -h),
                                        P(-h, -h, h),  P(h, -h, h),  P(h, h, h),  P(-h, h, h)};
        // Each pass adds one bottom edge, one top edge and one upright: twelve lines in all.
        for (int i = 0; i < 4; ++i) {
            addLine(model, corners[i], corners[(i + 1) % 4]);
            addLine(model, corners[4 + i], corners[4 + (i + 1) % 4]);
            addLine(model, corners[i], corners[4 + i]);
        }
        const std::pair<OdGeVector3d, OdInt16> axes[3] = {{OdGeVector3d(1, 0, 0), 1},
                                                          {OdGeVector3d(0, 1, 0), 3},
                                                          {OdGeVector3d(0, 0, 1), 5}};
        for (const auto& [axis, colour] : axes) {
            OdDbLinePtr line = OdDbLine::createObject();
            // 160 long, so each axis reaches past the box's half side of 100.
            line->setEndPoint(OdGePoint3d::kOrigin + axis * 160.0);
            line->setColorIndex(colour);
            appendTo(model, line);
        }
        Screen screen;
        QVERIFY(screen.open(db, 600, 480));
        OdGsView* boxView = screen.layout->activeView();
        // Looking down from +z at the origin, with a 500 x 400 field in the same 5:4 ratio as the
        // 600 x 480 window.
        boxView->setView(P(0, 0, 1), P(0, 0, 0), OdGeVector3d::kYAxis, 500, 400);
        OdStaticRxObject<CommandContext> ctx;
        ctx.db = db;
        ctx.io.db = db;
        OdExEditorObject editor;
        editor.initialize(screen.layout, &ctx, viewKey(7));
        const char* names[10] = {"top",   "bottom", "left",       "right",      "front",
                                 "back",  "south-west", "south-east", "north-east", "north-west"};
        // type indexes _3DViewType in the order of names.
        for (int type = 0; type < 10; ++type) {
            // A one-entity working set before each view, so the check below shows set3DView
            // empties it.
            OdDbSelectionSetPtr some = OdDbSelectionSet::createObject(db);
            OdDbBlockTableRecordPtr space = model.safeOpenObject();
            some->append(space->newIterator()->objectId());
            editor.setWorkingSSet(some);
            const double width = boxView->fieldWidth();
            editor.set3DView(OdExEditorObject::_3DViewType(type));
            QCOMPARE(editor.workingSSet()->numEntities(), 0u);
            // Compared exactly: the field width must come through unchanged.
            QCOMPARE(boxView->fieldWidth(), width);
            QVERIFY(boxView->target() == OdGePoint3d::kOrigin);
            OdDbObjectPtr record = editor.activeVpId().safeOpenObject();
            OdGePoint3d origin;
            OdGeVector3d xAxis;
            OdGeVector3d yAxis;
            OdAbstractViewPEPtr(record.get())->getUcs(record, origin, xAxis, yAxis);
            QVERIFY(near(yAxis, boxView->upVector()));
            // The UCS x axis is the up vector crossed with the viewing direction back towards the
            // eye.
            QVERIFY(near(xAxis, boxView->upVector().crossProduct(boxView->position() - boxView->target())));
            const QImage image = snapshot(screen.layout);
            QVERIFY(count(image, image.rect(), inked) > 500);
            QVERIFY(image.save(picturesDir() + QString("/view-%1-%2.png").arg(type).arg(names[type])));
        }
        editor.uninitialize();
        screen.close();
    }

    void doubleClickSession()
    {
        // A fresh copy of the fixture, so m_db and its model-space view stay untouched.
        OdDbDatabasePtr db = services().readFile(OdString(m_file));
        db->setCurrentLayout(OD_T("Sheet"));
        Screen paper;
        QVERIFY(paper.open(db));
        OdStaticRxObject<CommandContext> ctx;
        ctx.db = db;
        ctx.io.db = db;
        OdExEditorObject editor;
        editor.initialize(paper.layout, &ctx, viewKey(8));
        // zoomExtents fits the sheet so that paper point (750, 400) maps onto the window; that
        // point lies in the viewport held as viewAt(2).
        OdGsView* sheet = paper.layout->viewAt(0);
        OdAbstractViewPE::cast(sheet)->zoomExtents(sheet);
        const OdGePoint3d at = sheet->worldToDeviceMatrix() * P(750, 400);
        // The device coordinates are truncated here, not rounded as click does.
        QVERIFY(editor.OnMouseLeftButtonDoubleClick(0, int(at.x), int(at.y)));
        QCOMPARE(paper.layout->activeView(), paper.layout->viewAt(2));
        QCOMPARE(editor.activeTopView(), paper.layout->viewAt(2));
        const QImage image = snapshot(paper.layout);
        QVERIFY(image.save(picturesDir() + "/paper-second-viewport-active.png"));
        editor.uninitialize();
        paper.close();
    }
};

TRV_TEST_MAIN(TestKernelSession)
#include "tst_kernelsession.moc"
