// The document's command ids: standard views, zoom, layers, selection, hiding and
// showing, explode, the comparison switches, insertion points, folders and the commands
// that only run a name.

#include "SketvonDoc.h"

#include "CompareSetupDlg.h"
#include "ExGlobal.h"
#include "GuardedAction.h"
#include "LayerDialogs.h"
#include "OdAbstractViewPE.h"
#include "OdDbBlockTable.h"
#include "OdDbLayout.h"
#include "OdDbLine.h"
#include "OdDbObjectIterator.h"
#include "OdDbPolyline.h"
#include "OdGsView.h"
#include "RibbonBar.h"
#include "SectionLines.h"
#include "SketvonApp.h"
#include "SpreadsheetExport.h"
#include "dialogs/FileDialogs.h"

#include "Editor/ExEditorObject.h"

#include <QComboBox>
#include <QLineEdit>

#include <cmath>

namespace {

// The named-command ids and their names, in the order of the handler table.
struct NamedCommand {
    // Command id that the handler table binds to the name beside it.
    int id;
    const char* name;
};

// Several ids may run the same name; here three ids run SelectObject. registerCommands binds each
// entry to ExecuteCommand with that name alone.
const NamedCommand kNamedCommands[] = {
    {32819, "ZoomWin"},      {32793, "SelectObject"}, {32785, "SelectObject"}, {32841, "SelectObject"},
    {32806, "UnselectObject"}, {32808, "Line"},      {32827, "Point"},        {32812, "Circle"},
    {32790, "Text"},         {32829, "Array"},        {32792, "Box"},          {32828, "Sphere"},
    {32836, "Arrayedit"},    {32834, "Join"},         {32833, "Mirror"},       {32830, "Move"},
    {32837, "Reverse"},      {32831, "Rotate"},       {32832, "Scale"},        {32835, "Txtexp"},
    {32857, "MoveStretch"},  {32855, "AddSectionVertex"},
};

// One id per camera direction. set3DView applies the type, and label names the view in the message
// shown when a sheet refuses it.
struct StandardView {
    int id;
    OdExEditorObject::_3DViewType type;
    const char* label;
};

// Bottom and front show what they say (the ids once showed top and nothing).
const StandardView kStandardViews[] = {
    {32823, OdExEditorObject::kViewBottom, "底视图"}, {32821, OdExEditorObject::kViewLeft, "左视图"},
    {32822, OdExEditorObject::kViewRight, "右视图"},  {32824, OdExEditorObject::kViewFront, "前视图"},
    {32825, OdExEditorObject::kViewBack, "后视图"},   {32849, OdExEditorObject::kViewNorthWest, "左上"},
    {32850, OdExEditorObject::kViewSouthEast, "右下"},
};

} // namespace

// Null when the document has no view, so each caller that uses the editor checks this first.
OdExEditorObject* CSketvonDoc::viewEditor() const
{
    CSketvonView* view = GetView();
    return view ? ExGlobal::getViewEditor(view) : nullptr;
}

// Reaches the ribbon through the application's main frame. Any missing link in that chain gives
// null rather than a failure.
Frame::RibbonBar* CSketvonDoc::ribbon() const
{
    CSketvonApp* app = CSketvonApp::instance();
    auto* frame = app ? qobject_cast<Frame::MainFrameBase*>(app->mainFrame()) : nullptr;
    return frame ? frame->ribbon() : nullptr;
}

// Visits every object of the current layout's space, which is model space or a sheet's paper
// space. safeOpenObject throws when the space cannot be opened.
void CSketvonDoc::forEachInCurrentSpace(const std::function<void(const OdDbObjectId&)>& visit) const
{
    OdDbBlockTableRecordPtr space = currentSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
        visit(it->objectId());
}

OdDbObjectId CSketvonDoc::currentSpaceId() const
{
    // Each layout owns a block table record. The current layout's record is therefore the space
    // that the select, show and hide commands work on.
    OdDbLayoutPtr layout = m_database->currentLayoutId().safeOpenObject();
    return layout->getBlockTableRecordId();
}

