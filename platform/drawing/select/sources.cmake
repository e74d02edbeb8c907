# Selection sets and object snap: the snap points of each kind of entity and the
# geometry they share.
set(DRAWING_SELECT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/EntityOsnapCurves.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EntityOsnapOthers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EntityOsnapPolylines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OdDbSelectionSet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OdDbSelectionSet.h
    ${CMAKE_CURRENT_LIST_DIR}/OsnapGeometry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OsnapGeometry.h
)
