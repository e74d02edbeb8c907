/*
 * Keeps a selection as a list of members, each an object id with the subentity paths picked on it,
 * in order of first appending and without duplicates. The set binds to one database, either given
 * at creation or taken from the first appended id. append refuses null ids and ids from another
 * database. Path operations key on the last id of the path, so appending a path also appends its
 * object. newIterator hands the current member list to a fresh iterator, which walks it by index.
 */
#include "OdDbSelectionSet.h"

#include <algorithm>

DRX_DEFINE_CONCRETE(OdDbSelectionSet, OdRxObject, OD_T(""))
DRX_DEFINE_CONCRETE(OdDbSelectionSetIterator, OdRxObject, OD_T(""))

OdDbSelectionSetPtr OdDbSelectionSet::createObject(OdDbDatabase* database)
{
    // A null database leaves the set unbound until the first appended id binds it.
    OdDbSelectionSetPtr set = createObject();
    set->m_database = database;
    return set;
}

void OdDbSelectionSet::check(const OdDbObjectId& id) const
{
    // A null id always throws; the database check applies only once the set is bound.
    if (id.isNull())
        throw OdError(eNullObjectId);
    if (m_database && id.database() != m_database)
        throw OdError(eWrongDatabase);
}

OdDbSelectionSet::Member* OdDbSelectionSet::find(const OdDbObjectId& id)
{
    // Linear search, so each membership test or append costs time in proportion to the number of
    // members.
    auto it = std::find_if(m_members.begin(), m_members.end(), [&id](const Member& m) { return m.id == id; });
    return it == m_members.end() ? nullptr : &*it;
}

const OdDbSelectionSet::Member* OdDbSelectionSet::find(const OdDbObjectId& id) const
{
    auto it = std::find_if(m_members.begin(), m_members.end(), [&id](const Member& m) { return m.id == id; });
    return it == m_members.end() ? nullptr : &*it;
}

void OdDbSelectionSet::append(const OdDbObjectId& id)
{
    check(id);
    // Binding here means later ids from another database fail check.
    if (!m_database)
        m_database = id.database();
    // A repeated id is ignored and keeps its place and its paths.
    if (!find(id))
        m_members.push_back(Member{id, {}});
}

void OdDbSelectionSet::append(const OdDbFullSubentPath& path)
{
    // An empty path has no owning object and is refused.
    if (path.objectIds().isEmpty())
        throw OdError(eInvalidInput);
    const OdDbObjectId id = path.objectIds().last();
    append(id);
    // find cannot return null here, because append either added the id or already had it, and it
    // throws otherwise.
    Member* member = find(id);
    // The same path appended twice is kept once.
    if (std::find(member->paths.begin(), member->paths.end(), path) == member->paths.end())
        member->paths.push_back(path);
}

void OdDbSelectionSet::append(const OdDbSelectionSet* other)
{
    // A null set adds nothing. Members keep the other set's order, and each is checked against
    // this set's database.
    if (!other)
        return;
    for (const Member& member : other->m_members) {
        append(member.id);
        for (const OdDbFullSubentPath& path : member.paths)
            append(path);
    }
}

void OdDbSelectionSet::remove(const OdDbObjectId& id)
{
    // Drops the member together with all its paths; an absent id changes nothing.
    m_members.erase(std::remove_if(m_members.begin(), m_members.end(), [&id](const Member& m) { return m.id == id; }),
                    m_members.end());
}

void OdDbSelectionSet::remove(const OdDbFullSubentPath& path)
{
    // An empty path, or one whose owner is not a member, is ignored rather than refused.
    if (path.objectIds().isEmpty())
        return;
    Member* member = find(path.objectIds().last());
    if (!member)
        return;
    member->paths.erase(std::remove(member->paths.begin(), member->paths.end(), path), member->paths.end());
    // A member picked only by its paths goes with its last path.
    if (member->paths.empty())
        remove(member->id);
}

bool OdDbSelectionSet::isMember(const OdDbObjectId& id) const
{
    return find(id) != nullptr;
}

bool OdDbSelectionSet::isMember(const OdDbFullSubentPath& path) const
{
    // An id appended without paths makes none of its paths members.
    if (path.objectIds().isEmpty())
        return false;
    const Member* member = find(path.objectIds().last());
    return member && std::find(member->paths.begin(), member->paths.end(), path) != member->paths.end();
}

OdDbObjectIdArray OdDbSelectionSet::objectIdArray() const
{
    OdDbObjectIdArray ids;
    ids.reserve(numEntities());
    for (const Member& member : m_members)
        ids.append(member.id);
    return ids;
}

OdDbSelectionSetIteratorPtr OdDbSelectionSet::newIterator() const
{
    OdDbSelectionSetIteratorPtr iterator = OdDbSelectionSetIterator::createObject();
    iterator->m_members = m_members;
    return iterator;
}

bool OdDbSelectionSetIterator::next()
{
    // Never moves past the end, so repeated calls stay done.
    if (!done())
        ++m_index;
    return !done();
}

OdDbObjectId OdDbSelectionSetIterator::objectId() const
{
    // Past the end, a null id and zero paths come back instead of throwing.
    return done() ? OdDbObjectId() : m_members[m_index].id;
}

OdUInt32 OdDbSelectionSetIterator::subentCount() const
{
    return done() ? 0 : static_cast<OdUInt32>(m_members[m_index].paths.size());
}

bool OdDbSelectionSetIterator::getSubentity(OdUInt32 index, OdDbFullSubentPath& path) const
{
    // Returns false, leaving path untouched, past the end or when index is not below the member's
    // path count.
    if (done() || index >= m_members[m_index].paths.size())
        return false;
    path = m_members[m_index].paths[index];
    return true;
}
