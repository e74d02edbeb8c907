# DXF reading and writing, the DXF filer and opening DWG files through the
# import process.
set(DRAWING_DXF_SOURCES
    include/OdDbDxfMemoryFiler.h
    src/dxf/OdDbDxfMemoryFiler.cpp
)
