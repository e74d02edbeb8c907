#pragma once

// A graphics device: a window or an image with its size, background and palette,
// its views, and the models drawables are cached in.

#include "OdGiCommon.h"
#include "OdGsDCRect.h"
#include "OdGsModel.h"
#include "OdGsView.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"
#include "OdRxModule.h"
#include "OdRxObject.h"

class OdGiContext;
class QImage;

class OdGsDevice : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdGsDevice);

public:
    // "WindowHWND": the widget painted on (an OdInt64 holding its QWidget address; 0
    // paints only into the device's image); "RegenCoef": a double, read only.
    virtual OdRxDictionaryPtr properties() = 0;

    virtual OdGiContext* userGiContext() const = 0;
    virtual void setUserGiContext(OdGiContext* context) = 0;

    // The device's pixels, from the lower-left corner to the upper-right one: on a
    // window (0, height) to (width, 0). A zero-sized rectangle is ignored.
    virtual void onSize(const OdGsDCRect& outputRect) = 0;
    virtual void getSize(OdGsDCRect& outputRect) const = 0;

    // Paints what waits for it; updatedRect (when given) receives the area painted.
    virtual void update(OdGsDCRect* updatedRect = nullptr) = 0;
    virtual void invalidate() = 0;
    virtual void invalidate(const OdGsDCRect& screenRect) = 0;
    virtual bool isValid() const = 0;

    virtual OdGsViewPtr createView(const OdGsClientViewInfo* info = nullptr,
                                   bool enableLayerVisibilityPerView = false) = 0;
    virtual void addView(OdGsView* view) = 0;
    virtual void insertView(int index, OdGsView* view) = 0;
    virtual bool eraseView(OdGsView* view) = 0;
    virtual bool eraseView(int index) = 0;
    virtual void eraseAllViews() = 0;
    virtual int numViews() const = 0;
    // Null for an index out of range.
    virtual OdGsView* viewAt(int index) = 0;

    virtual bool setBackgroundColor(ODCOLORREF color) = 0;
    virtual ODCOLORREF getBackgroundColor() = 0;
    // The colours of palette indices (256 usually); the array is copied.
    virtual void setLogicalPalette(const ODCOLORREF* palette, int numColors) = 0;
    virtual const ODCOLORREF* getLogicalPalette(int& numColors) const = 0;

    virtual OdGsModelPtr createModel() = 0;

    // A copy of the painted pixels of the area (the whole device for a null area);
    // false when the device has no pixels yet.
    virtual bool getSnapShot(QImage& image, const OdGsDCRect& area) = 0;
};

using OdGsDevicePtr = OdSmartPtr<OdGsDevice>;

// A graphics module ("WinOpenGL.txv"): makes devices.
class OdGsModule : public OdRxModule {
    DRX_DECLARE_MEMBERS(OdGsModule);

public:
    virtual OdGsDevicePtr createDevice() = 0;
    // A device that paints only into its image.
    virtual OdGsDevicePtr createBitmapDevice() = 0;
};

using OdGsModulePtr = OdSmartPtr<OdGsModule>;

// Enters the graphics module in the table of built-in modules under its name; done
// by the runtime's start.
void odgsRegisterBuiltInModule();
