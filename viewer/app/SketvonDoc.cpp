#include "SketvonDoc.h"

#include "DocumentManager.h"
#include "GuardedAction.h"
#include "MainFrm.h"
#include "OdDbBlockTable.h"
#include "OdDbDictionary.h"
#include "OdDbLayout.h"
#include "OdDbMText.h"
#include "OdDbSymbolTable.h"
#include "OdDbTables.h"
#include "OdDbText.h"
#include "OdEdCommandStack.h"
#include "OdEdExceptions.h"
#include "OdError.h"
#include "SketvonApp.h"
#include "SketvonView.h"
#include "StringConvert.h"
#include "UndoRecordingPause.h"
#include "ViewRequests.h"
#include "dialogs/MessageBox.h"

#include <QFileInfo>
#include <QMetaObject>

#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

const QString CSketvonDoc::kNoCommandHint = QStringLiteral("Type a command name at the prompt and press 'Enter'");

namespace {

// The symbols a drawing may hold in place of the codes %%130 to %%133.
constexpr ushort kFirstSymbol = 0xE530;

bool isDrawingPath(const QString& path)
{
    const QString suffix = path.right(4).toLower();
    return suffix == QLatin1String(".dwg") || suffix == QLatin1String(".dxf");
}

// Replaces U+E530..U+E533 by "%%130".."%%133"; true when anything changed.
bool replaceSymbols(QString& text)
{
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        const QChar symbol(static_cast<ushort>(kFirstSymbol + i));
        if (text.contains(symbol)) {
            text.replace(symbol, QStringLiteral("%%13%1").arg(i));
            changed = true;
        }
    }
    return changed;
}

