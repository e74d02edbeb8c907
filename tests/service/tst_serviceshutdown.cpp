// Ending the request layer while requests are in flight on this thread and on two workers,
// one of which has already ended. Each network manager carries its requests on a thread of
// its own; a manager freed too late (after the application object, or never) leaves its
// connections and TLS state behind, which the leak check at the end of this program reports.
// The service outlives the application object, so that this thread's last request is still
// in flight when the application goes.

#include "RecordingHandler.h"
#include "TRVAccount.h"
#include "TRVServiceUtil.h"

#include "LocalService.h"
#include "LocalServiceForClient.h"
#include "TestMain.h"
#include "WaitUntil.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

using namespace Brevik::Pav;
using namespace Brevik::Pav::TRVService;
namespace ls = corvela::localservice;

namespace {

constexpr int kGuardMs = 60000;
// The user info request is held back this long by the service: far longer than the test
// needs to send the requests and cancel them, even on a loaded machine.
constexpr int kHeldBackMs = 15000;

// A thread with an event loop that runs functions on demand; its handlers live there.
class Worker
{
public:
    Worker()
    {
        mContext.moveToThread(&mThread);
        mThread.start();
    }
    ~Worker() { end(); }
    void run(const std::function<void()>& f)
    {
        QMetaObject::invokeMethod(&mContext, f, Qt::BlockingQueuedConnection);
    }
    // Reads what the worker's handlers were told, on the worker.
    bool check(const std::function<bool()>& f)
    {
        bool result = false;
        run([&] { result = f(); });
        return result;
    }
    // Leaves the loop and joins the thread; the handlers made there stay for the test to read.
    void end()
    {
        mThread.quit();
        mThread.wait();
    }
    RecordingHandler* newHandler()
    {
        RecordingHandler* handler = nullptr;
        run([&handler] { handler = new RecordingHandler; });
        mHandlers.emplace_back(handler);
        return handler;
    }
private:
    QThread mThread;
    QObject mContext;
    std::vector<std::unique_ptr<RecordingHandler>> mHandlers;
};

std::unique_ptr<ls::LocalService>& service()
{
    static std::unique_ptr<ls::LocalService> running;
    return running;
}

} // namespace

class ServiceShutdownTest : public QObject
{
    Q_OBJECT

public:
    explicit ServiceShutdownTest(const QString& dataDir) : mDataDir(dataDir) {}

private slots:
    void initTestCase()
    {
        std::string error;
        service() = TrvTest::startLocalServiceForClient(mDataDir, &error);
        QVERIFY2(service(), error.c_str());
        mToken = QString::fromStdString(service()->tokenFor(ls::Sample::user1));
        QVERIFY(!mToken.isEmpty());
        ls::Fault slow;
        slow.delayMs = kHeldBackMs;
        service()->addFault("GET", "/account/userinfo", slow);
    }

    void endsWithRequestsInFlight()
    {
        const QString token = mToken;

        // A worker sends a request and ends before any answer: its manager goes with it,
        // and the reply with it, without a word to the handler.
        Worker ended;
        RecordingHandler* endedHandler = ended.newHandler();
        ended.run([=] { TRVAccount::GetUserInfo(token, endedHandler); });
        QVERIFY(endedHandler->getNetworkReply());
        ended.end();
        QVERIFY(!endedHandler->getNetworkReply());
        QVERIFY(!endedHandler->finishedCount && endedHandler->errors.isEmpty());

        // A worker that goes on, and this thread, each with a request in flight.
        Worker running;
        RecordingHandler* remote = running.newHandler();
        running.run([=] { TRVAccount::GetUserInfo(token, remote); });
        RecordingHandler local;
        TRVAccount::GetUserInfo(token, &local);

        TRVServiceUtil::CancelUnfinishedRequests();
        // This thread's request ends within the call, the worker's on the worker.
        QCOMPARE(local.finishedCount, 1);
        QCOMPARE(local.errors, QList<QNetworkReply::NetworkError>{QNetworkReply::OperationCanceledError});
        QVERIFY(TrvTest::waitUntil([&] { return running.check([=] { return remote->finishedCount > 0; }); }, kGuardMs));
        QVERIFY(running.check([=] {
            return remote->finishedCount == 1 && remote->finishedOn == QThread::currentThread()
                && remote->errors == QList<QNetworkReply::NetworkError>{QNetworkReply::OperationCanceledError};
        }));
        QCOMPARE(endedHandler->finishedCount, 0);
        // The service's workers held by the requests above are free again.
        service()->endDelays();

        // The next requests work, here and on the worker.
        RecordingHandler again;
        TRVAccount::GetLoginToken(token, &again);
        QVERIFY(TrvTest::waitUntil([&] { return again.finishedCount == 1; }, kGuardMs));
        QCOMPARE(again.status, 200);
        RecordingHandler* remoteAgain = running.newHandler();
        running.run([=] { TRVAccount::GetLoginToken(token, remoteAgain); });
        QVERIFY(TrvTest::waitUntil(
            [&] { return running.check([=] { return remoteAgain->finishedCount > 0; }); }, kGuardMs));
        QVERIFY(running.check([=] { return remoteAgain->status == 200; }));

        // Requests still in flight when the worker ends and when this program ends: the
        // worker's go with its thread, this thread's manager goes before the application.
        RecordingHandler* remoteLast = running.newHandler();
        running.run([=] { TRVAccount::GetUserInfo(token, remoteLast); });
        running.end();
        QVERIFY(!remoteLast->getNetworkReply());
        QCOMPARE(remoteLast->finishedCount, 0);
        mLast = std::make_unique<RecordingHandler>();
        TRVAccount::GetUserInfo(token, mLast.get());
        QVERIFY(mLast->getNetworkReply());
    }

private:
    const QString mDataDir;
    QString mToken;
    // The handler of the request left in flight at the end.
    std::unique_ptr<RecordingHandler> mLast;
};

int main(int argc, char* argv[])
{
    TrvTest::previousHandler() = qInstallMessageHandler(TrvTest::messageHandler);
    const QTemporaryDir dataDir;
    if (!dataDir.isValid())
        return 1;
    int result = 0;
    {
        QCoreApplication app(argc, argv);
        ServiceShutdownTest test(dataDir.path());
        result = TrvTest::exec(&test, argc, argv);
    }
    // Answers what is still held, after the application object has gone.
    if (service())
        service()->stop();
    service().reset();
    return TrvTest::finish(result);
}
#include "tst_serviceshutdown.moc"
