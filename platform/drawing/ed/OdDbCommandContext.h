#pragma once

// The command context of a drawing: the drawing database and its user input,
// and highlighting and visibility of selections.

#include "OdDbUserIO.h"
#include "OdEdCommandContext.h"

class OdDbDatabase;
class OdDbSelectionSet;

class OdDbCommandContext : public OdEdCommandContext
{
    DRX_DECLARE_MEMBERS(OdDbCommandContext);

public:
    OdDbUserIO* userIO() override = 0;
    // Throws OdError(eNoDatabase) when the context has no drawing database.
    virtual OdDbDatabase* database() = 0;
    virtual void highlight(OdDbSelectionSet* selection, bool on = true) const = 0;
    virtual void setVisible(OdDbSelectionSet* selection, bool visible) const = 0;
};

using OdDbCommandContextPtr = OdSmartPtr<OdDbCommandContext>;
