#pragma once

// A point tracker that chooses the snap modes for each entity itself and learns
// where the snap engine snapped: the engine fills the fields below as it finds
// candidates.

#include "OdArray.h"
#include "OdDbObjectId.h"
#include "OdDbOsnapMode.h"
#include "OdEdInputTracker.h"

class OdDbEntity;

class OdEdPointTrackerWithSnapInfo : public OdEdPointTracker
{
    DRX_DECLARE_MEMBERS(OdEdPointTrackerWithSnapInfo);

public:
    // Whether snap points of the entity are wanted at all.
    virtual bool acceptsSnapEntity(const OdDbEntity* entity) const = 0;
    // The modes to try on the entity, in the order given.
    virtual void snapModesFor(const OdDbEntity* entity, OdArray<OdDb::OsnapMode>& modes) const = 0;

    bool m_bValid = false;     // a snap point was found
    OdDbObjectId m_entityId;   // the entity that last gave snap points
    OdGePoint3d m_point;       // the snap point
    int m_mode = 0;            // its OdDb::OsnapMode
    OdGsMarker m_marker = 0;   // the selection marker of the entity that gave snap points
};

using OdEdPointTrackerWithSnapInfoPtr = OdSmartPtr<OdEdPointTrackerWithSnapInfo>;
