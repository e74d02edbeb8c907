// The document panel as the main window will hold it: a frameless dialog with the
// workspace button above the panel and the status bar below, signed in by token against
// the local service's sample data. Each look is taken with the panel at its own size
// (908 x 656) and with the window filling the screen.

#include "Gallery.h"

#include "ACloudWorld.h"
#include "BFileTransferManager.h"
#include "BZCloudManager.h"
#include "Dialogs/AProgressDialog.h"
#include "Dialogs/AWarningDialog.h"
#include "Explorer/AFileExplorer.h"
#include "Explorer/AFileExplorerManager.h"
#include "Favorite/AFavoriteExplorer.h"
#include "FileList/AFileItemModel.h"
#include "FileList/AFileManager.h"
#include "GalleryService.h"
#include "MFileTransferItem.h"
#include "MWorkspace.h"
#include "Panel/ADocumentPanel.h"
#include "Share/AShareExplorer.h"
#include "Share/AShareSettingDialog.h"
#include "Transfer/AFileTransferStatusBar.h"
#include "Widgets/ZDialog.h"
#include "Widgets/ZFadeWidget.h"
#include "Widgets/ZFileViewBar.h"
#include "Widgets/ZStatusBar.h"
#include "Widgets/ZSysButtons.h"
#include "Workspace/AWorkspaceButton.h"
#include "Workspace/ZWorkspaceContainer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Brevik::Pav;
using namespace Brevik::Pav::TRVStudio;
using TRVModel::MFile;
using TRVModel::MFileTransferItem;
using TRVModel::MWorkspace;
using MFileShared = QSharedPointer<MFile>;

