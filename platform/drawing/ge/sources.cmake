# The geometry layer of the drawing runtime.
set(DRAWING_GE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/OdGeExport.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGeTol.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGeContext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OdGeVector2d.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGePoint2d.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGeVector3d.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGePoint3d.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGeMatrix3d.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGeMatrix3d.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OdGeExtents2d.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGeExtents3d.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGeInterval.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGeLine3d.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGePlane.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGePlane.cpp
)
