// The markup walk end to end: as alice, the client's open manager opens Team Space's
// "Drawings/floor-plan.dwg" (a real drawing on the local service) and hands the viewer's
// arguments and environment to a recording launcher. The viewer is then built in this
// process from exactly those, with ribbon 307 loaded here, and walked through its real
// view and widgets: the markups listed, a rectangle tagged and saved with a description,
// the launch drawing closed and opened again from the recent files, the markups fetched
// again and the new one drawn again from its picture.
//
// The program lies beside the viewer (bin/sketvon), so its DWG import is the viewer's.
// Grabs of the window at each step go to SKETVON_SCREENSHOT_DIR, else to the build's
// viewer-e2e-markup folder; run under Xvfb (QT_QPA_PLATFORM=xcb) for the pictures a user sees.

#include "BFileOpenManager.h"
#include "CommandRouter.h"
#include "DockPane.h"
#include "IDesktopPlatform.h"
#include "LaunchArguments.h"
#include "LocalService.h"
#include "LocalServiceForClient.h"
#include "MainFrm.h"
#include "OutputWnd.h"
#include "Markup.h"
#include "NameDlg.h"
#include "OdDbPolyline.h"
#include "PropertiesWnd.h"
#include "PropertyGrid.h"
#include "RibbonBar.h"
#include "RibbonTables.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "SketvonView.h"
#include "TestMain.h"
#include "WaitUntil.h"

#include <MFile.h>

#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <mutex>

namespace ls = corvela::localservice;
using namespace Brevik::Pav;
using TRVController::BFileOpenManager;
using TRVModel::MFile;

namespace {

CSketvonApp& app()
{
    return *CSketvonApp::instance();
}

CMainFrame* frame()
{
    return qobject_cast<CMainFrame*>(app().mainFrame());
}

// Starts nothing: keeps what the client would start the viewer with.
class RecordingLauncher : public Platform::IDesktopPlatform
{
public:
    bool hasAssociatedApplication(const QString&) const override { return false; }
    FileHold fileHold(const QString&) const override { return FileHold::Free; }
    bool startDetachedProgram(const QString& program, const QStringList& arguments,
                              const QMap<QString, QString>& extraEnvironment) const override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_program = program;
        m_arguments = arguments;
        m_environment = extraEnvironment;
        m_started = true;
        return true;
    }
    bool started() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_started;
    }

    mutable std::mutex m_lock;
    mutable QString m_program;
    mutable QStringList m_arguments;
    mutable QMap<QString, QString> m_environment;
    mutable bool m_started = false;
};

void typeText(CSketvonView* view, const QString& text)
{
    for (const QChar c : text)
        view->sendChar(c.unicode());
}

// The corners of a polyline in markup units of the document.
std::vector<QPoint> markupCorners(CSketvonDoc* document, const OdDbObjectId& id)
{
    std::vector<QPoint> corners;
    OdDbPolylinePtr polyline = OdDbPolyline::cast(id.openObject(OdDb::kForRead).get());
    if (polyline.isNull())
        return corners;
    for (unsigned int i = 0; i < polyline->numVerts(); ++i) {
        OdGePoint2d point;
        polyline->getPointAt(i, point);
        int x = 0, y = 0;
        document->DrawingToMarkupPoint(OdGePoint3d(point.x, point.y, 0.0), x, y);
        corners.emplace_back(x, y);
    }
    return corners;
}

} // namespace

