#pragma once

constexpr double kOdGePi = 3.14159265358979323846;
constexpr double kOdGeHalfPi = kOdGePi / 2.0;
constexpr double kOdGeTwoPi = kOdGePi * 2.0;

// Tolerances of geometric comparisons. Points are equal when their distance is
// within equalPoint(); vectors when their difference is within equalVector(),
// and a vector counts as zero when its length is within equalVector().

class OdGeTol
{
public:
    static constexpr double kDefault = 1.0e-10;

    constexpr OdGeTol(double tolerance = kDefault) : m_equalPoint(tolerance), m_equalVector(tolerance) {}
    constexpr OdGeTol(double pointTolerance, double vectorTolerance)
        : m_equalPoint(pointTolerance), m_equalVector(vectorTolerance)
    {
    }

    constexpr double equalPoint() const { return m_equalPoint; }
    constexpr double equalVector() const { return m_equalVector; }
    void setEqualPoint(double tolerance) { m_equalPoint = tolerance; }
    void setEqualVector(double tolerance) { m_equalVector = tolerance; }

private:
    double m_equalPoint;
    double m_equalVector;
};

// The process-wide tolerance every comparison uses unless it is given another.
// One object for the whole process: the runtime is a shared library and the
// kernel and the program both read the same value.
struct OdGeContext
{
    static OdGeTol gTol;
    static const OdGeTol gZeroTol;
};
