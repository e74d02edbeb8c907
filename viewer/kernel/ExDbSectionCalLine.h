#pragma once

// A calculation edge of a section: names the 2D polyline whose segments quantities
// are computed along. Registered directly under OdDbEntity; the polyline id has no
// file form, so an edge read from a drawing names none until set.

#include "ExDbEntity.h"

class ExDbSectionCalLine : public ExDbEntity {
    EX_DECLARE_MEMBERS(ExDbSectionCalLine)

public:
    static const OdInt16 lastKnownVersion = 2;

    ExDbSectionCalLine();
    ~ExDbSectionCalLine() override;

    OdDbObjectId get() const { return m_polylineId; }
    void set(const OdDbObjectId& polylineId) { m_polylineId = polylineId; }

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    OdDbObjectId m_polylineId;
};

using ExDbSectionCalLinePtr = OdSmartPtr<ExDbSectionCalLine>;
