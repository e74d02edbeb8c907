#pragma once

#include <QString>
#include <QStringList>

// What main() settles before the application object exists.
struct LaunchArguments {
    // The program's arguments as given, index 0 the program; Qt never sees 1..n, so
    // a value such as "-style" stays where the client put it.
    QStringList arguments;
    // Argument 2 when not empty, else the environment's SKETVON_ACCESS_TOKEN.
    QString token;
};

// Copies argv and takes the token; removes SKETVON_ACCESS_TOKEN from the environment
// so that no child process inherits it. Call before any thread exists.
LaunchArguments takeLaunchArguments(int argc, char** argv);

constexpr const char* kAccessTokenVariable = "SKETVON_ACCESS_TOKEN";
