# The file list model, and the manager against the local service.
trv_add_qtest(NAME studio_filemodel SOURCES tst_filemodel.cpp LIBS TRVStudio)
