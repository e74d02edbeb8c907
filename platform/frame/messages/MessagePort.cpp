/*
 * Implements the non-template parts of MessagePort. The shared State outlives the port, so Handles
 * held by workers see a null port or a closed flag instead of a dangling pointer.
 */
#include "messages/MessagePort.h"

#include "MainFrameBase.h"

#include <QtGlobal>

namespace Frame {

MessagePort::MessagePort(QObject* parent) : QObject(parent), m_state(std::make_shared<State>())
{
    m_state->port = this;
    m_state->thread = thread();
}

MessagePort::~MessagePort()
{
    // Under the lock, clearing port and waking waiters lets workers whose call has not started
    // return empty, and it makes queued calls skip.
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->closed = true;
    m_state->port = nullptr;
    m_state->woken.notify_all();
}

MessagePort* MessagePort::attachTo(MainFrameBase* frame)
{
    auto* port = new MessagePort(frame);
    connect(frame, &MainFrameBase::closing, port, &MessagePort::close);
    // A frame that is already closing emitted closing() before this connection existed, so the
    // port is closed here instead.
    if (frame->isClosing())
        port->close();
    return port;
}

void MessagePort::close()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->closed = true;
    m_state->woken.notify_all();
}

bool MessagePort::isClosed() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->closed;
}

bool MessagePort::Handle::isAlive() const
{
    if (!m_state)
        return false;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->port != nullptr;
}

void MessagePort::reportMismatch(unsigned number)
{
    qWarning("Frame::MessagePort: message 0x%x was sent with other argument types than its handler takes", number);
}

} // namespace Frame
