// Uploads and downloads through the transfer queue against the local service, and the same
// transfers done by curl, and prints wall times, their ratio and the client's peak memory:
//   bench_transfer [big MiB=1024] [small files=1000] [small KiB=64]
// Downloads of many small files from a real web server (nginx on loopback, TLS, keep-alive),
// the queue against curl --parallel --parallel-max 5, each round's files checked by SHA-256:
//   bench_transfer nginx [rounds=3] [files:KiB ...] [persist] [signed-in]
// (default rows 1000:64 10000:4). With persist the queue is the user's visible one, whose
// items go to the transfer table; with signed-in the client has made one request (loading
// its trust store) before the time starts, as a client has after signing in.
// nginx takes no multipart uploads as the service does: uploads are measured against the
// local service only. BENCH_CLIENT_PREFIX, when set, is a command the client runs under
// (for instance "valgrind --tool=callgrind"), for profiling.
// Every client run is a child process of its own (this program with --client JOBFILE), so
// its peak resident size (VmHWM) is the queue's alone and comparable between file sizes.
// Files live in a private temporary folder that is removed at the end.

#include "BFileTransferManager.h"
#include "LocalService.h"
#include "LocalServiceForClient.h"
#include "BenchService.h"
#include "NginxServer.h"

#include <INetworkReplyHandler.h>
#include <MFile.h>
#include <TRVDocument.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <sys/resource.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace ls = corvela::localservice;
using Brevik::Pav::TRVController::BFileTransferManager;
using Brevik::Pav::TRVModel::MFile;
using Brevik::Pav::TRVModel::MFileTransferItem;

