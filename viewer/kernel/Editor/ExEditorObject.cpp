/*
 * Connects an editing view to its graphics device, its command context and its view, and serves
 * that view's picking, trackers and object snapping. The working selection set lives in the
 * command context's arbitrary data under one fixed key, so every method that reads or replaces it
 * goes through that key and reaches the same set. initialize must run before the view-dependent
 * methods: it sets the device, the context and the model that snap markers are drawn through. A
 * snap manager member draws its marker into at most one view at a time; initSnapping and
 * uninitSnapping add and remove it as prompts begin and end. Bits of m_flags hold the snap, orbit
 * and tracker-draws switches.
 */
#include "ExEditorObject.h"

#include "OdAbstractViewPE.h"
#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdDbHostAppServices.h"
#include "OdDiagnostics.h"
#include "OdError.h"
#include "OdGsDevice.h"
#include "OdGsView.h"

#include <vector>

namespace {

// Switches the highlight of every entity of the set off; true when any opened.
bool unhighlightAll(const OdDbSelectionSet* selection)
{
    // any turns true for each entity that opens, whether or not it was highlighted before.
    bool any = false;
    for (const OdDbObjectId& id : selection->objectIdArray()) {
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForRead) != eOk)
            continue;
        if (OdDbEntityPtr entity = OdDbEntity::cast(object)) {
            entity->highlight(false);
            any = true;
        }
    }
    return any;
}

void highlightAll(const OdDbSelectionSet* selection)
{
    for (const OdDbObjectId& id : selection->objectIdArray()) {
        OdDbObjectPtr object;
        if (id.openObject(object, OdDb::kForRead) != eOk)
            continue;
        if (OdDbEntityPtr entity = OdDbEntity::cast(object))
            entity->highlight(true);
    }
}

} // namespace

// workingSSet, setWorkingSSet and uninitialize all store or look up the set under this key.
const OdChar* OdExEditorObject::workingSelectionSetKey()
{
    return OD_T("OdaMfcApp Working Selection Set");
}

OdExEditorObject::OdExEditorObject() = default;

OdExEditorObject::~OdExEditorObject()
{
    // The snap manager is taken out of the last view it was added to, so that view keeps no
    // drawable of a destroyed object.
    if (!m_snapView.isNull())
        m_snapView->erase(&m_snapManager);
}

void OdExEditorObject::initialize(OdGsDevice* device, OdDbCommandContext* context, CView* view)
{
    m_bInitial = true;
    OdGsLayoutHelperPtr helper;
    if (device) {
        // A device that lacks the layout helper extension is rejected with an error naming the
        // device's class and the class it needed.
        OdRxObject* found = device->queryX(OdGsLayoutHelper::desc());
        if (!found)
            throw OdError_NotThatKindOfClass(device->isA(), OdGsLayoutHelper::desc());
        // attach adopts the pointer from queryX without adding a reference of its own.
        helper.attach(static_cast<OdGsLayoutHelper*>(found));
    }
    m_pDevice = helper;
    m_pCmdCtx = context;
    m_pView = view;
    // The old model goes before any new one is made; with a null device the model stays null, and
    // initSnapping then never adds the snap manager to a view.
    m_pModel.release();
    // A new device shows another layout, or the same one anew: no marker of the old
    // one stays.
    m_snapManager.forgetSnapPoint();
    if (device) {
        m_pModel = device->createModel();
        if (!m_pModel.isNull())
            m_pModel->setRenderType(OdGsModel::kDirect);
    }
    if (hasDatabase())
        m_snapManager.scanCentres(m_pCmdCtx->database());
}

void OdExEditorObject::uninitialize()
{
    // Only a set that is there is emptied: making one would need the context's
    // database, and a view going away must not fail on what it leaves.
    if (m_pCmdCtx) {
        OdRxObjectPtr stored = m_pCmdCtx->arbitraryData(workingSelectionSetKey());
        if (OdDbSelectionSetPtr selection = OdDbSelectionSet::cast(stored.get()))
            selection->clear();
    }
    m_pDevice.release();
    m_pCmdCtx = nullptr;
}

bool OdExEditorObject::hasDatabase() const
{
    return m_pCmdCtx && m_pCmdCtx->baseDatabase();
}

const OdGsView* OdExEditorObject::activeView() const
{
    // Unlike the non-const overload, this one also returns null before initialize has run.
    if (!m_bInitial || m_pDevice.isNull())
        return nullptr;
    return m_pDevice->activeView();
}

