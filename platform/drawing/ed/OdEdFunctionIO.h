#pragma once

// Parameters and results of a command run as a function (an expression typed at
// a prompt hands its values back through it).

#include "OdRxClass.h"
#include "OdRxObject.h"

class OdEdFunctionIO : public OdRxObject
{
    DRX_DECLARE_MEMBERS(OdEdFunctionIO);

public:
    virtual void setParam(OdRxObject* param) = 0;
    virtual OdRxObjectPtr param() = 0;
    virtual void setResult(OdRxObject* result) = 0;
    virtual OdRxObjectPtr result() = 0;
};

using OdEdFunctionIOPtr = OdSmartPtr<OdEdFunctionIO>;
