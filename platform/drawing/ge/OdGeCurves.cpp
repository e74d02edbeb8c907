/*
 * Shared sampling for bounded curves, plus the circle, ellipse and NURBS curves. Each concrete
 * curve reports its parameter interval and evaluates points, and the base class builds its start,
 * end and sample points from those two calls alone. The circle and ellipse setters normalise their
 * frame vectors and push an end below the start on by whole turns, so the stored end is never
 * below the start. The NURBS setter checks degree, counts, knot order, range and weights before
 * storing anything. A curve that passed set is evaluated by de Boor's algorithm on the p + 1
 * control points of one knot span.
 */
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve3d.h"

#include "OdError.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// An end angle or parameter below the start runs on past a whole turn.
double endAfterStart(double start, double end)
{
    // Rejects NaN and infinite bounds with OdError before any comparison, since the turn count
    // below would be meaningless for them.
    if (!std::isfinite(start) || !std::isfinite(end))
        throw OdError(OdString(OD_T("Curve bounds must be finite")), eInvalidInput);
    // Adds the fewest whole turns that lift end to at least start. For example, start 3 and end 1
    // give ceil(2 / 6.283) = 1 turn, so end becomes 7.283. Equal bounds stay equal, giving an
    // empty arc rather than a full turn.
    if (end < start)
        end += kOdGeTwoPi * std::ceil((start - end) / kOdGeTwoPi);
    return end;
}

// The value of base plus whole turns that lies nearest to near.
double nearestTurn(double base, double near)
{
    // For example, base 0.5 and near 7 give round(6.5 / 6.283) = 1 turn, so the result is 6.783.
    return base + kOdGeTwoPi * std::round((near - base) / kOdGeTwoPi);
}

} // namespace

// Both ends come from the subclass's interval and evalPoint, so any curve that implements those
// two gets startPoint, endPoint and isClosed.
OdGePoint3d OdGeCurve3d::startPoint() const
{
    OdGeInterval interval;
    getInterval(interval);
    return evalPoint(interval.lowerBound());
}

OdGePoint3d OdGeCurve3d::endPoint() const
{
    OdGeInterval interval;
    getInterval(interval);
    return evalPoint(interval.upperBound());
}

void OdGeCurve3d::getSamplePoints(int numSample, OdGePoint3dArray& points) const
{
    OdGeInterval interval;
    getInterval(interval);
    // A count below 2 is raised to 2, so the two ends are always returned.
    const int n = std::max(numSample, 2);
    const double step = (interval.upperBound() - interval.lowerBound()) / (n - 1);
    points.clear();
    for (int i = 0; i < n; ++i)
        points.append(evalPoint(i + 1 == n ? interval.upperBound() : interval.lowerBound() + step * i));
}

OdGeCircArc3d::OdGeCircArc3d(const OdGePoint3d& center, const OdGeVector3d& normal, double radius)
{
    set(center, normal, radius);
}

OdGeCircArc3d::OdGeCircArc3d(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& refVec,
                             double radius, double startAng, double endAng)
{
    set(center, normal, refVec, radius, startAng, endAng);
}

// A full circle from 0 to 2 pi, with the reference vector taken from the normal by the
// arbitrary-axis rule.
OdGeCircArc3d& OdGeCircArc3d::set(const OdGePoint3d& center, const OdGeVector3d& normal, double radius)
{
    return set(center, normal, odgeArbitraryXAxis(normal), radius, 0.0, kOdGeTwoPi);
}

OdGeCircArc3d& OdGeCircArc3d::set(const OdGePoint3d& center, const OdGeVector3d& normal, const OdGeVector3d& refVec,
                                  double radius, double startAng, double endAng)
{
    // A zero normal falls back to the Z axis.
    const OdGeVector3d n = normal.isZeroLength() ? OdGeVector3d::kZAxis : normal.normal();
    // Removes the part of the reference along the normal. A reference parallel to the normal
    // leaves a zero vector, which is replaced by the arbitrary X axis of the normal.
    OdGeVector3d ref = refVec - n * refVec.dotProduct(n);
    ref = ref.isZeroLength() ? odgeArbitraryXAxis(n) : ref.normal();
    m_center = center;
    m_normal = n;
    m_refVec = ref;
    m_radius = radius;
    m_startAng = startAng;
    m_endAng = endAfterStart(startAng, endAng);
    return *this;
}

OdGePoint3d OdGeCircArc3d::evalPoint(double angle) const
{
    // normal x ref completes a right-handed frame, so angles rise counter-clockwise seen from the
    // normal's tip. For example, normal Z and ref X give y = Y, and the angle pi/2 lands at center
    // + radius * Y.
    const OdGeVector3d y = m_normal.crossProduct(m_refVec);
    return m_center + (m_refVec * std::cos(angle) + y * std::sin(angle)) * m_radius;
}

