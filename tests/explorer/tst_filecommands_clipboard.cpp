// The file list's clipboard against the local service, signed in as alice: Ctrl+C and
// Ctrl+X make an in-process record that other programs cannot see, Ctrl+V copies or
// moves the recorded files into the shown folder (moves leave out names that exist and
// say so), pastes that cannot apply send nothing, and anything else on the clipboard is
// handed on for upload.

#include "tst_filecommands_common.h"

#include "FileList/AFileListMimeData.h"
#include "TestMain.h"
#include "Widgets/ZDialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

using namespace FileCommandsTest;
using Brevik::Pav::TRVStudio::AFileListMimeData;

namespace {

const char* const AddedSignal =
    SIGNAL(addFilesFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile, QList<Brevik::Pav::TRVModel::MWeakFile>));

const AFileListMimeData* clipboardRecord()
{
    return qobject_cast<const AFileListMimeData*>(QGuiApplication::clipboard()->mimeData());
}

QString titleOf(QWidget* dialog)
{
    auto* zDialog = qobject_cast<Brevik::Pav::TRVStudio::ZDialog*>(dialog);
    return zDialog ? zDialog->getTitle() : QString();
}

} // namespace

class FileClipboard : public QObject
{
    Q_OBJECT

private:
    ListFixture f;
    int mFolders = 0;

    MFileShared freshFolder(const QStringList& files)
    {
        return f.folderWith(QStringLiteral("clipboard-%1").arg(++mFolders), files);
    }

    // The copy and move requests the service saw since the last clear.
    QList<ls::RecordedRequest> transfers(const std::string& kind) const
    {
        QList<ls::RecordedRequest> found;
        for (const ls::RecordedRequest& request : f.session.service->requests()) {
            if (request.method == "POST" && request.hasQuery(kind))
                found << request;
        }
        return found;
    }

    void key(int key)
    {
        QTest::keyClick(f.detailView, Qt::Key(key), Qt::ControlModifier);
    }

    // Ctrl+V, then waits for the given number of per-file results.
    bool pasteAndWait(int results)
    {
        QSignalSpy added(f.cloud(), AddedSignal);
        key(Qt::Key_V);
        return TrvTest::waitUntil([&] { return added.size() >= results; }, kWaitMs);
    }

    bool onService(const MFileShared& folder, const QString& name) const
    {
        return !f.serviceId(folder->getPath() + QLatin1Char('/') + name).isEmpty();
    }

private slots:
    void initTestCase()
    {
        std::string error;
        QVERIFY2(f.start(&error), error.c_str());
    }

    void cleanupTestCase()
    {
        QGuiApplication::clipboard()->clear();
        f.stop();
    }

    void init()
    {
        f.session.service->clearFaults();
        f.session.service->clearRequests();
        if (f.cloud()->getActiveWorkspace() != f.team())
            f.cloud()->setActiveWorkspace(f.team());
        QCOMPARE(f.cloud()->getActiveWorkspace(), f.team());
    }

    // Ctrl+C with nothing selected keeps what the clipboard held.
    void copyOfNothingKeepsTheClipboard()
    {
        QVERIFY(freshFolder({"a.txt"}));
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        f.select({});
        key(Qt::Key_C);
        key(Qt::Key_X);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        QVERIFY(!clipboardRecord());
    }

    // Ctrl+C records the selection; other programs see no format. Ctrl+V in another
    // folder copies with the record's workspace; in the source folder it does nothing.
    void copyAndPaste()
    {
        const MFileShared source = freshFolder({"a.txt", "b.txt", "c.txt"});
        QVERIFY(source);
        f.select({"b.txt", "a.txt"});
        key(Qt::Key_C);
        const AFileListMimeData* record = clipboardRecord();
        QVERIFY(record);
        QVERIFY(record->formats().isEmpty());
        QVERIFY(record->hasFormat(QStringLiteral("AFileListMimeData")));
        QVERIFY(!record->hasFormat(QStringLiteral("text/uri-list")));
        QVERIFY(!record->isMove());
        QCOMPARE(record->getWorkspaceId(), f.team()->getId());
        QCOMPARE(record->getParentFolder().toStrongRef(), source);
        QCOMPARE(record->getFiles().size(), 2);
        QCOMPARE(record->getFiles().at(0).toStrongRef()->getFileName(), QStringLiteral("b.txt"));

        const MFileShared target = freshFolder({});
        QVERIFY(target);
        f.session.service->clearRequests();
        QVERIFY(pasteAndWait(2));
        const QList<ls::RecordedRequest> copies = transfers("copy");
        QCOMPARE(copies.size(), 2);
        for (const ls::RecordedRequest& request : copies)
            QCOMPARE(qs(request.queryValue("wsId")), f.team()->getId());
        QVERIFY(transfers("move").isEmpty());
        QCOMPARE(f.rowNames(), (QStringList{"a.txt", "b.txt"}));
        QVERIFY(onService(target, "a.txt") && onService(target, "b.txt") && onService(source, "a.txt"));
        // The record stays for another paste.
        QCOMPARE(clipboardRecord(), record);

        // Back in the source folder, shown from what is loaded: a paste there does nothing.
        QVERIFY(f.listingAfter([&] { f.manager->enterFolder(f.team(), source, false); }));
        QCOMPARE(f.cloud()->getActiveFolder().toStrongRef(), source);
        QVERIFY(record->getFiles().at(0).toStrongRef());
        f.session.service->clearRequests();
        key(Qt::Key_V);
        QCoreApplication::processEvents();
        QVERIFY(transfers("copy").isEmpty());
    }

