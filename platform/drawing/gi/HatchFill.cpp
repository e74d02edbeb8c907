/*
 * Builds the pattern lines of a hatch, clipped to its boundary loops. For each pattern line,
 * hatchPatternSegments finds the range of parallel copies that spans the loops across the line
 * direction. It intersects every copy with all loop edges and pairs the sorted crossings even-odd
 * into inside intervals. dashInterval then cuts each interval into dashes and dots. Both functions
 * append to one output vector and check its size against maxSegments.
 */
#include "HatchFill.h"

#include <algorithm>
#include <cmath>

namespace {

// Appends the dashes of the interval t0..t1 along origin + direction * t, with the pattern
// anchored at t = 0. Positive values draw, negative values skip, and zero is a dot that is kept
// only if it falls inside the interval.
void dashInterval(double t0, double t1, const OdGePoint2d& origin, const OdGeVector2d& direction,
                  const std::vector<double>& dashes, double patternLength, std::vector<HatchSegment>& out,
                  std::size_t maxSegments)
{
    const auto at = [&](double t) { return origin + direction * t; };
    // Without dashes, or with a pattern whose lengths add up to zero, the whole interval is drawn
    // solid.
    if (dashes.empty() || !(patternLength > 0)) {
        out.push_back({at(t0), at(t1), false});
        return;
    }
    // Dashes far finer than the stretch they cover (or too small to move along it at
    // all) would be below anything a screen shows and cost without end: solid.
    constexpr double kMaxRepeats = 20000.0;
    // Walking starts at the cycle that contains t0: with a pattern length of 2 and t0 = 5.3 it
    // begins at 4, and the pieces before t0 are clipped away below.
    const double cycleStart = std::floor(t0 / patternLength) * patternLength;
    // A pattern length of 0.001 over an interval of 100 needs 100000 cycles, above the limit, so
    // that interval is drawn solid. The last test catches a length too small to move position at
    // all.
    if (!std::isfinite(cycleStart) || !((t1 - cycleStart) / patternLength < kMaxRepeats)
        || !(cycleStart + patternLength > cycleStart)) {
        out.push_back({at(t0), at(t1), false});
        return;
    }
    // The pattern starts at the line's origin; t0 falls in the cycle from cycleStart.
    std::size_t index = 0;
    double position = cycleStart;
    // Also stops when the shared output reaches maxSegments.
    while (position <= t1 && out.size() < maxSegments) {
        const double dash = dashes[index];
        const double length = std::fabs(dash);
        if (!std::isfinite(length))
            break;
        const double end = position + length;
        // A dot before t0 in the first cycle, or after t1 in the last one, is skipped.
        if (dash == 0.0) {
            if (position >= t0 && position <= t1)
                out.push_back({at(position), at(position), true});
        } else if (dash > 0 && end > t0) {
            // A dash that crosses an end of the interval is clipped: a dash from 4 to 6 on the
            // interval 5.3..9 gives 5.3..6.
            const double from = std::max(position, t0), to = std::min(end, t1);
            if (to > from)
                out.push_back({at(from), at(to), false});
        }
        position = end;
        // Wraps back to the first dash after the last one.
        index = (index + 1) % dashes.size();
    }
}

} // namespace

// Crossings from all loops are merged on each line, so a loop inside another makes a hole
// (even-odd).
std::vector<HatchSegment> hatchPatternSegments(const std::vector<std::vector<OdGePoint2d>>& loops,
                                               const OdHatchPattern& pattern, std::size_t maxLinesPerFamily,
                                               std::size_t maxSegments)
{
    std::vector<HatchSegment> out;
    for (const OdHatchPatternLine& line : pattern) {
        // A line with a non-finite angle, base point or offset is skipped.
        if (!std::isfinite(line.angle) || !std::isfinite(line.basePoint.x) || !std::isfinite(line.basePoint.y)
            || !std::isfinite(line.patternOffset.x) || !std::isfinite(line.patternOffset.y))
            continue;
        const OdGeVector2d direction(std::cos(line.angle), std::sin(line.angle));
        const OdGeVector2d normal(-direction.y, direction.x);
        // Only the part of the offset across the lines sets the spacing between copies. The part
        // along them shifts where the dash pattern of each copy starts, through origin below.
        const double spacing = line.patternOffset.x * normal.x + line.patternOffset.y * normal.y;
        // Zero or near-zero spacing would need endless copies, so such a family is skipped.
        if (!(std::fabs(spacing) > 1e-9) || !std::isfinite(spacing))
            continue;
        // The extent of all loop vertices, measured across the lines from the base point.
        double minN = HUGE_VAL, maxN = -HUGE_VAL;
        for (const std::vector<OdGePoint2d>& loop : loops)
            for (const OdGePoint2d& p : loop) {
                const double d = (p - line.basePoint).x * normal.x + (p - line.basePoint).y * normal.y;
                minN = std::min(minN, d);
                maxN = std::max(maxN, d);
            }
        // Fails when there are no vertices (minN stays at +infinity) or the extent is NaN.
        if (!(maxN >= minN))
            continue;
        // Copy k lies at k * spacing from the base point: with spacing 2 and an extent of -3..5, k
        // runs from -2 to 3. A negative spacing reverses the bounds, so they are swapped.
        double kLow = std::floor(minN / spacing), kHigh = std::ceil(maxN / spacing);
        if (kLow > kHigh)
            std::swap(kLow, kHigh);
        // Lines counted by a whole number: far from the base point a step of 1 in k
        // may not change k at all.
        if (!std::isfinite(kLow) || !std::isfinite(kHigh) || !(kHigh - kLow <= double(maxLinesPerFamily)))
            continue;
        // Both ends are included: k from -2 to 3 gives 6 lines.
        const std::size_t lineCount = std::size_t(kHigh - kLow) + 1;
        double patternLength = 0.0;
        for (double dash : line.dashes)
            patternLength += std::fabs(dash);
        std::vector<double> crossings;
        for (std::size_t n = 0; n < lineCount && out.size() < maxSegments; ++n) {
            // The whole offset vector moves each copy, so successive copies also slide along the
            // line by the part of the offset along it.
            const OdGePoint2d origin = line.basePoint + line.patternOffset * (kLow + double(n));
            crossings.clear();
            for (const std::vector<OdGePoint2d>& loop : loops) {
                for (std::size_t i = 0; i < loop.size(); ++i) {
                    const OdGePoint2d& a = loop[i];
                    const OdGePoint2d& c = loop[(i + 1) % loop.size()];
                    const double da = (a - origin).x * normal.x + (a - origin).y * normal.y;
                    const double dc = (c - origin).x * normal.x + (c - origin).y * normal.y;
                    // Half-open: a vertex on the line counts for one of its two edges only.
                    if ((da < 0) == (dc < 0))
                        continue;
                    // The point where the signed distance is zero. da - dc cannot be zero here
                    // because da and dc have different signs.
                    const OdGePoint2d hit = a + (c - a) * (da / (da - dc));
                    // Stored as a position along the line from this copy's origin, the same t that
                    // dashInterval uses.
                    crossings.push_back((hit - origin).x * direction.x + (hit - origin).y * direction.y);
                }
            }
            // After sorting, the crossings pair up as entry and exit: crossings 1, 4, 6 and 9 give
            // the inside intervals 1..4 and 6..9. A leftover odd crossing is ignored.
            std::sort(crossings.begin(), crossings.end());
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
                if (crossings[i + 1] > crossings[i])
                    dashInterval(crossings[i], crossings[i + 1], origin, direction, line.dashes, patternLength, out,
                                 maxSegments);
        }
    }
    return out;
}
