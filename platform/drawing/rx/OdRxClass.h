#pragma once

// Run-time class records. Each class of the runtime has one record, registered in
// the process-wide class registry under its name; custom classes make theirs with
// newOdRxClass and remove it with deleteOdRxClass.

#include "OdRxObject.h"
#include "OdString.h"

#include <map>
#include <mutex>

class OdRxClass;

using OdPseudoConstructorType = OdRxObjectPtr (*)();
// Lets a class give another application name when a drawing is saved in an older
// version.
using AppNameChangeFuncPtr = void (*)(const OdRxClass* classRecord, OdString& appName, int saveVersion);

namespace OdDb {
enum MaintReleaseVer { kMRelease0 = 0 };
}

class OdRxClass : public OdRxObject {
public:
    OdRxClass(const OdString& name, OdRxClass* parent, OdPseudoConstructorType constructor, int dwgVersion,
              int maintenanceRelease, int proxyFlags, const OdString& dxfName, const OdString& appName,
              AppNameChangeFuncPtr appNameCallback, int customFlags);
    ~OdRxClass() override;

    static OdRxClass* desc();
    OdRxClass* isA() const override;
    void addRef() override;
    void release() override;
    long numRefs() const override;

    const OdString& name() const { return m_name; }
    OdRxClass* myParent() const { return m_parent.get(); }
    const OdString& dxfName() const { return m_dxfName; }
    const OdString& appName() const { return m_appName; }
    int proxyFlags() const { return m_proxyFlags; }
    int customFlags() const { return m_customFlags; }
    int getClassVersion(int* maintenanceRelease = nullptr) const;
    AppNameChangeFuncPtr appNameCallback() const { return m_appNameCallback; }
    OdPseudoConstructorType constructor() const { return m_constructor; }

    // A new object of the class; null when the class has no constructor.
    OdRxObjectPtr create() const;
    // True for this class and every class below it in the registered chain.
    bool isDerivedFrom(const OdRxClass* other) const;

    // Protocol extensions: objects this class answers for another class's record.
    // addX returns the extension it replaces.
    OdRxObjectPtr addX(const OdRxClass* protocolClass, OdRxObject* extension);
    OdRxObjectPtr getX(const OdRxClass* protocolClass) const;
    OdRxObjectPtr delX(const OdRxClass* protocolClass);

private:
    OdString m_name;
    // Counted: a module may unregister a parent's record before its children's (or
    // never unregister the children), and a child must still walk its chain.
    OdSmartPtr<OdRxClass> m_parent;
    OdPseudoConstructorType m_constructor;
    int m_dwgVersion;
    int m_maintenanceRelease;
    int m_proxyFlags;
    OdString m_dxfName;
    OdString m_appName;
    AppNameChangeFuncPtr m_appNameCallback;
    int m_customFlags;
    std::atomic<long> m_refs{1};
    mutable std::mutex m_extensionsMutex;
    std::map<const OdRxClass*, OdRxObjectPtr> m_extensions;
};

using OdRxClassPtr = OdSmartPtr<OdRxClass>;

// Makes a class record and registers it under its name. Throws
// OdError(eAlreadyInitialized) when a class of that name is registered already.
OdRxClass* newOdRxClass(const OdString& name, OdRxClass* parent, OdPseudoConstructorType constructor = nullptr,
                        int dwgVersion = 0, int maintenanceRelease = 0, int proxyFlags = 0,
                        const OdString& dxfName = OdString(), const OdString& appName = OdString(),
                        AppNameChangeFuncPtr appNameCallback = nullptr, int customFlags = 0);
// Unregisters a class record made by newOdRxClass and drops the registry's reference.
void deleteOdRxClass(OdRxClass* classRecord);
// The registered class of that name, or null.
OdRxClass* odrxFindClass(const OdString& name);

// Run-time type members of the runtime's own classes. The record is registered on
// first use and lives as long as the process.
#define DRX_DECLARE_MEMBERS(ClassName)                                                                                 \
public:                                                                                                                \
    static OdRxClass* desc();                                                                                          \
    OdRxClass* isA() const override;                                                                                   \
    static OdSmartPtr<ClassName> cast(const OdRxObject* object)                                                        \
    {                                                                                                                  \
        if (!object)                                                                                                   \
            return OdSmartPtr<ClassName>();                                                                            \
        return OdSmartPtr<ClassName>(static_cast<ClassName*>(object->queryX(ClassName::desc())), kOdRxObjAttach);     \
    }                                                                                                                  \
    static OdRxObjectPtr pseudoConstructor();                                                                          \
    static OdSmartPtr<ClassName> createObject();

// Defines the members of DRX_DECLARE_MEMBERS. Constructor is a pseudo-constructor
// function or nullptr for an abstract class.
#define DRX_DEFINE_MEMBERS_EX(ClassName, ParentName, Constructor, DwgVersion, MaintRelease, ProxyFlags, DxfName,       \
                              AppName)                                                                                 \
    OdRxClass* ClassName::desc()                                                                                       \
    {                                                                                                                  \
        static OdRxClass* const record = newOdRxClass(OdString(OD_T(#ClassName)), ParentName::desc(), Constructor,    \
                                                      DwgVersion, MaintRelease, ProxyFlags, OdString(DxfName),         \
                                                      OdString(AppName));                                              \
        return record;                                                                                                 \
    }                                                                                                                  \
    OdRxClass* ClassName::isA() const { return ClassName::desc(); }                                                    \
    OdSmartPtr<ClassName> ClassName::createObject()                                                                    \
    {                                                                                                                  \
        OdRxObjectPtr object = desc()->create();                                                                       \
        if (object.isNull())                                                                                           \
            throw OdError(eNotApplicable);                                                                             \
        return OdSmartPtr<ClassName>(object);                                                                          \
    }

// A class whose objects are made by OdRxObjectImpl<ClassName>.
#define DRX_DEFINE_CONCRETE(ClassName, ParentName, DxfName)                                                            \
    OdRxObjectPtr ClassName::pseudoConstructor()                                                                       \
    {                                                                                                                  \
        return OdRxObjectPtr(OdRxObjectImpl<ClassName>::createObject());                                               \
    }                                                                                                                  \
    DRX_DEFINE_MEMBERS_EX(ClassName, ParentName, &ClassName::pseudoConstructor, 0, 0, 0, DxfName, OD_T(""))

// An abstract class (or an interface): no objects of its own.
#define DRX_DEFINE_ABSTRACT(ClassName, ParentName)                                                                     \
    OdRxObjectPtr ClassName::pseudoConstructor() { return OdRxObjectPtr(); }                                           \
    DRX_DEFINE_MEMBERS_EX(ClassName, ParentName, nullptr, 0, 0, 0, OD_T(""), OD_T(""))
