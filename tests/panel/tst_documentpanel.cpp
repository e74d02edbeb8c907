// The document panel signed in against the local service: the tabs and what each click
// asks of the service, the favourites' and the transfer bar's jumps into the all-files
// tab, the bar's place in the corner, the selection handed to host programs, the default
// column widths, login and logout, and the counts, warnings and modes the pages share.

#include "AConfiguration.h"
#include "BFileTransferManager.h"
#include "Explorer/AFileExplorer.h"
#include "Explorer/AFileExplorerManager.h"
#include "ExplorerFixture.h"
#include "Favorite/AFavoriteExplorer.h"
#include "Favorite/AFavoriteExplorerManager.h"
#include "FileList/ADirectoryTreeModel.h"
#include "FileList/AFileItemModel.h"
#include "FileList/AFileManager.h"
#include "MFileTransferItem.h"
#include "Panel/ADocumentPanel.h"
#include "Share/AShareExplorer.h"
#include "TestMain.h"
#include "Transfer/AFileTransferStatusBar.h"
#include "Transfer/ZFileTransferDetailView.h"
#include "Widgets/ZDirectoryTreeView.h"
#include "Widgets/ZFavoriteViews.h"
#include "Widgets/ZFileDetailView.h"
#include "Widgets/ZFileListView.h"
#include "Widgets/ZFileViewBar.h"
#include "Widgets/ZMainTabButton.h"

#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace Brevik::Pav;
using namespace ExplorerTest;
using TRVModel::MFileTransferItem;
using TRVStudio::ADocumentPanel;
using TRVStudio::AFile;
using TRVStudio::AConfiguration;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList namesOf(const QList<AFile>& files)
{
    QStringList names;
    for (const AFile& file : files)
        names << file.name;
    return names;
}

// How the folder an upload went to ends before its destination link is clicked.
enum FolderEnd { DeletedHere, DeletedElsewhere, StillThereListingRefused };

int rowOf(const QAbstractItemModel* model, const QString& name)
{
    for (int row = 0; model && row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == name)
            return row;
    }
    return -1;
}

} // namespace

class DocumentPanelTest : public QObject
{
    Q_OBJECT

private:
    SignedIn mSignedIn;
    RecordingDesktop mDesktop;
    QTemporaryDir mLocal;
    std::unique_ptr<QWidget> mWindow;
    QPointer<ADocumentPanel> mPanel;
    QList<MFileTransferItem*> mQueued;

    BZCloudManager* cloud() const { return mSignedIn.cloud(); }
    TRVStudio::ZMainTabButton* tab(const char* name) const
    {
        return mPanel->findChild<TRVStudio::ZMainTabButton*>(QLatin1String(name));
    }
    TRVStudio::ZMainTabButton* allTab() const { return tab("allTabButton"); }
    TRVStudio::ZMainTabButton* shareTab() const { return tab("shareTabButton"); }
    TRVStudio::ZMainTabButton* favoriteTab() const { return tab("favoriteTabButton"); }
    QStackedWidget* stack() const { return mPanel->findChild<QStackedWidget*>(QStringLiteral("contentStackedWidget")); }
    TRVStudio::AFileManager* files() const { return mPanel->getFileExplorer()->getManager()->getFileManager(); }
    const QAbstractItemModel* favorites() const { return mPanel->getFavoriteExplorer()->getManager()->getModel(); }
    TRVStudio::AFileTransferStatusBar* bar() const { return mPanel->getFileTransferStatusBar(); }
    MFileShared node(const QStringList& names) const { return SignedIn::nodeAt(cloud()->getActiveWorkspace(), names); }

    // Which tabs are checked, as "all", "share", "favorite" joined, and the page shown.
    QString front() const
    {
        QStringList checked;
        if (allTab()->isChecked())
            checked << QStringLiteral("all");
        if (shareTab()->isChecked())
            checked << QStringLiteral("share");
        if (favoriteTab()->isChecked())
            checked << QStringLiteral("favorite");
        return checked.join(QLatin1Char('+')) + QLatin1Char('@') + QString::number(stack()->currentIndex());
    }

