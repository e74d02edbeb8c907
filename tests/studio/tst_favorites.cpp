// The favourites page signed in against the local service: filling from the active
// workspace, the buttons and the menu for a selection, removal with its confirmation and
// results, going to a favourite's folder, opening and previewing, and workspace changes.
#include "ACloudWorld.h"
#include "BFileOpenManager.h"
#include "BSyncWorker.h"
#include "BZCloudManager.h"
#include "CommandStandIn.h"
#include "Favorite/AFavoriteExplorer.h"
#include "Favorite/AFavoriteExplorerManager.h"
#include "FileList/AFileItemModel.h"
#include "LocalServiceForClient.h"
#include "MWorkspace.h"
#include "TestMain.h"
#include "StudioSignIn.h"
#include "WaitUntil.h"
#include "WidgetTestTools.h"
#include "Widgets/ZButtons.h"
#include "Widgets/ZFadeWidget.h"
#include "Widgets/ZFavoriteViews.h"
#include "Widgets/ZMenu.h"

#include <QAbstractItemModelTester>
#include <QPaintEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <ctime>
#include <memory>

using namespace Brevik::Pav;
using TRVModel::MFile;
using TRVModel::MWeakFile;
using TRVModel::MWorkspace;
using TRVStudio::ACloudWorld;
using TRVStudio::AFavoriteExplorer;
using TRVStudio::AFavoriteExplorerManager;
using TRVStudio::AFileItemModel;
using MFileShared = QSharedPointer<MFile>;

namespace ls = corvela::localservice;

// Drives the favourites page against a local service started in a temporary directory, signed in
// as a sample user with Team Space as the active workspace. Each test reaches the page through its
// manager, its item model and the cloud manager's signals, waiting on signal spies rather than
// time. It counts the requests the service recorded. The service's favourites are shared by all
// tests: the sample has one, floor-plan.dwg, and tests that change them on the service put that
// back. Others fill the model locally with copies of tree files. MWorkspace* is declared as a
// metatype so it can be carried in a QVariant.
Q_DECLARE_METATYPE(Brevik::Pav::TRVModel::MWorkspace*)

namespace {

// QSignalSpy connects by this signature text, so it must match the cloud manager's declared signal
// exactly or the spies built from it catch nothing.
const char* const QuerySignal = SIGNAL(queryFavoriteFilesFinished(bool, QString));
const char* const RemoveSignal =
    SIGNAL(removeFavoriteFilesFinished(bool, QString, QList<Brevik::Pav::TRVModel::MWeakFile>));

// Display text of column 0 for each row, in model order; an empty model gives an empty list.
QStringList rowNames(const QAbstractItemModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, 0).data().toString();
    return names;
}

// The texts of the fading notices on screen; the notices are closed.
QStringList takeNotices()
{
    // Empty labels are skipped so only real texts count; the order follows the top-level window
    // list.
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* popup = qobject_cast<TRVStudio::ZSimpleFadeInfoWidget*>(widget)) {
            for (QLabel* label : popup->findChildren<QLabel*>()) {
                if (!label->text().isEmpty())
                    texts << label->text();
            }
            popup->close();
            popup->deleteLater();
        }
    }
    // Deletes the closed notices now, so a later call or popup scan does not meet them again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return texts;
}

// Collects the regions the watched widget paints.
class PaintWatch : public QObject
{
public:
    // The filter is installed here, so the watch must be built before the paints it should see.
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    // Union of every painted region; a test restarts it by assigning an empty region.
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false lets every paint go through; only its region is added to the union.
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

struct MenuEntry {
    QString text;
    bool enabled;
};

} // namespace

