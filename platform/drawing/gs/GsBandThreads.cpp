/*
 * Hands the bands of one repaint out from a shared counter under one mutex. run() sets the task
 * and count, keeps index 0 for its caller and wakes the pool; pool threads take the other indices
 * one at a time. The last thread to finish wakes run() through m_done.
 */
#include "GsBandThreads.h"

namespace DrawingRuntime {

GsBandThreads::~GsBandThreads()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void GsBandThreads::run(std::size_t count, const std::function<void(std::size_t)>& task)
{
    if (count == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The pool grows to one thread fewer than count, since the caller runs index 0. Threads
        // are never removed, so after a smaller count the extra threads keep waiting.
        while (m_threads.size() + 1 < count)
            m_threads.emplace_back([this] { work(); });
        m_task = &task;
        m_count = count;
        m_next = 1;
        m_running = 0;
    }
    m_wake.notify_all();
    task(0);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_next >= m_count && m_running == 0; });
    m_task = nullptr;
    m_count = 0;
}

void GsBandThreads::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || (m_task && m_next < m_count); });
        if (m_stop)
            return;
        const std::size_t index = m_next++;
        const std::function<void(std::size_t)>& task = *m_task;
        ++m_running;
        // The lock is released while the task runs, so the other threads can take indices at the
        // same time.
        lock.unlock();
        task(index);
        lock.lock();
        --m_running;
        if (m_next >= m_count && m_running == 0)
            m_done.notify_all();
    }
}

} // namespace DrawingRuntime
