// The file list manager against the local service, signed in through the world: listing
// and its failures, attribute columns, results that arrive after the user moved on,
// navigation to a document, the way up, and the detail view's header width.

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
#include "Widgets/ZFileDetailView.h"
#include "Widgets/ZFileListView.h"

#include <QAbstractItemModelTester>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <ctime>
#include <memory>

using namespace Brevik::Pav;
using TRVModel::MFile;
using TRVModel::MWeakFile;
using TRVModel::MWorkspace;
using TRVStudio::ACloudWorld;
using TRVStudio::AFileItemModel;
using TRVStudio::AFileManager;
using TRVStudio::ZFileDetailView;
using TRVStudio::ZFileListView;
using MFileShared = QSharedPointer<MFile>;
using StringMap = QMap<QString, QString>;

namespace ls = corvela::localservice;

// Lets MWorkspace pointers be stored in QVariant. The constructor also registers the type at run
// time, which spies and queued signals need.
Q_DECLARE_METATYPE(Brevik::Pav::TRVModel::MWorkspace*)

namespace {

// The cloud manager's listing signal in the old string form, shared by every spy that waits for a
// listing. The text has to match the declared signature exactly, or QSignalSpy cannot connect.
const char* const ChildrenSignal = SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile));

// Searches a folder's already loaded children for an exact file name, one child after another. A
// null folder or no match gives a null pointer, so callers check the result before using it.
MFileShared childNamed(const MFileShared& folder, const QString& name)
{
    if (!folder)
        return {};
    for (const MFileShared& child : qAsConst(*folder->getChildren())) {
        if (child->getFileName() == name)
            return child;
    }
    return {};
}

// Collects the horizontal header texts. attributeColumns compares these to see which extra columns
// appeared.
QStringList headerLabels(const AFileItemModel& model)
{
    QStringList labels;
    for (int column = 0; column < model.columnCount(); ++column)
        labels << model.headerData(column, Qt::Horizontal).toString();
    return labels;
}

QStringList rowNames(const AFileItemModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, 0).data().toString();
    return names;
}

} // namespace

// One local service, one world and one signed-in team workspace serve every test. init clears the
// faults, hides the attribute columns and lists the team root again, so each test starts from the
// four-row root listing.
class TestFileManager : public QObject
{
    Q_OBJECT
public:
    TestFileManager()
    {
        // Sets the process time zone to UTC before any time is formatted, so the date columns do
        // not depend on the machine. tzset makes the C library read TZ again.
        qputenv("TZ", "UTC");
        tzset();
        // Registers the types carried by the signals that the spies record, so QSignalSpy can
        // store their arguments.
        qRegisterMetaType<StringMap>();
        qRegisterMetaType<MWorkspace*>();
    }

private:
    // Holds both the service's files and the world's store for the whole run.
    QTemporaryDir mDir;
    std::unique_ptr<ls::LocalService> mService;
    std::unique_ptr<ACloudWorld> mWorld;
    std::unique_ptr<QWidget> mWindow;
    ZFileListView* mListView = nullptr;
    ZFileDetailView* mDetailView = nullptr;
    std::unique_ptr<AFileManager> mManager;
    // Owned by the cloud manager. It is looked up by the workspace name "Team Space" once the user
    // has signed in.
    MWorkspace* mTeam = nullptr;

    TRVController::BZCloudManager* cloud() const { return mWorld->getZCloudManager(); }
    AFileItemModel* model() const { return mManager->getFileItemModel(); }
    // Null until the workspace's root folder has been loaded; initTestCase waits until it exists.
    MFileShared root() const { return mTeam->getRootFolder(); }

    // Counts the GET requests that carry a child query. Each refresh in the test below adds
    // exactly one of them.
    int childrenRequests() const
    {
        int count = 0;
        for (const ls::RecordedRequest& request : mService->requests()) {
            if (request.method == "GET" && request.hasQuery("child"))
                ++count;
        }
        return count;
    }

