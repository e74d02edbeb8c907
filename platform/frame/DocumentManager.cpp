/*
 * Owns the document templates outright and tracks open documents by QPointer, making each document
 * its QObject child. Opening goes through the first template unless a document on the same path is
 * already open, in which case that document is activated. Documents that are closing are left out
 * of every list and lookup, and removal prunes dead entries and signals only for real removals.
 */
#include "DocumentManager.h"

#include "DocumentBase.h"
#include "DocumentTemplate.h"
#include "FrameApplication.h"
#include "MainFrameBase.h"
#include "ViewBase.h"
#include "ChildFrameBase.h"

#include <QDir>

namespace Frame {

DocumentManager::DocumentManager(QObject* parent) : QObject(parent) {}

DocumentManager::~DocumentManager()
{
    // The list is emptied before the deletes, so a removeDocument reached during them finds
    // nothing to remove. Closing documents are not in the snapshot; they are still QObject
    // children and go with the manager.
    const QList<DocumentBase*> open = documents();
    m_documents.clear();
    qDeleteAll(open);
}

void DocumentManager::addTemplate(std::unique_ptr<DocumentTemplate> docTemplate)
{
    if (docTemplate)
        m_templates.push_back(std::move(docTemplate));
}

DocumentTemplate* DocumentManager::firstTemplate() const
{
    return m_templates.empty() ? nullptr : m_templates.front().get();
}

DocumentBase* DocumentManager::openDocumentFile(const QString& path, MainFrameBase* mainFrame)
{
    // An empty path means New.
    if (path.isEmpty())
        return newDocument(mainFrame);
    if (DocumentBase* open = findByPath(path)) {
        // Only the first view's frame is activated, and only when there is a main frame to do it.
        if (ViewBase* view = open->firstView(); view && mainFrame) {
            if (ChildFrameBase* frame = view->childFrame())
                mainFrame->activateChildFrame(frame);
        }
        // Returning an already open document does not touch the recent files.
        return open;
    }
    DocumentTemplate* docTemplate = firstTemplate();
    if (!docTemplate)
        return nullptr;
    DocumentBase* doc = docTemplate->openDocumentFile(path, mainFrame);
    if (doc) {
        if (FrameApplication* app = FrameApplication::instance())
            app->profile().addRecentFile(doc->pathName());
    }
    return doc;
}

DocumentBase* DocumentManager::newDocument(MainFrameBase* mainFrame)
{
    DocumentTemplate* docTemplate = firstTemplate();
    return docTemplate ? docTemplate->openDocumentFile(QString(), mainFrame) : nullptr;
}

QList<DocumentBase*> DocumentManager::documents() const
{
    QList<DocumentBase*> result;
    for (const QPointer<DocumentBase>& doc : m_documents) {
        if (doc && !doc->isClosing())
            result.append(doc.data());
    }
    return result;
}

DocumentBase* DocumentManager::findByPath(const QString& path) const
{
    // Both sides are cleaned, so "a/./b.txt" matches a document at "a/b.txt". The comparison is
    // case-sensitive.
    const QString wanted = QDir::cleanPath(QDir::fromNativeSeparators(path));
    for (DocumentBase* doc : documents()) {
        // Untitled documents have an empty path and never match.
        if (!doc->pathName().isEmpty() && QDir::cleanPath(doc->pathName()) == wanted)
            return doc;
    }
    return nullptr;
}

void DocumentManager::closeAllDocuments()
{
    // Each document is closed from a snapshot, as closing marks it and changes documents().
    for (DocumentBase* doc : documents())
        doc->onCloseDocument();
}

void DocumentManager::addDocument(DocumentBase* document)
{
    if (!document || documents().contains(document))
        return;
    // Reparenting makes the manager the QObject owner.
    document->setParent(this);
    m_documents.append(document);
    emit documentAdded(document);
}

void DocumentManager::removeDocument(DocumentBase* document)
{
    bool removed = false;
    for (int i = m_documents.size() - 1; i >= 0; --i) {
        // Dead guards are dropped too, but they alone do not count as a removal.
        if (m_documents.at(i).isNull() || m_documents.at(i).data() == document) {
            removed = removed || m_documents.at(i).data() == document;
            m_documents.removeAt(i);
        }
    }
    if (removed)
        emit documentRemoved(document);
}

} // namespace Frame
