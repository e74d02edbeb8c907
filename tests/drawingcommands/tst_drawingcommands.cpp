/*
 * Tests the command stack returned by odedRegCmds, the input exceptions that commands throw, the
 * default behaviour of the base and user IO classes, the tracker class chain and the units
 * formatter's parsing and formatting. Each command test registers fresh TestCommand objects in the
 * one global stack, and cleanup removes them after every test function so that names never clash
 * across rows. TestCommand counts its runs, records its context and then calls an optional action,
 * which lets a test make a command throw or remove itself. ScriptedIO and TextOnlyUserIO implement
 * only the text calls, so the base classes' default point and file-path handling can be observed
 * through the prompts, keywords and trackers they record.
 */
#include "TestMain.h"

#include "OdEdBaseIO.h"
#include "OdEdCommand.h"
#include "OdEdCommandContext.h"
#include "OdEdCommandStack.h"
#include "OdEdExceptions.h"
#include "OdEdInputTracker.h"
#include "OdEdLispModule.h"
#include "OdRxModule.h"
#include "OdEdPointTrackerWithSnapInfo.h"
#include "OdEdUserIO.h"
#include "OdCmColor.h"
#include "OdUnitsFormatter.h"

#include <QStringList>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// Group name for most commands; tests also refer to it as "SKETVON" or "sketvon" because group
// names match regardless of letter case.
const OdString kGroup(OD_T("Sketvon"));

// A command whose run is a function the test gives.
class TestCommand : public OdEdCommand
{
public:
    // An empty local name falls back to the global name, so a command made without one is also
    // found when only local names are searched.
    TestCommand(const OdString& group, const OdString& global, const OdString& local = OdString())
        : m_group(group), m_global(global), m_local(local.isEmpty() ? global : local)
    {
    }

    const OdString groupName() const override { return m_group; }
    const OdString globalName() const override { return m_global; }
    const OdString localName() const override { return m_local; }
    // runs and lastContext are set before the action runs, so a command whose action throws still
    // counts as run.
    void execute(OdEdCommandContext* context) override
    {
        ++runs;
        lastContext = context;
        if (action)
            action(context);
    }

    int runs = 0;
    OdEdCommandContext* lastContext = nullptr;
    // Optional; when it is left empty, execute only records the run.
    std::function<void(OdEdCommandContext*)> action;

private:
    OdString m_group, m_global, m_local;
};

using TestCommandPtr = OdSmartPtr<TestCommand>;

// OdRxObjectImpl supplies the reference counting, and the returned pointer holds the caller's
// reference.
TestCommandPtr makeCommand(const OdString& group, const OdString& global, const OdString& local = OdString())
{
    return OdRxObjectImpl<TestCommand>::createObject(group, global, local);
}

// Gives null for every service, for commands that never touch their context.
class NullContext : public OdEdCommandContext
{
public:
    OdEdUserIO* userIO() override { return nullptr; }
    OdEdFunctionIO* funcIO() override { return nullptr; }
    OdRxObject* baseDatabase() override { return nullptr; }
    void setArbitraryData(const OdString&, OdRxObject*) override {}
    OdRxObjectPtr arbitraryData(const OdString&) const override { return OdRxObjectPtr(); }
};

// An input stream that answers every prompt with the next scripted line.
class ScriptedIO : public OdEdBaseIO
{
public:
    // Records each prompt and answers with the next scripted line; once the script runs out, every
    // prompt gets an empty string.
    OdString getString(const OdString& prompt, int, OdEdStringTracker*) override
    {
        prompts << prompt.toQString();
        return lines.isEmpty() ? OdString() : OdString(lines.takeFirst());
    }
    void putString(const OdString& text) override { output << text.toQString(); }

    QStringList lines, prompts, output;
};

class LineTracker : public OdEdStringTracker
{
public:
    int addDrawables(OdGsView*) override { return 0; }
    void removeDrawables(OdGsView*) override {}
    void setValue(const OdString&) override {}
};

// The fixed base point (1, 2, 3) lets a test recognise this tracker after it has been cast back
// from a more general pointer.
class PointBaseTracker : public OdEdPointDefTracker
{
public:
    int addDrawables(OdGsView*) override { return 1; }
    void removeDrawables(OdGsView*) override {}
    void setValue(const OdGePoint3d& p) override { current = p; }
    OdGePoint3d basePoint() const override { return OdGePoint3d(1, 2, 3); }
    OdGePoint3d current;
};

