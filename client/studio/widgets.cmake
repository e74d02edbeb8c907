# The common widgets and dialogs of the library, relative to client/studio.
set(TRV_STUDIO_WIDGET_SOURCES
    Widgets/ZDialog.h Widgets/ZDialog.cpp
    Widgets/ZWidget.h Widgets/ZWidget.cpp
    Widgets/ZSysButtons.h Widgets/ZSysButtons.cpp
    Widgets/ZButtons.h Widgets/ZButtons.cpp
    Widgets/ZLabels.h Widgets/ZLabels.cpp
    Widgets/ZMenu.h Widgets/ZMenu.cpp
    Widgets/ZMainTabButton.h Widgets/ZMainTabButton.cpp
    Widgets/ZMultiDotWidget.h Widgets/ZMultiDotWidget.cpp
    Widgets/ZPopupWidget.h Widgets/ZPopupWidget.cpp
    Widgets/ZDatePicker.h Widgets/ZDatePicker.cpp
    Widgets/ZStatusBar.h Widgets/ZStatusBar.cpp
    Widgets/ZFadeWidget.h Widgets/ZFadeWidget.cpp
    Dialogs/AWarningDialog.h Dialogs/AWarningDialog.cpp
    Dialogs/AProgressDialog.h Dialogs/AProgressDialog.cpp
)
