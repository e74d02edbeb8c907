/*
 * Implements class records and their registration. newOdRxClass builds a record, hands its initial
 * reference to the class registry and throws if the name is taken; deleteOdRxClass asks the
 * registry to drop it. A record counts its own references atomically and deletes itself at zero.
 * It holds a counted pointer to its parent so isDerivedFrom can walk the chain, and it keeps
 * protocol extensions in a mutex-guarded map keyed by the protocol class.
 */
#include "OdRxClass.h"

#include "BuiltInClasses.h"
#include "ClassRegistry.h"

OdRxClass::OdRxClass(const OdString& name, OdRxClass* parent, OdPseudoConstructorType constructor, int dwgVersion,
                     int maintenanceRelease, int proxyFlags, const OdString& dxfName, const OdString& appName,
                     AppNameChangeFuncPtr appNameCallback, int customFlags)
    : m_name(name)
    , m_parent(parent)
    , m_constructor(constructor)
    , m_dwgVersion(dwgVersion)
    , m_maintenanceRelease(maintenanceRelease)
    , m_proxyFlags(proxyFlags)
    , m_dxfName(dxfName)
    , m_appName(appName)
    , m_appNameCallback(appNameCallback)
    , m_customFlags(customFlags)
{
}

OdRxClass::~OdRxClass() = default;

OdRxClass* OdRxClass::desc()
{
    // Made once, on the first call; the registry holds its reference, so the record outlives this
    // function.
    static OdRxClass* const record = newOdRxClass(OdString(OD_T("OdRxClass")), OdRxObject::desc());
    return record;
}

OdRxClass* OdRxClass::isA() const
{
    return OdRxClass::desc();
}

void OdRxClass::addRef()
{
    m_refs.fetch_add(1, std::memory_order_relaxed);
}

void OdRxClass::release()
{
    // Deletes the record on the last release; acq_rel makes earlier writes by other holders
    // visible before the destructor runs.
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

long OdRxClass::numRefs() const
{
    return m_refs.load(std::memory_order_relaxed);
}

int OdRxClass::getClassVersion(int* maintenanceRelease) const
{
    // maintenanceRelease may be null when only the version is wanted.
    if (maintenanceRelease)
        *maintenanceRelease = m_maintenanceRelease;
    return m_dwgVersion;
}

OdRxObjectPtr OdRxClass::create() const
{
    return m_constructor ? m_constructor() : OdRxObjectPtr();
}

bool OdRxClass::isDerivedFrom(const OdRxClass* other) const
{
    if (!other)
        return false;
    // Starts from this record itself, so a class counts as derived from itself, then follows each
    // parent.
    for (const OdRxClass* level = this; level; level = level->myParent()) {
        if (level == other)
            return true;
    }
    return false;
}

OdRxObjectPtr OdRxClass::addX(const OdRxClass* protocolClass, OdRxObject* extension)
{
    std::lock_guard<std::mutex> lock(m_extensionsMutex);
    // operator[] inserts an empty slot when none exists, so the previous value reads null. A null
    // extension then erases the slot, which makes addX(cls, nullptr) behave like delX.
    OdRxObjectPtr& slot = m_extensions[protocolClass];
    OdRxObjectPtr previous = slot;
    slot = extension;
    if (!extension)
        m_extensions.erase(protocolClass);
    return previous;
}

OdRxObjectPtr OdRxClass::getX(const OdRxClass* protocolClass) const
{
    std::lock_guard<std::mutex> lock(m_extensionsMutex);
    auto it = m_extensions.find(protocolClass);
    return it == m_extensions.end() ? OdRxObjectPtr() : it->second;
}

OdRxObjectPtr OdRxClass::delX(const OdRxClass* protocolClass)
{
    std::lock_guard<std::mutex> lock(m_extensionsMutex);
    auto it = m_extensions.find(protocolClass);
    if (it == m_extensions.end())
        return OdRxObjectPtr();
    OdRxObjectPtr previous = it->second;
    m_extensions.erase(it);
    return previous;
}

OdRxClass* newOdRxClass(const OdString& name, OdRxClass* parent, OdPseudoConstructorType constructor, int dwgVersion,
                        int maintenanceRelease, int proxyFlags, const OdString& dxfName, const OdString& appName,
                        AppNameChangeFuncPtr appNameCallback, int customFlags)
{
    if (name.isEmpty())
        throw OdError(eInvalidInput);
    OdRxClass* record = new OdRxClass(name, parent, constructor, dwgVersion, maintenanceRelease, proxyFlags, dxfName,
                                      appName, appNameCallback, customFlags);
    // The new record starts with one reference and kOdRxObjAttach adopts it, so the registry ends
    // up as the only owner; if add fails, leaving this scope on the throw releases and deletes the
    // record.
    OdSmartPtr<OdRxClass> owned(record, kOdRxObjAttach);
    if (!DrawingRuntime::ClassRegistry::instance().add(owned))
        throw OdError(eAlreadyInitialized);
    return record;
}

void deleteOdRxClass(OdRxClass* classRecord)
{
    if (!classRecord)
        return;
    // A record that is not the one registered under its name cannot be removed, and that case is
    // reported as eNotInitializedYet.
    if (!DrawingRuntime::ClassRegistry::instance().remove(classRecord))
        throw OdError(eNotInitializedYet);
}

OdRxClass* odrxFindClass(const OdString& name)
{
    DrawingRuntime::registerBuiltInClasses();
    return DrawingRuntime::ClassRegistry::instance().find(name);
}
