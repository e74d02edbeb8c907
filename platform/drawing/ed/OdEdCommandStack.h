#pragma once

// The process-wide register of commands. Names are looked up without regard to
// letter case ("insertpoint" finds InsertPoint). A name may stand in several
// groups; a look-up without a group takes the group added most recently.

#include "OdEdCommand.h"
#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdString.h"

#include <vector>

class OdEdCommandContext;

class OdEdCommandStack : public OdRxObject
{
    DRX_DECLARE_MEMBERS(OdEdCommandStack);

public:
    // Which names a look-up compares.
    enum LookupFlags : int {
        kGlobal = 1,
        kLocal = 2,
        kGlobalAndLocal = kGlobal | kLocal,
    };

    // Throws OdError(eInvalidInput) for a null command or one without a group or
    // global name, and OdError(eDuplicateKey) when its group already holds a
    // command of that global or local name.
    virtual void addCommand(OdEdCommand* command) = 0;
    // Null when no command has the name. An empty group name searches every group.
    virtual OdEdCommandPtr lookupCmd(const OdString& name, int flags = kGlobalAndLocal,
                                     const OdString& groupName = OdString()) const = 0;
    // Runs the command of that name in the context. Throws OdError(eKeyNotFound)
    // when no command has the name; errors of the command pass to the caller.
    virtual void executeCommand(const OdString& name, OdEdCommandContext* context, int flags = kGlobalAndLocal) = 0;
    // Each answers whether a command was removed.
    virtual bool removeCmd(const OdString& groupName, const OdString& globalName) = 0;
    virtual bool removeCmd(OdEdCommand* command) = 0;
    virtual bool removeGroup(const OdString& groupName) = 0;
    // The registered commands, newest group first, each group in adding order.
    virtual std::vector<OdEdCommandPtr> commands() const = 0;
};

using OdEdCommandStackPtr = OdSmartPtr<OdEdCommandStack>;

// The command stack of the process.
OdEdCommandStackPtr odedRegCmds();
