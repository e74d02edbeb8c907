// The viewer's application object and drawing document in one process: opening,
// the launch document's layouts, the command executor, markup coordinates, closing,
// and the application's own commands.

#include "DocumentManager.h"
#include "ForeignDrawing.h"
#include "ExDbCommandContext.h"
#include "MainFrm.h"
#include "OdDbBlockTable.h"
#include "OdDbDictionary.h"
#include "OdDbDxfReader.h"
#include "OdDbDxfWriter.h"
#include "OdDbLayout.h"
#include "OdDbMText.h"
#include "OdDbSymbolTable.h"
#include "OdDbTables.h"
#include "OdDbText.h"
#include "OdEdCommandStack.h"
#include "OdEdExceptions.h"
#include "OdError.h"
#include "OdGsLayoutHelper.h"
#include "OutputWnd.h"
#include "ViewerOffline.h"
#include "SketvonApp.h"
#include "SketvonCommands.h"
#include "SketvonDoc.h"
#include "TestMain.h"
#include "AboutDlg.h"
#include "ContextMenus.h"
#include "LayerDialogs.h"
#include "OdDbLayerTable.h"
#include "StringConvert.h"
#include "dialogs/MessageBox.h"
#include "dialogs/StringTable.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

using Frame::MessageBoxRecorder;

// Runs the viewer's application object and its drawing documents inside one test process, with the
// application built in main from the program name alone and the test object driving it.
// initTestCase starts the application once, and every later test works on that shared instance:
// its document manager, comparison slots, launch information and command stack. The helpers write
// DXF fixtures into a temporary folder, open documents through the application, and answer modal
// dialogs from zero-delay timers, because those dialogs run their own event loops. Qt Test runs
// the slots in declaration order, so the test that closes the last document comes last, and
// cleanupTestCase removes the test commands before ExitInstance. The metatype declaration lets
// OdGeExtents3d serve as a data column in markupCoordinates_data.
Q_DECLARE_METATYPE(OdGeExtents3d)

namespace {

// The group name that every scripted command reports, which keeps it apart from the application's
// own command group that sketvonCommandsOnStack filters on.
constexpr const OdChar* kTestGroup = OD_T("ViewerDocumentTest");

// A test command that runs a piece of code in its context.
class ScriptedCommand : public OdEdCommand {
public:
    // The body may be empty, and execute then only counts the run.
    ScriptedCommand(const OdChar* name, std::function<void(OdEdCommandContext*)> body)
        : m_name(name), m_body(std::move(body))
    {
    }
    const OdString groupName() const override { return OdString(kTestGroup); }
    const OdString globalName() const override { return m_name; }
    void execute(OdEdCommandContext* context) override
    {
        // The count goes up before the body runs, so a run whose body throws is still counted.
        ++runs;
        if (m_body)
            m_body(context);
    }
    // The number of times the command stack has run this command, read by tests that check a
    // repeated command.
    int runs = 0;

private:
    OdString m_name;
    std::function<void(OdEdCommandContext*)> m_body;
};

// Every test shares this instance: main constructs it and initTestCase starts it, so it is valid
// only after main has run.
CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

// Keeps the order of the command stack, so the test can compare it against the order in which the
// application registers its commands.
QStringList sketvonCommandsOnStack()
{
    QStringList names;
    for (const OdEdCommandPtr& command : odedRegCmds()->commands()) {
        if (command->groupName() == OdString(Sketvon::kCommandGroup))
            names << command->globalName().toQString();
    }
    return names;
}

// Drives the layer manager once it runs.
void whenLayerManager(const std::function<void(OdaLayerPropManagerDlg*)>& drive)
{
    // A zero-delay timer fires inside the nested event loop of the modal dialog that the command
    // opens. Until the layer manager is the active modal widget, the lambda schedules itself
    // again, so the drive function runs once and only on the manager.
    QTimer::singleShot(0, [drive] {
        auto* manager = qobject_cast<OdaLayerPropManagerDlg*>(QApplication::activeModalWidget());
        if (manager == nullptr) {
            whenLayerManager(drive);
            return;
        }
        drive(manager);
    });
}

QString sampleDir()
{
    // The environment variable overrides the build-time folder, so sample drawings can live
    // elsewhere without a rebuild.
    const QString configured = qEnvironmentVariable("SKETVON_SAMPLE_DIR");
    return configured.isEmpty() ? QStringLiteral(SKETVON_SAMPLE_DIR) : configured;
}

} // namespace

