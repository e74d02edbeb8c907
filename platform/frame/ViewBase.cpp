/*
 * Adapts Qt widget events into the handler calls that document views override: mouse and wheel
 * events carry bit flags, and keys and input-method text become character codes with a repeat
 * count and flags. The view registers with a DocumentBase through setDocument, and the document
 * calls onUpdate on it. Each view installs the print command handlers. A single print preview
 * dialog, held in a static pointer shared by all views, decides whether the print commands print
 * directly or act on the running preview. Modal dialogs are created on the heap and checked
 * through QPointer afterwards, because the view or the dialog may be destroyed while they run.
 */
#include "ViewBase.h"

#include "ChildFrameBase.h"
#include "CommandRouter.h"
#include "DocumentBase.h"
#include "FrameApplication.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace Frame {

ViewBase::ViewBase(QWidget* parent) : QWidget(parent)
{
    // The widget paints every pixel itself, so Qt does not clear it first. paintEvent fills the
    // background unless onEraseBackground says it did.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Text composed by an input method (Chinese at the command line) arrives committed.
    setAttribute(Qt::WA_InputMethodEnabled);
    // While a preview runs, printing prints from it and the preview command closes it;
    // both come as their own commands, posted.
    const auto post = [this](int id) {
        // A queued call with this view as context runs later from the event loop, after the
        // current command returns, and is dropped if the view is destroyed first.
        QMetaObject::invokeMethod(this, [id] {
            if (auto* app = FrameApplication::instance())
                app->commandRouter().route(id);
        }, Qt::QueuedConnection);
    };
    // The conditional has void on both sides. With a preview open, the print request is sent on as
    // PreviewPrintCommand, which prints without the dialog and then closes the preview.
    onCommand(PrintCommand, [this, post] { activePreview() ? post(PreviewPrintCommand) : void(print(true)); });
    onCommand(PrintDirectCommand, [this, post] { activePreview() ? post(PreviewPrintCommand) : void(print(false)); });
    onCommand(PrintPreviewCommand, [this, post] { activePreview() ? post(PreviewCloseCommand) : printPreview(); });
    // The preview command shows as checked whenever any view's preview is open, because the dialog
    // pointer is shared by all views.
    CommandTarget::onUpdate(PrintPreviewCommand, [](CommandUpdate& update) { update.setCheck(activePreview() != nullptr); });
    onCommand(PreviewPrintCommand, [this] {
        if (QWidget* preview = activePreview()) {
            print(false);
            preview->close();
        }
    });
    onCommand(PreviewCloseCommand, [] {
        if (QWidget* preview = activePreview())
            preview->close();
    });
}

ViewBase::~ViewBase()
{
    // Capture is released before the view leaves its document. m_document is a QPointer, so it is
    // null if the document has already gone.
    releaseCapture();
    if (m_document)
        m_document->removeView(this);
}

void ViewBase::setDocument(DocumentBase* document)
{
    // Setting the same document again must not remove the view and add it back.
    if (m_document == document)
        return;
    if (m_document)
        m_document->removeView(this);
    m_document = document;
    if (document)
        document->addView(this);
}

ChildFrameBase* ViewBase::childFrame() const
{
    // The nearest ancestor that is a ChildFrameBase, searching up from the direct parent.
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* frame = qobject_cast<ChildFrameBase*>(widget))
            return frame;
    }
    return nullptr;
}

void ViewBase::initialUpdate()
{
    if (m_initialised)
        return;
    // The flag is set before the hook runs, so a call made from inside onInitialUpdate does
    // nothing.
    m_initialised = true;
    onInitialUpdate();
}

void ViewBase::destroyView()
{
    if (m_destroyed)
        return;
    // The flag is set first, so a second call, including one made from onDestroy, returns at once.
    m_destroyed = true;
    releaseCapture();
    onDestroy();
}

int ViewBase::keyState()
{
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    // Example: Ctrl and Shift held down give 8 + 4 = 12. Other modifiers add nothing.
    return (modifiers & Qt::ControlModifier ? 8 : 0) + (modifiers & Qt::ShiftModifier ? 4 : 0);
}

