// Markup review in the program's own frame, document and view (800 x 600, offscreen):
// stored annotations drawn again and shown on their layout, the picture of a markup,
// saving against the local service with its failures, cancel, delete and the command
// update rules.

#include "CommandTarget.h"
#include "ExDbCommandContext.h"
#include "HttpKitSettings.h"
#include "KeptConnections.h"
#include "LaunchInfo.h"
#include "LocalService.h"
#include "MainFrm.h"
#include "Markup.h"
#include "NameDlg.h"
#include "OdDbBlockTable.h"
#include "OdDbDictionary.h"
#include "OdDbDxfWriter.h"
#include "OdDbEllipse.h"
#include "OdDbLayout.h"
#include "OdDbLine.h"
#include "OdDbPolyline.h"
#include "OdDbText.h"
#include "OdDbViewport.h"
#include "OdGsDevice.h"
#include "OdGsView.h"
#include "OutputWnd.h"
#include "ScriptedIO.h"
#include "ServiceConfig.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "SketvonView.h"
#include "TagCommands.h"
#include "TestMain.h"
#include "dialogs/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>

using CommandsTest::Answer;
using CommandsTest::ScriptedIO;
using corvela::localservice::Fault;
using corvela::localservice::LocalService;
using corvela::localservice::MarkupInfo;
using corvela::localservice::Options;
using corvela::localservice::RecordedRequest;

namespace {

// Dereferences CSketvonApp::instance() without a check; every test runs while the application made
// in main exists.
CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

// qobject_cast gives null when the main frame is no CMainFrame; paneLines and paneRefills use the
// result unchecked.
CMainFrame* frame()
{
    return qobject_cast<CMainFrame*>(app().mainFrame());
}

CLaunchInfo& launch()
{
    return *app().GetLaunchInfo();
}

// Lines in the output pane; a failed save or deletion is expected to add exactly one.
int paneLines()
{
    return frame()->outputWnd()->ownList()->count();
}

// How often the properties window has been refilled; a change to the markup list is expected to
// add one, a failure none.
int paneRefills()
{
    return frame()->GetPropertiesWnd()->updates();
}

// Returns default, empty extents when the id does not open as an entity, as after erasure, so a
// comparison against them fails rather than crashes.
OdGeExtents3d extentsOf(const OdDbObjectId& id)
{
    OdGeExtents3d extents;
    OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForRead).get());
    if (!entity.isNull())
        entity->getGeomExtents(extents);
    return extents;
}

// Compares x and y only, each within an absolute tolerance; z is ignored.
bool near(const OdGePoint3d& a, double x, double y, double tolerance = 1e-6)
{
    return std::fabs(a.x - x) <= tolerance && std::fabs(a.y - y) <= tolerance;
}

// Formats extents for failure messages as (min x, min y)-(max x, max y).
QString describe(const OdGeExtents3d& e)
{
    return QStringLiteral("(%1, %2)-(%3, %4)")
        .arg(e.minPoint().x)
        .arg(e.minPoint().y)
        .arg(e.maxPoint().x)
        .arg(e.maxPoint().y);
}

// A stored annotation as the service lists it: anchor in world pixels.
CAnnotation stored(int shapeType, int markupX, int markupY, double width, double height, double rotation = 0.0)
{
    CAnnotation annotation;
    annotation.shapeType = shapeType;
    annotation.worldPosition = {(markupX + 256) * 16, (256 - markupY) * 16};
    annotation.defaultSize = {width, height};
    annotation.rotation = rotation;
    return annotation;
}

// A markup as the list holds it, with its view id and annotations but no entities built yet.
CMarkup storedMarkup(const std::string& id, const std::string& viewId, std::vector<CAnnotation> annotations)
{
    CMarkup markup;
    markup.markupId = id;
    markup.GetXData().state.viewId = viewId;
    markup.GetXData().annotationList = std::move(annotations);
    return markup;
}

// A null id and one that no longer opens both count as erased.
bool erased(const OdDbObjectId& id)
{
    return id.isNull() || id.openObject(OdDb::kForRead).isNull();
}

} // namespace

