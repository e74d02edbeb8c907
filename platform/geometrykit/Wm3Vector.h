/*
 * Defines 2D and 3D vectors of a chosen scalar type, with component-wise addition, subtraction,
 * negation and scaling, plus dot, perpendicular-dot and cross products. Every operation returns a
 * new vector; only the non-const accessors change one in place.
 */
#pragma once

// Small fixed-size vectors for the geometry kit. Points and directions share the
// type; the kit's queries say which is which.

#include <cmath>

namespace Wm3 {

template <class Real> class Vector2
{
public:
    Vector2() = default;
    Vector2(Real x, Real y) : m_x(x), m_y(y) {}

    Real X() const { return m_x; }
    Real Y() const { return m_y; }
    // These return references, so a component is set in place, as in v.X() = 3.
    Real& X() { return m_x; }
    Real& Y() { return m_y; }

    Vector2 operator+(const Vector2& v) const { return {m_x + v.m_x, m_y + v.m_y}; }
    Vector2 operator-(const Vector2& v) const { return {m_x - v.m_x, m_y - v.m_y}; }
    Vector2 operator-() const { return {-m_x, -m_y}; }
    Vector2 operator*(Real s) const { return {m_x * s, m_y * s}; }

    Real Dot(const Vector2& v) const { return m_x * v.m_x + m_y * v.m_y; }
    // The z component of the 3D cross product: positive when v turns counter-clockwise.
    Real DotPerp(const Vector2& v) const { return m_x * v.m_y - m_y * v.m_x; }
    Real SquaredLength() const { return Dot(*this); }
    // Takes a square root; SquaredLength is enough for comparing lengths.
    Real Length() const { return std::sqrt(SquaredLength()); }

private:
    // A default-constructed vector is the zero vector.
    Real m_x = Real(0);
    Real m_y = Real(0);
};

template <class Real> class Vector3
{
public:
    Vector3() = default;
    Vector3(Real x, Real y, Real z) : m_x(x), m_y(y), m_z(z) {}

    Real X() const { return m_x; }
    Real Y() const { return m_y; }
    Real Z() const { return m_z; }
    Real& X() { return m_x; }
    Real& Y() { return m_y; }
    Real& Z() { return m_z; }

    Vector3 operator+(const Vector3& v) const { return {m_x + v.m_x, m_y + v.m_y, m_z + v.m_z}; }
    Vector3 operator-(const Vector3& v) const { return {m_x - v.m_x, m_y - v.m_y, m_z - v.m_z}; }
    Vector3 operator-() const { return {-m_x, -m_y, -m_z}; }
    Vector3 operator*(Real s) const { return {m_x * s, m_y * s, m_z * s}; }

    Real Dot(const Vector3& v) const { return m_x * v.m_x + m_y * v.m_y + m_z * v.m_z; }
    Vector3 Cross(const Vector3& v) const
    {
        // The result is perpendicular to both inputs by the right-hand rule: (1,0,0) cross (0,1,0)
        // gives (0*0-0*1, 0*0-1*0, 1*1-0*0) = (0,0,1).
        return {m_y * v.m_z - m_z * v.m_y, m_z * v.m_x - m_x * v.m_z, m_x * v.m_y - m_y * v.m_x};
    }
    Real SquaredLength() const { return Dot(*this); }
    Real Length() const { return std::sqrt(SquaredLength()); }

private:
    Real m_x = Real(0);
    Real m_y = Real(0);
    Real m_z = Real(0);
};

// Lets the scalar come first. Real is deduced from both arguments, so the scalar must match the
// vector's type exactly: 2.0 * v compiles for a Vector2d, but 2 * v does not.
template <class Real> Vector2<Real> operator*(Real s, const Vector2<Real>& v)
{
    return v * s;
}

template <class Real> Vector3<Real> operator*(Real s, const Vector3<Real>& v)
{
    return v * s;
}

using Vector2f = Vector2<float>;
using Vector2d = Vector2<double>;
using Vector3f = Vector3<float>;
using Vector3d = Vector3<double>;

} // namespace Wm3
