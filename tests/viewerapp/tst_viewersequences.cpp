// Command sequences and interruptions as a new user tries them, through the real
// program's widgets: a layout tab chosen while a command waits for a point, a snap
// marker found on one tab and a prompt on the other, a ribbon command pressed during a
// prompt, and text typed at the command line. Nothing of one space may reach a command
// in another, and nothing the user does may go unanswered.

#include "CommandRouter.h"
#include "GuardedAction.h"
#include "LaunchDrawing.h"
#include "MainFrm.h"
#include "OdDbBlockTable.h"
#include "OdDbCommandContext.h"
#include "OdDbDimension.h"
#include "OdDbDxfWriter.h"
#include "OdDbLayout.h"
#include "OdDbLine.h"
#include "OdDbObjectIterator.h"
#include "OdDbText.h"
#include "OdDbViewport.h"
#include "OdEdCommandStack.h"
#include "OdGsLayoutHelper.h"
#include "OutputWnd.h"
#include "PromptScript.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "SketvonView.h"
#include "TestMain.h"
#include "ViewerOffline.h"
#include "dialogs/MessageBox.h"

#include "Editor/ExEditorObject.h"
#include "ExGlobal.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <stdexcept>

Q_DECLARE_METATYPE(OdGePoint3d)

namespace {

CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

CMainFrame* frame()
{
    return qobject_cast<CMainFrame*>(app().mainFrame());
}

const QString kModel = QStringLiteral("Model");
const QString kSheet = QStringLiteral("Layout1");
// A second sheet like the first: a tab to come from that is a sheet too.
const QString kSheet2 = QStringLiteral("Layout2");

constexpr int kWindowCommand = 32819;
constexpr int kMeasureCommand = CSketvonView::MeasureCommand;
constexpr int kNorthWestCommand = 32849; // 左上

// Model space: a rectangle 4000 by 2000 from the origin. Each sheet: 420 by 297 with
// its overall viewport, a frame of four paper lines and a title. Each space has its
// own lines, of very different sizes, and the paper's lie in model space's corner.
const OdGePoint3d kModelCorners[4] = {{0, 0, 0}, {4000, 0, 0}, {4000, 2000, 0}, {0, 2000, 0}};
const OdGePoint3d kPaperCorners[4] = {{10, 10, 0}, {410, 10, 0}, {410, 287, 0}, {10, 287, 0}};

// The midpoint of each space's bottom line, and points of nothing: the first, second
// and third clicks of a command.
struct SpacePoints {
    OdGePoint3d midpoint;
    OdGePoint3d first, second, third;
};

SpacePoints pointsOf(const QString& layout)
{
    if (layout == kModel)
        return {{2000, 0, 0}, {1000, 600, 0}, {3000, 1400, 0}, {2000, 1700, 0}};
    return {{210, 10, 0}, {120, 80, 0}, {300, 200, 0}, {210, 240, 0}};
}

QString otherTab(const QString& layout)
{
    return layout == kModel ? kSheet : kModel;
}

const char* commandName(int id)
{
    return id == kWindowCommand ? "ZoomWin" : "MeasurePP";
}

// The first and second prompts of 窗口 and 点点距离, and 点点距离's third.
const char* firstPrompt(int id)
{
    return id == kWindowCommand ? "输入第一点" : "点击左键指定尺寸线第一点";
}

const char* secondPrompt(int id)
{
    return id == kWindowCommand ? "输入下一点" : "鼠标左键指定下一点";
}

const char* const kPlacePrompt = "点击左键指定尺寸线的位置";
const char* const kBoxPrompt = "指定第二点";

QPoint pixelOf(OdGsView* view, const OdGePoint3d& point)
{
    const OdGePoint3d p = view->worldToDeviceMatrix() * point;
    return QPoint(int(std::lround(p.x)), int(std::lround(p.y)));
}

// Pixels of the snap marker's colour (yellow) within a rectangle; nothing else the
// fixture draws is yellow.
int markerPixels(const QImage& image, const QRect& area)
{
    int found = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 120 && c.green() > 120 && c.blue() < 60 && std::abs(c.red() - c.green()) < 40)
                ++found;
        }
    return found;
}

std::vector<OdDbObjectId> entitiesOf(const OdDbObjectId& blockId)
{
    std::vector<OdDbObjectId> ids;
    OdDbBlockTableRecordPtr block = blockId.safeOpenObject();
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
        ids.push_back(it->objectId());
    return ids;
}

struct Camera {
    OdGePoint3d target;
    double height;
};

bool sameCamera(const Camera& a, const Camera& b)
{
    return a.target.isEqualTo(b.target, OdGeTol(1e-6)) && std::fabs(a.height - b.height) <= 1e-9 * std::max(1.0, a.height);
}

// An answer to one prompt: a click at a point of the space shown, or a typed line.
struct Answer {
    QString prompt;
    OdGePoint3d point;
    QString typed;
};

// A command that asks for a point and, however its prompt ends, fails with an
// exception that is no runtime error.
const char* const kFailingPrompt = "失败前指定一点";

class FailingCommand : public OdEdCommand {
public:
    const OdString groupName() const override { return OdString("ViewerSequencesTest"); }
    const OdString globalName() const override { return OdString("SequencesFailAtPrompt"); }
    void execute(OdEdCommandContext* context) override
    {
        auto* drawing = dynamic_cast<OdDbCommandContext*>(context);
        try {
            if (drawing)
                drawing->userIO()->getPoint(OdString(QString::fromUtf8(kFailingPrompt)));
        } catch (const OdError&) {
            // However it ended: the failure follows.
        }
        throw std::runtime_error("the command failed");
    }
};

