# Picking and object snap: the snap points of each kind of entity and the
# geometry they share.
set(DRAWING_SELECT_SOURCES
    select/OsnapGeometry.h
    select/OsnapGeometry.cpp
    select/EntityOsnapCurves.cpp
    select/EntityOsnapPolylines.cpp
    select/EntityOsnapOthers.cpp
)
