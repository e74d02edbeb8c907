#include "MainFrm.h"

#include "ChildFrameBase.h"
#include "CommandRouter.h"
#include "DockPane.h"
#include "FrameApplication.h"
#include "MenuTables.h"
#include "OdError.h"
#include "OutputWnd.h"
#include "RibbonTables.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "SketvonView.h"
#include "dialogs/FileDialogs.h"
#include "dialogs/MessageBox.h"
#include "dialogs/SplashWindow.h"
#include "dialogs/StringTable.h"
#include "dialogs/WaitCursor.h"
#include "looks/ApplicationLook.h"
#include "resources/FrameImages.h"
#include "ExGlobal.h"

#include <QDir>
#include <QStatusBar>

namespace {

const QString kFrameTitle = QStringLiteral("DWG 识图 ");

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : Frame::MainFrameBase(parent)
{
    if (auto* app = Frame::FrameApplication::instance())
        m_look = std::make_unique<Frame::ApplicationLook>(app->profile());
    if (!OnCreate())
        qWarning("the main frame could not be built completely");
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::OnCreate()
{
    // The splash stays up while the frame is built and goes at its next tick.
    Frame::SplashWindow::show(this, Frame::FrameImages::pixmap(Frame::FrameImages::Splash));
    Frame::SplashWindow::setText(QStringLiteral("正在加载资源，请稍候..."));

    if (m_look) {
        m_look->applyCurrent();
        m_look->attach(*this);
    }
    loadRibbon(Frame::ribbonTable308());
    loadAccelerators(Frame::acceleratorTable());
    createStatusPanes({600, 603, 604}, QString(71, QLatin1Char(' ')));
    statusBar()->show();

    if (!CreatePanes())
        return false;

    enablePaneDocking(markupPane(), Qt::AllDockWidgetAreas);
    dockPane(markupPane());
    showPane(markupPane(), false);
    enablePaneDocking(outputPane(), Qt::BottomDockWidgetArea);
    dockPane(outputPane());
    // A few lines high: the drawing keeps the frame's room.
    resizeDocks({outputPane()}, {6 * fontMetrics().height()}, Qt::Vertical);

    enableWindowList(WindowListCommand);
    setAcceptFiles(true);
    setFrameTitle(kFrameTitle);

    onCommand(CompareOldFileCommand, [this] { OnCompareOldFile(); });
    onCommand(CompareNewFileCommand, [this] { OnCompareNewFile(); });
    onCommand(CompareBeginCommand, [this] { OnCompareBegin(); });
    onUpdate(CompareBeginCommand, [](Frame::CommandUpdate& update) {
        auto* app = CSketvonApp::instance();
        update.enable(app && app->GetCompareDoc(0) && app->GetCompareDoc(1));
    });

    Frame::SplashWindow::close(false);
    m_created = true;
    return true;
}

bool CMainFrame::CreatePanes()
{
    m_outputWnd = new COutputWnd;
    Frame::DockPane* output =
        createDockPane(OutputPaneId, QStringLiteral("命令"), m_outputWnd, Qt::BottomDockWidgetArea, false);
    if (!output)
        return false;
    output->setWindowIcon(Frame::FrameImages::paneIcon(Frame::FrameImages::OutputPaneIconHighColour));

    m_markupPane = new CPropertiesWnd;
    Frame::DockPane* markup = createDockPane(
        MarkupPaneId, Frame::StringTable::text(Frame::StringTable::MarkupPaneCaption), m_markupPane, Qt::LeftDockWidgetArea);
    if (!markup)
        return false;
    markup->setWindowIcon(Frame::FrameImages::paneIcon(Frame::FrameImages::MarkupPaneIconHighColour));
    return true;
}

void CMainFrame::SetStatusText(const OdString& text, int pane)
{
    setStatusPaneText(pane, text.toQString());
}

void CMainFrame::ShowCursorPosition(const OdGePoint3d& point)
{
    setStatusPaneText(0, QString::asprintf("%.2f %.2f %.2f", point.x, point.y, point.z));
    statusBar()->update();
}

void CMainFrame::FillLayoutTabs(int count, const OdDbObjectIdArray& layoutIds, CSketvonDoc*)
{
    if (m_outputWnd)
        m_outputWnd->FillLayoutTabs(count, layoutIds);
}

void CMainFrame::SelectLayoutTab(const QString& name)
{
    if (m_outputWnd)
        m_outputWnd->SelectLayoutTab(name);
}

void CMainFrame::UpdateMarkupPane(CMarkupList* list)
{
    if (m_markupPane)
        m_markupPane->UpdateMarkupList(list);
}

void CMainFrame::GetCurrentSection(OdDbObjectId& id) const
{
    id = OdDbObjectId();
    if (m_markupPane)
        m_markupPane->GetCurrentSection(id);
}

void CMainFrame::AddOutputLine(const QString& text)
{
    if (m_outputWnd)
        m_outputWnd->AddLine(text);
}

bool CMainFrame::canClose()
{
    auto* document = qobject_cast<CSketvonDoc*>(activeDocument());
    if (document && document->isBusy()) {
        Frame::FrameMessageBox::show(this, QStringLiteral("命令正在执行，请先终止命令再退出"), QStringLiteral("提示"),
                                     Frame::MessageIcon::Exclamation);
        return false;
    }
    return true;
}

void CMainFrame::onRibbonCategoryChanged(const QString& name)
{
    Frame::DockPane* pane = markupPane();
    if (!pane)
        return;
    if (name != QStringLiteral("批注")) {
        showPane(pane, false);
        return;
    }
    if (!m_markupsFetched) {
        Frame::WaitCursor wait;
        auto* document = qobject_cast<CSketvonDoc*>(activeDocument());
        if (document && document->RequestMarkupList() && document->RequestMarkupScreenshots()) {
            UpdateMarkupPane(document->GetMarkupList());
            m_markupsFetched = true;
        }
    }
    showPane(pane, true, true);
}

void CMainFrame::ChooseCompareFile(int slot)
{
    auto* app = CSketvonApp::instance();
    if (!app)
        return;
    const QString path = Frame::chooseFileToOpen(this, CSketvonApp::openFilterText());
    if (path.isEmpty())
        return;
    if (CSketvonDoc* held = app->GetCompareDoc(slot)) {
        // Paths compare as the file system does: letter case counts.
        if (QDir::cleanPath(held->pathName()) == QDir::cleanPath(path))
            return;
        held->onCloseDocument();
    }
    auto* document = qobject_cast<CSketvonDoc*>(app->openDocumentFile(path));
    app->SetCompareDoc(slot, document);
}

void CMainFrame::OnCompareBegin()
{
    auto* app = CSketvonApp::instance();
    if (!app)
        return;
    Frame::WaitCursor wait;
    app->commandRouter().route(CSketvonApp::NewCommand);
    auto* document = qobject_cast<CSketvonDoc*>(activeDocument());
    if (!document)
        return;
    CSketvonView* view = document->GetView();
    document->setTitle(QStringLiteral("比较结果"));
    CSketvonDoc* source = app->GetCompareDoc(0);
    CSketvonDoc* destination = app->GetCompareDoc(1);
    if (!source || !destination)
        return;
    try {
        document->GetCompareEngine()->Compare(source->database(), destination->database(), document->database());
        app->SetCompareDoc(2, document);
        if (view) {
            view->ZoomExtents();
            view->Refresh();
        }
    } catch (const OdError& error) {
        AddOutputLine(QStringLiteral("Error: ") + error.description().toQString());
    }
}
