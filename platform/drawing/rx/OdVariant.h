/*
 * Holds at most one value from a fixed set of types in a std::variant, and starts out empty.
 * Setters replace the held value whatever its type. Getters return the value only when the held
 * type matches exactly, and throw otherwise.
 */
#pragma once

// A value of one of the runtime's simple types. Reading it as another type throws
// OdError(eInvalidInput).

#include "OdRxObject.h"
#include "OdString.h"

#include <variant>

class OdVariant {
public:
    // The order matches the alternatives of m_value, so varType() can cast the variant's index
    // directly; kVoid is the empty std::monostate at index 0.
    enum Type { kVoid, kString, kBool, kInt8, kInt16, kInt32, kInt64, kDouble, kRxObjectPtr };

    OdVariant() = default;
    // A text is stored only when passed as an OdString; under the language's conversion rules a
    // raw character pointer picks the bool constructor.
    OdVariant(const OdString& value) : m_value(value) {}
    OdVariant(bool value) : m_value(value) {}
    OdVariant(OdInt8 value) : m_value(value) {}
    OdVariant(OdInt16 value) : m_value(value) {}
    OdVariant(OdInt32 value) : m_value(value) {}
    OdVariant(OdInt64 value) : m_value(value) {}
    OdVariant(double value) : m_value(value) {}
    OdVariant(const OdRxObjectPtr& value) : m_value(value) {}

    Type varType() const { return static_cast<Type>(m_value.index()); }
    bool isEmpty() const { return varType() == kVoid; }

    // Returns a reference into the variant, valid until the next setter replaces the value.
    const OdString& getString() const { return get<OdString>(); }
    bool getBool() const { return get<bool>(); }
    OdInt8 getInt8() const { return get<OdInt8>(); }
    OdInt16 getInt16() const { return get<OdInt16>(); }
    OdInt32 getInt32() const { return get<OdInt32>(); }
    OdInt64 getInt64() const { return get<OdInt64>(); }
    double getDouble() const { return get<double>(); }
    OdRxObjectPtr getRxObjectPtr() const { return get<OdRxObjectPtr>(); }

    OdVariant& setString(const OdString& value) { m_value = value; return *this; }
    OdVariant& setBool(bool value) { m_value = value; return *this; }
    OdVariant& setInt8(OdInt8 value) { m_value = value; return *this; }
    OdVariant& setInt16(OdInt16 value) { m_value = value; return *this; }
    OdVariant& setInt32(OdInt32 value) { m_value = value; return *this; }
    OdVariant& setInt64(OdInt64 value) { m_value = value; return *this; }
    OdVariant& setDouble(double value) { m_value = value; return *this; }
    OdVariant& setRxObjectPtr(const OdRxObjectPtr& value) { m_value = value; return *this; }

private:
    template <class T>
    const T& get() const
    {
        // There is no conversion between types: after setInt32(5), getInt64() finds no OdInt64 and
        // throws.
        if (const T* value = std::get_if<T>(&m_value))
            return *value;
        throw OdError(eInvalidInput);
    }

    std::variant<std::monostate, OdString, bool, OdInt8, OdInt16, OdInt32, OdInt64, double, OdRxObjectPtr> m_value;
};
