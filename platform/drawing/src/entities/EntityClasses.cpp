#include "BuiltInClasses.h"

#include "OdDb3dPolyline.h"
#include "OdDbArc.h"
#include "OdDbAttribute.h"
#include "OdDbAttributeDefinition.h"
#include "OdDbBlockReference.h"
#include "OdDbHatch.h"
#include "OdDbLeader.h"
#include "OdDbMText.h"
#include "OdDbRasterImage.h"
#include "OdDbViewport.h"
#include "OdDbSpline.h"
#include "OdDbText.h"
#include "OdDbCircle.h"
#include "OdDbEllipse.h"
#include "OdDbFace.h"
#include "OdDbRay.h"
#include "OdDbSolid.h"
#include "OdDbTrace.h"
#include "OdDbXline.h"
#include "OdDbPolyFaceMesh.h"
#include "OdDbPolygonMesh.h"

namespace DrawingRuntime {

// Calls the class-record function of each entity class in a fixed order. registerBuiltInClasses
// calls it inside its once-guard, after all core records.
void registerEntityClasses()
{
    // Parents first, as the registered chain needs them.
    OdRxClass* (*const records[])() = {
        &OdDbCircle::desc, &OdDb3dPolylineVertex::desc, &OdDb3dPolyline::desc, &OdDbPolyFaceMeshVertex::desc,
        &OdDbFaceRecord::desc, &OdDbPolyFaceMesh::desc, &OdDbPolygonMeshVertex::desc, &OdDbPolygonMesh::desc,
        &OdDbArc::desc, &OdDbEllipse::desc, &OdDbSolid::desc, &OdDbTrace::desc, &OdDbFace::desc, &OdDbRay::desc,
        &OdDbXline::desc, &OdDbText::desc, &OdDbAttributeDefinition::desc, &OdDbAttribute::desc, &OdDbMText::desc,
        &OdDbBlockReference::desc, &OdDbMInsertBlock::desc, &OdDbSpline::desc, &OdDbHatch::desc,
        &OdDbLeader::desc, &OdDbViewport::desc, &OdDbRasterImage::desc, &OdDbWipeout::desc,
    };
    // Each call is made only for its effect. This function has no guard of its own, so every
    // direct call runs the whole list again.
    for (auto record : records)
        record();
}

} // namespace DrawingRuntime
