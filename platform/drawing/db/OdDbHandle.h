#pragma once

// The 64-bit handle of a database object: unique in its database, kept in files.

#include "OdPlatform.h"
#include "OdString.h"

class OdDbHandle {
public:
    OdDbHandle() = default;
    OdDbHandle(OdUInt64 value) : m_value(value) {}
    // From hexadecimal text; text that is not a handle gives the null handle.
    explicit OdDbHandle(const OdString& hex);

    bool isNull() const { return m_value == 0; }
    OdUInt64 value() const { return m_value; }
    operator OdUInt64() const { return m_value; }
    OdString ascii() const; // upper-case hexadecimal
    OdDbHandle& operator++()
    {
        ++m_value;
        return *this;
    }
    bool operator==(const OdDbHandle& other) const { return m_value == other.m_value; }
    bool operator!=(const OdDbHandle& other) const { return m_value != other.m_value; }
    bool operator<(const OdDbHandle& other) const { return m_value < other.m_value; }

private:
    OdUInt64 m_value = 0;
};