double OdGeCircArc3d::paramOf(const OdGePoint3d& p) const
{
    const OdGeVector3d v = p - m_center;
    // Only the components along ref and y count, so the point's distance from the plane and from
    // the centre has no effect. The centre itself gives atan2(0, 0) = 0.
    const double a = std::atan2(v.dotProduct(m_normal.crossProduct(m_refVec)), v.dotProduct(m_refVec));
    return a < 0.0 ? a + kOdGeTwoPi : a;
}

OdGeEllipArc3d::OdGeEllipArc3d(const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                               const OdGeVector3d& minorAxis, double majorRadius, double minorRadius,
                               double startParam, double endParam)
{
    set(center, majorAxis, minorAxis, majorRadius, minorRadius, startParam, endParam);
}

OdGeEllipArc3d& OdGeEllipArc3d::set(const OdGePoint3d& center, const OdGeVector3d& majorAxis,
                                    const OdGeVector3d& minorAxis, double majorRadius, double minorRadius,
                                    double startParam, double endParam)
{
    // The same orthogonalisation as the circle, with the major axis in the normal's place. A zero
    // major axis becomes X, and a minor axis parallel to the major is replaced by a perpendicular
    // from the arbitrary-axis rule.
    const OdGeVector3d major = majorAxis.isZeroLength() ? OdGeVector3d::kXAxis : majorAxis.normal();
    OdGeVector3d minor = minorAxis - major * minorAxis.dotProduct(major);
    minor = minor.isZeroLength() ? odgeArbitraryXAxis(major) : minor.normal();
    m_center = center;
    m_majorAxis = major;
    m_minorAxis = minor;
    m_majorRadius = majorRadius;
    m_minorRadius = minorRadius;
    m_startParam = startParam;
    m_endParam = endAfterStart(startParam, endParam);
    return *this;
}

OdGeEllipArc3d& OdGeEllipArc3d::set(const OdGePoint3d& center, const OdGeVector3d& normal,
                                    const OdGeVector3d& majorAxisVector, double radiusRatio, double startParam,
                                    double endParam)
{
    const double majorRadius = majorAxisVector.length();
    const OdGeVector3d n = normal.isZeroLength() ? OdGeVector3d::kZAxis : normal.normal();
    // The minor direction is normal x major, so (major, minor, normal) is right-handed. The minor
    // radius is the major radius times the ratio.
    return set(center, majorAxisVector, n.crossProduct(majorAxisVector.normal()), majorRadius,
               majorRadius * radiusRatio, startParam, endParam);
}

OdGePoint3d OdGeEllipArc3d::evalPoint(double param) const
{
    return m_center + m_majorAxis * (m_majorRadius * std::cos(param))
        + m_minorAxis * (m_minorRadius * std::sin(param));
}

double OdGeEllipArc3d::paramFromAngle(double angle) const
{
    // The point at the angle, (rho cos a, rho sin a) = (R cos t, r sin t), gives
    // tan t = (R / r) tan a in the same quadrant.
    return nearestTurn(std::atan2(m_majorRadius * std::sin(angle), m_minorRadius * std::cos(angle)), angle);
}

double OdGeEllipArc3d::angleFromParam(double param) const
{
    // The inverse of paramFromAngle, from tan a = (r / R) tan t. nearestTurn picks the branch of
    // atan2 closest to the input, so 7 maps near 7 rather than near 0.7.
    return nearestTurn(std::atan2(m_minorRadius * std::sin(param), m_majorRadius * std::cos(param)), param);
}

OdGeNurbCurve3d::OdGeNurbCurve3d(int degree, const OdGeDoubleArray& knots, const OdGePoint3dArray& controlPoints,
                                 const OdGeDoubleArray& weights)
{
    set(degree, knots, controlPoints, weights);
}

