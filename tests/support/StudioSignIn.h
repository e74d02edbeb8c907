#pragma once

// A password login through the client's login root, for the UI tests that run signed in.

#include "ACloudWorld.h"
#include "WaitUntil.h"

#include <QSignalSpy>
#include <QString>

namespace TrvTest {

// What the login ended with (0 signed in), or -1 when it never ended.
inline int signIn(Brevik::Pav::TRVStudio::ACloudWorld& world, const char* user, const char* password)
{
    QSignalSpy done(&world, SIGNAL(loginDone(int)));
    world.login(QString::fromLatin1(user), QString::fromLatin1(password));
    if (!waitUntil([&] { return !done.isEmpty(); }, 60000))
        return -1;
    return done.first().first().toInt();
}

} // namespace TrvTest
