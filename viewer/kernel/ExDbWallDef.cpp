/*
 * Holds a wall definition's shape code and two dimensions. Set and Get copy all three, and DWG
 * filing writes version 2 followed by shape, t and m, which are read back in that order.
 */
#include "ExDbWallDef.h"

#include "OdDbFiler.h"

EX_DEFINE_MEMBERS(ExDbWallDef, ExDbObject, 0, OD_T("ExDbWallDef"), EX_APP_NAME_SKETVON)

ExDbWallDef::ExDbWallDef() = default;
ExDbWallDef::~ExDbWallDef() = default;

int ExDbWallDef::GetKind() const { return 201; }

void ExDbWallDef::Set(OdInt32 shape, OdInt32 t, OdInt32 m)
{
    m_shape = shape;
    m_t = t;
    m_m = m;
}

void ExDbWallDef::Get(OdInt32& shape, OdInt32& t, OdInt32& m) const
{
    shape = m_shape;
    t = m_t;
    m = m_m;
}

OdResult ExDbWallDef::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult result = ExDbObject::dwgInFields(filer);
    if (result != eOk)
        return result;
    // A record from a newer version becomes a proxy, and none of its fields are read.
    if (filer->rdInt16() > lastKnownVersion)
        return eMakeMeProxy;
    m_shape = filer->rdInt32();
    m_t = filer->rdInt32();
    m_m = filer->rdInt32();
    return eOk;
}

void ExDbWallDef::dwgOutFields(OdDbDwgFiler* filer) const
{
    ExDbObject::dwgOutFields(filer);
    filer->wrInt16(2);
    filer->wrInt32(m_shape);
    filer->wrInt32(m_t);
    filer->wrInt32(m_m);
}
