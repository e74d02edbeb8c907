// The input trackers drawn through a recording draw and added to a real view, and
// the helpers the commands share: layers, the active space, the active view's normal
// (with the viewport UCS a drawing files) and Base64.

#include "CommandTrackers.h"
#include "DrawingFixture.h"
#include "ExDbCommandContext.h"
#include "OdDbDxfWriter.h"
#include "OdDbLayout.h"
#include "OdDbTables.h"
#include "OdDbViewport.h"
#include "OdGsDevice.h"
#include "OdGsView.h"
#include "OdRxModule.h"
#include "OdRxSystemServices.h"
#include "ScriptedIO.h"
#include "SketvonCommands.h"
#include "TestMain.h"
#include "TrackerDraw.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using CommandsTest::Figure;
using CommandsTest::TrackerDraw;

namespace {

// Shorthand point with z defaulting to 0.
OdGePoint3d P(double x, double y, double z = 0.0)
{
    return OdGePoint3d(x, y, z);
}

// Points are compared as strings with two decimals, so rounding residue from trigonometry compares
// equal. The "-0.00" replacement makes -0.001 read the same as 0.001.
QString text(const OdGePoint3d& p)
{
    return QStringLiteral("(%1 %2 %3)")
        .arg(QString::number(p.x, 'f', 2), QString::number(p.y, 'f', 2), QString::number(p.z, 'f', 2))
        .replace(QStringLiteral("-0.00"), QStringLiteral("0.00"));
}

// One string per point, in the same order as the input.
QStringList texts(const std::vector<OdGePoint3d>& points)
{
    QStringList list;
    for (const OdGePoint3d& p : points)
        list << text(p);
    return list;
}

// A vector is formatted exactly like a point with the same components.
QString vector(const OdGeVector3d& v)
{
    return text(P(v.x, v.y, v.z));
}

// Acts as the caller tracker that PointToDistTracker forwards to. addRef and release do nothing
// because the test holds it in an OdStaticRxObject on the stack.
class RealRecorder : public OdEdRealTracker {
public:
    std::vector<double> values;
    std::vector<OdGsView*> added;
    void addRef() override {}
    void release() override {}
    // Records the view and returns 7, so a test can see that the forwarding tracker passes on the
    // caller's own return value.
    int addDrawables(OdGsView* view) override
    {
        added.push_back(view);
        return 7;
    }
    void removeDrawables(OdGsView*) override {}
    void setValue(double value) override { values.push_back(value); }
};

} // namespace

// Needed so QTest data columns can carry these types.
Q_DECLARE_METATYPE(OdGeVector3d)
Q_DECLARE_METATYPE(OdGePoint3d)

class TestCommandHelpers : public QObject {
    Q_OBJECT

    OdStaticRxObject<OdPlainSystemServices> m_system;
    // One bitmap device and one view are shared by every test in this class; both are made in
    // initTestCase.
    OdGsDevicePtr m_device;
    OdGsViewPtr m_view;

