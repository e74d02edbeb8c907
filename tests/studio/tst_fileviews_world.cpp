// The file views signed in against the local service, the file manager filling them:
// the buttons a workspace member may not use stay dark, thumbnails arrive in the icon
// view, and the service is asked once per file however often the view repaints.
#include "ACloudWorld.h"
#include "BSyncWorker.h"
#include "BZCloudManager.h"
#include "FileList/AFileItemModel.h"
#include "FileList/AFileManager.h"
#include "LocalServiceForClient.h"
#include "MWorkspace.h"
#include "TestMain.h"
#include "StudioSignIn.h"
#include "WaitUntil.h"
#include "WidgetTestTools.h"
#include "Widgets/ZFileDetailView.h"
#include "Widgets/ZFileListView.h"

#include <QAbstractItemModelTester>
#include <QHBoxLayout>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>
#include <functional>
#include <memory>

using namespace Brevik::Pav;
using TRVModel::MFile;
using TRVModel::MWeakFile;
using TRVModel::MWorkspace;
using TRVStudio::ACloudWorld;
using TRVStudio::AFileItemModel;
using TRVStudio::AFileManager;
using TRVStudio::ZFileDetailItemDelegate;
using TRVStudio::ZFileDetailView;
using TRVStudio::ZFileListView;
using MFileShared = QSharedPointer<MFile>;

namespace ls = corvela::localservice;

namespace {

const char* const ChildrenSignal = SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile));
const char* const ThumbnailSignal = SIGNAL(queryFileThumbnailFinished(bool, Brevik::Pav::TRVModel::MWeakFile));

// Searches only the folder's direct children and returns the first whose name matches exactly; a
// null folder or a missing name both give a null pointer, so callers can QVERIFY the result.
MFileShared childNamed(const MFileShared& folder, const QString& name)
{
    if (!folder)
        return {};
    // qAsConst makes the range-for read the children list as const, so an implicitly shared Qt
    // container is not detached just to be iterated.
    for (const MFileShared& child : qAsConst(*folder->getChildren())) {
        if (child->getFileName() == name)
            return child;
    }
    return {};
}

// The image is converted to ARGB32 so its pixels, alpha included, compare like for like with the
// other images and shots checked here.
QImage mainImage(const QString& name)
{
    return QImage(QStringLiteral(":/TRVStudio/Resources/Images/Main/") + name + QStringLiteral(".png"))
        .convertToFormat(QImage::Format_ARGB32);
}

// A pixel both images paint opaquely in different colours.
QPoint telltalePixel(const QImage& a, const QImage& b)
{
    // Rows are scanned top to bottom and left to right, so the first qualifying pixel in that
    // order wins; b is read at a's coordinates, so b must be at least as large as a.
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (qAlpha(a.pixel(x, y)) == 255 && qAlpha(b.pixel(x, y)) == 255 && a.pixel(x, y) != b.pixel(x, y))
                return QPoint(x, y);
        }
    }
    // (-1, -1) means no pixel is opaque in both images with different colours.
    return QPoint(-1, -1);
}

// With status 0 the body stays empty, which the tests use to hold back a normal answer for
// delayMs; a nonzero status carries an error body. For example, fault(500, 0) fails at once, and
// fault(0, 120000) holds an answer for 120 s.
ls::Fault fault(int status, int delayMs)
{
    ls::Fault f;
    f.status = status;
    f.body = status ? R"({"error":"down"})" : "";
    f.delayMs = delayMs;
    return f;
}

} // namespace

