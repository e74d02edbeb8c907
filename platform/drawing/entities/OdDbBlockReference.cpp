/*
 * Implements block references (INSERT) and the multi-insert array form. A reference finds its
 * block by id or, when the block could not be found, by a stored name that blockTableRecord
 * resolves on demand. Attributes are held in an OwnedEntities container. blockTransform builds a
 * matrix from position, rotation about the normal and per-axis scale, after a shift that moves the
 * block origin to zero. setBlockTransform splits such a matrix back into those fields, and
 * transformBy, explode, subentPtr and the extents all go through this pair. The multi-insert
 * repeats the block over a grid of rows and columns along the rotated axes.
 */
#include "OdDbBlockReference.h"

#include "DbProperty.h"
#include "EntityDxf.h"
#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "NestedExtents.h"
#include "OwnedEntities.h"

#include <algorithm>
#include <cmath>

using namespace DrawingRuntime;

DRX_DEFINE_DB_CLASS(OdDbBlockReference, OdDbEntity, OD_T("INSERT"))
DRX_DEFINE_DB_CLASS(OdDbMInsertBlock, OdDbBlockReference, OD_T("INSERT"))

namespace {

bool validScale(const OdGeVector3d& scale)
{
    // A zero factor on any axis would make the placement singular; NaN or infinite factors are
    // rejected too.
    return isFinite(asPoint(scale)) && scale.x != 0.0 && scale.y != 0.0 && scale.z != 0.0;
}

OdDbObjectId blockByName(OdDbDatabase* db, const OdString& name)
{
    // Gives a null id when there is no database, no name, or no record with that name in the block
    // table.
    if (!db || name.isEmpty())
        return OdDbObjectId();
    OdDbObjectPtr object = db->getBlockTableId().openObject();
    const OdDbSymbolTable* table = dynamic_cast<const OdDbSymbolTable*>(object.get());
    return table ? table->getAt(name) : OdDbObjectId();
}

OdString blockName(const OdDbObjectId& id)
{
    OdDbObjectPtr object = id.openObject();
    const OdDbSymbolTableRecord* record = dynamic_cast<const OdDbSymbolTableRecord*>(object.get());
    // Gives an empty string when the id does not open as a symbol table record.
    return record ? record->getName() : OdString();
}

} // namespace

struct OdDbBlockReference::Owned : OwnedEntities {
    Owned() : OwnedEntities(false) {}
};

OdDbBlockReference::OdDbBlockReference() : m_attributes(new Owned) {}
OdDbBlockReference::~OdDbBlockReference() = default;

OdDbObjectId OdDbBlockReference::blockTableRecord() const
{
    assertReadEnabled();
    // Lookup on demand from a const method, run only when no id is held and a name is. A
    // successful lookup caches the id, so later calls skip the search. Outside a database the
    // lookup stays null.
    if (m_block.isNull() && !m_blockName.isEmpty())
        m_block = blockByName(database(), m_blockName);
    return m_block;
}

void OdDbBlockReference::setBlockTableRecord(const OdDbObjectId& blockId)
{
    assertWriteEnabled();
    m_block = blockId;
    m_blockName.empty();
}

OdString OdDbBlockReference::missingBlockName() const
{
    // The name is reported only while the block is still unresolved.
    return blockTableRecord().isNull() ? m_blockName : OdString();
}

DB_PROPERTY(OdDbBlockReference, OdGePoint3d, position, setPosition, const OdGePoint3d&, m_position)
DB_PROPERTY(OdDbBlockReference, double, rotation, setRotation, double, m_rotation)

OdGeVector3d OdDbBlockReference::scaleFactors() const
{
    assertReadEnabled();
    return m_scale;
}

void OdDbBlockReference::setScaleFactors(const OdGeVector3d& scale)
{
    // The scale is validated before the write check; a zero or non-finite component throws and
    // leaves the reference unchanged.
    if (!validScale(scale))
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_scale = scale;
}

OdGeVector3d OdDbBlockReference::normal() const
{
    assertReadEnabled();
    return m_normal;
}

void OdDbBlockReference::setNormal(const OdGeVector3d& normal)
{
    const OdGeVector3d checked = checkedNormal(normal);
    assertWriteEnabled();
    m_normal = checked;
}

