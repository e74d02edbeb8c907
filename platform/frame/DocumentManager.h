#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace Frame {

class DocumentBase;
class DocumentTemplate;
class MainFrameBase;

// The application's templates and open documents. It owns both: a document lives until
// it closes (onCloseDocument) or the manager goes.
class DocumentManager : public QObject
{
    Q_OBJECT
public:
    explicit DocumentManager(QObject* parent = nullptr);
    ~DocumentManager() override;

    void addTemplate(std::unique_ptr<DocumentTemplate> docTemplate);
    DocumentTemplate* firstTemplate() const;

    // Opens `path` through the first template; a document already open on the same
    // path is activated and returned instead. Adds the path to the recent files.
    DocumentBase* openDocumentFile(const QString& path, MainFrameBase* mainFrame);
    // A new, empty document through the first template.
    DocumentBase* newDocument(MainFrameBase* mainFrame);

    QList<DocumentBase*> documents() const;
    int count() const { return documents().size(); }
    DocumentBase* findByPath(const QString& path) const;

    // Closes every document (onCloseDocument), without asking them.
    void closeAllDocuments();

    // Takes a document made by a template; done by the templates.
    void addDocument(DocumentBase* document);
    void removeDocument(DocumentBase* document);

signals:
    void documentAdded(Frame::DocumentBase* document);
    void documentRemoved(Frame::DocumentBase* document);

private:
    std::vector<std::unique_ptr<DocumentTemplate>> m_templates;
    QList<QPointer<DocumentBase>> m_documents;
};

} // namespace Frame
