#include "SketvonView.h"

#include "SnapSettings.h"

#include "DocumentBase.h"
#include "ExDbCommandContext.h"
#include "ExGlobal.h"
#include "GuardedAction.h"
#include "MainFrm.h"
#include "OdAbstractViewPE.h"
#include "OdDbGsManager.h"
#include "OdDbLayout.h"
#include "OdDbViewport.h"
#include "OdEdExceptions.h"
#include "OdError.h"
#include "PaperSheet.h"
#include "OdRxModule.h"
#include "OdRxVariantValue.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "UndoRecordingPause.h"
#include "dialogs/MessageBox.h"
#include "input/ModalInputLoop.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <utility>

namespace {

const QString kRenderingAborted = QStringLiteral("SKETVON - Rendering aborted");

} // namespace

// --- prompt window

CMultilineStatic::CMultilineStatic(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("promptWindow"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CMultilineStatic::setText(const QString& text)
{
    m_text = text;
    update();
}

void CMultilineStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(192, 192, 192));
    painter.setPen(QColor(255, 255, 255));
    const QRect bounds = painter.boundingRect(rect(), Qt::AlignHCenter | Qt::TextWordWrap, m_text);
    QRect textRect = rect();
    textRect.translate(0, qMax(0, (rect().height() - bounds.height()) / 2));
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_text);
}

// --- the tracker of one prompt

class CSketvonView::TrackerScope
{
public:
    TrackerScope(CSketvonView& view, OdEdInputTracker* tracker, bool snapping)
        : m_view(&view), m_cursor(view.cursor()), m_snapping(snapping)
    {
        OdExEditorObject* editor = view.editor();
        if (editor) {
            editor->setTracker(tracker);
            if (snapping)
                editor->initSnapping(editor->activeTopView(), tracker);
        }
        view.setCursorShape(Qt::CrossCursor);
    }
    ~TrackerScope()
    {
        // The view may have gone while the prompt waited.
        if (!m_view)
            return;
        if (OdExEditorObject* editor = m_view->editor()) {
            editor->setTracker(nullptr);
            if (m_snapping)
                editor->uninitSnapping(editor->activeTopView());
        }
        m_view->setCursor(m_cursor);
    }
    TrackerScope(const TrackerScope&) = delete;
    TrackerScope& operator=(const TrackerScope&) = delete;

private:
    QPointer<CSketvonView> m_view;
    QCursor m_cursor;
    bool m_snapping;
};

// --- the view

CSketvonView::CSketvonView(QWidget* parent) : Frame::ViewBase(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The device paints every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_port = new Frame::MessagePort(this);
    m_port->handle<RunCommandMessage>([this](const QString& command, int echo) {
        OnRunCommand(command, echo != 0);
        return 0;
    });
    onCommand(MeasureCommand, [this] { runByName(QStringLiteral("MeasurePP")); });
    onCommand(SetupSnapCommand, [this] { OnSetupSnap(); });
    const int renderCommands[] = {32810, 32784, 32788, 32791};
    for (int i = 0; i < 4; ++i) {
        onCommand(renderCommands[i], [this, i] { guarded([this, i] {
            SetRenderMode(i + 1);
            SyncViewport(false);
        }); });
    }
    onCommand(32807, [this] { runByName(QStringLiteral("EllipseCloudTag")); });
    onCommand(32861, [this] { runByName(QStringLiteral("RectCloudTag")); });
    onCommand(32862, [this] { runByName(QStringLiteral("RectCloudTag")); });
    onCommand(32863, [this] { runByName(QStringLiteral("TextTag")); });
}

CSketvonView::~CSketvonView()
{
    // The device and its views go before the context they draw through.
    m_pDevice = nullptr;
}

std::function<void(CSketvonView*)>& CSketvonView::paintedHook()
{
    static std::function<void(CSketvonView*)> hook;
    return hook;
}

CSketvonDoc* CSketvonView::GetDocument() const
{
    return qobject_cast<CSketvonDoc*>(document());
}

void CSketvonView::OnSetupSnap()
{
    OdExEditorObject* object = editor();
    if (object == nullptr)
        return;
    // On the heap: the window that owns the dialog may go while it runs.
    QPointer<CSnapSettings> dialog(new CSnapSettings(window()));
    dialog->snapOn = object->isSnapOn() ? 1 : 0;
    dialog->modes = object->getSnapModes();
    const QPointer<CSketvonView> self(this);
    const int result = dialog->runModal();
    if (!dialog)
        return;
    const bool on = dialog->snapOn != 0;
    const unsigned modes = dialog->modes;
    delete dialog.data();
    if (result != Frame::FrameDialog::ResultOk || !self)
        return;
    // Asked again: the editor goes with a view destroyed meanwhile.
    if (OdExEditorObject* after = editor())
        after->setSnapModes(on, modes);
}

