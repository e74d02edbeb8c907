#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <optional>

class QEventLoop;

namespace Frame {

// The nested event loop of a prompt: it runs until the view answers, the input is
// cancelled, the application quits, or the view or its document is destroyed, and says
// which. Keep it on the caller's stack (never a child of the view). After exec() the caller
// must not touch the view or the document unless viewAlive()/documentAlive() say so.
class ModalInputLoop : public QObject
{
    Q_OBJECT
public:
    enum class End {
        Answered,
        Cancelled,
        ApplicationQuit,
        ViewDestroyed,
        DocumentDestroyed,
    };
    Q_ENUM(End)

    // Either may be null: then it is not watched.
    ModalInputLoop(QObject* view, QObject* document);
    ~ModalInputLoop() override;

    // Runs the loop. Returns at once when a watched object is already gone or the
    // application is on its way out. Not re-entrant.
    End exec();
    bool isRunning() const { return m_loop != nullptr; }

    // End the running loop; ignored when it does not run or has already been ended.
    void answer(const QVariant& value = QVariant());
    void cancel();

    // The value given to answer() by the last run.
    QVariant value() const { return m_value; }

    bool viewAlive() const { return !m_watchView || !m_view.isNull(); }
    bool documentAlive() const { return !m_watchDocument || !m_document.isNull(); }

private:
    void finish(End end);

    QPointer<QObject> m_view;
    QPointer<QObject> m_document;
    bool m_watchView;
    bool m_watchDocument;
    QEventLoop* m_loop = nullptr;
    std::optional<End> m_end;
    QVariant m_value;
};

} // namespace Frame
