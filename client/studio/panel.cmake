# The document panel: the tab column, the stack of the three explorers and the transfer
# bar over its corner (relative to client/studio).
target_sources(TRVStudio PRIVATE
    Panel/AFile.h
    Panel/ADocumentPanel.h Panel/ADocumentPanel.cpp
)
