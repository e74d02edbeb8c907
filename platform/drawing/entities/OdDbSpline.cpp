/*
 * Keeps a spline as NURBS data (degree, control points, knots and optional weights), as fit data
 * (points, end tangents, tolerance), or both, with closed, periodic, rational, planar and linear
 * bits in one flag word. Queries use the NURBS data whenever validNurbsData accepts it and
 * otherwise fall back to the fit points. Extents are sampled from the NURBS curve, or from a
 * chord-length cubic interpolation through the fit points. Whether the spline is rational is
 * decided by whether weights are present, and the rational bit is rebuilt from that on every
 * write. DXF reading gathers everything into locals and validates before committing the curve
 * data.
 */
#include "OdDbSpline.h"

#include "EntityDxf.h"
#include "OdGeNurbCurve3d.h"
#include "SplineFit.h"

using namespace DrawingRuntime;

DRX_DEFINE_DB_CLASS(OdDbSpline, OdDbCurve, OD_T("SPLINE"))

namespace {

// Bit values of m_flags. setNurbsData and dxfInFields keep the planar and linear bits unchanged,
// while the closed, periodic and rational bits are rebuilt from their inputs.
enum SplineFlag : OdInt16 { kClosed = 1, kPeriodic = 2, kRational = 4, kPlanar = 8, kLinear = 16 };
// Upper degree bound, checked by validNurbsData, setFitData and dxfInFields.
constexpr int kMaxDegree = 25;
// Points per knot span taken for the extents.
constexpr int kSamplesPerSpan = 16;

// Layout is a count followed by the items; readPoints expects exactly this.
void writePoints(OdDbDwgFiler* filer, const OdGePoint3dArray& points)
{
    filer->wrCount(points.size());
    for (const OdGePoint3d& point : points)
        filer->wrPoint3d(point);
}

// Reads into a fresh array and assigns it at the end, so the target is replaced as a whole rather
// than appended to.
void readPoints(OdDbDwgFiler* filer, OdGePoint3dArray& points)
{
    const OdUInt32 n = filer->rdCount(24);
    OdGePoint3dArray read(n);
    for (OdUInt32 i = 0; i < n; ++i)
        read.push_back(filer->rdPoint3d());
    points = read;
}

void writeDoubles(OdDbDwgFiler* filer, const OdGeDoubleArray& values)
{
    filer->wrCount(values.size());
    for (double value : values)
        filer->wrDouble(value);
}

// Same count-then-items layout as writeDoubles; the result replaces the target whole.
void readDoubles(OdDbDwgFiler* filer, OdGeDoubleArray& values)
{
    const OdUInt32 n = filer->rdCount(8);
    OdGeDoubleArray read(n);
    for (OdUInt32 i = 0; i < n; ++i)
        read.push_back(filer->rdDouble());
    values = read;
}

// Accepts a NURBS only if all of these hold: degree 1 to kMaxDegree; at least degree + 1 points;
// exactly points + degree + 1 knots; finite, non-decreasing knots; a nonempty parameter range; no
// weights, or one positive finite weight per point; and finite points.
bool validNurbsData(int degree, const OdGePoint3dArray& points, const OdGeDoubleArray& knots,
                    const OdGeDoubleArray& weights)
{
    if (degree < 1 || degree > kMaxDegree || points.size() < static_cast<unsigned>(degree) + 1
        || knots.size() != points.size() + static_cast<unsigned>(degree) + 1)
        return false;
    for (unsigned i = 0; i < knots.size(); ++i) {
        if (!isFinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return false;
    }
    // The domain runs from knots[degree] to knots[count]. For example, a cubic with 4 points and
    // knots 0,0,0,0,1,1,1,1 has knots[3] = 0 < knots[4] = 1, while all-equal knots fail.
    if (!(knots[static_cast<unsigned>(degree)] < knots[points.size()]))
        return false;
    if (!weights.isEmpty()) {
        if (weights.size() != points.size())
            return false;
        for (double weight : weights) {
            if (!isFinite(weight) || weight <= 0.0)
                return false;
        }
    }
    for (const OdGePoint3d& point : points) {
        if (!isFinite(point))
            return false;
    }
    return true;
}

// The curve through fit points as drawing programs make it: a cubic through the
// points, parameters by chord length, the end tangents (given or estimated)
// scaled to the whole chord. Sampled into the extents.
void addFitCurveExtents(OdGeExtents3d& extents, const OdGePoint3dArray& points, const OdGeVector3d& startTangent,
                        const OdGeVector3d& endTangent)
{
    // Every fit point is added first, so even the early returns below leave a box around the
    // points.
    const std::size_t n = points.size();
    for (const OdGePoint3d& point : points)
        extents.addPoint(point);
    if (n < 2)
        return;
    // Parameters are cumulative chord lengths normalised to 0 to 1. For example, points (0,0),
    // (3,4), (6,4) give chords 5 and 3, a total of 8, and u = 0, 0.625, 1.
    std::vector<double> u(n, 0.0);
    for (std::size_t i = 1; i < n; ++i)
        u[i] = u[i - 1] + points[static_cast<unsigned>(i)].distanceTo(points[static_cast<unsigned>(i - 1)]);
    const double total = u[n - 1];
    if (!(total > 0.0))
        return;
    for (double& value : u)
        value /= total;
    // Parameters must rise strictly, or a span length h would be zero and the divisions below
    // would fail. A repeated point therefore stops the sampling at the point box.
    for (std::size_t i = 1; i < n; ++i) {
        if (!(u[i] > u[i - 1]))
            return; // repeated points: no curve of this kind
    }
    // Missing end tangents are estimated from the parabola through the three
    // points at that end.
    OdGeVector3d start = startTangent;
    OdGeVector3d end = endTangent;
    // This is the derivative at u[0] of the parabola through the first three points. With equal
    // spacing h the weights reduce to -3/(2h), 2/h and -1/(2h).
    if (n >= 3 && start.isZeroLength()) {
        const double h0 = u[1] - u[0];
        const double h1 = u[2] - u[1];
        start = asVector(points[0]) * (-(2.0 * h0 + h1) / (h0 * (h0 + h1))) + asVector(points[1]) * ((h0 + h1) / (h0 * h1))
                - asVector(points[2]) * (h0 / (h1 * (h0 + h1)));
    }
    // The mirror formula gives the parabola's derivative at u[n-1] through the last three points.
    // With two points no estimate is made, and those ends stay natural.
    if (n >= 3 && end.isZeroLength()) {
        const double h0 = u[n - 2] - u[n - 3];
        const double h1 = u[n - 1] - u[n - 2];
        end = asVector(points[static_cast<unsigned>(n - 3)]) * (h1 / (h0 * (h0 + h1)))
              - asVector(points[static_cast<unsigned>(n - 2)]) * ((h0 + h1) / (h0 * h1))
              + asVector(points[static_cast<unsigned>(n - 1)]) * ((h0 + 2.0 * h1) / (h1 * (h0 + h1)));
    }
    const bool clampStart = !start.isZeroLength();
    const bool clampEnd = !end.isZeroLength();
    // Because u spans only 0 to 1, a derivative with respect to u is about the whole chord length
    // long, so the unit tangent is scaled by total.
    const OdGeVector3d d0 = clampStart ? start.normal() * total : OdGeVector3d();
    const OdGeVector3d d1 = clampEnd ? end.normal() * total : OdGeVector3d();
    for (unsigned axis = 0; axis < 3; ++axis) {
        // Second derivatives M from the tridiagonal system (a, b, c | r).
        std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 0.0), r(n, 0.0), m(n, 0.0);
        // y(i) is the fit point's coordinate along the current axis; each axis gets its own
        // one-dimensional spline over the shared parameters.
        auto y = [&](std::size_t i) { return points[static_cast<unsigned>(i)][axis]; };
        // Interior rows say the first derivative is continuous at u[i]: h0·M[i-1] + 2(h0+h1)·M[i]
        // + h1·M[i+1] = 6 times the change in secant slope.
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const double h0 = u[i] - u[i - 1];
            const double h1 = u[i + 1] - u[i];
            a[i] = h0;
            b[i] = 2.0 * (h0 + h1);
            c[i] = h1;
            r[i] = 6.0 * ((y(i + 1) - y(i)) / h1 - (y(i) - y(i - 1)) / h0);
        }
        // A clamped start makes the curve's first derivative at u[0] equal d0. Without a tangent
        // the row stays b = 1, c = 0, r = 0, which forces M[0] = 0, a natural end.
        if (clampStart) {
            const double h = u[1] - u[0];
            b[0] = 2.0 * h;
            c[0] = h;
            r[0] = 6.0 * ((y(1) - y(0)) / h - d0[axis]);
        }
        // The clamped end row matches d1; an unclamped end keeps M[n-1] = 0.
        if (clampEnd) {
            const double h = u[n - 1] - u[n - 2];
            a[n - 1] = h;
            b[n - 1] = 2.0 * h;
            r[n - 1] = 6.0 * (d1[axis] - (y(n - 1) - y(n - 2)) / h);
        }
        // Forward elimination of the Thomas algorithm without pivoting. Every row built here is
        // diagonally dominant (2(h0+h1) against h0+h1, 2h against h, 1 against 0), which keeps the
        // elimination stable.
        for (std::size_t i = 1; i < n; ++i) {
            const double f = a[i] / b[i - 1];
            b[i] -= f * c[i - 1];
            r[i] -= f * r[i - 1];
        }
        // Back substitution gives M from the last row up to the first.
        m[n - 1] = r[n - 1] / b[n - 1];
        for (std::size_t i = n - 1; i-- > 0;)
            m[i] = (r[i] - c[i] * m[i + 1]) / b[i];
        // Each span gets kSamplesPerSpan - 1 interior samples, since its ends are fit points
        // already in the box.
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const double h = u[i + 1] - u[i];
            for (int k = 1; k < kSamplesPerSpan; ++k) {
                const double t = u[i] + h * k / kSamplesPerSpan;
                const double p = u[i + 1] - t;
                const double q = t - u[i];
                // The standard cubic spline between u[i] and u[i+1] written from its end second
                // derivatives, where p and q are the distances to the two ends.
                const double value = m[i] * p * p * p / (6.0 * h) + m[i + 1] * q * q * q / (6.0 * h)
                                     + (y(i) / h - m[i] * h / 6.0) * p + (y(i + 1) / h - m[i + 1] * h / 6.0) * q;
                // Only this coordinate is known here: widen the box along it.
                OdGePoint3d probe = extents.minPoint();
                // The probe copies a corner of the box and changes only this axis, so only this
                // axis can grow. For example, min (0,0,0) and a y value of -0.2 add (0,-0.2,0),
                // and min y becomes -0.2.
                if (value < probe[axis]) {
                    probe[axis] = value;
                    extents.addPoint(probe);
                }
                probe = extents.maxPoint();
                if (value > probe[axis]) {
                    probe[axis] = value;
                    extents.addPoint(probe);
                }
            }
        }
    }
}

} // namespace

