#pragma once

// Extents through nested blocks (references, dimensions): a limit on the depth
// ends blocks that contain themselves, and a limit on the entities visited in one
// outermost call ends blocks that nest many references many times over.

namespace DrawingRuntime {

class NestedExtents {
public:
    NestedExtents();
    ~NestedExtents();
    NestedExtents(const NestedExtents&) = delete;
    NestedExtents& operator=(const NestedExtents&) = delete;

    // False when this level is too deep, or the call has visited its share.
    bool allowed() const;
    // Counts one visited entity; false once the share is used up.
    bool visit();

private:
    static constexpr int kMaxDepth = 32;
    static constexpr long kMaxVisits = 1000000;
};

} // namespace DrawingRuntime
