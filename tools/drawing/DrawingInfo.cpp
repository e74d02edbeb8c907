/*
 * Builds a JSON summary of a loaded drawing: entity counts per type for each layout and in total,
 * sorted block and layer names, and the model-space bounding box. ExtentsCollector finds the box
 * by walking model space recursively. Each block reference or dimension becomes its block's
 * content, measured under the accumulated linear transform and then shifted by the translation,
 * with results cached per block and linear part. Texts and unbounded lines are skipped on the
 * walk, and thick entities are measured on clones whose thickness is zeroed. One entity counter
 * for the whole walk stops it at a limit, which the caller reports as a warning.
 */
#include "DrawingInfo.h"

#include "OdDb2dPolyline.h"
#include "OdDbArc.h"
#include "BlockInsertPath.h"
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
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace DrawingInfo {

namespace {

// Type names as entityType gives them, so a proxy that keeps a text record also counts as text
// here.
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
    // The comparison ignores case, and any name that begins with the paper-space prefix matches,
    // so numbered paper layouts are left out of the block list as well.
    const QString upper = name.toUpper();
    return upper == QLatin1String("*MODEL_SPACE") || upper.startsWith(QLatin1String("*PAPER_SPACE"));
}

QJsonArray pointArray(const OdGePoint3d& p)
{
    // The order is x, y, z, which is what the "min" and "max" arrays of the extents carry.
    return QJsonArray{p.x, p.y, p.z};
}

// The outline without its extrusion: a thickness lifts an entity out of its
// plane, and the outlines the reference tools measure leave it out.
template <class Kind>
bool thick(const OdDbEntity* entity)
{
    // cast yields null for any other class, so each instantiation tests only entities of its own
    // Kind and reports false for the rest.
    OdSmartPtr<Kind> typed = Kind::cast(entity);
    return !typed.isNull() && typed->thickness() != 0.0;
}

template <class Kind>
void dropThickness(OdDbEntity* entity)
{
    // A non-matching Kind does nothing, so outline can call every Kind in turn on one copy and
    // only the one that fits changes it.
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
    // The clone is changed and never the drawing's own entity. If cloning does not give an entity,
    // the null result makes the caller skip it.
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
    // Fast path: no transform and no thickness to drop, so the entity's own extents are used and
    // nothing is cloned.
    if (identity && !hasThickness(entity)) {
        if (entity->getGeomExtents(extents) == eOk && extents.isValidExtents())
            box.addExt(extents);
        return;
    }
    OdDbEntityPtr copy = outline(entity);
    if (copy.isNull())
        return;
    // With identity the untransformed copy is measured directly. Otherwise the copy is transformed
    // in place, and only when transformBy reports success are its own extents taken.
    if (identity || copy->transformBy(transform) == eOk) {
        if (copy->getGeomExtents(extents) == eOk && extents.isValidExtents())
            box.addExt(extents);
        return;
    }
    // Fallback for entities that refuse the transform: the untransformed box is measured and each
    // of its corners is mapped. This encloses the transformed entity but can be larger than its
    // tight box.
    if (copy->getGeomExtents(extents) != eOk || !extents.isValidExtents())
        return;
    const OdGePoint3d& lo = extents.minPoint();
    const OdGePoint3d& hi = extents.maxPoint();
    for (int corner = 0; corner < 8; ++corner) {
        // Bit 0 of the corner picks x, bit 1 picks y and bit 2 picks z. Corner 5 (binary 101), for
        // example, is (hi.x, lo.y, hi.z).
        const OdGePoint3d p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        box.addPoint(transform * p);
    }
}

// The translation of an affine transform, and the rest of it.
OdGeVector3d translationOf(const OdGeMatrix3d& transform)
{
    // Column 3 of the first three rows holds the translation of an affine matrix.
    return OdGeVector3d(transform(0, 3), transform(1, 3), transform(2, 3));
}

OdGeMatrix3d linearPart(const OdGeMatrix3d& transform)
{
    // Zeroing that column leaves rotation, scale and shear, the only parts the cache key depends
    // on.
    OdGeMatrix3d linear = transform;
    linear(0, 3) = linear(1, 3) = linear(2, 3) = 0.0;
    return linear;
}

OdGeExtents3d moved(const OdGeExtents3d& box, const OdGeVector3d& offset)
{
    // An invalid, empty box is returned unchanged, so shifting it cannot turn it into a real box.
    return box.isValidExtents() ? OdGeExtents3d(box.minPoint() + offset, box.maxPoint() + offset) : box;
}

// The extents of a block's content, found once for each way the block is turned
// and scaled (a translation only moves them): a block placed millions of times
// through nested references is measured once, not once per placement.
class ExtentsCollector {
public:
    // The limit counts entities visited across the whole walk, including those inside nested
    // blocks, and is not counted per block.
    explicit ExtentsCollector(long entityLimit) : m_limit(entityLimit) {}
    OdGeExtents3d blockExtents(const OdDbObjectId& blockId, const OdGeMatrix3d& linear);
    bool stoppedEarly() const { return m_stopped; }

private:
    OdGeExtents3d entityExtents(const OdDbEntity* entity, const OdGeMatrix3d& linear);
    OdGeExtents3d placed(const OdDbObjectId& blockId, const OdGeMatrix3d& linear, const OdGeMatrix3d& placement);

    using Key = std::pair<OdDbStub*, std::array<double, 9>>;
    // Cache from block and linear part to the box in the block's own coordinates, before any
    // translation.
    std::map<Key, OdGeExtents3d> m_known;
    // Blocks currently being entered, used to notice a block that reaches itself through its
    // references.
    DrawingRuntime::BlockInsertPath m_path;
    long m_limit;
    // Running count compared with m_limit. It is never reset, so a collector is meant for one
    // walk.
    long m_placed = 0;
    bool m_stopped = false;
};

OdGeExtents3d ExtentsCollector::blockExtents(const OdDbObjectId& blockId, const OdGeMatrix3d& linear)
{
    // Key: the block's stub pointer plus the nine entries of the 3x3 linear part, compared
    // exactly. So a rotation of 90 degrees and one of 90.0000001 degrees are measured separately.
    Key key{blockId, {}};
    for (int i = 0; i < 9; ++i)
        key.second[std::size_t(i)] = linear(unsigned(i / 3), unsigned(i % 3));
    if (const auto known = m_known.find(key); known != m_known.end())
        return known->second;
    // A block that inserts itself counts once: the repeating reference adds nothing.
    DrawingRuntime::BlockInsertPath::Step step(m_path, blockId);
    // A block already on the path yields an empty box, so the repeating reference adds nothing and
    // the recursion ends.
    if (!step.entered())
        return OdGeExtents3d();
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObject());
    if (block.isNull())
        return OdGeExtents3d();
    OdGeExtents3d box;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
        // Once past the limit, the partial box is returned uncached and the flag is set. Callers
        // further up still merge what they got.
        if (++m_placed > m_limit) {
            m_stopped = true;
            return box;
        }
        OdDbEntityPtr entity = it->entity();
        if (entity.isNull())
            continue;
        const OdGeExtents3d part = entityExtents(entity, linear);
        if (part.isValidExtents())
            box.addExt(part);
    }
    // Only a block measured in full is cached. An empty block caches an invalid box, which later
    // placements skip.
    m_known[key] = box;
    return box;
}

