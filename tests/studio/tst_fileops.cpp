// The shared file operations against the local service, signed in through the world:
// opening (viewer, default program or the download question), downloading through the
// save and folder dialogs into the transfer queue, share links, the web preview, and the
// file manager on a private session bus.

#include "ACloudWorld.h"
#include "AFileOperationHelper.h"
#include "BFileOpenManager.h"
#include "BFileTransferManager.h"
#include "BSyncWorker.h"
#include "BZCloudManager.h"
#include "CommandStandIn.h"
#include "LocalServiceForClient.h"
#include "MWorkspace.h"
#include "ServiceConfig.h"
#include "TestMain.h"
#include "Util/FileUtil.h"
#include "StudioSignIn.h"
#include "WaitUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

using namespace Brevik::Pav;
using TRVModel::MFile;
using TRVModel::MWeakFile;
using TRVStudio::ACloudWorld;
using TRVStudio::AFileOperationHelper;
using TRVStudio::Util::FileUtil;

namespace ls = corvela::localservice;

namespace {

// The test expects a downloaded notes.txt to hold exactly this text. It is a 26-character line
// repeated 40 times, 1040 bytes in all.
const QString NotesText = QString::fromLatin1("Notes in the root folder.\n").repeated(40);

// Runs the action on the next modal widget of type T once it is shown (looked for on
// every turn of the event loop, up to a guard). A dialog the action leaves open is
// closed. The watch ends with the returned object.
class ModalWatch
{
public:
    // Takes the timer made by whenModal. Only whenModal and moves create watches.
    explicit ModalWatch(QTimer* timer) : m_timer(timer) {}
    // The QPointer is null once the timer has fired and deleted itself. A watch whose dialog never
    // appeared stops polling here when it goes out of scope.
    ~ModalWatch() { delete m_timer.data(); }
    // The moved-from watch gives up the timer, so only one destructor deletes it.
    ModalWatch(ModalWatch&& other) noexcept : m_timer(other.m_timer) { other.m_timer.clear(); }
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

private:
    // Becomes null on its own when the timer is deleted through deleteLater after acting.
    QPointer<QTimer> m_timer;
};

template <typename T>
[[nodiscard]] ModalWatch whenModal(std::function<void(T*)> action)
{
    // Parented to the application, so the timer outlives the calling scope until the watch or its
    // own handler deletes it.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        // Any other modal widget, or none, leaves the timer polling.
        T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        // The timer is stopped before the action runs. An action that shows another modal dialog
        // spins a nested event loop, and a running timer would call the action again in it.
        timer->stop();
        timer->deleteLater();
        // The action may delete or close the dialog itself; the guard tells whether closing is
        // still needed to end its exec.
        QPointer<T> guard(modal);
        action(modal);
        if (guard && guard->isVisible())
            guard->close();
    });
    // Polling starts at 10 ms before the caller opens anything. The modal's own event loop then
    // runs the timer.
    timer->start(10);
    return ModalWatch(timer);
}

// Returns the first button whose text matches exactly, or null when none does.
QAbstractButton* buttonWithText(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// True only for an open dialog limited to folders whose mode is none of the file-picking modes.
// This is how a folder choice is told apart from a save dialog.
bool asksForFolder(const QFileDialog* dialog)
{
    const QFileDialog::FileMode mode = dialog->fileMode();
    return dialog->acceptMode() == QFileDialog::AcceptOpen && dialog->testOption(QFileDialog::ShowDirsOnly)
        && mode != QFileDialog::AnyFile && mode != QFileDialog::ExistingFile && mode != QFileDialog::ExistingFiles;
}

// An unreadable or missing file gives an empty array. A waitUntil comparing contents therefore
// keeps waiting until the full download is there.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file manager's service on the session bus, recording what it was asked to show.
class FileManagerStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Each call appends its URI list; the second D-Bus argument is ignored.
    QList<QStringList> items;
    QList<QStringList> folders;

public slots:
    // ExportAllSlots exports these slots under their own names, so they answer ShowItems and
    // ShowFolders on the interface named above.
    void ShowItems(const QStringList& uris, const QString&) { items.append(uris); }
    void ShowFolders(const QStringList& uris, const QString&) { folders.append(uris); }
};

} // namespace

class FileOperationsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ls::LocalService> m_service;
    // Runs a private dbus-daemon for the whole test case; it is stopped last in cleanupTestCase.
    QProcess m_bus;
    std::unique_ptr<ACloudWorld> m_world;
    // Parent of the dialogs the operations open.
    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<TrvTest::CommandStandIn> m_xdgMime;
    // Files found on the service in initTestCase and shared by the tests.
    QSharedPointer<MFile> m_notes;
    QSharedPointer<MFile> m_documents;
    QSharedPointer<MFile> m_drawing;
    // Made in drawingGoesToTheOpenManager and kept until cleanupTestCase, where it is released
    // before the world.
    QSharedPointer<MFile> m_drawingCopy;
    // Tests change the current directory, so it is restored at the end.
    QString m_startDir;

    TRVController::BZCloudManager* manager() const { return m_world->getZCloudManager(); }

    // Looks only at children already loaded into the folder, so listChildren must run first.
    // Returns null when no child has that name.
    QSharedPointer<MFile> childNamed(const QSharedPointer<MFile>& folder, const QString& name)
    {
        for (const QSharedPointer<MFile>& child : *folder->getChildren()) {
            if (child->getFileName() == name)
                return child;
        }
        return {};
    }

    // The spy is made before the query so a quick answer is not missed. Success needs the signal
    // within 60 s and a positive first argument.
    bool listChildren(const QString& workspaceId, const QSharedPointer<MFile>& folder)
    {
        QSignalSpy listed(manager(), SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
        manager()->queryChildren(workspaceId, folder, false, true);
        return TrvTest::waitUntil([&] { return !listed.isEmpty(); }, 60000) && listed.first().first().toInt() > 0;
    }

    // Creates the folder under the temporary directory, parents included, and returns its path.
    QString folder(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(path);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_startDir = QDir::currentPath();
        // The desktop of this test names no program for any type: no settings of the user
        // or the machine, and an xdg-mime that answers nothing (and records the question).
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
            qputenv(name, QFile::encodeName(folder(QStringLiteral("xdg/") + QLatin1String(name))));
        m_xdgMime = std::make_unique<TrvTest::CommandStandIn>(folder("bin"), "xdg-mime");
        QVERIFY(m_xdgMime->isValid());

        // A session bus of our own, where the file manager comes and goes as the test says.
        m_bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        QVERIFY(m_bus.waitForStarted());
        // The daemon writes its address as its first output line. The test waits until the line is
        // readable, then points the session bus variable at it before the world or any test
        // connection uses the bus.
        QVERIFY(TrvTest::waitUntil([&] { return m_bus.canReadLine(); }));
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());

        std::string error;
        // Failure leaves the service null and the reason in error, shown by QVERIFY2.
        m_service = TrvTest::startLocalServiceForClient(folder("service"), &error);
        QVERIFY2(m_service, error.c_str());
        // The store location and the sync time limit of 120000 ms are set before the world is
        // built.
        ACloudWorld::setDataLocation(folder("store"));
        TRVController::BSyncWorkerManger::setDefaultTimeLimit(120000);

        m_world = std::make_unique<ACloudWorld>();
        m_parent = std::make_unique<QWidget>();
        // signIn returns 0 on success.
        QCOMPARE(TrvTest::signIn(*m_world, ls::Sample::user1, ls::Sample::user1Password), 0);

        // The workspace id comes from the local service by its name. The world must already know
        // that workspace after signing in.
        TRVModel::MWorkspace* team = manager()->getWorkspaceById(QString::fromStdString(m_service->workspaceId("Team Space")));
        QVERIFY(team);
        manager()->setActiveWorkspace(team);
        QCOMPARE(manager()->getActiveWorkspace(), team);
        const QSharedPointer<MFile> root = team->getRootFolder();
        // The root is listed before childNamed can find its files; Drawings is listed in turn for
        // the drawing.
        QVERIFY(listChildren(team->getId(), root));
        m_notes = childNamed(root, "notes.txt");
        m_documents = childNamed(root, "Documents");
        const QSharedPointer<MFile> drawings = childNamed(root, "Drawings");
        QVERIFY(m_notes && m_documents && drawings);
        QVERIFY(listChildren(team->getId(), drawings));
        m_drawing = childNamed(drawings, "floor-plan.dwg");
        QVERIFY(m_drawing);
    }

    // Teardown order: the copy is released, then the world goes while the service it signed in to
    // still runs. The directory is restored, and the bus daemon is stopped last.
    void cleanupTestCase()
    {
        m_drawingCopy.reset();
        m_world.reset();
        m_service.reset();
        QDir::setCurrent(m_startDir);
        m_bus.terminate();
        m_bus.waitForFinished();
    }

    // --- opening ---------------------------------------------------------------------------

    // A drawing goes to the open manager whatever the letter case of its extension, and
    // the desktop is never asked for a program.
    void drawingGoesToTheOpenManager()
    {
        // The copy keeps the drawing's id, so the started signal must carry m_drawing's id even
        // though the name is upper case.
        m_drawingCopy = QSharedPointer<MFile>::create(*m_drawing);
        m_drawingCopy->setFileName("PLAN.DWG");
        QSignalSpy started(manager()->getFileOpenManager(), SIGNAL(downloadFileStarted(QString)));
        bool asked = false;
        // Records any modal dialog at all; none may appear while a drawing is opened.
        const ModalWatch watch = whenModal<QDialog>([&](QDialog*) { asked = true; });
        AFileOperationHelper::openFile(m_world.get(), m_parent.get(), m_drawingCopy);
        QVERIFY(!asked);
        QVERIFY(m_xdgMime->calls().isEmpty());
        QVERIFY(TrvTest::waitUntil([&] { return !started.isEmpty(); }, 60000));
        QCOMPARE(started.first().first().toString(), m_drawing->getId());
    }

    // No program for the type: the question; "下载" leads to the save dialog, which shows
    // the folder's files, offers the file's type and all files, and queues the download.
    void unknownTypeAsksAndDownloads()
    {
        // existing.txt lets the save dialog's listing be checked. The current directory is moved
        // to the target, where the save dialog must start.
        const QString target = folder("downloads/chosen");
        QFile existing(target + "/existing.txt");
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        QDir::setCurrent(target);

        QString question;
        QStringList filters;
        bool showDirsOnly = true;
        bool listsExisting = false;
        std::unique_ptr<ModalWatch> saveWatch;
        // The save dialog's watch is made inside the question's action, before clicking "下载". It
        // is already polling when the save dialog opens from that click, and it lives outside the
        // lambda so it survives it.
        const ModalWatch questionWatch = whenModal<QDialog>([&](QDialog* dialog) {
            if (auto* label = dialog->findChild<QLabel*>("contentLabel"))
                question = label->text();
            QAbstractButton* ok = buttonWithText(dialog, QStringLiteral("下载"));
            QVERIFY(ok);
            saveWatch = std::make_unique<ModalWatch>(whenModal<QFileDialog>([&](QFileDialog* save) {
                filters = save->nameFilters();
                showDirsOnly = save->testOption(QFileDialog::ShowDirsOnly);
                QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
                QCOMPARE(QDir(save->directory()).canonicalPath(), QDir(target).canonicalPath());
                QCOMPARE(save->selectedFiles().value(0), target + "/notes.txt");
                auto* model = save->findChild<QFileSystemModel*>();
                QVERIFY(model);
                // The file system model fills in the background, so the test waits for the
                // existing file to be listed.
                listsExisting = TrvTest::waitUntil([&] { return model->index(target + "/existing.txt").isValid(); });
                // Another name than the proposed notes.txt is chosen, so the download must honour
                // the dialog's choice.
                save->selectFile(target + "/mine.txt");
                static_cast<QDialog*>(save)->accept();
            }));
            ok->click();
        });
        QSignalSpy added(manager()->getFileTransferManager(),
                         SIGNAL(transferItemAdded(Brevik::Pav::TRVModel::MFileTransferItem*)));
        AFileOperationHelper::openFile(m_world.get(), m_parent.get(), m_notes);
        QCOMPARE(question, QStringLiteral("未检测到关联应用，\n是否选择下载文件到本地？"));
        // The recorded xdg-mime call shows the desktop was asked for the default program of
        // text/plain.
        QVERIFY(m_xdgMime->calls().contains(QStringList{"query", "default", "text/plain"}));
        QCOMPARE(filters, (QStringList{"TXT 文件 (*.txt)", "所有文件 (*.*)"}));
        QVERIFY(!showDirsOnly);
        QVERIFY(listsExisting);
        QCOMPARE(added.count(), 1);
        // The queued download must produce the full notes text at the chosen path within 60 s.
        QVERIFY(TrvTest::waitUntil([&] { return fileContent(target + "/mine.txt") == NotesText.toLatin1(); }, 60000));
        // The current directory is still the target after the whole flow.
        QCOMPARE(QDir::current().canonicalPath(), QDir(target).canonicalPath());
    }

    void cancelledQuestionQueuesNothing()
    {
        // Rejecting the download question must end the flow before anything is queued.
        const ModalWatch watch = whenModal<QDialog>([](QDialog* dialog) { dialog->reject(); });
        QSignalSpy added(manager()->getFileTransferManager(),
                         SIGNAL(transferItemAdded(Brevik::Pav::TRVModel::MFileTransferItem*)));
        AFileOperationHelper::openFile(m_world.get(), m_parent.get(), m_notes);
        QCOMPARE(added.count(), 0);
    }

    void cancelledSaveDialogQueuesNothing()
    {
        // Cancelling the save dialog must leave the current directory as it was and queue nothing.
        const QString before = QDir::currentPath();
        bool saveShown = false;
        const ModalWatch watch = whenModal<QFileDialog>([&](QFileDialog* save) {
            saveShown = true;
            save->reject();
        });
        QSignalSpy added(manager()->getFileTransferManager(),
                         SIGNAL(transferItemAdded(Brevik::Pav::TRVModel::MFileTransferItem*)));
        AFileOperationHelper::downloadFiles(m_world.get(), m_parent.get(), {m_notes});
        QVERIFY(saveShown);
        QCOMPARE(added.count(), 0);
        QCOMPARE(QDir::currentPath(), before);
    }

    // A name that is not one plain path component is not proposed.
    void unsafeNameIsNotProposed()
    {
        // A copy with the same id but a name holding a parent-folder step.
        auto odd = QSharedPointer<MFile>::create(*m_notes);
        odd->setFileName("../escape.txt");
        const QString here = folder("downloads/odd");
        QDir::setCurrent(here);
        QString proposed = "unset";
        const ModalWatch watch = whenModal<QFileDialog>([&](QFileDialog* save) {
            proposed = save->selectedFiles().value(0);
            save->reject();
        });
        AFileOperationHelper::downloadFiles(m_world.get(), m_parent.get(), {odd});
        // The proposed path holds no part of the odd name.
        QVERIFY2(!proposed.contains("escape"), qPrintable(proposed));
    }

    // A folder, or several files, ask for a target folder.
    void folderAsksForAFolder()
    {
        const QString target = folder("downloads/folder");
        bool folderAsked = false;
        const ModalWatch watch = whenModal<QFileDialog>([&](QFileDialog* dialog) {
            folderAsked = asksForFolder(dialog);
            // Both the directory and the selection are set to the target before accepting, so the
            // chosen folder is the target.
            dialog->setDirectory(target);
            dialog->selectFile(target);
            static_cast<QDialog*>(dialog)->accept();
        });
        AFileOperationHelper::downloadFiles(m_world.get(), m_parent.get(), {m_documents});
        QVERIFY(folderAsked);
        // The folder's subfolders are listed and queued after its first file arrives: wait for the
        // whole tree, so no item of this download is added during a later test.
        QVERIFY(TrvTest::waitUntil(
            [&] {
                // Each nested file must exist and no transfer may remain unfinished.
                return QFile::exists(target + "/Documents/readme.txt")
                       && QFile::exists(target + "/Documents/Reports/summary.pdf")
                       && QFile::exists(target + "/Documents/Reports/2023/q1.txt")
                       && manager()->getFileTransferManager()->getUnfinishedItems().isEmpty();
            },
            60000));
    }

    // An expired file still gets the folder question, but nothing may be queued for it.
    void nothingToDownloadFromGoneFiles()
    {
        MWeakFile gone;
        {
            auto file = QSharedPointer<MFile>::create(*m_notes);
            gone = file;
        }
        bool folderAsked = false;
        const ModalWatch watch = whenModal<QFileDialog>([&](QFileDialog* dialog) {
            folderAsked = asksForFolder(dialog);
            dialog->setDirectory(m_dir.path());
            dialog->selectFile(m_dir.path());
            static_cast<QDialog*>(dialog)->accept();
        });
        QSignalSpy added(manager()->getFileTransferManager(),
                         SIGNAL(transferItemAdded(Brevik::Pav::TRVModel::MFileTransferItem*)));
        AFileOperationHelper::downloadFiles(m_world.get(), m_parent.get(), {gone});
        QVERIFY(folderAsked);
        QCOMPARE(added.count(), 0);
    }

    // --- share links -------------------------------------------------------------------------

    // Files gone from the tree are left out; with none alive nothing is sent.
    void shareLinkSkipsGoneFiles()
    {
        MWeakFile gone;
        {
            auto file = QSharedPointer<MFile>::create(*m_notes);
            file->setId("gone-id");
            gone = file;
        }
        // Recorded requests are cleared, so only this test's posts are counted.
        m_service->clearRequests();
        QSignalSpy created(manager(), SIGNAL(createShareLinkFinished(bool, QString,
                                                                     Brevik::Pav::TRVModel::MWeakFileShareLink)));
        // With only an expired file, no request and no finished signal are expected. The second
        // call sends one post that names the live file alone.
        AFileOperationHelper::createShareLink(m_world.get(), {gone});
        AFileOperationHelper::createShareLink(m_world.get(), {gone, m_notes});
        QVERIFY(TrvTest::waitUntil([&] { return !created.isEmpty(); }, 60000));
        // A true first argument marks the share link as created.
        QVERIFY(created.first().first().toBool());
        int posts = 0;
        for (const ls::RecordedRequest& request : m_service->requests()) {
            if (request.method == "POST" && request.path.find("/shares") != std::string::npos) {
                ++posts;
                QVERIFY(request.body.find(m_notes->getId().toStdString()) != std::string::npos);
                QVERIFY(request.body.find("gone-id") == std::string::npos);
            }
        }
        // Exactly one post to a path containing "/shares", and one finished signal.
        QCOMPARE(posts, 1);
        QCOMPARE(created.count(), 1);
    }

    // --- web preview --------------------------------------------------------------------------

    void previewOpensTheSignedInPage()
    {
        TrvTest::CommandStandIn xdgOpen(folder("bin-open"), "xdg-open");
        QVERIFY(xdgOpen.isValid());
        auto odd = QSharedPointer<MFile>::create(*m_notes);
        // A slash and a space in the id check the encoding. The expected page path holds them as
        // "a%2Fb%20c", and that whole address is encoded again as the target_url value.
        odd->setId("a/b c");
        auto folderCopy = QSharedPointer<MFile>::create(*m_documents);
        m_service->clearRequests();
        // A folder has no preview: only the file's page opens.
        AFileOperationHelper::previewFile(m_world.get(), folderCopy);
        AFileOperationHelper::previewFile(m_world.get(), odd);
        QVERIFY(xdgOpen.waitForCalls(1, 60000));
        const QList<QStringList> calls = xdgOpen.calls();
        QCOMPARE(calls.size(), 1);
        // The opened address is passed as a single argument.
        QCOMPARE(calls.first().size(), 1);
        const QString target = ServiceConfig::baseUrl(ServiceConfig::Host::Collaboration)
            + "/document/id/file/a%2Fb%20c?preview";
        const QString opened = calls.first().first();
        QVERIFY2(opened.contains("&target_url=" + QString::fromLatin1(QUrl::toPercentEncoding(target))),
                 qPrintable(opened));
    }

    // --- file manager ---------------------------------------------------------------------------

    void showInExplorerAsksTheFileManager()
    {
        // A space and a "#" in the name check that the file manager gets a fully encoded URI,
        // ending in "my%20plan%20%231.dwg".
        TrvTest::CommandStandIn xdgOpen(folder("bin-show"), "xdg-open");
        QVERIFY(xdgOpen.isValid());
        const QString shown = folder("show");
        const QString path = shown + "/my plan #1.dwg";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        FileManagerStandIn standIn;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "file-manager");
            QVERIFY(bus.isConnected());
            QVERIFY(bus.registerObject("/org/freedesktop/FileManager1", &standIn, QDBusConnection::ExportAllSlots));
            QVERIFY(bus.registerService("org.freedesktop.FileManager1"));

            // A missing path asks nobody; the call after it is the only one that arrives.
            FileUtil::showInExplorer(shown + "/missing.dwg");
            FileUtil::showInExplorer(path);
            QVERIFY(TrvTest::waitUntil([&] { return !standIn.items.isEmpty(); }));
            QCOMPARE(standIn.items, (QList<QStringList>{{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)}}));
            QVERIFY(standIn.items.first().first().endsWith("/my%20plan%20%231.dwg"));

            // A folder path is shown through ShowFolders, not ShowItems.
            FileUtil::showInExplorer(shown);
            QVERIFY(TrvTest::waitUntil([&] { return !standIn.folders.isEmpty(); }));
            QCOMPARE(standIn.folders, (QList<QStringList>{{QUrl::fromLocalFile(shown).toString(QUrl::FullyEncoded)}}));

            // Unregistering the service and dropping the connection leave no file manager on the
            // bus for the next part.
            bus.unregisterService("org.freedesktop.FileManager1");
            bus.unregisterObject("/org/freedesktop/FileManager1");
        }
        QDBusConnection::disconnectFromBus("file-manager");
        // While the file manager answered, xdg-open was never used.
        QVERIFY(xdgOpen.calls().isEmpty());

        // Without a file manager the folder is opened, never the file.
        FileUtil::showInExplorer(shown + "/missing.dwg");
        FileUtil::showInExplorer(path);
        QVERIFY(xdgOpen.waitForCalls(1));
        // xdg-open gets only the file's containing folder, once; the missing path still asks
        // nobody.
        QCOMPARE(xdgOpen.calls(), (QList<QStringList>{{shown}}));
        QCOMPARE(standIn.items.size(), 1);
    }

    // --- names ----------------------------------------------------------------------------------

    void truncateFileName_data()
    {
        // Called with 5 and 4, the base name keeps its first 5 and last 4 characters. A base of up
        // to 9 characters is left as it is: "123456789" stays and "1234567890" becomes
        // "12345...7890".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << "report.txt" << "report.txt";
        QTest::newRow("nine characters") << "123456789.pdf" << "123456789.pdf";
        QTest::newRow("ten characters") << "1234567890.pdf" << "12345...7890.pdf";
        QTest::newRow("twenty-one characters") << "abcdefghijklmnopqrstu.dwg" << "abcde...rstu.dwg";
        // Both suffixes of ".tar.gz" stay whole after the shortened base.
        QTest::newRow("two suffixes kept") << "abcdefghijklmnopqrstu.tar.gz" << "abcde...rstu.tar.gz";
        QTest::newRow("no suffix: no dot") << "abcdefghijklmnopqrstu" << "abcde...rstu";
        // The folder part is dropped only when the name is shortened; "dir/short.txt" comes back
        // unchanged.
        QTest::newRow("folders dropped when shortened") << "dir/abcdefghijklmnopqrstu.txt" << "abcde...rstu.txt";
        QTest::newRow("folders kept when unchanged") << "dir/short.txt" << "dir/short.txt";
        // Counted in characters, not bytes: twelve characters keep five at the start and four at
        // the end.
        QTest::newRow("chinese") << QString::fromUtf8("一二三四五六七八九十甲乙.dwg")
                                 << QString::fromUtf8("一二三四五...九十甲乙.dwg");
        QTest::newRow("empty") << "" << "";
    }

    void truncateFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(FileUtil::truncateFileName(name, 5, 4), expected);
    }

    // Operations without what they need do nothing and ask nothing.
    void missingPiecesDoNothing()
    {
        bool asked = false;
        const ModalWatch watch = whenModal<QDialog>([&](QDialog*) { asked = true; });
        // Each call lacks one thing: the world, the parent widget, a live file, or a non-empty
        // list. None of them may open a dialog.
        AFileOperationHelper::openFile(nullptr, m_parent.get(), m_notes);
        AFileOperationHelper::openFile(m_world.get(), nullptr, m_notes);
        AFileOperationHelper::openFile(m_world.get(), m_parent.get(), MWeakFile());
        AFileOperationHelper::downloadFiles(m_world.get(), nullptr, {m_notes});
        AFileOperationHelper::downloadFiles(m_world.get(), m_parent.get(), {});
        AFileOperationHelper::downloadFiles(nullptr, m_parent.get(), {m_notes});
        AFileOperationHelper::createShareLink(nullptr, {m_notes});
        AFileOperationHelper::previewFile(nullptr, m_notes);
        QVERIFY(!asked);
    }
};

TRV_TEST_MAIN(FileOperationsTest)
#include "tst_fileops.moc"
