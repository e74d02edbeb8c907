/*
 * Proxy objects and proxy entities hold the data of a class that cannot be loaded: class names,
 * description, flags, raw bytes and DXF items. In DWG both write this data after their base
 * class's fields through one shared write/read pair that uses the same order. `setProxyData`
 * replaces the item chain with a copy, so a proxy never links into the caller's chain.
 */
#include "OdDbProxy.h"

DRX_DEFINE_DB_CLASS(OdDbProxyObject, OdDbObject, OD_T("ACAD_PROXY_OBJECT"))
DRX_DEFINE_DB_CLASS(OdDbProxyEntity, OdDbEntity, OD_T("ACAD_PROXY_ENTITY"))

namespace {

void writeProxy(OdDbDwgFiler* filer, const OdDbProxyData& proxy)
{
    filer->wrString(proxy.originalClassName);
    filer->wrString(proxy.originalDxfName);
    filer->wrString(proxy.applicationDescription);
    filer->wrInt32(proxy.proxyFlags);
    // The byte count is written before the bytes so that `readProxy` knows how many to read.
    filer->wrCount(proxy.data.size());
    filer->wrBytes(proxy.data.asArrayPtr(), proxy.data.size());
    filer->wrResBuf(proxy.dxfItems.get());
}

OdDbProxyData readProxy(OdDbDwgFiler* filer)
{
    OdDbProxyData proxy;
    proxy.originalClassName = filer->rdString();
    proxy.originalDxfName = filer->rdString();
    proxy.applicationDescription = filer->rdString();
    proxy.proxyFlags = filer->rdInt32();
    const OdUInt32 size = filer->rdCount(1);
    proxy.data.resize(size);
    filer->rdBytes(proxy.data.asArrayPtr(), size);
    proxy.dxfItems = filer->rdResBuf();
    return proxy;
}

} // namespace

const OdDbProxyData& OdDbProxyObject::proxyData() const
{
    assertReadEnabled();
    return m_proxy;
}

void OdDbProxyObject::setProxyData(const OdDbProxyData& data)
{
    assertWriteEnabled();
    m_proxy = data;
    // The assignment above shares the caller's chain; this replaces it with a copy of its own.
    m_proxy.dxfItems = data.dxfItems.isNull() ? OdResBufPtr() : data.dxfItems->copyChain();
}

void OdDbProxyObject::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbObject::dwgOutFields(filer);
    writeProxy(filer, m_proxy);
}

OdResult OdDbProxyObject::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbObject::dwgInFields(filer);
    // When the base fields fail, the proxy data is not read and `m_proxy` is left unchanged.
    if (base != eOk)
        return base;
    m_proxy = readProxy(filer);
    return eOk;
}

const OdDbProxyData& OdDbProxyEntity::proxyData() const
{
    assertReadEnabled();
    return m_proxy;
}

void OdDbProxyEntity::setProxyData(const OdDbProxyData& data)
{
    assertWriteEnabled();
    m_proxy = data;
    m_proxy.dxfItems = data.dxfItems.isNull() ? OdResBufPtr() : data.dxfItems->copyChain();
}

void OdDbProxyEntity::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbEntity::dwgOutFields(filer);
    writeProxy(filer, m_proxy);
}

OdResult OdDbProxyEntity::dwgInFields(OdDbDwgFiler* filer)
{
    // The entity's fields come first, matching the order `dwgOutFields` writes.
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_proxy = readProxy(filer);
    return eOk;
}
