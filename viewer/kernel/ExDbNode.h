#pragma once

// A node at one point, drawn as a point with the node's own properties. Registered
// directly under OdDbEntity; its position is filed in DWG only.

#include "ExDbEntity.h"

class ExDbNode : public ExDbEntity {
    EX_DECLARE_MEMBERS(ExDbNode)

public:
    static const OdInt16 lastKnownVersion = 2;

    ExDbNode();
    explicit ExDbNode(const OdGePoint3d& position);
    ~ExDbNode() override;

    OdGePoint3d position() const { return m_position; }
    void setPosition(const OdGePoint3d& position) { m_position = position; }

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    OdGePoint3d m_position;
};

using ExDbNodePtr = OdSmartPtr<ExDbNode>;
