// The drawing view's mouse as a person uses it, in the real program's widgets
// offscreen: panning only while a button is held, a ribbon command during a click's
// box, the highlight of every kind of entity that can be selected, and every mode of
// the snap dialog with its marker and its point.

#include "CommandRouter.h"
#include "DocumentManager.h"
#include "ExGlobal.h"
#include "MainFrm.h"
#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbCircle.h"
#include "OdDbDimension.h"
#include "OdDbDxfReader.h"
#include "OdDbDxfWriter.h"
#include "OdDbHatch.h"
#include "OdDbLine.h"
#include "OdDbMText.h"
#include "OdDbPoint.h"
#include "OdDbProxy.h"
#include "OdDbSymbolTable.h"
#include "OdDbText.h"
#include "OdEdExceptions.h"
#include "OdEdInputTracker.h"
#include "OdResBuf.h"
#include "PromptScript.h"
#include "ViewerOffline.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "SketvonView.h"
#include "SnapSettings.h"
#include "TestMain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPointer>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>
#include <functional>

// Lets OdGePoint3d be used in QTest data columns and QFETCH.
Q_DECLARE_METATYPE(OdGePoint3d)

namespace {

// The single application object, built in main before any slot runs.
CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

// qobject_cast gives null if the main frame is of another type.
CMainFrame* frame()
{
    return qobject_cast<CMainFrame*>(app().mainFrame());
}

// Sends each character as typed input, so a command name ending in '\r' runs as if entered at the
// prompt.
void typeText(CSketvonView* view, const QString& text)
{
    for (const QChar c : text)
        view->sendChar(c.unicode());
}

// The event's own button is NoButton; held gives the buttons the move reports as pressed, and
// those decide whether the view pans (see viewStaysStillAfterMeasuring).
void moveTo(QWidget* view, const QPoint& pixel, Qt::MouseButtons held = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pixel), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

// The number of pixels that differ between two pictures of the same size, within a
// rectangle.
int changedPixels(const QImage& before, const QImage& after, const QRect& area)
{
    // Only RGB is compared, with alpha masked off by 0xFFFFFF; the area is clipped to the first
    // image, and the second must be at least as large.
    int changed = 0;
    const QRect inside = area & before.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if ((before.pixel(x, y) & 0xFFFFFF) != (after.pixel(x, y) & 0xFFFFFF))
                ++changed;
    return changed;
}

// Pixels of the snap marker's colour (yellow) within a square around a pixel.
int markerPixels(const QImage& image, const QPoint& at, int half)
{
    int found = 0;
    // The square is 2·half + 1 pixels wide, clipped to the image.
    const QRect area = QRect(at - QPoint(half, half), at + QPoint(half, half)) & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Yellow means red and green both above 120, blue below 60, and red and green within
            // 40 of each other: (200, 190, 30) counts, (200, 100, 30) does not.
            if (c.red() > 120 && c.green() > 120 && c.blue() < 60 && std::abs(c.red() - c.green()) < 40)
                ++found;
        }
    return found;
}

// A point tracker with a base point, as a command that draws from an earlier point has.
class BaseTracker : public OdEdPointDefTracker
{
public:
    // Returned as the base point; the perpendicular and tangent rows measure from it.
    OdGePoint3d base;
    // Draws nothing and ignores the tracked value; only the base point matters here.
    int addDrawables(OdGsView*) override { return 0; }
    void removeDrawables(OdGsView*) override {}
    void setValue(const OdGePoint3d&) override {}
    OdGePoint3d basePoint() const override { return base; }
};

// Saved graphics of a proxy: a header (size, count), then commands of (size, type, data).
QByteArray proxyLineGraphics(const OdGePoint3d& from, const OdGePoint3d& to)
{
    // The payload is an int32 point count (2) followed by three doubles per point; the command
    // puts its own size (payload + 8 for its two int32 fields) and type 6 before it; the whole
    // begins with its size (command + 8) and a command count of 1. For two points: 4 + 2·24 = 52,
    // then 60, then 68 bytes.
    QByteArray payload;
    // Appends the raw bytes of the value in the machine's byte order.
    auto put = [](QByteArray& out, auto value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); };
    put(payload, OdInt32(2));
    for (const OdGePoint3d& p : {from, to}) {
        put(payload, p.x);
        put(payload, p.y);
        put(payload, p.z);
    }
    QByteArray command;
    put(command, OdInt32(payload.size() + 8));
    put(command, OdInt32(6)); // a polyline
    command += payload;
    QByteArray out;
    put(out, OdInt32(command.size() + 8));
    put(out, OdInt32(1));
    return out + command;
}