// Each private slot is one test. Tests that open documents close them again, so the document count
// seen by later tests stays predictable.
class TestViewerDocument : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // OdStaticRxObject commands are not freed by reference counting, so this vector owns them for
    // the whole run. Each one stays registered until cleanupTestCase removes it.
    std::vector<std::unique_ptr<OdStaticRxObject<ScriptedCommand>>> m_commands;

    // The command is registered as soon as it is made. A second command with the same name would
    // reach the stack as a duplicate registration.
    ScriptedCommand* addCommand(const OdChar* name, std::function<void(OdEdCommandContext*)> body)
    {
        m_commands.push_back(std::make_unique<OdStaticRxObject<ScriptedCommand>>(name, std::move(body)));
        odedRegCmds()->addCommand(m_commands.back().get());
        return m_commands.back().get();
    }

    // The application's New path makes a document with its view and frame. A null result ends the
    // run, since no test can go on without a document.
    CSketvonDoc* newDocument()
    {
        auto* document = qobject_cast<CSketvonDoc*>(app().newDocument());
        if (!document)
            qFatal("no new document");
        return document;
    }

    // A drawing with texts holding U+E530..U+E533 in model and paper space, a shape
    // file style and an extra layout "Extra".
    QString writeFixture(const QString& name)
    {
        // The text style table and both new styles are open for write. They are released before
        // the spaces are opened, so the objects are closed once they are added.
        OdDbDatabasePtr database = app().createDatabase(true, OdDb::kEnglish);
        OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(database->getTextStyleTableId().safeOpenObject(OdDb::kForWrite).get());
        OdDbTextStyleTableRecordPtr shapes = OdDbTextStyleTableRecord::createObject();
        shapes->setName(OdString("SHAPES"));
        shapes->setIsShapeFile(true);
        shapes->setFileName(OdString("ltypeshp.shx"));
        styles->add(shapes.get());
        OdDbTextStyleTableRecordPtr roman = OdDbTextStyleTableRecord::createObject();
        roman->setName(OdString("ROMAN"));
        roman->setFileName(OdString("romans.shx"));
        styles->add(roman.get());
        styles.release();
        shapes.release();
        roman.release();

        OdDbBlockTableRecordPtr model =
            OdDbBlockTableRecord::cast(database->getModelSpaceId().safeOpenObject(OdDb::kForWrite).get());
        OdDbTextPtr text = OdDbText::createObject();
        // Private-use characters in model space. symbolsAndFonts expects them back as %%131 after
        // loading, and the paper-space text, given the same kind of character, to stay as written.
        text->setTextString(OdString(QStringLiteral("A\uE531B\uE531")));
        text->setHeight(2.0);
        model->appendOdDbEntity(text.get());
        OdDbMTextPtr mtext = OdDbMText::createObject();
        mtext->setContents(OdString(QStringLiteral("\uE530 and \uE533")));
        model->appendOdDbEntity(mtext.get());
        model.release();
        OdDbBlockTableRecordPtr paper =
            OdDbBlockTableRecord::cast(database->getPaperSpaceId().safeOpenObject(OdDb::kForWrite).get());
        OdDbTextPtr paperText = OdDbText::createObject();
        paperText->setTextString(OdString(QStringLiteral("P\uE531")));
        paper->appendOdDbEntity(paperText.get());
        paper.release();
        // The extra layout gives the launch tests a third layout, "Extra", next to Model and
        // Layout1.
        database->createLayout(OdString("Extra"));

        // The file goes into the temporary folder, so it is removed with that folder when the test
        // object is destroyed. An existing file of the same name is written over.
        const QString path = m_dir.filePath(name);
        odDbWriteDxf(database.get(), OdString(path));
        return path;
    }

    // Returns the first text, or the first MText when mtext is set, in iteration order within the
    // given space, or "(none)" when the space has no entity of that kind.
    static QString textOf(OdDbDatabase* database, const OdDbObjectId& spaceId, bool mtext)
    {
        OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(spaceId.safeOpenObject().get());
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
            OdDbObjectPtr object = it->objectId().safeOpenObject();
            // The cast yields a null pointer for any other entity type, so each kind is matched by
            // its own cast.
            if (!mtext && !OdDbText::cast(object.get()).isNull())
                return OdDbText::cast(object.get())->textString().toQString();
            if (mtext && !OdDbMText::cast(object.get()).isNull())
                return OdDbMText::cast(object.get())->contents().toQString();
        }
        Q_UNUSED(database)
        return QStringLiteral("(none)");
    }

    // The new document is made before the others are closed, so at least one document stays open
    // throughout.
    void closeAll()
    {
        const QList<Frame::DocumentBase*> open = app().documentManager().documents();
        // Keep one document open so that closing does not end the program here.
        CSketvonDoc* keep = newDocument();
        for (Frame::DocumentBase* document : open)
            document->onCloseDocument();
        // Closed documents may be deleted later, so posted deferred deletes are run at once,
        // before anything else touches them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Q_UNUSED(keep)
    }