void OdGeNurbCurve3d::set(int degree, const OdGeDoubleArray& knots, const OdGePoint3dArray& controlPoints,
                          const OdGeDoubleArray& weights)
{
    // Every check throws OdError with eInvalidInput before any member is written, so a failed set
    // leaves the previous curve unchanged.
    const auto refuse = [](const OdChar* why) { throw OdError(OdString(why), eInvalidInput); };
    // Held as long long so that count + degree + 1 cannot overflow int.
    const long long count = controlPoints.size();
    if (degree < 1)
        refuse(OD_T("A spline needs a degree of at least 1"));
    if (count < degree + 1LL)
        refuse(OD_T("A spline needs more control points than its degree"));
    // For example, degree 3 with 4 control points needs exactly 8 knots.
    if (static_cast<long long>(knots.size()) != count + degree + 1)
        refuse(OD_T("A spline needs as many knots as control points plus degree plus one"));
    for (unsigned i = 0; i < knots.size(); ++i) {
        // Written so that a NaN fails too.
        if (!std::isfinite(knots[i]) || (i > 0 && !(knots[i] >= knots[i - 1])))
            refuse(OD_T("Spline knots must be finite and never decrease"));
    }
    // The parameter range is knots[degree] to knots[count]. For example, with knots 0 0 0 0 1 1 1
    // 1 at degree 3, it is [0, 1]; all-equal knots are refused.
    if (!(knots[static_cast<unsigned>(degree)] < knots[static_cast<unsigned>(count)]))
        refuse(OD_T("A spline's parameter range must not be empty"));
    // No weights means a non-rational curve; evalPoint then uses a weight of 1 for each control
    // point.
    if (!weights.isEmpty()) {
        if (weights.size() != controlPoints.size())
            refuse(OD_T("A rational spline needs one weight per control point"));
        for (double w : weights)
            if (!(w > 0.0) || !std::isfinite(w))
                refuse(OD_T("Spline weights must be positive"));
    }
    m_degree = degree;
    m_knots = knots;
    m_controlPoints = controlPoints;
    m_weights = weights;
}

// A degree below 1 means there are no knots to read, so the interval is reported as unbounded.
void OdGeNurbCurve3d::getInterval(OdGeInterval& interval) const
{
    if (m_degree < 1) {
        interval.set();
        return;
    }
    interval.set(m_knots[static_cast<unsigned>(m_degree)], m_knots[m_controlPoints.size()]);
}

OdGePoint3d OdGeNurbCurve3d::evalPoint(double param) const
{
    if (m_degree < 1)
        throw OdError(OdString(OD_T("The spline has no definition")), eNotApplicable);
    const int p = m_degree;
    const int n = numControlPoints();
    // Read in place: a curve is sampled thousands of times, and a copy of the
    // knots per point made sampling cost the square of the curve's size.
    const double* const k = m_knots.getPtr();
    // Parameters outside the range are clamped to its ends rather than extrapolated.
    const double t = std::clamp(param, k[p], k[n]);

    // The span [k[s], k[s + 1]) holding t; the end of the range belongs to the
    // last span of non-zero length.
    int s = static_cast<int>(std::upper_bound(k + p, k + n + 1, t) - k) - 1;
    // upper_bound finds the first knot above t, so s is the last knot at or below t. At t = k[n]
    // that search can run past n - 1. For example, knots 0 0 0 0 1 1 1 1, p = 3, n = 4 and t = 1
    // give s = 4, which is cut to 3.
    s = std::min(s, n - 1);
    // Steps back over zero-length spans at the end so the chosen span always has length; it never
    // goes below p.
    while (s > p && !(k[s] < k[s + 1]))
        --s;

    // De Boor on the p + 1 affected control points, weighted when rational.
    struct Homogeneous
    {
        double x, y, z, w;
    };
    // Degrees up to 15 use the stack array; higher degrees take a heap buffer of p + 1 rows.
    constexpr int kInline = 16;
    Homogeneous inlineRows[kInline];
    std::vector<Homogeneous> heapRows;
    if (p >= kInline)
        heapRows.resize(static_cast<std::size_t>(p) + 1);
    Homogeneous* const d = p >= kInline ? heapRows.data() : inlineRows;
    // Span s is affected only by control points s - p through s, so only those are loaded.
    const OdGePoint3d* const c = m_controlPoints.getPtr() + (s - p);
    const double* const weight = isRational() ? m_weights.getPtr() + (s - p) : nullptr;
    for (int j = 0; j <= p; ++j) {
        const double w = weight ? weight[j] : 1.0;
        // Rational curves are blended in homogeneous coordinates (point times weight, then the
        // weight), and the division happens once at the end.
        d[j] = {c[j].x * w, c[j].y * w, c[j].z * w, w};
    }
    for (int r = 1; r <= p; ++r) {
        // j runs downward so d[j - 1] still holds the previous pass's value when d[j] is
        // overwritten.
        for (int j = p; j >= r; --j) {
            const double left = k[j + s - p];
            // The left knot index is at most s and the right one at least s + 1, so a span of
            // non-zero length keeps this denominator positive.
            const double alpha = (t - left) / (k[j + 1 + s - r] - left);
            d[j] = {(1.0 - alpha) * d[j - 1].x + alpha * d[j].x, (1.0 - alpha) * d[j - 1].y + alpha * d[j].y,
                    (1.0 - alpha) * d[j - 1].z + alpha * d[j].z, (1.0 - alpha) * d[j - 1].w + alpha * d[j].w};
        }
    }
    const Homogeneous& h = d[p];
    // After p passes, d[p] holds the point. Dividing by w is a no-op for non-rational curves,
    // whose w stays 1.
    return OdGePoint3d(h.x / h.w, h.y / h.w, h.z / h.w);
}
