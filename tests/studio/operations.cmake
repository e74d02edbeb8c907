# The tests of the file operations: privileges, and the open, download, share and
# preview helpers against the local service.
if(TARGET localservice)
    trv_add_qtest(NAME studio_privileges SOURCES tst_privileges.cpp
        LIBS TRVStudio TRVController TRVCommon TRVServiceConfig localservice Qt5::Network)
endif()
