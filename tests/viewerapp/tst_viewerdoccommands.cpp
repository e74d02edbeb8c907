// The document's command ids on an opened fixture of ten entities, offscreen: select
// all, hide and show, explode, thickness, Save, the standard views and zoom, the window
// zoom, the insertion point, the names without a command, the ribbon's folder box and
// layout list, and the section lines and spreadsheet export reaching the document.

#include "CommandRouter.h"
#include "ExGlobal.h"
#include "LaunchInfo.h"
#include "LayerDialogs.h"
#include "MainFrm.h"
#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbDxfWriter.h"
#include "OdDbLayerTable.h"
#include "OdDbLayout.h"
#include "OdDbLine.h"
#include "OdDbObjectIterator.h"
#include "OdDbPolyline.h"
#include "OdEdCommandStack.h"
#include "OdGsView.h"
#include "RibbonBar.h"
#include "RibbonTables.h"
#include "ViewerOffline.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "SketvonView.h"
#include "SpreadsheetExport.h"
#include "TestMain.h"
#include "ViewScript.h"
#include "dialogs/MessageBox.h"

#include "Editor/ExEditorObject.h"

#include <IDesktopPlatform.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>

// Registers OdGeVector3d with Qt's meta-type system so that standardViews_data can put it in a
// QTest data column and QFETCH can read it back.
Q_DECLARE_METATYPE(OdGeVector3d)

namespace {

// Every helper and test reaches the document, the launch info and the database factory through
// this instance, so main must construct the application before any slot runs.
CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

// qobject_cast yields null if the main frame is of another type, and initTestCase checks for that
// before resizing and showing it.
CMainFrame* frame()
{
    return qobject_cast<CMainFrame*>(app().mainFrame());
}

// Records writes instead of performing them. ribbonFields installs it on the document, then reads
// back how often it was called, how many entities the selection held and the target path.
class RecordingWriter : public SpreadsheetExport::Writer
{
public:
    // Counts each call but keeps only the latest selection size and path, so after two exports
    // members and path describe the second one.
    void write(QWidget*, OdDbSelectionSet* selection, const QString& path, const OdGeMatrix3d&) override
    {
        ++calls;
        members = selection->numEntities();
        this->path = path;
    }
    int calls = 0;
    OdUInt32 members = 0;
    QString path;
};

// Answers the next folder chooser with `folder`, or cancels it when that is empty; notes
// the chooser's title.
void answerFolderChooser(const QString& folder, QString* title)
{
    // The zero-delay timer fires once events are processed again. If no file dialog is the active
    // modal widget yet, it re-arms itself through a fresh call until one appears.
    QTimer::singleShot(0, [folder, title] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            answerFolderChooser(folder, title);
            return;
        }
        *title = dialog->windowTitle();
        if (folder.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(folder);
        static_cast<QDialog*>(dialog)->accept();
    });
}

// Answers that no file has an associated application and that every file hold is unknown. It
// records each path it is asked to reveal and reports success, so showDrawingFolder can compare
// exactly what the document asked for.
class RecordingDesktop : public Brevik::Pav::Platform::IDesktopPlatform
{
public:
    bool hasAssociatedApplication(const QString&) const override { return false; }
    FileHold fileHold(const QString&) const override { return FileHold::Unknown; }
    bool showInFolder(const QString& path) const override
    {
        shown << path;
        return true;
    }
    // This is mutable because showInFolder is a const override that still has to append to the
    // list.
    mutable QStringList shown;
};

} // namespace

