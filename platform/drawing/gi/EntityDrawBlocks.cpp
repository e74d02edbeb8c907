// How block references, dimensions, leaders, images and proxies draw themselves:
// most of them through the entities of a block.

#include "BlockInsertPath.h"
#include "CurveFit.h"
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

bool OdDbMInsertBlock::subWorldDraw(OdGiWorldDraw* wd) const
{
    assertReadEnabled();
    // Rows or columns no distance apart all lie on the first: one draws them all.
    const int rowCount = rowSpacing() == 0.0 ? 1 : std::max<int>(1, rows());
    const int columnCount = columnSpacing() == 0.0 ? 1 : std::max<int>(1, columns());
    // Cells closer together than the drawing resolves are drawn one in so many, a
    // pixel or so apart: the others would land on the same pixels.
    const double detail = rowCount * columnCount > 1 ? wd->geometry().blockDetail() : 0.0;
    const auto strideFor = [detail](double spacing) {
        const double gap = std::fabs(spacing);
        return detail > 0.0 && gap > 0.0 && gap < detail ? int(std::min(std::ceil(detail / gap), 65536.0)) : 1;
    };
    const int rowStride = strideFor(rowSpacing());
    const int columnStride = strideFor(columnSpacing());
    // Rows and columns run along the reference's rotated axes, unscaled.
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(normal().isZeroLength() ? OdGeVector3d(0, 0, 1) : normal());
    const OdGeVector3d xAxis = plane * OdGeVector3d(std::cos(rotation()), std::sin(rotation()), 0.0);
    const OdGeVector3d yAxis = plane.getCsZAxis().crossProduct(xAxis);
    const OdGeMatrix3d base = blockTransform();
    for (int r = 0; r < rowCount; r += rowStride) {
        for (int c = 0; c < columnCount; c += columnStride) {
            OdGeMatrix3d shift;
            shift.setToTranslation(xAxis * (c * columnSpacing()) + yAxis * (r * rowSpacing()));
            drawBlock(wd, blockTableRecord(), shift * base);
        }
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
