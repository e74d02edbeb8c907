/*
 * Hands out GsNode objects from malloc'd blocks and builds each one in place. Block sizes double
 * from 32 nodes up to the count that fits in 2 MiB. Recycled nodes are handed out again before any
 * new slot is used. Blocks are never moved or freed before the store is destroyed, so node
 * pointers stay valid for the store's lifetime.
 */
#include "GsNodeStore.h"

#include "GsModelCache.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace DrawingRuntime {

namespace {

// Blocks grow from a few nodes, for the many small models, to some megabytes.
constexpr std::size_t kLargestBlock = (std::size_t(2) << 20) / sizeof(GsNode);
constexpr std::size_t kFirstBlock = 32;
static_assert(kLargestBlock > kFirstBlock, "a large block holds many nodes");

} // namespace

GsNodeStore::~GsNodeStore()
{
    for (Block& block : m_blocks) {
        for (std::size_t i = 0; i < block.made; ++i)
            block.nodes[i].~GsNode();
        std::free(block.nodes);
    }
}

GsNode* GsNodeStore::make()
{
    if (!m_free.empty()) {
        GsNode* node = m_free.back();
        m_free.pop_back();
        return node;
    }
    // A new block is added only when there is none or the last is full, so blocks go 32, 64, 128
    // nodes and so on, capped at kLargestBlock.
    if (m_blocks.empty() || m_blocks.back().made == m_blocks.back().capacity) {
        const std::size_t capacity =
            m_blocks.empty() ? kFirstBlock : std::min(m_blocks.back().capacity * 2, kLargestBlock);
        void* memory = std::malloc(capacity * sizeof(GsNode));
        if (!memory)
            throw std::bad_alloc();
        m_blocks.reserve(m_blocks.size() + 1);
        m_blocks.push_back(Block{static_cast<GsNode*>(memory), 0, capacity});
    }
    Block& block = m_blocks.back();
    GsNode* node = new (block.nodes + block.made) GsNode();
    ++block.made;
    return node;
}

void GsNodeStore::recycle(GsNode* node)
{
    // The node is destroyed and then made afresh, so every slot below `made` always holds a live
    // node. The destructor relies on this, since it destroys slots on the free list as well.
    node->~GsNode();
    new (node) GsNode();
    m_free.push_back(node);
}

std::size_t GsNodeStore::memoryUsage() const
{
    // Capacities are counted, not sizes, so the result includes slots that are reserved but not
    // yet built.
    std::size_t bytes = m_free.capacity() * sizeof(GsNode*) + m_blocks.capacity() * sizeof(Block);
    for (const Block& block : m_blocks)
        bytes += block.capacity * sizeof(GsNode);
    return bytes;
}

} // namespace DrawingRuntime
