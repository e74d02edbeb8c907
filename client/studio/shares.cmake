# The share link page: its model, table, explorer and settings dialog (relative to
# client/studio).
target_sources(TRVStudio PRIVATE
    Share/AShareModel.h Share/AShareModel.cpp
    Share/ZShareDetailView.h Share/ZShareDetailView.cpp
    Share/AShareSettingDialog.h Share/AShareSettingDialog.cpp
    Share/AShareExplorerManager.h Share/AShareExplorerManager.cpp
    Share/AShareExplorer.h Share/AShareExplorer.cpp
)
