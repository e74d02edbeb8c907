/*
 * A 3D point with the same vector arithmetic and tolerance-based equality as the 2D point;
 * transformations and plane projection take the matrix and plane classes, which are only
 * forward-declared here.
 */
#pragma once

#include "OdGePoint2d.h"
#include "OdGeVector3d.h"

class OdGeMatrix3d;
class OdGePlane;

class OdGePoint3d
{
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    static const OdGePoint3d kOrigin;

    constexpr OdGePoint3d() = default;
    constexpr OdGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

    OdGePoint3d& set(double xx, double yy, double zz)
    {
        x = xx;
        y = yy;
        z = zz;
        return *this;
    }

    // Index 0 gives x, 1 gives y and any other index gives z.
    double operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }

    OdGePoint3d operator+(const OdGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    OdGePoint3d operator-(const OdGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    OdGeVector3d operator-(const OdGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    OdGePoint3d& operator+=(const OdGeVector3d& v) { return set(x + v.x, y + v.y, z + v.z); }
    OdGePoint3d& operator-=(const OdGeVector3d& v) { return set(x - v.x, y - v.y, z - v.z); }
    // Scaling and dividing act on the coordinates, so they scale about the origin.
    OdGePoint3d operator*(double s) const { return {x * s, y * s, z * s}; }
    OdGePoint3d operator/(double s) const { return {x / s, y / s, z / s}; }

    OdGeVector3d asVector() const { return {x, y, z}; }
    // Drops z, which is the orthogonal projection onto the world XY plane.
    OdGePoint2d convert2d() const { return {x, y}; }
    double distanceTo(const OdGePoint3d& p) const { return (*this - p).length(); }
    // As for 2D points, equality is distance within tol.equalPoint, so == is not transitive.
    bool isEqualTo(const OdGePoint3d& p, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }

    // Defined with the matrix and the plane.
    OdGePoint3d& transformBy(const OdGeMatrix3d& matrix);
    OdGePoint3d& rotateBy(double angle, const OdGeVector3d& axis, const OdGePoint3d& center = kOrigin);
    // The foot of the perpendicular from this point, through plane.closestPointTo.
    OdGePoint3d orthoProject(const OdGePlane& plane) const;

    bool operator==(const OdGePoint3d& p) const { return isEqualTo(p); }
    bool operator!=(const OdGePoint3d& p) const { return !isEqualTo(p); }
};

inline const OdGePoint3d OdGePoint3d::kOrigin{0.0, 0.0, 0.0};
