#pragma once

// A sphere drawn as a shaded 21 by 21 mesh whose vertex colours run from red at the
// first point to green at the last. The library does not register the class.

#include "ExRxMembers.h"
#include "OdDbEntity.h"
#include "OdGeSphere.h"

class ExDbSphere : public OdDbEntity {
    EX_DECLARE_MEMBERS(ExDbSphere)

public:
    static const OdInt16 lastKnownVersion = 1;

    ExDbSphere();
    ~ExDbSphere() override;

    OdGePoint3d center() const;
    void setCenter(const OdGePoint3d& center);
    double radius() const;
    void setRadius(double radius);

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    // Any surface as a mesh of 21 by 21 points over its parameter envelope.
    virtual void buildMesh(OdGiWorldDraw* worldDraw, const OdGeSurface& surface) const;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    OdGeSphere m_sphere;
};

using ExDbSpherePtr = OdSmartPtr<ExDbSphere>;
