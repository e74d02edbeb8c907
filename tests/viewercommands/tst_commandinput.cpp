// The command context and its value input, answered by a scripted input stream.

#include "CommandTrackers.h"
#include "DrawingFixture.h"
#include "ExDbCommandContext.h"
#include "KeywordList.h"
#include "OdDiagnostics.h"
#include "OdEdExceptions.h"
#include "OdRxSystemServices.h"
#include "ScriptedIO.h"
#include "TestMain.h"

#include <QtTest>

#include <cmath>
#include <functional>

using CommandsTest::Answer;
using CommandsTest::ScriptedIO;

namespace {

// Builds a point whose z defaults to zero, so rows and scripted answers can give plain 2D
// coordinates.
OdGePoint3d P(double x, double y, double z = 0.0)
{
    return OdGePoint3d(x, y, z);
}

// Points are compared as text through DrawingTest::point, so QCOMPARE prints both sides and data
// rows can hold an expected point as a QString result.
QString text(const OdGePoint3d& p)
{
    return DrawingTest::point(p);
}

// One report caught by the assert hook: the expression text, the file and the line it was given.
struct Assertion {
    QString expression;
    QString file;
    int line;
};

// A function-local static is used because the hook is a bare function pointer with no context to
// store into; init clears the list before each test.
std::vector<Assertion>& assertions()
{
    static std::vector<Assertion> list;
    return list;
}

// Installed by odSetAssertFunc in initTestCase, so a report is recorded instead of stopping the
// run, and tests can check how many reports were made and what they said.
void recordAssertion(const char* expression, const char* file, int line)
{
    assertions().push_back(Assertion{QString::fromUtf8(expression), QString::fromUtf8(file), line});
}

// Host services that count instead of working: pageObjects bumps pages, FILEDIA comes from
// fileDia, and the file dialog returns dialogAnswer while recording how often it was asked and
// with which flags.
class CountingServices : public OdDbHostAppServices {
public:
    // Reset in init; highlightPagesObjectsOut expects exactly 2 after highlighting 450 lines.
    int pages = 0;
    OdInt16 fileDia = 1;
    QString dialogAnswer;
    int dialogCalls = 0;
    // Stays -1 until the dialog is called and is not reset in init, so getFilePath reads it only
    // when dialogCalls is nonzero.
    int dialogFlags = -1;
    void pageObjects(OdDbDatabase*) override { ++pages; }
    OdInt16 getFILEDIA() const override { return fileDia; }
    OdString fileDialog(int flags, const OdString&, const OdString&, const OdString&, const OdString&) override
    {
        ++dialogCalls;
        dialogFlags = flags;
        return OdString(dialogAnswer);
    }
};

// A real-value tracker that keeps what it is given.
class RealRecorder : public OdEdRealTracker {
public:
    std::vector<double> values;
    // Counting does nothing because the recorder lives on the stack in getDistTracker, so no
    // release may free it.
    void addRef() override {}
    void release() override {}
    // No drawables are added, so only the values the tracker receives matter to the test.
    int addDrawables(OdGsView*) override { return 0; }
    void removeDrawables(OdGsView*) override {}
    // Each call appends, so the test can check both the count and the order of updates, for
    // example a motion value before the final distance.
    void setValue(double value) override { values.push_back(value); }
};

// What an input operation ended with.
struct Outcome {
    // run sets this on every path it returns from; value holds the returned text, the keyword text
    // or the other-input string, depending on the kind.
    QString kind; // "value", "keyword", "empty", "other", "cancel"
    QString value;
    // Left at -1 unless the input ended with OdEdKeyword.
    int keyword = -1;
};

// Turns the exceptions an input call may throw into data, so a table row can expect a keyword,
// empty input, other input or cancel as a plain string; an exception of any other type leaves run
// and fails the test.
Outcome run(const std::function<QString()>& input)
{
    Outcome outcome;
    try {
        outcome.value = input();
        outcome.kind = QStringLiteral("value");
    } catch (const OdEdKeyword& keyword) {
        outcome.kind = QStringLiteral("keyword");
        outcome.keyword = keyword.keywordIndex();
        outcome.value = keyword.keyword().toQString();
    } catch (const OdEdEmptyInput&) {
        outcome.kind = QStringLiteral("empty");
    } catch (const OdEdOtherInput& other) {
        outcome.kind = QStringLiteral("other");
        outcome.value = other.string().toQString();
    } catch (const OdEdCancel&) {
        outcome.kind = QStringLiteral("cancel");
    }
    return outcome;
}

// Twelve significant digits in 'g' form print 1.5e2 as "150" and let values such as pi/2 match by
// text without noise in the last bits.
QString number(double value)
{
    return QString::number(value, 'g', 12);
}

} // namespace

// Lets QTest data columns hold Answer values, which escapeAndRightButton_data needs.
Q_DECLARE_METATYPE(Answer)

class TestCommandInput : public QObject {
    Q_OBJECT

    OdStaticRxObject<OdPlainSystemServices> m_system;
    // Host services for every database these tests make; init resets their counters before each
    // test.
    OdStaticRxObject<CountingServices> m_services;
    // One scripted stream serves all tests; init resets it and builds a fresh context on it.
    OdStaticRxObject<ScriptedIO> m_io;
    OdDbDatabasePtr m_db;
    // Rebuilt in init and dropped in cleanup, so LASTPOINT, selections and arbitrary data cannot
    // carry over from one test to the next.
    ExDbCommandContextPtr m_ctx;

    // Each line is queued as a typed answer, except the marker <empty>, which becomes the stream's
    // empty input; a truly empty string stays a typed empty line, which the Esc rows treat as
    // cancel.
    void script(const QStringList& lines)
    {
        for (const QString& line : lines)
            m_io << (line == QLatin1String("<empty>") ? Answer::empty() : Answer::typed(line));
    }

private slots:
    // The order matters: the runtime must be initialized before createDatabase, and the assert
    // hook is installed once for the whole run.
    void initTestCase()
    {
        odInitialize(&m_system);
        m_db = m_services.createDatabase(true, OdDb::kMetric);
        m_db->setAppServices(&m_services);
        odSetAssertFunc(recordAssertion);
    }

