/*
 * Files a name and an object id after OdDbEntity's DWG data, under a version word; DXF carries
 * only the subclass marker. Derived entities reuse dxfInDerived and dxfOutDerived, so their DXF
 * form is the base data, both markers and a group 70 version.
 */
#include "ExDbEntity.h"

#include "ExFiling.h"

EX_DEFINE_MEMBERS(ExDbEntity, OdDbEntity, 0, OD_T("EXCUSTOBJECT"), EX_APP_NAME_SKETVON)

ExDbEntity::ExDbEntity() = default;
ExDbEntity::~ExDbEntity() = default;

void ExDbEntity::setName(const OdString& name)
{
    // The entity must be open for write.
    assertWriteEnabled();
    m_name = name;
}

OdString ExDbEntity::getName() const
{
    assertReadEnabled();
    return m_name;
}

bool ExDbEntity::subWorldDraw(OdGiWorldDraw*) const
{
    return true;
}

OdResult ExDbEntity::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult result = OdDbEntity::dwgInFields(filer);
    if (result != eOk)
        return result;
    // Version 1 is written; any value above 2 makes the object a proxy instead of misreading newer
    // data.
    if (filer->rdInt16() > lastKnownVersion)
        return eMakeMeProxy;
    m_name = filer->rdString();
    m_id = ExFiling::rdId(filer);
    return eOk;
}

void ExDbEntity::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    filer->wrInt16(1);
    filer->wrString(m_name);
    ExFiling::wrId(filer, m_id);
}

OdResult ExDbEntity::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult result = OdDbEntity::dxfInFields(filer);
    if (result != eOk)
        return result;
    if (!filer->atSubclassData(OD_T("ExDbEntity")))
        return eMissingSubclassMarker;
    return eOk;
}

void ExDbEntity::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("ExDbEntity"));
}

OdResult ExDbEntity::dxfInDerived(OdDbDxfFiler* filer, const OdChar* ownMarker)
{
    // Calls OdDbEntity directly, so the ExDbEntity marker is checked here, followed by the derived
    // marker, in that order.
    const OdResult result = OdDbEntity::dxfInFields(filer);
    if (result != eOk)
        return result;
    if (!filer->atSubclassData(OD_T("ExDbEntity")) || !filer->atSubclassData(ownMarker))
        return eMissingSubclassMarker;
    // Reads items until nextItem gives -1; every code other than 70 is skipped.
    for (int code = filer->nextItem(); code != -1; code = filer->nextItem()) {
        if (code == 70 && filer->rdInt16() > 2)
            return eMakeMeProxy;
    }
    return eOk;
}

void ExDbEntity::dxfOutDerived(OdDbDxfFiler* filer, const OdChar* ownMarker) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("ExDbEntity"));
    filer->wrSubclassMarker(ownMarker);
    filer->wrInt16(70, 1);
}