void CSketvonDoc::redraw()
{
    // Other views are updated first; the document's own view then also repaints its device.
    updateAllViews();
    if (CSketvonView* view = GetView())
        view->Refresh();
}

void CSketvonDoc::registerCommands()
{
    // The top view has its own handler, because it also resets the UCS and runs on sheets as well.
    // The other standard views below are refused on sheets.
    onCommand(32820, [this] { OnViewTop(); });
    for (const StandardView& standard : kStandardViews) {
        // Copied out of the table entry so that the lambda holds its own values once the loop
        // moves on.
        const OdExEditorObject::_3DViewType type = standard.type;
        const QString label = QString::fromUtf8(standard.label);
        onCommand(standard.id, [this, type, label] {
            // A sheet is flat paper: seen from any side but above, its viewports and its
            // drawing fall apart.
            if (!m_database.isNull() && !m_database->getTILEMODE()) {
                // The refusal is only printed on the output; the view and camera stay as they
                // were.
                emit output(QStringLiteral("图纸只从上方显示：%1只用于模型空间").arg(label));
                return;
            }
            OdExEditorObject* editor = viewEditor();
            // set3DView needs a view with a graphics view behind it; without one the command does
            // nothing.
            if (editor == nullptr || GetView() == nullptr || GetView()->GetGsView() == nullptr)
                return;
            editor->set3DView(type);
            GetView()->Refresh();
        });
    }
    onCommand(32844, [this] {
        if (CSketvonView* view = GetView())
            view->ZoomExtents();
    });
    // Factor 2 zooms in and 0.5 zooms out. Both go through the active viewport's own graphics
    // view, see OnZoom.
    onCommand(32817, [this] { OnZoom(2.0); });
    onCommand(32818, [this] { OnZoom(0.5); });
    for (const NamedCommand& named : kNamedCommands) {
        const QString name = QString::fromLatin1(named.name);
        // The name is copied into each lambda, so every id keeps its own name.
        onCommand(named.id, [this, name] { ExecuteCommand(name); });
    }
    // SelectObject is run with echo on, and 32799, the id bound to the spreadsheet export further
    // down, as its last argument.
    onCommand(32798, [this] { ExecuteCommand(QStringLiteral("SelectObject"), true, 32799); });
    // Save writes nothing and keeps the drawing as it is: as first written it undid the
    // user's last command.
    onCommand(57603, [] {});
    onCommand(32802, [this] { OnLayers(); });
    onCommand(57642, [this] { OnSelectAll(); });
    onCommand(32840, [this] { OnUnselectAll(); });
    onCommand(32842, [this] { OnShowAll(); });
    onCommand(32839, [this] { OnHideSelection(); });
    onCommand(32838, [this] { OnHideOthers(); });
    onCommand(32815, [this] { OnExplode(); });
    onCommand(32843, [this] { OnThickness(); });
    onCommand(32794, [this] { OnInsertPoint(); });
    onCommand(32783, [this] { OnInsertPoint(); });
    onCommand(32804, [this] { OnChooseOutputFolder(); });
    onCommand(32805, [this] {
        const QString path = pathName();
        // Keeps the path up to and including its last slash. For example, "D:/work/a.dwg" gives
        // "D:/work/". A path with no slash gives an empty string.
        if (!path.isEmpty())
            Frame::showInFolder(path.left(path.lastIndexOf(QLatin1Char('/')) + 1));
    });
    onCommand(32774, [this] { OnLayoutFromList(); });
    // 32800 is the id of the ribbon's output-folder box, which OnChooseOutputFolder and
    // OnExportSpreadsheet look up. Its command does nothing.
    onCommand(32800, [] {});
    onCommand(32799, [this] { OnExportSpreadsheet(); });
    onCommand(32860, [this] { SectionLines::run(m_database.get()); });
    registerMarkupCommands();
    // No mail system takes a drawing.
    onCommand(57612, [] {});

    // The comparison switches act on the engine of a document made by New.
    onCommand(32775, [this] { OnCompareSwitch([this](CCompareEngine& e) {
        // Passes the state being switched to, then stores it. Example: showSource 0 means
        // ShowSource(true) is called and showSource becomes 1.
        e.ShowSource(m_compareSwitches.showSource == 0);
        m_compareSwitches.showSource = m_compareSwitches.showSource == 0 ? 1 : 0;
    }); });
    onCommand(32776, [this] { OnCompareSwitch([this](CCompareEngine& e) {
        e.ShowDest(m_compareSwitches.showDest == 0);
        m_compareSwitches.showDest = m_compareSwitches.showDest == 0 ? 1 : 0;
    }); });
    onCommand(32777, [this] { OnCompareSwitch([this](CCompareEngine& e) {
        // Here the stored flag flips first and the engine then gets the new value, so the order
        // differs from the source and destination switches.
        m_compareSwitches.transform = m_compareSwitches.transform == 0 ? 1 : 0;
        e.TransformDest(m_compareSwitches.transform != 0);
    }); });
    const struct {
        int id;
        int category;
        // A pointer to a CompareSwitches member lets one handler and one update rule serve all
        // four categories.
        int CompareSwitches::*state;
    } categories[] = {{32780, 1, &CompareSwitches::category1},
                      {32778, 2, &CompareSwitches::category2},
                      {32779, 4, &CompareSwitches::category4},
                      {32781, 5, &CompareSwitches::category5}};
    for (const auto& entry : categories) {
        const int category = entry.category;
        int CompareSwitches::*state = entry.state;
        onCommand(entry.id, [this, category, state] { OnCompareSwitch([this, category, state](CCompareEngine& e) {
            // The engine is given the stored value as it was before this click; the stored value
            // is flipped afterwards.
            e.SetCategoryVisibility(category, m_compareSwitches.*state);
            m_compareSwitches.*state = m_compareSwitches.*state == 0 ? 1 : 0;
        }); });
        onUpdate(entry.id, [this, state](Frame::CommandUpdate& update) {
            update.setCheck(m_compareSwitches.*state != 0);
        });
    }
    onCommand(32773, [this] { OnCompareSwitch([this](CCompareEngine& e) {
        m_compareSwitches.spare = m_compareSwitches.spare == 0 ? 1 : 0;
        e.EmptyToggle(m_compareSwitches.spare != 0);
    }); });
    onCommand(32782, [this] {
        if (!m_compareEngine)
            return;
        CSketvonApp* app = CSketvonApp::instance();
        // The dialog lives on the heap behind a QPointer, so it can be checked and deleted even if
        // its parent goes while the modal loop runs.
        QPointer<CCompareSetupDlg> dialog(new CCompareSetupDlg(app ? app->mainFrame() : nullptr));
        const QPointer<CSketvonDoc> self(this);
        const int result = dialog->runModal();
        delete dialog.data();
        // The document or its engine may have gone during the modal loop, so both are checked
        // again before colouring.
        if (result != Frame::FrameDialog::ResultOk || !self || !m_compareEngine)
            return;
        m_compareEngine->ColorByCategory(m_database.get());
        refreshView();
    });

    // Update rules.
    auto resultSlotHeld = [] {
        CSketvonApp* app = CSketvonApp::instance();
        return app != nullptr && app->GetCompareDoc(2) != nullptr;
    };
    onUpdate(32775, [this, resultSlotHeld](Frame::CommandUpdate& update) {
        update.enable(resultSlotHeld());
        update.setCheck(m_compareSwitches.showSource != 0);
    });
    onUpdate(32776, [this, resultSlotHeld](Frame::CommandUpdate& update) {
        update.enable(resultSlotHeld());
        update.setCheck(m_compareSwitches.showDest != 0);
    });
    onUpdate(32777, [this](Frame::CommandUpdate& update) { update.setCheck(m_compareSwitches.transform != 0); });
    onUpdate(32773, [this](Frame::CommandUpdate& update) { update.setCheck(m_compareSwitches.spare != 0); });
    for (int id : {32794, 32793, 32783, 32785}) {
        // Ids 32794 and 32793 belong to slot 0, and 32783 and 32785 to slot 1. Each is enabled
        // only when this document is the one in its slot.
        const int slot = (id == 32794 || id == 32793) ? 0 : 1;
        onUpdate(id, [this, slot](Frame::CommandUpdate& update) {
            CSketvonApp* app = CSketvonApp::instance();
            update.enable(app != nullptr && app->GetCompareDoc(slot) == this);
        });
    }
    // Hiding needs something selected: both ids are disabled when there is no editor or the
    // working set is empty.
    for (int id : {32838, 32839}) {
        onUpdate(id, [this](Frame::CommandUpdate& update) {
            OdExEditorObject* editor = viewEditor();
            OdDbSelectionSetPtr selection = editor ? editor->workingSSet() : OdDbSelectionSetPtr();
            update.enable(!selection.isNull() && selection->numEntities() > 0);
        });
    }
}

