// The commands that build a section of the project (its base point, calculation
// edges and boundaries), draw stretches along picked points and move a selection.

#include "SketvonCommands.h"

#include "ExDbCommandContext.h"
#include "ExDbSection.h"
#include "ExDbSectionCalLine.h"
#include "ExDbStretch.h"
#include "OdDb2dPolyline.h"
#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbPoint.h"
#include "OdEdExceptions.h"
#include "OdGsView.h"

namespace {

// Set through setCurrentSectionQuery; while it is empty, AddStretch asks the viewer host for the
// current section instead.
Sketvon::CurrentSectionQuery g_sectionQuery;

// The object opened for writing as a T; an object of another class ends the command
// (OdError_NotThatKindOfClass) before anything is changed.
template <class T> OdSmartPtr<T> openForWriteAs(const OdDbObjectId& id)
{
    OdDbObjectPtr object = id.safeOpenObject(OdDb::kForWrite);
    return OdSmartPtr<T>(object.get());
}

// A null id when the context is not an ExDbCommandContext, which every caller treats as no current
// section.
OdDbObjectId currentSection(const Sketvon::CommandStart& start)
{
    auto* context = dynamic_cast<ExDbCommandContext*>(start.context.get());
    return context ? context->currentSection() : OdDbObjectId();
}

// The point prompt of the polyline commands for the points taken so far.
OdGePoint3d askVertex(OdDbUserIO* io, int count)
{
    // count is the number of points taken for the current polyline. Undo is offered from the
    // second point and Close only from the third, so Close can only come once two points exist.
    if (count == 0)
        return io->getPoint(OD_T("输入起点:"), 0);
    const int options = static_cast<int>(0x80000004u);
    if (count == 1)
        return io->getPoint(OD_T("输入下一点[Undo]:"), options, nullptr, OD_T("Undo"));
    return io->getPoint(OD_T("输入下一点[Undo/Close]:"), options, nullptr, OD_T("Undo Close"));
}

bool isClose(const OdEdKeyword& keyword)
{
    // Case is ignored, so the keyword matches however the list reports it.
    return keyword.keyword().toQString().compare(QLatin1String("Close"), Qt::CaseInsensitive) == 0;
}

// A vertex at the picked point, in the coordinates of a polyline with that normal
// and elevation.
OdDb2dVertexPtr vertexAt(const OdGePoint3d& pick, const OdGeVector3d& normal, double elevation)
{
    // worldToPlane expresses the pick in the plane's coordinates, and its z is replaced by the
    // polyline's elevation, so a pick off the plane is projected onto it: (3,4,7) with normal Z
    // and elevation 0 becomes (3,4,0).
    const OdGePoint3d inPlane = OdGeMatrix3d::worldToPlane(normal) * pick;
    OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
    vertex->setPosition(OdGePoint3d(inPlane.x, inPlane.y, elevation));
    return vertex;
}

// A new polyline through the first pick, with the view's normal, in the active space.
OdDbObjectId newPolyline(const Sketvon::CommandStart& start, const OdGePoint3d& pick)
{
    OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
    polyline->setDatabaseDefaults(start.database);
    polyline->setNormal(start.normal);
    // The first pick fixes the elevation that every later vertex is projected to.
    const double elevation = (OdGeMatrix3d::worldToPlane(start.normal) * pick).z;
    polyline->setElevation(elevation);
    polyline->appendVertex(vertexAt(pick, start.normal, elevation));
    // start.space is open for writing only because the callers begin with startCommand(…, true).
    return start.space->appendOdDbEntity(polyline);
}

void appendVertex(const OdDbObjectId& polylineId, const OdGePoint3d& pick)
{
    OdDb2dPolylinePtr polyline = openForWriteAs<OdDb2dPolyline>(polylineId);
    // The polyline's own normal and elevation are used, not the view's, so added vertices stay in
    // the plane of the first one even if the view has turned since.
    polyline->appendVertex(vertexAt(pick, polyline->normal(), polyline->elevation()));
}

void closePolyline(const OdDbObjectId& polylineId)
{
    openForWriteAs<OdDb2dPolyline>(polylineId)->makeClosed();
}

} // namespace

