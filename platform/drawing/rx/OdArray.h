/*
 * Wraps std::vector<T> behind the runtime's array interface, with sizes and indices as unsigned
 * int. Indexed accessors such as at, getAt, setAt, first, last and swap all go through operator[]
 * or check, so they share one bounds rule; insertAt and removeSubArray make their own checks. The
 * physical-length names map to the vector's capacity and the logical-length names to its size.
 */
#pragma once

// Growable array of values with the runtime's index-based operations. Indices are
// checked: a bad index throws OdError(eInvalidIndex) instead of touching memory.

#include "OdPlatform.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

[[noreturn]] void odThrowInvalidIndex();

template <class T>
class OdArray {
public:
    using size_type = unsigned int;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    OdArray() = default;
    // Reserves capacity only, so the array starts empty and indexing it still throws until items
    // are appended.
    explicit OdArray(size_type physicalLength) { m_items.reserve(physicalLength); }
    OdArray(std::initializer_list<T> items) : m_items(items) {}

    size_type size() const { return static_cast<size_type>(m_items.size()); }
    size_type length() const { return size(); }
    size_type logicalLength() const { return size(); }
    size_type physicalLength() const { return static_cast<size_type>(m_items.capacity()); }
    bool isEmpty() const { return m_items.empty(); }
    bool empty() const { return m_items.empty(); }

    T& operator[](size_type index) { check(index); return m_items[index]; }
    const T& operator[](size_type index) const { check(index); return m_items[index]; }
    T& at(size_type index) { return (*this)[index]; }
    const T& at(size_type index) const { return (*this)[index]; }
    const T& getAt(size_type index) const { return (*this)[index]; }
    OdArray& setAt(size_type index, const T& value) { (*this)[index] = value; return *this; }
    T& first() { return (*this)[0]; }
    const T& first() const { return (*this)[0]; }
    // On an empty array size() - 1 wraps to the largest unsigned value, which check rejects, so
    // last throws instead of reading.
    T& last() { return (*this)[size() - 1]; }
    const T& last() const { return (*this)[size() - 1]; }

    // Returns the new element's index: appending to a 3-item array returns 3.
    size_type append(const T& value) { m_items.push_back(value); return size() - 1; }
    OdArray& append(const OdArray& other)
    {
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        return *this;
    }
    void push_back(const T& value) { m_items.push_back(value); }
    void push_back(T&& value) { m_items.push_back(std::move(value)); }
    OdArray& insertAt(size_type index, const T& value)
    {
        // An index equal to size is allowed and appends at the end: with 3 items, 3 is valid and 4
        // throws.
        if (index > size())
            odThrowInvalidIndex();
        m_items.insert(m_items.begin() + index, value);
        return *this;
    }
    OdArray& removeAt(size_type index)
    {
        check(index);
        m_items.erase(m_items.begin() + index);
        return *this;
    }
    // Both bounds are inclusive: removeSubArray(1, 2) on five items erases items 1 and 2 and
    // leaves three.
    OdArray& removeSubArray(size_type first, size_type last)
    {
        if (first > last || last >= size())
            odThrowInvalidIndex();
        m_items.erase(m_items.begin() + first, m_items.begin() + last + 1);
        return *this;
    }
    OdArray& removeFirst() { return removeAt(0); }
    // The same wrap as last applies here, so removeLast on an empty array throws eInvalidIndex.
    OdArray& removeLast() { return removeAt(size() - 1); }
    // Removes only the first item that compares equal.
    bool remove(const T& value)
    {
        auto it = std::find(m_items.begin(), m_items.end(), value);
        if (it == m_items.end())
            return false;
        m_items.erase(it);
        return true;
    }
    bool contains(const T& value) const { return std::find(m_items.begin(), m_items.end(), value) != m_items.end(); }
    // Scans forward from start; a start at or past size finds nothing and leaves foundAt
    // untouched.
    bool find(const T& value, size_type& foundAt, size_type start = 0) const
    {
        for (size_type i = start; i < size(); ++i) {
            if (m_items[i] == value) {
                foundAt = i;
                return true;
            }
        }
        return false;
    }
    OdArray& clear() { m_items.clear(); return *this; }
    OdArray& resize(size_type length) { m_items.resize(length); return *this; }
    OdArray& resize(size_type length, const T& value) { m_items.resize(length, value); return *this; }
    // Growing fills the new slots with value-initialised T, and shrinking drops trailing items.
    OdArray& setLogicalLength(size_type length) { return resize(length); }
    // Only ever raises capacity; a length below the current capacity leaves it as is.
    OdArray& setPhysicalLength(size_type length) { m_items.reserve(length); return *this; }
    void reserve(size_type length) { m_items.reserve(length); }
    OdArray& reverse() { std::reverse(m_items.begin(), m_items.end()); return *this; }
    OdArray& swap(size_type a, size_type b)
    {
        check(a);
        check(b);
        std::swap(m_items[a], m_items[b]);
        return *this;
    }

    // Raw access with no checking; the pointer goes stale after any call that reallocates or
    // shifts items.
    T* asArrayPtr() { return m_items.data(); }
    const T* asArrayPtr() const { return m_items.data(); }
    const T* getPtr() const { return m_items.data(); }

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    bool operator==(const OdArray& other) const { return m_items == other.m_items; }
    bool operator!=(const OdArray& other) const { return m_items != other.m_items; }

    const std::vector<T>& toStdVector() const { return m_items; }

private:
    // The single bounds rule for indexed access: the index must be below size.
    void check(size_type index) const
    {
        if (index >= m_items.size())
            odThrowInvalidIndex();
    }

    std::vector<T> m_items;
};

using OdUInt8Array = OdArray<OdUInt8>;
using OdInt32Array = OdArray<OdInt32>;
using OdUInt32Array = OdArray<OdUInt32>;
using OdDoubleArray = OdArray<double>;
