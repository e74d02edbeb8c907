#pragma once

#include "CommandTarget.h"

#include <QMainWindow>

namespace Frame {

// The program's main window: a QMainWindow holding the documents' child frames as tabs
// of a QMdiArea, with ribbon, status bar and docking panes. It is the command target
// after the active view, its document and its child frame.
class MainFrameBase : public QMainWindow, public CommandTarget
{
    Q_OBJECT
public:
    explicit MainFrameBase(QWidget* parent = nullptr);
    ~MainFrameBase() override;

    // True from the moment a close has been accepted until the frame is gone: calls
    // that would wait for the frame must not wait any more.
    bool isClosing() const { return m_closing; }

signals:
    // Emitted once, when a close of the frame has been accepted (before it goes).
    void closing();

protected:
    // Whether the frame may close now; the default allows it.
    virtual bool canClose() { return true; }
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_closing = false;
};

} // namespace Frame
