// How block references, dimensions, leaders, images and proxies draw themselves:
// most of them through the entities of a block.

#include "BlockInsertPath.h"
#include "CurveFit.h"
#include "NestedExtents.h"
#include "OdDbAttribute.h"
#include "OdDbAttributeDefinition.h"
#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbDimension.h"
#include "OdDbLeader.h"
#include "OdDbObjectIterator.h"
#include "OdDbPoint.h"
#include "OdDbProxy.h"
#include "OdDbRasterImage.h"
#include "OdDbTables.h"
#include "OdGiDrawableImpl.h"
#include "OdGiWorldDraw.h"
#include "ProxyGraphics.h"

#include <cmath>

namespace {

// A constant attribute has no attribute in the reference: its definition shows its
// value there, with its own properties and id.
class ConstantAttributeValue : public OdGiDrawableImpl<> {
public:
    explicit ConstantAttributeValue(const OdDbAttributeDefinition* definition) : m_definition(definition) {}
    void addRef() override {}
    void release() override {}
    bool isPersistent() const override { return m_definition->isPersistent(); }
    OdDbStub* id() const override { return m_definition->id(); }
    OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override { return m_definition->setAttributes(traits); }
    bool subWorldDraw(OdGiWorldDraw* wd) const override
    {
        m_definition->drawString(wd, m_definition->textString());
        return true;
    }

private:
    const OdDbAttributeDefinition* m_definition;
};

// The entities of a block under a transform; attribute definitions stay out (the
// reference's attributes stand for them).
} // namespace

void drawBlockEntities(OdGiWorldDraw* wd, const OdDbObjectId& blockId, const OdGeMatrix3d& transform,
                       bool withPoints)
{
    // A block that (through broken data) inserts itself would draw for ever: the
    // reference that repeats a block on the path draws nothing.
    DrawingRuntime::BlockInsertPath::Step step(DrawingRuntime::BlockWalk::Drawing, blockId);
    if (!step.entered())
        return;
    OdDbObjectPtr object = blockId.openObject();
    const OdDbBlockTableRecord* block = dynamic_cast<const OdDbBlockTableRecord*>(object.get());
    if (!block || block->isLayout() || !wd->geometry().drawsBlockPlacement(blockId, transform))
        return;
    wd->geometry().pushModelTransform(transform);
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        if (!entity)
            continue;
        if (const OdDbAttributeDefinition* definition = dynamic_cast<const OdDbAttributeDefinition*>(entity.get())) {
            if (definition->isConstant() && !definition->isInvisible()) {
                const ConstantAttributeValue value(definition);
                wd->geometry().draw(&value);
            }
            continue;
        }
        if (!withPoints && entity->isKindOf(OdDbPoint::desc()))
            continue;
        wd->geometry().draw(entity.get());
    }
    wd->geometry().popModelTransform();
}

namespace {

void drawBlock(OdGiWorldDraw* wd, const OdDbObjectId& blockId, const OdGeMatrix3d& transform)
{
    drawBlockEntities(wd, blockId, transform);
}

void drawAttributes(OdGiWorldDraw* wd, const OdDbBlockReference* reference)
{
    for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step()) {
        OdDbEntityPtr attribute = it->entity();
        if (attribute)
            wd->geometry().draw(attribute.get());
    }
}

} // namespace

bool OdDbBlockReference::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    drawBlock(wd, blockTableRecord(), blockTransform());
    drawAttributes(wd, this);
    return true;
}

namespace {

// The rows and columns of an array to draw: all of them, or those whose cells may
// meet the drawing's detail area, one in so many where cells lie closer together
// than the drawing resolves (the others would land on the same pixels).
struct CellRange {
    int first = 0;
    int last = 0; // past the end
    int stride = 1;
};

CellRange cellsAlong(int count, double spacing, double detail)
{
    CellRange range{0, count, 1};
    const double gap = std::fabs(spacing);
    if (detail > 0.0 && gap > 0.0 && gap < detail)
        range.stride = int(std::min(std::ceil(detail / gap), 65536.0));
    return range;
}

// Narrows the ranges to the cells whose box, moved by column * across + row * up
// (world x-y), may meet the area; the first of each range stays on a multiple of
// its stride, so that the cells drawn do not change as the area moves.
void narrowToArea(CellRange& columns, CellRange& rows, const OdGeExtents3d& cell, const OdGeVector3d& across,
                  const OdGeVector3d& up, const OdGeExtents3d& area)
{
    if (!area.isValidExtents() || !cell.isValidExtents())
        return;
    const double det = across.x * up.y - across.y * up.x;
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det))
        return;
    // Offsets that bring the cell's box onto the area.
    const double x0 = area.minPoint().x - cell.maxPoint().x, x1 = area.maxPoint().x - cell.minPoint().x;
    const double y0 = area.minPoint().y - cell.maxPoint().y, y1 = area.maxPoint().y - cell.minPoint().y;
    double c0 = HUGE_VAL, c1 = -HUGE_VAL, r0 = HUGE_VAL, r1 = -HUGE_VAL;
    for (const double x : {x0, x1})
        for (const double y : {y0, y1}) {
            const double c = (x * up.y - y * up.x) / det;
            const double r = (across.x * y - across.y * x) / det;
            c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r), r1 = std::max(r1, r);
        }
    const auto narrow = [](CellRange& range, double low, double high) {
        if (!std::isfinite(low) || !std::isfinite(high))
            return;
        const double first = std::max(0.0, std::floor(low));
        const double last = std::min(double(range.last), std::floor(high) + 1.0);
        if (first >= last) {
            range.first = range.last = 0;
            return;
        }
        range.first = int(first) / range.stride * range.stride;
        range.last = int(last);
    };
    narrow(columns, c0, c1);
    narrow(rows, r0, r1);
}

