/*
 * Holds the shared default tolerance, which can be changed, and a constant zero tolerance.
 */
#include "OdGeTol.h"

OdGeTol OdGeContext::gTol{OdGeTol::kDefault};
const OdGeTol OdGeContext::gZeroTol{0.0};
