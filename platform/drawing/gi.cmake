# Graphics interfaces: what drawables draw through, the recording of their drawing
# into display lists, text layout with Qt fonts, and the entities' drawing.
set(DRAWING_GI_SOURCES
    gi/DisplayList.h
    gi/DisplayList.cpp
    gi/OdGiCommon.h
    gi/OdGiPalette.cpp
    gi/GiText.h
    gi/GiText.cpp
    gi/OdGiSubEntityTraits.h
    gi/OdGiGeometry.h
    gi/OdGiViewport.h
    gi/OdGiWorldDraw.h
    gi/OdGiDrawableImpl.h
    gi/OdGiContextForDbDatabase.h
    gi/OdGiContextForDbDatabase.cpp
    gi/OdGiDisplayListRecorder.h
    gi/OdGiDisplayListRecorder.cpp
)
