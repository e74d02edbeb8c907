/*
 * The main window builds its ribbon, status panes and the output and markup panes, then runs the
 * markup web requests on worker threads and drives the drawing comparison. A request starts from a
 * StartRequestMessage on the frame's message port. Its callback runs on its own thread and is held
 * in m_requests until the thread posts RequestDoneMessage, when the frame joins the thread and
 * deletes the callback; endAllRequests cancels and joins whatever is left when the frame closes or
 * goes. The comparison takes its two drawings from compare slots 0 and 1 and keeps the new result
 * document in slot 2.
 */
#include "MainFrm.h"

#include "PreviewDIB.h"

#include "CallBack.h"
#include "ChildFrameBase.h"
#include "CommandRouter.h"
#include "DockPane.h"
#include "DocumentManager.h"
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

#include "ServiceConfig.h"

#include <QDir>
#include <QStatusBar>
#include <QUrl>

#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <system_error>

namespace {

// Set as the window title by OnCreate.
const QString kFrameTitle = QStringLiteral("DWG 识图 ");

// How many of the next startRequest calls fail as if no thread could be created; each forced
// failure counts it down by one.
std::atomic<int> g_failThreadStarts{0};

// One request on its own thread: the reply of a 2xx answer goes to the callback;
// every way out ends with 0x802 to the frame.
void RequestThreadProc(CCallBack* callBack)
{
    // Stays empty unless the exchange reports a failure; OnRequestDone only prints non-empty
    // failures.
    QString failure;
    // Only a successful callback flagged as last sends the list-ready message, so a batch of
    // screenshot requests updates the markup pane once.
    if (RunCallBackExchange(*callBack, failure) && callBack->IsLast())
        callBack->GetOwnerWnd().sendFromWorker<MarkupListReadyMessage>(callBack->GetDocument());
    // Posted on every path, success or not. The frame joins this thread before it deletes the
    // callback, so the callback stays valid for this last use.
    callBack->GetOwnerWnd().post<RequestDoneMessage>(callBack, failure);
}

} // namespace

// With count 2, the next two requests fail to start and are reported in the output pane.
void CMainFrame::failThreadStarts(int count)
{
    g_failThreadStarts = count;
}

CMainFrame::CMainFrame(QWidget* parent) : Frame::MainFrameBase(parent)
{
    m_port = Frame::MessagePort::attachTo(this);
    m_port->handle<StartRequestMessage>([this](int kind, CSketvonDoc* document) { return OnStartRequest(kind, document); });
    m_port->handle<RequestDoneMessage>(
        [this](CCallBack* callBack, const QString& failure) { return OnRequestDone(callBack, failure); });
    m_port->handle<MarkupListReadyMessage>([this](CSketvonDoc* document) { return OnMarkupListReady(document); });
    // Requests end with the frame: aborted, then waited for.
    m_closingConnection = connect(this, &Frame::MainFrameBase::closing, this, [this] { endAllRequests(); });
    // Without an application instance there is no look, and OnCreate skips applying one.
    if (auto* app = Frame::FrameApplication::instance())
        m_look = std::make_unique<Frame::ApplicationLook>(app->profile());
    // A partly built frame stays open; the failure is only logged.
    if (!OnCreate())
        qWarning("the main frame could not be built completely");
}

CMainFrame::~CMainFrame()
{
    // The base still says it closes when it goes; this part is gone by then.
    disconnect(m_closingConnection);
    // After the closing signal has already ended the requests the map is empty, so this only waits
    // for requests still running when there was no close.
    endAllRequests();
}

