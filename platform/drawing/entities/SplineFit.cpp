/*
 * Fits a B-spline through the given points with prescribed end tangents. The parameters are
 * cumulative chord lengths, and the knots are either those parameters (for a cubic) or averages of
 * them. The control points come from a banded linear system with one row per interior point, a row
 * pinning each end point and a row fixing each end derivative, which gives two more control points
 * than points. findSpan and basisFunctions evaluate the basis, BandSystem solves the rows, and
 * interpolateSpline copies the degree, knots, control points and parameters into the result.
 */
#include "SplineFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace DrawingRuntime {
namespace {

// The knot span holding u (the last one for the end of the range).
int findSpan(int lastControl, int degree, double u, const std::vector<double>& knots)
{
    // A parameter at the end of the range belongs to the last span, since the spans are half-open
    // and u = knots[lastControl+1] would otherwise fall outside all of them.
    if (u >= knots[lastControl + 1])
        return lastControl;
    int low = degree;
    int high = lastControl + 1;
    int mid = (low + high) / 2;
    // The binary search narrows down to the span with knots[mid] <= u < knots[mid+1], which passes
    // over the zero-length spans left by repeated knots.
    while (u < knots[mid] || u >= knots[mid + 1]) {
        if (u < knots[mid])
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

// The degree + 1 basis functions that are not zero at u in the span.
std::vector<double> basisFunctions(int span, double u, int degree, const std::vector<double>& knots)
{
    std::vector<double> n(degree + 1, 0.0);
    std::vector<double> left(degree + 1, 0.0);
    std::vector<double> right(degree + 1, 0.0);
    n[0] = 1.0;
    for (int j = 1; j <= degree; ++j) {
        left[j] = u - knots[span + 1 - j];
        right[j] = knots[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // This builds the Cox-de Boor triangle in place. For degree 1 and span s it gives n =
            // [(t[s+1]-u)/(t[s+1]-t[s]), (u-t[s])/(t[s+1]-t[s])].
            const double temp = n[r] / (right[r + 1] + left[j - r]);
            n[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        n[j] = saved;
    }
    return n;
}

// A banded linear system with three right-hand sides (x, y, z), solved by
// elimination with partial pivoting that only touches the band.
class BandSystem {
public:
    explicit BandSystem(int size) : m_rows(size), m_rhs(size) {}
    void setRow(int row, int firstColumn, std::vector<double> values, const OdGePoint3d& rhs)
    {
        m_rows[row] = Row{firstColumn, std::move(values)};
        m_rhs[row] = {rhs.x, rhs.y, rhs.z};
    }
    bool solve(std::vector<OdGePoint3d>& solution)
    {
        const int size = static_cast<int>(m_rows.size());
        // Rows further down than this start right of the column being eliminated.
        int lowerBand = 0;
        // For example, rows 0 to 3 starting at columns 0, 0, 0 and 1 give lowerBand 2.
        for (int r = 0; r < size; ++r)
            lowerBand = std::max(lowerBand, r - m_rows[r].first);
        for (int c = 0; c < size; ++c) {
            int pivot = c;
            double best = std::fabs(at(c, c));
            for (int r = c + 1; r < std::min(size, c + lowerBand + 1); ++r) {
                if (std::fabs(at(r, c)) > best) {
                    best = std::fabs(at(r, c));
                    pivot = r;
                }
            }
            // The test !(best > 1e-300) also rejects NaN, so the fit fails rather than dividing by
            // a vanishing pivot.
            if (!(best > 1e-300))
                return false;
            std::swap(m_rows[c], m_rows[pivot]);
            std::swap(m_rhs[c], m_rhs[pivot]);
            const Row& top = m_rows[c];
            for (int r = c + 1; r < std::min(size, c + lowerBand + 1); ++r) {
                const double entry = at(r, c);
                if (entry == 0.0)
                    continue;
                const double factor = entry / at(c, c);
                Row& row = m_rows[r];
                // cover first widens the row with zeros to span every column of the pivot row, so
                // the index top.first + k - row.first stays inside row.values.
                cover(row, top.first, top.first + static_cast<int>(top.values.size()) - 1);
                for (std::size_t k = 0; k < top.values.size(); ++k)
                    row.values[top.first + k - row.first] -= factor * top.values[k];
                for (int d = 0; d < 3; ++d)
                    m_rhs[r][d] -= factor * m_rhs[c][d];
            }
        }
        solution.assign(size, OdGePoint3d());
        // Back substitution solves x, y and z together. Columns at or left of r are skipped
        // because the entries below the diagonal were eliminated, and the diagonal divides at the
        // end.
        for (int r = size - 1; r >= 0; --r) {
            double sum[3] = {m_rhs[r][0], m_rhs[r][1], m_rhs[r][2]};
            const Row& row = m_rows[r];
            for (std::size_t k = 0; k < row.values.size(); ++k) {
                const int column = row.first + static_cast<int>(k);
                if (column <= r)
                    continue;
                sum[0] -= row.values[k] * solution[column].x;
                sum[1] -= row.values[k] * solution[column].y;
                sum[2] -= row.values[k] * solution[column].z;
            }
            const double diagonal = at(r, r);
            solution[r] = OdGePoint3d(sum[0] / diagonal, sum[1] / diagonal, sum[2] / diagonal);
        }
        return true;
    }

private:
    struct Row {
        int first = 0;
        std::vector<double> values;
    };
    double at(int row, int column) const
    {
        const Row& r = m_rows[row];
        const int k = column - r.first;
        return k >= 0 && k < static_cast<int>(r.values.size()) ? r.values[k] : 0.0;
    }
    static void cover(Row& row, int first, int last)
    {
        // The row's stored range becomes the union of its own range and [first, last], padded with
        // zeros.
        if (row.values.empty()) {
            row.first = first;
            row.values.assign(last - first + 1, 0.0);
            return;
        }
        if (first < row.first) {
            row.values.insert(row.values.begin(), row.first - first, 0.0);
            row.first = first;
        }
        const int rowLast = row.first + static_cast<int>(row.values.size()) - 1;
        if (last > rowLast)
            row.values.insert(row.values.end(), last - rowLast, 0.0);
    }

    std::vector<Row> m_rows;
    std::vector<std::array<double, 3>> m_rhs;
};

bool finite(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finite(const OdGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The tangent of the parabola through three points at the first of them, in
// units of the chord-length parameter.
OdGeVector3d parabolaTangent(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, double ab, double bc)
{
    // For example, a=(0,0,0), b=(1,0,0), c=(1,1,0) with ab=bc=1 give d1=(1,0,0), d2=(0,1,0) and a
    // tangent of (1.5,-0.5,0).
    const OdGeVector3d d1 = (b - a) / ab;
    const OdGeVector3d d2 = (c - b) / bc;
    return d1 + (d1 - d2) * (ab / (ab + bc));
}

} // namespace

bool interpolateSpline(const OdGePoint3dArray& points, int degree, const OdGeVector3d& startTangent,
                       const OdGeVector3d& endTangent, SplineFitResult& result)
{
    const int count = static_cast<int>(points.size());
    if (count < 2 || degree < 1 || !finite(startTangent) || !finite(endTangent))
        return false;
    std::vector<double> u(count, 0.0);
    for (int k = 1; k < count; ++k) {
        if (!finite(points[k]) || !finite(points[k - 1]))
            return false;
        const double chord = points[k].distanceTo(points[k - 1]);
        // Coincident neighbours or a NaN distance fail the fit, since equal parameters would give
        // the system two identical rows with different right-hand sides.
        if (!(chord > 0.0))
            return false;
        u[k] = u[k - 1] + chord;
    }
    const int n = count - 1;
    // As drawing programs make such curves: both end tangents enter, a tangent
    // not given being that of the parabola through the three end points (of the
    // chord with two points); given ones count by direction only.
    // Tangents count by direction: the curve leaves at unit speed in chord-length
    // units, as one drawn through the points does.
    const OdGeVector3d d0 = (!startTangent.isZeroLength() ? startTangent
                             : n >= 2 ? parabolaTangent(points[0], points[1], points[2], u[1], u[2] - u[1])
                                      : points[1] - points[0])
                                .normal();
    const OdGeVector3d dn = (!endTangent.isZeroLength() ? endTangent
                             : n >= 2 ? -parabolaTangent(points[n], points[n - 1], points[n - 2], u[n] - u[n - 1],
                                                         u[n - 1] - u[n - 2])
                                      : points[n] - points[n - 1])
                                .normal();
    // For example, 4 points give n=3 and 6 control points. With degree 3 there are 10 knots: four
    // zeros, then u[1] and u[2], then four copies of u[3].
    const int controls = n + 3;
    // Since controls is count+2, capping p at controls-1 limits the degree only when the requested
    // degree exceeds count+1.
    const int p = std::min(degree, controls - 1);
    std::vector<double> knots(controls + p + 1, 0.0);
    for (int j = 0; j <= p; ++j)
        knots[controls + j] = u[n];
    if (p == 3) {
        // The cubic spline with its knots at the points' parameters.
        for (int k = 1; k < n; ++k)
            knots[k + 3] = u[k];
    } else {
        // The interior knots knots[p+1..n+2] are averages of p consecutive parameters, with
        // indices past n clamped to u[n].
        for (int j = 0; j <= n - p + 1; ++j) {
            double sum = 0.0;
            for (int i = j; i <= j + p - 1; ++i)
                sum += u[std::min(i, n)];
            knots[j + p + 1] = sum / p;
        }
    }
    BandSystem system(controls);
    const int last = controls - 1;
    int row = 0;
    const auto interpolationRow = [&](int k) {
        const int span = findSpan(last, p, u[k], knots);
        system.setRow(row++, span - p, basisFunctions(span, u[k], p, knots), points[k]);
    };
    // The rows run start point, start derivative, interior points, end derivative and end point,
    // which is n+3 rows for n+3 control points.
    system.setRow(row++, 0, {1.0}, points[0]);
    // From the clamped end derivative, P1-P0 equals the start tangent times
    // (knots[p+1]-knots[0])/p. For example, p=3 and knots[4]=2 give P1 = P0 + d0*2/3.
    const double startScale = (knots[p + 1] - knots[0]) / p;
    system.setRow(row++, 0, {-1.0, 1.0}, OdGePoint3d::kOrigin + d0 * startScale);
    for (int k = 1; k < n; ++k)
        interpolationRow(k);
    const double endScale = (knots[controls + p] - knots[controls - 1]) / p;
    system.setRow(row++, last - 1, {-1.0, 1.0}, OdGePoint3d::kOrigin + dn * endScale);
    system.setRow(row++, last, {1.0}, points[n]);
    std::vector<OdGePoint3d> solution;
    if (!system.solve(solution))
        return false;
    result.degree = p;
    // If a control point turns out non-finite and the function returns false, the result already
    // holds the new degree and knots.
    result.knots = OdGeDoubleArray();
    for (double knot : knots)
        result.knots.append(knot);
    result.controlPoints = OdGePoint3dArray();
    for (const OdGePoint3d& point : solution) {
        if (!finite(point))
            return false;
        result.controlPoints.append(point);
    }
    result.parameters = OdGeDoubleArray();
    for (double parameter : u)
        result.parameters.append(parameter);
    return true;
}

} // namespace DrawingRuntime
