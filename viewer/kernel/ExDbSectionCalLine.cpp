/*
 * A calculation line that draws nothing. Its DWG form is a version word plus the polyline id, the
 * id only for filers that ExFiling::carriesUnfiledFields accepts. DXF filing goes through the
 * derived helpers under the ExDbSectionCalLine marker.
 */
#include "ExDbSectionCalLine.h"

#include "ExFiling.h"

EX_DEFINE_MEMBERS(ExDbSectionCalLine, OdDbEntity, 0, OD_T("EXCUSTOBJECT"), EX_APP_NAME_SKETVON)

ExDbSectionCalLine::ExDbSectionCalLine() = default;
ExDbSectionCalLine::~ExDbSectionCalLine() = default;

bool ExDbSectionCalLine::subWorldDraw(OdGiWorldDraw*) const
{
    // Drawing only checks that the object is open for read and emits no geometry.
    assertReadEnabled();
    return true;
}

OdResult ExDbSectionCalLine::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult result = ExDbEntity::dwgInFields(filer);
    if (result != eOk)
        return result;
    if (filer->rdInt16() > lastKnownVersion)
        return eMakeMeProxy;
    if (ExFiling::carriesUnfiledFields(filer))
        m_polylineId = ExFiling::rdId(filer);
    return eOk;
}

void ExDbSectionCalLine::dwgOutFields(OdDbDwgFiler* filer) const
{
    ExDbEntity::dwgOutFields(filer);
    filer->wrInt16(1);
    if (ExFiling::carriesUnfiledFields(filer))
        ExFiling::wrId(filer, m_polylineId);
}

OdResult ExDbSectionCalLine::dxfInFields(OdDbDxfFiler* filer)
{
    return dxfInDerived(filer, OD_T("ExDbSectionCalLine"));
}

void ExDbSectionCalLine::dxfOutFields(OdDbDxfFiler* filer) const
{
    dxfOutDerived(filer, OD_T("ExDbSectionCalLine"));
}
