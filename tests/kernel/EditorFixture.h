/*
 * Supplies what an editor test assembles. services() is one static host shared by every test, so a
 * pickAdd set by one test stays for the next until it is reset. A test writes the fixture with
 * writeFixture, names its model-space entities with namesOf, and hands the database to a
 * CommandContext, whose UserIO cancels every prompt except select. select records each call in
 * calls before anything can throw, then picks through the database's active viewport, which Screen
 * sets up offscreen. Screen::open must succeed before showUnitPerPixel is called, and close
 * releases the layout helper before the device.
 */
#pragma once

// What the editor tests stand on: host services whose PICKADD a test sets, a
// command context with its drawing input (arbitrary data, the database, and a
// selection that picks at the last point as the program's does and records what it
// was asked), the fixture drawing written by our DXF writer and read back, and an
// offscreen device of 1000 x 800 pixels showing it at one unit a pixel.

#include "DrawingFixture.h"
#include "OdDbArc.h"
#include "OdDbBlockReference.h"
#include "OdDbCircle.h"
#include "OdDbDxfWriter.h"
#include "OdDbGsManager.h"
#include "OdDbLayout.h"
#include "OdDbPoint.h"
#include "OdDbText.h"
#include "OdDbViewport.h"
#include "Editor/ExEditorObject.h"
#include "OdEdExceptions.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGsDevice.h"
#include "OdGsLayoutHelper.h"
#include "OdRxModule.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace EditorTest {

// z defaults to 0, so P(50, 50) is (50, 50, 0), the plane every fixture entity lies in.
inline OdGePoint3d P(double x, double y, double z = 0.0)
{
    return OdGePoint3d(x, y, z);
}

class HostServices : public OdDbHostAppServices {
public:
    // Starts at 1 and is what getPICKADD reports; it lives in the shared static host, so a test
    // that changes it should set it back.
    OdInt16 pickAdd = 1;
    OdInt16 getPICKADD() const override { return pickAdd; }
};

inline HostServices& services()
{
    // Built on the first call and kept for the rest of the program; OdStaticRxObject keeps
    // reference counting from deleting it.
    static OdStaticRxObject<HostServices> host;
    return host;
}

// What one call of select was given.
struct SelectCall {
    OdString prompt;
    int options = 0;
    const OdDbSelectionSet* defaultSelection = nullptr;
    OdString keywords;
    OdEdSSetTracker* tracker = nullptr;
    // The last point as it was at the call, which is the point select then picks at.
    OdGePoint3d lastPoint;
    // The size of the default set at the call, or 0 when no set was passed, so the record does not
    // change if the set changes later.
    OdUInt32 defaultCount = 0;
    // What the probe answered while the selection ran.
    bool probed = false;
};

// Stands in for the user: every prompt except select throws OdEdCancel, so a command that asks for
// a keyword, number, string, colour, point, angle or distance ends as if the user cancelled, and
// its messages are dropped.
class UserIO : public OdDbUserIO {
public:
    // Chooses what select throws after recording the call: an OdError with eInvalidInput, a
    // std::runtime_error, or nothing.
    enum class Failure { None, OdErrorThrown, OtherThrown };

    OdGePoint3d lastPoint;
    // Set by setPickfirst: true when the last call passed null, false when it passed a set; the
    // set itself is not kept, and pickfirst always answers an empty pointer.
    bool pickfirstCleared = false;
    std::vector<SelectCall> calls;
    Failure failure = Failure::None;
    // Must point at the database before any select, because the result set is created on it.
    OdDbDatabase* db = nullptr;
    // Asked during each selection (the tests ask whether snapping was on).
    std::function<bool()> probe;