// The convex hull of points in the x-y plane (at the first point's z), counter-
// clockwise.
std::vector<OdGePoint3d> hullXY(std::vector<OdGePoint3d> points)
{
    std::sort(points.begin(), points.end(), [](const OdGePoint3d& a, const OdGePoint3d& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    const auto turn = [](const OdGePoint3d& o, const OdGePoint3d& a, const OdGePoint3d& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<OdGePoint3d> hull(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (std::size_t i = points.size(), lower = k + 1; i-- > 1;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
            --k;
        hull[k++] = points[i - 1];
    }
    hull.resize(k > 1 ? k - 1 : k);
    for (OdGePoint3d& p : hull)
        p.z = points.empty() ? 0.0 : points.front().z;
    return hull;
}

} // namespace

bool OdDbMInsertBlock::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    // Rows or columns no distance apart all lie on the first: one draws them all (so
    // does a spacing that is no number).
    const double rowStep = std::isfinite(rowSpacing()) ? rowSpacing() : 0.0;
    const double columnStep = std::isfinite(columnSpacing()) ? columnSpacing() : 0.0;
    const int rowCount = rowStep == 0.0 ? 1 : std::max<int>(1, rows());
    const int columnCount = columnStep == 0.0 ? 1 : std::max<int>(1, columns());
    // Rows and columns run along the reference's rotated axes, unscaled.
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(normal().isZeroLength() ? OdGeVector3d(0, 0, 1) : normal());
    const OdGeVector3d xAxis = plane * OdGeVector3d(std::cos(rotation()), std::sin(rotation()), 0.0);
    const OdGeVector3d yAxis = plane.getCsZAxis().crossProduct(xAxis);
    const OdGeMatrix3d base = blockTransform();
    // A placement that is no finite transform (a base point at infinity) puts every
    // cell nowhere.
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j)
            if (!std::isfinite(base(i, j))) {
                drawAttributes(wd, this);
                return true;
            }
    const bool many = rowCount > 1 || columnCount > 1;
    const double detail = many ? wd->geometry().blockDetail() : 0.0;
    CellRange columnRange = cellsAlong(columnCount, columnStep, detail);
    CellRange rowRange = cellsAlong(rowCount, rowStep, detail);
    const OdGeExtents3d area = many ? wd->geometry().blockDetailArea() : OdGeExtents3d();
    OdGeExtents3d cell;
    if (area.isValidExtents()) {
        OdDbObjectPtr object = blockTableRecord().openObject();
        const OdDbBlockTableRecord* block = dynamic_cast<const OdDbBlockTableRecord*>(object.get());
        if (block && block->getGeomExtents(cell) == eOk) {
            const OdGeMatrix3d toWorld = wd->geometry().getModelToWorldTransform();
            narrowToArea(columnRange, rowRange, DrawingRuntime::transformedBox(cell, toWorld * base),
                         toWorld * (xAxis * columnStep), toWorld * (yAxis * rowStep), area);
        }
    }
    // However the ranges came out (an array turned out of the plan view cannot be
    // narrowed to the area), no more cells are visited than a view could show: the
    // strides widen until they fit.
    constexpr double kMaxCellVisits = 1000000.0;
    const auto visits = [&]() {
        return std::ceil(double(rowRange.last - rowRange.first) / rowRange.stride)
               * std::ceil(double(columnRange.last - columnRange.first) / columnRange.stride);
    };
    while (visits() > kMaxCellVisits) {
        for (CellRange* range : {&rowRange, &columnRange})
            if (range->last - range->first > range->stride) {
                range->stride = std::min(range->stride * 2, 1 << 30);
                range->first = range->first / range->stride * range->stride;
            }
    }
    const auto cellShift = [&](int r, int c) {
        OdGeMatrix3d shift;
        shift.setToTranslation(xAxis * (c * columnStep) + yAxis * (r * rowStep));
        return shift;
    };
    const auto drawCell = [&](int r, int c) { drawBlock(wd, blockTableRecord(), cellShift(r, c) * base); };
    // The corner cells bound the others: drawn (or, out of the area, counted in the
    // extents) whatever the ranges, so that the array's extents stay whole.
    if (area.isValidExtents())
        for (const int r : {0, rowCount - 1})
            for (const int c : {0, columnCount - 1})
                drawCell(r, c);
    if (area.isValidExtents() && cell.isValidExtents() && rowRange.stride > 1 && columnRange.stride > 1) {
        // Cells closer together than a pixel both ways ink every pixel of the array:
        // it shows as the area its cells cover, filled (the hull of the corner cells).
        std::vector<OdGePoint3d> corners;
        for (const int r : {0, rowCount - 1})
            for (const int c : {0, columnCount - 1}) {
                const OdGeMatrix3d toModel = cellShift(r, c) * base;
                for (const double x : {cell.minPoint().x, cell.maxPoint().x})
                    for (const double y : {cell.minPoint().y, cell.maxPoint().y})
                        for (const double z : {cell.minPoint().z, cell.maxPoint().z})
                            corners.push_back(toModel * OdGePoint3d(x, y, z));
            }
        const std::vector<OdGePoint3d> hull = hullXY(std::move(corners));
        if (hull.size() >= 3) {
            const OdGiFillType fill = wd->subEntityTraits().fillType();
            wd->subEntityTraits().setFillType(kOdGiFillAlways);
            wd->geometry().polygon(OdInt32(hull.size()), hull.data());
            wd->subEntityTraits().setFillType(fill);
        }
    } else {
        for (int r = rowRange.first; r < rowRange.last && !wd->geometry().blockPlacementsSpent(); r += rowRange.stride)
            for (int c = columnRange.first; c < columnRange.last; c += columnRange.stride)
                drawCell(r, c);
    }
    drawAttributes(wd, this);
    return true;
}

bool OdDbDimension::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    // The dimension's picture is its block, in world coordinates. The block's
    // points mark where the dimension was measured: they are not part of it.
    const OdDbObjectId block = dimBlockId();
    if (block.isNull()) {
        // Outside a database it draws what was built for it; a dimension without a
        // block (moved, or never built) draws what its points give.
        std::vector<OdDbEntityPtr> geometry = m_built;
        double measured = 0.0;
        OdGePoint3d textAt;
        if (geometry.empty() && buildGeometry(geometry, measured, textAt) != eOk)
            return true;
        for (const OdDbEntityPtr& entity : geometry)
            wd->geometry().draw(entity.get());
        return true;
    }
    OdGeMatrix3d transform;
    const OdGeVector3d offset = dimBlockPosition() - OdGePoint3d::kOrigin;
    if (!offset.isZeroLength())
        transform.setToTranslation(offset);
    drawBlockEntities(wd, block, transform, false);
    return true;
}

