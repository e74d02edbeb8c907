// The all-files page signed in against the local service's sample data: a folder three
// levels down with the tree open and a crumb hovered, in both modes, at its own size and
// maximised; the menus for a row and for empty space; the delete confirmation; the
// move-conflict notice; the progress of a file opening; and a new folder's name in edit.
// Menus and dialogs are windows of their own, so those shots take the whole screen.

#include "Gallery.h"

#include "ACloudWorld.h"
#include "BFileOpenManager.h"
#include "BZCloudManager.h"
#include "Dialogs/AWarningDialog.h"
#include "Explorer/AFileExplorer.h"
#include "Explorer/AFileExplorerManager.h"
#include "FileList/AFileItemModel.h"
#include "FileList/AFileManager.h"
#include "FileList/AFileNoticeText.h"
#include "GalleryService.h"
#include "MWorkspace.h"
#include "Widgets/ZFileDetailView.h"
#include "Widgets/ZFileListView.h"
#include "Widgets/ZFadeWidget.h"
#include "Widgets/ZFileViewBar.h"
#include "Widgets/ZNavigationBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

using namespace Brevik::Pav;
using namespace Brevik::Pav::TRVStudio;
using TRVModel::MFile;
using TRVModel::MWeakFile;
using TRVModel::MWorkspace;
using MFileShared = QSharedPointer<MFile>;

namespace {

namespace ls = corvela::localservice;
using Gallery::settleUntil;
using Gallery::workspaceNamed;

void pause(int ms)
{
    settleUntil([] { return false; }, ms);
}

bool listed(TRVController::BZCloudManager* cloud, AFileManager* files, const MFileShared& folder)
{
    return settleUntil([&] {
        return folder && cloud->isActiveFolder(folder) && folder->hasStatus(MFile::StatusChildrenLoaded)
            && files->getFileItemModel()->rowCount() == folder->getChildren()->size();
    });
}

MFileShared childNamed(const MFileShared& folder, const QString& name)
{
    if (!folder || !folder->getChildren())
        return {};
    for (const MFileShared& child : qAsConst(*folder->getChildren())) {
        if (child->getFileName() == name)
            return child;
    }
    return {};
}

// Points at a crumb the way the pointer does.
void hoverCrumb(ZNavigationBar* crumbs, int crumb)
{
    crumbs->grab();
    if (crumb >= crumbs->crumbRects().size())
        return;
    const QPoint at = crumbs->crumbRects().at(crumb).center();
    QMouseEvent move(QEvent::MouseMove, at, crumbs->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(crumbs, &move);
}

void selectRows(AFileManager* files, const QStringList& names)
{
    AFileItemModel* model = files->getFileItemModel();
    QItemSelectionModel* selection = files->getCurrentView()->selectionModel();
    selection->clearSelection();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (names.contains(model->index(row, 0).data().toString()))
            selection->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Saves the screen once the popup or modal window that action opens is up, then closes it.
void shootWhileOpen(Gallery::Session& session, const QString& shot, const std::function<void()>& action,
                    const std::function<void()>& meanwhile = {})
{
    bool taken = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* open = QApplication::activePopupWidget();
        if (!open)
            open = QApplication::activeModalWidget();
        if (!open || taken)
            return;
        taken = true;
        poll.stop();
        if (meanwhile)
            meanwhile();
        pause(300);
        session.saveScreen(shot);
        if (auto* cancel = open->findChild<QAbstractButton*>(QStringLiteral("cancelButton")); cancel && cancel->isVisible())
            cancel->click();
        else if (auto* dialog = qobject_cast<QDialog*>(open))
            dialog->reject();
        else
            open->close();
    });
    poll.start();
    action();
    if (!taken)
        std::fprintf(stderr, "aFileExplorer: nothing opened for %s\n", qPrintable(shot));
}

} // namespace

