/*
 * Keeps a hatch as boundary loops in its own plane, given by a normal and an elevation, together
 * with a pattern of lines, a style and seed points, and files them to DWG and DXF. A loop is
 * either a polyline (vertices with optional bulges) or a list of line, circular-arc,
 * elliptical-arc and spline edges, and the kPolyline bit of the loop type decides which fields
 * count. Pattern lines come from the host's pattern manager, or are built from angle, spacing and
 * the double flag for user-defined patterns. Both readers build loops and pattern in locals and
 * swap them in only after the whole record has been read.
 */
#include "OdDbHatch.h"

#include "DbProperty.h"
#include "EntityDxf.h"
#include "OdDbDatabase.h"
#include "OdGeNurbCurve3d.h"

using namespace DrawingRuntime;

DRX_DEFINE_DB_CLASS(OdDbHatch, OdDbEntity, OD_T("HATCH"))

namespace {

// Lifts a plane point to 3D at the given height, 0 by default; boxes built with it are in the
// hatch's plane coordinates.
OdGePoint3d to3d(const OdGePoint2d& p, double z = 0.0) { return OdGePoint3d(p.x, p.y, z); }

// The group-code reader of the hatch: its groups repeat, so it reads them in
// order and stops a list at the first group that does not belong there.
class Items {
public:
    explicit Items(OdDbDxfFiler* filer) : m_filer(filer) {}
    // The next group (markers skipped), -1 at the end.
    int next()
    {
        while (!m_filer->atEOF()) {
            const int code = m_filer->nextItem();
            // Group 100 subclass markers are skipped wherever they appear.
            if (code != 100)
                return code;
        }
        return -1;
    }
    // Takes the next group when it has the code.
    bool take(int code)
    {
        // A group with another code is pushed back so the next take or next call sees it again;
        // e.g. take(11) when the next group is 40 returns false and leaves 40 unread. At the end
        // nothing is pushed back.
        const int got = next();
        if (got == code)
            return true;
        if (got >= 0)
            m_filer->pushBackItem();
        return false;
    }
    OdDbDxfFiler* operator->() const { return m_filer; }

private:
    OdDbDxfFiler* m_filer;
};

void wrPoint2(OdDbDwgFiler* filer, const OdGePoint2d& p) { filer->wrPoint2d(p); }

// Count first, then the points, the layout rdPoints2 reads back.
void wrPoints2(OdDbDwgFiler* filer, const OdGePoint2dArray& points)
{
    filer->wrCount(points.size());
    for (const OdGePoint2d& p : points)
        filer->wrPoint2d(p);
}

OdGePoint2dArray rdPoints2(OdDbDwgFiler* filer)
{
    // Reads the count written by wrPoints2, then that many points.
    const OdUInt32 n = filer->rdCount(16);
    OdGePoint2dArray points(n);
    for (OdUInt32 i = 0; i < n; ++i)
        points.push_back(filer->rdPoint2d());
    return points;
}

void wrDoubles(OdDbDwgFiler* filer, const OdGeDoubleArray& values)
{
    filer->wrCount(values.size());
    for (double value : values)
        filer->wrDouble(value);
}

OdGeDoubleArray rdDoubles(OdDbDwgFiler* filer)
{
    const OdUInt32 n = filer->rdCount(8);
    OdGeDoubleArray values(n);
    for (OdUInt32 i = 0; i < n; ++i)
        values.push_back(filer->rdDouble());
    return values;
}

// Grows the box by one boundary edge in plane coordinates: lines by both ends, arcs through the
// arc and ellipse helpers, splines by sampled points.
void addEdgeExtents(OdGeExtents3d& box, const OdDbHatch::Edge& edge)
{
    switch (edge.type) {
    case OdDbHatch::kLine:
        box.addPoint(to3d(edge.start));
        box.addPoint(to3d(edge.end));
        break;
    case OdDbHatch::kCirArc: {
        // A clockwise arc is filed with its angles mirrored.
        const double s = edge.counterClockwise ? edge.startAngle : -edge.endAngle;
        const double e = edge.counterClockwise ? edge.endAngle : -edge.startAngle;
        // A span of a full turn is widened to exactly s + 2 pi so the helper sees the whole
        // circle.
        const bool whole = std::fabs(edge.endAngle - edge.startAngle) >= kTwoPi - 1e-10;
        addArcExtents(box, to3d(edge.start), OdGeVector3d::kZAxis, edge.radius, s, whole ? s + kTwoPi : e);
        break;
    }
    case OdDbHatch::kEllArc: {
        // An elliptical edge keeps its major axis in end and its ratio in radius; the minor axis
        // is Z x major scaled by the ratio, as in OdDbEllipse.
        const OdGeVector3d major(edge.end.x, edge.end.y, 0.0);
        const OdGeVector3d minor = OdGeVector3d::kZAxis.crossProduct(major) * edge.radius;
        // Same angle-to-parameter conversion as OdDbEllipse::paramAtAngle, using the edge's ratio.
        auto param = [&](double angle) {
            const double t = std::atan2(std::sin(angle), edge.radius * std::cos(angle));
            return t + kTwoPi * std::floor((angle - t + kTwoPi / 2.0) / kTwoPi);
        };
        const double s = edge.counterClockwise ? edge.startAngle : -edge.endAngle;
        const double e = edge.counterClockwise ? edge.endAngle : -edge.startAngle;
        const bool whole = std::fabs(edge.endAngle - edge.startAngle) >= kTwoPi - 1e-10;
        // A zero major axis adds nothing to the box.
        if (major.isZeroLength())
            break;
        addEllipseExtents(box, to3d(edge.start), major, minor, param(s), whole ? param(s) + kTwoPi : param(e));
        break;
    }
    case OdDbHatch::kSpline: {
        OdGePoint3dArray points;
        for (const OdGePoint2d& p : edge.controlPoints)
            points.push_back(to3d(p));
        try {
            // Non-rational splines are built with no weights; sampling takes eight points per
            // control point plus two, e.g. 4 control points give 34 samples.
            const OdGeNurbCurve3d curve(edge.degree, edge.knots, points, edge.rational ? edge.weights : OdGeDoubleArray());
            OdGePoint3dArray samples;
            curve.getSamplePoints(static_cast<int>(points.size()) * 8 + 2, samples);
            for (const OdGePoint3d& p : samples)
                box.addPoint(p);
        } catch (const OdError&) {
            for (const OdGePoint3d& p : points)
                box.addPoint(p);
            for (const OdGePoint2d& p : edge.fitPoints)
                box.addPoint(to3d(p));
        }
        break;
    }
    }
}

} // namespace

