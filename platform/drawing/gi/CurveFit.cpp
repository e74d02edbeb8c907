/*
 * Samples a smooth curve through a list of points. odgiCurveThrough first drops consecutive
 * repeats and adds a mirrored phantom point at each end. For each span between two real points it
 * then evaluates the curve through a pyramid of linear blends, with knot gaps from knotStep. blend
 * is the single interpolation step, and the floor in knotStep keeps its span from being zero.
 */
#include "CurveFit.h"

#include <cmath>

namespace {

double knotStep(const OdGePoint3d& a, const OdGePoint3d& b)
{
    // Square root of the chord: the centripetal parametrisation, which neither
    // overshoots nor forms loops at sharp turns.
    const double step = std::sqrt(a.distanceTo(b));
    return step > 1e-12 ? step : 1e-12;
}

OdGePoint3d blend(const OdGePoint3d& a, double ta, const OdGePoint3d& b, double tb, double t)
{
    const double span = tb - ta;
    // The weights sum to one: t = ta gives a and t = tb gives b; a t outside [ta, tb]
    // extrapolates.
    const double wa = (tb - t) / span, wb = (t - ta) / span;
    return OdGePoint3d(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb);
}

} // namespace

std::vector<OdGePoint3d> odgiCurveThrough(const std::vector<OdGePoint3d>& input, int segmentsPerSpan)
{
    // Repeated points would make spans of no length.
    std::vector<OdGePoint3d> points;
    for (const OdGePoint3d& p : input)
        if (points.empty() || !points.back().isEqualTo(p))
            points.push_back(p);
    // The deduplicated points are returned here, not the raw input.
    if (points.size() < 3 || segmentsPerSpan < 1)
        return points;
    // Phantom end points continue the first and last spans straight on.
    std::vector<OdGePoint3d> p;
    p.push_back(points[0] + (points[0] - points[1]));
    p.insert(p.end(), points.begin(), points.end());
    p.push_back(points.back() + (points.back() - points[points.size() - 2]));

    std::vector<OdGePoint3d> out;
    out.push_back(points.front());
    // p holds n + 2 points, so the loop covers the n - 1 spans between real points: four points
    // give three spans.
    for (std::size_t i = 1; i + 2 < p.size(); ++i) {
        const double t0 = 0.0;
        const double t1 = t0 + knotStep(p[i - 1], p[i]);
        const double t2 = t1 + knotStep(p[i], p[i + 1]);
        const double t3 = t2 + knotStep(p[i + 1], p[i + 2]);
        for (int k = 1; k <= segmentsPerSpan; ++k) {
            const double t = t1 + (t2 - t1) * k / segmentsPerSpan;
            const OdGePoint3d a1 = blend(p[i - 1], t0, p[i], t1, t);
            const OdGePoint3d a2 = blend(p[i], t1, p[i + 1], t2, t);
            const OdGePoint3d a3 = blend(p[i + 1], t2, p[i + 2], t3, t);
            const OdGePoint3d b1 = blend(a1, t0, a2, t2, t);
            const OdGePoint3d b2 = blend(a2, t1, a3, t3, t);
            // Each span ends exactly on the input point, free of round-off; four points at 16
            // segments give 1 + 3 × 16 = 49 points.
            out.push_back(k == segmentsPerSpan ? p[i + 1] : blend(b1, t1, b2, t2, t));
        }
    }
    return out;
}
