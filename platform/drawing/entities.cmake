# Entities beyond the core ones (lines, points, polylines): each in its own
# source and header, with its DWG and DXF filing.
set(DRAWING_ENTITY_SOURCES
    include/OdDbCircle.h
    include/OdDb3dPolyline.h
    include/OdDbPolyFaceMesh.h
    include/OdDbPolygonMesh.h
    include/OdDbArc.h
    include/OdDbEllipse.h
    include/OdDbSolid.h
    include/OdDbTrace.h
    include/OdDbFace.h
    include/OdDbRay.h
    include/OdDbXline.h
    src/entities/OwnedEntities.h
    src/entities/EntityDxf.h
    src/entities/EntityDxf.cpp
    src/entities/EntityClasses.cpp
    src/entities/OdDbEntityDxf.cpp
    src/entities/OdDbCircle.cpp
    src/entities/CoreEntitiesDxf.cpp
    src/entities/OdDb3dPolyline.cpp
    src/entities/OdDbMeshes.cpp
    src/entities/OdDbArc.cpp
    src/entities/OdDbEllipse.cpp
    src/entities/OdDbSimpleEntities.cpp
)
