# The program's login, version update, install report and settings sources, one line each.
set(DESKTOP_LOGIN_SOURCES
    TRVVersionManager.h TRVVersionManager.cpp
    AVersionUpdateDialog.h AVersionUpdateDialog.cpp
    TRVStatisticManager.h TRVStatisticManager.cpp
    ALoginDialog.h ALoginDialog.cpp
    ASettingDialog.h ASettingDialog.cpp
    SyncWorkspaceModel.h SyncWorkspaceModel.cpp
    ATutorDialog.h ATutorDialog.cpp
)
# The service hosts (header only) and the desktop layer's interface: its objects are
# inside the client libraries already, so only its headers are used here.
set(DESKTOP_B_LIBS TRVServiceConfig)
set(DESKTOP_B_INCLUDES ${PROJECT_SOURCE_DIR}/platform/desktop)
