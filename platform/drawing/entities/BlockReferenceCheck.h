#pragma once

// What is wrong with the block references of a drawing as read, one text each
// for the drawing's warnings: references naming a block the drawing lacks (they
// are kept and draw nothing), and blocks that insert themselves, directly or
// through others (drawn once: the reference that repeats a block on its path is
// left out by every walk into blocks).

#include "OdString.h"

#include <vector>

class OdDbDatabase;

namespace DrawingRuntime {

std::vector<OdString> blockReferenceWarnings(OdDbDatabase* database);

} // namespace DrawingRuntime
