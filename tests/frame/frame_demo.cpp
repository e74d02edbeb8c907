// The frame layer on screen: ribbon 308, two documents in tabs, three status panes, the
// output pane docked at the bottom and the markup pane hidden on the left. It clicks the
// ribbon's "充满" button, whose handler in the active document makes that document's
// update handler grey "缩小", then saves a screenshot to the path of its first argument.

#include "ChildFrameBase.h"
#include "CommandRouter.h"
#include "DockPane.h"
#include "DocumentManager.h"
#include "DocumentTemplate.h"
#include "FrameApplication.h"
#include "FrameFixtures.h"
#include "MenuTables.h"
#include "RibbonBar.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <memory>

namespace {

// The 32844 handler sets a per-document flag. The 32818 update handler reads that same flag, so
// only the document that handled the click greys that control.
class DemoDocument : public Frame::DocumentBase
{
    Q_OBJECT
public:
    bool zoomedToExtents = false;

    DemoDocument()
    {
        // The flag is set before updateAllViews, so each repaint already draws the "(充满)" suffix.
        onCommand(32844, [this] {
            zoomedToExtents = true;
            updateAllViews();
        });
        // The other view buttons have handlers too, so only the greyed one stands out.
        onCommandRange(32802, 32852, [](int) {});
        // Enabled until this document has handled 32844; from then on the control is disabled
        // while this document is active.
        onUpdate(32818, [this](Frame::CommandUpdate& update) { update.enable(!zoomedToExtents); });
    }
};

class DemoView : public Frame::ViewBase
{
    Q_OBJECT
protected:
    bool onEraseBackground(QPainter& painter) override
    {
        // Fills the whole view with the dark background before onPaint draws the grid over it.
        painter.fillRect(rect(), QColor(33, 40, 48));
        return true;
    }
    void onPaint(QPainter& painter) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(70, 80, 92), 1));
        // Grid lines every 40 pixels in both directions, starting at the left and top edges.
        for (int x = 0; x < width(); x += 40)
            painter.drawLine(x, 0, x, height());
        for (int y = 0; y < height(); y += 40)
            painter.drawLine(0, y, width(), y);
        // Inset by a fifth of each side. For a 1000 x 600 view, the plan spans x 200 to 799 and y
        // 120 to 479.
        const QRect plan = rect().adjusted(width() / 5, height() / 5, -width() / 5, -height() / 5);
        painter.setPen(QPen(QColor(230, 230, 230), 2));
        painter.drawRect(plan);
        painter.drawLine(plan.center().x(), plan.top(), plan.center().x(), plan.bottom());
        painter.setPen(QPen(QColor(220, 60, 60), 2));
        // The circle's radius is a sixth of the plan height: 360 gives 60.
        painter.drawEllipse(plan.center(), plan.height() / 6, plan.height() / 6);
        // The cast yields null without a document or with another document type, and then no text
        // is drawn.
        auto* doc = qobject_cast<DemoDocument*>(document());
        painter.setPen(QColor(200, 200, 120));
        painter.drawText(rect().adjusted(10, 10, -10, -10), Qt::AlignLeft | Qt::AlignTop,
                         doc ? doc->title() + (doc->zoomedToExtents ? QStringLiteral("  (充满)") : QString()) : QString());
    }
};

class DemoFrame : public Frame::MainFrameBase
{
    Q_OBJECT
public:
    QStringList categories;

    DemoFrame()
    {
        loadRibbon(Frame::ribbonTable308());
        // Three panes with ids 600, 603 and 604. Each starts with 71 blanks as its text; later
        // they are set by index 0 to 2.
        createStatusPanes({600, 603, 604}, QString(71, QLatin1Char(' ')));

        auto* layouts = new QTabWidget;
        layouts->setTabPosition(QTabWidget::South);
        layouts->setDocumentMode(true);
        layouts->addTab(new QListWidget, QStringLiteral("Model"));
        layouts->addTab(new QListWidget, QStringLiteral("Layout1"));
        // Created with false, as in dockingPanes. This pane then shows no gripper and is allowed
        // only in the bottom area.
        Frame::DockPane* output = createDockPane(149, QStringLiteral("命令"), layouts, Qt::BottomDockWidgetArea, false);
        Frame::DockPane* markup = createDockPane(150, QStringLiteral("批注"), new QListWidget, Qt::LeftDockWidgetArea);
        // Opens every side to the markup pane before it is docked and hidden.
        enablePaneDocking(markup, Qt::AllDockWidgetAreas);
        dockPane(markup);
        showPane(markup, false);
        dockPane(output);
        // Sets the bottom pane's height to 150 pixels.
        resizeDocks({output}, {150}, Qt::Vertical);

        enableWindowList();
        setAcceptFiles(true);
        loadAccelerators(Frame::acceleratorTable());
        setFrameTitle(QStringLiteral("DWG 识图 "));
    }

protected:
    void onRibbonCategoryChanged(const QString& name) override { categories << name; }
};