OdGsView* OdExEditorObject::activeView()
{
    if (m_pDevice.isNull())
        return nullptr;
    return m_pDevice->activeView();
}

OdGsView* OdExEditorObject::topViewOf(OdGsView* view) const
{
    // Without a view, without a database, in model space (TILEMODE on) or with no active viewport,
    // the given view comes back unchanged.
    if (!view || !hasDatabase())
        return view;
    OdDbDatabase* db = m_pCmdCtx->database();
    if (db->getTILEMODE())
        return view;
    const OdDbObjectId viewportId = db->activeViewportId();
    if (viewportId.isNull())
        return view;
    // safeOpenObject throws when the active viewport does not open; only a viewport that has its
    // own GS view replaces the given view.
    OdDbObjectPtr viewport = viewportId.safeOpenObject();
    OdDbAbstractViewportDataPtr data(viewport.get());
    if (OdGsView* inside = data->gsView(viewport))
        return inside;
    return view;
}

const OdGsView* OdExEditorObject::activeTopView() const
{
    return topViewOf(const_cast<OdGsView*>(activeView()));
}

OdGsView* OdExEditorObject::activeTopView()
{
    return topViewOf(activeView());
}

OdDbObjectId OdExEditorObject::activeVpId() const
{
    const OdGsView* view = activeView();
    if (!view)
        return OdDbObjectId();
    OdGsClientViewInfo info;
    view->clientViewInfo(info);
    // The id is taken from the client info of the device's active view; it is null when there is
    // no active view.
    return OdDbObjectId(info.viewportObjectId);
}

OdDbSelectionSetPtr OdExEditorObject::workingSSet() const
{
    if (!m_pCmdCtx)
        return OdDbSelectionSetPtr();
    // Even though the method is const, a set is created in the context's database and stored
    // whenever none is stored yet, so every later call returns that same set.
    OdRxObjectPtr stored = m_pCmdCtx->arbitraryData(workingSelectionSetKey());
    if (!stored.isNull())
        return OdDbSelectionSetPtr(stored.get());
    OdDbSelectionSetPtr selection = OdDbSelectionSet::createObject(m_pCmdCtx->database());
    m_pCmdCtx->setArbitraryData(workingSelectionSetKey(), selection);
    return selection;
}

void OdExEditorObject::setWorkingSSet(OdDbSelectionSet* selection)
{
    if (m_pCmdCtx)
        m_pCmdCtx->setArbitraryData(workingSelectionSetKey(), selection);
}

void OdExEditorObject::clear()
{
    OdDbSelectionSetPtr selection = workingSSet();
    if (selection.isNull())
        return;
    // Highlights are switched off before the set is emptied; once it is empty, its ids are no
    // longer there to unhighlight.
    unhighlightAll(selection);
    selection->clear();
}

bool OdExEditorObject::unselect()
{
    OdDbSelectionSetPtr selection = workingSSet();
    if (selection.isNull())
        return false;
    const bool any = unhighlightAll(selection);
    // The old set is left intact and an empty one takes its place, so a caller that holds the old
    // set can put it back.
    setWorkingSSet(OdDbSelectionSet::createObject(selection->database()));
    return any;
}

bool OdExEditorObject::hasSelection() const
{
    OdDbSelectionSetPtr selection = workingSSet();
    return !selection.isNull() && selection->numEntities() != 0;
}

void OdExEditorObject::selectionSetChanged()
{
}

