// The all-files page and its manager signed in against the local service: the form, the
// mode and tree buttons, tree, list, breadcrumb and buttons following the active
// workspace and folder, the upload dialog, attributes for uploads, and the notices about
// files uploaded back after a change.

#include "AFileOperationHelper.h"
#include "AFilePropertySettingHelperBase.h"
#include "BFileOpenManager.h"
#include "BFileTransferManager.h"
#include "Explorer/AFileExplorer.h"
#include "Explorer/AFileExplorerManager.h"
#include "ExplorerFixture.h"
#include "FileList/ADirectoryTreeManager.h"
#include "FileList/ADirectoryTreeModel.h"
#include "FileList/AFileItemModel.h"
#include "FileList/AFileManager.h"
#include "MFileTransferItem.h"
#include "TestMain.h"
#include "WidgetTestTools.h"
#include "Widgets/ZButtons.h"
#include "Widgets/ZDirectoryTreeView.h"
#include "Widgets/ZFadeWidget.h"
#include "Widgets/ZFileDetailView.h"
#include "Widgets/ZFileDetailViewBase.h"
#include "Widgets/ZFileDropWidget.h"
#include "Widgets/ZFileListView.h"
#include "Widgets/ZFileViewBar.h"
#include "Widgets/ZNavigationBar.h"

#include <QAbstractButton>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Brevik::Pav;
using namespace ExplorerTest;
using TRVModel::MFileTransferItem;
using TRVStudio::AFileExplorer;
using TRVStudio::AFileExplorerManager;

Q_DECLARE_METATYPE(Brevik::Pav::TRVModel::MWorkspace*)

namespace {

const char* const ListedSignal = SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile));

QStringList rowNames(const QAbstractItemModel* model)
{
    QStringList names;
    for (int row = 0; model && row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    names.sort();
    return names;
}

// The texts of the fading notices on screen; the notices are closed.
QStringList takeNotices()
{
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* popup = qobject_cast<TRVStudio::ZFadeWidget*>(widget)) {
            for (QLabel* label : popup->findChildren<QLabel*>()) {
                if (!label->text().isEmpty())
                    texts << label->text();
            }
            popup->close();
            popup->deleteLater();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return texts;
}

// The name editor open in a view (closed editors wait for their deletion).
QLineEdit* openEditor(QWidget* view)
{
    for (QLineEdit* editor : view->findChildren<QLineEdit*>()) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

// A file-property hook that writes down what it was asked and can run a step of its own
// in the middle, as a hook that asks the user would run a dialog.
class RecordingHook : public TRVStudio::AFilePropertySettingHelperBase
{
public:
    TRVStudio::AFileRecord folder;
    QStringList keys;
    QStringList paths;
    int calls = 0;
    std::function<void()> during;

    bool attributesForUploadedFiles(const TRVStudio::AFileRecord& record, const QStringList& attributeKeys,
                                    const QStringList& localPaths,
                                    QMap<QString, QMap<QString, QString>>& attributesByPath) override
    {
        ++calls;
        folder = record;
        keys = attributeKeys;
        paths = localPaths;
        for (const QString& path : localPaths)
            attributesByPath[path].insert(QStringLiteral("status"), QStringLiteral("draft"));
        if (during)
            during();
        return true;
    }
    bool editFileAttribute(const TRVStudio::AFileRecord&, const QMap<QString, QString>&, const QString&,
                           QMap<QString, QString>&) override
    {
        return false;
    }
    bool isAttributeColumnShown(const TRVStudio::AFileRecord&, const QString&) override { return true; }
    void arrangeAttributeColumns(QStringList&) override {}
    bool canDeleteFile(const TRVStudio::AFileRecord&, const QMap<QString, QString>&, const QStringList&) override
    {
        return true;
    }
};

// Answers every client message box that comes up while it lives: records its text and
// clicks the named button. Other modal dialogs (the download's progress) are left alone.
class MessageBoxAnswers : public QObject
{
public:
    explicit MessageBoxAnswers(const char* button)
        : mButton(button)
    {
        mTimer.setInterval(10);
        connect(&mTimer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->inherits("Brevik::Pav::TRVStudio::AWarningDialog"))
                return;
            if (auto* label = modal->findChild<QLabel*>(QStringLiteral("contentLabel")))
                texts << label->text();
            auto* line = modal->findChild<QLineEdit*>(QStringLiteral("copyLineEdit"));
            copyable << (line ? line->text() : QString());
            if (auto* b = modal->findChild<QAbstractButton*>(QLatin1String(mButton)))
                b->click();
            else
                modal->close();
        });
        mTimer.start();
    }

    QStringList texts;
    // The text each message offered to copy, empty for none.
    QStringList copyable;

private:
    const char* mButton;
    QTimer mTimer;
};

} // namespace

class ExplorerTestCase : public QObject
{
    Q_OBJECT
public:
    ExplorerTestCase() { qRegisterMetaType<MWorkspace*>(); }

private:
    SignedIn mSignedIn;
    RecordingDesktop mDesktop;
    QTemporaryDir mLocal;
    std::unique_ptr<QWidget> mWindow;
    QPointer<AFileExplorer> mExplorer;
    QStringList mQueued;

    BZCloudManager* cloud() const { return mSignedIn.cloud(); }
    AFileExplorerManager* manager() const { return mExplorer->getManager(); }
    TRVStudio::AFileManager* files() const { return manager()->getFileManager(); }
    TRVStudio::ZFileViewBar* bar() const { return mExplorer->getFileViewBar(); }
    TRVStudio::ZNavigationBar* crumbs() const { return bar()->navigationBar(); }
    template <typename T = QWidget>
    T* child(const char* name) const
    {
        return mExplorer->findChild<T*>(QLatin1String(name));
    }
    QWidget* uploadButton() const { return child("uploadButton"); }
    QWidget* createFolderButton() const { return child("createFolderButton"); }

    // The folder the tree's top node stands for.
    MFileShared treeTop() const
    {
        const QStandardItemModel* model = manager()->getDirectoryTreeManager()->getModel();
        if (model->rowCount() == 0)
            return {};
        return model->index(0, 0).data(TRVStudio::ADirectoryTreeModel::FolderRole).value<MWeakFile>().toStrongRef();
    }

    // The folder of the tree's selected node.
    MFileShared treeCurrent() const
    {
        const QModelIndexList selected = mExplorer->getDirectoryView()->selectionModel()->selectedRows();
        if (selected.size() != 1)
            return {};
        return selected.first().data(TRVStudio::ADirectoryTreeModel::FolderRole).value<MWeakFile>().toStrongRef();
    }

    // The names of the tree's nodes below a node (the top when invalid), in their order.
    QStringList treeNames(const QModelIndex& parent = QModelIndex()) const
    {
        const QStandardItemModel* tree = manager()->getDirectoryTreeManager()->getModel();
        const QModelIndex under = parent.isValid() ? parent : tree->index(0, 0);
        QStringList names;
        for (int row = 0; row < tree->rowCount(under); ++row)
            names << tree->index(row, 0, under).data().toString();
        return names;
    }