// How a command that waits at a prompt, while a tab is chosen, comes to its end.
enum Ending {
    SwitchRuns,       // the prompt ends, and the layout switches
    CommandFails,     // the command ends by an exception that is no runtime error
    CommandReplaces,  // a ribbon command pressed at the same prompt takes the switch's place
    SheetFails,       // the sheet chosen cannot be set up, in either attempt
};

// The sheet set-up fails `failures` times while an object of this lives.
struct FailingSheetSetUp {
    int failures;
    explicit FailingSheetSetUp(int count) : failures(count)
    {
        CSketvonView::sheetSetUpHook() = [this] {
            if (failures-- > 0)
                throw OdError(eInvalidInput);
        };
    }
    ~FailingSheetSetUp() { CSketvonView::sheetSetUpHook() = nullptr; }
    FailingSheetSetUp(const FailingSheetSetUp&) = delete;
    FailingSheetSetUp& operator=(const FailingSheetSetUp&) = delete;
};

} // namespace

Q_DECLARE_METATYPE(std::vector<Answer>)

// A helper's failure ends the test function too.
#define CHECKED(call)                                                                                                  \
    do {                                                                                                               \
        call;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

class TestViewerSequences : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QPointer<CSketvonDoc> m_launch;
    std::unique_ptr<QSignalSpy> m_output;
    OdStaticRxObject<FailingCommand> m_failingCommand;

    QString writeFixture()
    {
        OdDbDatabasePtr database = app().createDatabase(true, OdDb::kMetric);
        auto addFrame = [](OdDbBlockTableRecord* space, const OdGePoint3d (&corners)[4]) {
            for (int i = 0; i < 4; ++i) {
                OdDbLinePtr line = OdDbLine::createObject();
                line->setStartPoint(corners[i]);
                line->setEndPoint(corners[(i + 1) % 4]);
                space->appendOdDbEntity(line);
            }
        };
        {
            OdDbBlockTableRecordPtr model = database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
            addFrame(model, kModelCorners);
        }
        for (const QString& sheet : {kSheet, kSheet2}) {
            OdDbObjectId paperId;
            if (database->findLayoutNamed(OdString(sheet)).isNull()) {
                database->createLayout(OdString(sheet), &paperId);
            } else {
                OdDbLayoutPtr layout = database->findLayoutNamed(OdString(sheet)).safeOpenObject();
                paperId = layout->getBlockTableRecordId();
            }
            {
                OdDbLayoutPtr layout = database->findLayoutNamed(OdString(sheet)).safeOpenObject(OdDb::kForWrite);
                layout->setLIMMIN(OdGePoint2d(0.0, 0.0));
                layout->setLIMMAX(OdGePoint2d(420.0, 297.0));
            }
            OdDbBlockTableRecordPtr paper = paperId.safeOpenObject(OdDb::kForWrite);
            OdDbViewportPtr overall = OdDbViewport::createObject();
            overall->setCenterPoint(OdGePoint3d(210.0, 148.5, 0.0));
            overall->setWidth(420.0);
            overall->setHeight(297.0);
            overall->setNumber(1);
            overall->setViewCenter(OdGePoint2d(210.0, 148.5));
            overall->setViewHeight(297.0);
            overall->setOn();
            paper->appendOdDbEntity(overall);
            addFrame(paper, kPaperCorners);
            OdDbTextPtr title = OdDbText::createObject();
            title->setPosition(OdGePoint3d(300.0, 20.0, 0.0));
            title->setHeight(6.0);
            title->setTextString(OdString(sheet));
            paper->appendOdDbEntity(title);
        }
        const QString path = m_dir.filePath(QStringLiteral("sequences.dxf"));
        odDbWriteDxf(database.get(), OdString(path));
        return path;
    }

    CSketvonView* view() const { return m_launch ? m_launch->GetView() : nullptr; }
    OdDbDatabase* database() const { return m_launch->database(); }
    OdExEditorObject* editor() const { return ExGlobal::getViewEditor(view()); }

    QString currentLayout() const
    {
        OdDbLayoutPtr layout = database()->currentLayoutId().safeOpenObject();
        return layout->getLayoutName().toQString();
    }

    OdDbObjectId spaceOf(const QString& layout) const
    {
        OdDbLayoutPtr record = database()->findLayoutNamed(OdString(layout)).safeOpenObject();
        return record->getBlockTableRecordId();
    }

    Camera camera() const { return {view()->GetGsView()->target(), view()->GetGsView()->fieldHeight()}; }

    // The tab next to the selected one, as a key on the tab bar chooses it.
    static void nextTabByKey()
    {
        auto* bar = frame()->outputWnd()->tabs()->findChild<QTabBar*>();
        QVERIFY(bar);
        QTest::keyClick(bar, Qt::Key_Right);
    }

    // The tab as a hand chooses it: a click on its label in the "命令" pane.
    static void clickTab(const QString& name)
    {
        CMyMFCTabCtrl* tabs = frame()->outputWnd()->tabs();
        auto* bar = tabs->findChild<QTabBar*>();
        QVERIFY(bar);
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == name) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no tab %1").arg(name)));
    }

    // The tab shown, fitted to what it holds.
    void showFitted(const QString& name)
    {
        CHECKED(clickTab(name));
        const bool shown = QTest::qWaitFor([&] { return currentLayout() == name; }, 30000);
        QVERIFY2(shown, qPrintable(currentLayout()));
        view()->ZoomExtents();
        view()->repaint();
    }

    std::function<bool()> prompting(const char* text) { return pointPrompt(view(), text); }

    // The label of the tab the "命令" pane has selected.
    static QString selectedTab()
    {
        CMyMFCTabCtrl* tabs = frame()->outputWnd()->tabs();
        return tabs->tabText(tabs->currentIndex());
    }

    // The tab selected, the database's current layout and the layout the view's device
    // shows are one: `layout`.
    void checkShown(const QString& layout)
    {
        CMyMFCTabCtrl* tabs = frame()->outputWnd()->tabs();
        QCOMPARE(selectedTab(), layout);
        QCOMPARE(tabs->lastActiveTab(), tabs->currentIndex());
        QCOMPARE(currentLayout(), layout);
        QVERIFY(tabs->layoutIdAt(tabs->currentIndex()) == database()->currentLayoutId());
        QVERIFY(view()->device());
        QVERIFY(view()->device()->layoutId() == database()->currentLayoutId());
    }

    std::function<bool()> idleOn(const QString& layout)
    {
        QPointer<CSketvonView> watched(view());
        QPointer<CSketvonDoc> document(m_launch);
        return [this, watched, document, layout] {
            return watched && document && watched->inputMode() == CSketvonView::IdleMode && !document->isBusy() &&
                   currentLayout() == layout;
        };
    }

    // The cursor comes to the point (from a little aside, as a hand brings it), and
    // the view takes the moves as its prompt's tracker and snapping do.
    void moveTo(const OdGePoint3d& point, const QPoint& offset = QPoint())
    {
        bringCursorTo(view(), pixelOf(view()->GetGsView(), point) + offset);
    }

    std::function<void()> clickAt(const OdGePoint3d& point)
    {
        return [this, point] {
            if (!view())
                return;
            moveTo(point);
            QTest::mouseClick(view(), Qt::LeftButton, {}, pixelOf(view()->GetGsView(), point));
        };
    }

    void type(const QString& text)
    {
        for (const QChar c : text)
            view()->sendChar(c.unicode());
    }

    // Runs the steps, each once the prompt it answers shows. A prompt that still waits
    // when no step is left (a command that should have ended) is ended by Esc after a
    // generous while, and fails the test: the prompt's loop must not outlive it.
    void runScript(std::vector<Script::Step> steps)
    {
        Script script(std::move(steps));
        QElapsedTimer clock;
        clock.start();
        bool rescued = false;
        QTimer rescue;
        rescue.setInterval(200);
        connect(&rescue, &QTimer::timeout, this, [&] {
            CSketvonView* v = view();
            if (clock.elapsed() < 60000 || !v)
                return;
            if (v->inputMode() == CSketvonView::PointMode || v->inputMode() == CSketvonView::StringMode) {
                rescued = true;
                v->sendChar(Frame::CharCodes::Escape);
            }
        });
        rescue.start();
        script.start();
        // Waited for plainly: a failed QTRY waits twice as long again to say how long
        // it would have needed.
        const bool finished = QTest::qWaitFor([&] { return script.done() || rescued; }, 120000);
        script.stop();
        rescue.stop();
        QVERIFY2(!rescued, "a prompt still waited after the last step; Esc ended it");
        QVERIFY2(finished, qPrintable(script.waitingFor()));
        QVERIFY(QTest::qWaitFor([this] { return view()->inputMode() == CSketvonView::IdleMode; }, 60000));
        QVERIFY(!m_launch->isBusy());
    }

    QStringList outputLines() const
    {
        QStringList lines;
        for (const QList<QVariant>& signal : *m_output)
            lines << signal.at(0).toString();
        return lines;
    }

    // The world length of one pixel of the view shown.
    double pixelSize() const { return view()->GetGsView()->fieldHeight() / std::max(1, view()->height()); }

    // A fresh 点点距离 on the tab shown measures between the two points clicked there:
    // its dimension lies in that space, from point to point, and says their distance.
    void measureOn(const QString& layout)
    {
        const SpacePoints p = pointsOf(layout);
        const OdDbObjectId spaceId = spaceOf(layout);
        const OdDbObjectId otherId = spaceOf(otherTab(layout));
        const std::vector<OdDbObjectId> before = entitiesOf(spaceId);
        const std::size_t otherBefore = entitiesOf(otherId).size();
        runScript({{[] { return true; }, [] { app().commandRouter().route(kMeasureCommand); }, "点点距离"},
                   {prompting(firstPrompt(kMeasureCommand)), clickAt(p.first), "the first point"},
                   {prompting(secondPrompt(kMeasureCommand)), clickAt(p.second), "the second point"},
                   {prompting(kPlacePrompt), clickAt(p.third), "the dimension's place"}});
        if (QTest::currentTestFailed())
            return;
        const std::vector<OdDbObjectId> after = entitiesOf(spaceId);
        QCOMPARE(after.size(), before.size() + 1);
        QCOMPARE(entitiesOf(otherId).size(), otherBefore);
        OdDbAlignedDimensionPtr dimension = OdDbAlignedDimension::cast(after.back().safeOpenObject(OdDb::kForWrite).get());
        QVERIFY(!dimension.isNull());
        const OdGePoint3d from = dimension->xLine1Point();
        const OdGePoint3d to = dimension->xLine2Point();
        // A click lands on a whole pixel.
        const double slack = 2.0 * pixelSize();
        QVERIFY2(from.distanceTo(p.first) <= slack && to.distanceTo(p.second) <= slack,
                 qPrintable(QStringLiteral("measured from (%1, %2) to (%3, %4)")
                                .arg(from.x).arg(from.y).arg(to.x).arg(to.y)));
        const double distance = from.distanceTo(to);
        QCOMPARE(dimension->dimensionText().toQString(), QString::number(std::floor(distance + 0.5), 'f', 0));
        QVERIFY(std::fabs(distance - p.first.distanceTo(p.second)) <= 2.0 * slack);
        dimension->erase();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        keepViewerOffline(m_dir);
        QVERIFY(app().InitInstance());
        QVERIFY(frame());
        m_launch = openLaunchDrawing(writeFixture(), {"model", "layout1", "layout2"});
        QVERIFY(m_launch);
        QVERIFY(view());
        frame()->resize(1100, 760);
        frame()->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame()));
        frame()->activateChildFrame(view()->childFrame());
        QCOMPARE(frame()->outputWnd()->tabs()->count(), 3);
        QVERIFY(frame()->outputWnd()->tabs()->isVisible());
        m_output = std::make_unique<QSignalSpy>(m_launch.data(), &CSketvonDoc::output);
        odedRegCmds()->addCommand(&m_failingCommand);
    }

    void init()
    {
        m_output->clear();
        if (OdExEditorObject* e = editor())
            e->setSnapModes(false, e->getSnapModes());
    }

    void cleanup()
    {
        if (OdExEditorObject* e = editor()) {
            e->unselect();
            e->setSnapModes(false, e->getSnapModes());
        }
    }

    // A command waiting for its second point on one tab, then the other tab: the
    // command ends before the layout changes, its first point reaches nothing of the
    // other space, the clicks that follow there start nothing by themselves, and a
    // fresh 点点距离 there measures between two points of that tab only.
    void tabSwitchEndsTheCommand_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("from");
        for (const int command : {kMeasureCommand, kWindowCommand})
            for (const QString& from : {kSheet, kModel})
                QTest::addRow("%s on %s", commandName(command), qPrintable(from)) << command << from;
    }

    void tabSwitchEndsTheCommand()
    {
        QFETCH(int, command);
        QFETCH(QString, from);
        const QString to = otherTab(from);
        CHECKED(showFitted(to));
        const Camera toCamera = camera();
        CHECKED(showFitted(from));
        const Camera fromCamera = camera();
        const std::vector<OdDbObjectId> modelBefore = entitiesOf(spaceOf(kModel));
        const std::vector<OdDbObjectId> paperBefore = entitiesOf(spaceOf(kSheet));
        Frame::MessageBoxRecorder boxes;

        CHECKED(runScript({{[] { return true; }, [command] { app().commandRouter().route(command); }, "the command"},
                   {prompting(firstPrompt(command)), clickAt(pointsOf(from).first), "the first point"},
                   {prompting(secondPrompt(command)), [to] { clickTab(to); }, "the other tab"}}));
        QVERIFY(QTest::qWaitFor(idleOn(to), 60000));
        QVERIFY2(outputLines().contains(QStringLiteral("命令 %1 已结束：切换到布局 %2").arg(commandName(command), to)),
                 qPrintable(outputLines().join(QLatin1Char('\n'))));
        QCOMPARE(frame()->statusPaneText(1), QString());
        QVERIFY(view()->promptWindow()->isHidden());
        // Nothing drawn, and the tab shows what it showed: no window of the first
        // point and a point of this space.
        QVERIFY(entitiesOf(spaceOf(kModel)) == modelBefore);
        QVERIFY(entitiesOf(spaceOf(kSheet)) == paperBefore);
        QVERIFY(sameCamera(camera(), toCamera));

        // The clicks that were the second point and the dimension's place: on nothing,
        // a box of the idle view, and no more.
        const SpacePoints here = pointsOf(to);
        CHECKED(runScript({{[] { return true; }, clickAt(here.second), "a click"},
                   {prompting(kBoxPrompt), clickAt(here.third), "another click"}}));
        QVERIFY(entitiesOf(spaceOf(kModel)) == modelBefore);
        QVERIFY(entitiesOf(spaceOf(kSheet)) == paperBefore);
        QVERIFY(sameCamera(camera(), toCamera));
        QCOMPARE(currentLayout(), to);
        editor()->unselect();

        CHECKED(measureOn(to));
        QCOMPARE(m_launch->lastCommand(), QStringLiteral("MeasurePP"));

        // The tab left keeps its view: the window begun there zoomed nothing.
        CHECKED(showFitted(to));
        CHECKED(clickTab(from));
        const bool back = QTest::qWaitFor([&] { return currentLayout() == from; }, 30000);
        QVERIFY2(back, qPrintable(currentLayout()));
        QVERIFY(sameCamera(camera(), fromCamera));
        for (const Frame::MessageBoxRequest& box : boxes.boxes())
            QFAIL(qPrintable(QStringLiteral("a message box: %1").arg(box.text)));
    }

    // A marker shown at a prompt on one tab goes with that prompt: after the tab
    // switch a new prompt on the other tab shows none, also where the cursor first
    // comes, until the cursor is near a snap point of that tab.
    void markerGoesWithItsPrompt_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("escapeFirst");
        QTest::addColumn<QString>("from");
        const int pairs[][2] = {{kWindowCommand, kWindowCommand},
                                {kMeasureCommand, kMeasureCommand},
                                {kMeasureCommand, kWindowCommand}};
        for (const auto& pair : pairs)
            for (const bool escapeFirst : {true, false})
                for (const QString& from : {kSheet, kModel})
                    QTest::addRow("%s then %s, %s, from %s", commandName(pair[0]), commandName(pair[1]),
                                  escapeFirst ? "Esc then the tab" : "the tab at the prompt", qPrintable(from))
                        << pair[0] << pair[1] << escapeFirst << from;
    }

    void markerGoesWithItsPrompt()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, escapeFirst);
        QFETCH(QString, from);
        const QString to = otherTab(from);
        CHECKED(showFitted(to));
        CHECKED(showFitted(from));
        // 窗口 snaps as the snap settings say: here end and midpoints; 点点距离 switches
        // snapping on for itself, and off again at its end.
        const bool snapping = first == kWindowCommand;
        if (snapping)
            editor()->setSnapModes(true, 0x6);

        int markerThere = 0;
        int modeThere = 0;
        int modeAtPrompt = -1;
        int markersAtPrompt = -1;
        int markersAway = -1;
        int modeNear = -1;
        OdGePoint3d snappedNear;
        int markersNear = -1;
        int markersNearCursor = -1;
        const OdGePoint3d fromMid = pointsOf(from).midpoint;
        const OdGePoint3d toMid = pointsOf(to).midpoint;
        std::vector<Script::Step> steps = {
            {[] { return true; }, [first] { app().commandRouter().route(first); }, "the first command"},
            {prompting(firstPrompt(first)), [&] {
                 moveTo(fromMid, QPoint(2, -1));
                 modeThere = editor()->snapManager().snapMode();
                 const QImage image = view()->grab().toImage();
                 const QPoint at = pixelOf(view()->GetGsView(), fromMid);
                 markerThere = markerPixels(image, QRect(at - QPoint(12, 12), QSize(25, 25)));
                 if (escapeFirst)
                     view()->sendChar(Frame::CharCodes::Escape);
                 else
                     CHECKED(clickTab(to));
             }, "the marker's prompt"},
        };
        if (escapeFirst)
            steps.push_back({idleOn(from), [to] { clickTab(to); }, "the tab after Esc"});
        steps.push_back({idleOn(to), [second] { app().commandRouter().route(second); }, "the second command"});
        steps.push_back({prompting(firstPrompt(second)), [&] {
                             // Before the cursor moves: the new prompt's first picture.
                             modeAtPrompt = editor()->snapManager().snapMode();
                             markersAtPrompt = markerPixels(view()->grab().toImage(), view()->rect());
                             moveTo(pointsOf(to).first);
                             markersAway = markerPixels(view()->grab().toImage(), view()->rect());
                             moveTo(toMid, QPoint(2, -1));
                             modeNear = editor()->snapManager().snapMode();
                             snappedNear = editor()->snapManager().snapPoint();
                             const QImage image = view()->grab().toImage();
                             const QPoint at = pixelOf(view()->GetGsView(), toMid);
                             markersNear = markerPixels(image, view()->rect());
                             markersNearCursor = markerPixels(image, QRect(at - QPoint(12, 12), QSize(25, 25)));
                             view()->sendChar(Frame::CharCodes::Escape);
                         }, "the second command's prompt"});
        CHECKED(runScript(std::move(steps)));
        QCOMPARE(currentLayout(), to);

        // The marker was there on the first tab.
        QCOMPARE(modeThere, int(OdDb::kOsModeMid));
        QVERIFY2(markerThere >= 8, qPrintable(QString::number(markerThere)));
        // None at the new prompt, nor where the cursor first came.
        QCOMPARE(modeAtPrompt, 0);
        QCOMPARE(markersAtPrompt, 0);
        QCOMPARE(markersAway, 0);
        // Near a snap point of this tab: its marker, there and nowhere else, while
        // snapping is on.
        const bool snapsNow = second == kMeasureCommand || snapping;
        if (snapsNow) {
            QCOMPARE(modeNear, int(OdDb::kOsModeMid));
            QVERIFY(snappedNear.isEqualTo(toMid, OdGeTol(1e-6)));
            QVERIFY2(markersNearCursor >= 8, qPrintable(QString::number(markersNearCursor)));
            QCOMPARE(markersNear, markersNearCursor);
        } else {
            QCOMPARE(modeNear, 0);
            QCOMPARE(markersNear, 0);
        }
    }

    // A ribbon command pressed while another waits for its second point: the waiting
    // one ends (the pane says so), and the pressed one starts afresh, with its own
    // first point (a second 窗口 keeps no old corner).
    void ribbonCommandDuringPrompt_data()
    {
        QTest::addColumn<int>("running");
        QTest::addColumn<int>("pressed");
        for (const int running : {kMeasureCommand, kWindowCommand})
            for (const int pressed : {kMeasureCommand, kWindowCommand})
                QTest::addRow("%s, then %s", commandName(running), commandName(pressed)) << running << pressed;
    }

    void ribbonCommandDuringPrompt()
    {
        QFETCH(int, running);
        QFETCH(int, pressed);
        CHECKED(showFitted(kModel));
        const Camera before = camera();
        const std::vector<OdDbObjectId> modelBefore = entitiesOf(spaceOf(kModel));
        const SpacePoints p = pointsOf(kModel);
        QStringList linesAtNewPrompt;
        CHECKED(runScript({{[] { return true; }, [running] { app().commandRouter().route(running); }, "the running command"},
                   {prompting(firstPrompt(running)), clickAt(p.first), "its first point"},
                   {prompting(secondPrompt(running)), [pressed] { app().commandRouter().route(pressed); },
                    "the pressed command"},
                   {prompting(firstPrompt(pressed)), [&] {
                        linesAtNewPrompt = outputLines();
                        view()->sendChar(Frame::CharCodes::Escape);
                    }, "the pressed command's first point"}}));
        const QString ended = QStringLiteral("命令 %1 已结束：执行 %2").arg(commandName(running), commandName(pressed));
        const int at = linesAtNewPrompt.indexOf(ended);
        QVERIFY2(at >= 0, qPrintable(linesAtNewPrompt.join(QLatin1Char('\n'))));
        QCOMPARE(linesAtNewPrompt.value(at + 1), QStringLiteral("命令: %1").arg(commandName(pressed)));
        QCOMPARE(m_launch->lastCommand(), QString::fromLatin1(commandName(pressed)));
        QVERIFY(entitiesOf(spaceOf(kModel)) == modelBefore);
        QVERIFY(sameCamera(camera(), before));
    }

    // While a markup is edited no tab switches the layout, so a tab chosen during a
    // prompt neither ends the command nor switches: the prompt still waits.
    void markupEditingKeepsLayoutAndPrompt()
    {
        CHECKED(showFitted(kModel));
        m_launch->OnMarkupNew();
        QVERIFY(m_launch->isMarkupEditing());
        struct EndEditing {
            QPointer<CSketvonDoc> document;
            ~EndEditing()
            {
                if (document)
                    document->OnMarkupCancel();
            }
        } endEditing{m_launch};
        bool stillWaiting = false;
        QString layoutAfterClick;
        QString tabAfterClick;
        CHECKED(runScript({{[] { return true; }, [] { app().commandRouter().route(kWindowCommand); }, "窗口"},
                           {prompting(firstPrompt(kWindowCommand)), [&] {
                                clickTab(kSheet);
                                stillWaiting = view()->promptWaiting() &&
                                               frame()->statusPaneText(1).startsWith(
                                                   QString::fromUtf8(firstPrompt(kWindowCommand)));
                                layoutAfterClick = currentLayout();
                                tabAfterClick = selectedTab();
                                view()->sendChar(Frame::CharCodes::Escape);
                            }, "the first corner"}}));
        QVERIFY(stillWaiting);
        QCOMPARE(layoutAfterClick, kModel);
        QCOMPARE(tabAfterClick, kModel);
        QCOMPARE(currentLayout(), kModel);
        CHECKED(checkShown(kModel));
        for (const QString& line : outputLines())
            QVERIFY2(!line.contains(QStringLiteral("已结束")), qPrintable(line));
        // The tabs show the layout shown again.
        frame()->SelectLayoutTab(kModel);
    }

    // A sheet whose set-up fails in both attempts, chosen by its tab: the layout shown
    // before stays, as the database's current layout and as the tab selected, and a box
    // says which layout could not be shown and why. The commands then work on what is
    // shown: 点点距离's dimension lands in its space, 窗口 zooms it, a 3D view turns
    // model space and is refused on a sheet; and the sheet, chosen again once it can be
    // set up, is shown.
    void failedSwitchKeepsTheLayoutShown_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("from model space") << kModel;
        QTest::newRow("from another sheet") << kSheet2;
    }

    void failedSwitchKeepsTheLayoutShown()
    {
        QFETCH(QString, from);
        CHECKED(showFitted(from));
        const std::vector<OdDbObjectId> failedSheet = entitiesOf(spaceOf(kSheet));
        Frame::MessageBoxRecorder boxes;
        {
            FailingSheetSetUp failing(2);
            CHECKED(clickTab(kSheet));
            // One switch, both attempts tried.
            QCOMPARE(failing.failures, 0);
        }
        QCOMPARE(int(boxes.boxes().size()), 1);
        const QString said = boxes.boxes().front().text;
        QVERIFY2(said.startsWith(ViewerGuard::failureText(QString())) && said.contains(kSheet) &&
                     said.contains(OdError(eInvalidInput).description().toQString()),
                 qPrintable(said));
        boxes.clear();
        CHECKED(checkShown(from));
        view()->repaint();
        const QString shots = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
        if (!shots.isEmpty() && QDir().mkpath(shots))
            frame()->grab().save(QDir(shots).filePath(QStringLiteral("failed-switch-from-%1.png").arg(from)));

        CHECKED(measureOn(from));
        QVERIFY(entitiesOf(spaceOf(kSheet)) == failedSheet);

        // 窗口 fits the view shown to the window of its two corners.
        const SpacePoints p = pointsOf(from);
        const double slack = 2.0 * pixelSize();
        const Camera before = camera();
        CHECKED(runScript({{[] { return true; }, [] { app().commandRouter().route(kWindowCommand); }, "窗口"},
                           {prompting(firstPrompt(kWindowCommand)), clickAt(p.first), "the first corner"},
                           {prompting(secondPrompt(kWindowCommand)), clickAt(p.second), "the second corner"}}));
        const OdGePoint3d middle = p.first + (p.second - p.first) / 2.0;
        const Camera zoomed = camera();
        QVERIFY2(OdGePoint2d(zoomed.target.x, zoomed.target.y).distanceTo(OdGePoint2d(middle.x, middle.y)) <= slack,
                 qPrintable(QStringLiteral("centred on (%1, %2)").arg(zoomed.target.x).arg(zoomed.target.y)));
        QVERIFY2(zoomed.height < 0.9 * before.height,
                 qPrintable(QStringLiteral("%1 before, %2 after").arg(before.height).arg(zoomed.height)));

        // 左上 turns model space and leaves a sheet as it is, saying why.
        OdGsView* shown = view()->GetGsView();
        const OdGePoint3d position = shown->position();
        const OdGePoint3d target = shown->target();
        const OdGeVector3d up = shown->upVector();
        const double fieldWidth = shown->fieldWidth();
        const double fieldHeight = shown->fieldHeight();
        m_output->clear();
        app().commandRouter().route(kNorthWestCommand);
        shown = view()->GetGsView();
        const bool refused = !outputLines().filter(QStringLiteral("图纸只从上方显示")).isEmpty();
        const bool turned = !(shown->position() - shown->target()).normal().isEqualTo((position - target).normal(),
                                                                                      OdGeTol(1e-6));
        // The plan again, for what follows.
        shown->setView(position, target, up, fieldWidth, fieldHeight);
        view()->SyncViewport(false);
        view()->Refresh();
        QCOMPARE(refused, from != kModel);
        QCOMPARE(turned, from == kModel);
        CHECKED(checkShown(from));

        // Once it can be set up, the sheet is shown as any other.
        CHECKED(showFitted(kSheet));
        CHECKED(checkShown(kSheet));
        for (const Frame::MessageBoxRequest& box : boxes.boxes())
            QFAIL(qPrintable(QStringLiteral("a message box: %1").arg(box.text)));
    }

    // A tab chosen while a command waits at a prompt: the switch waits for the
    // command's end, and the tab names the layout shown all along: the layout chosen
    // once the switch is made; the one before when the command ends by an exception
    // that is no runtime error (the switch is dropped), when a ribbon command pressed
    // at the same prompt takes the switch's place, or when the sheet cannot be set up.
    void queuedSwitchKeepsTheTab_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("ending");
        QTest::addColumn<bool>("byKey");
        const struct {
            const char* name;
            Ending ending;
        } endings[] = {{"the switch is made", SwitchRuns},
                       {"the command fails", CommandFails},
                       {"a ribbon command takes its place", CommandReplaces},
                       {"the sheet cannot be set up", SheetFails}};
        for (const auto& end : endings) {
            // Only sheets are set up.
            const QString froms[] = {kModel, end.ending == SheetFails ? kSheet2 : kSheet};
            for (const QString& from : froms) {
                const QString to = from == kModel || end.ending == SheetFails ? kSheet : kModel;
                QTest::addRow("%s to %s, %s", qPrintable(from), qPrintable(to), end.name)
                    << from << to << int(end.ending) << false;
            }
        }
        // The tab after Model is Layout1.
        for (const auto& end : endings)
            QTest::addRow("Model to Layout1 by a key, %s", end.name) << kModel << kSheet << int(end.ending) << true;
    }

    void queuedSwitchKeepsTheTab()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, ending);
        QFETCH(bool, byKey);
        const QString shown = ending == SwitchRuns ? to : from;
        CHECKED(showFitted(from));
        Frame::MessageBoxRecorder boxes;
        FailingSheetSetUp failing(ending == SheetFails ? 2 : 0);
        QString tabAtPrompt;
        QString layoutAtPrompt;
        const auto chooseTab = [&, to, byKey] {
            if (byKey)
                nextTabByKey();
            else
                clickTab(to);
            tabAtPrompt = selectedTab();
            layoutAtPrompt = currentLayout();
        };
        std::vector<Script::Step> steps;
        if (ending == CommandFails) {
            steps.push_back({[] { return true; }, [this] {
                                 // As the handler of a ribbon button runs it.
                                 ViewerGuard::run(frame(), [this] {
                                     m_launch->ExecuteCommand(QStringLiteral("SequencesFailAtPrompt"));
                                 });
                             }, "the failing command"});
            steps.push_back({prompting(kFailingPrompt), chooseTab, "the tab"});
        } else {
            steps.push_back({[] { return true; }, [] { app().commandRouter().route(kWindowCommand); }, "窗口"});
            steps.push_back({prompting(firstPrompt(kWindowCommand)), [&, chooseTab] {
                                 chooseTab();
                                 if (ending == CommandReplaces)
                                     app().commandRouter().route(kMeasureCommand);
                             }, "the tab"});
            if (ending == CommandReplaces)
                steps.push_back({prompting(firstPrompt(kMeasureCommand)),
                                 [this] { view()->sendChar(Frame::CharCodes::Escape); }, "点点距离's first point"});
        }
        CHECKED(runScript(std::move(steps)));
        QVERIFY2(QTest::qWaitFor(idleOn(shown), 60000), qPrintable(currentLayout()));
        // While the command still ran, the layout and its tab stayed.
        QCOMPARE(layoutAtPrompt, from);
        QCOMPARE(tabAtPrompt, from);
        CHECKED(checkShown(shown));

        QStringList said;
        for (const Frame::MessageBoxRequest& box : boxes.boxes())
            said << box.text;
        switch (ending) {
        case CommandFails:
            QCOMPARE(said, QStringList{ViewerGuard::failureText(QStringLiteral("the command failed"))});
            break;
        case SheetFails:
            QCOMPARE(failing.failures, 0);
            QCOMPARE(said.size(), 1);
            QVERIFY2(said.front().contains(to), qPrintable(said.front()));
            break;
        default:
            QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
        }
        if (ending == CommandReplaces)
            QCOMPARE(m_launch->lastCommand(), QStringLiteral("MeasurePP"));
    }

    // What is typed shows in the status bar's prompt pane as it is typed: after
    // "命令: " in the idle view, after the prompt while one waits.
    void typedTextShowsAsTyped()
    {
        CHECKED(showFitted(kModel));
        CSketvonView* v = view();
        QCOMPARE(frame()->statusPaneText(1).trimmed(), QString());
        QString typed;
        for (const QChar c : QStringLiteral("Zoom")) {
            v->sendChar(c.unicode());
            typed += c;
            QCOMPARE(frame()->statusPaneText(1), QStringLiteral("命令: ") + typed);
        }
        v->sendChar(Frame::CharCodes::Backspace);
        QCOMPARE(frame()->statusPaneText(1), QStringLiteral("命令: Zoo"));
        v->sendChar(Frame::CharCodes::Escape);
        QCOMPARE(frame()->statusPaneText(1), QString());

        QStringList seen;
        CHECKED(runScript({{[] { return true; }, [] { app().commandRouter().route(kWindowCommand); }, "窗口"},
                   {prompting(firstPrompt(kWindowCommand)), [&] {
                        for (const QChar c : QStringLiteral("10,2")) {
                            view()->sendChar(c.unicode());
                            seen << frame()->statusPaneText(1);
                        }
                        view()->sendChar(Frame::CharCodes::Backspace);
                        seen << frame()->statusPaneText(1);
                        view()->sendChar(Frame::CharCodes::Escape);
                    }, "the first corner"}}));
        QCOMPARE(seen, (QStringList{QStringLiteral("输入第一点: 1"), QStringLiteral("输入第一点: 10"),
                                    QStringLiteral("输入第一点: 10,"), QStringLiteral("输入第一点: 10,2"),
                                    QStringLiteral("输入第一点: 10,")}));
        QCOMPARE(frame()->statusPaneText(1), QString());
    }

    // A command typed at the idle command line fails as a button's does: said in a box,
    // the view taking input again, never an exception through the key handler.
    void typedCommandFailureIsSaid()
    {
        CHECKED(showFitted(kModel));
        Frame::MessageBoxRecorder boxes;
        CHECKED(runScript({{[] { return true; },
                            [this] {
                                type(QStringLiteral("SequencesFailAtPrompt"));
                                view()->sendChar(Frame::CharCodes::Enter);
                            },
                            "the typed command"},
                           {prompting(kFailingPrompt), [this] { view()->sendChar(Frame::CharCodes::Escape); },
                            "its prompt"}}));
        QCOMPARE(int(boxes.boxes().size()), 1);
        QVERIFY2(boxes.boxes().front().text.contains(QStringLiteral("the command failed")),
                 qPrintable(boxes.boxes().front().text));
        // Typed input works as before.
        view()->sendChar('Z');
        QCOMPARE(frame()->statusPaneText(1), QStringLiteral("命令: Z"));
        view()->sendChar(Frame::CharCodes::Escape);
    }

    // Typed text a point prompt cannot take ends the command, and the pane says so;
    // text it takes (coordinates) ends nothing and says nothing.
    void typedTextEndingAPrompt_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<std::vector<Answer>>("answers");
        QTest::addColumn<QString>("untaken");
        QTest::addColumn<int>("added");
        const SpacePoints p = pointsOf(kModel);
        const QString first = QString::fromUtf8(firstPrompt(kMeasureCommand));
        const QString second = QString::fromUtf8(secondPrompt(kMeasureCommand));
        const QString place = QString::fromUtf8(kPlacePrompt);
        const QString corner = QString::fromUtf8(firstPrompt(kWindowCommand));
        const QString other = QString::fromUtf8(secondPrompt(kWindowCommand));
        QTest::newRow("点点距离, a command's name at the first point")
            << kMeasureCommand << std::vector<Answer>{{first, {}, "zoomwin"}} << QStringLiteral("zoomwin") << 0;
        QTest::newRow("点点距离, a command's name at the second point")
            << kMeasureCommand << std::vector<Answer>{{first, p.first, {}}, {second, {}, "zoomwin"}} << QStringLiteral("zoomwin") << 0;
        QTest::newRow("点点距离, a word at the dimension's place")
            << kMeasureCommand
            << std::vector<Answer>{{first, p.first, {}}, {second, p.second, {}}, {place, {}, "abc"}} << QStringLiteral("abc") << 0;
        QTest::newRow("窗口, a command's name at the first corner")
            << kWindowCommand << std::vector<Answer>{{corner, {}, "MeasurePP"}} << QStringLiteral("MeasurePP") << 0;
        QTest::newRow("窗口, coordinates")
            << kWindowCommand << std::vector<Answer>{{corner, {}, "1000,600"}, {other, {}, "3000,1400"}} << QString()
            << 0;
        QTest::newRow("点点距离, coordinates")
            << kMeasureCommand
            << std::vector<Answer>{{first, {}, "1000,600"}, {second, {}, "3000,1400"}, {place, p.third, {}}}
            << QString() << 1;
    }

    void typedTextEndingAPrompt()
    {
        QFETCH(int, command);
        QFETCH(std::vector<Answer>, answers);
        QFETCH(QString, untaken);
        QFETCH(int, added);
        CHECKED(showFitted(kModel));
        const Camera before = camera();
        const std::vector<OdDbObjectId> modelBefore = entitiesOf(spaceOf(kModel));
        std::vector<Script::Step> steps = {
            {[] { return true; }, [command] { app().commandRouter().route(command); }, "the command"}};
        std::vector<QByteArray> prompts;
        for (const Answer& answer : answers)
            prompts.push_back(answer.prompt.toUtf8());
        for (std::size_t i = 0; i < answers.size(); ++i) {
            const Answer answer = answers[i];
            std::function<void()> act = answer.typed.isEmpty() ? clickAt(answer.point)
                                                              : std::function<void()>([this, answer] {
                                                                    type(answer.typed + QLatin1Char('\r'));
                                                                });
            steps.push_back({prompting(prompts[i].constData()), act, answer.prompt});
        }
        CHECKED(runScript(std::move(steps)));
        const QStringList lines = outputLines();
        const QString said = QStringLiteral("命令 %1 已结束：不接受输入“%2”").arg(commandName(command), untaken);
        if (untaken.isEmpty()) {
            for (const QString& line : lines)
                QVERIFY2(!line.contains(QStringLiteral("已结束")), qPrintable(line));
        } else {
            QVERIFY2(lines.contains(said), qPrintable(lines.join(QLatin1Char('\n'))));
        }
        for (const QString& line : lines)
            QVERIFY2(!line.startsWith(QLatin1String("Error:")), qPrintable(line));
        const std::vector<OdDbObjectId> modelAfter = entitiesOf(spaceOf(kModel));
        QCOMPARE(int(modelAfter.size()), int(modelBefore.size()) + added);
        if (added) {
            OdDbAlignedDimensionPtr dimension =
                OdDbAlignedDimension::cast(modelAfter.back().safeOpenObject(OdDb::kForWrite).get());
            QVERIFY(!dimension.isNull());
            // Typed points are taken as they are: sqrt(2000² + 800²) = 2154.07.
            QCOMPARE(dimension->dimensionText().toQString(), QStringLiteral("2154"));
            dimension->erase();
        }
        // Only the typed window zooms.
        const bool zoomed = command == kWindowCommand && untaken.isEmpty();
        QCOMPARE(!sameCamera(camera(), before), zoomed);
    }

    void cleanupTestCase()
    {
        odedRegCmds()->removeCmd(&m_failingCommand);
        m_output.reset();
        app().ExitInstance();
    }
};

int main(int argc, char* argv[])
{
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    TestViewerSequences test;
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}

#include "tst_viewersequences.moc"
