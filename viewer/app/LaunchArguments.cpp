/*
 * Copies argv up to its first null entry and settles the token. The variable is removed even when
 * argument 2 supplied the token.
 */
#include "LaunchArguments.h"

#include <cstdlib>

LaunchArguments takeLaunchArguments(int argc, char** argv)
{
    LaunchArguments launch;
    for (int i = 0; i < argc && argv && argv[i]; ++i)
        launch.arguments << QString::fromLocal8Bit(argv[i]);
    if (launch.arguments.size() > 2 && !launch.arguments.at(2).isEmpty()) {
        launch.token = launch.arguments.at(2);
    } else if (const char* value = std::getenv(kAccessTokenVariable)) {
        launch.token = QString::fromLocal8Bit(value);
    }
    ::unsetenv(kAccessTokenVariable);
    return launch;
}