OdGeExtents3d ExtentsCollector::placed(const OdDbObjectId& blockId, const OdGeMatrix3d& linear,
                                       const OdGeMatrix3d& placement)
{
    // The block transform follows the accumulated linear part. The product's translation is taken
    // out and applied after the cached lookup. For example, scale 2 placed at (10,0,0) measures
    // the block once at scale 2, and a second reference at (50,0,0) reuses that box.
    const OdGeMatrix3d whole = linear * placement;
    return moved(blockExtents(blockId, linearPart(whole)), translationOf(whole));
}

OdGeExtents3d ExtentsCollector::entityExtents(const OdDbEntity* entity, const OdGeMatrix3d& linear)
{
    OdGeExtents3d box;
    const QString type = entityType(entity);
    // Texts and unbounded lines give an empty box here, and so do attributes, since they are texts
    // and are not walked.
    if (isText(type) || isUnbounded(type))
        return box;
    // A block reference counts as its block's entities placed, so that texts in
    // the block stay out like texts of model space; its attributes are texts.
    if (OdDbBlockReferencePtr reference = OdDbBlockReference::cast(entity); !reference.isNull()) {
        OdDbMInsertBlockPtr array = OdDbMInsertBlock::cast(entity);
        if (array.isNull())
            return placed(reference->blockTableRecord(), linear, reference->blockTransform());
        // The cells lie along the reference's rotated axes, unscaled; the cells at
        // the corners of the grid bound all others.
        const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(reference->normal());
        const double angle = reference->rotation();
        const OdGeVector3d across = plane * OdGeVector3d(std::cos(angle), std::sin(angle), 0.0);
        const OdGeVector3d up = plane * OdGeVector3d(-std::sin(angle), std::cos(angle), 0.0);
        // With 3 columns at spacing 5 the last column is at 10. A count of 0 or 1 puts it at 0, so
        // only the reference's own cell is used.
        const double lastColumn = (array->columns() > 0 ? array->columns() - 1 : 0) * array->columnSpacing();
        const double lastRow = (array->rows() > 0 ? array->rows() - 1 : 0) * array->rowSpacing();
        // Four corner cells: offset 0 and the last offset along each rotated axis, placed before
        // the block transform so the spacing is not scaled.
        for (const double x : {0.0, lastColumn}) {
            for (const double y : {0.0, lastRow}) {
                const OdGeMatrix3d cell = OdGeMatrix3d::translation(across * x + up * y);
                box.addExt(placed(reference->blockTableRecord(), linear, cell * reference->blockTransform()));
            }
        }
        return box;
    }
    // A dimension is the picture in its block, texts left out as elsewhere.
    if (OdDbDimensionPtr dimension = OdDbDimension::cast(entity); !dimension.isNull()) {
        // The dimension's block is positioned by its recorded block position and turned about Z by
        // its block rotation, then measured like any other block.
        const OdGeMatrix3d placement = OdGeMatrix3d::translation(dimension->dimBlockPosition().asVector())
                                       * OdGeMatrix3d::rotation(dimension->dimBlockRotation(), OdGeVector3d::kZAxis);
        return placed(dimension->dimBlockId(), linear, placement);
    }
    // Exact comparison with the identity matrix. Any tiny rounding sends the entity through the
    // clone-and-transform path.
    bool identity = true;
    for (unsigned i = 0; i < 4 && identity; ++i)
        for (unsigned j = 0; j < 4 && identity; ++j)
            identity = linear(i, j) == (i == j ? 1.0 : 0.0);
    addTransformedExtents(entity, linear, identity, box);
    return box;
}

