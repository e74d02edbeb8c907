# Command stack and user-input sources of DrawingRuntime (full paths).
set(DRAWING_ED_SOURCES
)