OdExEditorObject* CSketvonView::editor() const
{
    // A destroyed view gets no new editor (the kernel makes one on request).
    return m_destroyed ? nullptr : ExGlobal::getViewEditor(this);
}

bool CSketvonView::ready() const
{
    return !m_pDevice.isNull() && m_pDevice->viewAt(0) != nullptr;
}

OdGsView* CSketvonView::GetGsView() const
{
    return m_pDevice.isNull() ? nullptr : m_pDevice->viewAt(0);
}

template <class F>
void CSketvonView::guarded(F&& work)
{
    ViewerGuard::run(window(), std::forward<F>(work));
}

bool CSketvonView::handleCommand(int id)
{
    bool handled = true;
    guarded([&] { handled = Frame::ViewBase::handleCommand(id); });
    return handled;
}

void CSketvonView::runByName(const QString& name)
{
    if (CSketvonDoc* doc = GetDocument())
        doc->ExecuteCommand(name, true, 0);
}

void CSketvonView::OnRunCommand(const QString& command, bool echo)
{
    if (CSketvonDoc* doc = GetDocument())
        doc->ExecuteCommand(command, echo, 0);
}

void CSketvonView::onInitialUpdate()
{
    CSketvonDoc* doc = GetDocument();
    if (!doc || m_destroyed)
        return;
    guarded([&] {
        InitMarkupPen();
        ExDbCommandContext* context = doc->cmdCtx(0);
        doc->SetViewer(this);
        setDatabase(doc->database(), true);
        enableGsModel(true);
        CreateDevice(true, false);
        OdExEditorObject* e = editor();
        e->initialize(m_pDevice.get(), context, this);
        if (context) {
            context->setEditorObject(e);
            // The selection commands find the view through it.
            context->setReservedPointer(this);
        }
        if (!doc->pathName().isEmpty())
            ZoomExtents();
        setCursorShape(Qt::ArrowCursor);
        m_prompt = new CMultilineStatic(this);
        placePrompt();
        m_prompt->hide();
        e->setSnapModes(false, e->getSnapModes() & ~0x400u);
    });
}

void CSketvonView::placePrompt()
{
    if (!m_prompt)
        return;
    const int third = width() / 3;
    m_prompt->setGeometry(third, 0, qMax(1, 2 * third - third), 2 * QFontMetrics(font()).height());
}

void CSketvonView::resizeEvent(QResizeEvent* event)
{
    Frame::ViewBase::resizeEvent(event);
    placePrompt();
}

void CSketvonView::CreateDevice(bool zoomExtents, bool reinitEditor)
{
    OdExEditorObject* e = editor();
    if (!e)
        return;
    if (reinitEditor)
        e->uninitialize();
    OdGsModulePtr module = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv"), true).get());
    if (module.isNull()) {
        Frame::FrameMessageBox::show(window(), QStringLiteral("Can't load vectorization module WinOpenGL.txv"),
                                     kRenderingAborted, Frame::MessageIcon::Stop);
        if (CSketvonApp* app = CSketvonApp::instance())
            app->EndWithError();
        return;
    }
    // The device shown so far stays at hand until its successor works: a set-up that
    // fails must not leave a blank view without an editor.
    OdGsLayoutHelperPtr previous = std::exchange(m_pDevice, OdGsLayoutHelperPtr());
    const OdDbObjectId wanted = database() ? database()->currentLayoutId() : OdDbObjectId();
    bool keptPrevious = false;
    QStringList failures;
    const auto attempt = [&](bool sheet) {
        try {
            if (sheet)
                showPaperSheet();
            m_pDevice = setUpDevice(module);
            return true;
        } catch (const OdError& error) {
            failures << error.description().toQString();
        } catch (const std::exception& error) {
            failures << QString::fromLocal8Bit(error.what());
        }
        return false;
    };
    // A sheet whose own set-up fails is shown as its layout is, without that viewport.
    if (!attempt(true))
        attempt(false);
    if (m_pDevice.isNull() && !previous.isNull()) {
        // Neither worked: the view keeps what it showed, and that layout stays the
        // current one, which the commands, the tabs and the view's handlers go by.
        if (failures.isEmpty())
            failures << QStringLiteral("此布局没有可显示的视图");
        m_pDevice = previous;
        keptPrevious = m_pDevice->layoutId() != wanted;
        try {
            keepLayoutShown();
        } catch (const OdError& error) {
            failures << error.description().toQString();
        }
        relinkViewports();
    }
    previous = nullptr;
    if (!m_pDevice.isNull() && database()) {
        if (zoomExtents)
            ZoomExtents();
        onSize(width(), height());
        update();
        if (reinitEditor)
            e->initialize(m_pDevice.get(), GetDocument() ? GetDocument()->cmdCtx(0) : nullptr, this);
    }
    // Said once the view works again; the box waits for the user.
    if (!failures.isEmpty()) {
        QString reason = failures.join(QStringLiteral("；"));
        if (keptPrevious)
            reason = QStringLiteral("无法切换到布局 %1（%2），仍显示布局 %3")
                         .arg(layoutName(wanted), reason, layoutName(m_pDevice->layoutId()));
        Frame::FrameMessageBox::show(window(), ViewerGuard::failureText(reason));
    }
}

