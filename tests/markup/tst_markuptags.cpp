// The shape tag commands answered by a scripted input, their builders, and the
// document's annotations of tag entities.

#include "ExDbCommandContext.h"
#include "OdDbBlockTable.h"
#include "OdDbEllipse.h"
#include "OdDbLayerTable.h"
#include "OdDbPolyline.h"
#include "OdDbTables.h"
#include "OdDbText.h"
#include "OdEdCommandStack.h"
#include "ScriptedIO.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "SketvonView.h"
#include "OdGsDevice.h"
#include "OdGsView.h"
#include "TagCommands.h"
#include "DrawingRender.h"
#include "OdEdExceptions.h"
#include "TestMain.h"
#include "MainFrm.h"
#include "ViewScript.h"

#include <QtTest>

#include <cmath>

using CommandsTest::Answer;
using CommandsTest::ScriptedIO;
using CommandsTest::ViewScript;

namespace {

// Every test reaches the application through this. It dereferences CSketvonApp::instance(), so it
// needs the application object built in main() to be alive for the whole run.
CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

// Collects model-space entity ids in iteration order. Tests compare the count before and after a
// command. Where a test expects a single entity, it takes ids[0] as the one the command added, so
// it relies on each document made in init() starting with an empty model space.
std::vector<OdDbObjectId> modelSpaceIds(OdDbDatabase* db)
{
    std::vector<OdDbObjectId> ids;
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForRead);
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
        ids.push_back(it->objectId());
    return ids;
}

// Returns a polyline's 2D vertices in vertex order. If the id opens to anything else, such as an
// ellipse or a text, it returns an empty vector, so two non-polylines always compare equal here.
std::vector<OdGePoint2d> vertices(const OdDbObjectId& id)
{
    std::vector<OdGePoint2d> points;
    // cast yields a null pointer rather than throwing when the object is not a polyline; the
    // isNull check below depends on that.
    OdDbPolylinePtr polyline = OdDbPolyline::cast(id.safeOpenObject(OdDb::kForRead).get());
    if (polyline.isNull())
        return points;
    for (unsigned int i = 0; i < polyline->numVerts(); ++i) {
        OdGePoint2d point;
        polyline->getPointAt(i, point);
        points.push_back(point);
    }
    return points;
}

// Pixels of the markup pen's red in the rectangle (clipped to the image).
int redPixels(const QImage& image, const QRect& area)
{
    // Counts strong markup red inside the rectangle, for the text tests that look for typed text
    // on screen.
    int count = 0;
    // normalized() lets callers pass the two corners in either order, as the text tests do when
    // they map world points to the screen. Intersecting with image.rect() keeps pixel() inside the
    // image even when part of the area is off the view.
    const QRect inside = area.normalized().intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Only a strong red counts: (255,0,0) passes, while (200,100,100) fails on green and
            // blue. The reddish lambda in tagPreviewShowsOnAnyLayerState is looser, because thin
            // lines can render darker.
            if (qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90)
                ++count;
        }
    return count;
}

// Maps a command name to the registered tag command. initTestCase relies on tagCommandFor giving
// null for names that are not tag commands, and run() turns a null into a failure.
OdEdCommand* tag(const char* name)
{
    return tagCommandFor(OdString(QString::fromLatin1(name)));
}

} // namespace

// Qt test class for the markup tag commands. Each test works on a fresh document from init(). The
// test either feeds a command its answers through ScriptedIO and the command context, or drives
// the live view with ViewScript and grabs what it paints. It then checks the entities added to
// model space and the annotations appended to the current markup.
class TestMarkupTags : public QObject {
    Q_OBJECT

    CSketvonDoc* m_doc = nullptr;
    // Answers queued with << are taken by the command's prompts in order. prompts records every
    // prompt asked, with its text, options and tracker, so tests can count and inspect them.
    // init() resets it before each test.
    ScriptedIO m_io;
    // Binds m_io to the current document's database; it is rebuilt in init() for each new document
    // and released in cleanup().
    ExDbCommandContextPtr m_ctx;

    OdDbDatabase* db() const { return m_doc->database(); }
    // The current markup's annotation list; each tag that a command completes is expected to
    // append exactly one entry, with ids counting up from "1".
    const std::vector<CAnnotation>& annotations() const { return m_doc->GetCurrentMarkup()->GetXData().annotationList; }

    // A failed QVERIFY here only returns from run(), so the calling test carries on and its own
    // checks then fail. execute() may throw, for example OdEdCancel, which textTagMakesNothing
    // catches.
    void run(const char* name)
    {
        OdEdCommand* command = tag(name);
        QVERIFY(command);
        command->execute(m_ctx.get());
    }

    // A rectangle, cross, ... of two points with the cursor's last move on the second.
    void scriptTwoPoints(const OdGePoint3d& first, const OdGePoint3d& second)
    {
        // The second answer carries the cursor moves (7,7) and then the picked point itself, so
        // the tracker has moved once before landing on the point. Its last preview therefore
        // already matches the final pick.
        m_io << Answer::pointAt(first) << Answer::pointAt(second, {OdGePoint3d(7, 7, 0), second});
    }