bool OdExEditorObject::OnMouseLeftButtonClick(OdUInt32 flags, int x, int y, OleDragCallback* dragCallback)
{
    if (!ready())
        return false;
    // Bit 0x04 of the flags is read as Shift and bit 0x08 as Ctrl.
    const bool shift = (flags & 0x04) != 0;
    const bool ctrl = (flags & 0x08) != 0;
    const OdGePoint3d pt = toEyeToWorld(x, y);

    if (dragCallback && !shift) {
        try {
            OdDbSelectionSetPtr picked = OdDbSelectionSet::select(
                activeVpId(), 1, &pt, OdDbVisualSelection::kPoint,
                ctrl ? OdDbVisualSelection::kEnableSubents : OdDbVisualSelection::kDisableSubents);
            OdDbSelectionSetPtr working = workingSSet();
            bool onSelection = false;
            // With Ctrl down, onSelection stays false, so only a click without Ctrl on an entity
            // already in the working set can start a drag.
            if (!ctrl) {
                for (const OdDbObjectId& id : picked->objectIdArray()) {
                    if (working->isMember(id)) {
                        onSelection = true;
                        break;
                    }
                }
            }
            if (onSelection && dragCallback->startDrag(pt)) {
                // Once the drag has begun, the working set is unhighlighted and replaced by an
                // empty one.
                unselect();
                return true;
            }
        } catch (const OdError&) {
            return false;
        }
    }

    // Picking never snaps; the switch comes back however the selection ends.
    struct SnapBit {
        OdUInt32& flags;
        OdUInt32 saved;
        ~SnapBit() { flags = (flags & ~OdUInt32(kSnapEnabled)) | saved; }
    } snapBit{m_flags, m_flags & kSnapEnabled};

    // A click that replaces the selection and then fails leaves the selection as it was.
    OdDbSelectionSetPtr replaced;
    try {
        OdDbUserIO* io = m_pCmdCtx->userIO();
        io->setLASTPOINT(pt);
        io->setPickfirst(nullptr);
        int options = 0xC9;
        OdInt16 pickAdd = 1;
        // Without a database, PICKADD is taken as 1.
        if (hasDatabase())
            pickAdd = m_pCmdCtx->database()->appServices()->getPICKADD();
        // Example: Shift held and PICKADD 1 give options 0xC9 | 0x20 = 0xE9, and Ctrl adds 0x400.
        // Without Shift and with PICKADD 0, the current set is kept in replaced and then emptied
        // first.
        if (!shift && pickAdd == 0) {
            replaced = workingSSet();
            unselect();
        } else if (shift && pickAdd > 0) {
            options |= 0x20;
        }
        if (ctrl)
            options |= 0x400;
        m_flags &= ~OdUInt32(kSnapEnabled);
        OdDbSelectionSetPtr result = io->select(OdString(), options, workingSSet(), OdString(), nullptr);
        setWorkingSSet(result);
        return true;
    } catch (const OdError&) {
        // unselect removed the old set's highlights, so putting the set back also highlights its
        // entities again.
        if (!replaced.isNull()) {
            setWorkingSSet(replaced);
            highlightAll(replaced);
        }
        return false;
    } catch (...) {
        if (!replaced.isNull()) {
            setWorkingSSet(replaced);
            highlightAll(replaced);
        }
        throw;
    }
}

void OdExEditorObject::setTracker(OdEdInputTracker* tracker)
{
    // The old tracker's drawables leave the top view before the tracker is replaced; when the
    // editor is not ready, nothing is removed or added.
    OdGsView* top = ready() ? activeTopView() : nullptr;
    if (!m_pTracker.isNull() && top)
        m_pTracker->removeDrawables(top);
    m_pTracker = tracker;
    m_pBasePoint = nullptr;
    if (!tracker) {
        m_flags &= ~OdUInt32(kTrackerDraws);
        return;
    }
    // kTrackerDraws is set only when the new tracker added at least one drawable to a top view.
    if (top && tracker->addDrawables(top) != 0)
        m_flags |= kTrackerDraws;
    else
        m_flags &= ~OdUInt32(kTrackerDraws);
    if (tracker->isKindOf(OdEdPointDefTracker::desc())) {
        // Only a point-definition tracker supplies a base point; every other tracker leaves
        // m_pBasePoint null, so snapping then has no base point.
        m_basePoint = static_cast<OdEdPointDefTracker*>(tracker)->basePoint();
        m_pBasePoint = &m_basePoint;
    }
}

bool OdExEditorObject::trackPoint(const OdGePoint3d& point)
{
    if (m_pTracker.isNull())
        return false;
    if (!m_pTracker->isKindOf(OdEdPointTracker::desc())) {
        OdAssert("m_pTracker->isKindOf(OdEdPointTracker::desc())", __FILE__, __LINE__);
        return false;
    }
    static_cast<OdEdPointTracker*>(m_pTracker.get())->setValue(point);
    // The value is set either way; true comes back only when the tracker drew into the view.
    return (m_flags & kTrackerDraws) != 0;
}

bool OdExEditorObject::trackString(const OdString& text)
{
    if (m_pTracker.isNull())
        return false;
    if (!m_pTracker->isKindOf(OdEdStringTracker::desc())) {
        OdAssert("m_pTracker->isKindOf(OdEdStringTracker::desc())", __FILE__, __LINE__);
        return false;
    }
    static_cast<OdEdStringTracker*>(m_pTracker.get())->setValue(text);
    return (m_flags & kTrackerDraws) != 0;
}

