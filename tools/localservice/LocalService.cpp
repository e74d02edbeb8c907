/*
 * Runs a local HTTPS service on httplib that answers token, account, workspace, document, share
 * and release requests from a state kept in a data folder, with uploaded contents stored as blob
 * files. Each request goes through Impl::handle. There it is recorded, may meet a scripted fault
 * (delay, cut, dropped or reset connection, forced status), has its body read or streamed to a
 * blob, and is routed under stateMutex. stop() ends delays, closes connections, joins the server
 * thread and writes any pending state change.
 */
#include "LocalService.h"

#include "HttpText.h"
#include "MultipartStream.h"
#include "Reply.h"
#include "SampleData.h"
#include "ServiceState.h"
#include "ViewerRoutes.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>


#include <netinet/in.h>
#include <sys/socket.h>

namespace corvela {
namespace localservice {

namespace {

// At most 1 MiB of each body is kept in the request record. The rest is still read.
const size_t kRecordedBodyCap = 1024 * 1024;
// A chunk that would take a plain (non-upload) body past 64 MiB is dropped, and the request is
// answered 413.
const size_t kPlainBodyCap = 64 * 1024 * 1024;
// File replies are read and sent 64 KiB at a time.
const qint64 kChunk = 64 * 1024;

const char* const kJson = kJsonContentType;
const char* const kOctets = "application/octet-stream";
// The pre-routing handler puts this value in place of a multipart Content-Type, so that httplib
// hands the body over raw. It stashes the real header under kStashedContentType.
const char* const kMultipartStandIn = "application/x-localservice-multipart";
const char* const kStashedContentType = "X-Localservice-Multipart-Type";

// Both conversions use UTF-8, as QString::toStdString and fromStdString do.
std::string toStd(const QString& s)
{
    return s.toStdString();
}

QString fromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    // compare clamps a count that runs past the end, so a text shorter than the prefix gives false
    // rather than throwing.
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string lowerCase(std::string s)
{
    // The cast to unsigned char keeps bytes above 127 valid arguments to std::tolower. Only ASCII
    // letters change.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The upload part of a request, read while the body arrives.
struct UploadCapture {
    bool multipart = false;
    // True once the multipart stream reached its end without a parse failure.
    bool complete = false;
    std::map<std::string, std::string> fields;
    QString blob;                      // the file part, written to a new blob
    // Counts every byte of the file part, including those that could not be written.
    qint64 fileBytes = 0;
    // Set at the first part named "file"; a second such part is refused.
    bool sawFile = false;
    bool writeFailed = false;
};

// Everything the routes know about one request: its decoded path and query, the body or upload
// that readBody filled in, and whether a fault asked to ignore a Range header.
struct Call {
    // Points at httplib's request, which is valid only during handle().
    const httplib::Request* req = nullptr;
    std::string method;
    std::vector<std::string> segments;  // decoded path segments
    http::Items query;
    std::string body;                   // plain bodies (not uploads)
    bool bodyTooLarge = false;
    UploadCapture upload;
    bool ignoreRange = false;

    bool has(const char* key) const { return http::hasItem(query, key); }
    QString value(const char* key) const { return fromStd(http::itemValue(query, key)); }
    // Asking for Content-Type returns the multipart type stashed by the pre-routing handler, so
    // routes never see the internal value that replaced it.
    std::string header(const char* name) const
    {
        if (lowerCase(name) == "content-type" && req->has_header(kStashedContentType))
            return req->get_header_value(kStashedContentType);
        return req->get_header_value(name);
    }
};

// A scripted fault and the requests it applies to. An empty method matches every method, and
// pathPrefix is compared with the start of the request path.
struct FaultEntry {
    std::string method;
    std::string pathPrefix;
    Fault fault;
};

// Whether the connection of a request has carried a request before; marks it as having
// done so from now on. The mark lives in the connection's own TLS object, which a new
// connection never shares.
bool servedBefore(const httplib::Request& req)
{
    // One ex-data slot for the whole process, made on the first call. A failed slot (negative
    // index) or a request without TLS counts as never served.
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    if (!req.ssl || index < 0)
        return false;
    // Only the mark's address is stored, to tell this slot's value from the null a fresh
    // connection has.
    static char mark;
    SSL* ssl = const_cast<SSL*>(req.ssl);
    const bool served = SSL_get_ex_data(ssl, index) == &mark;
    // The mark is set after the read, so a connection's first request gives false and every later
    // one true.
    SSL_set_ex_data(ssl, index, &mark);
    return served;
}

QString contentTypeFor(const QString& name)
{
    // Only the suffix decides, in any case: "plan.PNG" is image/png, and a name without a suffix
    // is octet-stream.
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (suffix == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    return QString::fromLatin1(kOctets);
}

bool validName(const QString& name)
{
    // A name must be one path component: not empty, not "." or "..", and with no slash, backslash
    // or NUL. A name that passes cannot climb out of its folder.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace

std::string RecordedRequest::header(const std::string& name) const
{
    // Header names are compared case-insensitively, and the first match wins.
    const std::string wanted = lowerCase(name);
    for (const auto& h : headers) {
        if (lowerCase(h.first) == wanted)
            return h.second;
    }
    return std::string();
}

bool RecordedRequest::hasQuery(const std::string& key) const
{
    return http::hasItem(query, key);
}

std::string RecordedRequest::queryValue(const std::string& key) const
{
    return http::itemValue(query, key);
}

// Holds the server and its listening thread, plus each piece of shared state behind its own mutex:
// faults, delays, records, the saved state with its tokens, and the save flags. Handlers run on
// httplib's worker threads.
struct LocalService::Impl {
    // Set once in the constructor and only read afterwards.
    Options options;
    // Exists from a successful start() until stop(); stop() does nothing without it.
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    // The bound port. It is 0 until the first start() and kept across stop().
    int port = 0;
    // Keep-alive timeout in seconds, applied by the next start().
    int keepAliveSeconds = 2;
    // Read by isRunning() from any thread.
    std::atomic<bool> running{false};

    mutable std::mutex errorMutex;
    // The last error for error(); each new one replaces the previous one.
    std::string error;

    mutable std::mutex faultMutex;
    // Searched newest first by takeFault.
    std::vector<FaultEntry> faults;
    // Counts requests cut off by a closeKeptConnection fault.
    std::atomic<int> closedKept{0};

    // A delay ends early once the generation differs from the one read before its fault was
    // taken: a request that got its fault before clearFaults() is freed by the endDelays()
    // after it.
    std::mutex delayMutex;
    std::condition_variable delayWake;
    // Raised by endDelays. A delay waits only while this still equals the value read when its
    // request began.
    unsigned delayGeneration = 0;
    int held = 0;                      // requests waiting in delay() right now
    unsigned currentDelayGeneration();
    void delay(int ms, unsigned generation);
    void endDelays();

    mutable std::mutex recordMutex;
    std::vector<RecordedRequest> records;

    // Shuts this server's connections down, so that stop() need not wait for idle
    // keep-alive connections to time out.
    void closeConnections();

    // Guards the state and the tokens; never held while a reply is being sent.
    mutable std::mutex stateMutex;
    // Null before the first start().
    std::unique_ptr<ServiceState> state;
    std::map<std::string, QString> accessTokens;   // token -> user id
    std::map<std::string, QString> refreshTokens;

    void setError(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(errorMutex);
        error = text;
    }

    std::string base() const { return "https://" + options.bindAddress + ":" + std::to_string(port); }

    bool openState();
    // Marks the state changed (state lock held). While the service runs, a writer thread
    // saves it a moment later, outside the state lock, so a burst of changes (many
    // uploads) costs one write instead of one each; stop() writes what is left. Otherwise
    // it is written at once.
    void persist();
    void startSaver();
    void stopSaver();
    void saverLoop();
    void saveNow();

    std::mutex saveMutex; // guards the three below; taken after the state lock, never before
    std::condition_variable saveWake;
    // Set by persist() while the saver runs, and cleared by the saver before each write and by
    // stopSaver().
    bool stateDirty = false;
    bool saverRunning = false;
    bool saverStopping = false;
    std::thread saver;
    std::string issueToken(const QString& userId);

    // Request flow
    void handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader);
    bool takeFault(const std::string& method, const std::string& path, bool keptConnection, Fault& out);
    void readBody(Call& call, const httplib::ContentReader* reader, RecordedRequest& record);
    void send(httplib::Response& res, const Reply& reply, long long cutAfterBytes);
    Reply route(Call& call);

    // Route helpers (state lock held)
    UserRecord* bearerUser(const Call& call);
    bool basicOk(const Call& call) const;
    QJsonObject fileJson(const NodeRecord& n, const QString& userId);
    QJsonObject workspaceJson(const WorkspaceRecord& w, const QString& userId);
    QJsonArray lineageJson(const QString& id, const char* idKey);
    NodeRecord* addressed(Call& call, size_t first, QStringList* missing);
    Reply needPrivilege(const QString& wsId, const QString& userId, qint64 value);

    Reply routeToken(Call& call);
    Reply routeAccount(Call& call);
    Reply routeWorkspace(Call& call);
    Reply routeDocumentById(Call& call);
    Reply routeDocumentInfoByPath(Call& call);
    Reply routeWorkspaceDocuments(Call& call);
    Reply routeShares(Call& call);
    Reply routeViewcode(Call& call);
    Reply routePropertyByPath(Call& call);
    Reply routeRelease(Call& call);
    Reply routeStatic(Call& call);

    Reply listChildren(Call& call, NodeRecord& folder, const UserRecord& user);
    Reply content(Call& call, NodeRecord& file);
    Reply upload(Call& call, NodeRecord& folder, const QStringList& missing, const UserRecord& user);
    Reply addAttributes(Call& call, NodeRecord& node);
    Reply queryAttributes(Call& call, NodeRecord& node);
};

// ---------------------------------------------------------------------------------------------
// State

bool LocalService::Impl::openState()
{
    // The data folder is created first, so ServiceState and a first save have somewhere to write.
    QDir().mkpath(fromStd(options.dataDir));
    state = std::make_unique<ServiceState>(fromStd(options.dataDir));
    QString err;
    // An existing state file wins over seeding. If there is no sample drawing to apply, it is used
    // as loaded and not written back.
    if (state->hasStateFile()) {
        if (!state->load(&err)) {
            setError(toStd(err));
            return false;
        }
        if (options.sampleDrawing.empty())
            return true;
    } else if (options.seed && !seedSampleData(*state, &err)) {
        setError(toStd(err));
        return false;
    }
    // A sample drawing is applied on top of either a loaded or a fresh state, which is then saved.
    if (!options.sampleDrawing.empty() && !applySampleDrawing(*state, fromStd(options.sampleDrawing), &err)) {
        setError(toStd(err));
        return false;
    }
    if (!state->save(&err)) {
        setError(toStd(err));
        return false;
    }
    return true;
}

void LocalService::Impl::persist()
{
    {
        std::lock_guard<std::mutex> lock(saveMutex);
        // While the saver thread runs, only the flag is set and the thread woken. The caller keeps
        // the state lock and does no disk write.
        if (saverRunning) {
            stateDirty = true;
            saveWake.notify_one();
            return;
        }
    }
    // Before start() or after stop(), the state is written straight away, still under the caller's
    // state lock.
    QString err;
    if (!state->save(&err))
        setError(toStd(err));
}

void LocalService::Impl::saveNow()
{
    // Serializes under the state lock and writes without it, so requests are not held up by the
    // disk. It takes stateMutex itself, so it must not be called with that lock held.
    QByteArray bytes;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        // If the state is gone, nothing is written.
        if (!state)
            return;
        bytes = state->serialize();
    }
    QString err;
    if (!state->writeStateFile(bytes, &err))
        setError(toStd(err));
}

void LocalService::Impl::saverLoop()
{
    std::unique_lock<std::mutex> lock(saveMutex);
    for (;;) {
        // Sleeps until a change is marked or a stop is asked for.
        saveWake.wait(lock, [this] { return stateDirty || saverStopping; });
        if (saverStopping)
            return;
        // Changes that follow closely go into the same write.
        saveWake.wait_for(lock, std::chrono::milliseconds(50), [this] { return saverStopping; });
        // A stop during the 50 ms window returns without writing; stopSaver() then writes the
        // pending change itself.
        if (saverStopping)
            return;
        // The flag is cleared before the write, so a change made during saveNow() sets it again
        // and gets a write of its own.
        stateDirty = false;
        // saveMutex is released around the write, because saveNow() takes stateMutex and the order
        // is the state lock first, the save lock second.
        lock.unlock();
        saveNow();
        lock.lock();
    }
}

void LocalService::Impl::startSaver()
{
    // The flags are reset before the thread starts, so it never sees a stop left over from an
    // earlier run.
    std::lock_guard<std::mutex> lock(saveMutex);
    stateDirty = false;
    saverStopping = false;
    saverRunning = true;
    // The new thread blocks on saveMutex until this function returns.
    saver = std::thread([this] { saverLoop(); });
}

void LocalService::Impl::stopSaver()
{
    bool dirty = false;
    {
        std::lock_guard<std::mutex> lock(saveMutex);
        // Nothing to stop if the saver never started or was already stopped.
        if (!saverRunning)
            return;
        saverStopping = true;
        saveWake.notify_one();
    }
    // Joined outside saveMutex, because the saver needs that mutex to see the stop.
    saver.join();
    {
        std::lock_guard<std::mutex> lock(saveMutex);
        dirty = stateDirty;
        stateDirty = false;
        // saverRunning is cleared only after the join. A persist() call until then still just
        // marks the state dirty, and this check catches it.
        saverRunning = false;
    }
    // The last pending change is written here, by the calling thread.
    if (dirty)
        saveNow();
}

std::string LocalService::Impl::issueToken(const QString& userId)
{
    // Each token is two fresh ids joined. Both map to the user and come back as "access\nrefresh",
    // which callers split at the newline.
    const std::string access = toStd(ServiceState::newId() + ServiceState::newId());
    const std::string refresh = toStd(ServiceState::newId() + ServiceState::newId());
    accessTokens[access] = userId;
    refreshTokens[refresh] = userId;
    return access + "\n" + refresh;
}

void LocalService::Impl::closeConnections()
{
    // Every connected socket whose local end is this server's port is one of its
    // connections, also one that has not sent a request yet (its thread would otherwise
    // wait out the keep-alive time before the server can stop).
    QDir fds(QStringLiteral("/proc/self/fd"));
    // Each entry of /proc/self/fd is one open descriptor of this process, named by its number.
    // Names that are not numbers are skipped.
    for (const QString& entry : fds.entryList(QDir::Files | QDir::System)) {
        bool ok = false;
        const int fd = entry.toInt(&ok);
        if (!ok)
            continue;
        sockaddr_storage local{};
        socklen_t length = sizeof(local);
        // getsockname fails on descriptors that are not sockets, and those are skipped.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            continue;
        // -1 for any other address family, which never matches the port.
        int localPort = -1;
        if (local.ss_family == AF_INET)
            localPort = ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
        else if (local.ss_family == AF_INET6)
            localPort = ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof(peer);
        // getpeername succeeds only on a connected socket, so the listening socket on the same
        // port stays open. The shutdown wakes any thread blocked reading from the connection.
        if (localPort == port && ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0)
            ::shutdown(fd, SHUT_RDWR);
    }
}

// ---------------------------------------------------------------------------------------------
// Request flow

unsigned LocalService::Impl::currentDelayGeneration()
{
    std::lock_guard<std::mutex> lock(delayMutex);
    return delayGeneration;
}

void LocalService::Impl::delay(int ms, unsigned generation)
{
    std::unique_lock<std::mutex> lock(delayMutex);
    // held counts waiters for heldRequests() and changes only under delayMutex.
    ++held;
    // Waits up to ms milliseconds, but returns early once endDelays() has raised the generation
    // past the one read when the request started. This also holds if that happened before the wait
    // began.
    delayWake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return delayGeneration != generation; });
    --held;
}

void LocalService::Impl::endDelays()
{
    {
        std::lock_guard<std::mutex> lock(delayMutex);
        // Raising the generation under the lock and notifying after it wakes every current waiter.
        // Requests that read the generation afterwards are delayed normally.
        ++delayGeneration;
    }
    delayWake.notify_all();
}

bool LocalService::Impl::takeFault(const std::string& method, const std::string& path, bool keptConnection,
                                   Fault& out)
{
    std::lock_guard<std::mutex> lock(faultMutex);
    // Newest fault first, so a later addFault overrides an earlier one for the same requests.
    for (auto it = faults.rbegin(); it != faults.rend(); ++it) {
        if (!it->method.empty() && it->method != method)
            continue;
        if (!startsWith(path, it->pathPrefix))
            continue;
        // A fault meant for kept connections lets a connection's first request go on to older
        // faults.
        if (it->fault.closeKeptConnection && !keptConnection)
            continue;
        // skip lets the first matching requests through untouched: with skip 2, the third match
        // gets the fault. A request that uses up a skip gets no fault at all, not even an older
        // one.
        if (it->fault.skip > 0) {
            --it->fault.skip;
            return false;
        }
        out = it->fault;
        // With times > 0 the uses are counted down and the entry is removed at the last one; times
        // of 0 or less keeps it until clearFaults(). std::next(it).base() is the forward iterator
        // of the same entry.
        if (it->fault.times > 0 && --it->fault.times == 0)
            faults.erase(std::next(it).base());
        return true;
    }
    return false;
}

void LocalService::Impl::readBody(Call& call, const httplib::ContentReader* reader, RecordedRequest& record)
{
    // Copies into the record until it holds kRecordedBodyCap bytes, cutting the chunk that crosses
    // the cap.
    auto keep = [&record](const char* data, size_t length) {
        if (record.body.size() < kRecordedBodyCap)
            record.body.append(data, std::min(length, kRecordedBodyCap - record.body.size()));
    };
    // With no content reader (GET, DELETE, OPTIONS), httplib has already read the body into the
    // request.
    if (!reader) {
        call.body = call.req->body;
        keep(call.body.data(), call.body.size());
        return;
    }

    // Only a POST with an "upload" query item and a multipart boundary is streamed to disk; any
    // other body is read into call.body.
    const bool isUpload = call.method == "POST" && call.has("upload");
    const std::string boundary = MultipartStream::boundaryOf(call.header("Content-Type"));
    if (!isUpload || boundary.empty()) {
        (*reader)([&](const char* data, size_t length) {
            keep(data, length);
            // The oversized chunk is not kept, and bodyTooLarge makes route() answer 413. The
            // reader still runs to the end, and every chunk is recorded.
            if (call.body.size() + length > kPlainBodyCap) {
                call.bodyTooLarge = true;
                return true;
            }
            call.body.append(data, length);
            return true;
        });
        return;
    }

    // A multipart upload: the file part goes straight to a new blob on disk.
    call.upload.multipart = true;
    // Each upload gets a new blob path. The blob is kept only if the upload is complete and fully
    // written.
    QDir().mkpath(QDir(fromStd(options.dataDir)).filePath(QStringLiteral("blobs")));
    const QString blob = ServiceState::newId();
    const QString blobPath = QDir(fromStd(options.dataDir)).filePath(QStringLiteral("blobs/") + blob);
    QFile file(blobPath);
    std::string currentName;
    std::string* currentField = nullptr;
    MultipartStream stream(boundary);
    // A part named "file" goes to the blob; any other name is a form field.
    stream.onPartBegin = [&](const std::string& name, const std::string&) {
        currentName = name;
        currentField = nullptr;
        if (name == "file") {
            // Only one file part is accepted; for a second one this handler returns false to the
            // stream.
            if (call.upload.sawFile)
                return false;
            call.upload.sawFile = true;
            // If the file cannot be opened, the write counts as failed, though its data is still
            // counted.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                call.upload.writeFailed = true;
        } else {
            // operator[] creates the field on first use, so a later part of the same name appends
            // to the same value.
            currentField = &call.upload.fields[name];
        }
        return true;
    };
    stream.onPartData = [&](const char* data, size_t length) {
        if (currentName == "file") {
            call.upload.fileBytes += static_cast<qint64>(length);
            if (!call.upload.writeFailed && file.write(data, static_cast<qint64>(length)) != static_cast<qint64>(length))
                call.upload.writeFailed = true;
        } else if (currentField && currentField->size() < 64 * 1024) {
            currentField->append(data, length);
        }
        return true;
    };
    stream.onPartEnd = [&]() {
        if (currentName == "file")
            file.close();
        return true;
    };
    (*reader)([&](const char* data, size_t length) {
        keep(data, length);
        stream.feed(data, length);
        return true;
    });
    // A body that ends inside the file part leaves the file open, so it is closed here before the
    // blob is judged.
    if (file.isOpen())
        file.close();
    call.upload.complete = stream.finished() && !stream.failed();
    // Otherwise the partial blob is removed and upload.blob stays empty, which upload() refuses.
    if (call.upload.sawFile && !call.upload.writeFailed && call.upload.complete)
        call.upload.blob = blob;
    else
        QFile::remove(blobPath);
}

void LocalService::Impl::send(httplib::Response& res, const Reply& reply, long long cutAfterBytes)
{
    res.status = reply.status;
    for (const auto& h : reply.headers)
        res.set_header(h.first.c_str(), h.second);

    // File replies stream through a content provider from reply.offset in kChunk steps, so a large
    // file is never held in memory. The shared_ptr keeps the file open for as long as httplib
    // calls the provider.
    if (reply.file) {
        auto file = reply.file;
        const qint64 start = reply.offset;
        const qint64 length = reply.length;
        res.set_content_provider(
            static_cast<size_t>(length), reply.contentType,
            [file, start, length, cutAfterBytes](size_t offset, size_t, httplib::DataSink& sink) {
                const qint64 pos = static_cast<qint64>(offset);
                qint64 limit = length;
                // A negative cutAfterBytes means no cut. Example: length 200000 with a cut at
                // 100000 sends 65536 bytes, then 34464, then stops at 100000.
                if (cutAfterBytes >= 0 && cutAfterBytes < limit)
                    limit = cutAfterBytes;
                if (pos >= limit)
                    return false;   // the scripted cut: stop here and drop the connection
                const qint64 n = std::min(kChunk, limit - pos);
                // The seek is relative to the range start, so a 206 reply reads the file from
                // reply.offset on.
                if (!file->seek(start + pos))
                    return false;
                const QByteArray chunk = file->read(n);
                // An empty read means the file is shorter than announced, and the reply ends
                // there.
                if (chunk.isEmpty())
                    return false;
                return sink.write(chunk.constData(), static_cast<size_t>(chunk.size()));
            });
        return;
    }

    // A body cut applies only when it falls inside the body; a cut at or past its size sends the
    // body whole. The full size is still announced, so the client gets a short reply.
    if (cutAfterBytes >= 0 && static_cast<size_t>(cutAfterBytes) < reply.body.size()) {
        auto body = std::make_shared<std::string>(reply.body);
        const size_t cut = static_cast<size_t>(cutAfterBytes);
        res.set_content_provider(body->size(), reply.contentType,
                                 [body, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset >= cut)
                                         return false;
                                     // Everything up to the cut goes out in one write; the next
                                     // call comes at the cut and stops.
                                     return sink.write(body->data() + offset, cut - offset);
                                 });
        return;
    }
    res.set_content(reply.body, reply.contentType);
}

void LocalService::Impl::handle(const httplib::Request& req, httplib::Response& res,
                                const httplib::ContentReader* reader)
{
    Call call;
    call.req = &req;
    call.method = req.method;
    // Routes work on the raw target, split and decoded by the http helpers: the path keeps '+',
    // and the query becomes ordered items with duplicates kept.
    const auto target = http::splitTarget(req.target);
    call.segments = http::pathSegments(target.first);
    call.query = http::splitQuery(target.second);

    RecordedRequest record;
    record.method = req.method;
    record.path = req.path;
    record.rawTarget = req.target;
    record.query = call.query;
    // The record shows the headers as the client sent them: the stash header is left out, and
    // Content-Type gets its multipart value back.
    for (const auto& h : req.headers) {
        if (lowerCase(h.first) == lowerCase(kStashedContentType))
            continue;
        if (lowerCase(h.first) == "content-type" && req.has_header(kStashedContentType))
            record.headers.emplace(h.first, req.get_header_value(kStashedContentType));
        else
            record.headers.emplace(h.first, h.second);
    }

    // The delay generation is read before the fault is taken, so an endDelays() between the two
    // still frees this request.
    const unsigned delays = currentDelayGeneration();
    Fault fault;
    // servedBefore runs for every request, faulted or not, so every connection is marked at its
    // first request.
    const bool faulted = takeFault(req.method, req.path, servedBefore(req), fault);
    if (faulted && fault.closeKeptConnection) {
        // As a server that ends an idle kept connection just now: nothing of the request
        // is read, answered or recorded.
        ++closedKept;
        // Without a TLS object no socket is shut, and only the 500 is set.
        if (req.ssl)
            ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
        res.status = 500;
        return;
    }
    // The delay comes before every other effect of the fault, so a delayed drop, reset or status
    // waits first.
    if (faulted && fault.delayMs > 0)
        delay(fault.delayMs, delays);

    // A dropped request is recorded, but its body is never read.
    if (faulted && fault.dropConnection) {
        {
            std::lock_guard<std::mutex> lock(recordMutex);
            records.push_back(record);
        }
        // Close the connection under httplib's feet: the client gets no answer at all.
        if (req.ssl)
            ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
        res.status = 500;
        return;
    }
    if (faulted && fault.resetConnection) {
        {
            std::lock_guard<std::mutex> lock(recordMutex);
            records.push_back(record);
        }
        // Dissolving the socket's association resets the connection at once; httplib
        // keeps a socket it can no longer write to and gives up on it.
        if (req.ssl) {
            const int fd = SSL_get_fd(req.ssl);
            sockaddr unspecified {};
            unspecified.sa_family = AF_UNSPEC;
            // Should the reset fail, the request still goes unanswered.
            if (::connect(fd, &unspecified, sizeof unspecified) != 0)
                ::shutdown(fd, SHUT_RDWR);
        }
        res.status = 500;
        return;
    }

    // The body is read before the record is stored, so the record holds it up to the cap.
    readBody(call, reader, record);
    {
        std::lock_guard<std::mutex> lock(recordMutex);
        records.push_back(record);
    }

    // A scripted status replaces routing: an upload blob is removed, and the fault's body goes out
    // as JSON if it starts with '{' or '[', otherwise as plain text, with the fault's cut.
    if (faulted && fault.status > 0) {
        if (!call.upload.blob.isEmpty())
            QFile::remove(QDir(fromStd(options.dataDir)).filePath(QStringLiteral("blobs/") + call.upload.blob));
        Reply reply;
        reply.status = fault.status;
        reply.body = fault.body;
        reply.contentType = (!fault.body.empty() && (fault.body[0] == '{' || fault.body[0] == '['))
            ? kJson
            : "text/plain;charset=UTF-8";
        send(res, reply, fault.cutAfterBytes);
        return;
    }

    // ignoreRange makes content() send the whole file even when a Range header asks for part of
    // it.
    call.ignoreRange = faulted && fault.ignoreRange;
    Reply reply;
    {
        // Routes run under stateMutex. The reply is sent after the lock is released, so writing to
        // a slow client does not hold the state.
        std::lock_guard<std::mutex> lock(stateMutex);
        reply = route(call);
    }
    if (!call.upload.blob.isEmpty())   // an upload that did not keep its blob
        QFile::remove(QDir(fromStd(options.dataDir)).filePath(QStringLiteral("blobs/") + call.upload.blob));
    // A fault's cut also applies to routed replies, for example partway into a download.
    send(res, reply, faulted ? fault.cutAfterBytes : -1);
}

Reply LocalService::Impl::route(Call& call)
{
    const auto& s = call.segments;
    // at(i, word) is true only when segment i exists and equals word, so shorter paths never read
    // past the end.
    auto at = [&s](size_t i, const char* word) { return s.size() > i && s[i] == word; };
    // An oversized body is refused before any route, whatever the address.
    if (call.bodyTooLarge)
        return Reply::error(413, "the body is too large");

    // The order of these tests matters where prefixes overlap, as for the viewer address ahead of
    // the other "/document/api" routes.
    if (at(0, "oauth2") && at(1, "token") && s.size() == 2)
        return routeToken(call);
    if (at(0, "account") && s.size() == 2)
        return routeAccount(call);
    if (at(0, "static"))
        return routeStatic(call);
    if (at(0, "client") && at(1, "desktop") && s.size() == 3)
        return routeRelease(call);
    if (at(0, "v3") && at(1, "ws"))
        return routeWorkspace(call);
    if (at(0, "v3") && at(1, "doc") && s.size() == 5 && at(3, "file") && at(4, "property"))
        return routePropertyByPath(call);
    // The installation report needs only client credentials and a JSON object body; nothing of it
    // is stored.
    if (at(0, "workspace") && at(1, "installation") && s.size() == 2) {
        if (call.method != "POST")
            return Reply::error(405, "method not allowed");
        if (!basicOk(call))
            return Reply::error(401, "bad client credentials");
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(call.body), &parseError);
        if (!doc.isObject())
            return Reply::error(400, "the report is no JSON object");
        return Reply::json(QJsonObject{{"code", 0}, {"message", "success"}});
    }
    if (at(0, "workspace") && s.size() == 5 && at(2, "file") && at(3, "id"))
        return routeViewcode(call);
    // Built only for viewer routes, so bearerUser and fileName are looked up only there.
    // operator[] adds an empty fileName field when none was sent.
    auto viewerCall = [&] {
        return viewer::Request{call.method, call.req->path, &call.segments, &call.query, &call.body,
                               bearerUser(call), call.upload.fields["fileName"]};
    };
    // The view-token address before the markups' "/document/api/{ws}/...".
    if (viewer::isViewerAddress(s))
        return viewer::route(*state, viewerCall(), [this] { persist(); });
    if (at(0, "document") && at(1, "api")) {
        // Requests by file id go to viewer::aroundFileRoute with routeDocumentById as a callback,
        // so the viewer code decides whether the ordinary file route runs.
        if (at(2, "id") && at(3, "file"))
            return viewer::aroundFileRoute(*state, viewerCall(), [&] { return routeDocumentById(call); },
                                           [this] { persist(); });
        // Segment 5 is the workspace id and segments 7 on are the path, as routeDocumentInfoByPath
        // reads them.
        if (at(2, "file") && at(3, "info") && at(4, "ws") && at(6, "file"))
            return routeDocumentInfoByPath(call);
        if (at(2, "ws") && s.size() == 5)
            return routeWorkspaceDocuments(call);
        // Both share addresses reach routeShares, which tells them apart by segment 2.
        if (at(2, "v2017") && at(3, "ws") && at(5, "shares") && s.size() == 6)
            return routeShares(call);
        if (at(2, "publicInfo") && at(3, "delete") && s.size() == 4)
            return routeShares(call);
    }
    return Reply::error(404, "no such address");
}