namespace {

// VmHWM in /proc/self/status is the process's peak resident size in kB. A line such as "VmHWM:
// 123456 kB" gives 123456. It returns -1 when the file or the line is missing.
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Fills a 1 MiB block with random words from seed and writes it until size bytes are out; the last
// piece may be shorter. The same seed and size always give the same bytes, so source and copy can
// be compared.
bool writePattern(const QString& path, qint64 size, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    // The generator fills the block as 32-bit words, hence a quarter of its byte size: 262144
    // words.
    generator.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
    qint64 left = size;
    while (left > 0) {
        const qint64 piece = qMin<qint64>(left, block.size());
        block[0] = static_cast<char>(left); // no two blocks alike
        if (file.write(block.constData(), piece) != piece)
            return false;
        left -= piece;
    }
    return true;
}

// --- the client side, in its own process ------------------------------------------------------

// Receives the one request a signed-in client has made before it downloads anything.
class SignInReply : public Brevik::Pav::TRVInterface::INetworkReplyHandler {
public:
    // Holds the reply the request machinery hands over. slotReadyRead drains its data and
    // slotFinished marks the request done; no other signal is used.
    QNetworkReply* getNetworkReply() override { return mReply; }
    void setNetworkReply(QNetworkReply* reply) override { mReply = reply; }
    void slotError(QNetworkReply::NetworkError) override {}
    void slotSslErrors(const QList<QSslError>&) override {}
    void slotReadyRead() override
    {
        if (mReply)
            mReply->readAll();
    }
    void slotFinished() override { mDone = true; }
    void slotDownloadProgress(qint64, qint64) override {}
    void slotUploadProgress(qint64, qint64) override {}
    bool done() const { return mDone; }

private:
    QNetworkReply* mReply = nullptr;
    bool mDone = false;
};

// A client reaches its downloads signed in: it has loaded its trust store and spoken to
// the server once. That is start-up, not the queue's work, and stays out of the time.
void signIn(const QString& token)
{
    SignInReply reply;
    // One request with the id "sign-in". Its answer is thrown away; only its completion matters.
    Brevik::Pav::TRVService::TRVDocument::GetFilePathById(token, QStringLiteral("sign-in"), &reply);
    QElapsedTimer limit;
    limit.start();
    // Waits up to 30 s for the request to end. A request that never ends is reported, and the run
    // goes on. The clock has not started yet.
    while (!reply.done() && limit.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (!reply.done())
        std::fprintf(stderr, "the sign-in request did not end\n");
}

// Runs one job in this process: it reads the job file, queues the uploads or downloads, and waits
// until no item is queued or running. It returns 2 for an unreadable job file, 1 when fewer items
// finished than were queued, and 0 otherwise.
int runClient(const QString& jobFile)
{
    QFile file(jobFile);
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QJsonObject job = QJsonDocument::fromJson(file.readAll()).object();
    // The user's visible queue keeps its items in the transfer table; the others do not.
    const bool persist = job.value(QStringLiteral("persist")).toBool();
    // The named queue with true is the persisted one. The anonymous queue with false keeps
    // nothing.
    std::unique_ptr<BFileTransferManager> owned = persist
        ? std::make_unique<BFileTransferManager>(QStringLiteral("bench-user"), true)
        : std::make_unique<BFileTransferManager>(false);
    BFileTransferManager& queue = *owned;
    queue.setAccessToken(job.value(QStringLiteral("token")).toString());
    if (job.value(QStringLiteral("signedIn")).toBool())
        signIn(job.value(QStringLiteral("token")).toString());

    QElapsedTimer timer;
    // The clock starts after the optional sign-in, so it covers queueing and every transfer.
    timer.start();
    if (job.value(QStringLiteral("op")).toString() == QLatin1String("upload")) {
        QStringList paths;
        for (const QJsonValue& value : job.value(QStringLiteral("paths")).toArray())
            paths << value.toString();
        queue.upload(paths, job.value(QStringLiteral("ws")).toString(), job.value(QStringLiteral("parent")).toString());
    } else {
        // files keeps a strong reference to each remote file, so the weak pointers handed to
        // download stay valid until the run ends.
        QList<QSharedPointer<MFile>> files;
        QList<QWeakPointer<MFile>> weak;
        for (const QJsonValue& value : job.value(QStringLiteral("files")).toArray()) {
            const QJsonObject entry = value.toObject();
            auto remote = QSharedPointer<MFile>::create();
            remote->setId(entry.value(QStringLiteral("id")).toString());
            remote->setFileName(entry.value(QStringLiteral("name")).toString());
            // JSON stores numbers as doubles, so the size is read as a double and then cast.
            remote->setSize(static_cast<qint64>(entry.value(QStringLiteral("size")).toDouble()));
            remote->setWorkspaceId(job.value(QStringLiteral("ws")).toString());
            files << remote;
            weak << remote.toWeakRef();
        }
        queue.download(weak, job.value(QStringLiteral("dir")).toString());
    }
    // The expected count is taken right after queueing, while every item is either unfinished or
    // finished.
    const int expected = queue.getUnfinishedItems().size() + queue.getFinishedItems().size();
    QEventLoop loop;
    QTimer poll;
    // Every 5 ms the poll returns as soon as it meets a queued or running item. It quits the loop
    // only when none is left, so the measured time can run up to about 5 ms past the end.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
        // Running items stand first in the list: the walk usually stops at once.
        for (MFileTransferItem* item : queue.getUnfinishedItems()) {
            if (item->getStatus() == MFileTransferItem::StatusQueued
                || item->getStatus() == MFileTransferItem::StatusRunning)
                return;
        }
        loop.quit();
    });
    poll.start(5);
    loop.exec();
    const qint64 elapsed = timer.elapsed();
    // Bench::client parses this line by its ms= and hwm_kib= fields.
    std::printf("ms=%lld hwm_kib=%lld done=%d of=%d\n", static_cast<long long>(elapsed),
                static_cast<long long>(peakResidentKiB()), static_cast<int>(queue.getFinishedItems().size()),
                expected);
    return queue.getFinishedItems().size() == expected ? 0 : 1;
}

// --- the orchestrator ---------------------------------------------------------------------------

struct ClientRun {
    qint64 ms = -1;
    qint64 hwmKiB = -1;
    bool ok = false;
};