const OdString Cmd_AddSectionBase::groupName() const { return OdString(Sketvon::kCommandGroup); }
const OdString Cmd_AddSectionBase::globalName() const { return OdString(OD_T("AddSectionBase")); }
void Cmd_AddSectionBase::execute(OdEdCommandContext* commandContext)
{
    const Sketvon::CommandStart start = Sketvon::startCommand(commandContext, true);
    const OdDbObjectId sectionId = currentSection(start);
    if (sectionId.isNull()) {
        start.io->putString(Sketvon::kNoCurrentSection);
        return;
    }
    OdGePoint3d point;
    try {
        point = start.io->getPoint(OD_T("输入基点:"), 0);
    } catch (const OdEdCancel&) {
        return;
    }
    ExDbSectionPtr section = openForWriteAs<ExDbSection>(sectionId);
    // The first run creates the point in the active space and records it on the section; later
    // runs only move that point.
    if (section->getBase().isNull()) {
        OdDbPointPtr base = OdDbPoint::createObject();
        base->setPosition(point);
        base->setDatabaseDefaults(start.database);
        section->SetBase(start.space->appendOdDbEntity(base));
        return;
    }
    // Opening as OdDbPoint ends the command if the recorded base is some other entity.
    openForWriteAs<OdDbPoint>(section->getBase())->setPosition(point);
}

const OdString Cmd_AddSectionCalEdge::groupName() const { return OdString(Sketvon::kCommandGroup); }
const OdString Cmd_AddSectionCalEdge::globalName() const { return OdString(OD_T("AddSectionCalEdge")); }
void Cmd_AddSectionCalEdge::execute(OdEdCommandContext* commandContext)
{
    const Sketvon::CommandStart start = Sketvon::startCommand(commandContext, true);
    auto* context = dynamic_cast<ExDbCommandContext*>(start.context.get());
    // When the context is not an ExDbCommandContext this id is null and the command returns, so
    // context is non-null where it is used below.
    const OdDbObjectId sectionId = currentSection(start);
    if (sectionId.isNull()) {
        start.io->putString(Sketvon::kNoCurrentSection);
        return;
    }
    ExDbSectionPtr section = openForWriteAs<ExDbSection>(sectionId);
    ExDbSectionCalLinePtr edge = openForWriteAs<ExDbSectionCalLine>(context->currentCalLine());
    // A null id means the edge has no polyline yet; the first pick then creates one and stores it
    // on the edge.
    OdDbObjectId polylineId = edge->get();
    // The edge's polyline is checked before anything is asked or changed.
    if (!polylineId.isNull())
        openForWriteAs<OdDb2dPolyline>(polylineId);
    // count drives only the prompt. After Close it returns to zero, but polylineId is kept, so
    // later picks keep appending to the same closed polyline: picks A, B, C, then Close, then D
    // give a closed polyline A-B-C-D.
    int count = 0;
    for (;;) {
        OdGePoint3d point;
        try {
            point = askVertex(start.io, count);
        } catch (const OdEdKeyword& keyword) {
            if (isClose(keyword)) {
                if (polylineId.isNull())
                    return;
                closePolyline(polylineId);
                count = 0;
            }
            // Any other keyword, Undo included, leaves the polyline as it is and asks again with
            // the same count.
            continue;
        } catch (const OdEdCancel&) {
            // Esc ends the command; vertices appended so far stay in the drawing.
            return;
        }
        ++count;
        if (polylineId.isNull()) {
            polylineId = newPolyline(start, point);
            edge->set(polylineId);
        } else {
            appendVertex(polylineId, point);
        }
    }
}

const OdString Cmd_AddSectionBoundary::groupName() const { return OdString(Sketvon::kCommandGroup); }
const OdString Cmd_AddSectionBoundary::globalName() const { return OdString(OD_T("AddSectionBoundary")); }
void Cmd_AddSectionBoundary::execute(OdEdCommandContext* commandContext)
{
    const Sketvon::CommandStart start = Sketvon::startCommand(commandContext, true);
    const OdDbObjectId sectionId = currentSection(start);
    if (sectionId.isNull()) {
        start.io->putString(Sketvon::kNoCurrentSection);
        return;
    }
    ExDbSectionPtr section = openForWriteAs<ExDbSection>(sectionId);
    // A reference into the section, which stays open for writing for the whole loop, so new ids go
    // straight into its boundary list.
    std::vector<OdDbObjectId>& boundary = section->getBoundary();
    OdDbObjectId polylineId;
    // startNew makes the next pick begin a new polyline. It is set again after each Close, so one
    // run can add several boundaries.
    bool startNew = true;
    int count = 0;
    for (;;) {
        OdGePoint3d point;
        try {
            point = askVertex(start.io, count);
        } catch (const OdEdKeyword& keyword) {
            if (isClose(keyword)) {
                if (polylineId.isNull())
                    return;
                closePolyline(polylineId);
                count = 0;
                startNew = true;
            }
            continue;
        } catch (const OdEdCancel&) {
            return;
        }
        ++count;
        if (startNew) {
            startNew = false;
            polylineId = newPolyline(start, point);
            // The id is listed as soon as the polyline exists, so a boundary cut short by Esc
            // stays in the list with the points taken so far.
            boundary.push_back(polylineId);
        } else {
            appendVertex(polylineId, point);
        }
    }
}