// Cases run in declaration order against one shared document. Cases that change the drawing call
// reopen first, while standardViews, zoomInAndOut, zoomWindow and unknownNames reuse whatever the
// previous case left open.
class TestViewerDocCommands : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // A QPointer becomes null if the document object is deleted, so reopen closes a document only
    // when one is still there.
    QPointer<CSketvonDoc> m_doc;
    // Holds the fixture DXF path, written once in initTestCase and loaded again by every reopen.
    QString m_path;

    // Eight lines and two polylines of three vertices in model space.
    QString writeFixture()
    {
        OdDbDatabasePtr database = app().createDatabase(true, OdDb::kEnglish);
        OdDbBlockTableRecordPtr model = database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        // Line i runs from (0, 10i) to (100, 10i + 5); for example, i = 7 gives (0,70)-(100,75),
        // so the eight lines are parallel and never touch.
        for (int i = 0; i < 8; ++i) {
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(OdGePoint3d(0, i * 10.0, 0));
            line->setEndPoint(OdGePoint3d(100, i * 10.0 + 5, 0));
            model->appendOdDbEntity(line.get());
        }
        // Polyline i is a three-vertex tent starting at x = 200 + 50i, so the first spans x
        // 200-240 and the second 250-290, clear of each other and of the lines.
        for (int i = 0; i < 2; ++i) {
            OdDbPolylinePtr polyline = OdDbPolyline::createObject();
            polyline->addVertexAt(0, OdGePoint2d(200 + i * 50, 0));
            polyline->addVertexAt(1, OdGePoint2d(220 + i * 50, 40));
            polyline->addVertexAt(2, OdGePoint2d(240 + i * 50, 0));
            model->appendOdDbEntity(polyline.get());
        }
        // Releases the model space record opened for write before odDbWriteDxf saves the database.
        model.release();
        const QString path = m_dir.filePath(QStringLiteral("ten.dxf"));
        // The fixture is written inside m_dir, so it is removed together with the temporary
        // directory.
        odDbWriteDxf(database.get(), OdString(path));
        return path;
    }

    OdDbDatabase* db() const { return m_doc->database(); }
    // Returns the editor bound to the document's current view; it holds the working selection set
    // that select fills and the commands read.
    OdExEditorObject* editor() const { return ExGlobal::getViewEditor(m_doc->GetView()); }

    // Collects model space ids in iteration order, keeping only entities of kind or a class
    // derived from it when kind is given. explodeAndThickness takes the last three lines of this
    // order as the ones a command just added.
    std::vector<OdDbObjectId> modelIds(const OdRxClass* kind = nullptr) const
    {
        std::vector<OdDbObjectId> ids;
        OdDbBlockTableRecordPtr model = db()->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
            if (kind == nullptr || it->entity()->isKindOf(kind))
                ids.push_back(it->objectId());
        }
        return ids;
    }

    // Counts model space entities whose visibility is kVisible; for a freshly opened fixture this
    // is 10.
    int visibleCount() const
    {
        int count = 0;
        for (const OdDbObjectId& id : modelIds()) {
            OdDbEntityPtr entity = id.safeOpenObject();
            if (entity->visibility() == OdDb::kVisible)
                ++count;
        }
        return count;
    }

    // Replaces the working selection with exactly ids: it clears the set, appends each id, then
    // hands the set back to the editor. An empty vector leaves nothing selected.
    void select(const std::vector<OdDbObjectId>& ids)
    {
        OdDbSelectionSetPtr selection = editor()->workingSSet();
        selection->clear();
        for (const OdDbObjectId& id : ids)
            selection->append(id);
        editor()->setWorkingSSet(selection);
    }

    // The result is whether the document handled the id, not whether an operation succeeded;
    // unknownNames expects true even for names that have no command.
    bool run(int id) { return m_doc->handleCommand(id); }

    // Passes a CommandUpdate for id through the document's update handler and reports the enabled
    // state the handler left on it.
    bool enabled(int id)
    {
        Frame::CommandUpdate update(id);
        m_doc->handleUpdate(update);
        return update.isEnabled();
    }

    // Opens the fixture afresh so each case starts from the same ten entities.
    void reopen()
    {
        // The document is marked unmodified before closing, so the previous case's edits are
        // dropped. Flushing DeferredDelete then runs any deleteLater the close scheduled, before
        // the next open.
        if (m_doc) {
            m_doc->setModified(false);
            m_doc->onCloseDocument();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        m_doc = qobject_cast<CSketvonDoc*>(app().openDocumentFile(m_path));
        QVERIFY(m_doc);
        // Opening returns before the views are ready. This waits up to sixty seconds for
        // viewsPending to clear, so that GetView and the editor exist for the checks that follow.
        QTRY_VERIFY_WITH_TIMEOUT(!m_doc->viewsPending(), 60000);
        QVERIFY(m_doc->GetView());
        QVERIFY(editor());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The launch drawing asks the services for its views: none answers here.
        keepViewerOffline(m_dir);
        // InitInstance runs only after the offline setup above. The frame is then shown and
        // exposed at 1000 by 700, so the document's views are created in a visible window.
        QVERIFY(app().InitInstance());
        QVERIFY(frame());
        frame()->resize(1000, 700);
        frame()->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame()));
        m_path = writeFixture();
        // The layouts the launch names make the launch drawing's layout list.
        app().GetLaunchInfo()->localPath = CLaunchInfo::launchPath(m_path);
        for (const char* name : {"model", "layout1"})
            app().GetLaunchInfo()->viewIdByName.insert(QString::fromLatin1(name), QStringLiteral("v"));
        reopen();
    }


    void selectAllAndNone()
    {
        reopen();
        // 57642 puts all ten entities in the working set and highlights each. 32840 then empties
        // the set and removes every highlight.
        QVERIFY(run(57642));
        OdDbSelectionSetPtr selection = editor()->workingSSet();
        QCOMPARE(int(selection->numEntities()), 10);
        for (const OdDbObjectId& id : modelIds())
            QVERIFY(OdDbEntityPtr(id.safeOpenObject())->isHighlighted());
        QVERIFY(run(32840));
        QCOMPARE(int(editor()->workingSSet()->numEntities()), 0);
        for (const OdDbObjectId& id : modelIds())
            QVERIFY(!OdDbEntityPtr(id.safeOpenObject())->isHighlighted());
    }

    void hideAndShow()
    {
        reopen();
        // The vector follows model space order, so lines[0], lines[1] and lines[3] are the
        // fixture's first, second and fourth lines.
        const std::vector<OdDbObjectId> lines = modelIds(OdDbLine::desc());
        select({});
        // With nothing selected, both 32839 and 32838 report disabled.
        QVERIFY(!enabled(32839));
        QVERIFY(!enabled(32838));
        select({lines[0], lines[1]});
        QVERIFY(enabled(32839));
        // 32839 hides the two selected lines, leaving 8 of 10 visible; 32842 makes all ten visible
        // again.
        QVERIFY(run(32839));
        QCOMPARE(visibleCount(), 8);
        QCOMPARE(OdDbEntityPtr(lines[0].safeOpenObject())->visibility(), OdDb::kInvisible);
        QVERIFY(run(32842));
        QCOMPARE(visibleCount(), 10);

        select({lines[3]});
        // 32838 hides everything except the selection: of the 10 entities, only lines[3] stays
        // visible.
        QVERIFY(run(32838));
        QCOMPARE(visibleCount(), 1);
        QCOMPARE(OdDbEntityPtr(lines[3].safeOpenObject())->visibility(), OdDb::kVisible);
        QVERIFY(run(32842));
        QCOMPARE(visibleCount(), 10);
    }

    void explodeAndThickness()
    {
        reopen();
        const std::vector<OdDbObjectId> polylines = modelIds(OdDbPolyline::desc());
        QCOMPARE(int(polylines.size()), 2);
        select({polylines[0]});
        QSignalSpy output(m_doc.data(), &CSketvonDoc::output);
        // 32815 explodes the selected polyline. Its two segments become lines (8 + 2 = 10) and the
        // polyline is erased. The first text the document outputs must be exactly the one compared
        // below.
        QVERIFY(run(32815));
        QVERIFY(!output.isEmpty());
        QCOMPARE(output.first().at(0).toString(), QStringLiteral("命令: UnselectObject"));
        QVERIFY(polylines[0].openObject().isNull()); // erased
        QCOMPARE(int(modelIds(OdDbLine::desc()).size()), 10);

        select({polylines[1]});
        // 32843 sets a thickness of 3000 on the selected polyline and appends three lines to model
        // space.
        QVERIFY(run(32843));
        QCOMPARE(OdDbPolylinePtr(polylines[1].safeOpenObject())->thickness(), 3000.0);
        const std::vector<OdDbObjectId> lines = modelIds(OdDbLine::desc());
        // The 10 lines left after the explode plus the three just added give 13.
        QCOMPARE(int(lines.size()), 13);
        // The three new lines lie in the plane x = 0, whatever the polyline's position. Two run
        // 1000 along y at z 0 and z 500, joined at y 1000 by one running 500 along z.
        const OdGePoint3d expected[3][2] = {{{0, 0, 0}, {0, 1000, 0}}, {{0, 1000, 0}, {0, 1000, 500}},
                                            {{0, 0, 500}, {0, 1000, 500}}};
        for (int i = 0; i < 3; ++i) {
            OdDbLinePtr line = lines[lines.size() - 3 + std::size_t(i)].safeOpenObject();
            QVERIFY(line->startPoint().isEqualTo(expected[i][0]));
            QVERIFY(line->endPoint().isEqualTo(expected[i][1]));
        }
        // The thickness command leaves the working set empty.
        QCOMPARE(int(editor()->workingSSet()->numEntities()), 0);

        // An array reference too large to come apart stays whole, and says so.
        OdDbObjectId arrayId;
        {
            // Builds a one-line block and a 32767 by 32767 multi-insert of it at unit spacing,
            // 32767² = 1,073,676,289 copies. The enclosing braces release every write-opened
            // pointer before the command runs.
            OdDbBlockTablePtr blocks = db()->getBlockTableId().safeOpenObject(OdDb::kForWrite);
            OdDbBlockTableRecordPtr tick = OdDbBlockTableRecord::createObject();
            tick->setName(OD_T("TICK"));
            const OdDbObjectId tickId = blocks->add(tick);
            OdDbLinePtr line = OdDbLine::createObject();
            line->setEndPoint(OdGePoint3d(0.5, 0, 0));
            tick->appendOdDbEntity(line);
            OdDbBlockTableRecordPtr model = db()->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
            OdDbMInsertBlockPtr array = OdDbMInsertBlock::createObject();
            array->setBlockTableRecord(tickId);
            array->setRows(32767);
            array->setColumns(32767);
            array->setRowSpacing(1.0);
            array->setColumnSpacing(1.0);
            arrayId = model->appendOdDbEntity(array);
        }
        select({arrayId});
        output.clear();
        // Exploding this array leaves it in the drawing and adds no line (still 13). Exactly one
        // output line must contain the phrase; on failure all lines are printed joined by '|'.
        QVERIFY(run(32815));
        QVERIFY(!arrayId.openObject().isNull());
        QCOMPARE(int(modelIds(OdDbLine::desc()).size()), 13);
        QStringList said;
        for (const QList<QVariant>& args : output)
            said << args.at(0).toString();
        QVERIFY2(said.filter(QStringLiteral("cannot be exploded")).size() == 1, qPrintable(said.join('|')));
    }

    // Save undoes nothing and writes nothing.
    void saveKeepsTheDrawing()
    {
        reopen();
        // Snapshot of the fixture's bytes on disk, taken before any edit.
        const QByteArray before = [this] {
            QFile file(m_path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // An undo record and a changed end point give the database something to undo. 57603 must
        // leave the undo, the edit and the file's bytes all as they were.
        db()->startUndoRecord();
        OdDbLinePtr line = modelIds(OdDbLine::desc())[0].safeOpenObject(OdDb::kForWrite);
        line->setEndPoint(OdGePoint3d(7, 7, 7));
        line.release();
        QVERIFY(db()->hasUndo());
        QVERIFY(run(57603));
        QVERIFY(db()->hasUndo());
        OdDbLinePtr after = modelIds(OdDbLine::desc())[0].safeOpenObject();
        QVERIFY(after->endPoint().isEqualTo(OdGePoint3d(7, 7, 7)));
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void standardViews_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<OdGeVector3d>("toCamera");
        // r = 1/√3 ≈ 0.577 makes (±r, ±r, r) a unit vector, comparable with the normalized
        // direction standardViews computes.
        const double r = 1.0 / std::sqrt(3.0);
        // Each row pairs a command id with the expected unit vector from target to camera; for
        // example, top puts the camera on +z and front on −y.
        QTest::newRow("top 32820") << 32820 << OdGeVector3d(0, 0, 1);
        QTest::newRow("bottom 32823") << 32823 << OdGeVector3d(0, 0, -1);
        QTest::newRow("left 32821") << 32821 << OdGeVector3d(-1, 0, 0);
        QTest::newRow("right 32822") << 32822 << OdGeVector3d(1, 0, 0);
        QTest::newRow("front 32824") << 32824 << OdGeVector3d(0, -1, 0);
        QTest::newRow("back 32825") << 32825 << OdGeVector3d(0, 1, 0);
        QTest::newRow("left top 32849") << 32849 << OdGeVector3d(-r, r, r);
        QTest::newRow("right bottom 32850") << 32850 << OdGeVector3d(r, -r, r);
    }

    void standardViews()
    {
        QFETCH(int, id);
        QFETCH(OdGeVector3d, toCamera);
        OdGsView* view = m_doc->GetView()->GetGsView();
        QVERIFY(view);
        // Start from a turned camera, so that each button has something to change.
        view->setView(OdGePoint3d(10, 20, 30), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 1), 100, 80);
        const OdGePoint3d oldPosition = view->position();
        QVERIFY(run(id));
        // Normalizing position minus target makes the check independent of camera distance; on
        // failure the three components are printed.
        const OdGeVector3d direction = (view->position() - view->target()).normal();
        QVERIFY2(direction.isEqualTo(toCamera, OdGeTol(1e-6)),
                 qPrintable(QStringLiteral("%1 %2 %3").arg(direction.x).arg(direction.y).arg(direction.z)));
        // Only the top row checks target and up; with the starting camera at (10,20,30), the
        // expected target is (10,20,0).
        if (id == 32820) {
            // Top looks down on the plan below where the camera was, north up: the
            // target lies on the plan, not at the camera's old height.
            QVERIFY(view->target().isEqualTo(OdGePoint3d(oldPosition.x, oldPosition.y, 0.0)));
            QVERIFY(view->upVector().isEqualTo(OdGeVector3d(0, 1, 0)));
        }
    }

    void zoomInAndOut()
    {
        OdGsView* view = m_doc->GetView()->GetGsView();
        // Starting from the camera standardViews left, 32817 halves the field width and 32818
        // doubles it. In once and out twice gives width / 2 · 2 · 2 = 2 · width, and the tolerance
        // scales with width.
        const double width = view->fieldWidth();
        QVERIFY(run(32817));
        QVERIFY(qAbs(view->fieldWidth() - width / 2) < 1e-9 * width);
        QVERIFY(run(32818));
        QVERIFY(run(32818));
        QVERIFY(qAbs(view->fieldWidth() - width * 2) < 1e-9 * width);
    }

    void zoomWindow()
    {
        OdGsView* view = m_doc->GetView()->GetGsView();
        // Plan view centred on (50,50) with a 100 by 80 field. The first window, (10,0)-(10,40),
        // has no width, and target and field width must stay unchanged.
        view->setView(OdGePoint3d(50, 50, 1), OdGePoint3d(50, 50, 0), OdGeVector3d(0, 1, 0), 100, 80);
        const double width = view->fieldWidth();
        OdGePoint3d first(10, 0, 0);
        OdGePoint3d second(10, 40, 0);
        CSketvonDoc::zoomWindow(first, second, view);
        QVERIFY(view->target().isEqualTo(OdGePoint3d(50, 50, 0)));
        QCOMPARE(view->fieldWidth(), width);

        // The window (40,40)-(60,50) fills the view in one direction at least.
        first = OdGePoint3d(40, 40, 0);
        second = OdGePoint3d(60, 50, 0);
        // The window is 20 wide and 10 high with centre (50,45). The smaller of fieldWidth/20 and
        // fieldHeight/10 being 1 means it spans the view exactly along one axis and fits inside
        // along the other.
        CSketvonDoc::zoomWindow(first, second, view);
        QVERIFY(view->target().isEqualTo(OdGePoint3d(50, 45, 0)));
        const double fill = std::min(view->fieldWidth() / 20.0, view->fieldHeight() / 10.0);
        QVERIFY2(qAbs(fill - 1.0) < 1e-6, qPrintable(QString::number(fill)));
        CSketvonDoc::zoomWindow(first, second, nullptr); // no view: nothing
    }

    // The second mark replaces the first; the layer is made red.
    void insertPointTwice()
    {
        reopen();
        const int before = int(modelIds(OdDbLine::desc()).size());
        // The command asks where the mark goes.
        const auto mark = [this](const QString& where) {
            // The script is loaded with the typed point and started before the command runs, so
            // the command's point prompt is answered. A mark counts only if the command was
            // handled and the script finished.
            CommandsTest::ViewScript script(m_doc->GetView());
            script.type(where);
            script.start();
            const bool handled = run(32794);
            return handled && script.finished();
        };
        QVERIFY(mark(QStringLiteral("10,10")));
        // Each mark adds two lines whose ids insertPointIds reports. After the second mark the
        // count is only two above before, and neither of the first two ids opens any more.
        const OdDbObjectIdArray first = m_doc->insertPointIds();
        QCOMPARE(int(first.size()), 2);
        QVERIFY(mark(QStringLiteral("20,20")));
        QCOMPARE(int(modelIds(OdDbLine::desc()).size()), before + 2);
        for (const OdDbObjectId& id : first)
            QVERIFY(id.openObject().isNull());
        OdDbLayerTablePtr layers = db()->getLayerTableId().safeOpenObject();
        // The layer must exist under this name, with colour index 1.
        const OdDbObjectId layerId = layers->getAt(OdString(OD_T("insertpoint")));
        QVERIFY(!layerId.isNull());
        QCOMPARE(int(OdDbLayerTableRecordPtr(layerId.safeOpenObject())->colorIndex()), 1);
    }

    void unknownNames_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        const struct {
            int id;
            const char* name;
        } rows[] = {{32808, "Line"},      {32827, "Point"},   {32812, "Circle"},  {32790, "Text"},
                    {32829, "Array"},     {32792, "Box"},     {32828, "Sphere"},  {32836, "Arrayedit"},
                    {32834, "Join"},      {32833, "Mirror"},  {32830, "Move"},    {32837, "Reverse"},
                    {32831, "Rotate"},    {32832, "Scale"},   {32835, "Txtexp"},  {32855, "AddSectionVertex"}};
        for (const auto& row : rows)
            QTest::newRow(row.name) << row.id << QString::fromLatin1(row.name);
    }

    void unknownNames()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        QSignalSpy output(m_doc.data(), &CSketvonDoc::output);
        // run must still return true. The expected unknown-command line is searched for among all
        // output lines, which are printed joined by '|' on failure.
        QVERIFY(run(id));
        QStringList lines;
        for (const QList<QVariant>& args : output)
            lines << args.at(0).toString();
        QVERIFY2(lines.contains(QStringLiteral("Unknown command '%1'").arg(name)), qPrintable(lines.join('|')));
    }

    // 32802 runs the layer manager on the drawing; its Cancel keeps the drawing as it was.
    void layerManager()
    {
        reopen();
        QString title;
        // The manager is modal, so run blocks. The timer set up beforehand polls every 10 ms until
        // the manager is the active modal widget, then records its title, adds a layer and
        // rejects.
        QTimer::singleShot(0, [&title] {
            std::function<void()> drive = [&title, &drive] {
                auto* manager = qobject_cast<OdaLayerPropManagerDlg*>(QApplication::activeModalWidget());
                if (manager == nullptr) {
                    QTimer::singleShot(10, drive);
                    return;
                }
                title = manager->windowTitle();
                manager->OnNewLayer();
                manager->reject();
            };
            drive();
        });
        // Counts the layers before the dialog; a layer added and then cancelled must leave the
        // count unchanged.
        const int layersBefore = [this] {
            int n = 0;
            OdDbLayerTablePtr layers = db()->getLayerTableId().safeOpenObject();
            for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step())
                ++n;
            return n;
        }();
        QVERIFY(run(32802));
        QCOMPARE(title, QStringLiteral("图层管理"));
        int layersAfter = 0;
        OdDbLayerTablePtr layers = db()->getLayerTableId().safeOpenObject();
        for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step())
            ++layersAfter;
        QCOMPARE(layersAfter, layersBefore);
    }

    // Without the ribbon's box and list the folder, export and layout ids do nothing;
    // with a ribbon that has them, they use them.
    void ribbonFields()
    {
        reopen();
        // The writer lives on the stack; it is detached from the document and the default ribbon
        // reloaded at the end of the case.
        RecordingWriter writer;
        m_doc->setSpreadsheetWriter(&writer);
        select({modelIds()[0]});
        // Without the ribbon fields, 32799 never reaches the writer and 32774 leaves the current
        // layout unchanged. 32804 still opens the chooser, whose title is checked, but the answer
        // has no box to land in.
        QVERIFY(run(32799));
        QCOMPARE(writer.calls, 0);
        const OdDbObjectId layoutBefore = db()->currentLayoutId();
        QVERIFY(run(32774));
        QCOMPARE(db()->currentLayoutId(), layoutBefore);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Chosen")));
        const QString chosen = QDir(m_dir.filePath(QStringLiteral("Chosen"))).canonicalPath();
        QString title;
        answerFolderChooser(chosen, &title);
        QVERIFY(run(32804)); // the folder has nowhere to go
        QCOMPARE(title, QStringLiteral("选择输出文件路径"));

        // Adds an edit box with id 32800 and a combo box with id 32774 to the first panel, then
        // loads the table. findWidget must find both, and no widget for SetupSnapCommand.
        Frame::RibbonTable table = Frame::ribbonTable308();
        Frame::RibbonButton box;
        box.id = 32800;
        box.kind = Frame::RibbonButton::EditBox;
        Frame::RibbonButton list;
        list.id = 32774;
        list.kind = Frame::RibbonButton::ComboBox;
        table.categories[0].panels[0].buttons << box << list;
        Frame::RibbonBar* bar = frame()->loadRibbon(table);
        auto* edit = qobject_cast<QLineEdit*>(bar->findWidget(32800));
        auto* combo = qobject_cast<QComboBox*>(bar->findWidget(32774));
        QVERIFY(edit && combo);
        QVERIFY(!bar->findWidget(CSketvonView::SetupSnapCommand));

        // With the box present, the accepted folder becomes its text; a cancelled chooser leaves
        // that text alone.
        answerFolderChooser(chosen, &title);
        QVERIFY(run(32804));
        QCOMPARE(edit->text(), chosen);
        answerFolderChooser(QString(), &title); // cancelled: the box keeps its text
        QVERIFY(run(32804));
        QCOMPARE(edit->text(), chosen);

        // This folder does not exist yet. Export must create it and target the drawing's base
        // name, giving <folder>/ten.xls, with the one selected entity.
        const QString folder = m_dir.filePath(QStringLiteral("Out/2024"));
        edit->setText(folder);
        QVERIFY(run(32799));
        QCOMPARE(writer.calls, 1);
        QCOMPARE(writer.members, OdUInt32(1));
        QCOMPARE(writer.path, folder + QStringLiteral("/ten.xls"));
        QVERIFY(QFileInfo(folder).isDir());

        // One item per layout id, so combo index 1 maps to layoutIds()[1], which 32774 then makes
        // current.
        QVERIFY(m_doc->layoutIds().size() >= 2);
        for (int i = 0; i < int(m_doc->layoutIds().size()); ++i)
            combo->addItem(QStringLiteral("layout %1").arg(i));
        combo->setCurrentIndex(1);
        QVERIFY(run(32774));
        QCOMPARE(db()->currentLayoutId(), m_doc->layoutIds()[1]);

        // Detaches the stack writer and restores the default ribbon so later cases see the usual
        // frame.
        m_doc->setSpreadsheetWriter(nullptr);
        frame()->loadRibbon(Frame::ribbonTable308());
    }

    // 32805 hands the drawing's folder, not the drawing, to the desktop.
    void showDrawingFolder()
    {
        reopen();
        RecordingDesktop desktop;
        // The recording desktop is installed only around the call and reset to null before it goes
        // out of scope. The expected path is the drawing's absolute directory with a trailing
        // slash.
        Brevik::Pav::Platform::setDesktopPlatform(&desktop);
        const bool handled = run(32805);
        Brevik::Pav::Platform::setDesktopPlatform(nullptr);
        QVERIFY(handled);
        QCOMPARE(desktop.shown, QStringList{QFileInfo(m_path).absolutePath() + QLatin1Char('/')});
    }
};

int main(int argc, char* argv[])
{
    // Installs the test message handler and keeps the handler it replaced in
    // TrvTest::previousHandler.
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    // The application sees only the program name, so it does not consume the test's options; the
    // full argc and argv go to TrvTest::exec.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    // The application is constructed before the test object, since every helper reaches it through
    // CSketvonApp::instance.
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    TestViewerDocCommands test;
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}
#include "tst_viewerdoccommands.moc"
