#pragma once

// Pattern lines of a hatch: each definition line repeated at its offset across the
// boundary, cut to the inside of the loops (even-odd) and broken into its dashes.
// Everything in the hatch's plane coordinates.

#include "OdDbHostAppServices.h"
#include "OdGePoint2d.h"

#include <cstddef>
#include <vector>

struct HatchSegment {
    OdGePoint2d from;
    OdGePoint2d to;
    bool isDot = false;
};

// Families denser than maxLinesPerFamily lines across the boundary are left out
// (they would be solid grey on any screen and cost without end); at most
// maxSegments segments come back.
std::vector<HatchSegment> hatchPatternSegments(const std::vector<std::vector<OdGePoint2d>>& loops,
                                               const OdHatchPattern& pattern, std::size_t maxLinesPerFamily = 20000,
                                               std::size_t maxSegments = 200000);
