// "Select objects:" answered by a scripted input stream over a small drawing shown by
// an offscreen device: picks, automatic boxes, the keyword actions, typed handles,
// the filters and counts of merge, cancels and empty answers.

#include "DrawingFixture.h"
#include "ExDbCommandContext.h"
#include "OdDbCircle.h"
#include "OdDbGsManager.h"
#include "OdDbBlockTable.h"
#include "OdDbLayerTable.h"
#include "OdDbLayout.h"
#include "OdDbPolyline.h"
#include "OdDbViewport.h"
#include "OdDiagnostics.h"
#include "OdEdExceptions.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGsDevice.h"
#include "OdGsLayoutHelper.h"
#include "OdResBuf.h"
#include "OdRxModule.h"
#include "OdRxSystemServices.h"
#include "ScriptedIO.h"
#include "SketvonCommands.h"
#include "TestMain.h"

#include <QtTest>

#include <map>

using CommandsTest::Answer;
using CommandsTest::ScriptedIO;

namespace {

// Every point of this test lies in the z = 0 plane of the world.
OdGePoint3d P(double x, double y)
{
    return OdGePoint3d(x, y, 0.0);
}

// Function-local statics so that recordAssertion, a plain function, can reach them; init() clears
// both before each test.
std::vector<int>& assertionLines()
{
    static std::vector<int> lines;
    return lines;
}

std::vector<QString>& assertionTexts()
{
    static std::vector<QString> texts;
    return texts;
}

// Installed with odSetAssertFunc in initTestCase: an assertion is only recorded, its line and
// expression kept side by side so tests can count them and compare texts; the file name argument
// is ignored.
void recordAssertion(const char* expression, const char*, int line)
{
    assertionLines().push_back(line);
    assertionTexts().push_back(QString::fromLatin1(expression));
}

// The stream with a Ctrl key that can be held.
class KeyIO : public ScriptedIO {
public:
    bool ctrl = false;
    // Reports the control key as down while ctrl is set, which subentitiesWhileCtrlHeld uses when
    // it picks a polyline segment.
    OdUInt32 getKeyState() override { return ctrl ? OdUInt32(kControlIsDown) : 0u; }
};

// Refuses one entity.
class Refuser : public OdEdSSetTracker {
public:
    OdDbObjectId refused;
    // Reference counting does nothing, because the object lives on the stack of trackerRefuses.
    void addRef() override {}
    void release() override {}
    // It draws nothing: addDrawables reports 0 and removeDrawables has nothing to take off.
    int addDrawables(OdGsView*) override { return 0; }
    void removeDrawables(OdGsView*) override {}
    // Returning false for the refused id keeps it out of the set while every other id passes;
    // removing it is refused the same way.
    bool append(const OdDbObjectId& id, const OdDbSelectionMethod*) override { return id != refused; }
    bool remove(const OdDbObjectId& id, const OdDbSelectionMethod*) override { return id != refused; }
};

// What a select ended with.
struct Outcome {
    // Named after the exception select threw, or "set" when it returned; set is only filled in
    // that last case.
    QString kind; // "set", "empty", "other", "cancel"
    OdDbSelectionSetPtr set;
};

} // namespace

Q_DECLARE_METATYPE(OdGePoint3d)

class TestCommandSelect : public QObject {
    Q_OBJECT

    OdStaticRxObject<OdPlainSystemServices> m_system;
    OdDbDatabasePtr m_db;
    // Gives the device the drawing to show; attached to the database in initTestCase and detached
    // in cleanupTestCase.
    OdStaticRxObject<OdGiContextForDbDatabase> m_giContext;
    OdGsDevicePtr m_device;
    OdGsLayoutHelperPtr m_layout;
    // The stream every context reads from; init() resets it, so each test starts with no script
    // and no recorded prompts or texts.
    OdStaticRxObject<KeyIO> m_io;
    ExDbCommandContextPtr m_ctx;
    // Test names to ids, with the layer records LK and OFF among the entities; names(), lit(),
    // unlightAll() and script() all go through it.
    std::map<QString, OdDbObjectId> m_ids;
    // A paper layout: its overall viewport and one floating viewport.
    OdDbObjectId m_sheet;
    OdDbObjectId m_overall;
    OdDbObjectId m_floating;

    // Each id of the set is looked up by scanning the map, so the result keeps the set's order; an
    // id not in the map shows as ?, and a null set as <null>.
    QString names(const OdDbSelectionSet* set) const
    {
        QStringList result;
        if (!set)
            return QStringLiteral("<null>");
        for (const OdDbObjectId& id : set->objectIdArray()) {
            QString name = QStringLiteral("?");
            for (const auto& [key, value] : m_ids)
                if (value == id)
                    name = key;
            result << name;
        }
        return result.join(QLatin1Char(' '));
    }