void OdExEditorObject::initSnapping(OdGsView* view, OdEdInputTracker* tracker)
{
    m_snapManager.setTracker(tracker);
    // The centre marked in an earlier prompt may belong to a curve gone since: each
    // prompt finds its centres afresh. Its snap point too: one found in another space
    // (another layout) would be drawn at the same coordinates here, far from the cursor.
    m_snapManager.scanCentres(hasDatabase() ? m_pCmdCtx->database() : nullptr);
    m_snapManager.forgetSnapPoint();
    if (view && !m_pModel.isNull() && ready()) {
        // When the manager is already in a different view, it is erased there first, so it is
        // never drawn in two views.
        if (!m_snapView.isNull() && m_snapView.get() != view)
            m_snapView->erase(&m_snapManager);
        view->add(&m_snapManager, m_pModel);
        m_snapView = view;
    }
}

void OdExEditorObject::uninitSnapping(OdGsView* view)
{
    // The manager is erased from the view given and from the one it was last added to, if that one
    // differs.
    if (view)
        view->erase(&m_snapManager);
    if (!m_snapView.isNull() && m_snapView.get() != view)
        m_snapView->erase(&m_snapManager);
    m_snapView.release();
    m_snapManager.setTracker(nullptr);
    // The marker goes with its prompt.
    m_snapManager.forgetSnapPoint();
}

bool OdExEditorObject::snap(OdGePoint3d& point, const OdGePoint3d*)
{
    if (!isSnapOn() || !ready())
        return false;
    OdGsView* view = m_pDevice->activeView();
    if (!view)
        return false;
    // The snap uses the base point set up by setTracker, which may be null.
    if (!m_snapManager.snap(m_pCmdCtx->database(), view, point, m_pBasePoint))
        return false;
    if (!m_pModel.isNull())
        m_pModel->onModified(&m_snapManager, nullptr);
    return true;
}

void OdExEditorObject::setSnapOn(bool on)
{
    if (on)
        m_flags |= kSnapEnabled;
    else
        m_flags &= ~OdUInt32(kSnapEnabled);
}

void OdExEditorObject::setSnapModes(bool on, OdUInt32 modes)
{
    // The modes are stored even when snapping is switched off, so they apply once it is switched
    // on.
    m_snapManager.setSnapModes(modes);
    setSnapOn(on);
}

OdGiDrawablePtr OdExEditorObject::snapDrawable() const
{
    return OdGiDrawablePtr(static_cast<const OdGiDrawable*>(&m_snapManager));
}

void OdExEditorObject::resetSnapManager()
{
    m_snapManager.resetCentres();
}

void OdExEditorObject::Set_Entity_centers()
{
    // Without a database the stored centres are left as they are.
    if (hasDatabase())
        m_snapManager.scanCentres(m_pCmdCtx->database());
}

void OdExEditorObject::Recalc_Entity_centers()
{
    m_snapManager.refreshCentres();
}

void OdExEditorObject::turnOrbitOn(bool on)
{
    if (on)
        m_flags |= kOrbitEnabled;
    else
        m_flags &= ~OdUInt32(kOrbitEnabled);
}

bool OdExEditorObject::OnOrbitBeginDrag(int, int)
{
    return isOrbitOn();
}

bool OdExEditorObject::OnOrbitEndDrag(int, int)
{
    return isOrbitOn();
}

bool OdExEditorObject::OnSize(OdUInt32, int width, int height)
{
    if (m_pDevice.isNull())
        return false;
    // The rectangle runs from (0, height) to (width, 0): a 800 by 600 view gives corners (0, 600)
    // and (800, 0), with y counted downward.
    m_pDevice->onSize(OdGsDCRect(OdGsDCPoint(0, height), OdGsDCPoint(width, 0)));
    return true;
}

bool OdExEditorObject::OnPaintFrame(OdUInt32, OdGsDCRect* rect)
{
    if (m_pDevice.isNull())
        return false;
    m_pDevice->update(rect);
    // true means the device is still invalid after the update.
    return !m_pDevice->isValid();
}

void OdExEditorObject::OnDestroy()
{
    // Unlike uninitialize, this leaves the working selection set alone and also releases the
    // model.
    m_pDevice.release();
    m_pModel.release();
    m_pCmdCtx = nullptr;
}

bool OdExEditorObject::OnMouseMove(OdUInt32, int, int)
{
    return false;
}

bool OdExEditorObject::OnCtrlClick()
{
    return false;
}

OdEdCommandPtr OdExEditorObject::command(const OdString&)
{
    return OdEdCommandPtr();
}

void OdExEditorObject::dolly(int, int)
{
    (void)activeView();
}
