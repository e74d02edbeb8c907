# The tests of the file operations: privileges, and the open, download, share and
# preview helpers against the local service.
if(TARGET localservice)
    trv_add_qtest(NAME studio_privileges SOURCES tst_privileges.cpp
        LIBS TRVStudio TRVController TRVCommon TRVServiceConfig localservice Qt5::Network)
endif()
# The file manager stand-in lives on a private session bus of the test's own.
find_package(Qt5 5.15 REQUIRED COMPONENTS DBus)
if(TARGET localservice)
    trv_add_qtest(NAME studio_fileops SOURCES tst_fileops.cpp
        LIBS TRVStudio TRVController TRVCommon TRVServiceConfig localservice Qt5::Network Qt5::DBus)
endif()
