/*
 * Builds scalloped cloud outlines for a box given by two opposite points. The box's corners are
 * laid out as arcs along the rectangle or around the inscribed ellipse. Each arc is then treated
 * as a quadratic Bezier curve from its start through an outward apex to its end, and sampled into
 * polyline vertices. setRectCloudGeometry and setEllipseCloudGeometry are the entry points: they
 * reset the polyline and can hand back the arc layout. The Bezier helpers evaluate the Bernstein
 * form using binomial coefficients from a Pascal row.
 */
#include "CloudGeometry.h"

#include "OdDbPolyline.h"

#include <cmath>

namespace {

const double kPi = 4.0 * std::atan(1.0);
// A box side of this length or shorter counts as empty, and nothing is drawn.
const double kDegenerateSide = 1e-10;
const int kEllipseArcs = 16;
const float kBezierStep = 0.1f;

double distance(const OdGePoint2d& a, const OdGePoint2d& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// 3·long/short + 0.5 truncated, bounded; an infinite or undefined ratio takes the bound.
int arcsAlongLongSide(double longSide, double shortSide)
{
    // Example: a 10 by 2 box gives 3·10/2 + 0.5 = 15.5, so 15 arcs along the long side. A zero
    // short side gives infinity and takes the bound.
    const double wanted = 3.0 * longSide / shortSide + 0.5;
    if (!std::isfinite(wanted) || wanted >= kMaxCloudArcsPerSide)
        return kMaxCloudArcsPerSide;
    return static_cast<int>(wanted);
}

CloudArc makeArc(const OdGePoint2d& start, const OdGePoint2d& end)
{
    return CloudArc{start, end, cloudArcApex(start, end)};
}

// Repeated multiplication: an exponent of zero or less gives 1, so 0 to the power 0 is 1, as the
// Bernstein terms at t = 0 and t = 1 need.
float floatPower(float base, int exponent)
{
    float result = 1.0f;
    for (int i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

bool degenerateBox(const OdGePoint3d& first, const OdGePoint3d& second)
{
    return std::fabs(second.x - first.x) <= kDegenerateSide || std::fabs(second.y - first.y) <= kDegenerateSide;
}

void appendArcSamples(const std::vector<CloudArc>& arcs, OdDbPolyline* polyline, double width)
{
    for (const CloudArc& arc : arcs) {
        const OdGePoint2d controls[3] = {arc.start, arc.apex, arc.end};
        for (const OdGePoint2d& sample : sampleBezier(controls, 3, kBezierStep))
            polyline->addVertexAt(polyline->numVerts(), sample, 0.0, width, width);
    }
}

} // namespace

std::vector<CloudArc> layoutRectCloudArcs(const std::vector<OdGePoint2d>& corners, double alpha)
{
    std::vector<CloudArc> arcs;
    if (corners.size() != 4)
        return arcs;
    OdGePoint2d p0 = corners[0], p1 = corners[1], p2 = corners[2], p3 = corners[3];
    const double width = distance(p0, p1);
    const double height = distance(p1, p2);
    int nW = 3;
    int nH = 3;
    if (width > height)
        nW = arcsAlongLongSide(width, height);
    else
        nH = arcsAlongLongSide(height, width);
    const double cW = width / nW;
    const double cH = height / nH;
    // With alpha = π/4, cos(π/8) ≈ 0.924, so g ≈ −0.041·c. Because g is negative, the shifts below
    // move each corner outward. For example, c = 2/3 gives g ≈ −0.027.
    const double gW = cW / 2.0 - (cW / 2.0) / std::cos(alpha / 2.0);
    const double gH = cH / 2.0 - (cH / 2.0) / std::cos(alpha / 2.0);
    p0.x += gW;
    p0.y += gH;
    p1.x -= gW;
    p1.y += gH;
    p2.x -= gW;
    p2.y -= gH;
    p3.x += gW;
    p3.y -= gH;

    arcs.reserve(static_cast<std::size_t>(2 * nW + 2 * nH));
    for (int i = 0; i < nW; ++i) {
        // The top edge runs left to right. The last arc ends on the moved corner, so it is longer
        // than the others by −2g; for a 10-wide side with 15 arcs, that is 0.722 against 0.667.
        const double endX = i + 1 == nW ? p2.x : p3.x + (i + 1) * cW;
        arcs.push_back(makeArc(OdGePoint2d(p3.x + i * cW, p3.y), OdGePoint2d(endX, p3.y)));
    }
    // The remaining edges continue clockwise: the right edge runs down, the bottom edge runs right
    // to left, and the left edge runs up. The final arc ends where the first one starts.
    for (int j = 0; j < nH; ++j) {
        const double endY = j + 1 == nH ? p1.y : p2.y - (j + 1) * cH;
        arcs.push_back(makeArc(OdGePoint2d(p2.x, p2.y - j * cH), OdGePoint2d(p2.x, endY)));
    }
    for (int k = 0; k < nW; ++k) {
        const double endX = k + 1 == nW ? p0.x : p1.x - (k + 1) * cW;
        arcs.push_back(makeArc(OdGePoint2d(p1.x - k * cW, p1.y), OdGePoint2d(endX, p1.y)));
    }
    for (int l = 0; l < nH; ++l) {
        const double endY = l + 1 == nH ? p3.y : p0.y + (l + 1) * cH;
        arcs.push_back(makeArc(OdGePoint2d(p0.x, p0.y + l * cH), OdGePoint2d(p0.x, endY)));
    }
    return arcs;
}

std::vector<CloudArc> layoutEllipseCloudArcs(const std::vector<OdGePoint2d>& corners, double /*alpha*/)
{
    std::vector<CloudArc> arcs;
    if (corners.size() != 4)
        return arcs;
    const double a = distance(corners[0], corners[1]);
    const double b = distance(corners[1], corners[2]);
    // The centre lies at the midpoint of the bottom edge in x and of the left edge in y. a and b
    // are the full width and height, so the semi-axes are a/2 and b/2.
    const double cx = (corners[0].x + corners[1].x) / 2.0;
    const double cy = (corners[0].y + corners[3].y) / 2.0;
    // The inscribed ellipse is followed directly: its height may exceed its width, which
    // an ellipse entity with a horizontal major axis refuses.
    const auto pointAt = [&](double theta) {
        return OdGePoint2d(cx + a / 2.0 * std::cos(theta), cy + b / 2.0 * std::sin(theta));
    };
    const double step = 2.0 * kPi / kEllipseArcs;
    arcs.reserve(kEllipseArcs);
    for (int i = 0; i < kEllipseArcs; ++i) {
        const OdGePoint2d start = pointAt(i * step);
        // Ending on pointAt(0) makes the last arc meet the first arc's start exactly.
        const OdGePoint2d end = i + 1 == kEllipseArcs ? pointAt(0.0) : pointAt((i + 1) * step);
        // Taken from the end towards the start, the apex lies outside the ellipse.
        arcs.push_back(CloudArc{start, end, cloudArcApex(end, start)});
    }
    return arcs;
}

OdGePoint2d cloudArcApex(const OdGePoint2d& from, const OdGePoint2d& to)
{
    // The apex sits one chord length from the chord's midpoint, to the left of from→to. As a
    // quadratic Bezier control point, it makes the curve bulge by half a chord. Example: (0,0) to
    // (2,0) gives an apex of (1,2) and a peak at (1,1).
    const double length = distance(from, to);
    const double theta = std::atan2(to.y - from.y, to.x - from.x) + kPi / 2.0;
    return OdGePoint2d((from.x + to.x) / 2.0 + length * std::cos(theta),
                       (from.y + to.y) / 2.0 + length * std::sin(theta));
}

std::vector<OdGePoint2d> sampleBezier(const OdGePoint2d* points, int count, float step)
{
    std::vector<OdGePoint2d> samples;
    // A null array, an empty count, or a step that is not positive (NaN included) gives no
    // samples; a single point gives one sample.
    if (!points || count < 1 || !(step > 0.0f))
        return samples;
    float t = 0.0f;
    do {
        samples.push_back(bezierPointAt(t, points, count));
        t += step;
    } while (t <= 1.0f && count > 1);
    return samples;
}

OdGePoint2d bezierPointAt(float t, const OdGePoint2d* points, int count)
{
    // Bernstein form of degree m: each point is weighted by C(m,i)(1−t)^(m−i)t^i. For m = 2 and t
    // = 0.5, the weights are 0.25, 0.5 and 0.25.
    const int m = count - 1;
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (int i = 0; i <= m; ++i) {
        const float weight = floatPower(1.0f - t, m - i) * floatPower(t, i);
        const double coefficient = binomialCoefficient(m, i);
        sumX += static_cast<float>(coefficient * points[i].x * weight);
        sumY += static_cast<float>(coefficient * points[i].y * weight);
    }
    return OdGePoint2d(sumX, sumY);
}

int binomialCoefficient(int n, int k)
{
    if (n < 0 || k < 0 || k > n)
        return 0;
    // A single Pascal row is updated in place from right to left, so each entry adds its left
    // neighbour's previous-row value before that value is overwritten. For n = 2 the row goes to
    // [1,1,0] and then [1,2,1], giving C(2,1) = 2.
    std::vector<int> row(static_cast<std::size_t>(n) + 1, 0);
    row[0] = 1;
    for (int r = 1; r <= n; ++r) {
        row[static_cast<std::size_t>(r)] = 1;
        for (int j = r - 1; j >= 1; --j)
            row[static_cast<std::size_t>(j)] += row[static_cast<std::size_t>(j - 1)];
        row[0] = 1;
    }
    return row[static_cast<std::size_t>(k)];
}

std::vector<OdGePoint2d> cloudBoxCorners(const OdGePoint3d& first, const OdGePoint3d& second)
{
    const double minX = std::min(first.x, second.x), maxX = std::max(first.x, second.x);
    const double minY = std::min(first.y, second.y), maxY = std::max(first.y, second.y);
    // Corners run counter-clockwise from the lower left. Both layouts depend on this order, with
    // width taken along p0→p1 and height along p1→p2.
    return {OdGePoint2d(minX, minY), OdGePoint2d(maxX, minY), OdGePoint2d(maxX, maxY), OdGePoint2d(minX, maxY)};
}

void setRectCloudGeometry(const OdGePoint3d& first, const OdGePoint3d& second, OdDbPolyline* polyline,
                          std::vector<CloudArc>* layout)
{
    // A null polyline or a flat box leaves both the polyline and the layout unchanged.
    if (!polyline || degenerateBox(first, second))
        return;
    std::vector<CloudArc> arcs = layoutRectCloudArcs(cloudBoxCorners(first, second), kPi / 4.0);
    if (layout)
        *layout = arcs;
    polyline->reset(false, 0);
    appendArcSamples(arcs, polyline, -1.0);
    // Sampling stops short of each arc's end, so this vertex closes the outline on the first arc's
    // start.
    if (!arcs.empty())
        polyline->addVertexAt(polyline->numVerts(), arcs.front().start, 0.0, -1.0, -1.0);
}

void setEllipseCloudGeometry(const OdGePoint3d& first, const OdGePoint3d& second, OdDbPolyline* polyline,
                             double width, std::vector<CloudArc>* layout)
{
    if (!polyline || degenerateBox(first, second))
        return;
    std::vector<CloudArc> arcs = layoutEllipseCloudArcs(cloudBoxCorners(first, second), kPi / 4.0);
    // The layout receives the sixteen arcs before the repeated first arc is added.
    if (layout)
        *layout = arcs;
    if (arcs.empty())
        return;
    // The outline closes by running through the first scallop a second time.
    arcs.push_back(arcs.front());
    polyline->reset(false, 0);
    appendArcSamples(arcs, polyline, width);
}