    int getKeyword(const OdString&, const OdString&, int, int, OdEdInputTracker*) override { throw OdEdCancel(); }
    int getInt(const OdString&, int, int, const OdString&, OdEdInputTracker*) override { throw OdEdCancel(); }
    double getReal(const OdString&, int, double, const OdString&, OdEdInputTracker*) override { throw OdEdCancel(); }
    OdString getString(const OdString&, int, const OdString&, const OdString&, OdEdStringTracker*) override
    {
        throw OdEdCancel();
    }
    void putString(const OdString&) override {}
    std::shared_ptr<OdCmColor> getColor(const OdString&, int, const OdCmColor*, const OdString&,
                                        OdEdInputTracker*) override
    {
        throw OdEdCancel();
    }
    void putError(const OdString&) override {}
    OdGePoint3d getLASTPOINT() const override { return lastPoint; }
    void setLASTPOINT(const OdGePoint3d& point) override { lastPoint = point; }
    // No tracker is drawn; both helpers hand back a null pointer.
    OdEdPointDefTrackerPtr createRubberBand(const OdGePoint3d&, OdGsModel*) const override { return {}; }
    OdEdPointDefTrackerPtr createRectFrame(const OdGePoint3d&, OdGsModel*) const override { return {}; }
    OdGePoint3d getPoint(const OdString&, int, const OdGePoint3d*, const OdString&, OdEdPointTracker*) override
    {
        throw OdEdCancel();
    }
    double getAngle(const OdString&, int, double, const OdString&, OdEdRealTracker*) override { throw OdEdCancel(); }
    double getDist(const OdString&, int, double, const OdString&, OdEdRealTracker*) override { throw OdEdCancel(); }
    void setPickfirst(OdDbSelectionSet* selection) override { pickfirstCleared = selection == nullptr; }
    OdSmartPtr<OdDbSelectionSet> pickfirst() override { return {}; }
    OdCmColor getCmColor(const OdString&, int, const OdCmColor*, const OdString&, OdEdInputTracker*) override
    {
        throw OdEdCancel();
    }

    // Picks at the last point (0x01), with sub-entities (0x400), starting from the
    // default set and removing what was picked (0x20) or adding it.
    OdSmartPtr<OdDbSelectionSet> select(const OdString& prompt, int options, const OdDbSelectionSet* defaultSelection,
                                        const OdString& keywords, OdEdSSetTracker* tracker) override
    {
        // The call is recorded first, with the probe asked at that moment, so calls and the
        // probe's answer are kept even when select then throws.
        calls.push_back(SelectCall{prompt, options, defaultSelection, keywords, tracker, lastPoint,
                                  defaultSelection ? defaultSelection->numEntities() : 0u,
                                  probe ? probe() : false});
        if (failure == Failure::OdErrorThrown)
            throw OdError(eInvalidInput);
        if (failure == Failure::OtherThrown)
            throw std::runtime_error("not a drawing error");
        // The result always starts with the default set's members; without 0x01 it is returned as
        // is, so a null default and no 0x01 give an empty set.
        OdDbSelectionSetPtr result = OdDbSelectionSet::createObject(db);
        if (defaultSelection)
            result->append(defaultSelection);
        if (!(options & 0x01))
            return result;
        // Picks at a single point, lastPoint, in the database's active viewport.
        const OdDbSelectionSetPtr picked = OdDbSelectionSet::select(
            db->activeViewportId(), 1, &lastPoint, OdDbVisualSelection::kPoint,
            (options & 0x400) ? OdDbVisualSelection::kEnableSubents : OdDbVisualSelection::kDisableSubents);
        for (OdDbSelectionSetIteratorPtr it = picked->newIterator(); !it->done(); it->next()) {
            // With 0x20 each picked object is taken out of the result by its id, even when
            // sub-entities of it were picked.
            if (options & 0x20) {
                result->remove(it->objectId());
                continue;
            }
            // An object picked with no sub-entities goes in whole; otherwise only the paths that
            // getSubentity fills go in, so an object with two sub-entities where one lookup fails
            // adds one path.
            if (it->subentCount() == 0) {
                result->append(it->objectId());
                continue;
            }
            for (OdUInt32 i = 0; i < it->subentCount(); ++i) {
                OdDbFullSubentPath path;
                if (it->getSubentity(i, path))
                    result->append(path);
            }
        }
        return result;
    }
};

class CommandContext : public OdDbCommandContext {
public:
    // The input this context hands out; its db is separate from the context's db and has to be set
    // on its own.
    OdStaticRxObject<UserIO> io;
    OdDbDatabasePtr db;
    // Arbitrary data by key; each stored value is held by a smart pointer.
    std::map<OdString, OdRxObjectPtr> data;

    OdDbUserIO* userIO() override { return &io; }
    OdEdFunctionIO* funcIO() override { return nullptr; }
    OdRxObject* baseDatabase() override { return db.get(); }
    // Null erases the key, so arbitraryData then answers a null pointer, just as for a key that
    // was never set.
    void setArbitraryData(const OdString& key, OdRxObject* value) override
    {
        if (value)
            data[key] = value;
        else
            data.erase(key);
    }
    OdRxObjectPtr arbitraryData(const OdString& key) const override
    {
        const auto it = data.find(key);
        return it == data.end() ? OdRxObjectPtr() : it->second;
    }
    // Throws eNoDatabase when no database is set, whereas baseDatabase just answers null.
    OdDbDatabase* database() override
    {
        if (db.isNull())
            throw OdError(eNoDatabase);
        return db.get();
    }
    // Highlighting and visibility changes asked for by commands have no effect here.
    void highlight(OdDbSelectionSet*, bool) const override {}
    void setVisible(OdDbSelectionSet*, bool) const override {}
};

