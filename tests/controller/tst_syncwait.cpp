#include "HandlerHarness.h"
#include "TestMain.h"

#include "BQueryHandlers.h"
#include "BSyncWorker.h"

#include <QElapsedTimer>

using namespace Brevik::Pav::TRVController;

namespace {

class TestWorker : public BSyncWorker {
    Q_OBJECT
};

void endLater(BSyncWorker* worker, int ms)
{
    QTimer::singleShot(ms, worker, [worker] { worker->notifyEnded(); });
}

// Something that waits inside one of its own functions and may be deleted meanwhile.
class Owner : public QObject {
    Q_OBJECT
public:
    int finishedSteps = 0;
    std::unique_ptr<TestWorker> worker{new TestWorker};

    bool runWait()
    {
        QPointer<Owner> self(this);
        BSyncWorkerManger waiter(BSyncWorkerManger::defaultTimeLimit());
        waiter.addWorker(worker.get());
        waiter.exec();
        if (!self)
            return false;
        ++finishedSteps;
        return true;
    }
};

} // namespace

class SyncWaitTest : public QObject {
    Q_OBJECT
private slots:
    void init() { BSyncWorkerManger::setDefaultTimeLimit(60000); }
    void cleanup() { BSyncWorkerManger::setDefaultTimeLimit(600000); }
    void waitsForEveryWorker();
    void noWorkersReturnsAtOnce();
    void timeLimitEndsWait();
    void nestedWaitEndsFirst();
    void cancelledRequestEndsWait();
    void refusedRequestEndsWait();
    void ownerDeletedDuringWait();
};

void SyncWaitTest::waitsForEveryWorker()
{
    TestWorker a, b, c;
    BSyncWorkerManger waiter(60000);
    waiter.addWorker(&a);
    waiter.addWorker(&b);
    waiter.addWorker(&c);
    endLater(&a, 10);
    endLater(&b, 30);
    endLater(&c, 20);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(waiter.exec(), 0);
    QVERIFY(a.hasEnded() && b.hasEnded() && c.hasEnded());
    QVERIFY(clock.elapsed() < 30000);

    // The waiter starts over empty: a second run without workers returns at once.
    clock.restart();
    waiter.exec();
    QVERIFY(clock.elapsed() < 30000);
}

void SyncWaitTest::noWorkersReturnsAtOnce()
{
    BSyncWorkerManger waiter(600000);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(waiter.exec(), 0);
    QVERIFY(clock.elapsed() < 30000);
}

void SyncWaitTest::timeLimitEndsWait()
{
    TestWorker never;
    BSyncWorkerManger waiter(50);
    waiter.addWorker(&never);
    waiter.exec();
    QVERIFY(!never.hasEnded());
}

void SyncWaitTest::nestedWaitEndsFirst()
{
    QStringList order;
    TestWorker outerWorker, innerWorker;
    BSyncWorkerManger outer(60000);
    outer.addWorker(&outerWorker);
    // While the outer wait runs, an event starts a second wait; the outer worker ends
    // meanwhile, yet the outer wait can only return after the inner one.
    QTimer::singleShot(10, [&] {
        BSyncWorkerManger inner(60000);
        inner.addWorker(&innerWorker);
        endLater(&outerWorker, 5);
        endLater(&innerWorker, 40);
        inner.exec();
        order << "inner";
    });
    outer.exec();
    order << "outer";
    QCOMPARE(order, QStringList({"inner", "outer"}));
}

void SyncWaitTest::cancelledRequestEndsWait()
{
    // A cancelled request never calls its requester back; its handler still ends the wait.
    auto* handler = new BQueryAttributesHandler(nullptr, MFileWeak());
    FakeReply::Answer answer;
    answer.body = R"({"data":[]})";
    auto* reply = new FakeReply(answer);
    bindReply(reply, handler);
    BSyncWorkerManger waiter(60000);
    waiter.addWorker(handler);
    QTimer::singleShot(10, static_cast<BReplyHandlerBase*>(handler), [handler] { handler->slotCancel(); });
    QElapsedTimer clock;
    clock.start();
    waiter.exec();
    QVERIFY(clock.elapsed() < 30000);
}

void SyncWaitTest::refusedRequestEndsWait()
{
    auto* handler = new BQueryAttributesHandler(nullptr, MFileWeak());
    BSyncWorkerManger waiter(60000);
    waiter.addWorker(handler);
    QVERIFY(BReplyHandlerBase::disposeIfUnsent(handler));
    QElapsedTimer clock;
    clock.start();
    waiter.exec();
    QVERIFY(clock.elapsed() < 30000);
}

void SyncWaitTest::ownerDeletedDuringWait()
{
    auto* owner = new Owner;
    TestWorker* worker = owner->worker.get();
    QTimer::singleShot(10, [owner] { delete owner; });
    Q_UNUSED(worker);
    // The owner's worker dies with it, which ends the wait; the owner must notice it is gone.
    QVERIFY(!owner->runWait());

    Owner survivor;
    endLater(survivor.worker.get(), 5);
    QVERIFY(survivor.runWait());
    QCOMPARE(survivor.finishedSteps, 1);
}

TRV_TEST_MAIN(SyncWaitTest)
#include "tst_syncwait.moc"
