// Object selection at "Select objects:": the passes of one select, the filters of
// merge and the point lists of the keyword actions.

#include "ExDbCommandContext.h"

#include "CommandTrackers.h"
#include "KeywordList.h"
#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdDbHostAppServices.h"
#include "OdDbLayerTable.h"
#include "OdDbLayout.h"
#include "OdDbObjectIterator.h"
#include "OdDbViewport.h"
#include "OdDiagnostics.h"
#include "OdEdExceptions.h"
#include "OdError.h"
#include "OdGeLineSeg2d.h"
#include "OdResBuf.h"
#include "OdRxModule.h"
#include "PaperSheet.h"

#include <QString>

#include <atomic>

namespace {

// Bits of the option word that select() receives and selectPasses() updates; the two high bits
// decide whether an empty answer or other typed text goes back to the caller as an exception
// instead of being handled here.
const OdUInt32 kFirstIsLastPoint = 0x1;
const OdUInt32 kNoAutoBox = 0x2;
const OdUInt32 kIgnorePickfirst = 0x4;
const OdUInt32 kSingle = 0x8;
const OdUInt32 kEmptyEnds = 0x10;
const OdUInt32 kRemove = 0x20;
const OdUInt32 kKeepHighlight = 0x40;
const OdUInt32 kAnySpace = 0x80;
const OdUInt32 kNonEntities = 0x100;
const OdUInt32 kPaperViewport = 0x200;
const OdUInt32 kSubents = 0x400;
const OdUInt32 kLockedLayers = 0x800;
const OdUInt32 kPassOther = 0x40000000u;
const OdUInt32 kPassEmpty = 0x80000000u;

// merge(), selectLast() and selectAll() count the objects they visit and ask the host to page
// objects out at each multiple of this, for example at the 200th and 400th.
const OdUInt32 kPageStep = 200;

// selectPasses() switches on the index of the keyword typed, so with these keywords index 0 is
// Window, 2 Crossing, 5 Fence, 11 Multiple and 15 Single; a caller's own list is read by the same
// indices.
const OdChar* const kDefaultKeywords =
    OD_T("Window Last Crossing BOX ALL Fence WPolygon CPolygon Group Add Remove Multiple Previous Undo Auto Single");

bool has(OdUInt32 options, OdUInt32 bit)
{
    return (options & bit) != 0;
}

// A null database or a count off the step does nothing; so does a database without host services.
void pageOut(OdDbDatabase* database, OdUInt32 count)
{
    if (database && count % kPageStep == 0)
        if (OdDbHostAppServices* services = database->appServices())
            services->pageObjects(database);
}

// Picks through the active viewport of the database with the given points and mode; the flag only
// switches subentity picking on or off.
OdDbSelectionSetPtr pick(OdDbDatabase* database, int count, const OdGePoint3d* points,
                         OdDbVisualSelection::Mode mode, bool subents)
{
    return OdDbSelectionSet::select(database->activeViewportId(), count, points, mode,
                                    subents ? OdDbVisualSelection::kEnableSubents
                                            : OdDbVisualSelection::kDisableSubents);
}

// The space whose entities a merge may take: the active layout's block, or the model
// space while a floating viewport of a paper layout is active.
OdDbObjectId currentSpace(OdDbDatabase* database)
{
    const OdDbObjectId active = database->getActiveLayoutBTRId();
    if (active == database->getModelSpaceId())
        return active;
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(active.openObject(OdDb::kForRead).get());
    if (block.isNull())
        return active;
    OdDbLayoutPtr layout = OdDbLayout::cast(block->getLayoutId().openObject(OdDb::kForRead).get());
    if (layout.isNull())
        return active;
    // When the layout's own overall viewport is active the user works on the paper itself, so its
    // block stays the space; any other active viewport is a floating one looking into model space.
    const OdDbObjectId overall = odDbOverallViewportId(block.get());
    if (layout->activeViewportId() != overall)
        return database->getModelSpaceId();
    return active;
}

bool layerLocked(const OdDbEntity* entity)
{
    // A layer that cannot be opened counts as not locked, so the entity is not filtered out for
    // it.
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(entity->layerId().openObject(OdDb::kForRead).get());
    return !layer.isNull() && layer->isLocked();
}

void reportCount(OdEdUserIO* io, int count, const OdChar* one, const OdChar* many)
{
    // A zero count prints nothing; one prints the singular text, and any other count replaces %1,
    // so 3 gives "3 were not entities.".
    if (!count)
        return;
    // The runtime's wide texts are UTF-32 here: OdString reads them as they are.
    io->putString(count == 1 ? OdString(one) : OdString(OdString(many).toQString().arg(count)));
}

// Only space, tab, carriage return and line feed count as blanks for the handle parser in
// evaluateLisp().
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

OdSmartPtr<OdDbSelectionSet> ExDbCommandContext::select(const OdString& prompt, int optionWord,
                                                        const OdDbSelectionSet* defaultSelection,
                                                        const OdString& keywordString, OdEdSSetTracker* tracker)
{
    // Held unsigned so the high pass bits can be tested and cleared with the masks above.
    OdUInt32 options = static_cast<OdUInt32>(optionWord);
    OdDbSelectionSetPtr result = OdDbSelectionSet::createObject(database());

    // The pickfirst set is taken and cleared before it is looked at, so it serves at most one
    // selection even when it goes unused.
    OdDbSelectionSetPtr picked = pickfirst();
    setPickfirst(nullptr);
    // A non-empty pickfirst set stands for the whole answer when no default set is given and the
    // caller does not ask to ignore it: it is merged as an add and returned at once, with no
    // prompt and its highlight left on.
    if (!picked.isNull() && picked->numEntities() && !defaultSelection && !has(options, kIgnorePickfirst)) {
        merge(result, static_cast<int>(options & ~kRemove), picked, tracker, this);
        return result;
    }

    const OdString text = prompt.isEmpty() ? OdString(OD_T("Select objects:")) : prompt;
    const OdString keywords = keywordString.isEmpty() ? OdString(kDefaultKeywords) : keywordString;
    // The default set goes in first as an add, so the prompts start from it and Remove can take
    // its members out again.
    if (defaultSelection)
        merge(result, static_cast<int>(options & ~kRemove), defaultSelection, tracker, this);

    // A cancel or answer that leaves through a keyword's prompt takes the result with
    // it: its highlight would otherwise stay on entities nobody holds.
    try {
        selectPasses(result, options, text, keywords, tracker);
    } catch (...) {
        highlight(result, false);
        throw;
    }
    // On a normal end the highlight comes off unless the caller asked to keep it.
    if (!has(options, kKeepHighlight))
        highlight(result, false);
    return result;
}

void ExDbCommandContext::selectPasses(OdDbSelectionSet* result, OdUInt32& options, const OdString& text,
                                      const OdString& keywords, OdEdSSetTracker* tracker)
{
    // True until the first point is taken; only then may the last point stand in for the first
    // prompt.
    bool firstPass = true;
    for (;;) {
        OdDbSelectionSetPtr candidates;
        bool subents = has(options, kSubents);
        bool notImplemented = false;
        // Fixed at the start of each pass from Single; the Multiple and Auto keywords clear it, so
        // that pass does not end the loop.
        bool endAfterPass = has(options, kSingle);
        try {
            try {
                OdGePoint3d point;
                if (firstPass && has(options, kFirstIsLastPoint))
                    point = getLASTPOINT();
                else
                    point = getPoint(text, static_cast<int>(0xC0000043u), nullptr, keywords, nullptr);
                firstPass = false;
                // options is the caller's word by reference, so the last point is used on one pass
                // only.
                options &= ~kFirstIsLastPoint;
                // Subentities are picked only when the option asks for them and Ctrl is down as
                // the point is taken.
                subents = subents && ctrlDown();
                candidates = pick(database(), 1, &point, OdDbVisualSelection::kPoint, subents);
                // A point that hits nothing opens a box with that point as its first corner,
                // unless the option turns this off.
                if (!candidates->numEntities() && !has(options, kNoAutoBox))
                    candidates = boxSelect(point, subents);
            } catch (const OdEdEmptyInput&) {
                firstPass = false;
                throw;
            } catch (const OdEdOtherInput&) {
                firstPass = false;
                throw;
            } catch (const OdEdCancel&) {
                // Cancel at this prompt drops everything chosen so far and ends with an empty set
                // instead of passing the cancel on.
                highlight(result, false);
                result->clear();
                return;
            }
        } catch (const OdEdEmptyInput&) {
            // An empty answer ends the selection once something is chosen, or at any time when the
            // option says so; otherwise it is handed to the caller, ends a single pass, or prompts
            // again.
            if (result->numEntities() || has(options, kEmptyEnds))
                break;
            if (has(options, kPassEmpty))
                throw;
            if (has(options, kSingle))
                break;
            continue;
        } catch (const OdEdOtherInput& other) {
            // Typed text that evaluateLisp() reads as handles becomes a set of candidates; any
            // other text goes to the caller, ends a single pass, or is passed over.
            if (evaluateLisp(other.string())) {
                forgetUntakenText();
                candidates = OdDbSelectionSet::createObject(database());
                // this-> reaches the context's stored result, since the parameter of that name
                // hides it; evaluateLisp() left a chain of handle buffers there.
                for (OdResBufPtr rb = OdResBuf::cast(this->result().get()); !rb.isNull(); rb = rb->next()) {
                    // A handle that names nothing here is no candidate: the set refuses
                    // a null id, which would fail the whole selection.
                    const OdDbObjectId id = rb->getObjectId(database());
                    if (!id.isNull())
                        candidates->append(id);
                }
            } else {
                if (has(options, kPassOther))
                    throw;
                if (has(options, kSingle))
                    break;
                continue;
            }
        } catch (const OdEdKeyword& keyword) {
            OdGePoint3dArray points;
            OdDbObjectIdArray ids;
            switch (keyword.keywordIndex()) {
            case 0:
            case 2:
                // Index 0 (Window) and 2 (Crossing) share the corner prompts; a non-zero index
                // picks crossing.
                getCorners(points, subents);
                candidates = pick(database(), 2, points.getPtr(),
                                  keyword.keywordIndex() ? OdDbVisualSelection::kCrossing : OdDbVisualSelection::kWindow,
                                  subents);
                break;
            case 1:
                // Last and All only gather ids here; they become a candidate set after the switch.
                selectLast(database(), ids);
                break;
            case 3: {
                const OdGePoint3d corner = getPoint(OD_T("Specify first corner:"), 0x3);
                subents = subents && ctrlDown();
                candidates = boxSelect(corner, subents);
                break;
            }
            case 4:
                selectAll(database(), ids);
                break;
            case 5:
                getFencePoints(points, subents);
                // Fewer than two fence points or three polygon points leave the candidates null,
                // so nothing is merged.
                if (points.size() >= 2)
                    candidates = pick(database(), static_cast<int>(points.size()), points.getPtr(),
                                      OdDbVisualSelection::kFence, subents);
                break;
            case 6:
            case 7:
                getPolygonPoints(points, subents);
                if (points.size() >= 3)
                    candidates = pick(database(), static_cast<int>(points.size()), points.getPtr(),
                                      keyword.keywordIndex() == 6 ? OdDbVisualSelection::kWPoly
                                                                  : OdDbVisualSelection::kCPoly,
                                      subents);
                break;
            case 8:
            case 13:
                notImplemented = true;
                break;
            case 9:
                // Add and Remove only switch the mode of later merges; kRemove makes merge() take
                // candidates out.
                options &= ~kRemove;
                break;
            case 10:
                options |= kRemove;
                break;
            case 11:
                options &= ~kSingle;
                endAfterPass = false;
                break;
            case 12:
                candidates = previousSelection();
                break;
            case 14:
                options &= ~(kRemove | kSingle);
                endAfterPass = false;
                break;
            case 15:
                options |= kSingle;
                // Single skips the merge and prompts again with kSingle set, so the next pass is
                // the last.
                continue;
            default:
                break;
            }
            if (keyword.keywordIndex() == 1 || keyword.keywordIndex() == 4) {
                candidates = OdDbSelectionSet::createObject(database());
                for (const OdDbObjectId& id : ids)
                    candidates->append(id);
            }
        }

        // Group and Undo only print a message; the loop goes on.
        if (notImplemented) {
            putError(OD_T("Not Yet Implemented"));
        } else if (!candidates.isNull()) {
            // Every pass with candidates merges them with the current mode, then the whole result
            // becomes the previous selection.
            merge(result, static_cast<int>(options), candidates, tracker, this);
            // A copy: clearing the previous selection (UnselectObject) must leave the
            // set this selection hands to its caller as it is.
            OdDbSelectionSetPtr previous = OdDbSelectionSet::createObject(result->database());
            previous->append(result);
            setPreviousSelection(previous);
        }
        // Ends after one pass when Single was on at its start or was set during it.
        if (endAfterPass || has(options, kSingle))
            break;
    }
}

bool ExDbCommandContext::ctrlDown()
{
    // The key state is read at each call, so every prompt sees Ctrl as it is at that moment.
    return (io().getKeyState() & OdEdBaseIO::kControlIsDown) != 0;
}

void ExDbCommandContext::merge(OdDbSelectionSet* result, int optionWord, const OdDbSelectionSet* candidates,
                               OdEdSSetTracker* tracker, OdEdUserIO* userIO) const
{
    // The text shown by the assertions below when the sets are missing or come from two databases.
    const char* const sameSets = "pSSet && pRes && pRes->baseDatabase() == pSSet->baseDatabase()";
    // A missing set is a caller's fault like sets of two drawings: reported, not passed over.
    if (!result || !candidates) {
        OdAssert(sameSets, kAssertSource, 429);
        return;
    }
    const OdUInt32 options = static_cast<OdUInt32>(optionWord);
    OdDbDatabase* database = result->database();
    // Sets of two databases are reported but the merge goes on; candidate ids outside the result's
    // database are passed over in the loop.
    if (candidates->database() != database)
        OdAssert(sameSets, kAssertSource, 429);
    if (userIO)
        userIO->putString(OdString(QStringLiteral("%1 found").arg(candidates->numEntities())));

    const bool adding = !has(options, kRemove);
    // A null space turns off the current-space filter: either any space is allowed or there is no
    // database to look in.
    const OdDbObjectId space = (has(options, kAnySpace) || !database) ? OdDbObjectId() : currentSpace(database);
    int notEntities = 0;
    int notInSpace = 0;
    int locked = 0;
    bool paperViewportSkipped = false;
    OdUInt32 count = 0;

    for (OdDbSelectionSetIteratorPtr it = candidates->newIterator(); !it->done(); it->next()) {
        pageOut(database, ++count);
        const OdDbObjectId id = it->objectId();
        if (id.isNull() || id.database() != database) {
            // Reported once per process, however many bad ids come later.
            static std::atomic<bool> reported{false};
            if (!reported.exchange(true))
                OdAssert("id && pSSet->baseDatabase() == baseDatabaseBy(id)", kAssertSource, 477);
            continue;
        }
        const OdUInt32 parts = it->subentCount();
        // With subentities on, a member counts as present only if each of its picked paths is a
        // member too; an entity with two picked paths of which one is missing is still added.
        bool present = result->isMember(id);
        if (present && has(options, kSubents)) {
            for (OdUInt32 i = 0; i < parts && present; ++i) {
                OdDbFullSubentPath path;
                present = it->getSubentity(i, path) && result->isMember(path);
            }
        }
        // Adding what is present or removing what is absent leaves the candidate alone.
        if (present == adding)
            continue;

        if (database) {
            OdDbObjectPtr object;
            try {
                object = id.openObject(OdDb::kForRead);
            } catch (const OdError&) {
                // An object that fails to open is treated as a non-entity.
                object = nullptr;
            }
            OdDbEntityPtr entity = OdDbEntity::cast(object.get());
            if (entity.isNull()) {
                if (!has(options, kNonEntities)) {
                    ++notEntities;
                    continue;
                }
            } else {
                if (!has(options, kLockedLayers) && layerLocked(entity)) {
                    ++locked;
                    continue;
                }
                if (!space.isNull() && entity->ownerId() != space) {
                    ++notInSpace;
                    continue;
                }
                // The first paper-space viewport met is left out and noted for the closing
                // message.
                if (!has(options, kPaperViewport) && !paperViewportSkipped && isPaperSpaceViewport(entity)) {
                    paperViewportSkipped = true;
                    continue;
                }
            }
        }

        // The highlight follows the mode: on when adding, off when removing.
        highlight(it.get(), adding);
        const OdDbSelectionMethodPtr method = it->method();
        if (adding) {
            // A tracker may refuse an id; it is then not added, and on removal it stays in the
            // set.
            if (tracker && !tracker->append(id, method.get()))
                continue;
            result->append(id, method.get());
            // Each picked subentity path goes in with its entity.
            for (OdUInt32 i = 0; i < parts; ++i) {
                OdDbFullSubentPath path;
                if (it->getSubentity(i, path))
                    result->append(path);
            }
        } else {
            if (tracker && !tracker->remove(id, method.get()))
                continue;
            if (has(options, kSubents)) {
                // A member picked whole stays; one picked by parts loses these parts and
                // goes with its last one.
                for (OdUInt32 i = 0; i < parts; ++i) {
                    OdDbFullSubentPath path;
                    if (it->getSubentity(i, path) && result->isMember(path))
                        result->remove(path);
                }
            } else {
                result->remove(id);
            }
        }
    }

    if (!userIO)
        return;
    // Counts are printed only when there is somewhere to print them, after the loop so each reason
    // appears once.
    reportCount(userIO, notEntities, OD_T("1 was not an entity."), OD_T("%1 were not entities."));
    reportCount(userIO, notInSpace, OD_T("1 was not in current space."), OD_T("%1 were not in current space."));
    reportCount(userIO, locked, OD_T("1 was on a locked layer."), OD_T("%1 were on a locked layer."));
    if (paperViewportSkipped)
        userIO->putString(OD_T("1 was the paper space viewport."));
}

OdSmartPtr<OdDbSelectionSet> ExDbCommandContext::boxSelect(const OdGePoint3d& firstCorner, bool subents)
{
    // The first corner becomes the last point before the second corner is asked for.
    setLASTPOINT(firstCorner);
    OdGePoint3d corners[2] = {firstCorner, getPoint(OD_T("指定第二点:"), 0xB)};
    return pick(database(), 2, corners, OdDbVisualSelection::kBox, subents);
}

void ExDbCommandContext::getCorners(OdGePoint3dArray& points, bool& subents)
{
    points.clear();
    points.append(getPoint(OD_T("Specify first corner:"), 0x3));
    // Ctrl is checked between the two corners.
    subents = subents && ctrlDown();
    points.append(getPoint(OD_T("Specify opposite corner:"), 0xB));
}

void ExDbCommandContext::getFencePoints(OdGePoint3dArray& points, bool& subents)
{
    points.clear();
    // The tracker is given the point array itself, so it sees each point as it is added or undone.
    OdEdPointDefTrackerPtr tracker = Sketvon::createPolylineSelectionTracker(&points);
    for (;;) {
        try {
            if (points.isEmpty())
                points.append(getPoint(OD_T("Specify first fence point:"), 0x3));
            subents = subents && ctrlDown();
            // Undo comes back as a keyword and drops the last point; an empty answer ends the
            // fence, and the caller then needs at least two points.
            points.append(getPoint(OD_T("Specify next fence point:"), static_cast<int>(0x80000003u), nullptr,
                                   OD_T("Undo"), tracker.get()));
        } catch (const OdEdKeyword&) {
            if (!points.isEmpty())
                points.removeLast();
        } catch (const OdEdEmptyInput&) {
            return;
        }
    }
}

void ExDbCommandContext::getPolygonPoints(OdGePoint3dArray& points, bool& subents)
{
    points.clear();
    OdEdPointDefTrackerPtr tracker = Sketvon::createPolygonSelectionTracker(&points);
    for (;;) {
        try {
            // After Undo has removed every point, the first-point prompt comes back.
            if (points.isEmpty())
                points.append(getPoint(OD_T("First polygon point:"), 0x3));
            subents = subents && ctrlDown();
            const OdGePoint3d point = getPoint(OD_T("Specify endpoint of line:"), static_cast<int>(0x80000003u),
                                               nullptr, OD_T("Undo"), tracker.get());
            // A point whose new edge or closing edge would cross the polygon is refused and the
            // prompt repeats.
            if (!isValidPolygonPoint(points, point)) {
                putError(OD_T("Invalid point, polygon segments cannot intersect."));
                continue;
            }
            points.append(point);
        } catch (const OdEdKeyword&) {
            if (!points.isEmpty())
                points.removeLast();
        } catch (const OdEdEmptyInput&) {
            return;
        }
    }
}

bool ExDbCommandContext::isValidPolygonPoint(const OdGePoint3dArray& points, const OdGePoint3d& point)
{
    // With fewer than three points the new one makes at most a triangle, which cannot cross
    // itself; a degenerate normal, as for collinear points, also lets any point in.
    if (points.size() < 3)
        return true;
    const OdGeVector3d normal = polygonNormal(points);
    if (normal.length() <= 1e-10)
        return true;
    OdGePoint3dArray copy = points;
    copy.append(point);
    const int n = static_cast<int>(copy.size());
    // The plane's x axis is the first edge of non-zero length, and y is the normal crossed with
    // it, so the points can be tested in two dimensions.
    OdGeVector3d xAxis;
    for (int i = 0; i + 1 < n; ++i) {
        const OdGeVector3d edge = copy[i + 1] - copy[i];
        if (edge.length() > 1e-10) {
            xAxis = edge.normal();
            break;
        }
    }
    const OdGeVector3d yAxis = normal.crossProduct(xAxis).normal();
    std::vector<OdGePoint2d> flat;
    flat.reserve(copy.size());
    for (const OdGePoint3d& p : copy) {
        const OdGeVector3d v = p.asVector();
        flat.emplace_back(v.dotProduct(xAxis), v.dotProduct(yAxis));
    }
    OdGePoint2d crossing;
    // The new edge is tested against every edge but the one it touches; with three old points (n =
    // 4), edge 2-3 is tested only against edge 0-1.
    const OdGeLineSeg2d added(flat[n - 2], flat[n - 1]);
    for (int i = 0; i < n - 3; ++i)
        if (added.intersectWith(OdGeLineSeg2d(flat[i], flat[i + 1]), crossing))
            return false;
    // The closing edge skips the first and last edges, which share its ends; with n = 4, edge 3-0
    // is tested only against edge 1-2.
    const OdGeLineSeg2d closing(flat[n - 1], flat[0]);
    for (int i = 1; i < n - 2; ++i)
        if (closing.intersectWith(OdGeLineSeg2d(flat[i], flat[i + 1]), crossing))
            return false;
    return true;
}

OdGeVector3d ExDbCommandContext::polygonNormal(const OdGePoint3dArray& points)
{
    // Fan triangles from the first point are summed; each cross product is added to the positive
    // sum when it points the same way and to the negative sum otherwise.
    OdGeVector3d positive;
    OdGeVector3d negative;
    const int n = static_cast<int>(points.size());
    for (int i = 0; i + 2 < n; ++i) {
        const OdGeVector3d c = (points[i + 2] - points[0]).crossProduct(points[i + 1] - points[0]);
        // The positive sum starts at zero, so the first triangle always goes into it.
        if (c.dotProduct(positive) >= 0.0)
            positive += c;
        else
            negative += c;
    }
    OdGeVector3d total = positive + negative;
    // When the two sums cancel, the negative one gives the direction; a zero vector comes back
    // only when that is zero too.
    if (total.length() <= 1e-10)
        total = negative;
    return total.length() <= 1e-10 ? OdGeVector3d() : total.normal();
}

void ExDbCommandContext::selectLast(OdDbDatabase* database, OdDbObjectIdArray& ids) const
{
    OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(
        activeSpaceOfViewport(database->activeViewportId()).openObject(OdDb::kForRead).get());
    if (space.isNull())
        return;
    OdUInt32 count = 0;
    // The iterator starts at the end and steps backward over non-erased entities, so the first
    // selectable one found is the last in the space.
    for (OdDbObjectIteratorPtr it = space->newIterator(false, true); !it->done(); it->step(false, true)) {
        pageOut(database, ++count);
        if (isSelectable(it->objectId())) {
            ids.append(it->objectId());
            return;
        }
    }
}

void ExDbCommandContext::selectAll(OdDbDatabase* database, OdDbObjectIdArray& ids) const
{
    OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(
        activeSpaceOfViewport(database->activeViewportId()).openObject(OdDb::kForRead).get());
    if (space.isNull())
        return;
    OdUInt32 count = 0;
    // Walks the space from the start, forward, skipping erased entities, and keeps each one that
    // is selectable.
    for (OdDbObjectIteratorPtr it = space->newIterator(true, true); !it->done(); it->step(true, true)) {
        pageOut(database, ++count);
        if (isSelectable(it->objectId()))
            ids.append(it->objectId());
    }
}

bool ExDbCommandContext::isSelectable(const OdDbObjectId& id)
{
    OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForRead).get());
    // Only visible entities count, and only on a layer that is neither frozen nor off; a layer
    // that cannot be opened does not block them.
    if (entity.isNull() || entity->visibility() != OdDb::kVisible)
        return false;
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(entity->layerId().openObject(OdDb::kForRead).get());
    return layer.isNull() || (!layer->isFrozen() && !layer->isOff());
}

