// The editor object on the fixture drawing: one editor per view, binding to a
// device and a command context (and answering neutrally without them), the working
// set, the left click's selection options, trackers and their kind checks, object
// snap through the editor, and the view operations: pixels to drawing points, the
// UCS plane, the ten standard views, the wheel, the window zoom and double clicks.

#include "EditorFixture.h"
#include "ExGlobal.h"
#include "OdAbstractViewPE.h"
#include "OdDbTables.h"
#include "OdDiagnostics.h"
#include "OdRxSystemServices.h"
#include "RectFrame.h"
#include "TestMain.h"

#include <QTemporaryDir>
#include <QtTest>

// Drives an OdExEditorObject, taken from ExGlobal for viewKey(1), over a fixture DXF that is
// written to a temporary folder and opened on a Screen. A CommandContext stub lets the test see
// each selection request and make it fail on demand. Other tests build their own editors to check
// behaviour with no device, with a device of the wrong kind, or on a paper layout of a separately
// read drawing. Before each test, init resets the shared state: a unit-per-pixel view, empty
// context data, no recorded calls, PICKADD 1, snap on with modes 6, and no tracker. The metatype
// declarations let the geometry types serve as QTest data columns.
Q_DECLARE_METATYPE(OdGePoint3d)
Q_DECLARE_METATYPE(OdGeVector3d)

using namespace EditorTest;

namespace {

// Modifier bits passed as the first argument of OnMouseLeftButtonClick. leftClick_data combines
// them into four rows per case.
constexpr OdUInt32 kShift = 0x04;
constexpr OdUInt32 kCtrl = 0x08;

// addDrawables counts its calls and returns drawables. With 0, the editor leaves kTrackerDraws
// clear and trackPoint answers false; with 1, the flag is set. Every value passed in is recorded,
// and basePoint returns base.
class PointTracker : public OdEdPointDefTracker {
public:
    int drawables = 0;
    int added = 0;
    int removed = 0;
    std::vector<OdGePoint3d> values;
    OdGePoint3d base{5, 6, 7};
    int addDrawables(OdGsView*) override
    {
        ++added;
        return drawables;
    }
    void removeDrawables(OdGsView*) override { ++removed; }
    void setValue(const OdGePoint3d& value) override { values.push_back(value); }
    OdGePoint3d basePoint() const override { return base; }
};

// Always reports one drawable and records each string it is given.
class StringTracker : public OdEdStringTracker {
public:
    std::vector<OdString> values;
    int addDrawables(OdGsView*) override { return 1; }
    void removeDrawables(OdGsView*) override {}
    void setValue(const OdString& value) override { values.push_back(value); }
};

// An answer of true tells the editor that a drag took place. With fail set, the call throws
// eInvalidInput, which lets the test check the failure path.
class Drag : public OdExEditorObject::OleDragCallback {
public:
    int calls = 0;
    bool answer = false;
    bool fail = false;
    bool startDrag(const OdGePoint3d&) override
    {
        ++calls;
        if (fail)
            throw OdError(eInvalidInput);
        return answer;
    }
};

// Holds the last assertion expression, in a function-local static so it outlives each call.
QString& lastAssertion()
{
    static QString text;
    return text;
}

// Installed with odSetAssertFunc in place of the usual handler. It keeps only the expression and
// ignores the file and line.
void recordAssertion(const char* expression, const char*, int)
{
    lastAssertion() = QString::fromLatin1(expression);
}

// Compares points by distance, with a default tolerance of 1e-6. The vector overload below uses
// 1e-9.
bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-6)
{
    return a.distanceTo(b) <= tol;
}

bool near(const OdGeVector3d& a, const OdGeVector3d& b, double tol = 1e-9)
{
    return (a - b).length() <= tol;
}

} // namespace

class TestKernelEditor : public QObject {
    Q_OBJECT

private:
    // Given to odInitialize in initTestCase and released only after odUninitialize in
    // cleanupTestCase.
    OdStaticRxObject<OdPlainSystemServices> m_system;
    QTemporaryDir m_dir;
    QString m_file;
    OdDbDatabasePtr m_db;
    // The fixture's twelve named entities, keyed by name.
    Ids m_ids;
    Screen m_screen;
    OdStaticRxObject<CommandContext> m_ctx;
    // The editor is owned by ExGlobal's per-view map. cleanupTestCase removes it there.
    OdExEditorObject* m_editor = nullptr;

    OdGsView* view() { return m_screen.layout->activeView(); }

    OdDbSelectionSetPtr setOf(std::initializer_list<const char*> names)
    {
        OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(m_db);
        for (const char* name : names)
            set->append(m_ids[name]);
        return set;
    }

    // Gives the device pixel where a drawing point shows, so a click can be aimed at it.
    OdGePoint3d pixelOf(const OdGePoint3d& world) { return view()->worldToDeviceMatrix() * world; }

private slots:
    void initTestCase()
    {
        // odInitialize must come first, because the fixture is read through the initialised
        // services.
        odInitialize(&m_system);
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath("fixture.dxf");
        writeFixture(m_file);
        m_db = services().readFile(OdString(m_file));
        m_ids = namesOf(m_db);
        QCOMPARE(int(m_ids.size()), 12);
        QVERIFY(m_screen.open(m_db));
        // The context and its UserIO stub both need the drawing.
        m_ctx.db = m_db;
        m_ctx.io.db = m_db;
        m_editor = ExGlobal::getViewEditor(viewKey(1));
        m_editor->initialize(m_screen.layout, &m_ctx, viewKey(1));
    }

    void init()
    {
        // Resets the view to one drawing unit per pixel, which the pixel checks in later tests
        // rely on.
        m_screen.showUnitPerPixel();
        m_ctx.data.clear();
        m_ctx.io.calls.clear();
        m_ctx.io.failure = UserIO::Failure::None;
        services().pickAdd = 1;
        m_editor->setSnapModes(true, 6);
        m_editor->setTracker(nullptr);
        // The probe reports the editor's snap switch when the stub calls it during a selection.
        // leftClick expects the answer to be false.
        m_ctx.io.probe = [this] { return m_editor->isSnapOn(); };
    }

