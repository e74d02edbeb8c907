#pragma once

// A filled quadrilateral (a triangle when its last two corners coincide) in the
// plane of its normal; corners in world coordinates, filed in the plane's.

#include "OdDbQuadrilateral.h"

class OdDbSolid : public OdDbQuadrilateral {
    DRX_DECLARE_MEMBERS(OdDbSolid);

public:
    OdDbSolid() = default;
};

using OdDbSolidPtr = OdSmartPtr<OdDbSolid>;
