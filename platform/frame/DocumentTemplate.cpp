/*
 * Makes a new or opened document together with its child frame and view through the three
 * factories, then wires them together. The document is added to the manager before the new or open
 * step runs. A failure at any point deletes the frame, which takes the view, and takes the
 * document back out of the manager. Untitled documents are numbered per template from field 1 of
 * the description.
 */
#include "DocumentTemplate.h"

#include "ChildFrameBase.h"
#include "DocumentBase.h"
#include "DocumentManager.h"
#include "FrameApplication.h"
#include "MainFrameBase.h"
#include "ViewBase.h"

#include <QPointer>

namespace Frame {

DocumentTemplate::DocumentTemplate(const QString& description, DocumentFactory makeDocument, FrameFactory makeFrame,
                                   ViewFactory makeView)
    : m_description(description)
    , m_makeDocument(std::move(makeDocument))
    , m_makeFrame(std::move(makeFrame))
    , m_makeView(std::move(makeView))
{
}

QString DocumentTemplate::descriptionField(int index) const
{
    const QStringList fields = m_description.split(QLatin1Char('\n'));
    // "A\nB" gives "B" for field 1, and an empty string for field 5 or for a negative index.
    return index >= 0 && index < fields.size() ? fields.at(index) : QString();
}

DocumentBase* DocumentTemplate::openDocumentFile(const QString& path, MainFrameBase* mainFrame)
{
    // All three factories are needed; a missing one makes nothing.
    if (!m_makeDocument || !m_makeFrame || !m_makeView)
        return nullptr;
    // Guards on every object, since the steps below can run event loops that delete any of them.
    QPointer<MainFrameBase> frameWindow(mainFrame);
    QPointer<DocumentBase> doc(m_makeDocument());
    if (!doc)
        return nullptr;
    doc->setDocumentTemplate(this);
    FrameApplication* app = FrameApplication::instance();
    if (app)
        app->documentManager().addDocument(doc);

    QPointer<ChildFrameBase> frame(m_makeFrame());
    // No view is made when there is no frame to hold it.
    ViewBase* view = frame ? m_makeView() : nullptr;
    auto discard = [&]() -> DocumentBase* {
        delete frame.data(); // takes the view with it
        if (doc) {
            if (app)
                app->documentManager().removeDocument(doc);
            // A document that began closing meanwhile is already on its way out.
            if (!doc->isClosing())
                delete doc.data();
        }
        return nullptr;
    };
    if (!view)
        return discard();
    view->setDocument(doc);
    frame->setView(view);

    // The new and open steps may show messages and run event loops; what they may have
    // closed meanwhile is checked before it is used.
    const bool made = path.isEmpty() ? doc->onNewDocument() : doc->onOpenDocument(path);
    // The run also fails when the caller gave a main frame and it has gone meanwhile.
    if (!made || !doc || doc->isClosing() || !frame || (mainFrame && !frameWindow))
        return discard();
    if (path.isEmpty())
        doc->setTitle(descriptionField(1) + QString::number(++m_untitledCount));
    else
        doc->setPathName(path);

    // Without a live main frame the frame is not shown anywhere, but the document is still
    // returned.
    if (frameWindow)
        frameWindow->addChildFrame(frame);
    // The initial update runs last, once the view has its document, title and frame.
    view->initialUpdate();
    return doc;
}

} // namespace Frame