    // What the manager asked for, without the icon view's thumbnail questions, which its
    // paints send at any time.
    int nonThumbnailRequests() const
    {
        int count = 0;
        for (const ls::RecordedRequest& request : mService->requests()) {
            if (!request.hasQuery("thumbnail"))
                ++count;
        }
        return count;
    }

    // Runs the action and waits for the cloud manager's next listing answer; the
    // manager, connected first, has handled it by then.
    bool listingAfter(const std::function<void()>& action)
    {
        // The spy is created before the action runs, so an answer emitted while the action is
        // still running is caught too.
        QSignalSpy listed(cloud(), ChildrenSignal);
        action();
        // Waits up to 60 seconds. On timeout it returns false, and callers wrap the call in
        // QVERIFY.
        return TrvTest::waitUntil([&] { return !listed.isEmpty(); }, 60000);
    }

    bool enter(const MFileShared& folder)
    {
        // Passes true as the third argument. The next tests show that a false value on the already
        // active folder sends no request at all.
        return listingAfter([&] { mManager->enterFolder(mTeam, folder, true); });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        std::string error;
        mService = TrvTest::startLocalServiceForClient(mDir.filePath("service"), &error);
        // A null service means it failed to start, and the error text becomes the failure message.
        QVERIFY2(mService, error.c_str());
        ACloudWorld::setDataLocation(mDir.filePath("store"));
        TRVController::BSyncWorkerManger::setDefaultTimeLimit(120000);
        mWorld = std::make_unique<ACloudWorld>();
        // signIn returns 0 on success.
        QCOMPARE(TrvTest::signIn(*mWorld, ls::Sample::user1, ls::Sample::user1Password), 0);
        mTeam = cloud()->getWorkspaceById(QString::fromStdString(mService->workspaceId("Team Space")));
        QVERIFY(mTeam);
        cloud()->setActiveWorkspace(mTeam);
        QVERIFY(TrvTest::waitUntil([&] { return bool(root()); }, 60000));

        // The manager and both views in a plain window.
        mWindow = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(mWindow.get());
        mListView = new ZFileListView(mWindow.get());
        mDetailView = new ZFileDetailView(mWindow.get());
        layout->addWidget(mListView);
        layout->addWidget(mDetailView);
        mWindow->resize(1000, 500);
        // The manager is given the world, the window and both views. listsTheActiveFolder checks
        // that it has joined the views to one model and one selection model.
        mManager = std::make_unique<AFileManager>(mWorld.get(), mWindow.get(), mListView, mDetailView);
        // The tester is parented to the manager, so it watches every change to the model for the
        // whole run and is destroyed along with the manager. Any inconsistent model signal fails
        // the test that is running.
        new QAbstractItemModelTester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest, mManager.get());
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    }

    void cleanupTestCase()
    {
        // The manager goes before the window it points into, and the world goes before the service
        // it talks to.
        mManager.reset();
        mWindow.reset();
        mWorld.reset();
        mService.reset();
    }

    void init()
    {
        mService->clearFaults();
        mManager->setAttributesShown(false);
        QVERIFY(enter(root()));
    }

    void listsTheActiveFolder()
    {
        QSignalSpy counts(mManager.get(), &AFileManager::fileNumberChanged);
        QVERIFY(enter(root()));
        QCOMPARE(rowNames(*model()), (QStringList{"Documents", "Drawings", "应用数据", "notes.txt"}));
        // One listing gives exactly one count signal, and its value is the number of rows, 4 here.
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.first().first().toInt(), 4);
        QCOMPARE(mListView->model(), mDetailView->model());
        QCOMPARE(mListView->selectionModel(), mDetailView->selectionModel());
        // Column 2 holds the size in the manager's short form.
        QCOMPARE(model()->index(3, 2).data().toString(), QString("1.02K"));

        // A double-click on a folder row enters it.
        QVERIFY(listingAfter([&] { mDetailView->doubleClicked(model()->index(1, 0)); }));
        // Row 1 is Drawings, so the double-click makes it the active folder.
        QCOMPARE(cloud()->getActiveFolder().toStrongRef(), childNamed(root(), "Drawings"));
        QCOMPARE(rowNames(*model()), (QStringList{"floor-plan.dwg", "site.png"}));
    }

    void enteringTheActiveFolderSendsNothingRefreshAlwaysDoes()
    {
        mService->clearRequests();
        QSignalSpy listed(cloud(), ChildrenSignal);
        // A false force on the already active folder sends no request and emits no listing answer.
        mManager->enterFolder(mTeam, root(), false);
        QCoreApplication::processEvents();
        QCOMPARE(childrenRequests(), 0);
        QCOMPARE(listed.count(), 0);

        // refresh and slotRequestRefresh each send one listing even though the folder has not
        // changed, which brings the count from 0 to 1 and then to 2.
        QVERIFY(listingAfter([&] { mManager->refresh(); }));
        QCOMPARE(childrenRequests(), 1);
        QVERIFY(listingAfter([&] { mManager->slotRequestRefresh(); }));
        QCOMPARE(childrenRequests(), 2);
        QCOMPARE(model()->rowCount(), 4);
    }

    void aResultForAnotherObjectIsDropped()
    {
        // The same folder as another object: a listing that belongs to a tree the user left.
        const MFileShared twin = MFileShared::create(*root());
        QCOMPARE(twin->getId(), root()->getId());
        twin->getChildren()->clear();
        QSignalSpy counts(mManager.get(), &AFileManager::fileNumberChanged);
        emit cloud()->queryChildrenFinished(1, mTeam->getId(), twin);
        emit cloud()->queryChildrenFinished(0, mTeam->getId(), twin);
        // Another workspace's answer for the active folder itself.
        emit cloud()->queryChildrenFinished(1, QStringLiteral("another-workspace"), root());
        // No count signal and four rows left: not one of the three answers reached the list.
        QCOMPARE(counts.count(), 0);
        QCOMPARE(model()->rowCount(), 4);
    }

    void aFailedListingEmptiesTheListAndWarnsOnce()
    {
        QVERIFY(model()->rowCount() > 0);
        ls::Fault fault;
        fault.status = 500;
        // times = 1 makes the fault fire only once, which is why the second refresh below
        // succeeds.
        fault.times = 1;
        // The root's own address: the icon view's thumbnail questions go elsewhere.
        mService->addFault("GET", "/document/api/id/file/" + mTeam->getId().toStdString(), fault);
        QSignalSpy warnings(mManager.get(), &AFileManager::warningTriggered);
        QSignalSpy counts(mManager.get(), &AFileManager::fileNumberChanged);
        QVERIFY(listingAfter([&] { mManager->refresh(); }));
        // A failed listing empties the list instead of keeping the old rows.
        QCOMPARE(model()->rowCount(), 0);
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.first().at(0).toString(), QString("网络错误，获取文件或目录信息失败"));
        QCOMPARE(warnings.first().at(1).toInt(), 1);
        // The folder is not known to be empty: no empty-folder picture, no count.
        QCOMPARE(counts.count(), 1);
        // -1 tells the views that the count is unknown, as opposed to 0, which would mean an empty
        // folder.
        QCOMPARE(counts.first().first().toInt(), -1);
        QCOMPARE(mDetailView->getListState(), Brevik::Pav::TRVStudio::ListState::ListingFailed);
        QCOMPARE(mListView->getListState(), Brevik::Pav::TRVStudio::ListState::ListingFailed);

        QVERIFY(listingAfter([&] { mManager->refresh(); }));
        QCOMPARE(model()->rowCount(), 4);
        // Recovering from the failure raises no further warning, so the count of warnings stays at
        // 1.
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(counts.last().first().toInt(), 4);
        QCOMPARE(mDetailView->getListState(), Brevik::Pav::TRVStudio::ListState::Listed);
    }

    void attributeColumns()
    {
        const MFileShared documents = childNamed(root(), "Documents");
        const MFileShared drawings = childNamed(root(), "Drawings");
        QVERIFY(documents && drawings);
        // Give the folder attributes through the service first.
        QSignalSpy added(cloud(), SIGNAL(addAttributesFinished(bool, Brevik::Pav::TRVModel::MWeakFile,
                                                               QMap<QString, QString>)));
        // Gives Documents the two attributes status and author through the service, so the folder
        // carries them before the manager enters it.
        cloud()->updateFileAttributes(documents, {{"status", "x"}, {"author", "y"}});
        QVERIFY(TrvTest::waitUntil([&] { return !added.isEmpty(); }, 60000));
        QVERIFY(added.first().first().toBool());

        mManager->setAttributesShown(true);
        QVERIFY(enter(drawings));
        // Drawings has no attributes, so even with attributes shown it keeps only the four
        // standard columns.
        QCOMPARE(headerLabels(*model()), (QStringList{"文件名", "操作人", "大小", "日期"}));

        QSignalSpy childrenAttributes(cloud(), SIGNAL(childrenAttributesQueried(Brevik::Pav::TRVModel::MWeakFile)));
        QVERIFY(enter(documents));
        // The attribute names of Documents become extra columns 4 and 5, with author before status
        // here.
        QCOMPARE(headerLabels(*model()), (QStringList{"文件名", "操作人", "大小", "日期", "author", "status"}));
        // The children's values arrive afterwards and fill the cells.
        QVERIFY(TrvTest::waitUntil([&] { return !childrenAttributes.isEmpty(); }, 60000));
        const QModelIndex readme = model()->indexOfFileId(childNamed(documents, "readme.txt")->getId());
        QVERIFY(readme.isValid());
        // These values come from the sample data for readme.txt.
        QCOMPARE(readme.siblingAtColumn(4).data().toString(), QString("Alice Example"));
        QCOMPARE(readme.siblingAtColumn(5).data().toString(), QString("draft"));

        // A changed attribute of a shown file refreshes its row.
        QSignalSpy addedAgain(cloud(), SIGNAL(addAttributesFinished(bool, Brevik::Pav::TRVModel::MWeakFile,
                                                                    QMap<QString, QString>)));
        cloud()->updateFileAttributes(childNamed(documents, "readme.txt"), {{"status", "final"}});
        QVERIFY(TrvTest::waitUntil([&] { return !addedAgain.isEmpty(); }, 60000));
        // The index taken before the update still finds the row, and it now reads the new value.
        QCOMPARE(readme.siblingAtColumn(5).data().toString(), QString("final"));

        // The root never carries attribute columns.
        QVERIFY(enter(root()));
        // The root shows the four standard columns even while attributes are shown.
        QCOMPARE(model()->columnCount(), 4);
    }

    void anUnsavedFolderIsNeverListed()
    {
        // A folder created only locally. It is never sent to the service.
        const MFileShared local = root()->createFolderChild("新建文件夹");
        local->setParent(root());
        mService->clearRequests();
        mManager->enterFolder(mTeam, local, false);
        mManager->refresh();
        QCoreApplication::processEvents();
        // Neither entering this folder nor refreshing it sends a listing request.
        QCOMPARE(childrenRequests(), 0);
        // Removes the folder again, so later tests see the four-row root.
        root()->removeChild(local);
    }

    void resultsOfOperationsElsewhere()
    {
        const MFileShared drawings = childNamed(root(), "Drawings");
        const MFileShared notes = childNamed(root(), "notes.txt");
        QSignalSpy counts(mManager.get(), &AFileManager::fileNumberChanged);
        QSignalSpy created(mManager.get(), &AFileManager::foldersCreated);

        // Added into another folder: no row, no count, but the folder is announced.
        const MFileShared newFolder = MFileShared::create();
        newFolder->setFileName("elsewhere");
        newFolder->setIsFolder(true);
        // A folder reported as added to Drawings while the root is shown.
        emit cloud()->addFilesFinished(true, mTeam->getId(), drawings, {newFolder});
        QCOMPARE(counts.count(), 0);
        QCOMPARE(created.count(), 1);
        QCOMPARE(model()->rowCount(), 4);

        // Deleted in another folder: the count still comes, the rows stay.
        emit cloud()->deleteFilesFinished(true, mTeam->getId(), drawings, {notes});
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.last().first().toInt(), 4);

        // In the shown folder: a row is added and removed.
        const MFileShared added = MFileShared::create();
        added->setFileName("added.txt");
        emit cloud()->addFilesFinished(true, mTeam->getId(), root(), {added});
        QCOMPARE(counts.last().first().toInt(), 5);
        QVERIFY(model()->indexOfFile(added).isValid());
        emit cloud()->deleteFilesFinished(true, mTeam->getId(), root(), {added});
        QCOMPARE(counts.last().first().toInt(), 4);
        QVERIFY(!model()->indexOfFile(added).isValid());

        // An update in the shown folder refreshes the row and the order.
        notes->setFileName("a-notes.txt");
        emit cloud()->updateFilesFinished(true, mTeam->getId(), drawings, {notes});
        // The name was changed on the object, but the update was reported for Drawings, so the row
        // still shows the old text.
        QCOMPARE(model()->indexOfFile(notes).data().toString(), QString("notes.txt"));
        emit cloud()->updateFilesFinished(true, mTeam->getId(), root(), {notes});
        QCOMPARE(rowNames(*model()), (QStringList{"Documents", "Drawings", "应用数据", "a-notes.txt"}));
        notes->setFileName("notes.txt");
        // Puts the original name back for the tests that follow.
        emit cloud()->updateFilesFinished(true, mTeam->getId(), root(), {notes});

        // Failures change nothing.
        emit cloud()->deleteFilesFinished(false, mTeam->getId(), root(), {notes});
        emit cloud()->addFilesFinished(false, mTeam->getId(), root(), {added});
        // Three count signals in all: the delete in Drawings (4), the add in the root (5) and the
        // delete in the root (4). The updates and the two failures added none.
        QCOMPARE(counts.count(), 3);
        QCOMPARE(model()->rowCount(), 4);
    }

    void createdFolders()
    {
        QSignalSpy finished(cloud(), SIGNAL(createFolderFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                                                 Brevik::Pav::TRVModel::MWeakFile, QString)));
        QSignalSpy created(mManager.get(), &AFileManager::foldersCreated);

        // The row typed in by the user stays and is selected once the service made it.
        MFileShared folder = root()->createFolderChild("Plans");
        folder->setParent(root());
        // The row is added by hand before the service call, in the way a row the user typed in
        // would be.
        model()->appendFile(folder);
        mService->clearRequests();
        cloud()->createFolder(mTeam->getId(), root(), folder, "Plans");
        QVERIFY(TrvTest::waitUntil([&] { return finished.count() == 1; }, 60000));
        QVERIFY(finished.first().first().toBool());
        QVERIFY(!folder->getId().isEmpty());
        QCOMPARE(created.count(), 1);
        QCOMPARE(mManager->getSelectedFiles(), QList<MWeakFile>{folder});
        // The folder keeps its row, now placed between Drawings and 应用数据.
        QCOMPARE(rowNames(*model()), (QStringList{"Documents", "Drawings", "Plans", "应用数据", "notes.txt"}));
        // Its meta data is asked for.
        QVERIFY(TrvTest::waitUntil([&] {
            for (const ls::RecordedRequest& request : mService->requests()) {
                if (request.method == "GET" && request.path.find(folder->getId().toStdString()) != std::string::npos)
                    return true;
            }
            return false;
        }));

        // A folder the service refused leaves the list without a word.
        ls::Fault fault;
        fault.status = 500;
        // init's clearFaults removes this fault before the next test.
        mService->addFault("POST", "/document/api/", fault);
        MFileShared refused = root()->createFolderChild("Refused");
        refused->setParent(root());
        model()->appendFile(refused);
        cloud()->createFolder(mTeam->getId(), root(), refused, "Refused");
        QVERIFY(TrvTest::waitUntil([&] { return finished.count() == 2; }, 60000));
        QVERIFY(!finished.last().first().toBool());
        // The refused row disappears without a warning and without a foldersCreated signal.
        QVERIFY(!model()->indexOfFile(refused).isValid());
        QCOMPARE(created.count(), 1);
    }

    void thumbnails()
    {
        const MFileShared drawings = childNamed(root(), "Drawings");
        QVERIFY(enter(drawings));
        const MFileShared site = childNamed(drawings, "site.png");
        QVERIFY(site);
        // Asks for the thumbnail only if it has not been loaded yet, because paints in the icon
        // view may already have requested it.
        if (!site->hasStatus(MFile::StatusThumbnailLoaded))
            mManager->slotRequestFileThumbnail(model()->indexOfFile(site));
        QVERIFY(TrvTest::waitUntil([&] { return site->hasThumbnailData(); }, 60000));
        QVERIFY(!QImage::fromData(site->getThumbnailData()).isNull());
    }

    void failedRenames()
    {
        const MFileShared documents = childNamed(root(), "Documents");
        const MFileShared notes = childNamed(root(), "notes.txt");
        ls::Fault fault;
        fault.status = 500;
        // POST, PUT and PATCH all fail, so the rename fails whichever method it uses.
        mService->addFault("POST", "/document/api/", fault);
        mService->addFault("PUT", "/document/api/", fault);
        mService->addFault("PATCH", "/document/api/", fault);
        QSignalSpy renamed(mManager.get(), &AFileManager::folderRenamed);
        QSignalSpy finished(cloud(), SIGNAL(renameFileFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                                               QString, QString)));

        cloud()->renameName(mTeam->getId(), documents, "Documents", "Papers");
        QVERIFY(TrvTest::waitUntil([&] { return finished.count() == 1; }, 60000));
        QVERIFY(!finished.first().first().toBool());
        // A failed folder rename still emits folderRenamed, with the new name and then the old
        // one. The row keeps its old name.
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(renamed.first().at(1).value<MWeakFile>().toStrongRef(), documents);
        QCOMPARE(renamed.first().at(2).toString(), QString("Papers"));
        QCOMPARE(renamed.first().at(3).toString(), QString("Documents"));
        QCOMPARE(model()->indexOfFile(documents).data().toString(), QString("Documents"));

        cloud()->renameName(mTeam->getId(), notes, "notes.txt", "n.txt");
        QVERIFY(TrvTest::waitUntil([&] { return finished.count() == 2; }, 60000));
        // A failed rename of a file emits no folderRenamed, and the row keeps the name notes.txt.
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(model()->indexOfFile(notes).data().toString(), QString("notes.txt"));
    }

    void gotoDocument()
    {
        const QString siteId = QString::fromStdString(mService->idOfPath("Team Space", "/Drawings/site.png"));
        const QString planId = QString::fromStdString(mService->idOfPath("Team Space", "/Drawings/floor-plan.dwg"));
        const QString notesId = childNamed(root(), "notes.txt")->getId();
        QVERIFY(!siteId.isEmpty() && !planId.isEmpty());

        // Another folder, by path: the file is selected once its listing is shown.
        QSignalSpy navigated(cloud(), SIGNAL(queryChildrenByInfoFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
        mManager->gotoDocument(mTeam->getId(), "Drawings", true, siteId);
        QVERIFY(TrvTest::waitUntil([&] { return !navigated.isEmpty(); }, 60000));
        // A nonzero status means the navigation succeeded, and argument 2 names the folder that
        // was reached.
        QVERIFY(navigated.first().first().toInt() != 0);
        QCOMPARE(cloud()->getActiveFolder().toStrongRef(), navigated.first().at(2).value<MWeakFile>().toStrongRef());
        QCOMPARE(rowNames(*model()), (QStringList{"floor-plan.dwg", "site.png"}));
        QCOMPARE(mManager->getSelectedFiles().size(), 1);
        QCOMPARE(mManager->getSelectedFiles().first().toStrongRef()->getId(), siteId);

        // The shown folder: selected at once, nothing asked, the pending file kept.
        mService->clearRequests();
        // Drawings is already shown, so the file is selected at once and no request other than
        // thumbnail requests is sent.
        mManager->gotoDocument(mTeam->getId(), "Drawings", true, planId);
        QCOMPARE(mManager->getSelectedFiles().first().toStrongRef()->getId(), planId);
        QCOMPARE(nonThumbnailRequests(), 0);
        emit cloud()->queryChildrenByInfoFinished(2, mTeam->getId(), cloud()->getActiveFolder());
        // A late answer for the active folder applies the site id that was still pending, so the
        // selection moves to site.png.
        QCOMPARE(mManager->getSelectedFiles().first().toStrongRef()->getId(), siteId);

        // A failed navigation leaves the list and the selection.
        emit cloud()->queryChildrenByInfoFinished(0, mTeam->getId(), root());
        QCOMPARE(rowNames(*model()), (QStringList{"floor-plan.dwg", "site.png"}));
        QCOMPARE(mManager->getSelectedFiles().first().toStrongRef()->getId(), siteId);

        // An unknown id selects nothing.
        mManager->selectFileById(notesId);
        QVERIFY(mManager->getSelectedFiles().isEmpty());
    }

    void canGoUp()
    {
        QVERIFY(!mManager->canGoUp());
        const MFileShared documents = childNamed(root(), "Documents");
        QVERIFY(enter(documents));
        QVERIFY(mManager->canGoUp());
        QVERIFY(listingAfter([&] { mManager->goUp(); }));
        QCOMPARE(cloud()->getActiveFolder().toStrongRef(), root());
        {
            // A folder that exists only inside this block. After the block it has no strong owner
            // left.
            const MFileShared gone = MFileShared::create();
            gone->setId("gone");
            gone->setIsFolder(true);
            gone->setParent(root());
            cloud()->setActiveFolder(gone);
            QVERIFY(mManager->canGoUp());
        }
        // The active folder is now gone, so there is no way up, and goUp below sends no listing.
        QVERIFY(!mManager->canGoUp());
        mService->clearRequests();
        mManager->goUp();
        QCOMPARE(childrenRequests(), 0);
    }

    void headerFollowsTheView_data()
    {
        QTest::addColumn<int>("headerWidth");
        QTest::addColumn<int>("expected");
        // Worked cases against a 400-pixel view: a header 8 pixels narrower is widened to 394, one
        // 7 pixels narrower stays at 393, and a header as wide as the view stays at 400.
        QTest::newRow("narrower by 8") << 392 << 394;
        QTest::newRow("narrower by 7") << 393 << 393;
        QTest::newRow("as wide") << 400 << 400;
    }

    void headerFollowsTheView()
    {
        QFETCH(int, headerWidth);
        QFETCH(int, expected);
        mDetailView->setFixedWidth(400);
        QCoreApplication::processEvents();
        QHeaderView* header = mDetailView->header();
        // The tree view lays its header out again whenever the header reports new
        // geometries; only the manager's own decision is looked at here.
        const QSignalBlocker quiet(header);
        header->resize(headerWidth, header->height());
        QCOMPARE(header->width(), headerWidth);
        const int height = header->height();
        mManager->slotResizeDetailView();
        QCOMPARE(header->width(), expected);
        // The manager changes only the width of the header, never its height.
        QCOMPARE(header->height(), height);
    }
};

TRV_TEST_MAIN(TestFileManager)
#include "tst_filemanager.moc"
