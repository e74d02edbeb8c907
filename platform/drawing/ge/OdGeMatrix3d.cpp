/*
 * A 4 x 4 transform stored row by row and applied to column vectors, so a point maps to entry * p
 * and the translation sits in the last column. Products, Gauss-Jordan inversion, the determinant,
 * and builders for translation, rotation, scaling and coordinate systems are defined here. The
 * static builders each start from a default matrix and call the matching setTo method. Point,
 * vector and extents transforms also live here, so everything that moves geometry reads the same
 * entry layout.
 */
#include "OdGeMatrix3d.h"

#include "OdGeExtents3d.h"
#include "OdGePlane.h"

#include "OdError.h"

#include <algorithm>
#include <cmath>
#include <utility>

OdGeMatrix3d& OdGeMatrix3d::setToIdentity()
{
    *this = OdGeMatrix3d();
    return *this;
}

// The product applies m first and this second to a point.
OdGeMatrix3d OdGeMatrix3d::operator*(const OdGeMatrix3d& m) const
{
    OdGeMatrix3d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += entry[i][k] * m.entry[k][j];
            r.entry[i][j] = s;
        }
    return r;
}

// left is applied after the current transform.
OdGeMatrix3d& OdGeMatrix3d::preMultBy(const OdGeMatrix3d& left)
{
    *this = left * *this;
    return *this;
}

// right is applied before the current transform.
OdGeMatrix3d& OdGeMatrix3d::postMultBy(const OdGeMatrix3d& right)
{
    *this = *this * right;
    return *this;
}

OdGeMatrix3d& OdGeMatrix3d::setToProduct(const OdGeMatrix3d& a, const OdGeMatrix3d& b)
{
    *this = a * b;
    return *this;
}

double OdGeMatrix3d::det() const
{
    // Laplace expansion along the first row with 3 x 3 minors.
    auto minor3 = [this](int skipColumn) {
        int c[3];
        for (int j = 0, n = 0; j < 4; ++j)
            if (j != skipColumn)
                c[n++] = j;
        const double(*e)[4] = entry;
        return e[1][c[0]] * (e[2][c[1]] * e[3][c[2]] - e[2][c[2]] * e[3][c[1]])
            - e[1][c[1]] * (e[2][c[0]] * e[3][c[2]] - e[2][c[2]] * e[3][c[0]])
            + e[1][c[2]] * (e[2][c[0]] * e[3][c[1]] - e[2][c[1]] * e[3][c[0]]);
    };
    // The first-row cofactors with alternating signs.
    return entry[0][0] * minor3(0) - entry[0][1] * minor3(1) + entry[0][2] * minor3(2) - entry[0][3] * minor3(3);
}

// Decided by whether inversion finds a pivot above tol.equalPoint(), not by comparing the
// determinant with zero.
bool OdGeMatrix3d::isSingular(const OdGeTol& tol) const
{
    OdGeMatrix3d unused;
    return !inverse(unused, tol.equalPoint());
}

bool OdGeMatrix3d::inverse(OdGeMatrix3d& result, double tol) const
{
    // The augmented matrix [A | I]. Once the left half is reduced to I, the right half is the
    // inverse.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = entry[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        // Partial pivoting takes the row with the largest entry in this column, which limits
        // rounding growth.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // A pivot at or below tol means the matrix is treated as singular. result is left
        // untouched.
        if (std::fabs(a[pivot][col]) <= tol)
            return false;
        if (pivot != col)
            for (int j = 0; j < 8; ++j)
                std::swap(a[pivot][j], a[col][j]);
        const double p = a[col][col];
        for (int j = 0; j < 8; ++j)
            a[col][j] /= p;
        // Clears the column in every other row, above as well as below, so no back-substitution is
        // needed.
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0)
                continue;
            const double f = a[r][col];
            for (int j = 0; j < 8; ++j)
                a[r][j] -= f * a[col][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            result.entry[i][j] = a[i][j + 4];
    return true;
}

OdGeMatrix3d OdGeMatrix3d::inverse(const OdGeTol& tol) const
{
    OdGeMatrix3d r;
    // Throws OdError with eInvalidInput when no inverse exists.
    if (!inverse(r, tol.equalPoint()))
        throw OdError(eInvalidInput);
    return r;
}

OdGeMatrix3d& OdGeMatrix3d::invert(const OdGeTol& tol)
{
    *this = inverse(tol);
    return *this;
}

OdGeMatrix3d OdGeMatrix3d::transpose() const
{
    OdGeMatrix3d r(*this);
    return r.transposeIt();
}

OdGeMatrix3d& OdGeMatrix3d::transposeIt()
{
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            std::swap(entry[i][j], entry[j][i]);
    return *this;
}

bool OdGeMatrix3d::isEqualTo(const OdGeMatrix3d& m, const OdGeTol& tol) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(entry[i][j] - m.entry[i][j]) > tol.equalVector())
                return false;
    return true;
}

