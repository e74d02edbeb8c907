#pragma once

// The base of the kernel's entities: an object id and a name, both filed in DWG
// only. It draws nothing.

#include "ExRxMembers.h"
#include "OdDbEntity.h"

class ExDbEntity : public OdDbEntity {
    EX_DECLARE_MEMBERS(ExDbEntity)

public:
    static const OdInt16 lastKnownVersion = 2;

    ExDbEntity();
    ~ExDbEntity() override;

    void setName(const OdString& name);
    OdString getName() const;

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

protected:
    // The part of a derived entity: both markers, then items to the end of the
    // object, where a group 70 above 2 is a newer version.
    OdResult dxfInDerived(OdDbDxfFiler* filer, const OdChar* ownMarker);
    void dxfOutDerived(OdDbDxfFiler* filer, const OdChar* ownMarker) const;

private:
    OdDbObjectId m_id;
    OdString m_name;
};

using ExDbEntityPtr = OdSmartPtr<ExDbEntity>;
