/*
 * Keeps each thread's stack of entered blocks for each kind of walk; a Step pushes its block on
 * construction and pops it in its destructor, but only when it pushed one.
 */
#include "BlockInsertPath.h"

#include <algorithm>
#include <array>

namespace DrawingRuntime {

BlockInsertPath& BlockInsertPath::current(BlockWalk walk)
{
    // One path per BlockWalk value on each thread, made on the first call; Count sizes the array.
    thread_local std::array<BlockInsertPath, std::size_t(BlockWalk::Count)> paths;
    return paths[std::size_t(walk)];
}

bool BlockInsertPath::contains(OdDbStub* block) const
{
    return std::find(m_blocks.begin(), m_blocks.end(), block) != m_blocks.end();
}

BlockInsertPath::Step::Step(BlockInsertPath& path, const OdDbObjectId& block) : m_path(path)
{
    OdDbStub* stub = block;
    // A null id, a full path or a repeated block enters nothing, and entered() stays false.
    if (!stub || path.m_blocks.size() >= kMaxDepth || path.contains(stub))
        return;
    path.m_blocks.push_back(stub);
    m_entered = true;
}

BlockInsertPath::Step::~Step()
{
    // Pops only what this Step pushed; Steps must end in the reverse order of their making, as
    // nested scopes do.
    if (m_entered)
        m_path.m_blocks.pop_back();
}

} // namespace DrawingRuntime