OdGeMatrix3d OdDbBlockReference::blockTransform() const
{
    assertReadEnabled();
    OdGePoint3d origin;
    const OdDbObjectId block = blockTableRecord();
    // If there is no block, or the id does not open as a block record, the origin stays at zero.
    if (!block.isNull()) {
        OdDbObjectPtr object = block.openObject();
        if (const OdDbBlockTableRecord* record = dynamic_cast<const OdDbBlockTableRecord*>(object.get()))
            origin = record->origin();
    }
    const OdGeVector3d x = ocsDirection(m_rotation, m_normal);
    const OdGeVector3d y = m_normal.crossProduct(x);
    OdGeMatrix3d placement;
    placement.setCoordSystem(m_position, x * m_scale.x, y * m_scale.y, m_normal * m_scale.z);
    // The block origin is shifted to zero first, then scaled, rotated and placed at m_position. A
    // block point at origin plus d therefore lands at m_position plus d, scaled per axis and
    // turned into the reference's axes.
    return placement * OdGeMatrix3d::translation(OdGePoint3d::kOrigin - origin);
}

void OdDbBlockReference::setBlockTransform(const OdGeMatrix3d& transform)
{
    OdGePoint3d origin;
    const OdDbObjectId block = blockTableRecord();
    if (!block.isNull()) {
        OdDbObjectPtr object = block.openObject();
        if (const OdDbBlockTableRecord* record = dynamic_cast<const OdDbBlockTableRecord*>(object.get()))
            origin = record->origin();
    }
    const OdGeVector3d c0 = transform.getCsXAxis();
    const OdGeVector3d c1 = transform.getCsYAxis();
    const OdGeVector3d c2 = transform.getCsZAxis();
    const OdGeVector3d cross = c0.crossProduct(c1);
    // The columns are the scaled axes. X and Y must be non-zero and perpendicular, so a sheared or
    // collapsed matrix throws before any field changes.
    if (cross.isZeroLength() || c2.isZeroLength() || !c0.isPerpendicularTo(c1))
        throw OdError(eInvalidInput);
    const OdGeVector3d normal = cross.normal();
    // The normal comes from X×Y, not from the Z column, so the Z scale is the Z column projected
    // on it. A Z column of (0,0,-2) with normal (0,0,1) gives a Z scale of -2.
    const double sz = c2.dotProduct(normal);
    if (sz == 0.0)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_normal = normal;
    // The X and Y scales are always positive lengths; any mirroring is carried only by the sign of
    // the Z scale.
    m_scale.set(c0.length(), c1.length(), sz);
    m_rotation = ocsAngle(c0, normal);
    // The position is where the block origin lands, which undoes the origin shift in
    // blockTransform.
    m_position = transform * origin;
}

OdDbObjectId OdDbBlockReference::appendAttribute(OdDbAttribute* attribute)
{
    assertWriteEnabled();
    return m_attributes->append(this, attribute);
}

OdDbObjectIteratorPtr OdDbBlockReference::attributeIterator() const
{
    assertReadEnabled();
    return m_attributes->iterator(isDBRO());
}

void OdDbBlockReference::subAddedToDatabase() { m_attributes->addPending(this); }

OdResult OdDbBlockReference::subErase(bool erasing)
{
    m_attributes->erase(erasing);
    return eOk;
}

void OdDbBlockReference::copyFrom(const OdRxObject* source)
{
    OdDbEntity::copyFrom(source);
    const OdDbBlockReference* other = static_cast<const OdDbBlockReference*>(source);
    m_attributes->copyFrom(this, *other->m_attributes, other->isDBRO());
}

OdResult OdDbBlockReference::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    try {
        // Composes the new transform with the current placement and splits the result back into
        // fields. If that throws, the result is eNotApplicable and the reference is unchanged.
        setBlockTransform(transform * blockTransform());
    } catch (const OdError&) {
        return eNotApplicable;
    }
    // Attributes are separate entities, so each is opened for write and moved by the same world
    // transform.
    for (const auto& attribute : m_attributes->open<OdDbAttribute>(isDBRO(), OdDb::kForWrite))
        attribute->transformBy(transform);
    return eOk;
}

