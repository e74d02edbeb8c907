#pragma once

// The interface of an expression evaluator module. None is built in: loading
// "OdLsp" gives a null module, and callers fall back on their own reading of
// the expressions they know.

#include "OdRxModule.h"
#include "OdString.h"

class OdEdCommandContext;

class OdEdLispModule : public OdRxModule
{
    DRX_DECLARE_MEMBERS(OdEdLispModule);

public:
    // Evaluates an expression typed in the context; its value goes to the
    // context's function result.
    virtual void evaluate(OdEdCommandContext* context, const OdString& expression) = 0;
};

using OdEdLispModulePtr = OdSmartPtr<OdEdLispModule>;
