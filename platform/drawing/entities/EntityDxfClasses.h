#pragma once

// The class of an exchange-format entity record whose name several classes share:
// POLYLINE and VERTEX by their flags (group 70), DIMENSION by its type (group 70),
// INSERT by its row and column counts. Null for any other name.

#include "OdRxClass.h"
#include "OdString.h"

namespace DrawingRuntime {

struct EntityRecordFlags {
    int flags = 0;   // group 70
    int columns = 1; // INSERT: group 70
    int rows = 1;    // INSERT: group 71
};

OdRxClass* entityClassForRecord(const OdString& dxfName, const EntityRecordFlags& flags);

} // namespace DrawingRuntime
