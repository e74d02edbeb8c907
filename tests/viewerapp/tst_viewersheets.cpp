// Every view command on every kind of sheet, through the real program's widgets and its
// layout tabs: a sheet with its overall viewport, the same sheet without one (as
// layouts are written by programs that never showed them), a sheet of paper drawing
// only, and an empty one. The commands act on the sheet, never on what a viewport
// shows, and each tab keeps its own view across switches.

#include "CommandRouter.h"
#include "GuardedAction.h"
#include "DrawingRender.h"
#include "LaunchDrawing.h"
#include "LayerDialogs.h"
#include "MainFrm.h"
#include "OdAbstractViewPE.h"
#include "OdDbBlockTable.h"
#include "OdDbDimension.h"
#include "OdDbDxfWriter.h"
#include "OdDbLayerTable.h"
#include "OdDbLayout.h"
#include "OdDbLine.h"
#include "OdDbObjectIterator.h"
#include "OdDbText.h"
#include "OdDbViewport.h"
#include "OdGsLayoutHelper.h"
#include "OutputWnd.h"
#include "PromptScript.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "SketvonView.h"
#include "TestMain.h"
#include "UnitGrid.h"
#include "ViewerOffline.h"
#include "LineOnScreen.h"
#include "dialogs/MessageBox.h"

#include "Editor/ExEditorObject.h"
#include "ExGlobal.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// Dereferences the application singleton without a check, so every helper that reaches the program
// through it needs the CSketvonApp that main constructs before the tests run.
CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

// qobject_cast yields null when the main frame is not a CMainFrame; initTestCase verifies the
// result once InitInstance has run, and the later tests use it unchecked.
CMainFrame* frame()
{
    return qobject_cast<CMainFrame*>(app().mainFrame());
}

// The grid's side length and reference count go to addUnitGrid when the fixture is written, and
// betweenReferences works out its spacing from the same two constants.
constexpr double kGridSide = 2000.0;
constexpr int kGridReferences = 2000;

// The middle between four references of the model's grid nearest to v (along one
// axis): as far from everything a snap could take as the model allows.
double betweenReferences(double v)
{
    // Worked example: sqrt(2000) is about 44.72, so 45 columns and a step of 2000 / 44, about
    // 45.45; for v = 850, floor(850 / 45.45) = 18, and 18.5 * 45.45 gives about 840.9. The max
    // with 2 keeps columns - 1 at one or more, so the step never divides by zero.
    const int columns = std::max(2, int(std::ceil(std::sqrt(double(kGridReferences)))));
    const double step = kGridSide / (columns - 1);
    return (std::floor(v / step) + 0.5) * step;
}

// The sheets of the fixture, by layout name.
const char* const kWithOverall = "Layout1";
// The names must match the written layout names exactly, because showTab compares the current
// layout's name with the tab name it was given.
const char* const kWithoutOverall = "Sheet2";
const char* const kPaperOnly = "Sheet3";
const char* const kEmpty = "Sheet4";

// The viewport's centre and size on paper (x, y, w, h), the model point at its centre and the
// model height it shows, and its twist in radians, passed to setTwistAngle as it stands.
struct PortFrame {
    double x, y, w, h, modelX, modelY, modelHeight, twist;
};

// A wide overview reaching above the paper (to 310 on a sheet 297 high), a detail of
// the grid's origin and a twisted detail of its far corner.
const PortFrame kFrames[] = {{150.0, 160.0, 280.0, 300.0, kGridSide / 2, kGridSide / 2, kGridSide * 1.1, 0.0},
                         {345.0, 220.0, 110.0, 60.0, 0.0, 0.0, 20.0, 0.0},
                         {345.0, 80.0, 110.0, 60.0, kGridSide, kGridSide, 20.0, M_PI / 6}};

// A paper point no sheet draws anything near.
const OdGePoint3d kEmptyPaper(412.0, 285.0, 0.0);
// On the sheets' bottom line.
const OdGePoint3d kOnBottomLine(200.0, 5.0, 0.0);

// The caller sets the number. The fixture uses 1 for the overall viewport and 2 and up for the
// floating ones, and floatingViewports and sheetBoxes tell the two kinds apart by that number
// alone. setOn makes the viewport display its view.
void addViewport(OdDbBlockTableRecord* paper, const PortFrame& frame, OdInt16 number)
{
    OdDbViewportPtr viewport = OdDbViewport::createObject();
    viewport->setCenterPoint(OdGePoint3d(frame.x, frame.y, 0.0));
    viewport->setWidth(frame.w);
    viewport->setHeight(frame.h);
    viewport->setNumber(number);
    viewport->setViewCenter(OdGePoint2d(frame.modelX, frame.modelY));
    viewport->setViewHeight(frame.modelHeight);
    viewport->setTwistAngle(frame.twist);
    viewport->setOn();
    paper->appendOdDbEntity(viewport);
}

// A bottom line and a title on the paper.
void addPaperDrawing(OdDbBlockTableRecord* paper)
{
    // The line runs along y 5 from x 10 to x 400, so kOnBottomLine (200, 5) lies on it. The 6-high
    // title sits at (300, 12), just above the line.
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(10.0, 5.0, 0.0));
    line->setEndPoint(OdGePoint3d(400.0, 5.0, 0.0));
    paper->appendOdDbEntity(line);
    OdDbTextPtr title = OdDbText::createObject();
    title->setPosition(OdGePoint3d(300.0, 12.0, 0.0));
    title->setHeight(6.0);
    title->setTextString(OD_T("Title"));
    paper->appendOdDbEntity(title);
}

// Opens the layout with safeOpenObject, which fails at that point for a name the database lacks
// instead of returning an empty id.
OdDbObjectId paperBlockOf(OdDbDatabase* database, const char* layoutName)
{
    OdDbLayoutPtr layout = database->findLayoutNamed(OdString(layoutName)).safeOpenObject();
    return layout->getBlockTableRecordId();
}

// What a viewport shows and where it lies on the paper.
struct ViewportState {
    OdGePoint2d viewCenter;
    double viewHeight, twist, width, height;
    OdGePoint3d target, centre;
    OdGeVector3d direction;
    // Compares every field, so a change in what a viewport shows (centre, height, twist, target,
    // direction) or in where it lies on paper makes two states differ.
    bool operator==(const ViewportState& o) const
    {
        return viewCenter == o.viewCenter && viewHeight == o.viewHeight && twist == o.twist && width == o.width &&
               height == o.height && target == o.target && centre == o.centre && direction == o.direction;
    }
};

// The viewports of a sheet that show the model (its overall viewport left out).
std::vector<ViewportState> floatingViewports(const OdDbObjectId& paperId)
{
    // Skips any viewport numbered 1 or lower, and the state list follows the block's iteration
    // order. Comparing two calls' results therefore assumes that order is the same both times.
    std::vector<ViewportState> states;
    OdDbBlockTableRecordPtr paper = paperId.safeOpenObject();
    for (OdDbObjectIteratorPtr it = paper->newIterator(); !it->done(); it->step()) {
        OdDbViewportPtr v = OdDbViewport::cast(it->entity().get());
        if (v.isNull() || v->number() <= 1)
            continue;
        states.push_back({v->viewCenter(), v->viewHeight(), v->twistAngle(), v->width(), v->height(), v->viewTarget(),
                          v->centerPoint(), v->viewDirection()});
    }
    return states;
}

// The boxes of everything the sheet shows: its drawing and its viewports' frames.
std::vector<OdGeExtents3d> sheetBoxes(const OdDbObjectId& paperId)
{
    // Only the overall viewport is left out: floating viewports add their frames, and entities
    // with no extents are dropped. The empty sheet yields no boxes, so the fit check has nothing
    // to test on it.
    std::vector<OdGeExtents3d> boxes;
    OdDbBlockTableRecordPtr paper = paperId.safeOpenObject();
    for (OdDbObjectIteratorPtr it = paper->newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        OdDbViewportPtr viewport = OdDbViewport::cast(entity.get());
        if (!viewport.isNull() && viewport->number() <= 1)
            continue;
        OdGeExtents3d box;
        if (entity->getGeomExtents(box) == eOk)
            boxes.push_back(box);
    }
    return boxes;
}

