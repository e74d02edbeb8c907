#pragma once

// A filled quadrilateral (a triangle when its last two corners coincide) in the
// plane of its normal; corners in world coordinates, filed in the plane's.

#include "OdDbQuadrilateral.h"

class OdDbTrace : public OdDbQuadrilateral {
    DRX_DECLARE_MEMBERS(OdDbTrace);

public:
    OdDbTrace() = default;
};

using OdDbTracePtr = OdSmartPtr<OdDbTrace>;