    // The map is ordered by key, so the names come out sorted; the layer records are not entities,
    // fail the cast and are skipped.
    QString lit() const
    {
        QStringList result;
        for (const auto& [key, id] : m_ids) {
            OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForRead).get());
            if (!entity.isNull() && entity->isHighlighted())
                result << key;
        }
        return result.join(QLatin1Char(' '));
    }

    // at() throws for a name that is not in the map.
    QString handle(const QString& name) const { return m_ids.at(name).getHandle().ascii().toQString(); }

    // "x,y" a pick, "<empty>" the stream's empty answer, "<cancel>" a cancel; "{L2}"
    // becomes L2's handle; anything else is typed.
    void script(const QStringList& answers)
    {
        // Every {name} of the map is replaced before the answer is classified, so a typed handent
        // line carries real handles.
        for (QString answer : answers) {
            for (const auto& [key, id] : m_ids)
                answer.replace(QStringLiteral("{%1}").arg(key), handle(key));
            // A pick needs exactly two comma-separated numbers; the comma operator on the next
            // line only runs both conversions for their success flags.
            const QStringList xy = answer.split(QLatin1Char(','));
            bool x = false;
            bool y = false;
            if (xy.size() == 2)
                xy[0].toDouble(&x), xy[1].toDouble(&y);
            // A handent list such as (handent "A","B") also splits in two at its comma; starting
            // with '(' sends it to the typed branch in any case.
            if (answer == QLatin1String("<empty>"))
                m_io << Answer::empty();
            else if (answer == QLatin1String("<cancel>"))
                m_io << Answer::cancel();
            else if (x && y && !answer.startsWith(QLatin1Char('(')))
                m_io << Answer::pointAt(P(xy[0].toDouble(), xy[1].toDouble()));
            else
                m_io << Answer::typed(answer);
        }
    }

    // Each exception select throws for an empty, unknown or cancelled answer becomes a kind; any
    // other exception leaves run and fails the test. The prompt and the keyword list are passed as
    // empty strings.
    Outcome run(int options, const OdDbSelectionSet* defaultSet = nullptr, OdEdSSetTracker* tracker = nullptr)
    {
        Outcome outcome;
        try {
            outcome.set = m_ctx->select(OdString(), options, defaultSet, OdString(), tracker);
            outcome.kind = QStringLiteral("set");
        } catch (const OdEdEmptyInput&) {
            outcome.kind = QStringLiteral("empty");
        } catch (const OdEdOtherInput&) {
            outcome.kind = QStringLiteral("other");
        } catch (const OdEdCancel&) {
            outcome.kind = QStringLiteral("cancel");
        }
        return outcome;
    }

    // Called by init() so that no highlight left by an earlier test, such as those run with 0x40,
    // shows up in lit().
    void unlightAll()
    {
        for (const auto& [key, id] : m_ids) {
            OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForRead).get());
            if (!entity.isNull())
                entity->highlight(false);
        }
    }

