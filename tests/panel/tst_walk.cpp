// One walk through the running document panel signed in against the local service, the
// way a user goes through the library: the all-files tab in both modes, column widths,
// tree, breadcrumb and bar buttons, the menus, row buttons and clipboard keys, the shares
// with their settings, the favourites, uploads through the transfer bar, and a switch of
// workspace with the status bar following. Every connection the library makes by
// signature is made on the way; the test main fails on any that does not resolve.

#include "AConfiguration.h"
#include "BFileTransferManager.h"
#include "Explorer/AFileExplorer.h"
#include "Explorer/AFileExplorerManager.h"
#include "ExplorerFixture.h"
#include "Favorite/AFavoriteExplorer.h"
#include "Favorite/AFavoriteExplorerManager.h"
#include "FileList/ADirectoryTreeManager.h"
#include "FileList/ADirectoryTreeModel.h"
#include "FileList/AFileItemModel.h"
#include "FileList/AFileManager.h"
#include "MFileShareLink.h"
#include "MFileTransferItem.h"
#include "Panel/ADocumentPanel.h"
#include "Share/AShareExplorer.h"
#include "Share/AShareExplorerManager.h"
#include "Share/AShareModel.h"
#include "Share/AShareSettingDialog.h"
#include "Share/ZShareDetailView.h"
#include "TestMain.h"
#include "Transfer/AFileTransferStatusBar.h"
#include "Transfer/ZFileTransferDetailView.h"
#include "WidgetTestTools.h"
#include "Widgets/ZDirectoryTreeView.h"
#include "Widgets/ZFadeWidget.h"
#include "Widgets/ZFavoriteViews.h"
#include "Widgets/ZFileDetailView.h"
#include "Widgets/ZFileListView.h"
#include "Widgets/ZFileViewBar.h"
#include "Widgets/ZNavigationBar.h"
#include "Widgets/ZStatusBar.h"
#include "Workspace/AWorkspaceButton.h"

#include <QAbstractButton>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Brevik::Pav;
using namespace ExplorerTest;
using TRVModel::MFileTransferItem;
using TRVStudio::ADocumentPanel;

namespace {

// Runs the action on the next modal dialog (or pop-up menu), looked for on every turn of
// the event loop; whatever the action leaves open is closed.
class NextWindow
{
public:
    // Starts a timer owned by qApp that polls every 5 ms. The object must exist before the call
    // that opens the window, because a modal dialog or pop-up menu blocks in its own event loop,
    // and this timer fires inside that loop.
    NextWindow(bool popup, std::function<void(QWidget*)> action) : mTimer(new QTimer(qApp))
    {
        QTimer* timer = mTimer;
        // The lambda writes to mSeen through this pointer, so the object must not move; copies are
        // deleted below, and the destructor removes the timer before mSeen goes away.
        int* seen = &mSeen;
        QObject::connect(timer, &QTimer::timeout, timer, [timer, popup, action, seen] {
            // A QPointer, because the action may close and delete the window.
            QPointer<QWidget> window = popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
            if (!window)
                return;
            // Stopped before the action runs, so a nested event loop inside the action cannot
            // handle the same window twice; each NextWindow acts at most once.
            timer->stop();
            ++*seen;
            action(window);
            // Checked again because the action may already have closed or deleted the window;
            // anything left open is closed so the blocking call returns.
            if (window && window->isVisible())
                window->close();
        });
        timer->start(5);
    }
    // Deleting through data() is a no-op once the timer is gone, for example after qApp has
    // destroyed its children.
    ~NextWindow() { delete mTimer.data(); }
    // A copy would delete the same timer a second time, and its mSeen would never be updated.
    NextWindow(const NextWindow&) = delete;
    NextWindow& operator=(const NextWindow&) = delete;
    // 0 means no window appeared while this object lived; the tests expect 1.
    int seen() const { return mSeen; }

private:
    QPointer<QTimer> mTimer;
    int mSeen = 0;
};

// Returns the first visible button whose text matches exactly, or null; hidden buttons are
// skipped, so a dialog's invisible default button is not clicked.
QAbstractButton* buttonWithText(QWidget* window, const QString& text)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    return nullptr;
}

