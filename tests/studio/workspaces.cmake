# The backup scheduler and the workspace switcher, against the local service.
if(TARGET localservice)
    trv_add_qtest(NAME studio_syncmanager SOURCES tst_syncmanager.cpp
        LIBS TRVStudio TRVController TRVCommon TRVServiceConfig localservice Qt5::Network)
    target_include_directories(studio_syncmanager PRIVATE ${PROJECT_SOURCE_DIR}/tests/cloudmanager)
endif()
if(TARGET localservice)
    trv_add_qtest(NAME studio_workspaces SOURCES tst_workspaces.cpp WidgetTestTools.h
        LIBS TRVStudio TRVController TRVCommon TRVServiceConfig localservice Qt5::Network)
    target_include_directories(studio_workspaces PRIVATE ${PROJECT_SOURCE_DIR}/tests/cloudmanager)
endif()