// ---------------------------------------------------------------------------------------------
// Route helpers

UserRecord* LocalService::Impl::bearerUser(const Call& call)
{
    // Tokens live only in this process's memory, so a token from another run is unknown and gives
    // no user.
    const std::string token = http::bearerToken(call.header("Authorization"));
    if (token.empty())
        return nullptr;
    auto it = accessTokens.find(token);
    if (it == accessTokens.end())
        return nullptr;
    // userById may still give null if the token's user no longer exists.
    return state->userById(it->second);
}

bool LocalService::Impl::basicOk(const Call& call) const
{
    std::string user, secret;
    if (!http::parseBasic(call.header("Authorization"), user, secret))
        return false;
    // Both comparisons always run, so the timing does not show which of the two was wrong.
    const bool keyOk = http::sameSecret(user, options.clientKey);
    const bool secretOk = http::sameSecret(secret, options.clientSecret);
    return keyOk && secretOk;
}

QJsonObject LocalService::Impl::fileJson(const NodeRecord& n, const QString& userId)
{
    const UserRecord* creator = state->userById(n.creatorId);
    const QString creatorName = creator ? creator->displayName : QString();
    // Several values go out under two keys each (id and fileId, size and length, wsId and
    // workspaceId). 64-bit numbers are sent as doubles, and an unknown creator gets an empty name.
    return QJsonObject{{"id", n.id},
                       {"fileId", n.id},
                       {"name", n.name},
                       {"fullName", n.name},
                       {"folder", n.folder},
                       {"size", static_cast<double>(n.size)},
                       {"length", static_cast<double>(n.size)},
                       {"digest", n.digest},
                       {"parentId", n.parentId},
                       {"wsId", n.wsId},
                       {"workspaceId", n.wsId},
                       {"createTime", static_cast<double>(n.createTime)},
                       {"updateTime", static_cast<double>(n.updateTime)},
                       {"creatorId", n.creatorId},
                       {"creatorName", creatorName},
                       {"creator", QJsonObject{{"id", n.creatorId}, {"displayName", creatorName}}},
                       {"favorite", n.favouriteOf.contains(userId)}};
}

