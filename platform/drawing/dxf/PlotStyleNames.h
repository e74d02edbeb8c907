#pragma once

// The named plot styles of a drawing: the entries of the named-objects dictionary
// "ACAD_PLOTSTYLENAME" (a dictionary with a default, which the runtime keeps as
// read), each a name and the object layers point at by handle.

#include "OdDbObjectId.h"
#include "OdString.h"

#include <utility>
#include <vector>

class OdDbDatabase;

namespace DrawingRuntime {

std::vector<std::pair<OdString, OdDbObjectId>> plotStyleNames(OdDbDatabase* database);

} // namespace DrawingRuntime
