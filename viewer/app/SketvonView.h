#pragma once

#include "Editor/ExEditorObject.h"
#include "InputParser.h"
#include "OdEdInputTracker.h"
#include "OdGePoint3d.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGsLayoutHelper.h"
#include "OdString.h"
#include "ViewBase.h"

#include <QPointer>

#include <functional>

#include "messages/MessagePort.h"

class CSketvonDoc;
class QPainter;

// The view's message 0x465: run a command by name (the text, the echo flag).
using RunCommandMessage = Frame::PrivateMessage<0x465, int, QString, int>;
namespace Frame {
class ModalInputLoop;
}

// The prompt window: white text, centred with word breaks, on grey.
class CMultilineStatic : public QWidget
{
    Q_OBJECT
public:
    explicit CMultilineStatic(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The view of a drawing document: the drawing on a graphics device, panned by a left
// or middle drag and zoomed by the wheel, the editor object driven by the mouse, and
// the commands' prompts answered by the mouse and by typed text.
class CSketvonView : public Frame::ViewBase,
                     public OdGiContextForDbDatabase,
                     public OdExEditorObject::OleDragCallback
{
    Q_OBJECT
public:
    enum InputMode { IdleMode = 1, PointMode = 2, StringMode = 3, DragMode = 4 };
    enum Response { NoResponse = 0, PointPicked = 1, EmptyInput = 2, TextEntered = 5 };

    static constexpr int SetupSnapCommand = 32809;
    static constexpr int MeasureCommand = 32852;

    explicit CSketvonView(QWidget* parent = nullptr);
    ~CSketvonView() override;

    // The drawing context lives with the view, not by references.
    void addRef() override {}
    void release() override {}
    long numRefs() const override { return 1; }

    CSketvonDoc* GetDocument() const;

    void CreateDevice(bool zoomExtents, bool reinitEditor);
    OdGsLayoutHelper* device() const { return m_pDevice.get(); }
    OdGsView* GetGsView() const;
    void ZoomExtents();
    void Refresh();
    void Regen();
    void SetRenderMode(int mode);
    void SyncViewport(bool force);
    QPoint WorldToScreen(const OdGePoint3d& point) const;
    OdGePoint3d ScreenToWorld(const QPoint& pixel) const;

    virtual OdString getString(const OdString& prompt, int options, OdEdStringTracker* tracker);
    virtual OdGePoint3d getPoint(const OdString& prompt, int options, OdEdPointTracker* tracker);
    virtual void ShowPrompt(bool show);
    // Ends the prompt waiting in the view, as Esc would.
    void CancelPrompt();
    // A prompt's loop runs: what comes now comes from the user, not from the command.
    bool inPrompt() const { return m_loop != nullptr; }
    // A prompt waits and nothing has answered it yet.
    bool promptWaiting() const { return m_loop != nullptr && !m_answered; }
    // After a command: neither the prompt window nor the status bar shows a prompt.
    void EndPrompts();

    // Runs a command by name as the view's message 0x465 does.
    void OnRunCommand(const QString& command, bool echo);
    Frame::MessagePort* messagePort() const { return m_port; }
    void OnChar(int key, int repeat, int flags) { onChar(key, repeat, flags); }
    // The snap settings dialog on the editor's snap switch and modes.
    void OnSetupSnap();
    // Command ids run guarded (see GuardedAction.h).
    bool handleCommand(int id) override;

    // OleDragCallback
    bool startDrag(const OdGePoint3d& point) override;

    // Called after every paint the device completed (the program's first-paint report).
    static std::function<void(CSketvonView*)>& paintedHook();
    // For tests only: runs as a sheet is set up for showing (as it is made ready, and
    // once its views are made, in each attempt), so that a test can make one or both
    // attempts fail. Empty in the program.
    static std::function<void()>& sheetSetUpHook();

    int inputMode() const { return m_inputMode; }
    CMultilineStatic* promptWindow() const { return m_prompt; }
    const InputParser& inputParser() const { return m_parser; }
    int renderMode() const { return m_renderMode; }
    ODCOLORREF backgroundColour() const { return m_background; }

protected:
    void onInitialUpdate() override;
    void onSize(int width, int height) override;
    bool onEraseBackground(QPainter& painter) override;
    void onPaint(QPainter& painter) override;
    void onLButtonDown(int flags, const QPoint& point) override;
    void onRButtonDown(int flags, const QPoint& point) override;
    void onMButtonDown(int flags, const QPoint& point) override;
    void onMouseMove(int flags, const QPoint& point) override;
    bool onMouseWheel(int flags, int delta, const QPoint& point) override;
    void onChar(int code, int repeat, int flags) override;
    void onDestroy() override;
    void onPrint(QPainter& painter, const QRect& page) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class TrackerScope;

    OdExEditorObject* editor() const;
    bool ready() const;
    // Runs a handler's work; runtime errors become a message box, never an escape
    // into Qt's event dispatch.
    template <class F>
    void guarded(F&& work);
    void placePrompt();
    // Gives a paper layout being shown its overall viewport and makes it active.
    void showPaperSheet();
    // A device with the current layout's views; null when the layout has none.
    OdGsLayoutHelperPtr setUpDevice(OdGsModule* module);
    // Links the database's viewports to the views of the device shown.
    void relinkViewports();
    // Makes the layout of the device shown the database's current layout again.
    void keepLayoutShown();
    // The layout's name; empty when it cannot be read.
    static QString layoutName(const OdDbObjectId& id);
    void showPromptText(const OdString& prompt);
    // The drawing point a pixel gives a point prompt: on the UCS plane, else on the
    // view's plane. False when the view gives none (a view of no finite size).
    bool placePoint(const QPoint& pixel, OdGePoint3d& point) const;
    // A click at a point prompt that gives no point: the status bar says why.
    void sayClickNotTaken(const QString& why);
    // The status bar's prompt pane: the waiting prompt, then what is typed so far.
    void showTypedText();
    void answer(int response);
    void forgetAnswers();
    void runByName(const QString& name);
    void reportPaintError(const QString& text);

    OdGsLayoutHelperPtr m_pDevice;
    ODCOLORREF m_background = ODRGB(0, 0, 0);
    int m_renderMode = 0;
    QPoint m_oldPoint;
    QPoint m_lastMove{-1, -1};
    int m_inputMode = IdleMode;
    int m_response = NoResponse;
    OdGePoint3d m_pickedPoint;
    OdString m_entered;
    int m_escKey = 0;
    int m_options = 0;
    bool m_cancelled = false;
    InputParser m_parser;
    CMultilineStatic* m_prompt = nullptr;
    Frame::ModalInputLoop* m_loop = nullptr;
    Frame::MessagePort* m_port = nullptr;
    bool m_paintFailed = false;
    bool m_zoomPending = false;
    bool m_answered = false;
    bool m_destroyed = false;
    OdString m_answerText;
    // The prompt the status bar shows, empty while none waits.
    OdString m_promptText;
};