// Start point of an edge in plane coordinates, with the same angle conventions as the extents
// code.
OdGePoint2d OdDbHatch::Edge::startPoint() const
{
    switch (type) {
    case kLine: return start;
    case kCirArc: {
        // Clockwise arcs negate the angle; e.g. centre (0,0), radius 2 and a clockwise start of
        // pi/2 give (0,-2).
        const double angle = counterClockwise ? startAngle : -startAngle;
        return OdGePoint2d(start.x + radius * std::cos(angle), start.y + radius * std::sin(angle));
    }
    case kEllArc: {
        const double angle = counterClockwise ? startAngle : -startAngle;
        const double t = std::atan2(std::sin(angle), radius * std::cos(angle));
        const OdGeVector2d major(end.x, end.y);
        // (-y, x) * ratio is the 2D form of Z x major used for the minor axis.
        const OdGeVector2d minor(-end.y * radius, end.x * radius);
        return OdGePoint2d(start.x + major.x * std::cos(t) + minor.x * std::sin(t),
                           start.y + major.y * std::cos(t) + minor.y * std::sin(t));
    }
    case kSpline:
        // Splines start at their first control point, else at their first fit point, else at the
        // origin.
        if (!controlPoints.isEmpty())
            return controlPoints.first();
        return fitPoints.isEmpty() ? OdGePoint2d() : fitPoints.first();
    }
    return OdGePoint2d();
}

DB_PROPERTY(OdDbHatch, double, elevation, setElevation, double, m_elevation)
DB_PROPERTY(OdDbHatch, bool, associative, setAssociative, bool, m_associative)
DB_PROPERTY(OdDbHatch, double, patternAngle, setPatternAngle, double, m_patternAngle)
DB_PROPERTY(OdDbHatch, double, patternScale, setPatternScale, double, m_patternScale)
DB_PROPERTY(OdDbHatch, double, patternSpace, setPatternSpace, double, m_patternSpace)
DB_PROPERTY(OdDbHatch, bool, patternDouble, setPatternDouble, bool, m_patternDouble)
DB_PROPERTY(OdDbHatch, double, pixelSize, setPixelSize, double, m_pixelSize)

OdGeVector3d OdDbHatch::normal() const
{
    assertReadEnabled();
    return m_normal;
}

// checkedNormal is applied before write access, so a bad normal fails before the object is opened
// for write.
void OdDbHatch::setNormal(const OdGeVector3d& normal)
{
    const OdGeVector3d checked = checkedNormal(normal);
    assertWriteEnabled();
    m_normal = checked;
}

int OdDbHatch::numLoops() const
{
    assertReadEnabled();
    return static_cast<int>(m_loops.size());
}

// The index is range-checked; the returned reference stays valid only until the loop vector next
// changes.
const OdDbHatch::Loop& OdDbHatch::loopAt(int index) const
{
    assertReadEnabled();
    if (index < 0 || index >= static_cast<int>(m_loops.size()))
        throw OdError(eInvalidIndex);
    return m_loops[static_cast<std::size_t>(index)];
}

// Shares loopAt's range check and read check.
OdInt32 OdDbHatch::loopTypeAt(int index) const { return loopAt(index).type; }

