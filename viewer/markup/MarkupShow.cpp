// Stored markups drawn again: an annotation's shape rebuilt from its record, erased,
// a markup shown on its layout and zoomed to, and a markup deleted.

#include "Markup.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "TagCommands.h"

#include "OdAbstractViewPE.h"
#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdError.h"
#include "OdGsView.h"

#include <cmath>
#include <exception>

namespace {

// Together these turn a stored pixel position into markup units. x 4096 gives 4096 / 16 − 256 = 0
// and y 0 gives 256 − 0 = 256, so markup y grows upward.
const int kWorldPixelsPerUnit = 16;
const int kWorldHalfUnits = 256;

// A set override takes every call. Otherwise the shape type picks the builder, with 6 and any
// other value going to the ellipse cloud, and the text tag gets only the first point and the
// annotation's text.
OdDbObjectId buildShape(const CAnnotation& annotation, OdDbDatabase* database, const OdGePoint3d& first,
                        const OdGePoint3d& second)
{
    if (const CAnnotation::Builder& builder = CAnnotation::builderOverride())
        return builder(annotation, database, first, second);
    switch (annotation.shapeType) {
    case 0: return buildArrowTag(database, first, second);
    case 1: return buildRectTag(database, first, second);
    case 2: return buildCircleTag(database, first, second);
    case 3: return buildCrossTag(database, first, second);
    case 4: return buildRectCloudTag(database, first, second);
    case 5: return buildTextTag(database, first, annotation.text);
    default: return buildEllipseCloudTag(database, first, second);
    }
}

// False for a non-entity or for one without valid extents.
bool entityExtents(const OdDbObjectId& id, OdGeExtents3d& extents)
{
    OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForRead).get());
    return !entity.isNull() && entity->getGeomExtents(extents) == eOk && extents.isValidExtents();
}

} // namespace

// Empty unless set and shared by every annotation; buildShape consults it first.
CAnnotation::Builder& CAnnotation::builderOverride()
{
    static Builder builder;
    return builder;
}

OdDbObjectId CAnnotation::MakeEntity(CSketvonDoc* document)
{
    // Outside these cases the current entity id is returned unchanged and nothing is built.
    if (!document || !document->database() || shapeType < 0 || shapeType > 6)
        return entity;
    // Integer division cuts toward zero: x 100 gives 6 − 256 = −250.
    const int markupX = worldPosition.x / kWorldPixelsPerUnit - kWorldHalfUnits;
    const int markupY = kWorldHalfUnits - worldPosition.y / kWorldPixelsPerUnit;
    // The markup point as it is: cut to whole drawing units, every tag on a sheet
    // measured in a few units would land on the same corner.
    const OdGePoint3d centre = document->MarkupToDrawingPoint(markupX, markupY);
    const double cx = centre.x;
    const double cy = centre.y;
    // These are half sizes, so by default first is the box's top-left and second its bottom-right
    // around the centre.
    const double w = document->MarkupToDrawingLength(defaultSize.width) / 2.0;
    const double h = document->MarkupToDrawingLength(defaultSize.height) / 2.0;

    OdGePoint3d first(cx - w, cy + h, 0.0);
    OdGePoint3d second(cx + w, cy - h, 0.0);
    switch (shapeType) {
    // With rotation 0 the arrow runs level from (cx − w, cy) to (cx + w, cy); both ends always
    // stay w from the centre.
    case 0:
        // Rotation turns clockwise from +x: pi/2 points straight down.
        first = OdGePoint3d(cx - w * std::cos(rotation), cy + w * std::sin(rotation), 0.0);
        second = OdGePoint3d(cx + w * std::cos(rotation), cy - w * std::sin(rotation), 0.0);
        break;
    case 2:
        // The circle's builder takes the ends of a diameter, as the command gives them.
        first = OdGePoint3d(cx - w, cy, 0.0);
        second = OdGePoint3d(cx + w, cy, 0.0);
        break;
    // The text tag takes one anchor; the second point only mirrors it.
    case 5:
        first = OdGePoint3d(cx, cy, 0.0);
        second = first;
        break;
    default:
        break;
    }
    try {
        // The id is kept in entity so EraseEntity can find it later. When a builder throws, entity
        // keeps its previous id and the null id is returned, which callers skip.
        entity = buildShape(*this, document->database(), first, second);
        return entity;
    } catch (const OdError& error) {
        qWarning("markup annotation %s not drawn: %s", id.c_str(), qPrintable(error.description().toQString()));
    } catch (const std::exception& error) {
        qWarning("markup annotation %s not drawn: %s", id.c_str(), error.what());
    }
    return OdDbObjectId();
}

void CAnnotation::EraseEntity(CSketvonDoc*)
{
    // Erases the entity only when it opens for write, but forgets the id either way, so a second
    // call does nothing.
    if (entity.isNull())
        return;
    OdDbObjectPtr object = entity.openObject(OdDb::kForWrite);
    if (!object.isNull())
        object->erase();
    entity = OdDbObjectId();
}

