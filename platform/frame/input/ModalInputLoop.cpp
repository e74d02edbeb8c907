/*
 * Runs a nested event loop that ends on an answer, a cancel, the application quitting, or
 * destruction of the watched view or document. It records which of these happened in m_end. Every
 * ending goes through finish(), which keeps only the first reason and exits the loop.
 */
#include "input/ModalInputLoop.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace Frame {

ModalInputLoop::ModalInputLoop(QObject* view, QObject* document)
    : m_view(view), m_document(document), m_watchView(view != nullptr), m_watchDocument(document != nullptr)
{
    if (view)
        connect(view, &QObject::destroyed, this, [this] { finish(End::ViewDestroyed); });
    if (document)
        connect(document, &QObject::destroyed, this, [this] { finish(End::DocumentDestroyed); });
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { finish(End::ApplicationQuit); });
}

ModalInputLoop::~ModalInputLoop() = default;

ModalInputLoop::End ModalInputLoop::exec()
{
    Q_ASSERT(!m_loop);
    // Both are reset on each run, so value() and the result reflect only this run.
    m_end.reset();
    m_value = QVariant();
    if (!viewAlive())
        return *(m_end = End::ViewDestroyed);
    if (!documentAlive())
        return *(m_end = End::DocumentDestroyed);
    if (!QCoreApplication::instance() || QCoreApplication::closingDown())
        return *(m_end = End::ApplicationQuit);

    QEventLoop loop;
    m_loop = &loop;
    loop.exec(QEventLoop::AllEvents);
    m_loop = nullptr;
    // A loop that nobody here ended was ended by QCoreApplication::exit(), which ends every
    // loop of the thread (and makes new ones return at once).
    if (!m_end)
        m_end = End::ApplicationQuit;
    return *m_end;
}

void ModalInputLoop::answer(const QVariant& value)
{
    // A late answer is dropped without overwriting the value of a run that has already ended.
    if (!m_loop || m_end)
        return;
    m_value = value;
    finish(End::Answered);
}

void ModalInputLoop::cancel()
{
    finish(End::Cancelled);
}

void ModalInputLoop::finish(End end)
{
    // The first reason wins. For example, a view destroyed after cancel() still makes exec()
    // return Cancelled.
    if (!m_loop || m_end)
        return;
    m_end = end;
    m_loop->exit();
}

} // namespace Frame