private slots:
    void initTestCase()
    {
        odInitialize(&m_system);
        // From here on assertions are recorded, which otherDatabaseAsserts and missingSetAsserts
        // count.
        odSetAssertFunc(recordAssertion);
        m_db = DrawingTest::newDatabase(OdDb::kMetric);
        m_ids["L1"] = DrawingTest::addLine(m_db, P(0, 0), P(10, 0));
        m_ids["L2"] = DrawingTest::addLine(m_db, P(0, 20), P(10, 20));
        const OdDbObjectId locked = DrawingTest::addLayer(m_db, OD_T("LK"));
        const OdDbObjectId off = DrawingTest::addLayer(m_db, OD_T("OFF"));
        m_ids["LK"] = locked;
        m_ids["OFF"] = off;
        {
            // L3 goes on the layer LK, locked below, and L4 on OFF, switched off below.
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(P(0, 40));
            line->setEndPoint(P(10, 40));
            line->setLayer(locked);
            m_ids["L3"] = DrawingTest::appendToModelSpace(m_db, line);
            OdDbLinePtr hidden = OdDbLine::createObject();
            hidden->setStartPoint(P(20, 40));
            hidden->setEndPoint(P(30, 40));
            hidden->setLayer(off);
            m_ids["L4"] = DrawingTest::appendToModelSpace(m_db, hidden);
        }
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setCenter(P(50, 50));
        circle->setRadius(5.0);
        m_ids["C"] = DrawingTest::appendToModelSpace(m_db, circle);
        // Vertices (100,0), (110,0), (110,10): the pick at (110,5) in subentitiesWhileCtrlHeld
        // lands on the vertical second segment.
        OdDbPolylinePtr polyline = OdDbPolyline::createObject();
        polyline->addVertexAt(0, OdGePoint2d(100, 0));
        polyline->addVertexAt(1, OdGePoint2d(110, 0));
        polyline->addVertexAt(2, OdGePoint2d(110, 10));
        m_ids["P"] = DrawingTest::appendToModelSpace(m_db, polyline);
        {
            // The layers are locked and switched off only after their lines are appended.
            OdDbLayerTableRecordPtr layer = locked.safeOpenObject(OdDb::kForWrite);
            layer->setIsLocked(true);
            OdDbLayerTableRecordPtr dark = off.safeOpenObject(OdDb::kForWrite);
            dark->setIsOff(true);
        }
        {
            OdDbObjectId paperBlock;
            // A paper layout with two viewports: number 1 is kept as the overall one and number 2
            // as the floating one, both also registered with the layout.
            m_sheet = m_db->createLayout(OD_T("Sheet"), &paperBlock);
            for (int n = 1; n <= 2; ++n) {
                OdDbViewportPtr viewport = OdDbViewport::createObject();
                viewport->setNumber(static_cast<OdInt16>(n));
                OdDbBlockTableRecordPtr block = paperBlock.safeOpenObject(OdDb::kForWrite);
                const OdDbObjectId id = block->appendOdDbEntity(viewport);
                (n == 1 ? m_overall : m_floating) = id;
                OdDbLayoutPtr layout = m_sheet.safeOpenObject(OdDb::kForWrite);
                layout->addViewport(id);
            }
        }

        m_giContext.setDatabase(m_db, false);
        // The device comes from the WinOpenGL module and draws into a bitmap, so no window is
        // needed.
        OdGsModulePtr module = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get());
        QVERIFY(!module.isNull());
        m_device = module->createBitmapDevice();
        m_layout = OdDbGsManager::setupActiveLayoutViews(m_device, &m_giContext);
        QVERIFY(!m_layout.isNull());
        // 800 pixels wide and 600 high.
        m_layout->onSize(OdGsDCRect(0, 800, 600, 0));
        // x from -25 to 135 over 800 pixels (5 a unit), centred on y = 25.
        m_layout->activeView()->setView(P(55, 25) + OdGeVector3d::kZAxis, P(55, 25), OdGeVector3d::kYAxis, 160.0,
                                        120.0);
        // The field of 160 by 120 units fills 800 by 600 pixels, 5 pixels a unit both ways, so y
        // spans 25 ± 60, from -35 to 85, and every entity of the drawing is on the screen.
        m_layout->update();
    }

    // Each test gets a fresh context on the reset stream, no highlights and no recorded
    // assertions.
    void init()
    {
        m_io.reset();
        m_io.ctrl = false;
        m_ctx = ExDbCommandContext::createObject(&m_io, m_db, nullptr);
        unlightAll();
        assertionLines().clear();
        assertionTexts().clear();
    }

    // Dropping the context here lets the next init() create it anew.
    void cleanup() { m_ctx = nullptr; }

    // The layout and device go before the database they show, and the database before
    // odUninitialize.
    void cleanupTestCase()
    {
        m_layout = nullptr;
        m_device = nullptr;
        m_giContext.setDatabase(nullptr, false);
        m_ids.clear();
        m_db = nullptr;
        odUninitialize();
    }

    // Each row scripts the answers, passes options straight to select and checks the outcome, the
    // names selected, texts that must be among those put, and, when its list is not empty, the
    // prompts in order.
    void answers_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("texts");   // each among the texts put
        QTest::addColumn<QStringList>("prompts"); // the prompts, in order

        const QString sel = QStringLiteral("Select objects:");
        QTest::newRow("picks") << 0 << QStringList{"5,0", "5,20", "<empty>"} << "set" << "L1 L2"
                               << QStringList{"1 found"} << QStringList{sel, sel, sel};
        // (-5,-5) hits nothing, so a box starts; the opposite corner to the right makes it a
        // window, which holds L1 (x 0..10 on y 0) whole.
        QTest::newRow("automatic window")
            << 0 << QStringList{"-5,-5", "15,5", "<empty>"} << "set" << "L1" << QStringList{"1 found"}
            << QStringList{sel, QStringLiteral("指定第二点:"), sel};
        // Dragged to the left the box is a crossing: L1 runs through it over x 5..15 and is taken
        // though not wholly inside.
        QTest::newRow("automatic crossing")
            << 0 << QStringList{"15,5", "5,-5", "<empty>"} << "set" << "L1" << QStringList{} << QStringList{};
        // A window from x 5 to 15 holds only half of L1, so nothing is found.
        QTest::newRow("automatic window, nothing inside")
            << 0x10 << QStringList{"5,-5", "15,5", "<empty>"} << "set" << "" << QStringList{"0 found"}
            << QStringList{};
        // With 0x12 the empty spot at (-5,-5) starts no box: there is no second-point prompt and
        // nothing is found.
        QTest::newRow("no automatic box")
            << 0x12 << QStringList{"-5,-5", "<empty>"} << "set" << "" << QStringList{"0 found"}
            << QStringList{sel, sel};
        // The W box holds both lines; the C box then finds L1 again, counted in its 1 found but
        // not added twice.
        QTest::newRow("W and C")
            << 0 << QStringList{"W", "-5,-5", "15,25", "C", "15,5", "5,-5", "<empty>"} << "set" << "L1 L2"
            << QStringList{"2 found", "1 found"}
            << QStringList{sel, "Specify first corner:", "Specify opposite corner:", sel, "Specify first corner:",
                           "Specify opposite corner:", sel};
        // ALL counts 5 including L3 and then drops it as locked; L4 on the layer that is off is
        // not among them. With 0x800 L3 stays.
        QTest::newRow("ALL") << 0 << QStringList{"ALL", "<empty>"} << "set" << "L1 L2 C P"
                             << QStringList{"5 found", "1 was on a locked layer."} << QStringList{};
        QTest::newRow("ALL, locked allowed")
            << 0x800 << QStringList{"A", "<empty>"} << "set" << "L1 L2 L3 C P" << QStringList{"5 found"}
            << QStringList{};
        // The fence on x = 5 from y -5 to 25 crosses both lines; the first empty answer ends the
        // fence, the second ends the select.
        QTest::newRow("fence") << 0 << QStringList{"F", "5,-5", "5,25", "<empty>", "<empty>"} << "set" << "L1 L2"
                               << QStringList{"2 found"}
                               << QStringList{sel, "Specify first fence point:", "Specify next fence point:",
                                              "Specify next fence point:", sel};
        QTest::newRow("fence of one point")
            << 0x10 << QStringList{"F", "5,-5", "<empty>", "<empty>"} << "set" << "" << QStringList{}
            << QStringList{};
        // U takes back the only fence point, so the first-point prompt comes again; the fence from
        // y 15 to 25 then crosses only L2.
        QTest::newRow("fence undo")
            << 0 << QStringList{"F", "5,-5", "U", "5,15", "5,25", "<empty>", "<empty>"} << "set" << "L2"
            << QStringList{"1 found"}
            << QStringList{sel, "Specify first fence point:", "Specify next fence point:",
                           "Specify first fence point:", "Specify next fence point:", "Specify next fence point:",
                           sel};
        QTest::newRow("window polygon")
            << 0 << QStringList{"WP", "-5,-5", "15,-5", "15,25", "-5,25", "<empty>", "<empty>"} << "set"
            << "L1 L2" << QStringList{"2 found"} << QStringList{};
        // The fourth point would make edges cross and is refused; the triangle (-5,-5), (15,25),
        // (15,-5) that remains holds L1, while at y 20 its left edge is at x 11.7, past L2's far
        // end.
        QTest::newRow("window polygon, crossing point")
            << 0x10 << QStringList{"WP", "-5,-5", "15,25", "15,-5", "-5,25", "<empty>", "<empty>"} << "set" << "L1"
            << QStringList{"Invalid point, polygon segments cannot intersect.", "1 found"}
            << QStringList{sel, "First polygon point:", "Specify endpoint of line:", "Specify endpoint of line:",
                           "Specify endpoint of line:", "Specify endpoint of line:", sel};
        // Two points make no polygon, so nothing is found.
        QTest::newRow("window polygon of two points")
            << 0x10 << QStringList{"WP", "-5,-5", "15,-5", "<empty>", "<empty>"} << "set" << "" << QStringList{}
            << QStringList{};
        // The crossing polygon spans x 5..15, through both lines, which it takes; the window
        // polygon of the same shape below takes neither.
        QTest::newRow("crossing polygon")
            << 0 << QStringList{"CP", "5,-5", "15,-5", "15,25", "5,25", "<empty>", "<empty>"} << "set" << "L1 L2"
            << QStringList{"2 found"} << QStringList{};
        QTest::newRow("window polygon through the lines")
            << 0x10 << QStringList{"WP", "5,-5", "15,-5", "15,25", "5,25", "<empty>", "<empty>"} << "set" << ""
            << QStringList{"0 found"} << QStringList{};
        // R switches to removing, so the next pick takes L1 out again.
        QTest::newRow("remove") << 0 << QStringList{"5,0", "5,20", "R", "5,0", "<empty>"} << "set" << "L2"
                                << QStringList{} << QStringList{};
        QTest::newRow("remove alone") << 0 << QStringList{"5,0", "R", "<empty>"} << "set" << "L1" << QStringList{}
                                      << QStringList{};
        // AD switches back to adding.
        QTest::newRow("remove then add")
            << 0 << QStringList{"5,0", "R", "5,0", "AD", "5,20", "<empty>"} << "set" << "L2" << QStringList{}
            << QStringList{};
        // L gives P, the last entity appended to model space.
        QTest::newRow("last") << 0 << QStringList{"L", "<empty>"} << "set" << "P" << QStringList{"1 found"}
                              << QStringList{};
        // S ends the select after one pick, without an empty answer.
        QTest::newRow("single") << 0 << QStringList{"S", "5,20"} << "set" << "L2" << QStringList{}
                                << QStringList{sel, sel};
        // G and U are both answered with Not Yet Implemented and the prompt repeats.
        QTest::newRow("group and undo")
            << 0x10 << QStringList{"G", "U", "<empty>"} << "set" << ""
            << QStringList{"Not Yet Implemented", "Not Yet Implemented"} << QStringList{sel, sel, sel};
        QTest::newRow("handle") << 0 << QStringList{"(handent \"{L2}\")", "<empty>"} << "set" << "L2"
                                << QStringList{"1 found"} << QStringList{};
        // Handles in a handent list are separated by commas; with a blank instead the line is not
        // accepted and the prompt comes again.
        QTest::newRow("two handles")
            << 0 << QStringList{"(handent \"{L2}\",\"{C}\")", "<empty>"} << "set" << "L2 C" << QStringList{"2 found"}
            << QStringList{};
        QTest::newRow("two handles with a blank")
            << 0x10 << QStringList{"(handent \"{L2}\" \"{C}\")", "<empty>"} << "set" << "" << QStringList{}
            << QStringList{sel, sel};
        // A well-formed handle without an object finds nothing, and 0 found is still put.
        QTest::newRow("handle of no object")
            << 0x10 << QStringList{"(handent \"FFFFFF\")", "<empty>"} << "set" << "" << QStringList{"0 found"}
            << QStringList{};
        // Seventeen hex digits are more than a 64-bit handle holds; nothing is counted and the
        // prompt comes again.
        QTest::newRow("handle of 17 digits")
            << 0x10 << QStringList{"(handent \"10000000000000001\")", "<empty>"} << "set" << "" << QStringList{}
            << QStringList{sel, sel};
        // LK is the layer record's id, not an entity's; with 0x100 such an id is kept in the set.
        QTest::newRow("not an entity")
            << 0x10 << QStringList{"(handent \"{LK}\")", "<empty>"} << "set" << ""
            << QStringList{"1 was not an entity."} << QStringList{};
        QTest::newRow("two not entities: the count in the text")
            << 0x10 << QStringList{"(handent \"{LK}\",\"{OFF}\")", "<empty>"} << "set" << ""
            << QStringList{"2 found", "2 were not entities."} << QStringList{};
        QTest::newRow("not an entity, allowed")
            << 0x110 << QStringList{"(handent \"{LK}\")", "<empty>"} << "set" << "LK" << QStringList{}
            << QStringList{};
        // With no options an empty answer on an empty set asks again; with 0x10 it ends the
        // select, and with 0x80000000 it throws OdEdEmptyInput.
        QTest::newRow("empty with nothing asks again")
            << 0 << QStringList{"<empty>", "5,0", "<empty>"} << "set" << "L1" << QStringList{}
            << QStringList{sel, sel, sel};
        QTest::newRow("empty ends with 0x10") << 0x10 << QStringList{"<empty>"} << "set" << "" << QStringList{}
                                             << QStringList{sel};
        QTest::newRow("empty passes with 0x80000000")
            << int(0x80000000u) << QStringList{"<empty>"} << "empty" << "" << QStringList{} << QStringList{};
        // Text that is no keyword, with 0x40000000, comes back as OdEdOtherInput.
        QTest::newRow("other text passes with 0x40000000")
            << 0x40000000 << QStringList{"hello"} << "other" << "" << QStringList{} << QStringList{};
        // A cancel at a pick or at a box's second point ends the select with an empty set even
        // after L1 was picked, but at W's opposite corner the cancel leaves select.
        QTest::newRow("cancel at the first point")
            << 0 << QStringList{"5,0", "<cancel>"} << "set" << "" << QStringList{} << QStringList{};
        QTest::newRow("cancel at the second point")
            << 0 << QStringList{"5,0", "-5,-5", "<cancel>"} << "set" << "" << QStringList{} << QStringList{};
        QTest::newRow("cancel at the opposite corner")
            << 0 << QStringList{"5,0", "W", "-5,-5", "<cancel>"} << "cancel" << "" << QStringList{} << QStringList{};
    }

    void answers()
    {
        QFETCH(int, options);
        QFETCH(QStringList, answers);
        QFETCH(QString, outcome);
        QFETCH(QString, selected);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, prompts);
        script(answers);
        const Outcome result = run(options);
        QCOMPARE(result.kind, outcome);
        if (outcome == QLatin1String("set"))
            QCOMPARE(names(result.set), selected);
        for (const QString& text : texts)
            QVERIFY2(m_io.texts.contains(text), qPrintable(m_io.texts.join(" | ")));
        if (!prompts.isEmpty())
            QCOMPARE(m_io.promptTexts(), prompts);
        // Nothing stays lit without 0x40.
        QCOMPARE(lit(), QString());
        // Every scripted answer must have been read by the time select returns.
        QVERIFY(m_io.script.empty());
    }

    // Typed handles while a paper layout is current: with its overall viewport active
    // only paper space is the current space; a floating viewport makes it the model's.
    void paperLayout_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("text");
        QTest::newRow("model entity") << false << 0x10 << "L1" << "" << "1 was not in current space.";
        QTest::newRow("model entity, any space") << false << 0x90 << "L1" << "L1" << "";
        QTest::newRow("model entity, floating viewport") << true << 0x10 << "L1" << "L1" << "";
        QTest::newRow("layer record") << false << 0x10 << "LK" << "" << "1 was not an entity.";
        QTest::newRow("layer record kept") << false << 0x110 << "LK" << "LK" << "";
    }

    void paperLayout()
    {
        QFETCH(bool, floating);
        QFETCH(int, options);
        QFETCH(QString, handle);
        QFETCH(QString, selected);
        QFETCH(QString, text);
        // The current layout is saved and put back by Restore's destructor, so even a failing
        // QCOMPARE, which returns early, leaves the model layout current for the tests after it.
        const OdDbObjectId model = m_db->currentLayoutId();
        struct Restore {
            OdDbDatabase* db;
            OdDbObjectId layout;
            ~Restore() { db->setCurrentLayout(layout); }
        } restore{m_db.get(), model};
        m_db->setCurrentLayout(m_sheet);
        {
            OdDbLayoutPtr layout = m_sheet.safeOpenObject(OdDb::kForWrite);
            layout->setActiveViewportId(floating ? m_floating : m_overall);
        }
        // The sheet's block, not model space, must be the active one for the rows to mean
        // anything.
        QVERIFY(m_db->getActiveLayoutBTRId() != m_db->getModelSpaceId());
        script({QStringLiteral("(handent \"{%1}\")").arg(handle), "<empty>"});
        const Outcome result = run(options);
        QCOMPARE(result.kind, QStringLiteral("set"));
        QCOMPARE(names(result.set), selected);
        // The handle is always counted as found; each refusal text below appears only in the row
        // that names it.
        QVERIFY(m_io.texts.contains(QStringLiteral("1 found")));
        for (const QString& refusal : {QStringLiteral("1 was not in current space."),
                                       QStringLiteral("1 was not an entity.")})
            QCOMPARE(m_io.texts.contains(refusal), refusal == text);
    }

    // Six prompts: the first pick, the automatic box's second point, the prompt on which W is
    // typed, W's two corners, and the final prompt. Only the first is compared whole; the others
    // by their low bits: both opposite corners carry 0xB and W's first corner 0x3.
    void optionsOfThePrompts()
    {
        script({"-5,-5", "15,5", "W", "1,1", "2,2", "<empty>"});
        run(0);
        QCOMPARE(int(m_io.prompts.size()), 6);
        QCOMPARE(m_io.prompts[0].options, int(0xC0000043u));
        QCOMPARE(m_io.prompts[1].options & 0xB, 0xB);
        QCOMPARE(m_io.prompts[3].options & 0xF, 0x3);
        QCOMPARE(m_io.prompts[4].options & 0xF, 0xB);
    }

    // With 0x40 the selected entity stays highlighted after select returns, unlike every row of
    // answers.
    void keepsHighlightWith0x40()
    {
        script({"5,0", "<empty>"});
        const Outcome result = run(0x40);
        QCOMPARE(names(result.set), QStringLiteral("L1"));
        QCOMPARE(lit(), QStringLiteral("L1"));
    }

    // Removing L1 with R takes its highlight off again, so with 0x40 only L2 stays lit.
    void removeUnlights()
    {
        script({"5,0", "5,20", "R", "5,0", "<empty>"});
        run(0x40);
        QCOMPARE(lit(), QStringLiteral("L2"));
    }

    void previousAfterEachMerge()
    {
        script({"5,0", "<empty>"});
        run(0);
        QCOMPARE(names(m_ctx->previousSelection()), QStringLiteral("L1"));
        // The stream is reset between the two selects so the second reads only its own script; P
        // then brings back L1 from the first.
        m_io.reset();
        script({"P", "5,20", "<empty>"});
        const Outcome result = run(0);
        QCOMPARE(names(result.set), QStringLiteral("L1 L2"));
        // Each merge stores the result so far.
        QCOMPARE(names(m_ctx->previousSelection()), QStringLiteral("L1 L2"));
    }

    // A pickfirst set is returned without any prompt and cleared once used; with 0x4 it is passed
    // over and the two scripted answers are read instead.
    void pickfirstOnce()
    {
        OdDbSelectionSetPtr first = OdDbSelectionSet::createObject(m_db);
        first->append(m_ids["C"]);
        m_ctx->setPickfirst(first);
        const Outcome result = run(0);
        QCOMPARE(names(result.set), QStringLiteral("C"));
        QVERIFY(m_io.prompts.empty());
        QVERIFY(m_ctx->pickfirst().isNull());

        m_ctx->setPickfirst(first);
        script({"5,0", "<empty>"});
        QCOMPARE(names(run(0x4).set), QStringLiteral("L1"));
        QCOMPARE(int(m_io.prompts.size()), 2);
    }

    // With 0x20 only the given set, C, comes back, although a pick of L1 is scripted.
    void defaultSetMergedFirst()
    {
        OdDbSelectionSetPtr given = OdDbSelectionSet::createObject(m_db);
        given->append(m_ids["C"]);
        script({"5,0", "<empty>"});
        QCOMPARE(names(run(0x20, given).set), QStringLiteral("C"));
    }

    // With 0x400 and Ctrl held, the pick at (110,5) stores one subentity path, index 2, on P;
    // without Ctrl P is taken whole with no subentities.
    void subentitiesWhileCtrlHeld()
    {
        m_io.ctrl = true;
        script({"110,5", "<empty>"});
        Outcome result = run(0x400);
        QCOMPARE(names(result.set), QStringLiteral("P"));
        OdDbSelectionSetIteratorPtr member = result.set->newIterator();
        QCOMPARE(int(member->subentCount()), 1);
        OdDbFullSubentPath path;
        QVERIFY(member->getSubentity(0, path));
        QCOMPARE(int(path.subentId().index()), 2);

        m_io.reset();
        m_io.ctrl = false;
        script({"110,5", "<empty>"});
        result = run(0x400);
        QCOMPARE(names(result.set), QStringLiteral("P"));
        QCOMPARE(int(result.set->newIterator()->subentCount()), 0);
    }

    // ALL without 0x800 already leaves out the locked L3; the tracker refusing L2 takes it out
    // too, leaving L1 C P.
    void trackerRefuses()
    {
        Refuser refuser;
        refuser.refused = m_ids["L2"];
        script({"ALL", "<empty>"});
        QCOMPARE(names(run(0, nullptr, &refuser).set), QStringLiteral("L1 C P"));
    }

    // A set of another drawing is merged twice into one of this drawing: each merge records the
    // database assertion kept under 429, the per-id one under 477 at most once, and nothing is
    // added. Each recorded text is compared with the expression expected for its recorded value.
    void otherDatabaseAsserts()
    {
        OdDbDatabasePtr other = DrawingTest::newDatabase(OdDb::kMetric);
        const OdDbObjectId line = DrawingTest::addLine(other, P(0, 0), P(1, 1));
        OdDbSelectionSetPtr foreign = OdDbSelectionSet::createObject(other);
        foreign->append(line);
        OdDbSelectionSetPtr result = OdDbSelectionSet::createObject(m_db);
        m_ctx->merge(result, 0, foreign, nullptr, nullptr);
        m_ctx->merge(result, 0, foreign, nullptr, nullptr);
        QCOMPARE(std::count(assertionLines().begin(), assertionLines().end(), 429), 2L);
        QVERIFY(std::count(assertionLines().begin(), assertionLines().end(), 477) <= 1);
        QCOMPARE(result->numEntities(), 0u);
        for (std::size_t i = 0; i < assertionLines().size(); ++i) {
            const QString expected = assertionLines()[i] == 429
                                         ? "pSSet && pRes && pRes->baseDatabase() == pSSet->baseDatabase()"
                                         : "id && pSSet->baseDatabase() == baseDatabaseBy(id)";
            QCOMPARE(assertionTexts()[i], expected);
        }
    }

    // A set that is not there is reported as the sets of two drawings are, each time.
    void missingSetAsserts_data()
    {
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("candidates");
        QTest::newRow("no candidates") << true << false;
        QTest::newRow("no result") << false << true;
        QTest::newRow("neither") << false << false;
    }

    void missingSetAsserts()
    {
        QFETCH(bool, result);
        QFETCH(bool, candidates);
        OdDbSelectionSetPtr into = result ? OdDbSelectionSet::createObject(m_db) : OdDbSelectionSetPtr();
        OdDbSelectionSetPtr from = candidates ? OdDbSelectionSet::createObject(m_db) : OdDbSelectionSetPtr();
        if (candidates)
            from->append(m_ids["L1"]);
        // The stream is passed here, so a count would have been put into it; the check below finds
        // none.
        m_ctx->merge(into, 0, from, nullptr, m_ctx->userIO());
        m_ctx->merge(into, 0, from, nullptr, m_ctx->userIO());
        QCOMPARE(assertionLines(), std::vector<int>({429, 429}));
        QCOMPARE(assertionTexts().front(),
                 QStringLiteral("pSSet && pRes && pRes->baseDatabase() == pSSet->baseDatabase()"));
        if (result)
            QCOMPARE(into->numEntities(), 0u);
        // Nothing was counted: no "found" line.
        QVERIFY(m_io.messages().isEmpty());
    }

    // The commands' refusals, before they touch anything.
    void commandsCancel()
    {
        // Finds a registered command by its global name, or null.
        auto command = [](const QString& name) -> OdEdCommand* {
            for (OdEdCommand* c : Sketvon::commandsInRegistrationOrder())
                if (c->globalName().toQString() == name)
                    return c;
            return nullptr;
        };
        OdEdCommand* selectObject = command(QStringLiteral("SelectObject"));
        OdEdCommand* unselectObject = command(QStringLiteral("UnselectObject"));
        QVERIFY(selectObject && unselectObject);

        // No reserved pointer: the cancel comes before the previous selection is touched.
        OdDbSelectionSetPtr previous = OdDbSelectionSet::createObject(m_db);
        previous->append(m_ids["L1"]);
        OdDbEntityPtr(m_ids["L1"].safeOpenObject())->highlight(true);
        m_ctx->setPreviousSelection(previous);
        QVERIFY_EXCEPTION_THROWN(selectObject->execute(m_ctx.get()), OdEdCancel);
        QCOMPARE(lit(), QStringLiteral("L1"));
        QCOMPARE(m_ctx->previousSelection()->numEntities(), 1u);

        // No active document, or one without a view.
        struct Host : Sketvon::ViewerHost {
            CSketvonDoc* document = nullptr;
            int redraws = 0;
            CSketvonDoc* activeDocument() override { return document; }
            bool hasView(CSketvonDoc*) override { return false; }
            void redrawViews(CSketvonDoc*) override { ++redraws; }
            void postCommand(int) override {}
            void zoomWindow(const OdGePoint3d&, const OdGePoint3d&, OdGsView*) override {}
        } host;
        Sketvon::setViewerHost(&host);
        QVERIFY_EXCEPTION_THROWN(unselectObject->execute(m_ctx.get()), OdEdCancel);
        // Any non-null pointer serves as the document here, as hasView answers false for every
        // document.
        host.document = reinterpret_cast<CSketvonDoc*>(&host);
        QVERIFY_EXCEPTION_THROWN(unselectObject->execute(m_ctx.get()), OdEdCancel);
        Sketvon::setViewerHost(nullptr);
        // Neither refusal redrew a view or took L1's highlight off.
        QCOMPARE(host.redraws, 0);
        QCOMPARE(lit(), QStringLiteral("L1"));
    }

    void polygonPoints_data()
    {
        QTest::addColumn<QVector<OdGePoint3d>>("points");
        QTest::addColumn<OdGePoint3d>("point");
        QTest::addColumn<bool>("valid");
        QTest::newRow("third point never refused")
            << QVector<OdGePoint3d>{P(0, 0), P(10, 10)} << P(10, 0) << true;
        QTest::newRow("convex fourth") << QVector<OdGePoint3d>{P(0, 0), P(10, 0), P(10, 10)} << P(0, 10) << true;
        // Bow tie: the new edge from (10,0) to (0,10) crosses the first edge, (0,0) to (10,10), at
        // (5,5).
        QTest::newRow("bow tie") << QVector<OdGePoint3d>{P(0, 0), P(10, 10), P(10, 0)} << P(0, 10) << false;
        QTest::newRow("collinear points") << QVector<OdGePoint3d>{P(0, 0), P(1, 0), P(2, 0)} << P(3, 0) << true;
        // The new edge from (5,-5) to (0,10) meets the first edge, on y 0, at x 3.33.
        QTest::newRow("closing edge crosses")
            << QVector<OdGePoint3d>{P(0, 0), P(10, 0), P(10, 10), P(5, -5)} << P(0, 10) << false;
    }

    void polygonPoints()
    {
        QFETCH(QVector<OdGePoint3d>, points);
        QFETCH(OdGePoint3d, point);
        QFETCH(bool, valid);
        OdGePoint3dArray list;
        for (const OdGePoint3d& p : points)
            list.append(p);
        // Only the static check is called, with the points so far and the candidate; no stream is
        // involved.
        QCOMPARE(ExDbCommandContext::isValidPolygonPoint(list, point), valid);
    }
};

TRV_TEST_MAIN(TestCommandSelect)
#include "tst_commandselect.moc"
