/*
 * Implements the block record and the iterator it hands out. A block keeps its entities as an
 * ordered list of ids. Appending files the entity through the database with the block as owner,
 * then notifies the graphics hook and, for a viewport in a layout's block, the layout. Iterators
 * walk that id list by index in either direction and can skip erased entries. Filing writes the
 * list as hard-ownership ids after the symbol-record fields and reads it back in the same order.
 */
#include "OdDbBlockTable.h"

#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdDbLayout.h"
#include "ObjectChangeNotifier.h"

DRX_DEFINE_CONCRETE(OdDbObjectIterator, OdRxObject, OD_T(""))
DRX_DEFINE_DB_CLASS(OdDbBlockTableRecord, OdDbSymbolTableRecord, OD_T("BLOCK_RECORD"))
DRX_DEFINE_DB_CLASS(OdDbBlockTable, OdDbSymbolTable, OD_T("TABLE"))

OdRxClass* OdDbBlockTable::recordClass() const
{
    return OdDbBlockTableRecord::desc();
}

bool OdDbObjectIterator::erasedAt(long index) const
{
    const std::size_t i = static_cast<std::size_t>(index);
    // An iterator holds either ids or objects; with no objects, erase state comes from the id.
    return m_objects.empty() ? m_ids[i].isErased() : m_objects[i]->isErased();
}

void OdDbObjectIterator::start(bool atBeginning, bool skipErased)
{
    // A backward start on an empty list gives -1, so done() is true at once.
    m_index = atBeginning ? 0 : static_cast<long>(count()) - 1;
    skip(atBeginning, skipErased);
}

bool OdDbObjectIterator::done() const
{
    // Covers both ends: below 0 after stepping back past the first entry, count() after stepping
    // past the last.
    return m_index < 0 || m_index >= static_cast<long>(count());
}

void OdDbObjectIterator::step(bool forward, bool skipErased)
{
    // Once past either end the index stays put, so further steps cannot wrap back into range.
    if (done())
        return;
    m_index += forward ? 1 : -1;
    skip(forward, skipErased);
}

void OdDbObjectIterator::skip(bool forward, bool skipErased)
{
    // Moves in the walk's direction until a live entry or an end; e.g. with [live, erased, erased,
    // live], a forward step from 0 lands on 3.
    while (skipErased && !done() && erasedAt(m_index))
        m_index += forward ? 1 : -1;
}

OdDbObjectId OdDbObjectIterator::objectId() const
{
    if (done())
        return OdDbObjectId();
    const std::size_t i = static_cast<std::size_t>(m_index);
    return m_objects.empty() ? m_ids[i] : m_objects[i]->objectId();
}

OdDbEntityPtr OdDbObjectIterator::entity(OdDb::OpenMode mode, bool openErased)
{
    if (done())
        return OdDbEntityPtr();
    const std::size_t i = static_cast<std::size_t>(m_index);
    if (m_objects.empty())
        return OdDbEntityPtr(m_ids[i].openObject(mode, openErased));
    return OdDbEntityPtr(m_objects[i]);
}

bool OdDbObjectIterator::seek(const OdDbObjectId& id)
{
    // Linear search over every entry, erased ones included; with no match the current position is
    // kept.
    for (std::size_t i = 0; i < count(); ++i) {
        const OdDbObjectId current = m_objects.empty() ? m_ids[i] : m_objects[i]->objectId();
        if (current == id) {
            m_index = static_cast<long>(i);
            return true;
        }
    }
    return false;
}

