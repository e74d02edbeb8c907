// The file explorer's views filled by the file manager from the local service's sample
// data, in a plain window: the icon grid of a workspace's top folder and of a folder with
// a thumbnail, the table of a folder with attribute columns, a member's hovered row and
// an empty folder.

#include "Gallery.h"

#include "ACloudWorld.h"
#include "BSyncWorker.h"
#include "BZCloudManager.h"
#include "FileList/AFileItemModel.h"
#include "FileList/AFileManager.h"
#include "GalleryService.h"
#include "MWorkspace.h"
#include "Widgets/ZFileDetailView.h"
#include "Widgets/ZFileListView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHBoxLayout>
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

// Searches only the children the folder already holds, so the folder must have been listed first.
// A null folder or a missing name gives a null pointer, and the first child with that name wins.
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

// A signed-in world with the file manager and both views in a plain window.
class Explorer
{
public:
    // If sign-in fails, `ready` stays false and `window`, `manager` and the views stay null.
    // Callers must check `ready` before using them.
    Explorer(const char* user, const char* password)
    {
        world = std::make_unique<ACloudWorld>();
        int status = -1;
        QObject::connect(world.get(), &ACloudWorld::loginDone, [&status](int result) { status = result; });
        world->login(QString::fromLatin1(user), QString::fromLatin1(password));
        // Any result of zero or above ends the wait, and only 0 counts as a sign-in.
        if (!settleUntil([&] { return status >= 0; }) || status != 0) {
            std::fprintf(stderr, "zFileViews: %s could not sign in (%d)\n", user, status);
            return;
        }
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("文件"));
        auto* layout = new QHBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        icons = new ZFileListView(window.get());
        table = new ZFileDetailView(window.get());
        layout->addWidget(icons);
        layout->addWidget(table);
        window->resize(760, 420);
        // Made last, after both views exist, because it is given the world and both view pointers.
        manager = std::make_unique<AFileManager>(world.get(), window.get(), icons, table);
        // Set only on the path where every member has been built.
        ready = true;
    }

    // Destroys the manager first, then the window that owns the views the manager points at, then
    // the world it was built from. This matches the reverse of the declaration order, written out
    // explicitly.
    ~Explorer()
    {
        manager.reset();
        window.reset();
        world.reset();
    }

    // `world` is set on the constructor's first line, so this is callable even after a failed
    // sign-in.
    TRVController::BZCloudManager* cloud() const { return world->getZCloudManager(); }

    // The loop does not stop at a match, so the last workspace with the name is kept. It returns
    // true once that workspace reports a root folder.
    bool open(const QString& workspaceName)
    {
        for (MWorkspace* each : *cloud()->getWorkspaces()) {
            if (each->getName() == workspaceName)
                workspace = each;
        }
        if (!workspace)
            return false;
        cloud()->setActiveWorkspace(workspace);
        return settleUntil([&] { return bool(workspace->getRootFolder()); });
    }

    bool enter(const MFileShared& folder)
    {
        // Any queryChildrenFinished counts, not only the one for this folder. The connection is
        // made before enterFolder so that a signal emitted during the call is caught.
        bool listed = false;
        const QMetaObject::Connection connection = QObject::connect(
            cloud(), &TRVController::BZCloudManager::queryChildrenFinished, [&listed](int, QString, TRVModel::MWeakFile) { listed = true; });
        manager->enterFolder(workspace, folder, true);
        const bool ok = settleUntil([&] { return listed; });
        // The lambda refers to the local `listed`, so the connection is dropped before the
        // function returns.
        QObject::disconnect(connection);
        return ok;
    }

    // Shows one view alone, the other hidden.
    void showOnly(QWidget* view)
    {
        // Both visibilities are set together, so the layout hands the whole window to the one view
        // that is shown.
        icons->setVisible(view == icons);
        table->setVisible(view == table);
        window->show();
        // A predicate that never holds, so this is a pause of the 300 passed in, giving the shown
        // view time to paint.
        settleUntil([] { return false; }, 300);
    }

    // The world is created first and freed last by the destructor. The views are owned by the
    // window, and `workspace` stays null until open finds one.
    std::unique_ptr<ACloudWorld> world;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<AFileManager> manager;
    ZFileListView* icons = nullptr;
    ZFileDetailView* table = nullptr;
    MWorkspace* workspace = nullptr;
    bool ready = false;
};

// Events are processed after sending, so the repaint caused by the hover happens before the caller
// saves.
void hoverAt(QWidget* viewport, const QPoint& pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QCoreApplication::processEvents();
}

} // namespace