namespace DrawingRuntime {

// Clones each entity of the block and moves the clone by transform. Clones are gathered in a local
// array, so entitySet gains nothing if any clone or transform fails.
OdResult explodeBlockEntities(const OdDbObjectId& blockId, const OdGeMatrix3d& transform, OdRxObjectPtrArray& entitySet)
{
    if (blockId.isNull())
        return eInvalidInput;
    OdDbObjectPtr object = blockId.openObject();
    const OdDbBlockTableRecord* record = dynamic_cast<const OdDbBlockTableRecord*>(object.get());
    if (!record)
        return eInvalidInput;
    OdRxObjectPtrArray parts;
    for (OdDbObjectIteratorPtr it = record->newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        // Entities that do not open are skipped rather than failing the explode.
        if (entity.isNull())
            continue;
        OdDbEntityPtr copy = OdDbEntity::cast(entity->clone().get());
        // A clone that is not an entity stops the whole explode with eNotApplicable.
        if (copy.isNull())
            return eNotApplicable;
        const OdResult result = copy->transformBy(transform);
        if (result != eOk)
            return result;
        parts.append(OdRxObjectPtr(copy.get()));
    }
    for (const OdRxObjectPtr& part : parts)
        entitySet.append(part);
    return eOk;
}

} // namespace DrawingRuntime

OdResult OdDbBlockReference::explode(OdRxObjectPtrArray& entitySet) const
{
    assertReadEnabled();
    return explodeBlockEntities(blockTableRecord(), blockTransform(), entitySet);
}

OdResult OdDbMInsertBlock::explode(OdRxObjectPtrArray& entitySet) const
{
    assertReadEnabled();
    // A spacing that is no number puts every row (or column) nowhere: only the first is real.
    const double rowStep = std::isfinite(rowSpacing()) ? rowSpacing() : 0.0;
    const double columnStep = std::isfinite(columnSpacing()) ? columnSpacing() : 0.0;
    const int rowCount = std::isfinite(rowSpacing()) ? std::max<int>(1, rows()) : 1;
    const int columnCount = std::isfinite(columnSpacing()) ? std::max<int>(1, columns()) : 1;
    // An array as large as a file may ask for (32767 x 32767 cells) would make more
    // entities than any memory holds: exploding it is refused.
    constexpr double kMaxExplodedCells = 1000000.0;
    // The product is computed in double so that 32767 × 32767 cannot overflow an int.
    if (double(rowCount) * double(columnCount) > kMaxExplodedCells)
        return eInvalidInput;
    // Rows and columns run along the reference's rotated axes, unscaled, as drawn.
    const OdGeVector3d n = normal().isZeroLength() ? OdGeVector3d(0, 0, 1) : normal().normal();
    const OdGeVector3d xAxis = ocsDirection(rotation(), n);
    const OdGeVector3d yAxis = n.crossProduct(xAxis);
    const OdGeMatrix3d base = blockTransform();
    OdRxObjectPtrArray parts;
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            // The shift is applied after the placement, so the spacing is not scaled. With column
            // spacing 5 and row spacing 3, cell (row 1, column 2) is moved 10 along the rotated X
            // and 3 along the rotated Y.
            const OdGeMatrix3d shift = OdGeMatrix3d::translation(xAxis * (c * columnStep) + yAxis * (r * rowStep));
            // Any failing cell returns at once, and entitySet stays untouched because the parts
            // are collected locally.
            const OdResult result = explodeBlockEntities(blockTableRecord(), shift * base, parts);
            if (result != eOk)
                return result;
        }
    }
    for (const OdRxObjectPtr& part : parts)
        entitySet.append(part);
    return eOk;
}

OdDbEntityPtr OdDbBlockReference::subentPtr(const OdDbFullSubentPath& path) const
{
    assertReadEnabled();
    const OdDbObjectIdArray& ids = path.objectIds();
    // The path starts at this reference; each reference down it adds its placement.
    unsigned int first = 0;
    // The path may or may not begin with this reference's own id; either way, the walk starts just
    // below it.
    if (!ids.isEmpty() && ids[0] == objectId())
        first = 1;
    // A path holding only this reference has no target, so the result is null.
    if (first >= ids.size())
        return OdDbEntityPtr();
    OdGeMatrix3d placement = blockTransform();
    // Every id between the start and the last must be a nested reference. The placement builds
    // from outer to inner, so for the path [this, A, e] the copy of e gets blockTransform() ×
    // A.blockTransform().
    for (unsigned int i = first; i + 1 < ids.size(); ++i) {
        OdDbObjectPtr object = ids[i].openObject();
        const OdDbBlockReference* nested = dynamic_cast<const OdDbBlockReference*>(object.get());
        if (!nested)
            return OdDbEntityPtr();
        placement = placement * nested->blockTransform();
    }
    OdDbObjectPtr object = ids[ids.size() - 1].openObject();
    const OdDbEntity* target = dynamic_cast<const OdDbEntity*>(object.get());
    if (!target)
        return OdDbEntityPtr();
    OdDbEntityPtr copy;
    // With a subentity id, the target's own subentPtr is asked using a path of only the target;
    // otherwise the whole target is cloned.
    if (path.subentId().type() != OdDb::kNullSubentType) {
        OdDbObjectIdArray own;
        own.append(ids[ids.size() - 1]);
        copy = target->subentPtr(OdDbFullSubentPath(own, path.subentId()));
    } else {
        copy = OdDbEntity::cast(target->clone().get());
    }
    // Any failure along the path gives a null pointer, not an error code.
    if (copy.isNull() || copy->transformBy(placement) != eOk)
        return OdDbEntityPtr();
    return copy;
}