    // The row of the list that shows this name.
    QModelIndex rowNamed(const QString& name) const
    {
        const TRVStudio::AFileItemModel* model = files()->getFileItemModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == name)
                return model->index(row, 0);
        }
        return {};
    }

    int requestsWith(const std::string& method, const std::string& query) const
    {
        int count = 0;
        for (const ls::RecordedRequest& request : mSignedIn.service->requests()) {
            if (request.method == method && request.hasQuery(query))
                ++count;
        }
        return count;
    }

    // A new page on a new world, then the sign-in: the page sees the login as the client
    // shows it.
    bool open(const char* user, const char* workspace)
    {
        mWindow.reset();
        mSignedIn.makeWorld();
        mWindow = std::make_unique<QWidget>();
        mWindow->resize(900, 500);
        mExplorer = new AFileExplorer(mSignedIn.world.get(), mWindow.get(), mWindow.get());
        mExplorer->resize(900, 500);
        mExplorer->setContentViewMode(false);
        mWindow->show();
        mQueued.clear();
        connect(cloud()->getFileTransferManager(), &TRVController::BFileTransferManager::transferItemAdded, this,
                [this](MFileTransferItem* item) { mQueued << item->getLocalPath(); });
        return mSignedIn.signIn(user, workspace) && listed(cloud()->getActiveWorkspace()->getRootFolder());
    }

    // The folder is the active one and the list shows its rows.
    bool listed(const MFileShared& folder)
    {
        return TrvTest::waitUntil([&] {
            return folder && cloud()->isActiveFolder(folder) && folder->hasStatus(MFile::StatusChildrenLoaded)
                && files()->getFileItemModel()->rowCount() == folder->getChildren()->size();
        });
    }

    MFileShared node(const QStringList& names) const
    {
        return SignedIn::nodeAt(cloud()->getActiveWorkspace(), names);
    }

    // Opens each folder on the way down, from the root, as the breadcrumb or tree would.
    bool enter(const QStringList& names)
    {
        for (int depth = 0; depth <= names.size(); ++depth) {
            const MFileShared folder = node(names.mid(0, depth));
            if (!folder)
                return false;
            mExplorer->slotNavigateDocument(cloud()->getActiveWorkspace(), folder.toWeakRef());
            if (!listed(folder))
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        std::string error;
        QVERIFY2(mSignedIn.start(&error), error.c_str());
        QVERIFY(mLocal.isValid());
        QVERIFY(open(ls::Sample::user1, "Team Space"));
    }

    void cleanupTestCase()
    {
        mWindow.reset();
        mSignedIn.stop();
    }

    void init()
    {
        QVERIFY(mExplorer);
        mSignedIn.service->clearFaults();
        mSignedIn.service->clearRequests();
        mDesktop.clear();
        mQueued.clear();
        takeNotices();
    }

    void formBeforeTheLogin()
    {
        // A fresh page on a world that is not signed in.
        ACloudWorld world;
        QWidget top;
        AFileExplorer page(&world, &top, &top);
        QCOMPARE(page.objectName(), QStringLiteral("AFileExplorer"));
        QCOMPARE(page.size(), QSize(839, 468));
        QCOMPARE(page.windowTitle(), QStringLiteral("AFileExplorer"));
        auto* upload = page.findChild<TRVStudio::ZHighlightButton*>(QStringLiteral("uploadButton"));
        auto* create = page.findChild<TRVStudio::ZButton*>(QStringLiteral("createFolderButton"));
        QVERIFY(upload && create);
        QCOMPARE(upload->text(), QString::fromUtf8("上传"));
        QCOMPARE(create->text(), QString::fromUtf8("新建文件夹"));
        QCOMPARE(upload->size(), QSize(110, 30));
        QVERIFY(upload->isEnabled() && create->isEnabled());
        QVERIFY(!page.getFileViewBar()->upwardButton()->isEnabled());
        auto* search = page.findChild<QWidget*>(QStringLiteral("searchContainer"));
        QVERIFY(search && search->isHidden());
        QCOMPARE(page.findChild<QLineEdit*>(QStringLiteral("searchLineEdit"))->placeholderText(),
                 QString::fromUtf8("输入文件名"));
        QCOMPARE(page.findChild<QPushButton*>(QStringLiteral("searchButton"))->text(), QString::fromUtf8("搜 索"));
        // The tree left of the pane that holds the bar and both views.
        auto* splitter = page.findChild<QSplitter*>(QStringLiteral("fileContentSplitter"));
        QCOMPARE(splitter->count(), 2);
        QCOMPARE(splitter->widget(0), page.getDirectoryView());
        auto* pane = qobject_cast<TRVStudio::ZFileDropWidget*>(splitter->widget(1));
        QVERIFY(pane);
        QCOMPARE(page.getFileViewBar()->parentWidget(), pane);
        QCOMPARE(page.getFileListView()->parentWidget(), pane);
        QCOMPARE(page.getFileDetailView()->parentWidget(), pane);
        QVERIFY(page.getDirectoryView()->isVisibleTo(&page));
        QVERIFY(page.getSelectedFiles().isEmpty());
    }

    void modeButtonsAskForTheOtherMode()
    {
        QSignalSpy asked(mExplorer.data(), SIGNAL(requestChangeContentViewMode(bool)));
        mExplorer->setContentViewMode(true);
        QVERIFY(bar()->iconModeButton()->isChecked());
        QVERIFY(!bar()->listModeButton()->isChecked());
        QVERIFY(mExplorer->getFileListView()->isVisible());
        QVERIFY(!mExplorer->getFileDetailView()->isVisible());
        // A click on the mode already shown asks for the other one; the page waits to be told.
        QTest::mouseClick(bar()->iconModeButton(), Qt::LeftButton);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.takeFirst().first().toBool(), false);
        QVERIFY(mExplorer->getFileListView()->isVisible());

        mExplorer->setContentViewMode(false);
        QVERIFY(bar()->listModeButton()->isChecked());
        QTest::mouseClick(bar()->listModeButton(), Qt::LeftButton);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.takeFirst().first().toBool(), true);
        QVERIFY(mExplorer->getFileDetailView()->isVisible());
    }

    void treeButtonHidesAndShowsTheTree()
    {
        QVERIFY(mExplorer->getDirectoryView()->isVisible());
        QTest::mouseClick(bar()->directoryTreeButton(), Qt::LeftButton);
        QVERIFY(!mExplorer->getDirectoryView()->isVisible());
        QTest::mouseClick(bar()->directoryTreeButton(), Qt::LeftButton);
        QVERIFY(mExplorer->getDirectoryView()->isVisible());
    }

    void signInShowsTheRoot()
    {
        MWorkspace* team = mSignedIn.workspace("Team Space");
        QCOMPARE(rowNames(files()->getFileItemModel()),
                 (QStringList{"Documents", "Drawings", "notes.txt", QString::fromUtf8("应用数据")}));
        QCOMPARE(crumbs()->crumbs(), QStringList{QString::fromUtf8("全部文件")});
        QCOMPARE(crumbs()->getCurrentWorkspace(), team);
        QVERIFY(!bar()->upwardButton()->isEnabled());
        QCOMPARE(treeTop(), team->getRootFolder());
        QVERIFY(uploadButton()->isEnabled() && createFolderButton()->isEnabled());
    }

    void navigationKeepsBarTreeAndButtonsInStep()
    {
        MWorkspace* team = cloud()->getActiveWorkspace();
        QVERIFY(enter({"Documents", "Reports"}));
        const MFileShared reports = node({"Documents", "Reports"});
        QCOMPARE(crumbs()->crumbs(), (QStringList{QString::fromUtf8("全部文件"), "Documents", "Reports"}));
        QVERIFY(bar()->upwardButton()->isEnabled());
        QCOMPARE(treeCurrent(), reports);

        // The breadcrumb's click goes through the page to the list.
        emit crumbs()->documentClicked(team, node({"Documents"}).toWeakRef());
        QVERIFY(listed(node({"Documents"})));
        QCOMPARE(treeCurrent(), node({"Documents"}));

        // Up, and refresh lists the shown folder from the service again.
        QTest::mouseClick(bar()->upwardButton(), Qt::LeftButton);
        QVERIFY(listed(team->getRootFolder()));
        QVERIFY(!bar()->upwardButton()->isEnabled());
        mSignedIn.service->clearRequests();
        QSignalSpy lists(cloud(), ListedSignal);
        QTest::mouseClick(bar()->refreshButton(), Qt::LeftButton);
        QVERIFY(TrvTest::waitUntil([&] { return !lists.isEmpty(); }));
        QCOMPARE(mSignedIn.listings(team->getId()), 1);
    }

    void navigationByIdOrPath()
    {
        // The favourites' "show in folder": a folder named by path, a file in it selected;
        // then a folder named by id through the manager's three-value slot.
        MWorkspace* team = cloud()->getActiveWorkspace();
        const QString summaryId = mSignedIn.service->idOfPath("Team Space", "/Documents/Reports/summary.pdf").c_str();
        mExplorer->slotNavigateDocument(team->getId(), QStringLiteral("Documents/Reports"), true, summaryId);
        QVERIFY(TrvTest::waitUntil([&] {
            const MFileShared active = cloud()->getActiveFolder().toStrongRef();
            return active && active->getFileName() == QLatin1String("Reports") && listed(active);
        }));
        QCOMPARE(crumbs()->crumbs(), (QStringList{QString::fromUtf8("全部文件"), "Documents", "Reports"}));
        const QList<MWeakFile> selected = mExplorer->getSelectedFiles();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().toStrongRef()->getId(), summaryId);

        const QString drawingsId = mSignedIn.service->idOfPath("Team Space", "/Drawings").c_str();
        QVERIFY(QMetaObject::invokeMethod(manager(), "slotRequestNavigateDocument", Q_ARG(QString, team->getId()),
                                          Q_ARG(QString, drawingsId), Q_ARG(bool, false)));
        QVERIFY(TrvTest::waitUntil([&] {
            const MFileShared active = cloud()->getActiveFolder().toStrongRef();
            return active && active->getId() == drawingsId && listed(active);
        }));
        QCOMPARE(crumbs()->crumbs(), (QStringList{QString::fromUtf8("全部文件"), "Drawings"}));
        QVERIFY(enter({}));
    }

    // A jump into a folder of another workspace by its address, as a transfer's
    // destination link makes it: the tree shows the folder's branch with its children,
    // as a click in the tree would, whether that workspace was shown before or never.
    void jumpAcrossWorkspacesBuildsTheBranch_data()
    {
        QTest::addColumn<bool>("visitedBefore");
        QTest::addColumn<bool>("byPath");
        QTest::newRow("never shown, by id") << false << false;
        QTest::newRow("never shown, by path") << false << true;
        QTest::newRow("shown before, by id") << true << false;
        QTest::newRow("shown before, by path") << true << true;
    }

    void jumpAcrossWorkspacesBuildsTheBranch()
    {
        QFETCH(bool, visitedBefore);
        QFETCH(bool, byPath);
        // A fresh login, so that "never shown" holds.
        QVERIFY(open(ls::Sample::user1, "Team Space"));
        const auto backToTeam = qScopeGuard([&] {
            MWorkspace* team = mSignedIn.workspace("Team Space");
            cloud()->setActiveWorkspace(team);
            listed(team->getRootFolder());
        });
        MWorkspace* project = mSignedIn.workspace("Project Space");
        MWorkspace* team = mSignedIn.workspace("Team Space");
        QVERIFY(project && team);
        if (visitedBefore) {
            cloud()->setActiveWorkspace(project);
            QVERIFY(listed(project->getRootFolder()));
            QVERIFY(enter({"Documents"}));
            QVERIFY(enter({}));
            cloud()->setActiveWorkspace(team);
            QVERIFY(listed(team->getRootFolder()));
        }
        const QString documentsId = qs(mSignedIn.service->idOfPath("Project Space", "/Documents"));
        const QString readmeId = qs(mSignedIn.service->idOfPath("Project Space", "/Documents/readme.txt"));
        QVERIFY(!documentsId.isEmpty() && !readmeId.isEmpty());

        mExplorer->slotNavigateDocument(project->getId(), byPath ? QStringLiteral("Documents") : documentsId, byPath,
                                        readmeId);
        MFileShared documents;
        QVERIFY(TrvTest::waitUntil([&] {
            documents = cloud()->getActiveFolder().toStrongRef();
            return cloud()->getActiveWorkspace() == project && documents && documents->getId() == documentsId;
        }));
        QVERIFY(listed(documents));
        QCOMPARE(crumbs()->crumbs(), (QStringList{QString::fromUtf8("全部文件"), "Documents"}));
        QCOMPARE(treeTop(), project->getRootFolder());
        QVERIFY(TrvTest::waitUntil([&] {
            const MFileShared current = treeCurrent();
            if (!current || current->getId() != documentsId)
                return false;
            const QModelIndexList selected = mExplorer->getDirectoryView()->selectionModel()->selectedRows();
            return treeNames(selected.first()) == QStringList{"Reports"}
                && mExplorer->getDirectoryView()->isExpanded(selected.first());
        }));
        // The tree's node and the list stand for the same folder: the one the list shows.
        QVERIFY(cloud()->isActiveFolder(treeCurrent()));
        QCOMPARE(rowNames(files()->getFileItemModel()), (QStringList{"Reports", "readme.txt"}));
        // Nothing listed later takes the folder's node away from the list or the tree.
        mSignedIn.service->clearRequests();
        files()->refresh();
        QVERIFY(TrvTest::waitUntil([&] { return mSignedIn.listings(documentsId) == 1; }));
        QVERIFY(listed(documents));
        QCOMPARE(treeCurrent(), documents);
        QCOMPARE(mSignedIn.listings(project->getId()), 0);

        // Up: the root is listed, and the tree shows all it holds.
        QTest::mouseClick(bar()->upwardButton(), Qt::LeftButton);
        QVERIFY(listed(project->getRootFolder()));
        QCOMPARE(treeNames(), (QStringList{"Documents", "Drawings", QString::fromUtf8("应用数据")}));
    }

    // A folder double-clicked while the service holds its listing, and deleted meanwhile:
    // from the list still showing its parent's rows, or by someone else. Once the listing
    // ends, the parent is shown again without the folder, the tree has lost it, and the
    // message says the folder is gone, not that the network failed.
    void folderDeletedWhileItsListingIsHeld_data()
    {
        QTest::addColumn<bool>("here");
        QTest::newRow("deleted from the list left behind") << true;
        QTest::newRow("deleted by another client") << false;
    }

    void folderDeletedWhileItsListingIsHeld()
    {
        QFETCH(bool, here);
        static int made = 0;
        MWorkspace* team = cloud()->getActiveWorkspace();
        const MFileShared root = team->getRootFolder();
        QVERIFY(enter({}));
        const QString name = QStringLiteral("held-%1").arg(++made);
        const std::string id = mSignedIn.service->addFolder("Team Space", "", name.toStdString());
        QVERIFY(!id.empty());
        QVERIFY(!mSignedIn.service->addFolder("Team Space", "/" + name.toStdString(), "inside").empty());
        files()->refresh();
        QVERIFY(TrvTest::waitUntil([&] { return rowNamed(name).isValid() && treeNames().contains(name); }));
        // Held strongly here, so that the end of its listing shows.
        const MFileShared folder = node({name});
        QVERIFY(folder);

        ls::Fault hold;
        hold.delayMs = kWaitMs;
        hold.times = 1;
        mSignedIn.service->addFault("GET", "/document/api/id/file/" + id, hold);
        const auto releaseAtEnd = qScopeGuard([&] { mSignedIn.service->endDelays(); });
        QSignalSpy warnings(mExplorer.data(), SIGNAL(warningTriggered(QString, int)));
        QSignalSpy listings(cloud(), ListedSignal);
        files()->slotItemDoubleClicked(rowNamed(name));
        QVERIFY(TrvTest::waitUntil([&] { return mSignedIn.service->heldRequests() == 1; }));
        QVERIFY(cloud()->isActiveFolder(folder));
        // The parent's rows stay while the folder's listing is on its way.
        QVERIFY(rowNamed(name).isValid());

        if (here) {
            MessageBoxAnswers answers("okButton");
            files()->slotRequestDeleteItems({rowNamed(name)});
            QCOMPARE(answers.texts.size(), 1);
            QVERIFY(TrvTest::waitUntil([&] { return mSignedIn.service->idOfPath("Team Space", "/" + name.toStdString()).empty(); }));
        } else {
            QVERIFY(mSignedIn.service->removeNode("Team Space", "/" + name.toStdString()));
        }
        mSignedIn.service->endDelays();
        auto listingOfFolderEnded = [&] {
            for (const QList<QVariant>& answer : qAsConst(listings)) {
                if (answer.at(2).value<MWeakFile>().toStrongRef() == folder)
                    return true;
            }
            return false;
        };
        QVERIFY(TrvTest::waitUntil(listingOfFolderEnded));
        QCoreApplication::processEvents();

        QVERIFY(listed(root));
        QVERIFY(!rowNamed(name).isValid());
        QVERIFY(!node({name}));
        QVERIFY(!treeNames().contains(name));
        QCOMPARE(crumbs()->crumbs(), QStringList{QString::fromUtf8("全部文件")});
        QCOMPARE(treeCurrent(), root);
        QStringList said;
        for (const QList<QVariant>& warning : qAsConst(warnings))
            said << warning.first().toString();
        QCOMPARE(said, QStringList{QString::fromUtf8("文件夹\"%1\"已不存在").arg(name)});
    }

    // The user is in a subfolder that another client changes; its parent is listed again
    // (an upload into it ended), then the user goes up, presses 刷新 and opens the
    // subfolder again: its rows stay as they were until it is opened again, and then they
    // and its node in the tree show what the service holds now, read with one listing.
    void subfolderOpenedAfterItsParentWasListedIsListedAgain()
    {
        ls::LocalService& service = *mSignedIn.service;
        QVERIFY(!service.addFolder("Team Space", "/Drawings", "Sub").empty());
        const auto removeAtEnd = qScopeGuard([&service] { service.removeNode("Team Space", "/Drawings/Sub"); });
        QVERIFY(!service.addFolder("Team Space", "/Drawings/Sub", "Old").empty());
        MWorkspace* team = cloud()->getActiveWorkspace();
        QVERIFY(enter({"Drawings"}));
        const MFileShared drawings = node({"Drawings"});
        files()->refresh();
        QVERIFY(TrvTest::waitUntil([&] { return rowNamed(QStringLiteral("Sub")).isValid(); }));
        QVERIFY(enter({"Drawings", "Sub"}));
        const MFileShared sub = node({"Drawings", "Sub"});
        TRVStudio::AFileItemModel* model = files()->getFileItemModel();
        QCOMPARE(rowNames(model), QStringList{"Old"});

        QVERIFY(!service.addFolder("Team Space", "/Drawings/Sub", "New").empty());
        QVERIFY(service.removeNode("Team Space", "/Drawings/Sub/Old"));
        service.clearRequests();
        QSignalSpy warnings(mExplorer.data(), SIGNAL(warningTriggered(QString, int)));
        QSignalSpy lists(cloud(), ListedSignal);
        cloud()->queryChildren(team->getId(), drawings, false, true);
        QVERIFY(TrvTest::waitUntil([&] { return !lists.isEmpty(); }));
        QCoreApplication::processEvents();
        QVERIFY(cloud()->isActiveFolder(sub));
        QCOMPARE(rowNames(model), QStringList{"Old"});
        QVERIFY(model->getFile(model->index(0, 0)).toStrongRef());
        QCOMPARE(mSignedIn.listings(sub->getId()), 0);
        QVERIFY(warnings.isEmpty());

        QTest::mouseClick(bar()->upwardButton(), Qt::LeftButton);
        QVERIFY(listed(drawings));
        lists.clear();
        QTest::mouseClick(bar()->refreshButton(), Qt::LeftButton);
        QVERIFY(TrvTest::waitUntil([&] { return !lists.isEmpty(); }));
        QCOMPARE(lists.first().at(2).value<MWeakFile>().toStrongRef(), drawings);
        QCOMPARE(mSignedIn.listings(drawings->getId()), 2);
        QVERIFY(listed(drawings));
        QCOMPARE(node({"Drawings", "Sub"}), sub);
        files()->slotItemDoubleClicked(rowNamed(QStringLiteral("Sub")));
        QVERIFY(TrvTest::waitUntil([&] { return cloud()->isActiveFolder(sub) && model->rowCount() == 1; }));
        QCOMPARE(rowNames(model), QStringList{"New"});
        QCOMPARE(mSignedIn.listings(sub->getId()), 1);
        QVERIFY(TrvTest::waitUntil([&] {
            const QModelIndexList selected = mExplorer->getDirectoryView()->selectionModel()->selectedRows();
            return treeCurrent() == sub && treeNames(selected.first()) == QStringList{"New"};
        }));
        QVERIFY(warnings.isEmpty());

        // The service as it was, and the list with it.
        QVERIFY(service.removeNode("Team Space", "/Drawings/Sub"));
        QVERIFY(enter({"Drawings"}));
        files()->refresh();
        QVERIFY(TrvTest::waitUntil([&] { return !rowNamed(QStringLiteral("Sub")).isValid() && listed(drawings); }));
        QVERIFY(enter({}));
    }

    // Two listings of a folder: the first is held and answered "not found" (the folder was
    // deleted and then restored) after the second, 刷新 in it, found the folder. The
    // older answer changes nothing: the folder stays in the list and the tree with its
    // rows, and nothing says it is gone.
    void olderNotFoundLeavesAFolderThatExists()
    {
        ls::LocalService& service = *mSignedIn.service;
        MWorkspace* team = cloud()->getActiveWorkspace();
        const MFileShared root = team->getRootFolder();
        QVERIFY(enter({}));
        const QString name = QStringLiteral("restored");
        const std::string id = service.addFolder("Team Space", "", name.toStdString());
        QVERIFY(!id.empty());
        const auto removeAtEnd = qScopeGuard([&] { service.removeNode("Team Space", "/" + name.toStdString()); });
        QVERIFY(!service.addFolder("Team Space", "/" + name.toStdString(), "inside").empty());
        files()->refresh();
        QVERIFY(TrvTest::waitUntil([&] { return rowNamed(name).isValid() && treeNames().contains(name); }));
        const MFileShared folder = node({name});
        QVERIFY(folder);

        ls::Fault notFound;
        notFound.status = 404;
        notFound.body = R"({"code":404,"message":"no such file"})";
        notFound.delayMs = kWaitMs;
        notFound.times = 1;
        service.addFault("GET", "/document/api/id/file/" + id, notFound);
        const auto releaseAtEnd = qScopeGuard([&] { service.endDelays(); });
        QSignalSpy warnings(mExplorer.data(), SIGNAL(warningTriggered(QString, int)));
        QSignalSpy listings(cloud(), ListedSignal);
        auto answersForFolder = [&] {
            QList<int> statuses;
            for (const QList<QVariant>& answer : qAsConst(listings)) {
                if (answer.at(2).value<MWeakFile>().toStrongRef() == folder)
                    statuses << answer.at(0).toInt();
            }
            return statuses;
        };
        files()->slotItemDoubleClicked(rowNamed(name));
        QVERIFY(TrvTest::waitUntil([&] { return service.heldRequests() == 1; }));
        files()->refresh();
        QVERIFY(TrvTest::waitUntil([&] { return answersForFolder() == QList<int>{1}; }));
        QVERIFY(listed(folder));
        service.endDelays();
        QVERIFY(TrvTest::waitUntil([&] { return answersForFolder().size() == 2; }));
        QCoreApplication::processEvents();

        QCOMPARE(answersForFolder(), (QList<int>{1, 1}));
        QCOMPARE(node({name}), folder);
        QVERIFY(listed(folder));
        QCOMPARE(rowNames(files()->getFileItemModel()), QStringList{"inside"});
        QVERIFY(treeNames().contains(name));
        QCOMPARE(treeCurrent(), folder);
        QCOMPARE(crumbs()->crumbs(), (QStringList{QString::fromUtf8("全部文件"), name}));
        QVERIFY(warnings.isEmpty());
        const QStringList notices = takeNotices();
        QVERIFY2(notices.filter(QString::fromUtf8("已不存在")).isEmpty(), qPrintable(notices.join(", ")));

        QVERIFY(service.removeNode("Team Space", "/" + name.toStdString()));
        QVERIFY(enter({}));
        files()->refresh();
        QVERIFY(TrvTest::waitUntil([&] { return !rowNamed(name).isValid() && listed(root); }));
    }

    void folderChangesOfTheListReachTheTree()
    {
        MWorkspace* team = cloud()->getActiveWorkspace();
        const QStandardItemModel* tree = manager()->getDirectoryTreeManager()->getModel();
        auto childNames = [&] {
            QStringList names;
            const QModelIndex top = tree->index(0, 0);
            for (int row = 0; row < tree->rowCount(top); ++row)
                names << tree->index(row, 0, top).data().toString();
            return names;
        };
        QVERIFY(childNames().contains("Drawings"));
        emit files()->foldersDeleted(team, {node({"Drawings"}).toWeakRef()});
        QVERIFY(!childNames().contains("Drawings"));
        emit files()->foldersCreated(team, {node({"Drawings"}).toWeakRef()});
        QVERIFY(childNames().contains("Drawings"));
    }

    void relaysOfTheList()
    {
        QSignalSpy counts(mExplorer.data(), SIGNAL(fileNumberChanged(int)));
        QSignalSpy warnings(mExplorer.data(), SIGNAL(warningTriggered(QString, int)));
        emit files()->warningTriggered(QStringLiteral("careful"), 2);
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.first().at(0).toString(), QStringLiteral("careful"));
        QCOMPARE(warnings.first().at(1).toInt(), 2);
        // Showing the page puts the listed folder's count back.
        mExplorer->hide();
        counts.clear();
        mExplorer->show();
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.first().first().toInt(), files()->getFileItemModel()->rowCount());
    }

    void switchingWorkspaceShowsItsRoot()
    {
        QVERIFY(enter({"Documents"}));
        MWorkspace* project = mSignedIn.workspace("Project Space");
        QVERIFY(project);
        cloud()->setActiveWorkspace(project);
        QVERIFY(TrvTest::waitUntil([&] { return cloud()->getActiveWorkspace() == project; }));
        QVERIFY(listed(project->getRootFolder()));
        QCOMPARE(files()->getFileItemModel()->getWorkspaceId(), project->getId());
        QCOMPARE(crumbs()->crumbs(), QStringList{QString::fromUtf8("全部文件")});
        QCOMPARE(crumbs()->getCurrentWorkspace(), project);
        QVERIFY(!bar()->upwardButton()->isEnabled());
        QCOMPARE(treeTop(), project->getRootFolder());

        // And back, for the cases after this one.
        MWorkspace* team = mSignedIn.workspace("Team Space");
        cloud()->setActiveWorkspace(team);
        QVERIFY(listed(team->getRootFolder()));
        QCOMPARE(treeTop(), team->getRootFolder());
    }

    void buttonsFollowTheCreatePrivilege()
    {
        // The meta data of the active folder, read again, sets the buttons; another file's
        // does not.
        const MFileShared root = cloud()->getActiveFolder().toStrongRef();
        const QStringList privileges = root->getPrivileges();
        root->setPrivileges({QStringLiteral("enter"), QStringLiteral("view")});
        emit cloud()->queryFileMetaFinished(true, node({"Documents"}).toWeakRef());
        QVERIFY(uploadButton()->isEnabled());
        emit cloud()->queryFileMetaFinished(false, root.toWeakRef());
        QVERIFY(uploadButton()->isEnabled());
        emit cloud()->queryFileMetaFinished(true, root.toWeakRef());
        QVERIFY(!uploadButton()->isEnabled() && !createFolderButton()->isEnabled());
        root->setPrivileges(privileges);
        emit cloud()->queryFileMetaFinished(true, root.toWeakRef());
        QVERIFY(uploadButton()->isEnabled() && createFolderButton()->isEnabled());
    }

    void bobCannotCreateInTheTeamSpace()
    {
        QVERIFY(open(ls::Sample::user2, "Team Space"));
        QVERIFY(!uploadButton()->isEnabled());
        QVERIFY(!createFolderButton()->isEnabled());
        cloud()->setActiveWorkspace(mSignedIn.workspace("Project Space"));
        QVERIFY(listed(mSignedIn.workspace("Project Space")->getRootFolder()));
        QVERIFY(uploadButton()->isEnabled());
        QVERIFY(createFolderButton()->isEnabled());
        QVERIFY(open(ls::Sample::user1, "Team Space"));
    }

    void uploadButtonAsksForFiles_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }

    void uploadButtonAsksForFiles()
    {
        QFETCH(bool, accept);
        const QString path = mLocal.filePath(QStringLiteral("chosen.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("chosen") == 6);
        file.close();
        QString caption;
        WidgetTest::onModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog)
                return;
            caption = dialog->windowTitle();
            if (!accept) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(mLocal.path());
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        QTest::mouseClick(qobject_cast<QPushButton*>(uploadButton()), Qt::LeftButton);
        QCOMPARE(caption, QString::fromUtf8("选择上传文件（夹）"));
        QCOMPARE(mQueued, accept ? QStringList{path} : QStringList());
    }

    // File dialogs start in the folder last chosen in one, and at home when there is none
    // (any more): never in the folder the program happened to be started from.
    void fileDialogsStartAtTheLastFolder()
    {
        const QString savedHome = QString::fromLocal8Bit(qgetenv("HOME"));
        const auto restoreHome = qScopeGuard([&savedHome] { qputenv("HOME", savedHome.toLocal8Bit()); });
        const QString home = mLocal.filePath(QStringLiteral("home"));
        const QString gone = mLocal.filePath(QStringLiteral("gone"));
        const QString picked = mLocal.filePath(QStringLiteral("picked"));
        for (const QString& folder : {home, gone, picked})
            QVERIFY(QDir().mkpath(folder));
        qputenv("HOME", QFile::encodeName(home));
        for (const QString& folder : {gone, picked}) {
            QFile file(folder + QStringLiteral("/chosen.txt"));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("chosen") == 6);
        }

        // Each dialog's start folder; a file of the given folder is chosen, or nothing.
        const auto upload = [&](const QString& chooseIn) {
            QString start;
            WidgetTest::onModal([&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                if (!dialog)
                    return;
                start = dialog->directory().absolutePath();
                if (chooseIn.isEmpty()) {
                    dialog->reject();
                    return;
                }
                dialog->setDirectory(chooseIn);
                dialog->selectFile(chooseIn + QStringLiteral("/chosen.txt"));
                static_cast<QDialog*>(dialog)->accept();
            });
            QTest::mouseClick(qobject_cast<QPushButton*>(uploadButton()), Qt::LeftButton);
            return start;
        };
        QVERIFY(!upload(gone).isEmpty());
        QVERIFY(QDir(gone).removeRecursively());
        QCOMPARE(upload(picked), home);
        QCOMPARE(upload(QString()), picked);

        // A download's folder dialog starts there too.
        const MFileShared root = cloud()->getActiveFolder().toStrongRef();
        QVERIFY(root && root->getChildren()->size() >= 2);
        QString downloadStart;
        WidgetTest::onModal([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                downloadStart = dialog->directory().absolutePath();
                dialog->reject();
            }
        });
        TRVStudio::AFileOperationHelper::downloadFiles(
            mSignedIn.world.get(), mWindow.get(),
            {root->getChildren()->at(0).toWeakRef(), root->getChildren()->at(1).toWeakRef()});
        QCOMPARE(downloadStart, picked);
        QCOMPARE(mQueued.size(), 2);
        mQueued.clear();
    }

    // Rows that come while the list is sorted take their place in the order the user
    // chose: folders above files by name, and a descending sort the whole order reversed.
    void addedRowsKeepTheOrder_data()
    {
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::newRow("ascending") << Qt::AscendingOrder;
        QTest::newRow("descending") << Qt::DescendingOrder;
    }

    // The parent of the folder shown is listed again (an upload into it ended, as in the
    // row above): the folder shown stays the active one, and its rows still lead to its files.
    void parentListedAgainKeepsTheFolderShown()
    {
        QVERIFY(enter({"Drawings"}));
        const MFileShared drawings = node({"Drawings"});
        QVERIFY(drawings);
        const MFileShared root = cloud()->getActiveWorkspace()->getRootFolder();
        QSignalSpy lists(cloud(), ListedSignal);
        cloud()->queryChildren(cloud()->getActiveWorkspace()->getId(), root, false, true);
        QVERIFY(TrvTest::waitUntil([&] { return !lists.isEmpty(); }));
        QVERIFY(cloud()->isActiveFolder(drawings));
        QCOMPARE(root->getChild(QStringLiteral("Drawings")), drawings);
        TRVStudio::AFileItemModel* model = files()->getFileItemModel();
        QCOMPARE(model->rowCount(), drawings->getChildren()->size());
        for (int row = 0; row < model->rowCount(); ++row)
            QVERIFY2(model->getFile(model->index(row, 0)).toStrongRef(), qPrintable(rowNames(model).join(", ")));
        QVERIFY(enter({}));
    }

    void addedRowsKeepTheOrder()
    {
        QFETCH(Qt::SortOrder, order);
        const MFileShared folder = cloud()->getActiveFolder().toStrongRef();
        QVERIFY(folder);
        QHeaderView* header = mExplorer->getFileDetailView()->header();
        header->setSortIndicator(0, order);
        QCOMPARE(files()->getFileItemModel()->getSortOrder(), int(order));
        const QAbstractItemModel* model = files()->getFileItemModel();
        const auto shown = [&] {
            QStringList names;
            for (int row = 0; row < model->rowCount(); ++row)
                names << model->index(row, 0).data().toString();
            return names;
        };
        const auto inOrder = [&] {
            QStringList folders;
            QStringList plain;
            for (int row = 0; row < model->rowCount(); ++row) {
                const MFileShared file = files()->getFileItemModel()->getFile(model->index(row, 0)).toStrongRef();
                (file && file->getIsFolder() ? folders : plain) << model->index(row, 0).data().toString();
            }
            const auto byName = [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; };
            std::sort(folders.begin(), folders.end(), byName);
            std::sort(plain.begin(), plain.end(), byName);
            QStringList expected = folders + plain;
            if (order == Qt::DescendingOrder)
                std::reverse(expected.begin(), expected.end());
            return shown() == expected && !folders.isEmpty() && !plain.isEmpty();
        };
        QVERIFY2(inOrder(), qPrintable(shown().join(QLatin1Char(' '))));

        // A file whose name sorts first and one whose name sorts last, uploaded.
        const QString tag = order == Qt::AscendingOrder ? QStringLiteral("up") : QStringLiteral("down");
        QStringList paths;
        for (const QString& name : {QStringLiteral("0-%1.txt").arg(tag), QStringLiteral("zz-%1.txt").arg(tag)}) {
            paths << mLocal.filePath(name);
            QFile file(paths.last());
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("sorted") == 6);
        }
        const QStringList before = shown();
        manager()->uploadFiles(paths);
        // Each finished upload lists the folder again; both rows are there once the listing
        // after the second one is.
        const auto bothShown = [&] {
            const QStringList now = shown();
            return now.contains(QFileInfo(paths.first()).fileName()) && now.contains(QFileInfo(paths.last()).fileName());
        };
        QVERIFY2(TrvTest::waitUntil(bothShown), qPrintable(shown().join(QLatin1Char(' '))));
        QCOMPARE(model->rowCount(), before.size() + 2);
        QVERIFY2(inOrder(), qPrintable(shown().join(QLatin1Char(' '))));
        header->setSortIndicator(0, Qt::AscendingOrder);
        mQueued.clear();
    }

    void uploadAsksTheHookForAttributes()
    {
        auto* hook = new RecordingHook;
        mSignedIn.world->setFilePropertySettingHelper(hook);
        const QString path = mLocal.filePath(QStringLiteral("attributed.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("a") == 1);
        file.close();

        // Without the attribute columns the hook is not asked.
        manager()->uploadFiles({path});
        QCOMPARE(hook->calls, 0);
        QCOMPARE(mQueued, QStringList{path});

        mQueued.clear();
        mExplorer->showAttributesInDetailMode(true);
        const MFileShared root = cloud()->getActiveFolder().toStrongRef();
        manager()->uploadFiles({path});
        QCOMPARE(hook->calls, 1);
        QCOMPARE(hook->folder.id, root->getId());
        QCOMPARE(hook->paths, QStringList{path});
        QCOMPARE(hook->keys, root->getAttributes().keys());
        QCOMPARE(mQueued, QStringList{path});

        // A hook that ends the page while it asks: nothing goes out and nothing breaks.
        mQueued.clear();
        hook->during = [this] { delete mExplorer.data(); };
        AFileExplorerManager* gone = manager();
        gone->uploadFiles({path});
        QVERIFY(mQueued.isEmpty());
        QVERIFY(!mExplorer);
        mSignedIn.world->setFilePropertySettingHelper(nullptr);
        QVERIFY(open(ls::Sample::user1, "Team Space"));
    }

    // A double click on a file downloads it; when no program can be started for it (the
    // viewer for a drawing, the default program for another file) the user is told so
    // with the file's name, and the downloaded copy stays to be shown.
    void unopenedFileIsReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        // Whether the desktop shows the copy's folder, or its opener finds nothing to.
        QTest::addColumn<bool>("folderShown");
        QTest::newRow("drawing without the viewer") << "floor-plan.dwg" << QString::fromUtf8("找不到看图程序") << true;
        QTest::newRow("picture without a program") << "site.png" << QString::fromUtf8("没有可以打开它的程序") << true;
        QTest::newRow("picture without a program, folder not shown")
            << "site.png" << QString::fromUtf8("没有可以打开它的程序") << false;
    }

    void unopenedFileIsReported()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QFETCH(bool, folderShown);
        QVERIFY(enter({"Drawings"}));
        mDesktop.setOpenRefusing(true);
        mDesktop.setShowFailsLater(!folderShown);
        struct Restore {
            RecordingDesktop& desktop;
            ~Restore()
            {
                desktop.setOpenRefusing(false);
                desktop.setShowFailsLater(false);
            }
        } restore{mDesktop};
        TRVController::BFileOpenManager* opener = cloud()->getFileOpenManager();
        QTemporaryDir programFolder; // no "sketvon" in it
        QVERIFY(programFolder.isValid());
        opener->setProgramFolder(programFolder.path());
        // The row's own file, as the double click takes it (the tree may hold a newer node
        // of the folder than the one shown).
        QAbstractItemView* view = files()->getCurrentView();
        TRVStudio::AFileItemModel* model = files()->getFileItemModel();
        QModelIndex index;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == name)
                index = model->index(row, 0);
        }
        QVERIFY(index.isValid());
        const MFileShared plan = model->getFile(index).toStrongRef();
        QVERIFY(plan);

        MessageBoxAnswers answers("okButton");
        emit view->doubleClicked(index);
        QVERIFY(TrvTest::waitUntil([&] { return !answers.texts.isEmpty(); }, kWaitMs));
        QVERIFY2(answers.texts.first().contains(name) && answers.texts.first().contains(reason),
                 qPrintable(answers.texts.first()));
        // "查看" asks the file manager for the copy.
        QVERIFY(TrvTest::waitUntil([&] { return !mDesktop.shown().isEmpty(); }, kWaitMs));
        const QString copy = mDesktop.shown().first();
        QCOMPARE(QFileInfo(copy).fileName(), name);
        // Where nothing showed it, the user is told so, with the path to copy.
        if (!folderShown)
            QVERIFY(TrvTest::waitUntil([&] { return answers.texts.size() == 2; }, kWaitMs));
        QCoreApplication::processEvents();
        QCOMPARE(answers.texts.size(), folderShown ? 1 : 2);
        if (!folderShown) {
            QVERIFY2(answers.texts.last().contains(QString::fromUtf8("无法打开文件夹")), qPrintable(answers.texts.last()));
            QCOMPARE(answers.copyable.last(), copy);
        }
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray::fromStdString(mSignedIn.service->contentOf(plan->getId().toStdString())));
        opener->setProgramFolder(QString());
    }

    // A new folder named by the toolbar's button: the service answers a folder's name with
    // that folder, which is then the one row and the one node of it, selected; a name it
    // refuses, and an empty one that is never sent, are told with the reason. Either way
    // the list, the tree and the count agree with the service.
    void newFolderNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("made");      // a folder of that name is there afterwards
        QTest::addColumn<QString>("reason"); // the notice's reason; none for a folder there
        QTest::newRow("a new name") << "Fresh" << true << QString();
        QTest::newRow("the name of a folder there") << "Documents" << true << QString();
        QTest::newRow("a slash") << "a/b" << false << QString::fromUtf8("文件名不合法");
        QTest::newRow("the name of a file there") << "notes.txt" << false << QString::fromUtf8("已存在同名文件");
        QTest::newRow("empty") << "" << false << QString::fromUtf8("名称不能为空");
    }

    void newFolderNames()
    {
        QFETCH(QString, typed);
        QFETCH(bool, made);
        QFETCH(QString, reason);
        QVERIFY(enter({}));
        const MFileShared root = cloud()->getActiveFolder().toStrongRef();
        const TRVStudio::AFileItemModel* model = files()->getFileItemModel();
        const MFileShared before = node({typed});
        QStringList rows = rowNames(model);
        QStringList tree = treeNames();
        if (made && !before) {
            rows << typed;
            rows.sort();
            tree << typed;
        }
        QSignalSpy counts(mExplorer.data(), SIGNAL(fileNumberChanged(int)));
        QSignalSpy created(cloud(), SIGNAL(createFolderFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                                                Brevik::Pav::TRVModel::MWeakFile, QString)));

        QTest::mouseClick(qobject_cast<QPushButton*>(createFolderButton()), Qt::LeftButton);
        QLineEdit* editor = openEditor(files()->getCurrentView());
        QVERIFY(editor);
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        if (!typed.isEmpty())
            QVERIFY(TrvTest::waitUntil([&] { return !created.isEmpty(); }));
        QVERIFY2(TrvTest::waitUntil([&] { return rowNames(model) == rows; }),
                 qPrintable(rowNames(model).join(QLatin1Char(','))));
        QCOMPARE(requestsWith("POST", "folder"), typed.isEmpty() ? 0 : 1);
        QCOMPARE(counts.last().first().toInt(), model->rowCount());
        QCOMPARE(root->getChildren()->size(), model->rowCount());
        QStringList treeNow = treeNames();
        treeNow.sort();
        tree.sort();
        QCOMPARE(treeNow, tree);

        const QStringList notices = takeNotices();
        if (reason.isEmpty()) {
            QVERIFY2(notices.isEmpty(), qPrintable(notices.join(QLatin1Char(' '))));
            // The folder's own row is the one selected; one that was there keeps its node.
            const MFileShared folder = node({typed});
            QVERIFY(folder);
            const QList<MWeakFile> selected = mExplorer->getSelectedFiles();
            QCOMPARE(selected.size(), 1);
            QCOMPARE(selected.first().toStrongRef(), folder);
            if (before)
                QCOMPARE(folder, before);
            QCOMPARE(mSignedIn.service->idOfPath("Team Space", typed.toStdString()), folder->getId().toStdString());
        } else {
            QCOMPARE(notices.size(), 1);
            QVERIFY2(notices.first().contains(QString::fromUtf8("新建文件夹失败")) && notices.first().contains(reason),
                     qPrintable(notices.first()));
        }
    }

    // An empty name, or the name unchanged, ends a rename with the name the folder has:
    // nothing is sent, nothing is said, and the tree keeps the name.
    void emptyOrUnchangedRenameSendsNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("unchanged") << "Drawings";
    }

    void emptyOrUnchangedRenameSendsNothing()
    {
        QFETCH(QString, typed);
        QVERIFY(enter({}));
        const QStringList tree = treeNames();
        QVERIFY(tree.contains(QStringLiteral("Drawings")));
        QAbstractItemView* view = files()->getCurrentView();
        view->selectionModel()->select(rowNamed(QStringLiteral("Drawings")),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QSignalSpy committed(files()->getFileItemModel(), SIGNAL(requestRenameFile(QModelIndex, QString, QString)));
        files()->slotRequestRenameSelection();
        QLineEdit* editor = openEditor(view);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("Drawings"));
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(TrvTest::waitUntil([&] { return !committed.isEmpty() && !openEditor(view); }));
        // The commit runs once the editor has closed.
        QTest::qWait(0);
        QCoreApplication::processEvents();

        QVERIFY(rowNamed(QStringLiteral("Drawings")).isValid());
        QCOMPARE(node({"Drawings"})->getFileName(), QStringLiteral("Drawings"));
        QCOMPARE(treeNames(), tree);
        QCOMPARE(requestsWith("PUT", "rename"), 0);
        const QStringList notices = takeNotices();
        QVERIFY2(notices.isEmpty(), qPrintable(notices.join(QLatin1Char(' '))));
    }

    // A row's delete button follows the same right as the menu's entry: for bob in the team
    // space it is drawn disabled, and a click on it does nothing; alice's is drawn active.
    void rowDeleteButtonFollowsTheRight_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("bob, without the right") << ls::Sample::user2 << false;
        QTest::newRow("alice, with it") << ls::Sample::user1 << true;
    }

    void rowDeleteButtonFollowsTheRight()
    {
        QFETCH(QString, user);
        QFETCH(bool, allowed);
        QVERIFY(open(user.toLatin1().constData(), "Team Space"));
        const auto reopen = qScopeGuard([this] { QVERIFY(open(ls::Sample::user1, "Team Space")); });
        auto* view = mExplorer->getFileDetailView();
        QVERIFY(view->isVisible());
        auto* buttons = qobject_cast<TRVStudio::ZFileDetailItemDelegateBase*>(view->itemDelegate());
        QVERIFY(buttons);
        const QImage active(QStringLiteral(":/TRVStudio/Resources/Images/Main/icon_delete.png"));
        const QImage disabled(QStringLiteral(":/TRVStudio/Resources/Images/Menu/icon_delete_disable.png"));
        QVERIFY(!active.isNull() && !disabled.isNull() && active != disabled);
        QSignalSpy operations(view, SIGNAL(requestOperation(int, QModelIndexList)));
        for (const QString& name : {QStringLiteral("notes.txt"), QStringLiteral("Documents")}) {
            const QModelIndex row = rowNamed(name);
            QVERIFY(row.isValid());
            QCOMPARE(files()->canDelete(files()->getFileItemModel()->getFile(row)), allowed);
            for (bool hovered : {false, true}) {
                const QImage drawn = buttons->operationImage(0, row, hovered);
                if (allowed)
                    QVERIFY(drawn != disabled);
                else
                    QCOMPARE(drawn, disabled);
            }
            if (allowed)
                continue;
            // A click on it asks nothing.
            view->scrollTo(row);
            const QPoint button = buttons->operationRect(view->visualRect(row), 0).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, button);
            QCOMPARE(operations.size(), 0);
            QVERIFY(!QApplication::activeModalWidget());
        }
    }

    void filesUploadedBackAreNoticed()
    {
        QObject* opener = cloud()->getFileOpenManager();
        QVERIFY(QMetaObject::invokeMethod(opener, "uploadModifiedFileStarted", Qt::DirectConnection,
                                          Q_ARG(QString, QStringLiteral("abcdefghijklmnopqrstuvwxyz.dwg"))));
        const QStringList notices = takeNotices();
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.first().contains(QString::fromUtf8("文件\"abcd...yz.dwg\"正在同步云空间")),
                 qPrintable(notices.first()));

        // A success says nothing.
        const QString cached = mLocal.filePath(QStringLiteral("abcdefghijklmnopqrstuvwxyz.dwg"));
        QFile copy(cached);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.close();
        bool asked = false;
        WidgetTest::onModal([&](QWidget*) { asked = true; });
        QVERIFY(QMetaObject::invokeMethod(opener, "uploadModifiedFileFinished", Qt::DirectConnection,
                                          Q_ARG(bool, true), Q_ARG(QString, cached), Q_ARG(QString, QString()),
                                          Q_ARG(QString, QString())));
        QCoreApplication::processEvents();
        QVERIFY(!asked);

        // A failure asks; cancel shows nothing, OK shows the cached copy.
        for (const char* button : {"cancelButton", "okButton"}) {
            QString text;
            WidgetTest::onModal([&](QWidget* dialog) {
                if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("contentLabel")))
                    text = label->text();
                if (auto* b = dialog->findChild<QAbstractButton*>(QLatin1String(button)))
                    b->click();
            });
            QVERIFY(QMetaObject::invokeMethod(opener, "uploadModifiedFileFinished", Qt::DirectConnection,
                                              Q_ARG(bool, false), Q_ARG(QString, cached), Q_ARG(QString, QString()),
                                              Q_ARG(QString, QString())));
            QVERIFY2(text.contains(QStringLiteral("abcdef...vwxyz.dwg")), qPrintable(text));
        }
        QCOMPARE(mDesktop.shown(), QStringList{cached});
    }
};

TRV_TEST_MAIN(ExplorerTestCase)
#include "tst_explorer.moc"