class FavoritesTest : public QObject
{
    Q_OBJECT
public:
    FavoritesTest()
    {
        // Time conversions in the process then use UTC, whatever zone the machine has.
        qputenv("TZ", "UTC");
        tzset();
        // Lets MWorkspace* arguments be carried in QVariant at run time, as signal spies and
        // queued connections need.
        qRegisterMetaType<MWorkspace*>();
    }

private:
    // Holds the service's data and the world's store; it is removed with its files when the test
    // object goes.
    QTemporaryDir mDir;
    std::unique_ptr<ls::LocalService> mService;
    std::unique_ptr<ACloudWorld> mWorld;
    // Owns the explorer through Qt parenting; cleanupTestCase resets it first so the page goes
    // before the world it uses.
    std::unique_ptr<QWidget> mWindow;
    AFavoriteExplorer* mExplorer = nullptr;
    // Team Space, looked up once after sign-in and used as the workspace of every local fill.
    MWorkspace* mTeam = nullptr;

    TRVController::BZCloudManager* cloud() const { return mWorld->getZCloudManager(); }
    AFavoriteExplorerManager* manager() const { return mExplorer->getManager(); }
    AFileItemModel* model() const { return manager()->getModel(); }
    QWidget* button(const char* name) const { return mExplorer->findChild<QWidget*>(QLatin1String(name)); }

    // Counts recorded requests with exactly this method and a path containing pathPart, plus the
    // query key when query is non-empty. For example, a file id as pathPart picks out only that
    // file's requests.
    int requests(const std::string& method, const std::string& pathPart, const std::string& query = {}) const
    {
        int count = 0;
        for (const ls::RecordedRequest& request : mService->requests()) {
            if (request.method == method && request.path.find(pathPart) != std::string::npos &&
                (query.empty() || request.hasQuery(query)))
                ++count;
        }
        return count;
    }

    bool refreshed()
    {
        // The spy is made before the refresh, so a result that arrives during the call is still
        // caught.
        QSignalSpy done(cloud(), QuerySignal);
        mExplorer->refreshFavorites();
        // True once a result has arrived, success or failure; false after 60 seconds without one.
        return TrvTest::waitUntil([&] { return !done.isEmpty(); }, 60000);
    }

    MFileShared fileNamed(const QString& name) const
    {
        for (int row = 0; row < model()->rowCount(); ++row) {
            // A row whose file was released gives a null strong reference and is passed over. The
            // first row with the name wins, and none gives a null pointer.
            const MFileShared file = model()->getFile(model()->index(row, 0)).toStrongRef();
            if (file && file->getFileName() == name)
                return file;
        }
        return {};
    }

    MFileShared treeFile(const QStringList& path) const
    {
        // Walks down from the workspace root one name at a time; an empty path gives the root and
        // an unknown name gives null. Only folders already listed have children, which is why
        // initTestCase lists the root and the thumbnail test lists Drawings.
        MFileShared node = mTeam->getRootFolder();
        for (const QString& name : path) {
            MFileShared next;
            for (const MFileShared& child : qAsConst(*node->getChildren())) {
                // There is no break, so when two children share a name the later one is taken.
                if (child->getFileName() == name)
                    next = child;
            }
            if (!next)
                return {};
            node = next;
        }
        return node;
    }