// Takes ownership of the callback. It moves into m_requests only once its thread exists, so on
// failure the unique_ptr still owns it and deletes it on return.
bool CMainFrame::startRequest(std::unique_ptr<CCallBack> callBack)
{
    // Kept for the error message: it is still valid in the catch block because ownership has not
    // been released there.
    CCallBack* raw = callBack.get();
    try {
        if (g_failThreadStarts > 0) {
            --g_failThreadStarts;
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        // The thread is created before release(). If its constructor throws, the callback has not
        // yet left the unique_ptr, so it is neither leaked nor freed twice.
        std::thread thread(RequestThreadProc, raw);
        m_requests.emplace(callBack.release(), std::move(thread));
        return true;
    } catch (const std::system_error& error) {
        // Only the URL's path is printed, followed by the system error text.
        AddOutputLine(QStringLiteral("%1: %2").arg(QUrl(raw->GetUrl()).path(), QString::fromLocal8Bit(error.what())));
        return false; // the callback goes with its owner here
    }
}

// The kind selects the request: 0 the first markup page, 1 one screenshot per markup, 2 adding the
// current markup, 3 deleting it, 4 the file revision. It returns 1 only when a thread could not
// start; a missing app or document, or a kind outside 0..4, returns 0 with nothing started.
int CMainFrame::OnStartRequest(int kind, CSketvonDoc* document)
{
    auto* app = CSketvonApp::instance();
    if (!app || !document || kind < 0 || kind > 4)
        return 0;
    const CLaunchInfo* launch = app->GetLaunchInfo();
    const Frame::MessagePort::Handle owner = m_port->handle();
    switch (kind) {
    case 0: {
        auto callBack = std::make_unique<CGetMarkupCallBack>(owner, document);
        // Page 1 with a page size of 10.
        MarkupRequests::prepareListPage(*callBack, *launch, 1, 10);
        return startRequest(std::move(callBack)) ? 0 : 1;
    }
    case 1: {
        const std::list<CMarkup>& markups = document->GetMarkupList()->GetMarkups();
        // With 3 markups, left counts down 2, 1, 0, so only the third request is flagged last. An
        // empty list starts nothing and sends no list-ready message.
        std::size_t left = markups.size();
        for (const CMarkup& markup : markups) {
            auto callBack = std::make_unique<CGetMarkupPicCallBack>(owner, document);
            MarkupRequests::prepareScreenshot(*callBack, *launch, QString::fromStdString(markup.markupId), --left == 0);
            // A failure stops the loop, but the requests already started keep running.
            if (!startRequest(std::move(callBack)))
                return 1;
        }
        return 0;
    }
    case 2: {
        auto callBack = std::make_unique<CAddMarkupCallBack>(owner, document);
        MarkupRequests::prepare(*callBack, CCallBack::Post, MarkupRequests::markupsUrl(*launch, QStringLiteral("/")),
                                *launch);
        callBack->GetHttpClient()->SetHeader(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
        const CMarkup* markup = document->GetCurrentMarkup();
        // The JSON body is built from the launch info and the current markup; the text is passed
        // on as one already-encoded parameter.
        Json::Value body(Json::objectValue);
        body["fileId"] = launch->fileId.toStdString();
        body["rev"] = launch->rev().toStdString();
        body["name"] = launch->name.toStdString();
        body["version"] = launch->version.toStdString();
        body["description"] = markup->description;
        body["screenshotName"] = launch->screenshotName.toStdString();
        body["screenshotType"] = launch->screenshotType.toStdString();
        body["subjectType"] = launch->subjectType.toStdString();
        body["xdata"] = AnsiToUtf8(markup->GetXData().ToJsonString(document));
        // The screenshot's raw bytes go into the body base64-encoded.
        body["base64"] = QByteArray(reinterpret_cast<const char*>(markup->screenshot.data()), int(markup->screenshot.size())).toBase64().toStdString();
        Json::StyledWriter writer;
        const QString text = QString::fromStdString(writer.write(body));
        callBack->GetHttpClient()->AddParam(text, QString(), CHttpClientT::ParamEncoded);
        return startRequest(std::move(callBack)) ? 0 : 1;
    }
    case 3: {
        auto callBack = std::make_unique<CDelelteMarkupCallBack>(owner, document);
        MarkupRequests::prepareDelete(*callBack, *launch, QString::fromStdString(document->GetCurrentMarkup()->markupId));
        return startRequest(std::move(callBack)) ? 0 : 1;
    }
    default: {
        auto callBack = std::make_unique<CGetFileRevisionCallBack>(owner, document);
        MarkupRequests::prepareFileRevision(*callBack, *launch);
        return startRequest(std::move(callBack)) ? 0 : 1;
    }
    }
}

// A callback that is not found, for example one already removed by endAllRequests, is ignored.
int CMainFrame::OnRequestDone(CCallBack* callBack, const QString& failure)
{
    const auto found = m_requests.find(callBack);
    if (found == m_requests.end())
        return 0;
    // The thread may still be finishing after its post, so it is joined before its callback is
    // deleted.
    if (found->second.joinable())
        found->second.join();
    delete found->first;
    m_requests.erase(found);
    if (!failure.isEmpty())
        AddOutputLine(failure);
    return 0;
}

int CMainFrame::OnMarkupListReady(CSketvonDoc* document)
{
    if (document)
        UpdateMarkupPane(document->GetMarkupList());
    return 0;
}

// Every request is cancelled before any join, so the joins do not wait on requests that are still
// running uncancelled.
void CMainFrame::endAllRequests()
{
    for (auto& entry : m_requests)
        entry.first->GetHttpClient()->Cancel();
    for (auto& entry : m_requests) {
        if (entry.second.joinable())
            entry.second.join();
        delete entry.first;
    }
    // RequestDoneMessages still queued afterwards find nothing and return 0.
    m_requests.clear();
}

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

    // If the panes fail, the rest of the setup is skipped and m_created stays false.
    if (!CreatePanes())
        return false;

    enablePaneDocking(markupPane(), Qt::AllDockWidgetAreas);
    dockPane(markupPane());
    // The markup pane stays hidden until the ribbon category named 批注 is chosen.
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
    // Enabled only while both compare slots 0 and 1 hold a document.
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
    // Pane 0 shows the point with two decimals, for example "1.50 2.00 0.00".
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

void CMainFrame::ShowLayoutTab(const OdDbObjectId& layoutId)
{
    if (m_outputWnd)
        m_outputWnd->ShowLayoutTab(layoutId);
}

void CMainFrame::UpdateMarkupPane(CMarkupList* list)
{
    if (m_markupPane)
        m_markupPane->UpdateMarkupList(list);
}

// The id is reset first, so without a markup pane the caller gets a null id.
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
    // Any document, not only the active one: closing the frame closes them all, and a
    // command waiting at a prompt in a background document would outlive its view.
    auto* app = CSketvonApp::instance();
    const QList<Frame::DocumentBase*> documents =
        app ? app->documentManager().documents() : QList<Frame::DocumentBase*>{activeDocument()};
    const bool busy = std::any_of(documents.begin(), documents.end(), [](Frame::DocumentBase* base) {
        auto* document = qobject_cast<CSketvonDoc*>(base);
        return document && document->isBusy();
    });
    if (busy) {
        Frame::FrameMessageBox::show(this, QStringLiteral("命令正在执行，请先终止命令再退出"), QStringLiteral("提示"),
                                     Frame::MessageIcon::Exclamation);
        return false;
    }
    return true;
}

// Any other category hides the markup pane. Entering this one fetches the list and its screenshots
// at most once; if either request fails to start, the flag stays false and the next visit tries
// again.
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
        // The markups are the launch file's, in its coordinates, whichever drawing is active.
        CSketvonDoc* document = launchDocument();
        if (document && document->RequestMarkupList() && document->RequestMarkupScreenshots()) {
            UpdateMarkupPane(document->GetMarkupList());
            m_markupsFetched = true;
        }
    }
    showPane(pane, true, true);
}

