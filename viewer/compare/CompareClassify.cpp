// Alignment, comparison of copies, classification, colouring and the run itself.

#include "CompareEngine.h"

#include "OdDb2dPolyline.h"
#include "OdDb3dPolyline.h"
#include "OdDbArc.h"
#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbCircle.h"
#include "OdDbDatabase.h"
#include "OdDbDate.h"
#include "OdDbDimension.h"
#include "OdDbEllipse.h"
#include "OdDbHatch.h"
#include "OdDbLine.h"
#include "OdDbMText.h"
#include "OdDbPolyline.h"
#include "OdDbProxy.h"
#include "OdDbSolid.h"
#include "OdDbSpline.h"
#include "OdDbText.h"
#include "OdError.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <unordered_map>

namespace {

// Every positional test in CompareEntities and compareSplines goes through this check, which holds
// when the two points lie within the global point tolerance of each other.
bool samePoint(const OdGePoint3d& a, const OdGePoint3d& b)
{
    return a.isEqualTo(b, OdGeContext::gTol);
}

// Gives one of the solid's four corners. Index 0 is the reference and index point of a solid, and
// CompareEntities walks indices 0 to 3.
OdGePoint3d quadCorner(const OdDbSolid* solid, OdUInt16 index)
{
    OdGePoint3d point;
    solid->getPointAt(index, point);
    return point;
}

// The first vertex position of a 2-D or 3-D polyline's vertex iterator.
template <typename Vertex>
std::optional<OdGePoint3d> firstVertex(const OdDbObjectIteratorPtr& it)
{
    // Entries that are not vertices of the given type are skipped. An iterator with no such vertex
    // yields nullopt, and the polyline then has no point for alignment or the index.
    for (; !it->done(); it->step()) {
        OdSmartPtr<Vertex> vertex = Vertex::cast(it->entity().get());
        if (!vertex.isNull())
            return vertex->position();
    }
    return std::nullopt;
}

// Returns 1 only when both iterators give the same number of entries and each pair is a vertex at
// the same position. A non-vertex entry on either side or a moved vertex gives 0. Two polylines
// with no entries compare equal.
template <typename Vertex>
int compareVertices(const OdDbObjectIteratorPtr& a, const OdDbObjectIteratorPtr& b)
{
    while (!a->done() && !b->done()) {
        OdSmartPtr<Vertex> va = Vertex::cast(a->entity().get());
        OdSmartPtr<Vertex> vb = Vertex::cast(b->entity().get());
        if (va.isNull() || vb.isNull() || !samePoint(va->position(), vb->position()))
            return 0;
        a->step();
        b->step();
    }
    // Both sides must be used up. A polyline of 3 vertices against one of 4 with the same first
    // three stops with b not done and returns 0.
    return a->done() && b->done() ? 1 : 0;
}

// The reference point of the alignment table; none for the classes it gives none.
std::optional<OdGePoint3d> referencePoint(const OdDbEntity* entity)
{
    // Lines, texts, solids, ellipses, aligned dimensions, circles, arcs and 2-D and lightweight
    // polylines with a vertex give a point. 3-D polylines, hatches, splines, rotated dimensions
    // and any class not tested give none.
    if (auto* line = OdDbLine::cast(entity).get())
        return line->startPoint();
    if (auto* polyline = OdDb2dPolyline::cast(entity).get())
        return firstVertex<OdDb2dVertex>(polyline->vertexIterator());
    if (OdDb3dPolyline::cast(entity).get())
        return std::nullopt;
    if (auto* text = OdDbText::cast(entity).get())
        return text->position();
    if (auto* solid = OdDbSolid::cast(entity).get())
        return quadCorner(solid, 0);
    if (auto* polyline = OdDbPolyline::cast(entity).get()) {
        // An empty lightweight polyline has no first vertex to read.
        if (polyline->numVerts() == 0)
            return std::nullopt;
        OdGePoint3d point;
        polyline->getPointAt(0, point);
        return point;
    }
    if (OdDbHatch::cast(entity).get())
        return std::nullopt;
    if (auto* ellipse = OdDbEllipse::cast(entity).get())
        return ellipse->center();
    if (OdDbSpline::cast(entity).get())
        return std::nullopt;
    if (auto* aligned = OdDbAlignedDimension::cast(entity).get())
        return aligned->dimLinePoint();
    if (auto* circle = OdDbCircle::cast(entity).get())
        return circle->center();
    if (OdDbRotatedDimension::cast(entity).get())
        return std::nullopt;
    if (auto* arc = OdDbArc::cast(entity).get())
        return arc->center();
    return std::nullopt;
}

// Excludes entities without a database and entities owned by any other block, such as paper space
// or block definitions.
bool inModelSpace(const OdDbEntity* entity)
{
    return entity->database() != nullptr && entity->ownerId() == entity->database()->getModelSpaceId();
}

// Returns 1 for equal and 0 for different. A spline with fit data never equals one without.
int compareSplines(const OdDbSpline* a, const OdDbSpline* b)
{
    const bool fitA = a->hasFitData();
    const bool fitB = b->hasFitData();
    if (fitA != fitB)
        return 0;
    if (fitA) {
        OdGePoint3dArray pointsA, pointsB;
        int degreeA = 0, degreeB = 0;
        double tolA = 0.0, tolB = 0.0;
        bool tangentsA = false, tangentsB = false;
        OdGeVector3d startA, startB, endA, endB;
        a->getFitData(pointsA, degreeA, tolA, tangentsA, startA, endA);
        b->getFitData(pointsB, degreeB, tolB, tangentsB, startB, endB);
        // With fit data, only the fit point count, degree, fit tolerance, tangent flag and both
        // end tangents are compared.
        if (pointsA.size() != pointsB.size() || degreeA != degreeB || !(tolA == tolB) || tangentsA != tangentsB
            || startA != startB || endA != endB)
            return 0;
        return 1;
    }
    // Without fit data the curve is its control points, knots and weights.
    int degreeA = 0, degreeB = 0;
    bool rationalA = false, rationalB = false, closedA = false, closedB = false, periodicA = false, periodicB = false;
    OdGePoint3dArray pointsA, pointsB;
    OdGeDoubleArray knotsA, knotsB, weightsA, weightsB;
    // Both calls write these two shared out-parameters; neither takes part in the result.
    double ctlTol = 0.0, knotTol = 0.0;
    a->getNurbsData(degreeA, rationalA, closedA, periodicA, pointsA, knotsA, weightsA, ctlTol, knotTol);
    b->getNurbsData(degreeB, rationalB, closedB, periodicB, pointsB, knotsB, weightsB, ctlTol, knotTol);
    if (degreeA != degreeB || pointsA.size() != pointsB.size())
        return 0;
    // Control points match index by index within point tolerance.
    for (size_t i = 0; i < pointsA.size(); ++i) {
        if (!samePoint(pointsA[i], pointsB[i]))
            return 0;
    }
    // Knot and weight counts must match before their values are compared exactly as doubles, with
    // no tolerance.
    if (knotsA.size() != knotsB.size() || weightsA.size() != weightsB.size())
        return 0;
    for (size_t i = 0; i < knotsA.size(); ++i) {
        if (!(knotsA[i] == knotsB[i]))
            return 0;
    }
    for (size_t i = 0; i < weightsA.size(); ++i) {
        if (!(weightsA[i] == weightsB[i]))
            return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// The pass-2 index: a key every destination copy equal to a given source copy shares
// with it. Point keys are cells wider than the point tolerance, so a partner lies in
// the query's cell or one of its neighbours.

struct IndexKey {
    // Keys of different classes never match, so a lookup only yields copies of the query's class.
    const OdRxClass* cls = nullptr;
    // Kind 3 marks a point that no cell holds. Such keys keep x, y and z at 0, so all of them in
    // one class share one bucket.
    int kind = 0; // 0: the class alone; 1: a point cell; 2: a hash of compared values
    OdInt64 x = 0, y = 0, z = 0;
    // Set only for kind 2; it stays 0 otherwise.
    std::size_t hash = 0;
    // All fields take part, so a key only matches keys of the same kind.
    bool operator==(const IndexKey& o) const
    {
        return cls == o.cls && kind == o.kind && x == o.x && y == o.y && z == o.z && hash == o.hash;
    }
};

// Folds the class pointer and all five fields in a fixed order. Equal keys then give equal hashes,
// as the unordered_map requires.
struct IndexKeyHash {
    std::size_t operator()(const IndexKey& k) const
    {
        std::size_t h = std::hash<const void*>()(k.cls);
        auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(static_cast<std::size_t>(k.kind));
        mix(static_cast<std::size_t>(k.x));
        mix(static_cast<std::size_t>(k.y));
        mix(static_cast<std::size_t>(k.z));
        mix(k.hash);
        return h;
    }
};

// The width is at least one drawing unit and at least four times the point tolerance. Two points
// within tolerance therefore lie at most one cell apart on each axis. With a tolerance of 1e-10
// the width is 1, and (2.5, -0.3, 7) falls in cell (2, -1, 7).
double cellWidth()
{
    return std::max(1.0, 4.0 * OdGeContext::gTol.equalPoint());
}

// Coordinates this far out do not fit a cell number; such copies go to the class bucket.
constexpr double kLargestCell = 1e15;


// Equal contents give equal hashes, which is all the index needs; CompareEntities still makes the
// final decision.
std::size_t hashString(const OdString& text)
{
    return std::hash<std::string>()(text.toQString().toStdString());
}

// What decides equality first: the point compared first, a string or counts, else nothing.
IndexKey describe(const OdDbEntity* entity)
{
    // The default is kind 0, the class alone. Hatches, dimensions, proxies, polylines without a
    // vertex and untested classes keep it.
    IndexKey key;
    key.cls = entity->isA();
    std::optional<OdGePoint3d> point;
    if (auto* line = OdDbLine::cast(entity).get()) {
        point = line->startPoint();
    } else if (auto* p2 = OdDb2dPolyline::cast(entity).get()) {
        point = firstVertex<OdDb2dVertex>(p2->vertexIterator());
    } else if (auto* p3 = OdDb3dPolyline::cast(entity).get()) {
        point = firstVertex<OdDb3dPolylineVertex>(p3->vertexIterator());
    } else if (auto* text = OdDbText::cast(entity).get()) {
        point = text->position();
    } else if (auto* solid = OdDbSolid::cast(entity).get()) {
        point = quadCorner(solid, 0);
    } else if (auto* polyline = OdDbPolyline::cast(entity).get()) {
        if (polyline->numVerts() > 0) {
            OdGePoint3d first;
            polyline->getPointAt(0, first);
            point = first;
        }
    } else if (OdDbHatch::cast(entity).get()) {
    } else if (auto* ellipse = OdDbEllipse::cast(entity).get()) {
        point = ellipse->center();
    } else if (auto* spline = OdDbSpline::cast(entity).get()) {
        // Splines that CompareEntities calls equal share fit-data flag, point count and degree,
        // and so share this hash. Unequal splines may still collide and are told apart by the
        // comparison.
        key.kind = 2;
        key.hash = static_cast<std::size_t>(spline->hasFitData()) * 1000003u
                     + static_cast<std::size_t>(spline->hasFitData() ? spline->numFitPoints()
                                                                     : spline->numControlPoints()) * 31u
                     + static_cast<std::size_t>(spline->degree());
    } else if (OdDbAlignedDimension::cast(entity).get()) {
    } else if (auto* circle = OdDbCircle::cast(entity).get()) {
        point = circle->center();
    } else if (OdDbRotatedDimension::cast(entity).get()) {
    } else if (auto* arc = OdDbArc::cast(entity).get()) {
        point = arc->center();
    } else if (OdDbProxyEntity::cast(entity).get()) {
    } else if (auto* mtext = OdDbMText::cast(entity).get()) {
        key.kind = 2;
        key.hash = hashString(mtext->contents());
    }
    // Only finite coordinates below kLargestCell in magnitude get a cell, so each floor-divided
    // value fits an OdInt64.
    if (point && std::isfinite(point->x) && std::isfinite(point->y) && std::isfinite(point->z)
        && std::fabs(point->x) < kLargestCell && std::fabs(point->y) < kLargestCell
        && std::fabs(point->z) < kLargestCell) {
        const double w = cellWidth();
        key.kind = 1;
        // Floor rather than truncation puts 0.3 in cell 0 and -0.3 in cell -1, so no cell around
        // zero is twice as wide.
        key.x = static_cast<OdInt64>(std::floor(point->x / w));
        key.y = static_cast<OdInt64>(std::floor(point->y / w));
        key.z = static_cast<OdInt64>(std::floor(point->z / w));
    } else if (point) {
        // A point no cell holds: NaN equals nothing, and huge coordinates are rare
        // enough to be tried against every copy of the class that has one.
        key.kind = 3;
    }
    return key;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Alignment

void CCompareEngine::ComputeAlignment()
{
    // Cleared first, so every early return leaves the destination where it is.
    m_aligned = false;
    OdGePoint3d sourcePoint = OdGePoint3d::kOrigin;
    OdGePoint3d destPoint = OdGePoint3d::kOrigin;
    // Only the first handle-matched pair, in the map's order, decides the offset. That pair must
    // open as entities on both sides, lie in model space on both and share a class name; later
    // pairs are not looked at.
    for (const auto& entry : m_sourceMap) {
        const auto partner = m_destMap.find(entry.first);
        if (partner == m_destMap.end())
            continue;
        OdDbEntityPtr source = OdDbEntity::cast(entry.second.safeOpenObject().get());
        OdDbEntityPtr dest = OdDbEntity::cast(partner->second.safeOpenObject().get());
        if (source.isNull() || dest.isNull())
            continue;
        // Contents of block definitions lie in block coordinates: they tell nothing
        // about where the drawings lie against each other.
        if (!inModelSpace(source.get()) || !inModelSpace(dest.get()))
            continue;
        if (source->isA()->name() != dest->isA()->name())
            continue;
        m_aligned = true;
        // A side without a reference point counts as the origin. When neither side gives one, the
        // offset is zero and no alignment is made.
        sourcePoint = referencePoint(source.get()).value_or(OdGePoint3d::kOrigin);
        destPoint = referencePoint(dest.get()).value_or(OdGePoint3d::kOrigin);
        break;
    }
    const OdGeVector3d offset = sourcePoint - destPoint;
    // With no usable pair, or with the pair already coinciding within tolerance, m_aligned stays
    // false and the matrices keep their values. A source line starting at (10,5,0) against a
    // destination line starting at the origin gives a forward translation of (10,5,0) and an
    // inverse of (-10,-5,0).
    if (offset.length() <= OdGeContext::gTol.equalPoint()) {
        m_aligned = false;
        return;
    }
    m_forwardMatrix.setTranslation(offset);
    m_inverseMatrix.setTranslation(destPoint - sourcePoint);
}

// ---------------------------------------------------------------------------------------
// Comparison

int CCompareEngine::CompareEntities(const OdDbObjectId& sourceId, const OdDbObjectId& destId)
{
    // safeOpenObject throws when an id cannot be opened. Results: 1 for equal, 0 for changed, and
    // -1 for differing classes or for the same text at another place.
    OdDbObjectPtr sourceObject = sourceId.safeOpenObject();
    OdDbObjectPtr destObject = destId.safeOpenObject();
    // Past this test both objects share a class, so every cast of d below succeeds wherever the
    // cast of s did.
    if (sourceObject->isA() != destObject->isA())
        return -1;
    const OdDbObject* s = sourceObject.get();
    const OdDbObject* d = destObject.get();
    // Destination copies are compared where the run put them: after an alignment they
    // lie on the source copies, and that is where the user sees them.
    if (auto* a = OdDbLine::cast(s).get()) {
        auto* b = OdDbLine::cast(d).get();
        return samePoint(a->startPoint(), b->startPoint()) && samePoint(a->endPoint(), b->endPoint()) ? 1 : 0;
    }
    if (auto* a = OdDb2dPolyline::cast(s).get())
        return compareVertices<OdDb2dVertex>(a->vertexIterator(), OdDb2dPolyline::cast(d)->vertexIterator());
    if (auto* a = OdDb3dPolyline::cast(s).get())
        return compareVertices<OdDb3dPolylineVertex>(a->vertexIterator(),
                                                      OdDb3dPolyline::cast(d)->vertexIterator());
    if (auto* a = OdDbText::cast(s).get()) {
        auto* b = OdDbText::cast(d).get();
        if (a->textString() != b->textString())
            return 0;
        // The same string at another position gives -1, not 0. In pass 1 the source text then
        // becomes category 0, and its partner gets no category there.
        return samePoint(a->position(), b->position()) ? 1 : -1;
    }
    if (auto* a = OdDbSolid::cast(s).get()) {
        auto* b = OdDbSolid::cast(d).get();
        for (OdUInt16 i = 0; i < 4; ++i) {
            if (!samePoint(quadCorner(a, i), quadCorner(b, i)))
                return 0;
        }
        return 1;
    }
    if (auto* a = OdDbPolyline::cast(s).get()) {
        auto* b = OdDbPolyline::cast(d).get();
        if (a->numVerts() != b->numVerts())
            return 0;
        for (unsigned int i = 0; i < a->numVerts(); ++i) {
            OdGePoint3d pa, pb;
            a->getPointAt(i, pa);
            b->getPointAt(i, pb);
            if (!samePoint(pa, pb))
                return 0;
        }
        return 1;
    }
    // Hatches, both dimension kinds, proxies and any class not tested here always count as equal
    // once their classes match.
    if (OdDbHatch::cast(s).get())
        return 1;
    if (auto* a = OdDbEllipse::cast(s).get()) {
        auto* b = OdDbEllipse::cast(d).get();
        // Centres use point tolerance, while the radius ratio must match exactly as a double.
        if (!samePoint(a->center(), b->center()) || a->normal() != b->normal() || a->majorAxis() != b->majorAxis()
            || !(a->radiusRatio() == b->radiusRatio()))
            return 0;
        return 1;
    }
    if (auto* a = OdDbSpline::cast(s).get())
        return compareSplines(a, OdDbSpline::cast(d).get());
    if (OdDbAlignedDimension::cast(s).get())
        return 1;
    if (auto* a = OdDbCircle::cast(s).get()) {
        auto* b = OdDbCircle::cast(d).get();
        return samePoint(a->center(), b->center()) && a->radius() == b->radius() ? 1 : 0;
    }
    if (OdDbRotatedDimension::cast(s).get())
        return 1;
    if (auto* a = OdDbArc::cast(s).get()) {
        auto* b = OdDbArc::cast(d).get();
        // Only the centre has a tolerance; radius and both angles must match exactly as doubles.
        return samePoint(a->center(), b->center()) && a->radius() == b->radius()
                       && a->startAngle() == b->startAngle() && a->endAngle() == b->endAngle()
                   ? 1
                   : 0;
    }
    if (OdDbProxyEntity::cast(s).get())
        return 1;
    if (auto* a = OdDbMText::cast(s).get())
        return a->contents() == OdDbMText::cast(d)->contents() ? 1 : 0;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Classification

void CCompareEngine::Classify(OdDbDatabase*)
{
    // 1. Partners by handle.
    for (const auto& entry : m_sourceMap) {
        // Pass 1 pairs copies under the same map key. Equal gives source 2 and destination 5,
        // changed gives 1 and 4, and -1 gives source 0 while the destination copy waits for the
        // later steps.
        const auto partner = m_destMap.find(entry.first);
        if (partner == m_destMap.end())
            continue;
        switch (CompareEntities(entry.second, partner->second)) {
        case 1:
            m_categoryMap[entry.second] = 2;
            m_categoryMap[partner->second] = 5;
            break;
        case 0:
            m_categoryMap[entry.second] = 1;
            m_categoryMap[partner->second] = 4;
            break;
        default:
            m_categoryMap[entry.second] = 0;
            break;
        }
    }
    // 2. An equal copy anywhere in the destination.
    findEqualPartners();
    // 3. Whatever of the destination is still without category was added; whatever of
    // the source is still without one is gone from the destination.
    for (const auto& entry : m_destMap)
        m_categoryMap.emplace(entry.second, 3);
    // emplace leaves an existing category alone, so only copies that steps 1 and 2 left out become
    // 3 in the destination or 0 in the source.
    for (const auto& entry : m_sourceMap)
        m_categoryMap.emplace(entry.second, 0);
}

// Each source copy not yet equal looks for an equal destination copy through an index keyed by
// describe. A hit sets the source to 2 and the candidate to 5, overwriting any category 1 or 0
// from pass 1.
void CCompareEngine::findEqualPartners()
{
    struct Candidate {
        OdUInt64 handle;
        OdDbObjectId id;
    };
    std::unordered_map<IndexKey, std::vector<Candidate>, IndexKeyHash> index;
    // m_destMap is walked in handle order, so every bucket is sorted by handle.
    for (const auto& entry : m_destMap) {
        // Objects that are not entities are keyed by their class alone.
        OdDbObjectPtr object = entry.second.safeOpenObject();
        OdDbEntity* entity = OdDbEntity::cast(object).get();
        IndexKey key;
        if (entity != nullptr)
            key = describe(entity);
        else
            key.cls = object->isA();
        index[key].push_back({entry.first, entry.second});
    }

    std::vector<Candidate> candidates;
    for (const auto& entry : m_sourceMap) {
        const auto category = m_categoryMap.find(entry.second);
        // Sources found equal in pass 1 are skipped. Sources marked changed or gone get another
        // try here.
        if (category != m_categoryMap.end() && category->second == 2)
            continue;
        OdDbObjectPtr object = entry.second.safeOpenObject();
        OdDbEntity* entity = OdDbEntity::cast(object).get();
        IndexKey key;
        if (entity != nullptr)
            key = describe(entity);
        else
            key.cls = object->isA();
        // Candidates are tried in handle order and the first equal one wins; no later candidate is
        // compared.
        auto tryInOrder = [&](const std::vector<Candidate>& ordered) {
            for (const Candidate& candidate : ordered) {
                if (CompareEntities(entry.second, candidate.id) == 1) {
                    m_categoryMap[entry.second] = 2;
                    m_categoryMap[candidate.id] = 5;
                    return;
                }
            }
        };
        // Kinds 0, 2 and 3 need exact key equality, so a single bucket holds every possible
        // partner.
        if (key.kind != 1) {
            // One bucket, already in handle order: no copy, so a class that equals
            // everything of its kind costs one comparison.
            const auto bucket = index.find(key);
            if (bucket != index.end())
                tryInOrder(bucket->second);
            continue;
        }
        // The vector is reused for each source copy; clear keeps its capacity.
        candidates.clear();
        auto gather = [&](const IndexKey& cell) {
            const auto bucket = index.find(cell);
            if (bucket != index.end())
                candidates.insert(candidates.end(), bucket->second.begin(), bucket->second.end());
        };
        IndexKey cell = key;
        // This gathers the 27 cells around and including the query's cell. A partner within
        // tolerance can cross at most one cell boundary per axis.
        for (OdInt64 dx = -1; dx <= 1; ++dx)
            for (OdInt64 dy = -1; dy <= 1; ++dy)
                for (OdInt64 dz = -1; dz <= 1; ++dz) {
                    cell.x = key.x + dx;
                    cell.y = key.y + dy;
                    cell.z = key.z + dz;
                    gather(cell);
                }
        // Destination points beyond any cell may still lie within tolerance.
        IndexKey far = key;
        // This reaches the kind-3 bucket of the same class, with coordinates zeroed as describe
        // leaves them.
        far.kind = 3;
        far.x = far.y = far.z = 0;
        gather(far);
        // Each bucket comes sorted, but the cells are joined one after another. Handle 9 from cell
        // (-1,0,0) is gathered before handle 3 from (0,0,0), and the sort tries 3 first.
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate& a, const Candidate& b) { return a.handle < b.handle; });
        tryInOrder(candidates);
    }
}

// ---------------------------------------------------------------------------------------
// Colours

void CCompareEngine::ColorByCategory(OdDbDatabase* database)
{
    // Each category from 0 to 5 indexes m_categoryColors.
    for (const auto& entry : m_categoryMap) {
        // A command in the result document may have erased the copy.
        if (entry.first.openObject().isNull())
            continue;
        ColorEntity(database, entry.first, m_categoryColors[static_cast<size_t>(entry.second)]);
    }
}

void CCompareEngine::ColorEntity(OdDbDatabase* result, const OdDbObjectId& id, OdCmColor color)
{
    // The copy is opened for writing; for a block reference, its block is opened for notify below.
    OdDbObjectPtr object = id.safeOpenObject(OdDb::kForWrite);
    if (auto* reference = OdDbBlockReference::cast(object).get()) {
        const OdDbObjectId blockId = reference->blockTableRecord();
        OdDbBlockTableRecordPtr block = blockId.safeOpenObject(OdDb::kForNotify);
        const OdString name = block->getName();
        // A block is walked only once per name. Its inner copies keep the colour of the first
        // reference coloured, and later references of that block change nothing inside it.
        if (m_coloredBlocks.find(name) == m_coloredBlocks.end()) {
            // Entered before the walk: a definition that inserts itself ends here.
            m_coloredBlocks[name] = true;
            for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
                const OdDbObjectId inner = it->objectId();
                // Erased entities inside the block are left alone.
                if (inner.isErased())
                    continue;
                ColorEntity(result, inner, color);
            }
        }
        // The reference itself gets no colour; it is only set back to the same block.
        reference->setBlockTableRecord(blockId);
        return;
    }
    if (auto* entity = OdDbEntity::cast(object).get()) {
        try {
            // A dimension's drawn parts take the colour too.
            entity->setColor(color, true);
        } catch (const OdError&) {
            // A copy that refuses a colour keeps its own.
        }
    }
}

// ---------------------------------------------------------------------------------------
// The run

void CCompareEngine::Compare(OdDbDatabase* source, OdDbDatabase* destination, OdDbDatabase* result)
{
    // The id map and alignment flag are reset per run, so nothing carries over from an earlier
    // comparison.
    m_idMap.clear();
    m_aligned = false;
    printConsole(OD_T("\n\nPopulating the database..."));

    // The result's creation and update stamps get fixed values instead of the clock's.
    OdDbDate date;
    date.setDate(1, 1, 2006);
    date.setTime(12, 0, 0, 0);
    date.localToUniversal();
    odDbSetTDUCREATE(*result, date);
    date.getUniversalTime();
    odDbSetTDUUPDATE(*result, date);

    // The text style is made before any entity is copied, since each CopyEntity call receives its
    // id.
    const OdDbObjectId textStyle = GetOrCreateTextStyle(result, OD_T("OdaShxStyle"), 0.0, 1.0, 0.2, 0.0, false,
                                                        OdString(), false, false, 0, 0);

    // Tables are copied from the source first and then from the destination; layouts come from the
    // source alone.
    CopyLinetypes(source, result);
    CopyLayers(source, result);
    CopyDimStyles(source, result);
    CopyMaterials(source, result);
    CopyLayouts(source, result);

    CopyLinetypes(destination, result);
    CopyLayers(destination, result);
    CopyDimStyles(destination, result);
    CopyMaterials(destination, result);

    const OdDbObjectId target = result->getModelSpaceId();
    // Pass 0 copies the source's model space and pass 1 the destination's, both into the result's
    // model space; the last argument is true only for source copies.
    for (int pass = 0; pass < 2; ++pass) {
        OdDbDatabase* from = pass == 0 ? source : destination;
        OdDbBlockTableRecordPtr space = from->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
            CopyEntity(target, it->entity(), textStyle, pass == 0);
    }

    // Alignment must precede Classify, because CompareEntities compares destination copies where
    // TransformDest has put them.
    ComputeAlignment();
    if (m_aligned)
        TransformDest(true);
    Classify(result);
    ColorByCategory(result);
    // The view is set last, after every copy has its colour.
    SetResultView(result);
}
