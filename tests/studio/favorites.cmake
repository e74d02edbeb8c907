# The favourites' views on local file objects.
trv_add_qtest(NAME studio_favoriteviews SOURCES tst_favoriteviews.cpp WidgetTestTools.h LIBS TRVStudio)
# The page signed in against the local service.
if(TARGET localservice)
    trv_add_qtest(NAME studio_favorites SOURCES tst_favorites.cpp WidgetTestTools.h
        LIBS TRVStudio TRVController TRVCommon TRVServiceConfig localservice Qt5::Network)
endif()