bool OdDbSpline::validNurbs() const { return validNurbsData(m_degree, m_controlPoints, m_knots, m_weights); }

// Weights are kept only when rational is set, and a rational call with no weights throws. All
// checks run before assertWriteEnabled, so a throw leaves the spline unchanged. Fit data is not
// touched, and the tolerances are stored as given.
void OdDbSpline::setNurbsData(int degree, bool rational, bool closed, bool periodic,
                              const OdGePoint3dArray& controlPoints, const OdGeDoubleArray& knots,
                              const OdGeDoubleArray& weights, double controlPtTol, double knotTol)
{
    const OdGeDoubleArray kept = rational ? weights : OdGeDoubleArray();
    if (!validNurbsData(degree, controlPoints, knots, kept) || (rational && kept.isEmpty()))
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_degree = static_cast<OdInt16>(degree);
    m_controlPoints = controlPoints;
    m_knots = knots;
    m_weights = kept;
    m_controlPtTol = controlPtTol;
    m_knotTol = knotTol;
    // The planar and linear bits survive; closed and periodic come from the arguments, and
    // rational from the flag.
    m_flags = static_cast<OdInt16>((m_flags & (kPlanar | kLinear)) | (closed ? kClosed : 0) | (periodic ? kPeriodic : 0)
                                   | (rational ? kRational : 0));
}

