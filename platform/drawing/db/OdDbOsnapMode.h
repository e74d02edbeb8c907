#pragma once

// Kinds of object-snap points. The mask bit of mode n is 1 << n.

#include <cstdint>

namespace OdDb {
enum OsnapMode {
    kOsModeEnd = 1,      // endpoint
    kOsModeMid = 2,      // midpoint
    kOsModeCen = 3,      // centre
    kOsModeNode = 4,     // node (a point entity)
    kOsModeQuad = 5,     // quadrant
    kOsModeIntersec = 6, // intersection
    kOsModeIns = 7,      // insertion point
    kOsModePerp = 8,     // perpendicular
    kOsModeTan = 9,      // tangent
    kOsModeNear = 10,    // nearest
};
} // namespace OdDb

// Identifies a sub-entity a drawable drew (its selection marker).
using OdGsMarker = std::intptr_t;