private slots:
    // The offline setting has to come before InitInstance, because startup already asks the
    // services for views.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The launch drawing asks the services for its views: none answers here.
        keepViewerOffline(m_dir);
        QVERIFY(app().InitInstance());
        // The test program does not lie beside the import program as the viewer does.
        OdDbDwgImportSettings import = odDbDwgImportSettings();
        import.importerDir = OdString(QStringLiteral(SKETVON_DWGIMPORT_DIR));
        // The import settings are read back, changed in one field and written again, so the other
        // import settings keep their values.
        odDbSetDwgImportSettings(import);
        // Startup leaves exactly one document open, and later tests count documents from there.
        QCOMPARE(app().documentManager().count(), 1);
        // A command that asks nothing, for the executor's own behaviour.
        addCommand(OD_T("ViewerTestQuiet"), [](OdEdCommandContext*) {});
    }

    void cleanup()
    {
        // Runs after every test, so a drawing opened by a later test is not taken for the launch
        // document and does not get the views set by an earlier test.
        app().GetLaunchInfo()->localPath.clear();
        app().GetLaunchInfo()->viewIdByName.clear();
    }

    void commandsAddedAndRemovedInOrder()
    {
        // The application's commands, in the order they are expected on the stack.
        const QStringList order{"SelectObject", "UnselectObject", "InsertPoint", "AddSectionBoundary",
                                "AddSectionBase", "AddStretch", "MeasurePP", "MoveStretch", "CircleTag",
                                "AddSectionCalEdge", "ZoomWin", "RectTag", "RectCloudTag", "TextTag",
                                "EllipseCloudTag", "ArrowTag", "CrossTag"};
        QCOMPARE(sketvonCommandsOnStack(), order);
        // Passing true unregisters the whole group, and false registers it again in the same
        // order.
        CSketvonApp::RegisterCommands(true);
        QCOMPARE(sketvonCommandsOnStack(), QStringList());
        CSketvonApp::RegisterCommands(false);
        QCOMPARE(sketvonCommandsOnStack(), order);
    }

    void compareSlots()
    {
        CSketvonDoc* document = newDocument();
        // Slot 3 lies outside the slots the test uses, 0 to 2. Setting it is expected to change
        // nothing, and the loop from -1 to 3 checks every slot is still empty.
        QVERIFY(!app().GetCompareDoc(3));
        app().SetCompareDoc(3, document);
        for (int slot = -1; slot < 4; ++slot)
            QVERIFY(!app().GetCompareDoc(slot));
        app().SetCompareDoc(2, document);
        QCOMPARE(app().GetCompareDoc(2), document);
        // Only New makes a comparison engine; the result document is such a one.
        QVERIFY(document->GetCompareEngine());
        QVERIFY(document->database());
        // Closing the document that sits in slot 2 is expected to empty that slot.
        document->onCloseDocument();
        QVERIFY(!app().GetCompareDoc(2));
    }

    void startWiring()
    {
        // Other paths are built by appending to the program folder, as symbolsAndFonts does with
        // "Fonts/", so the trailing slash is required.
        QVERIFY(app().GetExeDir().endsWith(QLatin1Char('/')));
        QCOMPARE(app().profile().recentFileCount(), 4);
        QCOMPARE(app().contextMenus().menuId(Frame::StringTable::text(306)), 119);
        QCOMPARE(app().contextMenus().menuId(Frame::StringTable::text(305)), 174);
        QVERIFY(qobject_cast<CMainFrame*>(app().mainFrame()));
        QVERIFY(app().mainFrame()->windowState() & Qt::WindowMaximized);
        QVERIFY(app().mainFrame()->acceptDrops());
        // With no launch revision the launch information reports "-1". markupState sets the value
        // and puts it back afterwards.
        QCOMPARE(app().GetLaunchInfo()->rev(), QStringLiteral("-1"));
    }

    void textsConvertWhole()
    {
        // 300 characters, so the conversion is checked on a string longer than a small fixed
        // buffer.
        const QString latin(300, QLatin1Char('x'));
        QCOMPARE(OdStringToCString(OdString(latin)), latin);
        const QString chinese = QStringLiteral("图纸标注文字测试一二三四五六七八九十百千万");
        QCOMPARE(OdStringToCString(OdString(chinese)), chinese);
    }

    void droppedDrawingOpens()
    {
        const QString path = writeFixture(QStringLiteral("dropped.dxf"));
        const int before = app().documentManager().count();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // The drop carries one local file URL, and the frame is expected to open that file as a
        // new document.
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the frame: the application's delivery of drops needs a drag in progress.
        static_cast<QObject*>(app().mainFrame())->event(&drop);
        QCOMPARE(app().documentManager().count(), before + 1);
        Frame::DocumentBase* document = app().documentManager().findByPath(path);
        QVERIFY(document);
        // Opened again from the recent files, the open document is activated instead.
        QCOMPARE(app().profile().recentFiles().value(0), path);
        // The dropped file is now the newest recent file. Routing the first recent-file command
        // with that path already open is expected to activate the document, so the count stays at
        // before plus one.
        QVERIFY(app().routeCommand(Frame::FrameApplication::FirstRecentFileCommand));
        QCOMPARE(app().documentManager().count(), before + 1);
        document->onCloseDocument();
    }

    void openCommandOpensTheChosenFile()
    {
        const QString path = writeFixture(QStringLiteral("chosen.dxf"));
        QStringList filters;
        // The lambda runs inside the file dialog's event loop, fills the path in and accepts. If
        // no file dialog is modal, it does nothing and the count check below fails.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            filters = dialog->nameFilters();
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
        QVERIFY(app().routeCommand(CSketvonApp::OpenCommand));
        // Three filters, matching the three name and pattern pairs in openFilterText.
        QCOMPARE(filters.size(), 3);
        Frame::DocumentBase* document = app().documentManager().findByPath(path);
        QVERIFY(document);
        document->onCloseDocument();
    }

    void aboutShowsNameAndVersion()
    {
        QString product;
        QString version;
        // Reads both labels and closes the dialog from inside its own event loop.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            product = dialog->findChild<QLabel*>(QStringLiteral("productLabel"))->text();
            version = dialog->findChild<QLabel*>(QStringLiteral("versionLabel"))->text();
            dialog->accept();
        });
        QVERIFY(app().routeCommand(CSketvonApp::AboutCommand));
        QCOMPARE(product, QStringLiteral("Corvela看图"));
        // The version label only has to contain the build's version string, so text around it is
        // allowed.
        QVERIFY2(version.contains(QLatin1String(SKETVON_VERSION)), qPrintable(version));
    }

    void helpWithoutAPageSaysSo()
    {
        // The test program's folder has no help page (the viewer's has).
        QVERIFY(app().helpPath().isEmpty());
        MessageBoxRecorder boxes;
        QVERIFY(app().routeCommand(CSketvonApp::HelpCommand));
        // Exactly one message box is expected when there is no help page.
        QCOMPARE(boxes.boxes().size(), std::size_t(1));
    }

    void openFilter()
    {
        // Name and pattern pairs separated by '|', with a doubled '|' at the end.
        QCOMPARE(CSketvonApp::openFilterText(),
                 QStringLiteral("DWG files (*.dwg)|*.dwg|DXF files (*.dxf)|*.dxf|All Files (*.*)|*.*||"));
    }

    void printSetupActsOnThePrinter()
    {
        QPrinter* printer = app().printer();
        QVERIFY(printer);
        // A second call returns the same printer object, which is the one the page setup dialog
        // must act on.
        QCOMPARE(app().printer(), printer);
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget());
            seen = dialog && dialog->printer() == printer;
            // The reject is queued so that it reaches the dialog through its running event loop,
            // after the check above has read the printer.
            if (QWidget* modal = QApplication::activeModalWidget())
                QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        });
        QVERIFY(app().routeCommand(Frame::FrameApplication::PrintSetupCommand));
        QVERIFY(seen);
    }

    void newCommandMakesAnEmptyDocument()
    {
        const int before = app().documentManager().count();
        QVERIFY(app().routeCommand(CSketvonApp::NewCommand));
        QCOMPARE(app().documentManager().count(), before + 1);
    }

    // Each row copies a sample, or writes raw bytes when no sample is named, under the name in
    // copyAs. An empty box column means the file must open; otherwise it holds the expected
    // message text and caption joined by '|'.
    void openByFileType_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QByteArray>("contents"); // of the file, where no sample is named
        QTest::addColumn<QString>("copyAs");
        QTest::addColumn<QString>("box");

        // The upper-case extension checks that file types are matched regardless of case.
        QTest::newRow(".DWG") << QStringLiteral("2018/Line.dwg") << QByteArray() << QStringLiteral("LINE.DWG") << QString();
        QTest::newRow(".DxF") << QStringLiteral("2018/Leader.dxf") << QByteArray() << QStringLiteral("Leader.DxF")
                              << QString();
        // A DXF file given the .dwf extension is expected to be refused by its extension alone,
        // whatever the file holds.
        QTest::newRow(".dwf") << QStringLiteral("2018/Leader.dxf") << QByteArray() << QStringLiteral("Leader.dwf")
                              << QStringLiteral("不识别的图形格式|错误");
        // The first bytes look like a drawing header while the rest is not a drawing, so reading
        // is expected to fail with a file error.
        QTest::newRow("unreadable .dwg") << QString() << QByteArray("AC1032 this is not a drawing")
                                         << QStringLiteral("broken.dwg")
                                         << QStringLiteral("Unable to read file|File Read Error");
        // As other programs write it (ForeignDrawing.h).
        QTest::newRow(".dxf with a style named where its handle belongs")
            << QString()
            << foreignDrawing()
            << QStringLiteral("other-program.dxf") << QString();
        // A view and a text whose glyphs no font engine can make (a thousand million
        // million units high, the smallest width factor above zero).
        QTest::newRow("text too thin for its height")
            << QStringLiteral(SKETVON_DAMAGED_DIR "/text-glyphs-too-thin.dxf") << QByteArray()
            << QStringLiteral("thin.dxf") << QString();
    }

    void openByFileType()
    {
        QFETCH(QString, sample);
        QFETCH(QByteArray, contents);
        QFETCH(QString, copyAs);
        QFETCH(QString, box);
        const QString path = m_dir.filePath(copyAs);
        // Removes any copy left by an earlier row, because QFile::copy does not overwrite an
        // existing file.
        QFile::remove(path);
        if (sample.isEmpty()) {
            QFile written(path);
            QVERIFY(written.open(QIODevice::WriteOnly));
            written.write(contents);
        } else {
            // Relative sample names are resolved against sampleDir, and absolute ones, such as the
            // damaged sample, are used as they are.
            const QString source = QFileInfo(sample).isAbsolute() ? sample : sampleDir() + "/" + sample;
            if (!QFileInfo::exists(source))
                QSKIP("sample drawings not present");
            QVERIFY(QFile::copy(source, path));
        }
        MessageBoxRecorder boxes;
        auto* document = qobject_cast<CSketvonDoc*>(app().openDocumentFile(path));
        if (box.isEmpty()) {
            QVERIFY(document);
            QVERIFY(document->database());
            QCOMPARE(boxes.boxes().size(), std::size_t(0));
            OdDbBlockTableRecordPtr model = document->database()->getModelSpaceId().safeOpenObject();
            QVERIFY(model->numEntities() > 0);
            // The drawing is painted in the view it opened with.
            CSketvonView* view = document->GetView();
            QVERIFY(view);
            // Grabbing the view paints it, so a drawing that the view cannot draw shows up here as
            // well as at loading.
            QVERIFY(!view->grab().toImage().isNull());
            document->onCloseDocument();
        } else {
            QVERIFY(!document);
            QCOMPARE(boxes.boxes().size(), std::size_t(1));
            // A refused file yields no document and one box, whose text and caption are compared
            // as one string.
            QCOMPARE(boxes.boxes().front().text + "|" + boxes.boxes().front().caption, box);
            QCOMPARE(boxes.boxes().front().icon, Frame::MessageIcon::Exclamation);
        }
    }

    void symbolsAndFonts()
    {
        const QString path = writeFixture(QStringLiteral("symbols.dxf"));
        auto* document = qobject_cast<CSketvonDoc*>(app().openDocumentFile(path));
        QVERIFY(document);
        OdDbDatabase* database = document->database();
        QCOMPARE(textOf(database, database->getModelSpaceId(), false), QStringLiteral("A%%131B%%131"));
        QCOMPARE(textOf(database, database->getModelSpaceId(), true), QStringLiteral("%%130 and %%133"));
        // The paper-space text keeps its private-use character.
        QCOMPARE(textOf(database, database->getPaperSpaceId(), false), QStringLiteral("P\uE531"));

        OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(database->getTextStyleTableId().safeOpenObject().get());
        const QString fonts = app().GetExeDir() + QStringLiteral("Fonts/");
        int checked = 0;
        for (OdDbSymbolTableIteratorPtr it = styles->newIterator(); !it->done(); it->step()) {
            OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::cast(it->getRecord().get());
            // A shape-file style keeps its own file name. Each other style is expected to point at
            // the program's eng.shx font and chn.shx big font.
            if (style->isShapeFile()) {
                QCOMPARE(style->fileName().toQString(), QStringLiteral("ltypeshp.shx"));
            } else {
                QCOMPARE(style->fileName().toQString(), fonts + QStringLiteral("eng.shx"));
                QCOMPARE(style->bigFontFileName().toQString(), fonts + QStringLiteral("chn.shx"));
            }
            ++checked;
        }
        // At least the standard style plus the fixture's two, SHAPES and ROMAN.
        QVERIFY(checked >= 3);
        // Not the launch document: no tabs, no lineweights switched on.
        QCOMPARE(document->layoutIds().size(), 0u);
        QVERIFY(!database->getLWDISPLAY());
        document->onCloseDocument();
    }

    void launchDocumentLayouts()
    {
        const QString path = writeFixture(QStringLiteral("launch.dxf"));
        CLaunchInfo* launch = app().GetLaunchInfo();
        // Marks the fixture as the launch document, whose named views give it layout tabs.
        launch->localPath = CLaunchInfo::launchPath(path);
        launch->viewIdByName.insert(QStringLiteral("model"), QStringLiteral("v-model"));
        launch->viewIdByName.insert(QStringLiteral("layout1"), QStringLiteral("v-layout1"));
        // The path as another spelling of the same file: cleaned, it is the launch file.
        const QString spelled = m_dir.path() + QStringLiteral("/./sub/../launch.dxf");
        QDir(m_dir.path()).mkdir(QStringLiteral("sub"));
        auto* document = qobject_cast<CSketvonDoc*>(app().openDocumentFile(spelled));
        QVERIFY(document);
        // Views come in asynchronously, so the test waits up to a minute for the document to stop
        // waiting for them.
        QTRY_VERIFY_WITH_TIMEOUT(!document->viewsPending(), 60000);
        OdDbDatabase* database = document->database();
        // Two views are named, model and layout1, so two tabs are expected, with Model first.
        QCOMPARE(document->layoutIds().size(), 2u);
        const OdDbObjectId model = document->layoutIds()[0];
        const OdDbObjectId layout1 = document->layoutIds()[1];
        OdDbLayoutPtr modelLayout = OdDbLayout::cast(model.safeOpenObject().get());
        OdDbLayoutPtr paperLayout = OdDbLayout::cast(layout1.safeOpenObject().get());
        QCOMPARE(modelLayout->getBlockTableRecordId(), database->getModelSpaceId());
        QCOMPARE(paperLayout->getLayoutName().toQString(), QStringLiteral("Layout1"));
        QCOMPARE(database->currentLayoutId(), model);
        QVERIFY(modelLayout->getPSLTSCALE());
        QVERIFY(paperLayout->getPSLTSCALE());
        QVERIFY(database->getLWDISPLAY());
        QCOMPARE(document->mainFrame(), qobject_cast<CMainFrame*>(app().mainFrame()));
        // Releases the layouts before closing, so no open object outlives its document.
        modelLayout.release();
        paperLayout.release();
        document->onCloseDocument();
    }

    // The launch drawing's tabs as its views come: the tab selected names the layout
    // shown, also when the service names no model view (the drawing's current layout
    // then has no tab, and the first tab's layout is the one shown).
    void launchTabNamesTheLayoutShown_data()
    {
        QTest::addColumn<QStringList>("views");
        QTest::addColumn<QString>("shown");
        // Model and a sheet: Model is shown. Sheets only: Model has no tab, and the first sheet,
        // Layout1, is shown. One sheet: Extra.
        QTest::newRow("model and a sheet") << QStringList{QStringLiteral("model"), QStringLiteral("layout1")}
                                           << QStringLiteral("Model");
        QTest::newRow("sheets only") << QStringList{QStringLiteral("layout1"), QStringLiteral("extra")}
                                     << QStringLiteral("Layout1");
        QTest::newRow("one sheet") << QStringList{QStringLiteral("extra")} << QStringLiteral("Extra");
    }

    void launchTabNamesTheLayoutShown()
    {
        QFETCH(QStringList, views);
        QFETCH(QString, shown);
        // Each row writes its own file, named after its views, so no row reopens a document that
        // an earlier row left behind.
        const QString path = writeFixture(QStringLiteral("tabs-%1.dxf").arg(views.join(QLatin1Char('-'))));
        CLaunchInfo* launch = app().GetLaunchInfo();
        launch->localPath = CLaunchInfo::launchPath(path);
        for (const QString& view : views)
            launch->viewIdByName.insert(view, QStringLiteral("v-") + view);
        // A QPointer, because the document may be deleted while the test waits for its views, and
        // the wait and the check that follows must see that.
        const QPointer<CSketvonDoc> document = qobject_cast<CSketvonDoc*>(app().openDocumentFile(path));
        QVERIFY(document);
        QTRY_VERIFY_WITH_TIMEOUT(!document || !document->viewsPending(), 60000);
        QVERIFY(document);
        auto* frame = qobject_cast<CMainFrame*>(app().mainFrame());
        QVERIFY(frame && frame->outputWnd());
        CMyMFCTabCtrl* tabs = frame->outputWnd()->tabs();
        QCOMPARE(tabs->count(), views.size());
        QCOMPARE(tabs->tabText(tabs->currentIndex()), shown);
        const OdDbObjectId current = document->database()->currentLayoutId();
        OdDbLayoutPtr layout = OdDbLayout::cast(current.safeOpenObject().get());
        QCOMPARE(layout->getLayoutName().toQString(), shown);
        // The current tab, the database's current layout and the view's device must all name the
        // same layout.
        QVERIFY(tabs->layoutIdAt(tabs->currentIndex()) == current);
        CSketvonView* view = document->GetView();
        QVERIFY(view && view->device());
        QVERIFY(view->device()->layoutId() == current);
        layout.release();
        document->onCloseDocument();
    }

    // The layer manager on a real drawing opened as the launch file with the views the
    // service names for it: in model space, then on a paper layout.
    void layerManagerOnSample()
    {
        const QString sample = sampleDir() + QStringLiteral("/2000/TS1.dwg");
        // Without Node the DWG importer cannot run, so the test is skipped instead of failing.
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            QSKIP("Node is not installed: DWG files cannot be imported");
        if (!QFileInfo(sample).isFile())
            QSKIP("the sample drawings are not present");
        const QString path = m_dir.filePath(QStringLiteral("TS1.dwg"));
        QVERIFY(QFile::copy(sample, path));
        CLaunchInfo* launch = app().GetLaunchInfo();
        launch->localPath = CLaunchInfo::launchPath(path);
        for (const char* name : {"model", "layout1", "layout2"})
            launch->viewIdByName.insert(QString::fromLatin1(name), QStringLiteral("v-") + QString::fromLatin1(name));
        auto* document = qobject_cast<CSketvonDoc*>(app().openDocumentFile(path));
        QVERIFY(document);
        QTRY_VERIFY_WITH_TIMEOUT(!document->viewsPending(), 60000);
        // Three views were named, so three tabs are expected.
        QCOMPARE(document->layoutIds().size(), 3u);
        int layers = 0;
        {
            OdDbLayerTablePtr table = document->database()->getLayerTableId().safeOpenObject();
            for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
                ++layers;
        }
        QVERIFY(layers > 1);

        // Answers the manager dialog through whenLayerManager, records its column and row counts,
        // saves a screenshot when SKETVON_SCREENSHOT_DIR is set, and rejects it. It returns what
        // the document's command handler returns.
        auto runManager = [document](const QString& shot, int* columns, int* rows) {
            whenLayerManager([=](OdaLayerPropManagerDlg* manager) {
                *columns = manager->columnCount();
                *rows = manager->layerList()->topLevelItemCount();
                const QString dir = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
                if (!dir.isEmpty() && QDir().mkpath(dir))
                    manager->grab().save(QDir(dir).filePath(shot + QStringLiteral(".png")));
                manager->reject();
            });
            return document->handleCommand(32802);
        };
        int columns = 0;
        int rows = 0;
        QVERIFY(runManager(QStringLiteral("layers-ts1-model"), &columns, &rows));
        // The manager is expected to show 12 columns in model space and 18 on a paper layout, with
        // one row per layer in either case.
        QCOMPARE(columns, 12);
        QCOMPARE(rows, layers);

        // Switching to the second layout turns TILEMODE off, which puts the drawing in paper
        // space.
        document->SwitchLayout(1);
        QVERIFY(!document->database()->getTILEMODE());
        QVERIFY(runManager(QStringLiteral("layers-ts1-paper"), &columns, &rows));
        QCOMPARE(columns, 18);
        QCOMPARE(rows, layers);
        document->onCloseDocument();
    }

    void executorRuns()
    {
        CSketvonDoc* document = newDocument();
        QSignalSpy output(document, &CSketvonDoc::output);
        // Nothing to repeat yet. ViewerTestQuiet asks nothing.
        QVERIFY(!document->ExecuteCommand(QStringLiteral(" ViewerTestQuiet")));
        // A line starting with a space, before any command has run, is expected to give the
        // no-command hint and return false.
        QCOMPARE(output.takeFirst().at(0).toString(), CSketvonDoc::kNoCommandHint);

        // Text after the command name is not part of the name: lastCommand records only
        // ViewerTestQuiet.
        QVERIFY(document->ExecuteCommand(QStringLiteral("ViewerTestQuiet 10")));
        QCOMPARE(document->lastCommand(), QStringLiteral("ViewerTestQuiet"));
        // Echoed once: a second echo after the run would read as another command.
        QCOMPARE(output.size(), 1);
        QCOMPARE(output.at(0).at(0).toString(), QStringLiteral("命令: ViewerTestQuiet"));
        output.clear();

        // Each run multiplies LTSCALE by 4, so the value shows how many runs took effect and how
        // many were undone.
        ScriptedCommand* scale = addCommand(OD_T("ViewerTestScale"), [](OdEdCommandContext* context) {
            OdDbCommandContextPtr db = OdDbCommandContext::cast(context);
            db->database()->setLTSCALE(db->database()->getLTSCALE() * 4.0);
        });
        const double before = document->database()->getLTSCALE();
        // The name is found regardless of case. With echo off (false), nothing is sent to output.
        QVERIFY(document->ExecuteCommand(QStringLiteral("viewertestscale"), false));
        QCOMPARE(output.size(), 0);
        QCOMPARE(document->database()->getLTSCALE(), before * 4.0);
        // A blank line repeats it.
        QVERIFY(document->ExecuteCommand(QStringLiteral("\t"), false));
        QCOMPARE(scale->runs, 2);
        // The database undoes each run as one record.
        document->database()->undo();
        // One undo takes away only the second run: for example, 1.0 becomes 16.0 after two runs,
        // goes back to 4.0 after the first undo, and back to 1.0 after the second.
        QCOMPARE(document->database()->getLTSCALE(), before * 4.0);
        document->database()->undo();
        QCOMPARE(document->database()->getLTSCALE(), before);

        // An unknown command returns true and reports its name.
        QVERIFY(document->ExecuteCommand(QStringLiteral("NoSuchCommand x")));
        QCOMPARE(output.last().at(0).toString(), QStringLiteral("Unknown command 'NoSuchCommand'"));
        document->onCloseDocument();
    }

    void executorErrors()
    {
        CSketvonDoc* document = newDocument();
        QSignalSpy output(document, &CSketvonDoc::output);
        bool nestedResult = true;
        bool busyInside = false;
        // Checks from inside a running command that the document is busy, and that a nested
        // ExecuteCommand is refused and returns false.
        addCommand(OD_T("ViewerTestNested"), [&](OdEdCommandContext*) {
            busyInside = document->isBusy();
            nestedResult = document->ExecuteCommand(QStringLiteral("ViewerTestQuiet"));
        });
        addCommand(OD_T("ViewerTestOdError"), [](OdEdCommandContext*) { throw OdError(eInvalidExtents); });
        addCommand(OD_T("ViewerTestOther"), [](OdEdCommandContext*) { throw std::runtime_error("not a runtime error"); });
        addCommand(OD_T("ViewerTestPrompt"), [](OdEdCommandContext* context) {
            context->userIO()->getString(OdString("Name: "));
        });

        QVERIFY(document->ExecuteCommand(QStringLiteral("ViewerTestNested"), false));
        QVERIFY(busyInside);
        QVERIFY(!nestedResult);
        QVERIFY(!document->isBusy());

        // An OdError ends the command with false, and its description is reported after "Error: ".
        QVERIFY(!document->ExecuteCommand(QStringLiteral("ViewerTestOdError"), false));
        QVERIFY(!document->isBusy());
        QCOMPARE(output.last().at(0).toString(), QStringLiteral("Error: Invalid extents"));

        // Any other exception passes through ExecuteCommand to the caller, and the document must
        // still be left not busy.
        QVERIFY_EXCEPTION_THROWN(document->ExecuteCommand(QStringLiteral("ViewerTestOther"), false),
                                 std::runtime_error);
        QVERIFY(!document->isBusy());

        // "^C" typed at the view's prompt cancels it at the next key, which ends the
        // command with its error.
        QPointer<CSketvonView> view = document->GetView();
        QVERIFY(view);
        // Queued before the command runs, so the characters reach the view while the prompt waits
        // for input.
        QTimer::singleShot(0, view, [view] {
            for (const char c : {'^', 'C', 'x'})
                view->sendChar(c);
        });
        QVERIFY(!document->ExecuteCommand(QStringLiteral("ViewerTestPrompt"), false));
        QVERIFY(output.last().at(0).toString().startsWith(QLatin1String("Error: ")));
        QVERIFY(!document->isBusy());
        // The document accepts commands again after the cancelled prompt.
        QVERIFY(document->ExecuteCommand(QStringLiteral("ViewerTestQuiet"), false));
        document->onCloseDocument();
    }

    void executorWithoutAView()
    {
        // Made directly rather than through the application, so it has no view, frame or document
        // manager entry.
        CSketvonDoc document;
        QVERIFY(document.onNewDocument());
        QVERIFY(!document.GetView());
        QVERIFY(document.ExecuteCommand(QStringLiteral("ViewerTestQuiet")));
        QVERIFY(!document.ExecuteCommand(QStringLiteral("ViewerTestOdError")));
        // The same results as with a view: success, false on OdError, and true for an unknown
        // name.
        QVERIFY(document.ExecuteCommand(QStringLiteral("NoSuchCommand")));
        // Empty output and error strings must not fail when there is no view to show them.
        document.putString(OdString());
        document.putError(OdString());
        // With no view there is nothing to answer a prompt, so input requests end in OdEdCancel.
        QVERIFY_EXCEPTION_THROWN(document.getString(OdString("Prompt: ")), OdEdCancel);
        QVERIFY_EXCEPTION_THROWN(document.getPoint(OdString("Point: ")), OdEdCancel);
    }

    void busyDocumentKeepsItsFrame()
    {
        CSketvonDoc* document = newDocument();
        bool allowed = true;
        // Asked from inside the running command, the frame must refuse to close and show one box.
        addCommand(OD_T("ViewerTestClose"), [&](OdEdCommandContext*) { allowed = document->canCloseFrame(nullptr); });
        MessageBoxRecorder boxes;
        QVERIFY(document->ExecuteCommand(QStringLiteral("ViewerTestClose"), false));
        QVERIFY(!allowed);
        QCOMPARE(boxes.boxes().size(), std::size_t(1));
        QCOMPARE(boxes.boxes().front().text, QStringLiteral("命令正在执行，请先终止命令再退出"));
        QCOMPARE(boxes.boxes().front().caption, QStringLiteral("提示"));
        // Once the command has finished, the same question allows the close.
        QVERIFY(document->canCloseFrame(nullptr));
        document->onCloseDocument();
    }

    void commandContext()
    {
        CSketvonDoc* document = newDocument();
        ExDbCommandContext* context = document->cmdCtx(32800);
        // The context made for a given number is returned again by the call without one. Its
        // follow-up command starts at 0.
        QCOMPARE(document->cmdCtx(), context);
        QCOMPARE(context->followUpCommand(), 0);
        QCOMPARE(context->ownerDocument(), document);
        QCOMPARE(context->database(), document->database());
        // The context is its own user I/O: casting it to OdDbUserIO gives the same object as
        // userIO().
        OdDbUserIOPtr io = OdDbUserIO::cast(static_cast<OdDbCommandContext*>(context));
        QCOMPARE(io.get(), context->userIO());

        OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(document->database());
        set->append(document->database()->getModelSpaceId());
        context->setPICKFIRST(set.get());
        QCOMPARE(context->pickfirst().get(), set.get());
        // A null PICKFIRST clears the stored selection set.
        context->setPICKFIRST(nullptr);
        QVERIFY(context->pickfirst().isNull());
        QVERIFY(context->arbitraryData(OdString("missing")).isNull());

        // A context whose database argument is null. Its database() throws OdError with
        // eNoDatabase, and its base database is null.
        OdSmartPtr<ExDbCommandContext> empty = ExDbCommandContext::createObject(document, nullptr, document);
        QVERIFY_EXCEPTION_THROWN(empty->database(), OdError);
        try {
            empty->database();
        } catch (const OdError& error) {
            QCOMPARE(error.code(), eNoDatabase);
        }
        QVERIFY(!empty->baseDatabase());
        document->onCloseDocument();
    }

    void base64_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Input length modulo 3 decides the padding: one byte gives "==", two give "=", three give
        // none.
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("f") << QByteArray("f") << QStringLiteral("Zg==");
        QTest::newRow("fo") << QByteArray("fo") << QStringLiteral("Zm8=");
        QTest::newRow("foo") << QByteArray("foo") << QStringLiteral("Zm9v");
        // Bytes 00 FF FE check that bytes at or above 0x80 are not taken as negative.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe", 3) << QStringLiteral("AP/+");
    }

    void base64()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(Base64Encode(reinterpret_cast<const unsigned char*>(bytes.constData()),
                              bytes.size())
                     .toQString(),
                 text);
    }

    void markupCoordinates_data()
    {
        QTest::addColumn<OdGeExtents3d>("extents");
        QTest::addColumn<double>("unit");
        QTest::addColumn<double>("px");
        QTest::addColumn<double>("py");
        QTest::addColumn<int>("mx");
        QTest::addColumn<int>("my");

        // Its centre is (512, 256). At unit 2, point (100, 300) maps to ((100-512)/2, (300-256)/2)
        // = (-206, 22).
        const OdGeExtents3d wide(OdGePoint3d(0, 0, 0), OdGePoint3d(1024, 512, 0));
        QTest::newRow("wide") << wide << 2.0 << 100.0 << 300.0 << -206 << 22;
        // (511-512)/2 and (255-256)/2 are both -0.5, and truncation toward zero makes them 0.
        QTest::newRow("truncates toward zero") << wide << 2.0 << 511.0 << 255.0 << 0 << 0;
        // (-3-512)/2 = -257.5 becomes -257, and (-5-256)/2 = -130.5 becomes -130, truncated toward
        // zero, not rounded down.
        QTest::newRow("negative") << wide << 2.0 << -3.0 << -5.0 << -257 << -130;
        QTest::newRow("tall") << OdGeExtents3d(OdGePoint3d(-10, -2048, 0), OdGePoint3d(10, 0, 0)) << 4.0 << 0.0
                              << -1024.0 << 0 << 0;
        // Empty extents give unit 1 and a centre at the origin, so (3, 4) maps to itself.
        QTest::newRow("empty") << OdGeExtents3d() << 1.0 << 3.0 << 4.0 << 3 << 4;
        // A single-point extent gives unit 1 and centre (5, 5), so (7, 2) maps to (2, -3).
        QTest::newRow("zero size") << OdGeExtents3d(OdGePoint3d(5, 5, 0), OdGePoint3d(5, 5, 0)) << 1.0 << 7.0 << 2.0
                                   << 2 << -3;
        // Results beyond the int range are clamped to the int limits.
        QTest::newRow("far away") << wide << 2.0 << 1e300 << -1e300 << std::numeric_limits<int>::max()
                                  << std::numeric_limits<int>::min();
    }

    void markupCoordinates()
    {
        QFETCH(OdGeExtents3d, extents);
        QFETCH(double, unit);
        QFETCH(double, px);
        QFETCH(double, py);
        QFETCH(int, mx);
        QFETCH(int, my);
        CSketvonDoc* document = newDocument();
        document->setLayoutExtents(extents);
        QCOMPARE(document->markupUnit(), unit);
        // Starts at 1 so that a call leaving x and y unwritten fails every row but the two whose
        // expected values are 0, 0.
        int x = 1;
        int y = 1;
        document->DrawingToMarkupPoint(OdGePoint3d(px, py, 0), x, y);
        QCOMPARE(x, mx);
        QCOMPARE(y, my);
        // The reverse mapping is centre plus markup coordinate times unit, with z always 0.
        const OdGePoint3d back = document->MarkupToDrawingPoint(mx, my);
        const OdGePoint3d centre = document->markupCentre();
        QCOMPARE(back.x, centre.x + mx * unit);
        QCOMPARE(back.y, centre.y + my * unit);
        QCOMPARE(back.z, 0.0);
        QCOMPARE(document->MarkupToDrawingLength(3.0), 3.0 * unit);
        document->onCloseDocument();
    }

    void zoomLevel_data()
    {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("zoom");

        // Base 2 with scale 8 gives zoom 4. Rows with a zero, negative, NaN or infinite scale, or
        // a zero or NaN base, are expected to reset to level 1 and zoom 1.
        QTest::newRow("same") << 2.0 << 2.0 << 2 << 1.0;
        QTest::newRow("4x") << 2.0 << 8.0 << 4 << 4.0;
        QTest::newRow("2.5x") << 2.0 << 5.0 << 3 << 2.5;
        QTest::newRow("half") << 2.0 << 1.0 << 1 << 0.5;
        QTest::newRow("scale 0") << 2.0 << 0.0 << 1 << 1.0;
        QTest::newRow("scale negative") << 2.0 << -4.0 << 1 << 1.0;
        QTest::newRow("scale NaN") << 2.0 << std::nan("") << 1 << 1.0;
        QTest::newRow("scale infinite") << 2.0 << HUGE_VAL << 1 << 1.0;
        QTest::newRow("base 0") << 0.0 << 4.0 << 1 << 1.0;
        QTest::newRow("base NaN") << std::nan("") << 4.0 << 1 << 1.0;
        // A large but finite ratio, 1e300, is kept as the zoom.
        QTest::newRow("huge ratio") << 1e-10 << 1e290 << 998 << 1e290 / 1e-10;
        // 1e300 / 1e-300 overflows to infinity, so the row resets to level 1 and zoom 1.
        QTest::newRow("infinite ratio") << 1e-300 << 1e300 << 1 << 1.0;
    }

    void zoomLevel()
    {
        QFETCH(double, base);
        QFETCH(double, scale);
        QFETCH(int, level);
        QFETCH(double, zoom);
        // Without a view: a view sets the base from its own zoom to extents.
        CSketvonDoc document;
        QVERIFY(document.onNewDocument());
        // The true flag sets the base, and the false call then sets the current scale against it.
        document.UpdateZoomLevel(base, true);
        document.UpdateZoomLevel(scale, false);
        QCOMPARE(document.zoomState().level, level);
        QCOMPARE(document.zoomState().scale, zoom);
    }

    void markupState()
    {
        CSketvonDoc* document = newDocument();
        // A new document starts with markup revision 1, bound to this document, and an empty
        // markup list.
        QCOMPARE(document->GetCurrentMarkup()->rev, 1);
        QCOMPARE(document->GetCurrentMarkup()->GetDocument(), document);
        QCOMPARE(document->GetCurrentMarkup()->GetXData().document, document);
        QVERIFY(document->GetMarkupList()->GetMarkups().empty());
        QVERIFY(!CSketvonDoc::RequestViewToken(document));
        // A known revision: nothing is asked of a service.
        app().GetLaunchInfo()->setRev(QStringLiteral("3"));
        document->OnMarkupNew();
        QVERIFY(document->isMarkupEditing());
        {
            // Nothing to save: said, and the markup stays in edit mode.
            Frame::MessageBoxRecorder boxes;
            document->OnMarkupSave();
            QCOMPARE(int(boxes.boxes().size()), 1);
            QCOMPARE(boxes.boxes()[0].text, QStringLiteral("请至少输入一个批注图形"));
        }
        QVERIFY(document->isMarkupEditing());
        document->OnMarkupCancel();
        QVERIFY(!document->isMarkupEditing());
        app().GetLaunchInfo()->setRev(QStringLiteral("-1"));
        // Resets the shared markup pen, then checks its red colour and lineweight 35.
        InitMarkupPen();
        QCOMPARE(markupPenColor().red(), OdUInt8(255));
        QCOMPARE(markupPenColor().green(), OdUInt8(0));
        QCOMPARE(markupPenLineWeight(), 35);
        document->onCloseDocument();
    }

    void closingClearsEveryComparisonSlot()
    {
        const QString path = writeFixture(QStringLiteral("compare.dxf"));
        auto* document = qobject_cast<CSketvonDoc*>(app().openDocumentFile(path));
        QVERIFY(document);
        CSketvonDoc* other = newDocument();
        // The same document sits in two slots. Closing it must empty both and leave the other
        // document's slot as it was.
        app().SetCompareDoc(0, document);
        app().SetCompareDoc(1, document);
        app().SetCompareDoc(2, other);
        document->onCloseDocument();
        QVERIFY(!app().GetCompareDoc(0));
        QVERIFY(!app().GetCompareDoc(1));
        QCOMPARE(app().GetCompareDoc(2), other);
        other->onCloseDocument();
    }

    // Last: it ends the program's main frame.
    void closingTheLastDocumentEndsTheProgram()
    {
        QPointer<Frame::MainFrameBase> frame = app().mainFrame();
        QVERIFY(frame);
        const QList<Frame::DocumentBase*> open = app().documentManager().documents();
        QVERIFY(!open.isEmpty());
        // Closes every document but the last, and the frame must not start closing yet.
        for (int i = 0; i < open.size() - 1; ++i)
            open.at(i)->onCloseDocument();
        QVERIFY(frame && !frame->isClosing());
        open.last()->onCloseDocument();
        QCOMPARE(app().documentManager().count(), 0);
        // The frame closes asynchronously, or it may already be deleted, which the QPointer shows
        // as null.
        QTRY_VERIFY_WITH_TIMEOUT(!frame || frame->isClosing(), 60000);
    }

    void cleanupTestCase()
    {
        // The test commands are taken off the stack first, while the objects they point to are
        // still alive.
        for (const auto& command : m_commands)
            odedRegCmds()->removeCmd(command.get());
        QCOMPARE(app().ExitInstance(), 0);
        // ExitInstance returns 0 and leaves none of the application's commands on the stack.
        QCOMPARE(sketvonCommandsOnStack(), QStringList());
    }
};

int main(int argc, char* argv[])
{
    // Keeps the previous handler, so the test handler can pass messages on to it.
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    int qtArgc = 1;
    // Only the program name reaches the application, so test options in argv are not read as
    // application arguments. The full list goes to the test runner below.
    char* qtArgv[] = {argv[0], nullptr};
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    TestViewerDocument test;
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}

#include "tst_viewerdocument.moc"