// A user input that only has the command-line texts, to reach getFilePath's default.
class TextOnlyUserIO : public OdEdUserIO
{
public:
    int getKeyword(const OdString&, const OdString&, int, int, OdEdInputTracker*) override { return -1; }
    int getInt(const OdString&, int, int, const OdString&, OdEdInputTracker*) override { return 0; }
    double getReal(const OdString&, int, double, const OdString&, OdEdInputTracker*) override { return 0; }
    OdString getString(const OdString& prompt, int, const OdString& defaultValue, const OdString& keywords,
                       OdEdStringTracker* tracker) override
    {
        seenPrompt = prompt;
        seenKeywords = keywords;
        seenTracker = tracker;
        // An empty answer stands for the user pressing Enter, which yields the caller's default.
        return answer.isEmpty() ? defaultValue : answer;
    }
    void putString(const OdString&) override {}
    std::shared_ptr<OdCmColor> getColor(const OdString&, int, const OdCmColor*, const OdString&,
                                        OdEdInputTracker*) override
    {
        return nullptr;
    }
    void putError(const OdString&) override {}

    OdString answer, seenPrompt, seenKeywords;
    OdEdStringTracker* seenTracker = nullptr;
};

} // namespace

class TestDrawingCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt calls this after every test function, so each test starts with an empty global stack.
    void cleanup();

    void lookupIgnoresLetterCase_data();
    void lookupIgnoresLetterCase();
    void localNames();
    void newestGroupWinsWithoutAGroupName();
    void addRefusesDuplicatesAndNulls();
    void removal();
    void staticCommandsAsTheViewerRegistersThem();

    void executeCommandRunsTheNamedCommand();
    void executeCommandErrors();
    void commandMayRemoveItselfWhileRunning();

    void exceptionHierarchy();
    void baseIOHandsTypedTextOnAsOtherInput();
    void filePathFromTheCommandLine();
    void trackerClasses();
    void snapInfoTrackerStartsEmpty();
    void noExpressionModuleIsBuiltIn();

    void parseDistance_data();
    void parseDistance();
    void formatDistanceAndAngle();
    void colours_data();
    void colours();
};

void TestDrawingCommands::cleanup()
{
    // Removal is by pointer, so commands whose names clash across groups are removed as well.
    for (const OdEdCommandPtr& command : odedRegCmds()->commands())
        odedRegCmds()->removeCmd(command.get());
    QVERIFY(odedRegCmds()->commands().empty());
}

void TestDrawingCommands::lookupIgnoresLetterCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("found");

    // An empty group means any group; the command name must then match the whole registered name,
    // with letter case ignored.
    QTest::newRow("as registered") << "InsertPoint" << "" << "InsertPoint";
    QTest::newRow("lower case") << "insertpoint" << "" << "InsertPoint";
    QTest::newRow("upper case") << "INSERTPOINT" << "" << "InsertPoint";
    QTest::newRow("mixed case") << "iNsErTpOiNt" << "" << "InsertPoint";
    QTest::newRow("other command") << "zoomwin" << "" << "ZoomWin";
    QTest::newRow("group in other case") << "ZOOMWIN" << "SKETVON" << "ZoomWin";
    QTest::newRow("prefix is no match") << "insert" << "" << "";
    QTest::newRow("longer is no match") << "insertpoints" << "" << "";
    QTest::newRow("empty name") << "" << "" << "";
    QTest::newRow("other group") << "insertpoint" << "Elsewhere" << "";
    // Case folding also covers letters outside ASCII.
    QTest::newRow("non-ASCII name") << QString::fromUtf8("ÜBERSICHT") << "" << QString::fromUtf8("Übersicht");
}

void TestDrawingCommands::lookupIgnoresLetterCase()
{
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(QString, found);

    // All three commands are registered again for every row; cleanup removes them between rows, or
    // the next row's addCommand would throw eDuplicateKey.
    const TestCommandPtr insert = makeCommand(kGroup, OD_T("InsertPoint"));
    const TestCommandPtr zoom = makeCommand(kGroup, OD_T("ZoomWin"));
    const TestCommandPtr overview = makeCommand(kGroup, OdString(QString::fromUtf8("Übersicht")));
    odedRegCmds()->addCommand(insert);
    odedRegCmds()->addCommand(zoom);
    odedRegCmds()->addCommand(overview);

    const OdEdCommandPtr command =
        odedRegCmds()->lookupCmd(OdString(name), OdEdCommandStack::kGlobalAndLocal, OdString(group));
    QCOMPARE(command.isNull() ? QString() : command->globalName().toQString(), found);
}

