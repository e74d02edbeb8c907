/*
 * A smart pointer holding at most one reference to a runtime object. Upcast constructors add a
 * reference, or with kOdRxObjAttach take over the caller's. Downcast constructors ask queryX for
 * T's class, so the held pointer may be an extension object rather than the object passed.
 * Assignments build a temporary and swap, so the old reference is released when the temporary is
 * destroyed.
 */
#pragma once

// Reference-counting pointer to runtime objects. Constructing from a pointer of a
// base class checks the object's class through queryX and throws
// OdError_NotThatKindOfClass when it does not fit; upcasts need no check.

#include "OdError.h"

#include <cstddef>
#include <type_traits>
#include <utility>

class OdRxObject;
class OdRxClass;

// Passed to take over a reference the caller already holds.
enum OdRxObjMod { kOdRxObjAttach };

template <class T>
class OdSmartPtr {
    template <class U>
    using Upcast = std::enable_if_t<std::is_convertible_v<U*, T*>, int>;
    template <class U>
    using Downcast = std::enable_if_t<!std::is_convertible_v<U*, T*> && std::is_convertible_v<U*, const OdRxObject*>, int>;

public:
    OdSmartPtr() = default;
    OdSmartPtr(std::nullptr_t) {}
    ~OdSmartPtr() { release(); }

    template <class U, Upcast<U> = 0>
    OdSmartPtr(const U* object) : m_object(const_cast<U*>(object)) { addRef(); }
    template <class U, Upcast<U> = 0>
    OdSmartPtr(const U* object, OdRxObjMod) : m_object(const_cast<U*>(object)) {}
    template <class U, Downcast<U> = 0>
    OdSmartPtr(const U* object) { assignChecked(object); }
    template <class U, Downcast<U> = 0>
    OdSmartPtr(const U* object, OdRxObjMod) { attachChecked(object); }

    OdSmartPtr(const OdSmartPtr& other) : m_object(other.m_object) { addRef(); }
    // The source is left null and no count changes.
    OdSmartPtr(OdSmartPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <class U, Upcast<U> = 0>
    OdSmartPtr(const OdSmartPtr<U>& other) : m_object(other.get()) { addRef(); }
    template <class U, Upcast<U> = 0>
    OdSmartPtr(OdSmartPtr<U>&& other) noexcept : m_object(other.detach()) {}
    template <class U, Downcast<U> = 0>
    OdSmartPtr(const OdSmartPtr<U>& other) { assignChecked(other.get()); }

    OdSmartPtr& operator=(const OdSmartPtr& other)
    {
        // Copy and swap: the copy adds its reference before the old one is released in its
        // destructor, so self-assignment works.
        OdSmartPtr copy(other);
        std::swap(m_object, copy.m_object);
        return *this;
    }
    OdSmartPtr& operator=(OdSmartPtr&& other) noexcept
    {
        OdSmartPtr moved(std::move(other));
        std::swap(m_object, moved.m_object);
        return *this;
    }
    template <class U>
    OdSmartPtr& operator=(const OdSmartPtr<U>& other) { return *this = OdSmartPtr(other); }
    template <class U>
    OdSmartPtr& operator=(const U* object) { return *this = OdSmartPtr(object); }
    OdSmartPtr& operator=(std::nullptr_t) { release(); return *this; }

    // Takes over one reference the caller holds.
    void attach(const T* object)
    {
        release();
        m_object = const_cast<T*>(object);
    }
    // Hands the reference to the caller.
    T* detach() { return std::exchange(m_object, nullptr); }
    void release()
    {
        // The member is cleared before release is called, so code run during release sees a null
        // pointer here.
        if (T* object = std::exchange(m_object, nullptr))
            object->release();
    }

    T* get() const { return m_object; }
    // Throws OdError(eNullObjectPointer) instead of dereferencing null; get() does not check.
    T* operator->() const;
    T& operator*() const { return *operator->(); }
    // Implicit conversion to a raw pointer; no reference is added.
    operator T*() const { return m_object; }
    bool isNull() const { return m_object == nullptr; }

private:
    void addRef()
    {
        if (m_object)
            m_object->addRef();
    }
    void assignChecked(const OdRxObject* object);
    void attachChecked(const OdRxObject* object);

    T* m_object = nullptr;
};

template <class T>
T* OdSmartPtr<T>::operator->() const
{
    if (!m_object)
        throw OdError(eNullObjectPointer);
    return m_object;
}

using OdRxObjectPtr = OdSmartPtr<OdRxObject>;

// The checked casts need the complete object class.
#include "OdRxObject.h"