// Searches only the menu's own actions, not its submenus, and returns null when there is no exact
// match.
QAction* menuAction(QWidget* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Reads the display text of column 0 for each direct child of parent, sorted so that comparisons
// do not depend on model order; a null model yields an empty list.
QStringList namesIn(const QAbstractItemModel* model, const QModelIndex& parent = QModelIndex())
{
    QStringList names;
    for (int row = 0; model && row < model->rowCount(parent); ++row)
        names << model->index(row, 0, parent).data().toString();
    names.sort();
    return names;
}

// Returns the first direct child of parent whose column-0 text equals name, or an invalid index
// when there is none or the model is null.
QModelIndex rowNamed(const QAbstractItemModel* model, const QString& name, const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; model && row < model->rowCount(parent); ++row) {
        if (model->index(row, 0, parent).data().toString() == name)
            return model->index(row, 0, parent);
    }
    return {};
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written; Truncate replaces any earlier
    // content, and the file is closed when it goes out of scope.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// Qt Test runs the private slots in declaration order, and each slot builds on what earlier ones
// left behind: the "empty" folder from the first slot receives the uploads, and the menu's
// favourite is removed later on the favourites tab.
class PanelWalkTest : public QObject
{
    Q_OBJECT

private:
    SignedIn mSignedIn;
    RecordingDesktop mDesktop;
    // Holds the local source files for the uploads; the directory is removed with the test object.
    QTemporaryDir mLocal;
    std::unique_ptr<QWidget> mWindow;
    TRVStudio::AWorkspaceButton* mWorkspaceButton = nullptr;
    ADocumentPanel* mPanel = nullptr;
    TRVStudio::ZStatusBar* mStatusBar = nullptr;

    BZCloudManager* cloud() const { return mSignedIn.cloud(); }
    MWorkspace* active() const { return cloud()->getActiveWorkspace(); }
    TRVStudio::AFileExplorer* explorer() const { return mPanel->getFileExplorer(); }
    TRVStudio::AFileManager* files() const { return explorer()->getManager()->getFileManager(); }
    const QAbstractItemModel* listModel() const { return files()->getFileItemModel(); }
    TRVStudio::ZFileViewBar* viewBar() const { return explorer()->getFileViewBar(); }
    TRVStudio::ZNavigationBar* crumbs() const { return viewBar()->navigationBar(); }
    TRVStudio::ZDirectoryTreeView* tree() const { return explorer()->getDirectoryView(); }
    // Finds a tab button by object name; null if the panel has no child with that name.
    QAbstractButton* tab(const char* name) const { return mPanel->findChild<QAbstractButton*>(QLatin1String(name)); }
    // Resolves a path of names from the active workspace's root; the slots pass an empty list to
    // mean the root itself.
    MFileShared node(const QStringList& names) const { return SignedIn::nodeAt(active(), names); }

    // The folder is the active one and the list shows its rows.
    bool listed(const MFileShared& folder)
    {
        // Polls until three things hold together: the folder is active, its children have loaded,
        // and the list shows exactly that many rows. A null folder never passes.
        return TrvTest::waitUntil([&] {
            return folder && cloud()->isActiveFolder(folder) && folder->hasStatus(MFile::StatusChildrenLoaded)
                && listModel()->rowCount() == folder->getChildren()->size();
        });
    }

    // The tree's selected node is the list's folder and the breadcrumb names its path.
    bool agree(const QStringList& path)
    {
        // Waits for the list first, so the tree and breadcrumb are compared only once navigation
        // has settled.
        const MFileShared folder = node(path);
        if (!listed(folder))
            return false;
        const QModelIndexList selected = tree()->selectionModel()->selectedRows();
        // Anything other than exactly one selected tree row gives a null folder, and a null folder
        // never equals the listed folder.
        const MFileShared treeFolder = selected.size() == 1
            ? selected.first().data(TRVStudio::ADirectoryTreeModel::FolderRole).value<MWeakFile>().toStrongRef()
            : MFileShared();
        // The breadcrumb always starts with the fixed root label; for {"Documents", "Reports"} it
        // must read root label, Documents, Reports, which is three crumbs.
        return treeFolder == folder && crumbs()->crumbs() == QStringList{QStringLiteral("全部文件")} + path;
    }

    QModelIndex treeNode(const QStringList& path) const
    {
        // Starts at the tree's first top-level row, the workspace root, and descends one name at a
        // time. Only children the tree has already loaded are found, which is why Documents is
        // expanded and waited on before Reports is looked up.
        const QAbstractItemModel* model = tree()->model();
        QModelIndex index = model->index(0, 0);
        for (const QString& name : path)
            index = rowNamed(model, name, index);
        return index;
    }

    void clickAt(QWidget* widget, const QPoint& at)
    {
        // The cursor is moved to the point before pressing, as a real click would, so the widget
        // sees the press where the pointer already is.
        WidgetTest::mouseMove(widget, at);
        WidgetTest::mousePress(widget, at);
        WidgetTest::mouseRelease(widget, at);
    }

    void selectRows(const QStringList& names)
    {
        // Works on whichever view is current, the icon list or the table, since both share the
        // list model.
        QAbstractItemView* view = files()->getCurrentView();
        view->setFocus();
        view->selectionModel()->clearSelection();
        for (const QString& name : names) {
            const QModelIndex index = rowNamed(listModel(), name);
            // A missing name records a failure and returns from this helper only; the calling slot
            // carries on, so its later checks fail as well.
            QVERIFY2(index.isValid(), qPrintable(name));
            view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    void openFolder(const QStringList& path)
    {
        const MFileShared folder = node(path);
        QVERIFY2(folder, qPrintable(path.join('/')));
        // Navigates through the explorer's slot rather than the UI, then blocks until the list
        // shows the folder's loaded children.
        explorer()->slotNavigateDocument(active(), folder.toWeakRef());
        QVERIFY(listed(folder));
    }

    // Watches the client's listings; listedAnew() is true once one of the folder has
    // arrived. A refresh has ended only then: its answer replaces the folder's files, so
    // that a copy made before it would name files that are gone.
    std::unique_ptr<QSignalSpy> watchListings() const
    {
        return std::make_unique<QSignalSpy>(
            cloud(), SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
    }
    bool listedAnew(const QSignalSpy& listings, const MFileShared& folder)
    {
        // Looks for a recorded listing whose first argument is 1 and whose third is this folder,
        // then also requires the list to show it; listings of other folders in the same spy are
        // ignored.
        return TrvTest::waitUntil([&] {
            return std::any_of(listings.begin(), listings.end(), [&](const QList<QVariant>& arguments) {
                return arguments.at(0).toInt() == 1 && arguments.at(2).value<MWeakFile>().toStrongRef() == folder;
            });
        }) && listed(folder);
    }

    QStringList noticeTexts() const
    {
        QStringList texts;
        // Notices are separate top-level ZFadeWidget windows, so every top-level widget is
        // searched, and the texts of all their labels are collected.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* notice = qobject_cast<TRVStudio::ZFadeWidget*>(widget)) {
                for (QLabel* label : notice->findChildren<QLabel*>())
                    texts << label->text();
            }
        }
        return texts;
    }

private slots:
    void initTestCase()
    {
        WidgetTest::applyStudioStyleSheet();
        std::string error;
        QVERIFY2(mSignedIn.start(&error), error.c_str());
        QVERIFY(mLocal.isValid());
        mSignedIn.makeWorld();

        // The main window's arrangement: workspace button, panel, status bar.
        mWindow = std::make_unique<QWidget>();
        // Zero spacing and one-pixel margins place the button, panel and status bar in a column,
        // as in the main window.
        auto* layout = new QVBoxLayout(mWindow.get());
        layout->setSpacing(0);
        layout->setContentsMargins(1, 1, 1, 1);
        mWorkspaceButton = new TRVStudio::AWorkspaceButton(mWindow.get());
        mWorkspaceButton->setFixedSize(320, 70);
        layout->addWidget(mWorkspaceButton);
        // Built without a context; initContext supplies the world after both widgets are in the
        // layout, with the workspace button first.
        mPanel = new ADocumentPanel(mWindow.get());
        layout->addWidget(mPanel);
        mStatusBar = new TRVStudio::ZStatusBar(mWindow.get());
        mStatusBar->setFixedHeight(35);
        layout->addWidget(mStatusBar);
        mWorkspaceButton->initContext(mSignedIn.world.get(), mWindow.get());
        mPanel->initContext(mSignedIn.world.get(), mWindow.get());
        // The string form is resolved only at run time, so a wrong signature here is caught by the
        // test main's check rather than by the compiler; the next connection is checked at compile
        // time.
        connect(mPanel, SIGNAL(fileNumberChanged(int)), mStatusBar, SLOT(setFileNumber(int)));
        connect(mPanel, &ADocumentPanel::warningTriggered, mStatusBar, &TRVStudio::ZStatusBar::setWarning);
        mWindow->resize(1100, 800);
        mWindow->show();

        QVERIFY(mSignedIn.signIn("alice", "Team Space"));
        // The root must be listed before any slot starts, because the first slot compares its rows
        // right away.
        QVERIFY(listed(active()->getRootFolder()));
    }

    void cleanupTestCase()
    {
        // The window and everything in it go before the service stops.
        mWindow.reset();
        mSignedIn.stop();
    }

    // Token login: the Team Space root as icons with sizes and dates in the table; an
    // empty folder shows the tip.
    void allFilesInBothModes()
    {
        // namesIn sorts, so the expected list is given in sorted order, with the ASCII names
        // before the CJK one.
        QCOMPARE(namesIn(listModel()),
                 (QStringList{QStringLiteral("Documents"), QStringLiteral("Drawings"), QStringLiteral("notes.txt"),
                              QString::fromUtf8("应用数据")}));
        QVERIFY(!explorer()->getFileListView()->isHidden());
        const QModelIndex notes = rowNamed(listModel(), QStringLiteral("notes.txt"));
        // Kept as an index into the shared list model and reused after the switch to the table,
        // because both modes show the same model.
        QVERIFY(!notes.data(Qt::UserRole + 2).value<QIcon>().isNull());
        // The count reaches the status bar through the fileNumberChanged connection made in setup.
        QCOMPARE(mStatusBar->getFileNumber(), 4);

        QTest::mouseClick(viewBar()->listModeButton(), Qt::LeftButton);
        QVERIFY(!explorer()->getFileDetailView()->isHidden());
        QVERIFY(mPanel->getFavoriteExplorer()->getFavoriteListView()->isHidden());
        QCOMPARE(notes.siblingAtColumn(2).data().toString(), QStringLiteral("1.02K"));
        QVERIFY(!notes.siblingAtColumn(3).data().toString().isEmpty());

        // An empty folder, made through the client.
        const MFileShared root = active()->getRootFolder();
        // Makes the local child node first; the request below then names both the parent and this
        // node.
        const MFileShared empty = root->createFolderChild(QStringLiteral("empty"));
        // The spy exists before the request is sent, so a quick answer cannot be missed; the first
        // argument of the finished signal is checked as the success flag.
        QSignalSpy made(cloud(), SIGNAL(createFolderFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                                              Brevik::Pav::TRVModel::MWeakFile, QString)));
        cloud()->createFolder(active()->getId(), root.toWeakRef(), empty.toWeakRef(), QStringLiteral("empty"));
        QVERIFY(TrvTest::waitUntil([&] { return !made.isEmpty(); }));
        QVERIFY(made.first().first().toBool());
        openFolder({QStringLiteral("empty")});
        QCOMPARE(listModel()->rowCount(), 0);
        QCOMPARE(mStatusBar->getFileNumber(), 0);
        QWidget* viewport = explorer()->getFileDetailView()->viewport();
        const QImage tip = viewport->grab().toImage();
        // An empty folder leaves the viewport white apart from the tip, so an 80 by 80 box around
        // the centre must hold at least one pixel that is not white.
        QVERIFY(WidgetTest::anyPixelOtherThan(tip, QRect(tip.rect().center() - QPoint(40, 40), QSize(80, 80)),
                                              QColor(Qt::white)));
    }

    // A column's width goes to the settings and comes back in another folder.
    void columnWidthsKept()
    {
        openFolder({});
        TRVStudio::ZFileDetailView* table = explorer()->getFileDetailView();
        // Resizing the section writes the width to the settings at once, as the next check reads
        // it back straight away.
        table->header()->resizeSection(1, 157);
        QCOMPARE(TRVStudio::AConfiguration::getValue(QString::fromUtf8("ColWidth_File_操作人"), QVariant()).toInt(), 157);
        table->header()->resizeSection(1, 100);
        // The table is set to 100, then 157 is written back to the settings, so a width of 157 in
        // Drawings can only have come from the settings on navigation, not from the table keeping
        // its width.
        TRVStudio::AConfiguration::setValue(QString::fromUtf8("ColWidth_File_操作人"), 157);
        openFolder({QStringLiteral("Drawings")});
        QCOMPARE(table->header()->sectionSize(1), 157);
    }

    // Tree, breadcrumb and the bar's buttons keep the list, the tree and the path in step.
    void treeBreadcrumbAndBar()
    {
        openFolder({});
        // Documents is looked for under the root node, the tree's first row.
        const QModelIndex documents = treeNode({QStringLiteral("Documents")});
        QVERIFY(documents.isValid());
        tree()->setExpanded(documents, true);
        // Expanding loads the children on demand; the tree has them only once the row count
        // reaches the one child, Reports.
        QVERIFY(TrvTest::waitUntil([&] { return tree()->model()->rowCount(documents) == 1; }));

        const QModelIndex reports = treeNode({QStringLiteral("Documents"), QStringLiteral("Reports")});
        // Scrolled into view so that the centre of its visual rectangle lies inside the viewport
        // and the click lands on it.
        tree()->scrollTo(reports);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, tree()->visualRect(reports).center());
        QVERIFY(agree({QStringLiteral("Documents"), QStringLiteral("Reports")}));

        // Grabbed first so the bar has been painted at its current size before its crumb
        // rectangles are read.
        crumbs()->grab();
        QCOMPARE(crumbs()->crumbRects().size(), 3);
        // Crumb 0 is the root label, crumb 1 Documents and crumb 2 Reports, so clicking crumb 1
        // goes up one level.
        clickAt(crumbs(), crumbs()->crumbRects().at(1).center());
        QVERIFY(agree({QStringLiteral("Documents")}));

        QTest::mouseClick(viewBar()->upwardButton(), Qt::LeftButton);
        QVERIFY(agree({}));
        // At the root there is nothing above, so the upward button is disabled.
        QVERIFY(!viewBar()->upwardButton()->isEnabled());

        // The service counts listings per workspace; the refresh must add exactly one.
        const int before = mSignedIn.listings(active()->getId());
        const auto listings = watchListings();
        QTest::mouseClick(viewBar()->refreshButton(), Qt::LeftButton);
        QVERIFY(TrvTest::waitUntil([&] { return mSignedIn.listings(active()->getId()) == before + 1; }));
        QVERIFY(listedAnew(*listings, active()->getRootFolder()));
        QVERIFY(agree({}));

        QTest::mouseClick(viewBar()->directoryTreeButton(), Qt::LeftButton);
        // The button toggles the tree; a second click brings it back for the slots that follow.
        QVERIFY(tree()->isHidden());
        QTest::mouseClick(viewBar()->directoryTreeButton(), Qt::LeftButton);
        QVERIFY(!tree()->isHidden());
    }

    // The menus, a row button and the clipboard keys inside the panel.
    void commandsInsideThePanel()
    {
        openFolder({});
        // The row menu's "收藏".
        selectRows({QStringLiteral("notes.txt")});
        {
            QStringList entries;
            // The row menu appears because one row is selected; its entries are recorded without
            // separators, and then "收藏" is triggered, which adds the favourite removed later on
            // the favourites tab.
            NextWindow menu(true, [&entries](QWidget* popup) {
                for (QAction* action : popup->actions()) {
                    if (!action->isSeparator())
                        entries << action->text();
                }
                menuAction(popup, QStringLiteral("收藏"))->trigger();
            });
            // Emitted directly, as the view would on a right click; the menu opens inside this
            // call, where the NextWindow timer finds it.
            emit explorer()->getFileDetailView()->requestContextMenu();
            QCOMPARE(menu.seen(), 1);
            QCOMPARE(entries, (QStringList{QStringLiteral("预览"), QStringLiteral("重命名"), QStringLiteral("下载"),
                                           QStringLiteral("收藏"), QStringLiteral("分享"), QStringLiteral("删除")}));
            // The confirmation notice appears only after the service has answered, so it is
            // polled.
            QVERIFY(TrvTest::waitUntil([&] { return noticeTexts().contains(QStringLiteral("收藏成功")); }));
        }
        // The empty-space menu's "刷新".
        files()->getCurrentView()->selectionModel()->clearSelection();
        {
            const int before = mSignedIn.listings(active()->getId());
            const auto listings = watchListings();
            NextWindow menu(true, [](QWidget* popup) { menuAction(popup, QStringLiteral("刷新"))->trigger(); });
            emit explorer()->getFileDetailView()->requestContextMenu();
            QCOMPARE(menu.seen(), 1);
            QVERIFY(TrvTest::waitUntil([&] { return mSignedIn.listings(active()->getId()) == before + 1; }));
            QVERIFY(listedAnew(*listings, active()->getRootFolder()));
        }

        // The delete button of a row, cancelled: nothing is sent.
        {
            // The number of DELETE requests so far; cancelling the dialog must leave it unchanged.
            const int deletes = mSignedIn.requests("DELETE", "");
            QString text;
            NextWindow confirm(false, [&text](QWidget* dialog) {
                for (QLabel* label : dialog->findChildren<QLabel*>())
                    text += label->text();
                if (QAbstractButton* cancel = buttonWithText(dialog, QStringLiteral("取消")))
                    cancel->click();
            });
            // The row button's request carries the row's index; notes.txt is looked up again
            // because the refresh above replaced the folder's files.
            emit explorer()->getFileDetailView()->requestOperation(0, {rowNamed(listModel(), QStringLiteral("notes.txt"))});
            QCOMPARE(confirm.seen(), 1);
            // The confirmation names the file, checked on the label texts gathered before the
            // cancel.
            QVERIFY2(text.contains(QStringLiteral("notes")), qPrintable(text));
            QCOMPARE(mSignedIn.requests("DELETE", ""), deletes);
        }

        // Ctrl+C in the root, Ctrl+V in "Drawings": a copy arrives.
        selectRows({QStringLiteral("notes.txt")});
        // Copies the selection left by selectRows, which also gave the view focus.
        QTest::keyClick(files()->getCurrentView(), Qt::Key_C, Qt::ControlModifier);
        openFolder({QStringLiteral("Drawings")});
        // Navigation can move focus, so the view is focused again before the paste.
        files()->getCurrentView()->setFocus();
        QTest::keyClick(files()->getCurrentView(), Qt::Key_V, Qt::ControlModifier);
        // The copy arrives through the service, so the list is polled for it.
        QVERIFY(TrvTest::waitUntil([&] { return rowNamed(listModel(), QStringLiteral("notes.txt")).isValid(); }));

        // Ctrl+X of that copy, Ctrl+V in "Documents": it moves.
        selectRows({QStringLiteral("notes.txt")});
        QTest::keyClick(files()->getCurrentView(), Qt::Key_X, Qt::ControlModifier);
        openFolder({QStringLiteral("Documents")});
        files()->getCurrentView()->setFocus();
        QTest::keyClick(files()->getCurrentView(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(TrvTest::waitUntil([&] { return rowNamed(listModel(), QStringLiteral("notes.txt")).isValid(); }));
        // Drawings is listed again from the service, so the check below sees its contents on the
        // server, not a cached state: the cut moved the file and did not just copy it.
        QVERIFY(mSignedIn.list(active(), node({QStringLiteral("Drawings")})));
        QVERIFY(!node({QStringLiteral("Drawings"), QStringLiteral("notes.txt")}));
    }

    // "我的分享": the sample link and the one just made, the settings dialog, a removal.
    void sharesTab()
    {
        QTest::mouseClick(tab("shareTabButton"), Qt::LeftButton);
        TRVStudio::ZShareDetailView* table = mPanel->getShareExplorer()->getShareDetailView();
        // Filled asynchronously after the tab opens, with at least the sample link.
        QVERIFY(TrvTest::waitUntil([&] { return table->model() && table->model()->rowCount() >= 1; }));
        // The status bar's count follows the shares tab while it is shown.
        QCOMPARE(mStatusBar->getFileNumber(), table->model()->rowCount());
        const QModelIndex first = table->model()->index(0, 0);

        QString shown;
        {
            NextWindow settings(false, [&shown](QWidget* dialog) {
                // A failed check here returns from the lambda only; the failure is still recorded
                // and the dialog is closed by NextWindow.
                QVERIFY(qobject_cast<TRVStudio::AShareSettingDialog*>(dialog));
                if (auto* link = dialog->findChild<QLineEdit*>(QStringLiteral("linkLineEdit")))
                    shown = link->text();
            });
            emit table->requestOperation(TRVStudio::ZShareDetailItemDelegate::ShareSettings, {first});
            QCOMPARE(settings.seen(), 1);
        }
        // Checked after the NextWindow scope, once the dialog's event loop has returned.
        QVERIFY2(shown.startsWith(QStringLiteral("https://")), qPrintable(shown));

        const int rows = table->model()->rowCount();
        {
            NextWindow confirm(false, [](QWidget* dialog) {
                if (QAbstractButton* ok = buttonWithText(dialog, QStringLiteral("确定")))
                    ok->click();
            });
            // Index 0 is taken fresh at removal time; once confirmed, the table must lose exactly
            // one row.
            emit table->requestOperation(TRVStudio::ZShareDetailItemDelegate::RemoveShare, {table->model()->index(0, 0)});
            QCOMPARE(confirm.seen(), 1);
        }
        QVERIFY(TrvTest::waitUntil([&] { return table->model()->rowCount() == rows - 1; }));
    }

    // "我的收藏": the sample favourite and the one added from the menu; go to a folder;
    // remove one.
    void favoritesTab()
    {
        QTest::mouseClick(tab("favoriteTabButton"), Qt::LeftButton);
        const QAbstractItemModel* model = mPanel->getFavoriteExplorer()->getManager()->getModel();
        // The favourites come from the service after the tab opens, so the sample favourite is
        // polled for.
        QVERIFY(TrvTest::waitUntil([&] { return rowNamed(model, QStringLiteral("floor-plan.dwg")).isValid(); }));
        TRVStudio::ZFavoriteDetailView* table = mPanel->getFavoriteExplorer()->getFavoriteDetailView();
        QVERIFY(!table->isHidden());

        // This operation goes to the file's folder: the all-files tab is checked, the stack shows
        // page 0, and the file ends up as the only selection, with the tree and breadcrumb on
        // Drawings.
        emit table->requestOperation(3, {rowNamed(model, QStringLiteral("floor-plan.dwg"))});
        QVERIFY(tab("allTabButton")->isChecked());
        QCOMPARE(mPanel->findChild<QStackedWidget*>()->currentIndex(), 0);
        QVERIFY(TrvTest::waitUntil([&] {
            const QList<TRVStudio::AFile> selected = mPanel->getSelectedFiles();
            return selected.size() == 1 && selected.first().name == QStringLiteral("floor-plan.dwg");
        }));
        QVERIFY(agree({QStringLiteral("Drawings")}));

        // Back on the favourites, once their refill has arrived: a refill during the
        // confirmation would release the files it names.
        QSignalSpy refilled(cloud(), SIGNAL(queryFavoriteFilesFinished(bool, QString)));
        QTest::mouseClick(tab("favoriteTabButton"), Qt::LeftButton);
        QVERIFY(TrvTest::waitUntil([&] { return !refilled.isEmpty(); }));
        QVERIFY(rowNamed(model, QStringLiteral("floor-plan.dwg")).isValid());
        // Row count before the removal, read after the refill so that a later refill cannot change
        // it in between.
        const int rows = model->rowCount();
        {
            NextWindow confirm(false, [](QWidget* dialog) {
                if (QAbstractButton* ok = buttonWithText(dialog, QStringLiteral("确定")))
                    ok->click();
            });
            emit table->requestOperation(0, {rowNamed(model, QStringLiteral("floor-plan.dwg"))});
            QCOMPARE(confirm.seen(), 1);
        }
        QVERIFY(TrvTest::waitUntil([&] {
            // Both conditions are needed: one row fewer, and that row is floor-plan.dwg rather
            // than some other row.
            return model->rowCount() == rows - 1 && !rowNamed(model, QStringLiteral("floor-plan.dwg")).isValid();
        }));
    }

    // Two files dropped on the bar, one refused by the service; the bar expanded; the
    // failed one retried.
    void uploadsThroughTheBar()
    {
        QTest::mouseClick(tab("allTabButton"), Qt::LeftButton);
        // The "empty" folder from the first slot holds no files, so exactly the two uploads will
        // appear there.
        openFolder({QStringLiteral("empty")});
        QVERIFY(writeFile(mLocal.filePath(QStringLiteral("one.txt")), "one"));
        QVERIFY(writeFile(mLocal.filePath(QStringLiteral("two.txt")), "two"));
        ls::Fault refuse;
        refuse.status = 500;
        refuse.times = 1;
        // The first POST to the upload path fails with status 500 and later ones pass, so exactly
        // one of the two uploads fails.
        mSignedIn.service->addFault("POST", "/document/api/id/file/", refuse);

        TRVStudio::AFileTransferStatusBar* bar = mPanel->getFileTransferStatusBar();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(mLocal.filePath(QStringLiteral("one.txt"))),
                      QUrl::fromLocalFile(mLocal.filePath(QStringLiteral("two.txt")))});
        QDragEnterEvent enter(bar->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &enter);
        // The drop is sent only after the enter event is accepted, the order a real drag follows.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(bar->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &drop);

        TRVController::BFileTransferManager* queue = cloud()->getFileTransferManager();
        // True when no unfinished item is still queued or running, so failed items count as ended.
        auto ended = [queue] {
            for (MFileTransferItem* item : queue->getUnfinishedItems()) {
                if (item->getStatus() == MFileTransferItem::StatusQueued
                    || item->getStatus() == MFileTransferItem::StatusRunning)
                    return false;
            }
            return true;
        };
        // At least two items must exist, or ended() would be true on an empty queue before the
        // drop's uploads were added.
        QVERIFY(TrvTest::waitUntil([&] { return queue->getFinishedItems().size() + queue->getUnfinishedItems().size() >= 2 && ended(); }));
        QVERIFY(bar->isVisible());
        auto* list = bar->findChild<TRVStudio::ZFileTransferDetailView*>();
        QVERIFY(list && list->model()->rowCount() >= 2);
        // The bar is anchored at the panel's bottom-right with a one-pixel gap; a 400 by 200 bar
        // in a 1000 by 700 panel sits at (599, 499).
        QCOMPARE(bar->pos(), QPoint(mPanel->width() - bar->width() - 1, mPanel->height() - bar->height() - 1));

        auto* modeButton = bar->findChild<QPushButton*>(QStringLiteral("modeButton"));
        const int expandedHeight = bar->height();
        // The first click collapses the bar; the second restores the same height, and the anchor
        // is checked again because the height changed.
        modeButton->click();
        QVERIFY(bar->height() < expandedHeight);
        modeButton->click();
        QCOMPARE(bar->height(), expandedHeight);
        QCOMPARE(bar->pos(), QPoint(mPanel->width() - bar->width() - 1, mPanel->height() - bar->height() - 1));

        // Cleared before the retry so that the retried upload succeeds.
        mSignedIn.service->clearFaults();
        int failed = 0;
        // Only the refused upload is still unfinished, with failed status.
        for (MFileTransferItem* item : queue->getUnfinishedItems())
            failed += item->getStatus() == MFileTransferItem::StatusFailed ? 1 : 0;
        QCOMPARE(failed, 1);
        auto* retry = bar->findChild<QPushButton*>(QStringLiteral("retryButton"));
        QVERIFY(retry);
        // The queue tells its observers of each end a moment later.
        QVERIFY(TrvTest::waitUntil([&] { return retry->isVisible(); }));
        // Once retried, the failed item must leave the unfinished list.
        retry->click();
        QVERIFY(TrvTest::waitUntil([&] { return queue->getUnfinishedItems().isEmpty(); }));
        // Listed again from the service, so both files are confirmed on the server.
        QVERIFY(mSignedIn.list(active(), node({QStringLiteral("empty")})));
        QVERIFY(node({QStringLiteral("empty"), QStringLiteral("one.txt")}));
        QVERIFY(node({QStringLiteral("empty"), QStringLiteral("two.txt")}));
    }

    // Another workspace from the workspace button: the pages follow; a failed listing
    // reaches the status bar as a level-1 warning.
    void workspaceSwitchAndStatusBar()
    {
        MWorkspace* project = mSignedIn.workspace("Project Space");
        QVERIFY(project);
        // Clicking opens the workspace list; it is looked up from the window because it lives
        // outside the panel.
        mWorkspaceButton->click();
        auto* list = mWindow->findChild<QAbstractItemView*>(QStringLiteral("workspaceListView"));
        QVERIFY(list && list->isVisible());
        const QModelIndex row = rowNamed(list->model(), QStringLiteral("Project Space"));
        QVERIFY(row.isValid());
        // Emitted directly, as a click on that row would be.
        emit list->clicked(row);
        // The switch completes only when the active workspace is the project and its root folder
        // exists.
        QVERIFY(TrvTest::waitUntil([&] { return active() == project && project->getRootFolder(); }));
        QVERIFY(listed(project->getRootFolder()));
        QVERIFY(agree({}));
        // Polled, because the status bar learns the new count through a signal after the list
        // fills.
        QTRY_COMPARE_WITH_TIMEOUT(mStatusBar->getFileNumber(), listModel()->rowCount(), kWaitMs);

        QTest::mouseClick(tab("favoriteTabButton"), Qt::LeftButton);
        const TRVStudio::AFileItemModel* favorites = mPanel->getFavoriteExplorer()->getManager()->getModel();
        // Each tab's model takes the new workspace only once that tab is shown, so both are polled
        // after their clicks.
        QTRY_VERIFY_WITH_TIMEOUT(favorites->getWorkspaceId() == project->getId(), kWaitMs);
        QTest::mouseClick(tab("shareTabButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(mPanel->getShareExplorer()->getManager()->getModel()->workspaceId() == project->getId(),
                                 kWaitMs);

        QTest::mouseClick(tab("allTabButton"), Qt::LeftButton);
        // Only the listed folder's own listing fails: a thumbnail still under way would take
        // a fault on any file's address.
        const MFileShared folder = cloud()->getActiveFolder().toStrongRef();
        QVERIFY(folder);
        const QString folderId = folder->getId();
        QVERIFY(!folderId.isEmpty());
        ls::Fault fault;
        fault.status = 500;
        fault.times = 1;
        // One 500 on this folder's listing; the refresh below requests it.
        mSignedIn.service->addFault("GET", "/document/api/id/file/" + folderId.toStdString(), fault);
        QTest::mouseClick(viewBar()->refreshButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!mStatusBar->getWarningText().isEmpty(), kWaitMs);
        // The failed listing reaches the status bar through warningTriggered with level 1.
        QCOMPARE(mStatusBar->getWarningLevel(), 1);
        // Cleared so that no later request in the run gets the fault.
        mSignedIn.service->clearFaults();
    }
};

// Runs the slots in order; the test main also fails the run if any connection made by signature
// does not resolve.
TRV_TEST_MAIN(PanelWalkTest)
#include "tst_walk.moc"
