# What the drawing comparison and the layer and preview dialogs need of the
# runtime: copies' fields, materials, patterns, splines and dates (tst_drawingcopies),
# table records, layer filters and linetype files (tst_drawingtables), previews read
# straight from files (tst_drawingpreview). The checks read our files with ezdxf
# (/usr/bin/python3); the preview test runs the DWG import with node.
if(NOT TARGET dwgimport)
    include(${CMAKE_SOURCE_DIR}/platform/drawing/dwgimport/dwgimport.cmake)
endif()
foreach(_test IN ITEMS tst_drawingcopies tst_drawingtables tst_drawingpreview)
    trv_add_qtest(NAME ${_test} SOURCES ${_test}.cpp ${CMAKE_SOURCE_DIR}/tests/drawing/DrawingFixture.h
                  LIBS DrawingRuntime TIMEOUT 1800)
    target_include_directories(${_test} PRIVATE ${CMAKE_SOURCE_DIR}/tests/drawing ${CMAKE_SOURCE_DIR}/tests/support)
    target_compile_definitions(${_test} PRIVATE
        SKETVON_SAMPLE_DRAWINGS="${SKETVON_SAMPLE_DIR}"
        SKETVON_DWGIMPORT_DIR="${SKETVON_DWGIMPORT_DIR}"
        EZDXF_CHECK="${CMAKE_CURRENT_SOURCE_DIR}/ezdxf_check.py")
endforeach()
add_dependencies(tst_drawingpreview dwgimport)
