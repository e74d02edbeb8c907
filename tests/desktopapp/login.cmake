# Tests of the login, version update, install report and settings, one trv_add_qtest each.
if(TARGET localservice)
    trv_add_qtest(NAME desktopapp_login SOURCES tst_login.cpp DesktopFakes.h
        LIBS TRVDesktopObjects TRVDesktopTestSupport TRVServiceConfig localservice Qt5::Network)
    target_include_directories(desktopapp_login PRIVATE ${PROJECT_SOURCE_DIR}/platform/desktop)
endif()
if(TARGET localservice)
    trv_add_qtest(NAME desktopapp_versionmanager SOURCES tst_versionmanager.cpp DesktopFakes.h
        LIBS TRVDesktopObjects TRVDesktopTestSupport TRVServiceConfig localservice Qt5::Network)
    target_include_directories(desktopapp_versionmanager PRIVATE ${PROJECT_SOURCE_DIR}/platform/desktop)
endif()
if(TARGET localservice)
    trv_add_qtest(NAME desktopapp_installreport SOURCES tst_installreport.cpp
        LIBS TRVDesktopObjects TRVDesktopTestSupport TRVServiceConfig localservice Qt5::Network)
endif()
if(TARGET localservice)
    trv_add_qtest(NAME desktopapp_settings SOURCES tst_settings.cpp DesktopFakes.h
        LIBS TRVDesktopObjects TRVDesktopTestSupport TRVServiceConfig localservice Qt5::Network)
    target_include_directories(desktopapp_settings PRIVATE ${PROJECT_SOURCE_DIR}/platform/desktop)
endif()
if(TARGET localservice)
    trv_add_qtest(NAME desktopapp_dialogstart SOURCES tst_dialogstart.cpp DesktopFakes.h
        LIBS TRVDesktopObjects TRVDesktopTestSupport TRVServiceConfig localservice Qt5::Network)
    target_include_directories(desktopapp_dialogstart PRIVATE ${PROJECT_SOURCE_DIR}/platform/desktop)
endif()
if(TARGET localservice)
    trv_add_qtest(NAME desktopapp_tutorial SOURCES tst_tutorial.cpp DesktopAppFixture.h
        LIBS TRVDesktopObjects TRVDesktopTestSupport TRVServiceConfig localservice Qt5::Network)
endif()
if(TARGET localservice)
    # The whole program through its widgets.
    trv_add_qtest(NAME desktopapp_endtoend SOURCES tst_endtoend.cpp DesktopAppFixture.h DesktopFakes.h
        LIBS TRVDesktopObjects TRVDesktopTestSupport TRVServiceConfig localservice Qt5::Network)
    target_include_directories(desktopapp_endtoend PRIVATE ${PROJECT_SOURCE_DIR}/platform/desktop)
endif()