QJsonObject LocalService::Impl::workspaceJson(const WorkspaceRecord& w, const QString& userId)
{
    const UserRecord* creator = state->userById(w.creatorId);
    // Role 0 for CREATOR, 1 for ADMIN, and 2 for any other member or for a user not in the list.
    // There is no break, so the last matching member decides.
    int role = 2;
    for (const MemberRecord& m : w.members) {
        if (m.userId == userId)
            role = m.role == QLatin1String("CREATOR") ? 0 : (m.role == QLatin1String("ADMIN") ? 1 : 2);
    }
    // permanent is true only for the workspace's creator; memberStatus is always 1.
    return QJsonObject{{"id", w.id},
                       {"name", w.name},
                       {"description", w.description},
                       {"type", w.type},
                       {"permanent", w.permanent && w.creatorId == userId},
                       {"status", w.status},
                       {"createTime", static_cast<double>(w.createTime)},
                       {"creatorId", w.creatorId},
                       {"displayName", creator ? creator->displayName : QString()},
                       {"memberRole", role},
                       {"memberStatus", 1},
                       {"logoUrl", fromStd(base()) + QStringLiteral("/v3/ws/") + w.id + QStringLiteral("/logo")}};
}

QJsonArray LocalService::Impl::lineageJson(const QString& id, const char* idKey)
{
    QJsonArray array;
    for (const NodeRecord* n : state->lineage(id))
        array.append(QJsonObject{{idKey, n->id}, {"id", n->id}, {"name", n->parentId.isEmpty() ? "/" : n->name}});
    return array;
}

