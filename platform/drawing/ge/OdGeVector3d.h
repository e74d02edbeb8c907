/*
 * A three-component vector of doubles with the same tolerance rules as the 2D vector: lengths and
 * differences are compared with equalVector() of the given tolerance or of OdGeContext::gTol.
 * Angles combine cross and dot products through atan2, and the signed angle picks its sense from a
 * reference vector. Parallel, codirectional and perpendicular tests first reject zero vectors and
 * then compare unit vectors, so their results do not depend on lengths. OdGeMatrix3d is only
 * forward-declared, so rotateBy and transformBy can be declared before the matrix type is
 * complete.
 */
#pragma once

#include "OdGeVector2d.h"

class OdGeMatrix3d;

class OdGeVector3d
{
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    static const OdGeVector3d kIdentity; // the zero vector
    static const OdGeVector3d kXAxis;
    static const OdGeVector3d kYAxis;
    static const OdGeVector3d kZAxis;

    constexpr OdGeVector3d() = default;
    constexpr OdGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

    OdGeVector3d& set(double xx, double yy, double zz)
    {
        x = xx;
        y = yy;
        z = zz;
        return *this;
    }

    // Any index other than 0 or 1 reads or writes z.
    double operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }

    OdGeVector3d operator+(const OdGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    OdGeVector3d operator-(const OdGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    OdGeVector3d operator-() const { return {-x, -y, -z}; }
    OdGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    OdGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
    OdGeVector3d& operator+=(const OdGeVector3d& v) { return set(x + v.x, y + v.y, z + v.z); }
    OdGeVector3d& operator-=(const OdGeVector3d& v) { return set(x - v.x, y - v.y, z - v.z); }
    OdGeVector3d& operator*=(double s) { return set(x * s, y * s, z * s); }
    OdGeVector3d& operator/=(double s) { return set(x / s, y / s, z / s); }

    double dotProduct(const OdGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    OdGeVector3d crossProduct(const OdGeVector3d& v) const
    {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    double lengthSqrd() const { return x * x + y * y + z * z; }
    // Unlike the 2D vector, this squares first, so a component beyond about 1.3e154 makes the
    // length infinite.
    double length() const { return std::sqrt(lengthSqrd()); }

    // Unsigned angle to v, in [0, pi]; 0 when either vector is zero.
    double angleTo(const OdGeVector3d& v) const
    {
        // (1, 0, 0) to (-1, 0, 0): the cross product is zero and the dot product is -1, so
        // atan2(0, -1) gives pi.
        return std::atan2(crossProduct(v).length(), dotProduct(v));
    }
    // Angle to v turning counter-clockwise about reference, in [0, 2pi).
    double angleTo(const OdGeVector3d& v, const OdGeVector3d& reference) const
    {
        const double a = angleTo(v);
        // x axis to y axis: the cross product is the z axis, so the angle is pi/2 with reference z
        // and 3pi/2 with reference -z. When the cross product is zero (parallel vectors) the
        // unsigned angle is returned as it is.
        if (crossProduct(v).dotProduct(reference) < 0.0)
            return kOdGeTwoPi - a;
        return a;
    }

    bool isZeroLength(const OdGeTol& tol = OdGeContext::gTol) const { return length() <= tol.equalVector(); }
    bool isUnitLength(const OdGeTol& tol = OdGeContext::gTol) const
    {
        return std::fabs(length() - 1.0) <= tol.equalVector();
    }
    bool isEqualTo(const OdGeVector3d& v, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return (*this - v).length() <= tol.equalVector();
    }
    // Parallel (either sense) when the unit vectors' cross product vanishes; a
    // zero vector is parallel to nothing.
    bool isParallelTo(const OdGeVector3d& v, const OdGeTol& tol = OdGeContext::gTol) const
    {
        if (isZeroLength(tol) || v.isZeroLength(tol))
            return false;
        // The length of the unit vectors' cross product is the sine of the angle between them, so
        // opposite vectors also pass.
        return normal(tol).crossProduct(v.normal(tol)).length() <= tol.equalVector();
    }
    bool isCodirectionalTo(const OdGeVector3d& v, const OdGeTol& tol = OdGeContext::gTol) const
    {
        // The positive dot product keeps only the same sense: (1, 0, 0) and (-2, 0, 0) are
        // parallel but not codirectional.
        return isParallelTo(v, tol) && dotProduct(v) > 0.0;
    }
    bool isPerpendicularTo(const OdGeVector3d& v, const OdGeTol& tol = OdGeContext::gTol) const
    {
        if (isZeroLength(tol) || v.isZeroLength(tol))
            return false;
        // Here the unit vectors' dot product is the cosine, which must be within the tolerance of
        // zero.
        return std::fabs(normal(tol).dotProduct(v.normal(tol))) <= tol.equalVector();
    }

    // A vector within the tolerance of zero length is left as it is rather than
    // divided into infinities.
    OdGeVector3d normal(const OdGeTol& tol = OdGeContext::gTol) const
    {
        OdGeVector3d v(*this);
        return v.normalize(tol);
    }
    OdGeVector3d& normalize(const OdGeTol& tol = OdGeContext::gTol)
    {
        const double l = length();
        // Strictly greater, as in the 2D vector, so a vector exactly at the tolerance is kept as
        // it is.
        if (l > tol.equalVector())
            set(x / l, y / l, z / l);
        return *this;
    }
    // Returns the length from before normalising, even when the vector was too short to normalise
    // and was left unchanged.
    double normalizeGetLength(const OdGeTol& tol = OdGeContext::gTol)
    {
        const double l = length();
        normalize(tol);
        return l;
    }

    // Drops z without projecting along any other direction.
    OdGeVector2d convert2d() const { return {x, y}; }

    // Defined with the matrix.
    OdGeVector3d& rotateBy(double angle, const OdGeVector3d& axis);
    OdGeVector3d& transformBy(const OdGeMatrix3d& matrix);

    // Tolerance-based like isEqualTo, so not transitive.
    bool operator==(const OdGeVector3d& v) const { return isEqualTo(v); }
    bool operator!=(const OdGeVector3d& v) const { return !isEqualTo(v); }
};

// Lets the scalar stand on the left.
inline OdGeVector3d operator*(double s, const OdGeVector3d& v)
{
    return v * s;
}

inline const OdGeVector3d OdGeVector3d::kIdentity{0.0, 0.0, 0.0};
inline const OdGeVector3d OdGeVector3d::kXAxis{1.0, 0.0, 0.0};
inline const OdGeVector3d OdGeVector3d::kYAxis{0.0, 1.0, 0.0};
inline const OdGeVector3d OdGeVector3d::kZAxis{0.0, 0.0, 1.0};