    void select(const QStringList& names)
    {
        // The list and detail views share this selection model, so the selection holds for both.
        QItemSelectionModel* selection = mExplorer->getFavoriteDetailView()->selectionModel();
        // Cleared first so the result is exactly the given rows; an empty list leaves nothing
        // selected.
        selection->clearSelection();
        for (const QString& name : names) {
            const QModelIndex index = model()->indexOfFile(fileNamed(name));
            QVERIFY(index.isValid());
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // The favourites the page shows as local copies: no request goes out.
    void showLocally(const QList<MFileShared>& files)
    {
        // Replaces the model's rows with these objects for Team Space. Tests pass copies made with
        // MFileShared::create so that changes to them leave the tree's files alone.
        model()->setFiles(mTeam->getId(), files);
    }

    QList<MenuEntry> contextMenu()
    {
        QList<MenuEntry> entries;
        bool opened = false;
        // Queued before the menu opens. When a menu is shown the timer fires during it, reads the
        // active ZMenu's actions without separators, and closes it.
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<TRVStudio::ZMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            opened = true;
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    entries.append({action->text(), action->isEnabled()});
            }
            menu->close();
        });
        manager()->slotRequestContextMenu();
        // No menu opened, so the timer is still pending; running events lets it find no popup and
        // finish before the captured locals go out of scope.
        if (!opened)
            QCoreApplication::processEvents();
        return entries;
    }

    // Confirms the next question with the given button.
    static void answer(const char* buttonName)
    {
        // Must be set before the call that opens the dialog, since that call blocks until the
        // question is answered. If no button of this name exists, nothing is clicked.
        WidgetTest::onModal([buttonName](QWidget* dialog) {
            if (auto* button = dialog->findChild<QAbstractButton*>(QLatin1String(buttonName)))
                button->click();
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        std::string error;
        // Service data and the client's store both live in the temporary directory; the data
        // location is set before the world is made.
        mService = TrvTest::startLocalServiceForClient(mDir.filePath("service"), &error);
        QVERIFY2(mService, error.c_str());
        ACloudWorld::setDataLocation(mDir.filePath("store"));
        TRVController::BSyncWorkerManger::setDefaultTimeLimit(120000);
        mWorld = std::make_unique<ACloudWorld>();
        // signIn gives 0 on success.
        QCOMPARE(TrvTest::signIn(*mWorld, ls::Sample::user1, ls::Sample::user1Password), 0);
        mTeam = cloud()->getWorkspaceById(QString::fromStdString(mService->workspaceId("Team Space")));
        QVERIFY(mTeam);
        cloud()->setActiveWorkspace(mTeam);
        // The root folder appears once the workspace has loaded, and every tree lookup starts from
        // it.
        QVERIFY(TrvTest::waitUntil([&] { return bool(mTeam->getRootFolder()); }, 60000));
        // The tree down to the drawings, for local favourites of every kind.
        QSignalSpy listed(cloud(), SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
        cloud()->queryChildren(mTeam->getId(), mTeam->getRootFolder(), false, true);
        QVERIFY(TrvTest::waitUntil([&] { return !listed.isEmpty(); }, 60000));

        mWindow = std::make_unique<QWidget>();
        mWindow->resize(800, 500);
        mExplorer = new AFavoriteExplorer(mWorld.get(), mWindow.get(), mWindow.get());
        mExplorer->resize(800, 500);
        // false is the list mode, as the mode buttons below show: the icon button asks for true.
        mExplorer->setContentViewMode(false);
        // Parented to the explorer, the tester checks the model's consistency throughout every
        // test and fails the current test on a breach.
        new QAbstractItemModelTester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest, mExplorer);
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    }

    void cleanupTestCase()
    {
        // Torn down in this order: the page before the world it uses, the world before the service
        // it talks to.
        mWindow.reset();
        mWorld.reset();
        mService.reset();
    }

    void init()
    {
        // Each test starts with no faults, an empty request log and no notice left by an earlier
        // test, so its counts cover only its own work.
        mService->clearFaults();
        mService->clearRequests();
        takeNotices();
        // Shown again because workspaceChanges hides the explorer.
        mWindow->show();
        mExplorer->show();
    }

    void fillsFromTheActiveWorkspace()
    {
        // Built before the refresh so the count emitted by the fill is caught.
        QSignalSpy counts(mExplorer, SIGNAL(fileNumberChanged(int)));
        QVERIFY(refreshed());
        // The sample's one favourite is listed by one GET and reported as a count of 1.
        QCOMPARE(requests("GET", "/favorites"), 1);
        QCOMPARE(rowNames(*model()), QStringList{"floor-plan.dwg"});
        QCOMPARE(model()->getWorkspaceId(), mTeam->getId());
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.first().first().toInt(), 1);
        QCOMPARE(mExplorer->getFavoriteListView()->selectionModel(), mExplorer->getFavoriteDetailView()->selectionModel());

        // A failed query keeps the rows.
        ls::Fault fault;
        fault.status = 500;
        // Every GET whose path contains this part fails with status 500 until the faults are
        // cleared. The favourites query is among them, as the failed list state below shows.
        mService->addFault("GET", "/document/api/ws/", fault);
        QVERIFY(refreshed());
        QCOMPARE(rowNames(*model()), QStringList{"floor-plan.dwg"});
        // A failed query keeps the old rows and shows no notice.
        QVERIFY(takeNotices().isEmpty());
        // Emptied meanwhile, the views would say the query failed, not that there are none.
        QCOMPARE(mExplorer->getFavoriteListView()->getListState(), Brevik::Pav::TRVStudio::ListState::ListingFailed);
        QCOMPARE(mExplorer->getFavoriteDetailView()->getListState(), Brevik::Pav::TRVStudio::ListState::ListingFailed);
        mService->clearFaults();
        QVERIFY(refreshed());
        QCOMPARE(mExplorer->getFavoriteListView()->getListState(), Brevik::Pav::TRVStudio::ListState::Listed);
    }

    void buttons_data()
    {
        // The columns are the rows to select, whether notes.txt loses its download privilege, and
        // the expected visibility and enabled state of the download and share buttons.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("withoutDownload");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing") << QStringList() << false << false << false;
        QTest::newRow("downloadable") << QStringList{"notes.txt", "Documents"} << false << true << true;
        // One file without download disables both buttons for the whole selection but leaves them
        // shown.
        QTest::newRow("one without download") << QStringList{"notes.txt", "Documents"} << true << true << false;
    }

    void buttons()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, withoutDownload);
        QFETCH(bool, shown);
        QFETCH(bool, enabled);
        // Copies, so the privilege change leaves the tree's notes.txt as it was for later tests.
        const MFileShared notes = MFileShared::create(*treeFile({"notes.txt"}));
        const MFileShared documents = MFileShared::create(*treeFile({"Documents"}));
        QVERIFY(notes->hasPrivilege(MFile::PrivilegeDownload));
        if (withoutDownload)
            notes->setPrivileges({QStringLiteral("view")});
        showLocally({notes, documents});
        // From a selection to the one asked for, so that the change is seen.
        select({"Documents"});
        select(names);
        // Delete needs only a non-empty selection, whatever the privileges.
        QCOMPARE(button("deleteFavoriteButton")->isEnabled(), !names.isEmpty());
        for (const char* name : {"downloadFavoriteButton", "shareFavoriteButton"}) {
            QCOMPARE(button(name)->isVisible(), shown);
            QCOMPARE(button(name)->isEnabled(), enabled);
        }
        QCOMPARE(mExplorer->getSelectedFiles().size(), names.size());
    }

    void menu()
    {
        const MFileShared notes = MFileShared::create(*treeFile({"notes.txt"}));
        const MFileShared documents = MFileShared::create(*treeFile({"Documents"}));
        showLocally({notes, documents});
        select({});
        // Nothing selected: no menu opens, so there are no entries.
        QVERIFY(contextMenu().isEmpty());

        select({"notes.txt"});
        QList<MenuEntry> entries = contextMenu();
        // One file gives preview, remove, download and share, in this order and all enabled.
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries[0].text, QString::fromUtf8("预览"));
        QVERIFY(entries[0].enabled);
        QCOMPARE(entries[1].text, QString::fromUtf8("取消收藏"));
        QCOMPARE(entries[2].text, QString::fromUtf8("下载"));
        QCOMPARE(entries[3].text, QString::fromUtf8("分享"));
        QVERIFY(entries[1].enabled && entries[2].enabled && entries[3].enabled);

        select({"notes.txt", "Documents"});
        entries = contextMenu();
        QCOMPARE(entries.size(), 4);
        // With two items, or a folder alone, preview is disabled while removal stays allowed.
        QVERIFY(!entries[0].enabled);
        QVERIFY(entries[1].enabled);

        select({"Documents"});
        QVERIFY(!contextMenu().value(0).enabled);
    }

    void removal_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("fail");
        QTest::newRow("confirmed") << true << false;
        QTest::newRow("declined") << false << false;
        QTest::newRow("failed") << true << true;
    }

    void removal()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, fail);
        // Two favourites on the service.
        QSignalSpy added(cloud(), SIGNAL(addFavoriteFilesFinished(bool, QString, QList<Brevik::Pav::TRVModel::MWeakFile>)));
        // A second favourite on the service, so the removal can take two; each row restores the
        // sample's state at its end.
        cloud()->addFavoriteFiles(mTeam->getId(), {treeFile({"notes.txt"})});
        QVERIFY(TrvTest::waitUntil([&] { return !added.isEmpty(); }, 60000));
        QVERIFY(refreshed());
        QCOMPARE(model()->rowCount(), 2);
        const MFileShared plan = fileNamed(QStringLiteral("floor-plan.dwg"));
        const MFileShared notes = fileNamed(QStringLiteral("notes.txt"));
        QVERIFY(plan && notes);
        // Only the removal's own requests are counted from here.
        mService->clearRequests();
        if (fail) {
            ls::Fault fault;
            fault.status = 500;
            mService->addFault("DELETE", "/document/api/", fault);
        }

        select({"notes.txt", "floor-plan.dwg"});
        QSignalSpy removed(cloud(), RemoveSignal);
        // The answer is set before the call because the question is modal and blocks it.
        answer(confirm ? "okButton" : "cancelButton");
        mExplorer->slotDeleteSelections();
        if (!confirm) {
            // Declined: no request goes out and both rows stay; this row ends here.
            QCoreApplication::processEvents();
            QCOMPARE(requests("DELETE", "/document/api/"), 0);
            QCOMPARE(model()->rowCount(), 2);
            return;
        }
        // One result per file, so two signals and two DELETE requests carrying the unfavorite
        // query.
        QVERIFY(TrvTest::waitUntil([&] { return removed.count() == 2; }, 60000));
        QCOMPARE(requests("DELETE", "/document/api/", "unfavorite"), 2);
        const QStringList notices = takeNotices();
        // On failure the rows stay and each file gets a failure notice; otherwise both rows go
        // with one success notice each.
        if (fail) {
            QCOMPARE(model()->rowCount(), 2);
            QCOMPARE(notices, (QStringList{QString::fromUtf8("取消收藏失败"), QString::fromUtf8("取消收藏失败")}));
            mService->clearFaults();
        } else {
            QCOMPARE(model()->rowCount(), 0);
            QCOMPARE(notices, (QStringList{QString::fromUtf8("已经取消该收藏"), QString::fromUtf8("已经取消该收藏")}));
        }
        // Back to the sample's one favourite.
        mService->clearFaults();
        QSignalSpy again(cloud(), SIGNAL(addFavoriteFilesFinished(bool, QString, QList<Brevik::Pav::TRVModel::MWeakFile>)));
        // Puts floor-plan.dwg back and takes notes.txt off through the cloud manager, so the
        // service again holds only the sample's favourite; the notices this raises are dropped.
        cloud()->addFavoriteFiles(mTeam->getId(), {plan});
        QVERIFY(TrvTest::waitUntil([&] { return !again.isEmpty(); }, 60000));
        QSignalSpy unmarked(cloud(), RemoveSignal);
        cloud()->removeFavoriteFiles(mTeam->getId(), {notes});
        QVERIFY(TrvTest::waitUntil([&] { return !unmarked.isEmpty(); }, 60000));
        takeNotices();
        QVERIFY(refreshed());
        QCOMPARE(rowNames(*model()), QStringList{"floor-plan.dwg"});
    }

    // The rows are read before the question: a refill while it is open does not change
    // which favourite goes.
    void refillDuringTheQuestion()
    {
        const MFileShared notes = MFileShared::create(*treeFile({"notes.txt"}));
        const MFileShared documents = MFileShared::create(*treeFile({"Documents"}));
        const MFileShared drawings = MFileShared::create(*treeFile({"Drawings"}));
        showLocally({notes, documents});
        select({"notes.txt"});
        // Plain model indexes, taken before the question opens.
        const QModelIndexList rows = manager()->getSelectedRows();
        QCOMPARE(rows.size(), 1);
        QSignalSpy removed(cloud(), RemoveSignal);
        WidgetTest::onModal([&](QWidget* dialog) {
            // A list answer while the question is open: another favourite now sits in
            // the chosen row.
            showLocally({notes, documents, drawings});
            // The model orders rows itself. With notes.txt and Documents, notes.txt sits in row 1.
            // After the refill the order is Documents, Drawings, notes.txt, so row 1 now holds
            // Drawings.
            QCOMPARE(model()->getFile(rows.first()).toStrongRef(), drawings);
            dialog->findChild<QAbstractButton*>(QStringLiteral("okButton"))->click();
        });
        // The removal must still take notes.txt, the file chosen before the question, and leave
        // Drawings.
        manager()->removeFavorites(rows);
        QVERIFY(TrvTest::waitUntil([&] { return !removed.isEmpty(); }, 60000));
        QCOMPARE(removed.count(), 1);
        // The result's third argument is the list of files removed.
        const QList<MWeakFile> files = removed.first().at(2).value<QList<MWeakFile>>();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().toStrongRef(), notes);
        QCOMPARE(requests("DELETE", "/document/api/", "unfavorite"), 1);
        // The only DELETE names notes.txt's id.
        QCOMPARE(requests("DELETE", notes->getId().toStdString(), "unfavorite"), 1);
        QCOMPARE(rowNames(*model()), (QStringList{"Documents", "Drawings"}));
        takeNotices();
    }

    // A refill that makes new objects of the same favourites releases the listed ones: the
    // confirmed removal still goes, for the favourite the list holds now.
    void refillWithNewObjectsDuringTheQuestion()
    {
        QList<MFileShared> listed = {MFileShared::create(*treeFile({"notes.txt"})),
                                     MFileShared::create(*treeFile({"Documents"}))};
        showLocally(listed);
        select({"notes.txt"});
        const QModelIndexList rows = manager()->getSelectedRows();
        QCOMPARE(rows.size(), 1);
        QSignalSpy removed(cloud(), RemoveSignal);
        MFileShared notesNow;
        WidgetTest::onModal([&](QWidget* dialog) {
            // New objects for the same files replace the listed ones in the model.
            notesNow = MFileShared::create(*treeFile({"notes.txt"}));
            const QList<MFileShared> refilled = {MFileShared::create(*treeFile({"Documents"})), notesNow};
            showLocally(refilled);
            listed = refilled; // the first objects go
            dialog->findChild<QAbstractButton*>(QStringLiteral("okButton"))->click();
        });
        manager()->removeFavorites(rows);
        QVERIFY(TrvTest::waitUntil([&] { return !removed.isEmpty(); }, 60000));
        const QList<MWeakFile> files = removed.first().at(2).value<QList<MWeakFile>>();
        QCOMPARE(files.size(), 1);
        // The removal follows the file to its new object: the result carries notesNow.
        QCOMPARE(files.first().toStrongRef(), notesNow);
        QCOMPARE(requests("DELETE", notesNow->getId().toStdString(), "unfavorite"), 1);
        QCOMPARE(rowNames(*model()), QStringList{"Documents"});
        takeNotices();
    }

    void anotherWorkspacesResult()
    {
        const MFileShared notes = MFileShared::create(*treeFile({"notes.txt"}));
        showLocally({notes});
        // A successful result for another workspace id leaves this page's rows alone but still
        // shows the notice.
        emit cloud()->removeFavoriteFilesFinished(true, QStringLiteral("another"), {notes});
        QCOMPARE(model()->rowCount(), 1);
        QCOMPARE(takeNotices(), QStringList{QString::fromUtf8("已经取消该收藏")});
    }

    void gotoFolder()
    {
        // plan is the Drawings folder here, not a drawing.
        const MFileShared plan = MFileShared::create(*treeFile({"Drawings"}));
        const MFileShared notes = MFileShared::create(*treeFile({"notes.txt"}));
        showLocally({plan, notes});
        QSignalSpy goTo(mExplorer, SIGNAL(requestGotoFolder(QString, QString, bool, QString)));
        // Of these two operations, one emits a request to go to notes.txt's folder with the file
        // to select, and the other emits none. The double-click on the folder emits one to open it
        // with nothing to select, making two in all.
        manager()->slotRequestOperation(3, {model()->indexOfFile(notes)});
        manager()->slotRequestOperation(4, {model()->indexOfFile(notes)});
        emit mExplorer->getFavoriteDetailView()->doubleClicked(model()->indexOfFile(plan));
        QCOMPARE(goTo.count(), 2);
        QCOMPARE(goTo[0], (QVariantList{mTeam->getId(), notes->getParentId(), false, notes->getId()}));
        QCOMPARE(goTo[1], (QVariantList{mTeam->getId(), plan->getId(), false, QString()}));
        // Guards the first comparison against matching two empty parent ids.
        QVERIFY(!notes->getParentId().isEmpty());
    }

    void openAndPreview()
    {
        QVERIFY(refreshed());
        const MFileShared plan = fileNamed(QStringLiteral("floor-plan.dwg"));
        QVERIFY(plan);
        QSignalSpy started(cloud()->getFileOpenManager(), SIGNAL(downloadFileStarted(QString)));
        // Double-clicking a file starts its download through the file open manager, under the
        // file's id.
        emit mExplorer->getFavoriteListView()->doubleClicked(model()->indexOfFile(plan));
        QVERIFY(TrvTest::waitUntil([&] { return !started.isEmpty(); }, 60000));
        QCOMPARE(started.first().first().toString(), plan->getId());

        // Stands in for the xdg-open command so its calls can be counted.
        TrvTest::CommandStandIn xdgOpen(mDir.filePath("bin-open"), QStringLiteral("xdg-open"));
        QVERIFY(xdgOpen.isValid());
        QSignalSpy token(cloud(), SIGNAL(queryTargetLoginTokenFinished(bool, QString, QString)));
        select({"floor-plan.dwg"});
        // Preview asks for a login token; the returned address ends with the file's preview path
        // and is then handed to xdg-open.
        manager()->slotPreviewSelections();
        QVERIFY(TrvTest::waitUntil([&] { return !token.isEmpty(); }, 60000));
        QVERIFY(token.first().at(2).toString().endsWith("/document/id/file/" + plan->getId() + "?preview"));
        QVERIFY(xdgOpen.waitForCalls(1, 60000));
    }

    void shareAndLayout()
    {
        const MFileShared notes = MFileShared::create(*treeFile({"notes.txt"}));
        showLocally({notes});
        QSignalSpy created(cloud(), SIGNAL(createShareLinkFinished(bool, QString,
                                                                   Brevik::Pav::TRVModel::MWeakFileShareLink)));
        // Operation 1 on the one row creates a share link with one POST.
        manager()->slotRequestOperation(1, {model()->index(0, 0)});
        QVERIFY(TrvTest::waitUntil([&] { return !created.isEmpty(); }, 60000));
        QCOMPARE(requests("POST", "/shares"), 1);
        // Nothing selected: the tool-bar share sends nothing.
        select({});
        mExplorer->slotShareSelections();
        QCOMPARE(requests("POST", "/shares"), 1);

        // The name column takes what the other three leave.
        auto* table = mExplorer->getFavoriteDetailView();
        mExplorer->setContentViewMode(false);
        table->resize(700, 300);
        // The name column gets the viewport width minus the three other columns minus 8; e.g. a
        // 680 viewport with columns of 120, 150 and 100 leaves 302.
        manager()->slotResizeDetailView();
        QCOMPARE(table->columnWidth(0),
                 table->viewport()->width() - table->columnWidth(1) - table->columnWidth(2) - table->columnWidth(3) - 8);

        // The mode buttons ask for the other mode; the panel sets it.
        QSignalSpy mode(mExplorer, SIGNAL(requestChangeContentViewMode(bool)));
        // The icon button only asks for the mode through the signal; setContentViewMode applies it
        // and checks the matching button.
        static_cast<QAbstractButton*>(button("iconModeButton"))->click();
        QCOMPARE(mode.count(), 1);
        QCOMPARE(mode.first().first().toBool(), true);
        mExplorer->setContentViewMode(true);
        QVERIFY(static_cast<QAbstractButton*>(button("iconModeButton"))->isChecked());
        QVERIFY(!static_cast<QAbstractButton*>(button("listModeButton"))->isChecked());
        static_cast<QAbstractButton*>(button("listModeButton"))->click();
        QCOMPARE(mode.last().first().toBool(), false);
        takeNotices();
    }

    void thumbnailRepaintsItsCell()
    {
        QSignalSpy listed(cloud(), SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
        // Lists Drawings so site.png is in the tree.
        cloud()->queryChildren(mTeam->getId(), treeFile({"Drawings"}), false, true);
        QVERIFY(TrvTest::waitUntil([&] { return !listed.isEmpty(); }, 60000));
        const MFileShared site = MFileShared::create(*treeFile({"Drawings", "site.png"}));
        mExplorer->setContentViewMode(true);
        QSignalSpy thumbnail(cloud(), SIGNAL(queryFileThumbnailFinished(bool, Brevik::Pav::TRVModel::MWeakFile)));
        // The watch is on the list view's viewport in icon mode, installed before the fill.
        PaintWatch watch(mExplorer->getFavoriteListView()->viewport());
        showLocally({site});
        QVERIFY(TrvTest::waitUntil([&] { return !thumbnail.isEmpty(); }, 60000));
        QVERIFY(thumbnail.first().first().toBool());
        // One thumbnail GET for the one file.
        QCOMPARE(requests("GET", "/document/api/", "thumbnail"), 1);
        // The answer again, now that the first one's paints are done.
        QCoreApplication::processEvents();
        // Cleared after pending events have run, so only paints caused by the repeated answer
        // count.
        watch.painted = QRegion();
        emit cloud()->queryFileThumbnailFinished(true, site);
        const QRect cell = mExplorer->getFavoriteListView()->visualRect(model()->indexOfFile(site));
        // The repeated answer must repaint the file's cell.
        QVERIFY(TrvTest::waitUntil([&] { return watch.painted.intersects(cell); }, 60000));
        QVERIFY(site->hasStatus(MFile::StatusThumbnailLoaded));
        // Back to list mode for the following tests.
        mExplorer->setContentViewMode(false);
    }

    void workspaceChanges()
    {
        QVERIFY(refreshed());
        MWorkspace* personal =
            cloud()->getWorkspaceById(QString::fromStdString(mService->workspaceId("Alice Personal")));
        QVERIFY(personal);
        mService->clearRequests();
        // Hidden: no query, the old rows stay until the tab is clicked.
        mExplorer->hide();
        // The signal is emitted by hand, as if the active workspace had changed; only the page's
        // reaction is checked.
        emit cloud()->activeWorkspaceChanged(personal);
        QCoreApplication::processEvents();
        QCOMPARE(requests("GET", "/favorites"), 0);
        // The hidden page did not switch, so Team Space's row stays.
        QCOMPARE(model()->rowCount(), 1);
        // The same workspace again asks nothing even while shown.
        mExplorer->show();
        emit cloud()->activeWorkspaceChanged(mTeam);
        QCOMPARE(requests("GET", "/favorites"), 0);
        // Shown, another workspace: asked for.
        QSignalSpy done(cloud(), QuerySignal);
        emit cloud()->activeWorkspaceChanged(personal);
        QVERIFY(TrvTest::waitUntil([&] { return !done.isEmpty(); }, 60000));
        QCOMPARE(requests("GET", "/favorites"), 1);
        // No workspace empties the list at once.
        emit cloud()->activeWorkspaceChanged(nullptr);
        // The rows go at once, without waiting for any reply.
        QCOMPARE(model()->rowCount(), 0);
        // A refresh fills the list again with floor-plan.dwg, leaving the page as later tests
        // expect.
        QVERIFY(refreshed());
        QCOMPARE(rowNames(*model()), QStringList{"floor-plan.dwg"});
    }
};

TRV_TEST_MAIN(FavoritesTest)
#include "tst_favorites.moc"
