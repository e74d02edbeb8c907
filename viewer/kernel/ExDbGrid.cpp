/*
 * Keeps two end points and draws them through a temporary line entity. DWG filing adds a version
 * word and, only when ExFiling::carriesUnfiledFields accepts the filer, the two points.
 */
#include "ExDbGrid.h"

#include "ExFiling.h"
#include "OdDbLine.h"

EX_DEFINE_MEMBERS(ExDbGrid, OdDbEntity, 0, OD_T("EXCUSTOBJECT"), EX_APP_NAME_SKETVON)

ExDbGrid::ExDbGrid() = default;
ExDbGrid::ExDbGrid(const OdGePoint3d& j1, const OdGePoint3d& j2) : m_j1(j1), m_j2(j2) {}
ExDbGrid::~ExDbGrid() = default;

bool ExDbGrid::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    assertReadEnabled();
    // The line belongs to no database; setPropertiesFrom copies the grid's entity properties, such
    // as layer and colour, so the drawn line looks like the grid's own.
    OdDbLinePtr line = OdDbLine::createObject();
    line->setPropertiesFrom(this);
    line->setStartPoint(m_j1);
    line->setEndPoint(m_j2);
    line->worldDraw(worldDraw);
    return true;
}

OdResult ExDbGrid::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult result = ExDbEntity::dwgInFields(filer);
    if (result != eOk)
        return result;
    if (filer->rdInt16() > lastKnownVersion)
        return eMakeMeProxy;
    // Reader and writer test the same condition, so both sides agree on whether the points follow.
    if (ExFiling::carriesUnfiledFields(filer)) {
        m_j1 = filer->rdPoint3d();
        m_j2 = filer->rdPoint3d();
    }
    return eOk;
}

void ExDbGrid::dwgOutFields(OdDbDwgFiler* filer) const
{
    ExDbEntity::dwgOutFields(filer);
    filer->wrInt16(1);
    if (ExFiling::carriesUnfiledFields(filer)) {
        filer->wrPoint3d(m_j1);
        filer->wrPoint3d(m_j2);
    }
}

OdResult ExDbGrid::dxfInFields(OdDbDxfFiler* filer)
{
    return dxfInDerived(filer, OD_T("ExDbGrid"));
}

void ExDbGrid::dxfOutFields(OdDbDxfFiler* filer) const
{
    dxfOutDerived(filer, OD_T("ExDbGrid"));
}
