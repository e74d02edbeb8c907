#include "DrawingInfo.h"

#include "OdDb2dPolyline.h"
#include "OdDbArc.h"
#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbCircle.h"
#include "OdDbDictionary.h"
#include "OdDbDimension.h"
#include "OdDbDxfReader.h"
#include "OdDbEntity.h"
#include "OdDbLayerTable.h"
#include "OdDbLayout.h"
#include "OdDbLine.h"
#include "OdDbPoint.h"
#include "OdDbPolyline.h"
#include "OdDbProxy.h"
#include "OdDbSolid.h"
#include "OdDbTrace.h"
#include "OdError.h"

#include <QJsonArray>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

namespace DrawingInfo {

namespace {

// Nested blocks deeper than this are a cycle or a hostile file, not a drawing.
constexpr int kMaxBlockDepth = 32;
// Blocks placing blocks many times over multiply: past this many placed
// entities the rest of the nesting is left out rather than walked for hours.
constexpr long kMaxPlacedEntities = 5000000;

bool isText(const QString& type)
{
    static const QSet<QString> texts{"TEXT", "MTEXT", "ATTRIB", "ATTDEF"};
    return texts.contains(type);
}

bool isUnbounded(const QString& type)
{
    return type == QLatin1String("XLINE") || type == QLatin1String("RAY");
}

// The block definitions of model and paper space are layouts, not blocks.
bool isLayoutBlockName(const QString& name)
{
    const QString upper = name.toUpper();
    return upper == QLatin1String("*MODEL_SPACE") || upper.startsWith(QLatin1String("*PAPER_SPACE"));
}

QJsonArray pointArray(const OdGePoint3d& p)
{
    return QJsonArray{p.x, p.y, p.z};
}

// The outline without its extrusion: a thickness lifts an entity out of its
// plane, and the outlines the reference tools measure leave it out.
template <class Kind>
bool thick(const OdDbEntity* entity)
{
    OdSmartPtr<Kind> typed = Kind::cast(entity);
    return !typed.isNull() && typed->thickness() != 0.0;
}

template <class Kind>
void dropThickness(OdDbEntity* entity)
{
    if (OdSmartPtr<Kind> typed = Kind::cast(entity); !typed.isNull())
        typed->setThickness(0.0);
}

bool hasThickness(const OdDbEntity* entity)
{
    return thick<OdDbLine>(entity) || thick<OdDbCircle>(entity) || thick<OdDbArc>(entity)
           || thick<OdDbPolyline>(entity) || thick<OdDb2dPolyline>(entity) || thick<OdDbPoint>(entity)
           || thick<OdDbSolid>(entity) || thick<OdDbTrace>(entity);
}

OdDbEntityPtr outline(const OdDbEntity* entity)
{
    OdDbEntityPtr copy = OdDbEntity::cast(entity->clone());
    if (copy.isNull() || !hasThickness(copy))
        return copy;
    dropThickness<OdDbLine>(copy);
    dropThickness<OdDbCircle>(copy);
    dropThickness<OdDbArc>(copy);
    dropThickness<OdDbPolyline>(copy);
    dropThickness<OdDb2dPolyline>(copy);
    dropThickness<OdDbPoint>(copy);
    dropThickness<OdDbSolid>(copy);
    dropThickness<OdDbTrace>(copy);
    return copy;
}

// The box of the entity's outline after the transform: the transformed copy
// where the entity can be transformed, else the transformed corners of its box.
void addTransformedExtents(const OdDbEntity* entity, const OdGeMatrix3d& transform, bool identity,
                           OdGeExtents3d& box)
{
    OdGeExtents3d extents;
    if (identity && !hasThickness(entity)) {
        if (entity->getGeomExtents(extents) == eOk && extents.isValidExtents())
            box.addExt(extents);
        return;
    }
    OdDbEntityPtr copy = outline(entity);
    if (copy.isNull())
        return;
    if (identity || copy->transformBy(transform) == eOk) {
        if (copy->getGeomExtents(extents) == eOk && extents.isValidExtents())
            box.addExt(extents);
        return;
    }
    if (copy->getGeomExtents(extents) != eOk || !extents.isValidExtents())
        return;
    const OdGePoint3d& lo = extents.minPoint();
    const OdGePoint3d& hi = extents.maxPoint();
    for (int corner = 0; corner < 8; ++corner) {
        const OdGePoint3d p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        box.addPoint(transform * p);
    }
}

class ExtentsCollector {
public:
    void addEntity(const OdDbEntity* entity, const OdGeMatrix3d& transform, bool identity, int depth);
    void addBlock(const OdDbObjectId& blockId, const OdGeMatrix3d& transform, bool identity, int depth);
    const OdGeExtents3d& box() const { return m_box; }

private:
    OdGeExtents3d m_box;
    long m_placed = 0;
};

void ExtentsCollector::addBlock(const OdDbObjectId& blockId, const OdGeMatrix3d& transform, bool identity,
                                int depth)
{
    if (depth > kMaxBlockDepth || blockId.isNull())
        return;
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObject());
    if (block.isNull())
        return;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
        if (depth > 0 && ++m_placed > kMaxPlacedEntities)
            return;
        OdDbEntityPtr entity = it->entity();
        if (!entity.isNull())
            addEntity(entity, transform, identity, depth);
    }
}