QString CSketvonView::layoutName(const OdDbObjectId& id)
{
    try {
        OdDbLayoutPtr layout = OdDbLayout::cast(id.openObject(OdDb::kForRead).get());
        if (!layout.isNull())
            return layout->getLayoutName().toQString();
    } catch (const OdError&) {
        // A layout that cannot be read has no name to give.
    }
    return QString();
}

void CSketvonView::keepLayoutShown()
{
    OdDbDatabase* db = database();
    const OdDbObjectId shown = m_pDevice->layoutId();
    if (!db || shown.isNull() || db->currentLayoutId() == shown)
        return;
    // Putting back what is shown is no change of the drawing a user could undo.
    const UndoRecordingPause pause(db);
    db->setCurrentLayout(shown);
}

OdGsLayoutHelperPtr CSketvonView::setUpDevice(OdGsModule* module)
{
    OdGsDevicePtr device = module->createDevice();
    device->properties()->putAt(
        OD_T("WindowHWND"),
        OdRxVariantValue::create(OdVariant(OdInt64(reinterpret_cast<quintptr>(static_cast<QWidget*>(this))))));
    setPaletteBackground(m_background);
    OdGsLayoutHelperPtr layout = OdDbGsManager::setupActiveLayoutViews(device, this);
    if (layout.isNull())
        return layout;
    if (sheetSetUpHook() && database() && !database()->getTILEMODE())
        sheetSetUpHook()();
    layout->setBackgroundColor(m_background);
    layout->setLogicalPalette(odcmAcadPalette(m_background), 256);
    if (OdDbDatabase* db = database()) {
        if (layout->numViews() >= 2) {
            const ODCOLORREF border = odcmAcadPalette(m_background)[7];
            for (int i = db->getTILEMODE() ? 0 : 1; i < layout->numViews(); ++i) {
                layout->viewAt(i)->setViewportBorderProperties(border, 1);
                layout->viewAt(i)->setViewportBorderVisibility(true);
            }
        }
    }
    return layout;
}

void CSketvonView::relinkViewports()
{
    // The failed set-up linked the database's viewports to views that went with it.
    for (int i = 0; i < m_pDevice->numViews(); ++i) {
        OdGsView* view = m_pDevice->viewAt(i);
        OdGsClientViewInfo info;
        view->clientViewInfo(info);
        OdDbObjectPtr viewport = OdDbObjectId(info.viewportObjectId).openObject();
        OdDbAbstractViewportDataPtr data = OdDbAbstractViewportData::cast(viewport.get());
        if (!data.isNull())
            data->setGsView(viewport.get(), view);
    }
}

std::function<void()>& CSketvonView::sheetSetUpHook()
{
    static std::function<void()> hook;
    return hook;
}

void CSketvonView::showPaperSheet()
{
    OdDbDatabase* db = database();
    if (!db || db->getTILEMODE())
        return;
    if (sheetSetUpHook())
        sheetSetUpHook()();
    // The sheet is what the view commands of a layout act on, so it needs a viewport
    // object even in a layout written without one. Showing a layout is no change of the
    // drawing a user could undo.
    const UndoRecordingPause pause(db);
    odDbActivatePaperSheet(db->currentLayoutId());
}