    void cleanupTestCase()
    {
        // Reverse order of initTestCase: the editor lets go of the layout and context before the
        // screen closes and the drawing is dropped.
        m_editor->uninitialize();
        ExGlobal::removeViewEditor(viewKey(1));
        m_ctx.data.clear();
        m_ctx.db = nullptr;
        m_screen.close();
        m_ids.clear();
        m_db = nullptr;
        odUninitialize();
    }

    // The same key returns the same editor, while another key returns another one. A new editor
    // starts uninitialised, with snap on and modes 6.
    void oneEditorPerView()
    {
        OdExEditorObject* editor = ExGlobal::getViewEditor(viewKey(10));
        QVERIFY(editor);
        QCOMPARE(ExGlobal::getViewEditor(viewKey(10)), editor);
        QVERIFY(ExGlobal::getViewEditor(viewKey(11)) != editor);
        QVERIFY(!editor->isinitial());
        QVERIFY(editor->isSnapOn());
        QCOMPARE(editor->getSnapModes(), OdUInt32(6));
        editor->initialize(nullptr, &m_ctx, viewKey(10));
        editor->setSnapModes(false, 0x40);
        ExGlobal::removeViewEditor(viewKey(10));
        QVERIFY(!ExGlobal::_mapView2Editor.count(viewKey(10)));
        // The editor created after removal starts with default settings again. The earlier
        // initialize and snap settings do not carry over.
        OdExEditorObject* fresh = ExGlobal::getViewEditor(viewKey(10));
        QVERIFY(!fresh->isinitial());
        QVERIFY(fresh->isSnapOn());
        QCOMPARE(fresh->getSnapModes(), OdUInt32(6));
        QCOMPARE(fresh->flags(), OdUInt32(OdExEditorObject::kSnapEnabled));
        const std::size_t count = ExGlobal::_mapView2Editor.size();
        // Removing a key that has no editor leaves the map as it was.
        ExGlobal::removeViewEditor(viewKey(99));
        QCOMPARE(ExGlobal::_mapView2Editor.size(), count);
        ExGlobal::removeViewEditor(viewKey(10));
        ExGlobal::removeViewEditor(viewKey(11));
    }

    void initializeWithoutLayoutHelper()
    {
        // A plain bitmap device from the module, which is not an OdGsLayoutHelper.
        OdGsDevicePtr plain = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get())
                                  ->createBitmapDevice();
        OdExEditorObject editor;
        editor.initialize(m_screen.layout, &m_ctx, viewKey(2));
        OdGsModel* model = editor.gsModel();
        QVERIFY(model);
        OdStaticRxObject<CommandContext> other;
        bool thrown = false;
        try {
            // A second initialize with a device of the wrong kind throws and leaves everything as
            // the first call set it: device, context, view key and model.
            editor.initialize(plain, &other, viewKey(3));
        } catch (const OdError_NotThatKindOfClass& e) {
            thrown = true;
            QCOMPARE(e.expectedClass(), OdGsLayoutHelper::desc());
        }
        QVERIFY(thrown);
        QVERIFY(editor.isinitial());
        QCOMPARE(editor.device(), m_screen.layout.get());
        QCOMPARE(editor.commandContext(), static_cast<OdDbCommandContext*>(&m_ctx));
        QCOMPARE(editor.GetView(), viewKey(2));
        QCOMPARE(editor.gsModel(), model);