// Every test starts from the fixture opened afresh as the launch drawing, with the first user,
// revision 1, a 32-bit screen depth and no markups on the service; the description dialog is
// modal, so a timer answers it.
class TestMarkupReview : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Started once; faults, delays and requests are reset around each test.
    std::unique_ptr<LocalService> m_service;
    QString m_path;
    // A QPointer, so it turns null once the document is deleted and reopen can tell whether there
    // is one to close.
    QPointer<CSketvonDoc> m_doc;
    std::string m_fileId;
    // Polls for the description dialog while OnMarkupSave blocks in it.
    QTimer m_dialogTimer;
    // Text the timer types into the dialog; an empty text makes it reject the dialog.
    QString m_description;
    // Set only when the timer found and answered a dialog, which tells a cancelled save from one
    // that never asked.
    bool m_dialogAnswered = false;

    OdDbDatabase* db() const { return m_doc->database(); }
    // Dereferences the document's current markup, the one being edited.
    CMarkup& current() const { return *m_doc->GetCurrentMarkup(); }
    std::vector<CAnnotation>& annotations() const { return current().GetXData().annotationList; }
    // The document's markup list; as a std::list it keeps pointers to its other entries valid
    // while one is removed, which deleteShownAndOthers relies on.
    std::list<CMarkup>& listed() const { return m_doc->GetMarkupList()->GetMarkups(); }

    // Lines bounding (-256,-256)-(256,256) in model space; Layout1's extents (0,0)-(1024,512).
    QString writeFixture()
    {
        // The model's extents are set to the lines' bounds and Layout1 gets its extents and one
        // viewport covering them; an empty path tells initTestCase that no Layout1 was found.
        OdDbDatabasePtr database = app().createDatabase(true, OdDb::kEnglish);
        OdDbBlockTableRecordPtr model = database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        const OdGePoint3d corners[4] = {{-256, -256, 0}, {256, -256, 0}, {256, 256, 0}, {-256, 256, 0}};
        for (int i = 0; i < 4; ++i) {
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(corners[i]);
            line->setEndPoint(corners[(i + 1) % 4]);
            model->appendOdDbEntity(line.get());
        }
        // Model space is closed before the layouts are opened for write.
        model.release();
        OdDbDictionaryPtr layouts = database->getLayoutDictionaryId(true).safeOpenObject(OdDb::kForRead);
        bool paper = false;
        for (OdDbDictionaryIteratorPtr it = layouts->newIterator(); !it->done(); it->next()) {
            OdDbLayoutPtr layout = OdDbLayout::cast(it->getObject(OdDb::kForWrite).get());
            if (layout.isNull())
                continue;
            // The model layout is recognised by its block, not by its name.
            if (layout->getBlockTableRecordId() == database->getModelSpaceId()) {
                layout->setEXTMIN(OdGePoint3d(-256, -256, 0));
                layout->setEXTMAX(OdGePoint3d(256, 256, 0));
            } else if (layout->getLayoutName() == OdString(OD_T("Layout1"))) {
                layout->setEXTMIN(OdGePoint3d(0, 0, 0));
                layout->setEXTMAX(OdGePoint3d(1024, 512, 0));
                // The sheet's own viewport, as every paper layout in use has.
                OdDbBlockTableRecordPtr sheet = layout->getBlockTableRecordId().safeOpenObject(OdDb::kForWrite);
                OdDbViewportPtr viewport = OdDbViewport::createObject();
                // Centre and size cover Layout1's extents exactly: 1024 x 512 around (512, 256).
                viewport->setCenterPoint(OdGePoint3d(512, 256, 0));
                viewport->setWidth(1024);
                viewport->setHeight(512);
                viewport->setNumber(1);
                viewport->setOn();
                sheet->appendOdDbEntity(viewport.get());
                paper = true;
            }
        }
        if (!paper)
            return QString();
        const QString path = m_dir.filePath(QStringLiteral("review.dxf"));
        odDbWriteDxf(database.get(), OdString(path));
        return path;
    }

    // The fixture afresh as the launch drawing, its view 800 x 600, model space current.
    void reopen(const QString& path = QString())
    {
        // The modified flag is cleared first so no save prompt blocks the close, and posted
        // deletes run before the next open; the launch path makes the open start its view chain,
        // which the wait below lets finish.
        if (m_doc) {
            m_doc->setModified(false);
            m_doc->onCloseDocument();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const QString file = path.isEmpty() ? m_path : path;
        launch().localPath = CLaunchInfo::launchPath(file);
        m_doc = qobject_cast<CSketvonDoc*>(app().openDocumentFile(file));
        QVERIFY(m_doc);
        QTRY_VERIFY_WITH_TIMEOUT(!m_doc->viewsPending(), 60000);
        CSketvonView* view = m_doc->GetView();
        QVERIFY(view);
        // Grows or shrinks the frame by the view's shortfall: a view of 780 x 560 in a frame of
        // 1000 x 800 gives a frame of 1020 x 840.
        frame()->resize(frame()->size() + (QSize(800, 600) - view->size()));
        QTRY_COMPARE_WITH_TIMEOUT(view->size(), QSize(800, 600), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(view->device() != nullptr, 60000);
        OdGsDCRect size;
        view->device()->getSize(size);
        // The comma operator reads the device size afresh on each retry, so the wait ends once the
        // device itself, not only the widget, is 800 x 600.
        QTRY_VERIFY_WITH_TIMEOUT((view->device()->getSize(size), size.width() == 800 && size.height() == 600), 60000);
        // Binds the current markup's payload to the newly opened document.
        current().GetXData().SetDocument(m_doc);
    }

    // One drawing unit to a pixel, the origin at the view's centre.
    void unitZoom()
    {
        OdGsView* view = m_doc->GetView()->GetGsView();
        QVERIFY(view);
        // A field of 800 x 600 in a view of 800 x 600 pixels makes one drawing unit one pixel;
        // looking down z at the origin puts (0, 0) at the view's centre.
        view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 800, 600, OdGsView::kParallel);
        m_doc->GetView()->Refresh();
    }

    QImage viewPixels()
    {
        QImage image;
        CSketvonView* view = m_doc->GetView();
        // The device is updated first so the snapshot holds the latest drawing; an empty rectangle
        // asks for the whole device, and RGB32 matches the format the pictures are compared in.
        view->device()->update();
        view->device()->getSnapShot(image, OdGsDCRect());
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // A rectangle tag from `first` to `second`, recorded as an annotation.
    OdDbObjectId rectTag(const OdGePoint3d& first, const OdGePoint3d& second)
    {
        // Shape type 1 is the one the rebuild tests draw as a rectangle; AddAnnotation records the
        // built entity in the current markup.
        const OdDbObjectId id = buildRectTag(db(), first, second);
        m_doc->AddAnnotation(1, id, nullptr);
        return id;
    }

    void answerNextDescription(const QString& text)
    {
        // Arms the timer ahead of a blocking call; the slot set up in initTestCase does the
        // answering.
        m_description = text;
        m_dialogAnswered = false;
        m_dialogTimer.start();
    }

    // A save answered with `description` (an empty one cancels the dialog).
    void save(const QString& description)
    {
        // The timer must run before OnMarkupSave, which blocks while its dialog is open, and is
        // stopped after in case no dialog came.
        answerNextDescription(description);
        m_doc->OnMarkupSave();
        m_dialogTimer.stop();
    }

    // Filters the recorded requests by method, keeping the order they came in.
    std::vector<RecordedRequest> requestsOf(const std::string& method) const
    {
        std::vector<RecordedRequest> found;
        for (const RecordedRequest& request : m_service->requests()) {
            if (request.method == method)
                found.push_back(request);
        }
        return found;
    }

    // The post's body ends with '=' after its JSON object; it is dropped first, since fromJson
    // would otherwise fail and give an empty object.
    QJsonObject postedBody(const RecordedRequest& request)
    {
        QByteArray body = QByteArray::fromStdString(request.body);
        if (body.endsWith('='))
            body.chop(1);
        return QJsonDocument::fromJson(body).object();
    }

    // The service chooses the id and returns it; the markup belongs to the launch file.
    std::string addServiceMarkup(const std::string& creator, const std::string& xdata)
    {
        MarkupInfo info;
        info.workspaceId = m_service->workspaceId("Team Space");
        info.fileId = m_fileId;
        info.creator = creator;
        info.xdata = xdata;
        return m_service->addMarkup(info);
    }

    // The payload of one annotation made here, centred on the markup point (x, y).
    static std::string xdataText(int shapeType, int x, int y, double width, double height)
    {
        CMarkupXData xdata;
        CAnnotation annotation;
        annotation.shapeType = shapeType;
        annotation.worldPosition = {x, y};
        annotation.defaultSize = {width, height};
        xdata.AddAnnotation(annotation);
        xdata.state.viewId = "vmodel";
        return xdata.ToJsonString(nullptr);
    }

    // No markup of the file left on the service from an earlier case.
    void clearServiceMarkups()
    {
        // Deletes through the document, so it runs under whichever user was set last; init sets
        // the first user beforehand.
        for (const MarkupInfo& left : m_service->markupsOf(m_fileId))
            QVERIFY(m_doc->RequestDeleteMarkup(left.id));
    }

    void setUser(const char* user)
    {
        // Token and name change together, so requests and the creator name agree.
        launch().token = QString::fromStdString(m_service->tokenFor(user));
        launch().userName = QString::fromLatin1(user);
    }

    // Asks the document how it would show the command, without running it.
    bool enabled(int id)
    {
        Frame::CommandUpdate update(id);
        m_doc->handleUpdate(update);
        return update.isEnabled();
    }

private slots:
    void initTestCase()
    {
        // The frame is shown and exposed because the view's device and pixels are needed; both
        // view maps are filled by hand, lowercased, for the view ids given to the service, and the
        // fixture is written once and reopened before each test.
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        Options options;
        options.dataDir = m_dir.filePath("service").toStdString();
        m_service = std::make_unique<LocalService>(options);
        QVERIFY2(m_service->start(), m_service->error().c_str());
        namespace Config = Brevik::Pav::ServiceConfig;
        Config::setCaCertificatesFile(QString::fromStdString(LocalService::testCaDir()) + "/ca.pem");
        Config::setHost(Config::Host::Collaboration, QString::fromStdString(m_service->hostAndPort()));
        Config::setHost(Config::Host::ModelView, QString::fromStdString(m_service->hostAndPort()));
        QVERIFY(app().InitInstance());
        frame()->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame()));
        InitMarkupPen();

        m_fileId = m_service->idOfPath("Team Space", "/Drawings/floor-plan.dwg");
        QVERIFY(!m_fileId.empty());
        // The service's manifest names the same two views as the maps below.
        m_service->setFileViews(m_fileId, {{"vmodel", "Model"}, {"vlayout1", "Layout1"}});
        launch().workspaceId = QString::fromStdString(m_service->workspaceId("Team Space"));
        launch().fileId = QString::fromStdString(m_fileId);
        launch().name = QStringLiteral("floor-plan");
        launch().version = QStringLiteral("3.0");
        launch().screenshotName = QStringLiteral("1");
        launch().screenshotType = QStringLiteral("1");
        launch().subjectType = QStringLiteral("Dwg");
        setUser("alice");
        // The views of the file, as its manifest names them.
        for (const auto& view : {std::make_pair("model", "vmodel"), std::make_pair("layout1", "vlayout1")}) {
            launch().viewIdByName.insert(QString::fromLatin1(view.first), QString::fromLatin1(view.second));
            launch().nameByViewId.insert(QString::fromLatin1(view.second), QString::fromLatin1(view.first));
        }
        m_path = writeFixture();
        QVERIFY(!m_path.isEmpty());

        // Each tick looks for the description dialog; until it is the active modal widget the
        // timer keeps running, and once found it is answered once and the timer stops.
        m_dialogTimer.setInterval(10);
        connect(&m_dialogTimer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<CNameDlg*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            m_dialogTimer.stop();
            m_dialogAnswered = true;
            if (m_description.isEmpty()) {
                dialog->reject();
                return;
            }
            // The dialog's text field is found by its object name.
            dialog->findChild<QPlainTextEdit*>(QStringLiteral("edit1002"))->setPlainText(m_description);
            dialog->accept();
        });
    }

    void init()
    {
        // The depth, clock and builder hooks go back to their defaults, the fixture reopens and
        // any markup left on the service is deleted; requests are then cleared again so tests do
        // not see those deletions.
        m_service->clearFaults();
        m_service->clearRequests();
        setUser("alice");
        launch().setRev(QStringLiteral("1"));
        // A depth of 32 takes the PNG path; bitmapFile shows that a depth below 8 gives a BMP
        // instead.
        CSketvonDoc::screenDepthSource() = [] { return 32; };
        CSketvonDoc::markupClock() = nullptr;
        CAnnotation::builderOverride() = nullptr;
        reopen();
        clearServiceMarkups();
        m_service->clearRequests();
    }

    void cleanup()
    {
        m_dialogTimer.stop();
        m_service->endDelays();
        // Back to the default in case the test shortened it.
        httpkit::setStallLimitMs(60000);
    }

    void cleanupTestCase()
    {
        // Clearing the modified flag avoids a save prompt at exit; the depth hook is reset as
        // well.
        if (m_doc) {
            m_doc->setModified(false);
            m_doc->onCloseDocument();
        }
        CSketvonDoc::screenDepthSource() = nullptr;
    }

    // First: the frame's layout tabs are those of the first opening (each opening of
    // the launch drawing adds its own, and the first of a name is the one selected).
    void showSwitchesLayoutAndZooms()
    {
        QCOMPARE(m_doc->GetCurrentLayoutName(), QStringLiteral("model"));
        // Markup (0, 0) is Layout1's centre (512, 256); a unit there is 2.
        CMarkup markup = storedMarkup("mp", "VLayout1", {stored(1, 0, 0, 10, 5)});
        // The view id VLayout1 still finds the layout, so its case does not matter; 10 x 5 units
        // at that scale give (502, 251)-(522, 261).
        m_doc->ShowMarkup(&markup, true);
        QCOMPARE(m_doc->GetCurrentLayoutName(), QStringLiteral("layout1"));
        CMyMFCTabCtrl* tabs = frame()->outputWnd()->tabs();
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Layout1"));
        const OdDbObjectId id = markup.GetXData().annotationList[0].entity;
        QVERIFY(!erased(id));
        OdDbEntityPtr entity = id.safeOpenObject(OdDb::kForRead);
        // The rebuilt tag lands in paper space, the block of the layout now current.
        QVERIFY(entity->ownerId() == db()->getPaperSpaceId());
        const OdGeExtents3d extents = extentsOf(id);
        QVERIFY2(near(extents.minPoint(), 502, 251) && near(extents.maxPoint(), 522, 261), qPrintable(describe(extents)));
        // Six times the box (20 x 10) around its centre, as wide as the view allows.
        CSketvonView* view = m_doc->GetView();
        OdGsView* gsView = view->GetGsView();
        QVERIFY(gsView);
        // Six times the box's width of 20 is 120; at 800 x 600 that forces a height of 90, more
        // than six times its height of 10.
        QVERIFY2(std::fabs(gsView->fieldWidth() - 120.0) < 1e-6, qPrintable(QString::number(gsView->fieldWidth())));
        QVERIFY2(std::fabs(gsView->fieldHeight() - 90.0) < 1e-6, qPrintable(QString::number(gsView->fieldHeight())));
        // The box's centre maps to the view's middle pixel, within one pixel.
        const QPoint centre = view->WorldToScreen(OdGePoint3d(512, 256, 0));
        QVERIFY2(std::abs(centre.x() - 400) <= 1 && std::abs(centre.y() - 300) <= 1,
                 qPrintable(QStringLiteral("%1 %2").arg(centre.x()).arg(centre.y())));

        // A view id nobody knows: the layout stays, the tags go into its coordinates.
        CMarkup unknown = storedMarkup("mu", "nope", {stored(1, 0, 0, 10, 10)});
        m_doc->ShowMarkup(&unknown, true);
        QCOMPARE(m_doc->GetCurrentLayoutName(), QStringLiteral("layout1"));
        // Showing another markup erased the first one's entity.
        QVERIFY(erased(id));
        const OdGeExtents3d second = extentsOf(unknown.GetXData().annotationList[0].entity);
        // 10 x 10 units at 2 per unit around (512, 256) give (502, 246)-(522, 266).
        QVERIFY2(near(second.minPoint(), 502, 246) && near(second.maxPoint(), 522, 266), qPrintable(describe(second)));
        // Nothing is left shown for the next test.
        m_doc->ShowMarkup(nullptr, true);
    }

    void rebuildPlacesShape_data()
    {
        // In model space the extents are 512 wide, so a unit is 1 and markup (0, 0) is (0, 0);
        // world (0, 0) is markup (-256, 256), a 10 x 10 box from (-261, 251), and (276*16, 246*16)
        // is markup (20, 10), where a 40 x 20 box starts at (0, 0).
        QTest::addColumn<int>("shapeType");
        QTest::addColumn<QPoint>("worldPosition");
        QTest::addColumn<QSizeF>("size");
        // The rectangle's top is read as the minimum y and its bottom as the maximum.
        QTest::addColumn<QRectF>("expected"); // min x, min y, width, height
        QTest::newRow("centre of the extents") << 1 << QPoint(4096, 4096) << QSizeF(10, 10) << QRectF(-5, -5, 10, 10);
        QTest::newRow("world origin: left and above") << 1 << QPoint(0, 0) << QSizeF(10, 10) << QRectF(-261, 251, 10, 10);
        QTest::newRow("rectangle 40 x 20 at (20, 10)") << 1 << QPoint(276 * 16, 246 * 16) << QSizeF(40, 20)
                                                     << QRectF(0, 0, 40, 20);
        QTest::newRow("circle W 10: diameter 10") << 2 << QPoint(4096, 4096) << QSizeF(10, 10) << QRectF(-5, -5, 10, 10);
        QTest::newRow("cross 10 x 20") << 3 << QPoint(4096, 4096) << QSizeF(10, 20) << QRectF(-5, -10, 10, 20);
    }

    void rebuildPlacesShape()
    {
        QFETCH(int, shapeType);
        QFETCH(QPoint, worldPosition);
        QFETCH(QSizeF, size);
        QFETCH(QRectF, expected);
        CAnnotation annotation;
        annotation.shapeType = shapeType;
        annotation.worldPosition = {worldPosition.x(), worldPosition.y()};
        annotation.defaultSize = {size.width(), size.height()};
        // MakeEntity returns the new entity's id and also keeps it in the annotation; the entity
        // goes on layer Layer_tag.
        const OdDbObjectId id = annotation.MakeEntity(m_doc);
        QVERIFY(!id.isNull());
        QVERIFY(annotation.entity == id);
        OdDbEntityPtr entity = id.safeOpenObject(OdDb::kForRead);
        QCOMPARE(entity->layer().toQString(), QStringLiteral("Layer_tag"));
        const OdGeExtents3d extents = extentsOf(id);
        QVERIFY2(near(extents.minPoint(), expected.left(), expected.top())
                     && near(extents.maxPoint(), expected.right(), expected.bottom()),
                 qPrintable(describe(extents)));
    }

    void rebuildOnASmallSheet()
    {
        // A sheet of 12 x 9 units: markup (0, 0) is its centre (6, 4.5), a unit 12/512.
        m_doc->setLayoutExtents(OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(12, 9, 0)));
        // 12 / 512 per unit turns 64 x 32 into 1.5 x 0.75 around (6, 4.5), that is (5.25,
        // 4.125)-(6.75, 4.875).
        CAnnotation annotation = stored(1, 0, 0, 64, 32);
        const OdGeExtents3d extents = extentsOf(annotation.MakeEntity(m_doc));
        QVERIFY2(near(extents.minPoint(), 5.25, 4.125) && near(extents.maxPoint(), 6.75, 4.875), qPrintable(describe(extents)));
    }

    void arrowPointsDown()
    {
        // Shape 0 of length 50 turned a quarter turn: its first vertex ends at (0, 25) and its
        // last at (0, -25).
        CAnnotation arrow = stored(0, 0, 0, 50, 12, M_PI / 2);
        const OdDbObjectId id = arrow.MakeEntity(m_doc);
        OdDbPolylinePtr polyline = OdDbPolyline::cast(id.safeOpenObject(OdDb::kForRead).get());
        QVERIFY(!polyline.isNull());
        OdGePoint2d start, end;
        polyline->getPointAt(0, start);
        polyline->getPointAt(polyline->numVerts() - 1, end);
        QVERIFY(std::fabs(start.x) < 1e-9 && std::fabs(start.y - 25) < 1e-9);
        QVERIFY(std::fabs(end.x) < 1e-9 && std::fabs(end.y + 25) < 1e-9);
    }

    void textAndUnknownShape()
    {
        // Shape 5 is text: at unit scale markup (10, 20) is drawing point (10, 20), the height is
        // the annotation's 16, and the position is that point itself, not a centre.
        CAnnotation text = stored(5, 10, 20, 40, 16);
        text.text = "批注 a";
        const OdDbObjectId id = text.MakeEntity(m_doc);
        OdDbTextPtr entity = OdDbText::cast(id.openObject(OdDb::kForRead).get());
        QVERIFY(!entity.isNull());
        QCOMPARE(entity->height(), 16.0);
        QCOMPARE(entity->layer().toQString(), QStringLiteral("Layer_tag"));
        QCOMPARE(entity->textString().toQString(), QStringLiteral("批注 a"));
        QVERIFY(entity->position().isEqualTo(OdGePoint3d(10, 20, 0)));

        // An unknown shape type 7 builds nothing and hands back the entity it already had.
        CAnnotation unknown = stored(7, 0, 0, 10, 10);
        unknown.entity = id;
        QVERIFY(unknown.MakeEntity(m_doc) == id);
        QVERIFY(unknown.entity == id);
    }

    void failingBuilderKeepsItsId()
    {
        // An earlier entity given to the first annotation; when its rebuild throws, the annotation
        // keeps this id.
        const OdDbObjectId earlier = buildRectTag(db(), OdGePoint3d(0, 0, 0), OdGePoint3d(5, 5, 0));
        // Throws for rectangles and builds circles normally; the second annotation must still be
        // built although the first failed.
        CAnnotation::builderOverride() = [](const CAnnotation& annotation, OdDbDatabase* database,
                                            const OdGePoint3d& first, const OdGePoint3d& second) {
            if (annotation.shapeType == 1)
                throw OdError(eInvalidInput);
            return buildCircleTag(database, first, second);
        };
        std::vector<CAnnotation> list{stored(1, 0, 0, 10, 10), stored(2, 30, 30, 10, 10)};
        list[0].entity = earlier;
        CMarkup markup = storedMarkup("m-fail", "vmodel", list);
        m_doc->ShowMarkup(&markup, true);
        // Reset at once so later builds are normal; init resets it too.
        CAnnotation::builderOverride() = nullptr;
        QVERIFY(markup.GetXData().annotationList[0].entity == earlier);
        const OdDbObjectId circle = markup.GetXData().annotationList[1].entity;
        QVERIFY(!circle.isNull());
        QVERIFY(!OdDbEllipse::cast(circle.safeOpenObject(OdDb::kForRead).get()).isNull());
    }

    void showAgainAndAnother()
    {
        // A markup counts as shown by its id: a copy with the same id changes nothing, while
        // another id erases the shown tags, clears their ids and builds its own.
        CMarkup first = storedMarkup("m1", "vmodel", {stored(1, 0, 0, 10, 10), stored(3, 20, 20, 10, 10)});
        CMarkup second = storedMarkup("m2", "vmodel", {stored(2, -50, -50, 20, 20)});
        m_doc->ShowMarkup(&first, true);
        QCOMPARE(m_doc->shownMarkup(), &first);
        const OdDbObjectId a = first.GetXData().annotationList[0].entity;
        const OdDbObjectId b = first.GetXData().annotationList[1].entity;
        QVERIFY(!erased(a) && !erased(b));

        CMarkup again = first; // the same markup id: shown already
        again.GetXData().annotationList[0].entity = OdDbObjectId();
        m_doc->ShowMarkup(&again, true);
        QCOMPARE(m_doc->shownMarkup(), &first);
        QVERIFY(again.GetXData().annotationList[0].entity.isNull());
        QVERIFY(!erased(a));

        m_doc->ShowMarkup(&second, true);
        QVERIFY(erased(a) && erased(b));
        QVERIFY(first.GetXData().annotationList[0].entity.isNull());
        QVERIFY(!erased(second.GetXData().annotationList[0].entity));
        QCOMPARE(m_doc->shownMarkup(), &second);

        // While a markup is edited nothing is shown.
        m_doc->OnMarkupNew();
        // While editing, ShowMarkup neither builds the new markup nor touches the one shown.
        CMarkup third = storedMarkup("m3", "vmodel", {stored(1, 0, 0, 10, 10)});
        m_doc->ShowMarkup(&third, true);
        QCOMPARE(m_doc->shownMarkup(), &second);
        QVERIFY(third.GetXData().annotationList[0].entity.isNull());
        QVERIFY(!erased(second.GetXData().annotationList[0].entity));
        // Cancelling and showing nothing leave no tags for the next test.
        m_doc->OnMarkupCancel();
        m_doc->ShowMarkup(nullptr, true);
    }

    void deleteShownAndOthers()
    {
        // Two markups from the service: deleting the other keeps the shown tags, a refused
        // deletion changes nothing, and deleting the shown one erases its tags and leaves nothing
        // shown.
        const std::string xdata = xdataText(1, 0, 0, 10, 10);
        const std::string firstId = addServiceMarkup("alice", xdata);
        const std::string secondId = addServiceMarkup("alice", xdata);
        QVERIFY(!firstId.empty() && !secondId.empty());
        QVERIFY(m_doc->RequestMarkupList());
        QCOMPARE(int(listed().size()), 2);
        CMarkup* first = &listed().front();
        // Pointers into the list stay valid while other entries go, since it is a std::list.
        CMarkup* second = &listed().back();

        m_doc->ShowMarkup(first, true);
        const OdDbObjectId shownEntity = first->GetXData().annotationList[0].entity;
        QVERIFY(!erased(shownEntity));
        int refills = paneRefills();
        // Another markup goes; the shown one stays on the drawing.
        QVERIFY(m_doc->DeleteMarkup(second));
        QCOMPARE(int(listed().size()), 1);
        QCOMPARE(m_doc->shownMarkup(), first);
        QVERIFY(!erased(shownEntity));
        // One refill per change of the list.
        QCOMPARE(paneRefills(), refills + 1);

        // Bob may not delete Alice's markup: nothing changes but a pane line.
        setUser("bob");
        const int lines = paneLines();
        refills = paneRefills();
        QVERIFY(!m_doc->DeleteMarkup(first));
        QCOMPARE(int(listed().size()), 1);
        QCOMPARE(paneRefills(), refills);
        QCOMPARE(paneLines(), lines + 1);
        QVERIFY(!erased(shownEntity));

        setUser("alice");
        QVERIFY(m_doc->DeleteMarkup(first));
        QVERIFY(listed().empty());
        QVERIFY(erased(shownEntity));
        QCOMPARE(m_doc->shownMarkup(), static_cast<CMarkup*>(nullptr));
        QCOMPARE(paneRefills(), refills + 1);
        QVERIFY(m_service->markupsOf(m_fileId).empty());
    }

    void captureRectangle_data()
    {
        // With unitZoom a unit is a pixel; the picture is the box with 20 pixels on each side, 140
        // x 100, moved inside the view at an edge: at -49.5 the box starts at pixel 350.5 and the
        // picture at 330, at -394.5 it would start at -14.5 and moves to 0, and at 295.5 it would
        // end at 815.5 and moves to start at 660.
        QTest::addColumn<double>("left"); // drawing x of the box's left side
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QRect>("expected");
        // A box of 100 x 60 units (pixels here) whose top-left pixel is (x + 400, 270).
        QTest::newRow("in the view") << -49.5 << false << QRect(330, 249, 140, 100);
        QTest::newRow("5 px from the left edge") << -394.5 << false << QRect(0, 249, 140, 100);
        QTest::newRow("5 px from the right edge") << 295.5 << false << QRect(660, 249, 140, 100);
        QTest::newRow("empty box: the whole view") << 0.0 << true << QRect(0, 0, 800, 600);
    }

    void captureRectangle()
    {
        QFETCH(double, left);
        QFETCH(bool, empty);
        QFETCH(QRect, expected);
        unitZoom();
        // The box spans 100 x 60 units, from (left, -29.5) to (left + 100, 30.5).
        const OdDbObjectId id = rectTag(OdGePoint3d(left, -29.5, 0), OdGePoint3d(left + 100, 30.5, 0));
        if (empty)
            annotations()[0].EraseEntity(m_doc);
        // The box's top edge lies on pixel row 269, so with the 20-pixel margin the picture starts
        // at row 249.
        QVERIFY(empty || m_doc->GetView()->WorldToScreen(OdGePoint3d(left, 30.5, 0)).y() == 269);
        std::vector<unsigned char> bytes;
        m_doc->RenderScreenshot(bytes);
        QVERIFY(bytes.size() > 8);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes.data()), 8), QByteArray("\x89PNG\r\n\x1a\n", 8));
        const QImage sent = QImage::fromData(bytes.data(), int(bytes.size()), "PNG").convertToFormat(QImage::Format_RGB32);
        QCOMPARE(sent.size(), expected.size());
        // The picture is the view's own pixels of that rectangle, the tag in it.
        const QImage view = viewPixels();
        // The picture sent is exactly the view's own pixels in that rectangle.
        QVERIFY(sent == view.copy(expected));
        if (!empty) {
            QVERIFY(m_doc->annotationBox().isValidExtents());
            // A strongly red pixel shows the tag is inside the picture.
            bool red = false;
            for (int y = 0; y < sent.height() && !red; ++y)
                for (int x = 0; x < sent.width() && !red; ++x)
                    red = qRed(sent.pixel(x, y)) > 200 && qGreen(sent.pixel(x, y)) < 60;
            QVERIFY(red);
        }
        Q_UNUSED(id)
    }

    void bitmapFile_data()
    {
        // The offset is the 14-byte file header, the 40-byte info header and 4 bytes per palette
        // colour: 256 colours at 8 bits give 1078, 16 at 4 bits 118, 2 at 1 bit 62; rows pad to 4
        // bytes, so 101 pixels at 24 bits need 303 bytes and take 304, 10 at 4 bits need 5 and
        // take 8, 10 at 1 bit need 2 and take 4.
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("rowBytes");
        QTest::newRow("32 bits") << 32 << 10 << 54 << 40;
        QTest::newRow("24 bits, 101 wide") << 24 << 101 << 54 << 304;
        QTest::newRow("8 bits") << 8 << 10 << 1078 << 12;
        QTest::newRow("4 bits") << 4 << 10 << 118 << 8;
        QTest::newRow("1 bit") << 1 << 10 << 62 << 4;
    }

    void bitmapFile()
    {
        QFETCH(int, depth);
        QFETCH(int, width);
        QFETCH(int, offset);
        QFETCH(int, rowBytes);
        QImage image(width, 3, QImage::Format_RGB32);
        image.fill(qRgb(255, 255, 255));
        image.setPixel(0, 0, qRgb(255, 0, 0)); // top-left: last row of the file
        const std::vector<unsigned char> bmp = CSketvonDoc::BitmapToBmp(image, depth);
        // Reads a little-endian 32-bit field at a byte offset.
        auto u32 = [&](int at) {
            return int(bmp[std::size_t(at)] | bmp[std::size_t(at + 1)] << 8 | bmp[std::size_t(at + 2)] << 16
                       | bmp[std::size_t(at + 3)] << 24);
        };
        QCOMPARE(int(bmp.size()), offset + 3 * rowBytes);
        QCOMPARE(bmp[0], (unsigned char)'B');
        QCOMPARE(bmp[1], (unsigned char)'M');
        // BMP header fields: file size at 2, pixel offset at 10, info header size at 14, width at
        // 18, height at 22 (positive, so rows run bottom up) and bits per pixel at 28.
        QCOMPARE(u32(2), int(bmp.size()));
        QCOMPARE(u32(10), offset);
        QCOMPARE(u32(14), 40);
        QCOMPARE(u32(18), width);
        QCOMPARE(u32(22), 3);
        QCOMPARE(int(bmp[28] | bmp[29] << 8), depth);
        // Compression, image size, both resolutions and both colour counts are all zero.
        for (int field : {30, 34, 38, 42, 46, 50})
            QCOMPARE(u32(field), 0);
        if (depth >= 24) {
            // Rows are stored bottom up, so the image's top row is the file's third and last, its
            // pixels in blue, green, red order.
            const unsigned char* topLeft = bmp.data() + offset + 2 * rowBytes;
            QCOMPARE(int(topLeft[0]), 0);   // blue
            QCOMPARE(int(topLeft[2]), 255); // red
        }

        // The PNG of the same pixels, or the BMP where no decoder takes its depth.
        CSketvonDoc::screenDepthSource() = [depth] { return depth; };
        std::vector<unsigned char> bytes;
        CSketvonDoc::BitmapToPng(image, bytes);
        // Below 8 bits the bytes are exactly the BMP built above.
        if (depth < 8) {
            QVERIFY(bytes == bmp);
            return;
        }
        const QImage decoded = QImage::fromData(bytes.data(), int(bytes.size()), "PNG");
        QVERIFY(!decoded.isNull());
        QCOMPARE(decoded.size(), image.size());
        QCOMPARE(decoded.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(decoded.pixel(1, 2), qRgb(255, 255, 255));
    }

    void saveWithoutAnnotationsOrCancelled()
    {
        // Without a tag the save stops at a message box before the description dialog; a cancelled
        // dialog leaves editing on, the tag in place and nothing on the markup or the service.
        m_doc->OnMarkupNew();
        {
            Frame::MessageBoxRecorder boxes;
            save(QStringLiteral("never asked"));
            QCOMPARE(int(boxes.boxes().size()), 1);
            QCOMPARE(boxes.boxes()[0].text, QStringLiteral("请至少输入一个批注图形"));
        }
        QVERIFY(!m_dialogAnswered);
        const OdDbObjectId id = rectTag(OdGePoint3d(0, 0, 0), OdGePoint3d(40, 20, 0));
        save(QString());
        QVERIFY(m_dialogAnswered);
        QVERIFY(m_doc->isMarkupEditing());
        QVERIFY(!erased(id));
        QVERIFY(current().description.empty());
        QVERIFY(current().screenshot.empty());
        QVERIFY(requestsOf("POST").empty());
    }

    void saveSendsViewState_data()
    {
        QTest::addColumn<bool>("mapped");
        QTest::addColumn<QString>("viewId");
        QTest::newRow("layout in the map") << true << "vmodel";
        QTest::newRow("layout not in the map") << false << "dzq4g3as-Active-Model";
    }

    void saveSendsViewState()
    {
        QFETCH(bool, mapped);
        QFETCH(QString, viewId);
        // A fixed clock makes the creation time predictable; it is written without zero padding,
        // as the expected createTime shows.
        CSketvonDoc::markupClock() = [] { return QDateTime(QDate(2017, 3, 5), QTime(9, 7, 2)); };
        // These two zoom updates, made before editing starts, decide the level 3 and zoomScale 2
        // the state reports.
        m_doc->UpdateZoomLevel(2.0, true);
        m_doc->UpdateZoomLevel(5.0, false);
        m_doc->OnMarkupNew();
        // A box centred 20 right of and 10 above the layout's centre.
        const OdDbObjectId id = rectTag(OdGePoint3d(0, 0, 0), OdGePoint3d(40, 20, 0));
        // Removed only around the save, so the view id falls back to the one the row names, and
        // put back right after.
        if (!mapped)
            launch().viewIdByName.remove(QStringLiteral("model"));
        const int lists = int(listed().size());
        const int refills = paneRefills();
        save(QStringLiteral("门 \"A\""));
        if (!mapped)
            launch().viewIdByName.insert(QStringLiteral("model"), QStringLiteral("vmodel"));
        QVERIFY(m_dialogAnswered);

        const auto posts = requestsOf("POST");
        QCOMPARE(int(posts.size()), 1);
        const QJsonObject body = postedBody(posts.front());
        QCOMPARE(body.value("rev").toString(), QStringLiteral("1"));
        QCOMPARE(body.value("description").toString(), QStringLiteral("门 \"A\""));
        const QJsonObject xdata = QJsonDocument::fromJson(body.value("xdata").toString().toUtf8()).object();
        const QJsonObject state = xdata.value("state").toObject();
        QCOMPARE(state.value("viewLeft").toInt(), 20);
        QCOMPARE(state.value("viewTop").toInt(), -10);
        QCOMPARE(state.value("level").toInt(), 3);
        QCOMPARE(state.value("zoomScale").toInt(), 2);
        QCOMPARE(state.value("viewId").toString(), viewId);
        QCOMPARE(QString::fromStdString(current().createTime), QStringLiteral("2017-3-5 9:7:2"));
        QCOMPARE(QString::fromStdString(current().creatorName), QStringLiteral("alice"));
        // The picture sent is a PNG of the tag's surroundings.
        const QByteArray png = QByteArray::fromBase64(body.value("base64").toString().toLatin1());
        QVERIFY(png.startsWith("\x89PNG"));
        QVERIFY(!QImage::fromData(png, "PNG").isNull());

        // Listed as the service lists it; the tags leave the drawing and edit mode ends.
        const auto stored = m_service->markupsOf(m_fileId);
        QCOMPARE(int(stored.size()), 1);
        QCOMPARE(int(listed().size()), lists + 1);
        CMarkup& copy = listed().back();
        QCOMPARE(copy.markupId, stored.back().id);
        QCOMPARE(paneRefills(), refills + 1);
        QVERIFY(!m_doc->isMarkupEditing());
        QVERIFY(erased(id));
        QCOMPARE(int(copy.GetXData().annotationList.size()), 1);
        // The listed copy keeps the annotation but no entity, since its tags left the drawing.
        QVERIFY(copy.GetXData().annotationList[0].entity.isNull());

        // Shown again, the tag lies where it was drawn.
        m_doc->ShowMarkup(&copy, true);
        // The round trip puts the tag back at (0, 0)-(40, 20), where it was drawn.
        const OdGeExtents3d again = extentsOf(copy.GetXData().annotationList[0].entity);
        QVERIFY2(near(again.minPoint(), 0, 0) && near(again.maxPoint(), 40, 20), qPrintable(describe(again)));
        m_doc->ShowMarkup(nullptr, true);
        // The copy deletes the markup the service holds.
        QVERIFY(m_doc->DeleteMarkup(&copy));
        // The copy's id names the service's markup, so deleting it empties the service.
        QVERIFY(m_service->markupsOf(m_fileId).empty());
        QCOMPARE(int(listed().size()), lists);
    }

    void failedPostKeepsTheMarkup_data()
    {
        // The status-200 rows fail by cutting the answer after 3 bytes or by delaying it 30000 ms
        // past a one-second stall limit; the body's markup id must never be taken.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("cutAfter");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("500") << 500 << -1 << 0;
        QTest::newRow("400") << 400 << -1 << 0;
        QTest::newRow("cut") << 200 << 3 << 0;
        QTest::newRow("slow") << 200 << -1 << 30000;
    }

    void failedPostKeepsTheMarkup()
    {
        QFETCH(int, status);
        QFETCH(int, cutAfter);
        QFETCH(int, delayMs);
        Fault fault;
        fault.status = status;
        fault.body = "{\"code\":0,\"data\":{\"markupId\":\"never\"}}";
        fault.cutAfterBytes = cutAfter;
        fault.delayMs = delayMs;
        // times 1: the fault applies to one post only, so the second save goes through.
        fault.times = 1;
        m_service->addFault("POST", "/document/api/", fault);
        // Only the slow row shortens the limit; cleanup restores it as well.
        if (delayMs)
            httpkit::setStallLimitMs(1000);
        m_doc->OnMarkupNew();
        const OdDbObjectId id = rectTag(OdGePoint3d(0, 0, 0), OdGePoint3d(40, 20, 0));
        const int lists = int(listed().size());
        {
            Frame::MessageBoxRecorder boxes;
            save(QStringLiteral("first"));
            QCOMPARE(int(boxes.boxes().size()), 1);
            const QString text = boxes.boxes()[0].text;
            // The box text begins with the failure prefix and has more after it; for an error
            // status it names that status.
            QVERIFY2(text.startsWith(QStringLiteral("批注保存失败：")) && text.size() > 7, qPrintable(text));
            if (status != 200)
                QVERIFY2(text.contains(QString::number(status)), qPrintable(text));
        }
        // A failed save changes nothing: editing goes on, the tag stays, and neither the list nor
        // the service changes.
        QVERIFY(m_doc->isMarkupEditing());
        QVERIFY(!erased(id));
        QCOMPARE(int(listed().size()), lists);
        QVERIFY(m_service->markupsOf(m_fileId).empty());
        m_service->endDelays();
        httpkit::setStallLimitMs(60000);
        // A delayed answer is recorded once its wait ends.
        QTRY_COMPARE_WITH_TIMEOUT(int(requestsOf("POST").size()), 1, 60000);

        // A second save captures the same tags again and posts once.
        m_service->clearRequests();
        // This time the post succeeds: editing ends, the tag leaves the drawing and the list gains
        // the markup the service stored, with the second description.
        save(QStringLiteral("second"));
        QCOMPARE(int(requestsOf("POST").size()), 1);
        QCOMPARE(int(listed().size()), lists + 1);
        QVERIFY(!m_doc->isMarkupEditing());
        QVERIFY(erased(id));
        const auto stored = m_service->markupsOf(m_fileId);
        QCOMPARE(int(stored.size()), 1);
        QCOMPARE(stored.back().description, std::string("second"));
        QCOMPARE(listed().back().markupId, stored.back().id);
    }

    // The service closes the kept connection the save's post comes on, as a server, proxy or
    // NAT does with one left idle: Qt sends the post again on a new connection, picture and
    // all, and the save goes through without a word to the user. On the fixture (a post of
    // two steps of 1024 bytes) and on a sample drawing (a picture of many steps).
    void saveSurvivesAClosedKeptConnection_data()
    {
        QTest::addColumn<QString>("drawing");
        QTest::newRow("fixture") << QString();
        QTest::newRow("sample drawing") << QStringLiteral(SKETVON_SAMPLE_DIR "/2000/TS1.dxf");
    }

    void saveSurvivesAClosedKeptConnection()
    {
        QFETCH(QString, drawing);
        // The sample row needs the sample folder and is skipped without it; the sample is zoomed
        // to its extents so the picture is large.
        if (!drawing.isEmpty()) {
            if (!QFileInfo::exists(drawing))
                QSKIP("no sample drawings");
            reopen(drawing);
            m_doc->GetView()->ZoomExtents();
            m_doc->GetView()->Refresh();
        }
        // Kept connections that outlast any pause of a busy machine before the save.
        const KeptConnections kept(*m_service, 300);
        // started() is false when the service could not set the kept connections up, and its error
        // says why.
        QVERIFY2(kept.started(), m_service->error().c_str());
        // The application thread's manager keeps the connection of this exchange.
        QVERIFY(m_doc->RequestMarkupList());
        Fault close;
        // The service closes the connection the first matching post arrives on, once only.
        close.closeKeptConnection = true;
        close.times = 1;
        m_service->addFault("POST", "/document/api/", close);
        // Counted beforehand, so the check after the save sees exactly one close.
        const int closedBefore = m_service->closedKeptConnections();
        m_service->clearRequests();

        m_doc->OnMarkupNew();
        OdDbObjectId id;
        if (drawing.isEmpty()) {
            id = rectTag(OdGePoint3d(0, 0, 0), OdGePoint3d(40, 20, 0));
        } else {
            // A box over the middle third of the view.
            OdGsView* view = m_doc->GetView()->GetGsView();
            // A box a third of the view wide and high, around the view's target.
            const OdGePoint3d target = view->target();
            const double w = view->fieldWidth() / 6, h = view->fieldHeight() / 6;
            id = rectTag(OdGePoint3d(target.x - w, target.y - h, 0), OdGePoint3d(target.x + w, target.y + h, 0));
        }
        const int lists = int(listed().size());
        {
            Frame::MessageBoxRecorder boxes;
            save(QStringLiteral("kept"));
            // No message box, so the user sees nothing of the resend.
            QVERIFY2(boxes.boxes().empty(), qPrintable(boxes.boxes().empty() ? QString() : boxes.boxes()[0].text));
        }
        QVERIFY(m_dialogAnswered);
        QCOMPARE(m_service->closedKeptConnections(), closedBefore + 1);
        // The service took the post once, whole: the picture is a PNG.
        const auto posts = requestsOf("POST");
        QCOMPARE(int(posts.size()), 1);
        // The Content-Length matches the body received, so the post arrived whole.
        QCOMPARE(posts.front().header("Content-Length"), std::to_string(posts.front().body.size()));
        // The body is larger than 1024 bytes on the fixture or 8 KiB on the sample, so a large
        // picture was sent again in full.
        QVERIFY2(posts.front().body.size() > (drawing.isEmpty() ? 1024u : 8 * 1024u),
                 qPrintable(QString::number(posts.front().body.size())));
        const QJsonObject body = postedBody(posts.front());
        QCOMPARE(body.value("description").toString(), QStringLiteral("kept"));
        const QByteArray png = QByteArray::fromBase64(body.value("base64").toString().toLatin1());
        QVERIFY(!QImage::fromData(png, "PNG").isNull());
        // Saved: listed, the tags off the drawing, edit mode over.
        const auto stored = m_service->markupsOf(m_fileId);
        QCOMPARE(int(stored.size()), 1);
        QCOMPARE(stored.back().description, std::string("kept"));
        QCOMPARE(int(listed().size()), lists + 1);
        QCOMPARE(listed().back().markupId, stored.back().id);
        QVERIFY(!m_doc->isMarkupEditing());
        QVERIFY(erased(id));
    }

    void unknownRevisionIsAskedFirst()
    {
        // With revision -1 a save asks for the file's metadata first: on failure nothing is
        // posted, the revision stays -1 and editing goes on; on success the GET with a meta query
        // comes before the post, which carries the new revision, also kept in the current markup.
        m_doc->OnMarkupNew();
        rectTag(OdGePoint3d(0, 0, 0), OdGePoint3d(40, 20, 0));
        // The revision request fails: nothing is posted.
        launch().setRev(QStringLiteral("-1"));
        Fault fault;
        fault.status = 500;
        fault.body = "{}";
        // The fault covers the file's metadata request.
        m_service->addFault("GET", "/document/api/id/file/", fault);
        {
            Frame::MessageBoxRecorder boxes;
            save(QStringLiteral("rev"));
            QCOMPARE(int(boxes.boxes().size()), 1);
            QVERIFY(boxes.boxes()[0].text.startsWith(QStringLiteral("批注保存失败：")));
        }
        QVERIFY(requestsOf("POST").empty());
        QCOMPARE(launch().rev(), QStringLiteral("-1"));
        QVERIFY(m_doc->isMarkupEditing());

        m_service->clearFaults();
        m_service->clearRequests();
        save(QStringLiteral("rev"));
        const auto requests = m_service->requests();
        QCOMPARE(int(requests.size()), 2);
        QCOMPARE(QString::fromStdString(requests[0].method), QStringLiteral("GET"));
        QVERIFY(requests[0].hasQuery("meta"));
        QCOMPARE(QString::fromStdString(requests[1].method), QStringLiteral("POST"));
        const QString revision = launch().rev();
        QVERIFY(revision.toInt() >= 1);
        QCOMPARE(postedBody(requests[1]).value("rev").toString(), revision);
        QCOMPARE(current().rev, revision.toInt());
    }

    void newMarkupAsksRevisionAndRestartsIds()
    {
        // With an unknown revision a new markup asks for it in the background, which the wait on
        // running requests lets finish; annotation ids count from 1 in each new markup, and
        // starting one erases the previous tags.
        launch().setRev(QStringLiteral("-1"));
        m_doc->OnMarkupNew();
        QTRY_VERIFY_WITH_TIMEOUT(frame()->runningRequests() == 0, 60000);
        QVERIFY(launch().rev().toInt() >= 1);
        const OdDbObjectId a = rectTag(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 10, 0));
        const OdDbObjectId b = rectTag(OdGePoint3d(20, 0, 0), OdGePoint3d(30, 10, 0));
        QCOMPARE(annotations()[1].id, std::string("2"));
        m_doc->OnMarkupNew();
        QVERIFY(erased(a) && erased(b));
        QVERIFY(annotations().empty());
        rectTag(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 10, 0));
        QCOMPARE(annotations()[0].id, std::string("1"));
        // A known revision is not asked again.
        m_service->clearRequests();
        m_doc->OnMarkupNew();
        QCOMPARE(frame()->runningRequests(), 0);
        QVERIFY(m_service->requests().empty());
    }

    void cancelEndsEditing()
    {
        // After 32868 the save command 32869 is enabled; 32865 then ends editing and erases the
        // tag while its annotation stays recorded, and 32869 turns disabled.
        QVERIFY(m_doc->handleCommand(32868));
        const OdDbObjectId id = rectTag(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 10, 0));
        QVERIFY(enabled(32869));
        QVERIFY(m_doc->handleCommand(32865));
        QVERIFY(!m_doc->isMarkupEditing());
        QVERIFY(erased(id));
        QCOMPARE(int(annotations().size()), 1);
        QVERIFY(!enabled(32869));
        // The tag commands do not ask for edit mode.
        ScriptedIO io;
        // Two scripted points answer the arrow command's prompts, from (0, 0) to (50, 0).
        io << Answer::pointAt(OdGePoint3d(0, 0, 0)) << Answer::pointAt(OdGePoint3d(50, 0, 0), {OdGePoint3d(50, 0, 0)});
        ExDbCommandContextPtr context = ExDbCommandContext::createObject(&io, db(), m_doc);
        // The arrow is recorded as a second annotation of shape 0 although editing has ended.
        tagCommandFor(OdString(OD_T("ArrowTag")))->execute(context.get());
        QCOMPARE(int(annotations().size()), 2);
        QCOMPARE(annotations()[1].shapeType, 0);
    }

    void updateRules()
    {
        // Outside editing only 32868 among these is enabled and the listed ids are not; during
        // editing it is the reverse.
        const int editIds[] = {32869, 32865, 32864, 32866, 32867, 32870, 32872, 32873, 32874, 32877};
        QVERIFY(enabled(32868));
        for (int id : editIds)
            QVERIFY2(!enabled(id), qPrintable(QString::number(id)));
        m_doc->OnMarkupNew();
        QVERIFY(!enabled(32868));
        for (int id : editIds)
            QVERIFY2(enabled(id), qPrintable(QString::number(id)));
        m_doc->OnMarkupCancel();

        // Another drawing has no markup commands.
        CSketvonDoc* other = qobject_cast<CSketvonDoc*>(app().newDocument());
        // A new, unnamed document is no launch drawing, so none of these commands is enabled
        // there, even after OnMarkupNew.
        QVERIFY(other);
        for (int id : {32868, 32869, 32865, 32877}) {
            Frame::CommandUpdate update(id);
            other->handleUpdate(update);
            QVERIFY(!update.isEnabled());
        }
        other->OnMarkupNew();
        for (int id : {32868, 32869, 32865, 32877}) {
            Frame::CommandUpdate update(id);
            other->handleUpdate(update);
            QVERIFY(!update.isEnabled());
        }
        other->onCloseDocument();
    }

    void deleteFirst()
    {
        // With none listed nothing is sent.
        QVERIFY(listed().empty());
        // The command is handled but, with nothing listed, starts no request.
        QVERIFY(m_doc->handleCommand(32876));
        QCOMPARE(frame()->runningRequests(), 0);
        QVERIFY(m_service->requests().empty());

        const std::string xdata = xdataText(1, 0, 0, 10, 10);
        const std::string firstId = addServiceMarkup("alice", xdata);
        addServiceMarkup("alice", xdata);
        QVERIFY(m_doc->RequestMarkupList());
        QCOMPARE(int(listed().size()), 2);
        m_service->clearRequests();
        const int refills = paneRefills();
        // With two listed, 32876 sends one DELETE for the first markup's id and makes that id the
        // current markup's; the list keeps both entries and the pane is not refilled, while the
        // service keeps only the other.
        QVERIFY(m_doc->handleCommand(32876));
        QTRY_VERIFY_WITH_TIMEOUT(frame()->runningRequests() == 0, 60000);
        const auto deletes = requestsOf("DELETE");
        QCOMPARE(int(deletes.size()), 1);
        QVERIFY(QString::fromStdString(deletes[0].path).endsWith(QString::fromStdString("/" + firstId)));
        QCOMPARE(current().markupId, firstId);
        QCOMPARE(int(listed().size()), 2);
        QCOMPARE(paneRefills(), refills);
        QCOMPARE(int(m_service->markupsOf(m_fileId).size()), 1);
    }

    // A stored markup taken as the current one (32876) and saved again (32869) keeps its
    // anchors as the service gave them, also where they are no whole markup unit.
    void storedMarkupSavedAgainStaysInPlace_data()
    {
        // Anchors at the layout's centre, off the 16-pixel grid of markup units, and left of the
        // layout's extents.
        QTest::addColumn<QPoint>("world");
        QTest::newRow("layout centre") << QPoint(4096, 4096);
        QTest::newRow("between units") << QPoint(4100, 3990);
        QTest::newRow("left of the layout") << QPoint(-20, 8200);
    }

    void storedMarkupSavedAgainStaysInPlace()
    {
        QFETCH(QPoint, world);
        // The stored xdata is written by hand so the anchor can be any world pixel, not only those
        // stored() can give.
        const std::string xdata = QStringLiteral("{\"annotationList\":[{\"id\":\"1\",\"shapeType\":1,"
                                                 "\"worldPosition\":{\"x\":%1,\"y\":%2},"
                                                 "\"defaultSize\":{\"width\":10,\"height\":10}}],"
                                                 "\"state\":{\"viewId\":\"vmodel\"}}")
                                      .arg(world.x())
                                      .arg(world.y())
                                      .toStdString();
        addServiceMarkup("alice", xdata);
        QVERIFY(m_doc->RequestMarkupList());
        QCOMPARE(int(listed().size()), 1);
        // 32876 makes the stored markup current, its annotation included.
        QVERIFY(m_doc->handleCommand(32876));
        QTRY_VERIFY_WITH_TIMEOUT(frame()->runningRequests() == 0, 60000);
        QCOMPARE(int(annotations().size()), 1);
        m_service->clearRequests();

        // The save goes through the command route; the timer answers its dialog as in save().
        answerNextDescription(QStringLiteral("again"));
        QVERIFY(m_doc->handleCommand(32869));
        m_dialogTimer.stop();
        QVERIFY(m_dialogAnswered);
        const auto posts = requestsOf("POST");
        QCOMPARE(int(posts.size()), 1);
        const QJsonObject sent =
            QJsonDocument::fromJson(postedBody(posts.front()).value("xdata").toString().toUtf8()).object();
        const QJsonArray list = sent.value("annotationList").toArray();
        QCOMPARE(list.size(), 1);
        const QJsonObject position = list.at(0).toObject().value("worldPosition").toObject();
        // The posted anchor equals the stored one exactly, so nothing rounds it through markup
        // units.
        QCOMPARE(QPoint(position.value("x").toInt(), position.value("y").toInt()), world);
        // The list's copy, read back from what was sent, holds the same anchor.
        const CAnnotation& copy = listed().back().GetXData().annotationList.at(0);
        QCOMPARE(QPoint(copy.worldPosition.x, copy.worldPosition.y), world);
    }

    // Tags on a sample drawing saved, fetched and shown again: the picture sent beside
    // the view drawn by ShowMarkup, for a person to look at.
    void samplePictures_data()
    {
        QTest::addColumn<QString>("layout");
        // 0.93 puts the tags near the view's right edge, the other rows at its middle.
        QTest::addColumn<double>("across"); // the tags' centre, as a share of the view's width
        QTest::newRow("model") << "Model" << 0.5;
        QTest::newRow("paper") << "Layout1" << 0.5;
        QTest::newRow("right-edge") << "Model" << 0.93;
    }

    void samplePictures()
    {
        // Saves four tags on a sample drawing, fetches the markup afresh and shows it, then writes
        // the sent picture and a side-by-side image for a person to compare; only counts and
        // decoding are checked.
        QFETCH(QString, layout);
        QFETCH(double, across);
        const QString sample = QStringLiteral(SKETVON_SAMPLE_DIR "/2000/TS1.dxf");
        if (!QFileInfo::exists(sample))
            QSKIP("no sample drawings");
        reopen(sample);
        // The sample's sheets were never set up: this one gets its own viewport, as
        // setting a sheet up gives it.
        if (layout != QStringLiteral("Model")) {
            OdDbLayoutPtr sheet =
                OdDbLayout::cast(db()->findLayoutNamed(OdString(layout)).openObject(OdDb::kForWrite).get());
            QVERIFY(!sheet.isNull());
            // Only a sheet without viewports gets one.
            if (sheet->getViewportArray().isEmpty()) {
                // The paper's limits are the sheet, and its extents.
                const OdGePoint2d low = sheet->getLIMMIN(), high = sheet->getLIMMAX();
                QVERIFY(high.x > low.x && high.y > low.y);
                sheet->setEXTMIN(OdGePoint3d(low.x, low.y, 0));
                sheet->setEXTMAX(OdGePoint3d(high.x, high.y, 0));
                const OdDbObjectId block = sheet->getBlockTableRecordId();
                // Closed before its block is opened for write.
                sheet.release();
                OdDbBlockTableRecordPtr space = block.safeOpenObject(OdDb::kForWrite);
                OdDbViewportPtr viewport = OdDbViewport::createObject();
                viewport->setCenterPoint(OdGePoint3d((low.x + high.x) / 2, (low.y + high.y) / 2, 0));
                viewport->setWidth(high.x - low.x);
                viewport->setHeight(high.y - low.y);
                viewport->setNumber(1);
                viewport->setOn();
                space->appendOdDbEntity(viewport.get());
            }
        }
        // Switches to the layout by its name; SwitchLayout takes the index into layoutIds.
        for (int i = 0; i < int(m_doc->layoutIds().size()); ++i) {
            OdDbLayoutPtr candidate = m_doc->layoutIds()[std::size_t(i)].safeOpenObject(OdDb::kForRead);
            if (candidate->getLayoutName().toQString() == layout)
                m_doc->SwitchLayout(i);
        }
        QCOMPARE(m_doc->GetCurrentLayoutName(), layout.toLower());
        CSketvonView* view = m_doc->GetView();
        view->ZoomExtents();
        view->Refresh();
        OdGsView* gsView = view->GetGsView();
        // The drawing point at a share of the view's width and height (a plan view).
        auto at = [&](double x, double y) {
            // x grows right from the target and y grows downward, so (0.5, 0.5) is the view's
            // centre.
            const OdGePoint3d target = gsView->target();
            return OdGePoint3d(target.x + (x - 0.5) * gsView->fieldWidth(), target.y - (y - 0.5) * gsView->fieldHeight(), 0);
        };
        const double cx = across;
        m_doc->OnMarkupNew();
        // Shape types 1, 2, 0 and 3 go with the rectangle, circle, arrow and cross builders.
        m_doc->AddAnnotation(1, buildRectTag(db(), at(cx - 0.06, 0.40), at(cx + 0.06, 0.50)), nullptr);
        m_doc->AddAnnotation(2, buildCircleTag(db(), at(cx - 0.04, 0.60), at(cx + 0.04, 0.60)), nullptr);
        m_doc->AddAnnotation(0, buildArrowTag(db(), at(cx - 0.05, 0.30), at(cx + 0.05, 0.36)), nullptr);
        m_doc->AddAnnotation(3, buildCrossTag(db(), at(cx - 0.03, 0.66), at(cx + 0.03, 0.72)), nullptr);
        QCOMPARE(int(annotations().size()), 4);
        save(QStringLiteral("样例 ") + layout);
        const auto posts = requestsOf("POST");
        QCOMPARE(int(posts.size()), 1);
        const QImage sent =
            QImage::fromData(QByteArray::fromBase64(postedBody(posts.front()).value("base64").toString().toLatin1()), "PNG");
        QVERIFY(!sent.isNull());
        QVERIFY(!m_doc->isMarkupEditing());

        // Fetched afresh and shown.
        m_doc->ShowMarkup(nullptr, true);
        // Emptied so the list holds only what the service sends back.
        listed().clear();
        QVERIFY(m_doc->RequestMarkupList());
        QCOMPARE(int(listed().size()), 1);
        m_doc->ShowMarkup(&listed().front(), true);
        // All four annotations come back and each gets an entity.
        QCOMPARE(int(listed().front().GetXData().annotationList.size()), 4);
        for (const CAnnotation& annotation : listed().front().GetXData().annotationList)
            QVERIFY(!erased(annotation.entity));
        const QImage shown = viewPixels();

        // The sent picture on the left, the view on the right, 16 grey pixels between them.
        QImage both(sent.width() + 16 + shown.width(), std::max(sent.height(), shown.height()), QImage::Format_RGB32);
        both.fill(qRgb(128, 128, 128));
        {
            QPainter painter(&both);
            painter.drawImage(0, 0, sent);
            painter.drawImage(sent.width() + 16, 0, shown);
        }
        const QString folder = QStringLiteral(MARKUP_REVIEW_PICTURES_DIR);
        QVERIFY(QDir().mkpath(folder));
        // The files are named after the data row.
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(sent.save(folder + QStringLiteral("/%1-sent.png").arg(name)));
        QVERIFY(both.save(folder + QStringLiteral("/%1-sent-and-shown.png").arg(name)));
        // Nothing is left shown or listed for the next row.
        m_doc->ShowMarkup(nullptr, true);
        listed().clear();
    }
};

// The same start as the request tests: the handler first, the application with the program name
// only, the full arguments to the runner.
int main(int argc, char* argv[])
{
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    TestMarkupReview test;
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}
#include "tst_markupreview.moc"
