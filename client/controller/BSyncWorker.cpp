/*
 * Lets a caller block in a nested event loop until every added worker has signalled its end once,
 * or until the timer fires. Each worker's ended() signal counts toward the total, and exec()
 * resets the list and count afterwards so the manager can be reused.
 */
#include "BSyncWorker.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>

namespace Brevik {
namespace Pav {
namespace TRVController {

namespace {
// Held atomically, so setDefaultTimeLimit() may run on a different thread than its readers.
std::atomic<int> gDefaultTimeLimit{600000};
}

BSyncWorker::~BSyncWorker()
{
    // A worker destroyed without having ended still signals once, so a waiting manager is not left
    // hanging on it.
    if (!mEnded)
        notifyEnded();
}

void BSyncWorker::notifyEnded()
{
    if (mEnded)
        return;
    mEnded = true;
    emit ended();
}

BSyncWorkerManger::BSyncWorkerManger(int timeLimitMs)
    : mTimer(new QTimer)
{
    mTimer->setInterval(timeLimitMs);
    mTimer->setSingleShot(false);
    connect(mTimer, SIGNAL(timeout()), this, SLOT(onTimeout()));
}

BSyncWorkerManger::~BSyncWorkerManger()
{
    mTimer->stop();
    delete mTimer;
    mTimer = nullptr;
}

void BSyncWorkerManger::addWorker(ISyncWorker* worker)
{
    mWorkers.append(QPointer<ISyncWorker>(worker));
    if (worker)
        connect(worker, SIGNAL(ended()), this, SLOT(onEnded()));
}

int BSyncWorkerManger::exec()
{
    // When no worker was added, or all have already ended, no loop is run.
    if (!mWorkers.isEmpty() && mEndedCount.loadAcquire() < mWorkers.size()) {
        mTimer->start();
        QEventLoop loop;
        connect(this, SIGNAL(workFinished()), &loop, SLOT(quit()));
        loop.exec(QEventLoop::AllEvents);
    }
    mWorkers.clear();
    mEndedCount.storeRelease(0);
    return 0;
}

int BSyncWorkerManger::defaultTimeLimit()
{
    return gDefaultTimeLimit.load();
}

void BSyncWorkerManger::setDefaultTimeLimit(int timeLimitMs)
{
    gDefaultTimeLimit.store(timeLimitMs);
}

void BSyncWorkerManger::onEnded()
{
    // fetchAndAdd returns the count before adding: with three workers, the third end sees 2, and 2
    // + 1 == 3 quits the loop.
    if (mEndedCount.fetchAndAddOrdered(1) + 1 == mWorkers.size())
        emit workFinished();
}

void BSyncWorkerManger::onTimeout()
{
    emit workFinished();
}

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
