#pragma once

// The local service, the client pointed at it, and a private data folder for the store.

#include "ApplicationSettings.h"
#include "BSyncWorker.h"
#include "LocalService.h"
#include "LocalServiceForClient.h"
#include "ServiceConfig.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>

namespace CloudTest {

namespace ls = corvela::localservice;

inline QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

class ServiceFixture
{
public:
    bool start()
    {
        if (!mDataDir.isValid() || !mStoreDir.isValid())
            return false;
        service = TrvTest::startLocalServiceForClient(mDataDir.path());
        if (!service)
            return false;
        Brevik::Pav::TRVCommon::ApplicationSettings::setAppCustomDataLocation(mStoreDir.path());
        // A wait that never ends would show up as a test running into its time limit.
        Brevik::Pav::TRVController::BSyncWorkerManger::setDefaultTimeLimit(120000);
        return true;
    }

    QString wsId(const char* name) const { return qs(service->workspaceId(name)); }
    QString idOf(const char* workspace, const char* path) const { return qs(service->idOfPath(workspace, path)); }
    QString token(const char* user = ls::Sample::user1) { return qs(service->tokenFor(user)); }

    // Requests seen whose path starts with prefix.
    int count(const std::string& method, const std::string& prefix) const
    {
        int n = 0;
        for (const ls::RecordedRequest& r : service->requests()) {
            if ((method.empty() || r.method == method) && r.path.compare(0, prefix.size(), prefix) == 0)
                ++n;
        }
        return n;
    }

    // Listings of a folder's children asked for (a root is named by its workspace id).
    int listings(const QString& folderId) const
    {
        const std::string path = "/document/api/id/file/" + folderId.toStdString();
        int n = 0;
        for (const ls::RecordedRequest& r : service->requests())
            n += r.method == "GET" && r.path == path && r.queryValue("child") == "true";
        return n;
    }

    std::unique_ptr<ls::LocalService> service;

private:
    QTemporaryDir mDataDir;
    QTemporaryDir mStoreDir;
};

} // namespace CloudTest