void CSketvonView::onSize(int w, int h)
{
    if (!m_pDevice.isNull() && w > 0 && h > 0) {
        m_pDevice->onSize(OdGsDCRect(0, w, h, 0));
        // Views get their size only once laid out: a fit asked for before is done now.
        if (m_zoomPending && isVisible())
            guarded([this] { ZoomExtents(); });
    }
}

bool CSketvonView::onEraseBackground(QPainter&)
{
    return true;
}

void CSketvonView::onPaint(QPainter& painter)
{
    if (!ready() || m_paintFailed) {
        painter.fillRect(rect(), QColor(ODGETRED(m_background), ODGETGREEN(m_background), ODGETBLUE(m_background)));
        return;
    }
    // One painter per widget: the device paints with its own.
    painter.end();
    try {
        m_pDevice->update();
        if (paintedHook())
            paintedHook()(this);
    } catch (const OdError& error) {
        reportPaintError(error.description().toQString());
    } catch (...) {
        reportPaintError(QStringLiteral("Unknown error"));
    }
}

void CSketvonView::reportPaintError(const QString& text)
{
    m_paintFailed = true;
    QPointer<QWidget> owner = window();
    // After the paint: no box runs inside a paint event.
    QTimer::singleShot(0, qApp, [owner, text] {
        Frame::FrameMessageBox::show(owner.data(), text, kRenderingAborted, Frame::MessageIcon::Stop);
        if (CSketvonApp* app = CSketvonApp::instance())
            app->EndWithError();
    });
}

void CSketvonView::ZoomExtents()
{
    OdGsView* view = GetGsView();
    if (!view)
        return;
    m_zoomPending = !isVisible() || width() <= 1 || height() <= 1;
    OdAbstractViewPE::cast(view)->zoomExtents(view, nullptr, 1.02);
    if (CSketvonDoc* doc = GetDocument())
        doc->UpdateZoomLevel(view->projectionMatrix()(0, 0), true);
    update();
}

void CSketvonView::Refresh()
{
    if (!m_pDevice.isNull())
        m_pDevice->invalidate();
    update();
}

void CSketvonView::Regen()
{
    if (m_pDevice.isNull())
        return;
    m_pDevice->invalidate();
    if (OdGsModel* model = m_pDevice->gsModel())
        model->invalidate(OdGsModel::kInvalidateAll);
    update();
}

void CSketvonView::SetRenderMode(int mode)
{
    OdGsView* view = GetGsView();
    if (!view)
        return;
    const auto wanted = static_cast<OdGsView::RenderMode>(mode);
    if (view->mode() != wanted)
        view->setMode(wanted);
    if (view->mode() == wanted) {
        m_renderMode = mode;
        update();
    } else {
        Frame::FrameMessageBox::show(window(), QStringLiteral("Sorry, this render mode is not supported by the current device"),
                                     QStringLiteral("SKETVON"), Frame::MessageIcon::Exclamation);
    }
}

void CSketvonView::SyncViewport(bool force)
{
    OdGsView* view = GetGsView();
    if (!view)
        return;
    OdGsClientViewInfo info;
    view->clientViewInfo(info);
    OdDbObjectPtr viewport = OdDbObjectId(info.viewportObjectId).openObject(OdDb::kForWrite);
    if (viewport.isNull())
        return;
    OdAbstractViewPEPtr vpPE = OdAbstractViewPE::cast(viewport.get());
    OdAbstractViewPEPtr viewPE = OdAbstractViewPE::cast(view);
    if (vpPE.isNull() || viewPE.isNull())
        return;
    const OdGePoint3d target = view->target();
    OdGeVector3d direction = view->position() - target;
    if (direction.isZeroLength()) {
        OdGeVector3d z(0, 0, 1);
        z.transformBy(view->viewingMatrix().inverse());
        direction = z.isZeroLength() ? OdGeVector3d(0, 0, 1) : z.normal();
    }
    const OdGeVector3d up = view->upVector();
    const double fieldWidth = view->fieldWidth();
    const double fieldHeight = view->fieldHeight();
    const bool perspective = view->isPerspective();
    const double lens = viewPE->lensLength(view);
    const bool same = target.isEqualTo(vpPE->target(viewport.get())) &&
        direction.isEqualTo(vpPE->direction(viewport.get())) && up.isEqualTo(vpPE->upVector(viewport.get())) &&
        std::fabs(fieldWidth - vpPE->fieldWidth(viewport.get())) <= 1e-10 &&
        std::fabs(fieldHeight - vpPE->fieldHeight(viewport.get())) <= 1e-10 &&
        std::fabs(lens - vpPE->lensLength(viewport.get())) <= 1e-10 &&
        perspective == vpPE->isPerspective(viewport.get());
    if (!same || force) {
        // The view's target is the centre it shows: the viewport keeps it with no offset
        // beside it. An offset measured from the old centre as well would count every
        // pan twice, and the view made again from the viewport (a tab switch) would
        // show another place.
        vpPE->setView(viewport.get(), target, direction, up, fieldWidth, fieldHeight, perspective, OdGeVector2d());
        vpPE->setLensLength(viewport.get(), lens);
        // The paper's own window is as wide as the view: the sheet comes back with the
        // same field whatever the aspect of its frame was.
        if (OdDbViewportPtr paperWindow = OdDbViewport::cast(viewport.get())) {
            paperWindow->setWidth(fieldWidth);
            paperWindow->setHeight(fieldHeight);
        }
        const OdRxObjectPtr regen = m_pDevice->properties()->getAt(OD_T("RegenCoef"));
        const OdRxVariantValue* value = regen.isNull() ? nullptr : OdRxVariantValue::cast(regen.get()).get();
        if (value && value->value().varType() == OdVariant::kDouble && value->value().getDouble() > 1.0)
            Regen();
    }
    const int mode = view->mode() >= 1 && view->mode() <= 6 ? int(view->mode()) : 0;
    if (vpPE->renderMode(viewport.get()) != mode)
        vpPE->setRenderMode(viewport.get(), mode);
}