bool OdDbLeader::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    std::vector<OdGePoint3d> points;
    for (int i = 0; i < numVertices(); ++i)
        points.push_back(vertexAt(i));
    if (points.size() < 2)
        return true;
    const std::vector<OdGePoint3d> path = isSplined() ? odgiCurveThrough(points) : points;
    wd->geometry().polyline(OdInt32(path.size()), path.data(), nullptr, -1);
    if (!hasArrowHead())
        return true;
    double size = 0.18, scale = 1.0;
    OdDbObjectPtr object = dimensionStyle().openObject();
    if (const OdDbDimStyleTableRecord* style = dynamic_cast<const OdDbDimStyleTableRecord*>(object.get())) {
        size = style->dimasz();
        scale = style->dimscale() > 0 ? style->dimscale() : 1.0;
    }
    size *= scale;
    const OdGeVector3d along = points[1] - points[0];
    if (!(size > 0) || along.length() < size)
        return true;
    // A closed filled arrow at the first vertex, pointing at it.
    const OdGeVector3d unit = along.normal();
    const OdGeVector3d n = normal().isZeroLength() ? OdGeVector3d(0, 0, 1) : normal().normal();
    const OdGeVector3d side = n.crossProduct(unit) * (size / 6.0);
    const OdGePoint3d back = points[0] + unit * size;
    const OdGePoint3d arrow[3] = {points[0], back + side, back - side};
    wd->subEntityTraits().setFillType(kOdGiFillAlways);
    wd->geometry().polygon(3, arrow);
    wd->subEntityTraits().setFillType(kOdGiFillNever);
    return true;
}

bool OdDbRasterImage::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    // The picture itself is not loaded: its frame shows where it lies. Wipeouts
    // show nothing of their own.
    if (isKindOf(OdDbWipeout::desc()))
        return true;
    OdGePoint3dArray outline = this->outline();
    if (outline.size() >= 3)
        wd->geometry().polygon(OdInt32(outline.size()), &outline[0]);
    return true;
}

bool OdDbProxyEntity::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    drawProxyEntity(wd, this);
    return true;
}