// rational is reported from the presence of weights, not from the stored flag bit.
void OdDbSpline::getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic,
                              OdGePoint3dArray& controlPoints, OdGeDoubleArray& knots, OdGeDoubleArray& weights,
                              double& controlPtTol, double& knotTol) const
{
    assertReadEnabled();
    degree = m_degree;
    rational = !m_weights.isEmpty();
    closed = (m_flags & kClosed) != 0;
    periodic = (m_flags & kPeriodic) != 0;
    controlPoints = m_controlPoints;
    knots = m_knots;
    weights = m_weights;
    controlPtTol = m_controlPtTol;
    knotTol = m_knotTol;
}

// Only the degree is checked up front. The control points, knots and degree come from
// interpolateSpline when it succeeds.
void OdDbSpline::setFitData(const OdGePoint3dArray& fitPoints, int degree, double fitTolerance,
                            const OdGeVector3d& startTangent, const OdGeVector3d& endTangent)
{
    if (degree < 1 || degree > kMaxDegree)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    // The curve passes through the points; a tolerance is kept but not used to
    // approximate. Points no curve can pass through in order (fewer than two,
    // repeated ones) leave the spline with its fit data only, drawn from them.
    SplineFitResult curve;
    if (interpolateSpline(fitPoints, degree, startTangent, endTangent, curve)) {
        m_degree = static_cast<OdInt16>(curve.degree);
        m_controlPoints = curve.controlPoints;
        m_knots = curve.knots;
    } else {
        m_degree = static_cast<OdInt16>(degree);
        m_controlPoints = OdGePoint3dArray();
        m_knots = OdGeDoubleArray();
    }
    // The result is never rational, closed or periodic, whatever the earlier NURBS data was.
    m_weights = OdGeDoubleArray();
    m_flags = static_cast<OdInt16>(m_flags & ~(kClosed | kPeriodic | kRational));
    m_fitPoints = fitPoints;
    m_fitTol = fitTolerance;
    m_startTangent = startTangent;
    m_endTangent = endTangent;
}

