/*
 * Registers the built-in entity classes and picks the concrete class for exchange-format records
 * whose name several classes share. Registration calls each class's desc function in a fixed order
 * and is handed to a LayerClasses object for the entity layer. The record lookup reads the flags
 * and the row and column counts gathered from a record. It returns one of those registered
 * descriptors, or null for any name it does not handle.
 */
#include "BuiltInClasses.h"
#include "EntityDxfClasses.h"
#include "OdDb2dPolyline.h"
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
#include "OdDbDimension.h"
#include "OdDbEllipse.h"
#include "OdDbFace.h"
#include "OdDbRay.h"
#include "OdDbSolid.h"
#include "OdDbTrace.h"
#include "OdDbXline.h"
#include "OdDbLine.h"
#include "OdDbPoint.h"
#include "OdDbPolyline.h"
#include "OdDbPolyFaceMesh.h"
#include "OdDbPolygonMesh.h"

namespace DrawingRuntime {

namespace {

// Each desc is called only for its effect; the class pointers it returns are not kept.
void registerEntityClasses()
{
    // Parents first, as the registered chain needs them.
    OdRxClass* (*const records[])() = {
        &OdDbLine::desc, &OdDbPoint::desc, &OdDbPolyline::desc, &OdDbVertex::desc, &OdDb2dVertex::desc,
        &OdDb2dPolyline::desc,
        &OdDbCircle::desc, &OdDb3dPolylineVertex::desc, &OdDb3dPolyline::desc, &OdDbPolyFaceMeshVertex::desc,
        &OdDbFaceRecord::desc, &OdDbPolyFaceMesh::desc, &OdDbPolygonMeshVertex::desc, &OdDbPolygonMesh::desc,
        &OdDbArc::desc, &OdDbEllipse::desc, &OdDbSolid::desc, &OdDbTrace::desc, &OdDbFace::desc, &OdDbRay::desc,
        &OdDbXline::desc, &OdDbText::desc, &OdDbAttributeDefinition::desc, &OdDbAttribute::desc, &OdDbMText::desc,
        &OdDbBlockReference::desc, &OdDbMInsertBlock::desc, &OdDbSpline::desc, &OdDbHatch::desc,
        &OdDbLeader::desc, &OdDbViewport::desc, &OdDbRasterImage::desc, &OdDbWipeout::desc,
        &OdDbDimension::desc, &OdDbAlignedDimension::desc, &OdDbRotatedDimension::desc, &OdDbRadialDimension::desc,
        &OdDbDiametricDimension::desc, &OdDb2LineAngularDimension::desc, &OdDb3PointAngularDimension::desc,
        &OdDbOrdinateDimension::desc, &OdDbArcDimension::desc,
    };
    for (auto record : records)
        record();
}

// Binds the registration function to the entity layer; the object is built during static
// initialisation of this file.
const LayerClasses g_entityClasses(ClassLayer::Entities, &registerEntityClasses);

} // namespace

} // namespace DrawingRuntime

namespace DrawingRuntime {

OdRxClass* entityClassForRecord(const OdString& dxfName, const EntityRecordFlags& record)
{
    const int flags = record.flags;
    // Made once: a file may have many records of these names.
    static const OdString polylineName(OD_T("POLYLINE")), vertexName(OD_T("VERTEX")),
        dimensionName(OD_T("DIMENSION")), insertName(OD_T("INSERT"));
    // Bit 64 is tested before 16 and 8, so flags 72 (64 + 8) give a polyface mesh, not a 3D
    // polyline. With none of the three set, the record is a 2D polyline.
    if (dxfName == polylineName) {
        if (flags & 64)
            return OdDbPolyFaceMesh::desc();
        if (flags & 16)
            return OdDbPolygonMesh::desc();
        if (flags & 8)
            return OdDb3dPolyline::desc();
        return OdDb2dPolyline::desc();
    }
    if (dxfName == vertexName) {
        // For VERTEX, bits 128 and 64 decide first: 128 alone gives a face record and both give a
        // polyface-mesh vertex. After that, 64 alone and then 32 are tried, and flags 0 give a 2D
        // vertex.
        if ((flags & 128) && !(flags & 64))
            return OdDbFaceRecord::desc();
        if ((flags & 128) && (flags & 64))
            return OdDbPolyFaceMeshVertex::desc();
        if (flags & 64)
            return OdDbPolygonMeshVertex::desc();
        if (flags & 32)
            return OdDb3dPolylineVertex::desc();
        return OdDb2dVertex::desc();
    }
    if (dxfName == dimensionName) {
        // Only the low four bits pick the class, so flags 33 give 1 and an aligned dimension. 0
        // and every value from 7 to 15 fall to the rotated dimension.
        switch (flags & 15) {
        case 1: return OdDbAlignedDimension::desc();
        case 2: return OdDb2LineAngularDimension::desc();
        case 3: return OdDbDiametricDimension::desc();
        case 4: return OdDbRadialDimension::desc();
        case 5: return OdDb3PointAngularDimension::desc();
        case 6: return OdDbOrdinateDimension::desc();
        default: return OdDbRotatedDimension::desc();
        }
    }
    // More than one row or column makes a multiple insert; the defaults of 1 give a plain block
    // reference.
    if (dxfName == insertName)
        return record.columns > 1 || record.rows > 1 ? OdDbMInsertBlock::desc() : OdDbBlockReference::desc();
    return nullptr;
}

} // namespace DrawingRuntime
