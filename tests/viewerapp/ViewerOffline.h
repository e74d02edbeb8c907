#pragma once

#include "ServiceConfig.h"

#include <QFile>
#include <QTemporaryDir>

// The viewer's settings in a folder of the test's, and the services it asks for a launch
// drawing's views at an address where nothing answers: the program alone.
inline void keepViewerOffline(const QTemporaryDir& dir)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    namespace Config = Brevik::Pav::ServiceConfig;
    for (Config::Host host : {Config::Host::Collaboration, Config::Host::ModelView})
        Config::setHost(host, QStringLiteral("127.0.0.1:1"));
}