// Records every entity id in iteration order. The tests compare a later call with an earlier one
// to find what a command added, then erase those additions.
std::vector<OdDbObjectId> entitiesOf(const OdDbObjectId& blockId)
{
    std::vector<OdDbObjectId> ids;
    OdDbBlockTableRecordPtr block = blockId.safeOpenObject();
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
        ids.push_back(it->objectId());
    return ids;
}

int entityCount(const OdDbObjectId& blockId)
{
    OdDbBlockTableRecordPtr block = blockId.safeOpenObject();
    return int(block->numEntities());
}

// Maps a world point through the view's world-to-device matrix and rounds x and y to the nearest
// integer. The tests use the result directly as a widget pixel for clicks and bounds checks.
QPoint pixelOf(OdGsView* view, const OdGePoint3d& point)
{
    const OdGePoint3d p = view->worldToDeviceMatrix() * point;
    return QPoint(int(std::lround(p.x)), int(std::lround(p.y)));
}

// Where a view looks from, as a unit vector from its target.
OdGeVector3d lookingFrom(const OdGsView* view)
{
    // Position minus target, normalised: a plan view gives +Z. Every setView in this file keeps
    // the eye one unit or more from its target, so the vector is never zero.
    return (view->position() - view->target()).normal();
}

struct Camera {
    OdGePoint3d target;
    double height;
};

// Keeps only the target and the field height. These are what a zoom or a pan changes, and what a
// tab has to restore.
Camera cameraOf(const OdGsView* view)
{
    return {view->target(), view->fieldHeight()};
}