OdDbObjectId ExDbCommandContext::activeSpaceOfViewport(const OdDbObjectId& viewportId)
{
    OdDbDatabase* database = viewportId.database();
    if (!database)
        return OdDbObjectId();
    OdDbViewportPtr viewport = OdDbViewport::cast(viewportId.openObject(OdDb::kForRead).get());
    // Number 1 is the paper-space viewport, so paper space is the space; any other viewport, or an
    // id that is not a viewport, gives model space.
    if (!viewport.isNull() && viewport->number() == 1)
        return database->getPaperSpaceId();
    return database->getModelSpaceId();
}

bool ExDbCommandContext::isPaperSpaceViewport(const OdDbEntity* entity)
{
    const OdDbViewport* viewport = OdDbViewport::cast(entity).get();
    return viewport && viewport->number() == 1;
}

bool ExDbCommandContext::evaluateLisp(const OdString& text)
{
    QString line = text.toQString();
    if (!line.startsWith(QLatin1Char('(')))
        return false;
    // When the module loads, the text is not parsed here and the call returns false.
    if (!odrxDynamicLinker()->loadModule(OD_T("OdLsp"), true).isNull())
        return false;
    int at = 0;
    // Leading blanks and opening parentheses are passed over before the function name, compared
    // without regard to case.
    while (at < line.size() && (isBlank(line.at(at)) || line.at(at) == QLatin1Char('(')))
        ++at;
    if (line.mid(at, 7).toLower() != QLatin1String("handent"))
        return false;
    at += 7;
    OdResBufPtr first;
    OdResBufPtr last;
    for (;;) {
        // Blanks, quotes and commas before each handle are passed over, so both (handent "2A") and
        // (handent "2A","3F") parse.
        while (at < line.size() && (isBlank(line.at(at)) || line.at(at) == QLatin1Char('"') ||
                                    line.at(at) == QLatin1Char(',')))
            ++at;
        int digits = 0;
        // Only ASCII hexadecimal digits count toward the handle.
        while (at + digits < line.size() && isxdigit(line.at(at + digits).toLatin1()) && line.at(at + digits).unicode() < 128)
            ++digits;
        // More than 16 digits names no handle: it would not fit.
        if (!digits || digits > 16)
            return false;
        bool ok = false;
        const OdUInt64 value = line.mid(at, digits).toULongLong(&ok, 16);
        if (!ok)
            return false;
        at += digits;
        while (at < line.size() && (isBlank(line.at(at)) || line.at(at) == QLatin1Char('"')))
            ++at;
        // After a handle only a closing parenthesis or a comma may follow; anything else rejects
        // the whole text.
        if (at >= line.size() || (line.at(at) != QLatin1Char(')') && line.at(at) != QLatin1Char(',')))
            return false;
        OdResBufPtr rb = OdResBuf::newRb(320);
        rb->setHandle(OdDbHandle(value));
        // The first buffer is stored as the result; later ones are chained after it, so (handent
        // "2A","3F") leaves two buffers.
        if (first.isNull()) {
            first = rb;
            setResult(first);
        } else {
            last->setNext(rb);
        }
        last = rb;
        // The closing parenthesis ends the list with success.
        if (line.at(at) == QLatin1Char(')'))
            return true;
    }
}