// The node an address names from segment `first` on: an id, optionally followed by
// folder names under it. Names that do not exist (and everything after the first of
// them) go to `missing` when it is given; otherwise a missing name yields null.
// A first segment that is no id is read as a path below the root of the "wsId" query item.
NodeRecord* LocalService::Impl::addressed(Call& call, size_t first, QStringList* missing)
{
    const auto& s = call.segments;
    QStringList names;
    NodeRecord* n = nullptr;
    // Example: segments document/api/id/file/<id>/a/b with first = 4 start at node <id>, then look
    // for a and b under it.
    if (s.size() > first)
        n = state->node(fromStd(s[first]));
    size_t next = first + 1;
    // If segment first is missing or is no node id, the start is the root of the workspace in the
    // wsId query item, and every segment from first on is a name.
    if (!n) {
        const QString wsId = call.value("wsId");
        if (wsId.isEmpty() || !state->workspace(wsId))
            return nullptr;
        n = state->node(wsId);
        next = first;
    }
    for (size_t i = next; i < s.size(); ++i)
        names << fromStd(s[i]);
    for (int i = 0; i < names.size(); ++i) {
        // A name below a file never resolves, even when missing is given.
        if (!n->folder)
            return nullptr;
        NodeRecord* c = state->child(n->id, names[i]);
        if (!c) {
            // Example: an upload to <id>/a/b/c where only a exists sets missing to [b, c] and
            // returns a, for upload() to fill in.
            if (!missing)
                return nullptr;
            *missing = names.mid(i);
            return n;
        }
        n = c;
    }
    return n;
}

Reply LocalService::Impl::needPrivilege(const QString& wsId, const QString& userId, qint64 value)
{
    // A negative value means the user is no member; otherwise the user's value must reach the one
    // asked for. Callers go on only when the returned status is 0, so Reply::none() means allowed.
    const qint64 have = state->privilegeValue(wsId, userId);
    if (have < 0)
        return Reply::error(403, "not a member of this workspace");
    if (have < value)
        return Reply::error(403, "no privilege for this operation");
    return Reply::none();
}

// ---------------------------------------------------------------------------------------------
// Routes

Reply LocalService::Impl::routeToken(Call& call)
{
    if (call.method != "POST")
        return Reply::error(405, "method not allowed");
    if (!basicOk(call))
        return Reply::json(QJsonObject{{"error", "invalid_client"}, {"error_description", "Bad client credentials"}},
                           401);
    // The grant type comes from the query; the user name and password come from the form-encoded
    // body.
    if (call.value("grant_type") != QLatin1String("password"))
        return Reply::json(QJsonObject{{"error", "unsupported_grant_type"}}, 400);
    const http::Items form = http::splitQuery(call.body);
    const QString userName = fromStd(http::itemValue(form, "username"));
    const QString password = fromStd(http::itemValue(form, "password"));
    UserRecord* user = state->userByName(userName);
    // A wrong name or password is refused as unauthorised, the answer the client reads as
    // "authentication required" rather than as a broken request.
    if (!user || !state->checkPassword(*user, password))
        return Reply::json(QJsonObject{{"error", "invalid_grant"}, {"error_description", "Bad credentials"}}, 401);
    // issueToken returns "access\nrefresh", which is split at the newline.
    const std::string pair = issueToken(user->id);
    const size_t nl = pair.find('\n');
    return Reply::json(QJsonObject{{"access_token", fromStd(pair.substr(0, nl))},
                                   {"refresh_token", fromStd(pair.substr(nl + 1))},
                                   {"token_type", "bearer"},
                                   {"expires_in", 86400},
                                   {"scope", "all"}});
}

Reply LocalService::Impl::routeAccount(Call& call)
{
    if (call.method != "GET")
        return Reply::error(405, "method not allowed");
    UserRecord* user = bearerUser(call);
    if (!user)
        return Reply::error(401, "unauthorized");
    // segments[1] exists, since route() checked for two segments.
    if (call.segments[1] == "userinfo") {
        // The avatar address points back to this server's /static/avatar route, which routeStatic
        // serves.
        const QString avatar = fromStd(base()) + QStringLiteral("/static/avatar/") + user->id + QStringLiteral(".png");
        return Reply::json(QJsonObject{{"strId", user->id},
                                       {"id", user->id},
                                       {"fullname", user->fullName},
                                       {"username", user->userName},
                                       {"displayName", user->displayName},
                                       {"email", user->email},
                                       {"mobile", user->mobile},
                                       {"gender", "unknown"},
                                       {"birthday", ""},
                                       {"avatarPath", QJsonArray{avatar}},
                                       {"verified", true},
                                       {"globalId", user->id},
                                       {"enterpriseUser", false}});
    }
    // The login token is a fresh id on every call, sent as raw bytes rather than JSON.
    if (call.segments[1] == "login_token") {
        Reply r;
        r.contentType = kOctets;
        r.body = toStd(ServiceState::newId());
        return r;
    }
    return Reply::error(404, "no such address");
}

Reply LocalService::Impl::routeStatic(Call& call)
{
    const auto& s = call.segments;
    if (call.method == "GET" && s.size() == 3 && s[1] == "avatar") {
        const QString name = fromStd(s[2]);
        // Only "<user id>.png" of an existing user is served, always the same sample picture;
        // chopped(4) removes ".png".
        if (name.endsWith(QLatin1String(".png")) && state->userById(name.chopped(4)))
            return Reply::bytes(samplePng(), "image/png");
    }
    return Reply::error(404, "no such address");
}

Reply LocalService::Impl::routeRelease(Call& call)
{
    if (call.method != "GET")
        return Reply::error(405, "method not allowed");
    // segments[2] exists, since route() checked for three segments.
    const std::string name = call.segments[2];
    if (name == "ReleaseHistory.xml") {
        std::string xml = toStd(state->releaseDocument);
        // Without a document set by setReleaseDocument, a default one names version 1.0.0 with an
        // installer address on this server.
        if (xml.empty()) {
            xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<releases>\n  <latest version=\"1.0.0\" path=\"" + base()
                + "/client/desktop/TRVDesktopSetup-1.0.0.exe\" forceUpdate=\"false\"/>\n  <histories>\n"
                  "    <historyRelease version=\"0.9.0\" forceUpdate=\"false\"/>\n  </histories>\n</releases>\n";
        }
        Reply r;
        r.contentType = "application/xml;charset=UTF-8";
        r.body = xml;
        return r;
    }
    // Any name longer than four characters that ends in ".exe" gets the stored installer, if there
    // is one; the rest of the name is not checked.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0 && !state->installerBlob.isEmpty()) {
        const QString path = state->blobPath(state->installerBlob);
        Reply r;
        r.contentType = kOctets;
        // The installer goes out through send()'s file path, in chunks.
        r.file = std::make_shared<QFile>(path);
        if (!r.file->open(QIODevice::ReadOnly))
            return Reply::error(500, "the installer is unreadable");
        r.length = r.file->size();
        return r;
    }
    return Reply::error(404, "no such release file");
}

Reply LocalService::Impl::routeWorkspace(Call& call)
{
    const auto& s = call.segments;
    // The logo is public: no token.
    if (s.size() == 4 && s[3] == "logo" && call.method == "GET") {
        WorkspaceRecord* w = state->workspace(fromStd(s[2]));
        // A workspace with no logo blob, or whose blob file cannot be opened, gives 404.
        if (!w || w->logoBlob.isEmpty())
            return Reply::error(404, "no logo");
        QFile file(state->blobPath(w->logoBlob));
        if (!file.open(QIODevice::ReadOnly))
            return Reply::error(404, "no logo");
        return Reply::bytes(file.readAll(), "image/png");
    }
    if (call.method != "GET")
        return Reply::error(405, "method not allowed");
    UserRecord* user = bearerUser(call);
    if (!user)
        return Reply::error(401, "unauthorized");
    // The list is only at "/v3/ws/", with the closing slash.
    if (s.size() == 2 && call.req->path == "/v3/ws/") {
        QJsonArray list;
        for (const auto& w : state->workspaces) {
            // Only workspaces where the user is a member (privilege 0 or more) are listed.
            if (state->privilegeValue(w.first, user->id) >= 0)
                list.append(workspaceJson(w.second, user->id));
        }
        return Reply::json(QJsonObject{{"code", 0}, {"message", "success"}, {"data", list}});
    }
    if (s.size() == 5 && s[3] == "quota" && s[4] == "ext") {
        WorkspaceRecord* w = state->workspace(fromStd(s[2]));
        if (!w)
            return Reply::error(404, "no such workspace");
        if (state->privilegeValue(w->id, user->id) < 0)
            return Reply::error(403, "not a member of this workspace");
        // Quota numbers go out as strings. Storage usage is computed from the stored files; member
        // usage is the member count.
        const QJsonArray quota{
            QJsonObject{{"key", "storage"},
                        {"quota", QString::number(w->storageQuota)},
                        {"usage", QString::number(state->usedStorage(w->id))}},
            QJsonObject{{"key", "member"},
                        {"quota", QString::number(w->memberQuota)},
                        {"usage", QString::number(w->members.size())}}};
        return Reply::json(QJsonObject{
            {"code", 0},
            {"message", "success"},
            {"data", QJsonObject{{"expiredTimeStr", QString::number(w->expiredTime)}, {"quota", quota}}}});
    }
    return Reply::error(404, "no such address");
}