class Bench : public BenchService {
public:
    ClientRun client(const QJsonObject& job);
    // The id is percent-encoded into the path: an id "a b" gives .../file/a%20b?content.
    QString contentUrl(const QString& id) const
    {
        return url(QStringLiteral("/document/api/id/file/") + QString::fromLatin1(QUrl::toPercentEncoding(id))
                   + QStringLiteral("?content"));
    }
    QString uploadUrl(const QString& parent) const
    {
        return url(QStringLiteral("/document/api/id/file/") + QString::fromLatin1(QUrl::toPercentEncoding(parent))
                   + QStringLiteral("?upload&returnFirst"));
    }
};

// Adds the token and workspace to the job and writes it to a file. It then reruns this program
// with --client on that file, forwards the child's stderr and parses its stdout.
ClientRun Bench::client(const QJsonObject& job)
{
    ClientRun run;
    QJsonObject withToken = job;
    withToken.insert(QStringLiteral("token"), mToken);
    withToken.insert(QStringLiteral("ws"), mWorkspace);
    const QString jobFile = nextFile(QStringLiteral("job%1.json"));
    QFile file(jobFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(withToken).toJson()) < 0)
        return run;
    file.close();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The prefix is split on spaces with empty parts dropped. takeFirst then makes the first word
    // the program to start. Without a prefix the program is this executable.
    QStringList command =
        QString::fromLocal8Bit(qgetenv("BENCH_CLIENT_PREFIX")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    command << QCoreApplication::applicationFilePath() << QStringLiteral("--client") << jobFile;
    process.start(command.takeFirst(), command);
    // Waits with no time limit, since a large transfer can take as long as it needs.
    process.waitForFinished(-1);
    const QString out = QString::fromLatin1(process.readAllStandardOutput()).trimmed();
    for (const QString& pair : out.split(QLatin1Char(' '))) {
        if (pair.startsWith(QLatin1String("ms=")))
            run.ms = pair.mid(3).toLongLong();
        else if (pair.startsWith(QLatin1String("hwm_kib=")))
            run.hwmKiB = pair.mid(8).toLongLong();
    }
    // The figures are parsed even from a failed run, but ok stays false unless the child exited
    // normally with code 0.
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!run.ok)
        std::fprintf(stderr, "client run failed: %s\n", qPrintable(out));
    // The job file holds the token and is removed after every run.
    QFile::remove(jobFile);
    return run;
}

// The ratio is client time over curl time: 1500 ms against 1000 ms gives 1.50. It shows 0 when
// either time is missing or zero.
void printRow(const char* what, const ClientRun& client, qint64 curlMs)
{
    const double ratio = (client.ms > 0 && curlMs > 0) ? double(client.ms) / double(curlMs) : 0.0;
    std::printf("%-34s client %8lld ms  curl %8lld ms  ratio %5.2f  client peak %7lld KiB%s\n", what,
                static_cast<long long>(client.ms), static_cast<long long>(curlMs), ratio,
                static_cast<long long>(client.hwmKiB), client.ok ? "" : "  (client FAILED)");
    std::fflush(stdout);
}

