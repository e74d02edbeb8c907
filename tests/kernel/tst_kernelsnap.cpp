// The object snap engine on the fixture drawing at one unit a pixel: each mode at
// and beyond the aperture, the base point that perpendicular and tangent need, the
// intersection rule, the strict order of equal candidates, the last point kept
// while the cursor nears it, a tracker choosing its own modes, the marker offered
// again, what is invalidated, and the segment test.

#include "EditorFixture.h"
#include "OSnapManager.h"
#include "OdEdPointTrackerWithSnapInfo.h"
#include "OdRxSystemServices.h"
#include "RectFrame.h"
#include "TestMain.h"

#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(OdGePoint3d)

using namespace EditorTest;

namespace {

const OdGePoint3d kUnchanged(-1, -1, -1);

// Chooses the modes itself: those given, for lines and arcs only.
class InfoTracker : public OdEdPointTrackerWithSnapInfo {
public:
    OdArray<OdDb::OsnapMode> modes;
    bool fail = false;
    int addDrawables(OdGsView*) override { return 0; }
    void removeDrawables(OdGsView*) override {}
    void setValue(const OdGePoint3d&) override {}
    bool acceptsSnapEntity(const OdDbEntity* entity) const override
    {
        return OdDbLine::cast(entity).get() || OdDbArc::cast(entity).get();
    }
    void snapModesFor(const OdDbEntity*, OdArray<OdDb::OsnapMode>& out) const override
    {
        if (fail)
            throw OdError(eInvalidInput);
        out = modes;
    }
};

} // namespace

class TestKernelSnap : public QObject {
    Q_OBJECT

private:
    OdStaticRxObject<OdPlainSystemServices> m_system;
    QTemporaryDir m_dir;
    OdDbDatabasePtr m_db;
    Ids m_ids;
    Screen m_screen;

    OdGsView* view() { return m_screen.layout->activeView(); }

private slots:
    void initTestCase()
    {
        odInitialize(&m_system);
        QVERIFY(m_dir.isValid());
        const QString file = m_dir.filePath("fixture.dxf");
        writeFixture(file);
        m_db = services().readFile(OdString(file));
        m_ids = namesOf(m_db);
        QCOMPARE(int(m_ids.size()), 12);
        QVERIFY(m_screen.open(m_db));
        m_screen.showUnitPerPixel();
    }

    void cleanupTestCase()
    {
        m_screen.close();
        m_ids.clear();
        m_db = nullptr;
        odUninitialize();
    }

    void startValues()
    {
        OdStaticRxObject<OSnapManager> manager;
        QCOMPARE(manager.snapModes(), OdUInt32(6));
        QCOMPARE(manager.aperture(), 5.0);
        QCOMPARE(manager.snapMode(), 0);
        QVERIFY(manager.snapPoint().isEqualTo(OdGePoint3d(1e100, 1e100, 1e100)));
        QVERIFY(manager.centres().isEmpty());
    }

