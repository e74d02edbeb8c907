# The gallery's page sources (Pages*.cpp), one line each.
set(TRV_GALLERY_PAGE_SOURCES
    PagesGround.cpp
    PagesWidgets.cpp
    PagesDialogs.cpp
    PagesFileOperations.cpp
    PagesTransfers.cpp
    PagesWorkspaces.cpp
    PagesFileViews.cpp
    PagesShares.cpp
    PagesFavorites.cpp
    PagesExplorerBar.cpp
    PagesExplorer.cpp
    PagesDocumentPanel.cpp
)

# The client program's windows: its classes come as the program's object files.
if(TARGET TRVDesktopObjects)
    list(APPEND TRV_GALLERY_PAGE_SOURCES
        PagesDesktop.cpp
        PagesDesktopLogin.cpp
        $<TARGET_OBJECTS:TRVDesktopObjects>
    )
    set_source_files_properties(PagesDesktop.cpp PagesDesktopLogin.cpp PROPERTIES INCLUDE_DIRECTORIES
        "${PROJECT_SOURCE_DIR}/client/desktop;${PROJECT_SOURCE_DIR}/client/config")
endif()