    // Restores what tests change: LIMCHECK (turned on by limits), ANGBASE (set to 0.5 by numbers),
    // the service counters and the captured reports; dialogAnswer is left as the last test set it.
    void init()
    {
        m_io.reset();
        m_ctx = ExDbCommandContext::createObject(&m_io, m_db, nullptr);
        m_db->setLIMCHECK(false);
        m_db->setANGBASE(0.0);
        m_services.fileDia = 1;
        m_services.dialogCalls = 0;
        m_services.pages = 0;
        assertions().clear();
    }

    // Drops the context before the next init builds a new one on the same stream.
    void cleanup() { m_ctx = nullptr; }

    // The database is released before odUninitialize, so it is destroyed while the runtime still
    // exists.
    void cleanupTestCase()
    {
        m_db = nullptr;
        odUninitialize();
    }

    // --- the context ---------------------------------------------------------------

    void facesAreOneObject()
    {
        // One ExDbCommandContext acts as command context, user IO and function IO; casting between
        // these faces returns the same object and adds references instead of making new objects.
        ExDbCommandContext* context = m_ctx.get();
        OdDbCommandContext* command = context;
        // Only m_ctx holds the object before the casts.
        QCOMPARE(command->numRefs(), 1L);
        OdDbUserIOPtr io = OdDbUserIO::cast(command);
        QCOMPARE(io.get(), static_cast<OdDbUserIO*>(context));
        QCOMPARE(command->userIO(), io.get());
        OdEdFunctionIOPtr func = OdEdFunctionIO::cast(command);
        QCOMPARE(func.get(), static_cast<OdEdFunctionIO*>(context));
        QCOMPARE(command->funcIO(), func.get());
        // Each face counts on the one count.
        QCOMPARE(command->numRefs(), 3L);
        // Casting back from the user IO face returns the very same command context and adds one
        // more reference, giving 4.
        OdDbCommandContextPtr back = OdDbCommandContext::cast(io.get());
        QCOMPARE(back.get(), command);
        QCOMPARE(command->numRefs(), 4L);
        // The smart pointer made by this cast is a temporary that is released at the end of the
        // statement.
        QVERIFY(OdEdUserIO::cast(func.get()).get() == static_cast<OdEdUserIO*>(context));
    }

    void heldUserIoOutlivesTheContext()
    {
        // After m_ctx is dropped, io is the only holder left, so the object must stay alive
        // through it; the count of 1 below confirms this.
        OdDbUserIOPtr io = OdDbUserIO::cast(static_cast<OdDbCommandContext*>(m_ctx.get()));
        m_ctx = nullptr;
        // Under the address sanitizer a freed context would fail here.
        io->setLASTPOINT(P(1, 2, 3));
        QCOMPARE(text(io->getLASTPOINT()), text(P(1, 2, 3)));
        QCOMPARE(io->numRefs(), 1L);
    }

    void arbitraryData()
    {
        // Unknown keys read as null, and storing null under a key that was never set changes
        // nothing.
        QVERIFY(m_ctx->arbitraryData(OD_T("never set")).isNull());
        m_ctx->setArbitraryData(OD_T("never set"), nullptr);
        QVERIFY(m_ctx->arbitraryData(OD_T("never set")).isNull());

        OdDbSelectionSetPtr first = OdDbSelectionSet::createObject(m_db);
        OdDbSelectionSetPtr second = OdDbSelectionSet::createObject(m_db);
        // The context keeps a reference while the object is stored, taking first from 1 to 2;
        // replacing it with second gives that reference back.
        m_ctx->setArbitraryData(OD_T("key"), first);
        QCOMPARE(first->numRefs(), 2L);
        m_ctx->setArbitraryData(OD_T("key"), second);
        QCOMPARE(first->numRefs(), 1L);
        QCOMPARE(m_ctx->arbitraryData(OD_T("key")).get(), static_cast<OdRxObject*>(second.get()));
        // Storing null drops the entry and releases the context's hold on second.
        m_ctx->setArbitraryData(OD_T("key"), nullptr);
        QCOMPARE(second->numRefs(), 1L);

        // The named setters store into the same arbitrary data map under fixed keys, so each slot
        // can also be read back by its key.
        m_ctx->setPickfirst(first);
        QCOMPARE(m_ctx->arbitraryData(OD_T("ExDbCommandContext_pickfirst")).get(),
                 static_cast<OdRxObject*>(first.get()));
        m_ctx->setPreviousSelection(second);
        QCOMPARE(m_ctx->previousSelection().get(), second.get());
        QCOMPARE(m_ctx->arbitraryData(OD_T("ExDbCommandContext_PreviousSSet")).get(),
                 static_cast<OdRxObject*>(second.get()));
        // setParam is visible under its own key, while setResult is only checked through result().
        m_ctx->setParam(first);
        m_ctx->setResult(second);
        QCOMPARE(m_ctx->arbitraryData(OD_T("ExDbCommandContext_FuncParamObj")).get(),
                 static_cast<OdRxObject*>(first.get()));
        QCOMPARE(m_ctx->result().get(), static_cast<OdRxObject*>(second.get()));
    }

    void withoutDatabase()
    {
        // A context with no database must throw OdError with code 122 from each listed call
        // instead of returning, while baseDatabase just returns null and nothing prompts.
        ExDbCommandContextPtr empty = ExDbCommandContext::createObject(&m_io, nullptr, nullptr);
        const std::function<void()> calls[] = {[&] { empty->database(); }, [&] { empty->baseFormatter(); },
                                               [&] { empty->formatter(); }, [&] { empty->getCmColor(OdString()); }};
        // QFAIL returns from the test, so reaching it means one of the calls returned normally.
        for (const auto& call : calls) {
            try {
                call();
                QFAIL("no error");
            } catch (const OdError& error) {
                QCOMPARE(int(error.code()), 122);
            }
        }
        QVERIFY(!empty->baseDatabase());
        QVERIFY(m_io.prompts.empty());
    }

