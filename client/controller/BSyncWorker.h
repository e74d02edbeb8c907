#pragma once

#include <QAtomicInt>
#include <QList>
#include <QObject>
#include <QPointer>

class QTimer;

namespace Brevik {
namespace Pav {
namespace TRVController {

// Something a BSyncWorkerManger can wait for.
class ISyncWorker : public QObject {
    Q_OBJECT
public:
    ISyncWorker() = default;
    virtual void notifyEnded() = 0;

signals:
    void started();
    void ended();
};

// The waitable part of a reply handler. It ends once: when the requester says so, or at the
// latest when the handler is destroyed without having ended (a cancelled request, or one
// whose call was refused), so that no wait outlives its requests.
class BSyncWorker : public ISyncWorker {
    Q_OBJECT
public:
    BSyncWorker() = default;
    ~BSyncWorker() override;
    void notifyEnded() override;
    bool hasEnded() const { return mEnded; }

private:
    bool mEnded = false;
};

// Runs a nested event loop on the calling thread until every added worker has ended or the
// time limit has passed. User-interface events keep running meanwhile, so anything may
// happen during exec(): callers re-check their objects afterwards.
class BSyncWorkerManger : public QObject {
    Q_OBJECT
public:
    explicit BSyncWorkerManger(int timeLimitMs);
    ~BSyncWorkerManger() override;

    void addWorker(ISyncWorker* worker);
    int exec();

    // The limit every waiter of the controller is made with (ten minutes unless changed,
    // e.g. by tests).
    static int defaultTimeLimit();
    static void setDefaultTimeLimit(int timeLimitMs);

signals:
    void workFinished();

public slots:
    void onEnded();
    void onTimeout();

private:
    QAtomicInt mEndedCount;
    QList<QPointer<ISyncWorker>> mWorkers;
    QTimer* mTimer = nullptr;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
