/*
 * Keeps a single name for an object and files it to DWG and DXF. Each read checks the base class's
 * result before its own fields, and each write calls the base class first. Readers turn a version
 * word above lastKnownVersion into eMakeMeProxy, so a record from a newer layout is kept as a
 * proxy rather than misread.
 */
#include "ExDbObject.h"

#include "OdDbFiler.h"

EX_DEFINE_MEMBERS(ExDbObject, OdDbObject, 0, OD_T("EXCUSTOBJECT"), EX_APP_NAME_SKETVON)

ExDbObject::ExDbObject() = default;
ExDbObject::~ExDbObject() = default;

void ExDbObject::setName(const OdString& name)
{
    // Refuses the change unless the object is open for write; the header's storeName skips this
    // check.
    assertWriteEnabled();
    m_name = name;
}

OdString ExDbObject::getName() const
{
    assertReadEnabled();
    return m_name;
}

OdResult ExDbObject::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult result = OdDbObject::dwgInFields(filer);
    if (result != eOk)
        return result;
    // Version 1 is written for an empty name, 2 for a name that follows.
    const OdInt16 version = filer->rdInt16();
    if (version > lastKnownVersion)
        return eMakeMeProxy;
    if (version == 2)
        m_name = filer->rdString();
    else
        m_name.empty();
    return eOk;
}

void ExDbObject::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbObject::dwgOutFields(filer);
    if (m_name.isEmpty()) {
        filer->wrInt16(1);
    } else {
        filer->wrInt16(2);
        filer->wrString(m_name);
    }
}

OdResult ExDbObject::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult result = OdDbObject::dxfInFields(filer);
    if (result != eOk)
        return result;
    // Without the ExDbObject marker the record is refused before any field is touched.
    if (!filer->atSubclassData(OD_T("ExDbObject")))
        return eMissingSubclassMarker;
    // Group code 1 carries the name and 70 the version, and the items may come in any order. Any
    // other code is stepped over, and a record with no code 1 leaves the current name in place.
    for (int code = filer->nextItem(); code != -1; code = filer->nextItem()) {
        if (code == 1)
            m_name = filer->rdString();
        else if (code == 70 && filer->rdInt16() > lastKnownVersion)
            return eMakeMeProxy;
    }
    return eOk;
}

void ExDbObject::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbObject::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("ExDbObject"));
    if (m_name.isEmpty()) {
        filer->wrInt16(70, 1);
    } else {
        filer->wrInt16(70, 2);
        filer->wrString(1, m_name);
    }
}
