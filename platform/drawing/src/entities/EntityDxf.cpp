#include "EntityDxf.h"

#include "OdGeExtents3d.h"

namespace DrawingRuntime {

namespace {

// Whether the angle lies on the arc that runs counter-clockwise from start to end.
bool onSweep(double angle, double start, double end)
{
    double sweep = std::fmod(end - start, kTwoPi);
    if (sweep <= 0.0)
        sweep += kTwoPi;
    double offset = std::fmod(angle - start, kTwoPi);
    if (offset < 0.0)
        offset += kTwoPi;
    return offset <= sweep;
}

// Points of c + cos(t) * u + sin(t) * v for t from start to end (counter-clockwise)
// at both ends and wherever a coordinate is extreme.
void addSweep(OdGeExtents3d& extents, const OdGePoint3d& c, const OdGeVector3d& u, const OdGeVector3d& v, double start,
              double end, bool whole)
{
    auto at = [&](double t) { return c + u * std::cos(t) + v * std::sin(t); };
    if (!whole) {
        extents.addPoint(at(start));
        extents.addPoint(at(end));
    }
    for (unsigned axis = 0; axis < 3; ++axis) {
        if (u[axis] == 0.0 && v[axis] == 0.0)
            continue;
        const double t = std::atan2(v[axis], u[axis]);
        for (double candidate : {t, t + kTwoPi / 2.0}) {
            if (whole || onSweep(candidate, start, end))
                extents.addPoint(at(candidate));
        }
    }
    if (whole && !extents.isValidExtents())
        extents.addPoint(c);
}

bool isWhole(double start, double end)
{
    return std::fabs(end - start) >= kTwoPi - 1e-12 || (start == 0.0 && end == 0.0);
}

} // namespace

void addArcExtents(OdGeExtents3d& extents, const OdGePoint3d& center, const OdGeVector3d& normal, double radius,
                   double startAngle, double endAngle)
{
    const OdGeVector3d x = ocsToWcs(OdGeVector3d::kXAxis, normal) * radius;
    const OdGeVector3d y = normal.crossProduct(x);
    addSweep(extents, center, x, y, startAngle, endAngle, isWhole(startAngle, endAngle));
}

void addEllipseExtents(OdGeExtents3d& extents, const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                       const OdGeVector3d& minorAxis, double startParam, double endParam)
{
    addSweep(extents, center, majorAxis, minorAxis, startParam, endParam, isWhole(startParam, endParam));
}

} // namespace DrawingRuntime