// Sets up the service, writes smallCount small files seeded by their index, then compares batch
// and single-file transfers with curl. It returns 1 as soon as a file cannot be written.
int runBench(qint64 bigMiB, int smallCount, int smallKiB)
{
    Bench bench;
    if (!bench.setUp())
        return 1;
    const QString up = bench.dir.path() + QStringLiteral("/up");
    QDir().mkpath(up + QStringLiteral("/many"));
    for (int i = 0; i < smallCount; ++i) {
        // Four-digit zero-padded names (i = 7 gives f0007.bin) keep names fixed-width up to 9999
        // files.
        if (!writePattern(up + QStringLiteral("/many/f%1.bin").arg(i, 4, 10, QLatin1Char('0')), smallKiB * 1024LL,
                          quint32(i)))
            return 1;
    }

    // One small job of many files, then single files of growing size: the client's peak
    // memory must not follow the file size.
    {
        QJsonArray paths;
        for (int i = 0; i < smallCount; ++i)
            paths.append(up + QStringLiteral("/many/f%1.bin").arg(i, 4, 10, QLatin1Char('0')));
        // The client uploads into the workspace root, so the parent is the workspace id itself.
        const ClientRun upMany =
            bench.client({ { "op", "upload" }, { "paths", paths }, { "parent", bench.mWorkspace } });
        // A curl configuration: parallel with at most 5 transfers. Each transfer after the first
        // starts after "next", and the common options are repeated for every transfer.
        QStringList curlUp = { QStringLiteral("parallel"), QStringLiteral("parallel-max = 5") };
        QJsonArray files;
        for (int i = 0; i < smallCount; ++i) {
            const QString name = QStringLiteral("f%1.bin").arg(i, 4, 10, QLatin1Char('0'));
            if (i > 0)
                curlUp << QStringLiteral("next");
            curlUp << bench.curlCommon();
            curlUp << QStringLiteral("url = \"%1\"").arg(bench.uploadUrl(bench.mWorkspace))
                   << QStringLiteral("form = \"fileName=curl-%1\"").arg(name)
                   << QStringLiteral("form = \"size=%1\"").arg(smallKiB * 1024)
                   << QStringLiteral("form = \"file=@%1/many/%2\"").arg(up, name)
                   << QStringLiteral("output = \"/dev/null\"");
            // idOf looks up the file the client just uploaded under this name. Both download runs
            // below fetch those same files.
            files.append(QJsonObject { { "id", bench.idOf(QStringLiteral("/") + name) },
                                       { "name", name },
                                       { "size", double(smallKiB) * 1024 } });
        }
        printRow(qPrintable(QStringLiteral("upload %1 x %2 KiB").arg(smallCount).arg(smallKiB)), upMany,
                 bench.curl(curlUp));

        const QString clientDir = bench.dir.path() + QStringLiteral("/down-client");
        const QString curlDir = bench.dir.path() + QStringLiteral("/down-curl");
        QDir().mkpath(clientDir);
        QDir().mkpath(curlDir);
        // Client and curl download into separate folders, and both folders are removed once the
        // row is printed.
        const ClientRun downMany = bench.client({ { "op", "download" }, { "files", files }, { "dir", clientDir } });
        QStringList curlDown = { QStringLiteral("parallel"), QStringLiteral("parallel-max = 5") };
        curlDown << bench.curlCommon();
        for (const QJsonValue& value : files) {
            const QJsonObject entry = value.toObject();
            curlDown << QStringLiteral("url = \"%1\"").arg(bench.contentUrl(entry.value("id").toString()))
                     << QStringLiteral("output = \"%1/%2\"").arg(curlDir, entry.value("name").toString());
        }
        printRow(qPrintable(QStringLiteral("download %1 x %2 KiB").arg(smallCount).arg(smallKiB)), downMany,
                 bench.curl(curlDown));
        QDir(clientDir).removeRecursively();
        QDir(curlDir).removeRecursively();
    }

    // 64 MiB always, plus the requested size when it is larger: the default of 1024 gives 64 and
    // 1024 MiB.
    QList<qint64> sizesMiB { 64 };
    if (bigMiB > 64)
        sizesMiB << bigMiB;
    for (qint64 mib : sizesMiB) {
        const QString name = QStringLiteral("big%1.bin").arg(mib);
        const QString path = up + QLatin1Char('/') + name;
        // mib << 20 is the size in bytes: 64 gives 67108864. The fixed seed makes the big files
        // repeatable.
        if (!writePattern(path, mib << 20, 4242))
            return 1;
        const ClientRun upBig = bench.client({ { "op", "upload" }, { "paths", QJsonArray { path } },
                                               { "parent", bench.mWorkspace } });
        QStringList curlUp = bench.curlCommon();
        curlUp << QStringLiteral("url = \"%1\"").arg(bench.uploadUrl(bench.mWorkspace))
               << QStringLiteral("form = \"fileName=curl-%1\"").arg(name)
               << QStringLiteral("form = \"size=%1\"").arg(mib << 20)
               << QStringLiteral("form = \"file=@%1\"").arg(path) << QStringLiteral("output = \"/dev/null\"");
        printRow(qPrintable(QStringLiteral("upload 1 x %1 MiB").arg(mib)), upBig, bench.curl(curlUp));
        // The source is removed once both uploads are done, so at most one big copy is on local
        // disk at a time.
        QFile::remove(path);

        const QString id = bench.idOf(QStringLiteral("/") + name);
        const QString clientDir = bench.dir.path() + QStringLiteral("/down-client");
        QDir().mkpath(clientDir);
        const ClientRun downBig = bench.client(
            { { "op", "download" },
              { "files", QJsonArray { QJsonObject { { "id", id }, { "name", name }, { "size", double(mib << 20) } } } },
              { "dir", clientDir } });
        // The client's copy is removed before curl downloads, again keeping only one big copy on
        // disk.
        QFile::remove(clientDir + QLatin1Char('/') + name);
        QStringList curlDown = bench.curlCommon();
        curlDown << QStringLiteral("url = \"%1\"").arg(bench.contentUrl(id))
                 << QStringLiteral("output = \"%1/curl-%2\"").arg(bench.dir.path(), name);
        printRow(qPrintable(QStringLiteral("download 1 x %1 MiB").arg(mib)), downBig, bench.curl(curlDown));
        QFile::remove(bench.dir.path() + QStringLiteral("/curl-") + name);
    }
    bench.mService->stop();
    return 0;
}