void OdDbHatch::appendLoop(OdInt32 loopType, const OdGePoint2dArray& vertices, const OdGeDoubleArray& bulges)
{
    // Polyline loops need the kPolyline bit, and bulges must be empty or one per vertex; e.g. 4
    // vertices with 3 bulges throws.
    if (!(loopType & kPolyline) || (!bulges.isEmpty() && bulges.size() != vertices.size()))
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    Loop loop;
    loop.type = loopType;
    loop.vertices = vertices;
    loop.bulges = bulges;
    m_loops.push_back(std::move(loop));
}

void OdDbHatch::appendLoop(OdInt32 loopType, const EdgeArray& edges)
{
    // Edge loops must not carry the kPolyline bit.
    if (loopType & kPolyline)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    Loop loop;
    loop.type = loopType;
    loop.edges = edges;
    m_loops.push_back(std::move(loop));
}

void OdDbHatch::getLoopAt(int index, OdInt32& loopType, OdGePoint2dArray& vertices, OdGeDoubleArray& bulges) const
{
    const Loop& loop = loopAt(index);
    // Each getLoopAt overload serves only its own kind of loop; asking a polyline loop for edges,
    // or the reverse, throws eNotApplicable.
    if (!(loop.type & kPolyline))
        throw OdError(eNotApplicable);
    loopType = loop.type;
    vertices = loop.vertices;
    bulges = loop.bulges;
}

void OdDbHatch::getLoopAt(int index, OdInt32& loopType, EdgeArray& edges) const
{
    const Loop& loop = loopAt(index);
    if (loop.type & kPolyline)
        throw OdError(eNotApplicable);
    loopType = loop.type;
    edges = loop.edges;
}

void OdDbHatch::removeLoopAt(int index)
{
    // Called for its range check, so an invalid index throws before write access is asserted.
    loopAt(index);
    assertWriteEnabled();
    m_loops.erase(m_loops.begin() + index);
}

bool OdDbHatch::isSolidFill() const
{
    assertReadEnabled();
    return m_solid;
}

OdDbHatch::HatchPatternType OdDbHatch::patternType() const
{
    assertReadEnabled();
    return static_cast<HatchPatternType>(m_patternType);
}

OdString OdDbHatch::patternName() const
{
    assertReadEnabled();
    return m_patternName;
}

// One line at the pattern angle, offset perpendicular to it by the spacing, plus a second line a
// quarter turn on when double; e.g. angle 0 and space 2 give offset (0,2), and the double line at
// pi/2 gets (-2,0).
void OdDbHatch::userPattern()
{
    OdHatchPattern pattern;
    OdHatchPatternLine line;
    line.angle = m_patternAngle;
    line.patternOffset = OdGeVector2d(-std::sin(m_patternAngle), std::cos(m_patternAngle)) * m_patternSpace;
    pattern.push_back(line);
    if (m_patternDouble) {
        line.angle = m_patternAngle + kTwoPi / 4.0;
        line.patternOffset = OdGeVector2d(-std::sin(line.angle), std::cos(line.angle)) * m_patternSpace;
        pattern.push_back(line);
    }
    m_pattern = pattern;
}

void OdDbHatch::setPattern(HatchPatternType type, const OdString& name)
{
    // The type is checked and any lookup done before write access, so a bad type or an unknown
    // pattern name throws with the hatch unchanged.
    if (type < kUserDefined || type > kCustomDefined)
        throw OdError(eInvalidInput);
    OdHatchPattern pattern;
    // SOLID, in any case, skips the lookup and leaves the definitions empty; with no database,
    // services or manager, a non-user pattern is stored with no lines.
    const bool solid = name.iCompare(OD_T("SOLID")) == 0;
    if (!solid && type != kUserDefined) {
        OdDbDatabase* db = database();
        OdDbHostAppServices* services = db ? db->appServices() : nullptr;
        OdHatchPatternManager* manager = services ? services->patternManager() : nullptr;
        if (manager
            && manager->retrievePattern(static_cast<OdHatchPatternManager::PatternType>(type), name,
                                        db->getMEASUREMENT(), pattern)
                   != eOk)
            throw OdError(eKeyNotFound);
    }
    assertWriteEnabled();
    m_patternType = static_cast<OdInt16>(type);
    m_patternName = name;
    m_solid = solid;
    m_pattern = pattern;
    // User patterns are built from the angle, spacing and double flag held at the time of this
    // call.
    if (type == kUserDefined && !solid)
        userPattern();
}

int OdDbHatch::numPatternDefinitions() const
{
    assertReadEnabled();
    return static_cast<int>(m_pattern.size());
}

void OdDbHatch::getPatternDefinitionAt(int index, double& angle, double& baseX, double& baseY, double& offsetX,
                                       double& offsetY, OdGeDoubleArray& dashes) const
{
    assertReadEnabled();
    if (index < 0 || index >= static_cast<int>(m_pattern.size()))
        throw OdError(eInvalidIndex);
    const OdHatchPatternLine& line = m_pattern[static_cast<std::size_t>(index)];
    angle = line.angle;
    baseX = line.basePoint.x;
    baseY = line.basePoint.y;
    offsetX = line.patternOffset.x;
    offsetY = line.patternOffset.y;
    // dashes is reset first, so any earlier contents of the caller's array are dropped.
    dashes = OdGeDoubleArray();
    for (double dash : line.dashes)
        dashes.push_back(dash);
}

