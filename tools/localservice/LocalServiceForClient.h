#pragma once

// Starts the local test service and points the client's configuration at it. For the
// tests and benchmarks that link the `localservice` target.

#include "LocalService.h"
#include "ServiceConfig.h"

#include <QString>

#include <memory>
#include <string>

namespace TrvTest {

namespace ls = corvela::localservice;

// A service on dataDir with the build's test certificate: certBase "server", or
// "other-server" for the one signed by an unrelated authority.
inline ls::Options localServiceOptions(const QString& dataDir, const char* certBase = "server")
{
    ls::Options options;
    options.dataDir = dataDir.toStdString();
    options.certFile = std::string(TRV_TEST_CA_DIR "/") + certBase + ".pem";
    options.keyFile = std::string(TRV_TEST_CA_DIR "/") + certBase + ".key";
    return options;
}

// Every host of the client goes to the service; the test authority is trusted and the
// client credentials are those the service accepts.
inline void pointClientAt(const ls::LocalService& service, const ls::Options& options)
{
    using namespace Brevik::Pav;
    const QString host = QString::fromStdString(service.hostAndPort());
    for (ServiceConfig::Host h : {ServiceConfig::Host::Account, ServiceConfig::Host::Api,
                                  ServiceConfig::Host::Collaboration, ServiceConfig::Host::ModelView})
        ServiceConfig::setHost(h, host);
    ServiceConfig::setCaCertificatesFile(QStringLiteral(TRV_TEST_CA_DIR "/ca.pem"));
    ServiceConfig::setClientCredentials(QByteArray::fromStdString(options.clientKey),
                                        QByteArray::fromStdString(options.clientSecret));
}

// Null, with the reason in *error, when the service cannot start.
inline std::unique_ptr<ls::LocalService> startLocalServiceForClient(const QString& dataDir,
                                                                    std::string* error = nullptr)
{
    const ls::Options options = localServiceOptions(dataDir);
    auto service = std::make_unique<ls::LocalService>(options);
    if (!service->start()) {
        if (error)
            *error = service->error();
        return nullptr;
    }
    pointClientAt(*service, options);
    return service;
}

} // namespace TrvTest
