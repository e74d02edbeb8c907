// Local files dropped on the all-files page or pasted into its list, signed in against the
// local service: which URLs count as local files, the order of the uploads, the folders
// that refuse them, and the keys that paste.

#include "BFileTransferManager.h"
#include "Explorer/AFileExplorer.h"
#include "Explorer/AFileExplorerManager.h"
#include "ExplorerFixture.h"
#include "FileList/AFileManager.h"
#include "MFileTransferItem.h"
#include "TestMain.h"
#include "Widgets/ZFileDetailView.h"
#include "Widgets/ZFileDropWidget.h"
#include "Widgets/ZFileListView.h"

#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

using namespace Brevik::Pav;
using namespace ExplorerTest;
using TRVModel::MFileTransferItem;
using TRVStudio::AFileExplorer;
using TRVStudio::AFileExplorerManager;

namespace {

// Creates the parent folders first, so nested names such as "folder/inner.txt" work. Returns true
// only when the file opened, was truncated and took every byte.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The caller owns the returned object. setUrls fills the URI list format, the one that
// localPathsOf reads before the copied list.
QMimeData* uriList(const QList<QUrl>& urls)
{
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

QMimeData* copiedFiles(const QByteArray& action, const QList<QUrl>& urls)
{
    QByteArray list = action;
    for (const QUrl& url : urls)
        list += '\n' + url.toEncoded();
    auto* data = new QMimeData;
    data->setData(QStringLiteral("x-special/gnome-copied-files"), list);
    return data;
}

// What a drag from a file manager delivers: the enter, then the drop, both at the centre.
// False when the target did not take the enter or the drop (the drag's source then
// takes the files for refused).
bool dropOn(QWidget* target, const QMimeData* data)
{
    // Both events go to the same point, the target's centre, as in a single drag.
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused enter sends no drop at all, as in a real drag.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(centre, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace

// All cases share one page on one signed-in world, and open replaces both. mQueued records every
// queued upload by local path, in queue order. init waits for earlier uploads to settle before it
// clears the list.
class ExplorerDropsTest : public QObject
{
    Q_OBJECT

private:
    SignedIn mSignedIn;
    QTemporaryDir mLocal;
    // Owns the window; resetting it destroys the page built inside it, so mExplorer must be
    // cleared along with it.
    std::unique_ptr<QWidget> mWindow;
    AFileExplorer* mExplorer = nullptr;
    QStringList mQueued;

    QString local(const QString& name) const { return mLocal.filePath(name); }
    BZCloudManager* cloud() const { return mSignedIn.cloud(); }
    // Null-safe only after open has built the page; it finds the first drop widget among the
    // explorer's children.
    QWidget* pane() const { return mExplorer->findChild<TRVStudio::ZFileDropWidget*>(); }

    // A new page on a new world, signed in as the user into the workspace.
    bool open(const char* user, const char* workspace)
    {
        // The old window and its page go before makeWorld replaces the world they were built on.
        mWindow.reset();
        mExplorer = nullptr;
        mSignedIn.makeWorld();
        mWindow = std::make_unique<QWidget>();
        mWindow->resize(900, 500);
        mExplorer = new AFileExplorer(mSignedIn.world.get(), mWindow.get(), mWindow.get());
        mExplorer->resize(900, 500);
        mExplorer->setContentViewMode(false);
        mWindow->show();
        // Each item the queue takes, by its local path, in order.
        mQueued.clear();
        // Connected after makeWorld, so it watches the new world's transfer manager and not the
        // one from a previous open.
        connect(cloud()->getFileTransferManager(), &TRVController::BFileTransferManager::transferItemAdded, this,
                [this](MFileTransferItem* item) { mQueued << item->getLocalPath(); });
        if (!mSignedIn.signIn(user, workspace))
            return false;
        // The root is listed and active: its privileges are known.
        return TrvTest::waitUntil([&] {
            const MFileShared active = cloud()->getActiveFolder().toStrongRef();
            return active && !active->getParent() && !active->getPrivileges().isEmpty();
        });
    }

    // Lets the queue take what it was handed and the uploads end, so that one case's
    // uploads do not run into the next.
    bool settled()
    {
        // Only queued or running items hold the wait. Finished, failed or other statuses pass, and
        // an empty list counts as settled at once.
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
        QVERIFY(writeFile(local(QStringLiteral("first.txt")), "first"));
        QVERIFY(writeFile(local(QStringLiteral("second.txt")), "second"));
        QVERIFY(writeFile(local(QStringLiteral("folder/inner.txt")), "inner"));
        // A non-ASCII name with a space, so its file URL carries percent-encoded bytes that must
        // decode back to this path.
        QVERIFY(writeFile(local(QStringLiteral("名字 with space.txt")), "named"));
        // A symbolic link to first.txt; the case further down expects it kept under the link's own
        // path.
        QVERIFY(QFile::link(local(QStringLiteral("first.txt")), local(QStringLiteral("link-to-first.txt"))));
        // A named pipe with mode 0600, a local path that is neither file nor folder. mkfifo
        // returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(local(QStringLiteral("pipe"))).constData(), 0600), 0);
        QVERIFY(open(ls::Sample::user1, "Alice Personal"));
    }

    void cleanupTestCase()
    {
        mWindow.reset();
        mSignedIn.stop();
    }

    void init()
    {
        // Uploads started by the previous case must end first, or they would show up in this
        // case's queue.
        QVERIFY(settled());
        mQueued.clear();
        // Resets the recorded requests, so per-case counts such as the one for example.org start
        // at zero.
        mSignedIn.service->clearRequests();
    }

    void localPaths_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("paths");
        const QString first = local(QStringLiteral("first.txt"));
        const QString second = local(QStringLiteral("second.txt"));
        const QString folder = local(QStringLiteral("folder"));
        const QString named = local(QStringLiteral("名字 with space.txt"));
        const QString fileUrl = QUrl::fromLocalFile(first).toString();
        // The web address sits between the two local files, so the row checks both that it is
        // dropped and that second comes before first.
        QTest::newRow("uri-list, order kept, web address left out")
            << "uri" << QStringList{QUrl::fromLocalFile(second).toString(), "https://example.org/x.txt", fileUrl}
            << QStringList{second, first};
        QTest::newRow("a folder and an encoded name")
            << "uri" << QStringList{QUrl::fromLocalFile(folder).toString(), QUrl::fromLocalFile(named).toString()}
            << QStringList{folder, named};
        QTest::newRow("localhost") << "uri" << QStringList{"file://localhost" + first} << QStringList{first};
        QTest::newRow("another host") << "uri" << QStringList{"file://otherhost" + first} << QStringList();
        QTest::newRow("FIFO") << "uri" << QStringList{QUrl::fromLocalFile(local(QStringLiteral("pipe"))).toString()}
                              << QStringList();
        // A character device is refused, like the pipe.
        QTest::newRow("device") << "uri" << QStringList{"file:///dev/zero"} << QStringList();
        QTest::newRow("missing") << "uri" << QStringList{QUrl::fromLocalFile(local("gone.txt")).toString()}
                                 << QStringList();
        QTest::newRow("link to a file")
            << "uri" << QStringList{QUrl::fromLocalFile(local(QStringLiteral("link-to-first.txt"))).toString()}
            << QStringList{local(QStringLiteral("link-to-first.txt"))};
        QTest::newRow("copied") << "copy" << QStringList{fileUrl, QUrl::fromLocalFile(second).toString()}
                                << QStringList{first, second};
        QTest::newRow("cut") << "cut" << QStringList{fileUrl} << QStringList{first};
        // No action word leaves the list starting with a newline. It is refused, as is the unknown
        // action "link".
        QTest::newRow("copied list without its action") << "" << QStringList{fileUrl} << QStringList();
        QTest::newRow("copied list with another action") << "link" << QStringList{fileUrl} << QStringList();
    }

    void localPaths()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, paths);
        QList<QUrl> list;
        for (const QString& url : urls)
            list << QUrl(url);
        // "uri" selects a URI list; any other format string becomes the action word of a copied
        // list.
        std::unique_ptr<QMimeData> data(format == "uri" ? uriList(list) : copiedFiles(format.toLatin1(), list));
        QCOMPARE(AFileExplorerManager::localPathsOf(data.get()), paths);
    }

    void uriListComesFirst()
    {
        // A file manager that offers both: the URI list is read, the copied list not.
        std::unique_ptr<QMimeData> data(copiedFiles("copy", {QUrl::fromLocalFile(local("second.txt"))}));
        // Adds a URI list next to the copied list on the same object. Only first.txt comes back,
        // so the copied list was not read.
        data->setUrls({QUrl::fromLocalFile(local("first.txt"))});
        QCOMPARE(AFileExplorerManager::localPathsOf(data.get()), QStringList{local("first.txt")});
        QVERIFY(AFileExplorerManager::localPathsOf(nullptr).isEmpty());
    }

    void dropUploadsInOrder_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("pane") << "pane";
        QTest::newRow("icon view") << "icon";
        QTest::newRow("detail view") << "detail";
    }