Reply LocalService::Impl::listChildren(Call&, NodeRecord& folder, const UserRecord& user)
{
    if (!folder.folder)
        return Reply::error(400, "not a folder");
    QJsonArray items;
    for (const NodeRecord* c : state->children(folder.id))
        items.append(fileJson(*c, user.id));
    // The list is sent twice, at top level and under data, each with its total.
    return Reply::json(QJsonObject{{"code", 0},
                                   {"message", "success"},
                                   {"total", items.size()},
                                   {"items", items},
                                   {"data", QJsonObject{{"total", items.size()}, {"items", items}}}});
}

Reply LocalService::Impl::content(Call& call, NodeRecord& file)
{
    if (file.folder)
        return Reply::error(400, "a folder has no content");
    // The size comes from the blob file on disk, not from the node's recorded size.
    const qint64 total = file.blob.isEmpty() ? 0 : QFileInfo(state->blobPath(file.blob)).size();
    Reply r;
    r.contentType = kOctets;
    // Accept-Ranges and an ETag of the content digest go with every content reply that is not
    // refused, including ranged and empty ones.
    r.headers.emplace_back("Accept-Ranges", "bytes");
    r.headers.emplace_back("ETag", "\"" + toStd(file.digest) + "\"");
    // An empty file gets no Range handling and no body.
    if (total == 0) {
        r.body.clear();
        return r;
    }
    r.file = std::make_shared<QFile>(state->blobPath(file.blob));
    if (!r.file->open(QIODevice::ReadOnly))
        return Reply::error(500, "the content is unreadable");
    r.offset = 0;
    r.length = total;

    const std::string range = call.header("Range");
    // Without a Range header, or with a fault that ignores it, the whole file goes out.
    if (range.empty() || call.ignoreRange)
        return r;
    // Only one range of the forms "bytes=N-", "bytes=N-M" and "bytes=-N" is served;
    // anything else is ignored, as HTTP allows, and the whole content goes out.
    if (!startsWith(range, "bytes=") || range.find(',') != std::string::npos)
        return r;
    // Whatever comes before the first dash after "bytes=" is the start; the rest is the end.
    const std::string spec = range.substr(6);
    const size_t dash = spec.find('-');
    if (dash == std::string::npos)
        return r;
    const std::string a = spec.substr(0, dash);
    const std::string b = spec.substr(dash + 1);
    auto digits = [](const std::string& t) {
        // At most 18 digits, so std::stoll cannot overflow: 18 digits stay below 2^63.
        return !t.empty() && t.size() < 19 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    qint64 from = 0;
    // The default covers the whole file, from 0 to total - 1.
    qint64 to = total - 1;
    // Suffix form "bytes=-N" means the last N bytes. Example with total 1000: "bytes=-300" gives
    // 700-999, "bytes=-5000" clamps to 0-999, and "bytes=-0" is refused with 416.
    if (a.empty()) {
        if (!digits(b))
            return r;
        const qint64 suffix = std::stoll(b);
        if (suffix == 0) {
            Reply refused = Reply::error(416, "range not satisfiable");
            refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(total));
            return refused;
        }
        from = std::max<qint64>(0, total - suffix);
    } else {
        // Example with total 1000: "bytes=200-" and "bytes=200-5000" both give 200-999.
        // "bytes=500-100" is ignored and the whole file sent. "bytes=1000-" is refused with 416.
        if (!digits(a) || (!b.empty() && !digits(b)))
            return r;
        from = std::stoll(a);
        if (!b.empty()) {
            to = std::stoll(b);
            if (to < from)
                return r;
            to = std::min(to, total - 1);
        }
        if (from >= total) {
            Reply refused = Reply::error(416, "range not satisfiable");
            refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(total));
            return refused;
        }
    }
    // A satisfiable range gives 206, with offset and length for send() and a Content-Range such as
    // "bytes 200-999/1000".
    r.status = 206;
    r.offset = from;
    r.length = to - from + 1;
    r.headers.emplace_back("Content-Range",
                           "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" + std::to_string(total));
    return r;
}

Reply LocalService::Impl::upload(Call& call, NodeRecord& folder, const QStringList& missing, const UserRecord& user)
{
    // None of the checks up to the parent test change the state.
    if (!call.upload.multipart)
        return Reply::error(400, "an upload is a multipart/form-data body");
    if (!call.upload.complete || !call.upload.sawFile)
        return Reply::error(400, "the multipart body is incomplete or has no file part");
    if (call.upload.writeFailed || call.upload.blob.isEmpty())
        return Reply::error(500, "the content could not be stored");
    // The name comes from the fileName form field, read as UTF-8.
    const QString name = QString::fromUtf8(QByteArray::fromStdString(call.upload.fields["fileName"]));
    if (!validName(name))
        return Reply::error(400, "bad file name");
    const std::string sizeText = call.upload.fields["size"];
    // The optional size field must match the received bytes as exact decimal text: "1024" for a
    // 1024-byte file part, while "01024" fails.
    if (!sizeText.empty() && sizeText != std::to_string(call.upload.fileBytes))
        return Reply::error(400, "the content does not have the announced size");
    for (const QString& folderName : missing) {
        if (!validName(folderName))
            return Reply::error(400, "bad folder name");
    }
    if (!folder.folder)
        return Reply::error(400, "the parent is no folder");

    QString parentId = folder.id;
    // Missing folders are created one below another, each new folder becoming the parent of the
    // next.
    for (const QString& folderName : missing)
        parentId = state->addFolder(parentId, folderName, user.id).id;

    QFile blobFile(state->blobPath(call.upload.blob));
    QString digest;
    // The MD5 digest is computed from the blob on disk; if the blob cannot be opened, the digest
    // stays empty.
    if (blobFile.open(QIODevice::ReadOnly)) {
        QCryptographicHash hash(QCryptographicHash::Md5);
        hash.addData(&blobFile);
        digest = QString::fromLatin1(hash.result().toHex());
    }

    NodeRecord* existing = state->child(parentId, name);
    NodeRecord* stored = nullptr;
    // An existing file of that name is replaced in place: its old blob is removed and it keeps its
    // id.
    if (existing) {
        if (existing->folder)
            return Reply::error(400, "a folder of that name exists");
        state->removeBlob(existing->blob);
        existing->blob = call.upload.blob;
        existing->size = call.upload.fileBytes;
        existing->digest = digest;
        existing->updateTime = ServiceState::now();
        stored = existing;
    } else {
        stored = &state->addFile(parentId, name, user.id, call.upload.blob, call.upload.fileBytes, digest);
    }
    // Clearing the name tells handle() not to delete the blob, which the node now refers to.
    call.upload.blob.clear();   // kept
    persist();
    return Reply::json(fileJson(*stored, user.id));
}

Reply LocalService::Impl::addAttributes(Call& call, NodeRecord& node)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(call.body), &parseError);
    // The body must be a JSON array of objects with a non-empty key and a string value. One bad
    // entry refuses the whole request before anything changes.
    if (!doc.isArray())
        return Reply::json(QJsonObject{{"code", 400}, {"message", "the body is no JSON array"}}, 400);
    QVector<QPair<QString, QString>> entries;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        const QString key = o.value("key").toString();
        if (key.isEmpty() || !o.value("value").isString())
            return Reply::json(QJsonObject{{"code", 400}, {"message", "each entry needs a key and a value"}}, 400);
        entries.append(qMakePair(key, o.value("value").toString()));
    }
    // Each key already present is overwritten in every entry that has it, and new keys are
    // appended in body order, so a later duplicate in the body wins.
    for (const auto& e : entries) {
        bool replaced = false;
        for (auto& a : node.attributes) {
            if (a.first == e.first) {
                a.second = e.second;
                replaced = true;
            }
        }
        if (!replaced)
            node.attributes.append(e);
    }
    persist();
    return Reply::json(QJsonObject{{"code", 0}, {"message", "success"}});
}

Reply LocalService::Impl::queryAttributes(Call& call, NodeRecord& node)
{
    const QString key = call.value("key");
    QJsonArray list;
    for (const auto& a : node.attributes) {
        // An empty or absent key query lists every attribute.
        if (key.isEmpty() || a.first == key)
            list.append(QJsonObject{{"key", a.first}, {"value", a.second}});
    }
    return Reply::json(QJsonObject{{"code", 0}, {"message", "success"}, {"data", list}});
}

