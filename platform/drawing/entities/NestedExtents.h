#pragma once

// Extents through nested blocks (references, dimensions). Within one outermost
// extents call the boxes of each block's entities are found once and reused by
// every reference to that block, so a block placed many times over through
// nested references costs its entities once, not once per placement. A block
// already on the path of the walk (a block that inserts itself) is left out.

#include "OdDbObjectId.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"

#include <vector>

namespace DrawingRuntime {

class NestedExtents {
public:
    NestedExtents();
    ~NestedExtents();
    NestedExtents(const NestedExtents&) = delete;
    NestedExtents& operator=(const NestedExtents&) = delete;

    // The boxes of the block's entities in the block's coordinates (entities
    // without extents left out); null when the block cannot be opened or repeats
    // on the path of this walk.
    const std::vector<OdGeExtents3d>* partsOf(const OdDbObjectId& block);
};

// The box holding `box` after the transform.
OdGeExtents3d transformedBox(const OdGeExtents3d& box, const OdGeMatrix3d& transform);

} // namespace DrawingRuntime
