#pragma once

#include "OdGeArrays.h"
#include "OdGeInterval.h"
#include "OdGePoint3d.h"

// A bounded parametric curve in space.
class OdGeCurve3d
{
public:
    virtual ~OdGeCurve3d() = default;

    virtual OdGePoint3d evalPoint(double param) const = 0;
    virtual void getInterval(OdGeInterval& interval) const = 0;

    OdGePoint3d startPoint() const;
    OdGePoint3d endPoint() const;
    bool isClosed(const OdGeTol& tol = OdGeContext::gTol) const { return startPoint().isEqualTo(endPoint(), tol); }
    // numSample points (at least 2) at equal parameter steps from start to end.
    void getSamplePoints(int numSample, OdGePoint3dArray& points) const;

protected:
    OdGeCurve3d() = default;
    OdGeCurve3d(const OdGeCurve3d&) = default;
    OdGeCurve3d& operator=(const OdGeCurve3d&) = default;
};