int ViewBase::mouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // Example: the left button held with Shift gives 0x01 | 0x04 = 5, and adding the middle button
    // gives 0x15.
    int flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MouseKeys::Left;
    if (buttons & Qt::RightButton)
        flags |= MouseKeys::Right;
    if (modifiers & Qt::ShiftModifier)
        flags |= MouseKeys::Shift;
    if (modifiers & Qt::ControlModifier)
        flags |= MouseKeys::Control;
    if (buttons & Qt::MiddleButton)
        flags |= MouseKeys::Middle;
    return flags;
}

void ViewBase::setCapture()
{
    if (m_captured)
        return;
    // The flag prevents a second grab, and releaseCapture only releases a grab this view made.
    grabMouse();
    m_captured = true;
}

void ViewBase::releaseCapture()
{
    if (!m_captured)
        return;
    releaseMouse();
    m_captured = false;
}

void ViewBase::onUpdate(ViewBase* sender, int hint)
{
    // The base ignores the sender and hint and only schedules a repaint.
    Q_UNUSED(sender)
    Q_UNUSED(hint)
    update();
}

void ViewBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The handler receives the new client size after Qt has processed the resize.
    onSize(width(), height());
}

void ViewBase::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // Without this fill, areas the subclass does not paint would show stale content, because of
    // WA_OpaquePaintEvent.
    if (!onEraseBackground(painter))
        painter.fillRect(rect(), palette().window());
    onPaint(painter);
}

void ViewBase::mousePressEvent(QMouseEvent* event)
{
    // The flags count the pressed button as held down already.
    const int flags = mouseKeyFlags(event->buttons(), event->modifiers());
    // Only the left, right and middle buttons reach handlers. Other buttons go to QWidget and
    // return early, so the event is not accepted here.
    switch (event->button()) {
    case Qt::LeftButton:
        onLButtonDown(flags, event->pos());
        break;
    case Qt::RightButton:
        onRButtonDown(flags, event->pos());
        break;
    case Qt::MiddleButton:
        onMButtonDown(flags, event->pos());
        break;
    default:
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
}

void ViewBase::mouseReleaseEvent(QMouseEvent* event)
{
    const int flags = mouseKeyFlags(event->buttons(), event->modifiers());
    switch (event->button()) {
    case Qt::LeftButton:
        onLButtonUp(flags, event->pos());
        break;
    case Qt::RightButton:
        onRButtonUp(flags, event->pos());
        break;
    case Qt::MiddleButton:
        onMButtonUp(flags, event->pos());
        break;
    default:
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
}

void ViewBase::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A left double click goes only to onLButtonDblClk and not to onLButtonDown as well.
        onLButtonDblClk(mouseKeyFlags(event->buttons(), event->modifiers()), event->pos());
        event->accept();
        return;
    }
    // Other buttons count as a second press, as they do without the double-click style.
    mousePressEvent(event);
}

void ViewBase::mouseMoveEvent(QMouseEvent* event)
{
    onMouseMove(mouseKeyFlags(event->buttons(), event->modifiers()), event->pos());
    event->accept();
}

void ViewBase::wheelEvent(QWheelEvent* event)
{
    // The vertical wheel delta is used when it is non-zero, otherwise the horizontal one. One
    // notch usually gives 120 or -120.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    const int flags = mouseKeyFlags(event->buttons(), event->modifiers());
    // An ignored wheel event propagates to the parent widget, so an unhandled wheel can still
    // scroll a container.
    if (onMouseWheel(flags, delta, event->position().toPoint()))
        event->accept();
    else
        event->ignore();
}