    void modes_data()
    {
        QTest::addColumn<uint>("mask");
        QTest::addColumn<OdGePoint3d>("cursor");
        QTest::addColumn<bool>("hasBase");
        QTest::addColumn<OdGePoint3d>("base");
        QTest::addColumn<OdGePoint3d>("expected");
        QTest::addColumn<int>("mode");

        const OdGePoint3d none;
        QTest::newRow("endpoint at 4 px") << 0x002u << P(154, 150) << false << none << P(150, 150) << 1;
        QTest::newRow("endpoint at 5 px") << 0x002u << P(155, 150) << false << none << kUnchanged << 0;
        QTest::newRow("midpoint") << 0x004u << P(102, 99) << false << none << P(100, 100) << 2;
        QTest::newRow("centre of the small circle") << 0x008u << P(302, 100) << false << none << P(300, 100) << 3;
        // A centre lies a radius from the curve under the cursor: it is taken all the
        // same, unless a point that is near the cursor is offered too.
        QTest::newRow("centre of the large circle from its edge")
            << 0x008u << P(301, 350) << false << none << P(300, 300) << 3;
        QTest::newRow("a quadrant near the cursor before the centre")
            << 0x028u << P(302, 350) << false << none << P(300, 350) << 5;
        QTest::newRow("node") << 0x010u << P(102, 301) << false << none << P(100, 300) << 4;
        QTest::newRow("quadrant") << 0x020u << P(352, 301) << false << none << P(350, 300) << 5;
        QTest::newRow("insertion of the insert") << 0x080u << P(702, 302) << false << none << P(700, 300) << 7;
        QTest::newRow("insertion of the text") << 0x080u << P(501, 302) << false << none << P(500, 300) << 7;
        QTest::newRow("intersection inside both lines")
            << 0x040u << P(102, 101) << false << none << P(100, 100) << 6;
        QTest::newRow("intersection at the lines' ends") << 0x040u << P(301, 501) << false << none << kUnchanged << 0;
        QTest::newRow("intersection of a line and a polyline")
            << 0x040u << P(651, 51) << false << none << kUnchanged << 0;
        QTest::newRow("perpendicular from a base point")
            << 0x100u << P(652, 41) << true << P(600, 40) << P(650, 40) << 8;
        QTest::newRow("perpendicular without a base point")
            << 0x100u << P(652, 41) << false << none << kUnchanged << 0;
        QTest::newRow("tangent from a base point")
            << 0x200u << P(344, 326) << true << P(300, 400) << P(300 + 25 * std::sqrt(3.0), 325) << 9;
        QTest::newRow("tangent without a base point") << 0x200u << P(344, 326) << false << none << kUnchanged << 0;
        QTest::newRow("nearest") << 0x400u << P(120, 122) << false << none << P(121, 121) << 10;
        // The arc's end at (540, 100) is also its quadrant: offered first, the
        // endpoint stays.
        QTest::newRow("equal distance, the first offered stays")
            << 0x022u << P(542, 101) << false << none << P(540, 100) << 1;
        QTest::newRow("nothing in the box") << 0x7FEu << P(900, 700) << false << none << kUnchanged << 0;
    }

    void modes()
    {
        QFETCH(uint, mask);
        QFETCH(OdGePoint3d, cursor);
        QFETCH(bool, hasBase);
        QFETCH(OdGePoint3d, base);
        QFETCH(OdGePoint3d, expected);
        QFETCH(int, mode);
        OdStaticRxObject<OSnapManager> manager;
        manager.setSnapModes(mask);
        OdGePoint3d point = cursor;
        const bool redraw = manager.snap(m_db, view(), point, hasBase ? &base : nullptr);
        QCOMPARE(manager.snapMode(), mode);
        if (expected == kUnchanged) {
            QVERIFY2(point.isEqualTo(cursor), qPrintable(DrawingTest::point(point)));
            QVERIFY(!redraw);
        } else {
            QVERIFY2(point.distanceTo(expected) < 1e-6, qPrintable(DrawingTest::point(point)));
            QVERIFY(manager.snapPoint().isEqualTo(point));
            QVERIFY(redraw);
        }
    }

    // A cursor nearer to the last snap point keeps it though nothing offers it now;
    // one farther from it, by however little, searches afresh.
    void lastPointKeptWhileNearing()
    {
        OdStaticRxObject<OSnapManager> manager;
        manager.setSnapModes(0x002);
        OdGePoint3d point = P(153, 150);
        QVERIFY(manager.snap(m_db, view(), point, nullptr));
        QVERIFY(point.isEqualTo(P(150, 150)));
        manager.setSnapModes(0x004);
        point = P(152, 150);
        QVERIFY(!manager.snap(m_db, view(), point, nullptr));
        QVERIFY(point.isEqualTo(P(150, 150)));
        QCOMPARE(manager.snapMode(), 1);
        point = P(152.01, 150);
        QVERIFY(manager.snap(m_db, view(), point, nullptr));
        QVERIFY(point.isEqualTo(P(152.01, 150)));
        QCOMPARE(manager.snapMode(), 0);
        // Nothing again, with no marker shown before: nothing to redraw.
        point = P(900, 700);
        QVERIFY(!manager.snap(m_db, view(), point, nullptr));
    }

