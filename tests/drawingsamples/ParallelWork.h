/*
 * Runs indexed calls on a fixed number of threads, each thread taking the next unclaimed index
 * from one shared counter.
 */
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

// Runs work(0) ... work(count - 1) on `jobs` threads.
inline void forEachParallel(std::size_t count, int jobs, const std::function<void(std::size_t)>& work)
{
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < jobs; ++i) {
        threads.emplace_back([&] {
            // The atomic increment gives each index to at most one thread; a thread stops once it
            // draws an index at or past count.
            for (std::size_t index = next++; index < count; index = next++)
                work(index);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}
