#pragma once

// A command run by name. Each command belongs to a group and has a global name
// (what is typed) and a local name (a translated one; the global name unless a
// command says otherwise).

#include "OdPlatform.h"
#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdString.h"

class OdEdCommandContext;

class OdEdCommand : public OdRxObject
{
    DRX_DECLARE_MEMBERS(OdEdCommand);

public:
    virtual const OdString groupName() const = 0;
    virtual const OdString globalName() const = 0;
    virtual const OdString localName() const { return globalName(); }
    virtual void execute(OdEdCommandContext* context) = 0;
    virtual OdInt32 flags() const { return 0; }
};

using OdEdCommandPtr = OdSmartPtr<OdEdCommand>;
