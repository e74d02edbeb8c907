// The kernel's entities drawn through the runtime's graphics, offscreen, in
// wireframe and shaded, from above at an angle; each picture goes to
// <build>/kernel-pictures to be looked at. The test checks that what should show
// shows (in the colours it should) and that what draws nothing leaves the picture
// empty.

#include "KernelDescribe.h"
#include "KernelFixture.h"
#include "OdAbstractViewPE.h"
#include "OdDbDictionary.h"
#include "OdDbGsManager.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGsDevice.h"
#include "OdGsLayoutHelper.h"
#include "TestMain.h"

#include <QDir>
#include <QImage>
#include <QtTest>

using namespace DrawingTest;
using namespace KernelTest;

namespace {

struct Picture {
    QImage image;
    int inked = 0;    // pixels that are not the background
    int red = 0;      // clearly red
    int green = 0;    // clearly green
};

// Loads the graphics module, draws the whole database into an offscreen bitmap device on a black
// background, and takes a snapshot. It returns a Picture with a null image if the module does not
// load or no layout views can be set up. The caller treats that as a failure. Otherwise it counts
// the non-background pixels and the clearly red and clearly green ones.
Picture render(OdDbDatabase* db, OdGsView::RenderMode mode, const OdGeVector3d& direction, double margin)
{
    Picture picture;
    OdGsModulePtr module = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get());
    if (module.isNull())
        return picture;
    const ODCOLORREF background = ODRGB(0, 0, 0);
    OdStaticRxObject<OdGiContextForDbDatabase> context;
    context.setDatabase(db, false);
    context.setPaletteBackground(background);
    OdGsDevicePtr device = module->createBitmapDevice();
    device->setBackgroundColor(background);
    // The palette is built for the same background colour, so palette colours are chosen to stand
    // out against black.
    device->setLogicalPalette(odcmAcadPalette(background), 256);
    {
        OdGsLayoutHelperPtr layout = OdDbGsManager::setupActiveLayoutViews(device, &context);
        if (layout.isNull())
            return picture;
        // The device must be sized before the view is placed and zoomed, because zooming to the
        // extents fits the drawing to this window.
        layout->onSize(OdGsDCRect(0, 480, 360, 0));
        OdGsView* view = layout->viewAt(0);
        OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(view);
        // The up vector must not be parallel to the view direction. For the straight-down
        // direction (0,0,1) it becomes (0,1,0); for the default (-1,-2,1.5) it stays (0,0,1).
        const OdGeVector3d up = direction.isParallelTo(OdGeVector3d(0, 0, 1)) ? OdGeVector3d(0, 1, 0)
                                                                               : OdGeVector3d(0, 0, 1);
        pe->setView(view, OdGePoint3d(), direction, up, 100, 75, false);
        view->setMode(mode);
        // zoomExtents refits the view to everything drawn, whatever the target and field set
        // above. A margin of 1.05 leaves a little room around the extents; larger values leave
        // more.
        pe->zoomExtents(view, nullptr, margin);
        layout->update();
        layout->getSnapShot(picture.image, OdGsDCRect());
    }
    // The layout helper goes out of scope first, then the device pointer is dropped, so both are
    // released before the pixels are counted.
    device = nullptr;
    // The snapshot is converted so that every pixel compares by its RGB value alone.
    const QImage image = picture.image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only exact black counts as background, so any faint smoothed pixel is inked.
            if (c.rgb() == QColor(0, 0, 0).rgb())
                continue;
            ++picture.inked;
            // Lines are smoothed: a red line has darker red pixels along its edges.
            if (c.red() > 40 && c.green() * 3 < c.red() && c.blue() * 3 < c.red())
                ++picture.red;
            if (c.green() > 40 && c.red() * 3 < c.green() && c.blue() * 3 < c.green())
                ++picture.green;
        }
    }
    return picture;
}

// Vertices are appended in the given order. When closed is set, the last vertex joins back to the
// first. The polyline goes on the given layer and its model-space id is returned.
OdDbObjectId addPolyline(OdDbDatabase* db, const std::vector<OdGePoint3d>& points, bool closed,
                         const OdDbObjectId& layer)
{
    OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
    for (const OdGePoint3d& p : points) {
        OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
        vertex->setPosition(p);
        polyline->appendVertex(vertex);
    }
    if (closed)
        polyline->makeClosed();
    polyline->setLayer(layer);
    return appendToModelSpace(db, polyline);
}

