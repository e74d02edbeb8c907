/*
 * Lists a drawing's layouts and renders one of them to an image. renderLayout first makes the
 * requested layout current, then loads the graphics module. It builds a bitmap device and a
 * drawing context, sets up the active layout's views, fits the first view to its extents and takes
 * a snapshot into the caller's image. Errors come back as text in `error`, with a false return.
 */
#include "DrawingRender.h"

#include "OdAbstractViewPE.h"
#include "OdDbBlockTable.h"
#include "OdDbDictionary.h"
#include "OdDbGsManager.h"
#include "OdDbLayout.h"
#include "OdError.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGsDevice.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace SketvonDrawing {

QStringList layoutNames(OdDbDatabase* database)
{
    std::vector<std::pair<int, QString>> layouts;
    OdDbDictionaryPtr dictionary = OdDbDictionary::cast(database->getLayoutDictionaryId().openObject());
    if (!dictionary.isNull()) {
        for (OdDbDictionaryIteratorPtr it = dictionary->newIterator(); !it->done(); it->next()) {
            OdDbLayoutPtr layout = OdDbLayout::cast(it->getObject());
            if (!layout.isNull())
                layouts.emplace_back(layout->getTabOrder(), layout->getLayoutName().toQString());
        }
    }
    // Sorted by tab order. The stable sort keeps dictionary order among layouts that share a tab
    // order.
    std::stable_sort(layouts.begin(), layouts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList names;
    for (const auto& layout : layouts)
        names << layout.second;
    return names;
}

bool renderLayout(OdDbDatabase* database, const RenderOptions& options, QImage& image, QString& error)
{
    if (options.width <= 0 || options.height <= 0) {
        error = QStringLiteral("the image size must be positive");
        return false;
    }
    if (!options.layout.isEmpty()) {
        try {
            // The current layout stays switched on the database after the call. A name that is not
            // found throws OdError, which becomes the error text.
            database->setCurrentLayout(OdString(options.layout));
        } catch (const OdError&) {
            error = QStringLiteral("no layout named \"%1\"").arg(options.layout);
            return false;
        }
    }
    OdGsModulePtr module = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get());
    if (module.isNull()) {
        error = QStringLiteral("the graphics module is not available");
        return false;
    }
    const bool model = database->getTILEMODE();
    const ODCOLORREF background =
        options.backgroundGiven ? options.background : (model ? ODRGB(0, 0, 0) : ODRGB(255, 255, 255));
    OdStaticRxObject<OdGiContextForDbDatabase> context;
    context.setDatabase(database, false);
    context.enableGsModel(true);
    context.setPaletteBackground(background);
    OdGsDevicePtr device = module->createBitmapDevice();
    device->setBackgroundColor(background);
    // The 256-colour palette is derived from the background, so colour 7 contrasts with it.
    device->setLogicalPalette(odcmAcadPalette(background), 256);
    OdGsLayoutHelperPtr layout = OdDbGsManager::setupActiveLayoutViews(device, &context);
    if (layout.isNull()) {
        error = QStringLiteral("the layout has no views");
        return false;
    }
    // Viewports of a paper layout get the viewer's border: palette colour 7, one pixel.
    if (layout->isPaperLayout()) {
        const ODCOLORREF border = odcmAcadPalette(background)[7];
        // View 0 of a paper layout is the sheet itself, so borders go on views from index 1 up.
        for (int i = 1; i < layout->numViews(); ++i) {
            layout->viewAt(i)->setViewportBorderProperties(border, 1);
            layout->viewAt(i)->setViewportBorderVisibility(true);
        }
    }
    // Sets the device to width by height pixels. Views and the snapshot take their size from this,
    // so it must come before the zoom.
    layout->onSize(OdGsDCRect(0, options.width, options.height, 0));
    if (OdGsView* view = layout->viewAt(0)) {
        OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(view);
        // Only the first view is fitted to its extents. Paper viewports keep their own views.
        pe->zoomExtents(view);
    }
    layout->update();
    if (!layout->getSnapShot(image, OdGsDCRect())) {
        error = QStringLiteral("nothing was painted");
        return false;
    }
    // The device and its views go before the context they draw through.
    layout = nullptr;
    device = nullptr;
    return true;
}

} // namespace SketvonDrawing