    void cloneObject()
    {
        OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(m_db);
        m_ctx->setPickfirst(set);
        m_ctx->setPreviousSelection(set);
        m_ctx->setFollowUpCommand(32799);
        m_ctx->setLASTPOINT(P(4, 5));
        // With a null stream and database the clone takes both from its parent but starts fresh:
        // no selections, no editor or document, follow-up command 0 and LASTPOINT at the origin,
        // with the original as its parent context.
        ExDbCommandContextPtr clone = m_ctx->cloneObject(nullptr, nullptr);
        QCOMPARE(clone->baseIO(), static_cast<OdEdBaseIO*>(&m_io));
        QCOMPARE(clone->database(), m_db.get());
        QVERIFY(clone->pickfirst().isNull());
        QVERIFY(clone->previousSelection().isNull());
        QCOMPARE(clone->parentContext(), m_ctx.get());
        QVERIFY(!clone->editorObject());
        QVERIFY(!clone->ownerDoc());
        QCOMPARE(clone->followUpCommand(), 0);
        QCOMPARE(text(clone->getLASTPOINT()), text(P(0, 0)));

        // A stream and database passed to cloneObject take the place of the parent's.
        OdStaticRxObject<ScriptedIO> other;
        OdDbDatabasePtr otherDb = DrawingTest::newDatabase();
        ExDbCommandContextPtr given = m_ctx->cloneObject(&other, otherDb);
        QCOMPARE(given->baseIO(), static_cast<OdEdBaseIO*>(&other));
        QCOMPARE(given->database(), otherDb.get());
    }

    void accessors()
    {
        QVERIFY(m_ctx->isPickAdd());
        QVERIFY(m_ctx->currentSection().isNull());
        QVERIFY(m_ctx->currentCalLine().isNull());
        QVERIFY(m_ctx->currentSectionText().isEmpty());
        QVERIFY(!m_ctx->reservedPointer());
        QVERIFY(!m_ctx->editorObject());
        int view = 0;
        m_ctx->setReservedPointer(&view);
        QCOMPARE(m_ctx->reservedPointer(), static_cast<void*>(&view));
    }

    void highlightPagesObjectsOut()
    {
        // A separate database with the counting services keeps the 450 lines out of m_db, which
        // the other tests share.
        OdDbDatabasePtr db = m_services.createDatabase(true, OdDb::kMetric);
        db->setAppServices(&m_services);
        OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(db);
        for (int i = 0; i < 450; ++i)
            set->append(DrawingTest::addLine(db, P(i, 0), P(i, 10)));
        // Highlighting 450 entities must call the host's pageObjects exactly twice, and every
        // entity must then report being highlighted.
        m_ctx->highlight(set, true);
        QCOMPARE(m_services.pages, 2);
        for (const OdDbObjectId& id : set->objectIdArray())
            QVERIFY(OdDbEntityPtr(id.safeOpenObject())->isHighlighted());
        m_ctx->highlight(set, false);
        for (const OdDbObjectId& id : set->objectIdArray())
            QVERIFY(!OdDbEntityPtr(id.safeOpenObject())->isHighlighted());
        // The database has app services, so no assertion report may be raised here.
        QVERIFY(assertions().empty());

        // setVisible switches the entities' visibility; the first and last members are checked for
        // each state.
        m_ctx->setVisible(set, false);
        QCOMPARE(int(OdDbEntityPtr(set->objectIdArray().first().safeOpenObject())->visibility()),
                 int(OdDb::kInvisible));
        m_ctx->setVisible(set, true);
        QCOMPARE(int(OdDbEntityPtr(set->objectIdArray().last().safeOpenObject())->visibility()),
                 int(OdDb::kVisible));
    }

    // A member with a part highlights that part alone.
    void highlightOneEdge()
    {
        // Three vertices make a polyline with edges; the path names edge subentity 2, so highlight
        // must mark only that GS marker and not the whole entity.
        OdDbPolylinePtr polyline = OdDbPolyline::createObject();
        for (int i = 0; i < 3; ++i)
            polyline->addVertexAt(static_cast<unsigned>(i), OdGePoint2d(i * 10.0, 0.0));
        const OdDbObjectId id = DrawingTest::appendToModelSpace(m_db, polyline);
        OdDbObjectIdArray ids;
        ids.append(id);
        OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(m_db);
        set->append(OdDbFullSubentPath(ids, OdDbSubentId(OdDb::kEdgeSubentType, 2)));
        m_ctx->highlight(set, true);
        OdDbPolylinePtr read = id.safeOpenObject();
        // The whole-entity flag stays off and only marker 2 is recorded; unhighlighting must empty
        // the marker list again.
        QVERIFY(!read->isHighlighted());
        QCOMPARE(read->highlightedMarkers(), std::vector<OdGsMarker>{2});
        m_ctx->highlight(set, false);
        QVERIFY(read->highlightedMarkers().empty());
    }

    void highlightWithoutHostReportsOnce()
    {
        // The lines live in a database whose app services are cleared; the two highlight calls
        // together must leave exactly one report, with the expression, file and line checked
        // below.
        OdDbDatabasePtr db = DrawingTest::newDatabase();
        db->setAppServices(nullptr);
        OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(db);
        set->append(DrawingTest::addLine(db, P(0, 0), P(1, 1)));
        m_ctx->highlight(set, true);
        m_ctx->highlight(set, false);
        QCOMPARE(int(assertions().size()), 1);
        QCOMPARE(assertions().front().expression, QStringLiteral("pDbPE.get() && pBaseAppServices"));
        QCOMPARE(assertions().front().file, QStringLiteral("..\\Core\\Extensions\\ExServices\\ExDbCommandContext"));
        QCOMPARE(assertions().front().line, 406);
    }

    // --- keywords -------------------------------------------------------------------

    void keywordList_data()
    {
        // The rows pin the matching rules: a case-insensitive prefix match, also for non-ASCII
        // letters; the earlier keyword wins on a shared prefix ("w" picks Window); a word longer
        // than the keyword fails; an empty word matches nothing; and extra blanks in the list are
        // ignored.
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("index");
        QTest::newRow("first") << "Undo Close" << "u" << 0;
        QTest::newRow("second") << "Undo Close" << "c" << 1;
        QTest::newRow("upper case") << "Undo Close" << "CLO" << 1;
        QTest::newRow("no match") << "Undo Close" << "x" << -1;
        QTest::newRow("longer than the name") << "Undo Close" << "Closed" << -1;
        QTest::newRow("whole name") << "Undo Close" << "close" << 1;
        QTest::newRow("empty") << "Undo Close" << "" << -1;
        QTest::newRow("earlier wins") << "Window WPolygon" << "w" << 0;
        // After a lone underscore the second half lists global names, which are then matched by
        // position, while the local names before it no longer match ("ja" gives -1).
        QTest::newRow("global name") << "Ja Nein _ Yes No" << "y" << 0;
        QTest::newRow("local name no longer matches") << "Ja Nein _ Yes No" << "ja" << -1;
        QTest::newRow("second global") << "Ja Nein _ Yes No" << "no" << 1;
        // A name after a comma is an alias, so "x" finds Exit at index 0 and Undo keeps index 1.
        QTest::newRow("alias") << "Exit,X Undo" << "x" << 0;
        QTest::newRow("after alias") << "Exit,X Undo" << "u" << 1;
        QTest::newRow("non-ASCII case") << QStringLiteral("Ärger Öl") << QStringLiteral("ö") << 1;
        QTest::newRow("extra blanks") << "  Yes   No " << "n" << 1;
    }

