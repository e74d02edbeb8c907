#include "DocumentTemplate.h"

#include "ChildFrameBase.h"
#include "DocumentBase.h"
#include "DocumentManager.h"
#include "FrameApplication.h"
#include "MainFrameBase.h"
#include "ViewBase.h"

#include <memory>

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
    return index >= 0 && index < fields.size() ? fields.at(index) : QString();
}

DocumentBase* DocumentTemplate::openDocumentFile(const QString& path, MainFrameBase* mainFrame)
{
    if (!m_makeDocument || !m_makeFrame || !m_makeView)
        return nullptr;
    DocumentBase* doc = m_makeDocument();
    if (!doc)
        return nullptr;
    doc->setDocumentTemplate(this);
    FrameApplication* app = FrameApplication::instance();
    if (app)
        app->documentManager().addDocument(doc);

    std::unique_ptr<ChildFrameBase> frame(m_makeFrame());
    ViewBase* view = frame ? m_makeView() : nullptr;
    auto discard = [&] {
        frame.reset(); // takes the view with it
        if (app)
            app->documentManager().removeDocument(doc);
        delete doc;
        return nullptr;
    };
    if (!view)
        return discard();
    view->setDocument(doc);
    frame->setView(view);

    if (path.isEmpty()) {
        if (!doc->onNewDocument())
            return discard();
        doc->setTitle(descriptionField(1) + QString::number(++m_untitledCount));
    } else {
        if (!doc->onOpenDocument(path))
            return discard();
        doc->setPathName(path);
    }

    ChildFrameBase* shown = frame.release();
    if (mainFrame)
        mainFrame->addChildFrame(shown);
    view->initialUpdate();
    return doc;
}

} // namespace Frame
