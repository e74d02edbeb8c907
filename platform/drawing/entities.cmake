# Entities beyond the core ones (lines, points, polylines): each in its own
# source and header, with its DWG and DXF filing.
set(DRAWING_ENTITY_SOURCES
)
