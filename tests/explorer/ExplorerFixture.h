#pragma once

// The explorer tests' common ground: the local service in-process, the client pointed at
// it with a private store, a world signed in by token through the real cloud manager,
// and a desktop fake that records what the shell was asked to show.

#include "ACloudWorld.h"
#include "BSyncWorker.h"
#include "BZCloudManager.h"
#include "IDesktopPlatform.h"
#include "LocalServiceForClient.h"
#include "MFile.h"
#include "MWorkspace.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QList>
#include <QMutex>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <string>

namespace ExplorerTest {

namespace ls = corvela::localservice;
using Brevik::Pav::TRVController::BZCloudManager;
using Brevik::Pav::TRVModel::MFile;
using Brevik::Pav::TRVModel::MWeakFile;
using Brevik::Pav::TRVModel::MWorkspace;
using Brevik::Pav::TRVStudio::ACloudWorld;
using MFileShared = QSharedPointer<MFile>;

// A guard against a hung test, not a timing assertion.
constexpr int kWaitMs = 60000;

inline QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// Records the shell calls instead of making them; installed for its lifetime.
class RecordingDesktop : public Brevik::Pav::Platform::IDesktopPlatform
{
public:
    RecordingDesktop() { Brevik::Pav::Platform::setDesktopPlatform(this); }
    ~RecordingDesktop() override { Brevik::Pav::Platform::setDesktopPlatform(nullptr); }
    RecordingDesktop(const RecordingDesktop&) = delete;
    RecordingDesktop& operator=(const RecordingDesktop&) = delete;

    bool hasAssociatedApplication(const QString&) const override { return true; }
    FileHold fileHold(const QString&) const override { return FileHold::Free; }
    bool showInFolder(const QString& path) const override
    {
        QMutexLocker lock(&mMutex);
        mShown << path;
        return !mRefusing;
    }
    // A program took the file and left it unchanged (none could, while refusing opens).
    OpenOutcome openWithDefaultApplication(const QString& path) const override
    {
        QMutexLocker lock(&mMutex);
        mOpened << path;
        OpenOutcome outcome;
        outcome.opened = !mOpenRefusing;
        if (mOpenRefusing)
            outcome.error = QStringLiteral("no program for this type");
        return outcome;
    }
    // As a desktop whose opener starts and then finds nothing that shows folders, when
    // asked to: the outcome says so.
    bool showInFolderWatched(const QString& path, QObject* context, const OpenedOutcome& outcome) const override
    {
        bool failsLater = false;
        {
            QMutexLocker lock(&mMutex);
            failsLater = mShowFailsLater;
        }
        if (!failsLater)
            return IDesktopPlatform::showInFolderWatched(path, context, outcome);
        if (!showInFolder(path))
            return false;
        QMetaObject::invokeMethod(context, [outcome] { outcome(false); }, Qt::QueuedConnection);
        return true;
    }
    bool openWebPage(const QUrl& url) const override
    {
        QMutexLocker lock(&mMutex);
        mPages << url;
        return !mRefusing;
    }
    // As a desktop without a browser or file manager: the calls are recorded and fail.
    void setRefusing(bool refusing)
    {
        QMutexLocker lock(&mMutex);
        mRefusing = refusing;
    }
    void setShowFailsLater(bool failing)
    {
        QMutexLocker lock(&mMutex);
        mShowFailsLater = failing;
    }
    // As a desktop without a program for the files it is given.
    void setOpenRefusing(bool refusing)
    {
        QMutexLocker lock(&mMutex);
        mOpenRefusing = refusing;
    }