QPoint CSketvonView::WorldToScreen(const OdGePoint3d& point) const
{
    OdGsView* view = GetGsView();
    if (!view)
        return QPoint();
    OdGePoint3d p = point;
    p.transformBy(OdAbstractViewPE::cast(view)->worldToEye(view));
    p.transformBy(view->screenMatrix() * view->projectionMatrix());
    return QPoint(int(p.x), int(p.y));
}

OdGePoint3d CSketvonView::ScreenToWorld(const QPoint& pixel) const
{
    OdExEditorObject* e = editor();
    if (!e || !e->isinitial())
        return OdGePoint3d();
    // The point a click on the pixel gives: on the UCS plane where the view meets it,
    // not on the view's own plane, which lies wherever its target happens to be.
    OdGePoint3d point;
    placePoint(pixel, point);
    e->snap(point, e->basePoint());
    return point;
}

// --- prompts

void CSketvonView::showPromptText(const OdString& prompt)
{
    m_promptText = prompt;
    if (m_prompt) {
        m_prompt->setText(prompt.toQString());
        m_prompt->show();
        m_prompt->raise();
    }
    showTypedText();
}

void CSketvonView::showTypedText()
{
    auto* frame = qobject_cast<CMainFrame*>(window());
    if (!frame)
        return;
    const QString typed = m_parser.text().toQString();
    QString line = m_promptText.toQString();
    if (line.isEmpty()) {
        // No prompt waits: what is typed is a command's name.
        if (!typed.isEmpty())
            line = QStringLiteral("命令: ") + typed;
    } else if (!typed.isEmpty()) {
        if (!line.endsWith(QLatin1Char(' ')))
            line += QLatin1Char(' ');
        line += typed;
    }
    frame->SetStatusText(OdString(line), 1);
}

void CSketvonView::EndPrompts()
{
    m_promptText = OdString();
    ShowPrompt(false);
    // The status bar shows the prompt of a waiting command: none waits any more.
    showTypedText();
}

void CSketvonView::ShowPrompt(bool show)
{
    if (!m_prompt)
        return;
    // Hidden, not merely unseen: a prompt shown while the window was not would appear
    // with the window.
    if (show && m_prompt->isHidden())
        m_prompt->show();
    else if (!show && !m_prompt->isHidden())
        m_prompt->hide();
}

void CSketvonView::CancelPrompt()
{
    if (m_loop)
        m_loop->cancel();
}

void CSketvonView::answer(int response)
{
    // The first answer holds: keys typed after it, before the prompt returns, change
    // nothing of it.
    if (m_answered)
        return;
    m_response = response;
    m_answerText = m_entered;
    if (m_loop) {
        m_answered = true;
        m_loop->answer();
    }
}