void TestDrawingCommands::localNames()
{
    const TestCommandPtr command = makeCommand(kGroup, OD_T("InsertPoint"), OD_T("PunktSetzen"));
    odedRegCmds()->addCommand(command);
    OdEdCommandStack* stack = odedRegCmds();
    // The default lookup searches both global and local names.
    QCOMPARE(stack->lookupCmd(OD_T("punktsetzen")).get(), static_cast<OdEdCommand*>(command.get()));
    QCOMPARE(stack->lookupCmd(OD_T("punktsetzen"), OdEdCommandStack::kLocal).get(),
             static_cast<OdEdCommand*>(command.get()));
    // kGlobal skips local names and kLocal skips global ones, so each name is found only under its
    // own kind.
    QVERIFY(stack->lookupCmd(OD_T("punktsetzen"), OdEdCommandStack::kGlobal).isNull());
    QVERIFY(stack->lookupCmd(OD_T("insertpoint"), OdEdCommandStack::kLocal).isNull());
    QVERIFY(!stack->lookupCmd(OD_T("insertpoint"), OdEdCommandStack::kGlobal).isNull());
}

void TestDrawingCommands::newestGroupWinsWithoutAGroupName()
{
    const TestCommandPtr older = makeCommand(OD_T("First"), OD_T("Move"));
    // The name differs only in case and the groups differ, so this add is accepted; in the same
    // group it would be a duplicate.
    const TestCommandPtr newer = makeCommand(OD_T("Second"), OD_T("MOVE"));
    odedRegCmds()->addCommand(older);
    odedRegCmds()->addCommand(newer);
    OdEdCommandStack* stack = odedRegCmds();
    // With no group given, the most recently added group is searched first.
    QCOMPARE(stack->lookupCmd(OD_T("move")).get(), static_cast<OdEdCommand*>(newer.get()));
    // Naming the group, in any letter case, reaches the older command.
    QCOMPARE(stack->lookupCmd(OD_T("move"), OdEdCommandStack::kGlobalAndLocal, OD_T("first")).get(),
             static_cast<OdEdCommand*>(older.get()));

    // Removing the newer group uncovers the older command.
    QVERIFY(stack->removeGroup(OD_T("SECOND")));
    QCOMPARE(stack->lookupCmd(OD_T("move")).get(), static_cast<OdEdCommand*>(older.get()));
}

void TestDrawingCommands::addRefusesDuplicatesAndNulls()
{
    const TestCommandPtr first = makeCommand(kGroup, OD_T("SelectObject"));
    odedRegCmds()->addCommand(first);

    // Yields true only when addCommand throws an OdError with the expected code; it yields false
    // when nothing is thrown or the code differs.
    const auto addFails = [](OdEdCommand* command, OdResult expected) {
        try {
            odedRegCmds()->addCommand(command);
        } catch (const OdError& e) {
            return e.code() == expected;
        }
        return false;
    };
    QVERIFY(addFails(first, eDuplicateKey));
    // The group and the name both differ from the first command only in case, and that still
    // counts as a duplicate.
    const TestCommandPtr sameNameOtherCase = makeCommand(OD_T("SKETVON"), OD_T("selectobject"));
    QVERIFY(addFails(sameNameOtherCase, eDuplicateKey));
    // A new local name that equals an existing global name also clashes.
    const TestCommandPtr localClash = makeCommand(kGroup, OD_T("Other"), OD_T("SelectObject"));
    QVERIFY(addFails(localClash, eDuplicateKey));
    QVERIFY(addFails(nullptr, eInvalidInput));
    const TestCommandPtr noGroup = makeCommand(OdString(), OD_T("Nameless"));
    QVERIFY(addFails(noGroup, eInvalidInput));
    // The local name falls back to the empty global name, so both names are empty.
    const TestCommandPtr noName = makeCommand(kGroup, OdString());
    QVERIFY(addFails(noName, eInvalidInput));

    // Nothing refused was registered, and the first stays as it was.
    QCOMPARE(odedRegCmds()->commands().size(), std::size_t(1));
    QCOMPARE(odedRegCmds()->lookupCmd(OD_T("selectobject")).get(), static_cast<OdEdCommand*>(first.get()));
}

