# DXF reading and writing, the DXF filer and opening DWG files through the
# import process.
set(DRAWING_DXF_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DwgImport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DxfGroupSource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DxfGroupSource.h
    ${CMAKE_CURRENT_LIST_DIR}/DxfItems.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DxfItems.h
    ${CMAKE_CURRENT_LIST_DIR}/DxfReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DxfText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DxfText.h
    ${CMAKE_CURRENT_LIST_DIR}/DxfValueRepairs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DxfValueRepairs.h
    ${CMAKE_CURRENT_LIST_DIR}/DxfWriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OdDbDxfMemoryFiler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OdDbDxfMemoryFiler.h
    ${CMAKE_CURRENT_LIST_DIR}/OdDbDxfReader.h
    ${CMAKE_CURRENT_LIST_DIR}/OdDbDxfWriter.h
    ${CMAKE_CURRENT_LIST_DIR}/OdThumbnailImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OdThumbnailImage.h
    ${CMAKE_CURRENT_LIST_DIR}/PlotStyleNames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlotStyleNames.h
)