OdDbObjectId OdDbBlockTableRecord::appendOdDbEntity(OdDbEntity* entity)
{
    assertWriteEnabled();
    // Checks run before anything changes, in this order: null entity, block outside a database,
    // entity already filed.
    if (!entity)
        throw OdError(eNullObjectPointer);
    if (!database())
        throw OdError(eNotInDatabase);
    if (entity->isDBRO())
        throw OdError(eAlreadyInDb);
    // Defaults are filled in before filing, so the entity enters the database complete.
    entity->setDatabaseDefaultsWhereUnset(database());
    const OdDbObjectId id = database()->addOdDbObject(entity, objectId());
    // Append order is kept; iterators and filing follow it.
    m_entities.push_back(id);
    // The block may have been open since before the views last listed its entities
    // (a command opens its space, then asks for points): the new one is shown too.
    DrawingRuntime::notifyObjectChanged(objectId());
    // A viewport appended to a layout's block joins the layout's viewports (known
    // here by its class's exchange name: the database layer knows no entity kinds).
    static const OdString viewportName(OD_T("VIEWPORT"));
    if (!m_layout.isNull() && entity->isA()->dxfName() == viewportName) {
        // A layout id that does not open as a layout leaves the viewport out of any layout's list.
        OdDbLayoutPtr layout = OdDbLayout::cast(m_layout.openObject(OdDb::kForWrite));
        if (!layout.isNull())
            layout->addViewport(id);
    }
    return id;
}

OdDbObjectIteratorPtr OdDbBlockTableRecord::newIterator(bool atBeginning, bool skipErased) const
{
    assertReadEnabled();
    OdDbObjectIteratorPtr iterator = OdDbObjectIterator::createObject();
    iterator->setIds(m_entities);
    // start already applies skipErased, so the first current entry is live when skipping is on.
    iterator->start(atBeginning, skipErased);
    return iterator;
}

OdUInt32 OdDbBlockTableRecord::numEntities(bool countErased) const
{
    assertReadEnabled();
    OdUInt32 count = 0;
    // Erased entities stay in the list; they are counted only on request.
    for (const OdDbObjectId& id : m_entities) {
        if (countErased || !id.isErased())
            ++count;
    }
    return count;
}

OdDbObjectId OdDbBlockTableRecord::getLayoutId() const
{
    assertReadEnabled();
    return m_layout;
}

void OdDbBlockTableRecord::setLayoutId(const OdDbObjectId& layoutId)
{
    assertWriteEnabled();
    m_layout = layoutId;
}

bool OdDbBlockTableRecord::isLayout() const
{
    assertReadEnabled();
    return !m_layout.isNull();
}

OdGePoint3d OdDbBlockTableRecord::origin() const
{
    assertReadEnabled();
    return m_origin;
}

void OdDbBlockTableRecord::setOrigin(const OdGePoint3d& origin)
{
    assertWriteEnabled();
    m_origin = origin;
}

OdString OdDbBlockTableRecord::comments() const
{
    assertReadEnabled();
    return m_comments;
}

void OdDbBlockTableRecord::setComments(const OdString& comments)
{
    assertWriteEnabled();
    m_comments = comments;
}

void OdDbBlockTableRecord::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbSymbolTableRecord::dwgOutFields(filer);
    filer->wrSoftPointerId(m_layout);
    filer->wrPoint3d(m_origin);
    filer->wrString(m_comments);
    filer->wrCount(static_cast<OdUInt32>(m_entities.size()));
    for (const OdDbObjectId& id : m_entities)
        filer->wrHardOwnershipId(id);
}

OdResult OdDbBlockTableRecord::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbSymbolTableRecord::dwgInFields(filer);
    // A failure in the base fields returns before any block field is touched.
    if (base != eOk)
        return base;
    m_layout = filer->rdSoftPointerId();
    m_origin = filer->rdPoint3d();
    m_comments = filer->rdString();
    const OdUInt32 count = filer->rdCount(8);
    // Ids are read into a fresh vector and swapped in only after all of them have been read.
    std::vector<OdDbObjectId> entities;
    entities.reserve(count);
    for (OdUInt32 i = 0; i < count; ++i)
        entities.push_back(filer->rdHardOwnershipId());
    m_entities.swap(entities);
    return eOk;
}