// The objects a section names live on a layer that is off: the picture shows the
// stretch alone.
OdDbObjectId hiddenLayer(OdDbDatabase* db)
{
    const OdDbObjectId id = addLayer(db, OD_T("Profiles"), 8);
    OdDbLayerTableRecordPtr layer = id.safeOpenObject(OdDb::kForWrite);
    // Turning the layer off keeps its objects in the database, where a section can still read
    // them, but they are not drawn.
    layer->setIsOff(true);
    return id;
}

// The stretch runs from the origin to (length,0,0) with its y axis pointing up. A length of 0
// gives the zero-length path used in the degenerate scene.
ExDbStretchPtr stretchAlongX(double length)
{
    ExDbStretchPtr stretch = ExDbStretch::createObject();
    stretch->setStart(OdGePoint3d(0, 0, 0));
    stretch->setEnd(OdGePoint3d(length, 0, 0));
    stretch->setYAxis(OdGeVector3d(0, 0, 1));
    stretch->setColorIndex(4);
    return stretch;
}

} // namespace

class TestKernelPictures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerAll();
        // Pictures are saved into this directory, so it has to exist before any row runs. mkpath
        // also succeeds when the directory is already there.
        QVERIFY(QDir().mkpath(KERNEL_PICTURES_DIR));
    }
    void cleanupTestCase() { unregisterAll(); }
    void pictures_data();
    void pictures();
};

// Every scene gets one row per mode, tagged "scene-mode", for example "grid-red-shaded". The first
// five scenes must draw something; the last three must leave the picture empty.
void TestKernelPictures::pictures_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<bool>("shows");
    for (const char* mode : {"wireframe", "shaded"}) {
        for (const char* scene : {"stretch-own-l-profile", "stretch-square-section", "grid-red", "node-pdmode3",
                                  "sphere-gradient"})
            QTest::newRow(qPrintable(QString("%1-%2").arg(scene, mode))) << QString(scene) << true;
        for (const char* scene : {"axis", "calculation-edge", "stretch-degenerate"})
            QTest::newRow(qPrintable(QString("%1-%2").arg(scene, mode))) << QString(scene) << false;
    }
}

