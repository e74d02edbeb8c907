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