QJsonObject countsOf(const std::map<QString, int>& counts)
{
    QJsonObject object;
    // The std::map iterates in key order, and each type name becomes one key holding its count.
    for (const auto& [type, n] : counts)
        object.insert(type, n);
    return object;
}

} // namespace

QString entityType(const OdDbEntity* entity)
{
    // A proxy keeps the exchange name of the record it stands for. If that name is empty, the
    // proxy class's own name is used.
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

QJsonValue modelSpaceExtents(OdDbDatabase* database, QStringList* warnings, long entityLimit)
{
    ExtentsCollector collector(entityLimit);
    // A new collector per call, so no cached box outlives this database or this walk. Model space
    // is measured as a block under the identity transform.
    const OdGeExtents3d box = collector.blockExtents(database->getModelSpaceId(), OdGeMatrix3d::kIdentity);
    // Without a warnings list the box is still cut short, just silently.
    if (collector.stoppedEarly() && warnings)
        *warnings << QStringLiteral("extents: the walk through nested blocks stopped after %1 entities; the "
                                    "extents leave the rest out")
                         .arg(entityLimit);
    // Null when nothing gave valid extents, for example when model space holds only texts.
    if (!box.isValidExtents())
        return QJsonValue::Null;
    return QJsonObject{{"min", pointArray(box.minPoint())}, {"max", pointArray(box.maxPoint())}};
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
                // Only the top-level entities of each layout's block are counted. Entities inside
                // referenced blocks are not.
                for (OdDbObjectIteratorPtr e = block->newIterator(); !e->done(); e->step()) {
                    OdDbEntityPtr entity = e->entity();
                    if (entity.isNull())
                        continue;
                    const QString type = entityType(entity);
                    ++counts[type];
                    ++totals[type];
                }
            }
            // Keys are layout names. A second layout with the same name replaces the first's
            // counts in the object, though its entities stay in the totals.
            layouts.insert(layout->getLayoutName().toQString(), countsOf(counts));
        }
    }

    QStringList blocks;
    OdDbBlockTablePtr blockTable = OdDbBlockTable::cast(database->getBlockTableId().openObject());
    if (!blockTable.isNull()) {
        for (OdDbSymbolTableIteratorPtr it = blockTable->newIterator(); !it->done(); it->step()) {
            OdDbSymbolTableRecordPtr record = it->getRecord();
            const QString name = record->getName().toQString();
            // The block table also holds the model and paper space records, which are listed under
            // layouts instead.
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

    QStringList warnings;
    // Uses the default entity limit, and any warning about a cut-short walk lands in the summary's
    // "warnings".
    const QJsonValue extents = modelSpaceExtents(database, &warnings);
    return QJsonObject{{"version", version},
                       {"entities", countsOf(totals)},
                       {"layouts", layouts},
                       {"blocks", QJsonArray::fromStringList(blocks)},
                       {"layers", QJsonArray::fromStringList(layers)},
                       {"extents", extents},
                       {"warnings", QJsonArray::fromStringList(warnings)}};
}

} // namespace DrawingInfo
