/*
 * Runs a fixed set of worker threads, each with a context object living on it, and spreads items
 * over them by busy counts kept under one mutex. take() and giveBack() adjust the counts, and
 * giveBack() wakes waiters when the total reaches zero. The destructor waits for that before
 * stopping the threads.
 */
#include "BTransferLanes.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QObject>
#include <QThread>

namespace Brevik {
namespace Pav {
namespace TRVController {

BTransferLanes::BTransferLanes(int count)
{
    // At least one lane is made, so take() can always start from mLanes[0].
    for (int i = 0; i < qMax(1, count); ++i) {
        Lane lane;
        lane.thread = new QThread();
        lane.thread->setObjectName(QStringLiteral("TransferLane%1").arg(i));
        lane.context = new QObject();
        // Moved before the thread starts, so queued calls on the context run on that thread.
        lane.context->moveToThread(lane.thread);
        lane.thread->start(QThread::InheritPriority);
        mLanes.append(lane);
    }
}

BTransferLanes::~BTransferLanes()
{
    // A lane's queued steps must all run before its loop ends: they close files and let
    // their workers go.
    waitUntilIdle(-1);
    for (Lane& lane : mLanes) {
        lane.thread->quit();
        lane.thread->wait();
        // The thread has ended: its context object can go from here.
        delete lane.context;
        delete lane.thread;
    }
}

QObject* BTransferLanes::take(QObject* preferred)
{
    QMutexLocker locker(&mMutex);
    const auto load = [preferred](const Lane& lane) {
        return lane.context == preferred && lane.busy > 0 ? lane.busy - 1 : lane.busy;
    };
    // E.g. preferred lane A with 1 item and lane B with 0: both load 0, A is chosen first, and B,
    // not strictly less, does not replace it.
    Lane* chosen = &mLanes[0];
    for (Lane& lane : mLanes) {
        if (lane.context == preferred) {
            chosen = &lane;
            break;
        }
    }
    for (Lane& lane : mLanes) {
        if (load(lane) < load(*chosen))
            chosen = &lane;
    }
    ++chosen->busy;
    ++mBusy;
    return chosen->context;
}

void BTransferLanes::giveBack(QObject* context)
{
    QMutexLocker locker(&mMutex);
    for (Lane& lane : mLanes) {
        // An unknown context, or a lane with nothing taken, changes nothing.
        if (lane.context == context && lane.busy > 0) {
            --lane.busy;
            --mBusy;
            break;
        }
    }
    if (mBusy == 0)
        mIdle.wakeAll();
}

bool BTransferLanes::waitUntilIdle(int ms)
{
    QDeadlineTimer deadline(ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms));
    QMutexLocker locker(&mMutex);
    while (mBusy > 0) {
        // On timeout the count is checked once more under the mutex before giving up.
        if (!mIdle.wait(&mMutex, deadline))
            return mBusy == 0;
    }
    return true;
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
