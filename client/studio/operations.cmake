# The file operations of the library: privilege answers, the property setter hook and
# the shared open, download, share and preview helpers (relative to client/studio).
set(TRV_STUDIO_OPERATION_SOURCES
    AFilePropertySettingHelperBase.h AFilePropertySettingHelperBase.cpp
    AFilePrivilegeHelper.h AFilePrivilegeHelper.cpp
    AFileOperationHelper.h AFileOperationHelper.cpp
)
