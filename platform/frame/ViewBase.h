#pragma once

#include "CommandTarget.h"

#include <QPointer>
#include <QWidget>

class QPrinter;

namespace Frame {

class ChildFrameBase;
class DocumentBase;

// The key flags that come with every mouse handler, as the drawing code computes with them.
namespace MouseKeys {
constexpr int Left = 0x01;
constexpr int Right = 0x02;
constexpr int Shift = 0x04;
constexpr int Control = 0x08;
constexpr int Middle = 0x10;
} // namespace MouseKeys

// Character codes OnChar gets for the keys that are not text.
namespace CharCodes {
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Enter = 13;
constexpr int Escape = 27;
} // namespace CharCodes

// A document's view: a widget whose Qt events reach handler functions with the values the
// drawing code computes with (client pixels, key flags, wheel steps of 120, character codes
// with repeat count and key flags). It is the first command target of the routing chain.
class ViewBase : public QWidget, public CommandTarget
{
    Q_OBJECT
public:
    explicit ViewBase(QWidget* parent = nullptr);
    ~ViewBase() override;

    DocumentBase* document() const { return m_document.data(); }
    void setDocument(DocumentBase* document);
    // The child frame that holds the view, or null.
    ChildFrameBase* childFrame() const;

    // Runs onInitialUpdate() the first time; later calls do nothing.
    void initialUpdate();
    // Runs onDestroy() once; the child frame calls it before the view goes.
    void destroyView();

    // 8 while Ctrl is held down plus 4 while Shift is held down.
    static int keyState();
    // The key flags of a mouse event: buttons held (or changing) and Shift and Ctrl.
    static int mouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

    void setCursorShape(Qt::CursorShape shape) { setCursor(shape); }
    // Mouse capture: every mouse event reaches this view until released.
    void setCapture();
    void releaseCapture();
    bool hasCapture() const { return m_captured; }

    // Feeds a character to the view as if it had been typed.
    void sendChar(int code, int repeat = 1, int flags = 0) { onChar(code, repeat, flags); }

    // Called by the document for every view but the sender.
    virtual void onUpdate(ViewBase* sender, int hint);

    // Printing on the application's printer: 57607 with the print dialog, 57608
    // without, 57609 in a preview. While a preview runs, 58116 prints from it and
    // 58112 closes it.
    static constexpr int PrintCommand = 57607;
    static constexpr int PrintDirectCommand = 57608;
    static constexpr int PrintPreviewCommand = 57609;
    static constexpr int PreviewPrintCommand = 58116;
    static constexpr int PreviewCloseCommand = 58112;
    // False when nothing was printed (dialog cancelled, printer not ready).
    bool print(bool withDialog);
    void printPreview();
    // The preview that runs, or null.
    static QWidget* activePreview();

protected:
    virtual void onInitialUpdate() {}
    virtual void onSize(int width, int height) { Q_UNUSED(width) Q_UNUSED(height) }
    // True when the background has been dealt with; false lets the base fill it.
    virtual bool onEraseBackground(QPainter& painter) { Q_UNUSED(painter) return false; }
    virtual void onPaint(QPainter& painter) { Q_UNUSED(painter) }
    virtual void onLButtonDown(int flags, const QPoint& point) { Q_UNUSED(flags) Q_UNUSED(point) }
    virtual void onLButtonUp(int flags, const QPoint& point) { Q_UNUSED(flags) Q_UNUSED(point) }
    virtual void onLButtonDblClk(int flags, const QPoint& point) { Q_UNUSED(flags) Q_UNUSED(point) }
    virtual void onRButtonDown(int flags, const QPoint& point) { Q_UNUSED(flags) Q_UNUSED(point) }
    virtual void onRButtonUp(int flags, const QPoint& point) { Q_UNUSED(flags) Q_UNUSED(point) }
    virtual void onMButtonDown(int flags, const QPoint& point) { Q_UNUSED(flags) Q_UNUSED(point) }
    virtual void onMButtonUp(int flags, const QPoint& point) { Q_UNUSED(flags) Q_UNUSED(point) }
    virtual void onMouseMove(int flags, const QPoint& point) { Q_UNUSED(flags) Q_UNUSED(point) }
    // `delta` in steps of 120 per notch, positive away from the user; `point` in client pixels.
    // True when handled.
    virtual bool onMouseWheel(int flags, int delta, const QPoint& point)
    {
        Q_UNUSED(flags) Q_UNUSED(delta) Q_UNUSED(point) return false;
    }
    // `flags`: scan code in bits 0..7, 0x4000 when the key was already down (auto-repeat).
    virtual void onChar(int code, int repeat, int flags) { Q_UNUSED(code) Q_UNUSED(repeat) Q_UNUSED(flags) }
    virtual void onDestroy() {}
    // Draws the printed page; `page` is the printable area in the painter's pixels.
    virtual void onPrint(QPainter& painter, const QRect& page) { Q_UNUSED(painter) Q_UNUSED(page) }

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Tab is a character of the command line, not a focus move.
    bool focusNextPrevChild(bool next) override { Q_UNUSED(next) return false; }

private:
    void printOn(QPrinter* printer);

    QPointer<DocumentBase> m_document;
    bool m_initialised = false;
    bool m_destroyed = false;
    bool m_captured = false;
};

} // namespace Frame