class FileViewsWorldTest : public QObject
{
    Q_OBJECT
public:
    FileViewsWorldTest()
    {
        // tzset makes the C library re-read TZ, so times come out in UTC on any machine.
        qputenv("TZ", "UTC");
        tzset();
    }

private:
    // Holds both the service's data and the client's store for the whole test case.
    QTemporaryDir mDir;
    // Started once in initTestCase and shared by every test; init clears its faults before each
    // one.
    std::unique_ptr<ls::LocalService> mService;
    std::unique_ptr<ACloudWorld> mWorld;
    std::unique_ptr<QWidget> mWindow;
    // Both views are children of mWindow, which owns them, so these pointers are valid only while
    // mWindow lives.
    ZFileListView* mListView = nullptr;
    ZFileDetailView* mDetailView = nullptr;
    std::unique_ptr<AFileManager> mManager;
    // Fetched again on each signIn, because signIn replaces mWorld and its cloud manager.
    MWorkspace* mTeam = nullptr;

    TRVController::BZCloudManager* cloud() const { return mWorld->getZCloudManager(); }
    AFileItemModel* model() const { return mManager->getFileItemModel(); }
    MFileShared root() const { return mTeam->getRootFolder(); }

    std::string pathOf(const char* path) const
    {
        // Looks up the id the service gave the path in "Team Space", so faults and recorded
        // requests can be matched to one file.
        return "/document/api/id/file/" + mService->idOfPath("Team Space", path);
    }

    // Thumbnail requests for the files of "Drawings", or for one of them.
    int thumbnailRequests(const char* only = nullptr) const
    {
        const std::string site = pathOf("/Drawings/site.png");
        const std::string plan = pathOf("/Drawings/floor-plan.dwg");
        const std::string one = only ? pathOf(only) : std::string();
        int count = 0;
        for (const ls::RecordedRequest& request : mService->requests()) {
            // Only GETs with a thumbnail query count; other requests to the same paths, such as
            // listings, are skipped.
            if (request.method != "GET" || !request.hasQuery("thumbnail"))
                continue;
            // With no argument, requests for either Drawings file count; with a path, only
            // requests for that file.
            if (only ? request.path == one : (request.path == site || request.path == plan))
                ++count;
        }
        return count;
    }

    static int answersFor(const QSignalSpy& answered, const QString& name)
    {
        int count = 0;
        for (const QList<QVariant>& answer : answered) {
            // Argument 1 of the thumbnail signal holds the file weakly; answers for files already
            // destroyed give a null pointer and are not counted.
            const MFileShared file = answer.at(1).value<MWeakFile>().toStrongRef();
            if (file && file->getFileName() == name)
                ++count;
        }
        return count;
    }

    // Thumbnail answers for files inside the folder.
    static int answersIn(const QSignalSpy& answered, const MFileShared& folder)
    {
        int count = 0;
        for (const QList<QVariant>& answer : answered) {
            const MFileShared file = answer.at(1).value<MWeakFile>().toStrongRef();
            // The parent is compared by pointer, so the answer must be for a file inside this very
            // folder object.
            if (file && file->getParent() == folder)
                ++count;
        }
        return count;
    }

    bool listingAfter(const std::function<void()>& action)
    {
        // The spy is set up before the action runs, so an answer that arrives at once is still
        // seen.
        QSignalSpy listed(cloud(), ChildrenSignal);
        action();
        // Any finished listing ends the wait, whatever folder or result it reports; the wait gives
        // up after 60 s.
        return TrvTest::waitUntil([&] { return !listed.isEmpty(); }, 60000);
    }

    bool enter(const MFileShared& folder)
    {
        return listingAfter([&] { mManager->enterFolder(mTeam, folder, true); });
    }