const OdHatchPattern& OdDbHatch::patternDefinitions() const
{
    assertReadEnabled();
    return m_pattern;
}

OdDbHatch::HatchStyle OdDbHatch::hatchStyle() const
{
    assertReadEnabled();
    return static_cast<HatchStyle>(m_style);
}

void OdDbHatch::setHatchStyle(HatchStyle style)
{
    // Styles outside kNormal..kIgnore throw before write access.
    if (style < kNormal || style > kIgnore)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_style = static_cast<OdInt16>(style);
}

int OdDbHatch::numSeedPoints() const
{
    assertReadEnabled();
    return static_cast<int>(m_seeds.size());
}

const OdGePoint2d& OdDbHatch::getSeedPointAt(int index) const
{
    assertReadEnabled();
    if (index < 0 || index >= static_cast<int>(m_seeds.size()))
        throw OdError(eInvalidIndex);
    return m_seeds[static_cast<unsigned>(index)];
}

void OdDbHatch::appendSeedPoint(const OdGePoint2d& point)
{
    assertWriteEnabled();
    m_seeds.push_back(point);
}

OdResult OdDbHatch::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    // Only placements that keep the plane's shape: the loops are moved in it.
    const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(m_normal);
    const OdGeVector3d x = transform * toWorld.getCsXAxis();
    const OdGeVector3d y = transform * toWorld.getCsYAxis();
    const OdGeVector3d normal = x.crossProduct(y);
    // Accepted maps send the plane's X and Y axes to perpendicular vectors of equal length, within
    // 1e-9 of the length: rotation, uniform scale, reflection and translation. Anything else
    // returns eNotApplicable with nothing changed.
    if (normal.isZeroLength() || !x.isPerpendicularTo(y) || std::fabs(x.length() - y.length()) > 1e-9 * x.length())
        return eNotApplicable;
    const OdGeVector3d newNormal = normal.normal();
    const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(newNormal);
    // inPlane takes old plane coordinates to new plane coordinates; the z of a mapped point is its
    // height along the new normal.
    const OdGeMatrix3d inPlane = toPlane * transform * toWorld;
    const double scale = x.length();
    // In-plane rotation read from the first column; e.g. a quarter turn about the normal gives
    // pi/2.
    const double turn = std::atan2(inPlane(1, 0), inPlane(0, 0));
    auto move = [&](OdGePoint2d& p) {
        // Points are lifted at the current elevation, so a shift along the normal is included,
        // then dropped back to 2D.
        const OdGePoint3d moved = inPlane * OdGePoint3d(p.x, p.y, m_elevation);
        p.set(moved.x, moved.y);
    };
    auto turnVector = [&](OdGePoint2d& v) {
        const OdGeVector3d moved = inPlane * OdGeVector3d(v.x, v.y, 0.0);
        v.set(moved.x, moved.y);
    };
    for (Loop& loop : m_loops) {
        for (OdGePoint2d& p : loop.vertices)
            move(p);
        for (Edge& edge : loop.edges) {
            if (edge.type == kLine) {
                move(edge.start);
                move(edge.end);
            } else if (edge.type == kCirArc || edge.type == kEllArc) {
                move(edge.start);
                if (edge.type == kCirArc)
                    edge.radius *= scale;
                else
                    turnVector(edge.end);
                if (edge.type == kCirArc) {
                    // Clockwise arcs store mirrored angles, so for them the turn is subtracted:
                    // e.g. a turn of pi/2 on a clockwise arc from 0 to 1 gives -pi/2 to 1 - pi/2.
                    const double sign = edge.counterClockwise ? 1.0 : -1.0;
                    edge.startAngle += sign * turn;
                    edge.endAngle += sign * turn;
                }
            } else {
                for (OdGePoint2d& p : edge.controlPoints)
                    move(p);
                for (OdGePoint2d& p : edge.fitPoints)
                    move(p);
            }
        }
    }
    for (OdGePoint2d& p : m_seeds)
        move(p);
    // The new elevation is the height of the old plane's origin point after the map.
    m_elevation = (inPlane * OdGePoint3d(0.0, 0.0, m_elevation)).z;
    m_normal = newNormal;
    // Pattern angle and scale follow the map; the lines in m_pattern are not rebuilt here.
    m_patternAngle += turn;
    m_patternScale *= scale;
    return eOk;
}

