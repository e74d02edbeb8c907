#pragma once

// The protocol extension of databases for services that do not depend on the kind
// of database: here the units formatter the prompts and the input parsers use.
// Registered for OdDbDatabase with the runtime's classes.

#include "OdRxClass.h"
#include "OdRxObject.h"

class OdUnitsFormatter;

class OdDbBaseDatabasePE : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdDbBaseDatabasePE);

public:
    OdDbBaseDatabasePE() = default;
    // The formatter of the database; OdError_NotThatKindOfClass for an object that
    // is no OdDbDatabase, OdError(eNullObjectPointer) for none.
    virtual OdUnitsFormatter& formatter(OdRxObject* database) const;
};

using OdDbBaseDatabasePEPtr = OdSmartPtr<OdDbBaseDatabasePE>;
