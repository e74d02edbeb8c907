#pragma once

// A grid line between two points, drawn as a line with the grid's own properties.
// Registered directly under OdDbEntity; its points have no file form.

#include "ExDbEntity.h"

class ExDbGrid : public ExDbEntity {
    EX_DECLARE_MEMBERS(ExDbGrid)

public:
    static const OdInt16 lastKnownVersion = 2;

    ExDbGrid();
    ExDbGrid(const OdGePoint3d& j1, const OdGePoint3d& j2);
    ~ExDbGrid() override;

    OdGePoint3d j1() const { return m_j1; }
    void setJ1(const OdGePoint3d& point) { m_j1 = point; }
    OdGePoint3d j2() const { return m_j2; }
    void setJ2(const OdGePoint3d& point) { m_j2 = point; }
    void Set(const OdGePoint3d& j1, const OdGePoint3d& j2)
    {
        m_j1 = j1;
        m_j2 = j2;
    }

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    OdGePoint3d m_j1;
    OdGePoint3d m_j2;
};

using ExDbGridPtr = OdSmartPtr<ExDbGrid>;
