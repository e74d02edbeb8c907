# Tests of the login, version update, install report and settings, one trv_add_qtest each.
if(TARGET localservice)
    trv_add_qtest(NAME desktopapp_login SOURCES tst_login.cpp
        LIBS TRVDesktopObjects TRVDesktopTestSupport TRVServiceConfig localservice Qt5::Network)
endif()