Reply LocalService::Impl::routeDocumentById(Call& call)
{
    UserRecord* user = bearerUser(call);
    if (!user)
        return Reply::error(401, "unauthorized");
    const std::string& m = call.method;
    const bool isUpload = m == "POST" && call.has("upload");
    QStringList missing;
    // Segment 4 is the id after /document/api/id/file. Only an upload may name folders that do not
    // exist yet; they are collected in missing.
    NodeRecord* node = addressed(call, 4, isUpload ? &missing : nullptr);
    if (!node)
        return Reply::error(404, "no such file");
    const QString wsId = node->wsId;
    // refuse checks the user's privilege in the node's own workspace; a non-zero status means
    // refused.
    auto refuse = [&](qint64 value) { return needPrivilege(wsId, user->id, value); };
    Reply denied;

    if (m == "GET") {
        if (call.has("content")) {
            // Content needs the download privilege; every other GET needs view.
            if ((denied = refuse(privilege::download)).status)
                return denied;
            return content(call, *node);
        }
        if ((denied = refuse(privilege::view)).status)
            return denied;
        if (call.has("child"))
            return listChildren(call, *node, *user);
        if (call.has("thumbnail")) {
            // Thumbnails exist only for PNG files with content, and the file itself is sent.
            if (node->folder || contentTypeFor(node->name) != QLatin1String("image/png") || node->blob.isEmpty())
                return Reply::error(404, "no thumbnail");
            QFile file(state->blobPath(node->blob));
            if (!file.open(QIODevice::ReadOnly))
                return Reply::error(404, "no thumbnail");
            return Reply::bytes(file.readAll(), "image/png");
        }
        // The query items are tested one after another, "meta/parentsInfo" before "meta". A GET
        // with none of them returns the file's own data.
        if (call.has("meta/parentsInfo"))
            return Reply::json(QJsonObject{
                {"code", 0}, {"message", "success"}, {"data", QJsonObject{{"parents", lineageJson(node->id, "fileId")}}}});
        if (call.has("meta")) {
            QJsonObject data = fileJson(*node, user->id);
            if (call.has("path"))
                data.insert("path", lineageJson(node->id, "fileId"));
            return Reply::json(QJsonObject{{"code", 0}, {"message", "success"}, {"data", data}});
        }
        if (call.has("path")) {
            const QJsonArray path = lineageJson(node->id, "fileId");
            return Reply::json(
                QJsonObject{{"code", 0}, {"message", "success"}, {"path", path}, {"data", QJsonObject{{"path", path}}}});
        }
        if (call.has("property"))
            return queryAttributes(call, *node);
        return Reply::json(QJsonObject{{"code", 0}, {"message", "success"}, {"data", fileJson(*node, user->id)}});
    }

    if (m == "POST") {
        if (isUpload) {
            if ((denied = refuse(privilege::create)).status)
                return denied;
            return upload(call, *node, missing, *user);
        }
        if (call.has("folder")) {
            if ((denied = refuse(privilege::create)).status)
                return denied;
            if (!node->folder)
                return Reply::error(400, "the parent is no folder");
            const QString name = call.value("name");
            // In the words a user is shown, as for a rename.
            if (!validName(name))
                return Reply::error(400, QStringLiteral("文件名不合法"));
            NodeRecord* existing = state->child(node->id, name);
            if (existing && !existing->folder)
                return Reply::error(400, QStringLiteral("已存在同名文件"));
            // An existing folder of that name is returned as if just made; only a file of the same
            // name is refused.
            NodeRecord& folder = existing ? *existing : state->addFolder(node->id, name, user->id);
            persist();
            return Reply::json(fileJson(folder, user->id));
        }
        if (call.has("copy") || call.has("move")) {
            const bool move = call.has("move");
            NodeRecord* target = state->node(call.value("targetParentId"));
            if (!target)
                return Reply::error(404, "no such target folder");
            // The root, which has no parent, cannot be moved or copied, and nothing can go into
            // itself or below itself.
            if (!target->folder || node->parentId.isEmpty() || state->isSameOrInside(target->id, node->id))
                return Reply::error(400, "cannot place the file there");
            // Moving needs update in the source workspace, copying only download; the target
            // workspace always needs create.
            if ((denied = refuse(move ? privilege::update : privilege::download)).status)
                return denied;
            if ((denied = needPrivilege(target->wsId, user->id, privilege::create)).status)
                return denied;
            QString name = node->name;
            const QString base = QFileInfo(name).completeBaseName();
            const QString suffix = QFileInfo(name).suffix();
            // Example: if "plan.dwg" is taken in the target, the loop tries "plan(1).dwg", then
            // "plan(2).dwg" and so on. A node moved into its own folder keeps its name.
            for (int i = 1; state->child(target->id, name) && state->child(target->id, name) != node; ++i)
                name = base + QStringLiteral("(%1)").arg(i) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
            NodeRecord* result = nullptr;
            if (move) {
                node->parentId = target->id;
                node->name = name;
                node->updateTime = ServiceState::now();
                const QString movedWs = target->wsId;
                // A move across workspaces takes the node and everything below it into the target
                // workspace, recursively.
                std::function<void(NodeRecord&)> setWs = [&](NodeRecord& n) {
                    n.wsId = movedWs;
                    for (NodeRecord* c : state->children(n.id))
                        setWs(*c);
                };
                setWs(*node);
                result = node;
            } else {
                result = state->copyTree(node->id, target->id, user->id);
                if (!result)
                    return Reply::error(500, "the copy failed");
                // The copy gets the free name found above; its other fields are as copyTree made
                // them.
                result->name = name;
            }
            persist();
            return Reply::json(QJsonObject{
                {"code", 0},
                {"message", "success"},
                {"data", QJsonObject{{"success", QJsonArray{fileJson(*result, user->id)}}, {"failed", QJsonArray{}}}}});
        }
        if (call.has("property")) {
            if ((denied = refuse(privilege::update)).status)
                return denied;
            return addAttributes(call, *node);
        }
        return Reply::error(400, "unknown operation");
    }

    if (m == "PUT") {
        if (call.has("rename")) {
            if ((denied = refuse(privilege::update)).status)
                return denied;
            const QString name = call.value("name");
            // The root cannot be renamed, and gets the same message as a bad name.
            if (!validName(name) || node->parentId.isEmpty())
                return Reply::error(400, QStringLiteral("文件名不合法"));
            // Renaming a node to its own name is allowed.
            NodeRecord* clash = state->child(node->parentId, name);
            if (clash && clash != node)
                return Reply::error(400, QStringLiteral("已存在同名文件"));
            node->name = name;
            node->updateTime = ServiceState::now();
            persist();
            return Reply::json(QJsonObject{{"code", 0}, {"message", "success"}, {"data", fileJson(*node, user->id)}});
        }
        if (call.has("favorite")) {
            if ((denied = refuse(privilege::view)).status)
                return denied;
            // Adding a favourite twice keeps a single entry.
            if (!node->favouriteOf.contains(user->id))
                node->favouriteOf.append(user->id);
            persist();
            return Reply::json(QJsonObject{{"code", 0}, {"message", "success"}});
        }
        return Reply::error(400, "unknown operation");
    }

    if (m == "DELETE") {
        if (call.has("unfavorite")) {
            if ((denied = refuse(privilege::view)).status)
                return denied;
            node->favouriteOf.removeAll(user->id);
            persist();
            return Reply::json(QJsonObject{{"code", 0}, {"message", "success"}});
        }
        if (call.has("property")) {
            if ((denied = refuse(privilege::update)).status)
                return denied;
            const QString key = call.value("key");
            // No key removes every attribute; a key removes every entry with that key.
            if (key.isEmpty())
                node->attributes.clear();
            else
                node->attributes.erase(std::remove_if(node->attributes.begin(), node->attributes.end(),
                                                      [&key](const QPair<QString, QString>& a) { return a.first == key; }),
                                       node->attributes.end());
            persist();
            return Reply::json(QJsonObject{{"code", 0}, {"message", "success"}});
        }
        // A DELETE with neither unfavorite nor property deletes the node and everything below it.
        if ((denied = refuse(privilege::remove)).status)
            return denied;
        if (node->parentId.isEmpty())
            return Reply::error(400, "the root cannot be deleted");
        // The reply is built before the removal, while the node still exists.
        const QJsonObject gone{{"id", node->id}, {"fileId", node->id}, {"name", node->name}};
        state->removeTree(node->id);
        persist();
        return Reply::json(QJsonObject{{"code", 0},
                                       {"message", "success"},
                                       {"successItems", QJsonArray{gone}},
                                       {"failedItems", QJsonArray{}}});
    }
    return Reply::error(405, "method not allowed");
}

Reply LocalService::Impl::routeDocumentInfoByPath(Call& call)
{
    // /document/api/file/info/ws/{ws}/file/{path}; the root is named by the workspace id.
    if (call.method != "GET")
        return Reply::error(405, "method not allowed");
    UserRecord* user = bearerUser(call);
    if (!user)
        return Reply::error(401, "unauthorized");
    // segments[5] is the workspace id: route() checked segments 4 and 6, so at least seven
    // segments exist.
    const QString wsId = fromStd(call.segments[5]);
    if (!state->workspace(wsId))
        return Reply::error(404, "no such workspace");
    Reply denied = needPrivilege(wsId, user->id, privilege::view);
    if (denied.status)
        return denied;
    QStringList names;
    for (size_t i = 7; i < call.segments.size(); ++i)
        names << fromStd(call.segments[i]);
    // A path of only the workspace id names the root, the same as an empty path.
    if (names.size() == 1 && names.front() == wsId)
        names.clear();
    NodeRecord* node = state->resolve(wsId, names);
    if (!node)
        return Reply::error(404, "no such file");
    return Reply::json(QJsonObject{{"code", 0}, {"message", "success"}, {"data", fileJson(*node, user->id)}});
}

Reply LocalService::Impl::routeWorkspaceDocuments(Call& call)
{
    // /document/api/ws/{ws}/privilege | favorites | public
    if (call.method != "GET")
        return Reply::error(405, "method not allowed");
    UserRecord* user = bearerUser(call);
    if (!user)
        return Reply::error(401, "unauthorized");
    const QString wsId = fromStd(call.segments[3]);
    WorkspaceRecord* ws = state->workspace(wsId);
    if (!ws)
        return Reply::error(404, "no such workspace");
    Reply denied = needPrivilege(wsId, user->id, privilege::view);
    if (denied.status)
        return denied;
    // segments[4] exists, since route() required five segments.
    const std::string what = call.segments[4];

    if (what == "privilege") {
        // The file must belong to the workspace named in the address.
        const NodeRecord* node = state->node(call.value("fileId"));
        if (!node || node->wsId != wsId)
            return Reply::error(404, "no such file");
        QJsonArray authorities;
        for (const MemberRecord& mem : ws->members)
            authorities.append(QJsonObject{{"authorityId", mem.userId},
                                           {"role", mem.role},
                                           {"maxPrivilegeValue", static_cast<double>(mem.maxPrivilegeValue)}});
        const qint64 value = state->privilegeValue(wsId, user->id);
        QJsonArray words;
        const std::pair<qint64, const char*> table[] = {
            {privilege::enter, "enter"},   {privilege::view, "view"},     {privilege::download, "download"},
            {privilege::create, "create"}, {privilege::update, "update"}, {privilege::remove, "delete"},
            {privilege::grant, "grant"}};
        // Each privilege word whose value does not exceed the user's value is listed.
        for (const auto& entry : table) {
            if (entry.first <= value)
                words.append(QString::fromLatin1(entry.second));
        }
        return Reply::json(QJsonObject{{"code", 0},
                                       {"message", "success"},
                                       {"fileId", node->id},
                                       {"authorityList", authorities},
                                       {"myPrivilege", QJsonObject{{"privilege", words}}}});
    }
    if (what == "favorites") {
        QJsonArray items;
        // Favourites are found by scanning every node of the state.
        for (const auto& n : state->nodes) {
            if (n.second.wsId == wsId && n.second.favouriteOf.contains(user->id))
                items.append(fileJson(n.second, user->id));
        }
        return Reply::json(QJsonObject{{"code", 0},
                                       {"message", "success"},
                                       {"items", items},
                                       {"data", QJsonObject{{"items", items}}}});
    }
    if (what == "public") {
        QJsonArray items;
        for (const auto& entry : state->shares) {
            const ShareRecord& s = entry.second;
            if (s.wsId != wsId)
                continue;
            const UserRecord* creator = state->userById(s.creatorId);
            items.append(QJsonObject{
                {"id", s.id},
                {"publicToken", s.token},
                {"name", s.title},
                {"createTime", static_cast<double>(s.createTime)},
                {"endDate", static_cast<double>(s.expireTime)},
                {"accessToken", s.password},
                {"accessPrivilegeStr", s.privileges.join(QLatin1Char(','))},
                {"viewCount", static_cast<double>(s.viewCount)},
                {"downloadCount", static_cast<double>(s.downloadCount)},
                {"transferCount", static_cast<double>(s.transferCount)},
                {"fileIds", QJsonArray::fromStringList(s.fileIds)},
                {"creator", QJsonObject{{"id", s.creatorId}, {"displayName", creator ? creator->displayName : QString()}}}});
        }
        return Reply::json(QJsonObject{{"code", 0},
                                       {"message", "success"},
                                       {"items", items},
                                       {"data", QJsonObject{{"items", items}}}});
    }
    return Reply::error(404, "no such address");
}

