#pragma once

#include "CommandTarget.h"

#include <QMdiSubWindow>
#include <QPointer>

namespace Frame {

class DocumentBase;
class ViewBase;

// The frame of one view inside the main frame's tabbed area. Closing it asks the
// document first; closing the last frame of a document closes the document.
class ChildFrameBase : public QMdiSubWindow, public CommandTarget
{
    Q_OBJECT
public:
    explicit ChildFrameBase(QWidget* parent = nullptr);
    ~ChildFrameBase() override;

    // Makes `view` the frame's widget; the frame owns it from then on.
    void setView(ViewBase* view);
    ViewBase* view() const { return m_view.data(); }
    DocumentBase* document() const;

    // Destroys the frame now (its view's destroy step first), without asking anybody.
    void destroyFrame();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void updateTitle();

    QPointer<ViewBase> m_view;
    bool m_destroying = false;
};

} // namespace Frame
