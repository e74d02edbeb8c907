# The transfer panel and its list, with the drop target it is built on; relative to client/studio.
set(TRV_STUDIO_TRANSFER_SOURCES
    Widgets/ZFileDropWidget.h Widgets/ZFileDropWidget.cpp
    Transfer/ZFileTransferItemDelegate.h Transfer/ZFileTransferItemDelegate.cpp
    Transfer/ZFileTransferDetailView.h Transfer/ZFileTransferDetailView.cpp
    Transfer/AFileTransferStatusBar.h Transfer/AFileTransferStatusBar.cpp
)