OdResBufPtr proxyItems(const QByteArray& graphics)
{
    // A result-buffer chain: two group-100 class markers, the graphics size under 92, the graphics
    // split into group-310 chunks of at most 100 bytes, then 94 with 0. The 68 bytes from
    // proxyLineGraphics fit in one chunk.
    OdResBufPtr first = OdResBuf::newRb(100, OdString(OD_T("AcDbEntity")));
    // last always points at the tail, so each append links one item on; first stays the head that
    // is returned.
    OdResBufPtr last = first;
    auto append = [&last](const OdResBufPtr& item) {
        last->setNext(item);
        last = item;
    };
    append(OdResBuf::newRb(100, OdString(OD_T("AcDbProxyEntity"))));
    append(OdResBuf::newRb(92, OdInt32(graphics.size())));
    for (int at = 0; at < graphics.size(); at += 100) {
        OdResBufPtr chunk = OdResBuf::newRb(310);
        OdUInt8Array bytes;
        // mid returns fewer than 100 bytes for the last chunk; each char is stored as the same
        // byte value.
        for (char c : graphics.mid(at, 100))
            bytes.append(OdUInt8(c));
        chunk->setBinaryChunk(bytes);
        append(chunk);
    }
    append(OdResBuf::newRb(94, OdInt32(0)));
    return first;
}

// Where the fixture's entities lie, in drawing units.
namespace At {
// Each entity has its own region, so a click or snap near one finds only that one; the circle and
// lines lie around y = 400, and the texts, dimension, hatch, block and proxy around y = 60..160.
const OdGePoint3d circleCentre(100, 400, 0);
const double circleRadius = 60;
const OdGePoint3d lineStart(250, 350, 0), lineEnd(400, 450, 0);
// The two cross lines are the diagonals of the square 450..550 × 350..450 and cross at (500, 400),
// the point used by the intersection row.
const OdGePoint3d crossA0(450, 350, 0), crossA1(550, 450, 0), crossB0(450, 450, 0), crossB1(550, 350, 0);
const OdGePoint3d node(650, 400, 0);
const OdGePoint3d tangentCentre(820, 400, 0);
const double tangentRadius = 50;
const OdGePoint3d text(20, 130, 0);
const OdGePoint3d mtext(230, 160, 0);
const OdGePoint3d dimFrom(400, 100, 0), dimTo(520, 100, 0), dimLine(460, 160, 0);
const OdGePoint3d hatchLow(560, 60, 0), hatchHigh(660, 160, 0);
const OdGePoint3d insert(760, 110, 0);
const OdGePoint3d proxyFrom(880, 60, 0), proxyTo(980, 160, 0);
} // namespace At

} // namespace