TRV_GALLERY_PAGE(zFileViews)
{
    Gallery::PageService service;
    if (!service.start("zFileViews"))
        return;

    {
        // The first sample user. The page stops if sign-in fails or the team space is missing.
        Explorer alice(ls::Sample::user1, ls::Sample::user1Password);
        if (!alice.ready || !alice.open(QStringLiteral("Team Space")))
            return;
        const MFileShared root = alice.workspace->getRootFolder();
        // The grid is shown before the folder is entered, so it fills as the listing arrives.
        alice.showOnly(alice.icons);
        alice.enter(root);
        settleUntil([] { return false; }, 500);
        session.save(alice.window.get(), QStringLiteral("teamSpaceIcons"));

        const MFileShared drawings = childNamed(root, QStringLiteral("Drawings"));
        alice.enter(drawings);
        // Looks the file up again on every check, because the folder's children may not be listed
        // at the first check. The wait ends only when the thumbnail status is set.
        settleUntil([&] {
            const MFileShared site = childNamed(drawings, QStringLiteral("site.png"));
            return site && site->hasStatus(MFile::StatusThumbnailLoaded);
        });
        settleUntil([] { return false; }, 300);
        session.save(alice.window.get(), QStringLiteral("drawingsIcons"));

        // A folder with attributes shows one column per key.
        const MFileShared documents = childNamed(root, QStringLiteral("Documents"));
        bool added = false;
        QObject::connect(alice.cloud(), &TRVController::BZCloudManager::addAttributesFinished,
                         [&added](bool, TRVModel::MWeakFile, const QMap<QString, QString>&) { added = true; });
        // Two keys, so the table gets two attribute columns, status and author.
        alice.cloud()->updateFileAttributes(documents, {{QStringLiteral("status"), QStringLiteral("x")},
                                                        {QStringLiteral("author"), QStringLiteral("y")}});
        settleUntil([&] { return added; });
        // Connected before attributes are shown and the folder is entered, so that a query
        // answered during those calls is not missed.
        bool childrenAttributes = false;
        QObject::connect(alice.cloud(), &TRVController::BZCloudManager::childrenAttributesQueried,
                         [&childrenAttributes](TRVModel::MWeakFile) { childrenAttributes = true; });
        alice.manager->setAttributesShown(true);
        alice.showOnly(alice.table);
        alice.enter(documents);
        settleUntil([&] { return childrenAttributes; });
        settleUntil([] { return false; }, 300);
        session.save(alice.window.get(), QStringLiteral("attributesDetail"));
    }
    {
        // The second sample user, whose row buttons are the subject here.
        Explorer bob(ls::Sample::user2, ls::Sample::user2Password);
        if (!bob.ready || !bob.open(QStringLiteral("Team Space")))
            return;
        const MFileShared root = bob.workspace->getRootFolder();
        bob.showOnly(bob.table);
        bob.enter(root);
        settleUntil([] { return false; }, 300);
        // The pointer on the delete button of "notes.txt", which a member may not use.
        const QModelIndex notes = bob.manager->getFileItemModel()->indexOfFile(childNamed(root, QStringLiteral("notes.txt")));
        // qobject_cast gives null if the table uses another delegate, which also skips the hover.
        auto* delegate = qobject_cast<ZFileDetailItemDelegate*>(bob.table->itemDelegate());
        if (notes.isValid() && delegate) {
            // The button rectangle is derived from the row's visual rect, so it is in viewport
            // coordinates, which is what hoverAt expects.
            hoverAt(bob.table->viewport(),
                    delegate->operationRect(bob.table->visualRect(notes), ZFileDetailItemDelegate::Delete).center());
            session.save(bob.window.get(), QStringLiteral("memberHoverDelete"));
            hoverAt(bob.table->viewport(),
                    delegate->operationRect(bob.table->visualRect(notes), ZFileDetailItemDelegate::Download).center());
            session.save(bob.window.get(), QStringLiteral("memberHoverDownload"));
        }

        // A second open on the same Explorer replaces the active workspace.
        if (bob.open(QStringLiteral("Bob Personal"))) {
            bob.enter(bob.workspace->getRootFolder());
            // Entered before showOnly, so showOnly's pause covers the painting of the empty
            // listing.
            bob.showOnly(bob.icons);
            session.save(bob.window.get(), QStringLiteral("emptyIcons"));
            bob.showOnly(bob.table);
            session.save(bob.window.get(), QStringLiteral("emptyDetail"));
        }
    }
    // Runs after both Explorers have been destroyed.
    ACloudWorld::setDataLocation(QString());
}