    // Signs in, opens "Team Space" and shows the manager with both views in a window.
    void signIn(const char* user, const char* password)
    {
        // The manager goes first because it holds the world, window and views; the window goes
        // next and takes the views with it. Only then is the old world replaced.
        mManager.reset();
        mWindow.reset();
        mWorld.reset();
        mWorld = std::make_unique<ACloudWorld>();
        // A failed check here only returns from signIn, and the calling test carries on.
        QCOMPARE(TrvTest::signIn(*mWorld, user, password), 0);
        mTeam = cloud()->getWorkspaceById(QString::fromStdString(mService->workspaceId("Team Space")));
        QVERIFY(mTeam);
        cloud()->setActiveWorkspace(mTeam);
        // The root folder arrives after the workspace becomes active, so the wait polls for up to
        // 60 s.
        QVERIFY(TrvTest::waitUntil([&] { return bool(root()); }, 60000));

        mWindow = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(mWindow.get());
        mListView = new ZFileListView(mWindow.get());
        mDetailView = new ZFileDetailView(mWindow.get());
        layout->addWidget(mListView);
        layout->addWidget(mDetailView);
        mWindow->resize(1100, 500);
        mManager = std::make_unique<AFileManager>(mWorld.get(), mWindow.get(), mListView, mDetailView);
        // Parented to the manager, the tester is destroyed along with it, and it turns each model
        // inconsistency into a test failure.
        new QAbstractItemModelTester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest, mManager.get());
        mWindow->show();
        // The window is exposed before any geometry is read or any view is rendered.
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
        // The root is listed here so that tests can look up its children straight away.
        QVERIFY(enter(root()));
    }

    void repaintIcons(int times)
    {
        for (int i = 0; i < times; ++i) {
            // Each pass renders the icon viewport and then processes events, so requests made
            // while painting go out and their answers get delivered.
            WidgetTest::render(mListView->viewport());
            QCoreApplication::processEvents();
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        std::string error;
        mService = TrvTest::startLocalServiceForClient(mDir.filePath("service"), &error);
        // When the service does not start, the error text it reported becomes the failure message.
        QVERIFY2(mService, error.c_str());
        // Set before any ACloudWorld is created, so each world signed in here keeps its data under
        // the temporary directory.
        ACloudWorld::setDataLocation(mDir.filePath("store"));
        TRVController::BSyncWorkerManger::setDefaultTimeLimit(120000);
    }

    // Otherwise faults left by an earlier test would delay or fail this test's requests.
    void init() { mService->clearFaults(); }

    void cleanupTestCase()
    {
        // Torn down in dependency order; the service goes last because the world talks to it.
        mManager.reset();
        mWindow.reset();
        mWorld.reset();
        mService.reset();
    }

    void memberSeesOnlyWhatHeMayUse()
    {
        // user2 is the workspace member whose rights limit the buttons.
        signIn(ls::Sample::user2, ls::Sample::user2Password);
        const QModelIndex notes = model()->indexOfFile(childNamed(root(), "notes.txt"));
        QVERIFY(notes.isValid());
        auto* delegate = qobject_cast<ZFileDetailItemDelegate*>(mDetailView->itemDelegate());
        const QRect cell = mDetailView->visualRect(notes);
        // Records each operation the detail view sends, so clicks can be told apart from row
        // clicks.
        QSignalSpy operations(mDetailView, SIGNAL(requestOperation(int,QModelIndexList)));

        // A member of "Team Space" may download but not delete: the delete button is
        // greyed, as the context menu's entry is, and does not light up.
        const QImage remove = QImage(QStringLiteral(":/TRVStudio/Resources/Images/Menu/icon_delete_disable.png"))
                                  .convertToFormat(QImage::Format_ARGB32);
        // The probe pixel is one where the disabled and the lit delete icons differ, so a single
        // pixel shows which of the two was painted.
        const QPoint removeProbe = telltalePixel(remove, mainImage("icon_delete_hover"));
        const QRect removeButton = delegate->operationRect(cell, ZFileDetailItemDelegate::Delete);
        WidgetTest::mouseMove(mDetailView->viewport(), removeButton.center());
        QImage shot = WidgetTest::render(mDetailView->viewport());
        // Even with the pointer on it, the delete button still shows the disabled icon.
        QCOMPARE(shot.pixelColor(removeButton.topLeft() + removeProbe).rgb(), remove.pixelColor(removeProbe).rgb());

        const QImage downloadLit = mainImage("icon_download_hover");
        // Here the probe separates the plain download icon from the lit one, and hovering must
        // give the lit one.
        const QPoint downloadProbe = telltalePixel(mainImage("icon_download"), downloadLit);
        const QRect downloadButton = delegate->operationRect(cell, ZFileDetailItemDelegate::Download);
        WidgetTest::mouseMove(mDetailView->viewport(), downloadButton.center());
        shot = WidgetTest::render(mDetailView->viewport());
        QCOMPARE(shot.pixelColor(downloadButton.topLeft() + downloadProbe).rgb(),
                 downloadLit.pixelColor(downloadProbe).rgb());

        // A click on the dark button is a click on the row.
        QTest::mouseClick(mDetailView->viewport(), Qt::LeftButton, Qt::NoModifier, removeButton.center());
        QCOMPARE(operations.count(), 0);
        // The dark button's click only selects the notes.txt row.
        QCOMPARE(mDetailView->selectionModel()->selectedRows(), QModelIndexList{notes});
        // The file manager asks where to save the download; the question goes unanswered.
        QTimer closer;
        // Every 5 ms the timer closes any modal dialog, so a dialog opened inside the click's
        // nested event loop ends and mouseClick can return.
        QObject::connect(&closer, &QTimer::timeout, &closer, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(5);
        QTest::mouseClick(mDetailView->viewport(), Qt::LeftButton, Qt::NoModifier, downloadButton.center());
        closer.stop();
        // Exactly one operation is sent, and it is Download.
        QCOMPARE(operations.count(), 1);
        QCOMPARE(operations.first().at(0).toInt(), int(ZFileDetailItemDelegate::Download));
    }

    void thumbnailsAskedOnceWhileUnderWay()
    {
        signIn(ls::Sample::user1, ls::Sample::user1Password);
        // With the detail view hidden, only the icon view paints the folder.
        mDetailView->hide();
        const MFileShared drawings = childNamed(root(), "Drawings");
        QVERIFY(drawings);
        // The answers are held until the view has repainted many times meanwhile.
        mService->addFault("GET", pathOf("/Drawings/site.png"), fault(0, 120000));
        mService->addFault("GET", pathOf("/Drawings/floor-plan.dwg"), fault(0, 120000));
        // Releases any held answers even if a check fails, so they cannot stall later tests.
        const auto releaseAtEnd = qScopeGuard([this] { mService->endDelays(); });
        // Clears the recorded requests so the later counts cover only this folder.
        mService->clearRequests();
        QSignalSpy answered(cloud(), ThumbnailSignal);
        QVERIFY(enter(drawings));
        int repaints = 0;
        QVERIFY(TrvTest::waitUntil(
            [&] {
                // Paint and move the pointer over the cells while the answers are under way.
                WidgetTest::mouseMove(mListView->viewport(), QPoint(20 + 7 * (repaints % 30), 40));
                repaintIcons(1);
                // On the 11th repaint the held faults are replaced with zero-delay ones and the
                // held answers are released, so at least 10 repaints happen while both requests
                // are outstanding.
                if (++repaints == 11) {
                    mService->addFault("GET", pathOf("/Drawings/site.png"), fault(0, 0));
                    mService->addFault("GET", pathOf("/Drawings/floor-plan.dwg"), fault(0, 0));
                    mService->endDelays();
                }
                return answersIn(answered, drawings) >= 2;
            },
            60000));
        QVERIFY2(repaints > 10, "the view repainted while the answers were under way");
        repaintIcons(5);
        // Despite all the repaints and pointer moves, each of the two files was requested exactly
        // once.
        QCOMPARE(thumbnailRequests(), 2);

        // "site.png" shows its picture stretched over the 96 x 72 area; the drawing, which
        // has none, its icon.
        const MFileShared site = childNamed(drawings, "site.png");
        QVERIFY(site && site->hasThumbnailData());
        // The pointer is parked in the top-right corner so that no cell is painted in its hover
        // state.
        WidgetTest::mouseMove(mListView->viewport(), QPoint(mListView->viewport()->width() - 2, 2));
        const QImage shot = WidgetTest::render(mListView->viewport());
        const QRect siteCell = mListView->visualRect(model()->indexOfFile(site));
        // The thumbnail's one pixel is half transparent: expect it over the cell's background.
        QImage blended(1, 1, QImage::Format_ARGB32);
        blended.fill(shot.pixelColor(siteCell.topLeft() + QPoint(2, 2)));
        // The thumbnail is scaled into one pixel over the cell background sampled at (2, 2), which
        // gives the colour the view should blend.
        QPainter(&blended).drawImage(QRect(0, 0, 1, 1), QImage::fromData(site->getThumbnailData()));
        const QColor picture = blended.pixelColor(0, 0);
        // The picture area starts 7 by 6 pixels into the cell and is 96 x 72.
        const QRect area(siteCell.topLeft() + QPoint(7, 6), QSize(96, 72));
        QCOMPARE(shot.pixelColor(area.topLeft()).rgb(), picture.rgb());
        QCOMPARE(shot.pixelColor(area.bottomRight()).rgb(), picture.rgb());
        // Every pixel of the area has the single picture colour, so the picture was stretched over
        // the whole area.
        QVERIFY(!WidgetTest::anyPixelOtherThan(shot, area, picture));
        const QRect planCell = mListView->visualRect(model()->indexOfFile(childNamed(drawings, "floor-plan.dwg")));
        // The drawing's area has no pixel of the picture's colour.
        QVERIFY(!WidgetTest::anyPixelOf(shot, QRect(planCell.topLeft() + QPoint(7, 6), QSize(96, 72)), picture));
    }

    void failedThumbnailWaitsForTheNextListing()
    {
        signIn(ls::Sample::user1, ls::Sample::user1Password);
        mDetailView->hide();
        const MFileShared drawings = childNamed(root(), "Drawings");
        // The thumbnail request for site.png fails with 500; floor-plan.dwg is answered normally.
        mService->addFault("GET", pathOf("/Drawings/site.png"), fault(500, 0));
        mService->clearRequests();
        QSignalSpy answered(cloud(), ThumbnailSignal);
        QVERIFY(enter(drawings));
        repaintIcons(1);
        // Repainting while waiting lets the requests go out; both files answer, one of them with a
        // failure.
        QVERIFY(TrvTest::waitUntil([&] { repaintIcons(1); return answersIn(answered, drawings) >= 2; }, 60000));
        const MFileShared site = childNamed(drawings, "site.png");
        QVERIFY(!site->hasThumbnailData());
        repaintIcons(10);
        // Ten more repaints after the failure still leave two requests in total, so a failed file
        // is not asked again on repaint.
        QCOMPARE(thumbnailRequests(), 2);

        // A refresh lists the folder again: the failed file is asked once more.
        mService->clearFaults();
        mService->clearRequests();
        answered.clear();
        // A refresh lists the folder again, and that listing resets the failed file.
        QVERIFY(listingAfter([&] { mManager->refresh(); }));
        repaintIcons(3);
        // The wait needs exactly one answer for site.png; a second request would show up as a
        // second answer.
        QVERIFY(TrvTest::waitUntil([&] { repaintIcons(1); return answersFor(answered, "site.png") == 1; }, 60000));
        repaintIcons(3);
        // Only one new request goes out for site.png, and it now gets its data.
        QCOMPARE(thumbnailRequests("/Drawings/site.png"), 1);
        QVERIFY(childNamed(drawings, "site.png")->hasThumbnailData());
    }
};

TRV_TEST_MAIN(FileViewsWorldTest)
#include "tst_fileviews_world.moc"
