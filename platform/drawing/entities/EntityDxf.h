#pragma once

// Shared pieces of the entities' exchange-format filing: the item loops, the
// object coordinate system (points of planar entities are filed in the plane of
// their extrusion direction) and the checked conversions of filed integers.

#include "OdDbEntity.h"
#include "OdDbFiler.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

#include <algorithm>
#include <cmath>

namespace DrawingRuntime {

// Reads the items of one subclass part: everything up to the next subclass marker
// or the end of the object; the marker is left for the next part.
template <class Handler>
void readPart(OdDbDxfFiler* filer, Handler&& handle)
{
    while (!filer->atEOF()) {
        const int code = filer->nextItem();
        if (code < 0)
            return;
        if (code == 100) {
            filer->pushBackItem();
            return;
        }
        handle(code);
    }
}

// Reads the rest of the object whatever its markers say: files without markers
// put all groups of an entity in one run. Items of an embedded object (after 101)
// are skipped, as this runtime keeps no embedded form.
template <class Handler>
void readRest(OdDbDxfFiler* filer, Handler&& handle)
{
    bool embedded = false;
    while (!filer->atEOF()) {
        const int code = filer->nextItem();
        if (code < 0)
            return;
        if (code == 101)
            embedded = true;
        if (code == 100 || embedded)
            continue;
        handle(code);
    }
}

// Takes the part's marker when it is there; files without markers go on without.
inline void skipMarker(OdDbDxfFiler* filer, const OdString& marker)
{
    filer->atSubclassData(marker);
}

inline OdGeVector3d asVector(const OdGePoint3d& p) { return OdGeVector3d(p.x, p.y, p.z); }
inline OdGePoint3d asPoint(const OdGeVector3d& v) { return OdGePoint3d(v.x, v.y, v.z); }

// An extrusion direction from a file: a zero vector stands for the Z axis.
inline OdGeVector3d fileNormal(const OdGePoint3d& p)
{
    const OdGeVector3d v = asVector(p);
    return v.isZeroLength() ? OdGeVector3d::kZAxis : v.normal();
}

inline bool isWorldZ(const OdGeVector3d& normal) { return normal.isEqualTo(OdGeVector3d::kZAxis); }

inline OdGePoint3d ocsToWcs(const OdGePoint3d& p, const OdGeVector3d& normal)
{
    return isWorldZ(normal) ? p : OdGeMatrix3d::planeToWorld(normal) * p;
}

inline OdGePoint3d wcsToOcs(const OdGePoint3d& p, const OdGeVector3d& normal)
{
    return isWorldZ(normal) ? p : OdGeMatrix3d::worldToPlane(normal) * p;
}

inline OdGeVector3d ocsToWcs(const OdGeVector3d& v, const OdGeVector3d& normal)
{
    return isWorldZ(normal) ? v : OdGeMatrix3d::planeToWorld(normal) * v;
}

inline OdGeVector3d wcsToOcs(const OdGeVector3d& v, const OdGeVector3d& normal)
{
    return isWorldZ(normal) ? v : OdGeMatrix3d::worldToPlane(normal) * v;
}

// The angle of a direction in the plane of normal, measured from the plane's X axis.
inline double ocsAngle(const OdGeVector3d& direction, const OdGeVector3d& normal)
{
    const OdGeVector3d d = wcsToOcs(direction, normal);
    return std::atan2(d.y, d.x);
}

inline OdGeVector3d ocsDirection(double angle, const OdGeVector3d& normal)
{
    return ocsToWcs(OdGeVector3d(std::cos(angle), std::sin(angle), 0.0), normal);
}

// A normal given by a caller: a zero vector is refused.
inline OdGeVector3d checkedNormal(const OdGeVector3d& normal)
{
    if (normal.isZeroLength())
        throw OdError(eInvalidInput);
    return normal.normal();
}

// A filed number that must be finite (NaN and infinities from a file are refused).
inline bool isFinite(double value) { return std::isfinite(value); }
inline bool isFinite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The extents of a circular arc in space, from its centre, radius, plane and
// angles (measured in the plane from its X axis).
void addArcExtents(OdGeExtents3d& extents, const OdGePoint3d& center, const OdGeVector3d& normal, double radius,
                   double startAngle, double endAngle);
// The same for an elliptical arc given by its axes (parameters, not angles).
void addEllipseExtents(OdGeExtents3d& extents, const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                       const OdGeVector3d& minorAxis, double startParam, double endParam);

// The extents of a polyline segment from a to b (plane coordinates at the
// elevation) that bulges by the tangent of a quarter of its included angle.
void addBulgeExtents(OdGeExtents3d& extents, const OdGePoint2d& a, const OdGePoint2d& b, double bulge,
                     double elevation, const OdGeVector3d& normal);

constexpr double kTwoPi = 6.283185307179586;

// A polyline segment from a to b (plane coordinates at the elevation) as a line,
// or for a bulge as the arc it stands for, with the owner's properties.
OdDbEntityPtr polylineSegment(const OdDbEntity& owner, const OdGePoint2d& a, const OdGePoint2d& b, double bulge,
                              double elevation, const OdGeVector3d& normal, double thickness);

// Copies of the block's entities (in no database), each transformed, appended to
// the set; the first refusal of a copy's transform is returned with nothing
// appended. A null block gives eInvalidInput.
OdResult explodeBlockEntities(const OdDbObjectId& blockId, const OdGeMatrix3d& transform,
                              OdRxObjectPtrArray& entitySet);

// A transformation an entity can take: every entry finite and the linear part not
// flattening space. Entities refuse any other (eInvalidInput) before changing
// anything; NaN coordinates or a collapsed entity would follow otherwise.
inline bool isUsableTransform(const OdGeMatrix3d& m)
{
    for (const auto& row : m.entry)
        for (double value : row)
            if (!std::isfinite(value))
                return false;
    const OdGeVector3d x = m.getCsXAxis(), y = m.getCsYAxis(), z = m.getCsZAxis();
    const double scale = x.length() * y.length() * z.length();
    return scale > 0.0 && std::isfinite(scale) && std::fabs(x.dotProduct(y.crossProduct(z))) > 1e-12 * scale;
}

// True when the transformation scales the plane of `normal` evenly and keeps its
// angles (no shear): only then do circles and arcs in it stay circular.
inline bool keepsCirclesIn(const OdGeMatrix3d& m, const OdGeVector3d& normal)
{
    const OdGeVector3d x = m * ocsDirection(0.0, normal);
    const OdGeVector3d y = m * normal.crossProduct(ocsDirection(0.0, normal));
    const double length = std::max(x.length(), y.length());
    return length > 0.0 && std::fabs(x.length() - y.length()) <= 1e-9 * std::max(1.0, length)
        && std::fabs(x.dotProduct(y)) <= 1e-9 * std::max(1.0, length * length);
}

} // namespace DrawingRuntime
