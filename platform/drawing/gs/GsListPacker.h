#pragma once

// Packs recorded display lists on a thread of its own while the caller records the
// next ones: the first picture of a large drawing spends about as long recording its
// entities as packing them, and the two need nothing of each other but the list.
//
// The caller records into next() and hands the list over with submit(), naming the
// list's node by an index the packer resolves on its own thread. The packer owns the
// shape pool and the nodes until finish() returns, so nothing else may touch either
// in between.

#include "DisplayList.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace DrawingRuntime {

class GsShapePool;
struct GsNode;

class GsListPacker {
public:
    using NodeOf = std::function<GsNode&(std::size_t index)>;
    GsListPacker(GsShapePool& pool, NodeOf nodeOf);
    // Stops the thread; lists not packed by then are dropped and their nodes stay
    // invalid (they are recorded again when next asked for).
    ~GsListPacker();
    GsListPacker(const GsListPacker&) = delete;
    GsListPacker& operator=(const GsListPacker&) = delete;

    // An empty list to record the next drawable into.
    OdGiDisplayList& next();
    // The list last given by next() becomes the indexed node's.
    void submit(std::size_t index);
    // The indexed node draws nothing and is valid.
    void submitEmpty(std::size_t index);
    // Waits until every list handed over is packed; throws what packing threw.
    void finish();

private:
    struct Entry {
        std::size_t index = 0;
        bool empty = false;
        OdGiDisplayList list;
    };
    struct Batch {
        std::vector<Entry> entries;
        std::size_t used = 0;
    };

    void run();
    void pack(Batch& batch);
    // The list at the end of the batch being filled goes to the indexed node; a full
    // batch is handed to the thread for a free one.
    void add(std::size_t index, bool empty);
    // With the lock held: the batch being filled goes to the thread.
    void queueFilling();
    // With the lock held: a free batch is the one filled; throws what packing threw.
    void takeFree();

    GsShapePool& m_pool;
    NodeOf m_nodeOf;
    std::vector<std::unique_ptr<Batch>> m_batches;
    Batch* m_filling = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch*> m_full;
    std::vector<Batch*> m_free;
    bool m_busy = false;
    bool m_stop = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace DrawingRuntime
