/*
 * Holds a wall's eight integer parameters. Set and Get copy all of them in the header's argument
 * order. DWG filing moves them as a version word followed by eight 32-bit integers in field order,
 * with KS second.
 */
#include "ExDbWall.h"

#include "OdDbFiler.h"

EX_DEFINE_MEMBERS(ExDbWall, ExDbObject, 0, OD_T("ExDbWall"), EX_APP_NAME_SKETVON)

ExDbWall::ExDbWall() = default;
ExDbWall::~ExDbWall() = default;

void ExDbWall::MakeMesh(OdDbObjectId) {}
int ExDbWall::GetKind() const { return 1; }
void ExDbWall::Redrw() {}
void ExDbWall::ShowTip(OdString&) {}

void ExDbWall::Set(OdInt32 defineId, OdInt32 gridId, OdInt32 ea, OdInt32 ezb1, OdInt32 ezb2, OdInt32 ezt1,
                   OdInt32 ezt2, OdInt32 ks)
{
    m_defineId = defineId;
    m_gridId = gridId;
    m_ea = ea;
    m_ezb1 = ezb1;
    m_ezb2 = ezb2;
    m_ezt1 = ezt1;
    m_ezt2 = ezt2;
    m_ks = ks;
}

void ExDbWall::Get(OdInt32& defineId, OdInt32& gridId, OdInt32& ea, OdInt32& ezb1, OdInt32& ezb2, OdInt32& ezt1,
                   OdInt32& ezt2, OdInt32& ks) const
{
    defineId = m_defineId;
    gridId = m_gridId;
    ea = m_ea;
    ezb1 = m_ezb1;
    ezb2 = m_ezb2;
    ezt1 = m_ezt1;
    ezt2 = m_ezt2;
    ks = m_ks;
}

OdResult ExDbWall::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult result = ExDbObject::dwgInFields(filer);
    if (result != eOk)
        return result;
    // A record written by a newer version comes back as a proxy before any field is read.
    if (filer->rdInt16() > lastKnownVersion)
        return eMakeMeProxy;
    // The read order must match the order dwgOutFields writes; changing one list without the other
    // swaps the values on reading.
    for (OdInt32* field : {&m_defineId, &m_ks, &m_gridId, &m_ea, &m_ezb1, &m_ezb2, &m_ezt1, &m_ezt2})
        *field = filer->rdInt32();
    return eOk;
}

void ExDbWall::dwgOutFields(OdDbDwgFiler* filer) const
{
    ExDbObject::dwgOutFields(filer);
    // The version written equals lastKnownVersion, so this class always reads back its own
    // records.
    filer->wrInt16(2);
    for (OdInt32 field : {m_defineId, m_ks, m_gridId, m_ea, m_ezb1, m_ezb2, m_ezt1, m_ezt2})
        filer->wrInt32(field);
}