// Returns eNotApplicable when the spline has no fit points, leaving every output untouched.
OdResult OdDbSpline::getFitData(OdGePoint3dArray& fitPoints, int& degree, double& fitTolerance, bool& tangentsExist,
                                OdGeVector3d& startTangent, OdGeVector3d& endTangent) const
{
    assertReadEnabled();
    if (m_fitPoints.isEmpty())
        return eNotApplicable;
    fitPoints = m_fitPoints;
    degree = m_degree;
    fitTolerance = m_fitTol;
    // A single nonzero tangent is enough to report that tangents exist.
    tangentsExist = !m_startTangent.isZeroLength() || !m_endTangent.isZeroLength();
    startTangent = m_startTangent;
    endTangent = m_endTangent;
    return eOk;
}

bool OdDbSpline::hasFitData() const
{
    assertReadEnabled();
    return !m_fitPoints.isEmpty();
}

// NURBS data is kept. If there is none, the spline is left with no geometry: the start and end
// queries give eInvalidInput and the extents give eInvalidExtents.
void OdDbSpline::purgeFitData()
{
    assertWriteEnabled();
    m_fitPoints = OdGePoint3dArray();
    m_startTangent = m_endTangent = OdGeVector3d();
    m_fitTol = 0.0;
}

int OdDbSpline::degree() const
{
    assertReadEnabled();
    return m_degree;
}

bool OdDbSpline::isRational() const
{
    assertReadEnabled();
    return !m_weights.isEmpty();
}

bool OdDbSpline::isPeriodic() const
{
    assertReadEnabled();
    return (m_flags & kPeriodic) != 0;
}

bool OdDbSpline::isClosed() const
{
    assertReadEnabled();
    return (m_flags & kClosed) != 0;
}

int OdDbSpline::numControlPoints() const
{
    assertReadEnabled();
    return static_cast<int>(m_controlPoints.size());
}

int OdDbSpline::numFitPoints() const
{
    assertReadEnabled();
    return static_cast<int>(m_fitPoints.size());
}

// Out of range gives eInvalidIndex here, while weightAt throws for the same index.
OdResult OdDbSpline::getControlPointAt(int index, OdGePoint3d& point) const
{
    assertReadEnabled();
    if (index < 0 || index >= static_cast<int>(m_controlPoints.size()))
        return eInvalidIndex;
    point = m_controlPoints[static_cast<unsigned>(index)];
    return eOk;
}

OdResult OdDbSpline::getFitPointAt(int index, OdGePoint3d& point) const
{
    assertReadEnabled();
    if (index < 0 || index >= static_cast<int>(m_fitPoints.size()))
        return eInvalidIndex;
    point = m_fitPoints[static_cast<unsigned>(index)];
    return eOk;
}

