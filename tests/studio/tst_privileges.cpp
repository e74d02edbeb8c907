// Privilege answers of the file views, from privilege words set by hand and from the
// words the service grants to a member of a workspace.

#include "ACloudWorld.h"
#include "AFilePrivilegeHelper.h"
#include "BZCloudManager.h"
#include "BSyncWorker.h"
#include "LocalServiceForClient.h"
#include "TestMain.h"
#include "StudioSignIn.h"
#include "WaitUntil.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace Brevik::Pav;
using TRVModel::MFile;
using TRVModel::MWeakFile;
using TRVStudio::ACloudWorld;
using TRVStudio::AFilePrivilegeHelper;

namespace {

// canPreview, canDownload, canDelete, canShare, canRename, canCreate.
QVector<bool> answers(AFilePrivilegeHelper& helper, const MWeakFile& file)
{
    // The helper takes a weak pointer, so a shared pointer passed in converts to one without
    // keeping the file alive any longer.
    return {helper.canPreview(file), helper.canDownload(file), helper.canDelete(file),
            helper.canShare(file),   helper.canRename(file),   helper.canCreate(file)};
}

QVector<bool> all(bool value)
{
    // Six values, one for each answer in the order of answers().
    return QVector<bool>(6, value);
}

} // namespace

class PrivilegesTest : public QObject
{
    Q_OBJECT

private slots:
    void answersFollowTheWords_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QVector<bool>>("expected");
        const QStringList every{"view", "download", "create", "update", "delete", "grant"};
        QTest::newRow("file with every word") << false << every << all(true);
        // A folder never offers preview, even with every word.
        QTest::newRow("folder with every word: no preview")
            << true << every << QVector<bool>{false, true, true, true, true, true};
        // Download alone also allows share, while preview still needs view.
        QTest::newRow("download without view: share follows download")
            << false << QStringList{"download"} << QVector<bool>{false, true, false, true, false, false};
        QTest::newRow("view only") << false << QStringList{"view"}
                                   << QVector<bool>{true, false, false, false, false, false};
        // Grant on its own unlocks none of the six answers.
        QTest::newRow("grant only") << false << QStringList{"grant"} << all(false);
        QTest::newRow("no words") << false << QStringList{} << all(false);
        // Update maps to rename and create maps to create, and for this folder nothing else
        // follows.
        QTest::newRow("update and create") << true << QStringList{"update", "create"}
                                           << QVector<bool>{false, false, false, false, true, true};
        QTest::newRow("delete") << false << QStringList{"delete"}
                                << QVector<bool>{false, false, true, false, false, false};
    }

    void answersFollowTheWords()
    {
        QFETCH(bool, folder);
        QFETCH(QStringList, words);
        QFETCH(QVector<bool>, expected);
        // Each row uses a new file, so words from one row cannot leak into the next.
        auto file = QSharedPointer<MFile>::create();
        file->setIsFolder(folder);
        file->setPrivileges(words);
        AFilePrivilegeHelper helper;
        QCOMPARE(answers(helper, file), expected);
    }

    void goneFileIsRefusedEverything()
    {
        AFilePrivilegeHelper helper;
        MWeakFile weak;
        {
            auto file = QSharedPointer<MFile>::create();
            // Without "grant" the file still gets all six answers, so share does not depend on
            // grant.
            file->setPrivileges({"view", "download", "create", "update", "delete"});
            weak = file;
            QCOMPARE(answers(helper, weak), all(true));
        }
        // Once the scope ends the file is destroyed, the weak pointer expires, and every answer
        // becomes false, just as for a default weak pointer.
        QCOMPARE(answers(helper, weak), all(false));
        QCOMPARE(answers(helper, MWeakFile()), all(false));
    }

    // Managers override single answers and are used through the base.
    void answersAreOverridable()
    {
        // Only canDelete is overridden, and it is called through a base pointer, so the answer
        // comes from the override.
        struct NoDelete : AFilePrivilegeHelper {
            bool canDelete(const MWeakFile&) override { return false; }
        };
        std::unique_ptr<AFilePrivilegeHelper> helper = std::make_unique<NoDelete>();
        auto file = QSharedPointer<MFile>::create();
        file->setPrivileges({"view", "download", "create", "update", "delete"});
        QCOMPARE(answers(*helper, file), (QVector<bool>{true, true, false, true, true, true}));
    }

    // A member who may only download in a workspace: the words the service grants make
    // delete, rename and create unavailable.
    void downloadMemberOfAWorkspace()
    {
        QTemporaryDir data;
        QTemporaryDir store;
        QVERIFY(data.isValid() && store.isValid());
        // Each run gets its own service and store in fresh temporary directories.
        auto service = TrvTest::startLocalServiceForClient(data.path());
        QVERIFY(service);
        // Set before the world is constructed.
        ACloudWorld::setDataLocation(store.path());
        TRVController::BSyncWorkerManger::setDefaultTimeLimit(120000);

        ACloudWorld world;
        TRVController::BZCloudManager& manager = *world.getZCloudManager();
        QCOMPARE(TrvTest::signIn(world, corvela::localservice::Sample::user2,
                                 corvela::localservice::Sample::user2Password),
                 0);

        TRVModel::MWorkspace* team = manager.getWorkspaceById(QString::fromStdString(service->workspaceId("Team Space")));
        QVERIFY(team);
        manager.setActiveWorkspace(team);
        const MWeakFile root = team->getRootFolder();

        QSignalSpy children(&manager, SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
        // The test lists the root itself, since there is no file manager here.
        manager.queryChildren(team->getId(), root, false, true);
        QVERIFY(TrvTest::waitUntil([&] { return !children.isEmpty(); }, 60000));
        // The listing's first signal argument must be positive before the children are read.
        QVERIFY(children.first().first().toInt() > 0);

        const QSharedPointer<MFile> folder = root.toStrongRef();
        QVERIFY(folder);
        MWeakFile notes;
        // If several children were named notes.txt, the last one would win.
        for (const QSharedPointer<MFile>& child : *folder->getChildren()) {
            if (child->getFileName() == QLatin1String("notes.txt"))
                notes = child;
        }
        QVERIFY(notes.toStrongRef());
        AFilePrivilegeHelper helper;
        QVERIFY(helper.canDownload(notes));
        QVERIFY(!helper.canDelete(notes));
        QVERIFY(!helper.canRename(notes));
        // Create is asked of the root folder, where new files would go.
        QVERIFY(!helper.canCreate(root));
    }
};

TRV_TEST_MAIN(PrivilegesTest)
#include "tst_privileges.moc"
