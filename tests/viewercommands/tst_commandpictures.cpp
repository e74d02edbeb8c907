// Pictures of the context's trackers over a sample drawing, offscreen at 1000 x 800,
// written under the build folder to be looked at: a rubber band, a frame in a view
// turned 30 degrees about z and in an isometric view (upright on the screen in both),
// and a fence and a polygon of four points. Each picture is also checked for the
// tracker's pixels where its segments run.

#include "CommandTrackers.h"
#include "EditorFixture.h"
#include "OdAbstractViewPE.h"
#include "OdRxSystemServices.h"
#include "TestMain.h"

#include <QDir>
#include <QImage>
#include <QtTest>

#include <cmath>

using namespace EditorTest;

namespace {

// Creates the folder on each call, so the pictures land even in a fresh build tree; mkpath also
// succeeds when the folder is already there.
QString picturesDir()
{
    const QString dir = QStringLiteral(COMMAND_PICTURES_DIR);
    QDir().mkpath(dir);
    return dir;
}

// The SKETVON_SAMPLE_DIR environment variable, when set and not empty, replaces the folder fixed
// at build time; either way the drawing is 2000/TS1.dxf beneath it.
QString samplePath()
{
    const QString configured = qEnvironmentVariable("SKETVON_SAMPLE_DIR");
    return (configured.isEmpty() ? QStringLiteral(SKETVON_SAMPLE_DIR) : configured) + QStringLiteral("/2000/TS1.dxf");
}

} // namespace

// Lets OdGeVector3d travel through the QTest data columns and QFETCH of rectFrame.
Q_DECLARE_METATYPE(OdGeVector3d)

class TestCommandPictures : public QObject {
    Q_OBJECT

    OdStaticRxObject<OdPlainSystemServices> m_system;
    OdDbDatabasePtr m_db;
    // Opened on the sample drawing in initTestCase and closed in cleanupTestCase; every helper
    // works on the active view of its layout.
    Screen m_screen;

    OdGsView* view() { return m_screen.layout->activeView(); }

    // The view looking along the direction with the up vector, fitted to the drawing.
    void look(const OdGeVector3d& direction, const OdGeVector3d& up)
    {
        OdGsView* v = view();
        const OdGePoint3d target = v->target();
        // The eye is put one unit from the current target along the direction, keeping the field
        // size; zoomExtents then refits, so only the direction and the up vector matter.
        v->setView(target + direction.normal(), target, up.normal(), v->fieldWidth(), v->fieldHeight());
        OdAbstractViewPE::cast(v)->zoomExtents(v);
    }

    // A world point at a fraction of the view's width and height.
    OdGePoint3d at(double fx, double fy)
    {
        OdGsView* v = view();
        const OdGeMatrix3d toWorld = v->eyeToWorldMatrix();
        // Eye coordinates are taken as centred on the view, so (0.5, 0.5) maps to the screen
        // centre; with a field 200 wide, fx = 0.2 gives eye x = -60. The point lies in the screen
        // plane, so trackers built from such points lie flat on the screen.
        return toWorld * OdGePoint3d((fx - 0.5) * v->fieldWidth(), (fy - 0.5) * v->fieldHeight(), 0.0);
    }

    QPoint pixel(const OdGePoint3d& world)
    {
        const OdGePoint3d p = view()->worldToDeviceMatrix() * world;
        // Device coordinates are rounded to the nearest pixel, the one changedAlong then reads in
        // the snapshot.
        return QPoint(int(std::lround(p.x)), int(std::lround(p.y)));
    }

    // The tracker's drawables are on the view only for this one snapshot and are taken off again,
    // so the next bare() or test shows the drawing alone. The image is converted to RGB32 as
    // bare() does, so the two compare pixel by pixel, and it is saved as name.png.
    QImage picture(OdEdPointDefTracker* tracker, const QString& name)
    {
        tracker->addDrawables(view());
        m_screen.layout->update();
        QImage image;
        m_screen.layout->getSnapShot(image, OdGsDCRect());
        tracker->removeDrawables(view());
        image = image.convertToFormat(QImage::Format_RGB32);
        image.save(picturesDir() + "/" + name + ".png");
        return image;
    }

    // The picture with the tracker differs from the one without along the segment.
    static int changedAlong(const QImage& with, const QImage& without, QPoint a, QPoint b)
    {
        int changed = 0;
        // One sample about every 4 pixels, never fewer than 8 steps: a segment 400 pixels long
        // gives 100 steps and the 99 inner samples i = 1..99; the end points themselves are not
        // tested.
        const int steps = std::max(8, int(std::hypot(b.x() - a.x(), b.y() - a.y()) / 4));
        for (int i = 1; i < steps; ++i) {
            const QPoint p(a.x() + (b.x() - a.x()) * i / steps, a.y() + (b.y() - a.y()) * i / steps);
            bool differs = false;
            // A sample counts if any pixel in its 3 x 3 neighbourhood changed, which absorbs a
            // pixel of rounding between pixel() and where the line is drawn.
            for (int dy = -1; dy <= 1 && !differs; ++dy)
                for (int dx = -1; dx <= 1 && !differs; ++dx) {
                    const QPoint q = p + QPoint(dx, dy);
                    // Only with's bounds are checked; both images come from the same layout, so
                    // they share a size.
                    if (with.rect().contains(q) && with.pixel(q) != without.pixel(q))
                        differs = true;
                }
            changed += differs ? 1 : 0;
        }
        // The share of inner samples that changed, in percent with integer division: 95 of 99
        // gives 95.
        return changed * 100 / (steps - 1);
    }

