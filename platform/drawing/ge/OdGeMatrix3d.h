#pragma once

#include "OdGePoint3d.h"

class OdGePlane;

// A 4 x 4 affine (or projective) transformation. Points are column vectors:
// p' = M * p, so the translation is the last column, entry[i][3], and the
// product A * B applies B first.
class OdGeMatrix3d
{
public:
    double entry[4][4];

    static const OdGeMatrix3d kIdentity;

    constexpr OdGeMatrix3d() : entry{{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 1.0}}
    {
    }

    double operator()(unsigned row, unsigned column) const { return entry[row][column]; }
    double& operator()(unsigned row, unsigned column) { return entry[row][column]; }
    const double* operator[](unsigned row) const { return entry[row]; }
    double* operator[](unsigned row) { return entry[row]; }

    OdGeMatrix3d& setToIdentity();
    bool isIdentity(const OdGeTol& tol = OdGeContext::gTol) const { return isEqualTo(kIdentity, tol); }

    OdGeMatrix3d operator*(const OdGeMatrix3d& m) const;
    OdGeMatrix3d& operator*=(const OdGeMatrix3d& m) { return postMultBy(m); }
    OdGeMatrix3d& preMultBy(const OdGeMatrix3d& left);   // this = left * this
    OdGeMatrix3d& postMultBy(const OdGeMatrix3d& right); // this = this * right
    OdGeMatrix3d& setToProduct(const OdGeMatrix3d& a, const OdGeMatrix3d& b);

    double det() const;
    bool isSingular(const OdGeTol& tol = OdGeContext::gTol) const;
    // False, and result untouched, when the matrix cannot be inverted: a pivot
    // of Gauss-Jordan elimination with row pivoting within tol of zero.
    bool inverse(OdGeMatrix3d& result, double tol) const;
    // The inverse; throws OdError (invalid input) for a singular matrix.
    OdGeMatrix3d inverse(const OdGeTol& tol = OdGeContext::gTol) const;
    OdGeMatrix3d& invert(const OdGeTol& tol = OdGeContext::gTol);
    OdGeMatrix3d transpose() const;
    OdGeMatrix3d& transposeIt();

    bool isEqualTo(const OdGeMatrix3d& m, const OdGeTol& tol = OdGeContext::gTol) const;
    bool operator==(const OdGeMatrix3d& m) const { return isEqualTo(m); }
    bool operator!=(const OdGeMatrix3d& m) const { return !isEqualTo(m); }

    // The coordinate system whose axes and origin are the columns.
    OdGeMatrix3d& setCoordSystem(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis,
                                 const OdGeVector3d& zAxis);
    void getCoordSystem(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis, OdGeVector3d& zAxis) const;
    OdGePoint3d getCsOrigin() const { return {entry[0][3], entry[1][3], entry[2][3]}; }
    OdGeVector3d getCsXAxis() const { return {entry[0][0], entry[1][0], entry[2][0]}; }
    OdGeVector3d getCsYAxis() const { return {entry[0][1], entry[1][1], entry[2][1]}; }
    OdGeVector3d getCsZAxis() const { return {entry[0][2], entry[1][2], entry[2][2]}; }

    // Only the last column changes; the other entries stay.
    OdGeMatrix3d& setTranslation(const OdGeVector3d& v);
    OdGeVector3d translation() const { return {entry[0][3], entry[1][3], entry[2][3]}; }

    OdGeMatrix3d& setToTranslation(const OdGeVector3d& v);
    // Counter-clockwise about axis (right-hand rule) through center. A zero axis
    // gives the identity.
    OdGeMatrix3d& setToRotation(double angle, const OdGeVector3d& axis, const OdGePoint3d& center = OdGePoint3d::kOrigin);
    OdGeMatrix3d& setToScaling(double scale, const OdGePoint3d& center = OdGePoint3d::kOrigin);
    // Maps the first coordinate system onto the second.
    OdGeMatrix3d& setToAlignCoordSys(const OdGePoint3d& fromOrigin, const OdGeVector3d& fromXAxis,
                                     const OdGeVector3d& fromYAxis, const OdGeVector3d& fromZAxis,
                                     const OdGePoint3d& toOrigin, const OdGeVector3d& toXAxis,
                                     const OdGeVector3d& toYAxis, const OdGeVector3d& toZAxis);
    // Entity coordinates: the plane through the origin with this normal and the
    // axes of the arbitrary-axis rule. planeToWorld maps plane coordinates to
    // world coordinates, worldToPlane the other way.
    OdGeMatrix3d& setToPlaneToWorld(const OdGeVector3d& normal);
    OdGeMatrix3d& setToWorldToPlane(const OdGeVector3d& normal);
    // The same for a plane placed anywhere: its origin and its own axes.
    OdGeMatrix3d& setToPlaneToWorld(const OdGePlane& plane);
    OdGeMatrix3d& setToWorldToPlane(const OdGePlane& plane);

    static OdGeMatrix3d translation(const OdGeVector3d& v);
    static OdGeMatrix3d rotation(double angle, const OdGeVector3d& axis, const OdGePoint3d& center = OdGePoint3d::kOrigin);
    static OdGeMatrix3d scaling(double scale, const OdGePoint3d& center = OdGePoint3d::kOrigin);
    static OdGeMatrix3d alignCoordSys(const OdGePoint3d& fromOrigin, const OdGeVector3d& fromXAxis,
                                      const OdGeVector3d& fromYAxis, const OdGeVector3d& fromZAxis,
                                      const OdGePoint3d& toOrigin, const OdGeVector3d& toXAxis,
                                      const OdGeVector3d& toYAxis, const OdGeVector3d& toZAxis);
    static OdGeMatrix3d planeToWorld(const OdGeVector3d& normal);
    static OdGeMatrix3d worldToPlane(const OdGeVector3d& normal);
    static OdGeMatrix3d planeToWorld(const OdGePlane& plane);
    static OdGeMatrix3d worldToPlane(const OdGePlane& plane);

    // The largest factor by which the matrix stretches a unit vector's length
    // along one of the coordinate axes.
    double scale() const;
};

inline const OdGeMatrix3d OdGeMatrix3d::kIdentity{};

inline OdGePoint3d operator*(const OdGeMatrix3d& m, const OdGePoint3d& p)
{
    OdGePoint3d r(p);
    return r.transformBy(m);
}

inline OdGeVector3d operator*(const OdGeMatrix3d& m, const OdGeVector3d& v)
{
    OdGeVector3d r(v);
    return r.transformBy(m);
}

// The x axis of entity coordinates for a normal (the arbitrary-axis rule of the
// drawing format): a normal close to the world z axis, within 1/64 in x and y,
// takes world y cross normal, any other world z cross normal; normalised.
OdGeVector3d odgeArbitraryXAxis(const OdGeVector3d& normal);