bool CSketvonDoc::handleCommand(int id)
{
    // Starts as true, so an id whose handler fails inside the guard still counts as handled.
    bool handled = true;
    CSketvonApp* app = CSketvonApp::instance();
    // The base class dispatch runs inside the guard, so a failing handler is reported against the
    // main frame.
    ViewerGuard::run(app ? app->mainFrame() : nullptr, [&] { handled = Frame::DocumentBase::handleCommand(id); });
    return handled;
}

void CSketvonDoc::OnCompareSwitch(const std::function<void(CCompareEngine&)>& change)
{
    if (!m_compareEngine)
        return;
    // Without an engine, a switch changes neither the engine nor the stored state, so its check
    // mark stays as it was.
    change(*m_compareEngine);
    refreshView();
}

void CSketvonDoc::OnViewTop()
{
    CSketvonView* view = GetView();
    OdGsView* gsView = view ? view->GetGsView() : nullptr;
    if (gsView == nullptr)
        return;
    // Straight down on what the camera was over: the target lies on the plan (the UCS
    // plane set below, at the viewport's elevation), not at the old camera's height,
    // so the view's own plane stays the plan however often the top view is chosen.
    // Seen along z in parallel, the picture is the same at any height.
    const OdGePoint3d position = gsView->position();
    // x and y come from the camera; z is 0 unless the viewport gives a finite elevation.
    OdGePoint3d target(position.x, position.y, 0.0);
    // Seen from above, the drawing's plan is where points land: a side view's UCS left
    // in place lies along the new view direction, and no click could reach it.
    OdGsClientViewInfo info;
    gsView->clientViewInfo(info);
    // Opened for write because setUcs changes the viewport object. A view with no viewport object
    // keeps its UCS and uses z 0.
    if (OdDbObjectPtr viewport = OdDbObjectId(info.viewportObjectId).openObject(OdDb::kForWrite); !viewport.isNull()) {
        OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(viewport.get());
        if (!pe.isNull()) {
            pe->setUcs(viewport.get(), OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis);
            const double elevation = pe->elevation(viewport.get());
            if (std::isfinite(elevation))
                target.z = elevation;
        }
    }
    // The eye sits one unit above the target, looking down with y up. Because the projection is
    // parallel, that height does not change the picture.
    gsView->setView(target + OdGeVector3d(0, 0, 1), target, OdGeVector3d(0, 1, 0), gsView->fieldWidth(),
                    gsView->fieldHeight(), OdGsView::kParallel);
    view->Refresh();
}

