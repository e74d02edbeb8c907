/*
 * Keeps the cache of a graphics model's drawables and passes each change on to the views that show
 * the model. A notification updates the cache first, then calls modelInvalidated on every view the
 * cache lists. For an overlay model, those views redraw only their overlays. A render type change
 * always invalidates views fully, while a new context resets the cache without telling any view.
 */
#include "OdGsModel.h"

#include "GsModelCache.h"
#include "OdGsView.h"
#include "OdRxVariantValue.h"

DRX_DEFINE_ABSTRACT(OdGsModel, OdRxObject)
DRX_DEFINE_CONCRETE(OdRxVariantValue, OdRxObject, OD_T(""))

OdSmartPtr<OdRxVariantValue> OdRxVariantValue::create(const OdVariant& value)
{
    OdSmartPtr<OdRxVariantValue> object = OdRxObjectImpl<OdRxVariantValue>::createObject();
    object->setValue(value);
    return object;
}

OdGsModel::OdGsModel() : m_cache(std::make_unique<DrawingRuntime::GsModelCache>(*this)) {}

// Iterates a copy of the cache's view list, so calls that change that list do not disturb the
// loop.
OdGsModel::~OdGsModel()
{
    // Views hold their models, so none is left here; a view kept alive elsewhere only
    // forgets the model.
    for (OdGsView* view : std::vector<OdGsView*>(m_cache->views()))
        view->modelInvalidated(this, false);
}

void OdGsModel::setRenderType(RenderType type)
{
    // Setting the current type again notifies no view.
    if (type == m_renderType)
        return;
    m_renderType = type;
    notifyViews(false);
}

void OdGsModel::notifyViews(bool overlayOnly)
{
    for (OdGsView* view : m_cache->views())
        view->modelInvalidated(this, overlayOnly);
}

void OdGsModel::onAdded(OdGiDrawable* added, OdGiDrawable* parent)
{
    m_cache->markModified(added, parent);
    notifyViews(isOverlay());
}

void OdGsModel::onModified(OdGiDrawable* modified, OdGiDrawable* parent)
{
    m_cache->markModified(modified, parent);
    notifyViews(isOverlay());
}

void OdGsModel::onErased(OdGiDrawable* erased, OdGiDrawable* parent)
{
    m_cache->markErased(erased, parent);
    notifyViews(isOverlay());
}

void OdGsModel::invalidate(InvalidationHint)
{
    m_cache->markAllInvalid();
    notifyViews(isOverlay());
}

void OdGsModel::invalidate(OdGsView* view)
{
    // Only the given view is invalidated, and a null view is ignored.
    if (!view)
        return;
    if (isOverlay())
        view->invalidateOverlays();
    else
        view->invalidate();
}

void OdGsModel::setContext(OdGiContext* context)
{
    if (context == m_context)
        return;
    m_context = context;
    // Only the cache is marked invalid; no view is notified here.
    m_cache->markAllInvalid();
}

std::size_t OdGsModel::memoryUsage() const
{
    return m_cache->memoryUsage();
}

OdUInt64 OdGsModel::recordCount() const
{
    return m_cache->recordCount();
}
