#pragma once

#include "OdGeArrays.h"
#include "OdGeInterval.h"

// A parametric surface: a point and a normal for each (u, v) of its envelope.
class OdGeSurface
{
public:
    virtual ~OdGeSurface() = default;

    virtual OdGePoint3d evalPoint(const OdGePoint2d& param) const = 0;
    // The point, with the unit normal there and, for numDeriv 1, the first
    // derivatives d/du and d/dv.
    virtual OdGePoint3d evalPoint(const OdGePoint2d& param, int numDeriv, OdGeVector3dArray& derivatives,
                                  OdGeVector3d& normal) const = 0;
    virtual void getEnvelope(OdGeInterval& u, OdGeInterval& v) const = 0;

protected:
    OdGeSurface() = default;
    OdGeSurface(const OdGeSurface&) = default;
    OdGeSurface& operator=(const OdGeSurface&) = default;
};
