# Graphics system: devices painting with QPainter (the module "WinOpenGL.txv"),
# views with their cameras and matrices, models caching display lists, layout setup
# and the view protocol extensions.
set(DRAWING_GS_SOURCES
    gs/OdGsDCRect.h
    gs/OdGsModel.h
    gs/OdGsModel.cpp
    gs/OdGsView.h
    gs/OdGsView.cpp
    gs/OdGsDevice.h
    gs/OdGsLayoutHelper.h
    gs/OdDbGsManager.h
    gs/OdDbGsManager.cpp
    gs/OdAbstractViewPE.h
    gs/OdAbstractViewPE.cpp
    gs/OdRxVariantValue.h
    gs/GsCamera.h
    gs/GsCamera.cpp
    gs/GsViewport.h
    gs/GsViewport.cpp
    gs/GsViewArea.h
    gs/GsViewArea.cpp
    gs/GsViewLink.h
    gs/GsViewLink.cpp
    gs/GsModelCache.h
    gs/GsModelCache.cpp
    gs/GsPainter.h
    gs/GsPainter.cpp
    gs/GsQtDevice.h
    gs/GsQtDevice.cpp
    gs/GsModule.cpp
)
