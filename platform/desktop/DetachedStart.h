#pragma once

#include <QString>
#include <QStringList>

namespace Brevik {
namespace Pav {
namespace Platform {

// A program started in a session of its own that outlives the caller and is never its
// child to wait for (QProcess::startDetached()'s outcome). Qt's own start builds the
// argument and environment arrays in the forked child: in a process with other threads
// that allocates after fork, which hangs for ever when another thread held an allocator
// lock at that moment, and the caller waits for that child. Here everything is prepared
// before the fork, and between fork and exec only system calls are made.
struct DetachedStart {
    QString program;            // looked for on PATH when it holds no slash
    QStringList arguments;
    QStringList environment;    // "NAME=value" items; ignored unless ownEnvironment
    bool ownEnvironment = false; // false: the caller's environment
    bool quiet = false;          // output and errors to the null device instead of ours
};

// True once the program runs; false when it cannot be found or executed. Its standard
// input is the null device, its signals have their default handling, its working folder
// is the caller's.
bool startDetached(const DetachedStart& start);

// Starts the program as startDetached does and hands back, in *exitReport, the reading
// end of a pipe (close-on-exec, owned by the caller) on which one int arrives when the
// program ends: its wait status as waitpid() gives it. The program is still never the
// caller's child: a go-between of its own waits for it. The pipe ends without a word
// when that go-between was killed. False, and no descriptor, when it could not start.
bool startDetachedWatched(const DetachedStart& start, int* exitReport);

} // namespace Platform
} // namespace Pav
} // namespace Brevik