    QStringList shown() const
    {
        QMutexLocker lock(&mMutex);
        return mShown;
    }
    QStringList opened() const
    {
        QMutexLocker lock(&mMutex);
        return mOpened;
    }
    QList<QUrl> pages() const
    {
        QMutexLocker lock(&mMutex);
        return mPages;
    }
    void clear()
    {
        QMutexLocker lock(&mMutex);
        mShown.clear();
        mOpened.clear();
        mRefusing = false;
        mOpenRefusing = false;
        mShowFailsLater = false;
        mPages.clear();
    }

private:
    mutable QMutex mMutex;
    mutable QStringList mShown;
    mutable QStringList mOpened;
    mutable QList<QUrl> mPages;
    bool mRefusing = false;
    bool mOpenRefusing = false;
    bool mShowFailsLater = false;
};

// The service and a world. Call start() once (initTestCase), then makeWorld() and
// signIn() as often as a test needs a fresh login.
class SignedIn
{
public:
    bool start(std::string* error)
    {
        if (!mDir.isValid()) {
            *error = "no temporary folder";
            return false;
        }
        service = TrvTest::startLocalServiceForClient(mDir.filePath(QStringLiteral("service")), error);
        if (!service)
            return false;
        ACloudWorld::setDefaultStyleEnabled(false);
        ACloudWorld::setDataLocation(mDir.filePath(QStringLiteral("store")));
        Brevik::Pav::TRVController::BSyncWorkerManger::setDefaultTimeLimit(120000);
        return true;
    }

    void stop()
    {
        world.reset();
        service.reset();
    }

    // A new world, signed out; the old one goes first.
    ACloudWorld* makeWorld()
    {
        world.reset();
        world = std::make_unique<ACloudWorld>();
        return world.get();
    }

    // Signs the world in by token (making a world when there is none) and waits for the
    // named workspace to be the active one with its root read. False on any failure.
    bool signIn(const char* user, const char* workspaceName)
    {
        if (!world)
            makeWorld();
        const QString workspaceId = qs(service->workspaceId(workspaceName));
        if (workspaceId.isEmpty())
            return false;
        QSignalSpy done(world.get(), SIGNAL(loginDone(int)));
        world->initLoginInfo(qs(service->tokenFor(user)), workspaceId);
        if (!TrvTest::waitUntil([&] { return !done.isEmpty(); }, kWaitMs) || done.first().first().toInt() != 0)
            return false;
        return TrvTest::waitUntil(
            [&] {
                MWorkspace* active = cloud()->getActiveWorkspace();
                return active && active->getId() == workspaceId && active->getRootFolder();
            },
            kWaitMs);
    }

    BZCloudManager* cloud() const { return world ? world->getZCloudManager() : nullptr; }

    MWorkspace* workspace(const char* name) const
    {
        return cloud() ? cloud()->getWorkspaceById(qs(service->workspaceId(name))) : nullptr;
    }

    // The node at a path of names below the workspace's root, from what is loaded.
    static MFileShared nodeAt(MWorkspace* workspace, const QStringList& names)
    {
        MFileShared node = workspace ? workspace->getRootFolder() : MFileShared();
        for (const QString& name : names) {
            if (!node || !node->getChildren())
                return {};
            MFileShared next;
            for (const MFileShared& child : qAsConst(*node->getChildren())) {
                if (child->getFileName() == name)
                    next = child;
            }
            node = next;
        }
        return node;
    }

    // Lists a folder from the service and waits for the answer.
    bool list(MWorkspace* workspace, const MFileShared& folder)
    {
        QSignalSpy listed(cloud(), SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
        cloud()->queryChildren(workspace->getId(), folder.toWeakRef(), false, true);
        return TrvTest::waitUntil([&] { return !listed.isEmpty(); }, kWaitMs);
    }

    // Requests seen with the method ("" for any) whose path contains pathPart.
    int requests(const std::string& method, const std::string& pathPart) const
    {
        int count = 0;
        for (const ls::RecordedRequest& request : service->requests()) {
            if ((method.empty() || request.method == method) && request.path.find(pathPart) != std::string::npos)
                ++count;
        }
        return count;
    }

    // Listings of a folder's children asked for (a root is named by its workspace id).
    int listings(const QString& folderId) const
    {
        const std::string path = "/document/api/id/file/" + folderId.toStdString();
        int count = 0;
        for (const ls::RecordedRequest& request : service->requests()) {
            if (request.method == "GET" && request.path == path && request.queryValue("child") == "true")
                ++count;
        }
        return count;
    }

    QString path(const QString& name) const { return mDir.filePath(name); }

    std::unique_ptr<ls::LocalService> service;
    std::unique_ptr<ACloudWorld> world;

private:
    QTemporaryDir mDir;
};

} // namespace ExplorerTest
