# The file list: its item model and column list, and the manager that fills it from the
# cloud manager (relative to client/studio).
target_sources(TRVStudio PRIVATE
    FileList/AFileModelColumnList.h FileList/AFileModelColumnList.cpp
    FileList/AFileItemModel.h FileList/AFileItemModel.cpp
    FileList/AFileManager.h FileList/AFileManager.cpp
)
