# The explorer's toolbar with its breadcrumb, and the folder tree's manager and model
# (relative to client/studio).
target_sources(TRVStudio PRIVATE
    Widgets/ZNavigationBar.h Widgets/ZNavigationBar.cpp
    Widgets/ZFileViewBar.h Widgets/ZFileViewBar.cpp
    FileList/ADirectoryTreeModel.h FileList/ADirectoryTreeModel.cpp
    FileList/ADirectoryTreeManager.h FileList/ADirectoryTreeManager.cpp
)
