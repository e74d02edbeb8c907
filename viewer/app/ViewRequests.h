#pragma once

// The launch file's view chain: the view token, the data bag that token names and the
// views of the bag's manifest. The launch document runs it on a thread of its own while
// its drawing loads, so that neither the load nor the first paint waits for the service.

#include "LaunchInfo.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class CCallBack;
class CHttpClientT;

namespace ViewRequests {

// The services' addresses, read where the configuration is read: on the GUI thread.
struct Hosts {
    QString collaboration;
    QString modelView;
    static Hosts configured();
};

// The chain on the calling thread, each answer into `launch` (a token or a bag answered
// replaces the one known; the views join the maps). `run` runs one prepared request and
// is false when it failed, having reported why; `report` takes the line of a step that
// had nothing to go on. False as soon as a step failed or had nothing to go on.
bool run(CLaunchInfo& launch, const Hosts& hosts, const std::function<bool(CCallBack&)>& runRequest,
         const std::function<void(const QString&)>& report);

} // namespace ViewRequests

// The chain on a thread of its own, over a copy of what it needs of the launch record,
// so that the record itself is only touched on the GUI thread (applyTo).
class CViewRequestThread {
public:
    // Starts the thread; `ended` runs on it when the chain is over. Throws
    // std::system_error when no thread can be started.
    CViewRequestThread(const CLaunchInfo& launch, const ViewRequests::Hosts& hosts, std::function<void()> ended);
    // Cancels the request under way and waits for the thread.
    ~CViewRequestThread();
    CViewRequestThread(const CViewRequestThread&) = delete;
    CViewRequestThread& operator=(const CViewRequestThread&) = delete;

    bool isFinished() const { return m_finished.load(); }
    void cancel();
    void join();
    // After join(): what the service told, into the launch record; the lines of the
    // steps that failed, for the command pane.
    void applyTo(CLaunchInfo& launch) const;
    const QStringList& lines() const { return m_lines; }

private:
    void runChain();

    // The thread's own record and results; the GUI thread reads them after join().
    CLaunchInfo m_launch;
    ViewRequests::Hosts m_hosts;
    std::function<void()> m_ended;
    QStringList m_lines;

    std::mutex m_mutex;
    bool m_cancelled = false;
    CHttpClientT* m_current = nullptr;   // the client of the request under way
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};