Reply LocalService::Impl::routeShares(Call& call)
{
    UserRecord* user = bearerUser(call);
    if (!user)
        return Reply::error(401, "unauthorized");
    QJsonParseError parseError;
    // Every share request needs a JSON object body, including the PUT that only names a link.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(call.body), &parseError);
    if (!doc.isObject())
        return Reply::error(400, "the body is no JSON object");
    const QJsonObject body = doc.object();

    auto sharingJson = [this](const ShareRecord& s) {
        const UserRecord* creator = state->userById(s.creatorId);
        return QJsonObject{{"id", s.id},
                           {"token", s.token},
                           {"title", s.title},
                           {"createTime", static_cast<double>(s.createTime)},
                           {"expireTime", static_cast<double>(s.expireTime)},
                           {"password", s.password},
                           {"privilege", QJsonArray::fromStringList(s.privileges)},
                           {"viewCount", static_cast<double>(s.viewCount)},
                           {"downloadCount", static_cast<double>(s.downloadCount)},
                           {"transferCount", static_cast<double>(s.transferCount)},
                           {"fileIds", QJsonArray::fromStringList(s.fileIds)},
                           {"creatorId", s.creatorId},
                           {"displayName", creator ? creator->displayName : QString()}};
    };
    // Only "download" and "transfer" are accepted. A missing list gives no words and succeeds.
    auto privilegesOf = [](const QJsonObject& o, QStringList* out) {
        for (const QJsonValue& v : o.value("privilegeList").toArray()) {
            const QString word = v.toString();
            if (word != QLatin1String("download") && word != QLatin1String("transfer"))
                return false;
            out->append(word);
        }
        return true;
    };

    if (call.segments[2] == "publicInfo") {
        if (call.method != "PUT")
            return Reply::error(405, "method not allowed");
        const QString id = body.value("id").toString();
        const QString wsId = body.value("workspaceId").toString();
        for (auto it = state->shares.begin(); it != state->shares.end(); ++it) {
            // A link is found by its id or its token, and only within the named workspace.
            if ((it->second.id == id || it->second.token == id) && it->second.wsId == wsId) {
                Reply denied = needPrivilege(wsId, user->id, privilege::download);
                if (denied.status)
                    return denied;
                // erase invalidates the iterator, so the loop returns right after it.
                state->shares.erase(it);
                persist();
                return Reply::json(QJsonObject{{"code", 0}, {"message", "success"}});
            }
        }
        return Reply::error(404, "no such share link");
    }

    // segments[4] is the workspace id in /document/api/v2017/ws/{ws}/shares.
    const QString wsId = fromStd(call.segments[4]);
    if (!state->workspace(wsId))
        return Reply::error(404, "no such workspace");
    Reply denied = needPrivilege(wsId, user->id, privilege::download);
    if (denied.status)
        return denied;

    if (call.method == "POST") {
        ShareRecord s;
        if (!privilegesOf(body, &s.privileges))
            return Reply::error(400, "unknown privilege word");
        // Every listed file must exist in this workspace; one bad id refuses the whole link.
        for (const QJsonValue& v : body.value("fileIdList").toArray()) {
            const NodeRecord* n = state->node(v.toString());
            if (!n || n->wsId != wsId)
                return Reply::error(404, "no such file");
            s.fileIds << n->id;
        }
        if (s.fileIds.isEmpty())
            return Reply::error(400, "no file to share");
        s.id = ServiceState::newId();
        // The id and token are two separate fresh ids.
        s.token = ServiceState::newId();
        s.wsId = wsId;
        s.creatorId = user->id;
        // Example: three files, the first named "a.dwg", give the title "a.dwg (+2)".
        s.title = state->node(s.fileIds.front())->name;
        if (s.fileIds.size() > 1)
            s.title += QStringLiteral(" (+%1)").arg(s.fileIds.size() - 1);
        s.createTime = ServiceState::now();
        state->shares[s.id] = s;
        persist();
        return Reply::json(
            QJsonObject{{"code", 0}, {"message", "success"}, {"data", QJsonObject{{"sharing", sharingJson(s)}}}});
    }
    if (call.method == "PUT") {
        const QString token = body.value("token").toString();
        ShareRecord* s = nullptr;
        for (auto& entry : state->shares) {
            if (entry.second.token == token && entry.second.wsId == wsId)
                s = &entry.second;
        }
        if (!s)
            return Reply::error(404, "no such share link");
        QStringList words;
        // A PUT replaces the privileges as a whole, and an absent list clears them.
        if (!privilegesOf(body, &words))
            return Reply::error(400, "unknown privilege word");
        s->privileges = words;
        if (body.contains("expireTime")) {
            bool ok = false;
            // The expiry must be a number sent as a JSON string. A JSON number gives an empty
            // toString() and is refused.
            const qint64 expiry = body.value("expireTime").toString().toLongLong(&ok);
            if (!ok)
                return Reply::error(400, "bad expiry time");
            s->expireTime = expiry;
        } else {
            // The client leaves the expiry out for a link that never expires.
            s->expireTime = 0;
        }
        const QString password = body.value("password").toString();
        // A password value of "true" keeps an existing password or makes a six-character one from
        // a new id; any other value removes it.
        if (password == QLatin1String("true")) {
            if (s->password.isEmpty())
                s->password = ServiceState::newId().left(6);
        } else {
            s->password.clear();
        }
        persist();
        return Reply::json(
            QJsonObject{{"code", 0}, {"message", "success"}, {"data", QJsonObject{{"sharing", sharingJson(*s)}}}});
    }
    return Reply::error(405, "method not allowed");
}

Reply LocalService::Impl::routeViewcode(Call& call)
{
    // /workspace/{ws}/file/id/{id}?viewcode
    if (call.method != "GET" || !call.has("viewcode"))
        return Reply::error(404, "no such address");
    UserRecord* user = bearerUser(call);
    if (!user)
        return Reply::error(401, "unauthorized");
    // segments[1] is the workspace id in /workspace/{ws}/file/id/{id}.
    const QString wsId = fromStd(call.segments[1]);
    const NodeRecord* node = state->node(fromStd(call.segments[4]));
    if (!node || node->wsId != wsId)
        return Reply::error(404, "no such file");
    Reply denied = needPrivilege(wsId, user->id, privilege::view);
    if (denied.status)
        return denied;
    // The view code is the first 8 hex digits of the SHA-1 of the file id, so a file always gets
    // the same code.
    const QString code = QString::fromLatin1(QCryptographicHash::hash(node->id.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    return Reply::json(QJsonObject{{"fileId", node->id},
                                   {"viewcode", code},
                                   {"viewURL", fromStd(base()) + QStringLiteral("/document/view/") + code}});
}

Reply LocalService::Impl::routePropertyByPath(Call& call)
{
    // /v3/doc/{ws}/file/property?filePath=...
    UserRecord* user = bearerUser(call);
    if (!user)
        return Reply::error(401, "unauthorized");
    const QString wsId = fromStd(call.segments[2]);
    if (!state->workspace(wsId))
        return Reply::error(404, "no such workspace");
    // filePath is split at slashes with empty pieces dropped, then resolved from the workspace
    // root.
    QStringList names = call.value("filePath").split(QLatin1Char('/'), Qt::SkipEmptyParts);
    NodeRecord* node = state->resolve(wsId, names);
    if (!node)
        return Reply::error(404, "no such file");
    if (call.method == "POST") {
        Reply denied = needPrivilege(wsId, user->id, privilege::update);
        if (denied.status)
            return denied;
        return addAttributes(call, *node);
    }
    if (call.method == "GET") {
        Reply denied = needPrivilege(wsId, user->id, privilege::view);
        if (denied.status)
            return denied;
        return queryAttributes(call, *node);
    }
    return Reply::error(405, "method not allowed");
}

// ---------------------------------------------------------------------------------------------
// Public API

LocalService::LocalService(Options options)
    : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
}

LocalService::~LocalService()
{
    // stop() returns at once if the server was never made.
    stop();
}

std::string LocalService::testCaDir()
{
    // A set, non-empty environment variable wins over the folder built in at compile time.
    const char* env = std::getenv("TRV_TEST_CA_DIR");
    if (env && *env)
        return env;
    return TRV_TEST_CA_DIR;
}

bool LocalService::start()
{
    // A running service is left as it is and counts as started.
    if (d->running)
        return true;
    {
        // The state is opened under stateMutex, since the public calls may read it from other
        // threads.
        std::lock_guard<std::mutex> lock(d->stateMutex);
        if (d->options.dataDir.empty()) {
            d->setError("no data folder given");
            return false;
        }
        if (!d->openState())
            return false;
    }
    // A client that hangs up mid-reply must not end the whole process.
    std::signal(SIGPIPE, SIG_IGN);

    // Without given files, server.pem and server.key from the test CA folder are used.
    const std::string cert = d->options.certFile.empty() ? testCaDir() + "/server.pem" : d->options.certFile;
    const std::string key = d->options.keyFile.empty() ? testCaDir() + "/server.key" : d->options.keyFile;
    d->server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    if (!d->server->is_valid()) {
        d->setError("cannot use the certificate " + cert + " with the key " + key);
        d->server.reset();
        return false;
    }
    httplib::SSLServer& server = *d->server;
    // A pool of 24 worker threads serves requests, and a request held in a delay occupies one of
    // them.
    server.new_task_queue = [] { return new httplib::ThreadPool(24); };
    server.set_keep_alive_timeout(d->keepAliveSeconds);
    // Headers and body go out in separate writes: without this, Nagle's algorithm and the
    // peer's delayed acknowledgement add some 40 ms to every reply.
    server.set_tcp_nodelay(true);
    // A connection may carry up to 1000 requests; reads and writes time out after 30 seconds.
    server.set_keep_alive_max_count(1000);
    server.set_read_timeout(30);
    server.set_write_timeout(30);
    // httplib itself sets no size limit: readBody caps plain bodies (413), and uploads stream to
    // disk.
    server.set_payload_max_length(std::numeric_limits<size_t>::max());
    // Ranges are served by the routes themselves (206, 416 and the scripted 200), and
    // multipart bodies are read raw (to record them and stream the file part to disk):
    // httplib would otherwise do both its own way. The request object is httplib's own
    // non-const local, handed to us as const.
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        auto& writable = const_cast<httplib::Request&>(req);
        // Clearing ranges keeps httplib from answering a Range request itself; content() reads the
        // Range header instead.
        writable.ranges.clear();
        // A stash header sent by the client is removed first, so only the one set here can reach
        // the routes.
        writable.headers.erase(kStashedContentType);
        auto it = writable.headers.find("Content-Type");
        // Matches, case-insensitively, a value that starts with "multipart/form-data".
        if (it != writable.headers.end() && lowerCase(it->second).rfind("multipart/form-data", 0) == 0) {
            const std::string original = it->second;
            it->second = kMultipartStandIn;
            writable.headers.emplace(kStashedContentType, original);
        }
        // Unhandled lets the request go on to the handlers registered below.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The handlers hold the raw Impl pointer; they run only while the server exists, and stop()
    // ends it first.
    Impl* impl = d.get();
    auto plain = [impl](const httplib::Request& req, httplib::Response& res) { impl->handle(req, res, nullptr); };
    auto reading = [impl](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        impl->handle(req, res, &reader);
    };
    // Every address goes to handle(). For GET, DELETE and OPTIONS httplib reads the body itself;
    // POST, PUT and PATCH read it through the content reader.
    server.Get(".*", plain);
    server.Delete(".*", plain);
    server.Options(".*", plain);
    server.Post(".*", reading);
    server.Put(".*", reading);
    server.Patch(".*", reading);
    // A route that throws gets a 500 with a JSON body.
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("{\"code\":500,\"message\":\"internal error\"}", kJson);
    });

    // Started before: the same address again.
    int port = d->port != 0 ? d->port : d->options.port;
    // With port 0 the system picks a free port, and bind_to_any_port returns it, or a value of 0
    // or less on failure.
    if (port == 0) {
        port = server.bind_to_any_port(d->options.bindAddress);
        if (port <= 0) {
            d->setError("cannot listen on " + d->options.bindAddress);
            d->server.reset();
            return false;
        }
    } else if (!server.bind_to_port(d->options.bindAddress, port)) {
        d->setError("cannot listen on " + d->options.bindAddress + ":" + std::to_string(port));
        d->server.reset();
        return false;
    }
    d->port = port;
    // The saver starts only after binding succeeds, so after a failed start persist() still writes
    // at once.
    d->startSaver();
    d->thread = std::thread([impl] { impl->server->listen_after_bind(); });
    // start() returns only once the listening thread is running.
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    d->running = true;
    return true;
}

