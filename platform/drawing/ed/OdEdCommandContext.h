#pragma once

// What a running command receives: its input, its function parameters, the
// database it works on and named objects kept across commands.

#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdString.h"

class OdEdUserIO;
class OdEdFunctionIO;

class OdEdCommandContext : public OdRxObject
{
    DRX_DECLARE_MEMBERS(OdEdCommandContext);

public:
    virtual OdEdUserIO* userIO() = 0;
    virtual OdEdFunctionIO* funcIO() = 0;
    virtual OdRxObject* baseDatabase() = 0;
    // A null object removes the key.
    virtual void setArbitraryData(const OdString& key, OdRxObject* data) = 0;
    // Null when nothing is stored under the key.
    virtual OdRxObjectPtr arbitraryData(const OdString& key) const = 0;
};

using OdEdCommandContextPtr = OdSmartPtr<OdEdCommandContext>;