    QImage bare()
    {
        m_screen.layout->update();
        QImage image;
        m_screen.layout->getSnapShot(image, OdGsDCRect());
        return image.convertToFormat(QImage::Format_RGB32);
    }

private slots:
    // QSKIP here skips every test of the class when the sample drawing is absent.
    void initTestCase()
    {
        odInitialize(&m_system);
        if (!QFile::exists(samplePath()))
            QSKIP("the sample drawings are not there");
        m_db = services().readFile(OdString(samplePath()));
        QVERIFY(m_screen.open(m_db, 1000, 800));
        OdAbstractViewPE::cast(view())->zoomExtents(view());
    }

    void cleanupTestCase()
    {
        // The screen goes before the database and the database before odUninitialize, the reverse
        // of the set-up order.
        m_screen.close();
        m_db = nullptr;
        odUninitialize();
    }

    void rubberBand()
    {
        // Plan view: looking along z with y up.
        look(OdGeVector3d::kZAxis, OdGeVector3d::kYAxis);
        const OdGePoint3d from = at(0.2, 0.3);
        const OdGePoint3d to = at(0.75, 0.8);
        // setValue moves the free end to `to`, so the band should run between the two pixels
        // tested below.
        OdEdPointDefTrackerPtr band = Sketvon::createRubberBand(from, nullptr);
        band->setValue(to);
        const QImage without = bare();
        const QImage with = picture(band, QStringLiteral("rubber-band"));
        // At least 90 percent of the samples along the band must have changed.
        QVERIFY(changedAlong(with, without, pixel(from), pixel(to)) >= 90);
    }

    void rectFrame_data()
    {
        QTest::addColumn<OdGeVector3d>("direction");
        QTest::addColumn<OdGeVector3d>("up");
        QTest::addColumn<QString>("name");
        // With a = 30 degrees the up vector is (-0.5, 0.866, 0): the y axis turned 30 degrees
        // anticlockwise about z, so the world's axes are slanted on the screen.
        const double a = M_PI / 6.0;
        QTest::newRow("turned 30") << OdGeVector3d::kZAxis << OdGeVector3d(-std::sin(a), std::cos(a), 0.0)
                                   << "rect-frame-turned-30";
        // The up vector (-1, 1, 2) is perpendicular to the direction (1, -1, 1): their dot product
        // is -1 - 1 + 2 = 0.
        QTest::newRow("isometric") << OdGeVector3d(1, -1, 1) << OdGeVector3d(-1, 1, 2) << "rect-frame-isometric";
    }

    void rectFrame()
    {
        QFETCH(OdGeVector3d, direction);
        QFETCH(OdGeVector3d, up);
        QFETCH(QString, name);
        look(direction, up);
        // Both corners come from at(), so they lie in the screen plane whatever the view.
        const OdGePoint3d first = at(0.25, 0.25);
        const OdGePoint3d second = at(0.7, 0.65);
        OdEdPointDefTrackerPtr frame = Sketvon::createRectFrame(first, nullptr);
        frame->setValue(second);
        const QImage without = bare();
        const QImage with = picture(frame, name);
        // Upright on the screen: the four sides run along pixel rows and columns.
        const QPoint a = pixel(first);
        const QPoint c = pixel(second);
        // The other two corners are built from the pixel rows and columns of a and c; they match
        // the drawn frame only if the frame is upright on the screen, which is what this test
        // checks.
        const QPoint b(a.x(), c.y());
        const QPoint d(c.x(), a.y());
        for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, d}, std::pair{d, a}})
            QVERIFY2(changedAlong(with, without, p, q) >= 90, qPrintable(name));
    }

    void selection_data()
    {
        QTest::addColumn<bool>("polygon");
        QTest::addColumn<QString>("name");
        QTest::newRow("fence") << false << "fence-4-points";
        QTest::newRow("polygon") << true << "polygon-4-points";
    }

    void selection()
    {
        QFETCH(bool, polygon);
        QFETCH(QString, name);
        look(OdGeVector3d::kZAxis, OdGeVector3d::kYAxis);
        OdGePoint3dArray points;
        // Four points zigzagging across the screen, then the cursor above them as the moving end.
        points.append(at(0.15, 0.2));
        points.append(at(0.4, 0.7));
        points.append(at(0.6, 0.3));
        points.append(at(0.8, 0.75));
        const OdGePoint3d cursor = at(0.55, 0.9);
        OdEdPointDefTrackerPtr tracker = polygon ? Sketvon::createPolygonSelectionTracker(&points)
                                                 : Sketvon::createPolylineSelectionTracker(&points);
        tracker->setValue(cursor);
        const QImage without = bare();
        const QImage with = picture(tracker, name);
        // Each segment between consecutive points, and then the last point to the cursor, must be
        // at least 90 percent changed.
        for (int i = 0; i + 1 < 4; ++i)
            QVERIFY(changedAlong(with, without, pixel(points[i]), pixel(points[i + 1])) >= 90);
        QVERIFY(changedAlong(with, without, pixel(points[3]), pixel(cursor)) >= 90);
        // The segment from the cursor back to the first point closes the polygon; the fence stays
        // open, and the threshold below 50 leaves room for samples near the other segments this
        // path passes.
        const int closing = changedAlong(with, without, pixel(cursor), pixel(points[0]));
        if (polygon)
            QVERIFY(closing >= 90);
        else
            QVERIFY(closing < 50);
    }
};

TRV_TEST_MAIN(TestCommandPictures)
#include "tst_commandpictures.moc"
