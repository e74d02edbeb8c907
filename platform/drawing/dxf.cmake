# DXF reading and writing, the DXF filer and opening DWG files through the
# import process.
set(DRAWING_DXF_SOURCES
    include/OdDbDxfMemoryFiler.h
    include/OdDbDxfReader.h
    include/OdDbDxfWriter.h
    src/dxf/DwgImport.cpp
    src/dxf/DxfGroupSource.cpp
    src/dxf/DxfGroupSource.h
    src/dxf/DxfReader.cpp
    src/dxf/DxfText.cpp
    src/dxf/DxfText.h
    src/dxf/DxfWriter.cpp
    src/dxf/OdDbDxfMemoryFiler.cpp
)
