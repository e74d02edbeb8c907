/*
 * A 2D point with tolerance-based equality; differences of points are vectors, and points move by
 * vectors.
 */
#pragma once

#include "OdGeVector2d.h"

class OdGePoint2d
{
public:
    double x = 0.0;
    double y = 0.0;

    static const OdGePoint2d kOrigin;

    constexpr OdGePoint2d() = default;
    constexpr OdGePoint2d(double xx, double yy) : x(xx), y(yy) {}

    OdGePoint2d& set(double xx, double yy)
    {
        x = xx;
        y = yy;
        return *this;
    }

    /* Index 0 gives x and any other index gives y. */
    double operator[](unsigned i) const { return i == 0 ? x : y; }
    double& operator[](unsigned i) { return i == 0 ? x : y; }

    OdGePoint2d operator+(const OdGeVector2d& v) const { return {x + v.x, y + v.y}; }
    OdGePoint2d operator-(const OdGeVector2d& v) const { return {x - v.x, y - v.y}; }
    /* Point minus point yields the vector between them; point plus or minus a vector yields a
       point. */
    OdGeVector2d operator-(const OdGePoint2d& p) const { return {x - p.x, y - p.y}; }
    OdGePoint2d& operator+=(const OdGeVector2d& v) { return set(x + v.x, y + v.y); }
    OdGePoint2d& operator-=(const OdGeVector2d& v) { return set(x - v.x, y - v.y); }
    OdGePoint2d operator*(double s) const { return {x * s, y * s}; }

    OdGeVector2d asVector() const { return {x, y}; }
    double distanceTo(const OdGePoint2d& p) const { return (*this - p).length(); }
    /* Equality means Euclidean distance within tol.equalPoint, so == is not transitive: a equals b
       and b equals c while a and c differ. */
    bool isEqualTo(const OdGePoint2d& p, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }

    bool operator==(const OdGePoint2d& p) const { return isEqualTo(p); }
    bool operator!=(const OdGePoint2d& p) const { return !isEqualTo(p); }
};

inline const OdGePoint2d OdGePoint2d::kOrigin{0.0, 0.0};
