# Tests of the application object, the main window, the tray and the menus.
if(TARGET localservice)
    # The real program, started as separate processes.
    trv_add_qtest(NAME desktopapp_singleinstance SOURCES tst_singleinstance.cpp
        LIBS TRVTestSupport TRVServiceConfig localservice Qt5::Network)
    target_compile_definitions(desktopapp_singleinstance PRIVATE
        TRV_DESKTOP_PROGRAM="$<TARGET_FILE:TRVDesktop>"
        TRV_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
    add_dependencies(desktopapp_singleinstance TRVDesktop)
endif()
if(TARGET localservice)
    trv_add_qtest(NAME desktopapp_mainwindow SOURCES tst_mainwindow.cpp DesktopAppFixture.h
        LIBS TRVDesktopObjects TRVDesktopTestSupport TRVServiceConfig localservice Qt5::Network)
    # The desktop layer's headers only: its objects are inside the client libraries.
    target_include_directories(desktopapp_mainwindow PRIVATE ${PROJECT_SOURCE_DIR}/platform/desktop)
endif()
if(TARGET localservice)
    trv_add_qtest(NAME desktopapp_menus SOURCES tst_menus.cpp DesktopAppFixture.h DesktopFakes.h
        LIBS TRVDesktopObjects TRVDesktopTestSupport TRVServiceConfig localservice Qt5::Network)
    target_include_directories(desktopapp_menus PRIVATE ${PROJECT_SOURCE_DIR}/platform/desktop)
endif()
trv_add_qtest(NAME desktopapp_resources SOURCES tst_resources.cpp
    LIBS TRVDesktopObjects TRVDesktopTestSupport TRVServiceConfig)
target_compile_definitions(desktopapp_resources PRIVATE TRV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TRV_DESKTOP_IMAGE_TABLE="${TRV_DESKTOP_IMAGE_TABLE}")