void ExtentsCollector::addEntity(const OdDbEntity* entity, const OdGeMatrix3d& transform, bool identity, int depth)
{
    const QString type = entityType(entity);
    if (isText(type) || isUnbounded(type))
        return;
    // A block reference counts as its block's entities placed, so that texts in
    // the block stay out like texts of model space; its attributes are texts.
    if (OdDbBlockReferencePtr reference = OdDbBlockReference::cast(entity); !reference.isNull()) {
        const OdGeMatrix3d placement = transform * reference->blockTransform();
        OdDbMInsertBlockPtr array = OdDbMInsertBlock::cast(entity);
        if (array.isNull()) {
            addBlock(reference->blockTableRecord(), placement, false, depth + 1);
            return;
        }
        // The cells lie along the reference's rotated axes, unscaled; the cells at
        // the corners of the grid bound all others.
        const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(reference->normal());
        const double angle = reference->rotation();
        const OdGeVector3d across = plane * OdGeVector3d(std::cos(angle), std::sin(angle), 0.0);
        const OdGeVector3d up = plane * OdGeVector3d(-std::sin(angle), std::cos(angle), 0.0);
        const double lastColumn = (array->columns() > 0 ? array->columns() - 1 : 0) * array->columnSpacing();
        const double lastRow = (array->rows() > 0 ? array->rows() - 1 : 0) * array->rowSpacing();
        for (const double x : {0.0, lastColumn}) {
            for (const double y : {0.0, lastRow}) {
                const OdGeMatrix3d cell = OdGeMatrix3d::translation(across * x + up * y);
                addBlock(reference->blockTableRecord(), transform * cell * reference->blockTransform(), false,
                         depth + 1);
            }
        }
        return;
    }
    // A dimension is the picture in its block, texts left out as elsewhere.
    if (OdDbDimensionPtr dimension = OdDbDimension::cast(entity); !dimension.isNull()) {
        const OdGeMatrix3d placement = OdGeMatrix3d::translation(dimension->dimBlockPosition().asVector())
                                       * OdGeMatrix3d::rotation(dimension->dimBlockRotation(), OdGeVector3d::kZAxis);
        addBlock(dimension->dimBlockId(), transform * placement, false, depth + 1);
        return;
    }
    addTransformedExtents(entity, transform, identity, m_box);
}

QJsonObject countsOf(const std::map<QString, int>& counts)
{
    QJsonObject object;
    for (const auto& [type, n] : counts)
        object.insert(type, n);
    return object;
}

} // namespace

QString entityType(const OdDbEntity* entity)
{
    if (OdDbProxyEntityPtr proxy = OdDbProxyEntity::cast(entity); !proxy.isNull()) {
        const QString name = proxy->originalDxfName().toQString();
        if (!name.isEmpty())
            return name;
    }
    return entity->isA()->dxfName().toQString();
}

QString fileVersion(OdDbDatabase* database)
{
    return odDbOriginalFileVersion(database).toQString();
}

QJsonValue modelSpaceExtents(OdDbDatabase* database)
{
    ExtentsCollector collector;
    collector.addBlock(database->getModelSpaceId(), OdGeMatrix3d::kIdentity, true, 0);
    if (!collector.box().isValidExtents())
        return QJsonValue::Null;
    return QJsonObject{{"min", pointArray(collector.box().minPoint())},
                       {"max", pointArray(collector.box().maxPoint())}};
}

QJsonObject describe(OdDbDatabase* database, const QString& version)
{
    std::map<QString, int> totals;
    QJsonObject layouts;
    OdDbDictionaryPtr layoutDictionary = OdDbDictionary::cast(database->getLayoutDictionaryId().openObject());
    if (!layoutDictionary.isNull()) {
        for (OdDbDictionaryIteratorPtr it = layoutDictionary->newIterator(); !it->done(); it->next()) {
            OdDbLayoutPtr layout = OdDbLayout::cast(it->getObject());
            if (layout.isNull())
                continue;
            std::map<QString, int> counts;
            OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(layout->getBlockTableRecordId().openObject());
            if (!block.isNull()) {
                for (OdDbObjectIteratorPtr e = block->newIterator(); !e->done(); e->step()) {
                    OdDbEntityPtr entity = e->entity();
                    if (entity.isNull())
                        continue;
                    const QString type = entityType(entity);
                    ++counts[type];
                    ++totals[type];
                }
            }
            layouts.insert(layout->getLayoutName().toQString(), countsOf(counts));
        }
    }

    QStringList blocks;
    OdDbBlockTablePtr blockTable = OdDbBlockTable::cast(database->getBlockTableId().openObject());
    if (!blockTable.isNull()) {
        for (OdDbSymbolTableIteratorPtr it = blockTable->newIterator(); !it->done(); it->step()) {
            OdDbSymbolTableRecordPtr record = it->getRecord();
            const QString name = record->getName().toQString();
            if (!isLayoutBlockName(name))
                blocks << name;
        }
    }
    QStringList layers;
    OdDbLayerTablePtr layerTable = OdDbLayerTable::cast(database->getLayerTableId().openObject());
    if (!layerTable.isNull()) {
        for (OdDbSymbolTableIteratorPtr it = layerTable->newIterator(); !it->done(); it->step())
            layers << it->getRecord()->getName().toQString();
    }
    // Byte order, as the reference tools sort names.
    std::sort(blocks.begin(), blocks.end());
    std::sort(layers.begin(), layers.end());

    return QJsonObject{{"version", version},
                       {"entities", countsOf(totals)},
                       {"layouts", layouts},
                       {"blocks", QJsonArray::fromStringList(blocks)},
                       {"layers", QJsonArray::fromStringList(layers)},
                       {"extents", modelSpaceExtents(database)}};
}

} // namespace DrawingInfo
