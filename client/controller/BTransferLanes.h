#pragma once

#include <QMutex>
#include <QVector>
#include <QWaitCondition>

#include <memory>

class QObject;
class QThread;

namespace Brevik {
namespace Pav {
namespace TRVController {

// The long-lived threads a transfer queue runs its items on, one item after another per
// thread. Each thread gets its own network manager on its first request and keeps it, so
// the connections and TLS sessions an item opened serve the next items too.
//
// Work reaches a lane by a queued call on its context object. A lane is taken for each
// item (the least busy one) and given back by the item when its last step has run there.
class BTransferLanes {
public:
    explicit BTransferLanes(int count);
    // Waits, without a limit, until every lane was given back, then ends the threads.
    ~BTransferLanes();

    BTransferLanes(const BTransferLanes&) = delete;
    BTransferLanes& operator=(const BTransferLanes&) = delete;

    // The context object of the least busy lane; it lives on that lane's thread. A lane
    // whose item is ending (preferred) counts as one item less busy and wins a tie: the
    // next item then runs on the connection the ending one leaves idle, rather than
    // beside another item on a lane that would have to open a second connection.
    QObject* take(QObject* preferred = nullptr);
    // Safe from any thread.
    void giveBack(QObject* lane);
    // Waits until every lane taken was given back; false when ms ran out first.
    bool waitUntilIdle(int ms);

private:
    struct Lane {
        QThread* thread = nullptr;
        QObject* context = nullptr;
        int busy = 0;
    };

    QVector<Lane> mLanes;
    QMutex mMutex;
    QWaitCondition mIdle;
    int mBusy = 0;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