void LocalService::stop()
{
    if (!d->server)
        return;
    // A held answer would keep its worker, and so this call, waiting for its whole delay.
    d->endDelays();
    // Ends the accept loop. The open connections are shut down next, so their workers do not wait
    // out the keep-alive time.
    d->server->stop();
    d->closeConnections();
    if (d->thread.joinable())
        d->thread.join();
    // The server is destroyed, but port is kept for the next start().
    d->server.reset();
    // Every request has been answered: what they changed is written now.
    d->stopSaver();
    d->running = false;
}

bool LocalService::isRunning() const
{
    return d->running;
}

std::string LocalService::error() const
{
    std::lock_guard<std::mutex> lock(d->errorMutex);
    return d->error;
}

int LocalService::port() const
{
    return d->port;
}

std::string LocalService::hostAndPort() const
{
    return d->options.bindAddress + ":" + std::to_string(d->port);
}

std::string LocalService::baseUrl() const
{
    return d->base();
}

void LocalService::addFault(const std::string& method, const std::string& pathPrefix, const Fault& fault)
{
    std::lock_guard<std::mutex> lock(d->faultMutex);
    d->faults.push_back(FaultEntry{method, pathPrefix, fault});
}

void LocalService::dropConnections()
{
    // Without a running server there is nothing to close.
    if (d->running)
        d->closeConnections();
}

void LocalService::endDelays()
{
    d->endDelays();
}

void LocalService::setKeepAliveSeconds(int seconds)
{
    // Takes effect at the next start(); 0 or less restores the 2-second default.
    d->keepAliveSeconds = seconds > 0 ? seconds : 2;
}

int LocalService::closedKeptConnections() const
{
    return d->closedKept.load();
}

int LocalService::heldRequests() const
{
    std::lock_guard<std::mutex> lock(d->delayMutex);
    return d->held;
}

void LocalService::clearFaults()
{
    // Faults already taken by running requests still act, and held delays are freed only by
    // endDelays().
    std::lock_guard<std::mutex> lock(d->faultMutex);
    d->faults.clear();
}

std::vector<RecordedRequest> LocalService::requests() const
{
    std::lock_guard<std::mutex> lock(d->recordMutex);
    // Returns a copy, so the caller can read it while requests keep arriving.
    return d->records;
}

void LocalService::clearRequests()
{
    std::lock_guard<std::mutex> lock(d->recordMutex);
    d->records.clear();
}

std::string LocalService::tokenFor(const std::string& userName)
{
    std::lock_guard<std::mutex> lock(d->stateMutex);
    if (!d->state)
        return std::string();
    UserRecord* user = d->state->userByName(fromStd(userName));
    if (!user)
        return std::string();
    const std::string pair = d->issueToken(user->id);
    // Only the access token is returned, though the refresh token is stored as well.
    return pair.substr(0, pair.find('\n'));
}

namespace {

// A node of a workspace by its path, which may start with the workspace's name.
NodeRecord* nodeOfPath(ServiceState& state, const WorkspaceRecord& ws, const std::string& path)
{
    QStringList names = fromStd(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A leading workspace name is dropped unless the root has a child of that name. So "Proj/a"
    // and "a" both name a in workspace Proj, while a real folder "Proj" is kept.
    if (!names.isEmpty() && names.front() == ws.name && !state.child(ws.id, names.front()))
        names.removeFirst();
    return state.resolve(ws.id, names);
}

} // namespace

std::string LocalService::idOfPath(const std::string& workspaceName, const std::string& path) const
{
    std::lock_guard<std::mutex> lock(d->stateMutex);
    if (!d->state)
        return std::string();
    const WorkspaceRecord* ws = d->state->workspaceByName(fromStd(workspaceName));
    const NodeRecord* node = ws ? nodeOfPath(*d->state, *ws, path) : nullptr;
    return node ? toStd(node->id) : std::string();
}

std::string LocalService::addFolder(const std::string& workspaceName, const std::string& parentPath,
                                    const std::string& name)
{
    std::lock_guard<std::mutex> lock(d->stateMutex);
    if (!d->state || name.empty())
        return std::string();
    const WorkspaceRecord* ws = d->state->workspaceByName(fromStd(workspaceName));
    const NodeRecord* parent = ws ? nodeOfPath(*d->state, *ws, parentPath) : nullptr;
    // A parent that is no folder, or an existing child of that name, gives "" and nothing is
    // created.
    if (!parent || !parent->folder || d->state->child(parent->id, fromStd(name)))
        return std::string();
    // The new folder is credited to the workspace's creator.
    const std::string id = toStd(d->state->addFolder(parent->id, fromStd(name), ws->creatorId).id);
    d->persist();
    return id;
}

bool LocalService::removeNode(const std::string& workspaceName, const std::string& path)
{
    std::lock_guard<std::mutex> lock(d->stateMutex);
    if (!d->state)
        return false;
    const WorkspaceRecord* ws = d->state->workspaceByName(fromStd(workspaceName));
    const NodeRecord* node = ws ? nodeOfPath(*d->state, *ws, path) : nullptr;
    // The root cannot be removed.
    if (!node || node->parentId.isEmpty())
        return false;
    d->state->removeTree(node->id);
    d->persist();
    return true;
}

std::string LocalService::workspaceId(const std::string& workspaceName) const
{
    std::lock_guard<std::mutex> lock(d->stateMutex);
    if (!d->state)
        return std::string();
    const WorkspaceRecord* ws = d->state->workspaceByName(fromStd(workspaceName));
    return ws ? toStd(ws->id) : std::string();
}

std::string LocalService::contentOf(const std::string& fileId) const
{
    // The blob path is found under the state lock, and the file is read without it.
    QString path;
    {
        std::lock_guard<std::mutex> lock(d->stateMutex);
        if (!d->state)
            return std::string();
        const NodeRecord* node = d->state->node(fromStd(fileId));
        if (!node || node->blob.isEmpty())
            return std::string();
        path = d->state->blobPath(node->blob);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

std::string LocalService::addMarkup(const MarkupInfo& markup)
{
    std::lock_guard<std::mutex> lock(d->stateMutex);
    if (!d->state)
        return std::string();
    const std::string id = viewer::addMarkup(*d->state, markup);
    // Only a markup that was added, shown by a non-empty id, causes a save.
    if (!id.empty())
        d->persist();
    return id;
}

std::vector<MarkupInfo> LocalService::markupsOf(const std::string& fileId) const
{
    std::lock_guard<std::mutex> lock(d->stateMutex);
    return d->state ? viewer::markupsOf(*d->state, fileId) : std::vector<MarkupInfo>();
}

void LocalService::setFileViews(const std::string& fileId, const std::vector<std::pair<std::string, std::string>>& views)
{
    std::lock_guard<std::mutex> lock(d->stateMutex);
    if (d->state && viewer::setFileViews(*d->state, fileId, views))
        d->persist();
}

void LocalService::setReleaseDocument(const std::string& xml)
{
    std::lock_guard<std::mutex> lock(d->stateMutex);
    if (!d->state)
        return;
    d->state->releaseDocument = fromStd(xml);
    d->persist();
}

void LocalService::setInstaller(const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(d->stateMutex);
    if (!d->state)
        return;
    // The new blob is written first and the old one removed only afterwards, so a failed write
    // keeps the old installer.
    const QString blob = d->state->writeBlob(QByteArray::fromStdString(bytes));
    if (blob.isEmpty()) {
        d->setError("cannot store the installer");
        return;
    }
    d->state->removeBlob(d->state->installerBlob);
    d->state->installerBlob = blob;
    d->persist();
}

} // namespace localservice
} // namespace corvela
