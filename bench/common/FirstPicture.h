// A drawing's active layout on an offscreen device, zoomed to its extents and painted
// once: the first picture a viewer shows of it.
#pragma once

#include "OdAbstractViewPE.h"
#include "OdDbDatabase.h"
#include "OdDbGsManager.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGsDevice.h"

#include <QElapsedTimer>

namespace BenchPicture {

class FirstPicture {
public:
    FirstPicture(OdDbDatabase* db, int width, int height)
    {
        m_context.setDatabase(db, false);
        m_context.setPaletteBackground(ODRGB(0, 0, 0));
        OdGsModulePtr module = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get());
        m_device = module->createBitmapDevice();
        QElapsedTimer timer;
        timer.start();
        m_layout = OdDbGsManager::setupActiveLayoutViews(m_device, &m_context);
        m_layout->onSize(OdGsDCRect(0, width, height, 0));
        OdGsView* view = m_layout->viewAt(0);
        OdAbstractViewPE::cast(view)->zoomExtents(view);
        m_layout->update();
        m_seconds = timer.nsecsElapsed() / 1e9;
    }
    ~FirstPicture() { release(); }
    FirstPicture(const FirstPicture&) = delete;
    FirstPicture& operator=(const FirstPicture&) = delete;

    // Seconds from setting up the views to the end of the first paint.
    double seconds() const { return m_seconds; }
    OdGsLayoutHelper* layout() const { return m_layout.get(); }
    OdGsView* view() const { return m_layout->viewAt(0); }
    // Ends the views and the device (the database's context stays).
    void release()
    {
        m_layout = nullptr;
        m_device = nullptr;
    }

private:
    OdStaticRxObject<OdGiContextForDbDatabase> m_context;
    OdGsDevicePtr m_device;
    OdGsLayoutHelperPtr m_layout;
    double m_seconds = 0.0;
};

} // namespace BenchPicture