void CSketvonDoc::OnZoom(double factor)
{
    CSketvonView* view = GetView();
    if (view == nullptr || m_database.isNull())
        return;
    // The active viewport is opened for write so its graphics view can be zoomed.
    OdDbObjectPtr viewport = m_database->activeViewportId().openObject(OdDb::kForWrite);
    if (viewport.isNull())
        return;
    OdDbAbstractViewportDataPtr data = OdDbAbstractViewportData::cast(viewport.get());
    OdGsView* gsView = data.isNull() ? nullptr : data->gsView(viewport.get());
    if (gsView == nullptr)
        return;
    gsView->zoom(factor);
    view->Refresh();
}

void CSketvonDoc::zoomWindow(OdGePoint3d& first, OdGePoint3d& second, OdGsView* view)
{
    if (view == nullptr)
        return;
    // Both corners are brought into eye space, so the box's sides can be compared with the view's
    // field in the same units.
    const OdGeMatrix3d toEye = OdAbstractViewPE::cast(view)->worldToEye(view);
    first.transformBy(toEye);
    second.transformBy(toEye);
    const OdGeVector3d d = second - first;
    // Written as a negated comparison so that NaN sides also stop here. For example, d = (10, 0)
    // is too thin and leaves the view as it is.
    if (!(std::fabs(d.x) > 1e-10) || !(std::fabs(d.y) > 1e-10))
        return;
    const OdGePoint3d middle = first + d / 2.0;
    // Moves the camera by the midpoint's eye offset, so the middle of the box becomes the centre
    // of the view.
    view->dolly(middle.asVector());
    // The smaller ratio keeps the whole box inside. For example, a field of 100×50 and a 20×20 box
    // give min(5, 2.5) = 2.5.
    view->zoom(std::min(view->fieldWidth() / std::fabs(d.x), view->fieldHeight() / std::fabs(d.y)));
}