// Returns the first open document marked as the launch document, skipping documents already
// closing.
CSketvonDoc* CMainFrame::launchDocument() const
{
    auto* app = CSketvonApp::instance();
    if (!app)
        return nullptr;
    for (Frame::DocumentBase* base : app->documentManager().documents()) {
        auto* document = qobject_cast<CSketvonDoc*>(base);
        if (document && !document->isClosing() && document->isLaunchDocument())
            return document;
    }
    return nullptr;
}

// This acts only while the document still counts as the launch document, that is before it reports
// isClosing, because launchDocument skips closing documents.
void CMainFrame::OnDocumentClosing(CSketvonDoc* document)
{
    if (!document || document != launchDocument())
        return;
    // The tabs hold the closing drawing's layout ids; a click on one would reach a freed database.
    if (m_outputWnd)
        m_outputWnd->ClearLayoutTabs();
    if (Frame::DockPane* pane = markupPane())
        showPane(pane, false);
    UpdateMarkupPane(nullptr);
    // Reopening the launch drawing fetches its markups again on the next visit to the category.
    m_markupsFetched = false;
}

// Slot is a compare slot, 0 or 1. Choosing the file already held changes nothing; any other file
// closes the held document first. If the open fails, the slot is set to null.
void CMainFrame::ChooseCompareFile(int slot)
{
    auto* app = CSketvonApp::instance();
    if (!app)
        return;
    CPreviewDIB preview;
    const QString path = Frame::chooseFileToOpen(this, CSketvonApp::openFilterText(), preview);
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

// The NEW command is routed so that it creates the result document, which is recognised by not
// having been in the document list beforehand.
void CMainFrame::OnCompareBegin()
{
    auto* app = CSketvonApp::instance();
    if (!app)
        return;
    Frame::WaitCursor wait;
    const QList<Frame::DocumentBase*> before = app->documentManager().documents();
    app->commandRouter().route(CSketvonApp::NewCommand);
    auto* document = qobject_cast<CSketvonDoc*>(activeDocument());
    // Without a new document the active one is a drawing of the user's, which has no
    // engine: it is neither retitled nor filled.
    if (!document || before.contains(document) || !document->GetCompareEngine()) {
        AddOutputLine(QStringLiteral("Error: no new document for the comparison result"));
        return;
    }
    CSketvonView* view = document->GetView();
    document->setTitle(QStringLiteral("比较结果"));
    CSketvonDoc* source = app->GetCompareDoc(0);
    CSketvonDoc* destination = app->GetCompareDoc(1);
    if (!source || !destination)
        return;
    CCompareEngine* engine = document->GetCompareEngine();
    try {
        engine->Compare(source->database(), destination->database(), document->database());
    } catch (const OdError& error) {
        AddOutputLine(QStringLiteral("Error: ") + error.description().toQString());
        // A half-filled result would pass for a finished comparison: it goes, and
        // slot 2 keeps the result it had.
        document->onCloseDocument();
        return;
    }
    // The destination copies now lie on the source copies: the move switch starts
    // checked, so its first use puts them back where they were drawn.
    document->SetCompareTransformState(engine->isAligned() ? 1 : 0);
    // Slot 2 is only replaced after a comparison that completed.
    app->SetCompareDoc(2, document);
    if (view) {
        view->ZoomExtents();
        view->Refresh();
    }
}
