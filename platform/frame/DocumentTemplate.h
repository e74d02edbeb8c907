#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Frame {

class ChildFrameBase;
class DocumentBase;
class MainFrameBase;
class ViewBase;

// Makes a document, its child frame and its view together, for New and for Open.
// The description string holds "\n"-separated fields as the resource gives them; field 1
// is the name new documents are titled after ("Sketvon" gives "Sketvon1", "Sketvon2", ...).
class DocumentTemplate
{
public:
    using DocumentFactory = std::function<DocumentBase*()>;
    using FrameFactory = std::function<ChildFrameBase*()>;
    using ViewFactory = std::function<ViewBase*()>;

    DocumentTemplate(const QString& description, DocumentFactory makeDocument, FrameFactory makeFrame,
                     ViewFactory makeView);

    QString description() const { return m_description; }
    QString descriptionField(int index) const;

    // An empty path makes a new document (onNewDocument), any other opens that file
    // (onOpenDocument). On success the frame is shown in `mainFrame`'s tabs, the view
    // gets its initial update and the document is returned; on failure everything made
    // is destroyed and null returned.
    DocumentBase* openDocumentFile(const QString& path, MainFrameBase* mainFrame);

private:
    QString m_description;
    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    ViewFactory m_makeView;
    int m_untitledCount = 0;
};

} // namespace Frame