OdResult OdDbHatch::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    OdGeExtents3d box;
    for (const Loop& loop : m_loops) {
        // Polyline segments and edges go into one box in plane coordinates.
        const unsigned n = loop.vertices.size();
        for (unsigned i = 0; i < n; ++i) {
            // Bulges apply only when there is one per vertex; otherwise every segment is straight.
            const double bulge = loop.bulges.size() == n ? loop.bulges[i] : 0.0;
            const bool last = i + 1 == n;
            // An open loop adds its last vertex alone instead of a segment back to the first.
            if (last && !loop.closed) {
                box.addPoint(to3d(loop.vertices[i]));
                break;
            }
            addBulgeExtents(box, loop.vertices[i], loop.vertices[last ? 0 : i + 1], bulge, 0.0, OdGeVector3d::kZAxis);
        }
        for (const Edge& edge : loop.edges)
            addEdgeExtents(box, edge);
    }
    // With no loops, or none that add points, the result is eInvalidExtents and extents is left
    // untouched.
    if (!box.isValidExtents())
        return eInvalidExtents;
    extents = OdGeExtents3d();
    // Bits 0 and 1 of i pick min or max X and Y, e.g. i = 3 gives (maxX, maxY); every corner sits
    // at the elevation and is mapped to world coordinates with the normal.
    for (int i = 0; i < 8; ++i) {
        const OdGePoint3d corner(i & 1 ? box.maxPoint().x : box.minPoint().x, i & 2 ? box.maxPoint().y : box.minPoint().y,
                                 m_elevation);
        extents.addPoint(ocsToWcs(corner, m_normal));
    }
    return eOk;
}

// Header values, then each loop with both its polyline and its edge fields whatever its kind, then
// pattern lines and seeds; dwgInFields reads in exactly this order.
void OdDbHatch::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    filer->wrVector3d(m_normal);
    filer->wrDouble(m_elevation);
    filer->wrString(m_patternName);
    filer->wrInt16(m_patternType);
    filer->wrInt16(m_style);
    filer->wrBool(m_solid);
    filer->wrBool(m_associative);
    filer->wrBool(m_patternDouble);
    filer->wrDouble(m_patternAngle);
    filer->wrDouble(m_patternScale);
    filer->wrDouble(m_patternSpace);
    filer->wrDouble(m_pixelSize);
    filer->wrCount(static_cast<OdUInt32>(m_loops.size()));
    for (const Loop& loop : m_loops) {
        filer->wrInt32(loop.type);
        filer->wrBool(loop.closed);
        wrPoints2(filer, loop.vertices);
        wrDoubles(filer, loop.bulges);
        filer->wrCount(static_cast<OdUInt32>(loop.edges.size()));
        // Every edge writes every field, whatever its type, so the reader needs no branch per
        // type.
        for (const Edge& edge : loop.edges) {
            filer->wrInt16(static_cast<OdInt16>(edge.type));
            wrPoint2(filer, edge.start);
            wrPoint2(filer, edge.end);
            filer->wrDouble(edge.radius);
            filer->wrDouble(edge.startAngle);
            filer->wrDouble(edge.endAngle);
            filer->wrBool(edge.counterClockwise);
            filer->wrInt16(static_cast<OdInt16>(edge.degree));
            filer->wrBool(edge.rational);
            filer->wrBool(edge.periodic);
            wrDoubles(filer, edge.knots);
            wrPoints2(filer, edge.controlPoints);
            wrDoubles(filer, edge.weights);
            wrPoints2(filer, edge.fitPoints);
            filer->wrVector2d(edge.startTangent);
            filer->wrVector2d(edge.endTangent);
        }
        filer->wrCount(static_cast<OdUInt32>(loop.sources.size()));
        for (const OdDbObjectId& id : loop.sources)
            filer->wrSoftPointerId(id);
    }
    filer->wrCount(static_cast<OdUInt32>(m_pattern.size()));
    for (const OdHatchPatternLine& line : m_pattern) {
        filer->wrDouble(line.angle);
        filer->wrPoint2d(line.basePoint);
        filer->wrVector2d(line.patternOffset);
        filer->wrCount(static_cast<OdUInt32>(line.dashes.size()));
        for (double dash : line.dashes)
            filer->wrDouble(dash);
    }
    wrPoints2(filer, m_seeds);
}

