# Graphics system: devices painting with QPainter (the module "WinOpenGL.txv"),
# views with their cameras and matrices, hit testing on their display lists, the
# highlight style, models caching display lists, layout setup and the view protocol
# extensions.
set(DRAWING_GS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GsBandThreads.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GsBandThreads.h
    ${CMAKE_CURRENT_LIST_DIR}/GsCamera.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GsCamera.h
    ${CMAKE_CURRENT_LIST_DIR}/GsHitTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GsHitTest.h
    ${CMAKE_CURRENT_LIST_DIR}/GsListPacker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GsListPacker.h
    ${CMAKE_CURRENT_LIST_DIR}/GsModelCache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GsModelCache.h
    ${CMAKE_CURRENT_LIST_DIR}/GsModule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GsNodeStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GsNodeStore.h
    ${CMAKE_CURRENT_LIST_DIR}/GsPackedList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GsPackedList.h
    ${CMAKE_CURRENT_LIST_DIR}/GsPainter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GsPainter.h
    ${CMAKE_CURRENT_LIST_DIR}/GsQtDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GsQtDevice.h
    ${CMAKE_CURRENT_LIST_DIR}/GsViewArea.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GsViewArea.h
    ${CMAKE_CURRENT_LIST_DIR}/GsViewLink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GsViewLink.h
    ${CMAKE_CURRENT_LIST_DIR}/GsViewport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GsViewport.h
    ${CMAKE_CURRENT_LIST_DIR}/OdAbstractViewPE.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OdAbstractViewPE.h
    ${CMAKE_CURRENT_LIST_DIR}/OdDbGsManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OdDbGsManager.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGsDCRect.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGsDevice.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGsHighlightStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OdGsHighlightStyle.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGsLayoutHelper.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGsModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OdGsModel.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGsSelectionReactor.h
    ${CMAKE_CURRENT_LIST_DIR}/OdGsView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OdGsView.h
    ${CMAKE_CURRENT_LIST_DIR}/OdRxVariantValue.h
)
