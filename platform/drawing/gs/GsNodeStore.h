#pragma once

// Where a model's cache keeps its nodes: in blocks of up to some thousands. The first
// picture of a large drawing makes a node per entity at once, hundreds of thousands of
// them, and a heap block for each cost it more than their work.

#include <cstddef>
#include <vector>

namespace DrawingRuntime {

struct GsNode;

class GsNodeStore {
public:
    GsNodeStore() = default;
    ~GsNodeStore();
    GsNodeStore(const GsNodeStore&) = delete;
    GsNodeStore& operator=(const GsNodeStore&) = delete;

    // A new node, as default-made.
    GsNode* make();
    // The node is no longer used: made afresh, it is handed out again.
    void recycle(GsNode* node);
    // Bytes held, nodes given out or not.
    std::size_t memoryUsage() const;

private:
    struct Block {
        GsNode* nodes = nullptr;
        std::size_t made = 0;
        std::size_t capacity = 0;
    };
    std::vector<Block> m_blocks;
    std::vector<GsNode*> m_free;
};

} // namespace DrawingRuntime
