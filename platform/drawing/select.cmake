# Picking and object snap: the snap points of each kind of entity and the geometry
# they share, hit testing on display lists, and the highlight style.
set(DRAWING_SELECT_SOURCES
    select/OsnapGeometry.h
    select/OsnapGeometry.cpp
    select/EntityOsnapCurves.cpp
    select/EntityOsnapPolylines.cpp
    select/EntityOsnapOthers.cpp
    select/OdGsSelectionReactor.h
    select/GsHitTest.h
    select/GsHitTest.cpp
    select/OdGsHighlightStyle.h
    select/OdGsHighlightStyle.cpp
)