    // Holds the redirected configuration home for the whole run; it is a member so the directory
    // outlives every test and is removed with the test object.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set before InitInstance so that whatever configuration the application reads or writes
        // lands in the temporary directory.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        QVERIFY(app().InitInstance());
        // The tag commands on the stack are these, not stand-ins.
        int tags = 0;
        // Walks every registered command and checks that each one tagCommandFor recognises is the
        // very object it returns. The count of seven is the six shape tags plus TextTag.
        for (const OdEdCommandPtr& command : odedRegCmds()->commands()) {
            if (OdEdCommand* ours = tagCommandFor(command->globalName())) {
                QVERIFY(command.get() == ours);
                ++tags;
            }
        }
        QCOMPARE(tags, 7);
    }

    // ExitInstance must report 0; it runs once after the last test.
    void cleanupTestCase() { QCOMPARE(app().ExitInstance(), 0); }

    void init()
    {
        // A new document for every test, so entity counts and annotation lists start empty.
        m_doc = qobject_cast<CSketvonDoc*>(app().newDocument());
        QVERIFY(m_doc && m_doc->database());
        m_io.reset();
        m_ctx = ExDbCommandContext::createObject(&m_io, m_doc->database(), m_doc);
        // Called per test, since each test runs against a newly made document.
        InitMarkupPen();
        // A current layer, colour and lineweight the shapes must not take.
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        layer->setName(OD_T("A"));
        OdDbLayerTablePtr layers = db()->getLayerTableId().safeOpenObject(OdDb::kForWrite);
        db()->setCLAYER(layers->add(layer));
        db()->setCECOLOR(OdCmColor::fromIndex(3));
        db()->setCELWEIGHT(OdDb::kLnWt050);
        // Layout extents of 512 by 512 units. noAnnotationWithoutShape later replaces them with
        // empty extents and expects markupUnit() to become 1.0.
        m_doc->setLayoutExtents(OdGeExtents3d(OdGePoint3d(-256, -256, 0), OdGePoint3d(256, 256, 0)));
    }

    void cleanup()
    {
        // The context is released before the document closes, since it was built on that
        // document's database.
        m_ctx = nullptr;
        if (m_doc)
            m_doc->onCloseDocument();
        m_doc = nullptr;
    }

    void commandDrawsShape_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("shapeType");
        QTest::newRow("arrow") << "ArrowTag" << 0;
        QTest::newRow("rectangle") << "RectTag" << 1;
        QTest::newRow("circle") << "CircleTag" << 2;
        QTest::newRow("cross") << "CrossTag" << 3;
        QTest::newRow("rectangular cloud") << "RectCloudTag" << 4;
        QTest::newRow("elliptic cloud") << "EllipseCloudTag" << 6;
    }

    void commandDrawsShape()
    {
        QFETCH(QString, name);
        QFETCH(int, shapeType);
        // Corners given low-left first; the drawn shape and the builder's shape must match exactly
        // for these two points.
        const OdGePoint3d first(-20, -10, 0), second(140, 30, 0);
        scriptTwoPoints(first, second);
        run(name.toLatin1().constData());
        // Exactly two prompts, first and second point. The second prompt's option mask must equal
        // a fixed value.
        QCOMPARE(m_io.prompts.size(), std::size_t(2));
        QCOMPARE(m_io.prompts[0].text, QStringLiteral("指定标注线的第一点（ESC/右键结束）: "));
        QCOMPARE(m_io.prompts[1].text, QStringLiteral("指定标注线的第二点（ESC/右键结束）: "));
        QCOMPARE(unsigned(m_io.prompts[1].options), 0x80000084u);

        const std::vector<OdDbObjectId> ids = modelSpaceIds(db());
        QCOMPARE(int(ids.size()), 1);
        OdDbEntityPtr entity = ids[0].safeOpenObject(OdDb::kForRead);
        // The tag ignores init()'s current colour, weight and layer. It takes true-colour red,
        // weight 35 and "Layer_tag", whose layer has colour index 5 and a continuous linetype.
        QVERIFY(entity->color().isByColor());
        QCOMPARE(int(entity->color().red()), 255);
        QCOMPARE(int(entity->color().green()), 0);
        QCOMPARE(int(entity->color().blue()), 0);
        QCOMPARE(int(entity->lineWeight()), 35);
        QCOMPARE(entity->layer().toQString(), QStringLiteral("Layer_tag"));
        OdDbLayerTableRecordPtr layer = entity->layerId().safeOpenObject(OdDb::kForRead);
        QCOMPARE(int(layer->colorIndex()), 5);
        // The linetype name is compared upper-cased, so a stored name in any letter case passes.
        QCOMPARE(OdDbSymbolTableRecordPtr(layer->linetypeObjectId().safeOpenObject(OdDb::kForRead))->getName().toQString().toUpper(),
                 QStringLiteral("CONTINUOUS"));

        // One annotation per tag, numbered "1" in a fresh document, pointing at the entity just
        // added.
        QCOMPARE(int(annotations().size()), 1);
        QCOMPARE(annotations()[0].shapeType, shapeType);
        QCOMPARE(annotations()[0].id, std::string("1"));
        QVERIFY(annotations()[0].entity == ids[0]);

        // The builder makes the same shape of the same points.
        using Builder = OdDbObjectId (*)(OdDbDatabase*, const OdGePoint3d&, const OdGePoint3d&);
        // Indexed by shapeType. Slot 5 is null because no row uses type 5 and the text builder
        // takes a string, not a second point.
        const Builder builders[7] = {buildArrowTag, buildRectTag, buildCircleTag, buildCrossTag, buildRectCloudTag,
                                     nullptr, buildEllipseCloudTag};
        // This adds a second entity after ids was taken, so ids[0] is still the one the command
        // drew.
        const OdDbObjectId built = builders[shapeType](db(), first, second);
        OdDbEntityPtr builtEntity = built.safeOpenObject(OdDb::kForRead);
        QCOMPARE(builtEntity->layer().toQString(), QStringLiteral("Layer_tag"));
        QCOMPARE(int(builtEntity->lineWeight()), 35);
        // The circle tag is an ellipse, so its centre, axis and ratio are compared. The other
        // shapes are polylines, compared vertex by vertex.
        if (shapeType == 2) {
            OdDbEllipsePtr drawn = entity, made = builtEntity;
            QVERIFY(drawn->center().isEqualTo(made->center()));
            QVERIFY(drawn->majorAxis().isEqualTo(made->majorAxis()));
            QCOMPARE(drawn->radiusRatio(), made->radiusRatio());
        } else {
            QVERIFY(vertices(ids[0]) == vertices(built));
        }
    }

    void inputEndedChangesNothing_data()
    {
        // atSecond answers the first prompt with a point before ending; rightClick ends with an
        // empty answer instead of a cancel.
        QTest::addColumn<bool>("atSecond");
        QTest::addColumn<bool>("rightClick");
        QTest::newRow("Esc at the first prompt") << false << false;
        QTest::newRow("right click at the first prompt") << false << true;
        QTest::newRow("Esc at the second prompt") << true << false;
        QTest::newRow("right click at the second prompt") << true << true;
    }

    void inputEndedChangesNothing()
    {
        QFETCH(bool, atSecond);
        QFETCH(bool, rightClick);
        // Taken once, before all six commands run, so nothing any of them adds can hide behind
        // another.
        const std::size_t before = modelSpaceIds(db()).size();
        for (const char* name : {"ArrowTag", "RectTag", "CircleTag", "CrossTag", "RectCloudTag", "EllipseCloudTag"}) {
            // Cleared per command so each one sees only its own answers.
            m_io.reset();
            if (atSecond)
                m_io << Answer::pointAt(OdGePoint3d(0, 0, 0));
            Answer end = rightClick ? Answer::empty() : Answer::cancel();
            // A cursor move precedes the ending answer, so a tracker may already be showing a
            // shape when input ends.
            end.moves = {OdGePoint3d(30, 20, 0)};
            m_io << end;
            // Not wrapped in a try, so the shape commands are expected to return quietly on Esc
            // rather than throw the cancel out.
            run(name);
        }
        QCOMPARE(modelSpaceIds(db()).size(), before);
        QVERIFY(annotations().empty());
    }

    void secondPointOnFirst_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("appended");
        QTest::addColumn<bool>("movedAway");
        QTest::newRow("arrow") << "ArrowTag" << 0 << true;
        QTest::newRow("cross") << "CrossTag" << 0 << true;
        QTest::newRow("circle that never got a radius") << "CircleTag" << 0 << false;
        QTest::newRow("circle keeps the cursor's radius") << "CircleTag" << 1 << true;
        QTest::newRow("rectangle keeps the last outline") << "RectTag" << 1 << true;
    }

    void secondPointOnFirst()
    {
        QFETCH(QString, name);
        QFETCH(int, appended);
        QFETCH(bool, movedAway);
        const OdGePoint3d point(5, 5, 0);
        // Without movedAway the cursor only ever sits on the first point, so a circle never gets a
        // radius.
        std::vector<OdGePoint3d> moves{point};
        if (movedAway)
            moves = {OdGePoint3d(15, 25, 0), point};
        // Both picks land on (5,5). A rectangle keeps the outline drawn toward (15,25), while an
        // arrow or a cross adds nothing.
        m_io << Answer::pointAt(point) << Answer::pointAt(point, moves);
        run(name.toLatin1().constData());
        const std::vector<OdDbObjectId> ids = modelSpaceIds(db());
        QCOMPARE(int(ids.size()), appended);
        QCOMPARE(int(annotations().size()), appended);
        // Worked case: first point (5,5) and cursor (15,25) give corners (5,5)-(15,25). As
        // shapeGeometry shows, vertex 2 is the far corner (15,25), and a fifth vertex closes the
        // outline.
        if (appended && name == QLatin1String("RectTag")) {
            const std::vector<OdGePoint2d> outline = vertices(ids[0]);
            QCOMPARE(int(outline.size()), 5);
            QVERIFY(outline[2] == OdGePoint2d(15, 25));
        }
    }

    void typedSecondPointKeepsCursorShape()
    {
        // The typed "10,20" is not what shapes the rectangle. The cursor's last move to (40,30)
        // is, so vertex 2 of the outline from (0,0) is (40,30).
        m_io << Answer::pointAt(OdGePoint3d(0, 0, 0)) << Answer::typed("10,20", {OdGePoint3d(40, 30, 0)});
        run("RectTag");
        const std::vector<OdDbObjectId> ids = modelSpaceIds(db());
        QCOMPARE(int(ids.size()), 1);
        QVERIFY(vertices(ids[0])[2] == OdGePoint2d(40, 30));
    }

    // Two different tag commands on the same document share one numbering, giving annotation ids
    // "1" then "2".
    void runTwiceAddsTwo()
    {
        scriptTwoPoints(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 10, 0));
        run("CrossTag");
        scriptTwoPoints(OdGePoint3d(0, 0, 0), OdGePoint3d(20, 10, 0));
        run("RectCloudTag");
        QCOMPARE(int(annotations().size()), 2);
        QCOMPARE(annotations()[0].id, std::string("1"));
        QCOMPARE(annotations()[1].id, std::string("2"));
        QCOMPARE(int(modelSpaceIds(db()).size()), 2);
    }

    // Each cursor move draws only the shape again, in its own overlay; the drawing's
    // model records nothing new, and the shape leaves the view with the tracker.
    void previewRedrawsOnlyItsOverlay()
    {
        CSketvonView* view = m_doc->GetView();
        QVERIFY(view && view->GetGsView());
        OdGsView* gsView = view->GetGsView();
        // A tag already in the main model gives a nonzero baseline that must not change while the
        // preview moves.
        buildRectTag(db(), OdGePoint3d(0, 0, 0), OdGePoint3d(50, 50, 0));
        view->device()->update();
        // Sums record counts over the view's drawables. overlay=true counts the models whose
        // render type is not kMain; false counts kMain only.
        const auto records = [gsView](bool overlay) {
            OdUInt64 count = 0;
            for (const OdGsView::DrawableEntry& entry : gsView->drawables())
                if (!entry.model.isNull() && (entry.model->renderType() != OdGsModel::kMain) == overlay)
                    count += entry.model->recordCount();
            return count;
        };
        const std::size_t drawablesBefore = gsView->drawables().size();
        const OdUInt64 mainBefore = records(false);

        OdDbPolylinePtr polyline = OdDbPolyline::createObject();
        // The tracker recomputes the polyline through setRectCloudGeometry from the first point
        // and the cursor point.
        Cr3PointTracker tracker(polyline.get(), [&](const OdGePoint3d& f, const OdGePoint3d& c) {
            setRectCloudGeometry(f, c, polyline.get());
        });
        // The tracker adds one model of its own, a direct-render one, rather than drawing into the
        // main model.
        QCOMPARE(tracker.addDrawables(gsView), 1);
        QVERIFY(tracker.model());
        QCOMPARE(int(tracker.model()->renderType()), int(OdGsModel::kDirect));
        // hasFirst is still unset, so a value changes nothing and the polyline stays empty.
        tracker.setValue(OdGePoint3d(40, 40, 0));
        QCOMPARE(polyline->numVerts(), 0u); // no first point yet
        tracker.hasFirst = 1;
        OdUInt64 overlayBefore = records(true);
        // Each move plus update adds exactly one overlay record and none to the main model.
        for (const OdGePoint3d& p : {OdGePoint3d(10, 10, 0), OdGePoint3d(30, 5, 0), OdGePoint3d(60, 40, 0)}) {
            tracker.setValue(p);
            view->device()->update();
            QCOMPARE(records(false), mainBefore);
            QCOMPARE(records(true), overlayBefore + 1);
            overlayBefore = records(true);
        }
        QVERIFY(polyline->numVerts() > 0);
        // Removal must restore both the drawable count and the main model's records.
        tracker.removeDrawables(gsView);
        view->device()->update();
        QCOMPARE(gsView->drawables().size(), drawablesBefore);
        QCOMPARE(records(false), mainBefore);
    }

    // The six shapes on a sample drawing, for the eye: <build>/markup-tag-pictures.
    void shapesOnSampleDrawing()
    {
        // An environment variable overrides the compiled-in sample directory; the test skips when
        // the drawing is absent.
        const QString configured = qEnvironmentVariable("SKETVON_SAMPLE_DIR");
        const QString path = (configured.isEmpty() ? QStringLiteral(SKETVON_SAMPLE_DIR) : configured) +
                             QStringLiteral("/2000/TS1.dxf");
        if (!QFile::exists(path))
            QSKIP("the sample drawings are not there");
        OdDbDatabasePtr sample = app().readFile(OdString(path));
        OdDbBlockTableRecordPtr space = sample->getModelSpaceId().safeOpenObject(OdDb::kForRead);
        // The union of every entity extent that can be computed; entities without extents are
        // skipped.
        OdGeExtents3d extents;
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
            OdGeExtents3d one;
            if (OdDbEntityPtr(it->objectId().safeOpenObject(OdDb::kForRead))->getGeomExtents(one) == eOk)
                extents.addExt(one);
        }
        QVERIFY(extents.isValidExtents());
        const OdGePoint3d low = extents.minPoint(), high = extents.maxPoint();
        // Maps fractions of the drawing's extents to a point. With extents (0,0)-(200,100),
        // at(0.3,0.7) gives (60,70).
        const auto at = [&](double fx, double fy) {
            return OdGePoint3d(low.x + fx * (high.x - low.x), low.y + fy * (high.y - low.y), 0.0);
        };
        // Each shape gets its own region of the drawing so the picture shows them apart.
        buildArrowTag(sample.get(), at(0.05, 0.9), at(0.3, 0.7));
        buildRectTag(sample.get(), at(0.4, 0.9), at(0.6, 0.7));
        buildCircleTag(sample.get(), at(0.7, 0.8), at(0.95, 0.8));
        buildCrossTag(sample.get(), at(0.05, 0.1), at(0.25, 0.4));
        buildRectCloudTag(sample.get(), at(0.35, 0.1), at(0.6, 0.4));
        buildEllipseCloudTag(sample.get(), at(0.7, 0.1), at(0.95, 0.45));
        buildTextTag(sample.get(), at(0.4, 0.55), "标注 TextTag");
        SketvonDrawing::RenderOptions options;
        options.layout = QStringLiteral("Model");
        QImage image;
        QString error;
        QVERIFY2(SketvonDrawing::renderLayout(sample.get(), options, image, error), qPrintable(error));
        int red = 0;
        // A stricter red than redPixels (above 200, green and blue below 60). More than 1000 such
        // pixels means the tags showed up in the rendering.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
            }
        QVERIFY(red > 1000);
        // The picture is saved for a person to look at; the assertion above is the only automatic
        // check.
        QDir().mkpath(QStringLiteral(MARKUP_PICTURES_DIR));
        QVERIFY(image.save(QStringLiteral(MARKUP_PICTURES_DIR "/ts1-tags.png")));
    }

    // The view shows `units` drawing units from its top to its bottom.
    void showHeight(double units)
    {
        CSketvonView* view = m_doc->GetView();
        QVERIFY(view && view->GetGsView());
        // Eye on +Z looking at the origin with Y up. The view height is set to units, then
        // measured back through ScreenToWorld from the top row to the bottom row, within a
        // relative tolerance of 1e-6.
        view->GetGsView()->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d::kYAxis, 1e-3, units);
        const double shown =
            std::fabs(view->ScreenToWorld(QPoint(0, 0)).y - view->ScreenToWorld(QPoint(0, view->height())).y);
        QVERIFY2(std::fabs(shown - units) < 1e-6 * units, qPrintable(QString::number(shown)));
    }

    // The view in a shown window, 120 units high.
    void showInWindow()
    {
        CSketvonView* view = m_doc->GetView();
        QVERIFY(view);
        auto* frame = qobject_cast<CMainFrame*>(app().mainFrame());
        QVERIFY(frame);
        // The child frame is activated and the main window shown and exposed before the view
        // height is set, so grabs see a rendered view.
        frame->activateChildFrame(view->childFrame());
        frame->resize(1000, 700);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // textTag and textTagBuilder pin the view height like this before checking the text
        // heights they expect, 12 and 16.
        showHeight(120.0);
    }

    // The view shown as showInWindow() has it, with the current layer off, frozen or
    // locked as `state` says.
    void showWithCurrentLayer(const QString& state)
    {
        showInWindow();
        // A failure inside showInWindow only left that helper, so the caller checks and stops here
        // too.
        if (QTest::currentTestFailed())
            return;
        CSketvonView* view = m_doc->GetView();
        {
            // The braces release the layer pointer before the view refreshes. Exactly one of off,
            // frozen and locked is set; any other state string clears all three.
            OdDbLayerTableRecordPtr layer = db()->getCLAYER().safeOpenObject(OdDb::kForWrite);
            layer->setIsOff(state == QLatin1String("off"));
            layer->setIsFrozen(state == QLatin1String("frozen"));
            layer->setIsLocked(state == QLatin1String("locked"));
        }
        view->Refresh();
        QCoreApplication::processEvents();
    }

    // The markup pen: true-colour red (255,0,0) and lineweight 35, the same values
    // commandDrawsShape checks for the shapes.
    static void checkPen(const OdDbEntity* entity)
    {
        QVERIFY(entity->color().isByColor());
        QCOMPARE(int(entity->color().red()), 255);
        QCOMPARE(int(entity->color().green()), 0);
        QCOMPARE(int(entity->color().blue()), 0);
        QCOMPARE(int(entity->lineWeight()), 35);
    }

    void textTag()
    {
        showHeight(120.0);
        // The text mixes spaces and a non-Latin character, to show the typed string is stored
        // unchanged.
        m_io << Answer::pointAt(OdGePoint3d(10, 20, 0)) << Answer::typed(QStringLiteral("a b 张"));
        run("TextTag");
        QCOMPARE(m_io.prompts.size(), std::size_t(2));
        QCOMPARE(m_io.prompts[0].text, QStringLiteral("鼠标指定文字的左下角点[ESC结束]:"));
        QCOMPARE(unsigned(m_io.prompts[0].options), 0x80000000u);
        QCOMPARE(m_io.prompts[1].text, QStringLiteral("输入文字[Enter结束/ESC取消]: "));
        // Unlike the point prompt, the text prompt carries a tracker, which shows the text while
        // it is typed.
        QCOMPARE(m_io.prompts[1].options, 1);
        QVERIFY(m_io.prompts[1].tracker);

        const std::vector<OdDbObjectId> ids = modelSpaceIds(db());
        QCOMPARE(int(ids.size()), 1);
        OdDbTextPtr text = OdDbText::cast(ids[0].safeOpenObject(OdDb::kForRead).get());
        QVERIFY(!text.isNull());
        QCOMPARE(text->textString().toQString(), QStringLiteral("a b 张"));
        QVERIFY(text->position().isEqualTo(OdGePoint3d(10, 20, 0)));
        // The command's text is 12 units high in the 120-unit view from showHeight, and TEXTSIZE
        // is set to the same 12.
        QCOMPARE(text->height(), 12.0);
        QCOMPARE(db()->getTEXTSIZE(), 12.0);
        QCOMPARE(int(text->horizontalMode()), int(OdDb::kTextLeft));
        QCOMPARE(int(text->verticalMode()), int(OdDb::kTextBase));
        checkPen(text.get());
        QCOMPARE(text->layer().toQString(), QStringLiteral("Layer_tag_text"));
        OdDbLayerTableRecordPtr layer = text->layerId().safeOpenObject(OdDb::kForRead);
        QCOMPARE(int(layer->colorIndex()), 5);

        QCOMPARE(int(annotations().size()), 1);
        // The text tag's annotation type is 5 and it keeps the typed string.
        QCOMPARE(annotations()[0].shapeType, 5);
        QCOMPARE(annotations()[0].text, std::string("a b 张"));
        QVERIFY(annotations()[0].entity == ids[0]);
    }

    // Texts typed at the real view stay on screen once Enter ended the command, each
    // at its point; no prompt stays behind. A right click at the text prompt answers
    // nothing: the text is what the user types next, never an earlier line.
    void textTagShowsAtOnce_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("typedCommand"); // "TextTag" typed at the view, else run by id
        QTest::addColumn<bool>("rightClickFirst"); // a right click at the text prompt first

        QTest::newRow("one text") << QStringList{"hello"} << false << false;
        QTest::newRow("a second text") << QStringList{"hello", "hello2"} << false << false;
        QTest::newRow("typed command") << QStringList{"hello"} << true << false;
        QTest::newRow("right click at the text prompt") << QStringList{"typed"} << false << true;
        QTest::newRow("right click after the typed command") << QStringList{"typed"} << true << true;
    }

    void textTagShowsAtOnce()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, typedCommand);
        QFETCH(bool, rightClickFirst);
        showInWindow();
        if (QTest::currentTestFailed())
            return;
        CSketvonView* view = m_doc->GetView();
        auto* frame = qobject_cast<CMainFrame*>(app().mainFrame());

        std::vector<OdGePoint3d> points;
        for (int i = 0; i < texts.size(); ++i) {
            // Each text gets its own point: i=0 gives (-40,-20) and i=1 gives (5,10), 45 right and
            // 30 up apart.
            const OdGePoint3d point(-40.0 + 45.0 * i, -20.0 + 30.0 * i, 0.0);
            points.push_back(point);
            // Steps are queued on the view and replayed while the command waits for input;
            // finished() reports that every step was taken.
            ViewScript script(view);
            QList<int> modesAtRightClick;
            script.click(point);
            if (rightClickFirst) {
                // The input mode is recorded before and after the right click; both must be the
                // text mode, since the prompt keeps waiting.
                script.check([&modesAtRightClick](CSketvonView* v) { modesAtRightClick << v->inputMode(); });
                script.rightClick();
                script.check([&modesAtRightClick](CSketvonView* v) { modesAtRightClick << v->inputMode(); });
            }
            script.type(texts.at(i));
            script.start();
            if (typedCommand) {
                // Types the command name at the view and ends it with Enter, as a user would,
                // instead of ExecuteCommand.
                for (const QChar c : QStringLiteral("TextTag"))
                    view->sendChar(c.unicode());
                view->sendChar(Frame::CharCodes::Enter);
            } else {
                QVERIFY(m_doc->ExecuteCommand(QStringLiteral("TextTag"), true, 0));
            }
            QVERIFY(script.finished());
            if (rightClickFirst) // the click was made at the text prompt, which still waited after it
                QCOMPARE(modesAtRightClick, (QList<int>{CSketvonView::StringMode, CSketvonView::StringMode}));
            // After Enter the view is idle, its prompt window hidden and status pane 1 empty.
            QCOMPARE(view->inputMode(), int(CSketvonView::IdleMode));
            QVERIFY(view->promptWindow()->isHidden());
            QCOMPARE(frame->statusPaneText(1), QString());
        }

        const std::vector<OdDbObjectId> ids = modelSpaceIds(db());
        QCOMPARE(int(ids.size()), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            OdDbTextPtr text = OdDbText::cast(ids[std::size_t(i)].safeOpenObject(OdDb::kForRead).get());
            QVERIFY(!text.isNull());
            QCOMPARE(text->textString().toQString(), texts.at(i));
        }
        // What the view paints now, with no later command or repaint asked for.
        const QImage image = view->grab().toImage();
        for (const OdGePoint3d& point : points) {
            // The area spans from 12 units above the text point, the text height, to 30 units
            // right of it.
            const QRect area(view->WorldToScreen(point + OdGeVector3d(0.0, 12.0, 0.0)),
                             view->WorldToScreen(point + OdGeVector3d(30.0, 0.0, 0.0)));
            QVERIFY2(redPixels(image, area) > 20, qPrintable(QStringLiteral("no text at %1,%2").arg(point.x).arg(point.y)));
        }
    }

    // The current layer off, frozen or locked: after the first point the shape in the
    // markup pen follows the mouse all the same, and the tag made goes on "Layer_tag".
    void tagPreviewShowsOnAnyLayerState_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("state");
        // Three commands times three layer states, nine rows in all.
        for (const char* name : {"ArrowTag", "RectTag", "CircleTag"})
            for (const char* state : {"off", "frozen", "locked"})
                QTest::addRow("%s, current layer %s", name, state) << QString::fromLatin1(name)
                                                                   << QString::fromLatin1(state);
    }

    void tagPreviewShowsOnAnyLayerState()
    {
        QFETCH(QString, name);
        QFETCH(QString, state);
        showWithCurrentLayer(state);
        if (QTest::currentTestFailed())
            return;
        CSketvonView* view = m_doc->GetView();

        // The drawing goes from first toward near, then toward far, and ends with a click on far.
        const OdGePoint3d first(-40, -30, 0), near(0, 10, 0), far(40, 30, 0);
        const auto grab = [](CSketvonView* v) {
            // repaint() before grab() so the moving preview is in the picture.
            v->repaint();
            return v->grab().toImage();
        };
        QImage towardNear, towardFar;
        ViewScript script(view);
        script.click(first).move(near);
        script.check([&](CSketvonView* v) { towardNear = grab(v); });
        script.move(far);
        script.check([&](CSketvonView* v) { towardFar = grab(v); });
        script.click(far);
        script.start();
        QVERIFY(m_doc->ExecuteCommand(name, true, 0));
        QVERIFY(script.finished());
        QVERIFY(!towardNear.isNull() && towardNear.size() == towardFar.size());

        // Nothing else in the drawing is red: what is red is the shape, and it moved. A
        // line along the pixel grid may fall between two rows and show a darker red.
        const auto reddish = [](const QImage& image, const QRect& area) {
            int count = 0;
            const QRect inside = area.normalized().intersected(image.rect());
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    if (qRed(pixel) > 60 && qRed(pixel) > 2 * qGreen(pixel) && qRed(pixel) > 2 * qBlue(pixel))
                        ++count;
                }
            return count;
        };
        const int nearRed = reddish(towardNear, towardNear.rect());
        const int farRed = reddish(towardFar, towardFar.rect());
        // The shape aimed at far is larger than the one aimed at near, so it has more red pixels.
        QVERIFY2(nearRed > 20 && farRed > nearRed,
                 qPrintable(QStringLiteral("%1 red pixels toward the near point, %2 toward the far one")
                                .arg(nearRed)
                                .arg(farRed)));
        // None of the three shapes aimed at near reaches this screen area between (10,15) and
        // (45,35), while each shape aimed at far crosses it. This proves the preview followed the
        // mouse.
        const QRect beyondNear(view->WorldToScreen(OdGePoint3d(10, 15, 0)), view->WorldToScreen(OdGePoint3d(45, 35, 0)));
        QCOMPARE(reddish(towardNear, beyondNear), 0);
        QVERIFY(reddish(towardFar, beyondNear) > 20);

        const std::vector<OdDbObjectId> ids = modelSpaceIds(db());
        QCOMPARE(int(ids.size()), 1);
        // The tag lands on "Layer_tag" even though the current layer is off, frozen or locked.
        QCOMPARE(OdDbEntityPtr(ids[0].safeOpenObject())->layer().toQString(), QStringLiteral("Layer_tag"));
    }

    // The current layer off, frozen or locked: the text shows as it is typed all the
    // same, and the tag made goes on "Layer_tag_text".
    void textPreviewShowsOnAnyLayerState_data()
    {
        QTest::addColumn<QString>("state");
        for (const char* state : {"off", "frozen", "locked"})
            QTest::newRow(state) << QString::fromLatin1(state);
    }

    void textPreviewShowsOnAnyLayerState()
    {
        QFETCH(QString, state);
        showWithCurrentLayer(state);
        if (QTest::currentTestFailed())
            return;
        CSketvonView* view = m_doc->GetView();

        const OdGePoint3d point(-40, -20, 0);
        QImage typing;
        ViewScript script(view);
        script.click(point);
        // Characters are sent and the view grabbed while the text prompt waits. The text made is
        // expected to be exactly these characters.
        script.check([&typing](CSketvonView* v) {
            for (const QChar c : QStringLiteral("hello"))
                v->sendChar(c.unicode());
            v->repaint();
            typing = v->grab().toImage();
        });
        script.type(QString());
        script.start();
        QVERIFY(m_doc->ExecuteCommand(QStringLiteral("TextTag"), true, 0));
        QVERIFY(script.finished());
        QVERIFY(!typing.isNull());
        // The same 12-by-30-unit area above and right of the point as in textTagShowsAtOnce.
        const QRect area(view->WorldToScreen(point + OdGeVector3d(0.0, 12.0, 0.0)),
                         view->WorldToScreen(point + OdGeVector3d(30.0, 0.0, 0.0)));
        QVERIFY2(redPixels(typing, area) > 20, "no text shown while typing");

        const std::vector<OdDbObjectId> ids = modelSpaceIds(db());
        QCOMPARE(int(ids.size()), 1);
        OdDbTextPtr text = OdDbText::cast(ids[0].safeOpenObject().get());
        QVERIFY(!text.isNull());
        QCOMPARE(text->textString().toQString(), QStringLiteral("hello"));
        QCOMPARE(text->layer().toQString(), QStringLiteral("Layer_tag_text"));
    }

    void textTagMakesNothing_data()
    {
        QTest::addColumn<int>("pointAnswer"); // Answer::Kind
        QTest::addColumn<int>("textAnswer");
        QTest::addColumn<int>("prompts");
        // Kinds travel as ints in the table and are turned back into answers by answerOf; prompts
        // is the number of prompts expected.
        const int point = int(Answer::Kind::Point), line = int(Answer::Kind::Line);
        QTest::newRow("Enter with nothing typed") << point << line << 2;
        QTest::newRow("right click at the text prompt") << point << int(Answer::Kind::Empty) << 2;
        QTest::newRow("Esc at the text prompt") << point << int(Answer::Kind::Cancel) << 2;
        QTest::newRow("Esc at the point prompt") << int(Answer::Kind::Cancel) << line << 1;
        QTest::newRow("right click at the point prompt") << int(Answer::Kind::Empty) << line << 1;
    }

    void textTagMakesNothing()
    {
        QFETCH(int, pointAnswer);
        QFETCH(int, textAnswer);
        QFETCH(int, prompts);
        // Cancel has no case body and falls through to the shared return after the switch.
        const auto answerOf = [](int kind) {
            switch (Answer::Kind(kind)) {
            case Answer::Kind::Point: return Answer::pointAt(OdGePoint3d(1, 2, 0));
            case Answer::Kind::Line: return Answer::typed(QString());
            case Answer::Kind::Empty: return Answer::empty();
            case Answer::Kind::Cancel: break;
            }
            return Answer::cancel();
        };
        // One more answer than asked for: a command that asked again would take it.
        m_io << answerOf(pointAnswer) << answerOf(textAnswer) << Answer::pointAt(OdGePoint3d(3, 3, 0))
             << Answer::typed(QStringLiteral("again"));
        // Only the Esc at the text prompt may leave through OdEdCancel; any other row that throws
        // fails the comparison in the handler.
        try {
            run("TextTag");
        } catch (const OdEdCancel&) {
            QCOMPARE(Answer::Kind(textAnswer), Answer::Kind::Cancel); // leaves through the cancel
        }
        QCOMPARE(int(m_io.prompts.size()), prompts);
        QVERIFY(modelSpaceIds(db()).empty());
        QVERIFY(annotations().empty());
    }

    void caretFollowsTyping()
    {
        OdDbTextPtr text = OdDbText::createObject();
        text->setDatabaseDefaults(db());
        text->setPosition(OdGePoint3d(5, 5, 0));
        text->setHeight(10.0);
        // The tracker keeps a separate caret text, left and bottom aligned, at the text's height
        // of 10.
        StringTracker tracker(text.get());
        QVERIFY(!tracker.caretShown());
        QCOMPARE(int(tracker.caret()->horizontalMode()), int(OdDb::kTextLeft));
        QCOMPARE(int(tracker.caret()->verticalMode()), int(OdDb::kTextBottom));
        QCOMPARE(tracker.caret()->height(), 10.0);
        // Bounding point 3 of the text, or (-1,-1,-1) when it cannot be had, so a caret position
        // check then fails.
        const auto corner = [&text] {
            OdGePoint3dArray points;
            return text->getBoundingPoints(points) == eOk && points.size() >= 4 ? points[3] : OdGePoint3d(-1, -1, -1);
        };

        // Each value shows or hides the caret after the last character, by turns.
        tracker.setValue(OdString(OD_T("ab")));
        QCOMPARE(text->textString().toQString(), QStringLiteral("ab"));
        QVERIFY(tracker.caret()->textString().isEmpty());
        tracker.setValue(OdString(OD_T("abc")));
        QCOMPARE(tracker.caret()->textString().toQString(), QStringLiteral("I"));
        QVERIFY(tracker.caret()->position().isEqualTo(corner()));
        // The corner lies past the text's start at x 5, so the caret sits after the characters.
        QVERIFY(corner().x > 5.0);
        tracker.setValue(OdString(OD_T("abcd")));
        QVERIFY(tracker.caret()->textString().isEmpty());
        QVERIFY(tracker.caretShown());
        tracker.setCursor(true);
        QCOMPARE(tracker.caret()->textString().toQString(), QStringLiteral("I"));
        QVERIFY(tracker.caret()->position().isEqualTo(corner()));
        tracker.setCursor(false);
        QVERIFY(tracker.caret()->textString().isEmpty());
        QVERIFY(!tracker.caretShown());

        // Text and caret in an overlay of their own, gone with the tracker's removal.
        OdGsView* gsView = m_doc->GetView()->GetGsView();
        const std::size_t before = gsView->drawables().size();
        // One direct model, but two drawables, the text and the caret, both removed together.
        QCOMPARE(tracker.addDrawables(gsView), 1);
        QVERIFY(tracker.model());
        QCOMPARE(int(tracker.model()->renderType()), int(OdGsModel::kDirect));
        QCOMPARE(gsView->drawables().size(), before + 2);
        tracker.removeDrawables(gsView);
        QCOMPARE(gsView->drawables().size(), before);
    }

    void textTagBuilder()
    {
        showHeight(120.0);
        const OdDbObjectId id = buildTextTag(db(), OdGePoint3d(-4, 7, 0), "标注 1");
        OdDbTextPtr text = OdDbText::cast(id.safeOpenObject(OdDb::kForRead).get());
        QVERIFY(!text.isNull());
        // The builder gives 16 units and "Layer_tag", unlike the command's 12 units on
        // "Layer_tag_text".
        QCOMPARE(text->height(), 16.0);
        QCOMPARE(text->textString().toQString(), QStringLiteral("标注 1"));
        QVERIFY(text->position().isEqualTo(OdGePoint3d(-4, 7, 0)));
        QCOMPARE(int(text->horizontalMode()), int(OdDb::kTextLeft));
        QCOMPARE(int(text->verticalMode()), int(OdDb::kTextBase));
        QCOMPARE(text->layer().toQString(), QStringLiteral("Layer_tag"));
        checkPen(text.get());
    }

    void currentLayoutAndViewId()
    {
        QCOMPARE(m_doc->GetCurrentLayoutName(), QStringLiteral("model"));
        QCOMPARE(m_doc->GetCurrentViewId(), QString());
        // The launch info maps layout names to view ids. It belongs to the shared application, so
        // it is cleared again for later tests.
        app().GetLaunchInfo()->viewIdByName.insert(QStringLiteral("model"), QStringLiteral("v-model-1"));
        QCOMPARE(m_doc->GetCurrentViewId(), QStringLiteral("v-model-1"));
        app().GetLaunchInfo()->viewIdByName.clear();
    }

    void shapeGeometry()
    {
        OdDbPolylinePtr polyline = OdDbPolyline::createObject();
        // A 150-long arrow has its neck 10 before the tip at (140,0), with width 12 narrowing to
        // 0.
        setArrowGeometry(OdGePoint3d(0, 0, 0), OdGePoint3d(150, 0, 0), polyline.get());
        QCOMPARE(polyline->numVerts(), 3u);
        OdGePoint2d neck;
        polyline->getPointAt(1, neck);
        QVERIFY(neck.isEqualTo(OdGePoint2d(140, 0)));
        double startWidth = 0, endWidth = 0;
        polyline->getWidthsAt(1, startWidth, endWidth);
        QCOMPARE(startWidth, 12.0);
        QCOMPARE(endWidth, 0.0);
        // For a length of 80 the neck lies on the end point itself.
        setArrowGeometry(OdGePoint3d(0, 0, 0), OdGePoint3d(80, 0, 0), polyline.get());
        polyline->getPointAt(1, neck);
        QVERIFY(neck.isEqualTo(OdGePoint2d(80, 0)));

        // Corners in any order. The outline starts at the low corner (2,3), runs through (10,3),
        // (10,8) and (2,8), and repeats the start to close.
        setRectGeometry(OdGePoint3d(10, 8, 0), OdGePoint3d(2, 3, 0), polyline.get());
        std::vector<OdGePoint2d> expected{{2, 3}, {10, 3}, {10, 8}, {2, 8}, {2, 3}};
        QCOMPARE(polyline->numVerts(), 5u);
        for (unsigned int i = 0; i < 5; ++i) {
            OdGePoint2d p;
            polyline->getPointAt(i, p);
            QVERIFY(p == expected[i]);
        }

        // Seven vertices that return to the centre (2,1) between the corners (0,0), (4,0), (4,2)
        // and (0,2).
        setCrossGeometry(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 2, 0), polyline.get());
        expected = {{0, 0}, {2, 1}, {4, 0}, {2, 1}, {4, 2}, {2, 1}, {0, 2}};
        QCOMPARE(polyline->numVerts(), 7u);
        for (unsigned int i = 0; i < 7; ++i) {
            OdGePoint2d p;
            polyline->getPointAt(i, p);
            QVERIFY(p == expected[i]);
        }

        OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
        // The two points are the diameter's ends: centre (5,0), semi-axis (5,0), ratio 1 and a
        // full turn from 0 to 2π.
        setCircleGeometry(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), ellipse.get());
        QVERIFY(ellipse->center().isEqualTo(OdGePoint3d(5, 0, 0)));
        QVERIFY(ellipse->majorAxis().isEqualTo(OdGeVector3d(5, 0, 0)));
        QCOMPARE(ellipse->radiusRatio(), 1.0);
        QCOMPARE(ellipse->startAngle(), 0.0);
        QCOMPARE(ellipse->endAngle(), 6.283185307179586);
    }

    void annotationOfEntity_data()
    {
        QTest::addColumn<int>("shapeType");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QSizeF>("defaultSize");
        QTest::addColumn<double>("rotation");
        // Rectangle corners (-10,5) and (30,25) give 40 by 20 with no rotation. Each arrow is 50
        // long; the one to (30,40) has rotation -atan2(40,30).
        QTest::newRow("rectangle") << 1 << QPointF(-10, 5) << QPointF(30, 25) << QSizeF(40, 20) << QSizeF(40, 20) << 0.0;
        QTest::newRow("arrow") << 0 << QPointF(0, 0) << QPointF(30, 40) << QSizeF(38, 12) << QSizeF(50, 12)
                               << -std::atan2(40.0, 30.0);
        QTest::newRow("arrow drawn upwards") << 0 << QPointF(0, 0) << QPointF(0, 50) << QSizeF(38, 12)
                                             << QSizeF(50, 12) << -M_PI / 2;
    }

    void annotationOfEntity()
    {
        QFETCH(int, shapeType);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QSizeF, size);
        QFETCH(QSizeF, defaultSize);
        QFETCH(double, rotation);
        OdDbPolylinePtr polyline = OdDbPolyline::createObject();
        polyline->setDatabaseDefaults(db());
        if (shapeType == 1) {
            polyline->addVertexAt(0, OdGePoint2d(from.x(), from.y()));
            polyline->addVertexAt(1, OdGePoint2d(to.x(), to.y()));
        } else {
            polyline->addVertexAt(0, OdGePoint2d(from.x(), from.y()));
            polyline->addVertexAt(1, OdGePoint2d(to.x(), to.y()));
        }
        // Adds the polyline to the drawing; AddAnnotation then derives size, rotation and position
        // from its vertices.
        const OdDbObjectId id = appendTagEntity(db(), polyline.get());
        m_doc->AddAnnotation(shapeType, id, nullptr);
        QCOMPARE(int(annotations().size()), 1);
        const CAnnotation& a = annotations()[0];
        QCOMPARE(a.size.width, size.width());
        QCOMPARE(a.size.height, size.height());
        QCOMPARE(a.defaultSize.width, defaultSize.width());
        QCOMPARE(a.defaultSize.height, defaultSize.height());
        QCOMPARE(a.rotation, rotation);
        // Midpoint truncated to int: (10,15) for the rectangle, (15,20) and (0,25) for the arrows.
        const int cx = int((from.x() + to.x()) / 2), cy = int((from.y() + to.y()) / 2);
        QCOMPARE(a.worldPosition.x, cx);
        QCOMPARE(a.worldPosition.y, cy);
        if (shapeType == 1) {
            QCOMPARE(a.positionX, 10);
            QCOMPARE(a.positionY, 15);
            QCOMPARE(a.positionZ, 0);
        }
        // The style is fixed, whatever the shape.
        QCOMPARE(a.style.strokeWidth, 3);
        QCOMPARE(a.style.strokeColor, std::string("#FF0000"));
        QCOMPARE(a.style.fontFamily, std::string("Arial"));
        QCOMPARE(a.style.fontSize, 16);
        QVERIFY(a.entity == id);
    }

    void ellipseCloudAnnotationPoints()
    {
        OdDbPolylinePtr polyline = OdDbPolyline::createObject();
        std::vector<CloudArc> arcs;
        // arcs is filled by the geometry call and handed on to AddAnnotation, which builds the
        // shape points from it.
        setEllipseCloudGeometry(OdGePoint3d(-40, -20, 0), OdGePoint3d(40, 20, 0), polyline.get(), -1.0, &arcs);
        const OdDbObjectId id = appendTagEntity(db(), polyline.get());
        m_doc->AddAnnotation(6, id, &arcs);
        QCOMPARE(int(annotations().size()), 1);
        const std::vector<CMarkupPoint>& points = annotations()[0].shapePoints;
        // 33 points, the last repeating the first. The first lies at x 40, the right edge of the
        // box from (-40,-20) to (40,20).
        QCOMPARE(int(points.size()), 33);
        QCOMPARE(points.back().x, points.front().x);
        QCOMPARE(points.back().y, points.front().y);
        QCOMPARE(points.front().x, 40);
    }

    void noAnnotationWithoutShape()
    {
        // A circle handed as a rectangle, and a polyline without vertices.
        const OdDbObjectId circle = buildCircleTag(db(), OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
        m_doc->AddAnnotation(1, circle, nullptr);
        OdDbPolylinePtr empty = OdDbPolyline::createObject();
        m_doc->AddAnnotation(1, appendTagEntity(db(), empty.get()), nullptr);
        QVERIFY(annotations().empty());
        // With empty extents the markup unit falls to 1.0, and the circle as type 2 gets a finite
        // width of 10, its diameter.
        m_doc->setLayoutExtents(OdGeExtents3d());
        QCOMPARE(m_doc->markupUnit(), 1.0);
        m_doc->AddAnnotation(2, circle, nullptr);
        QCOMPARE(int(annotations().size()), 1);
        QVERIFY(std::isfinite(annotations()[0].size.width));
        QCOMPARE(annotations()[0].size.width, 10.0);
    }
};

int main(int argc, char* argv[])
{
    // The previous handler is kept so the test handler can pass messages on to it.
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    // Only the program name goes to the application; the full argument list is left for the test
    // runner below.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    // The application lives on main's stack for the whole run; app() reaches it through
    // instance().
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    // The test object is made after the application, and its temporary directory is removed when
    // main returns.
    TestMarkupTags test;
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}

#include "tst_markuptags.moc"