    void keywordList()
    {
        QFETCH(QString, keywords);
        QFETCH(QString, typed);
        QFETCH(int, index);
        // find returns the keyword's index, or -1 when nothing matches.
        QCOMPARE(KeywordList(OdString(keywords)).find(OdString(typed)), index);
    }

    void keywordDisplayNames()
    {
        // With an underscore the list holds two entries, not four: the local names become display
        // names for the global entries at the same position.
        const KeywordList list(OD_T("Ja Nein _ Yes No"));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).displayName.toQString(), QStringLiteral("Ja"));
        QCOMPARE(list.at(1).displayName.toQString(), QStringLiteral("Nein"));
        // The alias is kept as a field of its entry, so the list still has two entries.
        const KeywordList aliased(OD_T("Exit,X Undo"));
        QCOMPARE(aliased.size(), 2);
        QCOMPARE(aliased.at(0).alias.toQString(), QStringLiteral("X"));
    }

    void getKeyword_data()
    {
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("defaultIndex");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QStringList>("texts");
        // With no caller prompt the text is built from the display names; "<Yes>" is added only
        // when the default index falls inside the list, and a colon ends the prompt.
        const QString yesNo = QStringLiteral("Enter one of keywords [Yes/No]");
        QTest::newRow("default on empty") << "Yes No" << "" << 0 << QStringList{"<empty>"} << "0"
                                          << QStringList{yesNo + "<Yes>:"} << QStringList{};
        // Without a default an empty answer prints "Enter non-empty value" and prompts again with
        // the same text.
        QTest::newRow("no default refuses empty")
            << "Yes No" << "" << -1 << QStringList{"<empty>", "n"} << "1"
            << QStringList{yesNo + ":", yesNo + ":"} << QStringList{"Enter non-empty value"};
        // An unknown word leaves an empty text and then "Invalid option keyword." in the stream
        // before the same prompt is shown again.
        QTest::newRow("invalid then valid")
            << "Yes No" << "" << 0 << QStringList{"maybe", "y"} << "0" << QStringList{yesNo + "<Yes>:", yesNo + "<Yes>:"}
            << QStringList{"", "Invalid option keyword."};
        // The prompt shows the local names, yet "ja" is refused and "y" is taken as index 0.
        QTest::newRow("global names") << "Ja Nein _ Yes No" << "" << -1 << QStringList{"ja", "y"} << "0"
                                      << QStringList{"Enter one of keywords [Ja/Nein]:",
                                                     "Enter one of keywords [Ja/Nein]:"}
                                      << QStringList{"", "Invalid option keyword."};
        QTest::newRow("alias") << "Exit,X Undo" << "" << -1 << QStringList{"x"} << "0"
                               << QStringList{"Enter one of keywords [Exit/Undo]:"} << QStringList{};
        // A caller's prompt replaces the built part but still gets the default and the colon:
        // "Mode" with default 0 gives "Mode<Yes>:".
        QTest::newRow("caller's prompt") << "Yes No" << "Mode" << 0 << QStringList{"no"} << "1"
                                         << QStringList{"Mode<Yes>:"} << QStringList{};
        // Default 2 is past the two keywords, so no default is shown and empty input is refused as
        // if there were none.
        QTest::newRow("default beyond the list") << "Yes No" << "Mode" << 2 << QStringList{"<empty>", "y"} << "0"
                                                 << QStringList{"Mode:", "Mode:"}
                                                 << QStringList{"Enter non-empty value"};
        // With nothing scripted the stream ends the input with a cancel, which getKeyword passes
        // on unchanged.
        QTest::newRow("cancel passes") << "Yes No" << "" << 0 << QStringList{} << "cancel"
                                       << QStringList{yesNo + "<Yes>:"} << QStringList{};
    }

    void getKeyword()
    {
        QFETCH(QString, keywords);
        QFETCH(QString, prompt);
        QFETCH(int, defaultIndex);
        QFETCH(QStringList, answers);
        QFETCH(QString, result);
        QFETCH(QStringList, prompts);
        QFETCH(QStringList, texts);
        script(answers);
        const Outcome outcome = run([&] {
            return QString::number(m_ctx->getKeyword(OdString(prompt), OdString(keywords), defaultIndex));
        });
        // Value outcomes compare by the returned index and others by their kind, so a row expects
        // either an index such as "1" or a word such as "cancel".
        QCOMPARE(outcome.kind == QLatin1String("value") ? outcome.value : outcome.kind, result);
        QCOMPARE(m_io.promptTexts(), prompts);
        QCOMPARE(m_io.texts, texts);
    }

    // --- texts, numbers, colours -----------------------------------------------------

    void getString_data()
    {
        // The rows show that blanks in a typed string are kept and that an empty answer gives an
        // empty string unless the option in "non-empty asked again" is set; a default satisfies
        // that option, and the option in "empty raised" throws OdEdEmptyInput even when a default
        // exists.
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("typed") << 0 << "" << "" << QStringList{" a b "} << "value" << " a b " << QStringList{};
        QTest::newRow("empty allowed") << 0 << "" << "" << QStringList{"<empty>"} << "value" << "" << QStringList{};
        QTest::newRow("non-empty asked again") << 0x2 << "" << "" << QStringList{"<empty>", "x"} << "value" << "x"
                                               << QStringList{"Enter non-empty value"};
        QTest::newRow("default") << 0x2 << "abc" << "" << QStringList{"<empty>"} << "value" << "abc"
                                 << QStringList{};
        QTest::newRow("empty raised") << int(0x80000000) << "abc" << "" << QStringList{"<empty>"} << "empty" << ""
                                      << QStringList{};
        // "cl" matches Close as a prefix, so the input ends with OdEdKeyword carrying the
        // keyword's name.
        QTest::newRow("keyword") << 0 << "" << "Undo Close" << QStringList{"cl"} << "keyword" << "Close"
                                 << QStringList{};
    }

    void getString()
    {
        QFETCH(int, options);
        QFETCH(QString, defaultText);
        QFETCH(QString, keywords);
        QFETCH(QStringList, answers);
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QStringList, texts);
        script(answers);
        const Outcome outcome = run([&] {
            return m_ctx->getString(OD_T("Text:"), options, OdString(defaultText), OdString(keywords)).toQString();
        });
        QCOMPARE(outcome.kind, kind);
        QCOMPARE(outcome.value, value);
        QCOMPARE(m_io.texts, texts);
    }

    void numbers_data()
    {
        // The int rows show C-style parsing: leading digits are read and trailing text is dropped
        // ("12abc" gives 12), no digits gives 0, leading blanks and a sign are accepted, empty
        // input returns the default 42, and a value too large for int saturates at 2147483647.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("int trailing text") << "int" << 0 << "" << QStringList{"12abc"} << "12" << QStringList{}
                                           << "Enter an integer value:";
        QTest::newRow("int no number") << "int" << 0 << "" << QStringList{"abc"} << "0" << QStringList{}
                                       << "Enter an integer value:";
        QTest::newRow("int blanks and sign") << "int" << 0 << "" << QStringList{"  -7"} << "-7" << QStringList{}
                                             << "Enter an integer value:";
        QTest::newRow("int empty") << "int" << 0 << "" << QStringList{"<empty>"} << "42" << QStringList{}
                                   << "Enter an integer value:";
        QTest::newRow("int saturates") << "int" << 0 << "" << QStringList{"99999999999999"} << "2147483647"
                                       << QStringList{} << "Enter an integer value:";
        QTest::newRow("real") << "real" << 0 << "" << QStringList{" 1.5e2 "} << "150" << QStringList{}
                              << "Enter a real value:";
        QTest::newRow("real empty") << "real" << 0 << "" << QStringList{"<empty>"} << "42" << QStringList{}
                                    << "Enter a real value:";
        // The refusal text mentions keywords only when there are at least two; a single keyword
        // gives the plain "Requires real value." message.
        QTest::newRow("real one keyword") << "real" << 0 << "Undo" << QStringList{"abc", "2"} << "2"
                                          << QStringList{"Requires real value."} << "Enter a real value:";
        QTest::newRow("real keywords") << "real" << 0 << "Undo Close" << QStringList{"abc", "2"} << "2"
                                       << QStringList{"Requires real value or optional keyword."}
                                       << "Enter a real value:";
        // With this row's option an unparsable word ends the input as OdEdOtherInput holding the
        // word, instead of a message and a second prompt.
        QTest::newRow("real other raised") << "real" << 0x40000000 << "" << QStringList{"abc"} << "other:abc"
                                           << QStringList{} << "Enter a real value:";
        QTest::newRow("real keyword") << "real" << 0 << "Undo Close" << QStringList{"c"} << "keyword:1"
                                      << QStringList{} << "Enter a real value:";
        // "inf" is refused like any other non-number, so the result must be finite.
        QTest::newRow("real no infinity") << "real" << 0 << "" << QStringList{"inf", "1"} << "1"
                                          << QStringList{"Requires real value."} << "Enter a real value:";
        // Angles are typed in degrees and returned in radians: 90 gives pi/2, about 1.5708.
        QTest::newRow("angle") << "angle" << 0 << "" << QStringList{"90"} << number(M_PI / 2) << QStringList{}
                               << "Specify an angle:";
        // numbers sets ANGBASE to 0.5, and with this row's option the base is subtracted: 90
        // degrees gives pi/2 - 0.5, about 1.0708; the row above shows that without the option the
        // base is ignored.
        QTest::newRow("angle base") << "angle" << 0x100 << "" << QStringList{"90"} << number(M_PI / 2 - 0.5)
                                    << QStringList{} << "Specify an angle:";
        QTest::newRow("angle bad") << "angle" << 0 << "" << QStringList{"x", "0"} << "0"
                                   << QStringList{"Requires valid numeric angle."} << "Specify an angle:";
        QTest::newRow("angle bad keywords") << "angle" << 0 << "A B" << QStringList{"x", "0"} << "0"
                                            << QStringList{"Requires valid numeric angle or optional keyword."}
                                            << "Specify an angle:";
        QTest::newRow("cancel") << "real" << 0 << "" << QStringList{} << "cancel" << QStringList{}
                                << "Enter a real value:";
    }

    void numbers()
    {
        QFETCH(QString, operation);
        QFETCH(int, options);
        QFETCH(QString, keywords);
        QFETCH(QStringList, answers);
        QFETCH(QString, result);
        QFETCH(QStringList, texts);
        QFETCH(QString, prompt);
        // Set for every row, though only the "angle base" row depends on it.
        m_db->setANGBASE(0.5);
        script(answers);
        const Outcome outcome = run([&] {
            if (operation == QLatin1String("int"))
                return QString::number(m_ctx->getInt(OdString(), options, 42, OdString(keywords)));
            if (operation == QLatin1String("real"))
                return number(m_ctx->getReal(OdString(), options, 42.0, OdString(keywords)));
            return number(m_ctx->getAngle(OdString(), options, 42.0, OdString(keywords)));
        });
        // Outcomes are folded into one string such as "other:abc" or "keyword:1", so each row can
        // state its whole expectation in one column.
        QString got = outcome.kind;
        if (outcome.kind == QLatin1String("value"))
            got = outcome.value;
        else if (outcome.kind == QLatin1String("other"))
            got += ":" + outcome.value;
        else if (outcome.kind == QLatin1String("keyword"))
            got += ":" + QString::number(outcome.keyword);
        QCOMPARE(got, result);
        QCOMPARE(m_io.messages(), texts);
        QVERIFY(!m_io.prompts.empty());
        // An empty prompt gets the operation's own default text, which this checks on the first
        // prompt.
        QCOMPARE(m_io.prompts.front().text, prompt);
    }

    void colors_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<int>("defaultIndex");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("texts");
        // A colour name maps to its index ("red" gives 1) and three numbers give a true colour; a
        // value such as 257 is refused and asked again, with a longer message when keywords exist.
        QTest::newRow("name") << QStringList{"red"} << "" << -1 << "Color 1" << QStringList{};
        QTest::newRow("true colour") << QStringList{"255,97,0"} << "" << -1 << "255,97,0" << QStringList{};
        QTest::newRow("out of range") << QStringList{"257", "2"} << "" << -1 << "Color 2"
                                      << QStringList{"Invalid color value."};
        QTest::newRow("out of range with keywords") << QStringList{"257", "2"} << "A B" << -1 << "Color 2"
                                                    << QStringList{"Requires color value or optional keyword."};
        // An empty answer takes the given default; with no default it is refused with "Invalid
        // color value." and the next answer is read.
        QTest::newRow("default") << QStringList{"<empty>"} << "" << 3 << "Color 3" << QStringList{};
        QTest::newRow("empty without default") << QStringList{"<empty>", "bylayer"} << "" << -1 << "ByLayer"
                                               << QStringList{"Invalid color value."};
    }

    void colors()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, keywords);
        QFETCH(int, defaultIndex);
        QFETCH(QString, result);
        QFETCH(QStringList, texts);
        script(answers);
        const OdCmColor defaultColor = OdCmColor::fromIndex(static_cast<OdInt16>(defaultIndex >= 0 ? defaultIndex : 7));
        // A default is passed only when the row's defaultIndex is non-negative; otherwise
        // getCmColor gets null.
        const OdCmColor color =
            m_ctx->getCmColor(OdString(), 0, defaultIndex >= 0 ? &defaultColor : nullptr, OdString(keywords));
        OdCmColor expected;
        // The expected colour is decoded from the row text: "Color N" gives index N (mid(6) skips
        // the six characters of "Color "), "ByLayer" gives by-layer, and anything else is the one
        // true-colour row, 255,97,0.
        if (result.startsWith(QLatin1String("Color ")))
            expected = OdCmColor::fromIndex(static_cast<OdInt16>(result.mid(6).toInt()));
        else if (result == QLatin1String("ByLayer"))
            expected = OdCmColor(OdCmEntityColor::kByLayer);
        else
            expected.setRGB(255, 97, 0);
        // Comparing the raw colour values checks the colour method and the value together.
        QCOMPARE(color.color(), expected.color());
        QCOMPARE(m_io.messages(), texts);
        QCOMPARE(m_io.prompts.front().text, QStringLiteral("Specify a color:"));
    }

    // --- points ----------------------------------------------------------------------

    void getPoint_data()
    {
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<int>("options");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("texts");
        // Keyword rows expect "keyword:index:name"; with keywords present, an unmatched word ends
        // as other input rather than being refused.
        QTest::newRow("keyword 1") << "Undo Close" << 0 << QStringList{"c"} << "keyword:1:Close" << QStringList{};
        QTest::newRow("keyword 0") << "Undo Close" << 0 << QStringList{"u"} << "keyword:0:Undo" << QStringList{};
        QTest::newRow("word") << "Undo Close" << 0 << QStringList{"x"} << "other:x" << QStringList{};
        // Two numbers give a point with z 0, and of four numbers only the first three are used.
        QTest::newRow("two values") << "" << 0 << QStringList{"10,20"} << text(P(10, 20)) << QStringList{};
        QTest::newRow("four values") << "" << 0 << QStringList{"1,2,3,4"} << text(P(1, 2, 3)) << QStringList{};
        // Text that does not begin with a number, or a single number, is not a point; it ends as
        // OdEdOtherInput with no message.
        QTest::newRow("leading comma") << "" << 0 << QStringList{",5"} << "other:,5" << QStringList{};
        QTest::newRow("number") << "" << 0 << QStringList{"7"} << "other:7" << QStringList{};
        // Two non-numbers are refused with a message that depends on whether keywords exist, then
        // the next answer is read; the option in "not numbers raised" turns that refusal into
        // other input.
        QTest::newRow("not numbers") << "" << 0 << QStringList{"a,b", "1,1"} << text(P(1, 1))
                                     << QStringList{"Invalid point."};
        QTest::newRow("not numbers with keywords") << "Undo" << 0 << QStringList{"a,b", "1,1"} << text(P(1, 1))
                                                   << QStringList{"Point or option keyword required."};
        QTest::newRow("not numbers raised") << "" << 0x40000000 << QStringList{"a,b"} << "other:a,b"
                                            << QStringList{};
        QTest::newRow("blanks") << "" << 0 << QStringList{" 1 , 2 "} << text(P(1, 2)) << QStringList{};
    }

    void getPoint()
    {
        QFETCH(QString, keywords);
        QFETCH(int, options);
        QFETCH(QStringList, answers);
        QFETCH(QString, result);
        QFETCH(QStringList, texts);
        script(answers);
        const Outcome outcome =
            run([&] { return text(m_ctx->getPoint(OdString(), options, nullptr, OdString(keywords))); });
        QString got = outcome.kind == QLatin1String("value") ? outcome.value : outcome.kind;
        if (outcome.kind == QLatin1String("other"))
            got += ":" + outcome.value;
        else if (outcome.kind == QLatin1String("keyword"))
            got += QStringLiteral(":%1:%2").arg(outcome.keyword).arg(outcome.value);
        QCOMPARE(got, result);
        QCOMPARE(m_io.messages(), texts);
        QCOMPARE(m_io.prompts.front().text, QStringLiteral("Enter a point:"));
        // A point that was read becomes LASTPOINT.
        if (outcome.kind == QLatin1String("value"))
            QCOMPARE(text(m_ctx->getLASTPOINT()), result);
    }

    void limits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("refused");
        // Limits run from 0,0 to 100,100 with both corners accepted and z ignored; points just
        // outside on x or y are refused, and this row's option skips the check.
        QTest::newRow("corner with z") << "100,100,5" << 0 << false;
        QTest::newRow("lower corner") << "0,0" << 0 << false;
        QTest::newRow("right of") << "100.5,50" << 0 << true;
        QTest::newRow("below") << "50,-0.1" << 0 << true;
        QTest::newRow("no check") << "100.5,50" << 0x1 << false;
    }

    void limits()
    {
        QFETCH(QString, typed);
        QFETCH(int, options);
        QFETCH(bool, refused);
        m_db->setLIMMIN(OdGePoint2d(0, 0));
        m_db->setLIMMAX(OdGePoint2d(100, 100));
        m_db->setLIMCHECK(true);
        // The typed point comes first; when it is refused, "**Outside limits" is shown and the
        // second prompt is answered by the pick at 1,1, which is inside; when it is accepted, the
        // pick is never used.
        m_io << Answer::typed(typed) << Answer::pointAt(P(1, 1));
        const OdGePoint3d point = m_ctx->getPoint(OdString(), options);
        QCOMPARE(m_io.messages(), refused ? QStringList{"**Outside limits"} : QStringList{});
        QCOMPARE(int(m_io.prompts.size()), refused ? 2 : 1);
        if (refused)
            QCOMPARE(text(point), text(P(1, 1)));
        QCOMPARE(text(m_ctx->getLASTPOINT()), text(point));
    }

    void pointTrackers_data()
    {
        // With neither option no tracker is given; one option gives a rubber band, the other a
        // rectangle frame, and with both the frame is used.
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("tracker");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("rubber band") << 0x4 << "band";
        QTest::newRow("frame") << 0x8 << "frame";
        QTest::newRow("frame wins") << 0xC << "frame";
    }

    void pointTrackers()
    {
        QFETCH(int, options);
        QFETCH(QString, tracker);
        // Keeps the tracker the prompt was given, beyond the input.
        class Catching : public ScriptedIO {
        public:
            // Keeps its own reference to the tracker handed to the stream, so the test can look at
            // it after getPoint has returned.
            OdEdPointDefTrackerPtr caught;
            OdGePoint3d getPoint(const OdString& prompt, int opts, OdEdPointTracker* t) override
            {
                if (t)
                    caught = OdEdPointDefTracker::cast(t);
                return ScriptedIO::getPoint(prompt, opts, t);
            }
        };
        OdStaticRxObject<Catching> io;
        // The extra point is fed to the tracker before the pick; the rubber band must end with it
        // as its current point.
        io << Answer::pointAt(P(5, 5), {P(6, 6)});
        ExDbCommandContextPtr context = ExDbCommandContext::createObject(&io, m_db, nullptr);
        // LASTPOINT becomes the tracker's base point, checked below.
        context->setLASTPOINT(P(3, 4));
        context->getPoint(OdString(), options);
        // The caller's options reach the stream unchanged.
        QCOMPARE(io.prompts.front().options, options);
        if (tracker.isEmpty()) {
            QVERIFY(!io.prompts.front().tracker);
            return;
        }
        QVERIFY(!io.caught.isNull());
        QCOMPARE(text(io.caught->basePoint()), text(P(3, 4)));
        QCOMPARE(dynamic_cast<Sketvon::RubberBand*>(io.caught.get()) != nullptr, tracker == QLatin1String("band"));
        QCOMPARE(dynamic_cast<Sketvon::RectFrame*>(io.caught.get()) != nullptr, tracker == QLatin1String("frame"));
        // The input let go of its own tracker.
        QCOMPARE(io.caught->numRefs(), 1L);
        if (auto* band = dynamic_cast<Sketvon::RubberBand*>(io.caught.get()))
            QCOMPARE(text(band->currentPoint()), text(P(6, 6)));
    }

    void callersTrackerKept()
    {
        // A tracker passed by the caller is used as it is, even though option 0xC would otherwise
        // make a frame.
        OdEdPointDefTrackerPtr mine = m_ctx->createRubberBand(P(1, 1));
        m_io << Answer::pointAt(P(2, 2));
        m_ctx->getPoint(OdString(), 0xC, nullptr, OdString(), mine);
        QCOMPARE(m_io.prompts.front().tracker, static_cast<OdEdInputTracker*>(mine.get()));
    }

    // Esc arrives as an empty typed line, the right button as the stream's empty input.
    void escapeAndRightButton_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("options");
        QTest::addColumn<bool>("withDefault");
        QTest::addColumn<QString>("result");
        // Esc and the right button behave alike in every row: cancel with no default, the default
        // point when one is given, and OdEdEmptyInput with the option in the "empty raised" rows.
        for (const auto& [name, answer] : {std::pair<const char*, Answer>{"Esc", Answer::typed(QString())},
                                           std::pair<const char*, Answer>{"right button", Answer::empty()}}) {
            QTest::addRow("%s, plain", name) << answer << 0 << false << "cancel";
            QTest::addRow("%s, default", name) << answer << 0 << true << text(P(5, 5, 0));
            QTest::addRow("%s, empty raised", name) << answer << int(0x80000000) << true << "empty";
        }
    }

    void escapeAndRightButton()
    {
        QFETCH(Answer, answer);
        QFETCH(int, options);
        QFETCH(bool, withDefault);
        QFETCH(QString, result);
        // The second answer should stay unused; if getPoint asked again it would return 9,9 and
        // add a second prompt.
        m_io << answer << Answer::pointAt(P(9, 9));
        const OdGePoint3d fallback = P(5, 5, 0);
        const Outcome outcome =
            run([&] { return text(m_ctx->getPoint(OdString(), options, withDefault ? &fallback : nullptr)); });
        QCOMPARE(outcome.kind == QLatin1String("value") ? outcome.value : outcome.kind, result);
        // Never asked again.
        QCOMPARE(int(m_io.prompts.size()), 1);
    }

    // --- distances -------------------------------------------------------------------

    void getDist_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QStringList>("texts");
        const QString second = QStringLiteral("Specify second point:");
        // "two points" traces as sqrt(3*3 + 4*4 + 12*12) = sqrt(169) = 13, and a number typed
        // after a first point is taken as the distance itself.
        QTest::newRow("number") << 0 << QStringList{"12.5"} << "12.5" << QStringList{"Enter a distance:"}
                                << QStringList{};
        QTest::newRow("two points") << 0 << QStringList{"0,0,0", "3,4,12"} << "13"
                                    << QStringList{"Enter a distance:", second} << QStringList{};
        QTest::newRow("number second") << 0 << QStringList{"1,1", "2"} << "2"
                                       << QStringList{"Enter a distance:", second} << QStringList{};
        // With this row's option LASTPOINT, set to the origin below, serves as the first point, so
        // one prompt yields 13.
        QTest::newRow("from last point") << 0x80 << QStringList{"3,4,12"} << "13"
                                         << QStringList{"Enter a distance:"} << QStringList{};
        // A non-number at either prompt shows the refusal and repeats that prompt; the text
        // changes when keywords exist.
        QTest::newRow("second not a number") << 0 << QStringList{"0,0", "abc", "3,4"} << "5"
                                             << QStringList{"Enter a distance:", second, second}
                                             << QStringList{"Requires numeric distance or two points."};
        QTest::newRow("first not a number") << 0 << QStringList{"abc", "4"} << "4"
                                            << QStringList{"Enter a distance:", "Enter a distance:"}
                                            << QStringList{"Requires numeric distance or two points."};
        QTest::newRow("with keywords") << 0 << QStringList{"zz", "4"} << "4"
                                       << QStringList{"Enter a distance:", "Enter a distance:"}
                                       << QStringList{"Requires numeric distance, two points, or option keyword."};
        // An empty second answer returns the default 42, or throws OdEdEmptyInput with the option
        // in "second empty raised".
        QTest::newRow("second empty") << 0 << QStringList{"1,1", "<empty>"} << "42"
                                      << QStringList{"Enter a distance:", second} << QStringList{};
        QTest::newRow("second empty raised") << int(0x80000000) << QStringList{"1,1", "<empty>"} << "empty"
                                             << QStringList{"Enter a distance:", second} << QStringList{};
        // An empty typed line at the first prompt cancels.
        QTest::newRow("first Esc") << 0 << QStringList{""} << "cancel" << QStringList{"Enter a distance:"}
                                   << QStringList{};
    }

    void getDist()
    {
        QFETCH(int, options);
        QFETCH(QStringList, answers);
        QFETCH(QString, result);
        QFETCH(QStringList, prompts);
        QFETCH(QStringList, texts);
        // The origin is the first point for the "from last point" row.
        m_ctx->setLASTPOINT(P(0, 0, 0));
        script(answers);
        // Only the "with keywords" row passes keywords, chosen by its data tag, which keeps the
        // table free of an extra column.
        const QString keywords = QString::fromUtf8(QTest::currentDataTag()) == QLatin1String("with keywords")
                                     ? QStringLiteral("Undo Close")
                                     : QString();
        const Outcome outcome =
            run([&] { return number(m_ctx->getDist(OdString(), options, 42.0, OdString(keywords))); });
        QCOMPARE(outcome.kind == QLatin1String("value") ? outcome.value : outcome.kind, result);
        QCOMPARE(m_io.promptTexts(), prompts);
        QCOMPARE(m_io.messages(), texts);
    }

    void getDistTracker_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<double>("moved");
        // The flat option changes only the value shown while moving: from the origin to 3,4,12 it
        // gives sqrt(9 + 16) = 5 instead of 13.
        QTest::newRow("3D") << 0 << 13.0;
        QTest::newRow("flat") << 0x200 << 5.0;
    }

    void getDistTracker()
    {
        QFETCH(int, options);
        QFETCH(double, moved);
        OdStaticRxObject<RealRecorder> tracker;
        // The second pick carries one motion position, which feeds the tracker before the pick
        // completes.
        m_io << Answer::pointAt(P(0, 0, 0)) << Answer::pointAt(P(3, 4, 12), {P(3, 4, 12)});
        const double result = m_ctx->getDist(OdString(), options, 0.0, OdString(), &tracker);
        QCOMPARE(result, 13.0);
        QCOMPARE(int(tracker.values.size()), 2);
        // The first value comes from the motion and the second is the final distance; that one is
        // 13 in both rows, so the flat option does not change the result.
        QCOMPARE(tracker.values[0], moved);
        QCOMPARE(tracker.values[1], 13.0);
        // The second prompt had the distance tracker, and empty input raised.
        QVERIFY(m_io.prompts[1].tracker);
        QVERIFY(m_io.prompts[1].options & int(0x80000000));

        // A typed number goes to the tracker too.
        tracker.values.clear();
        m_io.reset();
        // A typed number is passed to the tracker once, as the final value.
        m_io << "2.5";
        QCOMPARE(m_ctx->getDist(OdString(), 0, 0.0, OdString(), &tracker), 2.5);
        QCOMPARE(tracker.values, std::vector<double>{2.5});
        m_io.reset();
        // Two typed points still take two prompts when a tracker is given.
        m_io << "0,0" << "1,1";
        m_ctx->getDist(OdString(), 0, 0.0, OdString(), &tracker);
        QCOMPARE(m_io.prompts.size(), std::size_t(2));
        m_io.reset();
        m_io << "0,0" << "x" << "1";
        m_ctx->getDist(OdString(), 0, 0.0, OdString(), &tracker);
        // With a tracker the refusal at the second prompt speaks of a second point instead of two
        // points.
        QCOMPARE(m_io.messages(), QStringList{"Requires numeric distance or second point."});
    }

    // --- file paths ------------------------------------------------------------------

    void getFilePath_data()
    {
        QTest::addColumn<int>("fileDia");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("dialogCalls");
        // With FILEDIA 0 a typed path is trimmed and "~" opens the dialog; with FILEDIA 1 the
        // dialog opens without reading the stream.
        QTest::newRow("typed, trimmed") << 0 << "d.dxf" << QStringList{"  a.dxf "} << "a.dxf" << 0;
        QTest::newRow("tilde opens the dialog") << 0 << "d.dxf" << QStringList{"~"} << "d.dxf" << 1;
        QTest::newRow("dialog") << 1 << "d.dxf" << QStringList{} << "d.dxf" << 1;
        // When the dialog answers "*unsupported*" the path is read from the stream and returned
        // untrimmed.
        QTest::newRow("dialog unsupported") << 1 << "*unsupported*" << QStringList{"  b.dxf "} << "  b.dxf " << 1;
    }

    void getFilePath()
    {
        QFETCH(int, fileDia);
        QFETCH(QString, dialog);
        QFETCH(QStringList, answers);
        QFETCH(QString, result);
        QFETCH(int, dialogCalls);
        m_services.fileDia = static_cast<OdInt16>(fileDia);
        m_services.dialogAnswer = dialog;
        script(answers);
        // Every row passes flags 0x7 and, when the dialog is used, expects it to receive 3.
        const OdString path = m_ctx->getFilePath(OD_T("File:"), 0x7, OD_T("Open"), OD_T("dxf"), OdString(),
                                                 OD_T("Drawings|*.dxf"));
        QCOMPARE(path.toQString(), result);
        QCOMPARE(m_services.dialogCalls, dialogCalls);
        if (dialogCalls)
            QCOMPARE(m_services.dialogFlags, 3);
    }
};

TRV_TEST_MAIN(TestCommandInput)
#include "tst_commandinput.moc"
