/*
 * Models a parameter range with a bounded flag for each end and a tolerance used by contains and
 * isEqualTo. Curves report their ranges through it. Stored bound values are kept even when their
 * end is marked open.
 */
#pragma once

#include "OdGeTol.h"

#include <algorithm>
#include <cmath>

// A parameter range of a curve or surface. Each end is either bounded or
// open (unbounded); the default interval is unbounded on both sides.
class OdGeInterval
{
public:
    // Starts with both ends open and the default tolerance.
    explicit OdGeInterval(double tol = OdGeTol::kDefault) : m_tol(tol) {}
    OdGeInterval(double lower, double upper, double tol = OdGeTol::kDefault) : m_tol(tol) { set(lower, upper); }

    double lowerBound() const { return m_lower; }
    double upperBound() const { return m_upper; }
    double tolerance() const { return m_tol; }
    bool isBoundedBelow() const { return m_boundedBelow; }
    bool isBoundedAbove() const { return m_boundedAbove; }
    bool isBounded() const { return m_boundedBelow && m_boundedAbove; }
    bool isUnBounded() const { return !m_boundedBelow && !m_boundedAbove; }
    // Unbounded intervals have no finite length; report -1 for them.
    double length() const { return isBounded() ? m_upper - m_lower : -1.0; }
    // The midpoint when both ends are bounded, the bounded end when only one is, and the stored
    // upper value when neither is.
    double element() const { return isBounded() ? (m_lower + m_upper) / 2.0 : (m_boundedBelow ? m_lower : m_upper); }

    OdGeInterval& set(double lower, double upper)
    {
        // Swapped into order, so set(5, 2) gives [2, 5].
        m_lower = std::min(lower, upper);
        m_upper = std::max(lower, upper);
        m_boundedBelow = m_boundedAbove = true;
        return *this;
    }
    OdGeInterval& setLower(double lower)
    {
        m_lower = lower;
        m_boundedBelow = true;
        return *this;
    }
    OdGeInterval& setUpper(double upper)
    {
        m_upper = upper;
        m_boundedAbove = true;
        return *this;
    }
    // Only clears the flags; the stored numbers stay and are still returned by lowerBound and
    // upperBound.
    OdGeInterval& set() // unbounded
    {
        m_boundedBelow = m_boundedAbove = false;
        return *this;
    }
    void setTolerance(double tol) { m_tol = tol; }

    bool contains(double t) const
    {
        // Each bounded end is widened by the tolerance; an open end accepts any value. For
        // example, [0, 1] with tolerance 1e-10 contains 1 + 5e-11.
        return (!m_boundedBelow || t >= m_lower - m_tol) && (!m_boundedAbove || t <= m_upper + m_tol);
    }
    bool isEqualTo(const OdGeInterval& i) const
    {
        // Uses this interval's tolerance, not i's. Ends that are open on both sides compare equal
        // whatever values they store.
        return m_boundedBelow == i.m_boundedBelow && m_boundedAbove == i.m_boundedAbove
            && (!m_boundedBelow || std::fabs(m_lower - i.m_lower) <= m_tol)
            && (!m_boundedAbove || std::fabs(m_upper - i.m_upper) <= m_tol);
    }

private:
    double m_tol;
    double m_lower = 0.0;
    double m_upper = 0.0;
    bool m_boundedBelow = false;
    bool m_boundedAbove = false;
};
