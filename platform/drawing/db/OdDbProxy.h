/*
 * Holds the data of classes the runtime cannot create, one class deriving from OdDbObject and one
 * from OdDbEntity so that the data can sit wherever either kind is expected. Each keeps an
 * OdDbProxyData by value, and its accessors read every field through proxyData(). The entity also
 * overrides drawing, and both override binary filing.
 */
#pragma once

// Objects and entities of classes this runtime cannot make: they keep the class
// name, the data as read and the group-code items, so that nothing is lost.

#include "OdDbEntity.h"

// All that a proxy keeps: the names of the class it stands for, flags, the raw bytes and the
// group-code chain.
struct OdDbProxyData {
    OdString originalClassName;
    OdString originalDxfName;
    OdString applicationDescription;
    int proxyFlags = 0;
    OdUInt8Array data;
    OdResBufPtr dxfItems;
};

class OdDbProxyObject : public OdDbObject {
    DRX_DECLARE_MEMBERS(OdDbProxyObject);

public:
    OdDbProxyObject() = default;
    const OdDbProxyData& proxyData() const;
    void setProxyData(const OdDbProxyData& data);
    // Returns a copy of one field of proxyData(), as an OdString by value.
    OdString originalClassName() const { return proxyData().originalClassName; }
    OdString originalDxfName() const { return proxyData().originalDxfName; }
    OdString applicationDescription() const { return proxyData().applicationDescription; }
    int proxyFlags() const { return proxyData().proxyFlags; }

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    OdDbProxyData m_proxy;
};

class OdDbProxyEntity : public OdDbEntity {
    DRX_DECLARE_MEMBERS(OdDbProxyEntity);

public:
    OdDbProxyEntity() = default;
    const OdDbProxyData& proxyData() const;
    void setProxyData(const OdDbProxyData& data);
    OdString originalClassName() const { return proxyData().originalClassName; }
    OdString originalDxfName() const { return proxyData().originalDxfName; }
    OdString applicationDescription() const { return proxyData().applicationDescription; }
    int proxyFlags() const { return proxyData().proxyFlags; }

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    OdDbProxyData m_proxy;
};

using OdDbProxyObjectPtr = OdSmartPtr<OdDbProxyObject>;
using OdDbProxyEntityPtr = OdSmartPtr<OdDbProxyEntity>;
