#pragma once

#include <QObject>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace Frame {

class MainFrameBase;

// A private window message: its number and what its handler takes and returns. The
// program declares each one once, e.g.
//   using StartRequest = PrivateMessage<0x801, int, int, CSketvonDoc*>;
template <unsigned Number, typename Result, typename... Args>
struct PrivateMessage
{
    static_assert(!std::is_void<Result>::value, "a message handler returns a value (0 when it has nothing to say)");
    static constexpr unsigned number = Number;
    using ResultType = Result;
    using Handler = std::function<Result(Args...)>;
    using Arguments = std::tuple<std::decay_t<Args>...>;
};

// The private messages a window answers. A handler runs on the port's thread (the UI
// thread) only. Three ways in:
//   send()           on the port's thread: a direct call that returns the handler's result;
//   post()           from any thread: a queued call; dropped when the port is gone;
//   sendFromWorker() from another thread: blocks until the handler has run on the port's
//                    thread; returns at once, without a result, when the port is closed or
//                    gone (a closing window must never be waited for).
// Workers never hold the port itself: they hold a Handle, which outlives it safely.
class MessagePort : public QObject
{
    Q_OBJECT

    struct State;

public:
    explicit MessagePort(QObject* parent = nullptr);
    ~MessagePort() override;

    // A port owned by the frame that is closed as soon as a close of the frame has been
    // accepted, before the frame waits for anything.
    static MessagePort* attachTo(MainFrameBase* frame);

    template <class M>
    void handle(typename M::Handler handler)
    {
        m_handlers.insert_or_assign(M::number,
                                    Entry{std::type_index(typeid(typename M::Handler)),
                                          std::make_shared<typename M::Handler>(std::move(handler))});
    }

    // Direct call; the result of an unhandled message is a value-initialised result.
    template <class M, class... A>
    typename M::ResultType send(A&&... args)
    {
        Q_ASSERT(QThread::currentThread() == thread());
        return dispatch<M>(typename M::Arguments(std::forward<A>(args)...));
    }

    // From here on a worker's send returns at once and no queued send runs any more;
    // posts are still delivered while the port exists.
    void close();
    bool isClosed() const;

    // What a worker holds instead of the port.
    class Handle
    {
    public:
        Handle() = default;

        // True when the post was queued; false when the port is gone.
        template <class M, class... A>
        bool post(A&&... args) const
        {
            if (!m_state)
                return false;
            auto state = m_state;
            typename M::Arguments arguments(std::forward<A>(args)...);
            std::lock_guard<std::mutex> lock(state->mutex);
            if (!state->port)
                return false;
            QMetaObject::invokeMethod(
                state->port,
                [state, arguments]() mutable {
                    MessagePort* port = state->currentPort();
                    if (port)
                        port->dispatch<M>(std::move(arguments));
                },
                Qt::QueuedConnection);
            return true;
        }

        // Blocks until the handler has run; empty when the port was closed or gone
        // before the handler started. On the port's own thread this is a direct call.
        template <class M, class... A>
        std::optional<typename M::ResultType> sendFromWorker(A&&... args) const
        {
            using Result = typename M::ResultType;
            if (!m_state)
                return std::nullopt;
            auto state = m_state;
            typename M::Arguments arguments(std::forward<A>(args)...);
            std::unique_lock<std::mutex> lock(state->mutex);
            if (!state->port || state->closed)
                return std::nullopt;
            if (QThread::currentThread() == state->thread) {
                MessagePort* port = state->port;
                lock.unlock();
                return port->dispatch<M>(std::move(arguments));
            }
            auto call = std::make_shared<Call<Result>>();
            QMetaObject::invokeMethod(
                state->port,
                [state, call, arguments]() mutable {
                    std::unique_lock<std::mutex> guard(state->mutex);
                    if (state->closed || !state->port)
                        return; // the sender has been let go already
                    MessagePort* port = state->port;
                    call->started = true;
                    guard.unlock();
                    Result result = port->dispatch<M>(std::move(arguments));
                    guard.lock();
                    call->result = std::move(result);
                    call->finished = true;
                    state->woken.notify_all();
                },
                Qt::QueuedConnection);
            // A handler that has begun is waited for even when the port closes meanwhile:
            // it runs on the port's thread and ends by itself.
            state->woken.wait(lock, [&] {
                return call->finished || (!call->started && (state->closed || !state->port));
            });
            if (!call->finished)
                return std::nullopt;
            return std::move(call->result);
        }

        bool isAlive() const;

    private:
        friend class MessagePort;
        explicit Handle(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };

    Handle handle() const { return Handle(m_state); }

    template <class M, class... A>
    bool post(A&&... args)
    {
        return handle().post<M>(std::forward<A>(args)...);
    }

private:
    template <typename Result>
    struct Call
    {
        bool started = false;
        bool finished = false;
        std::optional<Result> result;
    };

    struct State
    {
        std::mutex mutex;
        std::condition_variable woken;
        MessagePort* port = nullptr; // null once the port is gone
        QThread* thread = nullptr;
        bool closed = false;

        MessagePort* currentPort()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return port;
        }
    };

    struct Entry
    {
        std::type_index type;
        std::shared_ptr<void> handler;
    };

    template <class M>
    typename M::ResultType dispatch(typename M::Arguments arguments)
    {
        const auto it = m_handlers.find(M::number);
        if (it == m_handlers.end())
            return typename M::ResultType{};
        if (it->second.type != std::type_index(typeid(typename M::Handler))) {
            reportMismatch(M::number);
            return typename M::ResultType{};
        }
        // Copied: the handler may replace itself or destroy the port while it runs.
        const std::shared_ptr<void> keep = it->second.handler;
        return std::apply(*static_cast<typename M::Handler*>(keep.get()), std::move(arguments));
    }

    static void reportMismatch(unsigned number);

    std::shared_ptr<State> m_state;
    std::unordered_map<unsigned, Entry> m_handlers;
};

} // namespace Frame
