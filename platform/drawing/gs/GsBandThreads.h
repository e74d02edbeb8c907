#pragma once

// The threads a device paints the bands of a whole repaint on, beside the thread that
// asks. They wait for the next paint between paints (what a thread keeps for the
// fonts it drew with stays with it) and end with their owner. Handing a paint over
// and back goes through a standard mutex and condition, which the thread sanitizer
// follows: everything written before run() is seen by the tasks, everything the tasks
// wrote is seen after it.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace DrawingRuntime {

class GsBandThreads {
public:
    GsBandThreads() = default;
    ~GsBandThreads();
    GsBandThreads(const GsBandThreads&) = delete;
    GsBandThreads& operator=(const GsBandThreads&) = delete;

    // Runs task(i) for every i below count, 0 on the calling thread and the others on
    // the threads (made when first needed), and returns when all are done. The task
    // must not throw.
    void run(std::size_t count, const std::function<void(std::size_t)>& task);

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<std::thread> m_threads;
    const std::function<void(std::size_t)>* m_task = nullptr;
    std::size_t m_count = 0;
    // The next task to hand out, and how many handed out are not done.
    std::size_t m_next = 0;
    std::size_t m_running = 0;
    bool m_stop = false;
};

} // namespace DrawingRuntime