TRV_GALLERY_PAGE(aFileExplorer)
{
    Gallery::PageService service;
    if (!service.start("aFileExplorer"))
        return;
    {
        auto world = std::make_unique<ACloudWorld>();
        auto explorer = std::make_unique<AFileExplorer>(world.get(), session.parentWindow());
        explorer->setWindowTitle(QString::fromUtf8("全部文件"));
        explorer->setContentViewMode(false);
        explorer->show();

        int status = -1;
        QObject::connect(world.get(), &ACloudWorld::loginDone, [&status](int result) { status = result; });
        world->login(QString::fromLatin1(ls::Sample::user1), QString::fromLatin1(ls::Sample::user1Password));
        if (!settleUntil([&] { return status >= 0; }) || status != 0) {
            std::fprintf(stderr, "aFileExplorer: sign-in failed\n");
            return;
        }
        TRVController::BZCloudManager* cloud = world->getZCloudManager();
        AFileManager* files = explorer->getManager()->getFileManager();
        MWorkspace* team = workspaceNamed(cloud, QStringLiteral("Team Space"));
        if (!team)
            return;
        cloud->setActiveWorkspace(team);
        if (!settleUntil([&] { return cloud->getActiveWorkspace() == team; }) || !listed(cloud, files, team->getRootFolder()))
            return;

        // Down to "2023" inside "Reports" inside "Documents".
        MFileShared folder = team->getRootFolder();
        for (const char* name : {"Documents", "Reports", "2023"}) {
            folder = childNamed(folder, QString::fromLatin1(name));
            explorer->slotNavigateDocument(team, folder.toWeakRef());
            if (!listed(cloud, files, folder))
                return;
        }
        pause(300);
        ZNavigationBar* crumbs = explorer->getFileViewBar()->navigationBar();
        hoverCrumb(crumbs, 2);
        session.save(explorer.get(), QStringLiteral("detail"));
        explorer->setContentViewMode(true);
        hoverCrumb(crumbs, 2);
        session.save(explorer.get(), QStringLiteral("icons"));

        // In "Reports", which holds a folder and a file; maximised in both modes.
        explorer->slotNavigateDocument(team, folder->getParent().toWeakRef());
        listed(cloud, files, folder->getParent());
        // Without a window manager nothing maximises: the window takes the screen itself.
        explorer->showMaximized();
        pause(300);
        if (QScreen* screen = explorer->screen(); screen && explorer->size() != screen->availableSize())
            explorer->setGeometry(screen->availableGeometry());
        pause(300);
        hoverCrumb(crumbs, 1);
        session.save(explorer.get(), QStringLiteral("maximisedIcons"));
        explorer->setContentViewMode(false);
        pause(200);
        hoverCrumb(crumbs, 1);
        session.save(explorer.get(), QStringLiteral("maximisedDetail"));
        explorer->showNormal();
        explorer->resize(839, 468);
        pause(300);

        // The menus: for a row, and for empty space.
        selectRows(files, {QStringLiteral("summary.pdf")});
        shootWhileOpen(session, QStringLiteral("rowMenu"), [&] { files->slotRequestContextMenu(); });
        selectRows(files, {});
        shootWhileOpen(session, QStringLiteral("emptyMenu"), [&] { files->slotRequestContextMenu(); });

        // The delete confirmation, answered with cancel.
        selectRows(files, {QStringLiteral("summary.pdf")});
        shootWhileOpen(session, QStringLiteral("deleteConfirmation"), [&] { files->slotRequestDeleteSelection(); });

        // The notice of a move that found names taken, as the paste shows it.
        shootWhileOpen(session, QStringLiteral("moveConflict"), [&] {
            AWarningDialog::information(
                QStringLiteral("移动文件"),
                AFileNoticeText::literal(AFileNoticeText::moveConflict(QStringLiteral("summary-final-version.pdf"))),
                explorer.get(), QString());
        });

        // No program could be started for a downloaded drawing: said, with the file's name.
        shootWhileOpen(session, QStringLiteral("openFailed"), [&] {
            files->slotOpenFileFailed(QStringLiteral("floor-plan.dwg"), QStringLiteral("/tmp/floor-plan.dwg"),
                                      QString::fromUtf8("找不到看图程序。"));
        });

        // The progress of a file being fetched for opening, at 45 %.
        const MFileShared summary = childNamed(folder->getParent(), QStringLiteral("summary.pdf"));
        if (summary) {
            TRVController::BFileOpenManager* opener = cloud->getFileOpenManager();
            shootWhileOpen(
                session, QStringLiteral("openProgress"), [&] { files->slotStartFileOpenProgress(summary->getId()); },
                [&] { emit opener->downloadFileProgressUpdated(summary->getId(), true, 45); });
        }

        // A rename the service refuses (a "/" in the name): the old name is back, and said.
        if (summary) {
            bool answered = false;
            auto connection = QObject::connect(
                cloud, &TRVController::BZCloudManager::renameFileFinished,
                [&answered](bool, QString, MWeakFile, QString, QString) { answered = true; });
            cloud->renameName(team->getId(), summary.toWeakRef(), QStringLiteral("summary.pdf"),
                              QStringLiteral("summary/2023.pdf"));
            settleUntil([&] { return answered; });
            QObject::disconnect(connection);
            pause(200);
            // The notice sits over the top window, a window of its own on screen.
            session.saveScreen(QStringLiteral("renameRefused"));
            for (QWidget* top : QApplication::topLevelWidgets()) {
                for (ZSimpleFadeInfoWidget* notice : top->findChildren<ZSimpleFadeInfoWidget*>())
                    notice->deleteLater();
                if (auto* notice = qobject_cast<ZSimpleFadeInfoWidget*>(top))
                    notice->deleteLater();
            }
            pause(100);
        }

        // A listing that failed: no picture of an empty folder, a word that it failed.
        emit cloud->queryChildrenFinished(0, team->getId(), folder->getParent().toWeakRef());
        pause(300);
        session.save(explorer.get(), QStringLiteral("listingFailed"));
        explorer->slotNavigateDocument(team, folder->getParent().toWeakRef());
        cloud->queryChildren(team->getId(), folder->getParent().toWeakRef(), false, true);
        listed(cloud, files, folder->getParent());

        // A new folder with its name open for editing, last: the name is left in edit.
        selectRows(files, {});
        files->slotRequestCreateFolder();
        pause(300);
        session.save(explorer.get(), QStringLiteral("newFolder"));
        explorer.reset();
    }
    ACloudWorld::setDataLocation(QString());
}