namespace {

// Restores the view's input mode on every way out of a prompt, unless the view itself
// went while the prompt waited.
class ModeScope
{
public:
    ModeScope(const QObject* view, int& mode, int value) : m_view(view), m_mode(mode), m_previous(mode)
    {
        mode = value;
    }
    ~ModeScope()
    {
        if (m_view)
            m_mode = m_previous;
    }
    ModeScope(const ModeScope&) = delete;
    ModeScope& operator=(const ModeScope&) = delete;

private:
    QPointer<const QObject> m_view;
    int& m_mode;
    int m_previous;
};

} // namespace

void CSketvonView::forgetAnswers()
{
    // The text of an earlier answer is no answer to this prompt.
    m_entered = OdString();
    m_answerText = OdString();
}

OdString CSketvonView::getString(const OdString& prompt, int options, OdEdStringTracker* tracker)
{
    showPromptText(prompt);
    QPointer<CSketvonView> self(this);
    Frame::ModalInputLoop loop(this, document());
    Frame::ModalInputLoop* outer = m_loop;
    int previousOptions = m_options;
    ModeScope mode(this, m_inputMode, StringMode);
    m_response = NoResponse;
    m_cancelled = false;
    m_answered = false;
    forgetAnswers();
    if (tracker)
        m_parser.reset(true);
    m_options = options;
    Frame::ModalInputLoop::End end;
    {
        TrackerScope scope(*this, tracker, (options & 0x40) == 0);
        m_loop = &loop;
        end = loop.exec();
        if (self) {
            m_loop = outer;
            m_options = previousOptions;
            m_answered = false;
        }
    }
    if (!self || end != Frame::ModalInputLoop::End::Answered || m_cancelled) {
        if (self)
            ShowPrompt(false);
        throw OdEdCancel();
    }
    ShowPrompt(false);
    return m_answerText;
}

OdGePoint3d CSketvonView::getPoint(const OdString& prompt, int options, OdEdPointTracker* tracker)
{
    showPromptText(prompt);
    QPointer<CSketvonView> self(this);
    Frame::ModalInputLoop loop(this, document());
    Frame::ModalInputLoop* outer = m_loop;
    int previousOptions = m_options;
    ModeScope mode(this, m_inputMode, PointMode);
    m_response = NoResponse;
    m_cancelled = false;
    m_answered = false;
    forgetAnswers();
    m_options = options;
    Frame::ModalInputLoop::End end;
    {
        TrackerScope scope(*this, tracker, (options & 0x40) == 0);
        m_loop = &loop;
        end = loop.exec();
        if (self) {
            m_loop = outer;
            m_options = previousOptions;
            m_answered = false;
        }
    }
    if (!self || end != Frame::ModalInputLoop::End::Answered || m_cancelled)
        throw OdEdCancel();
    switch (m_response) {
    case PointPicked:
        return m_pickedPoint;
    case EmptyInput:
        throw OdEdEmptyInput();
    default:
        throw OdEdOtherInput(m_answerText);
    }
}

// --- keyboard

namespace {

// Keys such as Ctrl+P or F1 come as control characters: they are never typed text.
// Backspace, Tab, line feed, Enter and Escape have their meaning at the prompt.
bool isTypedText(int code)
{
    switch (code) {
    case Frame::CharCodes::Backspace:
    case Frame::CharCodes::Tab:
    case '\n':
    case Frame::CharCodes::Enter:
    case Frame::CharCodes::Escape:
        return true;
    default:
        break;
    }
    return code >= 0 && QChar::category(uint(code)) != QChar::Other_Control;
}

} // namespace