void TestDrawingCommands::removal()
{
    const TestCommandPtr select = makeCommand(kGroup, OD_T("SelectObject"));
    const TestCommandPtr unselect = makeCommand(kGroup, OD_T("UnselectObject"));
    odedRegCmds()->addCommand(select);
    odedRegCmds()->addCommand(unselect);
    // Captured while registered, so the test checks only that removal drops one reference, not how
    // many the stack holds.
    const long refsWhileRegistered = select->numRefs();

    OdEdCommandStack* stack = odedRegCmds();
    // Group and name both match regardless of letter case.
    QVERIFY(stack->removeCmd(OD_T("sketvon"), OD_T("SELECTOBJECT")));
    QVERIFY(stack->lookupCmd(OD_T("SelectObject")).isNull());
    QVERIFY(!stack->lookupCmd(OD_T("UnselectObject")).isNull());
    // The stack let go of its reference.
    QCOMPARE(select->numRefs(), refsWhileRegistered - 1);
    // Removing again, or from another group, changes nothing.
    QVERIFY(!stack->removeCmd(kGroup, OD_T("SelectObject")));
    QVERIFY(!stack->removeCmd(OD_T("Other"), OD_T("UnselectObject")));
    QVERIFY(!stack->removeCmd(select.get()));

    QVERIFY(stack->removeCmd(unselect.get()));
    QVERIFY(stack->commands().empty());
    // A group whose last command was removed no longer exists.
    QVERIFY(!stack->removeGroup(kGroup));

    // A removed command can be added again.
    stack->addCommand(select);
    QVERIFY(!stack->lookupCmd(OD_T("selectobject")).isNull());
}

// The viewer's commands are static objects whose counting does nothing; they
// are added at start and removed at exit in one order.
void TestDrawingCommands::staticCommandsAsTheViewerRegistersThem()
{
    // OdStaticRxObject does not delete the object when its count reaches zero, so the stack can
    // hold these static objects; they must be removed before the function returns, or they stay
    // registered after it.
    static OdStaticRxObject<TestCommand> zoom(kGroup, OdString(OD_T("ZoomWin")), OdString());
    static OdStaticRxObject<TestCommand> measure(kGroup, OdString(OD_T("MeasurePP")), OdString());
    OdEdCommandStackPtr stack = odedRegCmds();
    // odedRegCmds returns the same stack on every call.
    QCOMPARE(stack.get(), odedRegCmds().get());
    stack->addCommand(&zoom);
    stack->addCommand(&measure);
    // The command ignores its context, so a null context of the concrete type is passed.
    NullContext* noContext = nullptr;
    stack->executeCommand(OD_T("measurepp"), noContext);
    QCOMPARE(measure.runs, 1);
    QVERIFY(stack->removeCmd(&zoom));
    QVERIFY(stack->removeCmd(&measure));
    QVERIFY(stack->commands().empty());
}

void TestDrawingCommands::executeCommandRunsTheNamedCommand()
{
    const TestCommandPtr insert = makeCommand(kGroup, OD_T("InsertPoint"));
    // Registered with a distinct local name, so executeCommand can be checked for both kinds of
    // name.
    const TestCommandPtr zoom = makeCommand(kGroup, OD_T("ZoomWin"), OD_T("Fenster"));
    odedRegCmds()->addCommand(insert);
    odedRegCmds()->addCommand(zoom);
    OdStaticRxObject<NullContext> context;

    odedRegCmds()->executeCommand(OD_T("insertpoint"), &context);
    QCOMPARE(insert->runs, 1);
    QCOMPARE(insert->lastContext, static_cast<OdEdCommandContext*>(&context));
    QCOMPARE(zoom->runs, 0);

    // Execution finds a local name in any letter case.
    odedRegCmds()->executeCommand(OD_T("FENSTER"), &context);
    QCOMPARE(zoom->runs, 1);
    try {
        // The third argument limits the search to global names, so "fenster" is not found and the
        // command does not run.
        odedRegCmds()->executeCommand(OD_T("fenster"), &context, OdEdCommandStack::kGlobal);
        QFAIL("a local name must not run when only global names are asked for");
    } catch (const OdError& e) {
        QCOMPARE(e.code(), eKeyNotFound);
    }
    QCOMPARE(zoom->runs, 1);
}

