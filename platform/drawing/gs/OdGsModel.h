#pragma once

// A graphics-system model: the cache of what its drawables drew. Each drawable is
// drawn once into a display list of world-space primitives (a block of entities
// gets one list per entity, with a spatial index over them); views paint those
// lists through their own matrices. onModified and invalidate mark only what
// changed for drawing again.

#include "DisplayList.h"
#include "OdGiCommon.h"
#include "OdGiDrawable.h"
#include "ObjectChangeNotifier.h"
#include "OdGeExtents3d.h"
#include "OdRxClass.h"
#include "OdRxObject.h"

#include <functional>
#include <memory>

class OdGsView;
class OdGsDevice;
class OdGiContext;
class OdDbStub;

namespace DrawingRuntime {
class GsModelCache;
}

class OdGsModel : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdGsModel);

public:
    // kMain: the drawing, painted into the device's back buffer. kSprite and kDirect:
    // overlays (trackers, snap markers, rubber bands) painted over a copy of the back
    // buffer, so that changing them repaints nothing else.
    enum RenderType { kMain = 0, kSprite = 1, kDirect = 2 };
    enum InvalidationHint { kInvalidateIsolines = 0, kInvalidateViewportCache = 1, kInvalidateAll = 2 };

    OdGsModel();
    ~OdGsModel() override;

    void setRenderType(RenderType type);
    RenderType renderType() const { return m_renderType; }
    bool isOverlay() const { return m_renderType != kMain; }

    // The drawable (inside parent, when given) was added, changed or erased: its list
    // is drawn again at the next update; views showing it repaint.
    void onAdded(OdGiDrawable* added, OdGiDrawable* parent);
    void onModified(OdGiDrawable* modified, OdGiDrawable* parent);
    void onErased(OdGiDrawable* erased, OdGiDrawable* parent);
    // Draws everything again at the next update.
    void invalidate(InvalidationHint hint);
    // Repaints what the view shows of this model (nothing is drawn again).
    void invalidate(OdGsView* view);

    // The context drawables are drawn through (database, palette background).
    void setContext(OdGiContext* context);
    OdGiContext* context() const { return m_context; }

    // Bytes held by the display lists.
    std::size_t memoryUsage() const;
    // How many drawables were drawn into lists since the model was made (tests and
    // benchmarks count redrawing with it).
    OdUInt64 recordCount() const;

    DrawingRuntime::GsModelCache& cache() const { return *m_cache; }

private:
    friend class DrawingRuntime::GsModelCache;
    void notifyViews(bool overlayOnly);

    RenderType m_renderType = kMain;
    OdGiContext* m_context = nullptr;
    std::unique_ptr<DrawingRuntime::GsModelCache> m_cache;
};

using OdGsModelPtr = OdSmartPtr<OdGsModel>;

// A database object changed (opened for write, highlighted): every live model drops
// its drawing of it (and, unless only its look changed, its block's list of entities)
// or takes a change of the whole object's highlight into what it drew; the views
// showing it repaint at their next update.
void odgsNotifyObjectChanged(OdDbStub* id, DrawingRuntime::ObjectChange change);