void ViewBase::keyPressEvent(QKeyEvent* event)
{
    // A repeat count of 0 from Qt still counts as one key.
    const int repeat = qMax(1, event->count());
    // Example: a native scan code of 36 gives 28 in the low byte, and an auto-repeated key adds
    // 0x4000, giving 0x401C. Scan codes below 8 give 0.
    const int flags = int(event->nativeScanCode() >= 8 ? (event->nativeScanCode() - 8) & 0xFF : 0)
        | (event->isAutoRepeat() ? 0x4000 : 0);
    int code = 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        code = CharCodes::Enter;
        break;
    case Qt::Key_Escape:
        code = CharCodes::Escape;
        break;
    case Qt::Key_Backspace:
        code = CharCodes::Backspace;
        break;
    case Qt::Key_Tab:
        code = CharCodes::Tab;
        break;
    default:
        break;
    }
    // These four keys send fixed codes whatever text the event carries, and skip the text loop
    // below.
    if (code != 0) {
        onChar(code, repeat, flags);
        event->accept();
        return;
    }
    const QString text = event->text();
    bool typed = false;
    for (const QChar c : text) {
        // Control characters other than the ones above (Ctrl+letter) reach OnChar as their codes too.
        if (c.unicode() == 0x7F)
            continue;
        onChar(c.unicode(), repeat, flags);
        typed = true;
    }
    // A key whose text is empty, or only 0x7F, is passed to QWidget so that shortcuts and parents
    // can handle it.
    if (typed)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

} // namespace Frame

namespace Frame {

void ViewBase::inputMethodEvent(QInputMethodEvent* event)
{
    // Only committed text is delivered. Preedit text shown while composing never reaches onChar.
    const QString text = event->commitString();
    // Each character as typed; a character outside the BMP comes as one code.
    for (const uint code : text.toUcs4())
        onChar(int(code), 1, 0);
    event->accept();
}

} // namespace Frame

namespace Frame {

namespace {

QPointer<QPrintPreviewDialog>& previewDialog()
{
    // One slot shared by every view. QPointer clears it when the dialog is deleted, so
    // activePreview goes back to null.
    static QPointer<QPrintPreviewDialog> dialog;
    return dialog;
}

} // namespace

void ViewBase::printOn(QPrinter* printer)
{
    QPainter painter;
    // begin fails when the printer cannot be opened, and then nothing is drawn.
    if (!painter.begin(printer))
        return;
    // The page rectangle starts at the origin and has the size of the printable area in device
    // pixels at the printer's resolution.
    const QRect page(QPoint(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());
    onPrint(painter, page);
    painter.end();
}

namespace {

} // namespace

QWidget* ViewBase::activePreview()
{
    return previewDialog().data();
}

bool ViewBase::print(bool withDialog)
{
    auto* app = FrameApplication::instance();
    if (!app)
        return false;
    QPrinter* printer = app->printer();
    if (withDialog) {
        // On the heap under a guard: the view may go while the dialog runs.
        QPointer<ViewBase> self(this);
        QPointer<QPrintDialog> dialog = new QPrintDialog(printer, window());
        const int result = dialog->exec();
        // The dialog may already be gone, destroyed with its parent window. Deleting the null
        // pointer is then harmless.
        delete dialog.data();
        if (!self || result != QDialog::Accepted)
            return false;
    }
    // Without the dialog, printing goes straight to the application printer with its current
    // settings.
    if (!printer->isValid())
        return false;
    printOn(printer);
    return true;
}

void ViewBase::printPreview()
{
    auto* app = FrameApplication::instance();
    // Only one preview can run at a time across all views. A second request while one is open does
    // nothing.
    if (!app || previewDialog())
        return;
    QPrinter* printer = app->printer();
    QPointer<ViewBase> self(this);
    QPointer<QPrintPreviewDialog> dialog = new QPrintPreviewDialog(printer, window());
    // The pointer is stored before exec, so commands routed while the dialog runs see the preview
    // as active.
    previewDialog() = dialog;
    // The preview calls back every time it needs pages, such as on page setup changes. With this
    // view as the connection context, the callback stops if the view is destroyed.
    connect(dialog.data(), &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { printOn(target); });
    dialog->exec();
    delete dialog.data();
    Q_UNUSED(self)
}

} // namespace Frame