OdGeMatrix3d& OdGeMatrix3d::setCoordSystem(const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                                           const OdGeVector3d& yAxis, const OdGeVector3d& zAxis)
{
    const OdGeVector3d* axes[3] = {&xAxis, &yAxis, &zAxis};
    for (int i = 0; i < 3; ++i) {
        // The axes become columns and the origin the last column, so (1, 0, 0) maps to origin +
        // xAxis.
        for (int j = 0; j < 3; ++j)
            entry[i][j] = (*axes[j])[i];
        entry[i][3] = origin[i];
        entry[3][i] = 0.0;
    }
    entry[3][3] = 1.0;
    return *this;
}

void OdGeMatrix3d::getCoordSystem(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis,
                                  OdGeVector3d& zAxis) const
{
    origin = getCsOrigin();
    xAxis = getCsXAxis();
    yAxis = getCsYAxis();
    zAxis = getCsZAxis();
}

OdGeMatrix3d& OdGeMatrix3d::setTranslation(const OdGeVector3d& v)
{
    // Writes only the last column and keeps the linear part.
    entry[0][3] = v.x;
    entry[1][3] = v.y;
    entry[2][3] = v.z;
    return *this;
}

OdGeMatrix3d& OdGeMatrix3d::setToTranslation(const OdGeVector3d& v)
{
    setToIdentity();
    return setTranslation(v);
}

OdGeMatrix3d& OdGeMatrix3d::setToRotation(double angle, const OdGeVector3d& axis, const OdGePoint3d& center)
{
    setToIdentity();
    const double len = axis.length();
    // A zero axis yields the identity rather than a division by zero.
    if (len == 0.0)
        return *this;
    const OdGeVector3d u = axis / len;
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    // The axis-angle rotation formula. For example, pi/2 about Z gives entry[0][1] = -1 and
    // entry[1][0] = 1, so (1, 0, 0) maps to (0, 1, 0), turning counter-clockwise.
    entry[0][0] = t * u.x * u.x + c;
    entry[0][1] = t * u.x * u.y - s * u.z;
    entry[0][2] = t * u.x * u.z + s * u.y;
    entry[1][0] = t * u.x * u.y + s * u.z;
    entry[1][1] = t * u.y * u.y + c;
    entry[1][2] = t * u.y * u.z - s * u.x;
    entry[2][0] = t * u.x * u.z - s * u.y;
    entry[2][1] = t * u.y * u.z + s * u.x;
    entry[2][2] = t * u.z * u.z + c;
    // Rotation about center: p' = R (p - c) + c.
    for (int i = 0; i < 3; ++i)
        entry[i][3] = center[i] - (entry[i][0] * center.x + entry[i][1] * center.y + entry[i][2] * center.z);
    return *this;
}

OdGeMatrix3d& OdGeMatrix3d::setToScaling(double scale, const OdGePoint3d& center)
{
    setToIdentity();
    for (int i = 0; i < 3; ++i) {
        entry[i][i] = scale;
        // p' = s p + c (1 - s) keeps the centre fixed. For example, scale 2 about (1, 1, 1) moves
        // the origin to (-1, -1, -1).
        entry[i][3] = center[i] * (1.0 - scale);
    }
    return *this;
}

OdGeMatrix3d& OdGeMatrix3d::setToAlignCoordSys(const OdGePoint3d& fromOrigin, const OdGeVector3d& fromXAxis,
                                               const OdGeVector3d& fromYAxis, const OdGeVector3d& fromZAxis,
                                               const OdGePoint3d& toOrigin, const OdGeVector3d& toXAxis,
                                               const OdGeVector3d& toYAxis, const OdGeVector3d& toZAxis)
{
    OdGeMatrix3d from, to;
    from.setCoordSystem(fromOrigin, fromXAxis, fromYAxis, fromZAxis);
    to.setCoordSystem(toOrigin, toXAxis, toYAxis, toZAxis);
    *this = to * from.inverse();
    return *this;
}

OdGeVector3d odgeArbitraryXAxis(const OdGeVector3d& normal)
{
    const OdGeVector3d n = normal.normal();
    constexpr double kLimit = 1.0 / 64.0;
    // A normal within 1/64 of the Z axis on both x and y crosses world Y; any other crosses world
    // Z. For example, (0, 0, 1) gives Y x Z = X.
    const OdGeVector3d& world = (std::fabs(n.x) < kLimit && std::fabs(n.y) < kLimit) ? OdGeVector3d::kYAxis
                                                                                      : OdGeVector3d::kZAxis;
    return world.crossProduct(n).normalize();
}

OdGeMatrix3d& OdGeMatrix3d::setToPlaneToWorld(const OdGeVector3d& normal)
{
    const OdGeVector3d z = normal.normal();
    const OdGeVector3d x = odgeArbitraryXAxis(z);
    // y = z x x completes a right-handed frame from the normal.
    const OdGeVector3d y = z.crossProduct(x).normalize();
    return setCoordSystem(OdGePoint3d::kOrigin, x, y, z);
}

