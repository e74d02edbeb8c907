/*
 * Runs the view chain of three GET requests, each needing the answer before it: the view token for
 * the file id, the data bag for that token, then the bag's manifest. ViewRequests::run does this
 * on the calling thread through a caller's request runner. CViewRequestThread runs it on its own
 * thread over a copy of the launch fields and lets cancel abort the request under way. It hands
 * the results back through applyTo after join.
 */
#include "ViewRequests.h"

#include "CallBack.h"
#include "ServiceConfig.h"
#include "SketvonDoc.h"

#include <QUrl>

namespace ViewRequests {

namespace {

// A request of the chain that carries no bearer: verb, address and UTF-8.
void prepareWithoutBearer(CCallBack& callBack, const QString& url)
{
    callBack.SetType(CCallBack::Get);
    callBack.SetUrl(url);
    callBack.GetHttpClient()->SetUseUtf8(true);
}

} // namespace

Hosts Hosts::configured()
{
    using Brevik::Pav::ServiceConfig::Host;
    return Hosts{Brevik::Pav::ServiceConfig::baseUrl(Host::Collaboration),
                 Brevik::Pav::ServiceConfig::baseUrl(Host::ModelView)};
}

bool run(CLaunchInfo& launch, const Hosts& hosts, const std::function<bool(CCallBack&)>& runRequest,
         const std::function<void(const QString&)>& report)
{
    const Frame::MessagePort::Handle none;

    CGetViewTokenCallBack token(none, nullptr);
    token.SetLaunchInfo(&launch);
    // The first request goes through MarkupRequests::prepare with the launch record, unlike the
    // two later ones, which carry no bearer.
    MarkupRequests::prepare(token, CCallBack::Get,
                            hosts.collaboration + QStringLiteral("/document/api/model/viewtoken?fileId=")
                                + CHttpClientT::UrlEncode(launch.fileId),
                            launch);
    if (!runRequest(token))
        return false;
    // Without a token (none now, none from an earlier opening) the service has nothing
    // to find a data bag by.
    if (launch.viewToken.isEmpty()) {
        // Only the URL's path goes into the line, so the query with the file id stays out of it.
        report(QUrl(token.GetUrl()).path() + QStringLiteral(": no view token"));
        return false;
    }

    CGetDatabagIdCallBack bag(none, nullptr);
    bag.SetLaunchInfo(&launch);
    prepareWithoutBearer(bag, hosts.modelView + QStringLiteral("/inside/databag?viewToken=")
                                  + CHttpClientT::UrlEncode(QString::fromUtf8(launch.viewToken)));
    if (!runRequest(bag))
        return false;
    if (launch.databagId.isEmpty()) {
        report(QUrl(bag.GetUrl()).path() + QStringLiteral(": no data bag"));
        return false;
    }

    CGetManifestCallBack manifest(none, nullptr);
    manifest.SetLaunchInfo(&launch);
    prepareWithoutBearer(manifest, hosts.collaboration
                                       + QStringLiteral("/proxytomquilmet/%1/manifest.json")
                                             .arg(CHttpClientT::UrlEncode(QString::fromUtf8(launch.databagId))));
    return runRequest(manifest);
}

} // namespace ViewRequests

CViewRequestThread::CViewRequestThread(const CLaunchInfo& launch, const ViewRequests::Hosts& hosts,
                                       std::function<void()> ended)
    : m_hosts(hosts), m_ended(std::move(ended))
{
    m_launch.fileId = launch.fileId;
    m_launch.token = launch.token;
    m_launch.viewToken = launch.viewToken;
    m_launch.databagId = launch.databagId;
    // Started last in the body, after every member is set, since runChain reads them at once.
    m_thread = std::thread([this] { runChain(); });
}

CViewRequestThread::~CViewRequestThread()
{
    cancel();
    join();
}

void CViewRequestThread::runChain()
{
    // Under the mutex, a cancelled chain runs nothing more, and the running client is published so
    // that cancel() can abort it. It is cleared again before the result is used.
    const auto runRequest = [this](CCallBack& callBack) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_cancelled)
                return false;
            m_current = callBack.GetHttpClient();
        }
        QString failure;
        const bool done = RunCallBackExchange(callBack, failure);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_current = nullptr;
        }
        if (!done)
            m_lines.append(failure);
        return done;
    };
    ViewRequests::run(m_launch, m_hosts, runRequest, [this](const QString& line) { m_lines.append(line); });
    // Set before ended runs, so ended sees isFinished true.
    m_finished = true;
    if (m_ended)
        m_ended();
}

void CViewRequestThread::cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    if (m_current)
        m_current->Cancel();
}

void CViewRequestThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CViewRequestThread::applyTo(CLaunchInfo& launch) const
{
    // The token and bag replace the record's even after a failed chain; such a chain still holds
    // the copies the constructor took. Map entries are inserted, overwriting equal keys.
    launch.viewToken = m_launch.viewToken;
    launch.databagId = m_launch.databagId;
    for (auto it = m_launch.viewIdByName.constBegin(); it != m_launch.viewIdByName.constEnd(); ++it)
        launch.viewIdByName.insert(it.key(), it.value());
    for (auto it = m_launch.nameByViewId.constBegin(); it != m_launch.nameByViewId.constEnd(); ++it)
        launch.nameByViewId.insert(it.key(), it.value());
}
