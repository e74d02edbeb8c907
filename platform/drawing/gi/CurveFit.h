#pragma once

// A smooth curve through given points (centripetal Catmull-Rom), for splines known
// only by their fit points and for splined leaders.

#include "OdGePoint3d.h"

#include <vector>

// The points and, between each two, segmentsPerSpan - 1 more on the curve. Fewer
// than three points come back as they are.
std::vector<OdGePoint3d> odgiCurveThrough(const std::vector<OdGePoint3d>& points, int segmentsPerSpan = 16);
