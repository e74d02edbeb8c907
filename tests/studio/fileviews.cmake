# The file explorer's table and icon grid.
trv_add_qtest(NAME studio_fileviews SOURCES tst_fileviews.cpp WidgetTestTools.h LIBS TRVStudio)
# The same views signed in against the local service, filled by the file manager.
if(TARGET localservice)
    trv_add_qtest(NAME studio_fileviews_world SOURCES tst_fileviews_world.cpp WidgetTestTools.h
        LIBS TRVStudio TRVController TRVCommon TRVServiceConfig localservice Qt5::Network)
endif()
