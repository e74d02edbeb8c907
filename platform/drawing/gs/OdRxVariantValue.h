#pragma once

// A variant as a runtime object, for dictionaries of properties (a device's
// "WindowHWND" and "RegenCoef").

#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdVariant.h"

class OdRxVariantValue : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdRxVariantValue);

public:
    OdRxVariantValue() = default;
    const OdVariant& value() const { return m_value; }
    OdVariant& value() { return m_value; }
    void setValue(const OdVariant& value) { m_value = value; }

    // A new reference-counted value.
    static OdSmartPtr<OdRxVariantValue> create(const OdVariant& value);

private:
    OdVariant m_value;
};

using OdRxVariantValuePtr = OdSmartPtr<OdRxVariantValue>;
