// A comparison in the viewer's own application, offscreen: two drawings written by ezdxf
// are chosen through the open dialog of the commands 32787 and 32878, 32797 compares
// them, and the result, written by our writer, is counted by ezdxf by colour.

#include "CommandRouter.h"
#include "DocumentManager.h"
#include "MainFrm.h"
#include "OdDbBlockTable.h"
#include "OdDbCircle.h"
#include "OdDbDictionary.h"
#include "OdDbDxfWriter.h"
#include "OdDbLine.h"
#include "OdDbText.h"
#include "OutputWnd.h"
#include "RibbonBar.h"
#include "RibbonTables.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "SketvonView.h"
#include "TestMain.h"

#include <QFileDialog>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <ctime>

namespace {

CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

CMainFrame* frame()
{
    // Null when the application's main frame is not a CMainFrame, which initTestCase checks once.
    return qobject_cast<CMainFrame*>(app().mainFrame());
}

// Runs python3 with the given arguments and gives up after 300000 ms (five minutes); a timeout or
// a non-zero exit logs stderr and yields a null QString, so callers test isNull rather than
// isEmpty.
QString runPython(const QStringList& arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!python.waitForFinished(300000) || python.exitCode() != 0) {
        qWarning("python failed: %s", python.readAllStandardError().constData());
        return QString();
    }
    // Empty output is a success too: only a failure is null.
    return QString::fromUtf8(python.readAllStandardOutput()).append(QLatin1String(""));
}

// Routes a command whose handler opens the file dialog, and answers it with path.
bool chooseThrough(int command, const QString& path)
{
    bool answered = false;
    // The zero-delay timer fires from the event loop that the dialog's modal exec spins inside
    // route, so it runs while the dialog is open; if no modal file dialog appears, answered stays
    // false and the call reports failure.
    QTimer::singleShot(0, [&answered, path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->selectFile(path);
        answered = true;
        // Accepting closes the dialog, so the handler's exec returns with path selected.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    app().commandRouter().route(command);
    return answered;
}

std::map<int, int> categoryCounts(const CCompareEngine& engine, bool source)
{
    // Counts copies per category: each copy id (the map's second) is looked up in categoryMap with
    // at(), which throws if a copy has no category.
    std::map<int, int> counts;
    const auto& copies = source ? engine.sourceMap() : engine.destMap();
    for (const auto& entry : copies)
        ++counts[engine.categoryMap().at(entry.second)];
    return counts;
}

int errorLines()
{
    int count = 0;
    COutputList* list = frame()->outputWnd()->ownList();
    for (int i = 0; i < list->count(); ++i)
        count += list->item(i)->text().startsWith(QStringLiteral("Error: ")) ? 1 : 0;
    return count;
}

double julianNow()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Day number plus the fraction of the UTC day elapsed: at 06:00 UTC the fraction is
    // 21600000/86400000 = 0.25. It is compared with the TDUUPDATE value the writer stores.
    return double(now.date().toJulianDay()) + double(now.time().msecsSinceStartOfDay()) / 86400000.0;
}

} // namespace

