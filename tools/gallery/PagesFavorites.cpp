// The favourites page signed in against the local service's sample data: the team
// space's favourites as a grid and as a table (a row selected, another hovered on its
// buttons), and a workspace without favourites in both modes.

#include "Gallery.h"

#include "ACloudWorld.h"
#include "BZCloudManager.h"
#include "Favorite/AFavoriteExplorer.h"
#include "Favorite/AFavoriteExplorerManager.h"
#include "FileList/AFileItemModel.h"
#include "GalleryService.h"
#include "MWorkspace.h"
#include "Widgets/ZFavoriteViews.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>

using namespace Brevik::Pav;
using namespace Brevik::Pav::TRVStudio;
using TRVModel::MFile;
using TRVModel::MWorkspace;
using MFileShared = QSharedPointer<MFile>;

namespace {

namespace ls = corvela::localservice;
using Gallery::settleUntil;
using Gallery::workspaceNamed;

// Returns false for a null workspace, so a failed workspaceNamed lookup ends the page. Otherwise
// it makes the workspace active and returns true only once it reports a root folder, because the
// listing below dereferences that folder.
bool activate(TRVController::BZCloudManager* cloud, MWorkspace* workspace)
{
    if (!workspace)
        return false;
    cloud->setActiveWorkspace(workspace);
    return settleUntil([&] { return bool(workspace->getRootFolder()); });
}

// Waits for one favourites query to finish and then pauses a little more so the views repaint. The
// result is whether the finish signal came in time.
bool refresh(AFavoriteExplorer* explorer, TRVController::BZCloudManager* cloud)
{
    bool done = false;
    // Connected before refreshFavorites is called, so that a finish emitted during that call is
    // still counted.
    const QMetaObject::Connection connection = QObject::connect(
        cloud, &TRVController::BZCloudManager::queryFavoriteFilesFinished, [&done](bool, QString) { done = true; });
    explorer->refreshFavorites();
    const bool ok = settleUntil([&] { return done; });
    // The lambda holds a reference to the local `done`, so the connection must not outlive this
    // call.
    QObject::disconnect(connection);
    // Nothing ever sets this predicate true, so the call only pauses for the 300 passed in.
    settleUntil([] { return false; }, 300);
    return ok;
}

} // namespace

TRV_GALLERY_PAGE(aFavoriteExplorer)
{
    Gallery::PageService service;
    // Without the local service the page saves nothing.
    if (!service.start("aFavoriteExplorer"))
        return;
    {
        auto world = std::make_unique<ACloudWorld>();
        // Starts at -1 so that any reported result, zero or above, ends the wait. Only 0 lets the
        // page go on.
        int status = -1;
        QObject::connect(world.get(), &ACloudWorld::loginDone, [&status](int result) { status = result; });
        world->login(QString::fromLatin1(ls::Sample::user1), QString::fromLatin1(ls::Sample::user1Password));
        if (!settleUntil([&] { return status >= 0; }) || status != 0)
            return;
        TRVController::BZCloudManager* cloud = world->getZCloudManager();
        MWorkspace* team = workspaceNamed(cloud, QStringLiteral("Team Space"));
        if (!activate(cloud, team))
            return;

        // Two more favourites beside the sample's drawing: a folder and a text file.
        bool listed = false;
        QObject::connect(cloud, &TRVController::BZCloudManager::queryChildrenFinished,
                         [&listed](int, QString, TRVModel::MWeakFile) { listed = true; });
        // Lists the root folder so that getChildren below holds the sample's entries.
        cloud->queryChildren(team->getId(), team->getRootFolder(), false, true);
        settleUntil([&] { return listed; });
        QList<TRVModel::MWeakFile> more;
        // Picks children by name. If neither name is present, `more` stays empty and the wait at
        // the addFavoriteFiles step ends at once, since 0 >= 0.
        for (const MFileShared& child : qAsConst(*team->getRootFolder()->getChildren())) {
            if (child->getFileName() == QLatin1String("Documents") || child->getFileName() == QLatin1String("notes.txt"))
                more << child;
        }
        int added = 0;
        QObject::connect(cloud, &TRVController::BZCloudManager::addFavoriteFilesFinished,
                         [&added](bool, QString, QList<TRVModel::MWeakFile>) { ++added; });
        cloud->addFavoriteFiles(team->getId(), more);
        // The count rises by one per finish signal. The page goes on whether or not the wait
        // succeeds.
        settleUntil([&] { return added >= more.size(); });

        auto explorer = std::make_unique<AFavoriteExplorer>(world.get(), session.parentWindow());
        explorer->setWindowTitle(QString::fromUtf8("我的收藏"));
        explorer->resize(760, 460);
        // True gives the grid that is saved as "icons", and false gives the table saved as
        // "detail".
        explorer->setContentViewMode(true);
        explorer->show();
        refresh(explorer.get(), cloud);
        // A longer pause on top of the 300 spent inside refresh, before the grid is saved.
        settleUntil([] { return false; }, 500);
        session.save(explorer.get(), QStringLiteral("icons"));

        // The table with the first row selected and the pointer on the last row.
        explorer->setContentViewMode(false);
        // The indexes come from the manager's model and are used with the table, so both must
        // refer to the same rows.
        AFileItemModel* model = explorer->getManager()->getModel();
        ZFavoriteDetailView* table = explorer->getFavoriteDetailView();
        settleUntil([] { return false; }, 300);
        // Needs two rows or more, so that the selected first row and the hovered last row are
        // different.
        if (model->rowCount() > 1) {
            table->selectionModel()->select(model->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            const QPoint pos = table->visualRect(model->index(model->rowCount() - 1, 0)).center();
            QMouseEvent move(QEvent::MouseMove, pos, table->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            // Sent to the viewport, which is where the table receives its mouse events. The hover
            // point is the centre of the last row's first cell.
            QApplication::sendEvent(table->viewport(), &move);
        }
        settleUntil([] { return false; }, 300);
        session.save(explorer.get(), QStringLiteral("detail"));

        // A workspace without favourites.
        if (activate(cloud, workspaceNamed(cloud, QStringLiteral("Alice Personal")))) {
            // Cleared before the switch, so no selection from the team space's rows is left in the
            // table.
            table->selectionModel()->clearSelection();
            refresh(explorer.get(), cloud);
            explorer->setContentViewMode(true);
            settleUntil([] { return false; }, 300);
            session.save(explorer.get(), QStringLiteral("emptyIcons"));
            explorer->setContentViewMode(false);
            settleUntil([] { return false; }, 300);
            session.save(explorer.get(), QStringLiteral("emptyDetail"));
        }
        // The explorer was built from world.get(), so it is destroyed here while the world is
        // still alive.
        explorer.reset();
    }
    // Runs after the block has ended, once the world is gone.
    ACloudWorld::setDataLocation(QString());
}
