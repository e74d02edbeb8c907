#pragma once

// The B-spline that passes through given points: global interpolation with
// chord-length parameters, knots by averaging and both end tangents (estimated
// where not given), as drawing programs make splines from fit points.

#include "OdGeArrays.h"
#include "OdGeVector3d.h"

namespace DrawingRuntime {

struct SplineFitResult {
    int degree = 0;
    OdGeDoubleArray knots;
    OdGePoint3dArray controlPoints;
    // The parameter of each fit point on the curve.
    OdGeDoubleArray parameters;
};

// The curve of at most the degree given (less when there are too few points)
// through the points in order; a zero tangent is one not given. The knots run
// over the cumulative chord length. False for fewer than two points, for two
// equal consecutive points and for values that are not finite.
bool interpolateSpline(const OdGePoint3dArray& points, int degree, const OdGeVector3d& startTangent,
                       const OdGeVector3d& endTangent, SplineFitResult& result);

} // namespace DrawingRuntime