void CSketvonDoc::OnLayers()
{
    if (m_database.isNull())
        return;
    CSketvonApp* app = CSketvonApp::instance();
    // On the heap: the frame that owns it may go while it runs.
    QPointer<OdaLayerPropManagerDlg> dialog(
        new OdaLayerPropManagerDlg(m_database.get(), app ? app->mainFrame() : nullptr));
    // The document may be destroyed while the modal loop runs, so the views are updated only if it
    // still exists.
    const QPointer<CSketvonDoc> self(this);
    dialog->runModal();
    delete dialog.data();
    // Cancel undid what the manager changed: the views follow either way.
    if (self)
        updateAllViews();
}

void CSketvonDoc::OnSelectAll()
{
    OdExEditorObject* editor = viewEditor();
    if (editor == nullptr)
        return;
    OdDbSelectionSetPtr selection = editor->workingSSet();
    // Every object of the current space joins the working set, which is stored back and
    // highlighted as a whole.
    forEachInCurrentSpace([&](const OdDbObjectId& id) { selection->append(id); });
    editor->setWorkingSSet(selection);
    cmdCtx(0)->highlight(selection, true);
    redraw();
}

void CSketvonDoc::OnUnselectAll()
{
    OdExEditorObject* editor = viewEditor();
    if (editor == nullptr)
        return;
    OdDbSelectionSetPtr selection = editor->workingSSet();
    // Every object is added before highlighting is turned off, so highlights go even on objects
    // that were not in the set. The set is then emptied.
    forEachInCurrentSpace([&](const OdDbObjectId& id) { selection->append(id); });
    cmdCtx(0)->highlight(selection, false);
    selection->clear();
    editor->setWorkingSSet(selection);
    redraw();
}

void CSketvonDoc::OnShowAll()
{
    OdExEditorObject* editor = viewEditor();
    if (editor == nullptr)
        return;
    OdDbSelectionSetPtr selection = editor->workingSSet();
    // Every object of the space is made visible, so objects hidden by either hide command return.
    // The working set is left holding them all.
    forEachInCurrentSpace([&](const OdDbObjectId& id) { selection->append(id); });
    cmdCtx(0)->setVisible(selection, true);
    redraw();
}

void CSketvonDoc::OnHideSelection()
{
    OdExEditorObject* editor = viewEditor();
    if (editor == nullptr)
        return;
    cmdCtx(0)->setVisible(editor->workingSSet(), false);
    redraw();
}