OdResult OdDbBlockReference::placedExtents(OdGeExtents3d& extents, const OdGeMatrix3d& transform) const
{
    NestedExtents nesting;
    // If the block's parts are not available, the result is eInvalidExtents.
    const std::vector<OdGeExtents3d>* parts = nesting.partsOf(blockTableRecord());
    if (!parts)
        return eInvalidExtents;
    OdGeExtents3d found;
    for (const OdGeExtents3d& part : *parts)
        found.addExt(transformedBox(part, transform));
    if (!found.isValidExtents())
        return eInvalidExtents;
    // The boxes are added to extents, not written over it, so callers reset extents first, as
    // getGeomExtents does.
    extents.addExt(found);
    return eOk;
}

OdResult OdDbBlockReference::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    extents = OdGeExtents3d();
    return placedExtents(extents, blockTransform());
}

void OdDbBlockReference::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    // Both the id and the unresolved name are written, so a reference to a missing block keeps its
    // name through DWG. The order must match dwgInFields.
    filer->wrHardPointerId(m_block);
    filer->wrString(m_blockName);
    filer->wrPoint3d(m_position);
    filer->wrVector3d(m_scale);
    filer->wrVector3d(m_normal);
    filer->wrDouble(m_rotation);
    m_attributes->dwgOut(filer);
}

OdResult OdDbBlockReference::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_block = filer->rdHardPointerId();
    m_blockName = filer->rdString();
    m_position = filer->rdPoint3d();
    m_scale = filer->rdVector3d();
    m_normal = filer->rdVector3d();
    m_rotation = filer->rdDouble();
    m_attributes->dwgIn(filer);
    return eOk;
}

void OdDbBlockReference::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbBlockReference"));
    if (!m_attributes->empty())
        filer->wrInt16(66, 1);
    const OdDbObjectId block = blockTableRecord();
    // The name is taken from the resolved block when there is one, otherwise from the stored name.
    filer->wrString(2, block.isNull() ? m_blockName : blockName(block));
    filer->wrPoint3d(10, wcsToOcs(m_position, m_normal));
    filer->wrDoubleOpt(41, m_scale.x, 1.0);
    filer->wrDoubleOpt(42, m_scale.y, 1.0);
    filer->wrDoubleOpt(43, m_scale.z, 1.0);
    if (m_rotation != 0.0)
        filer->wrAngle(50, m_rotation);
    // Array groups are written through dxfOutArray; the multi-insert's version writes groups 70,
    // 71, 44 and 45.
    dxfOutArray(filer);
    filer->wrVector3dOpt(210, m_normal, OdGeVector3d::kZAxis);
}

OdResult OdDbBlockReference::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    OdGePoint3d position;
    OdGeVector3d normal = OdGeVector3d::kZAxis;
    readRest(filer, [&](int code) {
        switch (code) {
        case 2: {
            const OdString name = filer->rdString();
            // The name is resolved against the filer's database at read time. If no block matches
            // yet, the name is kept for blockTableRecord to look up later.
            m_block = blockByName(filer->database(), name);
            m_blockName = m_block.isNull() ? name : OdString();
            break;
        }
        case 10: position = filer->rdPoint3d(); break;
        case 41: m_scale.x = filer->rdDouble(); break;
        case 42: m_scale.y = filer->rdDouble(); break;
        case 43: m_scale.z = filer->rdDouble(); break;
        case 50: m_rotation = filer->rdAngle(); break;
        case 210: normal = fileNormal(filer->rdPoint3d()); break;
        // Unknown groups are passed to dxfInArrayGroup, so a multi-insert picks up its array
        // groups in the same pass.
        default: dxfInArrayGroup(filer, code); break;
        }
    });
    if (!isFinite(position) || !validScale(m_scale) || !isFinite(m_rotation))
        return eInvalidInput;
    m_normal = normal;
    // The conversion happens after reading, because group 210 may come after group 10.
    m_position = ocsToWcs(position, normal);
    return eOk;
}

