#pragma once

#include "CommandTarget.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Frame {

class ChildFrameBase;
class DocumentTemplate;
class ViewBase;

// One open document: its path and title, the modified flag and the views that show it.
// Subclasses give the new, open and close steps; the document is a command target
// after its active view.
class DocumentBase : public QObject, public CommandTarget
{
    Q_OBJECT
public:
    // Close (57602): closes the document with all its frames.
    static constexpr int CloseCommand = 57602;

    explicit DocumentBase(QObject* parent = nullptr);
    ~DocumentBase() override;

    // The full path with "/" separators; empty for a document made by New.
    QString pathName() const { return m_path; }
    // Sets the path and takes the title from its file name.
    void setPathName(const QString& path);
    QString title() const { return m_title; }
    void setTitle(const QString& title);

    bool isModified() const { return m_modified; }
    void setModified(bool modified = true) { m_modified = modified; }

    // In the order they were added.
    QList<ViewBase*> views() const;
    ViewBase* firstView() const;
    void addView(ViewBase* view);
    void removeView(ViewBase* view);
    // Asks every view but `sender` to update itself with `hint`.
    void updateAllViews(ViewBase* sender = nullptr, int hint = 0);

    DocumentTemplate* documentTemplate() const { return m_template; }
    void setDocumentTemplate(DocumentTemplate* docTemplate) { m_template = docTemplate; }

    // The new-document step; false leaves the document unmade.
    virtual bool onNewDocument();
    // The open step for `path`; false leaves the document unopened.
    virtual bool onOpenDocument(const QString& path);
    // Closes every frame of the document, leaves the document list and destroys the
    // document when control returns to the event loop. Subclasses run their own steps
    // around this one.
    virtual void onCloseDocument();
    // Whether `frame` may close now; the default allows it.
    virtual bool canCloseFrame(ChildFrameBase* frame);

    bool isClosing() const { return m_closing; }

signals:
    void titleChanged(const QString& title);
    // Emitted when the document starts closing, before its frames go.
    void closing();

private:
    QString m_path;
    QString m_title;
    bool m_modified = false;
    bool m_closing = false;
    QList<QPointer<ViewBase>> m_views;
    DocumentTemplate* m_template = nullptr;
};

} // namespace Frame
