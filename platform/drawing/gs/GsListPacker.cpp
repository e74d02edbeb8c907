#include "GsListPacker.h"

#include "GsModelCache.h"
#include "GsPackedList.h"

#include <utility>

namespace DrawingRuntime {

namespace {

// Lists per hand-over: enough that the two threads meet a few thousand times for a
// large drawing, not per entity.
constexpr std::size_t kBatchSize = 256;
// One batch being recorded, one being packed and one ready, so neither side waits
// for the other's short stretches.
constexpr std::size_t kBatchCount = 3;
// The room of an unusually large list is not kept for the small ones after it.
constexpr std::size_t kKeptPoints = 1 << 16;

} // namespace

GsListPacker::GsListPacker(GsShapePool& pool, NodeOf nodeOf) : m_pool(pool), m_nodeOf(std::move(nodeOf))
{
    for (std::size_t i = 0; i < kBatchCount; ++i) {
        m_batches.push_back(std::make_unique<Batch>());
        m_batches.back()->entries.resize(kBatchSize);
    }
    m_filling = m_batches.front().get();
    for (std::size_t i = 1; i < kBatchCount; ++i)
        m_free.push_back(m_batches[i].get());
    m_thread = std::thread([this] { run(); });
}

GsListPacker::~GsListPacker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

OdGiDisplayList& GsListPacker::next()
{
    // Lists dropped after a failure come back unpacked.
    OdGiDisplayList& list = m_filling->entries[m_filling->used].list;
    list.clear();
    return list;
}

void GsListPacker::submit(std::size_t index)
{
    add(index, false);
}

void GsListPacker::submitEmpty(std::size_t index)
{
    m_filling->entries[m_filling->used].list.clear();
    add(index, true);
}

void GsListPacker::add(std::size_t index, bool empty)
{
    Entry& entry = m_filling->entries[m_filling->used++];
    entry.index = index;
    entry.empty = empty;
    if (m_filling->used < m_filling->entries.size())
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    queueFilling();
    m_changed.wait(lock, [this] { return !m_free.empty(); });
    takeFree();
}

void GsListPacker::finish()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_filling->used > 0)
        queueFilling();
    m_changed.wait(lock, [this] { return m_full.empty() && !m_busy; });
    if (!m_filling)
        takeFree();
    else if (m_failure)
        std::rethrow_exception(m_failure);
}

void GsListPacker::queueFilling()
{
    m_full.push_back(m_filling);
    m_filling = nullptr;
    m_changed.notify_all();
}

void GsListPacker::takeFree()
{
    m_filling = m_free.back();
    m_free.pop_back();
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void GsListPacker::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_full.empty(); });
        if (m_stop)
            return;
        Batch* batch = m_full.front();
        m_full.pop_front();
        m_busy = true;
        const bool failed = bool(m_failure);
        lock.unlock();
        std::exception_ptr failure;
        if (!failed) {
            try {
                pack(*batch);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        lock.lock();
        // After a failure the rest is dropped: the caller learns of it at its next
        // hand-over and ends the build.
        if (failure && !m_failure)
            m_failure = failure;
        batch->used = 0;
        m_free.push_back(batch);
        m_busy = false;
        m_changed.notify_all();
    }
}

void GsListPacker::pack(Batch& batch)
{
    for (std::size_t i = 0; i < batch.used; ++i) {
        Entry& entry = batch.entries[i];
        GsNode& node = m_nodeOf(entry.index);
        if (entry.empty) {
            node.list.clear();
            node.valid = true;
            continue;
        }
        node.list.pack(entry.list, m_pool);
        // A picture of one view is kept only for overlays, which are drawn again anyway.
        node.valid = !entry.list.viewDependent;
        if (entry.list.points.capacity() > kKeptPoints)
            entry.list = OdGiDisplayList();
        else
            entry.list.clear();
    }
}

} // namespace DrawingRuntime
