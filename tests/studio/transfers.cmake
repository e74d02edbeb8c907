# The transfer panel, its list and the drop target it is built on.
trv_add_qtest(NAME studio_filedrop SOURCES tst_filedrop.cpp LIBS TRVStudio)
