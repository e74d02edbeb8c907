#pragma once

// What pages that sign in share: the local service and waiting for the client's answers.

#include "BZCloudManager.h"
#include "LocalServiceForClient.h"
#include "MWorkspace.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QThread>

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

} // namespace Gallery