    // A tracker with snap information takes its own modes in its order, with the
    // wide aperture, and learns the last entity that gave points; the aperture is
    // back to 5 after the search, also when the tracker fails.
    void trackerWithSnapInfo()
    {
        OdStaticRxObject<OSnapManager> manager;
        OdStaticRxObject<InfoTracker> tracker;
        manager.setTracker(&tracker);
        manager.setSnapModes(0x002);
        tracker.modes = {OdDb::kOsModeQuad, OdDb::kOsModeEnd};
        OdGePoint3d point = P(542, 101);
        manager.snap(m_db, view(), point, nullptr);
        QVERIFY(tracker.m_bValid);
        QCOMPARE(tracker.m_mode, int(OdDb::kOsModeQuad));
        QVERIFY(tracker.m_point.isEqualTo(P(540, 100)));
        QVERIFY(tracker.m_entityId == m_ids["arc"]);
        QCOMPARE(manager.aperture(), 5.0);

        // The midpoint, 71 pixels away, counts inside the wide aperture until the end
        // comes nearer.
        OdStaticRxObject<OSnapManager> fresh;
        fresh.setTracker(&tracker);
        tracker.modes = {OdDb::kOsModeMid};
        point = P(152, 151);
        fresh.snap(m_db, view(), point, nullptr);
        QVERIFY(tracker.m_bValid);
        QCOMPARE(tracker.m_mode, int(OdDb::kOsModeMid));
        QVERIFY(point.isEqualTo(P(100, 100)));
        QVERIFY(tracker.m_entityId == m_ids["line a"]);
        QCOMPARE(fresh.aperture(), 5.0);

        tracker.fail = true;
        point = P(154, 150);
        QVERIFY_EXCEPTION_THROWN(fresh.snap(m_db, view(), point, nullptr), OdError);
        QCOMPARE(fresh.aperture(), 5.0);
        QVERIFY(!tracker.m_bValid);
    }

    // The centre is remembered and offered again from the marker drawn for it, here
    // with the circle itself gone from the drawing.
    void centreFromTheMarker()
    {
        OdStaticRxObject<OSnapManager> manager;
        manager.setSnapModes(0x008);
        OdGsModelPtr overlay = m_screen.device->createModel();
        overlay->setRenderType(OdGsModel::kDirect);
        QVERIFY(view()->add(&manager, overlay));
        struct Restore {
            TestKernelSnap& test;
            OSnapManager& manager;
            ~Restore()
            {
                test.view()->erase(&manager);
                OdDbEntityPtr circle = test.m_ids["small circle"].safeOpenObject(OdDb::kForWrite, true);
                if (circle->isErased())
                    circle->erase(false);
                test.m_screen.layout->update();
            }
        } restore{*this, manager};
        OdGePoint3d point = P(301, 100);
        QVERIFY(manager.snap(m_db, view(), point, nullptr));
        QCOMPARE(manager.centres().size(), 1u);
        QVERIFY(manager.centres()[0].point.isEqualTo(P(300, 100)));
        QVERIFY(manager.centres()[0].path[0] == m_ids["small circle"]);
        overlay->onModified(&manager, nullptr);
        {
            OdDbEntityPtr circle = m_ids["small circle"].safeOpenObject(OdDb::kForWrite);
            circle->erase();
        }
        m_screen.layout->update();
        point = P(304, 100);
        manager.snap(m_db, view(), point, nullptr);
        QCOMPARE(manager.snapMode(), 3);
        QVERIFY(point.isEqualTo(P(300, 100)));
    }

    // Only the 20 x 20 pixel squares of the old and the new marker are repainted.
    void invalidatesOnlyTheMarkers()
    {
        OdStaticRxObject<OSnapManager> manager;
        manager.setSnapModes(0x00A);
        m_screen.layout->update();
        OdGePoint3d point = P(153, 150);
        manager.snap(m_db, view(), point, nullptr);
        QCOMPARE(view()->invalidArea().normalized(), OdGsDCRect(140, 160, 640, 660));
        m_screen.layout->update();
        point = P(301, 100);
        manager.snap(m_db, view(), point, nullptr);
        QCOMPARE(view()->invalidArea().normalized(), OdGsDCRect(140, 310, 640, 710));
        m_screen.layout->update();
        point = P(900, 700);
        manager.snap(m_db, view(), point, nullptr);
        QCOMPARE(view()->invalidArea().normalized(), OdGsDCRect(290, 310, 690, 710));
        m_screen.layout->update();
    }

