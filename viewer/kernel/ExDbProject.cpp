/*
 * Creates levels and sections and enters each into the drawing's project dictionary under a fresh
 * numbered key, keeping the ids of listed ones in two vectors. AddLevel and AddSection both go
 * through addToDictionary, which needs the project to be in a database. DWG filing saves the level
 * list, and the section list only for filers that carry it.
 */
#include "ExDbProject.h"

#include "ExDbLevel.h"
#include "ExDbSection.h"
#include "ExFiling.h"
#include "ExGlobal.h"
#include "OdDbDictionary.h"

#include <QString>

EX_DEFINE_MEMBERS(ExDbProject, ExDbObject, 0, OD_T("ExDbProject"), EX_APP_NAME_SKETVON)

int ExDbProject::m_nNameDicName = 0;

ExDbProject::ExDbProject() = default;
ExDbProject::~ExDbProject() = default;

OdDbObjectId ExDbProject::GetLevelId(int index) const
{
    // Valid indexes run from 0 to GetLevelCnt() - 1; anything else, negatives included, gives a
    // null id.
    if (index < 0 || index >= GetLevelCnt())
        return OdDbObjectId();
    return m_levelIds[static_cast<std::size_t>(index)];
}

OdDbObjectId ExDbProject::addToDictionary(OdDbObject* object) const
{
    OdDbDatabase* db = database();
    if (!db)
        return OdDbObjectId();
    const OdDbObjectId dictionaryId = ExGlobal::_GetNamedDictionaryId(db);
    if (dictionaryId.isNull())
        return OdDbObjectId();
    OdDbDictionaryPtr dictionary = dictionaryId.safeOpenObject();
    // The counter starts at 0 in every process: keys a drawing already has from an
    // earlier run are stepped over, never replaced.
    OdString key;
    // Example: the drawing already has keys 0 to 2 and the counter is at 0. The loop tries 0, 1
    // and 2, stores under SketvonCustomObject3 and leaves the counter at 4.
    do {
        key = OdString(QStringLiteral("SketvonCustomObject%1").arg(m_nNameDicName++));
    } while (dictionary->has(key));
    // The dictionary is opened for read to test keys and raised to write only for setAt, whose
    // return is the new entry's id.
    dictionary->upgradeOpen();
    return dictionary->setAt(key, object);
}

OdDbObjectId ExDbProject::AddLevel(const OdString& name, OdInt32 value, double realValue, bool subLevel)
{
    if (!database())
        return OdDbObjectId();
    ExDbLevelPtr level = ExDbLevel::createObject();
    level->Set(name, value, realValue);
    const OdDbObjectId id = addToDictionary(level.get());
    // A sub-level is still entered in the dictionary but not in m_levelIds, so GetLevelCnt does
    // not count it.
    if (!id.isNull() && !subLevel)
        m_levelIds.push_back(id);
    return id;
}

OdDbObjectId ExDbProject::AddSection(const OdString& name)
{
    if (!database())
        return OdDbObjectId();
    ExDbSectionPtr section = ExDbSection::createObject();
    section->setName(name);
    const OdDbObjectId id = addToDictionary(section.get());
    if (!id.isNull())
        m_sectionIds.push_back(id);
    return id;
}

OdResult ExDbProject::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult result = ExDbObject::dwgInFields(filer);
    if (result != eOk)
        return result;
    if (filer->rdInt16() > lastKnownVersion)
        return eMakeMeProxy;
    // Ids go into local vectors and replace the members only when every read succeeded, so a
    // failed read leaves both lists as they were. When the filer does not carry section ids, the
    // section list ends up empty.
    std::vector<OdDbObjectId> levels;
    OdResult counted = ExFiling::rdIds(filer, levels);
    std::vector<OdDbObjectId> sections;
    if (counted == eOk && ExFiling::carriesUnfiledFields(filer))
        counted = ExFiling::rdIds(filer, sections);
    if (counted != eOk)
        return counted;
    m_levelIds.swap(levels);
    m_sectionIds.swap(sections);
    return eOk;
}

void ExDbProject::dwgOutFields(OdDbDwgFiler* filer) const
{
    ExDbObject::dwgOutFields(filer);
    // Written in the order dwgInFields reads it: version, level ids, then section ids only for
    // filers that carry them.
    filer->wrInt16(2);
    ExFiling::wrIds(filer, m_levelIds);
    if (ExFiling::carriesUnfiledFields(filer))
        ExFiling::wrIds(filer, m_sectionIds);
}
