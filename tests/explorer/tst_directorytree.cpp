// The folder tree against the local service: built from what the workspace holds, filled
// lazily on expansion with one listing, refilled only by fresh results for loaded nodes,
// and following created, renamed and deleted folders.
#include "ExplorerFixture.h"
#include "FileList/ADirectoryTreeManager.h"
#include "FileList/ADirectoryTreeModel.h"
#include "TestMain.h"
#include "WidgetTestTools.h"
#include "Widgets/ZDirectoryTreeView.h"

#include <QItemSelectionModel>
#include <QScopeGuard>
#include <QStandardItem>

using namespace ExplorerTest;
using Brevik::Pav::TRVStudio::ADirectoryTreeManager;
using Brevik::Pav::TRVStudio::ADirectoryTreeModel;
using Brevik::Pav::TRVStudio::ZDirectoryTreeView;

Q_DECLARE_METATYPE(Brevik::Pav::TRVModel::MWorkspace*)

namespace {

const char* const kTeam = "Team Space";
const char* const kPersonal = "Alice Personal";

QStringList rowTexts(const QStandardItem* item)
{
    QStringList texts;
    for (int row = 0; item && row < item->rowCount(); ++row)
        texts << item->child(row)->text();
    return texts;
}

QStandardItem* childNamed(const QStandardItem* item, const QString& text)
{
    for (int row = 0; item && row < item->rowCount(); ++row) {
        if (item->child(row)->text() == text)
            return item->child(row);
    }
    return nullptr;
}

MWeakFile folderOf(const QStandardItem* item)
{
    return item->data(ADirectoryTreeModel::FolderRole).value<MWeakFile>();
}

// A folder made on the client below parent, as a created folder is.
MFileShared addLocalFolder(const MFileShared& parent, const QString& name)
{
    MFileShared folder(new MFile());
    folder->setFileName(name);
    folder->setId(QStringLiteral("local-") + name);
    folder->setIsFolder(true);
    parent->addChild(folder, parent);
    return folder;
}

} // namespace

class DirectoryTreeTest : public QObject
{
    Q_OBJECT

private:
    SignedIn mSignedIn;
    std::unique_ptr<ZDirectoryTreeView> mView;
    std::unique_ptr<ADirectoryTreeManager> mTree;

    MWorkspace* team() const { return mSignedIn.workspace(kTeam); }
    QStandardItem* top() const { return mTree->getModel()->item(0); }

    // Listings; requests that name the folder and have the part in their path.
    int listings() const
    {
        int count = 0;
        for (const ls::RecordedRequest& request : mSignedIn.service->requests())
            count += request.method == "GET" && request.queryValue("child") == "true";
        return count;
    }
    int requestsNaming(const MFileShared& folder, const std::string& part) const
    {
        const std::string id = folder->getId().toStdString();
        int count = 0;
        for (const ls::RecordedRequest& request : mSignedIn.service->requests())
            count += request.rawTarget.find(id) != std::string::npos && request.path.find(part) != std::string::npos;
        return count;
    }

