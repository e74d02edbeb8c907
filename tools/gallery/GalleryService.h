#pragma once

// What pages that sign in share: the local service and waiting for the client's answers.

#include "ACloudWorld.h"
#include "BZCloudManager.h"
#include "LocalServiceForClient.h"
#include "MWorkspace.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace Gallery {

// Runs events until done() holds, at most guardMs; false when it never did.
inline bool settleUntil(const std::function<bool()>& done, int guardMs = 20000)
{
    QDeadlineTimer deadline(guardMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

inline Brevik::Pav::TRVModel::MWorkspace* workspaceNamed(Brevik::Pav::TRVController::BZCloudManager* cloud,
                                                         const QString& name)
{
    for (Brevik::Pav::TRVModel::MWorkspace* each : *cloud->getWorkspaces()) {
        if (each->getName() == name)
            return each;
    }
    return nullptr;
}

// The client works its service addresses out once per process, so every page's service
// listens on the port the first one took.
inline std::unique_ptr<corvela::localservice::LocalService> startService(const QString& dataDir, std::string* error)
{
    static int port = 0;
    corvela::localservice::Options options = TrvTest::localServiceOptions(dataDir);
    options.port = port;
    auto service = std::make_unique<corvela::localservice::LocalService>(options);
    if (!service->start()) {
        if (error)
            *error = service->error();
        return nullptr;
    }
    port = service->port();
    TrvTest::pointClientAt(*service, options);
    return service;
}

// A signed-in page's own local service and client store, in a temporary folder of its own.
class PageService
{
public:
    // False, with a line naming the page, when the service does not start.
    bool start(const char* page)
    {
        std::string error;
        mService = startService(mData.filePath(QStringLiteral("service")), &error);
        if (!mService) {
            std::fprintf(stderr, "%s: no local service: %s\n", page, error.c_str());
            return false;
        }
        Brevik::Pav::TRVStudio::ACloudWorld::setDataLocation(mData.filePath(QStringLiteral("store")));
        return true;
    }
    corvela::localservice::LocalService* get() const { return mService.get(); }
    corvela::localservice::LocalService* operator->() const { return mService.get(); }

private:
    QTemporaryDir mData;
    std::unique_ptr<corvela::localservice::LocalService> mService;
};

} // namespace Gallery
