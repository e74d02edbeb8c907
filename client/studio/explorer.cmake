# The all-files page and its manager (relative to client/studio).
target_sources(TRVStudio PRIVATE
    Explorer/AFileExplorer.h Explorer/AFileExplorer.cpp
    Explorer/AFileExplorerManager.h Explorer/AFileExplorerManager.cpp
)