// Slots run in declaration order on one application and one temporary directory: compareEndToEnd
// leaves the result in compare slot 2, which the two failure tests expect to survive unchanged.
class TestViewerCompare : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set before InitInstance, so configuration looked up under XDG paths lands in the
        // temporary directory rather than the user's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        QVERIFY(app().InitInstance());
        QVERIFY(frame());
        frame()->resize(1200, 800);
        frame()->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame()));
        // The script writes source.dxf and dest.dxf; a null result (timeout or non-zero exit)
        // fails setup before any comparison.
        QVERIFY(!runPython({QStringLiteral(MAKE_PAIR), m_dir.filePath("source.dxf"), m_dir.filePath("dest.dxf")})
                     .isNull());
    }

    void compareEndToEnd()
    {
        // Each command's handler opens a file dialog; slot 0 receives the old drawing and slot 1
        // the new one.
        QVERIFY(chooseThrough(CMainFrame::CompareOldFileCommand, m_dir.filePath("source.dxf")));
        QVERIFY(chooseThrough(CMainFrame::CompareNewFileCommand, m_dir.filePath("dest.dxf")));
        QVERIFY(app().GetCompareDoc(0) && app().GetCompareDoc(1));
        // The two timestamps bracket the run, so the written update time can be checked against
        // them.
        const double before = julianNow();
        QVERIFY(app().commandRouter().route(CMainFrame::CompareBeginCommand));
        const double after = julianNow();
        CSketvonDoc* result = app().GetCompareDoc(2);
        QVERIFY(result);
        QCOMPARE(result->title(), QStringLiteral("比较结果"));
        const CCompareEngine& engine = *result->GetCompareEngine();

        QVERIFY(engine.isAligned());
        // A translation of (-500,-200,0) moves the destination onto the source; the move switch
        // later checks the same offset on a line.
        QVERIFY(engine.forwardMatrix().translation().isEqualTo(OdGeVector3d(-500, -200, 0)));
        QCOMPARE(result->GetCompareTransformState(), 1);
        // Source copies total 2+2+10 = 14, checked again below through sourceIds; destination
        // copies total 3+2+10 = 15.
        const std::map<int, int> source{{0, 2}, {1, 2}, {2, 10}};
        const std::map<int, int> dest{{3, 3}, {4, 2}, {5, 10}};
        QCOMPARE(categoryCounts(engine, true), source);
        QCOMPARE(categoryCounts(engine, false), dest);

        // Written by our writer, counted by ezdxf.
        const QString written = m_dir.filePath("result.dxf");
        odDbWriteDxf(result->database(), OdString(written));
        const QString counted = runPython({QStringLiteral(COUNT_COLOURS), written});
        // Each line must appear with its trailing newline, so "0,255,0 3" cannot match a longer
        // count such as 30; the colour counts sum to 27, and with the two inserts to 29, the 14
        // source plus 15 destination copies.
        for (const char* line : {"136,136,136 18", "255,0,255 2", "28,134,238 2", "255,48,48 2", "0,255,0 3",
                                 "none INSERT 2"})
            QVERIFY2(counted.contains(QString::fromLatin1(line) + QLatin1Char('\n')), qPrintable(counted));
        // Created 1 January 2006 at noon in Shanghai: 04:00 universal time.
        const QRegularExpression created(QStringLiteral("TDUCREATE ([0-9.]+)"));
        const QRegularExpression updated(QStringLiteral("TDUUPDATE ([0-9.]+)"));
        const double create = created.match(counted).captured(1).toDouble();
        const double update = updated.match(counted).captured(1).toDouble();
        // 2453737 plus 4/24 is the expected day number with four hours as a fraction; the
        // tolerance 1/86400 is one second of a day.
        QVERIFY2(std::fabs(create - (2453737.0 + 4.0 / 24.0)) < 1.0 / 86400.0, qPrintable(counted));
        const double second = 1.0 / 86400.0;
        // The update time must fall within the run, widened by one second on each side for
        // rounding.
        QVERIFY2(update >= before - second && update <= after + second, qPrintable(counted));

        screenshot(QStringLiteral("compare-result.png"));

        // The switches, routed as their buttons route them, to the result document.
        const auto routeSwitch = [](int id) { QVERIFY(app().commandRouter().route(id)); };
        // Every category-4 entity must have the expected visibility and be either a circle of
        // radius 12 or the text shown; other categories are not checked here.
        const auto categoryFourHidden = [&engine](OdDb::Visibility expected) {
            for (const auto& entry : engine.categoryMap()) {
                if (entry.second != 4)
                    continue;
                OdDbEntityPtr e = entry.first.safeOpenObject();
                QCOMPARE(e->visibility(), expected);
                const bool circle = !OdDbCircle::cast(e).isNull() && OdDbCircle::cast(e)->radius() == 12.0;
                const bool text = !OdDbText::cast(e).isNull() && OdDbText::cast(e)->textString() == OD_T("窗");
                QVERIFY(circle || text);
            }
        };
        // 32779 starts unchecked: its first use shows category 4 (as it is), its second hides it.
        routeSwitch(32779);
        categoryFourHidden(OdDb::kVisible);
        routeSwitch(32779);
        categoryFourHidden(OdDb::kInvisible);
        routeSwitch(32779);
        categoryFourHidden(OdDb::kVisible);
        // 32780 does the same for category 1.
        const auto categoryOne = [&engine](OdDb::Visibility expected) {
            int seen = 0;
            for (const auto& entry : engine.categoryMap()) {
                if (entry.second != 1)
                    continue;
                ++seen;
                QCOMPARE(OdDbEntityPtr(entry.first.safeOpenObject())->visibility(), expected);
            }
            // Guards against a vacuous pass: exactly two category-1 entities must have been
            // checked.
            QCOMPARE(seen, 2);
        };
        routeSwitch(32780);
        categoryOne(OdDb::kVisible);
        routeSwitch(32780);
        categoryOne(OdDb::kInvisible);
        routeSwitch(32780);
        categoryOne(OdDb::kVisible);
        // "目标图" hides the destination copies, and shows them again.
        const auto destination = [&engine](OdDb::Visibility expected) {
            // Non-empty, so the loop cannot pass without checking anything.
            QVERIFY(!engine.destIds().empty());
            for (const OdDbObjectId& id : engine.destIds())
                QCOMPARE(OdDbEntityPtr(id.safeOpenObject())->visibility(), expected);
        };
        routeSwitch(32776);
        destination(OdDb::kInvisible);
        routeSwitch(32776);
        destination(OdDb::kVisible);
        // "原图" hides the source copies, and shows them again.
        QCOMPARE(int(engine.sourceIds().size()), 14);
        routeSwitch(32775);
        for (const OdDbObjectId& id : engine.sourceIds()) {
            OdDbEntityPtr e = id.safeOpenObject();
            QCOMPARE(e->visibility(), OdDb::kInvisible);
        }
        screenshot(QStringLiteral("compare-source-hidden.png"));
        routeSwitch(32775);
        for (const OdDbObjectId& id : engine.sourceIds()) {
            OdDbEntityPtr e = id.safeOpenObject();
            QCOMPARE(e->visibility(), OdDb::kVisible);
        }

        // L1 of the destination: the move switch starts checked after an aligned run, so
        // its first use puts the copies back where they were drawn, its second onto the source.
        const auto firstLine = [&engine]() -> OdDbLinePtr {
            // Takes the first destination copy that is a line owned by model space, skipping lines
            // owned by anything else, such as a block.
            for (const auto& entry : engine.destMap()) {
                OdDbLinePtr l = OdDbLine::cast(entry.second.safeOpenObject().get());
                if (!l.isNull() && l->ownerId() == l->database()->getModelSpaceId())
                    return l;
            }
            return OdDbLinePtr();
        };
        routeSwitch(32777);
        // Drawn at (500,200); the forward translation (-500,-200) had moved it to (0,0), which the
        // second use restores.
        QVERIFY(firstLine()->startPoint().isEqualTo(OdGePoint3d(500, 200, 0)));
        routeSwitch(32777);
        QVERIFY(firstLine()->startPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
    }

    void failedRunClosesItsResult()
    {
        // Relies on compareEndToEnd having left a result in slot 2.
        CSketvonDoc* previous = app().GetCompareDoc(2);
        QVERIFY(previous);
        {
            // A material entry that is no material: the material copy fails.
            OdDbDatabase* source = app().GetCompareDoc(0)->database();
            // Opened for write, created if missing; the added Xrecord is what makes the material
            // copy fail.
            OdDbDictionaryPtr materials = source->getMaterialDictionaryId(true).safeOpenObject(OdDb::kForWrite);
            materials->setAt(OD_T("NotAMaterial"), OdDbXrecord::createObject());
        }
        const int documents = app().documentManager().count();
        const int errors = errorLines();
        QVERIFY(app().commandRouter().route(CMainFrame::CompareBeginCommand));
        // The failed run's result document must be closed again, bringing the count back; polled
        // for up to 60 s in case the close is deferred.
        QTRY_COMPARE_WITH_TIMEOUT(app().documentManager().count(), documents, 60000);
        QCOMPARE(app().GetCompareDoc(2), previous);
        // Exactly one new error line reports the failure.
        QCOMPARE(errorLines(), errors + 1);
    }

    // Last: the source document keeps the handler that swallows New.
    void failedNewLeavesTheActiveDocument()
    {
        CSketvonDoc* active = app().GetCompareDoc(0);
        QVERIFY(active && active->GetView());
        // The source document must be active so it receives NewCommand before the application
        // does; the wait covers asynchronous activation.
        frame()->activateChildFrame(active->GetView()->childFrame());
        QTRY_COMPARE_WITH_TIMEOUT(app().activeDocument(), static_cast<Frame::DocumentBase*>(active), 60000);
        // The source document itself holds no comparison engine.
        QVERIFY(!active->GetCompareEngine());
        const QString title = active->title();
        CSketvonDoc* previous = app().GetCompareDoc(2);
        const int documents = app().documentManager().count();
        const int errors = errorLines();
        // New makes no document: the active one takes the command first and does nothing.
        active->onCommand(CSketvonApp::NewCommand, [] {});
        // route still returns true: the failure shows only as an unchanged title, slot and
        // document count, plus one error line.
        QVERIFY(app().commandRouter().route(CMainFrame::CompareBeginCommand));
        QCOMPARE(active->title(), title);
        QCOMPARE(app().GetCompareDoc(2), previous);
        QCOMPARE(app().documentManager().count(), documents);
        QCOMPARE(errorLines(), errors + 1);
    }

    void cleanupTestCase() { app().ExitInstance(); }

private:
    void screenshot(const QString& name)
    {
        // Screenshots are taken only when the variable is set; otherwise the call returns at once
        // and the grabs are skipped.
        const QString shots = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        // Loads ribbon table 307 only when it is not already loaded, then selects the category
        // named "比较".
        if (frame()->ribbon()->tableId() != 307) {
            frame()->loadRibbon(Frame::ribbonTable307());
            frame()->ribbon()->setActiveCategory(
                frame()->ribbon()->categoryNames().indexOf(QStringLiteral("比较")));
        }
        frame()->resize(1280, 800);
        // Lets the resize lay out before zooming; the second pass paints the zoomed view before
        // the grab.
        QApplication::processEvents();
        if (CSketvonDoc* result = app().GetCompareDoc(2)) {
            result->GetView()->ZoomExtents();
            result->GetView()->Refresh();
        }
        QApplication::processEvents();
        QVERIFY(frame()->grab().save(QDir(shots).filePath(name)));
    }
};

int main(int argc, char* argv[])
{
    // The run dates its result at noon local time: a zone east of Greenwich shows it.
    qputenv("TZ", "Asia/Shanghai");
    // tzset makes the C library reread the TZ value set just above.
    tzset();
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    // The application sees only the program name; the full argc and argv go to the test runner
    // below.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    TestViewerCompare test;
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}

#include "tst_viewercompare.moc"