void CSketvonDoc::OnHideOthers()
{
    OdExEditorObject* editor = viewEditor();
    if (editor == nullptr)
        return;
    ExDbCommandContext* context = cmdCtx(0);
    OdDbSelectionSetPtr selection = editor->workingSSet();
    // The ids are copied first, because the set itself is emptied and refilled with every other
    // object of the space.
    const OdDbObjectIdArray kept = selection->objectIdArray();
    context->highlight(selection, false);
    selection->clear();
    forEachInCurrentSpace([&](const OdDbObjectId& id) {
        if (!kept.contains(id))
            selection->append(id);
    });
    // Only the others are hidden; the kept objects stay visible but lose their highlight. The set
    // is emptied again, so nothing stays selected.
    context->setVisible(selection, false);
    selection->clear();
    redraw();
}

void CSketvonDoc::OnExplode()
{
    CSketvonView* view = GetView();
    // A command that is still running is first answered with character 13, as from the view's
    // keyboard.
    if (m_busy && view != nullptr)
        view->OnChar(13, 1, 284);
    OdExEditorObject* editor = viewEditor();
    if (editor == nullptr)
        return;
    OdDbSelectionSetPtr selection = editor->workingSSet();
    if (selection->numEntities() > 0) {
        // Pieces always go into model space, whatever layout is current.
        OdDbBlockTableRecordPtr space = m_database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        for (const OdDbObjectId& id : selection->objectIdArray()) {
            OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForWrite).get());
            if (entity.isNull())
                continue;
            OdRxObjectPtrArray parts;
            // An entity that does not come apart stays as it is.
            if (entity->explode(parts) != eOk) {
                putString(OdString(QStringLiteral("Error: %1 cannot be exploded").arg(entity->isA()->name().toQString())));
                continue;
            }
            for (const OdRxObjectPtr& part : parts) {
                OdDbEntityPtr piece = OdDbEntity::cast(part.get());
                if (piece.isNull())
                    continue;
                try {
                    space->appendOdDbEntity(piece);
                } catch (const OdError&) {
                    // A piece the space refuses is left out; the others go in.
                }
            }
            // Reached only after the entity has exploded; the original is erased once its pieces
            // are added.
            entity->erase();
        }
    }
    // Ends by running UnselectObject, so the exploded objects are not left selected.
    ExecuteCommand(QStringLiteral("UnselectObject"));
}

void CSketvonDoc::OnThickness()
{
    OdExEditorObject* editor = viewEditor();
    if (editor == nullptr)
        return;
    OdDbSelectionSetPtr selection = editor->workingSSet();
    // Three fixed line segments, given as start and end points, all with x = 0.
    const OdGePoint3d corners[3][2] = {{{0, 0, 0}, {0, 1000, 0}}, {{0, 1000, 0}, {0, 1000, 500}},
                                       {{0, 0, 500}, {0, 1000, 500}}};
    for (const OdDbObjectId& id : selection->objectIdArray()) {
        try {
            OdDbPolylinePtr polyline = OdDbPolyline::cast(id.openObject(OdDb::kForWrite).get());
            if (polyline.isNull())
                continue;
            // Each polyline in the set gets thickness 3000 and three new lines in the current
            // space. For example, two polylines add six lines at the same place. Members that are
            // not polylines are skipped.
            polyline->setThickness(3000);
            OdDbBlockTableRecordPtr space = currentSpaceId().safeOpenObject(OdDb::kForWrite);
            for (const auto& corner : corners) {
                OdDbLinePtr line = OdDbLine::createObject();
                line->setDatabaseDefaults(m_database.get());
                line->setStartPoint(corner[0]);
                line->setEndPoint(corner[1]);
                space->appendOdDbEntity(line);
            }
        } catch (const OdError&) {
            // One member's failure leaves the others to go on.
        }
    }
    // Highlighting goes and the working set is emptied, though the set itself is not stored back.
    cmdCtx(0)->highlight(selection, false);
    selection->clear();
}

