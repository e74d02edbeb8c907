#pragma once

// A level (storey) of a project: nests under a parent level and lists the elements
// that belong to it. Ids are plain: the project dictionary owns the levels.

#include "ExDbObject.h"

#include <vector>

class ExDbLevel : public ExDbObject {
    EX_DECLARE_MEMBERS(ExDbLevel)

public:
    static const OdInt16 lastKnownVersion = 2;

    ExDbLevel();
    ~ExDbLevel() override;

    void Get(OdString& name, OdInt32& value, double& realValue) const;
    void Set(const OdString& name, OdInt32 value, double realValue);

    int getSubLevelCount() const { return static_cast<int>(m_subLevels.size()); }
    // Null for an index out of range.
    OdDbObjectId getSubLevel(int index) const;
    // A new level of the project, listed here with this level as its parent. Null
    // when this level is in no database.
    OdDbObjectId AddSubLevel(const OdString& name, OdInt32 value, double realValue);
    OdDbObjectId parentId() const { return m_parent; }
    void setParent(const OdDbObjectId& id) { m_parent = id; }

    void addElement(const OdDbObjectId& id) { m_elements.push_back(id); }
    int getElementCount() const { return static_cast<int>(m_elements.size()); }
    // Null for an index out of range.
    OdDbObjectId getElement(int index) const;
    std::vector<OdDbObjectId>& getElementVec() { return m_elements; }

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    OdDbObjectId m_parent;
    std::vector<OdDbObjectId> m_subLevels;
    std::vector<OdDbObjectId> m_elements;
    OdInt32 m_value = 0;
    double m_realValue = 0.0;
};

using ExDbLevelPtr = OdSmartPtr<ExDbLevel>;