void CSketvonView::onChar(int code, int repeat, int flags)
{
    Q_UNUSED(flags)
    if (!isTypedText(code))
        return;
    QPointer<CSketvonView> self(this);
    // What is typed shows as it is typed, and goes when the input takes it.
    struct ShowTyped {
        const QPointer<CSketvonView>& view;
        ~ShowTyped()
        {
            if (view)
                view->showTypedText();
        }
    } showTyped{self};
    const bool prompting = m_inputMode == PointMode || m_inputMode == StringMode;
    try {
        m_entered = m_parser.result();
    } catch (const OdEdCancel&) {
        // "^C": the waiting prompt is cancelled; without one only the text goes.
        m_parser.reset(false);
        if (prompting) {
            m_cancelled = true;
            m_entered = OdString("^C");
            answer(TextEntered);
        }
        return;
    }
    if (code == Frame::CharCodes::Backspace) {
        for (int i = 0; i < repeat; ++i)
            m_parser.eraseChar();
    } else if (code == Frame::CharCodes::Escape) {
        m_entered = OdString();
        m_escKey = Frame::CharCodes::Escape;
        m_parser.reset(false);
        if (m_inputMode == IdleMode) {
            guarded([this] {
                OdExEditorObject* e = editor();
                if (ready() && e->unselect())
                    update();
            });
        }
        if (prompting || m_inputMode == IdleMode)
            m_response = TextEntered;
        if (prompting)
            answer(TextEntered);
        return;
    } else {
        for (int i = 0; i < repeat; ++i) {
            if (m_parser.addChar(OdChar(code)))
                continue;
            m_parser.reset(false);
            if (m_inputMode == IdleMode) {
                // Guarded as a button's command is: a failure is said, never thrown
                // through the key handler.
                if (!m_entered.isEmpty())
                    guarded([this, name = m_entered.toQString()] { runByName(name); });
            } else if (prompting) {
                answer(TextEntered);
            }
            break;
        }
    }
    if (!self)
        return;
    if (m_inputMode == StringMode && m_response != TextEntered) {
        guarded([this] {
            OdString typed;
            try {
                typed = m_parser.result();
            } catch (const OdEdCancel&) {
                return;
            }
            OdExEditorObject* e = editor();
            if (typed.toQString() != m_entered.toQString() && ready() && e->trackString(typed)) {
                m_pDevice->invalidate();
                update();
            }
        });
    }
}

// --- mouse

void CSketvonView::onLButtonDown(int flags, const QPoint& point)
{
    m_oldPoint = point;
    if (!ready()) {
        if (m_inputMode == PointMode)
            sayClickNotTaken(QStringLiteral("此处无法取点：视图还没有图形设备，请重新选择布局"));
        return;
    }
    guarded([&] {
        OdExEditorObject* e = editor();
        if (m_inputMode == IdleMode) {
            const QPointer<CSketvonView> self(this);
            const auto click = [&] { return e->OnMouseLeftButtonClick(OdUInt32(flags), point.x(), point.y(), this); };
            CSketvonDoc* doc = GetDocument();
            const bool changed = doc ? doc->RunIdleInput(click) : click();
            if (!self)
                return;
            if (changed)
                update();
            // A box the click began asked for its other corner: that input is over, and
            // no prompt waits in the idle view.
            EndPrompts();
        } else if (m_inputMode == PointMode) {
            OdGePoint3d p;
            if (!placePoint(point, p)) {
                sayClickNotTaken(QStringLiteral("此处无法取点：视图的比例无效，请先按“充满”"));
                return;
            }
            e->snap(p, e->basePoint());
            m_pickedPoint = p;
            answer(PointPicked);
        }
    });
}

void CSketvonView::onRButtonDown(int, const QPoint& point)
{
    m_oldPoint = point;
    // A right click answers a point prompt like Enter; text, keywords and numbers are
    // typed, so their prompts keep waiting.
    if (m_inputMode == PointMode)
        answer(EmptyInput);
}

void CSketvonView::onMButtonDown(int, const QPoint& point)
{
    m_oldPoint = point;
}

void CSketvonView::onMouseMove(int flags, const QPoint& point)
{
    if (!ready())
        return;
    guarded([&] {
        if (auto* frame = qobject_cast<CMainFrame*>(window()))
            frame->ShowCursorPosition(ScreenToWorld(point));
        OdGsView* view = GetGsView();
        OdExEditorObject* e = editor();
        // The buttons held are the event's: a release taken by a prompt's nested loop,
        // or one that reached another window, must not leave the view panning.
        const QPoint from = m_oldPoint;
        m_oldPoint = point;
        if (flags & (Frame::MouseKeys::Left | Frame::MouseKeys::Middle)) {
            OdGeVector3d delta(from.x() - point.x(), from.y() - point.y(), 0.0);
            OdGeMatrix3d toEye = view->screenMatrix() * view->projectionMatrix();
            delta.transformBy(toEye.inverse());
            view->dolly(delta);
            SyncViewport(false);
            update();
            return;
        }
        if ((flags & Frame::MouseKeys::Right) || point == m_lastMove)
            return;
        m_lastMove = point;
        if (m_inputMode == IdleMode) {
            e->OnMouseMove(OdUInt32(flags), point.x(), point.y());
        } else if (m_inputMode == PointMode) {
            OdGePoint3d p;
            if (!placePoint(point, p))
                return;
            if ((m_options & 0x40) == 0)
                e->snap(p, e->basePoint());
            // A tracker that draws may show objects of no model: the overlays go again.
            if (e->trackPoint(p))
                if (OdGsView* top = e->activeTopView())
                    top->invalidateOverlays();
        }
        if (OdGsView* top = e->activeTopView(); top && !top->isValid())
            update();
    });
}