void CSketvonDoc::OnInsertPoint()
{
    if (m_database.isNull())
        return;
    OdDbObjectId layerId;
    // Makes sure the insertpoint layer exists in the database before the command of that name
    // runs.
    CCompareEngine::GetOrCreateLayer(nullptr, layerId, m_database.get(), OD_T("insertpoint"), 1, OdString());
    // The objects recorded by the last insertion are erased first, and the list is emptied, so
    // each run starts from none.
    for (const OdDbObjectId& id : m_insertPointIds) {
        OdDbObjectPtr line = id.openObject(OdDb::kForWrite);
        if (!line.isNull())
            line->erase();
    }
    m_insertPointIds.clear();
    ExecuteCommand(QStringLiteral("insertpoint"));
}

void CSketvonDoc::OnChooseOutputFolder()
{
    CSketvonApp* app = CSketvonApp::instance();
    const QString folder =
        Frame::chooseFolder(app ? app->mainFrame() : nullptr, QStringLiteral("选择输出文件路径"));
    // A cancelled choice returns an empty string and leaves the box's text unchanged.
    if (folder.isEmpty())
        return;
    Frame::RibbonBar* bar = ribbon();
    if (auto* box = qobject_cast<QLineEdit*>(bar ? bar->findWidget(32800) : nullptr))
        box->setText(folder);
}

void CSketvonDoc::OnLayoutFromList()
{
    Frame::RibbonBar* bar = ribbon();
    auto* combo = qobject_cast<QComboBox*>(bar ? bar->findWidget(32774) : nullptr);
    if (combo == nullptr || combo->currentIndex() < 0)
        return;
    const int index = combo->currentIndex();
    // An index past the layout id list, or a missing view, leaves the current layout unchanged.
    if (m_database.isNull() || index >= static_cast<int>(m_layoutIds.size()) || GetView() == nullptr)
        return;
    m_database->startUndoRecord();
    try {
        m_database->setCurrentLayout(m_layoutIds[static_cast<unsigned>(index)]);
        if (!m_layoutIds[static_cast<unsigned>(index)].isNull()) {
            OdDbLayoutPtr layout = m_layoutIds[static_cast<unsigned>(index)].safeOpenObject(OdDb::kForWrite);
            layout->setThumbnailBitmap(nullptr, 0);
        }
    } catch (const OdError&) {
        // A failed switch is undone with recording off, so the undo itself leaves no record
        // behind.
        m_database->disableUndoRecording(true);
        m_database->undo();
        m_database->disableUndoRecording(false);
    }
    const QPointer<CSketvonDoc> self(this);
    const QPointer<QComboBox> list(combo);
    // Rebuilding the device can show a message box and run events, so the document and the combo
    // box are rechecked afterwards.
    GetView()->CreateDevice(false, true);
    if (!self || m_database.isNull())
        return;
    refreshView();
    // The list and the tabs name the layout shown, the one chosen or, when it could
    // not be shown, the one before.
    OdDbObjectIdArray::size_type shown = 0;
    // If the device kept the previous layout, the current layout is that one, and the list is
    // moved back to it.
    if (list && m_layoutIds.find(m_database->currentLayoutId(), shown))
        list->setCurrentIndex(int(shown));
    showLayoutTab();
}

void CSketvonDoc::OnExportSpreadsheet()
{
    CSketvonView* view = GetView();
    // A running command is first ended with character 13, as in OnExplode.
    if (m_busy && view != nullptr)
        view->OnChar(13, 1, 284);
    OdExEditorObject* editor = viewEditor();
    if (editor == nullptr)
        return;
    Frame::RibbonBar* bar = ribbon();
    auto* box = qobject_cast<QLineEdit*>(bar ? bar->findWidget(32800) : nullptr);
    CSketvonApp* app = CSketvonApp::instance();
    // The path of the folder box is passed along with the working set, so the export covers only
    // what is selected.
    SpreadsheetExport::run(app ? app->mainFrame() : nullptr, m_database.get(), pathName(), box,
                           editor->workingSSet(), spreadsheetWriter());
}

SpreadsheetExport::Writer& CSketvonDoc::spreadsheetWriter()
{
    // One writer shared by every document that has none of its own.
    static SpreadsheetExport::Writer writer;
    return m_spreadsheetWriter ? *m_spreadsheetWriter : writer;
}