class TestViewerViewInput : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // A QPointer, so the slots see null if the fixture document has been deleted.
    QPointer<CSketvonDoc> m_fixture;

    static QString sampleDir() { return QStringLiteral(SKETVON_SAMPLE_DIR); }

    // Every kind the viewer selects, each in its own place, none of them yellow.
    QString writeFixture()
    {
        // Each entity gets the database defaults and a colour index and is appended to model space
        // through add; the model space pointer is released before the DXF is written, so the
        // writer sees it closed.
        OdDbDatabasePtr database = app().createDatabase(true, OdDb::kMetric);
        OdDbBlockTableRecordPtr model =
            OdDbBlockTableRecord::cast(database->getModelSpaceId().safeOpenObject(OdDb::kForWrite).get());
        auto add = [&](const OdDbEntityPtr& entity, OdInt16 colour) {
            entity->setDatabaseDefaults(database);
            entity->setColorIndex(colour);
            model->appendOdDbEntity(entity);
        };
        auto line = [&](const OdGePoint3d& from, const OdGePoint3d& to) {
            OdDbLinePtr l = OdDbLine::createObject();
            l->setStartPoint(from);
            l->setEndPoint(to);
            add(l, 7);
        };
        auto circle = [&](const OdGePoint3d& centre, double radius) {
            OdDbCirclePtr c = OdDbCircle::createObject();
            c->setCenter(centre);
            c->setRadius(radius);
            add(c, 3);
        };
        circle(At::circleCentre, At::circleRadius);
        line(At::lineStart, At::lineEnd);
        line(At::crossA0, At::crossA1);
        line(At::crossB0, At::crossB1);
        OdDbPointPtr node = OdDbPoint::createObject();
        node->setPosition(At::node);
        add(node, 7);
        circle(At::tangentCentre, At::tangentRadius);

        OdDbTextPtr text = OdDbText::createObject();
        text->setPosition(At::text);
        text->setHeight(25);
        text->setTextString(OdString(QStringLiteral("中文 ABC")));
        add(text, 7);
        OdDbMTextPtr mtext = OdDbMText::createObject();
        mtext->setLocation(At::mtext);
        mtext->setTextHeight(25);
        mtext->setContents(OdString(QStringLiteral("多行 MT")));
        add(mtext, 7);
        OdDbAlignedDimensionPtr dimension = OdDbAlignedDimension::createObject();
        dimension->setXLine1Point(At::dimFrom);
        dimension->setXLine2Point(At::dimTo);
        dimension->setDimLinePoint(At::dimLine);
        add(dimension, 7);
        // The dimension block is computed after the dimension is in the database, so the dimension
        // has graphics to draw and highlight.
        dimension->recomputeDimBlock(true);
        OdDbHatchPtr hatch = OdDbHatch::createObject();
        hatch->setPattern(OdDbHatch::kPreDefined, OD_T("SOLID"));
        OdGePoint2dArray corners;
        corners.push_back(OdGePoint2d(At::hatchLow.x, At::hatchLow.y));
        corners.push_back(OdGePoint2d(At::hatchHigh.x, At::hatchLow.y));
        corners.push_back(OdGePoint2d(At::hatchHigh.x, At::hatchHigh.y));
        corners.push_back(OdGePoint2d(At::hatchLow.x, At::hatchHigh.y));
        // One external polyline loop through the four corners, with no bulges.
        hatch->appendLoop(OdDbHatch::kExternal | OdDbHatch::kPolyline, corners, OdGeDoubleArray());
        add(hatch, 5);

        OdDbObjectId blockId;
        {
            OdDbBlockTablePtr blocks = database->getBlockTableId().safeOpenObject(OdDb::kForWrite);
            OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
            block->setName(OD_T("Frame"));
            blockId = blocks->add(block);
            // An 80 × 80 square centred on the block's origin, so the inserted reference covers
            // insert ± 40; the highlight row uses ± 45 as its area.
            const OdGePoint3d square[4] = {{-40, -40, 0}, {40, -40, 0}, {40, 40, 0}, {-40, 40, 0}};
            for (int i = 0; i < 4; ++i) {
                OdDbLinePtr side = OdDbLine::createObject();
                side->setStartPoint(square[i]);
                side->setEndPoint(square[(i + 1) % 4]);
                block->appendOdDbEntity(side);
            }
        }
        OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
        reference->setBlockTableRecord(blockId);
        reference->setPosition(At::insert);
        add(reference, 7);

        OdDbProxyEntityPtr proxy = OdDbProxyEntity::createObject();
        OdDbProxyData data;
        data.originalDxfName = OD_T("ACAD_PROXY_ENTITY");
        data.dxfItems = proxyItems(proxyLineGraphics(At::proxyFrom, At::proxyTo));
        proxy->setProxyData(data);
        add(proxy, 7);
        model.release();

        // The fixture is written as DXF into the temporary folder and opened from there by
        // initTestCase.
        const QString path = m_dir.filePath(QStringLiteral("kinds.dxf"));
        odDbWriteDxf(database.get(), OdString(path));
        return path;
    }

    CSketvonView* show(CSketvonDoc* document)
    {
        // Returns null when the document has no view or its window is never exposed, and callers
        // check for that.
        CSketvonView* view = document->GetView();
        if (!view)
            return nullptr;
        frame()->activateChildFrame(view->childFrame());
        if (!QTest::qWaitForWindowExposed(view))
            return nullptr;
        view->ZoomExtents();
        // Room around the drawing: nothing lies under the prompt at the top.
        const QPoint centre(view->width() / 2, view->height() / 2);
        // One wheel notch of −120 at the centre after zooming to the extents.
        QWheelEvent wheel(QPointF(centre), QPointF(view->mapToGlobal(centre)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        return view;
    }

    // Depends on the view's current zoom, so pixels are computed only after show().
    QPoint pixel(CSketvonView* view, const OdGePoint3d& point) { return view->WorldToScreen(point); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Order matters: the viewer is kept offline, the application is initialised, the DWG
        // importer's folder is set, and the frame is shown at 1200 × 800 before the fixture is
        // opened.
        keepViewerOffline(m_dir);
        QVERIFY(app().InitInstance());
        OdDbDwgImportSettings import = odDbDwgImportSettings();
        import.importerDir = OdString(QStringLiteral(SKETVON_DWGIMPORT_DIR));
        odDbSetDwgImportSettings(import);
        frame()->resize(1200, 800);
        frame()->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame()));
        // qobject_cast gives null for any other document type, which fails the next check.
        m_fixture = qobject_cast<CSketvonDoc*>(app().openDocumentFile(writeFixture()));
        QVERIFY(m_fixture);
        QVERIFY(m_fixture->GetView());
    }

    // The walk-through: a click on nothing begins a box, Esc ends it, MeasurePP is
    // typed and given its three points, the last release lost to the view; the mouse
    // then moves with no button held and the drawing must stay where it is.
    void viewStaysStillAfterMeasuring()
    {
        QString sample = sampleDir() + QStringLiteral("/2013/gh109_1.dwg");
        // Without a node executable on the PATH, the DXF copy of the sample is used in place of
        // the DWG.
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            sample = sampleDir() + QStringLiteral("/2013/gh109_1.dxf");
        QVERIFY(QFileInfo(sample).isFile());
        const QString path = m_dir.filePath(QFileInfo(sample).fileName());
        // QFile::copy does not overwrite, so any copy left by an earlier run is removed first.
        QFile::remove(path);
        QVERIFY(QFile::copy(sample, path));
        QPointer<CSketvonDoc> document = qobject_cast<CSketvonDoc*>(app().openDocumentFile(path));
        QVERIFY(document);
        QPointer<CSketvonView> view = show(document);
        QVERIFY(view);
        // Closes the document on every way out of the slot, including failed checks that return
        // early, and runs the deferred deletes so the view is gone before the next slot.
        struct Close {
            QPointer<CSketvonDoc>& document;
            ~Close()
            {
                if (document)
                    document->onCloseDocument();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        } close{document};
        // Near the bottom-left corner, where the zoomed-out drawing leaves nothing to pick, so a
        // press there starts a selection box.
        const QPoint empty(8, view->height() - 8);
        const int w = view->width(), h = view->height();
        const QPoint first(w / 3, h / 2), second(2 * w / 3, h / 2), place(w / 2, 2 * h / 3);
        auto prompting = [view](const char* text) { return pointPrompt(view, text); };
        auto idle = [view] { return view && view->inputMode() == CSketvonView::IdleMode; };
        bool boxSeen = false;
        // As a person's hand does it: the button goes down, the prompt takes it, and the
        // button comes up while the next prompt waits.
        auto press = [view](const QPoint& at) { return [view, at] { QTest::mousePress(view, Qt::LeftButton, {}, at); }; };
        auto release = [view](const QPoint& at) {
            return [view, at] { QTest::mouseRelease(view, Qt::LeftButton, {}, at); };
        };
        Script script({
            {[] { return true; }, [view, empty] { QTest::mousePress(view, Qt::LeftButton, {}, empty); }, "click"},
            {prompting("指定第二点"), [&] {
                 boxSeen = true;
                 QTest::mouseRelease(view, Qt::LeftButton, {}, empty);
                 moveTo(view, empty + QPoint(20, -20));
                 view->sendChar(Frame::CharCodes::Escape);
             }, "the box's second point"},
            {idle, [view] { typeText(view, QStringLiteral("MeasurePP\r")); }, "idle after Esc"},
            {prompting("点击左键指定尺寸线第一点"), press(first), "first point"},
            {prompting("鼠标左键指定下一点"), [=] {
                 release(first)();
                 moveTo(view, second);
                 press(second)();
             }, "second point"},
            {prompting("点击左键指定尺寸线的位置"), [=] {
                 release(second)();
                 moveTo(view, place);
                 press(place)();
             }, "dimension's place"},
            // The last release never reaches the view: a nested prompt loop, or another
            // window, took it. The buttons of the moves that follow still say none is held.
            {idle, [=] { QTest::mouseRelease(frame()->statusBar(), Qt::LeftButton, {}, QPoint(2, 2)); },
             "idle after the dimension"},
        });
        script.start();
        // The steps are driven from the event loop, so the check polls for up to 120 seconds until
        // the last step has run.
        QTRY_VERIFY2_WITH_TIMEOUT(script.done(), qPrintable(script.waitingFor()), 120000);
        script.stop();
        QVERIFY(boxSeen);
        QCOMPARE(view->inputMode(), int(CSketvonView::IdleMode));

        OdGsView* gsView = view->GetGsView();
        // The target and field width before the moves; both must be unchanged after three moves
        // with no button held.
        const OdGePoint3d target = gsView->target();
        const double field = gsView->fieldWidth();
        for (const QPoint at : {QPoint(w / 4, h / 4), QPoint(w / 2, h / 3), QPoint(3 * w / 4, h / 2)})
            moveTo(view, at);
        QVERIFY2(gsView->target().isEqualTo(target), "the view panned with no button held");
        QCOMPARE(gsView->fieldWidth(), field);

        // A drag with the left button held still pans (here while the press's box waits).
        bool panned = false;
        // Runs once the event loop turns, which is while the press's box waits for its corner: a
        // move with the left button held should pan, and Esc then ends the box so mousePress can
        // return.
        QTimer::singleShot(0, view, [&] {
            moveTo(view, empty + QPoint(40, 0), Qt::LeftButton);
            panned = !gsView->target().isEqualTo(target);
            view->sendChar(Frame::CharCodes::Escape);
        });
        QTest::mousePress(view, Qt::LeftButton, {}, empty);
        QTest::mouseRelease(view, Qt::LeftButton, {}, empty + QPoint(40, 0));
        QVERIFY(panned);
    }

    // A ribbon command given while a click's box waits for its other corner ends the
    // box and runs after it: no box stays waiting under the command's prompts, and once
    // the command is over the view is idle.
    void ribbonCommandDuringIdleBox()
    {
        CSketvonView* view = show(m_fixture);
        QVERIFY(view);
        const QPoint empty(8, view->height() - 8);
        QPointer<CSketvonView> watched(view);
        auto prompting = [watched](const char* text) { return pointPrompt(watched, text); };
        QStringList prompts;
        bool boxAfterCommand = false;
        // Whatever waits once the command's Esc is over: nothing, or the box still.
        Script script({
            {[] { return true; }, [&] { QTest::mouseClick(watched, Qt::LeftButton, {}, empty); }, "click"},
            {prompting("指定第二点"), [&] {
                 // Pane 1 of the status bar holds the prompt; recording it at each step lets the
                 // test check that the box's prompt was followed directly by the command's.
                 prompts << frame()->statusPaneText(1).trimmed();
                 // The ribbon's 点点距离.
                 app().commandRouter().route(CSketvonView::MeasureCommand);
             }, "the box"},
            {prompting("点击左键指定尺寸线第一点"), [&] {
                 prompts << frame()->statusPaneText(1).trimmed();
                 watched->sendChar(Frame::CharCodes::Escape);
             }, "the command's first point"},
            // The command's end hides its prompt, the box's too: a box that still waits
            // shows none.
            {[&] {
                 // Met when the view is idle, or still waits for a point without showing the
                 // command's prompt, which means the box outlived the command.
                 return watched
                        && (watched->inputMode() == CSketvonView::IdleMode
                            || (watched->inputMode() == CSketvonView::PointMode
                                && !prompting("点击左键指定尺寸线第一点")()));
             },
             [&] {
                 if (watched->inputMode() == CSketvonView::IdleMode)
                     return;
                 boxAfterCommand = true;
                 watched->sendChar(Frame::CharCodes::Escape);
             }, "the command's end"},
        });
        script.start();
        QTRY_VERIFY2_WITH_TIMEOUT(script.done(), qPrintable(script.waitingFor()), 60000);
        script.stop();
        QVERIFY2(!boxAfterCommand, "the command ran inside the box, which waited still after it");
        QCOMPARE(prompts, (QStringList{QStringLiteral("指定第二点:"),
                                       QStringLiteral("点击左键指定尺寸线第一点(ESC/右键退出):")}));
        QCOMPARE(view->inputMode(), int(CSketvonView::IdleMode));
        // lastCommand shows that the routed ribbon action ran MeasurePP, and isBusy that it
        // finished.
        QCOMPARE(m_fixture->lastCommand(), QStringLiteral("MeasurePP"));
        QVERIFY(!m_fixture->isBusy());
    }

    // A click on each kind selects it and the view shows it so: the pixels around it
    // change. A circle's dashed outline has long done so; texts showed nothing.
    void selectedKindsShowTheirHighlight_data()
    {
        // pick is a point on the entity; low and high bound the area whose pixels must change, and
        // the test widens that area by 6 pixels on each side.
        QTest::addColumn<OdGePoint3d>("pick");
        QTest::addColumn<OdGePoint3d>("low");
        QTest::addColumn<OdGePoint3d>("high");
        QTest::addColumn<QString>("kind");
        const double r = At::circleRadius;
        // The circle is picked at its rightmost point on the outline, and its area is the square
        // around it.
        QTest::newRow("circle") << At::circleCentre + OdGeVector3d(r, 0, 0)
                                << At::circleCentre - OdGeVector3d(r, r, 0) << At::circleCentre + OdGeVector3d(r, r, 0)
                                << "OdDbCircle";
        QTest::newRow("text") << At::text + OdGeVector3d(8, 12, 0) << At::text + OdGeVector3d(-10, -15, 0)
                              << At::text + OdGeVector3d(150, 40, 0) << "OdDbText";
        QTest::newRow("multiline text") << At::mtext + OdGeVector3d(8, -12, 0) << At::mtext + OdGeVector3d(-10, -45, 0)
                                        << At::mtext + OdGeVector3d(150, 15, 0) << "OdDbMText";
        // The dimension is picked halfway between its two extension points at the dimension line's
        // height of 160.
        QTest::newRow("dimension") << OdGePoint3d((At::dimFrom.x + At::dimTo.x) / 2, At::dimLine.y, 0)
                                   << At::dimFrom - OdGeVector3d(10, 10, 0) << At::dimTo + OdGeVector3d(10, 75, 0)
                                   << "OdDbAlignedDimension";
        // (610, 110) is the centre of the hatch's square 560..660 × 60..160.
        QTest::newRow("hatch") << OdGePoint3d(610, 110, 0) << At::hatchLow << At::hatchHigh << "OdDbHatch";
        QTest::newRow("block reference") << At::insert + OdGeVector3d(40, 0, 0) << At::insert - OdGeVector3d(45, 45, 0)
                                         << At::insert + OdGeVector3d(45, 45, 0) << "OdDbBlockReference";
        // (930, 110) is the midpoint of the proxy's line from (880, 60) to (980, 160).
        QTest::newRow("proxy with graphics") << OdGePoint3d(930, 110, 0) << At::proxyFrom << At::proxyTo
                                             << "OdDbProxyEntity";
    }

    void selectedKindsShowTheirHighlight()
    {
        QFETCH(OdGePoint3d, pick);
        QFETCH(OdGePoint3d, low);
        QFETCH(OdGePoint3d, high);
        QFETCH(QString, kind);
        CSketvonView* view = show(m_fixture);
        QVERIFY(view);
        OdExEditorObject* editor = ExGlobal::getViewEditor(view);
        // Cleared first so the selection holds exactly the one entity the click picks.
        editor->unselect();
        const QImage before = view->grab().toImage();
        const QPoint at = pixel(view, pick);
        // normalized because screen y grows downward, so low's pixel lies below high's.
        const QRect area = QRect(pixel(view, low), pixel(view, high)).normalized().adjusted(-6, -6, 6, 6);

        QPointer<CSketvonView> watched(view);
        bool boxBegun = false;
        // A zero-interval timer polls during the click: a click on nothing starts a box that waits
        // for a point, and Esc ends it so mouseClick can return; boxBegun then fails the test.
        QTimer driver;
        driver.setInterval(0);
        connect(&driver, &QTimer::timeout, this, [&] {
            if (watched && watched->inputMode() == CSketvonView::PointMode) {
                boxBegun = true;
                watched->sendChar(Frame::CharCodes::Escape);
            }
        });
        driver.start();
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        driver.stop();
        QVERIFY2(!boxBegun, "the click picked nothing");
        OdDbSelectionSetPtr selection = editor->workingSSet();
        QCOMPARE(selection->numEntities(), 1u);
        {
            OdDbObjectPtr picked = selection->objectIdArray().first().safeOpenObject();
            QCOMPARE(picked->isA()->name().toQString(), kind);
        }
        const QImage after = view->grab().toImage();
        const int changed = changedPixels(before, after, area);
        const QString shots = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
        // Screenshots are saved only when SKETVON_SCREENSHOT_DIR is set: the whole view for the
        // text row, and the area with a 30-pixel margin for every row.
        if (!shots.isEmpty() && QDir().mkpath(shots) && kind == QLatin1String("OdDbText"))
            after.save(QDir(shots).filePath(QStringLiteral("highlight-view.png")));
        if (!shots.isEmpty() && QDir().mkpath(shots))
            after.copy(area.adjusted(-30, -30, 30, 30))
                .save(QDir(shots).filePath(QStringLiteral("highlight-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'))));
        editor->unselect();
        // At least 20 changed pixels count as a visible highlight.
        QVERIFY2(changed >= 20, qPrintable(QStringLiteral("%1 pixels changed").arg(changed)));
        // Unselected, it looks as before.
        QCOMPARE(changedPixels(before, view->grab().toImage(), area), 0);
    }

    // Each mode of the snap dialog on its own kind of geometry: the cursor a few pixels
    // off the point shows the mode's marker there, and the click gives that point.
    void snapModes_data()
    {
        QTest::addColumn<uint>("mode");
        QTest::addColumn<OdGePoint3d>("cursor");
        // mode is the bit of one snap kind in the dialog; cursor is the drawing point under the
        // pointer, set just off the expected point.
        QTest::addColumn<OdGePoint3d>("before"); // a place the cursor passes first; (0,0,0): none
        QTest::addColumn<bool>("hasBase");
        QTest::addColumn<OdGePoint3d>("base");
        QTest::addColumn<OdGePoint3d>("expected");
        const OdGePoint3d none;
        // A small offset in drawing units, so the cursor lies near the point but not on it.
        const OdGeVector3d off(1.5, 1, 0);
        const OdGePoint3d mid((At::lineStart.x + At::lineEnd.x) / 2, (At::lineStart.y + At::lineEnd.y) / 2, 0);
        const OdGePoint3d crossing(500, 400, 0);
        const OdGePoint3d edge = At::circleCentre + OdGeVector3d(0, At::circleRadius, 0);
        const OdGePoint3d quadrant = At::circleCentre + OdGeVector3d(At::circleRadius, 0, 0);
        // The foot of the perpendicular from a base point onto the line.
        const OdGePoint3d perpBase(280, 480, 0);
        const OdGeVector3d along = (At::lineEnd - At::lineStart).normal();
        // The projection of perpBase onto the line: with the direction (150, 100), (30, 130)·(150,
        // 100) = 17500, and 17500 / 32500 ≈ 0.538 of the segment gives about (330.8, 403.8).
        const OdGePoint3d foot = At::lineStart + along * along.dotProduct(perpBase - At::lineStart);
        // The tangent point from a base point right of the circle, on its upper half.
        const OdGePoint3d tanBase = At::tangentCentre + OdGeVector3d(2 * At::tangentRadius, 0, 0);
        // With the base 2r from the centre, the tangent point's angle at the centre has cos = r /
        // 2r = 0.5, i.e. 60°, so touch ≈ (845, 443.3).
        const double angle = std::acos(At::tangentRadius / (2 * At::tangentRadius));
        const OdGePoint3d touch =
            At::tangentCentre + OdGeVector3d(std::cos(angle), std::sin(angle), 0) * At::tangentRadius;
        const OdGePoint3d onLine = At::lineStart + (At::lineEnd - At::lineStart) * 0.3;

        QTest::newRow("endpoint") << 0x002u << At::lineEnd + off << none << false << none << At::lineEnd;
        QTest::newRow("midpoint") << 0x004u << mid + along * 1.5 << none << false << none << mid;
        QTest::newRow("centre, cursor on the edge") << 0x008u << edge << none << false << none << At::circleCentre;
        QTest::newRow("centre, cursor at the centre") << 0x008u << At::circleCentre + off << edge << false << none
                                                      << At::circleCentre;
        QTest::newRow("node") << 0x010u << At::node + off << none << false << none << At::node;
        QTest::newRow("quadrant") << 0x020u << quadrant + OdGeVector3d(0, 1.5, 0) << none << false << none << quadrant;
        QTest::newRow("intersection") << 0x040u << crossing + OdGeVector3d(1.5, 0, 0) << none << false << none
                                      << crossing;
        QTest::newRow("perpendicular") << 0x100u << foot + along * 1.5 << none << true << perpBase << foot;
        // The cursor sits 0.2 units outside the circle, on the line from the centre through the
        // tangent point.
        QTest::newRow("tangent") << 0x200u << touch + (touch - At::tangentCentre).normal() * 0.2 << none << true
                                 << tanBase << touch;
        const OdGePoint3d nearCursor = onLine + OdGeVector3d(0, 1.5, 0);
        // The foot of the cursor's own point, taken from its pixel: (0,0,0) says so.
        QTest::newRow("nearest") << 0x400u << nearCursor << none << false << none << none;
    }

    void snapModes()
    {
        QFETCH(uint, mode);
        QFETCH(OdGePoint3d, cursor);
        QFETCH(OdGePoint3d, before);
        QFETCH(bool, hasBase);
        QFETCH(OdGePoint3d, base);
        QFETCH(OdGePoint3d, expected);
        CSketvonView* view = show(m_fixture);
        QVERIFY(view);
        OdExEditorObject* editor = ExGlobal::getViewEditor(view);
        const bool wasOn = editor->isSnapOn();
        const OdUInt32 wasModes = editor->getSnapModes();
        // Puts the snap state back on every way out, so later slots see the settings they had
        // before.
        struct Restore {
            OdExEditorObject* editor;
            bool on;
            OdUInt32 modes;
            ~Restore() { editor->setSnapModes(on, modes); }
        } restore{editor, wasOn, wasModes};
        // The dialog, as a person ticks it: snapping on and this one mode.
        QTimer::singleShot(0, view, [mode] {
            auto* dialog = qobject_cast<CSnapSettings*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->snapBox()->setChecked(true);
            for (int i = 0; i < CSnapSettings::KindCount; ++i)
                dialog->kindBox(i)->setChecked(CSnapSettings::kinds()[std::size_t(i)].bit == mode);
            dialog->accept();
        });
        QVERIFY(view->handleCommand(CSketvonView::SetupSnapCommand));
        QVERIFY(editor->isSnapOn());
        QCOMPARE(editor->getSnapModes(), OdUInt32(mode));

        const QPoint at = pixel(view, cursor);
        // For the nearest row the expected point is the foot, on the line, of the world point
        // under the cursor's pixel, since the view works from that pixel rather than from the
        // drawing point.
        if (expected == OdGePoint3d()) {
            const OdGePoint3d under = editor->toEyeToWorld(at.x(), at.y());
            const OdGeVector3d along = (At::lineEnd - At::lineStart).normal();
            expected = At::lineStart + along * along.dotProduct(under - At::lineStart);
        }
        const QPoint target = pixel(view, expected);
        OdSmartPtr<BaseTracker> tracker = OdRxObjectImpl<BaseTracker>::createObject();
        tracker->base = base;
        QImage seen;
        QPointer<CSketvonView> watched(view);
        // Runs inside getPoint's prompt: passes 'before' first when one is given, moves one pixel
        // below the point and then onto it so the view sees a real move, grabs the picture with
        // the marker, then clicks.
        QTimer::singleShot(0, view, [&] {
            if (!watched)
                return;
            if (before != OdGePoint3d())
                moveTo(watched, pixel(watched, before));
            moveTo(watched, at + QPoint(0, 1));
            moveTo(watched, at);
            seen = watched->grab().toImage();
            QTest::mouseClick(watched, Qt::LeftButton, {}, at);
        });
        OdGePoint3d picked;
        try {
            // The tracker is passed only for rows with a base point; any OdError fails the test
            // with its description.
            picked = view->getPoint(OdString("指定点:"), 0, hasBase ? static_cast<OdEdPointTracker*>(tracker.get())
                                                                  : nullptr);
        } catch (const OdError& error) {
            QFAIL(qPrintable(error.description().toQString()));
        }
        view->EndPrompts();
        const QString shots = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
        if (!shots.isEmpty() && QDir().mkpath(shots))
            seen.copy(QRect(target - QPoint(60, 60), QSize(120, 120)))
                .save(QDir(shots).filePath(QStringLiteral("snap-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').replace(',', ""))));
        // At least 8 yellow pixels within 12 pixels of the expected point's pixel count as the
        // mode's marker.
        const int marker = markerPixels(seen, target, 12);
        QVERIFY2(marker >= 8, qPrintable(QStringLiteral("%1 marker pixels at the snap point").arg(marker)));
        QVERIFY2(picked.distanceTo(expected) < 1e-6,
                 qPrintable(QStringLiteral("picked (%1, %2)").arg(picked.x).arg(picked.y)));
    }

    // With 圆心 ticked, MeasurePP measures from a circle's centre the cursor found on
    // its edge; with 垂足, its second point is the foot of the perpendicular from the
    // first one.
    void measureSnapsToCentreAndFoot()
    {
        CSketvonView* view = show(m_fixture);
        QVERIFY(view);
        OdExEditorObject* editor = ExGlobal::getViewEditor(view);
        const OdUInt32 wasModes = editor->getSnapModes();
        struct Restore {
            OdExEditorObject* editor;
            OdUInt32 modes;
            ~Restore() { editor->setSnapModes(false, modes); }
        } restore{editor, wasModes};
        // The centre and perpendicular bits, the same values the snapModes rows use.
        editor->setSnapModes(false, 0x008 | 0x100);
        const OdGePoint3d edge = At::circleCentre + OdGeVector3d(-At::circleRadius, 0, 0);
        // The perpendicular from the first point (the centre) onto the other circle meets
        // it on their common line.
        const OdGePoint3d foot = At::tangentCentre - OdGeVector3d(At::tangentRadius, 0, 0);
        QPointer<CSketvonView> watched(view);
        auto prompting = [watched](const char* text) { return pointPrompt(watched, text); };
        QImage atCentre;
        const QPoint place = pixel(view, OdGePoint3d(200, 250, 0));
        Script script({
            {prompting("点击左键指定尺寸线第一点"), [&] {
                 moveTo(watched, pixel(watched, edge));
                 atCentre = watched->grab().toImage();
                 QTest::mouseClick(watched, Qt::LeftButton, {}, pixel(watched, edge));
             }, "first point"},
            {prompting("鼠标左键指定下一点"), [&] {
                 const QPoint at = pixel(watched, foot + OdGeVector3d(0, 1.5, 0));
                 moveTo(watched, at);
                 QTest::mouseClick(watched, Qt::LeftButton, {}, at);
             }, "second point"},
            {prompting("点击左键指定尺寸线的位置"), [&] {
                 moveTo(watched, place);
                 QTest::mouseClick(watched, Qt::LeftButton, {}, place);
             }, "dimension's place"},
        });
        script.start();
        // Typed after the script starts, so the command's first prompt is caught by the first
        // step.
        typeText(view, QStringLiteral("MeasurePP\r"));
        QTRY_VERIFY2_WITH_TIMEOUT(script.done(), qPrintable(script.waitingFor()), 60000);
        script.stop();
        QVERIFY(markerPixels(atCentre, pixel(view, At::circleCentre), 12) >= 8);
        // The dimension it left: the last entity of model space.
        OdDbBlockTableRecordPtr model = m_fixture->database()->getModelSpaceId().safeOpenObject();
        OdDbObjectId last;
        // The loop keeps the last id it visits in model space.
        for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
            last = it->objectId();
        OdDbAlignedDimensionPtr dimension = OdDbAlignedDimension::cast(last.safeOpenObject(OdDb::kForWrite).get());
        QVERIFY(!dimension.isNull());
        const OdGePoint3d from = dimension->xLine1Point();
        const OdGePoint3d to = dimension->xLine2Point();
        // Erased before the checks, so the fixture holds the same entities for later slots whether
        // or not the checks pass.
        dimension->erase();
        QVERIFY2(from.isEqualTo(At::circleCentre), qPrintable(QStringLiteral("(%1, %2)").arg(from.x).arg(from.y)));
        QVERIFY2(to.distanceTo(foot) < 1e-6, qPrintable(QStringLiteral("(%1, %2)").arg(to.x).arg(to.y)));
    }

    void cleanupTestCase()
    {
        // The fixture is closed before ExitInstance.
        if (m_fixture)
            m_fixture->onCloseDocument();
        app().ExitInstance();
    }
};

int main(int argc, char* argv[])
{
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    // Qt is given only the program name, so test options in argv are not read as Qt options; the
    // full argc and argv go to the test runner.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    TestViewerViewInput test;
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}

#include "tst_viewerviewinput.moc"
