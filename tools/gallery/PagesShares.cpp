// The share link page signed in against the local service's sample data: the team
// space's links (the sample one, one with a password, one past its expiry) with a row
// hovered on its buttons, the page of a workspace without links, and the settings dialog
// for a link with and without a password.

#include "Gallery.h"

#include "ACloudWorld.h"
#include "BZCloudManager.h"
#include "GalleryService.h"
#include "MWorkspace.h"
#include "Share/AShareExplorer.h"
#include "Share/AShareExplorerManager.h"
#include "Share/AShareModel.h"
#include "Share/AShareSettingDialog.h"
#include "Share/ZShareDetailView.h"

#include <QApplication>
#include <QDateTime>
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
using TRVModel::MFileShareLink;
using TRVModel::MWeakFileShareLink;
using TRVModel::MWorkspace;

namespace {

namespace ls = corvela::localservice;
using Gallery::settleUntil;
using Gallery::workspaceNamed;

// Same pattern as the favourites page: connect before refreshShareLinks, wait for the finish,
// disconnect because the lambda refers to the local `done`, then pause 300 so the table repaints.
bool refresh(AShareExplorer* explorer, TRVController::BZCloudManager* cloud)
{
    bool done = false;
    const QMetaObject::Connection connection = QObject::connect(
        cloud, &TRVController::BZCloudManager::queryShareLinksFinished, [&done](bool, QString) { done = true; });
    explorer->refreshShareLinks();
    const bool ok = settleUntil([&] { return done; });
    QObject::disconnect(connection);
    settleUntil([] { return false; }, 300);
    return ok;
}

// Creates a link for one file and returns the link object reported by the finish signal. The
// result is null if no signal came or the object is already gone.
QSharedPointer<MFileShareLink> createLink(TRVController::BZCloudManager* cloud, MWorkspace* team,
                                          const QString& fileId)
{
    MWeakFileShareLink made;
    bool done = false;
    const QMetaObject::Connection connection = QObject::connect(
        cloud, &TRVController::BZCloudManager::createShareLinkFinished,
        [&](bool, QString, MWeakFileShareLink link) {
            made = link;
            done = true;
        });
    // Carries only the file id. The service fills in the rest of the link.
    MFileShareLink link;
    link.setFileIds({fileId});
    cloud->createShareLink(team->getId(), link);
    settleUntil([&] { return done; });
    // Dropped because the lambda captures `made` and `done` by reference.
    QObject::disconnect(connection);
    return made.toStrongRef();
}

// Does nothing for a null link. Otherwise it applies the change to a copy and passes both the copy
// and the original to updateShareLink, so the original is left untouched by `change`.
void update(TRVController::BZCloudManager* cloud, MWorkspace* team, const QSharedPointer<MFileShareLink>& link,
            const std::function<void(MFileShareLink&)>& change)
{
    if (!link)
        return;
    bool done = false;
    const QMetaObject::Connection connection = QObject::connect(
        cloud, &TRVController::BZCloudManager::updateShareLinkFinished,
        [&done](bool, QString, MWeakFileShareLink) { done = true; });
    MFileShareLink copy;
    copy = *link;
    change(copy);
    cloud->updateShareLink(team->getId(), copy, link);
    settleUntil([&] { return done; });
    QObject::disconnect(connection);
}

// The dialog lives on the stack and is destroyed when this returns, after it has been shown, has
// settled and has been saved under `shot`.
void saveDialog(Gallery::Session& session, ACloudWorld* world, const MWeakFileShareLink& link, const QString& shot)
{
    AShareSettingDialog dialog(world, link, session.parentWindow());
    dialog.show();
    settleUntil([] { return false; }, 300);
    session.save(&dialog, shot);
}

} // namespace

TRV_GALLERY_PAGE(aShareExplorer)
{
    Gallery::PageService service;
    if (!service.start("aShareExplorer"))
        return;
    {
        auto world = std::make_unique<ACloudWorld>();
        int status = -1;
        QObject::connect(world.get(), &ACloudWorld::loginDone, [&status](int result) { status = result; });
        world->login(QString::fromLatin1(ls::Sample::user1), QString::fromLatin1(ls::Sample::user1Password));
        if (!settleUntil([&] { return status >= 0; }) || status != 0)
            return;
        TRVController::BZCloudManager* cloud = world->getZCloudManager();
        MWorkspace* team = workspaceNamed(cloud, QStringLiteral("Team Space"));
        if (!team)
            return;
        // Activated without waiting for a root folder. The refresh below waits for the links
        // instead.
        cloud->setActiveWorkspace(team);

        auto explorer = std::make_unique<AShareExplorer>(world.get(), session.parentWindow(), nullptr);
        explorer->setWindowTitle(QString::fromUtf8("我的分享"));
        explorer->resize(900, 420);
        explorer->show();
        refresh(explorer.get(), cloud);

        // A link with a password and one whose expiry has passed, beside the sample's.
        const auto protectedLink = createLink(
            cloud, team, QString::fromStdString(service->idOfPath("Team Space", "/Drawings/site.png")));
        update(cloud, team, protectedLink, [](MFileShareLink& l) { l.setEncrypt(true); });
        const auto expiredLink = createLink(
            cloud, team, QString::fromStdString(service->idOfPath("Team Space", "/Drawings/floor-plan.dwg")));
        update(cloud, team, expiredLink, [](MFileShareLink& l) {
            // 86400000 ms is 24 * 60 * 60 * 1000, so the expiry is one day before now.
            l.setExpireTime(QDateTime::currentMSecsSinceEpoch() - 86400000);
        });
        // A second refresh, so that the two new links appear in the table.
        refresh(explorer.get(), cloud);

        // The first row selected, the pointer on the last row's buttons.
        AShareModel* model = explorer->getManager()->getModel();
        ZShareDetailView* table = explorer->getShareDetailView();
        // Needs two rows or more, so that the selected row and the hovered row differ.
        if (model->rowCount() > 1) {
            table->selectionModel()->select(model->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            const QRect cell = table->visualRect(model->index(model->rowCount() - 1, 0));
            // 20 pixels in from the right edge of the last row's first cell, at its vertical
            // middle.
            const QPoint pos(cell.right() - 20, cell.center().y());
            QMouseEvent move(QEvent::MouseMove, pos, table->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(table->viewport(), &move);
        }
        settleUntil([] { return false; }, 300);
        session.save(explorer.get(), QStringLiteral("links"));

        // The dialog of the refreshed rows' links (the refill replaced the objects).
        for (const auto& link : team->getShareLinks()) {
            if (link->getEncrypt())
                saveDialog(session, world.get(), link, QStringLiteral("dialogProtected"));
        }
        for (const auto& link : team->getShareLinks()) {
            // The first link that is neither encrypted nor expired. The break keeps it to one
            // dialog.
            if (!link->getEncrypt() && !link->isExpired()) {
                saveDialog(session, world.get(), link, QStringLiteral("dialogPlain"));
                break;
            }
        }

        // A workspace without links.
        if (MWorkspace* personal = workspaceNamed(cloud, QStringLiteral("Alice Personal"))) {
            // Cleared before switching, so no team-space row stays selected in the empty page.
            table->selectionModel()->clearSelection();
            cloud->setActiveWorkspace(personal);
            refresh(explorer.get(), cloud);
            session.save(explorer.get(), QStringLiteral("empty"));
        }
        // Destroyed inside the block, while the world it was built from is still alive.
        explorer.reset();
    }
    // Runs after the world has been destroyed at the end of the block.
    ACloudWorld::setDataLocation(QString());
}
