/*
 * Stores two object ids and a circle flag. DWG filing wraps them in the ExDbEntity data and a
 * version word, while DXF filing carries only the subclass markers and the version.
 */
#include "ExDbAxis.h"

#include "ExFiling.h"

EX_DEFINE_MEMBERS(ExDbAxis, OdDbEntity, 0, OD_T("EXCUSTOBJECT"), EX_APP_NAME_SKETVON)

ExDbAxis::ExDbAxis() = default;
ExDbAxis::ExDbAxis(const OdDbObjectId& j1, const OdDbObjectId& j2, bool circle) : m_j1(j1), m_j2(j2), m_circle(circle)
{
}
ExDbAxis::~ExDbAxis() = default;

bool ExDbAxis::subWorldDraw(OdGiWorldDraw*) const
{
    // Returning true with nothing drawn tells the runtime that no viewport draw is needed.
    assertReadEnabled();
    return true;
}

OdResult ExDbAxis::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult result = ExDbEntity::dwgInFields(filer);
    if (result != eOk)
        return result;
    // The writer stores 1; anything above lastKnownVersion (2) is left to the runtime as a proxy.
    if (filer->rdInt16() > lastKnownVersion)
        return eMakeMeProxy;
    // The order must mirror dwgOutFields: j1, then j2, then the flag.
    if (ExFiling::carriesUnfiledFields(filer)) {
        m_j1 = ExFiling::rdId(filer);
        m_j2 = ExFiling::rdId(filer);
        m_circle = filer->rdBool();
    }
    return eOk;
}

void ExDbAxis::dwgOutFields(OdDbDwgFiler* filer) const
{
    ExDbEntity::dwgOutFields(filer);
    filer->wrInt16(1);
    if (ExFiling::carriesUnfiledFields(filer)) {
        ExFiling::wrId(filer, m_j1);
        ExFiling::wrId(filer, m_j2);
        filer->wrBool(m_circle);
    }
}

OdResult ExDbAxis::dxfInFields(OdDbDxfFiler* filer)
{
    return dxfInDerived(filer, OD_T("ExDbAxis"));
}

void ExDbAxis::dxfOutFields(OdDbDxfFiler* filer) const
{
    dxfOutDerived(filer, OD_T("ExDbAxis"));
}