bool near(double a, double b)
{
    // A relative tolerance of 1e-9 of the larger magnitude, with a floor of 1 so small values get
    // an absolute 1e-9. Example: 1000 and 1000.0000005 differ by 5e-7, within 1e-6, so they count
    // as near.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

// The last line of the "命令" pane.
QString lastPaneLine()
{
    // Returns an empty string when the pane has no lines.
    QListWidget* list = frame()->outputWnd()->ownList();
    return list->count() ? list->item(list->count() - 1)->text() : QString();
}

// The 3D and side views of the ribbon, with where each looks from in model space.
struct TurningView {
    // id is the command routed through the command router. from is where the view must look from
    // afterwards in model space. The top view is not listed: the tests route it separately to
    // return to the plan.
    const char* name;
    int id;
    OdGeVector3d from;
};

const TurningView kTurningViews[] = {
    {"bottom", 32823, -OdGeVector3d::kZAxis},
    {"left", 32821, -OdGeVector3d::kXAxis},
    {"right", 32822, OdGeVector3d::kXAxis},
    {"front", 32824, -OdGeVector3d::kYAxis},
    {"back", 32825, OdGeVector3d::kYAxis},
    {"upper left", 32849, OdGeVector3d(-1.0, 1.0, 1.0).normal()},
    {"lower right", 32850, OdGeVector3d(1.0, -1.0, 1.0).normal()},
};

// Linear search by name. It returns nullptr for any name not in the table, including the top view
// and the "raised" case, which pointsLieOnThePlan handles before reaching here.
const TurningView* turningView(const QString& name)
{
    for (const TurningView& view : kTurningViews)
        if (name == QLatin1String(view.name))
            return &view;
    return nullptr;
}

int changedPixels(const QImage& a, const QImage& b)
{
    // Images of different sizes count as entirely changed, reported as a's pixel count. Equal
    // sizes are compared pixel by pixel, alpha included.
    if (a.size() != b.size())
        return a.width() * a.height();
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return changed;
}

// The text the dimension shows, from the geometry it draws.
OdDbTextPtr dimensionLabel(const OdDbObjectId& dimensionId)
{
    // Gets the label by exploding the dimension into its drawn parts and taking the first text
    // among them. It returns null when the object is not a dimension, when explode fails, or when
    // no part is a text.
    OdDbDimensionPtr dimension = OdDbDimension::cast(dimensionId.safeOpenObject().get());
    if (dimension.isNull())
        return OdDbTextPtr();
    OdRxObjectPtrArray parts;
    if (dimension->explode(parts) != eOk)
        return OdDbTextPtr();
    for (const OdRxObjectPtr& part : parts)
        if (OdDbTextPtr text = OdDbText::cast(part.get()); !text.isNull())
            return text;
    return OdDbTextPtr();
}

// The status bar's cursor position, its three numbers as shown.
QStringList shownPosition()
{
    // Splits the first status pane on spaces and drops empty pieces. pointsLieOnThePlan expects
    // exactly three fields, read as x, y and z.
    return frame()->statusPaneText(0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void savePicture(const QImage& image, const QString& name)
{
    // Pictures are written only when the variable names a directory that exists or can be made. A
    // failed save goes unchecked.
    const QString shots = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
    if (!shots.isEmpty() && QDir().mkpath(shots))
        image.save(QDir(shots).filePath(name + QStringLiteral(".png")));
}

} // namespace

// Lets QTest data columns and QFETCH carry OdGeVector3d, which the view-command rows need for
// their expected viewing direction.
Q_DECLARE_METATYPE(OdGeVector3d)

class TestViewerSheets : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The written fixture file. renderedSheetsAreWhole reads it again into a database of its own,
    // apart from the open document.
    QString m_path;
    // Tracked by QPointer so that launchView returns nullptr once the document is gone. database()
    // dereferences it without a check.
    QPointer<CSketvonDoc> m_launch;

    QString writeFixture()
    {
        // Builds a metric drawing with the model grid and four sheets, each given some subset of
        // an overall viewport, the three floating viewports and the paper drawing.
        OdDbDatabasePtr database = app().createDatabase(true, OdDb::kMetric);
        addUnitGrid(database, kGridReferences, kGridSide);
        struct Sheet {
            const char* name;
            bool overall, viewports, drawing;
        };
        const Sheet sheets[] = {{kWithOverall, true, true, true},
                                {kWithoutOverall, false, true, true},
                                {kPaperOnly, false, false, true},
                                {kEmpty, false, false, false}};
        for (const Sheet& sheet : sheets) {
            OdDbObjectId paperId;
            // A layout of that name that already exists is reused, and its paper block gets the
            // same contents. Only a newly created layout gets the 420 by 297 limits set here.
            if (database->findLayoutNamed(OdString(sheet.name)).isNull()) {
                const OdDbObjectId layoutId = database->createLayout(OdString(sheet.name), &paperId);
                OdDbLayoutPtr layout = layoutId.safeOpenObject(OdDb::kForWrite);
                layout->setLIMMIN(OdGePoint2d(0.0, 0.0));
                layout->setLIMMAX(OdGePoint2d(420.0, 297.0));
            } else {
                paperId = paperBlockOf(database, sheet.name);
            }
            OdDbBlockTableRecordPtr paper = paperId.safeOpenObject(OdDb::kForWrite);
            // The overall viewport covers the whole 420 by 297 paper, centred at (210, 148.5), and
            // shows a model window of the same centre and height.
            if (sheet.overall)
                addViewport(paper, {210.0, 148.5, 420.0, 297.0, 210.0, 148.5, 297.0, 0.0}, 1);
            if (sheet.viewports) {
                // Floating viewports are numbered 2, 3 and 4 in kFrames order, which keeps them
                // above the cutoff that floatingViewports and sheetBoxes use.
                OdInt16 number = 2;
                for (const PortFrame& frame : kFrames)
                    addViewport(paper, frame, number++);
            }
            if (sheet.drawing)
                addPaperDrawing(paper);
        }
        const QString path = m_dir.filePath(QStringLiteral("sheets.dxf"));
        // The database is written to disk and then opened through the program, so the sheets reach
        // the viewer as a loaded drawing, as a file from another program would.
        odDbWriteDxf(database.get(), OdString(path));
        return path;
    }

    CSketvonView* launchView() const { return m_launch ? m_launch->GetView() : nullptr; }
    OdDbDatabase* database() const { return m_launch->database(); }

    void showTab(const QString& name)
    {
        // Switches through the main frame as a user's tab click would. It then checks that the
        // drawing's current layout carries the same name, and repaints so that later pixel checks
        // see the new tab drawn.
        frame()->SelectLayoutTab(name);
        OdDbLayoutPtr layout = database()->currentLayoutId().safeOpenObject();
        QCOMPARE(layout->getLayoutName().toQString(), name);
        launchView()->repaint();
    }

    void wheel(int delta, const QPoint& at)
    {
        CSketvonView* view = launchView();
        // A positive delta of 120 is one notch, and failedSheetSetUpLeavesAWorkingView expects it
        // to shrink the field height. The event goes to the view synchronously and the repaint
        // follows at once.
        QWheelEvent event(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
        view->repaint();
    }

    void pan(const QPoint& from, const QPoint& by)
    {
        CSketvonView* view = launchView();
        // A middle-button drag made of a press, a single move with the button held, and a release
        // at the moved point, so the view pans by exactly the given offset.
        QTest::mousePress(view, Qt::MiddleButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + by), Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::MiddleButton, {}, from + by);
        view->repaint();
    }

    // Runs the steps, each once the prompt it answers shows.
    void runScript(std::vector<Script::Step> steps)
    {
        // The script answers each prompt as it appears. The step it is still waiting for is named
        // if the 120-second wait runs out. Waiting for idle mode afterwards makes sure the command
        // has finished before anything is checked.
        Script script(std::move(steps));
        script.start();
        QTRY_VERIFY2_WITH_TIMEOUT(script.done(), qPrintable(script.waitingFor()), 120000);
        script.stop();
        QTRY_COMPARE_WITH_TIMEOUT(launchView()->inputMode(), int(CSketvonView::IdleMode), 60000);
    }

    // Returns the predicate from pointPrompt for this view and prompt text; a script step waits on
    // it before acting.
    std::function<bool()> prompting(const char* text) { return pointPrompt(launchView(), text); }

    std::function<void()> clickAt(const OdGePoint3d& point)
    {
        QPointer<CSketvonView> view(launchView());
        // The pixel is worked out when the step runs, not when the step is built, so it follows
        // any zoom or pan made by earlier steps. The cursor is moved there first, so the view sees
        // it at the click point.
        return [view, point] {
            if (!view)
                return;
            const QPoint pixel = pixelOf(view->GetGsView(), point);
            bringCursorTo(view, pixel);
            QTest::mouseClick(view, Qt::LeftButton, {}, pixel);
        };
    }

    OdDbSelectionSetPtr workingSelection() const
    {
        // Returns null when the view has no editor, and the tests check for that before reading a
        // selection.
        OdExEditorObject* editor = ExGlobal::getViewEditor(launchView());
        return editor ? editor->workingSSet() : OdDbSelectionSetPtr();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The offline setting comes first, before InitInstance, which comes before the fixture is
        // written, the drawing opened and the window shown. The child frame is activated last so
        // that routed commands reach this drawing's view.
        keepViewerOffline(m_dir);
        QVERIFY(app().InitInstance());
        QVERIFY(frame());
        m_path = writeFixture();
        // All five spaces of the fixture are passed along with the file, four sheets and the
        // model.
        m_launch = openLaunchDrawing(m_path, {"model", "layout1", "sheet2", "sheet3", "sheet4"});
        QVERIFY(m_launch);
        QVERIFY(launchView());
        frame()->resize(1100, 760);
        frame()->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame()));
        frame()->activateChildFrame(launchView()->childFrame());
        QCOMPARE(frame()->outputWnd()->tabs()->count(), 5);
    }

    // Each command after a wheel step and a pan on the sheet: no box, no end of the
    // program, the viewports' own views as they were, and the command's effect on
    // the sheet's view.
    void viewCommandsActOnTheSheet_data()
    {
        // Four sheets by sixteen commands give 64 rows. Rows for commands that do not turn the
        // view carry a zero vector, and the test uses that zero to tell them apart from view rows.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("command");
        QTest::addColumn<OdGeVector3d>("from");
        const struct {
            const char* name;
            OdGeVector3d from;
        } commands[] = {
            {"fit", {}},
            {"zoom in", {}},
            {"zoom out", {}},
            {"window", {}},
            {"top", OdGeVector3d::kZAxis},
            {"bottom", -OdGeVector3d::kZAxis},
            {"left", -OdGeVector3d::kXAxis},
            {"right", OdGeVector3d::kXAxis},
            {"front", -OdGeVector3d::kYAxis},
            {"back", OdGeVector3d::kYAxis},
            {"upper left", OdGeVector3d(-1.0, 1.0, 1.0).normal()},
            {"lower right", OdGeVector3d(1.0, -1.0, 1.0).normal()},
            {"measure", {}},
            {"markup tag", {}},
            {"click", {}},
            {"selection box", {}},
        };
        for (const char* layout : {kWithOverall, kWithoutOverall, kPaperOnly, kEmpty})
            for (const auto& command : commands)
                QTest::addRow("%s, %s", layout, command.name)
                    << QString::fromLatin1(layout) << QString::fromLatin1(command.name) << command.from;
    }

    void viewCommandsActOnTheSheet()
    {
        QFETCH(QString, layout);
        QFETCH(QString, command);
        QFETCH(OdGeVector3d, from);
        showTab(layout);
        CSketvonView* view = launchView();
        // Every row must begin, and end, with the view's device showing a paper layout.
        QVERIFY(view->device() && view->device()->isPaperLayout());
        const OdDbObjectId paperId = paperBlockOf(database(), layout.toLatin1().constData());
        // Only the empty sheet has nothing to click or select; the click and selection-box checks
        // depend on this flag.
        const bool drawn = layout != QLatin1String(kEmpty);

        // The sheet from above, somewhat smaller than the window, then a wheel step out
        // and a pan: all of it stays in sight.
        OdGsView* paperView = view->GetGsView();
        // The eye sits one unit above (210, 150) with y up, and the 450 by 330 field is a little
        // larger than the 420 by 297 sheet.
        paperView->setView(OdGePoint3d(210.0, 150.0, 1.0), OdGePoint3d(210.0, 150.0, 0.0), OdGeVector3d::kYAxis, 450.0,
                           330.0);
        const QPoint middle(view->width() / 2, view->height() / 2);
        // A negative delta is one notch out. The offset from the middle makes the zoom off-centre,
        // so the starting view is not a symmetric one.
        wheel(-120, middle + QPoint(20, 10));
        pan(middle, QPoint(25, -15));
        // The fit has to find the whole sheet from deep inside it too.
        if (command == QLatin1String("fit"))
            for (int step = 0; step < 9; ++step)
                wheel(120, middle + QPoint(-60, 40));
        // Everything the row must leave alone or compare against is recorded after the view is set
        // up and before the command runs.
        const std::vector<ViewportState> viewportsBefore = floatingViewports(paperId);
        const Camera before = cameraOf(paperView);
        // Where the corners of what lies on the sheet are on screen.
        const auto sheetBoxPixels = [&] {
            std::vector<QPoint> pixels;
            for (const OdGeExtents3d& box : sheetBoxes(paperId))
                for (const OdGePoint3d& corner : {box.minPoint(), box.maxPoint()})
                    pixels.push_back(pixelOf(paperView, corner));
            return pixels;
        };
        const std::vector<QPoint> boxPixelsBefore = sheetBoxPixels();
        const int paneLines = frame()->outputWnd()->ownList()->count();
        const std::vector<OdDbObjectId> paperBefore = entitiesOf(paperId);
        const int paperEntities = int(paperBefore.size());
        const int modelEntities = entityCount(database()->getModelSpaceId());
        // Records each message box opened while it exists, so any box during the command can fail
        // the row.
        Frame::MessageBoxRecorder boxes;
        Frame::CommandRouter& router = app().commandRouter();

        if (command == QLatin1String("fit")) {
            router.route(32844);
        } else if (command == QLatin1String("zoom in")) {
            router.route(32817);
        } else if (command == QLatin1String("zoom out")) {
            router.route(32818);
        } else if (!from.isZeroLength()) {
            const std::map<QString, int> ids = {{"top", 32820},  {"bottom", 32823},     {"left", 32821},
                                                {"right", 32822}, {"front", 32824},      {"back", 32825},
                                                {"upper left", 32849}, {"lower right", 32850}};
            router.route(ids.at(command));
        }
        if (command == QLatin1String("window") || command == QLatin1String("measure") ||
            command == QLatin1String("markup tag") || command == QLatin1String("click") ||
            command == QLatin1String("selection box")) {
            // Three paper points well inside the sheet: a and b are the window corners or the
            // measured points, and c is where a dimension line goes.
            const OdGePoint3d a(120.0, 60.0, 0.0), b(300.0, 240.0, 0.0), c(210.0, 280.0, 0.0);
            std::vector<Script::Step> steps;
            const auto always = [] { return true; };
            if (command == QLatin1String("window")) {
                // Routing the command is itself a step that fires at once. The clicks wait for
                // their prompts, because the command runs its own loop while it prompts.
                steps = {{always, [] { app().commandRouter().route(32819); }, "the command"},
                         {prompting("输入第一点"), clickAt(a), "the first corner"},
                         {prompting("输入下一点"), clickAt(b), "the other corner"}};
            } else if (command == QLatin1String("measure")) {
                steps = {{always, [] { app().commandRouter().route(CSketvonView::MeasureCommand); }, "the command"},
                         {prompting("点击左键指定尺寸线第一点"), clickAt(a), "the first point"},
                         {prompting("鼠标左键指定下一点"), clickAt(b), "the second point"},
                         {prompting("点击左键指定尺寸线的位置"), clickAt(c), "the dimension's place"}};
            } else if (command == QLatin1String("markup tag")) {
                steps = {{always, [] { app().commandRouter().route(32861); }, "the command"},
                         {prompting("指定标注线的第一点"), clickAt(a), "the first corner"},
                         {prompting("指定标注线的第二点"), clickAt(b), "the second corner"}};
            } else if (command == QLatin1String("click") && drawn) {
                // A click on the bottom line of a drawn sheet is expected to pick that line alone.
                steps = {{always, clickAt(kOnBottomLine), "the click"}};
            } else {
                // On empty paper a click begins a box; its other corner ends it.
                steps = {{always, clickAt(kEmptyPaper), "the click"},
                         {prompting("指定第二点"), clickAt(OdGePoint3d(2.0, 2.0, 0.0)), "the box's other corner"}};
            }
            // Commands that prompt wait in loops of their own: they start from the script.
            runScript(std::move(steps));
        }

        // Any recorded box fails the row, whatever the command.
        for (const Frame::MessageBoxRequest& box : boxes.boxes())
            QFAIL(qPrintable(QStringLiteral("a message box: %1").arg(box.text)));
        QVERIFY(view->device() && view->device()->isPaperLayout());
        // The same GsView object must still be shown, so the command did not swap the paper view
        // for a viewport's or the model's.
        QCOMPARE(view->GetGsView(), paperView);
        QVERIFY2(floatingViewports(paperId) == viewportsBefore, "a viewport's own view changed");
        // No command on a sheet may add to or take from model space.
        QCOMPARE(entityCount(database()->getModelSpaceId()), modelEntities);
        view->repaint();

        const Camera after = cameraOf(paperView);
        if (command == QLatin1String("fit")) {
            for (const OdGeExtents3d& box : sheetBoxes(paperId)) {
                // All four corners of each box must fall inside the widget, edges included. On the
                // empty sheet there are no boxes, so nothing is checked.
                for (const OdGePoint3d& corner : {box.minPoint(), box.maxPoint(),
                                                  OdGePoint3d(box.minPoint().x, box.maxPoint().y, 0.0),
                                                  OdGePoint3d(box.maxPoint().x, box.minPoint().y, 0.0)}) {
                    const QPoint p = pixelOf(paperView, corner);
                    QVERIFY2(p.x() >= 0 && p.y() >= 0 && p.x() <= view->width() && p.y() <= view->height(),
                             qPrintable(QStringLiteral("(%1, %2) lies at pixel (%3, %4) of %5 x %6")
                                            .arg(corner.x).arg(corner.y).arg(p.x()).arg(p.y())
                                            .arg(view->width()).arg(view->height())));
                }
            }
        } else if (command == QLatin1String("zoom in")) {
            // One zoom-in step must halve the field height and one zoom-out step must double it,
            // each within the relative tolerance of near.
            QVERIFY(near(after.height, before.height / 2.0));
        } else if (command == QLatin1String("zoom out")) {
            QVERIFY(near(after.height, before.height * 2.0));
        } else if (command == QLatin1String("window")) {
            // A window from a to b must zoom in and centre the view inside the rectangle from
            // (120, 60) to (300, 240).
            QVERIFY(after.height < before.height);
            QVERIFY(after.target.x > 120.0 && after.target.x < 300.0 && after.target.y > 60.0 &&
                    after.target.y < 240.0);
        } else if (command != QLatin1String("top") && !from.isZeroLength()) {
            // A sheet is seen from above only: everything on it stays where it was on
            // screen, and the command pane says why.
            QVERIFY(lookingFrom(paperView).isEqualTo(OdGeVector3d::kZAxis, OdGeTol(1e-9)));
            // Target and height must be unchanged exactly, not merely near, so a refused view
            // command cannot nudge the camera.
            QVERIFY(after.target == before.target && after.height == before.height);
            QVERIFY2(sheetBoxPixels() == boxPixelsBefore, "something on the sheet moved on screen");
            // The refusal adds exactly one line to the command pane.
            QCOMPARE(frame()->outputWnd()->ownList()->count(), paneLines + 1);
            const QString shots = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
            if (!shots.isEmpty() && QDir().mkpath(shots) && command == QLatin1String("upper left"))
                frame()->grab().save(QDir(shots).filePath(QStringLiteral("upper-left-%1.png").arg(layout)));
            QVERIFY2(lastPaneLine().startsWith(QStringLiteral("图纸只从上方显示")), qPrintable(lastPaneLine()));
        } else if (!from.isZeroLength()) {
            // Top on a sheet must leave the view looking straight down, and the failure message
            // prints the direction actually found.
            QVERIFY2(lookingFrom(paperView).isEqualTo(from, OdGeTol(1e-9)),
                     qPrintable(QStringLiteral("the sheet is seen from (%1, %2, %3)")
                                    .arg(lookingFrom(paperView).x).arg(lookingFrom(paperView).y)
                                    .arg(lookingFrom(paperView).z)));
        } else if (command == QLatin1String("measure") || command == QLatin1String("markup tag")) {
            // What the command drew lies on the paper.
            QCOMPARE(entityCount(paperId), paperEntities + 1);
        } else if (command == QLatin1String("click") && drawn) {
            // Exactly one entity must be selected: the line under the click, owned by this sheet's
            // paper block and not by the model.
            OdDbSelectionSetPtr selection = workingSelection();
            QVERIFY(!selection.isNull());
            QCOMPARE(int(selection->numEntities()), 1);
            OdDbEntityPtr picked = selection->objectIdArray()[0].safeOpenObject();
            QVERIFY2(picked->isKindOf(OdDbLine::desc()), qPrintable(picked->isA()->name().toQString()));
            QCOMPARE(picked->ownerId(), paperId);
        } else if (command == QLatin1String("selection box")) {
            // Dragged to the left, the box crosses the sheet's bottom line and title.
            OdDbSelectionSetPtr selection = workingSelection();
            QVERIFY(!selection.isNull());
            // A drawn sheet must give a non-empty selection and the empty sheet an empty one.
            // Anything selected must belong to this sheet.
            QCOMPARE(int(selection->numEntities()) > 0, drawn);
            for (const OdDbObjectId& id : selection->objectIdArray())
                QCOMPARE(id.safeOpenObject()->ownerId(), paperId);
        }
        // The selection is cleared before the next row, so that row starts from nothing selected.
        if (OdExEditorObject* editor = ExGlobal::getViewEditor(view))
            editor->unselect();
        // What a command drew goes: the next row finds the sheet as the fixture made it.
        for (const OdDbObjectId& id : entitiesOf(paperId))
            if (std::find(paperBefore.begin(), paperBefore.end(), id) == paperBefore.end())
                id.safeOpenObject(OdDb::kForWrite)->erase();
    }

    // A tab shows what it showed when the user left it, whatever was done in the other.
    void tabsKeepTheirViews_data()
    {
        // The model is paired with each sheet both ways round, and one row pairs two sheets: nine
        // rows in all.
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("visited");
        const QString model = QStringLiteral("Model");
        for (const char* layout : {kWithOverall, kWithoutOverall, kPaperOnly, kEmpty}) {
            const QString sheet = QString::fromLatin1(layout);
            QTest::addRow("model, then %s", layout) << model << sheet;
            QTest::addRow("%s, then model", layout) << sheet << model;
        }
        QTest::addRow("two sheets") << QString::fromLatin1(kWithOverall) << QString::fromLatin1(kWithoutOverall);
    }

    void tabsKeepTheirViews()
    {
        QFETCH(QString, kept);
        QFETCH(QString, visited);
        CSketvonView* view = launchView();
        const QPoint middle(view->width() / 2, view->height() / 2);
        // Two rounds, because the second time a tab is shown it could pick up a view stored on the
        // first time it was left. The second round pans by a different offset and zooms the
        // visited tab the other way.
        for (int round = 0; round < 2; ++round) {
            showTab(kept);
            for (int step = 0; step < 3; ++step)
                wheel(120, middle + QPoint(40 * step, -20));
            pan(middle, QPoint(-30 + 20 * round, 25));
            const Camera left = cameraOf(view->GetGsView());

            showTab(visited);
            wheel(round ? -120 : 120, middle + QPoint(-50, 30));
            pan(middle, QPoint(40, -10));
            showTab(kept);
            const Camera back = cameraOf(view->GetGsView());
            // Target x, y and height must come back within near's tolerance. The message prints
            // all six values to 17 significant digits so that small drifts can be seen.
            QVERIFY2(near(back.target.x, left.target.x) && near(back.target.y, left.target.y) &&
                         near(back.height, left.height),
                     qPrintable(QStringLiteral("left at (%1, %2) %3 high, back at (%4, %5) %6 high")
                                    .arg(left.target.x, 0, 'g', 17).arg(left.target.y, 0, 'g', 17)
                                    .arg(left.height, 0, 'g', 17).arg(back.target.x, 0, 'g', 17)
                                    .arg(back.target.y, 0, 'g', 17).arg(back.height, 0, 'g', 17)));
        }
        // The fit of the kept tab, for the next row.
        launchView()->ZoomExtents();
    }

    // sketvon-render draws each sheet whole: nothing reaches the picture's edge.
    void renderedSheetsAreWhole_data()
    {
        QTest::addColumn<QString>("layout");
        for (const char* layout : {kWithOverall, kWithoutOverall, kPaperOnly})
            QTest::newRow(layout) << QString::fromLatin1(layout);
    }

    void renderedSheetsAreWhole()
    {
        QFETCH(QString, layout);
        // A fresh database read from the fixture file, so the render sees the sheets as saved and
        // not the open document's state.
        OdDbDatabasePtr database = app().readFile(OdString(m_path));
        QVERIFY(!database.isNull());
        SketvonDrawing::RenderOptions options;
        options.width = 640;
        options.height = 400;
        options.layout = layout;
        QImage image;
        QString error;
        QVERIFY2(SketvonDrawing::renderLayout(database.get(), options, image, error), qPrintable(error));
        // The top-left pixel's colour, with alpha masked off, is taken as the background. Any
        // other colour anywhere counts as drawn.
        const QRgb background = image.pixel(0, 0) & 0xFFFFFF;
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if ((image.pixel(x, y) & 0xFFFFFF) == background)
                    continue;
                ++drawn;
                // Every drawn pixel must lie at least one pixel in from each edge. The empty sheet
                // is left out of the rows because it would not reach the floor of more than 100
                // drawn pixels.
                QVERIFY2(x > 0 && y > 0 && x < image.width() - 1 && y < image.height() - 1,
                         qPrintable(QStringLiteral("drawn at the edge: (%1, %2)").arg(x).arg(y)));
            }
        QVERIFY(drawn > 100);
    }


    // After any 3D or side view and then the top view, a point prompt takes the first
    // click: the prompt moves on and the rubber band follows the mouse. In model space
    // the view turns first; on a sheet it stays.
    void clicksAreTakenAfterAnyView_data()
    {
        // The model and the overall-viewport sheet, by seven views, by two commands: 28 rows.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("command");
        for (const char* layout : {"Model", kWithOverall})
            for (const TurningView& view : kTurningViews)
                for (const char* command : {"window", "measure"})
                    QTest::addRow("%s, %s, %s", layout, view.name, command)
                        << QString::fromLatin1(layout) << QString::fromLatin1(view.name) << QString::fromLatin1(command);
    }

    void clicksAreTakenAfterAnyView()
    {
        QFETCH(QString, layout);
        QFETCH(QString, view);
        QFETCH(QString, command);
        showTab(layout);
        CSketvonView* shown = launchView();
        const bool model = layout == QLatin1String("Model");
        Frame::CommandRouter& router = app().commandRouter();
        Frame::MessageBoxRecorder boxes;

        const TurningView* turning = turningView(view);
        QVERIFY(turning);
        // In the model the view must turn to the table's direction. On the sheet it must stay
        // looking straight down.
        router.route(turning->id);
        if (model)
            QVERIFY(lookingFrom(shown->GetGsView()).isEqualTo(turning->from, OdGeTol(1e-9)));
        else
            QVERIFY(lookingFrom(shown->GetGsView()).isEqualTo(OdGeVector3d::kZAxis, OdGeTol(1e-9)));
        // The top view's id, also used for "top" in the view-command rows.
        router.route(32820);
        QVERIFY(lookingFrom(shown->GetGsView()).isEqualTo(OdGeVector3d::kZAxis, OdGeTol(1e-9)));
        shown->repaint();

        // The first click is a third of the way into the widget. The rubber band is then grabbed
        // with the cursor at two other places.
        const QPoint first(shown->width() / 3, shown->height() / 3);
        const QPoint a(shown->width() / 2, shown->height() / 2 + 40);
        const QPoint b(2 * shown->width() / 3, 2 * shown->height() / 3);
        const bool window = command == QLatin1String("window");
        const int id = window ? 32819 : int(CSketvonView::MeasureCommand);
        const char* firstPrompt = window ? "输入第一点" : "点击左键指定尺寸线第一点";
        const char* nextPrompt = window ? "输入下一点" : "鼠标左键指定下一点";
        QPointer<CSketvonView> watched(shown);
        // A button-less move, as a hovering mouse makes. It is used only inside the step that has
        // just checked that the view still exists.
        const auto moveTo = [watched](const QPoint& at) {
            QMouseEvent move(QEvent::MouseMove, QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(watched, &move);
            watched->repaint();
        };
        QImage atA, atB;
        const auto always = [] { return true; };
        runScript({{always, [&router, id] { router.route(id); }, "the command"},
                   {prompting(firstPrompt),
                    [watched, first] {
                        if (watched)
                            QTest::mouseClick(watched, Qt::LeftButton, {}, first);
                    },
                    "the first click"},
                   {prompting(nextPrompt),
                    [&, watched] {
                        if (!watched)
                            return;
                        moveTo(a);
                        atA = watched->grab().toImage();
                        moveTo(b);
                        atB = watched->grab().toImage();
                        watched->CancelPrompt();
                    },
                    "the prompt after the first click"}});
        for (const Frame::MessageBoxRequest& box : boxes.boxes())
            QFAIL(qPrintable(QStringLiteral("a message box: %1").arg(box.text)));
        const QString shots = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
        if (!shots.isEmpty() && QDir().mkpath(shots) && view == QLatin1String("left"))
            atB.save(QDir(shots).filePath(QStringLiteral("after-left-top-%1-%2.png").arg(layout, command)));
        const int changed = changedPixels(atA, atB);
        // At least 20 pixels must differ between the two grabs, which shows that the rubber band
        // moved with the cursor.
        QVERIFY2(changed >= 20, qPrintable(QStringLiteral("%1 pixels changed as the mouse moved").arg(changed)));
        shown->ZoomExtents();
    }

    // A view that looks along the UCS plane (a side view's UCS, the view then turned
    // from above by other means): the click lands on the view's own plane and the
    // command goes on with it.
    void clickAlongTheUcsLandsOnTheViewPlane()
    {
        showTab(QStringLiteral("Model"));
        CSketvonView* view = launchView();
        // The "left" entry of kTurningViews. setView then puts the camera back above the plan
        // centred at (1000, 1000), while the UCS left by the side view remains.
        app().commandRouter().route(32821);
        OdGsView* gsView = view->GetGsView();
        gsView->setView(OdGePoint3d(1000.0, 1000.0, 1.0), OdGePoint3d(1000.0, 1000.0, 0.0), OdGeVector3d::kYAxis,
                        2400.0, 1800.0);
        view->repaint();
        const OdGePoint3d a(300.0, 400.0, 0.0), b(900.0, 1000.0, 0.0);
        Frame::MessageBoxRecorder boxes;
        runScript({{[] { return true; }, [] { app().commandRouter().route(32819); }, "the command"},
                   {prompting("输入第一点"), clickAt(a), "the first corner"},
                   {prompting("输入下一点"), clickAt(b), "the other corner"}});
        for (const Frame::MessageBoxRequest& box : boxes.boxes())
            QFAIL(qPrintable(QStringLiteral("a message box: %1").arg(box.text)));
        const OdGePoint3d target = gsView->target();
        // The window corners a and b must bound the new target, and the field must shrink from
        // 1800, which shows both clicks landed on the plane the view looks at.
        QVERIFY2(target.x > 300.0 && target.x < 900.0 && target.y > 400.0 && target.y < 1000.0,
                 qPrintable(QStringLiteral("the view went to (%1, %2)").arg(target.x).arg(target.y)));
        QVERIFY(gsView->fieldHeight() < 1800.0);
        // The plan's UCS again for what follows.
        app().commandRouter().route(32820);
        view->ZoomExtents();
    }

    // 点点距离 sizes its dimension for the space it goes into: on a sheet its text is a
    // small part of the sheet and the fit afterwards still shows the sheet whole; in
    // model space it keeps the model's sizes.
    void measureIsSizedForItsSpace_data()
    {
        QTest::addColumn<QString>("layout");
        // The empty sheet is not listed, since its fit would have nothing to fill the view with.
        QTest::newRow("model") << QStringLiteral("Model");
        QTest::newRow("sheet with an overall viewport") << QString::fromLatin1(kWithOverall);
        QTest::newRow("sheet without one") << QString::fromLatin1(kWithoutOverall);
        QTest::newRow("paper drawing only") << QString::fromLatin1(kPaperOnly);
    }

    void measureIsSizedForItsSpace()
    {
        QFETCH(QString, layout);
        showTab(layout);
        CSketvonView* view = launchView();
        view->ZoomExtents();
        view->repaint();
        const bool model = layout == QLatin1String("Model");
        const OdDbObjectId spaceId =
            model ? database()->getModelSpaceId() : paperBlockOf(database(), layout.toLatin1().constData());
        const std::vector<OdDbObjectId> before = entitiesOf(spaceId);
        // Model points are in grid units around the model. Sheet points are in paper units on the
        // sheet's lower part.
        const OdGePoint3d a = model ? OdGePoint3d(300.0, 300.0, 0.0) : OdGePoint3d(120.0, 60.0, 0.0);
        const OdGePoint3d b = model ? OdGePoint3d(1500.0, 300.0, 0.0) : OdGePoint3d(300.0, 60.0, 0.0);
        const OdGePoint3d c = model ? OdGePoint3d(900.0, 700.0, 0.0) : OdGePoint3d(210.0, 100.0, 0.0);
        Frame::MessageBoxRecorder boxes;
        runScript({{[] { return true; }, [] { app().commandRouter().route(CSketvonView::MeasureCommand); }, "the command"},
                   {prompting("点击左键指定尺寸线第一点"), clickAt(a), "the first point"},
                   {prompting("鼠标左键指定下一点"), clickAt(b), "the second point"},
                   {prompting("点击左键指定尺寸线的位置"), clickAt(c), "the dimension's place"}});
        for (const Frame::MessageBoxRequest& box : boxes.boxes())
            QFAIL(qPrintable(QStringLiteral("a message box: %1").arg(box.text)));
        OdDbObjectId made;
        // Keeps the last new id found, which is the dimension when the command adds one entity.
        for (const OdDbObjectId& id : entitiesOf(spaceId))
            if (std::find(before.begin(), before.end(), id) == before.end())
                made = id;
        QVERIFY(!made.isNull());
        OdDbTextPtr label = dimensionLabel(made);
        QVERIFY(!label.isNull());
        OdGeExtents3d textBox;
        QCOMPARE(label->getGeomExtents(textBox), eOk);
        // The drawn height comes from the label's geometric extents and is checked alongside its
        // height property.
        const double textHeight = textBox.maxPoint().y - textBox.minPoint().y;
        if (model) {
            // In the model the label's height property must equal exactly 500.
            QCOMPARE(label->height(), 500.0);
        } else {
            // On paper both heights must stay under a twentieth of the sheet's 297 height, that is
            // 14.85.
            QVERIFY2(label->height() < 297.0 / 20.0 && textHeight < 297.0 / 20.0,
                     qPrintable(QStringLiteral("text %1 high, drawn %2 high").arg(label->height()).arg(textHeight)));
            // The fit shows the sheet whole, filling the view up to its margin.
            app().commandRouter().route(32844);
            view->repaint();
            OdGsView* paperView = view->GetGsView();
            OdGeExtents3d sheet;
            for (const OdGeExtents3d& box : sheetBoxes(spaceId))
                sheet.addExt(box);
            const QPoint low = pixelOf(paperView, sheet.minPoint());
            const QPoint high = pixelOf(paperView, sheet.maxPoint());
            // The share of the view the sheet's union box spans, taking the larger of the
            // horizontal and vertical shares. Example: 990 of 1000 pixels across gives 0.99, which
            // passes.
            const double across = std::max(std::abs(high.x() - low.x()) / double(view->width()),
                                           std::abs(high.y() - low.y()) / double(view->height()));
            QVERIFY2(across > 0.9 && across <= 1.0,
                     qPrintable(QStringLiteral("the sheet fills %1 of the view").arg(across)));
        }
        const QString shots = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
        if (!shots.isEmpty() && QDir().mkpath(shots))
            view->grab().save(QDir(shots).filePath(QStringLiteral("measure-%1.png").arg(layout)));
        // The next row finds the drawing as the fixture made it.
        made.safeOpenObject(OdDb::kForWrite)->erase();
        view->ZoomExtents();
    }

    // A sheet whose set-up fails once: a box says so, and the view still works on that
    // sheet (a wheel step zooms it, a click selects on it).
    void failedSheetSetUpLeavesAWorkingView_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("sheet with viewports") << QString::fromLatin1(kWithOverall);
        QTest::newRow("paper drawing only") << QString::fromLatin1(kPaperOnly);
    }

    void failedSheetSetUpLeavesAWorkingView()
    {
        QFETCH(QString, layout);
        showTab(QStringLiteral("Model"));
        CSketvonView* view = launchView();
        int failures = 1;
        // The hook throws once: failures is 1 on the first call and 0 after it, so every later
        // set-up runs normally.
        CSketvonView::sheetSetUpHook() = [&failures] {
            if (failures-- > 0)
                throw OdError(eInvalidInput);
        };
        Frame::MessageBoxRecorder boxes;
        frame()->SelectLayoutTab(layout);
        // The hook is cleared right after the tab switch, before any check that could end the row,
        // so no other test meets it.
        CSketvonView::sheetSetUpHook() = nullptr;
        QCOMPARE(int(boxes.boxes().size()), 1);
        // Only the first four characters of the box text are compared with the guard's failure
        // text.
        QVERIFY2(boxes.boxes().front().text.startsWith(ViewerGuard::failureText(QString()).left(4)),
                 qPrintable(boxes.boxes().front().text));
        // The list is emptied, so the final check counts only boxes raised by the wheel and the
        // click.
        boxes.clear();
        QVERIFY(view->device() && view->device()->isPaperLayout());
        OdExEditorObject* editor = ExGlobal::getViewEditor(view);
        // The editor must be back in its initial state after the failed set-up.
        QVERIFY(editor && editor->isinitial());
        view->repaint();

        OdGsView* paperView = view->GetGsView();
        const double height = paperView->fieldHeight();
        wheel(120, QPoint(view->width() / 2, view->height() / 2));
        QVERIFY2(paperView->fieldHeight() < height, "the wheel zoomed nothing");
        view->ZoomExtents();
        view->repaint();
        editor->unselect();
        // Both listed sheets carry the bottom line, so the click must select it alone.
        runScript({{[] { return true; }, clickAt(kOnBottomLine), "the click"}});
        OdDbSelectionSetPtr selection = workingSelection();
        QVERIFY(!selection.isNull());
        QCOMPARE(int(selection->numEntities()), 1);
        editor->unselect();
        QVERIFY(boxes.boxes().empty());
    }

    // Where the status bar says the cursor is and where a click lands lie on the plan
    // (z 0), however often the top view was chosen and whatever view came before it,
    // and in a view whose camera sits above the plan; the top view keeps the picture
    // it found. On a sheet the 3D and side views are refused and the sheet stays as
    // it was.
    void pointsLieOnThePlan_data()
    {
        // Three sheets and the model, by seven sequences: 28 rows. Zero presses marks the raised
        // camera, which gets no top press at all.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("presses");
        const struct {
            const char* name;
            const char* before;
            int presses;
        } sequences[] = {
            {"top once", "", 1},
            {"top twenty times", "", 20},
            {"upper left, top", "upper left", 1},
            {"lower right, top", "lower right", 1},
            {"bottom, top", "bottom", 1},
            {"left, top", "left", 1},
            {"a view raised above the plan", "raised", 0},
        };
        for (const char* layout : {"Model", kWithOverall, kWithoutOverall, kPaperOnly})
            for (const auto& sequence : sequences)
                QTest::addRow("%s, %s", layout, sequence.name)
                    << QString::fromLatin1(layout) << QString::fromLatin1(sequence.before) << sequence.presses;
    }

    void pointsLieOnThePlan()
    {
        QFETCH(QString, layout);
        QFETCH(QString, before);
        QFETCH(int, presses);
        showTab(layout);
        CSketvonView* view = launchView();
        const bool model = layout == QLatin1String("Model");
        view->ZoomExtents();
        view->repaint();
        Frame::CommandRouter& router = app().commandRouter();
        Frame::MessageBoxRecorder boxes;
        OdGsView* gsView = view->GetGsView();
        // The fitted picture is taken before anything else, so a row with no prior view can check
        // that pressing top changes nothing on screen.
        const QImage fitted = view->grab().toImage();
        if (before == QLatin1String("raised")) {
            // Looking down from above the plan, its target above it too: as a drawing
            // may keep its view.
            const OdGePoint3d target = gsView->target();
            // Keeps the target's x and y and the field size, but lifts the target to z 7 and the
            // eye to z 8.
            gsView->setView(OdGePoint3d(target.x, target.y, 8.0), OdGePoint3d(target.x, target.y, 7.0),
                            OdGeVector3d::kYAxis, gsView->fieldWidth(), gsView->fieldHeight());
        } else if (!before.isEmpty()) {
            const TurningView* turning = turningView(before);
            QVERIFY(turning);
            router.route(turning->id);
        }
        if (presses > 0)
            router.route(32820);
        view->repaint();
        // The picture after the first press. The remaining presses follow, and the picture after
        // the last must match it pixel for pixel.
        const QImage once = view->grab().toImage();
        for (int press = 1; press < presses; ++press)
            router.route(32820);
        view->repaint();
        const QImage last = view->grab().toImage();
        if (!model && presses > 1) {
            savePicture(fitted, QStringLiteral("top-none-%1").arg(layout));
            savePicture(once, QStringLiteral("top-once-%1").arg(layout));
            savePicture(last, QStringLiteral("top-%1-times-%2").arg(presses).arg(layout));
        }
        // The top view keeps the picture it finds, at the first press and at every
        // press after it.
        QCOMPARE(changedPixels(once, last), 0);
        if (before.isEmpty())
            QCOMPARE(changedPixels(fitted, once), 0);
        QCOMPARE(view->GetGsView(), gsView);
        QVERIFY(lookingFrom(gsView).isEqualTo(OdGeVector3d::kZAxis, OdGeTol(1e-9)));
        // Its camera looks at the plan: what the view keeps of itself (and the drawing
        // keeps of the view) stays on the plan too.
        if (presses > 0)
            QCOMPARE(gsView->target().z, 0.0);

        // Three points far from anything a snap could take: between the model's
        // references (two wheel steps in, so they lie well apart on screen), or on
        // empty paper.
        std::vector<OdGePoint3d> points;
        if (model) {
            const QPoint middle(view->width() / 2, view->height() / 2);
            // Two notches in spread the grid's references apart on screen, so the midpoints lie
            // well clear of any snap.
            wheel(120, middle);
            wheel(120, middle);
            const OdGePoint3d centre = gsView->target();
            const double w = gsView->fieldWidth(), h = gsView->fieldHeight();
            for (const OdGeVector2d& at : {OdGeVector2d(-0.25, -0.2), OdGeVector2d(0.25, -0.2), OdGeVector2d(0.0, 0.25)})
                points.emplace_back(betweenReferences(centre.x + at.x * w), betweenReferences(centre.y + at.y * h), 0.0);
        } else if (layout == QLatin1String(kPaperOnly)) {
            // Shown fitted to its bottom line and title: above the line's left part.
            points = {OdGePoint3d(60.0, 40.0, 0.0), OdGePoint3d(150.0, 40.0, 0.0), OdGePoint3d(105.0, 60.0, 0.0)};
        } else {
            points = {OdGePoint3d(310.0, 265.0, 0.0), OdGePoint3d(400.0, 265.0, 0.0), OdGePoint3d(355.0, 285.0, 0.0)};
        }
        // Example: a field 300 high in a 600-pixel view is 0.5 units per pixel, so nearPlace
        // allows a difference of 1.0.
        const double unitsPerPixel = gsView->fieldHeight() / view->height();
        // Near enough to where the point shows: two pixels.
        const auto nearPlace = [unitsPerPixel](double a, double b) { return std::fabs(a - b) <= 2.0 * unitsPerPixel; };
        for (const OdGePoint3d& point : points) {
            const QPoint pixel = pixelOf(gsView, point);
            QVERIFY(view->rect().contains(pixel));
            bringCursorTo(view, pixel);
            const QStringList shown = shownPosition();
            QCOMPARE(shown.size(), 3);
            QVERIFY2(nearPlace(shown[0].toDouble(), point.x) && nearPlace(shown[1].toDouble(), point.y),
                     qPrintable(QStringLiteral("(%1, %2) shows as %3").arg(point.x).arg(point.y).arg(shown.join(' '))));
            // The shown z must read exactly 0.00, two decimals and not merely close to zero.
            QCOMPARE(shown[2], QStringLiteral("0.00"));
        }

        const OdDbObjectId spaceId =
            model ? database()->getModelSpaceId() : paperBlockOf(database(), layout.toLatin1().constData());
        const std::vector<OdDbObjectId> existing = entitiesOf(spaceId);
        runScript({{[] { return true; }, [] { app().commandRouter().route(CSketvonView::MeasureCommand); }, "the command"},
                   {prompting("点击左键指定尺寸线第一点"), clickAt(points[0]), "the first point"},
                   {prompting("鼠标左键指定下一点"), clickAt(points[1]), "the second point"},
                   {prompting("点击左键指定尺寸线的位置"), clickAt(points[2]), "the dimension's place"}});
        for (const Frame::MessageBoxRequest& box : boxes.boxes())
            QFAIL(qPrintable(QStringLiteral("a message box: %1").arg(box.text)));
        OdDbObjectId made;
        for (const OdDbObjectId& id : entitiesOf(spaceId))
            if (std::find(existing.begin(), existing.end(), id) == existing.end())
                made = id;
        QVERIFY(!made.isNull());
        {
            // The dimension made must be an aligned one. Its two extension-line points and its
            // dimension-line point must lie on the plan, and the extension-line points within two
            // pixels of the clicks.
            OdDbAlignedDimensionPtr dimension = OdDbAlignedDimension::cast(made.safeOpenObject().get());
            QVERIFY(!dimension.isNull());
            const OdGePoint3d first = dimension->xLine1Point(), second = dimension->xLine2Point();
            for (const OdGePoint3d& defining : {first, second, dimension->dimLinePoint()})
                QVERIFY2(std::fabs(defining.z) <= 1e-9,
                         qPrintable(QStringLiteral("a definition point at (%1, %2, %3)")
                                        .arg(defining.x).arg(defining.y).arg(defining.z)));
            QVERIFY(nearPlace(first.x, points[0].x) && nearPlace(first.y, points[0].y));
            QVERIFY(nearPlace(second.x, points[1].x) && nearPlace(second.y, points[1].y));
        }
        // The next row finds the drawing as the fixture made it, seen from above.
        made.safeOpenObject(OdDb::kForWrite)->erase();
        // The row ends looking from above, in the top view, and fitted.
        router.route(32820);
        view->ZoomExtents();
    }

    // The current layer off, frozen or locked: after the first click of 点点距离 its
    // rubber line follows the mouse, after the second the dimension does, and the
    // dimension made goes on its own layer.
    void measurePreviewShowsOnAnyLayerState_data()
    {
        // The model and the overall-viewport sheet, by three layer states: six rows.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("column");
        const struct {
            const char* name;
            int column;
        } states[] = {
            {"off", OdaLayerPropManagerDlg::OnColumn},
            {"frozen", OdaLayerPropManagerDlg::FreezeColumn},
            {"locked", OdaLayerPropManagerDlg::LockColumn},
        };
        for (const char* layout : {"Model", kWithOverall})
            for (const auto& state : states)
                QTest::addRow("%s, current layer %s", layout, state.name) << QString::fromLatin1(layout) << state.column;
    }

    void measurePreviewShowsOnAnyLayerState()
    {
        QFETCH(QString, layout);
        QFETCH(int, column);
        showTab(layout);
        CSketvonView* view = launchView();
        view->ZoomExtents();
        view->repaint();
        const bool model = layout == QLatin1String("Model");
        const OdDbObjectId currentLayer = database()->getCLAYER();
        const QString currentName = OdDbLayerTableRecordPtr(currentLayer.safeOpenObject())->getName().toQString();
        // Whatever the row leaves, the next finds the layer as it was.
        struct Restore {
            OdDbObjectId layer;
            // Runs on every exit from the test, including a failed check. It switches off all
            // three flags, whichever one the row set.
            ~Restore()
            {
                OdDbLayerTableRecordPtr record = layer.safeOpenObject(OdDb::kForWrite);
                record->setIsOff(false);
                record->setIsFrozen(false);
                record->setIsLocked(false);
            }
        } restore{currentLayer};

        // 图层: the current layer's row, the state's column, 确定.
        bool driven = false;
        // The dialog is modal and runs its own loop once opened, so this callback re-posts itself
        // with a zero timer until the dialog is the active modal widget.
        std::function<void()> drive = [&] {
            auto* manager = qobject_cast<OdaLayerPropManagerDlg*>(QApplication::activeModalWidget());
            if (!manager) {
                QTimer::singleShot(0, drive);
                return;
            }
            QTreeWidget* list = manager->layerList();
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                QTreeWidgetItem* item = list->topLevelItem(row);
                // Selects only the current layer's row and clicks that row's cell in the requested
                // column. driven stays false if no row has the current layer's name.
                const bool current = item->text(OdaLayerPropManagerDlg::NameColumn) == currentName;
                item->setSelected(current);
                if (current) {
                    manager->clickCell(row, column);
                    driven = true;
                }
            }
            // Clicks each push button whose text matches to close the dialog. Routing the layer
            // command only returns once the dialog's loop has ended.
            for (QPushButton* button : manager->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("确定"))
                    button->click();
        };
        QTimer::singleShot(0, drive);
        app().commandRouter().route(32802);
        QVERIFY(driven);
        {
            OdDbLayerTableRecordPtr record = currentLayer.safeOpenObject();
            // Each implication checks just the flag matching the row's column.
            QVERIFY(column != OdaLayerPropManagerDlg::OnColumn || record->isOff());
            QVERIFY(column != OdaLayerPropManagerDlg::FreezeColumn || record->isFrozen());
            QVERIFY(column != OdaLayerPropManagerDlg::LockColumn || record->isLocked());
        }
        view->repaint();

        const OdDbObjectId spaceId =
            model ? database()->getModelSpaceId() : paperBlockOf(database(), layout.toLatin1().constData());
        const std::vector<OdDbObjectId> existing = entitiesOf(spaceId);
        const int w = view->width(), h = view->height();
        const QPoint first(w / 3, h / 2);
        // The rubber line toward the right, then upward; the dimension of the upright
        // segment on its left, then on its right.
        const QPoint right(2 * w / 3, h / 2), up(w / 3, h / 6);
        // Both dimension placements lie above the first point, one well to the left of the upright
        // segment and one to its right.
        const QPoint onLeft(w / 8, h / 3), onRight(2 * w / 3, h / 3);
        QPointer<CSketvonView> watched(view);
        const auto moveTo = [watched](const QPoint& at) {
            QMouseEvent move(QEvent::MouseMove, QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(watched, &move);
            watched->repaint();
        };
        QImage towardRight, towardUp, dimensionLeft, dimensionRight;
        Frame::MessageBoxRecorder boxes;
        runScript({{[] { return true; }, [] { app().commandRouter().route(CSketvonView::MeasureCommand); }, "the command"},
                   {prompting("点击左键指定尺寸线第一点"),
                    [watched, first] {
                        if (watched)
                            QTest::mouseClick(watched, Qt::LeftButton, {}, first);
                    },
                    "the first point"},
                   {prompting("鼠标左键指定下一点"),
                    [&, watched] {
                        if (!watched)
                            return;
                        moveTo(right);
                        towardRight = watched->grab().toImage();
                        moveTo(up);
                        towardUp = watched->grab().toImage();
                        QTest::mouseClick(watched, Qt::LeftButton, {}, up);
                    },
                    "the second point"},
                   {prompting("点击左键指定尺寸线的位置"),
                    [&, watched] {
                        if (!watched)
                            return;
                        moveTo(onLeft);
                        dimensionLeft = watched->grab().toImage();
                        moveTo(onRight);
                        dimensionRight = watched->grab().toImage();
                        QTest::mouseClick(watched, Qt::LeftButton, {}, onRight);
                    },
                    "the dimension's place"}});
        for (const Frame::MessageBoxRequest& box : boxes.boxes())
            QFAIL(qPrintable(QStringLiteral("a message box: %1").arg(box.text)));
        const QString state = column == OdaLayerPropManagerDlg::OnColumn       ? QStringLiteral("off")
                              : column == OdaLayerPropManagerDlg::FreezeColumn ? QStringLiteral("frozen")
                                                                               : QStringLiteral("locked");
        savePicture(towardRight, QStringLiteral("rubber-line-layer-%1-%2").arg(state, layout));
        savePicture(dimensionRight, QStringLiteral("dimension-preview-layer-%1-%2").arg(state, layout));

        // drawnShare is given each grab with the other grab as its comparison and the segment's
        // two screen ends. Both results must reach 0.8.
        const double rightShare = drawnShare(towardRight, towardUp, first, right);
        const double upShare = drawnShare(towardUp, towardRight, first, up);
        QVERIFY2(rightShare >= 0.8 && upShare >= 0.8,
                 qPrintable(QStringLiteral("the line drawn along %1 of the way to the right and %2 of the way up")
                                .arg(rightShare).arg(upShare)));
        // The two dimension previews must differ in 20 pixels or more, which shows the preview
        // moved with the cursor.
        const int moved = changedPixels(dimensionLeft, dimensionRight);
        QVERIFY2(moved >= 20, qPrintable(QStringLiteral("%1 pixels changed as the dimension moved").arg(moved)));

        OdDbObjectId made;
        for (const OdDbObjectId& id : entitiesOf(spaceId))
            if (std::find(existing.begin(), existing.end(), id) == existing.end())
                made = id;
        QVERIFY(!made.isNull());
        {
            OdDbEntityPtr dimension = made.safeOpenObject();
            QVERIFY(dimension->isKindOf(OdDbAlignedDimension::desc()));
            // The dimension must land on the layer named here, whatever the state of the current
            // layer.
            QCOMPARE(dimension->layer().toQString(), QStringLiteral("Layer_Dimension"));
        }
        made.safeOpenObject(OdDb::kForWrite)->erase();
        view->ZoomExtents();
    }

    // Ends the application instance that initTestCase started.
    void cleanupTestCase() { app().ExitInstance(); }
};

int main(int argc, char* argv[])
{
    // The test message handler is installed first, and the handler it replaces is kept where
    // TrvTest can reach it.
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    // The application sees only the program name, so test-runner options reach TrvTest::exec alone
    // and never the program's own argument handling.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    TestViewerSheets test;
    // Runs every slot of the test object with the full argument list, and TrvTest::finish turns
    // the run's result into the process exit code.
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}

#include "tst_viewersheets.moc"