    void dropUploadsInOrder()
    {
        QFETCH(QString, target);
        // The views get drag events on their viewports, so those are the targets, alongside the
        // drop pane itself.
        QWidget* widget = target == "pane" ? pane()
            : target == "icon"             ? mExplorer->getFileListView()->viewport()
                                           : mExplorer->getFileDetailView()->viewport();
        const QString second = local(QStringLiteral("second.txt"));
        const QString first = local(QStringLiteral("first.txt"));
        std::unique_ptr<QMimeData> data(uriList(
            {QUrl::fromLocalFile(second), QUrl(QStringLiteral("https://example.org/a.txt")), QUrl::fromLocalFile(first)}));
        QVERIFY(dropOn(widget, data.get()));
        // The queue took the files in drop order, with the web address skipped.
        QCOMPARE(mQueued, (QStringList{second, first}));
        QVERIFY(settled());
        // Nothing was ever requested from the web address's host.
        QCOMPARE(mSignedIn.requests("", "example.org"), 0);
    }

    void viewsKeepTheirOwnDrags()
    {
        // Data without URLs is not a drop of files: the pane does not take it, the views
        // handle it as before.
        auto* data = new QMimeData;
        data->setText(QStringLiteral("plain"));
        // Frees the data when the case ends; the raw pointer is what the drops are given.
        std::unique_ptr<QMimeData> owner(data);
        QVERIFY(!dropOn(pane(), data));
        // The result is ignored: the view may take or refuse plain text. The case only checks that
        // nothing was queued.
        dropOn(mExplorer->getFileDetailView()->viewport(), data);
        QVERIFY(mQueued.isEmpty());
    }

