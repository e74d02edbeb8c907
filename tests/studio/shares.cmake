# The share link page and its settings dialog, signed in against the local service.
if(TARGET localservice)
    trv_add_qtest(NAME studio_shares SOURCES tst_shares.cpp
        LIBS TRVStudio TRVController TRVCommon TRVServiceConfig localservice Qt5::Network)
    # The browser is replaced by a recording fake through the desktop layer's interface.
    target_include_directories(studio_shares PRIVATE ${PROJECT_SOURCE_DIR}/platform/desktop)
endif()