namespace {

namespace ls = corvela::localservice;
using Gallery::settleUntil;
using Gallery::workspaceNamed;

void pause(int ms = 300)
{
    settleUntil([] { return false; }, ms);
}

// The main window's frame around the panel: title row with the workspace button and the
// window buttons, the panel, the status bar; counts and warnings wired as the main window
// wires them.
class PanelWindow
{
public:
    PanelWindow(ACloudWorld* world)
    {
        // The dialog has no parent and is owned here; every widget below is parented to it or to
        // its title, so destroying this object takes the whole frame down.
        dialog = std::make_unique<ZDialog>();
        dialog->setObjectName(QStringLiteral("AMainWindow"));
        dialog->setWindowTitle(QStringLiteral("Corvela"));
        // 70 matches the fixed height of the title widget below, so the frameless dialog's
        // draggable title area covers exactly the title row.
        dialog->setTitleBarHeight(70);
        auto* outer = new QVBoxLayout(dialog.get());
        outer->setSpacing(0);
        // The 1-pixel margin on each side is why showNormalSize adds 2 to both the width and the
        // height.
        outer->setContentsMargins(1, 1, 1, 1);

        auto* title = new QWidget(dialog.get());
        title->setObjectName(QStringLiteral("titleWidget"));
        title->setFixedHeight(70);
        auto* titleRow = new QHBoxLayout(title);
        titleRow->setSpacing(0);
        titleRow->setContentsMargins(0, 0, 0, 0);
        workspaceButton = new AWorkspaceButton(title);
        workspaceButton->setObjectName(QStringLiteral("workspaceButton"));
        workspaceButton->setFixedSize(320, 70);
        titleRow->addWidget(workspaceButton);
        // The expanding spacer pushes the user and window buttons to the right edge, whatever the
        // window's width.
        titleRow->addItem(new QSpacerItem(412, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        auto* buttonsColumn = new QVBoxLayout();
        buttonsColumn->setSpacing(0);
        // The 8-pixel top margin, with the expanding spacer added under the buttons, keeps the
        // 25-pixel button row near the top of the 70-pixel title.
        buttonsColumn->setContentsMargins(0, 8, 0, 0);
        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(10);
        buttons->setContentsMargins(0, 0, 10, 0);
        userButton = new ZSysUserButton(title);
        userButton->setObjectName(QStringLiteral("sysUserButton"));
        userButton->setFixedSize(160, 25);
        buttons->addWidget(userButton);
        // Each window button is named and fixed at 12 x 12 before it joins the row, so the four
        // share one look.
        auto addButton = [&](QPushButton* button, const char* name) {
            button->setObjectName(QLatin1String(name));
            button->setFixedSize(12, 12);
            buttons->addWidget(button);
        };
        addButton(new ZSysSettingButton(title), "sysSettingButton");
        addButton(new ZSysMinimizeButton(title), "sysMinimizeButton");
        addButton(new ZSysNormalMaximizeButton(title), "sysNormalMaximizeButton");
        addButton(new ZSysCloseButton(title), "sysCloseButton");
        buttonsColumn->addLayout(buttons);
        buttonsColumn->addItem(new QSpacerItem(20, 28, QSizePolicy::Minimum, QSizePolicy::Expanding));
        titleRow->addLayout(buttonsColumn);
        outer->addWidget(title);

        // Expanding vertically, the panel takes all the height left between the 70-pixel title and
        // the 35-pixel status bar.
        panel = new ADocumentPanel(dialog.get());
        panel->setObjectName(QStringLiteral("documentPage"));
        panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        outer->addWidget(panel);

        statusBar = new ZStatusBar(dialog.get());
        statusBar->setObjectName(QStringLiteral("statusBar"));
        statusBar->setFixedHeight(35);
        outer->addWidget(statusBar);

        // Both contexts are set only after every widget is in the layout, with the same world and
        // the dialog as the window.
        workspaceButton->initContext(world, dialog.get());
        panel->initContext(world, dialog.get());
        // Without these two connections the status bar would show neither the file count nor the
        // warning the statusWarning shots expect.
        QObject::connect(panel, &ADocumentPanel::fileNumberChanged, statusBar, &ZStatusBar::setFileNumber);
        QObject::connect(panel, &ADocumentPanel::warningTriggered, statusBar, &ZStatusBar::setWarning);
    }

    // The panel at its form size, the window placed on the screen.
    void showNormalSize()
    {
        dialog->showNormal();
        // Worked numbers: 908 + 2 = 910 wide and 70 + 656 + 35 + 2 = 763 high, leaving the panel
        // exactly 908 x 656 between title and status bar.
        dialog->resize(908 + 2, 70 + 656 + 35 + 2);
        dialog->move(20, 20);
        pause();
    }

    // The window over the whole available screen.
    void showFullSize()
    {
        // primaryScreen can return null when no screen exists; then a fixed 1280 x 800 rectangle
        // is used instead.
        QScreen* screen = QGuiApplication::primaryScreen();
        dialog->setGeometry(screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800));
        pause();
    }

    // Public fields: the page and the look functions reach the panel, buttons and dialog directly.
    std::unique_ptr<ZDialog> dialog;
    AWorkspaceButton* workspaceButton = nullptr;
    ZSysUserButton* userButton = nullptr;
    ADocumentPanel* panel = nullptr;
    ZStatusBar* statusBar = nullptr;
};

// Runs the action on the modal dialog once the next nested loop has shown it; the action
// takes its picture and closes it.
void onModal(const std::function<void(QWidget*)>& action)
{
    // The timer is armed before the call that opens the modal dialog, so it fires 300 ms later
    // inside that call's nested loop. If no modal widget is active then, the action does not run
    // and nothing is closed. Closing a still-visible modal ends the nested loop so the blocking
    // call returns.
    QTimer::singleShot(300, qApp, [action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            action(modal);
            if (modal->isVisible())
                modal->close();
        }
    });
}

// Transfer rows in each state, fed to the bar the way its manager reports them.
class SampleTransfers
{
public:
    void add(AFileTransferStatusBar* bar, const QString& name, bool download, qint64 size, qint64 done, int status)
    {
        // Each item is kept in mItems, so the raw pointer handed to the bar stays valid as long as
        // this object lives.
        auto item = std::make_unique<MFileTransferItem>();
        item->setIsDownload(download);
        item->setLocalPath(QStringLiteral("/home/alice/下载/") + name);
        item->setRemotePath(QStringLiteral("Documents/") + name);
        item->setRemoteParentPath(QStringLiteral("Documents"));
        item->setSize(size);
        item->setBytesCompleted(done);
        MFileTransferItem* raw = item.get();
        mItems.push_back(std::move(item));
        // The slots are called by name, so the Q_ARG type must be the fully qualified registered
        // name. The row is added first, then its status changes from 0 to the given one, the order
        // in which the bar expects the reports.
        QMetaObject::invokeMethod(bar, "slotTransferItemAdded", Q_ARG(Brevik::Pav::TRVModel::MFileTransferItem*, raw));
        raw->setStatus(static_cast<MFileTransferItem::TransferStatus>(status));
        QMetaObject::invokeMethod(bar, "slotTransferItemStatusUpdated",
                                  Q_ARG(Brevik::Pav::TRVModel::MFileTransferItem*, raw), Q_ARG(int, 0),
                                  Q_ARG(int, status));
    }

