# The program's login, version update, install report and settings sources, one line each.
set(DESKTOP_B_SOURCES
)
set(DESKTOP_B_LIBS)
set(DESKTOP_B_INCLUDES)