// The fixture drawing's entities by name.
using Ids = std::map<QString, OdDbObjectId>;

// The block record is open for write only during this call and closes when block goes out of
// scope; the new entity's id is returned.
inline OdDbObjectId appendTo(const OdDbObjectId& blockId, OdDbEntity* entity)
{
    OdDbBlockTableRecordPtr block = blockId.safeOpenObject(OdDb::kForWrite);
    return block->appendOdDbEntity(entity);
}

inline OdDbObjectId addCircle(const OdDbObjectId& owner, const OdGePoint3d& centre, double radius)
{
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(centre);
    circle->setRadius(radius);
    return appendTo(owner, circle);
}

inline OdDbObjectId addLine(const OdDbObjectId& owner, const OdGePoint3d& start, const OdGePoint3d& end)
{
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(start);
    line->setEndPoint(end);
    return appendTo(owner, line);
}

// Two lines crossing at (100, 100), circles of radius 3 and 50, an arc, a polyline
// crossed by a line, a point, a text, an insert of a block holding a circle, two
// lines meeting at their ends, and a paper layout "Sheet" with its paper viewport
// and one floating viewport. Written to the file by our writer.
inline void writeFixture(const QString& file)
{
    // A new metric database created by the shared host.
    OdDbDatabasePtr db = services().createDatabase(true, OdDb::kMetric);
    const OdDbObjectId model = db->getModelSpaceId();
    addLine(model, P(50, 50), P(150, 150));
    addLine(model, P(50, 150), P(150, 50));
    // Radii 3 and 50 sit either side of the 10 that namesOf uses to tell the two circles apart.
    addCircle(model, P(300, 100), 3.0);
    addCircle(model, P(300, 300), 50.0);
    // A quarter arc from angle 0 to π/2, running from (540, 100) to (500, 140).
    OdDbArcPtr arc = OdDbArc::createObject();
    arc->setCenter(P(500, 100));
    arc->setRadius(40.0);
    arc->setStartAngle(0.0);
    arc->setEndAngle(M_PI / 2.0);
    appendTo(model, arc);
    // Three vertices at elevation 0 make an open L: along y = 50 from x 600 to 700, then up to
    // (700, 150).
    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    polyline->addVertexAt(0, OdGePoint2d(600, 50));
    polyline->addVertexAt(1, OdGePoint2d(700, 50));
    polyline->addVertexAt(2, OdGePoint2d(700, 150));
    appendTo(model, polyline);
    // This vertical line crosses the polyline's first segment at (650, 50).
    addLine(model, P(650, 20), P(650, 80));
    OdDbPointPtr point = OdDbPoint::createObject();
    point->setPosition(P(100, 300));
    appendTo(model, point);
    OdDbTextPtr text = OdDbText::createObject();
    text->setPosition(P(500, 300));
    text->setHeight(10.0);
    text->setTextString(OD_T("Snap"));
    appendTo(model, text);
    OdDbObjectId blockId;
    {
        // The enclosing braces close the block table before the new block record is opened to
        // receive its circle.
        OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
        block->setName(OD_T("Mark"));
        blockId = blocks->add(block);
    }
    // This circle of radius 5 belongs to block Mark, not model space, so namesOf never meets it;
    // the insert places its centre at (700, 300).
    addCircle(blockId, P(0, 0), 5.0);
    OdDbBlockReferencePtr insert = OdDbBlockReference::createObject();
    insert->setBlockTableRecord(blockId);
    insert->setPosition(P(700, 300));
    appendTo(model, insert);
    // The two lines meet at (300, 500): the end of the first is the start of the second.
    addLine(model, P(200, 500), P(300, 500));
    addLine(model, P(300, 500), P(300, 600));

    OdDbObjectId sheet;
    db->createLayout(OD_T("Sheet"), &sheet);
    // The paper viewport, number 1, is 1000 by 800 and centred at (500, 400), the same size as the
    // default Screen.
    OdDbViewportPtr paper = OdDbViewport::createObject();
    paper->setCenterPoint(P(500, 400));
    paper->setWidth(1000);
    paper->setHeight(800);
    paper->setNumber(1);
    paper->setViewHeight(800);
    paper->setViewCenter(OdGePoint2d(500, 400));
    paper->setOn();
    appendTo(sheet, paper);
    // Viewports 2 and 3 are centred at (250, 400) and (750, 400); each is 400 units square and
    // shows 200 model units around (100, 100), where the two lines cross, so one model unit spans
    // 400 / 200 = 2 paper units.
    for (int i = 0; i < 2; ++i) {
        OdDbViewportPtr window = OdDbViewport::createObject();
        window->setCenterPoint(P(250 + 500 * i, 400));
        window->setWidth(400);
        window->setHeight(400);
        window->setNumber(OdInt16(2 + i));
        window->setViewCenter(OdGePoint2d(100, 100));
        window->setViewHeight(200);
        window->setOn();
        appendTo(sheet, window);
    }
    // Saved once the layout is complete, so the file holds model space, block Mark and layout
    // Sheet.
    odDbWriteDxf(db, OdString(file));
}