    // Lets takeLooks add the sample rows only on its first pass; the bar keeps them for the
    // maximised pass.
    bool isEmpty() const { return mItems.empty(); }

private:
    // In the page, transfers is declared before window, so the window and its bar are destroyed
    // first and never hold a pointer to a deleted item.
    std::vector<std::unique_ptr<MFileTransferItem>> mItems;
};

// Waits for the children of one folder: answers naming other folders are ignored, and the
// connection is removed whether or not the answer came. Returns what settleUntil reports.
bool listFolder(TRVController::BZCloudManager* cloud, MWorkspace* workspace, const MFileShared& folder)
{
    bool listed = false;
    // Connected before the query is sent so an answer that arrives at once is not missed; |= keeps
    // the flag true once set.
    const QMetaObject::Connection connection = QObject::connect(
        cloud, &TRVController::BZCloudManager::queryChildrenFinished,
        [&listed, folder](int, QString, TRVModel::MWeakFile answered) { listed |= answered.toStrongRef() == folder; });
    cloud->queryChildren(workspace->getId(), folder.toWeakRef(), false, true);
    const bool ok = settleUntil([&] { return listed; });
    QObject::disconnect(connection);
    return ok;
}

// Returns the first child whose file name equals name exactly, or a null pointer when none does.
MFileShared childNamed(const MFileShared& folder, const QString& name)
{
    for (const MFileShared& child : qAsConst(*folder->getChildren())) {
        if (child->getFileName() == name)
            return child;
    }
    return {};
}

// An empty folder beside the sample's, made through the client.
MFileShared makeEmptyFolder(TRVController::BZCloudManager* cloud, MWorkspace* workspace, const QString& name)
{
    const MFileShared root = workspace->getRootFolder();
    // Reusing a folder of that name keeps the page from creating a second one when the data
    // already has it.
    if (const MFileShared existing = childNamed(root, name))
        return existing;
    const MFileShared folder = root->createFolderChild(name);
    bool done = false;
    const QMetaObject::Connection connection =
        QObject::connect(cloud, &TRVController::BZCloudManager::createFolderFinished,
                         [&done](bool, QString, TRVModel::MWeakFile, TRVModel::MWeakFile) { done = true; });
    cloud->createFolder(workspace->getId(), root.toWeakRef(), folder.toWeakRef(), name);
    // The wait ends on any createFolderFinished, successful or not; the root is then listed again
    // and the folder looked up by name, so a failed creation gives a null pointer.
    settleUntil([&] { return done; });
    QObject::disconnect(connection);
    listFolder(cloud, workspace, root);
    return childNamed(root, name);
}

void openFolder(ADocumentPanel* panel, TRVController::BZCloudManager* cloud, MWorkspace* workspace,
                const MFileShared& folder)
{
    // A null folder, such as a failed empty folder, is skipped, so the shot after it shows the
    // previous folder.
    if (!folder)
        return;
    panel->getFileExplorer()->slotNavigateDocument(workspace, folder.toWeakRef());
    // Waits until the folder is active and its children are loaded, then 500 ms more for the views
    // to redraw.
    settleUntil([&] { return cloud->isActiveFolder(folder) && folder->hasStatus(MFile::StatusChildrenLoaded); });
    pause(500);
}

QAbstractItemView* allFilesView(ADocumentPanel* panel)
{
    // Returns whichever view the file manager currently shows, detail or icons.
    return panel->getFileExplorer()->getManager()->getFileManager()->getCurrentView();
}

void selectRow(QAbstractItemView* view, const QString& name)
{
    const QAbstractItemModel* model = view->model();
    // Rows are matched on column 0's display text; a null model skips the loop, and only the first
    // match is selected, replacing any selection.
    for (int row = 0; model && row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == name) {
            view->selectionModel()->select(model->index(row, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            view->setFocus();
            return;
        }
    }
}

// Holds references, so both passes of takeLooks share one session, one window and one set of
// transfer rows.
struct Scene
{
    Gallery::Session& session;
    PanelWindow& window;
    ACloudWorld* world;
    ls::LocalService* service;
    MWorkspace* team;
    MFileShared emptyFolder;
    SampleTransfers& transfers;
};

// The window's looks at one size; suffix names the size in the file names.
void takeLooks(Scene& scene, const QString& suffix)
{
    // Each section restores what the next one relies on: the tree is shown again, the root
    // reopened, the transfer bar expanded and hidden, and the faults cleared, so the maximised
    // pass starts from the same state.
    Gallery::Session& session = scene.session;
    TRVController::BZCloudManager* cloud = scene.world->getZCloudManager();
    ADocumentPanel* panel = scene.window.panel;
    ZDialog* dialog = scene.window.dialog.get();
    MWorkspace* team = scene.team;
    ZFileViewBar* viewBar = panel->getFileExplorer()->getFileViewBar();
    AFileTransferStatusBar* transferBar = panel->getFileTransferStatusBar();
    // For example shot("allIcons") with suffix "908x656" gives "allIcons_908x656".
    auto shot = [&suffix](const char* name) { return QLatin1String(name) + QLatin1Char('_') + suffix; };
    auto tab = [panel](const char* name) { return panel->findChild<QPushButton*>(QLatin1String(name)); };

    // "全部": the root as icons, as a table, the table without the tree, an empty folder.
    tab("allTabButton")->click();
    openFolder(panel, cloud, team, team->getRootFolder());
    panel->setContentViewMode(true);
    pause();
    session.save(dialog, shot("allIcons"));
    panel->setContentViewMode(false);
    pause();
    session.save(dialog, shot("allList"));
    viewBar->directoryTreeButton()->click();
    pause();
    session.save(dialog, shot("allListNoTree"));
    // The second click restores the tree hidden by the first, so later shots show it.
    viewBar->directoryTreeButton()->click();
    openFolder(panel, cloud, team, scene.emptyFolder);
    session.save(dialog, shot("allEmpty"));
    // Icon mode is left on, so the favourites tab opens in icons for the favoritesIcons shot.
    panel->setContentViewMode(true);
    pause();
    session.save(dialog, shot("allEmptyIcons"));
    openFolder(panel, cloud, team, team->getRootFolder());

    // "我的分享", and the settings dialog of its first link.
    tab("shareTabButton")->click();
    // If no share link ever arrives, the guard below skips the settings dialog and its shot.
    settleUntil([&] { return !team->getShareLinks().isEmpty(); });
    pause(500);
    session.save(dialog, shot("shares"));
    if (!team->getShareLinks().isEmpty()) {
        AShareSettingDialog settings(scene.world, team->getShareLinks().first().toWeakRef(), dialog);
        settings.show();
        // Centred over the window; the dialog is a window of its own, hence the screen grab.
        settings.move(dialog->geometry().center() - settings.rect().center());
        pause();
        session.saveScreen(shot("shareSettings"));
    }

    // "我的收藏" in both modes, the pointer over its tab.
    tab("favoriteTabButton")->click();
    pause(800);
    session.save(dialog, shot("favoritesIcons"));
    panel->setContentViewMode(false);
    pause();
    session.save(dialog, shot("favoritesList"));
    panel->setContentViewMode(true);
    tab("allTabButton")->click();
    pause();
    session.saveHover(tab("shareTabButton"), shot("tabHovered"));

    // The transfer bar, expanded with a running, a failed and a finished row, then collapsed.
    if (scene.transfers.isEmpty()) {
        // Worked numbers: 1200 KiB of 3 MiB is about 39 % running, 200 KiB of 800 KiB is 25 %
        // failed, and the 2 MiB download is complete.
        scene.transfers.add(transferBar, QString::fromUtf8("一层平面图.dwg"), false, 3 * 1024 * 1024, 1200 * 1024,
                            MFileTransferItem::StatusRunning);
        scene.transfers.add(transferBar, QString::fromUtf8("剖面图.dwg"), false, 800 * 1024, 200 * 1024,
                            MFileTransferItem::StatusFailed);
        scene.transfers.add(transferBar, QString::fromUtf8("总平面图.dwg"), true, 2 * 1024 * 1024, 2 * 1024 * 1024,
                            MFileTransferItem::StatusFinished);
    }
    transferBar->show();
    emit transferBar->resized();
    pause();
    session.save(dialog, shot("transferExpanded"));
    auto* modeButton = transferBar->findChild<QPushButton*>(QStringLiteral("modeButton"));
    // The mode button collapses the bar; the second click expands it again before it is hidden.
    modeButton->click();
    pause();
    session.save(dialog, shot("transferCollapsed"));
    modeButton->click();
    transferBar->hide();

    // The workspace drop-down.
    scene.window.workspaceButton->click();
    pause(500);
    session.saveScreen(shot("workspaceDropDown"));
    // The list is a child of the top window that hides when the pointer clicks elsewhere.
    for (QWidget* list : dialog->findChildren<ZWorkspaceContainer*>())
        list->hide();
    // Calls the slot the button gets when its list hides on an outside click, since hiding the
    // lists by hand does not click elsewhere.
    QMetaObject::invokeMethod(scene.window.workspaceButton, "slotViewAboutToHideOutside");
    pause();

    // The status bar's warning: a listing that fails.
    ls::Fault fault;
    fault.status = 500;
    // Only one matching GET fails, so the refresh of the listing meets the 500 and sets the
    // warning, while the later refresh succeeds.
    fault.times = 1;
    scene.service->addFault("GET", "/document/api/id/file/", fault);
    viewBar->refreshButton()->click();
    pause(800);
    session.save(dialog, shot("statusWarning"));
    scene.service->clearFaults();
    viewBar->refreshButton()->click();
    pause(500);
}

// The dialogs and notices the panel's pages open, over the window.
void takeDialogs(Scene& scene)
{
    // Called once, between the two passes, so these shots exist only at the normal size.
    Gallery::Session& session = scene.session;
    ADocumentPanel* panel = scene.window.panel;
    ZDialog* dialog = scene.window.dialog.get();
    TRVController::BZCloudManager* cloud = scene.world->getZCloudManager();
    openFolder(panel, cloud, scene.team, scene.team->getRootFolder());

    // The delete confirmation of a selected file, cancelled.
    selectRow(allFilesView(panel), QStringLiteral("notes.txt"));
    // Armed before the delete request; the modal confirmation it opens is grabbed and closed
    // unanswered, so nothing is deleted.
    onModal([&session](QWidget*) { session.saveScreen(QStringLiteral("deleteConfirmation")); });
    QMetaObject::invokeMethod(panel->getFileExplorer()->getManager()->getFileManager(), "slotRequestDeleteSelection");
    pause();

    {
        // Scoped so the progress dialog is destroyed before the next modal opens over the window.
        AProgressDialog progress(QStringLiteral("sample"), dialog);
        // The id matches the one the dialog was made with.
        progress.setProgressWithId(QStringLiteral("sample"), true, 40);
        progress.show();
        progress.move(dialog->geometry().center() - progress.rect().center());
        pause();
        session.saveScreen(QStringLiteral("progressDialog"));
    }
    // warning and information run their own nested loops; each is preceded by onModal so the timer
    // grabs and closes it.
    onModal([&session](QWidget*) { session.saveScreen(QStringLiteral("warningDialog")); });
    AWarningDialog::warning(QString::fromUtf8("打开文件"), QString::fromUtf8("未检测到关联应用，\n是否选择下载文件到本地？"),
                            dialog, QString::fromUtf8("下载"));
    onModal([&session](QWidget*) { session.saveScreen(QStringLiteral("informationDialog")); });
    AWarningDialog::information(QString(), QString::fromUtf8("打开的文件不存在"), dialog, QString());
    pause();

    // Grabbed 700 ms after showing, then 2300 ms more pass, 3000 ms in all, before the next notice
    // is shown.
    ZSimpleFadeInfoWidget::showInfo(QString::fromUtf8("收藏成功"), dialog);
    pause(700);
    session.saveScreen(QStringLiteral("simpleFadeNotice"));
    settleUntil([] { return false; }, 2300);
    ZFadeInfoWidget::showInfo(QString::fromUtf8("文件\"notes.txt\"正在同步云空间"), dialog);
    pause(700);
    session.saveScreen(QStringLiteral("fadeNotice"));
    settleUntil([] { return false; }, 2300);
}

} // namespace

TRV_GALLERY_PAGE(aDocumentPanel)
{
    // Without a running local service the page takes no pictures.
    Gallery::PageService service;
    if (!service.start("aDocumentPanel"))
        return;
    {
        // Inner scope: the window, then the transfers, then the world are destroyed before the
        // data location is reset below.
        auto world = std::make_unique<ACloudWorld>();
        SampleTransfers transfers;
        PanelWindow window(world.get());
        window.userButton->setUserName(QStringLiteral("Alice Example"));
        window.showNormalSize();

        // Stays -1 until loginDone reports; only 0 counts as signed in.
        int status = -1;
        QObject::connect(world.get(), &ACloudWorld::loginDone, [&status](int result) { status = result; });
        // Signs in by token as the sample's first user, with Team Space's id as the workspace to
        // open.
        const QString teamId = QString::fromStdString(service->workspaceId("Team Space"));
        world->initLoginInfo(QString::fromStdString(service->tokenFor(ls::Sample::user1)), teamId);
        TRVController::BZCloudManager* cloud = world->getZCloudManager();
        if (!settleUntil([&] { return status >= 0; }) || status != 0) {
            std::fprintf(stderr, "aDocumentPanel: the token login failed (%d)\n", status);
            return;
        }
        MWorkspace* team = cloud->getWorkspaceById(teamId);
        // Team Space must exist, become the active workspace with a root folder, and have its root
        // listed before any shot.
        if (!team || !settleUntil([&] { return cloud->getActiveWorkspace() == team && team->getRootFolder(); })
            || !listFolder(cloud, team, team->getRootFolder())) {
            std::fprintf(stderr, "aDocumentPanel: Team Space is not listed\n");
            return;
        }
        // The empty folder is made once here and shared by both passes.
        Scene scene{session, window, world.get(), service.get(), team,
                    makeEmptyFolder(cloud, team, QString::fromUtf8("空文件夹")), transfers};

        // Normal size first, then the dialogs, then the maximised pass, whose suffix names its
        // files.
        takeLooks(scene, QStringLiteral("908x656"));
        takeDialogs(scene);
        window.showFullSize();
        takeLooks(scene, QStringLiteral("maximised"));

        // Signed out: the panel is disabled.
        world->logout();
        pause();
        session.save(window.dialog.get(), QStringLiteral("loggedOut_maximised"));
        window.showNormalSize();
        session.save(window.dialog.get(), QStringLiteral("loggedOut_908x656"));
    }
    // Reached only when the scope above finishes; the early returns skip it.
    ACloudWorld::setDataLocation(QString());
}