void TestDrawingCommands::executeCommandErrors()
{
    OdStaticRxObject<NullContext> context;
    try {
        // An unknown name throws eKeyNotFound, and the description names the command that was
        // asked for.
        odedRegCmds()->executeCommand(OD_T("AddSectionVertex"), &context);
        QFAIL("an unknown name must fail");
    } catch (const OdError& e) {
        QCOMPARE(e.code(), eKeyNotFound);
        QVERIFY(e.description().toQString().contains(QLatin1String("AddSectionVertex")));
    }

    // What the command throws reaches the caller unchanged.
    const TestCommandPtr cancelled = makeCommand(kGroup, OD_T("MeasurePP"));
    // The action throws from inside execute, after runs has been counted.
    cancelled->action = [](OdEdCommandContext*) { throw OdEdKeyword(1, OD_T("2P")); };
    odedRegCmds()->addCommand(cancelled);
    try {
        // executeCommand lets the exception through, keeping its type, index and keyword.
        odedRegCmds()->executeCommand(OD_T("measurepp"), &context);
        QFAIL("the keyword must pass out of the command");
    } catch (const OdEdKeyword& keyword) {
        QCOMPARE(keyword.keywordIndex(), 1);
        QCOMPARE(keyword.keyword(), OdString(OD_T("2P")));
    }
}

void TestDrawingCommands::commandMayRemoveItselfWhileRunning()
{
    // The stack holds the only reference; the command must survive its own removal.
    odedRegCmds()->addCommand(makeCommand(kGroup, OD_T("Once")));
    OdEdCommandPtr found = odedRegCmds()->lookupCmd(OD_T("once"));
    TestCommand* once = static_cast<TestCommand*>(found.get());
    bool sawItself = false;
    // The lambda keeps a raw pointer, so the command adds no reference to itself.
    once->action = [once, &sawItself](OdEdCommandContext*) {
        odedRegCmds()->removeCmd(once);
        sawItself = once->globalName() == OdString(OD_T("Once"));
    };
    // Dropping the looked-up pointer means the test passes only if executeCommand keeps the
    // command alive while its action removes it from the stack.
    found = nullptr;
    odedRegCmds()->executeCommand(OD_T("ONCE"), nullptr);
    QVERIFY(sawItself);
    QVERIFY(odedRegCmds()->lookupCmd(OD_T("once")).isNull());
}

void TestDrawingCommands::exceptionHierarchy()
{
    // Which handlers catch which answer, in the order commands write them.
    enum Caught { Keyword, EmptyInput, OtherInput, Cancel, Error };
    // The handler order matters: OdEdEmptyInput and OdEdOtherInput are also caught by an
    // OdEdCancel handler, as cancelCatches shows, so they must be tried before it. If nothing is
    // thrown, the result is Error.
    const auto classify = [](const std::function<void()>& thrower) {
        try {
            thrower();
        } catch (const OdEdKeyword&) {
            return Keyword;
        } catch (const OdEdEmptyInput&) {
            return EmptyInput;
        } catch (const OdEdOtherInput&) {
            return OtherInput;
        } catch (const OdEdCancel&) {
            return Cancel;
        } catch (const OdError&) {
            return Error;
        }
        return Error;
    };
    QCOMPARE(classify([] { throw OdEdKeyword(0, OD_T("Undo")); }), Keyword);
    QCOMPARE(classify([] { throw OdEdEmptyInput(); }), EmptyInput);
    QCOMPARE(classify([] { throw OdEdOtherInput(OD_T("x")); }), OtherInput);
    QCOMPARE(classify([] { throw OdEdCancel(); }), Cancel);

    // A command that handles only cancels also ends on empty and other input,
    // but not on a keyword.
    const auto cancelCatches = [](const std::function<void()>& thrower) {
        try {
            thrower();
        } catch (const OdEdCancel&) {
            return true;
        } catch (const OdError&) {
            return false;
        }
        return false;
    };
    // Empty input and other input are both kinds of OdEdCancel; a keyword is only an OdError.
    QVERIFY(cancelCatches([] { throw OdEdEmptyInput(); }));
    QVERIFY(cancelCatches([] { throw OdEdOtherInput(OdString()); }));
    QVERIFY(!cancelCatches([] { throw OdEdKeyword(1, OD_T("Close")); }));

    // Every one is an OdError with a description for the executor's message.
    const OdEdOtherInput other(OD_T("10;20"));
    QCOMPARE(other.string(), OdString(OD_T("10;20")));
    QVERIFY(other.description().toQString().contains(QLatin1String("10;20")));
    // Cancel and empty input share eUserBreak, while a keyword carries eOk because it is an
    // answer, not a failure.
    QCOMPARE(OdEdCancel().code(), eUserBreak);
    QCOMPARE(OdEdEmptyInput().code(), eUserBreak);
    QCOMPARE(OdEdKeyword(0, OD_T("Yes")).code(), eOk);
    QVERIFY(!OdEdCancel().description().isEmpty());
    QVERIFY(!OdEdEmptyInput().description().isEmpty());
}