bool CSketvonView::placePoint(const QPoint& pixel, OdGePoint3d& point) const
{
    OdExEditorObject* e = editor();
    if (!e)
        return false;
    point = e->toEyeToWorld(pixel.x(), pixel.y());
    if ((m_options & 0x02) == 0) {
        // A view that looks along the UCS plane meets it nowhere: the point stays on
        // the view's own plane, where the user sees it, rather than being lost.
        OdGePoint3d onUcs = point;
        if (e->toUcsToWorld(onUcs) && std::isfinite(onUcs.x) && std::isfinite(onUcs.y) && std::isfinite(onUcs.z))
            point = onUcs;
    }
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

void CSketvonView::sayClickNotTaken(const QString& why)
{
    // Beside the prompt, which still waits for its point.
    const QString prompt = m_prompt ? m_prompt->text() : QString();
    if (auto* frame = qobject_cast<CMainFrame*>(window()))
        frame->SetStatusText(OdString(prompt.isEmpty() ? why : prompt + QStringLiteral("  ") + why), 1);
}

bool CSketvonView::onMouseWheel(int flags, int delta, const QPoint& point)
{
    if (!ready())
        return false;
    guarded([&] {
        if (editor()->OnMouseWheel(OdUInt32(flags), point.x(), point.y(), short(delta))) {
            SyncViewport(false);
            update();
        }
        if (CSketvonDoc* doc = GetDocument())
            doc->UpdateZoomLevel(GetGsView()->projectionMatrix()(0, 0), false);
    });
    return true;
}

bool CSketvonView::startDrag(const OdGePoint3d&)
{
    ModeScope mode(this, m_inputMode, DragMode);
    return true;
}

void CSketvonView::onDestroy()
{
    if (m_loop)
        m_loop->cancel();
    OdExEditorObject* e = editor();
    // A command of the document may still wait at a prompt of this view: once the
    // editor is freed it must not reach it through the context.
    if (CSketvonDoc* doc = GetDocument()) {
        if (ExDbCommandContext* context = doc->existingCmdCtx())
            context->forgetView(this, e);
    }
    // The device's views may still show the editor's snap markers: they go first.
    e->uninitialize();
    m_pDevice = nullptr;
    ExGlobal::removeViewEditor(this);
    m_destroyed = true;
}

// --- printing

void CSketvonView::onPrint(QPainter& painter, const QRect& page)
{
    OdGsView* view = GetGsView();
    if (!view || !database() || page.isEmpty())
        return;
    guarded([&] {
        OdGsModulePtr module = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv"), true).get());
        if (module.isNull())
            return;
        // The page's pixels, at most 4096 a side.
        const double scale = std::min(1.0, 4096.0 / std::max(page.width(), page.height()));
        const int w = std::max(1, int(page.width() * scale));
        const int h = std::max(1, int(page.height() * scale));
        OdStaticRxObject<OdGiContextForDbDatabase> context;
        context.setDatabase(database(), false);
        context.enableGsModel(true);
        context.setPaletteBackground(m_background);
        OdGsDevicePtr device = module->createBitmapDevice();
        device->setBackgroundColor(m_background);
        device->setLogicalPalette(odcmAcadPalette(m_background), 256);
        OdGsLayoutHelperPtr layout = OdDbGsManager::setupActiveLayoutViews(device, &context);
        if (layout.isNull() || !layout->viewAt(0))
            return;
        layout->onSize(OdGsDCRect(0, w, h, 0));
        // View 0's camera; the field grows to the page's shape.
        OdGsView* printed = layout->viewAt(0);
        printed->setView(view->position(), view->target(), view->upVector(), view->fieldWidth(), view->fieldHeight(),
                         view->isPerspective() ? OdGsView::kPerspective : OdGsView::kParallel);
        printed->setMode(view->mode());
        layout->update();
        QImage image;
        if (layout->getSnapShot(image, OdGsDCRect()) && !image.isNull()) {
            const QSize fitted = image.size().scaled(page.size(), Qt::KeepAspectRatio);
            const QRect target(page.topLeft() + QPoint((page.width() - fitted.width()) / 2,
                                                      (page.height() - fitted.height()) / 2),
                               fitted);
            painter.drawImage(target, image);
        }
        // The device and its views go before the context they draw through.
        layout = nullptr;
        device = nullptr;
    });
}