// The named entities of the fixture as read back, found by what they are.
inline Ids namesOf(OdDbDatabase* db)
{
    Ids ids;
    // Only model space is walked, so entities inside blocks or on the layout get no name.
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        const OdDbObjectId id = entity->objectId();
        // Lines are told apart by their start point; a line that matches none of the first four,
        // here the one starting at (300, 500), is named corner b. When two entities match one
        // name, the later one overwrites the earlier.
        if (OdDbLinePtr line = OdDbLine::cast(entity)) {
            const OdGePoint3d s = line->startPoint();
            if (s.isEqualTo(P(50, 50)))
                ids["line a"] = id;
            else if (s.isEqualTo(P(50, 150)))
                ids["line b"] = id;
            else if (s.isEqualTo(P(650, 20)))
                ids["line on polyline"] = id;
            else if (s.isEqualTo(P(200, 500)))
                ids["corner a"] = id;
            else
                ids["corner b"] = id;
        } else if (OdDbCirclePtr circle = OdDbCircle::cast(entity)) {
            // The small circle's radius 3 is below 10 and the large one's 50 is not.
            ids[circle->radius() < 10 ? "small circle" : "large circle"] = id;
        } else if (OdDbArc::cast(entity)) {
            ids["arc"] = id;
        } else if (OdDbPolyline::cast(entity)) {
            ids["polyline"] = id;
        } else if (OdDbPoint::cast(entity)) {
            ids["point"] = id;
        } else if (OdDbText::cast(entity)) {
            ids["text"] = id;
        } else if (OdDbBlockReference::cast(entity)) {
            ids["insert"] = id;
        }
    }
    return ids;
}

// An offscreen device on the database's current layout.
struct Screen {
    OdStaticRxObject<OdGiContextForDbDatabase> context;
    OdGsDevicePtr device;
    OdGsLayoutHelperPtr layout;

    // Returns false when the OpenGL module cannot be loaded or no layout views can be set up;
    // device and layout may then be only partly set.
    bool open(OdDbDatabase* db, int width = 1000, int height = 800)
    {
        context.setDatabase(db, false);
        context.setPaletteBackground(ODRGB(0, 0, 0));
        OdGsModulePtr module = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get());
        if (module.isNull())
            return false;
        device = module->createBitmapDevice();
        device->setBackgroundColor(ODRGB(0, 0, 0));
        device->setLogicalPalette(odcmAcadPalette(ODRGB(0, 0, 0)), 256);
        // Builds views of the database's current layout on the device, through the context.
        layout = OdDbGsManager::setupActiveLayoutViews(device, &context);
        if (layout.isNull())
            return false;
        // Sizes the device to width by height pixels: the rectangle runs from 0 to width across
        // and from height to 0 down, as device rows count from the top.
        layout->onSize(OdGsDCRect(0, width, height, 0));
        return true;
    }
    // One unit a pixel, the world's (0, 0) at the device's lower-left corner.
    void showUnitPerPixel(int width = 1000, int height = 800)
    {
        // Needs a successful open, because layout is used without a check.
        OdGsView* view = layout->activeView();
        const OdGePoint3d centre = P(width / 2.0, height / 2.0);
        // The camera sits one unit above the centre, looking down Z with Y up, and its field of
        // width by height units fills a device of width by height pixels, giving one unit a pixel.
        // At 1000 by 800 the centre is (500, 400), so the field spans x 0 to 1000 and y 0 to 800.
        view->setView(centre + OdGeVector3d::kZAxis, centre, OdGeVector3d::kYAxis, width, height);
        // Redraws the layout with the new view.
        layout->update();
    }
    void close()
    {
        // The layout helper goes before the device it was built on; then the context lets go of
        // the database.
        layout = nullptr;
        device = nullptr;
        context.setDatabase(nullptr, false);
    }
};

// A fake address standing for a view; the editor never follows it.
inline CView* viewKey(quintptr n)
{
    // n = 3 gives 192; different values of n give different keys, and n = 0 gives null.
    return reinterpret_cast<CView*>(n * 64);
}

} // namespace EditorTest
