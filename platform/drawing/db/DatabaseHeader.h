#pragma once

// The header values of a database, kept as an object of the database so that undo
// and transactions cover them like any other change.

#include "OdDbDatabase.h"
#include "OdResBuf.h"

#include <vector>

namespace DrawingRuntime {

class DatabaseHeader : public OdDbObject {
    DRX_DECLARE_MEMBERS(DatabaseHeader);

public:
    DatabaseHeader() = default;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

    bool tileMode = true;
    OdDbObjectId clayer;
    OdCmColor cecolor;
    OdDbObjectId celtype;
    double celtscale = 1.0;
    OdDb::LineWeight celweight = OdDb::kLnWtByLayer;
    double ltscale = 1.0;
    bool psltscale = true;
    OdGePoint3d extmin{1.0e20, 1.0e20, 1.0e20};
    OdGePoint3d extmax{-1.0e20, -1.0e20, -1.0e20};
    OdGePoint2d limmin{0.0, 0.0};
    OdGePoint2d limmax{12.0, 9.0};
    bool limcheck = false;
    double angbase = 0.0;
    double textsize = 0.2;
    OdDbObjectId textstyle;
    OdInt16 pdmode = 0;
    double pdsize = 0.0;
    bool lwdisplay = false;
    OdInt32 codePage = 0;
    OdDb::MeasurementValue measurement = OdDb::kEnglish;
    bool pstylemode = true;
    OdGePoint3d insbase;
    OdDbDate tdcreate;
    OdDbDate tdupdate;
    // The same moments in universal time.
    OdDbDate tducreate;
    OdDbDate tduupdate;
    OdDbObjectId currentLayout;
    OdDbObjectId paperSpaceBlock;
    // Header variables of a read file that no field holds, kept whole so that a
    // written file has them again.
    struct OtherVariable {
        OdString name;
        OdResBufPtr values;
        bool planar = false; // its points have no z value
    };
    std::vector<OtherVariable> otherVariables;
    // What the drawing was read from: its file version and preview picture (not
    // filed: they describe the file, not the drawing).
    OdString originalVersion;
    OdUInt8Array preview;
};

} // namespace DrawingRuntime