    // The folder is the active one and the all-files list shows its rows.
    bool listed(const MFileShared& folder)
    {
        return TrvTest::waitUntil([&] {
            return folder && cloud()->isActiveFolder(folder) && folder->hasStatus(MFile::StatusChildrenLoaded)
                && files()->getFileItemModel()->rowCount() == folder->getChildren()->size();
        });
    }

    bool favoritesListed()
    {
        return TrvTest::waitUntil([&] { return rowOf(favorites(), QStringLiteral("floor-plan.dwg")) >= 0; });
    }

    QStringList selectedInAllFiles() const
    {
        QStringList names;
        for (const MWeakFile& file : files()->getSelectedFiles()) {
            if (const MFileShared strong = file.toStrongRef())
                names << strong->getFileName();
        }
        return names;
    }

    // Selects the named rows of the view in that order.
    static void select(QAbstractItemView* view, const QStringList& names)
    {
        view->selectionModel()->clearSelection();
        for (const QString& name : names) {
            const int row = rowOf(view->model(), name);
            QVERIFY2(row >= 0, qPrintable(name));
            view->selectionModel()->select(view->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Lets the queue's uploads end, so that one case's uploads do not run into the next.
    bool settled()
    {
        return TrvTest::waitUntil([&] {
            for (MFileTransferItem* item : cloud()->getFileTransferManager()->getUnfinishedItems()) {
                if (item->getStatus() == MFileTransferItem::StatusQueued
                    || item->getStatus() == MFileTransferItem::StatusRunning)
                    return false;
            }
            return true;
        });
    }

private slots:
    void initTestCase()
    {
        std::string error;
        QVERIFY2(mSignedIn.start(&error), error.c_str());
        QVERIFY(mLocal.isValid());
        QVERIFY(writeFile(mLocal.filePath(QStringLiteral("dropped.txt")), "dropped"));
        QVERIFY(writeFile(mLocal.filePath(QStringLiteral("pasted.txt")), "pasted"));
    }

    // A panel of 908 x 656 on a new world, signed in as alice into Team Space with its root listed.
    void init()
    {
        mWindow.reset();
        mSignedIn.makeWorld();
        mWindow = std::make_unique<QWidget>();
        mWindow->resize(1100, 760);
        mPanel = new ADocumentPanel(mSignedIn.world.get(), mWindow.get(), mWindow.get());
        mWindow->show();
        QCOMPARE(mPanel->size(), QSize(908, 656));
        mQueued.clear();
        connect(cloud()->getFileTransferManager(), &TRVController::BFileTransferManager::transferItemAdded, this,
                [this](MFileTransferItem* item) { mQueued << item; });
        QVERIFY(mSignedIn.signIn("alice", "Team Space"));
        QVERIFY(listed(cloud()->getActiveWorkspace()->getRootFolder()));
    }

    void cleanup()
    {
        QVERIFY(settled());
        mWindow.reset();
        mSignedIn.world.reset();
    }

    void startsOnAllFilesInIconMode()
    {
        QCOMPARE(front(), QStringLiteral("all@0"));
        QCOMPARE(stack()->count(), 3);
        QCOMPARE(stack()->widget(0), mPanel->getFileExplorer());
        QCOMPARE(stack()->widget(1), mPanel->getShareExplorer());
        QCOMPARE(stack()->widget(2), mPanel->getFavoriteExplorer());
        QVERIFY(mPanel->getFileExplorer()->getFileViewBar()->iconModeButton()->isChecked());
        QVERIFY(!mPanel->getFavoriteExplorer()->getFavoriteListView()->isHidden());
        QCOMPARE(shareTab()->text(), QString::fromUtf8("我的分享"));
        // Each tab has its picture and a second one for hover and check.
        for (TRVStudio::ZMainTabButton* button : {allTab(), shareTab(), favoriteTab()}) {
            const QImage normal = button->icon().pixmap(16, 16, QIcon::Normal).toImage();
            const QImage active = button->icon().pixmap(16, 16, QIcon::Active).toImage();
            QVERIFY(!normal.isNull());
            QVERIFY(normal != active);
        }
    }

    // The shares and favourites ask the service on every click, also when already in
    // front; "全部" asks nothing.
    void tabsRefreshTheirPages()
    {
        const int shareLists = mSignedIn.requests("GET", "/public");
        QTest::mouseClick(shareTab(), Qt::LeftButton);
        QCOMPARE(front(), QStringLiteral("share@1"));
        QTest::mouseClick(shareTab(), Qt::LeftButton);
        QCOMPARE(front(), QStringLiteral("share@1"));
        QVERIFY(TrvTest::waitUntil([&] { return mSignedIn.requests("GET", "/public") == shareLists + 2; }));

        QSignalSpy favoritesAnswered(cloud(), SIGNAL(queryFavoriteFilesFinished(bool, QString)));
        QTest::mouseClick(favoriteTab(), Qt::LeftButton);
        QTest::mouseClick(favoriteTab(), Qt::LeftButton);
        QCOMPARE(front(), QStringLiteral("favorite@2"));
        QVERIFY(TrvTest::waitUntil([&] { return favoritesAnswered.size() == 2; }));

        const std::size_t before = mSignedIn.service->requests().size();
        QTest::mouseClick(allTab(), Qt::LeftButton);
        QTest::mouseClick(allTab(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(front(), QStringLiteral("all@0"));
        // Only pictures the views ask for as they paint may follow.
        const std::vector<ls::RecordedRequest> after = mSignedIn.service->requests();
        for (std::size_t i = before; i < after.size(); ++i)
            QVERIFY2(after[i].hasQuery("thumbnail"), after[i].rawTarget.c_str());
        QCOMPARE(mSignedIn.requests("GET", "/public"), shareLists + 2);
    }

    // A favourite's "go to folder" made on the favourites tab ends on "全部" with its
    // folder listed and the file selected.
    void favoriteGoesToItsFolder()
    {
        QTest::mouseClick(favoriteTab(), Qt::LeftButton);
        QVERIFY(favoritesListed());
        TRVStudio::ZFavoriteDetailView* detail = mPanel->getFavoriteExplorer()->getFavoriteDetailView();
        const QModelIndex favorite = favorites()->index(rowOf(favorites(), QStringLiteral("floor-plan.dwg")), 0);
        emit detail->requestOperation(3, {favorite});

        QCOMPARE(front(), QStringLiteral("all@0"));
        QVERIFY(listed(node({QStringLiteral("Drawings")})));
        QVERIFY(TrvTest::waitUntil([&] { return selectedInAllFiles() == QStringList{QStringLiteral("floor-plan.dwg")}; }));
    }

    // The bar sits 1 px inside the bottom-right corner, through resizes of the panel and of the bar.
    void transferBarStaysInTheCorner()
    {
        auto corner = [this] {
            return QPoint(mPanel->width() - bar()->width() - 1, mPanel->height() - bar()->height() - 1);
        };
        bar()->setFixedSize(300, 40);
        emit bar()->resized();
        QCOMPARE(bar()->pos(), QPoint(607, 615));
        mPanel->resize(1000, 700);
        QCOMPARE(bar()->pos(), QPoint(699, 659));

        // Unfixed again, the bar's own mode button sets its height.
        bar()->setMinimumSize(0, 0);
        bar()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        bar()->resize(300, 40);
        auto* modeButton = bar()->findChild<QPushButton*>(QStringLiteral("modeButton"));
        QVERIFY(modeButton);
        for (int click = 0; click < 2; ++click) {
            const int height = bar()->height();
            modeButton->click();
            QVERIFY(bar()->height() != height);
            QCOMPARE(bar()->pos(), corner());
        }
        // The bar is above the pages.
        QCOMPARE(mPanel->children().last(), static_cast<QObject*>(bar()));
    }

    // Host programs get the tab's live selection as records, in selection order.
    void selectedFilesFollowTheTab()
    {
        QAbstractItemView* view = files()->getCurrentView();
        select(view, {QStringLiteral("notes.txt"), QStringLiteral("Documents")});
        QList<AFile> selected = mPanel->getSelectedFiles();
        QCOMPARE(namesOf(selected), (QStringList{QStringLiteral("notes.txt"), QStringLiteral("Documents")}));
        const MFileShared notes = node({QStringLiteral("notes.txt")});
        QVERIFY(notes);
        QCOMPARE(selected[0].id, notes->getId());
        QCOMPARE(selected[0].size, qint64(26 * 40));
        QCOMPARE(selected[0].size, notes->getSize());
        QVERIFY(!selected[0].isFolder);
        QCOMPARE(selected[0].createTime, notes->getCreateTime());
        QCOMPARE(selected[0].updateTime, notes->getUpdateTime());
        QVERIFY(selected[0].updateTime > 0);
        QVERIFY(selected[1].isFolder);

        QTest::mouseClick(shareTab(), Qt::LeftButton);
        QVERIFY(mPanel->getSelectedFiles().isEmpty());

        QTest::mouseClick(favoriteTab(), Qt::LeftButton);
        QVERIFY(favoritesListed());
        select(mPanel->getFavoriteExplorer()->getFavoriteListView(), {QStringLiteral("floor-plan.dwg")});
        selected = mPanel->getSelectedFiles();
        QCOMPARE(namesOf(selected), QStringList{QStringLiteral("floor-plan.dwg")});
        QCOMPARE(selected[0].size, qint64(2048));

        // A file that went while selected is left out.
        QTest::mouseClick(allTab(), Qt::LeftButton);
        const MFileShared root = cloud()->getActiveWorkspace()->getRootFolder();
        QVERIFY(root->getChildren()->removeOne(notes));
        QWeakPointer<MFile> gone = notes;
        const_cast<MFileShared&>(notes).reset();
        QVERIFY(!gone.toStrongRef());
        QCOMPARE(namesOf(mPanel->getSelectedFiles()), QStringList{QStringLiteral("Documents")});
    }

    void defaultColumnWidth_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stored");
        QTest::newRow("no name") << QString() << 100 << false;
        QTest::newRow("no width") << QString::fromUtf8("名称") << 0 << false;
        QTest::newRow("negative") << QString::fromUtf8("日期") << -5 << false;
        QTest::newRow("stored") << QString::fromUtf8("作者") << 120 << true;
    }

    void defaultColumnWidth()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(bool, stored);
        const QString key = QStringLiteral("ColWidth_File_WithA_") + name;
        ADocumentPanel::setDefaultColumnWidth(name, width);
        const QVariant value = AConfiguration::getValue(key, QVariant());
        QCOMPARE(value.isValid(), stored);
        if (stored)
            QCOMPARE(value.toInt(), width);
    }

    void defaultPropertyWidth()
    {
        const QString key = QStringLiteral("ColWidth_File_WithA_AttributeDefault");
        ADocumentPanel::setDefaultPropertyWidth(0);
        QVERIFY(!AConfiguration::getValue(key, QVariant()).isValid());
        ADocumentPanel::setDefaultPropertyWidth(80);
        QCOMPARE(AConfiguration::getValue(key, QVariant()).toInt(), 80);
        ADocumentPanel::setDefaultPropertyWidth(-1);
        QCOMPARE(AConfiguration::getValue(key, QVariant()).toInt(), 80);
    }

    // Logout disables the panel; any login answer enables it, and a token login also
    // brings "全部" to the front.
    void followsLoginAndLogout()
    {
        QTest::mouseClick(favoriteTab(), Qt::LeftButton);
        mSignedIn.world->logout();
        QVERIFY(!mPanel->isEnabled());

        QSignalSpy answered(cloud(), SIGNAL(loginFinished(int)));
        mSignedIn.world->login(QStringLiteral("alice"), QStringLiteral("wrong password"));
        QVERIFY(TrvTest::waitUntil([&] { return !answered.isEmpty(); }));
        QVERIFY(answered.first().first().toInt() != 0);
        QVERIFY(mPanel->isEnabled());
        QCOMPARE(front(), QStringLiteral("favorite@2"));

        mSignedIn.world->logout();
        QVERIFY(!mPanel->isEnabled());
        QVERIFY(mSignedIn.signIn("alice", "Team Space"));
        QVERIFY(mPanel->isEnabled());
        QCOMPARE(front(), QStringLiteral("all@0"));
    }

    // Files dropped on the bar or pasted into its list go to the folder "全部" shows,
    // whichever tab is in front; the bar's "show folder" of an upload brings "全部" to the
    // front on that folder with the file selected.
    void transferBarHandsOverToAllFiles()
    {
        const MFileShared documents = node({QStringLiteral("Documents")});
        QVERIFY(documents);
        mPanel->getFileExplorer()->slotNavigateDocument(cloud()->getActiveWorkspace(), documents.toWeakRef());
        QVERIFY(listed(documents));
        // Each upload, once done, has its folder listed again.
        QSignalSpy documentsListed(cloud(), SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
        auto relistings = [&] {
            int count = 0;
            for (const QList<QVariant>& answer : qAsConst(documentsListed))
                count += answer.at(2).value<MWeakFile>().toStrongRef() == documents ? 1 : 0;
            return count;
        };
        QTest::mouseClick(shareTab(), Qt::LeftButton);

        const QString dropped = mLocal.filePath(QStringLiteral("dropped.txt"));
        QMimeData dropData;
        dropData.setUrls({QUrl::fromLocalFile(dropped)});
        const QPoint centre = bar()->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &dropData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(centre, Qt::CopyAction, &dropData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar(), &drop);
        QVERIFY(TrvTest::waitUntil([&] { return mQueued.size() == 1; }));

        auto* pasted = new QMimeData;
        pasted->setUrls({QUrl::fromLocalFile(mLocal.filePath(QStringLiteral("pasted.txt")))});
        QGuiApplication::clipboard()->setMimeData(pasted);
        auto* list = bar()->findChild<TRVStudio::ZFileTransferDetailView*>();
        QVERIFY(list);
        QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(TrvTest::waitUntil([&] { return mQueued.size() == 2; }));
        QCOMPARE(front(), QStringLiteral("share@1"));

        QCOMPARE(mQueued[0]->getLocalPath(), dropped);
        QCOMPARE(mQueued[1]->getLocalFileName(), QStringLiteral("pasted.txt"));
        for (MFileTransferItem* item : qAsConst(mQueued)) {
            QVERIFY(!item->getIsDownload());
            QCOMPARE(item->getWorkspaceId(), cloud()->getActiveWorkspace()->getId());
            QCOMPARE(item->getRemoteParentPath(), documents->getId());
        }
        MFileTransferItem* upload = mQueued[0];
        // Both uploads end first, with the listings they bring: a later one refills the
        // folder's list and so clears its selection.
        QVERIFY(settled());
        QVERIFY(TrvTest::waitUntil([&] { return relistings() >= 2; }));
        QCOMPARE(upload->getStatus(), MFileTransferItem::StatusFinished);
        QVERIFY(!upload->getFileId().isEmpty());

        // Back to the root of "全部", then the favourites in front.
        mPanel->getFileExplorer()->slotNavigateDocument(cloud()->getActiveWorkspace(),
                                                       cloud()->getActiveWorkspace()->getRootFolder().toWeakRef());
        QVERIFY(listed(cloud()->getActiveWorkspace()->getRootFolder()));
        QTest::mouseClick(favoriteTab(), Qt::LeftButton);
        emit list->requestShowDestination(upload);
        QCOMPARE(front(), QStringLiteral("all@0"));
        QVERIFY(TrvTest::waitUntil([&] {
            return cloud()->isActiveFolder(node({QStringLiteral("Documents")}))
                && selectedInAllFiles() == QStringList{QStringLiteral("dropped.txt")};
        }));
    }

    // An upload's destination link while another workspace is shown: the panel goes to the
    // upload's workspace and folder, and the tree shows that folder's branch with its
    // children, selected, as a click in the tree would.
    void destinationInAnotherWorkspaceShowsTheBranch()
    {
        MWorkspace* team = cloud()->getActiveWorkspace();
        const MFileShared documents = node({QStringLiteral("Documents")});
        QVERIFY(documents);
        mPanel->getFileExplorer()->slotNavigateDocument(team, documents.toWeakRef());
        QVERIFY(listed(documents));
        QMimeData dropData;
        dropData.setUrls({QUrl::fromLocalFile(mLocal.filePath(QStringLiteral("dropped.txt")))});
        mPanel->getFileExplorer()->slotFilesDropped(&dropData);
        QVERIFY(TrvTest::waitUntil([&] { return mQueued.size() == 1; }));
        MFileTransferItem* upload = mQueued.first();
        QVERIFY(settled());
        QCOMPARE(upload->getStatus(), MFileTransferItem::StatusFinished);

        MWorkspace* project = mSignedIn.workspace("Project Space");
        QVERIFY(project);
        cloud()->setActiveWorkspace(project);
        QVERIFY(listed(project->getRootFolder()));

        auto* list = bar()->findChild<TRVStudio::ZFileTransferDetailView*>();
        QVERIFY(list);
        emit list->requestShowDestination(upload);
        QVERIFY(TrvTest::waitUntil([&] {
            const MFileShared active = cloud()->getActiveFolder().toStrongRef();
            return cloud()->getActiveWorkspace() == team && active && active->getId() == documents->getId()
                && selectedInAllFiles() == QStringList{QStringLiteral("dropped.txt")};
        }));
        QTreeView* tree = mPanel->getFileExplorer()->getDirectoryView();
        const QModelIndexList selected = tree->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data().toString(), QStringLiteral("Documents"));
        QVERIFY(cloud()->isActiveFolder(
            selected.first().data(TRVStudio::ADirectoryTreeModel::FolderRole).value<MWeakFile>()));
        QVERIFY(tree->isExpanded(selected.first()));
        QCOMPARE(tree->model()->rowCount(selected.first()), 1);
        QCOMPARE(tree->model()->index(0, 0, selected.first()).data().toString(), QStringLiteral("Reports"));
    }

    void destinationOfDeletedFolderSaysSo_data()
    {
        QTest::addColumn<bool>("uploadFails");
        QTest::addColumn<int>("end");
        // A finished upload's row addresses its folder by names, a failed one's by id.
        QTest::newRow("finished upload, folder deleted here") << false << int(DeletedHere);
        QTest::newRow("finished upload, folder deleted by another client") << false << int(DeletedElsewhere);
        QTest::newRow("failed upload, folder deleted here") << true << int(DeletedHere);
        QTest::newRow("failed upload, folder deleted by another client") << true << int(DeletedElsewhere);
        // A jump that fails for another reason never claims the folder is gone.
        QTest::newRow("failed upload, folder there, its listing refused") << true << int(StillThereListingRefused);
    }

    // An upload's destination link to a folder that no longer exists says so, in the
    // words a listing of a deleted folder uses, and leaves the view as it was.
    void destinationOfDeletedFolderSaysSo()
    {
        QFETCH(bool, uploadFails);
        QFETCH(int, end);
        static int counter = 0;
        const QString name = QStringLiteral("UpA%1").arg(++counter);
        MWorkspace* team = cloud()->getActiveWorkspace();
        const MFileShared root = team->getRootFolder();
        const std::string folderId = mSignedIn.service->addFolder("Team Space", "", name.toStdString());
        QVERIFY(!folderId.empty());
        QVERIFY(mSignedIn.list(team, root));
        const MFileShared folder = node({name});
        QVERIFY(folder);
        mPanel->getFileExplorer()->slotNavigateDocument(team, folder.toWeakRef());
        QVERIFY(listed(folder));

        if (uploadFails) {
            ls::Fault refused;
            refused.status = 500;
            mSignedIn.service->addFault("POST", "/document/api/id/file/", refused);
        }
        // A finished upload has its folder listed again; that listing ends first, so that it
        // does not meet the folder's end below.
        QSignalSpy folderListed(cloud(), SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
        const auto relistings = [&] {
            int count = 0;
            for (const QList<QVariant>& answer : qAsConst(folderListed))
                count += answer.at(2).value<MWeakFile>().toStrongRef() == folder ? 1 : 0;
            return count;
        };
        QMimeData dropData;
        dropData.setUrls({QUrl::fromLocalFile(mLocal.filePath(QStringLiteral("dropped.txt")))});
        mPanel->getFileExplorer()->slotFilesDropped(&dropData);
        QVERIFY(TrvTest::waitUntil([&] { return mQueued.size() == 1; }));
        MFileTransferItem* upload = mQueued.first();
        QVERIFY(settled());
        mSignedIn.service->clearFaults();
        QCOMPARE(upload->getStatus(),
                 uploadFails ? MFileTransferItem::StatusFailed : MFileTransferItem::StatusFinished);
        if (!uploadFails)
            QVERIFY(TrvTest::waitUntil([&] { return relistings() >= 1; }));

        mPanel->getFileExplorer()->slotNavigateDocument(team, root.toWeakRef());
        QVERIFY(listed(root));
        if (end == DeletedHere) {
            QSignalSpy deleted(cloud(), SIGNAL(deleteFilesFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                                                   QList<Brevik::Pav::TRVModel::MWeakFile>)));
            cloud()->deleteFiles(team->getId(), root.toWeakRef(), {folder.toWeakRef()});
            QVERIFY(TrvTest::waitUntil([&] { return !deleted.isEmpty(); }));
            QVERIFY(deleted.first().first().toBool());
            QVERIFY(TrvTest::waitUntil([&] { return rowOf(files()->getFileItemModel(), name) < 0; }));
        } else if (end == DeletedElsewhere) {
            QVERIFY(mSignedIn.service->removeNode("Team Space", "/" + name.toStdString()));
            QVERIFY(rowOf(files()->getFileItemModel(), name) >= 0);
        } else {
            ls::Fault refused;
            refused.status = 500;
            mSignedIn.service->addFault("GET", "/document/api/id/file/" + folderId, refused);
        }
        QCOMPARE(mSignedIn.service->idOfPath("Team Space", "/" + name.toStdString()).empty(),
                 end != StillThereListingRefused);

        QStringList rows;
        for (int row = 0; row < files()->getFileItemModel()->rowCount(); ++row)
            rows << files()->getFileItemModel()->index(row, 0).data().toString();
        QSignalSpy warnings(mPanel.data(), SIGNAL(warningTriggered(const QString&, int)));
        QSignalSpy jumped(cloud(), SIGNAL(queryChildrenByInfoFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
        auto* list = bar()->findChild<TRVStudio::ZFileTransferDetailView*>();
        QVERIFY(list);
        emit list->requestShowDestination(upload);
        QVERIFY(TrvTest::waitUntil([&] { return !jumped.isEmpty(); }));
        mSignedIn.service->clearFaults();
        QCOMPARE(jumped.first().first().toInt(), 0);
        if (end == StillThereListingRefused) {
            QVERIFY(warnings.isEmpty());
        } else {
            QCOMPARE(warnings.size(), 1);
            QCOMPARE(warnings.first().at(0).toString(), QStringLiteral("文件夹\"%1\"已不存在").arg(name));
            QCOMPARE(warnings.first().at(1).toInt(), 1);
        }
        // The view is where it was: the same workspace and folder, the same rows.
        QCOMPARE(front(), QStringLiteral("all@0"));
        QCOMPARE(cloud()->getActiveWorkspace(), team);
        QVERIFY(cloud()->isActiveFolder(root.toWeakRef()));
        QStringList after;
        for (int row = 0; row < files()->getFileItemModel()->rowCount(); ++row)
            after << files()->getFileItemModel()->index(row, 0).data().toString();
        QCOMPARE(after, rows);
    }

    // Counts and warnings of pages behind others reach the panel; a mode chosen on the
    // favourites applies to both explorers.
    void pagesShareCountsWarningsAndModes()
    {
        QSignalSpy counts(mPanel.data(), SIGNAL(fileNumberChanged(int)));
        QSignalSpy warnings(mPanel.data(), SIGNAL(warningTriggered(const QString&, int)));

        // "全部" refilled and failing behind the shares, once the shares' own count is in.
        QSignalSpy sharesAnswered(cloud(), SIGNAL(queryShareLinksFinished(bool, QString)));
        QTest::mouseClick(shareTab(), Qt::LeftButton);
        QVERIFY(TrvTest::waitUntil([&] { return !sharesAnswered.isEmpty(); }));
        QCoreApplication::processEvents();
        counts.clear();
        mPanel->getFileExplorer()->getFileViewBar()->refreshButton()->click();
        QVERIFY(TrvTest::waitUntil([&] { return !counts.isEmpty(); }));
        QCOMPARE(counts.last().first().toInt(), files()->getFileItemModel()->rowCount());
        // Only the folder's own listing fails: a thumbnail still under way would take a fault
        // on any file's address.
        const MFileShared folder = cloud()->getActiveFolder().toStrongRef();
        QVERIFY(folder);
        const QString folderId = folder->getId();
        QVERIFY(!folderId.isEmpty());
        ls::Fault fault;
        fault.status = 500;
        fault.times = 1;
        mSignedIn.service->addFault("GET", "/document/api/id/file/" + folderId.toStdString(), fault);
        mPanel->getFileExplorer()->getFileViewBar()->refreshButton()->click();
        QVERIFY(TrvTest::waitUntil([&] { return !warnings.isEmpty(); }));
        QCOMPARE(warnings.first().at(1).toInt(), 1);
        mSignedIn.service->clearFaults();

        // The other pages report only while shown (their own rule); what they report
        // reaches the panel whatever is in front.
        QTest::mouseClick(allTab(), Qt::LeftButton);
        counts.clear();
        emit mPanel->getFavoriteExplorer()->fileNumberChanged(7);
        emit mPanel->getShareExplorer()->fileNumberChanged(8);
        emit mPanel->getShareExplorer()->warningTriggered(QStringLiteral("share warning"), 0);
        QCOMPARE(counts.size(), 2);
        QCOMPARE(counts[0].first().toInt(), 7);
        QCOMPARE(counts[1].first().toInt(), 8);
        QCOMPARE(warnings.last().first().toString(), QStringLiteral("share warning"));

        // The favourites' list button switches both pages.
        QTest::mouseClick(favoriteTab(), Qt::LeftButton);
        auto* listMode = mPanel->getFavoriteExplorer()->findChild<QPushButton*>(QStringLiteral("listModeButton"));
        QVERIFY(listMode);
        QTest::mouseClick(listMode, Qt::LeftButton);
        QVERIFY(!mPanel->getFavoriteExplorer()->getFavoriteDetailView()->isHidden());
        QVERIFY(mPanel->getFavoriteExplorer()->getFavoriteListView()->isHidden());
        QVERIFY(mPanel->getFileExplorer()->getFileViewBar()->listModeButton()->isChecked());
        QVERIFY(!mPanel->getFileExplorer()->getFileDetailView()->isHidden());
        QVERIFY(mPanel->getFileExplorer()->getFileListView()->isHidden());
        // And back from "全部".
        QTest::mouseClick(allTab(), Qt::LeftButton);
        QTest::mouseClick(mPanel->getFileExplorer()->getFileViewBar()->iconModeButton(), Qt::LeftButton);
        QVERIFY(!mPanel->getFavoriteExplorer()->getFavoriteListView()->isHidden());
    }

    // The form-only constructor: tabs and an empty stack; initContext adds the content once.
    void formOnlyPanel()
    {
        ADocumentPanel bare;
        QCOMPARE(bare.objectName(), QStringLiteral("ADocumentPanel"));
        QCOMPARE(bare.size(), QSize(908, 656));
        auto* column = bare.findChild<QWidget*>(QStringLiteral("contentTabContainer"));
        QVERIFY(column);
        QCOMPARE(column->minimumWidth(), 120);
        QCOMPARE(column->maximumWidth(), 120);
        QCOMPARE(bare.findChild<QStackedWidget*>()->count(), 0);
        QVERIFY(!bare.getFileTransferStatusBar());
        QVERIFY(bare.getSelectedFiles().isEmpty());
        bare.setContentViewMode(false);
        bare.showAttributesInFileExplorer(true);

        bare.initContext(mSignedIn.world.get(), mWindow.get());
        QCOMPARE(bare.findChild<QStackedWidget*>()->count(), 3);
        TRVStudio::AFileExplorer* first = bare.getFileExplorer();
        bare.initContext(mSignedIn.world.get(), mWindow.get());
        QCOMPARE(bare.getFileExplorer(), first);
        QCOMPARE(bare.findChild<QStackedWidget*>()->count(), 3);
    }
};

TRV_TEST_MAIN(DocumentPanelTest)
#include "tst_documentpanel.moc"