const OdString Cmd_AddStretch::groupName() const { return OdString(Sketvon::kCommandGroup); }
const OdString Cmd_AddStretch::globalName() const { return OdString(OD_T("AddStretch")); }
void Cmd_AddStretch::execute(OdEdCommandContext* commandContext)
{
    const Sketvon::CommandStart start = Sketvon::startCommand(commandContext, true);
    OdDbObjectId sectionId;
    bool asked = false;
    // Either source reports whether it gave an answer; a false answer or a null id both count as
    // no section.
    if (g_sectionQuery)
        asked = g_sectionQuery(sectionId);
    else if (Sketvon::ViewerHost* host = Sketvon::viewerHost())
        asked = host->currentSection(sectionId);
    if (!asked || sectionId.isNull()) {
        start.io->putString(Sketvon::kNoCurrentSection);
        return;
    }
    try {
        // Esc at either prompt, and the Cancel keyword, land in the handlers below; stretches made
        // before stay.
        OdGePoint3d previous = start.io->getPoint(OD_T("输入起点:"), 0);
        for (;;) {
            const OdGePoint3d next = start.io->getPoint(OD_T("输入下一点[Cancel]:"), static_cast<int>(0x80000004u),
                                                        nullptr, OD_T("Cancel"));
            // Stretches always go into model space, whatever space is active.
            OdDbBlockTableRecordPtr model = start.database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
            OdSmartPtr<ExDbStretch> stretch = ExDbStretch::createObject();
            stretch->setDatabaseDefaults(start.database);
            stretch->setStart(previous);
            stretch->setEnd(next);
            // Each point starts the next stretch, so picks P1, P2, P3 give stretches P1-P2 and
            // P2-P3.
            previous = next;
            stretch->setSection(OdGePoint3dArray());
            if (sectionId.isValid())
                stretch->setSectionId(sectionId);
            stretch->setYAxis(OdGeVector3d::kZAxis);
            model->appendOdDbEntity(stretch);
        }
    } catch (const OdEdKeyword&) {
        // "Cancel" ends the command as Esc does.
    } catch (const OdEdCancel&) {
    }
}

// Moving --------------------------------------------------------------------------

TransformTracker::TransformTracker(const OdGePoint3d& basePoint, OdDbSelectionSet* selection)
    : m_line(OdDbLine::createObject()), m_linePreview(m_line.get()), m_basePoint(basePoint)
{
    m_line->setDatabaseDefaults(selection ? selection->database() : nullptr);
    m_line->setColorIndex(3);
    m_line->setStartPoint(basePoint);
    m_line->setEndPoint(basePoint);
    if (!selection)
        return;
    // Members with selected subentities contribute those parts, and other members a clone of the
    // whole entity; these collected objects are what the preview draws and moves.
    for (OdDbSelectionSetIteratorPtr it = selection->newIterator(); !it->done(); it->next()) {
        OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObject(OdDb::kForWrite).get());
        if (entity.isNull())
            continue;
        OdDbEntityPtr last;
        if (it->subentCount() > 0) {
            for (OdUInt32 i = 0; i < it->subentCount(); ++i) {
                OdDbFullSubentPath path;
                if (!it->getSubentity(i, path))
                    continue;
                OdDbEntityPtr part = entity->subentPtr(path);
                if (part.isNull())
                    continue;
                m_entities.push_back(part);
                last = part;
            }
        } else {
            last = OdDbEntity::cast(entity->clone().get());
            if (!last.isNull())
                m_entities.push_back(last);
        }
        // Only the last object collected for a member is told that the drag has started.
        if (!last.isNull())
            last->dragStatus(OdDb::kDragStart);
    }
}

TransformTracker::~TransformTracker() = default;

int TransformTracker::addDrawables(OdGsView* view)
{
    view->add(&m_linePreview, nullptr);
    for (auto it = m_entities.rbegin(); it != m_entities.rend(); ++it)
        view->add(it->get(), nullptr);
    return 1;
}

