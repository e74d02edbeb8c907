#pragma once

// Device coordinates: whole pixels of a device's window or image, x to the right and
// y downward.

#include "OdPlatform.h"

#include <algorithm>
#include <limits>

struct OdGsDCPoint {
    long x = 0;
    long y = 0;

    constexpr OdGsDCPoint() = default;
    constexpr OdGsDCPoint(long xx, long yy) : x(xx), y(yy) {}
    bool operator==(const OdGsDCPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const OdGsDCPoint& other) const { return !(*this == other); }
};

// A rectangle of device pixels. A device's onSize takes it from the lower-left corner
// (m_min: left, bottom) to the upper-right one (m_max: right, top); on a window the
// bottom has the larger y, which is what turns drawings the right way up.
struct OdGsDCRect {
    OdGsDCPoint m_min;
    OdGsDCPoint m_max;

    constexpr OdGsDCRect() = default;
    constexpr OdGsDCRect(const OdGsDCPoint& minPoint, const OdGsDCPoint& maxPoint) : m_min(minPoint), m_max(maxPoint) {}
    constexpr OdGsDCRect(long xMin, long xMax, long yMin, long yMax) : m_min(xMin, yMin), m_max(xMax, yMax) {}

    // Sizes saturate: corners at opposite ends of the range make the widest rectangle,
    // never a wrapped (negative) size.
    long width() const { return span(m_min.x, m_max.x); }
    long height() const { return span(m_min.y, m_max.y); }
    bool isNull() const { return width() == 0 || height() == 0; }
    long left() const { return std::min(m_min.x, m_max.x); }
    long right() const { return std::max(m_min.x, m_max.x); }
    long top() const { return std::min(m_min.y, m_max.y); }
    long bottom() const { return std::max(m_min.y, m_max.y); }

    // The same area with m_min the top-left and m_max the bottom-right pixel bound.
    OdGsDCRect normalized() const { return OdGsDCRect(left(), right(), top(), bottom()); }
    bool intersects(const OdGsDCRect& other) const
    {
        return left() < other.right() && other.left() < right() && top() < other.bottom() && other.top() < bottom();
    }
    // The area both share, normalized; a null rectangle where they do not overlap.
    OdGsDCRect intersected(const OdGsDCRect& other) const
    {
        const long l = std::max(left(), other.left()), r = std::min(right(), other.right());
        const long t = std::max(top(), other.top()), b = std::min(bottom(), other.bottom());
        return l < r && t < b ? OdGsDCRect(l, r, t, b) : OdGsDCRect();
    }
    OdGsDCRect& operator|=(const OdGsDCRect& other)
    {
        if (other.isNull())
            return *this;
        if (isNull())
            return *this = other.normalized();
        *this = OdGsDCRect(std::min(left(), other.left()), std::max(right(), other.right()),
                           std::min(top(), other.top()), std::max(bottom(), other.bottom()));
        return *this;
    }
    bool operator==(const OdGsDCRect& other) const { return m_min == other.m_min && m_max == other.m_max; }
    bool operator!=(const OdGsDCRect& other) const { return !(*this == other); }

private:
    static long span(long a, long b)
    {
        const unsigned long d = a < b ? static_cast<unsigned long>(b) - static_cast<unsigned long>(a)
                                      : static_cast<unsigned long>(a) - static_cast<unsigned long>(b);
        return d > static_cast<unsigned long>(std::numeric_limits<long>::max()) ? std::numeric_limits<long>::max()
                                                                                : static_cast<long>(d);
    }
};