    // A tracker's drawable (here the window zoom's rubber band) offers nothing and
    // stops nothing.
    void passesOverTransientDrawables()
    {
        OdEdPointTrackerPtr frame = OdRxObjectImpl<RectFrame, OdEdPointTracker>::createObject(P(800, 600), nullptr);
        QCOMPARE(frame->addDrawables(view()), 1);
        frame->setValue(P(900, 700));
        m_screen.layout->update();
        OdStaticRxObject<OSnapManager> manager;
        manager.setSnapModes(0x7FE);
        OdGePoint3d point = P(851, 700);
        manager.snap(m_db, view(), point, nullptr);
        QCOMPARE(manager.snapMode(), 0);
        QVERIFY(point == P(851, 700));
        frame->removeDrawables(view());
        m_screen.layout->update();
    }

    // A cursor no pixel can hold is refused with 309; a marker that a new view puts
    // beyond any pixel is simply not repainted.
    void offTheScreen()
    {
        OdStaticRxObject<OSnapManager> manager;
        manager.setSnapModes(0x002);
        OdGePoint3d far = P(1e10, 0);
        bool refused = false;
        try {
            manager.snap(m_db, view(), far, nullptr);
        } catch (const OdError& e) {
            refused = e.code() == eOutOfRange;
        }
        QVERIFY(refused);

        OdGePoint3d point = P(153, 150);
        QVERIFY(manager.snap(m_db, view(), point, nullptr));
        QCOMPARE(manager.snapMode(), 1);
        view()->setView(P(1e6, 1e6, 1), P(1e6, 1e6), OdGeVector3d::kYAxis, 1e-6, 0.8e-6);
        m_screen.layout->update();
        point = P(1e6, 1e6);
        QVERIFY(manager.snap(m_db, view(), point, nullptr));
        QCOMPARE(manager.snapMode(), 0);
        QVERIFY(view()->invalidArea().isNull());
        m_screen.showUnitPerPixel();
    }

    void closestPointOfSegments_data()
    {
        QTest::addColumn<OdGePoint3d>("q0");
        QTest::addColumn<OdGePoint3d>("q1");
        QTest::addColumn<OdGePoint3d>("expected");
        QTest::addColumn<int>("codeA");
        QTest::addColumn<int>("codeB");
        // Segment A runs from (0, 0, 0) to (10, 0, 0).
        QTest::newRow("crossing inside both") << P(5, -5) << P(5, 5) << P(5, 0) << 3 << 3;
        QTest::newRow("skew within 0.1") << P(5, -5, 0.05) << P(5, 5, 0.05) << P(5, 0) << 3 << 3;
        QTest::newRow("skew beyond 0.1") << P(5, -5, 1) << P(5, 5, 1) << kUnchanged << -1 << -1;
        QTest::newRow("parallel") << P(0, 1) << P(10, 1) << kUnchanged << -1 << -1;
        QTest::newRow("identical") << P(0, 0) << P(10, 0) << P(0, 0) << 1 << 1;
        QTest::newRow("at A's end") << P(10, -5) << P(10, 5) << P(10, 0) << 2 << 3;
        QTest::newRow("at B's start, beyond A") << P(20, 0) << P(20, 5) << P(20, 0) << 0 << 1;
        QTest::newRow("within 0.1 of A's start") << P(0.05, -5) << P(0.05, 5) << P(0.05, 0) << 1 << 3;
    }

    void closestPointOfSegments()
    {
        QFETCH(OdGePoint3d, q0);
        QFETCH(OdGePoint3d, q1);
        QFETCH(OdGePoint3d, expected);
        QFETCH(int, codeA);
        QFETCH(int, codeB);
        OdGePoint3d point = kUnchanged;
        const OSnapManager::SegmentCodes codes =
            OSnapManager::closestPointOfSegments(P(0, 0), P(10, 0), q0, q1, 0.1, point);
        QCOMPARE(codes.a, codeA);
        QCOMPARE(codes.b, codeB);
        QVERIFY2(point.distanceTo(expected) < 1e-9, qPrintable(DrawingTest::point(point)));
    }
};

TRV_TEST_MAIN(TestKernelSnap)
#include "tst_kernelsnap.moc"
