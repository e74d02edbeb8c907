#pragma once

// Turns a device into the views of a drawing's current layout.

#include "OdGsLayoutHelper.h"

class OdGiContextForDbDatabase;

class OdDbGsManager {
public:
    // The current layout of the context's database on the device: a model layout gets
    // one view from the active viewport record; a paper layout gets a paper view and
    // one view per viewport entity that is on, clipped to it. Each view shows the
    // layout's block (or model space) through one model of the device, when the
    // context enables models. Null for a null device or a context without a database.
    static OdGsLayoutHelperPtr setupActiveLayoutViews(OdGsDevice* device, OdGiContextForDbDatabase* context);
    // The same for a named layout.
    static OdGsLayoutHelperPtr setupLayoutViews(const OdDbObjectId& layoutId, OdGsDevice* device,
                                                OdGiContextForDbDatabase* context);
};
