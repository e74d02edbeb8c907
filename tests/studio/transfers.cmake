# The transfer panel, its list and the drop target it is built on.
trv_add_qtest(NAME studio_filedrop SOURCES tst_filedrop.cpp LIBS TRVStudio)
trv_add_qtest(NAME studio_transferlist SOURCES tst_transferlist.cpp WidgetTestTools.h LIBS TRVStudio TRVController TRVModel)
if(TARGET localservice)
    trv_add_qtest(NAME studio_transferbar SOURCES tst_transferbar.cpp WidgetTestTools.h
        LIBS TRVStudio TRVController TRVCommon TRVModel TRVServiceConfig localservice Qt5::Network)
endif()
