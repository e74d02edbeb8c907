// The extents of a block table record, from its entities: defined with the
// entities, which know which of them are viewports. Blocks nested in it are
// measured once each, however often they are placed.

#include "NestedExtents.h"
#include "OdDbBlockTable.h"
#include "OdDbObjectIterator.h"
#include "OdDbViewport.h"

OdResult OdDbBlockTableRecord::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    DrawingRuntime::NestedExtents nesting;
    OdGeExtents3d box;
    for (OdDbObjectIteratorPtr it = newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        OdGeExtents3d part;
        if (!entity.isNull() && OdDbViewport::cast(entity.get()).isNull() && entity->getGeomExtents(part) == eOk
            && part.isValidExtents())
            box.addExt(part);
    }
    if (!box.isValidExtents())
        return eInvalidExtents;
    extents = box;
    return eOk;
}
