#pragma once

// The project of a drawing: its levels and sections, kept in the drawing's project
// dictionary ("SketvonProjectDic") under keys "SketvonCustomObject<n>", the project
// itself as "SketvonProject". The lists hold plain ids; the dictionary owns.

#include "ExDbObject.h"

#include <vector>

class ExDbProject : public ExDbObject {
    EX_DECLARE_MEMBERS(ExDbProject)

public:
    static const OdInt16 lastKnownVersion = 2;
    // Numbers the next dictionary key; per process, stored nowhere.
    static int m_nNameDicName;

    ExDbProject();
    ~ExDbProject() override;

    int GetLevelCnt() const { return static_cast<int>(m_levelIds.size()); }
    // Null for an index out of range.
    OdDbObjectId GetLevelId(int index) const;
    OdDbObjectId getProjectId() const { return objectId(); }
    // A new level in the project dictionary; listed in the project unless it is a
    // sub-level. Null when the project is in no database.
    OdDbObjectId AddLevel(const OdString& name, OdInt32 value, double realValue, bool subLevel);
    // A new section in the project dictionary, always listed. Null when the project
    // is in no database.
    OdDbObjectId AddSection(const OdString& name);
    const std::vector<OdDbObjectId>& sectionIds() const { return m_sectionIds; }

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    // Enters the object under the next key the project dictionary lacks; null when
    // there is no database.
    OdDbObjectId addToDictionary(OdDbObject* object) const;

    std::vector<OdDbObjectId> m_levelIds;
    std::vector<OdDbObjectId> m_sectionIds;
};

using ExDbProjectPtr = OdSmartPtr<ExDbProject>;
