#pragma once

// An axis joining two objects by id, possibly a circular one. Registered directly
// under OdDbEntity, so the runtime does not count it a kind of ExDbEntity. Draws
// nothing; its own fields have no file form.

#include "ExDbEntity.h"

class ExDbAxis : public ExDbEntity {
    EX_DECLARE_MEMBERS(ExDbAxis)

public:
    static const OdInt16 lastKnownVersion = 2;

    ExDbAxis();
    ExDbAxis(const OdDbObjectId& j1, const OdDbObjectId& j2, bool circle);
    ~ExDbAxis() override;

    OdDbObjectId j1() const { return m_j1; }
    void setJ1(const OdDbObjectId& id) { m_j1 = id; }
    OdDbObjectId j2() const { return m_j2; }
    void setJ2(const OdDbObjectId& id) { m_j2 = id; }
    bool isCircle() const { return m_circle; }
    void setCircle(bool circle) { m_circle = circle; }

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    OdDbObjectId m_j1;
    OdDbObjectId m_j2;
    bool m_circle = false;
};

using ExDbAxisPtr = OdSmartPtr<ExDbAxis>;
