# The gallery's page sources (Pages*.cpp), one line each.
set(TRV_GALLERY_PAGE_SOURCES
    PagesGround.cpp
    PagesWidgets.cpp
    PagesDialogs.cpp
    PagesFileOperations.cpp
    PagesTransfers.cpp
    PagesWorkspaces.cpp
    PagesFileViews.cpp
)
# The file views page signs in against the local service with its sample data.
cmake_language(DEFER CALL target_link_libraries trv_gallery PRIVATE localservice)