OdResult OdDbHatch::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_normal = filer->rdVector3d();
    m_elevation = filer->rdDouble();
    m_patternName = filer->rdString();
    m_patternType = filer->rdInt16();
    m_style = filer->rdInt16();
    m_solid = filer->rdBool();
    m_associative = filer->rdBool();
    m_patternDouble = filer->rdBool();
    m_patternAngle = filer->rdDouble();
    m_patternScale = filer->rdDouble();
    m_patternSpace = filer->rdDouble();
    m_pixelSize = filer->rdDouble();
    // Loops go into a local vector that is swapped in at the end; the header fields above are
    // already assigned if a later step returns an error.
    std::vector<Loop> loops(filer->rdCount(8));
    for (Loop& loop : loops) {
        loop.type = filer->rdInt32();
        loop.closed = filer->rdBool();
        loop.vertices = rdPoints2(filer);
        loop.bulges = rdDoubles(filer);
        loop.edges.resize(filer->rdCount(16));
        for (Edge& edge : loop.edges) {
            const OdInt16 type = filer->rdInt16();
            // An edge type outside kLine..kSpline stops reading with eInvalidInput, and m_loops
            // and m_pattern keep their old contents.
            if (type < kLine || type > kSpline)
                return eInvalidInput;
            edge.type = static_cast<HatchEdgeType>(type);
            edge.start = filer->rdPoint2d();
            edge.end = filer->rdPoint2d();
            edge.radius = filer->rdDouble();
            edge.startAngle = filer->rdDouble();
            edge.endAngle = filer->rdDouble();
            edge.counterClockwise = filer->rdBool();
            edge.degree = filer->rdInt16();
            edge.rational = filer->rdBool();
            edge.periodic = filer->rdBool();
            edge.knots = rdDoubles(filer);
            edge.controlPoints = rdPoints2(filer);
            edge.weights = rdDoubles(filer);
            edge.fitPoints = rdPoints2(filer);
            edge.startTangent = filer->rdVector2d();
            edge.endTangent = filer->rdVector2d();
        }
        const OdUInt32 sources = filer->rdCount(8);
        for (OdUInt32 i = 0; i < sources; ++i)
            loop.sources.push_back(filer->rdSoftPointerId());
    }
    OdHatchPattern pattern(filer->rdCount(8));
    for (OdHatchPatternLine& line : pattern) {
        line.angle = filer->rdDouble();
        line.basePoint = filer->rdPoint2d();
        line.patternOffset = filer->rdVector2d();
        const OdUInt32 dashes = filer->rdCount(8);
        for (OdUInt32 i = 0; i < dashes; ++i)
            line.dashes.push_back(filer->rdDouble());
    }
    m_seeds = rdPoints2(filer);
    // Loops and pattern replace the stored ones only after the full record has been read.
    m_loops.swap(loops);
    m_pattern.swap(pattern);
    return eOk;
}

void OdDbHatch::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbHatch"));
    // The elevation is filed as the point (0, 0, elevation); on input, group 10 means this point
    // only until the loop list has been read.
    filer->wrPoint3d(10, OdGePoint3d(0.0, 0.0, m_elevation));
    filer->wrVector3d(210, m_normal);
    filer->wrString(2, m_patternName);
    filer->wrInt16(70, m_solid ? 1 : 0);
    filer->wrInt16(71, m_associative ? 1 : 0);
    filer->wrInt32(91, static_cast<OdInt32>(m_loops.size()));
    for (const Loop& loop : m_loops) {
        filer->wrInt32(92, loop.type);
        if (loop.type & kPolyline) {
            // Group 72 tells readers whether 42 groups follow; it is set only when some bulge is
            // non-zero.
            const bool bulges = std::any_of(loop.bulges.begin(), loop.bulges.end(), [](double b) { return b != 0.0; });
            filer->wrInt16(72, bulges ? 1 : 0);
            filer->wrInt16(73, loop.closed ? 1 : 0);
            filer->wrInt32(93, static_cast<OdInt32>(loop.vertices.size()));
            for (unsigned i = 0; i < loop.vertices.size(); ++i) {
                filer->wrPoint2d(10, loop.vertices[i]);
                if (bulges)
                    filer->wrDouble(42, loop.bulges.size() == loop.vertices.size() ? loop.bulges[i] : 0.0);
            }
        } else {
            filer->wrInt32(93, static_cast<OdInt32>(loop.edges.size()));
            for (const Edge& edge : loop.edges) {
                filer->wrInt16(72, static_cast<OdInt16>(edge.type));
                switch (edge.type) {
                case kLine:
                    filer->wrPoint2d(10, edge.start);
                    filer->wrPoint2d(11, edge.end);
                    break;
                case kCirArc:
                case kEllArc:
                    filer->wrPoint2d(10, edge.start);
                    // Circular arcs omit group 11; for the elliptical edge, 11 is its major axis.
                    if (edge.type == kEllArc)
                        filer->wrPoint2d(11, edge.end);
                    filer->wrDouble(40, edge.radius);
                    filer->wrAngle(50, edge.startAngle);
                    filer->wrAngle(51, edge.endAngle);
                    filer->wrInt16(73, edge.counterClockwise ? 1 : 0);
                    break;
                case kSpline:
                    filer->wrInt32(94, edge.degree);
                    filer->wrInt16(73, edge.rational ? 1 : 0);
                    filer->wrInt16(74, edge.periodic ? 1 : 0);
                    filer->wrInt32(95, static_cast<OdInt32>(edge.knots.size()));
                    filer->wrInt32(96, static_cast<OdInt32>(edge.controlPoints.size()));
                    for (double knot : edge.knots)
                        filer->wrDouble(40, knot);
                    for (unsigned i = 0; i < edge.controlPoints.size(); ++i) {
                        filer->wrPoint2d(10, edge.controlPoints[i]);
                        if (edge.rational)
                            filer->wrDouble(42, i < edge.weights.size() ? edge.weights[i] : 1.0);
                    }
                    filer->wrInt32(97, static_cast<OdInt32>(edge.fitPoints.size()));
                    for (const OdGePoint2d& p : edge.fitPoints)
                        filer->wrPoint2d(11, p);
                    // Tangents are written only when there are fit points.
                    if (!edge.fitPoints.isEmpty()) {
                        filer->wrVector2d(12, edge.startTangent);
                        filer->wrVector2d(13, edge.endTangent);
                    }
                    break;
                }
            }
        }
        // Here 97 counts source objects; inside a spline edge the same code counts fit points.
        filer->wrInt32(97, static_cast<OdInt32>(loop.sources.size()));
        for (const OdDbObjectId& id : loop.sources)
            filer->wrObjectId(330, id);
    }
    filer->wrInt16(75, m_style);
    filer->wrInt16(76, m_patternType);
    // Solid fills write no pattern groups.
    if (!m_solid) {
        filer->wrAngle(52, m_patternAngle);
        filer->wrDouble(41, m_patternScale);
        filer->wrInt16(77, m_patternDouble ? 1 : 0);
        filer->wrInt16(78, static_cast<OdInt16>(m_pattern.size()));
        for (const OdHatchPatternLine& line : m_pattern) {
            filer->wrAngle(53, line.angle);
            filer->wrDouble(43, line.basePoint.x);
            filer->wrDouble(44, line.basePoint.y);
            filer->wrDouble(45, line.patternOffset.x);
            filer->wrDouble(46, line.patternOffset.y);
            filer->wrInt16(79, static_cast<OdInt16>(line.dashes.size()));
            for (double dash : line.dashes)
                filer->wrDouble(49, dash);
        }
    }
    if (m_pixelSize != 0.0)
        filer->wrDouble(47, m_pixelSize);
    // Group 98 comes before the seeds; the reader takes it as a sign that the loops are done.
    filer->wrInt32(98, static_cast<OdInt32>(m_seeds.size()));
    for (const OdGePoint2d& p : m_seeds)
        filer->wrPoint2d(10, p);
}