void TestKernelPictures::pictures()
{
    QFETCH(QString, scene);
    QFETCH(bool, shows);
    // The scene column does not carry the mode, so the mode is read from the tag suffix.
    const bool shaded = QString(QTest::currentDataTag()).endsWith("shaded");
    OdDbDatabasePtr db = newDatabase();
    OdGeVector3d direction(-1, -2, 1.5);
    // The extents of point figures are their points: room for the crosses.
    double margin = 1.05;
    if (scene == "stretch-own-l-profile") {
        ExDbStretchPtr stretch = stretchAlongX(60);
        // The L outline is closed by repeating its first point as the seventh.
        stretch->setSection({{0, 0, 0}, {8, 0, 0}, {8, 2, 0}, {2, 2, 0}, {2, 12, 0}, {0, 12, 0}, {0, 0, 0}});
        appendToModelSpace(db, stretch);
    } else if (scene == "stretch-square-section") {
        const OdDbObjectId layer = hiddenLayer(db);
        OdDbPointPtr base = OdDbPoint::createObject();
        base->setPosition(OdGePoint3d(5, 5, 0));
        base->setLayer(layer);
        ExDbSectionPtr section = ExDbSection::createObject();
        // The section's base point and boundary sit on the hidden layer, so only the stretch that
        // uses them appears.
        section->SetBase(appendToModelSpace(db, base));
        section->getBoundary().push_back(
            addPolyline(db, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, layer));
        OdDbDictionaryPtr named = db->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
        const OdDbObjectId sectionId = named->setAt(OD_T("TstSection"), section);
        // Dropping the pointer closes the dictionary, which was opened for write, before the
        // stretch is built.
        named = nullptr;
        ExDbStretchPtr stretch = stretchAlongX(60);
        stretch->setSection({{0, 0, 0}, {100, 100, 0}}); // not drawn while the section is linked
        stretch->setSectionId(sectionId);
        appendToModelSpace(db, stretch);
    } else if (scene == "grid-red") {
        ExDbGridPtr grid = ExDbGrid::createObject();
        grid->Set(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
        grid->setColorIndex(1);
        appendToModelSpace(db, grid);
        direction = OdGeVector3d(0, 0, 1);
    } else if (scene == "node-pdmode3") {
        db->setPDMODE(3);
        db->setPDSIZE(-20);
        ExDbNodePtr node = ExDbNode::createObject();
        node->setPosition(OdGePoint3d(3, 4, 0));
        node->setColorIndex(3);
        appendToModelSpace(db, node);
        // Two more nodes give the view an extent to fit.
        for (const OdGePoint3d& p : {OdGePoint3d(-7, -3, 0), OdGePoint3d(13, 9, 0)}) {
            ExDbNodePtr other = ExDbNode::createObject();
            other->setPosition(p);
            other->setColorIndex(3);
            appendToModelSpace(db, other);
        }
        direction = OdGeVector3d(0, 0, 1);
        // The outer nodes lie on the extents, so a wider margin keeps their crosses inside the
        // picture.
        margin = 1.5;
    } else if (scene == "sphere-gradient") {
        ExDbSpherePtr sphere = ExDbSphere::createObject();
        sphere->setCenter(OdGePoint3d(1, 1, 1));
        sphere->setRadius(5);
        appendToModelSpace(db, sphere);
        direction = OdGeVector3d(-1, -1, 0.6);
    } else if (scene == "axis") {
        ExDbAxisPtr axis = ExDbAxis::createObject();
        axis->setJ1(addLine(db, OdGePoint3d(), OdGePoint3d(1, 0, 0)));
        axis->setColorIndex(1);
        appendToModelSpace(db, axis);
        // The line the axis names is no part of the picture.
        OdDbEntityPtr line = axis->j1().safeOpenObject(OdDb::kForWrite);
        // The axis keeps the id of an erased line, and the picture must still stay empty.
        line->erase();
    } else if (scene == "calculation-edge") {
        ExDbSectionCalLinePtr edge = ExDbSectionCalLine::createObject();
        edge->setColorIndex(1);
        // The calculation edge gets no geometry, only a colour, and must draw nothing.
        appendToModelSpace(db, edge);
    } else if (scene == "stretch-degenerate") {
        ExDbStretchPtr stretch = stretchAlongX(0);
        stretch->setSection({{0, 0, 0}, {8, 0, 0}, {8, 2, 0}});
        appendToModelSpace(db, stretch);
        ExDbStretchPtr alongUp = ExDbStretch::createObject();
        // This stretch has no start set and runs along its own y axis; like the zero-length one,
        // it must draw nothing.
        alongUp->setEnd(OdGePoint3d(0, 0, 30));
        alongUp->setYAxis(OdGeVector3d(0, 0, 1));
        alongUp->setSection({{0, 0, 0}, {8, 0, 0}, {8, 2, 0}});
        appendToModelSpace(db, alongUp);
    }

    const Picture picture = render(db, shaded ? OdGsView::kGouraudShaded : OdGsView::kWireframe, direction,
                                   margin);
    QVERIFY2(!picture.image.isNull(), "nothing was rendered");
    const QString path = QString(KERNEL_PICTURES_DIR "/%1.png").arg(QTest::currentDataTag());
    // The picture is saved before the checks, so a failing row still leaves its image to inspect.
    QVERIFY2(picture.image.save(path), qPrintable(path));
    if (!shows) {
        QCOMPARE(picture.inked, 0);
        return;
    }
    // More than 20 inked pixels are required, so a few stray pixels do not pass as a drawing.
    QVERIFY2(picture.inked > 20, qPrintable(QString("%1 pixels drawn").arg(picture.inked)));
    if (scene == "grid-red")
        QCOMPARE(picture.red, picture.inked);
    if (scene == "sphere-gradient" && shaded)
        QVERIFY2(picture.red > 50 && picture.green > 50,
                 qPrintable(QString("red %1 green %2").arg(picture.red).arg(picture.green)));
}

TRV_TEST_MAIN(TestKernelPictures)
#include "tst_kernelpictures.moc"