// --- many small downloads from nginx ----------------------------------------------------------

struct Row {
    int count = 0;
    int kib = 0;
};

struct Figures {
    qint64 ms = -1;
    qint64 cpuMs = -1;
    int connections = 0;
    bool ok = false;
};

// CPU time (user and system, all threads) of the children that have ended so far: what a
// run cost the machine, which a loaded machine disturbs far less than the wall time.
qint64 endedChildrenCpuMs()
{
    // Counts only children that have ended and been waited for. It adds user and system time: 1 s
    // 500000 µs plus 0 s 250000 µs gives 1750 ms. A failing call gives 0.
    rusage usage {};
    if (getrusage(RUSAGE_CHILDREN, &usage) != 0)
        return 0;
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000
        + (qint64(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) / 1000;
}

// An unreadable file gives an empty result, which never matches a real digest, so a missing
// download counts as wrong.
QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QByteArray();
    return hash.result();
}

// Every expected file is in folder with the expected content, and nothing else is there.
bool checkDownloads(const QString& folder, const QStringList& names, const std::vector<QByteArray>& digests)
{
    int bad = 0;
    for (int i = 0; i < names.size(); ++i) {
        if (sha256Of(folder + QLatin1Char('/') + names.at(i)) != digests[size_t(i)])
            ++bad;
    }
    // Hidden and system entries count too, so any file the expected names do not cover fails the
    // check even when every digest matches.
    const int present = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size();
    if (bad > 0 || present != names.size()) {
        std::fprintf(stderr, "%s: %d of %d files wrong, %d files present\n", qPrintable(folder), bad,
                     int(names.size()), present);
        return false;
    }
    return true;
}

// Prints the range as min-max in the given format: {3.1, 2.5} with "%.2f" gives "2.50-3.10". It
// prints "-" when no round succeeded.
QString spread(const std::vector<double>& values, const char* format)
{
    if (values.empty())
        return QStringLiteral("-");
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QString::asprintf(format, *low) + QLatin1Char('-') + QString::asprintf(format, *high);
}

