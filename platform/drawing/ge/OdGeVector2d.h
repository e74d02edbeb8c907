/*
 * A two-component vector of doubles with arithmetic, products, angles and tolerance-based tests.
 * Zero, unit, equality and parallel tests measure lengths against equalVector() of the given
 * tolerance, or of the process-wide OdGeContext::gTol by default, so a change to that value
 * changes every default test, == and != included. normal() works on a copy and normalize() changes
 * the vector in place; both leave a vector no longer than the tolerance unchanged, which is why
 * isParallelTo rules out zero vectors before normalising.
 */
#pragma once

#include "OdGeTol.h"

#include <cmath>

class OdGeVector2d
{
public:
    double x = 0.0;
    double y = 0.0;

    static const OdGeVector2d kIdentity; // the zero vector
    static const OdGeVector2d kXAxis;
    static const OdGeVector2d kYAxis;

    constexpr OdGeVector2d() = default;
    constexpr OdGeVector2d(double xx, double yy) : x(xx), y(yy) {}

    OdGeVector2d& set(double xx, double yy)
    {
        x = xx;
        y = yy;
        return *this;
    }

    // Any index other than 0 yields y, so index 5 reads or writes y rather than failing.
    double operator[](unsigned i) const { return i == 0 ? x : y; }
    double& operator[](unsigned i) { return i == 0 ? x : y; }

    OdGeVector2d operator+(const OdGeVector2d& v) const { return {x + v.x, y + v.y}; }
    OdGeVector2d operator-(const OdGeVector2d& v) const { return {x - v.x, y - v.y}; }
    OdGeVector2d operator-() const { return {-x, -y}; }
    OdGeVector2d operator*(double s) const { return {x * s, y * s}; }
    OdGeVector2d operator/(double s) const { return {x / s, y / s}; }
    OdGeVector2d& operator+=(const OdGeVector2d& v) { return set(x + v.x, y + v.y); }
    OdGeVector2d& operator-=(const OdGeVector2d& v) { return set(x - v.x, y - v.y); }
    OdGeVector2d& operator*=(double s) { return set(x * s, y * s); }
    OdGeVector2d& operator/=(double s) { return set(x / s, y / s); }

    double dotProduct(const OdGeVector2d& v) const { return x * v.x + y * v.y; }
    // The z component of the 3D cross product: positive when v lies counter-clockwise.
    double crossProduct(const OdGeVector2d& v) const { return x * v.y - y * v.x; }
    double lengthSqrd() const { return x * x + y * y; }
    // std::hypot avoids the overflow that squaring would give for components near 1e200, unlike
    // the square root of lengthSqrd().
    double length() const { return std::hypot(x, y); }
    // Angle from the x axis, in [0, 2pi).
    double angle() const
    {
        double a = std::atan2(y, x);
        // atan2 returns a value in (-pi, pi]; negative results are shifted by a full turn, so (0,
        // -1) gives 3pi/2 instead of -pi/2.
        return a < 0.0 ? a + kOdGeTwoPi : a;
    }
    // Unsigned angle to v, in [0, pi].
    double angleTo(const OdGeVector2d& v) const { return std::atan2(std::fabs(crossProduct(v)), dotProduct(v)); }
    // A quarter turn counter-clockwise: (1, 0) becomes (0, 1).
    OdGeVector2d perpVector() const { return {-y, x}; }

    // The test uses <=, so a zero tolerance accepts only an exact zero vector.
    bool isZeroLength(const OdGeTol& tol = OdGeContext::gTol) const { return length() <= tol.equalVector(); }
    bool isUnitLength(const OdGeTol& tol = OdGeContext::gTol) const
    {
        return std::fabs(length() - 1.0) <= tol.equalVector();
    }
    bool isEqualTo(const OdGeVector2d& v, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return (*this - v).length() <= tol.equalVector();
    }
    // Either sense; a zero vector is parallel to nothing.
    bool isParallelTo(const OdGeVector2d& v, const OdGeTol& tol = OdGeContext::gTol) const
    {
        if (isZeroLength(tol) || v.isZeroLength(tol))
            return false;
        // Normalising both vectors first makes the cross product the sine of the angle between
        // them, so the test does not depend on lengths; with the default 1e-10 only angles of
        // about 1e-10 radians or less, or near pi, pass.
        return std::fabs(normal(tol).crossProduct(v.normal(tol))) <= tol.equalVector();
    }

    // A vector within the tolerance of zero length is left as it is rather than
    // divided into infinities.
    OdGeVector2d normal(const OdGeTol& tol = OdGeContext::gTol) const
    {
        OdGeVector2d v(*this);
        return v.normalize(tol);
    }
    OdGeVector2d& normalize(const OdGeTol& tol = OdGeContext::gTol)
    {
        const double l = length();
        // Strictly greater, so a vector whose length equals the tolerance stays unnormalised.
        if (l > tol.equalVector())
            set(x / l, y / l);
        return *this;
    }

    OdGeVector2d& rotateBy(double angle)
    {
        const double c = std::cos(angle), s = std::sin(angle);
        // Counter-clockwise by angle radians: (1, 0) turned by pi/2 gives about (6e-17, 1), not
        // exactly the y axis.
        return set(x * c - y * s, x * s + y * c);
    }

    // Equality within a tolerance is not transitive: a == b and b == c do not imply a == c.
    bool operator==(const OdGeVector2d& v) const { return isEqualTo(v); }
    bool operator!=(const OdGeVector2d& v) const { return !isEqualTo(v); }
};

// Lets the scalar stand on the left.
inline OdGeVector2d operator*(double s, const OdGeVector2d& v)
{
    return v * s;
}

inline const OdGeVector2d OdGeVector2d::kIdentity{0.0, 0.0};
inline const OdGeVector2d OdGeVector2d::kXAxis{1.0, 0.0};
inline const OdGeVector2d OdGeVector2d::kYAxis{0.0, 1.0};
