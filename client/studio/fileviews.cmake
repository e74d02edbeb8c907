# The file explorer's views: the table and the icon grid with their delegates, and the
# folder tree (relative to client/studio).
target_sources(TRVStudio PRIVATE
    Widgets/ZFileDetailViewBase.h Widgets/ZFileDetailViewBase.cpp
    Widgets/ZFileDetailView.h Widgets/ZFileDetailView.cpp
    Widgets/ZFileListViewBase.h Widgets/ZFileListViewBase.cpp
    Widgets/ZNameEditSelection.h
    Widgets/ZFileListView.h Widgets/ZFileListView.cpp
    Widgets/ZDirectoryTreeView.h Widgets/ZDirectoryTreeView.cpp
)
