#pragma once

// The root of every runtime object: reference counting, the run-time class and the
// protocol-extension lookup along the registered class chain.

#include "OdSmartPtr.h"

#include <atomic>
#include <new>
#include <utility>

class OdRxClass;

class OdRxObject {
public:
    OdRxObject() = default;
    virtual ~OdRxObject();
    OdRxObject(const OdRxObject&) = delete;
    OdRxObject& operator=(const OdRxObject&) = delete;

    virtual void addRef() = 0;
    virtual void release() = 0;
    virtual long numRefs() const;

    static OdRxClass* desc();
    static OdRxObjectPtr cast(const OdRxObject* object);
    virtual OdRxClass* isA() const;

    // This object (with a reference added) when it is of the asked class, else a
    // protocol extension for it found along the registered parent chain, else null.
    virtual OdRxObject* queryX(const OdRxClass* protocolClass) const;
    // Like queryX but throws OdError_NotThatKindOfClass instead of answering null.
    OdRxObjectPtr x(const OdRxClass* protocolClass) const;
    bool isKindOf(const OdRxClass* someClass) const;

    // Copies the state of another object of the same class; the base has none.
    virtual void copyFrom(const OdRxObject* source);
    // A new object of the same class with the same state.
    virtual OdRxObjectPtr clone() const;
};

// Reference counting for a runtime class; the object is deleted with its last
// reference. Objects start with one reference, which createObject hands over.
template <class T, class TInterface = T>
class OdRxObjectImpl : public T {
public:
    template <class... Args>
    explicit OdRxObjectImpl(Args&&... args) : T(std::forward<Args>(args)...)
    {
    }

    void addRef() override { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release() override
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    long numRefs() const override { return m_refs.load(std::memory_order_relaxed); }

    template <class... Args>
    static OdSmartPtr<TInterface> createObject(Args&&... args)
    {
        return OdSmartPtr<TInterface>(static_cast<TInterface*>(new OdRxObjectImpl(std::forward<Args>(args)...)),
                                      kOdRxObjAttach);
    }

private:
    std::atomic<long> m_refs{1};
};

// An object whose life is not governed by references (a member, a static): counting
// does nothing.
template <class T>
class OdStaticRxObject : public T {
public:
    template <class... Args>
    explicit OdStaticRxObject(Args&&... args) : T(std::forward<Args>(args)...)
    {
    }
    void addRef() override {}
    void release() override {}
    long numRefs() const override { return 1; }
};

template <class T>
void OdSmartPtr<T>::assignChecked(const OdRxObject* object)
{
    if (!object)
        return;
    OdRxObject* found = object->queryX(T::desc());
    if (!found)
        throw OdError_NotThatKindOfClass(object->isA(), T::desc());
    m_object = static_cast<T*>(found);
}

template <class T>
void OdSmartPtr<T>::attachChecked(const OdRxObject* object)
{
    if (!object)
        return;
    OdRxObject* found = object->queryX(T::desc());
    const OdRxClass* objectClass = object->isA();
    // The caller's reference is handed over even when the cast fails.
    const_cast<OdRxObject*>(object)->release();
    if (!found)
        throw OdError_NotThatKindOfClass(objectClass, T::desc());
    m_object = static_cast<T*>(found);
}
