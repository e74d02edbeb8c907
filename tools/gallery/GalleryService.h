#pragma once

// The local service for pages that sign in. The client works its service addresses out
// once per process, so every page's service listens on the port the first one took.

#include "LocalServiceForClient.h"

#include <QString>

#include <memory>
#include <string>

namespace Gallery {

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