void TestDrawingCommands::baseIOHandsTypedTextOnAsOtherInput()
{
    OdStaticRxObject<ScriptedIO> io;
    // The second line is empty text; it still arrives as OdEdOtherInput with an empty string, not
    // as OdEdEmptyInput.
    io.lines << "10,20" << "";
    for (const QString& expected : {QStringLiteral("10,20"), QString()}) {
        try {
            // ScriptedIO has no point input, so the inherited getPoint reads one line of text and
            // throws it on as OdEdOtherInput.
            io.getPoint(OD_T("Enter a point:"));
            QFAIL("a stream without points must hand on the text");
        } catch (const OdEdOtherInput& typed) {
            QCOMPARE(typed.string().toQString(), expected);
        }
    }
    // Each getPoint call prompts exactly once, with the prompt unchanged.
    QCOMPARE(io.prompts, QStringList({"Enter a point:", "Enter a point:"}));
    QCOMPARE(io.getKeyState(), OdUInt32(0));
}

void TestDrawingCommands::filePathFromTheCommandLine()
{
    OdStaticRxObject<TextOnlyUserIO> io;
    OdStaticRxObject<LineTracker> lineTracker;
    OdStaticRxObject<PointBaseTracker> pointTracker;

    // An empty answer takes the file name as the default.
    QCOMPARE(io.getFilePath(OD_T("File:"), 0, OD_T("Open"), OD_T("dwg"), OD_T("plan.dwg"), OD_T("*.dwg"),
                            OD_T("Browse"), &lineTracker),
             OdString(OD_T("plan.dwg")));
    QCOMPARE(io.seenPrompt, OdString(OD_T("File:")));
    QCOMPARE(io.seenKeywords, OdString(OD_T("Browse")));
    QCOMPARE(io.seenTracker, static_cast<OdEdStringTracker*>(&lineTracker));

    // A tracker that cannot follow text is not handed to the text input.
    io.answer = OD_T("other.dwg");
    QCOMPARE(io.getFilePath(OD_T("File:"), 0, OdString(), OdString(), OD_T("plan.dwg"), OdString(), OdString(),
                            &pointTracker),
             OdString(OD_T("other.dwg")));
    QVERIFY(io.seenTracker == nullptr);
}

void TestDrawingCommands::trackerClasses()
{
    OdStaticRxObject<PointBaseTracker> pointTracker;
    OdStaticRxObject<LineTracker> lineTracker;
    // The registered chain runs OdEdPointDefTracker → OdEdPointTracker → OdEdInputTracker; the
    // string tracker is a separate branch.
    QVERIFY(pointTracker.isKindOf(OdEdPointDefTracker::desc()));
    QVERIFY(pointTracker.isKindOf(OdEdPointTracker::desc()));
    QVERIFY(pointTracker.isKindOf(OdEdInputTracker::desc()));
    QVERIFY(!pointTracker.isKindOf(OdEdStringTracker::desc()));
    QVERIFY(lineTracker.isKindOf(OdEdStringTracker::desc()));
    QCOMPARE(OdEdPointDefTracker::desc()->myParent(), OdEdPointTracker::desc());

    // A tracker held as an input tracker comes back as what it is, and not as anything else.
    const OdEdInputTrackerPtr asInput(&pointTracker);
    // Building a typed pointer from a general one checks the class and succeeds here.
    const OdEdPointDefTrackerPtr asPointDef(asInput);
    QCOMPARE(asPointDef->basePoint(), OdGePoint3d(1, 2, 3));
    // cast gives null for the wrong class, while constructing the smart pointer below throws.
    QVERIFY(OdEdStringTracker::cast(asInput.get()).isNull());
    try {
        const OdEdStringTrackerPtr wrong(asInput);
        QFAIL("a point tracker is no string tracker");
    } catch (const OdError_NotThatKindOfClass& e) {
        QCOMPARE(e.expectedClass(), OdEdStringTracker::desc());
    }
}

