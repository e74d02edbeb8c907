# The favourites' views on local file objects.
trv_add_qtest(NAME studio_favoriteviews SOURCES tst_favoriteviews.cpp WidgetTestTools.h LIBS TRVStudio)
