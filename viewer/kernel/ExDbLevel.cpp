/*
 * Holds a value, a real value, sub-level ids, element ids and a parent id, while the name goes
 * through ExDbObject's storage. AddSubLevel creates the child through the project and links the
 * two both ways: it sets the child's parent id and adds the child to this level's list.
 */
#include "ExDbLevel.h"

#include "ExDbProject.h"
#include "ExFiling.h"
#include "ExGlobal.h"

EX_DEFINE_MEMBERS(ExDbLevel, ExDbObject, 0, OD_T("ExDbLevel"), EX_APP_NAME_SKETVON)

ExDbLevel::ExDbLevel() = default;
ExDbLevel::~ExDbLevel() = default;

void ExDbLevel::Get(OdString& name, OdInt32& value, double& realValue) const
{
    name = storedName();
    value = m_value;
    realValue = m_realValue;
}

void ExDbLevel::Set(const OdString& name, OdInt32 value, double realValue)
{
    storeName(name);
    m_value = value;
    m_realValue = realValue;
}

OdDbObjectId ExDbLevel::getSubLevel(int index) const
{
    // Example: with 3 sub-levels, an index of 3 or -1 gives a null id.
    if (index < 0 || index >= getSubLevelCount())
        return OdDbObjectId();
    return m_subLevels[static_cast<std::size_t>(index)];
}

OdDbObjectId ExDbLevel::getElement(int index) const
{
    if (index < 0 || index >= getElementCount())
        return OdDbObjectId();
    return m_elements[static_cast<std::size_t>(index)];
}

OdDbObjectId ExDbLevel::AddSubLevel(const OdString& name, OdInt32 value, double realValue)
{
    OdDbDatabase* db = database();
    if (!db)
        return OdDbObjectId();
    ExDbProjectPtr project = ExGlobal::_GetProject(db);
    // A null id from the project leaves this level unchanged.
    const OdDbObjectId id = project->AddLevel(name, value, realValue, true);
    if (id.isNull())
        return id;
    ExDbLevelPtr level = id.safeOpenObject();
    level->setParent(objectId());
    m_subLevels.push_back(id);
    return id;
}

OdResult ExDbLevel::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult result = ExDbObject::dwgInFields(filer);
    if (result != eOk)
        return result;
    if (filer->rdInt16() > lastKnownVersion)
        return eMakeMeProxy;
    // Fields are read into locals and assigned only after both id lists read without error, so a
    // failed list read leaves the value, real value, lists and parent as they were.
    const OdInt32 value = filer->rdInt32();
    const double realValue = filer->rdDouble();
    std::vector<OdDbObjectId> subLevels;
    std::vector<OdDbObjectId> elements;
    OdResult counted = ExFiling::rdIds(filer, subLevels);
    if (counted == eOk)
        counted = ExFiling::rdIds(filer, elements);
    if (counted != eOk)
        return counted;
    OdDbObjectId parent;
    if (ExFiling::carriesUnfiledFields(filer))
        parent = ExFiling::rdId(filer);
    m_value = value;
    m_realValue = realValue;
    m_subLevels.swap(subLevels);
    m_elements.swap(elements);
    m_parent = parent;
    return eOk;
}

void ExDbLevel::dwgOutFields(OdDbDwgFiler* filer) const
{
    ExDbObject::dwgOutFields(filer);
    // Written as version 2, the same as lastKnownVersion. The order must match dwgInFields: value,
    // real value, sub-levels, elements, then the parent when carriesUnfiledFields accepts the
    // filer.
    filer->wrInt16(2);
    filer->wrInt32(m_value);
    filer->wrDouble(m_realValue);
    ExFiling::wrIds(filer, m_subLevels);
    ExFiling::wrIds(filer, m_elements);
    if (ExFiling::carriesUnfiledFields(filer))
        ExFiling::wrId(filer, m_parent);
}