    // A failing QVERIFY or QCOMPARE here returns only from this helper, not from the calling test.
    // The return value of setAttributes is pinned before drawing.
    static void drawWorld(const OdEdPointDefTracker* tracker, TrackerDraw& draw)
    {
        OdGiDrawablePtr drawable = OdGiDrawable::cast(tracker);
        QVERIFY(!drawable.isNull());
        QCOMPARE(drawable->setAttributes(nullptr), OdUInt32(1));
        drawable->worldDraw(draw.worldDraw());
    }

private slots:
    // odInitialize must come first, because loading the render module and creating the device
    // depend on the initialised system.
    void initTestCase()
    {
        odInitialize(&m_system);
        OdGsModulePtr module = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get());
        QVERIFY(!module.isNull());
        m_device = module->createBitmapDevice();
        m_view = m_device->createView();
        m_device->addView(m_view);
        // Gives the device a 100 by 100 pixel area.
        m_device->onSize(OdGsDCRect(0, 100, 100, 0));
    }

    void cleanupTestCase()
    {
        // The view and device are released before odUninitialize, because they belong to the
        // module that shutdown unloads.
        m_view = nullptr;
        m_device = nullptr;
        odUninitialize();
    }

    // --- trackers ----------------------------------------------------------------------

    void rubberBandFromTheLastPoint()
    {
        OdStaticRxObject<CommandsTest::ScriptedIO> io;
        ExDbCommandContextPtr context = ExDbCommandContext::createObject(&io, nullptr, nullptr);
        // The band starts from the context's last point, (1,2). Setting the cursor to (5,5) must
        // give one polyline from (1,2) to (5,5).
        context->setLASTPOINT(P(1, 2));
        OdEdPointDefTrackerPtr band = context->createRubberBand(context->getLASTPOINT());
        band->setValue(P(5, 5, 0));
        TrackerDraw draw;
        drawWorld(band, draw);
        QCOMPARE(int(draw.figures.size()), 1);
        QVERIFY(!draw.figures[0].polygon);
        QCOMPARE(texts(draw.figures[0].points), (QStringList{text(P(1, 2)), text(P(5, 5))}));
        // Flags differ while the band draws, and draw.flags must be back at its starting value
        // afterwards.
        QCOMPARE(draw.figures[0].flags, OdUInt32(0x84));
        QCOMPARE(draw.flags, OdUInt32(0x4));
        QCOMPARE(text(band->basePoint()), text(P(1, 2)));
    }

    // A band given a model adds exactly one drawable, in that model, to the view; removing it
    // restores the previous count.
    void rubberBandInAView()
    {
        OdGsModelPtr given = m_device->createModel();
        OdEdPointDefTrackerPtr band = Sketvon::createRubberBand(P(0, 0), given);
        const std::size_t before = m_view->drawables().size();
        QCOMPARE(band->addDrawables(m_view), 1);
        QCOMPARE(m_view->drawables().size(), before + 1);
        QCOMPARE(m_view->drawables().back().model.get(), given.get());
        QCOMPARE(m_view->drawables().back().drawable.get(), OdGiDrawable::cast(band).get());
        band->removeDrawables(m_view);
        QCOMPARE(m_view->drawables().size(), before);

        // Without a model of its own it makes one overlay model on the view's device.
        OdEdPointDefTrackerPtr bare = Sketvon::createRubberBand(P(0, 0), nullptr);
        // The model the bare band makes is kept: after a remove, the next add reuses the same
        // model instead of making another.
        bare->addDrawables(m_view);
        OdGsModel* made = m_view->drawables().back().model.get();
        QVERIFY(made);
        QCOMPARE(made->renderType(), OdGsModel::kDirect);
        bare->removeDrawables(m_view);
        bare->addDrawables(m_view);
        QCOMPARE(m_view->drawables().back().model.get(), made);
        bare->removeDrawables(m_view);
    }

    // Corners run start, (start x, corner y), corner, (corner x, start y), measured along the eye
    // axes. In "turned", up at 120° gives eye x (0.866, 0.5). The corner (10,0) then sits at eye
    // (8.66, -5), which puts the other corners at -5·up = (2.5, -4.33) and 8.66·x = (7.5, 4.33).
    void rectFrame_data()
    {
        QTest::addColumn<OdGeVector3d>("up");
        QTest::addColumn<OdGePoint3d>("corner");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plan") << OdGeVector3d::kYAxis << P(10, 5)
                              << QStringList{text(P(0, 0)), text(P(0, 5)), text(P(10, 5)), text(P(10, 0))};
        QTest::newRow("turned") << OdGeVector3d(-0.5, std::sqrt(3.0) / 2, 0) << P(10, 0)
                                << QStringList{text(P(0, 0)), text(P(2.5, -4.33)), text(P(10, 0)),
                                               text(P(7.5, 4.33))};
        // Zero width still gives four points, with pairs repeated.
        QTest::newRow("shared x") << OdGeVector3d::kYAxis << P(0, 5)
                                  << QStringList{text(P(0, 0)), text(P(0, 5)), text(P(0, 5)), text(P(0, 0))};
    }

    void rectFrame()
    {
        QFETCH(OdGeVector3d, up);
        QFETCH(OdGePoint3d, corner);
        QFETCH(QStringList, expected);
        OdEdPointDefTrackerPtr frame = Sketvon::createRectFrame(P(0, 0), nullptr);
        frame->setValue(corner);
        OdGiDrawablePtr drawable = OdGiDrawable::cast(frame);
        TrackerDraw draw;
        draw.up = up;
        // worldDraw returns false, so the frame is drawn only in viewportDraw, where the camera
        // axes are known.
        QVERIFY(!drawable->worldDraw(draw.worldDraw()));
        drawable->viewportDraw(draw.viewportDraw());
        QCOMPARE(int(draw.figures.size()), 1);
        QVERIFY(draw.figures[0].polygon);
        // Drawn as an outline, not a filled area.
        QCOMPARE(draw.figures[0].fill, kOdGiFillNever);
        QCOMPARE(draw.figures[0].flags, OdUInt32(0x84));
        QCOMPARE(draw.flags, OdUInt32(0x4));
        QCOMPARE(texts(draw.figures[0].points), expected);
    }

    // With both clips on, every point must land at the same z. The test pins z at 120 for camera
    // distance 100 and clip values 30 and 10.
    void rectFrameBetweenClipPlanes()
    {
        OdGsModelPtr model = m_device->createModel();
        OdEdPointDefTrackerPtr frame = Sketvon::createRectFrame(P(0, 0), model);
        frame->setValue(P(10, 5));
        TrackerDraw draw;
        draw.clipFront = true;
        draw.clipBack = true;
        draw.front = 30;
        draw.back = 10;
        OdGiDrawable::cast(frame)->viewportDraw(draw.viewportDraw());
        QCOMPARE(int(draw.figures.size()), 1);
        for (const OdGePoint3d& p : draw.figures[0].points)
            QCOMPARE(p.z, 120.0);
        // One clip alone moves nothing.
        TrackerDraw front;
        // With only the front clip on, the points keep z 0.
        front.clipFront = true;
        front.front = 30;
        OdGiDrawable::cast(frame)->viewportDraw(front.viewportDraw());
        for (const OdGePoint3d& p : front.figures[0].points)
            QCOMPARE(p.z, 0.0);
    }

    // Each expected string joins one figure's points in order. The fence draws its points as one
    // polyline, then a segment from the last point to the cursor (9,9). The polygon also closes
    // from the cursor back to the first point once there are at least 2 points. With no points
    // nothing is drawn.
    void selectionTrackers_data()
    {
        QTest::addColumn<bool>("polygon");
        QTest::addColumn<int>("points");
        QTest::addColumn<QStringList>("figures");
        const OdGePoint3d c = P(9, 9);
        QTest::newRow("fence of none") << false << 0 << QStringList{};
        QTest::newRow("fence of 1") << false << 1 << QStringList{text(P(0, 0)) + text(c)};
        QTest::newRow("fence of 2") << false << 2
                                    << QStringList{text(P(0, 0)) + text(P(1, 0)), text(P(1, 0)) + text(c)};
        QTest::newRow("polygon of 1") << true << 1 << QStringList{text(P(0, 0)) + text(c)};
        QTest::newRow("polygon of 2")
            << true << 2
            << QStringList{text(P(0, 0)) + text(P(1, 0)), text(P(1, 0)) + text(c), text(c) + text(P(0, 0))};
        QTest::newRow("polygon of 3") << true << 3
                                      << QStringList{text(P(0, 0)) + text(P(1, 0)) + text(P(2, 0)),
                                                     text(P(2, 0)) + text(c), text(c) + text(P(0, 0))};
    }

    void selectionTrackers()
    {
        QFETCH(bool, polygon);
        QFETCH(int, points);
        QFETCH(QStringList, figures);
        // The tracker keeps a pointer to this list, so the list must outlive the tracker and can
        // grow after creation.
        OdGePoint3dArray list;
        OdEdPointDefTrackerPtr tracker = polygon ? Sketvon::createPolygonSelectionTracker(&list)
                                                 : Sketvon::createPolylineSelectionTracker(&list);
        QCOMPARE(text(tracker->basePoint()), text(P(0, 0)));
        // The caller's list is read as it is when drawing.
        for (int i = 0; i < points; ++i)
            list.append(P(i, 0));
        // The cursor point that appears as c in the expected figures.
        tracker->setValue(P(9, 9));
        TrackerDraw draw;
        drawWorld(tracker, draw);
        QStringList drawn;
        for (const Figure& figure : draw.figures) {
            drawn << texts(figure.points).join(QString());
            // Every segment carries the drawing flags, while draw.flags must be restored after
            // drawing.
            QCOMPARE(figure.flags, OdUInt32(0x84));
        }
        QCOMPARE(drawn, figures);
        QCOMPARE(draw.flags, OdUInt32(0x4));
        // The base point is (0,0) both when the list is empty and when its first point is (0,0).
        if (points)
            QCOMPARE(text(tracker->basePoint()), text(P(0, 0)));
    }

    // From (0,0,0) to (3,4,12): the full distance is √(9+16+144) = 13, and dropping z leaves
    // √(9+16) = 5.
    void pointToDist_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<double>("distance");
        QTest::newRow("3D") << 0 << 13.0;
        QTest::newRow("flat") << 0x200 << 5.0;
    }

    void pointToDist()
    {
        QFETCH(int, options);
        QFETCH(double, distance);
        OdStaticRxObject<RealRecorder> caller;
        OdSmartPtr<Sketvon::PointToDistTracker> tracker =
            Sketvon::createPointToDistTracker(P(0, 0, 0), &caller, static_cast<OdUInt32>(options), nullptr);
        QCOMPARE(tracker->distance(P(3, 4, 12)), distance);
        // addDrawables and setValue are forwarded to the caller: it sees this view, and receives
        // the measured distance rather than the point.
        QCOMPARE(tracker->addDrawables(m_view), 7);
        QCOMPARE(caller.added, std::vector<OdGsView*>{m_view.get()});
        tracker->setValue(P(3, 4, 12));
        QCOMPARE(caller.values, std::vector<double>{distance});
    }

    // With 0x400 the distance is measured in the drawing's coordinate system: the
    // active viewport's UCS.
    void pointToDistInTheDrawingsUcs_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<double>("distance");
        QTest::newRow("world, flat") << 0x200 << 4.0;
        QTest::newRow("UCS, flat") << 0x600 << 3.0;
        QTest::newRow("UCS") << 0x400 << 5.0;
    }

    // The UCS has origin (1,2,3), x along world X and y along world Z, so its z is X × Z = -Y.
    // From (1,1,1) to (1,5,4) the offset is (0,4,3). World flat drops z and gives 4. In UCS terms
    // the offset is (0, 3, -4), so UCS flat gives 3 and full gives 5.
    void pointToDistInTheDrawingsUcs()
    {
        QFETCH(int, options);
        QFETCH(double, distance);
        OdDbDatabasePtr db = DrawingTest::newDatabase();
        {
            OdDbViewportTablePtr table = db->getViewportTableId().safeOpenObject();
            OdDbViewportTableRecordPtr active = table->getActiveViewportId().safeOpenObject(OdDb::kForWrite);
            active->setUcs(P(1, 2, 3), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
        }
        OdGePoint3d origin;
        OdGeVector3d x;
        OdGeVector3d y;
        QVERIFY(Sketvon::databaseUcs(db, origin, x, y));
        QCOMPARE(text(origin), text(P(1, 2, 3)));
        OdStaticRxObject<RealRecorder> caller;
        OdSmartPtr<Sketvon::PointToDistTracker> tracker =
            Sketvon::createPointToDistTracker(P(1, 1, 1), &caller, static_cast<OdUInt32>(options), db);
        QCOMPARE(tracker->distance(P(1, 5, 4)), distance);
        // Without a database the call fails. The later check shows x still holds the X axis from
        // the successful call, so a failed call leaves the outputs as they were.
        QVERIFY(!Sketvon::databaseUcs(nullptr, origin, x, y));
        QCOMPARE(vector(x), vector(OdGeVector3d::kXAxis));
    }

    // --- layers --------------------------------------------------------------------------

    void getOrCreateLayer()
    {
        // The layer is added with colour 3 before getOrCreateLayer is asked for colour 5.
        OdDbDatabasePtr db = DrawingTest::newDatabase();
        const OdDbObjectId existing = DrawingTest::addLayer(db, OD_T("Layer_Dimension"), 3);
        // An existing layer is returned as it is; its colour is not replaced by the requested 5.
        QCOMPARE(::getOrCreateLayer(db, OD_T("Layer_Dimension"), 5, OD_T("CONTINUOUS"), OdDb::kLnWt000), existing);
        QCOMPARE(OdDbLayerTableRecordPtr(existing.safeOpenObject())->colorIndex(), OdInt16(3));

        // A new layer takes the requested colour, line weight and linetype.
        const OdDbObjectId made = ::getOrCreateLayer(db, OD_T("Layer_tag"), 5, OD_T("CONTINUOUS"), OdDb::kLnWt000);
        QVERIFY(!made.isNull());
        OdDbLayerTableRecordPtr layer = made.safeOpenObject();
        QCOMPARE(layer->colorIndex(), OdInt16(5));
        QCOMPARE(int(layer->lineWeight()), 0);
        QCOMPARE(layer->linetypeObjectId(), db->getLinetypeContinuousId());
        // The name lookup ignores case, so "layer_TAG" finds "Layer_tag" and the differing colour
        // and weight are ignored.
        QCOMPARE(::getOrCreateLayer(db, OD_T("layer_TAG"), 1, OD_T("CONTINUOUS"), OdDb::kLnWt035), made);

        // A linetype the drawing lacks gives Continuous, never no linetype.
        const OdDbObjectId missing = ::getOrCreateLayer(db, OD_T("Other"), 2, OD_T("NOSUCH"), OdDb::kLnWt000);
        QCOMPARE(OdDbLayerTableRecordPtr(missing.safeOpenObject())->linetypeObjectId(),
                 db->getLinetypeContinuousId());

        // An invalid name must throw eInvalidInput and leave the drawing exactly as it was,
        // compared through its description.
        const QString before = DrawingTest::describe(db);
        try {
            ::getOrCreateLayer(db, OD_T("a<b"), 2, OD_T("CONTINUOUS"), OdDb::kLnWt000);
            QFAIL("accepted");
        } catch (const OdError& error) {
            QCOMPARE(int(error.code()), int(eInvalidInput));
        }
        QCOMPARE(DrawingTest::describe(db), before);
    }

    // --- spaces and normals -----------------------------------------------------------------

    void activeSpaceAndNormal()
    {
        // A fresh drawing uses model space, with the normal along world Z.
        OdDbDatabasePtr db = DrawingTest::newDatabase();
        QCOMPARE(activeSpaceId(db), db->getModelSpaceId());
        QCOMPARE(vector(activeViewNormal(db)), vector(OdGeVector3d::kZAxis));

        // The model's active viewport with a UCS turned about x.
        {
            OdDbViewportTablePtr table = db->getViewportTableId().safeOpenObject();
            OdDbViewportTableRecordPtr active = table->getActiveViewportId().safeOpenObject(OdDb::kForWrite);
            active->setUcs(P(1, 2, 3), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
        }
        // A UCS with x along X and y along Z has normal X × Z = (0, -1, 0).
        QCOMPARE(vector(activeViewNormal(db)), vector(OdGeVector3d(0, -1, 0)));

        // A paper layout: its overall viewport keeps paper space, a floating one the model's.
        OdDbObjectId paperBlock;
        const OdDbObjectId layoutId = db->createLayout(OD_T("Sheet"), &paperBlock);
        db->setCurrentLayout(layoutId);
        OdDbObjectId ids[2];
        // Both viewports get a UCS with normal Y × Z = X. Each opened object closes when its smart
        // pointer leaves the iteration, before the next open.
        for (int n = 1; n <= 2; ++n) {
            OdDbViewportPtr viewport = OdDbViewport::createObject();
            viewport->setNumber(static_cast<OdInt16>(n));
            viewport->setUcs(P(0, 0), OdGeVector3d::kYAxis, OdGeVector3d::kZAxis);
            OdDbBlockTableRecordPtr block = paperBlock.safeOpenObject(OdDb::kForWrite);
            ids[n - 1] = block->appendOdDbEntity(viewport);
            OdDbLayoutPtr layout = layoutId.safeOpenObject(OdDb::kForWrite);
            layout->addViewport(ids[n - 1]);
        }
        {
            OdDbLayoutPtr layout = layoutId.safeOpenObject(OdDb::kForWrite);
            layout->setActiveViewportId(ids[0]);
        }
        // Viewport 1 is active: paper space, and the normal stays Z even though the viewport has
        // its own UCS.
        QCOMPARE(activeSpaceId(db), paperBlock);
        QCOMPARE(vector(activeViewNormal(db)), vector(OdGeVector3d::kZAxis));
        {
            OdDbLayoutPtr layout = layoutId.safeOpenObject(OdDb::kForWrite);
            layout->setActiveViewportId(ids[1]);
        }
        // Viewport 2 is active: model space, and the normal is its UCS normal X.
        QCOMPARE(activeSpaceId(db), db->getModelSpaceId());
        QCOMPARE(vector(activeViewNormal(db)), vector(OdGeVector3d::kXAxis));

        // No active viewport at all: the sheet itself, where what commands add goes.
        {
            OdDbLayoutPtr layout = layoutId.safeOpenObject(OdDb::kForWrite);
            // The viewport list and the active id are both cleared, so the layout has no active
            // viewport at all.
            layout->setViewportArray(OdDbObjectIdArray());
            layout->setActiveViewportId(OdDbObjectId());
        }
        QVERIFY(db->activeViewportId().isNull());
        QCOMPARE(vector(activeViewNormal(db)), vector(OdGeVector3d::kZAxis));
        QCOMPARE(activeSpaceId(db), paperBlock);
    }

    // The UCS of viewport records and viewport entities goes through the exchange
    // format, undo and copies.
    void viewportUcsFiled()
    {
        // The temporary folder and the file in it are removed when dir goes out of scope at the
        // end of the test.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("ucs.dxf"));
        OdDbDatabasePtr db = DrawingTest::newDatabase();
        OdDbObjectId viewportId;
        {
            OdDbViewportTablePtr table = db->getViewportTableId().safeOpenObject();
            OdDbViewportTableRecordPtr active = table->getActiveViewportId().safeOpenObject(OdDb::kForWrite);
            active->setUcs(P(1, 2, 3), OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
            OdDbViewportPtr viewport = OdDbViewport::createObject();
            viewport->setNumber(2);
            viewport->setUcs(P(4, 5, 6), OdGeVector3d::kYAxis, OdGeVector3d::kZAxis);
            OdDbBlockTableRecordPtr paper = db->getPaperSpaceId().safeOpenObject(OdDb::kForWrite);
            viewportId = paper->appendOdDbEntity(viewport);
        }
        // Written and read back through the exchange format, so the checks below see only what the
        // file carried.
        odDbWriteDxf(db, OdString(file));
        OdDbDatabasePtr read = DrawingTest::services().readFile(OdString(file));
        QCOMPARE(vector(activeViewNormal(read)), vector(OdGeVector3d(0, -1, 0)));
        OdGePoint3d origin;
        OdGeVector3d x;
        OdGeVector3d y;
        {
            OdDbViewportTablePtr table = read->getViewportTableId().safeOpenObject();
            OdDbViewportTableRecordPtr active = table->getActiveViewportId().safeOpenObject();
            active->getUcs(origin, x, y);
            QCOMPARE(text(origin), text(P(1, 2, 3)));
            QCOMPARE(vector(y), vector(OdGeVector3d::kZAxis));
        }
        bool found = false;
        OdDbBlockTableRecordPtr paper = read->getPaperSpaceId().safeOpenObject();
        // The viewport entity is found by its number 2, because the read-back drawing has its own
        // ids.
        for (OdDbObjectIteratorPtr it = paper->newIterator(); !it->done(); it->step()) {
            OdDbViewportPtr viewport = OdDbViewport::cast(it->entity());
            if (viewport.isNull() || viewport->number() != 2)
                continue;
            viewport->getUcs(origin, x, y);
            QCOMPARE(text(origin), text(P(4, 5, 6)));
            QCOMPARE(vector(x), vector(OdGeVector3d::kYAxis));
            found = true;
        }
        QVERIFY(found);

        // Another reader sees the same UCS.
        QProcess python;
        // Needs python3 at that path with ezdxf installed. The script prints the active viewport
        // record's UCS origin and y axis, then viewport 2's origin and x axis.
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import ezdxf,sys\n"
                                     "d=ezdxf.readfile(sys.argv[1])\n"
                                     "v=d.viewports.get('*Active')[0].dxf\n"
                                     "print(tuple(v.ucs_origin), tuple(v.ucs_yaxis))\n"
                                     "p=[e for e in d.entitydb.values() if e.dxftype()=='VIEWPORT' and e.dxf.id==2][0].dxf\n"
                                     "print(tuple(p.ucs_origin), tuple(p.ucs_x_axis))\n"),
                      file});
        QVERIFY(python.waitForFinished(120000));
        // A failed script shows its error output in the test message.
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
                 QStringLiteral("(1.0, 2.0, 3.0) (0.0, 0.0, 1.0)\n(4.0, 5.0, 6.0) (0.0, 1.0, 0.0)"));

        // Undo brings the UCS back; a copy carries it.
        db->startUndoRecord();
        {
            OdDbViewportPtr viewport = viewportId.safeOpenObject(OdDb::kForWrite);
            viewport->setUcs(P(0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis);
        }
        // Undo reverts everything since startUndoRecord, bringing back the UCS with origin
        // (4,5,6).
        db->undo();
        OdDbViewportPtr viewport = viewportId.safeOpenObject();
        viewport->getUcs(origin, x, y);
        QCOMPARE(text(origin), text(P(4, 5, 6)));
        // The clone has to carry the UCS, both origin and x axis.
        OdDbViewportPtr copy = OdDbViewport::cast(viewport->clone());
        copy->getUcs(origin, x, y);
        QCOMPARE(text(origin), text(P(4, 5, 6)));
        QCOMPARE(vector(x), vector(OdGeVector3d::kYAxis));
    }

    // --- Base64 -----------------------------------------------------------------------------

    void base64_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("f") << QByteArray("f") << "Zg==";
        QTest::newRow("fo") << QByteArray("fo") << "Zm8=";
        QTest::newRow("foo") << QByteArray("foo") << "Zm9v";
        QTest::newRow("foob") << QByteArray("foob") << "Zm9vYg==";
        // Bytes above 127 must be encoded as unsigned values.
        QTest::newRow("high bytes") << QByteArray("\xff\xfe\xfd", 3) << "//79";
        QByteArray large(1 << 20, Qt::Uninitialized);
        // The fixed seed gives the same megabyte on every run; the expected text comes from Qt's
        // own encoder.
        QRandomGenerator generator(41);
        for (char& c : large)
            c = static_cast<char>(generator.bounded(256));
        QTest::newRow("1 MiB") << large << QString::fromLatin1(large.toBase64());
    }

    void base64()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        // The byte count is passed explicitly, so an empty array gives an empty string.
        QCOMPARE(Base64Encode(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size()).toQString(),
                 expected);
    }

    // --- command shape ----------------------------------------------------------------------

    void commandShape()
    {
        // Registration order is part of what is checked, not just the set of names.
        const QStringList names{"SelectObject", "UnselectObject", "InsertPoint", "AddSectionBoundary",
                                "AddSectionBase", "AddStretch", "MeasurePP", "MoveStretch", "CircleTag",
                                "AddSectionCalEdge", "ZoomWin", "RectTag", "RectCloudTag", "TextTag",
                                "EllipseCloudTag", "ArrowTag", "CrossTag"};
        QStringList got;
        for (OdEdCommand* command : Sketvon::commandsInRegistrationOrder()) {
            got << command->globalName().toQString();
            QCOMPARE(command->groupName().toQString(), QStringLiteral("Sketvon"));
            QCOMPARE(command->localName(), command->globalName());
        }
        QCOMPARE(got, names);

        // The common opening: a context of another kind is refused.
        class OtherContext : public OdEdCommandContext {
        public:
            // A context of some other kind: every member is a stub, and the test only needs it not
            // to be an ExDbCommandContext.
            void addRef() override {}
            void release() override {}
            OdEdUserIO* userIO() override { return nullptr; }
            OdEdFunctionIO* funcIO() override { return nullptr; }
            OdRxObject* baseDatabase() override { return nullptr; }
            void setArbitraryData(const OdString&, OdRxObject*) override {}
            OdRxObjectPtr arbitraryData(const OdString&) const override { return {}; }
        } other;
        // startCommand must throw before using the context when the context is not the expected
        // kind.
        QVERIFY_EXCEPTION_THROWN(Sketvon::startCommand(&other, true), OdError_NotThatKindOfClass);

        OdStaticRxObject<CommandsTest::ScriptedIO> io;
        OdDbDatabasePtr db = DrawingTest::newDatabase();
        ExDbCommandContextPtr context = ExDbCommandContext::createObject(&io, db, nullptr);
        // With a database-backed context, startCommand returns that database, the context's user
        // IO, the model space opened, and normal Z for a fresh drawing.
        const Sketvon::CommandStart start = Sketvon::startCommand(context, true);
        QCOMPARE(start.database, db.get());
        QCOMPARE(start.io, context->userIO());
        QCOMPARE(start.space->objectId(), db->getModelSpaceId());
        QCOMPARE(vector(start.normal), vector(OdGeVector3d::kZAxis));
    }
};

// The test's entry point comes from the shared test main macro.
TRV_TEST_MAIN(TestCommandHelpers)
#include "tst_commandhelpers.moc"
