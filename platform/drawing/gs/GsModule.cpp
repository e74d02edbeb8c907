// The graphics module under the name the viewer loads, "WinOpenGL.txv": devices that
// paint with QPainter on a widget or an image.

#include "GsQtDevice.h"
#include "OdAbstractViewPE.h"
#include "OdGsDevice.h"

namespace {

class GsQtModule : public OdGsModule {
public:
    OdString moduleName() const override { return OD_T("WinOpenGL.txv"); }
    void initApp() override { odgsInitViewProtocolExtensions(); }
    OdGsDevicePtr createDevice() override
    {
        return OdGsDevicePtr(OdRxObjectImpl<DrawingRuntime::GsQtDevice, OdGsDevice>::createObject());
    }
    OdGsDevicePtr createBitmapDevice() override { return createDevice(); }
};

// Entered when the library loads, so that loadModule finds it by name.
const bool registered = [] {
    odgsRegisterBuiltInModule();
    return true;
}();

} // namespace

void odgsRegisterBuiltInModule()
{
    odrxDynamicLinker()->registerBuiltInModule(
        OD_T("WinOpenGL.txv"), [] { return OdRxModulePtr(OdRxObjectImpl<GsQtModule, OdRxModule>::createObject()); });
}