    // Expands a node as the user does and waits for the listing it asked for to be
    // answered (the answer has been handled once the spy saw it).
    bool expandAndWaitForListing(QStandardItem* item)
    {
        QSignalSpy listed(mSignedIn.cloud(),
                          SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
        mView->expand(item->index());
        return TrvTest::waitUntil([&] { return !listed.isEmpty(); }, kWaitMs) && listed.first().at(0).toInt() == 1;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<MWorkspace*>();
        std::string error;
        QVERIFY2(mSignedIn.start(&error), error.c_str());
        WidgetTest::applyStudioStyleSheet();
    }

    void init()
    {
        // A fresh login each time, so no folder below the root was listed yet.
        mSignedIn.makeWorld();
        QVERIFY(mSignedIn.signIn("alice", kTeam));
        MFileShared root = team()->getRootFolder();
        if (!root->hasStatus(MFile::StatusChildrenLoaded))
            QVERIFY(mSignedIn.list(team(), root));
        mView = std::make_unique<ZDirectoryTreeView>();
        mView->resize(240, 400);
        mView->show();
        mTree = std::make_unique<ADirectoryTreeManager>(mSignedIn.world.get(), mView.get(), mView.get());
    }

    void cleanup()
    {
        mTree.reset();
        mView.reset();
    }

    void cleanupTestCase() { mSignedIn.stop(); }

    void rebuildThenExpandListsOnceAndOnlyOnce()
    {
        const int before = listings();
        mTree->reloadWorkspace();
        QCOMPARE(mTree->getModel()->rowCount(), 1);
        QCOMPARE(top()->text(), QStringLiteral("全部文件"));
        QCOMPARE(top()->toolTip(), QStringLiteral("全部文件"));
        QCOMPARE(folderOf(top()), team()->getRootFolder().toWeakRef());
        QVERIFY(mView->isExpanded(top()->index()));
        // The sheet's rows: 30 pixels high, 12-pixel text.
        QCOMPARE(mView->visualRect(top()->index()).height(), 30);
        QCOMPARE(mView->font().pixelSize(), 12);
        QCOMPARE(rowTexts(top()),
                 (QStringList{QStringLiteral("Documents"), QStringLiteral("Drawings"), QStringLiteral("应用数据")}));
        // Every node offers an arrow before anything is known of it.
        QVERIFY(mTree->getModel()->hasChildren(childNamed(top(), QStringLiteral("Drawings"))->index()));
        // The application-data folder carries its own icon.
        const QImage appIcon = childNamed(top(), QStringLiteral("应用数据"))->icon().pixmap(16).toImage();
        const QImage plainIcon = childNamed(top(), QStringLiteral("Drawings"))->icon().pixmap(16).toImage();
        QVERIFY(!appIcon.isNull() && !plainIcon.isNull());
        QVERIFY(appIcon != plainIcon);
        QCOMPARE(listings(), before);

        QStandardItem* documents = childNamed(top(), QStringLiteral("Documents"));
        const MFileShared documentsFolder = folderOf(documents).toStrongRef();
        QVERIFY(documentsFolder && !documentsFolder->hasStatus(MFile::StatusChildrenLoaded));
        QVERIFY(expandAndWaitForListing(documents));
        // One listing, without attributes.
        QCOMPARE(listings(), before + 1);
        QCOMPARE(requestsNaming(documentsFolder, "/file/"), 1);
        QCOMPARE(requestsNaming(documentsFolder, "property"), 0);
        QCOMPARE(rowTexts(documents), QStringList{QStringLiteral("Reports")});
        QCOMPARE(documents->child(0)->toolTip(), QStringLiteral("Reports"));

        // Again: the children are held and match the rows, so nothing is asked or changed.
        QStandardItem* reportsBefore = documents->child(0);
        mView->collapse(documents->index());
        mView->expand(documents->index());
        QCoreApplication::processEvents();
        QCOMPARE(listings(), before + 1);
        QCOMPARE(documents->child(0), reportsBefore);
    }

    // Results that are not fresh, name another workspace, or reach a node that was never
    // loaded leave the tree as it is; a fresh one for a loaded node refills it in order.
    void resultsThatDoNotApplyChangeNothing()
    {
        mTree->reloadWorkspace();
        QStandardItem* documents = childNamed(top(), QStringLiteral("Documents"));
        QVERIFY(expandAndWaitForListing(documents));
        QStandardItem* reports = childNamed(documents, QStringLiteral("Reports"));
        QVERIFY(reports);

        // Listed elsewhere (the file list opening it): the collapsed, empty node stays so.
        QSignalSpy listed(mSignedIn.cloud(),
                          SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
        QVERIFY(mSignedIn.list(team(), folderOf(reports).toStrongRef()));
        QCOMPARE(listed.first().at(0).toInt(), 1);
        QCOMPARE(reports->rowCount(), 0);
        QVERIFY(!mView->isExpanded(reports->index()));

        const MFileShared documentsFolder = folderOf(documents).toStrongRef();
        addLocalFolder(documentsFolder, QStringLiteral("Archive"));
        const MWeakFile weak = documentsFolder.toWeakRef();
        BZCloudManager* cloud = mSignedIn.cloud();
        emit cloud->queryChildrenFinished(2, team()->getId(), weak);
        emit cloud->queryChildrenFinished(0, team()->getId(), weak);
        emit cloud->queryChildrenFinished(1, mSignedIn.workspace(kPersonal)->getId(), weak);
        emit cloud->queryChildrenFinished(1, QStringLiteral("no-such-workspace"), weak);
        QCOMPARE(rowTexts(documents), QStringList{QStringLiteral("Reports")});

        emit cloud->queryChildrenFinished(1, team()->getId(), weak);
        QCOMPARE(rowTexts(documents), (QStringList{QStringLiteral("Archive"), QStringLiteral("Reports")}));
    }

    // The parent is taken from the first folder that still lives; with none, nothing moves.
    void removeFoldersSkipsDeadFolders()
    {
        mTree->reloadWorkspace();
        const MFileShared root = team()->getRootFolder();
        MFileShared dead = addLocalFolder(root, QStringLiteral("Gone"));
        const MWeakFile deadWeak = dead.toWeakRef();
        root->removeChild(dead);
        dead.reset();
        QVERIFY(deadWeak.isNull());

        QStandardItem* drawings = childNamed(top(), QStringLiteral("Drawings"));
        const MWeakFile drawingsWeak = folderOf(drawings);

        mTree->removeFolders(team(), {deadWeak});
        QCOMPARE(top()->rowCount(), 3);
        // Another workspace: nothing.
        mTree->removeFolders(mSignedIn.workspace(kPersonal), {drawingsWeak});
        QCOMPARE(top()->rowCount(), 3);

        mTree->removeFolders(team(), {deadWeak, drawingsWeak});
        QCOMPARE(rowTexts(top()), (QStringList{QStringLiteral("Documents"), QStringLiteral("应用数据")}));
    }

    void removeFoldersTakesOnlyTheFirstParentsChildren()
    {
        mTree->reloadWorkspace();
        QStandardItem* documents = childNamed(top(), QStringLiteral("Documents"));
        QVERIFY(expandAndWaitForListing(documents));
        const MWeakFile reports = folderOf(childNamed(documents, QStringLiteral("Reports")));
        const MWeakFile drawings = folderOf(childNamed(top(), QStringLiteral("Drawings")));
        mTree->removeFolders(team(), {drawings, reports});
        QCOMPARE(rowTexts(top()), (QStringList{QStringLiteral("Documents"), QStringLiteral("应用数据")}));
        QCOMPARE(rowTexts(documents), QStringList{QStringLiteral("Reports")});
    }

    void createdAndRenamedFolders()
    {
        mTree->reloadWorkspace();
        const MFileShared root = team()->getRootFolder();
        QStandardItem* documents = childNamed(top(), QStringLiteral("Documents"));
        const MFileShared documentsFolder = folderOf(documents).toStrongRef();

        // A parent node that was never loaded gets the folder only when it is filled.
        const MFileShared inDocuments = addLocalFolder(documentsFolder, QStringLiteral("Later"));
        mTree->addFolders(team(), {inDocuments.toWeakRef()});
        QCOMPARE(documents->rowCount(), 0);

        // Another workspace, or an empty list: nothing.
        const MFileShared created = addLocalFolder(root, QStringLiteral("Budget"));
        mTree->addFolders(mSignedIn.workspace(kPersonal), {created.toWeakRef()});
        mTree->addFolders(team(), {});
        QCOMPARE(top()->rowCount(), 3);

        // Twice: one node, in name order, with the plain icon even for an app-data name.
        const MFileShared appNamed = addLocalFolder(root, MFile::APP_FOLDER_NAME + QStringLiteral("2"));
        mTree->addFolders(team(), {created.toWeakRef(), appNamed.toWeakRef()});
        mTree->addFolders(team(), {created.toWeakRef()});
        QCOMPARE(rowTexts(top()), (QStringList{QStringLiteral("Budget"), QStringLiteral("Documents"),
                                               QStringLiteral("Drawings"), QStringLiteral("应用数据"),
                                               MFile::APP_FOLDER_NAME + QStringLiteral("2")}));
        QCOMPARE(childNamed(top(), MFile::APP_FOLDER_NAME + QStringLiteral("2"))->icon().pixmap(16).toImage(),
                 childNamed(top(), QStringLiteral("Drawings"))->icon().pixmap(16).toImage());

        // Renamed: re-sorted, the tool tip keeps the name the node was made with.
        mTree->renameFolder(team(), created.toWeakRef(), QStringLiteral("Budget"), QStringLiteral("Zeta"));
        QCOMPARE(rowTexts(top()).first(), QStringLiteral("Documents"));
        QStandardItem* zeta = childNamed(top(), QStringLiteral("Zeta"));
        QVERIFY(zeta);
        QCOMPARE(zeta->toolTip(), QStringLiteral("Budget"));
        mTree->renameFolder(mSignedIn.workspace(kPersonal), created.toWeakRef(), QStringLiteral("Zeta"),
                            QStringLiteral("Other"));
        QVERIFY(childNamed(top(), QStringLiteral("Zeta")));
    }

    void selectFolderExpandsWithoutListing()
    {
        mTree->reloadWorkspace();
        QStandardItem* drawings = childNamed(top(), QStringLiteral("Drawings"));
        const MWeakFile drawingsWeak = folderOf(drawings);
        QVERIFY(!mView->isExpanded(drawings->index()));
        const int before = listings();
        mTree->selectFolder(team(), drawingsWeak);
        QVERIFY(mView->isExpanded(drawings->index()));
        QCOMPARE(mView->selectionModel()->selectedRows(), QModelIndexList{drawings->index()});
        mTree->selectFolder(team(), folderOf(top()));
        QCOMPARE(mView->selectionModel()->selectedRows(), QModelIndexList{top()->index()});
        QCoreApplication::processEvents();
        QCOMPARE(listings(), before);

        mTree->selectFolder(nullptr, drawingsWeak);
        QCOMPARE(mView->selectionModel()->selectedRows(), QModelIndexList{top()->index()});
    }

    // A folder selected without a click on its node (the list, the breadcrumb, a jump),
    // whose children were read but whose node was never filled, or two levels down from
    // nodes never filled: its branch is built from what is held, its node shows its
    // children, and nothing is asked of the service.
    void selectFolderShowsWhatItsFolderHolds()
    {
        mTree->reloadWorkspace();
        const MFileShared documents = team()->getRootFolder()->getChild(QStringLiteral("Documents"));
        QVERIFY(documents);
        QVERIFY(mSignedIn.list(team(), documents));
        const MFileShared reports = documents->getChild(QStringLiteral("Reports"));
        QVERIFY(reports);
        QVERIFY(mSignedIn.list(team(), reports));
        QStandardItem* documentsItem = childNamed(top(), QStringLiteral("Documents"));
        QCOMPARE(documentsItem->rowCount(), 0);
        const int before = listings();

        mTree->selectFolder(team(), reports.toWeakRef());
        QCOMPARE(rowTexts(documentsItem), QStringList{"Reports"});
        QStandardItem* reportsItem = childNamed(documentsItem, QStringLiteral("Reports"));
        QCOMPARE(folderOf(reportsItem).toStrongRef(), reports);
        QCOMPARE(rowTexts(reportsItem), QStringList{"2023"});
        QVERIFY(mView->isExpanded(documentsItem->index()));
        QVERIFY(mView->isExpanded(reportsItem->index()));
        QCOMPARE(mView->selectionModel()->selectedRows(), QModelIndexList{reportsItem->index()});

        // A folder whose children were never read keeps only the way.
        const MFileShared year = reports->getChild(QStringLiteral("2023"));
        mTree->selectFolder(team(), year.toWeakRef());
        QStandardItem* yearItem = childNamed(reportsItem, QStringLiteral("2023"));
        QCOMPARE(yearItem->rowCount(), 0);
        QCOMPARE(mView->selectionModel()->selectedRows(), QModelIndexList{yearItem->index()});
        QCoreApplication::processEvents();
        QCOMPARE(listings(), before);
    }

    // A folder listed again keeps its subfolders' nodes, but what they hold was read before
    // it: another client changed one meanwhile. Its node, expanded by the user or selected
    // as the folder entered (which the list then lists), shows what one new listing read,
    // never what was held.
    void subfolderOfARelistedFolderShowsANewListing_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::newRow("expanded") << true;
        QTest::newRow("entered") << false;
    }

    void subfolderOfARelistedFolderShowsANewListing()
    {
        QFETCH(bool, expanded);
        // A branch of its own, taken away at the end: the service lasts across the tests.
        ls::LocalService& service = *mSignedIn.service;
        QVERIFY(!service.addFolder(kTeam, "/Drawings", "Outer").empty());
        const auto removeAtEnd = qScopeGuard([&service] { service.removeNode(kTeam, "/Drawings/Outer"); });
        QVERIFY(!service.addFolder(kTeam, "/Drawings/Outer", "Inner").empty());
        QVERIFY(!service.addFolder(kTeam, "/Drawings/Outer/Inner", "Old").empty());

        mTree->reloadWorkspace();
        QStandardItem* drawings = childNamed(top(), QStringLiteral("Drawings"));
        QVERIFY(expandAndWaitForListing(drawings));
        QStandardItem* outer = childNamed(drawings, QStringLiteral("Outer"));
        QVERIFY(outer);
        QVERIFY(expandAndWaitForListing(outer));
        QStandardItem* inner = childNamed(outer, QStringLiteral("Inner"));
        QVERIFY(inner);
        QVERIFY(expandAndWaitForListing(inner));
        QCOMPARE(rowTexts(inner), QStringList{QStringLiteral("Old")});
        const MFileShared outerFolder = folderOf(outer).toStrongRef();
        const MFileShared innerFolder = folderOf(inner).toStrongRef();

        QVERIFY(!service.addFolder(kTeam, "/Drawings/Outer/Inner", "New").empty());
        QVERIFY(service.removeNode(kTeam, "/Drawings/Outer/Inner/Old"));
        QVERIFY(mSignedIn.list(team(), outerFolder));
        inner = childNamed(outer, QStringLiteral("Inner"));
        QVERIFY(inner);
        QCOMPARE(folderOf(inner).toStrongRef(), innerFolder);
        service.clearRequests();

        QSignalSpy listed(mSignedIn.cloud(),
                          SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
        if (expanded) {
            mView->collapse(inner->index());
            mView->expand(inner->index());
        } else {
            mTree->selectFolder(team(), innerFolder.toWeakRef());
            QVERIFY(!rowTexts(inner).contains(QStringLiteral("Old")));
            mSignedIn.cloud()->queryChildren(team()->getId(), innerFolder.toWeakRef(), false, false);
        }
        QVERIFY(TrvTest::waitUntil([&] { return !listed.isEmpty(); }, kWaitMs));
        QCOMPARE(listed.first().at(0).toInt(), 1);
        QCOMPARE(listed.first().at(2).value<MWeakFile>().toStrongRef(), innerFolder);
        QCOMPARE(rowTexts(inner), QStringList{QStringLiteral("New")});
        QCOMPARE(requestsNaming(innerFolder, "/file/"), 1);

        // Read now: expanded again, nothing is asked.
        mView->collapse(inner->index());
        mView->expand(inner->index());
        QCoreApplication::processEvents();
        QCOMPARE(requestsNaming(innerFolder, "/file/"), 1);
        QCOMPARE(rowTexts(inner), QStringList{QStringLiteral("New")});
    }

    void clickReportsTheActiveWorkspaceAndFolder()
    {
        mTree->reloadWorkspace();
        QStandardItem* drawings = childNamed(top(), QStringLiteral("Drawings"));
        QSignalSpy clicked(mTree.get(), &ADirectoryTreeManager::documentClicked);
        const QRect area = mView->visualRect(drawings->index());
        QTest::mouseClick(mView->viewport(), Qt::LeftButton, Qt::NoModifier, area.center());
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().at(0).value<MWorkspace*>(), team());
        QCOMPARE(clicked.first().at(1).value<MWeakFile>(), folderOf(drawings));
    }

    // The explorer may delete its widgets, the view among them, before the manager.
    void viewDeletedBeforeTheManager()
    {
        mTree->reloadWorkspace();
        QStandardItem* documents = childNamed(top(), QStringLiteral("Documents"));
        const MFileShared documentsFolder = folderOf(documents).toStrongRef();
        mView.reset();
        QVERIFY(!mTree->getView());
        addLocalFolder(documentsFolder, QStringLiteral("Archive"));
        emit mSignedIn.cloud()->queryChildrenFinished(1, team()->getId(), documentsFolder.toWeakRef());
        mTree->selectFolder(team(), documentsFolder.toWeakRef());
        mTree->reloadWorkspace();
        QCOMPARE(rowTexts(top()).size(), 3);
        mTree.reset();
    }

    void rebuildWithoutWorkspaceOrRoot()
    {
        mTree->reloadWorkspace();
        // A workspace whose root is missing leaves the tree in place.
        const MFileShared root = team()->getRootFolder();
        team()->setRootFolder({});
        mTree->reloadWorkspace();
        team()->setRootFolder(root);
        QCOMPARE(rowTexts(top()).size(), 3);

        // No active workspace: the tree empties, and clicks report nothing.
        mSignedIn.cloud()->setActiveWorkspace(nullptr);
        mTree->reloadWorkspace();
        QCOMPARE(mTree->getModel()->rowCount(), 0);
    }
};

TRV_TEST_MAIN(DirectoryTreeTest)
#include "tst_directorytree.moc"
