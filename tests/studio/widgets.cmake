# The widget tests of tests/studio, one trv_add_qtest per group.
trv_add_qtest(NAME studio_zdialog SOURCES tst_zdialog.cpp WidgetTestTools.h LIBS TRVStudio)
trv_add_qtest(NAME studio_controls SOURCES tst_controls.cpp WidgetTestTools.h LIBS TRVStudio)
trv_add_qtest(NAME studio_statusbar SOURCES tst_statusbar.cpp WidgetTestTools.h LIBS TRVStudio)
trv_add_qtest(NAME studio_fadewidgets SOURCES tst_fadewidgets.cpp WidgetTestTools.h LIBS TRVStudio)
trv_add_qtest(NAME studio_dialogs SOURCES tst_dialogs.cpp WidgetTestTools.h LIBS TRVStudio)