namespace {

// Accepts every entity and offers two snap modes, end and then near.
class SnapEverything : public OdEdPointTrackerWithSnapInfo
{
public:
    int addDrawables(OdGsView*) override { return 0; }
    void removeDrawables(OdGsView*) override {}
    void setValue(const OdGePoint3d&) override {}
    bool acceptsSnapEntity(const OdDbEntity*) const override { return true; }
    void snapModesFor(const OdDbEntity*, OdArray<OdDb::OsnapMode>& modes) const override
    {
        modes.append(OdDb::kOsModeEnd);
        modes.append(OdDb::kOsModeNear);
    }
};

} // namespace

void TestDrawingCommands::snapInfoTrackerStartsEmpty()
{
    OdStaticRxObject<SnapEverything> tracker;
    QVERIFY(tracker.isKindOf(OdEdPointTracker::desc()));
    QVERIFY(!tracker.isKindOf(OdEdPointDefTracker::desc()));
    // SnapEverything declares no run-time members of its own, so isA reports the snap-info tracker
    // class.
    QCOMPARE(tracker.isA(), OdEdPointTrackerWithSnapInfo::desc());
    // The snap state starts cleared: not valid, no entity, mode 0 and marker 0.
    QVERIFY(!tracker.m_bValid);
    QVERIFY(tracker.m_entityId.isNull());
    QCOMPARE(tracker.m_mode, 0);
    QCOMPARE(tracker.m_marker, OdGsMarker(0));
    OdArray<OdDb::OsnapMode> modes;
    tracker.snapModesFor(nullptr, modes);
    QCOMPARE(modes.size(), 2u);
    // Pins the enum value of the second mode appended, kOsModeNear, to the bit 0x400 when it is
    // used as a shift.
    QCOMPARE(1 << modes[1], 0x400);
}

// Handle expressions at a selection prompt fall back on the context's own
// reading when no evaluator module loads.
void TestDrawingCommands::noExpressionModuleIsBuiltIn()
{
    // No module by this name can be loaded, so the returned pointer is null.
    const OdRxModulePtr module = odrxDynamicLinker()->loadModule(OD_T("OdLsp"), true);
    QVERIFY(module.isNull());
    QVERIFY(OdEdLispModule::cast(module.get()).isNull());
    QCOMPARE(OdEdLispModule::desc()->myParent(), OdRxModule::desc());
}

void TestDrawingCommands::parseDistance_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");

    // Accepted: an optional sign, blanks around the number, a point at either end and an exponent.
    // Refused: commas, words, trailing letters, nan, inf, out-of-range values and a second point.
    QTest::newRow("integer") << "12" << true << 12.0;
    QTest::newRow("negative decimal") << "-3.25" << true << -3.25;
    QTest::newRow("blanks around") << "  7.5 " << true << 7.5;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("trailing point") << "5." << true << 5.0;
    QTest::newRow("exponent") << "1.5e3" << true << 1500.0;
    QTest::newRow("plus sign") << "+4" << true << 4.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("word") << "abc" << false << 0.0;
    QTest::newRow("trailing letters") << "12abc" << false << 0.0;
    QTest::newRow("decimal comma") << "1,5" << false << 0.0;
    QTest::newRow("coordinates") << "10,20" << false << 0.0;
    QTest::newRow("not a number") << "nan" << false << 0.0;
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("overflow") << "1e999" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
}

void TestDrawingCommands::parseDistance()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);

    // A fresh formatter with default settings for every row.
    const OdDbUnitsFormatterPtr formatter = OdDbUnitsFormatter::createObject();
    try {
        const double parsed = formatter->unformatLinear(OdString(text));
        QVERIFY2(valid, "the text must be refused");
        QCOMPARE(parsed, value);
    } catch (const OdEdCancel&) {
        QFAIL("a parse failure is no cancel");
    } catch (const OdError& e) {
        QVERIFY2(!valid, qPrintable(e.description().toQString()));
        // The input loops ask again on exactly this code.
        QCOMPARE(e.code(), eInvalidInput);
    }
    // Angles take the same numbers, in degrees.
    if (valid)
        QVERIFY(std::fabs(formatter->unformatAngle(OdString(text)) - value * kOdGePi / 180.0) < 1e-12);
}

