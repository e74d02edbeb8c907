#pragma once

// The blocks a walk into block definitions has entered, from the outermost in. A
// block that is already on the path inserts itself, directly or through others:
// entering it again would never end, so every walk that follows references into
// their blocks (drawing, extents, copies, colouring, ...) enters each block through
// a Step, which refuses a block already on its path. The walk then leaves that
// reference out and goes on with the rest, so each block of a cycle is walked once.
//
// Each kind of walk keeps its own path on each thread: a walk started inside
// another (extents asked while drawing) does not see the other's blocks as repeats.

#include "OdDbObjectId.h"

#include <cstddef>
#include <vector>

namespace DrawingRuntime {

enum class BlockWalk { Drawing, Extents, Copying, Count };

class BlockInsertPath {
public:
    // Deeper than any drawing nests its blocks; a chain that long without repeating
    // a block still ends before the stack does.
    static constexpr std::size_t kMaxDepth = 512;

    BlockInsertPath() = default;
    BlockInsertPath(const BlockInsertPath&) = delete;
    BlockInsertPath& operator=(const BlockInsertPath&) = delete;

    // The path this thread's walk of that kind is on.
    static BlockInsertPath& current(BlockWalk walk);

    bool contains(OdDbStub* block) const;
    std::size_t depth() const { return m_blocks.size(); }
    bool isEmpty() const { return m_blocks.empty(); }

    // Enters a block for as long as it lives; entered() is false when the block is
    // already on the path (or the path is at its depth limit), and then nothing
    // was entered.
    class Step {
    public:
        Step(BlockInsertPath& path, const OdDbObjectId& block);
        Step(BlockWalk walk, const OdDbObjectId& block) : Step(current(walk), block) {}
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;
        bool entered() const { return m_entered; }

    private:
        BlockInsertPath& m_path;
        bool m_entered = false;
    };

private:
    std::vector<OdDbStub*> m_blocks;
};

} // namespace DrawingRuntime
