/*
 * Holds one position and draws it through a temporary point entity. DWG filing adds a version word
 * and always the position; DXF filing carries only the markers and the version.
 */
#include "ExDbNode.h"

#include "OdDbPoint.h"

EX_DEFINE_MEMBERS(ExDbNode, OdDbEntity, 0, OD_T("EXCUSTOBJECT"), EX_APP_NAME_SKETVON)

ExDbNode::ExDbNode() = default;
ExDbNode::ExDbNode(const OdGePoint3d& position) : m_position(position) {}
ExDbNode::~ExDbNode() = default;

bool ExDbNode::subWorldDraw(OdGiWorldDraw* worldDraw) const
{
    assertReadEnabled();
    // The point belongs to no database; it takes the node's position and properties and is drawn
    // into the same context.
    OdDbPointPtr point = OdDbPoint::createObject();
    point->setPosition(m_position);
    point->setPropertiesFrom(this);
    point->worldDraw(worldDraw);
    return true;
}

OdResult ExDbNode::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult result = ExDbEntity::dwgInFields(filer);
    if (result != eOk)
        return result;
    if (filer->rdInt16() > lastKnownVersion)
        return eMakeMeProxy;
    // Read unconditionally, unlike the grid's points, so writer and reader always agree.
    m_position = filer->rdPoint3d();
    return eOk;
}

void ExDbNode::dwgOutFields(OdDbDwgFiler* filer) const
{
    ExDbEntity::dwgOutFields(filer);
    filer->wrInt16(1);
    filer->wrPoint3d(m_position);
}

OdResult ExDbNode::dxfInFields(OdDbDxfFiler* filer)
{
    return dxfInDerived(filer, OD_T("ExDbNode"));
}

void ExDbNode::dxfOutFields(OdDbDxfFiler* filer) const
{
    dxfOutDerived(filer, OD_T("ExDbNode"));
}