    // A folder pasted into its own sub-folder is refused by the service; the list stays.
    void pasteIntoSubFolderOfCopiedFolder()
    {
        const MFileShared parent = freshFolder({});
        QVERIFY(parent);
        const MFileShared copied = f.makeFolder(parent, QStringLiteral("Copied"));
        QVERIFY(copied);
        const MFileShared inner = f.makeFolder(copied, QStringLiteral("Inner"));
        QVERIFY(inner);
        QVERIFY(f.enter(parent));
        f.select({"Copied"});
        key(Qt::Key_C);
        QVERIFY(clipboardRecord());

        QVERIFY(f.enter(inner));
        const QStringList before = f.rowNames();
        QSignalSpy added(f.cloud(), AddedSignal);
        key(Qt::Key_V);
        QVERIFY(TrvTest::waitUntil([&] { return !added.isEmpty(); }, kWaitMs));
        QVERIFY(!added.first().first().toBool());
        QCOMPARE(transfers("copy").size(), 1);
        QCOMPARE(f.rowNames(), before);
        QVERIFY(!onService(inner, "Copied"));
    }

    // A paste into a folder of another workspace sends the copy with the source's
    // workspace id.
    void pasteIntoAnotherWorkspace()
    {
        const MFileShared source = freshFolder({"cross.txt"});
        QVERIFY(source);
        f.select({"cross.txt"});
        key(Qt::Key_C);
        QVERIFY(clipboardRecord());

        MWorkspace* project = f.session.workspace("Project Space");
        QVERIFY(project);
        f.cloud()->setActiveWorkspace(project);
        QVERIFY(TrvTest::waitUntil([&] { return bool(project->getRootFolder()); }, kWaitMs));
        QVERIFY(f.enter(project->getRootFolder(), project));
        f.session.service->clearRequests();
        QVERIFY(pasteAndWait(1));
        const QList<ls::RecordedRequest> copies = transfers("copy");
        QCOMPARE(copies.size(), 1);
        QCOMPARE(qs(copies.first().queryValue("wsId")), f.team()->getId());
    }

    // Ctrl+X makes a move record; the paste moves the files whose names are free in the
    // target and names the last taken one (10 characters and "...").
    void cutAndPaste_data()
    {
        QTest::addColumn<QStringList>("cut");
        QTest::addColumn<QStringList>("inTarget");
        QTest::addColumn<QStringList>("moved");
        QTest::addColumn<QString>("notice");

        QTest::newRow("all free") << QStringList{"m1.txt", "m2.txt"} << QStringList{}
                                  << QStringList{"m1.txt", "m2.txt"} << QString();
        QTest::newRow("one name taken") << QStringList{"m1.txt", "m2.txt"} << QStringList{"m2.txt"}
                                        << QStringList{"m1.txt"} << "\"m2.txt\"等文件已经存在!";
        QTest::newRow("long name taken, other case")
            << QStringList{"abcdefghijk.txt", "m1.txt"} << QStringList{"ABCDEFGHIJK.txt"} << QStringList{"m1.txt"}
            << "\"abcdefghij...\"等文件已经存在!";
        QTest::newRow("ten characters kept whole") << QStringList{"abcdef.txt"} << QStringList{"abcdef.txt"}
                                                   << QStringList{} << "\"abcdef.txt\"等文件已经存在!";
        QTest::newRow("all taken, last named") << QStringList{"m1.txt", "m2.txt"} << QStringList{"m1.txt", "m2.txt"}
                                               << QStringList{} << "\"m2.txt\"等文件已经存在!";
    }