void CSketvonDoc::ShowMarkup(CMarkup* markup, bool erasePrevious)
{
    // Nothing happens while a markup is being edited or without a database, not even the view
    // update.
    if (m_markupEditing || m_database.isNull())
        return;
    // Choosing the markup already shown, by an equal non-empty id, neither redraws nor zooms;
    // empty ids never match.
    if (markup && m_pShownMarkup && !markup->markupId.empty() && markup->markupId == m_pShownMarkup->markupId)
        return;
    // Without erasePrevious the old entities stay on the drawing while the pointer moves on.
    if (erasePrevious && m_pShownMarkup) {
        for (CAnnotation& annotation : m_pShownMarkup->GetXData().annotationList)
            annotation.EraseEntity(this);
    }
    // Read before the shown markup changes, then compared with the markup's view id in lower case.
    const CString current = GetCurrentViewId();
    m_pShownMarkup = markup;
    if (markup) {
        const CString viewId = StdStringToCString(markup->GetXData().state.viewId).toLower();
        CSketvonApp* app = CSketvonApp::instance();
        // The layout tab switches only for another view; its name comes from the launch info and
        // is empty for an unknown id.
        if (viewId != current && app) {
            const QString name = app->GetLaunchInfo()->nameByViewId.value(viewId);
            auto* frame = qobject_cast<CMainFrame*>(app->mainFrame());
            CSketvonView* view = GetView();
            // The layout's own device is made while the tab switches: no paint between.
            if (view)
                view->setUpdatesEnabled(false);
            if (frame)
                frame->SelectLayoutTab(name);
            if (view)
                view->setUpdatesEnabled(true);
        }

        OdGeExtents3d box;
        // Every annotation is rebuilt, and the extents of those built form the box that is zoomed
        // to.
        for (CAnnotation& annotation : markup->GetXData().annotationList) {
            const OdDbObjectId id = annotation.MakeEntity(this);
            OdGeExtents3d extents;
            if (!id.isNull() && entityExtents(id, extents))
                box.addExt(extents);
        }
        // With no valid box, both points stay default-constructed.
        OdGePoint3d low, high;
        if (box.isValidExtents()) {
            low = box.minPoint();
            high = box.maxPoint();
        }
        const OdGePoint3d centre = low + (high - low) / 2.0;
        // The window is the box grown three times each way from its centre, six times its size: a
        // box 10 by 4 gives a window 60 by 24.
        const double dx = 3.0 * (high.x - low.x);
        const double dy = 3.0 * (high.y - low.y);
        OdGePoint3d first(centre.x - dx, centre.y - dy, centre.z);
        OdGePoint3d second(centre.x + dx, centre.y + dy, centre.z);
        // The zoom goes through the active viewport's view. Without one there is no zoom or
        // refresh, but every view is still updated.
        OdDbObjectPtr viewport = m_database->activeViewportId().openObject(OdDb::kForWrite);
        OdDbAbstractViewportDataPtr data = OdDbAbstractViewportData::cast(viewport.get());
        OdGsView* gsView = data.isNull() ? nullptr : data->gsView(viewport.get());
        if (gsView) {
            zoomWindow(first, second, gsView);
            if (CSketvonView* view = GetView())
                view->Refresh();
        }
    }
    updateAllViews();
}

bool CSketvonDoc::DeleteMarkup(CMarkup* markup)
{
    // Returns false for a null markup, a refused request, or a document destroyed while the
    // request ran, which the QPointer detects.
    if (!markup)
        return false;
    const QPointer<CSketvonDoc> self(this);
    // The id is copied because the entry that holds it is erased below.
    const std::string markupId = markup->markupId;
    if (!RequestDeleteMarkup(markupId) || !self)
        return false;
    // Decided before the list changes; the shown markup's entities are erased first.
    const bool shown = markup == m_pShownMarkup;
    if (shown) {
        for (CAnnotation& annotation : markup->GetXData().annotationList)
            annotation.EraseEntity(this);
    }
    std::list<CMarkup>& markups = m_markupList.GetMarkups();
    for (auto it = markups.begin(); it != markups.end(); ++it) {
        if (it->markupId != markupId)
            continue;
        // The shown markup never outlives its entry, whichever pointer named it.
        if (&*it == m_pShownMarkup && !shown) {
            for (CAnnotation& annotation : it->GetXData().annotationList)
                annotation.EraseEntity(this);
            m_pShownMarkup = nullptr;
        }
        // Only the first entry with that id is erased, and the loop stops because the iterator is
        // no longer valid.
        markups.erase(it);
        break;
    }
    if (shown)
        m_pShownMarkup = nullptr;
    CSketvonApp* app = CSketvonApp::instance();
    // The pane is refilled from the list, so no grid section keeps pointing at the erased entry.
    if (auto* frame = app ? qobject_cast<CMainFrame*>(app->mainFrame()) : nullptr)
        frame->UpdateMarkupPane(&m_markupList);
    updateAllViews();
    refreshView();
    return true;
}
