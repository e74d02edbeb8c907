# The file explorer's table and icon grid.
trv_add_qtest(NAME studio_fileviews SOURCES tst_fileviews.cpp WidgetTestTools.h LIBS TRVStudio)
