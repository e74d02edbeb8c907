/*
 * An MDI subwindow that hosts one view and shows its document's title. Closing asks the document
 * first, then closes either the whole document (for its last view) or just this frame.
 * m_destroying makes destroyFrame a one-time step, and makes close events after it accepted
 * without asking.
 */
#include "ChildFrameBase.h"

#include "DocumentBase.h"
#include "ViewBase.h"

#include <QCloseEvent>
#include <QMdiArea>

namespace Frame {

ChildFrameBase::ChildFrameBase(QWidget* parent) : QMdiSubWindow(parent)
{
    // Qt does not delete the frame on close; deletion goes through destroyFrame's deleteLater.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

ChildFrameBase::~ChildFrameBase()
{
    if (m_view)
        m_view->destroyView();
}

void ChildFrameBase::setView(ViewBase* view)
{
    m_view = view;
    setWidget(view);
    if (DocumentBase* doc = document()) {
        // Connected only when the view has a document; nothing here disconnects an earlier
        // connection.
        connect(doc, &DocumentBase::titleChanged, this, &ChildFrameBase::updateTitle);
        updateTitle();
    }
}

DocumentBase* ChildFrameBase::document() const
{
    return m_view ? m_view->document() : nullptr;
}

void ChildFrameBase::destroyFrame()
{
    if (m_destroying)
        return;
    m_destroying = true;
    if (m_view)
        m_view->destroyView();
    hide();
    if (QMdiArea* area = mdiArea())
        area->removeSubWindow(this);
    // Deferred so the frame is freed after the current event rather than inside its own handling.
    deleteLater();
}

void ChildFrameBase::closeEvent(QCloseEvent* event)
{
    if (m_destroying) {
        event->accept();
        return;
    }
    DocumentBase* doc = document();
    if (!doc) {
        event->accept();
        destroyFrame();
        return;
    }
    // canCloseFrame may delete the frame or the document; these pointers turn null if it does.
    QPointer<ChildFrameBase> self(this);
    QPointer<DocumentBase> guard(doc);
    const bool allowed = doc->canCloseFrame(this);
    // Asking may have shown a message; the document may have closed meanwhile.
    if (!allowed || !self || !guard || guard->isClosing()) {
        event->ignore();
        return;
    }
    // The frame of the document's last view takes the document with it.
    const bool lastFrame = doc->views().size() <= 1;
    // Ignored even when closing proceeds, because onCloseDocument or destroyFrame does the
    // teardown.
    event->ignore();
    if (lastFrame)
        doc->onCloseDocument();
    else
        destroyFrame();
}

void ChildFrameBase::updateTitle()
{
    if (DocumentBase* doc = document())
        setWindowTitle(doc->title());
}

} // namespace Frame

