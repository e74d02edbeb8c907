# The file list's clipboard record and the texts and notices of its commands (relative
# to client/studio).
target_sources(TRVStudio PRIVATE
    FileList/AFileListMimeData.h FileList/AFileListMimeData.cpp
    FileList/AFileNoticeText.h FileList/AFileNoticeText.cpp
    FileList/AModifiedFileNotices.h FileList/AModifiedFileNotices.cpp
)