OdGeMatrix3d& OdGeMatrix3d::setToWorldToPlane(const OdGeVector3d& normal)
{
    // The axes are orthonormal, so the inverse is the transpose.
    return setToPlaneToWorld(normal).transposeIt();
}

OdGeMatrix3d& OdGeMatrix3d::setToPlaneToWorld(const OdGePlane& plane)
{
    OdGePoint3d origin;
    OdGeVector3d u, v;
    plane.get(origin, u, v);
    return setCoordSystem(origin, u, v, plane.normal());
}

OdGeMatrix3d& OdGeMatrix3d::setToWorldToPlane(const OdGePlane& plane)
{
    // Uses the general invert, which throws when the plane's axes are dependent.
    return setToPlaneToWorld(plane).invert();
}

OdGeMatrix3d OdGeMatrix3d::translation(const OdGeVector3d& v)
{
    return OdGeMatrix3d().setToTranslation(v);
}

OdGeMatrix3d OdGeMatrix3d::rotation(double angle, const OdGeVector3d& axis, const OdGePoint3d& center)
{
    return OdGeMatrix3d().setToRotation(angle, axis, center);
}

OdGeMatrix3d OdGeMatrix3d::scaling(double scale, const OdGePoint3d& center)
{
    return OdGeMatrix3d().setToScaling(scale, center);
}

OdGeMatrix3d OdGeMatrix3d::alignCoordSys(const OdGePoint3d& fromOrigin, const OdGeVector3d& fromXAxis,
                                         const OdGeVector3d& fromYAxis, const OdGeVector3d& fromZAxis,
                                         const OdGePoint3d& toOrigin, const OdGeVector3d& toXAxis,
                                         const OdGeVector3d& toYAxis, const OdGeVector3d& toZAxis)
{
    return OdGeMatrix3d().setToAlignCoordSys(fromOrigin, fromXAxis, fromYAxis, fromZAxis, toOrigin, toXAxis, toYAxis,
                                             toZAxis);
}

OdGeMatrix3d OdGeMatrix3d::planeToWorld(const OdGeVector3d& normal)
{
    return OdGeMatrix3d().setToPlaneToWorld(normal);
}

OdGeMatrix3d OdGeMatrix3d::worldToPlane(const OdGeVector3d& normal)
{
    return OdGeMatrix3d().setToWorldToPlane(normal);
}

OdGeMatrix3d OdGeMatrix3d::planeToWorld(const OdGePlane& plane)
{
    return OdGeMatrix3d().setToPlaneToWorld(plane);
}

OdGeMatrix3d OdGeMatrix3d::worldToPlane(const OdGePlane& plane)
{
    return OdGeMatrix3d().setToWorldToPlane(plane);
}

double OdGeMatrix3d::scale() const
{
    // The longest column of the linear part. For example, scaling(2) gives 2 and any rotation
    // gives 1.
    double s = 0.0;
    for (int j = 0; j < 3; ++j)
        s = std::max(s, OdGeVector3d(entry[0][j], entry[1][j], entry[2][j]).length());
    return s;
}

// Vectors take the linear part only; points the translation as well, and a
// projective bottom row divides.
OdGeVector3d& OdGeVector3d::transformBy(const OdGeMatrix3d& m)
{
    // The loop overwrites components it still reads, so it works from a copy.
    const OdGeVector3d v(*this);
    for (int i = 0; i < 3; ++i)
        (*this)[i] = m.entry[i][0] * v.x + m.entry[i][1] * v.y + m.entry[i][2] * v.z;
    return *this;
}

OdGeVector3d& OdGeVector3d::rotateBy(double angle, const OdGeVector3d& axis)
{
    return transformBy(OdGeMatrix3d::rotation(angle, axis));
}

OdGePoint3d& OdGePoint3d::transformBy(const OdGeMatrix3d& m)
{
    const OdGePoint3d p(*this);
    for (int i = 0; i < 3; ++i)
        (*this)[i] = m.entry[i][0] * p.x + m.entry[i][1] * p.y + m.entry[i][2] * p.z + m.entry[i][3];
    const double w = m.entry[3][0] * p.x + m.entry[3][1] * p.y + m.entry[3][2] * p.z + m.entry[3][3];
    // An affine bottom row gives w = 1 and no division; w = 0 leaves the coordinates undivided.
    if (w != 1.0 && w != 0.0)
        set(x / w, y / w, z / w);
    return *this;
}

OdGePoint3d& OdGePoint3d::rotateBy(double angle, const OdGeVector3d& axis, const OdGePoint3d& center)
{
    return transformBy(OdGeMatrix3d::rotation(angle, axis, center));
}

OdGeExtents3d& OdGeExtents3d::transformBy(const OdGeMatrix3d& m)
{
    // An empty box stays empty instead of transforming its sentinel corners.
    if (!isValidExtents())
        return *this;
    const OdGePoint3d lo = m_min, hi = m_max;
    *this = OdGeExtents3d();
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the corner index pick the high x, y and z. All eight corners are used
        // because under rotation any of them can become extreme.
        OdGePoint3d p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        addPoint(p.transformBy(m));
    }
    return *this;
}