    void dropOfAFolderWithALinkToItsParent()
    {
        const QString folder = local(QStringLiteral("looping"));
        QVERIFY(writeFile(folder + QStringLiteral("/a.txt"), "a"));
        QVERIFY(writeFile(folder + QStringLiteral("/sub/b.txt"), "b"));
        // sub/parent links back to the folder itself, so a walk that followed links would never
        // end. The expected list holds only the two real files.
        QVERIFY(QFile::link(folder, folder + QStringLiteral("/sub/parent")));
        std::unique_ptr<QMimeData> data(uriList({QUrl::fromLocalFile(folder)}));
        mExplorer->slotFilesDropped(data.get());
        // Sorted, because the case does not fix the order in which a folder is walked.
        mQueued.sort();
        QCOMPARE(mQueued, (QStringList{folder + QStringLiteral("/a.txt"), folder + QStringLiteral("/sub/b.txt")}));
    }

    void pasteFromAFileManager_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("uri-list") << "uri";
        QTest::newRow("copied") << "copy";
        QTest::newRow("cut") << "cut";
    }

    void pasteFromAFileManager()
    {
        QFETCH(QString, format);
        const QString first = local(QStringLiteral("first.txt"));
        const QList<QUrl> urls{QUrl::fromLocalFile(first)};
        // QClipboard takes ownership of the mime data, so nothing here frees it.
        QGuiApplication::clipboard()->setMimeData(format == "uri" ? uriList(urls)
                                                                  : copiedFiles(format.toLatin1(), urls));
        QWidget* view = mExplorer->getFileDetailView();
        view->setFocus();
        // Ctrl+V on the focused detail view pastes the clipboard's local files as uploads.
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(mQueued, QStringList{first});
        // A cut from a file manager never removes the local file.
        QVERIFY(QFileInfo::exists(first));

        // Ctrl+Shift+C is no copy, and no paste either.
        mQueued.clear();
        // The clipboard still holds first.txt, so an empty queue shows this key combination pastes
        // nothing.
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(mQueued.isEmpty());
        // Cleared so that no later case pastes these files.
        QGuiApplication::clipboard()->clear();
    }

    void refusedFolders_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<bool>("noWorkspace");
        // bob's root in Team Space lacks create; the check below confirms it before the drop.
        QTest::newRow("bob in a folder without create") << "bob" << "Team Space" << false;
        QTest::newRow("no workspace") << "alice" << "Alice Personal" << true;
    }

    void refusedFolders()
    {
        QFETCH(QString, user);
        QFETCH(QString, workspace);
        QFETCH(bool, noWorkspace);
        // Each row opens a new world as its own user.
        QVERIFY(open(user.toLatin1().constData(), workspace.toLatin1().constData()));
        if (noWorkspace) {
            cloud()->setActiveWorkspace(nullptr);
            QVERIFY(!cloud()->getActiveWorkspace());
        } else {
            QVERIFY(!cloud()->getActiveFolder().toStrongRef()->hasPrivilege(MFile::PrivilegeCreate));
        }
        std::unique_ptr<QMimeData> data(uriList({QUrl::fromLocalFile(local(QStringLiteral("first.txt")))}));
        // The pane still takes the drop, so the drag source sees it accepted, yet nothing may be
        // queued.
        QVERIFY(dropOn(pane(), data.get()));
        // With no workspace, a direct upload call must queue nothing either.
        if (noWorkspace)
            mExplorer->getManager()->uploadFiles({local(QStringLiteral("first.txt"))});
        QCOMPARE(mQueued, QStringList());
        // Later cases expect alice in her personal workspace, as initTestCase left things.
        QVERIFY(open(ls::Sample::user1, "Alice Personal"));
    }
};

TRV_TEST_MAIN(ExplorerDropsTest)
#include "tst_explorerdrops.moc"