void TransformTracker::removeDrawables(OdGsView* view)
{
    for (auto it = m_entities.rbegin(); it != m_entities.rend(); ++it)
        view->erase(it->get());
    view->erase(&m_linePreview);
}

void TransformTracker::setValue(const OdGePoint3d& point)
{
    m_line->setEndPoint(point);
    const OdGeMatrix3d transform = getTransform(point);
    // m_transform is what the preview objects already carry, so only the difference is applied.
    // With base (0,0), moving the cursor from (5,0) to (8,0) replaces a 5-unit shift with an
    // 8-unit one, a step of 3.
    const OdGeMatrix3d step = transform * m_transform.inverse();
    for (auto it = m_entities.rbegin(); it != m_entities.rend(); ++it)
        (*it)->transformBy(step);
    m_transform = transform;
}

namespace {

class MoveTracker : public TransformTracker {
public:
    using TransformTracker::TransformTracker;
    OdGeMatrix3d getTransform(const OdGePoint3d& point) override
    {
        // A pure shift by the vector from the base point to the cursor; the same function gives
        // the final move.
        return OdGeMatrix3d::translation(point - basePoint());
    }
};

// Every member unlit, its parts too.
void unlightMembers(OdDbSelectionSet* selection)
{
    for (OdDbSelectionSetIteratorPtr it = selection->newIterator(); !it->done(); it->next()) {
        OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObject(OdDb::kForRead).get());
        if (entity.isNull())
            continue;
        // Selected parts are unlit by path first, then the entity as a whole.
        for (OdUInt32 i = 0; i < it->subentCount(); ++i) {
            OdDbFullSubentPath path;
            if (it->getSubentity(i, path))
                entity->highlight(false, path);
        }
        entity->highlight(false);
    }
}

void moveMembers(OdDbDatabase* database, OdDbSelectionSet* selection, const OdGeMatrix3d& transform)
{
    database->startTransaction();
    try {
        for (OdDbSelectionSetIteratorPtr it = selection->newIterator(); !it->done(); it->next()) {
            OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObject(OdDb::kForWrite).get());
            if (entity.isNull())
                continue;
            if (it->subentCount() > 0) {
                OdDbFullSubentPathArray paths;
                for (OdUInt32 i = 0; i < it->subentCount(); ++i) {
                    OdDbFullSubentPath path;
                    if (it->getSubentity(i, path))
                        paths.append(path);
                }
                // The selected paths of one member are transformed together in a single call.
                entity->transformSubentPathsBy(paths, transform);
            } else {
                entity->transformBy(transform);
            }
        }
    } catch (...) {
        // No half move: the members go back as they were.
        database->abortTransaction();
        throw;
    }
    database->endTransaction();
}

} // namespace

const OdString Cmd_Move::groupName() const { return OdString(Sketvon::kCommandGroup); }
const OdString Cmd_Move::globalName() const { return OdString(OD_T("MoveStretch")); }
void Cmd_Move::execute(OdEdCommandContext* commandContext)
{
    const Sketvon::CommandStart start = Sketvon::startCommand(commandContext, false);
    OdDbSelectionSetPtr selection = start.io->select(OD_T("选择要移动的对象:"), 0x550);
    if (selection.isNull() || selection->numEntities() == 0)
        return;
    // However the command ends, the members are unlit.
    struct Unlight {
        OdDbSelectionSet* selection;
        ~Unlight() { unlightMembers(selection); }
    } unlight{selection.get()};

    // Esc here leaves by exception; the Unlight guard still unlights the selection.
    const OdGePoint3d base = start.io->getPoint(OD_T("指定基准点:"), 0);
    OdStaticRxObject<MoveTracker> tracker(base, selection.get());
    const OdGePoint3d target = start.io->getPoint(OD_T("指定移动到的目标点:"), 0x84, nullptr, OdString(), &tracker);
    // The move is target minus base, the same shift the preview uses.
    moveMembers(start.database, selection, tracker.getTransform(target));
    // Unlit before the set is cleared, so the guard's later call finds the set empty.
    unlightMembers(selection);
    selection->clear();
    Sketvon::ViewerHost* host = Sketvon::viewerHost();
    if (CSketvonDoc* document = host ? host->activeDocument() : nullptr)
        host->redrawViews(document);
}

namespace Sketvon {

void setCurrentSectionQuery(CurrentSectionQuery query)
{
    // An empty query makes AddStretch fall back to the viewer host.
    g_sectionQuery = std::move(query);
}

} // namespace Sketvon
