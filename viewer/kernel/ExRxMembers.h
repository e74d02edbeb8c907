/*
 * Two macros supply the run-time class members each kernel class needs. EX_DECLARE_MEMBERS goes
 * inside the class, and EX_DEFINE_MEMBERS goes in its source file; both share the static g_pDesc
 * record pointer. rxInit builds the record under the registered parent's record, and rxUninit
 * deletes it and clears the pointer; each throws through ExRx::failRegistration when the record
 * already exists or is missing. createObject throws eNotInitializedYet until rxInit has run, and
 * getVersion returns the lastKnownVersion that each class must declare.
 */
#pragma once

// Run-time class members of the kernel's classes. Unlike the runtime's own classes,
// whose records exist from first use, a kernel class has a record only between its
// rxInit and its rxUninit: the program registers the classes at start and removes
// them at exit, and a drawing read in between loads their objects as full objects.

#include "OdDiagnostics.h"
#include "OdError.h"
#include "OdPlatform.h"
#include "OdRxClass.h"

#include <cstddef>
#include <new>

// The application names of the class records.
#define EX_APP_NAME_SKETVON OD_T("Sketvon|Description: Teigha Run-time Extension Example")
// Either name can be passed as AppName to EX_DEFINE_MEMBERS, and it becomes the application name
// of the class record. The classes in this document pass EX_APP_NAME_SKETVON.
#define EX_APP_NAME_CUSTOBJS OD_T("ExCustObjs|Description: Teigha Run-time Extension Example")

// Place this at the start of the class body. It opens a public section, so members declared after
// it stay public until the next access specifier. The base class must declare isA and queryX
// virtual, because both are overridden here. cast goes through queryX: a null object gives a null
// pointer, and the class's own record answers with the object itself and one added reference,
// which cast takes over through kOdRxObjAttach. Otherwise a protocol extension on the record
// answers, and failing that the registered parent does. Before rxInit, every query goes straight
// to the parent.
#define EX_DECLARE_MEMBERS(ClassName)                                                                                  \
public:                                                                                                                \
    static OdRxClass* g_pDesc;                                                                                         \
    static OdRxClass* desc();                                                                                          \
    static OdSmartPtr<ClassName> cast(const OdRxObject* object);                                                       \
    static OdSmartPtr<ClassName> createObject();                                                                       \
    static void rxInit();                                                                                              \
    static void rxInit(AppNameChangeFuncPtr appNameChangeCallback);                                                    \
    static void rxUninit();                                                                                            \
    static OdRxObjectPtr pseudoConstructor();                                                                          \
    static int getVersion();                                                                                           \
    OdRxClass* isA() const override;                                                                                   \
    OdRxObject* queryX(const OdRxClass* protocolClass) const override;                                                 \
    /* Objects live in the runtime's memory, as the runtime's own do. */                                               \
    static void* operator new(std::size_t size);                                                                       \
    static void operator delete(void* memory);

namespace ExRx {

// Throws the runtime's answer to a second registration (313) or to the removal of a
// class that is not registered (255), after the debug report.
[[noreturn]] void failRegistration(const OdChar* className, OdResult code, const char* file, int line);
// Backs the operator new that EX_DEFINE_MEMBERS defines. Memory comes from odrxAlloc, and a null
// result throws std::bad_alloc instead of returning null, as operator new must. This means the new
// in pseudoConstructor never yields a null object. The matching operator delete hands the memory
// back with odrxFree, so both must come from the same allocator. Objects therefore share the
// runtime's heap with the runtime's own objects, and the runtime can release them by reference
// count.
void* allocate(std::size_t size);

} // namespace ExRx

// RegisteredParent is the class whose record the runtime sees as the parent (not
// always the C++ base: see the classes registered directly under OdDbEntity).
#define EX_DEFINE_MEMBERS(ClassName, RegisteredParent, ProxyFlags, DxfName, AppName)                                   \
    OdRxClass* ClassName::g_pDesc = nullptr;                                                                           \
    OdRxClass* ClassName::desc() { return g_pDesc; }                                                                   \
    OdRxClass* ClassName::isA() const { return g_pDesc; }                                                              \
    int ClassName::getVersion() { return ClassName::lastKnownVersion; }                                                \
    OdSmartPtr<ClassName> ClassName::cast(const OdRxObject* object)                                                    \
    {                                                                                                                  \
        if (!object)                                                                                                   \
            return OdSmartPtr<ClassName>();                                                                            \
        return OdSmartPtr<ClassName>(static_cast<ClassName*>(object->queryX(ClassName::desc())), kOdRxObjAttach);     \
    }                                                                                                                  \
    OdRxObject* ClassName::queryX(const OdRxClass* protocolClass) const                                                \
    {                                                                                                                  \
        if (!protocolClass)                                                                                            \
            return nullptr;                                                                                            \
        if (g_pDesc && protocolClass == g_pDesc) {                                                                     \
            OdRxObject* self = const_cast<ClassName*>(this);                                                           \
            self->addRef();                                                                                            \
            return self;                                                                                               \
        }                                                                                                              \
        if (g_pDesc) {                                                                                                 \
            OdRxObjectPtr extension = g_pDesc->getX(protocolClass);                                                    \
            if (!extension.isNull())                                                                                   \
                return extension.detach();                                                                             \
        }                                                                                                              \
        return RegisteredParent::queryX(protocolClass);                                                                \
    }                                                                                                                  \
    OdRxObjectPtr ClassName::pseudoConstructor() { return OdRxObjectPtr(new ClassName, kOdRxObjAttach); }              \
    OdSmartPtr<ClassName> ClassName::createObject()                                                                    \
    {                                                                                                                  \
        if (!g_pDesc)                                                                                                  \
            throw OdError(eNotInitializedYet);                                                                         \
        return OdSmartPtr<ClassName>(g_pDesc->create());                                                               \
    }                                                                                                                  \
    void ClassName::rxInit() { rxInit(nullptr); }                                                                      \
    void ClassName::rxInit(AppNameChangeFuncPtr appNameChangeCallback)                                                 \
    {                                                                                                                  \
        if (g_pDesc)                                                                                                   \
            ExRx::failRegistration(OD_T(#ClassName), eAlreadyInitialized, __FILE__, __LINE__);                         \
        g_pDesc = newOdRxClass(OdString(OD_T(#ClassName)), RegisteredParent::desc(), &ClassName::pseudoConstructor,   \
                               23, OdDb::kMRelease0, ProxyFlags, OdString(DxfName), OdString(AppName),                 \
                               appNameChangeCallback, 0);                                                              \
    }                                                                                                                  \
    void ClassName::rxUninit()                                                                                         \
    {                                                                                                                  \
        if (!g_pDesc)                                                                                                  \
            ExRx::failRegistration(OD_T(#ClassName), eNotInitializedYet, __FILE__, __LINE__);                          \
        deleteOdRxClass(g_pDesc);                                                                                      \
        g_pDesc = nullptr;                                                                                             \
    }                                                                                                                  \
    void* ClassName::operator new(std::size_t size) { return ExRx::allocate(size); }                                   \
    void ClassName::operator delete(void* memory) { odrxFree(memory); }