OdUInt16 OdDbMInsertBlock::columns() const
{
    assertReadEnabled();
    return m_columns;
}

void OdDbMInsertBlock::setColumns(OdUInt16 columns)
{
    // Zero is rejected before the write check and leaves the count unchanged.
    if (columns == 0)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_columns = columns;
}

OdUInt16 OdDbMInsertBlock::rows() const
{
    assertReadEnabled();
    return m_rows;
}

void OdDbMInsertBlock::setRows(OdUInt16 rows)
{
    // As for columns, a zero row count throws before anything is stored.
    if (rows == 0)
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    m_rows = rows;
}

DB_PROPERTY(OdDbMInsertBlock, double, columnSpacing, setColumnSpacing, double, m_columnSpacing)
DB_PROPERTY(OdDbMInsertBlock, double, rowSpacing, setRowSpacing, double, m_rowSpacing)

OdResult OdDbMInsertBlock::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    extents = OdGeExtents3d();
    OdGeExtents3d one;
    // The box of a single copy; if it cannot be found, extents stay reset and eInvalidExtents is
    // returned.
    if (placedExtents(one, blockTransform()) != eOk)
        return eInvalidExtents;
    // The copies are moved along the rotated rows and columns in the plane.
    const OdGeVector3d x = ocsDirection(rotation(), normal());
    const OdGeVector3d y = normal().crossProduct(x);
    // As drawn: at least one row and column; a spacing that is no number keeps the first.
    const double columnStep = std::isfinite(m_columnSpacing) ? m_columnSpacing : 0.0;
    const double rowStep = std::isfinite(m_rowSpacing) ? m_rowSpacing : 0.0;
    // The grid is a parallelogram, so copies at its four corners bound every cell. With 3 columns
    // at spacing 5 and 2 rows at spacing 4, the offsets are 0, 10 along x, 4 along y, and both
    // together.
    const OdGeVector3d lastColumn = x * (columnStep * (std::max<int>(1, m_columns) - 1));
    const OdGeVector3d lastRow = y * (rowStep * (std::max<int>(1, m_rows) - 1));
    for (const OdGeVector3d& offset : {OdGeVector3d(), lastColumn, lastRow, lastColumn + lastRow})
        extents.addExt(OdGeExtents3d(one.minPoint() + offset, one.maxPoint() + offset));
    extents.addExt(one);
    return eOk;
}

void OdDbMInsertBlock::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbBlockReference::dwgOutFields(filer);
    filer->wrInt16(static_cast<OdInt16>(m_columns));
    filer->wrInt16(static_cast<OdInt16>(m_rows));
    filer->wrDouble(m_columnSpacing);
    filer->wrDouble(m_rowSpacing);
}

OdResult OdDbMInsertBlock::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbBlockReference::dwgInFields(filer);
    if (base != eOk)
        return base;
    // Counts are stored as signed 16-bit values and read back as unsigned, so a stored -1 becomes
    // 65535.
    m_columns = static_cast<OdUInt16>(filer->rdInt16());
    m_rows = static_cast<OdUInt16>(filer->rdInt16());
    m_columnSpacing = filer->rdDouble();
    m_rowSpacing = filer->rdDouble();
    return m_columns == 0 || m_rows == 0 ? eInvalidInput : eOk;
}

void OdDbMInsertBlock::dxfOutArray(OdDbDxfFiler* filer) const
{
    filer->wrInt16(70, static_cast<OdInt16>(m_columns));
    filer->wrInt16(71, static_cast<OdInt16>(m_rows));
    filer->wrDoubleOpt(44, m_columnSpacing);
    filer->wrDoubleOpt(45, m_rowSpacing);
}

bool OdDbMInsertBlock::dxfInArrayGroup(OdDbDxfFiler* filer, int code)
{
    switch (code) {
    // A count below 1 in the file, including a negative one, is raised to 1. Returning true
    // reports that the group was used.
    case 70: m_columns = static_cast<OdUInt16>(std::max<OdInt16>(1, filer->rdInt16())); return true;
    case 71: m_rows = static_cast<OdUInt16>(std::max<OdInt16>(1, filer->rdInt16())); return true;
    case 44: m_columnSpacing = filer->rdDouble(); return true;
    case 45: m_rowSpacing = filer->rdDouble(); return true;
    default: return false;
    }
}