void TestDrawingCommands::formatDistanceAndAngle()
{
    const OdDbUnitsFormatterPtr formatter = OdDbUnitsFormatter::createObject();
    // The default linear precision is four decimals.
    QCOMPARE(formatter->formatLinear(12.5), OdString(OD_T("12.5000")));
    // -0.00001 rounds to zero and is printed without a minus sign.
    QCOMPARE(formatter->formatLinear(-0.00001), OdString(OD_T("0.0000")));
    formatter->setLinearPrecision(1);
    // At precision 1, -2.26 rounds to -2.3.
    QCOMPARE(formatter->formatLinear(-2.26), OdString(OD_T("-2.3")));
    // The default angle precision prints no decimals: π is 180 degrees.
    QCOMPARE(formatter->formatAngle(kOdGePi), OdString(OD_T("180")));
    formatter->setAnglePrecision(2);
    // Half of π divided by 3 is π/6, which is 30 degrees, shown with two decimals.
    QCOMPARE(formatter->formatAngle(kOdGeHalfPi / 3.0), OdString(OD_T("30.00")));
    // What is formatted parses back.
    QCOMPARE(formatter->unformatLinear(formatter->formatLinear(-2.3)), -2.3);
    // 0.5 radians is 28.6479 degrees, printed as "28.65", which parses back to 0.500036; the gap
    // of 3.6e-5 is below the 1e-3 tolerance.
    QVERIFY(std::fabs(formatter->unformatAngle(formatter->formatAngle(0.5)) - 0.5) < 1e-3);
}

void TestDrawingCommands::colours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("packed");
    QTest::addColumn<QString>("formatted");

    // Colours are compared by their packed value, which holds both the method and the value.
    const auto packed = [](const OdCmColor& c) { return uint(c.color()); };
    OdCmColor orange;
    orange.setRGB(255, 128, 0);
    QTest::newRow("by layer") << "BYLAYER" << true << packed(OdCmColor(OdCmEntityColor::kByLayer)) << "ByLayer";
    // Blanks around the text and letter case are ignored.
    QTest::newRow("by block") << " byblock " << true << packed(OdCmColor(OdCmEntityColor::kByBlock)) << "ByBlock";
    // The name is read as index 1 and formatted in lower case.
    QTest::newRow("name") << "Red" << true << packed(OdCmColor::fromIndex(1)) << "red";
    // An index without a name is formatted as "Color n", and that form also parses back.
    QTest::newRow("index") << "9" << true << packed(OdCmColor::fromIndex(9)) << "Color 9";
    QTest::newRow("index as shown") << "Color 9" << true << packed(OdCmColor::fromIndex(9)) << "Color 9";
    QTest::newRow("index of a name") << "7" << true << packed(OdCmColor::fromIndex(7)) << "white";
    // Blanks after the commas are accepted; the formatted text has none.
    QTest::newRow("true colour") << "255, 128,0" << true << packed(orange) << "255,128,0";
    // The rows refuse index 0, index 256, a channel above 255 and a list of only two channels.
    QTest::newRow("index 0") << "0" << false << 0u << "";
    QTest::newRow("index 256") << "256" << false << 0u << "";
    QTest::newRow("channel above 255") << "300,0,0" << false << 0u << "";
    QTest::newRow("two channels") << "255,0" << false << 0u << "";
    QTest::newRow("unknown name") << "purple" << false << 0u << "";
    QTest::newRow("empty") << "" << false << 0u << "";
}

void TestDrawingCommands::colours()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(uint, packed);
    QFETCH(QString, formatted);

    const OdDbUnitsFormatterPtr formatter = OdDbUnitsFormatter::createObject();
    try {
        // Refused text throws an OdError with eInvalidInput, which the handler below checks.
        const OdCmColor color = formatter->unformatCmColor(OdString(text));
        QVERIFY2(valid, "the text must be refused");
        QCOMPARE(uint(color.color()), packed);
        QCOMPARE(formatter->formatCmColor(color).toQString(), formatted);
        // The formatted text parses back to the same packed colour.
        QCOMPARE(uint(formatter->unformatCmColor(formatter->formatCmColor(color)).color()), packed);
    } catch (const OdError& e) {
        QVERIFY2(!valid, qPrintable(e.description().toQString()));
        QCOMPARE(e.code(), eInvalidInput);
    }
}

TRV_TEST_MAIN(TestDrawingCommands)
#include "tst_drawingcommands.moc"