    void cutAndPaste()
    {
        QFETCH(QStringList, cut);
        QFETCH(QStringList, inTarget);
        QFETCH(QStringList, moved);
        QFETCH(QString, notice);

        const MFileShared target = freshFolder(inTarget);
        QVERIFY(target);
        const MFileShared source = freshFolder(cut);
        QVERIFY(source);
        f.select(cut);
        key(Qt::Key_X);
        const AFileListMimeData* record = clipboardRecord();
        QVERIFY(record && record->isMove());

        QVERIFY(f.enter(target));
        f.session.service->clearRequests();
        QStringList shown;
        QString title;
        {
            ModalWatch watch([&](QWidget* dialog) {
                shown = shownTexts(dialog);
                title = titleOf(dialog);
            });
            QSignalSpy added(f.cloud(), AddedSignal);
            key(Qt::Key_V);
            QCOMPARE(watch.seen(), notice.isEmpty() ? 0 : 1);
            QVERIFY(TrvTest::waitUntil([&] { return added.size() == moved.size(); }, kWaitMs));
        }
        if (!notice.isEmpty()) {
            QCOMPARE(title, QStringLiteral("移动文件"));
            QVERIFY2(shown.contains(notice), qPrintable(shown.join(" | ")));
        }
        QCOMPARE(transfers("move").size(), moved.size());
        QVERIFY(transfers("copy").isEmpty());
        for (const QString& name : moved) {
            QVERIFY(onService(target, name));
            QVERIFY(!onService(source, name));
            QVERIFY(f.rowOf(name).isValid());
        }
    }

    // Pastes of files that are gone send nothing: deleted, replaced by a new listing of
    // their folder, or from a session that ended.
    void pasteOfFilesGone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("folder listed again") << "listed again";
        QTest::newRow("logout and a new login") << "new login";
    }

    void pasteOfFilesGone()
    {
        QFETCH(QString, how);
        const MFileShared target = freshFolder({});
        QVERIFY(target);
        MFileShared source = freshFolder({"gone.txt"});
        QVERIFY(source);
        f.select({"gone.txt"});
        key(Qt::Key_C);
        QVERIFY(clipboardRecord());

        if (how == "deleted") {
            QSignalSpy deleted(f.cloud(), SIGNAL(deleteFilesFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFile,
                                                                     QList<Brevik::Pav::TRVModel::MWeakFile>)));
            f.cloud()->deleteFiles(f.team()->getId(), source, f.manager->getSelectedFiles());
            QVERIFY(TrvTest::waitUntil([&] { return !deleted.isEmpty(); }, kWaitMs));
            QVERIFY(deleted.first().first().toBool());
        } else if (how == "listed again") {
            QVERIFY(f.session.list(f.team(), source));
        } else {
            const QString targetPath = target->getPath();
            source.clear();
            f.session.world->logout();
            QVERIFY(!clipboardRecord()->getParentFolder().toStrongRef());
            QVERIFY(f.session.signIn(ls::Sample::user1, "Team Space"));
            QVERIFY(f.session.list(f.team(), f.root()));
            const MFileShared again = SignedIn::nodeAt(f.team(), {targetPath});
            QVERIFY(again);
            QVERIFY(f.enter(again));
        }
        if (how != "new login")
            QVERIFY(f.enter(target));
        QVERIFY(clipboardRecord());
        QVERIFY(!clipboardRecord()->getFiles().first().toStrongRef());
        f.session.service->clearRequests();
        key(Qt::Key_V);
        QCoreApplication::processEvents();
        QVERIFY(transfers("copy").isEmpty());
        QCOMPARE(f.model()->rowCount(), 0);
    }

    // Anything but the list's own record is handed on for upload, as it is.
    void foreignDataGoesToUpload()
    {
        QVERIFY(freshFolder({}));
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(f.local.filePath("x.txt"))});
        QGuiApplication::clipboard()->setMimeData(data);
        QList<const QMimeData*> handedOn;
        QObject::connect(f.manager.get(), &AFileManager::requestUploadFiles, f.window.get(),
                         [&](const QMimeData* mimeData) { handedOn << mimeData; });
        key(Qt::Key_V);
        QCOMPARE(handedOn.size(), 1);
        QCOMPARE(handedOn.first(), QGuiApplication::clipboard()->mimeData());
        QVERIFY(transfers("copy").isEmpty());
    }
};

TRV_TEST_MAIN(FileClipboard)
#include "tst_filecommands_clipboard.moc"