// The index is checked against the control points, and a non-rational spline answers 1.0 for every
// valid index.
double OdDbSpline::weightAt(int index) const
{
    assertReadEnabled();
    if (index < 0 || index >= static_cast<int>(m_controlPoints.size()))
        throw OdError(eInvalidIndex);
    return m_weights.isEmpty() ? 1.0 : m_weights[static_cast<unsigned>(index)];
}

OdGeVector3d OdDbSpline::normal() const
{
    assertReadEnabled();
    return m_normal;
}

// Valid NURBS data wins. Otherwise the first fit point is used, and eInvalidInput is returned when
// there are neither.
OdResult OdDbSpline::getStartPoint(OdGePoint3d& point) const
{
    assertReadEnabled();
    if (validNurbs()) {
        point = OdGeNurbCurve3d(m_degree, m_knots, m_controlPoints, m_weights).startPoint();
        return eOk;
    }
    if (m_fitPoints.isEmpty())
        return eInvalidInput;
    point = m_fitPoints.first();
    return eOk;
}

// Same order of choice as getStartPoint, using the last fit point.
OdResult OdDbSpline::getEndPoint(OdGePoint3d& point) const
{
    assertReadEnabled();
    if (validNurbs()) {
        point = OdGeNurbCurve3d(m_degree, m_knots, m_controlPoints, m_weights).endPoint();
        return eOk;
    }
    if (m_fitPoints.isEmpty())
        return eInvalidInput;
    point = m_fitPoints.last();
    return eOk;
}

// Control and fit points move together. Tangents are mapped without being normalised, so they
// carry the scale. A zero normal is left as zero, and one the matrix collapses becomes zero rather
// than failing.
OdResult OdDbSpline::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    for (OdGePoint3d& point : m_controlPoints)
        point.transformBy(transform);
    for (OdGePoint3d& point : m_fitPoints)
        point.transformBy(transform);
    m_startTangent = transform * m_startTangent;
    m_endTangent = transform * m_endTangent;
    if (!m_normal.isZeroLength()) {
        const OdGeVector3d normal = transform * m_normal;
        m_normal = normal.isZeroLength() ? OdGeVector3d() : normal.normal();
    }
    return eOk;
}

// Samples the NURBS at kSamplesPerSpan per span plus one, but never fewer than 2. For example, a
// cubic with 7 control points has 4 spans and gives 65 samples. Fit data is the fallback.
OdResult OdDbSpline::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    extents = OdGeExtents3d();
    if (validNurbs()) {
        const OdGeNurbCurve3d curve(m_degree, m_knots, m_controlPoints, m_weights);
        const int spans = static_cast<int>(m_controlPoints.size()) - m_degree;
        OdGePoint3dArray points;
        curve.getSamplePoints(std::max(2, spans * kSamplesPerSpan + 1), points);
        for (const OdGePoint3d& point : points)
            extents.addPoint(point);
        return eOk;
    }
    if (m_fitPoints.isEmpty())
        return eInvalidExtents;
    addFitCurveExtents(extents, m_fitPoints, m_startTangent, m_endTangent);
    return eOk;
}

// Field order must mirror dwgInFields exactly: degree, flags, control points, knots, weights, fit
// points, tangents, normal, then the three tolerances.
void OdDbSpline::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    filer->wrInt16(m_degree);
    filer->wrInt16(m_flags);
    writePoints(filer, m_controlPoints);
    writeDoubles(filer, m_knots);
    writeDoubles(filer, m_weights);
    writePoints(filer, m_fitPoints);
    filer->wrVector3d(m_startTangent);
    filer->wrVector3d(m_endTangent);
    filer->wrVector3d(m_normal);
    filer->wrDouble(m_controlPtTol);
    filer->wrDouble(m_knotTol);
    filer->wrDouble(m_fitTol);
}

// Reads raw without validating, so the curve data may fail validNurbs afterwards; queries then
// fall back to fit data.
OdResult OdDbSpline::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_degree = filer->rdInt16();
    m_flags = filer->rdInt16();
    readPoints(filer, m_controlPoints);
    readDoubles(filer, m_knots);
    readDoubles(filer, m_weights);
    readPoints(filer, m_fitPoints);
    m_startTangent = filer->rdVector3d();
    m_endTangent = filer->rdVector3d();
    m_normal = filer->rdVector3d();
    m_controlPtTol = filer->rdDouble();
    m_knotTol = filer->rdDouble();
    m_fitTol = filer->rdDouble();
    return eOk;
}

