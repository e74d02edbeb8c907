# The workspace switcher and the backup scheduler (relative to client/studio).
set(TRV_STUDIO_WORKSPACE_SOURCES
    Workspace/WorkspaceQuotaBar.h Workspace/WorkspaceQuotaBar.cpp
    Workspace/ZWorkspaceItemDelegate.h Workspace/ZWorkspaceItemDelegate.cpp
    Workspace/ZWorkspaceListView.h Workspace/ZWorkspaceListView.cpp
    Workspace/ZWorkspaceContainer.h Workspace/ZWorkspaceContainer.cpp
    Workspace/AWorkspaceManager.h Workspace/AWorkspaceManager.cpp
    Workspace/AWorkspaceButton.h Workspace/AWorkspaceButton.cpp
    Sync/ASyncManager.h Sync/ASyncManager.cpp
)
