# The file list model, and the manager against the local service.
trv_add_qtest(NAME studio_filemodel SOURCES tst_filemodel.cpp LIBS TRVStudio)
if(TARGET localservice)
    trv_add_qtest(NAME studio_filemanager SOURCES tst_filemanager.cpp
        LIBS TRVStudio TRVController TRVCommon TRVServiceConfig localservice Qt5::Network)
endif()