OdResult OdDbHatch::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    // Items skips 100 markers and lets optional groups be taken only when they come next.
    Items items(filer);
    std::vector<Loop> loops;
    OdHatchPattern pattern;
    OdGePoint2dArray seeds;
    // Records whether every plane point read was finite; it is checked after all groups are read.
    bool finite = true;
    auto point2 = [&]() {
        // Points arrive as 3D and the z is dropped.
        const OdGePoint3d p = filer->rdPoint3d();
        finite = finite && isFinite(p);
        return OdGePoint2d(p.x, p.y);
    };
    // Lists are read while their groups come; a count larger than the items that
    // follow ends with the items, so no count decides an allocation.
    auto readEdge = [&](Edge& edge) {
        switch (edge.type) {
        case kLine:
            if (items.take(10))
                edge.start = point2();
            if (items.take(11))
                edge.end = point2();
            break;
        case kCirArc:
        case kEllArc:
            if (items.take(10))
                edge.start = point2();
            if (edge.type == kEllArc && items.take(11))
                edge.end = point2();
            if (items.take(40))
                edge.radius = filer->rdDouble();
            if (items.take(50))
                edge.startAngle = filer->rdAngle();
            if (items.take(51))
                edge.endAngle = filer->rdAngle();
            if (items.take(73))
                edge.counterClockwise = filer->rdInt16() != 0;
            break;
        case kSpline: {
            if (items.take(94))
                edge.degree = filer->rdInt32();
            if (items.take(73))
                edge.rational = filer->rdInt16() != 0;
            if (items.take(74))
                edge.periodic = filer->rdInt16() != 0;
            // Counts are upper bounds: e.g. a count of 5 with three 40 groups stops at three,
            // leaving the next group for the following take.
            OdInt32 knots = items.take(95) ? filer->rdInt32() : 0;
            OdInt32 points = items.take(96) ? filer->rdInt32() : 0;
            for (OdInt32 i = 0; i < knots && items.take(40); ++i)
                edge.knots.push_back(filer->rdDouble());
            for (OdInt32 i = 0; i < points && items.take(10); ++i) {
                edge.controlPoints.push_back(point2());
                // A weight is taken only right after its control point, so there may be fewer
                // weights than points.
                if (items.take(42))
                    edge.weights.push_back(filer->rdDouble());
            }
            const OdInt32 fits = items.take(97) ? filer->rdInt32() : 0;
            for (OdInt32 i = 0; i < fits && items.take(11); ++i)
                edge.fitPoints.push_back(point2());
            // Tangents arrive as points and are stored as vectors.
            if (items.take(12)) {
                const OdGePoint2d t = point2();
                edge.startTangent.set(t.x, t.y);
            }
            if (items.take(13)) {
                const OdGePoint2d t = point2();
                edge.endTangent.set(t.x, t.y);
            }
            break;
        }
        }
    };
    auto readLoop = [&](Loop& loop) {
        if (loop.type & kPolyline) {
            // A 72 group of zero, or none at all, means no bulges, and 42 groups are then not
            // sought.
            const bool hasBulges = items.take(72) && filer->rdInt16() != 0;
            if (items.take(73))
                loop.closed = filer->rdInt16() != 0;
            const OdInt32 n = items.take(93) ? filer->rdInt32() : 0;
            for (OdInt32 i = 0; i < n && items.take(10); ++i) {
                loop.vertices.push_back(point2());
                // With bulges, each vertex gets its 42 value, or 0.0 when none follows, keeping
                // one bulge per vertex.
                loop.bulges.push_back(hasBulges && items.take(42) ? filer->rdDouble() : 0.0);
            }
            // Without bulges the list is emptied, matching the empty-or-one-per-vertex rule of
            // appendLoop.
            if (!hasBulges)
                loop.bulges = OdGeDoubleArray();
        } else {
            const OdInt32 n = items.take(93) ? filer->rdInt32() : 0;
            for (OdInt32 i = 0; i < n && items.take(72); ++i) {
                Edge edge;
                const OdInt16 type = filer->rdInt16();
                // A bad edge type makes the whole read fail with eInvalidInput.
                if (type < kLine || type > kSpline)
                    return false;
                edge.type = static_cast<HatchEdgeType>(type);
                readEdge(edge);
                loop.edges.push_back(std::move(edge));
            }
        }
        // Source objects follow both kinds of loop.
        const OdInt32 sources = items.take(97) ? filer->rdInt32() : 0;
        for (OdInt32 i = 0; i < sources && items.take(330); ++i)
            loop.sources.push_back(filer->rdObjectId());
        return true;
    };
    // Group 10 means the elevation before the loop list and a seed after it or after group 98.
    bool loopsRead = false;
    for (int code = items.next(); code >= 0; code = items.next()) {
        switch (code) {
        case 10:
            if (!loopsRead) {
                m_elevation = filer->rdPoint3d().z;
            } else {
                seeds.push_back(point2());
            }
            break;
        case 210: m_normal = fileNormal(filer->rdPoint3d()); break;
        case 2: m_patternName = filer->rdString(); break;
        case 70: m_solid = filer->rdInt16() != 0; break;
        case 71: m_associative = filer->rdInt16() != 0; break;
        case 91: {
            const OdInt32 n = filer->rdInt32();
            // Loops are read while 92 groups come, up to the count.
            for (OdInt32 i = 0; i < n && items.take(92); ++i) {
                Loop loop;
                loop.type = filer->rdInt32();
                if (!readLoop(loop))
                    return eInvalidInput;
                loops.push_back(std::move(loop));
            }
            loopsRead = true;
            break;
        }
        case 75: m_style = filer->rdInt16(); break;
        case 76: m_patternType = filer->rdInt16(); break;
        case 52: m_patternAngle = filer->rdAngle(); break;
        case 41: m_patternScale = filer->rdDouble(); break;
        case 77: m_patternDouble = filer->rdInt16() != 0; break;
        case 78: {
            const OdInt16 n = filer->rdInt16();
            // Pattern lines are read while 53 groups come; offsets and dashes that are not present
            // stay at their defaults.
            for (OdInt16 i = 0; i < n && items.take(53); ++i) {
                OdHatchPatternLine line;
                line.angle = filer->rdAngle();
                if (items.take(43))
                    line.basePoint.x = filer->rdDouble();
                if (items.take(44))
                    line.basePoint.y = filer->rdDouble();
                if (items.take(45))
                    line.patternOffset.x = filer->rdDouble();
                if (items.take(46))
                    line.patternOffset.y = filer->rdDouble();
                const OdInt16 dashes = items.take(79) ? filer->rdInt16() : 0;
                for (OdInt16 d = 0; d < dashes && items.take(49); ++d)
                    line.dashes.push_back(filer->rdDouble());
                pattern.push_back(std::move(line));
            }
            break;
        }
        case 47: m_pixelSize = filer->rdDouble(); break;
        // The count given with 98 is not used; seeds are collected from whatever 10 groups follow.
        case 98: loopsRead = true; break;
        default: break;
        }
    }
    // Only plane points and the elevation are tested for finiteness; a failure returns before
    // loops, pattern and seeds are swapped in.
    if (!finite || !isFinite(m_elevation))
        return eInvalidInput;
    // Out-of-range values are replaced rather than rejected: style becomes kNormal and pattern
    // type kPreDefined.
    if (m_style < kNormal || m_style > kIgnore)
        m_style = kNormal;
    if (m_patternType < kUserDefined || m_patternType > kCustomDefined)
        m_patternType = kPreDefined;
    // Fields set directly above keep their read values; only loops, pattern and seeds wait until
    // here.
    m_loops.swap(loops);
    m_pattern.swap(pattern);
    m_seeds = seeds;
    return eOk;
}