int runNginx(int rounds, const QList<Row>& rows, bool persist, bool signedIn)
{
    Bench bench;
    if (!bench.dir.isValid())
        return 1;
    // Children inherit these variables, so the client's data and cache land inside the temporary
    // folder that is removed at the end.
    qputenv("XDG_DATA_HOME", QFile::encodeName(bench.dir.path() + QStringLiteral("/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(bench.dir.path() + QStringLiteral("/cache")));
    if (!bench.writeTrustStore())
        return 1;
    const QString caDir = QString::fromStdString(ls::LocalService::testCaDir());
    NginxServer nginx;
    // nginx serves TLS with the local service's test server certificate. ca.pem from the same
    // folder is set below as the client's CA file.
    if (!nginx.start(bench.dir.path() + QStringLiteral("/nginx"), caDir + QStringLiteral("/server.pem"),
                     caDir + QStringLiteral("/server.key")))
        return 1;
    using namespace Brevik::Pav;
    // Every host the client may reach points at nginx.
    for (ServiceConfig::Host h : { ServiceConfig::Host::Account, ServiceConfig::Host::Api,
                                   ServiceConfig::Host::Collaboration, ServiceConfig::Host::ModelView })
        ServiceConfig::setHost(h, nginx.hostAndPort());
    ServiceConfig::setCaCertificatesFile(caDir + QStringLiteral("/ca.pem"));
    // nginx does not look at it; the client sends nothing without one.
    bench.mToken = QStringLiteral("bench-token");
    bench.mWorkspace = QStringLiteral("bench-ws");
    // Files go under the document root at the service's URL path. A download URL then names the
    // file directly, and nginx serves the static file without looking at the query.
    const QString files = nginx.documentRoot() + QStringLiteral("/document/api/id/file");
    QDir().mkpath(files);
    const QString base = QStringLiteral("https://") + nginx.hostAndPort() + QStringLiteral("/document/api/id/file/");

    std::printf("nginx %s on %s, TLS, keep-alive; %d rounds; curl --parallel --parallel-max 5 against the %s queue's "
                "5 workers%s\n",
                qPrintable(NginxServer::program()), qPrintable(nginx.hostAndPort()), rounds,
                persist ? "persisted" : "unpersisted", signedIn ? ", client signed in before the time starts" : "");
    std::fflush(stdout);
    bool allOk = true;
    for (const Row& row : rows) {
        QStringList names;
        std::vector<QByteArray> digests;
        QJsonArray jobFiles;
        QStringList curlLines = { QStringLiteral("parallel"), QStringLiteral("parallel-max = 5") };
        curlLines << bench.curlCommon();
        const QString curlDir = bench.dir.path() + QStringLiteral("/down-curl");
        for (int i = 0; i < row.count; ++i) {
            // Names encode the size and a five-digit index. The seed kib × 100000 + i differs for
            // every file in every row up to 100000 files.
            const QString name = QStringLiteral("k%1-%2.bin").arg(row.kib).arg(i, 5, 10, QLatin1Char('0'));
            const QString path = files + QLatin1Char('/') + name;
            if (!writePattern(path, row.kib * 1024LL, quint32(row.kib * 100000 + i)))
                return 1;
            names << name;
            // The reference digest comes from the source file, before either download.
            digests.push_back(sha256Of(path));
            jobFiles.append(QJsonObject { { "id", name }, { "name", name }, { "size", double(row.kib) * 1024 } });
            curlLines << QStringLiteral("url = \"%1%2?content\"").arg(base, name)
                      << QStringLiteral("output = \"%1/%2\"").arg(curlDir, name);
        }
        const QString what = QStringLiteral("download %1 x %2 KiB").arg(row.count).arg(row.kib);
        // Only the row's own files count (not the client's sign-in request).
        const QByteArray rowPrefix = QByteArrayLiteral("/document/api/id/file/k") + QByteArray::number(row.kib) + '-';
        std::vector<double> clientMs, curlMs, ratios, clientCpu, curlCpu;
        for (int round = 1; round <= rounds; ++round) {
            const QString clientDir = bench.dir.path() + QStringLiteral("/down-client");
            // Both folders are emptied before each round, so the check sees only that round's
            // files.
            QDir(clientDir).removeRecursively();
            QDir(curlDir).removeRecursively();
            QDir().mkpath(clientDir);
            QDir().mkpath(curlDir);

            Figures client;
            qint64 mark = nginx.mark();
            // The client is a child process, so the CPU difference taken after it has ended covers
            // the client and any prefix command.
            qint64 cpu = endedChildrenCpuMs();
            const ClientRun run = bench.client(
                { { "op", "download" }, { "files", jobFiles }, { "dir", clientDir }, { "persist", persist },
                  { "signedIn", signedIn } });
            QThread::msleep(300);
            NginxServer::Requests seen = nginx.since(mark, rowPrefix);
            client.ms = run.ms;
            client.cpuMs = endedChildrenCpuMs() - cpu;
            client.connections = seen.connections;
            // A client round counts only if the child succeeded, nginx logged no failed answer,
            // and every digest matched.
            client.ok = run.ok && seen.failed == 0 && checkDownloads(clientDir, names, digests);

            Figures curl;
            mark = nginx.mark();
            cpu = endedChildrenCpuMs();
            // The CPU difference covers whatever children ended during the curl call.
            curl.ms = bench.curl(curlLines);
            curl.cpuMs = endedChildrenCpuMs() - cpu;
            QThread::msleep(300);
            seen = nginx.since(mark, rowPrefix);
            curl.connections = seen.connections;
            curl.ok = curl.ms > 0 && seen.failed == 0 && checkDownloads(curlDir, names, digests);

            const double ratio = (client.ms > 0 && curl.ms > 0) ? double(client.ms) / double(curl.ms) : 0.0;
            std::printf("%-26s round %d  client %6lld ms (cpu %5lld ms, %3d connections, peak %6lld KiB)  curl %6lld ms "
                        "(cpu %5lld ms, %3d connections)  ratio %5.2f%s\n",
                        qPrintable(what), round, static_cast<long long>(client.ms),
                        static_cast<long long>(client.cpuMs), client.connections, static_cast<long long>(run.hwmKiB),
                        static_cast<long long>(curl.ms), static_cast<long long>(curl.cpuMs), curl.connections, ratio,
                        client.ok && curl.ok ? "  sha256 ok" : "  FAILED");
            std::fflush(stdout);
            // A failed round is left out of the ranges but makes the exit code 1.
            allOk = allOk && client.ok && curl.ok;
            if (client.ok && curl.ok) {
                clientMs.push_back(double(client.ms));
                curlMs.push_back(double(curl.ms));
                ratios.push_back(ratio);
                clientCpu.push_back(double(client.cpuMs));
                curlCpu.push_back(double(curl.cpuMs));
            }
            QDir(clientDir).removeRecursively();
            QDir(curlDir).removeRecursively();
        }
        std::printf("%-26s client %s ms (cpu %s ms)  curl %s ms (cpu %s ms)  ratio %s\n", qPrintable(what),
                    qPrintable(spread(clientMs, "%.0f")), qPrintable(spread(clientCpu, "%.0f")),
                    qPrintable(spread(curlMs, "%.0f")), qPrintable(spread(curlCpu, "%.0f")),
                    qPrintable(spread(ratios, "%.2f")));
        std::fflush(stdout);
        // The row's files are removed from the document root before the next row writes its own.
        for (const QString& name : names)
            QFile::remove(files + QLatin1Char('/') + name);
    }
    nginx.stop();
    return allOk ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Client mode is exactly this program, --client and a job file: the form Bench::client starts.
    if (args.size() == 3 && args.at(1) == QLatin1String("--client"))
        return runClient(args.at(2));
    if (args.size() > 1 && args.at(1) == QLatin1String("nginx")) {
        // Rounds are at least 1. Later arguments are the words persist and signed-in, or count:KiB
        // pairs of positive numbers such as 500:16; anything else is ignored.
        const int rounds = args.size() > 2 ? qMax(1, args.at(2).toInt()) : 3;
        QList<Row> rows;
        bool persist = false;
        bool signedIn = false;
        for (int i = 3; i < args.size(); ++i) {
            if (args.at(i) == QLatin1String("persist"))
                persist = true;
            if (args.at(i) == QLatin1String("signed-in"))
                signedIn = true;
            const QStringList parts = args.at(i).split(QLatin1Char(':'));
            if (parts.size() == 2 && parts.at(0).toInt() > 0 && parts.at(1).toInt() > 0)
                rows.append(Row { parts.at(0).toInt(), parts.at(1).toInt() });
        }
        if (rows.isEmpty())
            rows = { Row { 1000, 64 }, Row { 10000, 4 } };
        return runNginx(rounds, rows, persist, signedIn);
    }
    // Default mode: the big-file size in MiB, the small-file count and the small-file size in KiB,
    // in that order.
    const qint64 bigMiB = args.size() > 1 ? args.at(1).toLongLong() : 1024;
    const int smallCount = args.size() > 2 ? args.at(2).toInt() : 1000;
    const int smallKiB = args.size() > 3 ? args.at(3).toInt() : 64;
    return runBench(bigMiB, smallCount, smallKiB);
}