        OdExEditorObject fresh;
        // A fresh editor that fails to initialise stays fully empty.
        QVERIFY_EXCEPTION_THROWN(fresh.initialize(plain, &m_ctx, viewKey(3)), OdError_NotThatKindOfClass);
        QVERIFY(fresh.isinitial());
        QVERIFY(!fresh.device() && !fresh.commandContext() && !fresh.GetView() && !fresh.gsModel());
    }

    // Without a device or a context every operation answers neutrally.
    void neutralWithoutDevice_data()
    {
        QTest::addColumn<bool>("afterUninitialize");
        QTest::newRow("null device") << false;
        QTest::newRow("after uninitialize") << true;
    }

    void neutralWithoutDevice()
    {
        QFETCH(bool, afterUninitialize);
        OdExEditorObject editor;
        // An editor that was never initialised maps every pixel to the origin.
        QVERIFY(editor.toEyeToWorld(10, 10) == OdGePoint3d::kOrigin);
        if (afterUninitialize) {
            editor.initialize(m_screen.layout, &m_ctx, viewKey(3));
            QVERIFY(editor.gsModel());
            editor.uninitialize();
            QVERIFY(editor.isinitial());
            QVERIFY(!editor.commandContext());
        } else {
            // With a null device, the context and view key are still kept, but no model is made.
            editor.initialize(nullptr, &m_ctx, viewKey(3));
            QCOMPARE(editor.commandContext(), static_cast<OdDbCommandContext*>(&m_ctx));
            QCOMPARE(editor.GetView(), viewKey(3));
            QVERIFY(!editor.gsModel());
        }
        QVERIFY(!editor.device());
        QVERIFY(editor.toEyeToWorld(10, 10) == OdGePoint3d::kOrigin);
        // With no device, snap answers false and leaves the point as it was.
        editor.setSnapModes(true, 0x002);
        OdGePoint3d point = P(153, 150);
        QVERIFY(!editor.snap(point, nullptr));
        QVERIFY(point == P(153, 150));
        const double field = view()->fieldWidth();
        // The wheel reports true but leaves the shared view's field unchanged.
        QVERIFY(editor.OnMouseWheel(0, 100, 100, 120));
        QCOMPARE(view()->fieldWidth(), field);
        QVERIFY(!editor.OnMouseLeftButtonClick(0, 75, 725, nullptr));
        QVERIFY(m_ctx.io.calls.empty());
        QVERIFY(!editor.activeView());
        QVERIFY(!editor.activeTopView());
        OdStaticRxObject<PointTracker> tracker;
        tracker.drawables = 1;
        // The tracker is stored, but addDrawables is never called, so kTrackerDraws stays clear.
        editor.setTracker(&tracker);
        QCOMPARE(editor.tracker(), static_cast<OdEdInputTracker*>(&tracker));
        QCOMPARE(tracker.added, 0);
        QVERIFY(!(editor.flags() & OdExEditorObject::kTrackerDraws));
        editor.set3DView(OdExEditorObject::kViewFront);
        QVERIFY(editor.OnZoomWindowBeginDrag(1, 1));
        QVERIFY(editor.OnZoomWindowEndDrag(5, 5));
        QVERIFY(!editor.OnMouseLeftButtonDoubleClick(0, 1, 1));
        QCOMPARE(view()->fieldWidth(), field);
        // The tracker is cleared before the stack object it points to goes out of scope.
        editor.setTracker(nullptr);
    }

    // Going away leaves the working set empty, and needs no database to do it.
    void uninitializeEmptiesTheSet()
    {
        // A context with no database, showing that uninitialize needs none.
        OdStaticRxObject<CommandContext> bare;
        OdExEditorObject editor;
        editor.initialize(m_screen.layout, &bare, viewKey(6));
        editor.uninitialize();
        QVERIFY(bare.data.empty());

        OdDbSelectionSetPtr set = setOf({"line a"});
        editor.initialize(m_screen.layout, &m_ctx, viewKey(6));
        editor.setWorkingSSet(set);
        editor.uninitialize();
        QCOMPARE(set->numEntities(), 0u);
        // The emptied set is still the one stored in the context's working-set data.
        QVERIFY(m_ctx.arbitraryData(OD_T("OdaMfcApp Working Selection Set")).get() == set.get());
        QVERIFY(editor.isinitial());
    }

    // The hooks and switches the viewer does not call.
    void hooksAndSwitches()
    {
        // A drawing of its own: a device set up on a drawing links its viewport to itself.
        OdDbDatabasePtr db = services().readFile(OdString(m_file));
        OdStaticRxObject<CommandContext> ctx;
        ctx.db = db;
        Screen small;
        QVERIFY(small.open(db, 200, 100));
        OdExEditorObject editor;
        // OnSize answers false before initialize. After it, OnSize resizes the layout to 300 by
        // 150.
        QVERIFY(!editor.OnSize(0, 300, 150));
        QVERIFY(!editor.OnPaintFrame(0, nullptr));
        editor.initialize(small.layout, &ctx, viewKey(9));
        QVERIFY(editor.OnSize(0, 300, 150));
        OdGsDCRect size;
        small.layout->getSize(size);
        QCOMPARE(size.width(), 300L);
        QCOMPARE(size.height(), 150L);
        QVERIFY(!editor.OnPaintFrame(0, nullptr));
        // Orbit drags are refused until turnOrbitOn, and afterwards both the begin and end calls
        // succeed.
        QVERIFY(!editor.isOrbitOn() && !editor.OnOrbitBeginDrag(1, 1));
        editor.turnOrbitOn(true);
        QVERIFY(editor.OnOrbitBeginDrag(1, 1) && editor.OnOrbitEndDrag(1, 1));
        // The flags hold exactly these two bits.
        QCOMPARE(editor.flags(), OdUInt32(OdExEditorObject::kSnapEnabled | OdExEditorObject::kOrbitEnabled));
        QVERIFY(!editor.OnMouseMove(0, 1, 1));
        QVERIFY(!editor.OnCtrlClick());
        QVERIFY(editor.command(OD_T("ZOOM")).isNull());
        QCOMPARE(editor.snapDrawable().get(), static_cast<OdGiDrawable*>(&editor.snapManager()));
        // OnDestroy clears the device, model and context.
        editor.OnDestroy();
        QVERIFY(!editor.device() && !editor.gsModel() && !editor.commandContext());
        small.close();
    }

    // The entity centres follow their entities, and go with an entity that is gone.
    void entityCentres()
    {
        OSnapManager& manager = m_editor->snapManager();
        OSnapManager::CentreRecord circle;
        circle.path.append(m_ids["small circle"]);
        circle.point = P(0, 0);
        OSnapManager::CentreRecord gone;
        gone.path.append(m_ids["large circle"]);
        // The record for the large circle is added before that circle is erased, so
        // Recalc_Entity_centers has an erased entity to drop.
        manager.entityCentres().append(gone);
        manager.entityCentres().append(circle);
        {
            OdDbEntityPtr large = m_ids["large circle"].safeOpenObject(OdDb::kForWrite);
            large->erase();
        }
        m_editor->Recalc_Entity_centers();
        {
            // The circle is opened with openErased true so it can be unerased, which leaves the
            // fixture whole for later tests.
            OdDbEntityPtr large = m_ids["large circle"].safeOpenObject(OdDb::kForWrite, true);
            large->erase(false);
        }
        QCOMPARE(manager.entityCentres().size(), 1u);
        // The remaining record's point is rewritten from its circle, so the (0,0) placed in it
        // becomes (300,100).
        QVERIFY(manager.entityCentres()[0].point == P(300, 100));
        // Resetting the snap manager empties both its entity centres and its centres.
        m_editor->resetSnapManager();
        QVERIFY(manager.entityCentres().isEmpty());
        QVERIFY(manager.centres().isEmpty());
    }

    // An editor that goes while its snap engine is still drawn takes it out of the view.
    void goesWhileSnapping()
    {
        const std::size_t drawables = view()->drawables().size();
        auto editor = std::make_unique<OdExEditorObject>();
        editor->initialize(m_screen.layout, &m_ctx, viewKey(12));
        // initSnapping adds the snap engine to the view as exactly one drawable.
        editor->initSnapping(view(), nullptr);
        QCOMPARE(view()->drawables().size(), drawables + 1);
        // Destroying the editor takes that drawable out again.
        editor.reset();
        QCOMPARE(view()->drawables().size(), drawables);
        m_screen.layout->update();
    }

    void workingSet()
    {
        OdExEditorObject editor;
        // A local editor with no context has no working set.
        QVERIFY(editor.workingSSet().isNull());
        QVERIFY(!editor.hasSelection());
        // The first call makes an empty set and stores it in the context; later calls return that
        // same set.
        OdDbSelectionSetPtr first = m_editor->workingSSet();
        QVERIFY(!first.isNull());
        QCOMPARE(first->numEntities(), 0u);
        QCOMPARE(m_editor->workingSSet().get(), first.get());
        QVERIFY(m_ctx.arbitraryData(OD_T("OdaMfcApp Working Selection Set")).get() == first.get());
        // Storing an object of another class under the key makes workingSSet throw. init clears
        // the context data before the next test.
        m_ctx.setArbitraryData(OD_T("OdaMfcApp Working Selection Set"), m_screen.device->createModel());
        QVERIFY_EXCEPTION_THROWN(m_editor->workingSSet(), OdError_NotThatKindOfClass);
    }

    void unselectAndClear_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("useUnselect");
        QTest::newRow("unselect, empty") << false << true;
        QTest::newRow("unselect, full") << true << true;
        QTest::newRow("clear, empty") << false << false;
        QTest::newRow("clear, full") << true << false;
    }

    void unselectAndClear()
    {
        QFETCH(bool, full);
        QFETCH(bool, useUnselect);
        OdDbSelectionSetPtr set = full ? setOf({"line a", "small circle"}) : setOf({});
        // Highlighting first lets the test check that both unselect and clear remove the
        // highlight.
        for (const OdDbObjectId& id : set->objectIdArray())
            OdDbEntityPtr(id.safeOpenObject())->highlight(true);
        m_editor->setWorkingSSet(set);
        QCOMPARE(m_editor->hasSelection(), full);
        if (useUnselect) {
            // unselect answers whether anything was selected and installs a new set. The old set
            // keeps its entities.
            QCOMPARE(m_editor->unselect(), full);
            QVERIFY(m_editor->workingSSet().get() != set.get());
            QCOMPARE(set->numEntities(), full ? 2u : 0u);
        } else {
            // clear empties the same set in place.
            m_editor->clear();
            QCOMPARE(m_editor->workingSSet().get(), set.get());
            QCOMPARE(set->numEntities(), 0u);
        }
        QCOMPARE(m_editor->workingSSet()->numEntities(), 0u);
        QVERIFY(!m_editor->hasSelection());
        for (const char* name : {"line a", "small circle"})
            QVERIFY(!OdDbEntityPtr(m_ids[name].safeOpenObject())->isHighlighted());
    }

    void leftClick_data()
    {
        QTest::addColumn<uint>("flags");
        QTest::addColumn<int>("pickAdd");
        QTest::addColumn<bool>("inSet");
        QTest::addColumn<int>("options");
        QTest::addColumn<uint>("defaultCount");
        QTest::addColumn<bool>("selectedAfter");
        QTest::addColumn<bool>("dragCalled");

        // This gives 2 PICKADD values × 2 starting sets × 4 modifier combinations = 16 rows. The
        // options start from 0xC9, add 0x20 for Shift when PICKADD is above 0, and add 0x400 for
        // Ctrl. For example, Shift with PICKADD 1 on a selected line gives options 0xE9 and
        // defaultCount 1, the line ends unselected, and no drag is made.
        for (int pickAdd : {0, 1}) {
            for (bool inSet : {false, true}) {
                for (uint flags : {0u, kShift, kCtrl, kShift | kCtrl}) {
                    const bool shift = flags & kShift;
                    const bool ctrl = flags & kCtrl;
                    int options = 0xC9;
                    if (shift && pickAdd > 0)
                        options |= 0x20;
                    if (ctrl)
                        options |= 0x400;
                    // The default count is 0 when a plain click with PICKADD 0 replaces the set;
                    // otherwise it is the size of the working set.
                    const uint defaultCount = (!shift && pickAdd == 0) ? 0u : (inSet ? 1u : 0u);
                    const bool selectedAfter = !(shift && pickAdd > 0);
                    // A drag is tried only when clicking a selected line with no modifier.
                    const bool dragCalled = inSet && !shift && !ctrl;
                    QTest::addRow("%s%s, PICKADD %d, %s", shift ? "Shift" : "", ctrl ? "Ctrl" : (shift ? "" : "plain"),
                                  pickAdd, inSet ? "on a selected line" : "on an unselected line")
                        << flags << pickAdd << inSet << options << defaultCount << selectedAfter << dragCalled;
                }
            }
        }
    }

    void leftClick()
    {
        QFETCH(uint, flags);
        QFETCH(int, pickAdd);
        QFETCH(bool, inSet);
        QFETCH(int, options);
        QFETCH(uint, defaultCount);
        QFETCH(bool, selectedAfter);
        QFETCH(bool, dragCalled);
        services().pickAdd = OdInt16(pickAdd);
        m_editor->setWorkingSSet(inSet ? setOf({"line a"}) : setOf({}));
        Drag drag;
        // The drawing point (75,75) lies on line a.
        const OdGePoint3d at = pixelOf(P(75, 75));
        QVERIFY(m_editor->OnMouseLeftButtonClick(flags, int(at.x), int(at.y), &drag));
        QCOMPARE(m_ctx.io.calls.size(), std::size_t(1));
        const SelectCall& call = m_ctx.io.calls[0];
        QCOMPARE(call.options, options);
        QCOMPARE(call.defaultCount, defaultCount);
        QVERIFY(call.prompt.isEmpty() && call.keywords.isEmpty() && !call.tracker);
        // The tolerance is 1.0 because the click is rounded to whole pixels.
        QVERIFY(near(call.lastPoint, P(75, 75), 1.0));
        QVERIFY(m_ctx.io.pickfirstCleared);
        QVERIFY(!call.probed); // picking never snaps
        OdDbSelectionSetPtr after = m_editor->workingSSet();
        QCOMPARE(after->isMember(m_ids["line a"]), selectedAfter);
        QCOMPARE(after->numEntities(), selectedAfter ? 1u : 0u);
        QCOMPARE(drag.calls, dragCalled ? 1 : 0);
        // The snap switch ends as it began.
        QVERIFY(m_editor->isSnapOn());
    }

    // A drag that takes place clears the selection and selects nothing.
    void leftClickDrags()
    {
        m_editor->setWorkingSSet(setOf({"line a"}));
        Drag drag;
        drag.answer = true;
        const OdGePoint3d at = pixelOf(P(75, 75));
        // When the drag succeeds, no selection call is made and the working set ends up empty.
        QVERIFY(m_editor->OnMouseLeftButtonClick(0, int(at.x), int(at.y), &drag));
        QCOMPARE(drag.calls, 1);
        QVERIFY(m_ctx.io.calls.empty());
        QCOMPARE(m_editor->workingSSet()->numEntities(), 0u);
    }

    void leftClickFails_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("pickAdd");
        QTest::addColumn<bool>("snapOn");
        // Each failure is combined with PICKADD or snap settings to show that these are restored
        // whatever they were.
        QTest::newRow("drawing error, PICKADD 1") << int(UserIO::Failure::OdErrorThrown) << 1 << true;
        QTest::newRow("drawing error, PICKADD 0") << int(UserIO::Failure::OdErrorThrown) << 0 << true;
        QTest::newRow("drawing error, snap off") << int(UserIO::Failure::OdErrorThrown) << 0 << false;
        QTest::newRow("other error, PICKADD 0") << int(UserIO::Failure::OtherThrown) << 0 << true;
        QTest::newRow("other error, snap off") << int(UserIO::Failure::OtherThrown) << 1 << false;
        QTest::newRow("drag fails") << -1 << 1 << true;
    }

    // A failed selection leaves the working set as it was and the snap switch as it
    // was before the click; a drawing error answers false, another error passes on.
    void leftClickFails()
    {
        QFETCH(int, failure);
        QFETCH(int, pickAdd);
        QFETCH(bool, snapOn);
        services().pickAdd = OdInt16(pickAdd);
        m_editor->setSnapOn(snapOn);
        // Both lines start selected and highlighted, so a change to either would show.
        OdDbSelectionSetPtr before = setOf({"line a", "line b"});
        for (const char* name : {"line a", "line b"})
            OdDbEntityPtr(m_ids[name].safeOpenObject())->highlight(true);
        m_editor->setWorkingSSet(before);
        Drag drag;
        // A negative failure makes only the drag throw, and the UserIO stub does not fail.
        drag.fail = failure < 0;
        m_ctx.io.failure = failure < 0 ? UserIO::Failure::None : UserIO::Failure(failure);
        const OdGePoint3d at = pixelOf(P(75, 75));
        // Only the other kind of error passes out of the click; a drawing error makes the click
        // answer false.
        if (failure == int(UserIO::Failure::OtherThrown)) {
            QVERIFY_EXCEPTION_THROWN(m_editor->OnMouseLeftButtonClick(0, int(at.x), int(at.y), &drag),
                                     std::runtime_error);
        } else {
            QVERIFY(!m_editor->OnMouseLeftButtonClick(0, int(at.x), int(at.y), &drag));
        }
        QCOMPARE(m_editor->isSnapOn(), snapOn);
        QCOMPARE(m_editor->workingSSet().get(), before.get());
        QCOMPARE(before->numEntities(), 2u);
        for (const char* name : {"line a", "line b"}) {
            OdDbEntityPtr entity = m_ids[name].safeOpenObject();
            QVERIFY(entity->isHighlighted());
            // The highlight is removed so later tests start clean.
            entity->highlight(false);
        }
        // Line a is in the set and no modifier is held, so every row tries the drag once.
        QCOMPARE(drag.calls, 1);
    }

    void trackers()
    {
        OdStaticRxObject<PointTracker> silent;
        m_editor->setTracker(&silent);
        // setTracker calls addDrawables exactly once.
        QCOMPARE(silent.added, 1);
        QVERIFY(!(m_editor->flags() & OdExEditorObject::kTrackerDraws));
        QVERIFY(m_editor->basePoint() && *m_editor->basePoint() == P(5, 6, 7));
        // With no drawables, trackPoint answers false but still passes the value on.
        QVERIFY(!m_editor->trackPoint(P(1, 2)));
        QCOMPARE(silent.values.size(), std::size_t(1));

        OdStaticRxObject<PointTracker> drawing;
        drawing.drawables = 1;
        m_editor->setTracker(&drawing);
        // Installing a new tracker removes the old tracker's drawables first.
        QCOMPARE(silent.removed, 1);
        QVERIFY(m_editor->flags() & OdExEditorObject::kTrackerDraws);
        QVERIFY(m_editor->trackPoint(P(3, 4)));
        QVERIFY(drawing.values.back() == P(3, 4));

        // The other kind of input: the assertion, and nothing passed.
        const OdAssertFunc previous = odSetAssertFunc(recordAssertion);
        lastAssertion().clear();
        // A string sent to a point tracker fails the kind check and answers false.
        QVERIFY(!m_editor->trackString(OD_T("text")));
        QCOMPARE(lastAssertion(), QString("m_pTracker->isKindOf(OdEdStringTracker::desc())"));
        OdStaticRxObject<StringTracker> text;
        m_editor->setTracker(&text);
        // A string tracker has no base point.
        QVERIFY(!m_editor->basePoint());
        QVERIFY(m_editor->trackString(OD_T("abc")));
        QCOMPARE(text.values.size(), std::size_t(1));
        lastAssertion().clear();
        QVERIFY(!m_editor->trackPoint(P(1, 1)));
        QCOMPARE(lastAssertion(), QString("m_pTracker->isKindOf(OdEdPointTracker::desc())"));
        // The point was not passed to the string tracker.
        QCOMPARE(text.values.size(), std::size_t(1));
        odSetAssertFunc(previous);

        // With no tracker, both kinds of input answer false.
        m_editor->setTracker(nullptr);
        QVERIFY(!m_editor->tracker());
        QVERIFY(!m_editor->basePoint());
        QVERIFY(!(m_editor->flags() & OdExEditorObject::kTrackerDraws));
        QVERIFY(!m_editor->trackPoint(P(1, 1)));
        QVERIFY(!m_editor->trackString(OD_T("x")));
    }

    void snapThroughTheEditor()
    {
        // With snap off, the modes are stored but the point is left alone.
        m_editor->setSnapModes(false, 0x002);
        QCOMPARE(m_editor->getSnapModes(), OdUInt32(0x002));
        OdGePoint3d point = P(153, 150);
        QVERIFY(!m_editor->snap(point, nullptr));
        QVERIFY(point == P(153, 150));

        m_editor->setSnapModes(true, 0x002);
        // With mode 0x002 and snap on, (153,150) moves to the fixture point (150,150) and the call
        // answers true.
        QVERIFY(m_editor->snap(point, nullptr));
        QVERIFY(point == P(150, 150));
        // The same snap point again: nothing to redraw, the point still replaced.
        point = P(152, 150);
        QVERIFY(!m_editor->snap(point, nullptr));
        QVERIFY(point == P(150, 150));

        // Perpendicular needs the tracker's base point.
        m_editor->setSnapModes(true, 0x100);
        // With mode 0x100 and no tracker, there is no base point, so nothing moves.
        point = P(652, 41);
        m_editor->snap(point, nullptr);
        QVERIFY(point == P(652, 41));
        OdStaticRxObject<PointTracker> tracker;
        tracker.base = P(600, 40);
        m_editor->setTracker(&tracker);
        point = P(652, 41);
        // With the base point (600,40), the point (652,41) moves to (650,40).
        QVERIFY(m_editor->snap(point, nullptr));
        QVERIFY(near(point, P(650, 40)));
        m_editor->setTracker(nullptr);
        point = P(652, 41);
        m_editor->snap(point, nullptr);
        QVERIFY(point == P(652, 41));
        // Restores the modes that init sets.
        m_editor->setSnapModes(true, 6);
    }

    // In a paper layout the top view is the view of the layout's active viewport.
    void activeTopViewInPaperSpace()
    {
        // A drawing of its own is read, so changing its layout and active viewport leaves the
        // shared fixture alone.
        OdDbDatabasePtr db = services().readFile(OdString(m_file));
        db->setCurrentLayout(OD_T("Sheet"));
        QVERIFY(!db->getTILEMODE());
        Screen paper;
        QVERIFY(paper.open(db));
        paper.layout->update();
        OdStaticRxObject<CommandContext> ctx;
        ctx.db = db;
        ctx.io.db = db;
        OdExEditorObject editor;
        editor.initialize(paper.layout, &ctx, viewKey(4));
        QCOMPARE(paper.layout->numViews(), 3);
        // The third view belongs to a floating viewport. It is made the layout's active viewport
        // below.
        OdGsView* floating = paper.layout->viewAt(2);
        OdGsClientViewInfo info;
        floating->clientViewInfo(info);
        {
            OdDbBlockTableRecordPtr block = db->getPaperSpaceId().safeOpenObject();
            OdDbLayoutPtr layout = block->getLayoutId().safeOpenObject(OdDb::kForWrite);
            layout->setActiveViewportId(OdDbObjectId(info.viewportObjectId));
        }
        QCOMPARE(editor.activeTopView(), floating);
        QVERIFY(editor.activeView() != floating);
        editor.uninitialize();
        paper.close();
    }

    void toEyeToWorld_data()
    {
        QTest::addColumn<bool>("perspective");
        QTest::newRow("parallel") << false;
        QTest::newRow("perspective") << true;
    }

    void toEyeToWorld()
    {
        QFETCH(bool, perspective);
        OdExEditorObject fresh;
        // An editor that was never initialised maps any pixel to the origin.
        QVERIFY(fresh.toEyeToWorld(500, 400) == OdGePoint3d::kOrigin);
        if (perspective) {
            const OdGePoint3d centre = P(500, 400);
            // The eye is 2000 above the centre (500,400), with a field of 1000 by 800.
            view()->setView(centre + OdGeVector3d::kZAxis * 2000.0, centre, OdGeVector3d::kYAxis, 1000, 800,
                            OdGsView::kPerspective);
            QVERIFY(view()->isPerspective());
        }
        // The centre pixel maps to (500,400) in both parallel and perspective views.
        QVERIFY(near(m_editor->toEyeToWorld(500, 400), P(500, 400), 1e-6));
        for (const auto& [x, y] : {std::pair{0, 800}, std::pair{1000, 0}, std::pair{123, 456}}) {
            const OdGePoint3d world = m_editor->toEyeToWorld(x, y);
            QVERIFY(std::fabs(world.z) < 1e-6);
            // Each result lies on z = 0 and maps back to its own pixel within 1e-6.
            const OdGePoint3d back = view()->worldToDeviceMatrix() * world;
            QVERIFY2(std::hypot(back.x - x, back.y - y) < 1e-6, qPrintable(DrawingTest::point(back)));
            // In the parallel case the view is one unit per pixel and 800 pixels high, so the y
            // axis is flipped: pixel (0,800) gives (0,0), and pixel (1000,0) gives (1000,800).
            if (!perspective)
                QVERIFY(near(world, P(x, 800 - y), 1e-6));
        }
    }

    void ucsPlaneAndElevation_data()
    {
        QTest::addColumn<double>("elevation");
        QTest::addColumn<double>("originZ");
        // The rows show that 1e-10 leaves the plane at z = 0 while 2e-10 moves it.
        QTest::newRow("none") << 0.0 << 0.0;
        QTest::newRow("1e-10 leaves the plane") << 1e-10 << 0.0;
        QTest::newRow("2e-10 moves it") << 2e-10 << 2e-10;
        QTest::newRow("25") << 25.0 << 25.0;
    }

    void ucsPlaneAndElevation()
    {
        QFETCH(double, elevation);
        QFETCH(double, originZ);
        {
            // The record is released at the end of this block, before ucsPlane reads it.
            OdDbViewportTableRecordPtr record = m_editor->activeVpId().safeOpenObject(OdDb::kForWrite);
            record->setElevation(elevation);
        }
        OdGePlane plane;
        m_editor->ucsPlane(plane);
        QCOMPARE(plane.pointOnPlane().z, originZ);
        OdGePoint3d point = P(10, 20, 0);
        QVERIFY(m_editor->toUcsToWorld(point));
        // toUcsToWorld lifts (10,20,0) onto the raised plane.
        QVERIFY(near(point, P(10, 20, originZ), 1e-12));
        OdDbViewportTableRecordPtr record = m_editor->activeVpId().safeOpenObject(OdDb::kForWrite);
        // The elevation is reset so later tests see the plane at 0.
        record->setElevation(0.0);
    }

    // A view direction lying in the UCS plane meets it nowhere.
    void toUcsToWorldAlongThePlane()
    {
        OdDbObjectPtr record = m_editor->activeVpId().safeOpenObject(OdDb::kForWrite);
        OdAbstractViewPEPtr pe(record.get());
        // This UCS has its y axis along Z.
        pe->setUcs(record, OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kZAxis);
        record = nullptr;
        OdGePoint3d point = P(10, 20, 0);
        QVERIFY(!m_editor->toUcsToWorld(point));
        QVERIFY(point == P(10, 20, 0));
        record = m_editor->activeVpId().safeOpenObject(OdDb::kForWrite);
        // Restores the standard UCS.
        pe->setUcs(record, OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis);
    }

    void screenCoordinates()
    {
        // At one unit per pixel, pixel (500,400) is the origin and (600,300) is (100,100), with y
        // counted upward.
        QVERIFY(near(m_editor->toScreenCoord(500, 400), P(0, 0), 1e-9));
        QVERIFY(near(m_editor->toScreenCoord(600, 300), P(100, 100), 1e-9));
        OdDbObjectPtr record = m_editor->activeVpId().safeOpenObject();
        OdAbstractViewPEPtr pe(record.get());
        const OdGePoint3d target = pe->target(record);
        const OdGeVector2d offset = pe->viewOffset(record);
        // Measured from the target less the view offset, along the view's right and up.
        QVERIFY(near(m_editor->toScreenCoord(target), P(offset.x, offset.y), 1e-9));
        QVERIFY(near(m_editor->toScreenCoord(target + OdGeVector3d(30, -40, 0)), P(offset.x + 30, offset.y - 40), 1e-9));
    }

    void standardViews_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<OdGeVector3d>("eye");
        QTest::addColumn<OdGeVector3d>("up");
        // The isometric up vectors are divided by r = sqrt(1.5). For example, (0.5,0.5,1) has
        // squared length 0.25 + 0.25 + 1 = 1.5, so the result has length 1.
        const double r = std::sqrt(1.5);
        QTest::newRow("top") << 0 << OdGeVector3d(0, 0, 1) << OdGeVector3d(0, 1, 0);
        QTest::newRow("bottom") << 1 << OdGeVector3d(0, 0, -1) << OdGeVector3d(0, 1, 0);
        QTest::newRow("left") << 2 << OdGeVector3d(-1, 0, 0) << OdGeVector3d(0, 0, 1);
        QTest::newRow("right") << 3 << OdGeVector3d(1, 0, 0) << OdGeVector3d(0, 0, 1);
        QTest::newRow("front") << 4 << OdGeVector3d(0, -1, 0) << OdGeVector3d(0, 0, 1);
        QTest::newRow("back") << 5 << OdGeVector3d(0, 1, 0) << OdGeVector3d(0, 0, 1);
        QTest::newRow("south-west") << 6 << OdGeVector3d(-1, -1, 1) << OdGeVector3d(0.5, 0.5, 1) / r;
        QTest::newRow("south-east") << 7 << OdGeVector3d(1, -1, 1) << OdGeVector3d(-0.5, 0.5, 1) / r;
        QTest::newRow("north-east") << 8 << OdGeVector3d(1, 1, 1) << OdGeVector3d(-0.5, -0.5, 1) / r;
        QTest::newRow("north-west") << 9 << OdGeVector3d(-1, 1, 1) << OdGeVector3d(0.5, -0.5, 1) / r;
    }

    // Each standard view looks at the origin from its side with the field kept,
    // sets the UCS from the up vector and clears the selection.
    void standardViews()
    {
        QFETCH(int, type);
        QFETCH(OdGeVector3d, eye);
        QFETCH(OdGeVector3d, up);
        m_editor->setWorkingSSet(setOf({"line a"}));
        const double width = view()->fieldWidth();
        const double height = view()->fieldHeight();
        m_editor->set3DView(OdExEditorObject::_3DViewType(type));
        QVERIFY(view()->target() == OdGePoint3d::kOrigin);
        QVERIFY(near((view()->position() - view()->target()).normal(), eye.normal()));
        QVERIFY(near(view()->upVector(), up));
        QCOMPARE(view()->fieldWidth(), width);
        QCOMPARE(view()->fieldHeight(), height);
        QVERIFY(!view()->isPerspective());
        QCOMPARE(m_editor->workingSSet()->numEntities(), 0u);
        OdDbObjectPtr record = m_editor->activeVpId().safeOpenObject();
        OdAbstractViewPEPtr pe(record.get());
        OdGePoint3d origin;
        OdGeVector3d xAxis;
        OdGeVector3d yAxis;
        pe->getUcs(record, origin, xAxis, yAxis);
        QVERIFY(origin == OdGePoint3d::kOrigin);
        // For the front view, up (0,0,1) × eye (0,−1,0) gives (1,0,0). For the left view, up ×
        // (−1,0,0) gives (0,−1,0).
        QVERIFY(near(xAxis, up.crossProduct(eye)));
        QVERIFY(near(yAxis, up));
        if (type == OdExEditorObject::kViewFront) {
            QVERIFY(near(xAxis, OdGeVector3d(1, 0, 0)) && near(yAxis, OdGeVector3d(0, 0, 1)));
        }
        if (type == OdExEditorObject::kViewLeft) {
            QVERIFY(near(xAxis, OdGeVector3d(0, -1, 0)) && near(yAxis, OdGeVector3d(0, 0, 1)));
        }
        // Restores the standard UCS for later tests.
        pe->setUcs(m_editor->activeVpId().safeOpenObject(OdDb::kForWrite), OdGePoint3d::kOrigin,
                   OdGeVector3d::kXAxis, OdGeVector3d::kYAxis);
    }

    void wheel_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("fieldFactor");
        // Zero and negative deltas zoom out by 1/0.6; positive deltas zoom in by 0.6.
        QTest::newRow("0 zooms out") << 0 << 1.0 / 0.6;
        QTest::newRow("1 zooms in") << 1 << 0.6;
        QTest::newRow("120 zooms in") << 120 << 0.6;
        QTest::newRow("-120 zooms out") << -120 << 1.0 / 0.6;
    }

    // The wheel zooms about the cursor: the drawing point under it stays there.
    void wheel()
    {
        QFETCH(int, delta);
        QFETCH(double, fieldFactor);
        const double width = view()->fieldWidth();
        const int x = 250;
        const int y = 333;
        const OdGePoint3d under = m_editor->toEyeToWorld(x, y);
        QVERIFY(m_editor->OnMouseWheel(0, x, y, short(delta)));
        QVERIFY(std::fabs(view()->fieldWidth() - width * fieldFactor) < 1e-6);
        const OdGePoint3d now = pixelOf(under);
        // The point that was under the cursor before the zoom stays within one pixel of it
        // afterwards.
        QVERIFY2(std::hypot(now.x - x, now.y - y) <= 1.0, qPrintable(DrawingTest::point(now)));
    }

    void windowZoom()
    {
        const std::size_t drawables = view()->drawables().size();
        QVERIFY(m_editor->OnZoomWindowBeginDrag(100, 100));
        QVERIFY(m_editor->tracker() && m_editor->tracker()->isKindOf(RectFrame::desc()));
        QVERIFY(m_editor->flags() & OdExEditorObject::kTrackerDraws);
        // Because the y axis is flipped, pixel (100,100) is the drawing point (100,700).
        QVERIFY(m_editor->basePoint() && near(*m_editor->basePoint(), P(100, 700)));
        QVERIFY(m_editor->trackPoint(m_editor->toEyeToWorld(300, 250)));
        QVERIFY(m_editor->OnZoomWindowEndDrag(300, 250));
        QVERIFY(!m_editor->tracker());
        QVERIFY(!m_editor->basePoint());
        QVERIFY(!(m_editor->flags() & OdExEditorObject::kTrackerDraws));
        // 200 x 150 into 1000 x 800: five times closer, centred on the window.
        QVERIFY(std::fabs(view()->fieldWidth() - 200.0) < 1e-6);
        // The window runs from (100,700) to (300,550), which is 200 by 150. Its ratio of 1.33 is
        // wider than the view's 1.25, so the width fits at 200 and the height becomes 200 / 1.25 =
        // 160. The centre is ((100+300)/2, (700+550)/2) = (200,625).
        QVERIFY(std::fabs(view()->fieldHeight() - 160.0) < 1e-6);
        QVERIFY(near(view()->target(), P(200, 625), 1e-6));
        // The frame's drawable is gone once the zoom ends.
        QCOMPARE(view()->drawables().size(), drawables);
    }

    void windowZoomRefused()
    {
        // A window of no height changes nothing.
        const double width = view()->fieldWidth();
        const OdGePoint3d target = view()->target();
        m_editor->OnZoomWindowBeginDrag(100, 100);
        // The end call still answers true even though it changes nothing.
        QVERIFY(m_editor->OnZoomWindowEndDrag(400, 100));
        QCOMPARE(view()->fieldWidth(), width);
        QVERIFY(view()->target() == target);
        // No tracker: nothing happens.
        QVERIFY(m_editor->OnZoomWindowEndDrag(400, 300));
        QCOMPARE(view()->fieldWidth(), width);
        // Another tracker is refused.
        OdStaticRxObject<PointTracker> other;
        m_editor->setTracker(&other);
        // A tracker of another class makes the end call throw, and the view is left unchanged.
        QVERIFY_EXCEPTION_THROWN(m_editor->OnZoomWindowEndDrag(400, 300), OdError_NotThatKindOfClass);
        QCOMPARE(view()->fieldWidth(), width);
        m_editor->setTracker(nullptr);
    }

    // In tile mode with one viewport nothing changes; a right double click turns
    // the view to plan, parallel, keeping the field.
    void doubleClicksInModel()
    {
        m_editor->setWorkingSSet(setOf({"line a"}));
        // The left double click answers false and keeps the selection.
        QVERIFY(!m_editor->OnMouseLeftButtonDoubleClick(0, 500, 400));
        QCOMPARE(m_editor->workingSSet()->numEntities(), 1u);
        m_editor->set3DView(OdExEditorObject::kViewSouthWest);
        m_editor->setWorkingSSet(setOf({"line a"}));
        const double width = view()->fieldWidth();
        const double height = view()->fieldHeight();
        QVERIFY(m_editor->OnMouseRightButtonDoubleClick(0, 500, 400));
        QCOMPARE(m_editor->workingSSet()->numEntities(), 0u);
        QVERIFY(near((view()->position() - view()->target()).normal(), OdGeVector3d::kZAxis));
        QVERIFY(near(view()->upVector(), OdGeVector3d::kYAxis));
        QVERIFY(view()->target() == OdGePoint3d::kOrigin);
        QCOMPARE(view()->fieldWidth(), width);
        QCOMPARE(view()->fieldHeight(), height);
        QVERIFY(!view()->isPerspective());
        // set3DView changed the UCS, so it is reset here.
        OdDbObjectPtr record = m_editor->activeVpId().safeOpenObject(OdDb::kForWrite);
        OdAbstractViewPEPtr(record.get())
            ->setUcs(record, OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis);
    }

    // In a paper layout a left double click makes the viewport under it the
    // layout's active one and clears the selection; on the active one nothing.
    void doubleClickIntoAViewport()
    {
        OdDbDatabasePtr db = services().readFile(OdString(m_file));
        db->setCurrentLayout(OD_T("Sheet"));
        Screen paper;
        QVERIFY(paper.open(db));
        paper.layout->update();
        OdStaticRxObject<CommandContext> ctx;
        ctx.db = db;
        ctx.io.db = db;
        OdExEditorObject editor;
        editor.initialize(paper.layout, &ctx, viewKey(5));
        // Puts the first model-space entity into the working set, so the test can see whether the
        // set gets cleared.
        const auto selectSomething = [&] {
            OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(db);
            OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject();
            OdDbObjectIteratorPtr it = model->newIterator();
            set->append(it->objectId());
            editor.setWorkingSSet(set);
        };
        OdGsView* second = paper.layout->viewAt(2);
        OdGsClientViewInfo info;
        second->clientViewInfo(info);
        // The paper point (750,400), seen through the overall paper view, lies inside the third
        // view's viewport.
        const OdGePoint3d at = paper.layout->viewAt(0)->worldToDeviceMatrix() * P(750, 400);
        selectSomething();
        QVERIFY(editor.OnMouseLeftButtonDoubleClick(0, int(at.x), int(at.y)));
        QCOMPARE(paper.layout->activeView(), second);
        QCOMPARE(editor.workingSSet()->numEntities(), 0u);
        {
            OdDbBlockTableRecordPtr block = db->getPaperSpaceId().safeOpenObject();
            OdDbLayoutPtr layout = block->getLayoutId().safeOpenObject();
            // Both the layout and the database now name that viewport as active.
            QVERIFY(layout->activeViewportId() == OdDbObjectId(info.viewportObjectId));
        }
        QVERIFY(db->activeViewportId() == OdDbObjectId(info.viewportObjectId));
        selectSomething();
        // Double-clicking the viewport that is already active answers false and keeps the
        // selection.
        QVERIFY(!editor.OnMouseLeftButtonDoubleClick(0, int(at.x), int(at.y)));
        QCOMPARE(editor.workingSSet()->numEntities(), 1u);
        editor.uninitialize();
        paper.close();
    }
};

TRV_TEST_MAIN(TestKernelEditor)
#include "tst_kerneleditor.moc"