class TestViewerMarkupWalk : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<ls::LocalService> m_service;
    RecordingLauncher m_launcher;
    QString m_pictures;
    int m_step = 0;

    static QString sample() { return QStringLiteral(SKETVON_SAMPLE_DIR "/2000/TS1.dwg"); }

    void grab(const QString& name)
    {
        QApplication::processEvents();
        const QImage image = frame()->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(m_pictures).filePath(QStringLiteral("%1-%2.png").arg(++m_step, 2, 10, QLatin1Char('0')).arg(name))));
    }

    void activate(const QString& category)
    {
        Frame::RibbonBar* ribbon = frame()->ribbon();
        const int index = int(ribbon->categoryNames().indexOf(category));
        QVERIFY(index >= 0);
        ribbon->setActiveCategory(index);
        QCOMPARE(ribbon->activeCategoryName(), category);
    }

    CPropertyGrid* grid() const { return frame()->GetPropertiesWnd()->grid(); }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            QSKIP("Node is not installed: the viewer cannot import DWG files");
        if (!QFileInfo(sample()).isFile())
            QSKIP("the sample drawings are not present");
        QVERIFY(m_dir.isValid());
        m_pictures = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
        if (m_pictures.isEmpty())
            m_pictures = QStringLiteral(MARKUP_WALK_PICTURES_DIR);
        QVERIFY(QDir().mkpath(m_pictures));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("share"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        ls::Options options = TrvTest::localServiceOptions(m_dir.filePath(QStringLiteral("service")));
        options.sampleDrawing = sample().toStdString();
        m_service = std::make_unique<ls::LocalService>(options);
        QVERIFY2(m_service->start(), m_service->error().c_str());
        TrvTest::pointClientAt(*m_service, options);
        Platform::setDesktopPlatform(&m_launcher);
    }

    void markupWalk()
    {
        // --- the client opens the drawing and would start the viewer
        const QString token = QString::fromStdString(m_service->tokenFor("alice"));
        const QString workspace = QString::fromStdString(m_service->workspaceId("Team Space"));
        const std::string fileId = m_service->idOfPath("Team Space", "/Drawings/floor-plan.dwg");
        QVERIFY(!token.isEmpty() && !workspace.isEmpty() && !fileId.empty());
        auto root = QSharedPointer<MFile>::create();
        root->setId(workspace);
        root->setIsFolder(true);
        root->setWorkspaceId(workspace);
        auto folder = QSharedPointer<MFile>::create();
        folder->setId(QString::fromStdString(m_service->idOfPath("Team Space", "/Drawings")));
        folder->setFileName(QStringLiteral("Drawings"));
        folder->setIsFolder(true);
        folder->setWorkspaceId(workspace);
        root->addChild(folder, root);
        folder->setParent(root);
        auto file = QSharedPointer<MFile>::create();
        file->setId(QString::fromStdString(fileId));
        file->setFileName(QStringLiteral("floor-plan.dwg"));
        file->setWorkspaceId(workspace);
        folder->addChild(file, folder);
        file->setParent(folder);

        BFileOpenManager manager(nullptr);
        manager.setAccessToken(token);
        manager.setUserId(QStringLiteral("u-1"), token, QStringLiteral("Alice Example"));
        manager.setProgramFolder(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/..")));
        manager.openFile(file.toWeakRef());
        QVERIFY2(TrvTest::waitUntil([&] { return m_launcher.started(); }, 600000), "the viewer was not started");
        QCOMPARE(m_launcher.m_program, QCoreApplication::applicationFilePath().section(QLatin1Char('/'), 0, -2)
                                           + QStringLiteral("/sketvon"));
        QCOMPARE(m_launcher.m_arguments.size(), 8);

        // --- the viewer, from exactly those: its environment, then main()'s own steps
        for (auto it = m_launcher.m_environment.cbegin(); it != m_launcher.m_environment.cend(); ++it)
            qputenv(it.key().toUtf8().constData(), it.value().toUtf8());
        std::vector<QByteArray> words{m_launcher.m_program.toLocal8Bit()};
        for (const QString& argument : m_launcher.m_arguments)
            words.push_back(argument.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const LaunchArguments launch = takeLaunchArguments(int(words.size()), argv.data());
        QCOMPARE(launch.token, token);
        QVERIFY(qgetenv(kAccessTokenVariable).isEmpty());
        app().SetLaunchArguments(launch.arguments, launch.token);
        QVERIFY(app().InitInstance());
        CMainFrame* f = frame();
        QVERIFY(f);
        QPointer<CSketvonDoc> launchDoc = f->launchDocument();
        QVERIFY(launchDoc);
        QVERIFY(TrvTest::waitUntil([&] { return !launchDoc->viewsPending(); }));
        // The categories of ribbon 307 reach the frame only when a test loads it.
        f->loadRibbon(Frame::ribbonTable307());
        f->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        grab(QStringLiteral("opened"));

        // --- "批注": the two seeded markups
        activate(QStringLiteral("批注"));
        QVERIFY(f->markupPane()->isVisible());
        QCOMPARE(grid()->sections().size(), std::size_t(2));
        grab(QStringLiteral("markups"));

        // --- a new markup: "RectTag" typed and two clicks in the view
        QPointer<CSketvonView> view = launchDoc->GetView();
        QVERIFY(view);
        f->activateChildFrame(view->childFrame());
        QVERIFY(app().commandRouter().route(32868));
        QVERIFY(launchDoc->isMarkupEditing());
        const QPoint first(view->width() * 2 / 5, view->height() * 2 / 5);
        const QPoint second(view->width() * 3 / 5, view->height() * 3 / 5);
        // One click per point the view asks for: each answer ends that prompt's loop.
        QTimer clicks;
        clicks.setInterval(20);
        std::vector<QPoint> corners{first, second};
        connect(&clicks, &QTimer::timeout, this, [&] {
            if (!view || corners.empty() || view->inputMode() != CSketvonView::PointMode)
                return;
            const QPoint corner = corners.front();
            corners.erase(corners.begin());
            QTest::mouseMove(view, corner);
            QTest::mouseClick(view, Qt::LeftButton, {}, corner);
            if (corners.empty())
                clicks.stop();
        });
        clicks.start();
        typeText(view, QStringLiteral("RectTag"));
        view->sendChar(Frame::CharCodes::Enter);
        QVERIFY(corners.empty());
        QVERIFY(TrvTest::waitUntil([&] { return !launchDoc->GetCurrentMarkup()->xdata.annotationList.empty(); }));
        const OdDbObjectId tagged = launchDoc->GetCurrentMarkup()->xdata.annotationList.back().entity;
        const std::vector<QPoint> drawn = markupCorners(launchDoc, tagged);
        QVERIFY(drawn.size() >= 4);
        grab(QStringLiteral("tagged"));

        // --- 32869: the description "外墙 标注", OK
        QTimer dialogs;
        dialogs.setInterval(10);
        connect(&dialogs, &QTimer::timeout, this, [&dialogs] {
            auto* dialog = qobject_cast<CNameDlg*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialogs.stop();
            dialog->findChild<QPlainTextEdit*>(QStringLiteral("edit1002"))->setPlainText(QStringLiteral("外墙 标注"));
            QPushButton* ok = nullptr;
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text().contains(QStringLiteral("OK"), Qt::CaseInsensitive) || button->text() == QStringLiteral("确定"))
                    ok = button;
            if (ok)
                ok->click();
            else
                dialog->accept();
        });
        dialogs.start();
        QVERIFY(app().commandRouter().route(32869));
        QVERIFY(!launchDoc->isMarkupEditing());
        QCOMPARE(grid()->sections().size(), std::size_t(3));
        QCOMPARE(grid()->sections().back().title, QStringLiteral("外墙 标注"));
        QVERIFY(grid()->sections().back().items.back().picture.IsValid());
        QCOMPARE(m_service->markupsOf(fileId).size(), std::size_t(3));
        grab(QStringLiteral("saved"));

        // --- a new empty document, the launch document closed and opened from the recent files
        QVERIFY(app().commandRouter().route(CSketvonApp::NewCommand));
        const QString launchPath = launchDoc->pathName();
        launchDoc->onCloseDocument();
        QVERIFY(TrvTest::waitUntil([&] { return !launchDoc; }));
        QVERIFY(f->markupPane()->isHidden());
        QVERIFY(grid()->sections().empty());
        QVERIFY(!f->markupsFetched());
        // The closed drawing's layout tabs went with it.
        QCOMPARE(f->outputWnd()->tabs()->count(), 0);
        emit f->ribbon()->applicationMenu()->aboutToShow();
        const QList<QAction*> recent = f->ribbon()->recentFileActions();
        QVERIFY(!recent.isEmpty());
        QVERIFY(recent.first()->text().contains(launchPath));
        recent.first()->trigger();
        launchDoc = f->launchDocument();
        QVERIFY(launchDoc);
        QVERIFY(TrvTest::waitUntil([&] { return !launchDoc->viewsPending(); }));
        QVERIFY(launchDoc->GetMarkupList()->GetMarkups().empty());
        QCOMPARE(f->outputWnd()->tabs()->count(), 3);
        grab(QStringLiteral("reopened"));

        // --- "批注" again: fetched from the service
        m_service->clearRequests();
        activate(QStringLiteral("主页"));
        activate(QStringLiteral("批注"));
        QVERIFY(f->markupsFetched());
        QVERIFY(!m_service->requests().empty());
        QCOMPARE(grid()->sections().size(), std::size_t(3));
        grab(QStringLiteral("fetched-again"));

        // --- a click on the new picture draws the rectangle again
        const CPropertyGrid::GridSection* mine = nullptr;
        for (const CPropertyGrid::GridSection& section : grid()->sections())
            if (section.title == QStringLiteral("外墙 标注"))
                mine = &section;
        QVERIFY(mine);
        CMarkup* markup = mine->markup;
        const int pictureId = mine->items.back().id;
        // The picture comes into view first, by the keys a user would press.
        grid()->setFocus();
        for (int i = 0; i < 100 && grid()->focusedItem() != pictureId; ++i)
            QTest::keyClick(grid(), Qt::Key_Down);
        QCOMPARE(grid()->focusedItem(), pictureId);
        grid()->updateLayout();
        const QRect picture = grid()->FindItem(pictureId)->valueRect;
        QVERIFY(picture.isValid());
        QTest::mouseClick(grid(), Qt::LeftButton, {}, picture.center());
        QCOMPARE(launchDoc->shownMarkup(), markup);
        QVERIFY(!markup->xdata.annotationList.empty());
        const std::vector<QPoint> again = markupCorners(launchDoc, markup->xdata.annotationList.front().entity);
        QCOMPARE(again.size(), drawn.size());
        // The same corners, in either order, within two markup units.
        for (const QPoint& corner : drawn) {
            bool near = false;
            for (const QPoint& other : again)
                near = near || (std::abs(corner.x() - other.x()) <= 2 && std::abs(corner.y() - other.y()) <= 2);
            QVERIFY2(near, qPrintable(QStringLiteral("corner %1, %2").arg(corner.x()).arg(corner.y())));
        }
        grab(QStringLiteral("shown-again"));
    }

    void cleanupTestCase()
    {
        if (CSketvonApp::instance() && app().isStarted())
            app().ExitInstance();
        Platform::setDesktopPlatform(nullptr);
        m_service.reset();
    }
};

int main(int argc, char* argv[])
{
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    // The viewer's application object; its launch comes from the client in the walk.
    CSketvonApp application(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    TrvTest::keepScreens();
    TestViewerMarkupWalk test;
    return TrvTest::finish(TrvTest::exec(&test, argc, argv));
}

#include "tst_viewere2emarkup.moc"
