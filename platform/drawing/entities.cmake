# Entities beyond the core ones (lines, points, polylines): each in its own
# source and header, with its DWG and DXF filing.
set(DRAWING_ENTITY_SOURCES
    include/OdDbCircle.h
    src/entities/EntityDxf.h
    src/entities/EntityDxf.cpp
    src/entities/EntityClasses.cpp
    src/entities/OdDbEntityDxf.cpp
    src/entities/OdDbCircle.cpp
)