// Searches every tool button inside the widget for the one showing this action. It returns the
// first match, or null when no button shows it.
QToolButton* buttonOf(QAction* action, QWidget* within)
{
    for (QToolButton* button : within->findChildren<QToolButton*>()) {
        if (button->defaultAction() == action)
            return button;
    }
    return nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    Frame::FrameApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("frame_demo"));
    // The screenshot goes to the first argument, or to frame_demo.png in the working folder.
    const QString shot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("frame_demo.png");

    // The demo keeps its profile out of the user's own.
    QTemporaryDir config;
    // Set before setProfileKey, so the demo's settings land in the temporary folder, which is
    // removed when config goes out of scope.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    app.setProfileKey(QStringLiteral("FrameDemo"));

    // Each new or opened document gets a fresh DemoDocument, ChildFrameBase and DemoView from
    // these factories.
    app.addDocumentTemplate(std::make_unique<Frame::DocumentTemplate>(
        QStringLiteral("\nSketvon\nSketvon\n\n\nSketvon.Document\nSketvon.Document"),
        [] { return new DemoDocument; }, [] { return new Frame::ChildFrameBase; }, [] { return new DemoView; }));
    auto* frame = new DemoFrame;
    app.setMainFrame(frame);

    // The second file is opened last, so it becomes the active document. The "handled" check
    // relies on this: only second may end up zoomed.
    auto* first = qobject_cast<DemoDocument*>(app.openDocumentFile(QStringLiteral("/data/plans/plan-a.dwg")));
    auto* second = qobject_cast<DemoDocument*>(app.openDocumentFile(QStringLiteral("/data/plans/section-b.dwg")));
    if (!first || !second) {
        std::fprintf(stderr, "frame_demo: the documents were not made\n");
        return 1;
    }
    frame->setStatusPaneText(0, QStringLiteral("125.00 310.50 0.00"));
    frame->setStatusPaneText(1, QStringLiteral("命令:"));
    frame->setStatusPaneText(2, QStringLiteral("就绪"));
    frame->resize(1280, 800);
    frame->show();

    int result = 1;
    // A zero timer runs once exec has started, after the frame is shown and laid out.
    QTimer::singleShot(0, frame, [&] {
        Frame::RibbonBar* ribbon = frame->ribbon();
        QAction* extents = ribbon->findById(32844);
        QAction* zoomOut = ribbon->findById(32818);
        // Taken before the click, so a grey control afterwards proves the click caused it.
        const bool greyBefore = !zoomOut->isEnabled();
        // Without a matching button nothing is clicked, and the checks below then fail with result
        // 1.
        if (QToolButton* button = buttonOf(extents, ribbon))
            button->click();
        // The controls' states follow once the loop runs out of events.
        QTimer::singleShot(0, frame, [&, greyBefore, zoomOut] {
            // Runs every update handler now, so zoomOut's state reflects the active document's
            // flag.
            app.commandRouter().updateAll();
            const bool handled = second->zoomedToExtents && !first->zoomedToExtents;
            const bool greyed = !greyBefore && !zoomOut->isEnabled();
            QDir().mkpath(QFileInfo(shot).absolutePath());
            QPixmap picture = frame->grab();
            const bool saved = picture.save(shot, "PNG");
            std::printf("frame_demo: handler reached the active document: %s; 缩小 greyed: %s; screenshot %s: %s\n",
                        handled ? "yes" : "no", greyed ? "yes" : "no", qPrintable(shot), saved ? "saved" : "NOT saved");
            // Written through the reference capture into main's result, which main returns once
            // exec ends.
            result = handled && greyed && saved ? 0 : 1;
            // Ends exec, so main returns with the result set above.
            app.quit();
        });
    });
    app.exec();
    return result;
}

#include "frame_demo.moc"
