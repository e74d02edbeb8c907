/*
 * Holds a document's path, title, modified flag and weak links to its views. Its close step tears
 * down the document's frames, leaves the manager's list and schedules its own deletion. Views are
 * held by QPointer, so a deleted view drops out of views() without having to unregister.
 */
#include "DocumentBase.h"

#include "ChildFrameBase.h"
#include "DocumentManager.h"
#include "FrameApplication.h"
#include "ViewBase.h"

#include <QDir>
#include <QFileInfo>

namespace Frame {

DocumentBase::DocumentBase(QObject* parent) : QObject(parent)
{
    // Close routed to this document runs onCloseDocument, or the override of a subclass.
    onCommand(CloseCommand, [this] { onCloseDocument(); });
}

// The document manager holds documents by QPointer, so a deleted one leaves it by itself.
DocumentBase::~DocumentBase() = default;

void DocumentBase::setPathName(const QString& path)
{
    // The title follows the file name, so "docs/notes.txt" gives the title "notes.txt".
    m_path = QDir::fromNativeSeparators(path);
    setTitle(QFileInfo(m_path).fileName());
}

void DocumentBase::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged(m_title);
}

QList<ViewBase*> DocumentBase::views() const
{
    QList<ViewBase*> result;
    for (const QPointer<ViewBase>& view : m_views) {
        // Views deleted elsewhere leave null guards behind; they are skipped here.
        if (view)
            result.append(view.data());
    }
    return result;
}

ViewBase* DocumentBase::firstView() const
{
    const QList<ViewBase*> all = views();
    return all.isEmpty() ? nullptr : all.first();
}

void DocumentBase::addView(ViewBase* view)
{
    // Null and duplicate views are ignored.
    if (!view || views().contains(view))
        return;
    m_views.append(view);
    // The link is made both ways; the duplicate check above stops a second add of the same view.
    if (view->document() != this)
        view->setDocument(this);
}

void DocumentBase::removeView(ViewBase* view)
{
    // Walks backwards so removeAt does not skip an entry, and drops dead guards along the way.
    for (int i = m_views.size() - 1; i >= 0; --i) {
        if (m_views.at(i).isNull() || m_views.at(i).data() == view)
            m_views.removeAt(i);
    }
}

void DocumentBase::updateAllViews(ViewBase* sender, int hint)
{
    // Works on a snapshot, so views that change the view list during their update do not disturb
    // the loop.
    for (ViewBase* view : views()) {
        if (view != sender)
            view->onUpdate(sender, hint);
    }
}

bool DocumentBase::onNewDocument()
{
    m_path.clear();
    setModified(false);
    return true;
}

bool DocumentBase::onOpenDocument(const QString& path)
{
    Q_UNUSED(path)
    setModified(false);
    return true;
}

void DocumentBase::onCloseDocument()
{
    // A second close, for example one routed while frames are being destroyed, returns at once.
    // Once the flag is set, the manager's documents() no longer lists this document.
    if (m_closing)
        return;
    m_closing = true;
    emit closing();
    // The frames go first: each takes its view, whose destroy step still sees the document.
    QList<ChildFrameBase*> frames;
    for (ViewBase* view : views()) {
        // Several views may share one frame, so each frame is destroyed only once.
        if (ChildFrameBase* frame = view->childFrame(); frame && !frames.contains(frame))
            frames.append(frame);
    }
    for (ChildFrameBase* frame : frames)
        frame->destroyFrame();
    if (FrameApplication* app = FrameApplication::instance())
        app->documentManager().removeDocument(this);
    // Deleted later, because the caller may still be running this document's code, such as its
    // Close handler.
    deleteLater();
}

bool DocumentBase::canCloseFrame(ChildFrameBase* frame)
{
    Q_UNUSED(frame)
    return true;
}

} // namespace Frame