int toMarkupCoordinate(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double truncated = std::trunc(value);
    if (truncated >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (truncated <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(truncated);
}

// Clears `busy` however the command ends.
class BusyGuard {
public:
    explicit BusyGuard(int& busy) : m_busy(busy) { m_busy = 1; }
    ~BusyGuard() { m_busy = 0; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    int& m_busy;
};

} // namespace

CSketvonDoc::CSketvonDoc(QObject* parent) : Frame::DocumentBase(parent), m_currentMarkup(this)
{
    m_currentMarkup.rev = 1;
    registerCommands();
    // The commands' texts and errors go to the "命令" pane.
    CSketvonApp* app = CSketvonApp::instance();
    if (auto* frame = app ? qobject_cast<CMainFrame*>(app->mainFrame()) : nullptr)
        connect(this, &CSketvonDoc::output, frame, &CMainFrame::AddOutputLine);
}

CSketvonDoc::~CSketvonDoc()
{
    // The chain's thread posts to this document: it ends first.
    m_viewRequests.reset();
}

bool CSketvonDoc::onNewDocument()
{
    if (!DocumentBase::onNewDocument())
        return false;
    CSketvonApp* app = CSketvonApp::instance();
    if (!app)
        return false;
    m_database = app->createDatabase(true, OdDb::kEnglish);
    m_compareEngine = std::make_unique<CCompareEngine>();
    return true;
}

bool CSketvonDoc::onOpenDocument(const QString& path)
{
    if (!DocumentBase::onOpenDocument(path))
        return false;
    CSketvonApp* app = CSketvonApp::instance();
    QWidget* owner = app ? app->mainFrame() : nullptr;
    try {
        if (!isDrawingPath(path)) {
            Frame::FrameMessageBox::show(owner, QStringLiteral("不识别的图形格式"), QStringLiteral("错误"),
                                         Frame::MessageIcon::Exclamation);
            return false;
        }
        return openDrawing(path);
    } catch (const OdError&) {
        m_database.release();
        m_layoutIds.clear();
        Frame::FrameMessageBox::show(owner, QStringLiteral("Unable to read file"), QStringLiteral("File Read Error"),
                                     Frame::MessageIcon::Exclamation);
        return false;
    }
}

bool CSketvonDoc::openDrawing(const QString& path)
{
    CSketvonApp* app = CSketvonApp::instance();
    if (!app)
        throw OdError(eNotInitializedYet);
    const QString fonts = app->GetExeDir() + QStringLiteral("Fonts/");
    const OdString engFont(fonts + QStringLiteral("eng.shx"));
    const OdString chnFont(fonts + QStringLiteral("chn.shx"));

    const CLaunchInfo* launch = app->GetLaunchInfo();
    const bool launchFile = !launch->localPath.isEmpty() && CLaunchInfo::launchPath(path) == launch->localPath;
    // The service answers while the drawing loads. Without a token it has nothing to
    // answer: a drawing opened on its own asks nothing.
    if (launchFile && !launch->token.isEmpty())
        startViewRequests();

    m_database = app->readFile(OdString(path), true, false, OdSys::kShareDenyNo, OdString());

    OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(m_database->getTextStyleTableId().safeOpenObject(OdDb::kForWrite).get());
    if (styles.isNull())
        throw OdError(eNotThatKindOfClass);
    for (OdDbSymbolTableIteratorPtr it = styles->newIterator(); !it->done(); it->step()) {
        OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::cast(it->getRecord(OdDb::kForWrite).get());
        if (style.isNull() || style->isShapeFile())
            continue;
        style->setFileName(engFont);
        style->setBigFontFileName(chnFont);
    }
    styles.release();

    replaceSymbolsInModelSpace();

    if (!launchFile)
        return true;

    UpdateLayoutExtents();
    m_mainFrame = qobject_cast<CMainFrame*>(app->mainFrame());
    // Lineweights show in the launch drawing as the review expects them.
    m_database->setLWDISPLAY(true);
    // Answers that came during the load make the layouts before the drawing is shown;
    // later ones follow when they come.
    if (!m_viewRequests || m_viewRequests->isFinished())
        showViews(false);
    return true;
}

void CSketvonDoc::startViewRequests()
{
    CSketvonApp* app = CSketvonApp::instance();
    if (!app)
        return;
    try {
        m_viewRequests = std::make_unique<CViewRequestThread>(
            *app->GetLaunchInfo(), ViewRequests::Hosts::configured(),
            [this] { QMetaObject::invokeMethod(this, [this] { viewRequestsEnded(); }, Qt::QueuedConnection); });
    } catch (const std::system_error& error) {
        m_viewRequests.reset();
        emit output(QStringLiteral("/document/api/model/viewtoken: ") + QString::fromLocal8Bit(error.what()));
    }
}

void CSketvonDoc::viewRequestsEnded()
{
    // Shown already (the answers came during the load), or the drawing goes.
    if (!m_viewRequests || isClosing() || m_database.isNull())
        return;
    // A command that runs keeps the layout it started in.
    if (m_busy) {
        m_viewsWaiting = true;
        return;
    }
    // A queued call: nothing may escape it into the event dispatch.
    CSketvonApp* app = CSketvonApp::instance();
    ViewerGuard::run(app ? app->mainFrame() : nullptr, [this] { showViews(true); });
}

void CSketvonDoc::showViews(bool opened)
{
    CSketvonApp* app = CSketvonApp::instance();
    if (std::unique_ptr<CViewRequestThread> requests = std::move(m_viewRequests)) {
        requests->join();
        if (app)
            requests->applyTo(*app->GetLaunchInfo());
        for (const QString& line : requests->lines())
            emit output(line);
    }
    m_viewsWaiting = false;
    const OdDbObjectId shown = m_database->currentLayoutId();
    {
        const UndoRecordingPause pause(opened ? m_database.get() : nullptr);
        // A markup being edited lies on the current layout: it stays current.
        buildLayoutIds(!m_markupEditing);
        // The tab selected names the layout shown: a current layout without a tab gives
        // way to the first tab's.
        if (!m_markupEditing && !m_layoutIds.isEmpty() && !m_layoutIds.contains(m_database->currentLayoutId()))
            m_database->setCurrentLayout(m_layoutIds[0]);
    }
    if (m_mainFrame)
        m_mainFrame->FillLayoutTabs(static_cast<int>(m_layoutIds.size()), m_layoutIds, this);
    const QPointer<CSketvonDoc> self(this);
    if (opened && m_database->currentLayoutId() != shown) {
        if (CSketvonView* view = GetView(); view && view->device()) {
            view->CreateDevice(true, true);
            view->Refresh();
        }
    }
    if (!self || m_database.isNull())
        return;
    if (m_database->currentLayoutId() != shown)
        UpdateLayoutExtents();
    showLayoutTab();
}

void CSketvonDoc::replaceSymbolsInModelSpace()
{
    OdDbBlockTableRecordPtr modelSpace =
        OdDbBlockTableRecord::cast(m_database->getModelSpaceId().safeOpenObject(OdDb::kForRead).get());
    if (modelSpace.isNull())
        throw OdError(eNotThatKindOfClass);
    // Every entity of a large drawing passes here before its first paint: the class is
    // asked first, and only the texts that change are opened for write.
    for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done(); it->step()) {
        OdDbObjectPtr object = it->objectId().safeOpenObject(OdDb::kForRead);
        if (object->isKindOf(OdDbText::desc())) {
            auto* text = dynamic_cast<OdDbText*>(object.get());
            QString value = text ? text->textString().toQString() : QString();
            if (replaceSymbols(value)) {
                text->upgradeOpen();
                text->setTextString(OdString(value));
            }
        } else if (object->isKindOf(OdDbMText::desc())) {
            auto* mtext = dynamic_cast<OdDbMText*>(object.get());
            QString value = mtext ? mtext->contents().toQString() : QString();
            if (replaceSymbols(value)) {
                mtext->upgradeOpen();
                mtext->setContents(OdString(value));
            }
        }
    }
}

void CSketvonDoc::buildLayoutIds(bool makeModelCurrent)
{
    m_layoutIds.clear();
    CSketvonApp* app = CSketvonApp::instance();
    const CLaunchInfo* launch = app->GetLaunchInfo();
    OdDbDictionaryPtr layouts =
        OdDbDictionary::cast(m_database->getLayoutDictionaryId(true).safeOpenObject(OdDb::kForRead).get());
    if (layouts.isNull())
        throw OdError(eNotThatKindOfClass);
    const OdDbObjectId modelSpace = m_database->getModelSpaceId();

    OdDbObjectId modelLayout;
    for (OdDbDictionaryIteratorPtr it = layouts->newIterator(); !it->done(); it->next()) {
        OdDbLayoutPtr layout = OdDbLayout::cast(it->getObject(OdDb::kForWrite).get());
        if (layout.isNull() || layout->getBlockTableRecordId() != modelSpace)
            continue;
        if (launch->viewIdByName.contains(OdStringToCString(layout->getLayoutName()).toLower())) {
            layout->setPSLTSCALE(true);
            modelLayout = it->objectId();
            break;
        }
    }
    if (!modelLayout.isNull()) {
        if (makeModelCurrent)
            m_database->setCurrentLayout(modelLayout);
        m_layoutIds.append(modelLayout);
    }
    for (OdDbDictionaryIteratorPtr it = layouts->newIterator(); !it->done(); it->next()) {
        OdDbLayoutPtr layout = OdDbLayout::cast(it->getObject(OdDb::kForWrite).get());
        if (layout.isNull() || layout->getBlockTableRecordId() == modelSpace)
            continue;
        layout->setPSLTSCALE(true);
        if (launch->viewIdByName.contains(OdStringToCString(layout->getLayoutName()).toLower()))
            m_layoutIds.append(it->objectId());
    }
}

void CSketvonDoc::onCloseDocument()
{
    if (isClosing())
        return;
    // Nothing the service still tells is shown any more.
    if (m_viewRequests)
        m_viewRequests->cancel();
    CSketvonApp* app = CSketvonApp::instance();
    // The markup pane points into the launch document's markups: it lets them go first.
    if (auto* frame = app ? qobject_cast<CMainFrame*>(app->mainFrame()) : nullptr)
        frame->OnDocumentClosing(this);
    if (app) {
        // A file chosen twice for a comparison fills two slots: each goes.
        for (int slot = 0; slot < 3; ++slot) {
            if (app->GetCompareDoc(slot) == this)
                app->SetCompareDoc(slot, nullptr);
        }
    }
    DocumentBase::onCloseDocument();
    if (app && app->documentManager().count() == 0 && app->mainFrame() && !app->mainFrame()->isClosing()
        && !app->isExiting())
        app->postCommand(Frame::FrameApplication::ExitCommand);
}

bool CSketvonDoc::canCloseFrame(Frame::ChildFrameBase* frame)
{
    if (m_busy) {
        CSketvonApp* app = CSketvonApp::instance();
        Frame::FrameMessageBox::show(app ? app->mainFrame() : nullptr,
                                     QStringLiteral("命令正在执行，请先终止命令再退出"), QStringLiteral("提示"),
                                     Frame::MessageIcon::Exclamation);
        return false;
    }
    return DocumentBase::canCloseFrame(frame);
}

OdString CSketvonDoc::getString(const OdString& prompt, int options, OdEdStringTracker* tracker)
{
    // An input being ended for what the user asked meanwhile asks nothing more.
    if (!m_pViewer || m_endingInput)
        throw OdEdCancel();
    return m_pViewer->getString(prompt, options, tracker);
}

OdGePoint3d CSketvonDoc::getPoint(const OdString& prompt, int options, OdEdPointTracker* tracker)
{
    if (!m_pViewer || m_endingInput)
        throw OdEdCancel();
    return m_pViewer->getPoint(prompt, options, tracker);
}

void CSketvonDoc::putString(const OdString& text)
{
    if (text.isEmpty())
        hidePrompt();
    else
        emit output(text.toQString());
}

void CSketvonDoc::putError(const OdString& text)
{
    hidePrompt();
    if (!text.isEmpty())
        emit output(text.toQString());
}

OdUInt32 CSketvonDoc::getKeyState()
{
    return static_cast<OdUInt32>(Frame::ViewBase::keyState());
}

void CSketvonDoc::hidePrompt()
{
    if (m_pViewer)
        m_pViewer->ShowPrompt(false);
}

void CSketvonDoc::endPrompts()
{
    if (m_pViewer)
        m_pViewer->EndPrompts();
}

void CSketvonDoc::refreshView()
{
    if (CSketvonView* view = GetView())
        view->Refresh();
}

ExDbCommandContext* CSketvonDoc::cmdCtx(int followUpCommand)
{
    if (m_commandContext.isNull())
        m_commandContext = ExDbCommandContext::createObject(this, m_database.get(), this);
    m_commandContext->setFollowUpCommand(followUpCommand);
    return m_commandContext.get();
}

namespace {

// The command name of a command line: the text up to its first blank, tab, carriage
// return or line feed.
QString commandNameOf(const QString& command)
{
    int end = 0;
    while (end < command.size() && command.at(end) != QLatin1Char(' ') && command.at(end) != QLatin1Char('\t')
           && command.at(end) != QLatin1Char('\r') && command.at(end) != QLatin1Char('\n'))
        ++end;
    return command.left(end);
}

} // namespace

bool CSketvonDoc::inputWaits() const
{
    // A command asking from its own code is no user's request: it is refused below, as
    // commands do not nest.
    return m_idleInput || (m_busy && m_pViewer && m_pViewer->inPrompt());
}

void CSketvonDoc::endInputThen(std::function<void()> next, const QString& reason)
{
    m_afterInput = std::move(next);
    m_afterInputReason = reason;
    if (m_endingInput)
        return;
    m_endingInput = true;
    CSketvonView* view = m_pViewer.data();
    if (!view)
        return;
    // As the document's other handlers end a running command's prompt: a carriage
    // return first, which answers it with what was typed...
    if (m_busy && (view->inputMode() == CSketvonView::PointMode || view->inputMode() == CSketvonView::StringMode))
        view->OnChar(13, 1, 284);
    // ...then its cancel, when it still waits. Whatever the input asks after that is
    // cancelled at once.
    if (view->promptWaiting())
        view->CancelPrompt();
}

void CSketvonDoc::runAfterInput()
{
    m_endingInput = false;
    m_afterInputReason.clear();
    if (std::function<void()> next = std::exchange(m_afterInput, nullptr))
        next();
}

bool CSketvonDoc::ExecuteCommand(const QString& command, bool echo, int followUpCommand)
{
    if (inputWaits()) {
        // A ribbon command while another command, or a click's box, waits for input:
        // run inside that input it would take the waiting one's points, or leave it
        // waiting under its own prompts. That input ends first; this command runs after.
        QString name = commandNameOf(command);
        if (name.isEmpty())
            name = m_lastCommand;
        endInputThen([this, command, echo, followUpCommand] { ExecuteCommand(command, echo, followUpCommand); },
                     QStringLiteral("执行 ") + name);
        return true;
    }
    const QPointer<CSketvonDoc> self(this);
    const bool outermost = !m_busy;
    bool ran = false;
    try {
        ran = runCommand(command, echo, followUpCommand);
    } catch (...) {
        // Nothing asked for meanwhile runs after an end nobody expected.
        if (self && outermost) {
            m_endingInput = false;
            m_afterInput = nullptr;
        }
        throw;
    }
    if (!self || !outermost)
        return ran;
    if (m_viewsWaiting && !m_busy) {
        m_viewsWaiting = false;
        viewRequestsEnded();
    }
    runAfterInput();
    return ran;
}

bool CSketvonDoc::RunIdleInput(const std::function<bool()>& input)
{
    // Within a command's own input the command decides what runs.
    if (m_idleInput || m_busy)
        return input();
    const QPointer<CSketvonDoc> self(this);
    struct IdleScope {
        const QPointer<CSketvonDoc>& doc;
        ~IdleScope()
        {
            if (doc)
                doc->m_idleInput = false;
        }
    };
    m_afterInput = nullptr;
    m_idleInput = true;
    bool answer = false;
    {
        const IdleScope scope{self};
        try {
            answer = input();
        } catch (...) {
            if (self) {
                m_endingInput = false;
                m_afterInput = nullptr;
            }
            throw;
        }
    }
    if (!self)
        return answer;
    runAfterInput();
    return answer;
}

void CSketvonDoc::sayHowCommandEnded(const QString& name, bool cancelled)
{
    if (m_endingInput) {
        emit output(QStringLiteral("命令 %1 已结束：%2").arg(name, m_afterInputReason));
        return;
    }
    // Typed text the command could not take ended it: said, never silent. A command
    // the text ended by an error has its error line already.
    if (cancelled || m_commandContext.isNull())
        return;
    const OdString untaken = m_commandContext->untakenText();
    if (!untaken.isEmpty())
        emit output(QStringLiteral("命令 %1 已结束：不接受输入“%2”").arg(name, untaken.toQString()));
}

bool CSketvonDoc::runCommand(const QString& command, bool echo, int followUpCommand)
{
    if (m_busy)
        return false;
    ExDbCommandContext* context = cmdCtx(followUpCommand);
    QString name;
    try {
        OdEdCommandStackPtr stack = odedRegCmds();
        name = commandNameOf(command);
        if (name.isEmpty()) {
            if (m_lastCommand.isEmpty()) {
                putString(OdString(kNoCommandHint));
                return false;
            }
            name = m_lastCommand;
        }
        if (echo)
            putString(OdString(QStringLiteral("命令: ") + name));
        OdEdCommandPtr found = stack->lookupCmd(OdString(name));
        if (found.isNull()) {
            putString(OdString(QStringLiteral("Unknown command '%1'").arg(name)));
        } else {
            context->database()->startUndoRecord();
            context->forgetUntakenText();
            {
                BusyGuard busy(m_busy);
                stack->executeCommand(OdString(name), context);
            }
            // Echoed once, before the command's own lines: a second echo after them
            // would read as a new command.
            m_lastCommand = name;
            sayHowCommandEnded(name, false);
            refreshView();
        }
        endPrompts();
        return true;
    } catch (const OdError& error) {
        m_busy = 0;
        // A command left by Esc or an error leaves no prompt on screen either.
        endPrompts();
        // Ended for what the user asked meanwhile: that is its end, not an error.
        if (m_endingInput && dynamic_cast<const OdEdCancel*>(&error))
            sayHowCommandEnded(name, true);
        else
            putString(OdString(QStringLiteral("Error: ")) + error.description());
        refreshView();
        return false;
    } catch (...) {
        // Any other failure is said by whoever ran the command; its prompt goes all the
        // same, or the idle view would still show it.
        m_busy = 0;
        endPrompts();
        throw;
    }
}

CSketvonView* CSketvonDoc::GetView() const
{
    return qobject_cast<CSketvonView*>(firstView());
}

void CSketvonDoc::SetViewer(CSketvonView* viewer)
{
    Q_ASSERT_X(m_pViewer.isNull(), "CSketvonDoc::SetViewer", "m_pViewer==0");
    m_pViewer = viewer;
}

void CSketvonDoc::UpdateLayoutExtents()
{
    m_layoutExtents = OdGeExtents3d();
    if (m_database.isNull())
        return;
    OdDbLayoutPtr layout = OdDbLayout::cast(m_database->currentLayoutId().openObject(OdDb::kForRead).get());
    if (layout.isNull())
        return;
    OdGeExtents3d extents;
    if (layout->getGeomExtents(extents) == eOk)
        m_layoutExtents = extents;
}

OdGePoint3d CSketvonDoc::markupCentre() const
{
    if (!m_layoutExtents.isValidExtents())
        return OdGePoint3d();
    const OdGePoint3d& low = m_layoutExtents.minPoint();
    const OdGePoint3d& high = m_layoutExtents.maxPoint();
    return OdGePoint3d(low.x + (high.x - low.x) * 0.5, low.y + (high.y - low.y) * 0.5, low.z + (high.z - low.z) * 0.5);
}

double CSketvonDoc::markupUnit() const
{
    if (!m_layoutExtents.isValidExtents())
        return 1.0;
    const double width = m_layoutExtents.maxPoint().x - m_layoutExtents.minPoint().x;
    const double height = m_layoutExtents.maxPoint().y - m_layoutExtents.minPoint().y;
    const double unit = (width > height ? width : height) / 512.0;
    return (std::isfinite(unit) && unit > 0.0) ? unit : 1.0;
}

void CSketvonDoc::DrawingToMarkupPoint(const OdGePoint3d& point, int& x, int& y) const
{
    const OdGePoint3d centre = markupCentre();
    const double unit = markupUnit();
    x = toMarkupCoordinate((point.x - centre.x) / unit);
    y = toMarkupCoordinate((point.y - centre.y) / unit);
}

OdGePoint3d CSketvonDoc::MarkupToDrawingPoint(int x, int y) const
{
    const OdGePoint3d centre = markupCentre();
    const double unit = markupUnit();
    return OdGePoint3d(centre.x + x * unit, centre.y + y * unit, 0.0);
}

double CSketvonDoc::MarkupToDrawingLength(double length) const
{
    return length * markupUnit();
}

void CSketvonDoc::SwitchLayout(int index)
{
    if (m_markupEditing || !m_database || index < 0 || index >= int(m_layoutIds.size()))
        return;
    const OdDbObjectId id = m_layoutIds[std::size_t(index)];
    if (inputWaits()) {
        // A point of one space must never reach an input of another: the waiting input
        // ends first, then the layout is shown. The layout is kept by its id, as the
        // list may be built anew meanwhile.
        QString name;
        try {
            OdDbLayoutPtr layout = OdDbLayout::cast(id.openObject(OdDb::kForRead).get());
            if (!layout.isNull())
                name = layout->getLayoutName().toQString();
        } catch (const OdError&) {
            // The line names no layout then.
        }
        endInputThen(
            [this, id] {
                for (int i = 0; i < int(m_layoutIds.size()); ++i) {
                    if (m_layoutIds[std::size_t(i)] == id) {
                        SwitchLayout(i);
                        return;
                    }
                }
            },
            QStringLiteral("切换到布局 ") + name);
        return;
    }
    CSketvonView* shown = GetView();
    // The tab being left keeps its view where the device made anew for it reads it
    // back: its active viewport.
    if (shown && !ViewerGuard::run(shown->window(), [shown] { shown->SyncViewport(false); }))
        return;
    m_database->startUndoRecord();
    try {
        m_database->setCurrentLayout(id);
        UpdateLayoutExtents();
        if (!id.isNull()) {
            OdDbLayoutPtr layout = OdDbLayout::cast(id.safeOpenObject(OdDb::kForWrite).get());
            if (!layout.isNull())
                layout->setThumbnailBitmap(nullptr, 0);
        }
    } catch (const OdError& error) {
        const bool recording = m_database->isUndoRecording();
        m_database->disableUndoRecording(true);
        m_database->undo();
        m_database->disableUndoRecording(!recording);
        emit output(error.description().toQString());
    }
    const QPointer<CSketvonDoc> self(this);
    if (CSketvonView* view = GetView()) {
        ViewerGuard::run(view->window(), [view] { view->CreateDevice(false, true); });
        view->Refresh();
    }
    if (!self || m_database.isNull())
        return;
    // A layout the view could not show gave way to the one it still shows.
    if (m_database->currentLayoutId() != id)
        UpdateLayoutExtents();
    showLayoutTab();
}

void CSketvonDoc::showLayoutTab()
{
    if (m_mainFrame && !m_database.isNull())
        m_mainFrame->ShowLayoutTab(m_database->currentLayoutId());
}
