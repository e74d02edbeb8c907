#pragma once

// The base of the kernel's non-graphical objects: a name, filed in DWG behind a
// version word that also says whether there is a name at all.

#include "ExRxMembers.h"
#include "OdDbObject.h"

class ExDbObject : public OdDbObject {
    EX_DECLARE_MEMBERS(ExDbObject)

public:
    static const OdInt16 lastKnownVersion = 2;

    ExDbObject();
    ~ExDbObject() override;

    void setName(const OdString& name);
    OdString getName() const;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    // Reads to the end of the object: nothing of a derived class can follow in DXF.
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

protected:
    // For accessors that, like the level's Set, change the name without an open check.
    void storeName(const OdString& name) { m_name = name; }
    const OdString& storedName() const { return m_name; }

private:
    OdString m_name;
};

using ExDbObjectPtr = OdSmartPtr<ExDbObject>;
