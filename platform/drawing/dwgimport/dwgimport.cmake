# The DWG import process: dwgimport.mjs and its pinned npm package, set up
# beside the viewer program (bin/sketvon/dwgimport) at build time, so that
# nothing is downloaded when a drawing is opened.
#
# Defines the target `dwgimport` and SKETVON_DWGIMPORT_DIR (where the
# program lies once built). npm ci runs again only when the lockfile or the
# package list changed.
include_guard(GLOBAL)

set(SKETVON_DWGIMPORT_DIR "${CMAKE_BINARY_DIR}/bin/sketvon/dwgimport"
    CACHE INTERNAL "Folder of the installed DWG import program")

find_program(SKETVON_NODE node)
find_program(SKETVON_NPM npm)

set(_dwgimport_source "${CMAKE_CURRENT_LIST_DIR}")
set(_dwgimport_stamp "${SKETVON_DWGIMPORT_DIR}/.npm-ci.stamp")

add_custom_command(
    OUTPUT "${SKETVON_DWGIMPORT_DIR}/dwgimport.mjs" "${SKETVON_DWGIMPORT_DIR}/dxfchunks.mjs"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${SKETVON_DWGIMPORT_DIR}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
            "${_dwgimport_source}/dwgimport.mjs" "${_dwgimport_source}/dxfchunks.mjs" "${SKETVON_DWGIMPORT_DIR}/"
    DEPENDS "${_dwgimport_source}/dwgimport.mjs" "${_dwgimport_source}/dxfchunks.mjs"
    COMMENT "Copying the DWG import program"
    VERBATIM)

if(SKETVON_NPM)
    add_custom_command(
        OUTPUT "${_dwgimport_stamp}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${SKETVON_DWGIMPORT_DIR}"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different
                "${_dwgimport_source}/package.json" "${_dwgimport_source}/package-lock.json"
                "${SKETVON_DWGIMPORT_DIR}/"
        COMMAND "${SKETVON_NPM}" ci --omit=dev --no-audit --no-fund --loglevel=error
        COMMAND ${CMAKE_COMMAND} -E touch "${_dwgimport_stamp}"
        WORKING_DIRECTORY "${SKETVON_DWGIMPORT_DIR}"
        DEPENDS "${_dwgimport_source}/package.json" "${_dwgimport_source}/package-lock.json"
        COMMENT "Installing the DWG reader package (npm ci)"
        VERBATIM)
    add_custom_target(dwgimport ALL
        DEPENDS "${SKETVON_DWGIMPORT_DIR}/dwgimport.mjs" "${SKETVON_DWGIMPORT_DIR}/dxfchunks.mjs" "${_dwgimport_stamp}")
else()
    message(WARNING "npm not found: DWG import is built without its reader package "
                    "(scripts/setup installs nodejs and npm); opening a DWG will fail with a clear error")
    add_custom_target(dwgimport ALL DEPENDS "${SKETVON_DWGIMPORT_DIR}/dwgimport.mjs" "${SKETVON_DWGIMPORT_DIR}/dxfchunks.mjs")
endif()