// The normal and the tangents are written only when nonzero. The rational bit is rebuilt from the
// presence of weights. Counts go out as groups 72 to 74, before the lists they describe.
void OdDbSpline::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbSpline"));
    if (!m_normal.isZeroLength())
        filer->wrVector3d(210, m_normal);
    OdInt16 flags = static_cast<OdInt16>(m_flags & ~kRational);
    if (!m_weights.isEmpty())
        flags |= kRational;
    filer->wrInt16(70, flags);
    filer->wrInt16(71, m_degree);
    filer->wrInt32(72, static_cast<OdInt32>(m_knots.size()));
    filer->wrInt32(73, static_cast<OdInt32>(m_controlPoints.size()));
    filer->wrInt32(74, static_cast<OdInt32>(m_fitPoints.size()));
    filer->wrDouble(42, m_knotTol);
    filer->wrDouble(43, m_controlPtTol);
    filer->wrDouble(44, m_fitTol);
    if (!m_startTangent.isZeroLength())
        filer->wrVector3d(12, m_startTangent);
    if (!m_endTangent.isZeroLength())
        filer->wrVector3d(13, m_endTangent);
    for (double knot : m_knots)
        filer->wrDouble(40, knot);
    for (double weight : m_weights)
        filer->wrDouble(41, weight);
    for (const OdGePoint3d& point : m_controlPoints)
        filer->wrPoint3d(10, point);
    for (const OdGePoint3d& point : m_fitPoints)
        filer->wrPoint3d(11, point);
}

// Lists are gathered in locals, and the degree defaults to 3 when group 71 is missing. The normal,
// tolerances and tangents go straight into members as they are read.
OdResult OdDbSpline::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    OdGePoint3dArray controlPoints;
    OdGePoint3dArray fitPoints;
    OdGeDoubleArray knots;
    OdGeDoubleArray weights;
    OdInt16 degree = 3;
    OdInt16 flags = 0;
    // Tracks whether every control and fit point was finite; one bad point fails the whole record
    // after reading.
    bool finite = true;
    // The counts (72 to 74) only announce the lists: the items that follow decide.
    readRest(filer, [&](int code) {
        switch (code) {
        case 210: m_normal = asVector(filer->rdPoint3d()); break;
        case 70: flags = filer->rdInt16(); break;
        case 71: degree = filer->rdInt16(); break;
        case 42: m_knotTol = filer->rdDouble(); break;
        case 43: m_controlPtTol = filer->rdDouble(); break;
        case 44: m_fitTol = filer->rdDouble(); break;
        case 12: m_startTangent = asVector(filer->rdPoint3d()); break;
        case 13: m_endTangent = asVector(filer->rdPoint3d()); break;
        case 40: knots.push_back(filer->rdDouble()); break;
        case 41: weights.push_back(filer->rdDouble()); break;
        case 10: {
            const OdGePoint3d point = filer->rdPoint3d();
            finite = finite && isFinite(point);
            controlPoints.push_back(point);
            break;
        }
        case 11: {
            const OdGePoint3d point = filer->rdPoint3d();
            finite = finite && isFinite(point);
            fitPoints.push_back(point);
            break;
        }
        default: break;
        }
    });
    // Checked before any curve member is replaced, so a bad degree or point leaves the control
    // points, knots and weights as they were.
    if (!finite || degree < 1 || degree > kMaxDegree)
        return eInvalidInput;
    // Weights that are all one make no rational curve.
    bool allOne = true;
    for (double weight : weights)
        allOne = allOne && weight == 1.0;
    // Weights whose count differs from the control points are dropped too. For example, 4 control
    // points with 3 weights give a non-rational spline.
    if (allOne || weights.size() != controlPoints.size())
        weights = OdGeDoubleArray();
    m_degree = degree;
    // Any rational bit in the file is ignored; it is set only if weights survive.
    m_flags = static_cast<OdInt16>(flags & (kClosed | kPeriodic | kPlanar | kLinear));
    if (!weights.isEmpty())
        m_flags |= kRational;
    m_controlPoints = controlPoints;
    m_knots = knots;
    m_weights = weights;
    m_fitPoints = fitPoints;
    // Invalid control data is refused only when there are no fit points to fall back on. By then
    // the members already hold the new lists.
    if (!controlPoints.isEmpty() && !validNurbs() && fitPoints.isEmpty())
        return eInvalidInput;
    return eOk;
}
