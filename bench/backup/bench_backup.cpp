// Mirrors a workspace of many files through a backup run against the local service, and
// fetches the same files with curl in the same run, and prints the wall times:
//   bench_backup [files=2000] [KiB per file=100] [folders=20]
// The files are seeded through the service's upload route (by curl) into sub-folders of the
// workspace's root. Then: a first backup into an empty folder (every file downloaded), a
// second run into the same folder (every file found in place), and curl fetching every file,
// five at a time like the backup's queue and one after another. Both backup runs happen in
// one child process (this program with --client), as in the client program, so its peak
// resident size (VmHWM) is the client's alone, without the service. Everything lives in a private temporary folder that is
// removed at the end.

#include "BFileBackupWorker.h"
#include "LocalService.h"
#include "LocalServiceForClient.h"
#include "BenchService.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace ls = corvela::localservice;
using Brevik::Pav::TRVController::BFileBackupWorker;

namespace {

QString folderName(int index)
{
    return QStringLiteral("d%1").arg(index, 2, 10, QLatin1Char('0'));
}

QString fileName(int index)
{
    return QStringLiteral("f%1.bin").arg(index, 4, 10, QLatin1Char('0'));
}

bool writePattern(const QString& path, qint64 size, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray bytes(static_cast<int>(size), Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return file.write(bytes) == bytes.size();
}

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

// The two backup runs, in the child process: token, workspace id, backup folder and mirror
// folder come as arguments; prints each run's wall time, result and the peak memory after it.
int runClient(const QStringList& args)
{
    int failures = 0;
    for (int run = 1; run <= 2; ++run) {
        auto* worker = new BFileBackupWorker(QStringLiteral("alice"), args.at(0), args.at(2), { args.at(1) });
        worker->addWorkspaceSyncPath(args.at(1), args.at(3));
        QEventLoop loop;
        bool result = false;
        QObject::connect(worker, &BFileBackupWorker::backupFinished, &loop, [&result](bool ok) { result = ok; });
        QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        QElapsedTimer timer;
        timer.start();
        worker->start();
        loop.exec();
        const qint64 ms = timer.elapsed();
        std::printf("ms%d=%lld hwm%d=%lld ok%d=%d\n", run, static_cast<long long>(ms), run,
                    static_cast<long long>(peakResidentKiB()), run, result ? 1 : 0);
        std::fflush(stdout);
        failures += result ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}

struct Tally {
    int files = 0;
    qint64 bytes = 0;
};

Tally tally(const QString& folder)
{
    Tally t;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++t.files;
        t.bytes += it.fileInfo().size();
    }
    return t;
}

class Bench : public BenchService {
public:
    bool seed(int files, int kib, int folders);
    struct Run {
        qint64 ms = -1;
        qint64 peakKiB = -1;
        bool ok = false;
    };
    // The first and the second run into folder, in one client process.
    QList<Run> backupTwice(const QString& folder);
};

bool Bench::seed(int files, int kib, int folders)
{
    const QString source = dir.path() + QStringLiteral("/seed");
    QDir().mkpath(source);
    QStringList config = { QStringLiteral("parallel"), QStringLiteral("parallel-max = 8") };
    for (int i = 0; i < files; ++i) {
        const QString path = source + QLatin1Char('/') + fileName(i);
        if (!writePattern(path, kib * 1024LL, quint32(i + 1)))
            return false;
        // The parent is the workspace root followed by a folder name; the service makes
        // the folder on the first upload into it.
        const QString parent = QString::fromLatin1(QUrl::toPercentEncoding(mWorkspace)) + QLatin1Char('/')
            + folderName(i % folders);
        if (i > 0)
            config << QStringLiteral("next");
        config << curlCommon()
               << QStringLiteral("url = \"%1\"").arg(url(QStringLiteral("/document/api/id/file/") + parent
                                                         + QStringLiteral("?upload&returnFirst")))
               << QStringLiteral("form = \"fileName=%1\"").arg(fileName(i))
               << QStringLiteral("form = \"size=%1\"").arg(kib * 1024LL)
               << QStringLiteral("form = \"file=@%1\"").arg(path) << QStringLiteral("output = \"/dev/null\"");
    }
    const bool ok = curl(config) >= 0;
    QDir(source).removeRecursively();
    return ok;
}

QList<Bench::Run> Bench::backupTwice(const QString& folder)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  { QStringLiteral("--client"), mToken, mWorkspace, dir.path(), folder });
    process.waitForFinished(-1);
    QList<Run> runs { Run(), Run() };
    const QString out = QString::fromLatin1(process.readAllStandardOutput()).simplified();
    for (const QString& pair : out.split(QLatin1Char(' '))) {
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq < 2)
            continue;
        const int index = pair.at(eq - 1).digitValue() - 1;
        if (index < 0 || index > 1)
            continue;
        const QString key = pair.left(eq - 1);
        const qint64 value = pair.mid(eq + 1).toLongLong();
        if (key == QLatin1String("ms"))
            runs[index].ms = value;
        else if (key == QLatin1String("hwm"))
            runs[index].peakKiB = value;
        else if (key == QLatin1String("ok"))
            runs[index].ok = value == 1;
    }
    return runs;
}

void printRow(const char* what, qint64 ms, const Tally& t, bool ok, qint64 peakKiB = -1)
{
    const double mib = double(t.bytes) / (1024.0 * 1024.0);
    const double rate = ms > 0 ? mib * 1000.0 / double(ms) : 0.0;
    const QString peak = peakKiB >= 0 ? QStringLiteral("  peak %1 KiB").arg(peakKiB) : QString();
    std::printf("%-40s %8lld ms  %5d files  %8.1f MiB  %7.1f MiB/s%s%s\n", what, static_cast<long long>(ms), t.files,
                mib, rate, qPrintable(peak), ok ? "" : "  (FAILED)");
    std::fflush(stdout);
}

int runBench(int files, int kib, int folders)
{
    Bench bench;
    if (!bench.setUp())
        return 1;
    QElapsedTimer seedTimer;
    seedTimer.start();
    if (!bench.seed(files, kib, folders))
        return 1;
    std::printf("seeded %d files of %d KiB in %d folders in %lld ms\n", files, kib, folders,
                static_cast<long long>(seedTimer.elapsed()));

    const QString mirror = bench.dir.path() + QStringLiteral("/mirror");
    const QList<Bench::Run> runs = bench.backupTwice(mirror);
    const qint64 first = runs.at(0).ms;
    const qint64 second = runs.at(1).ms;
    printRow("backup, first run (all downloaded)", first, tally(mirror), runs.at(0).ok, runs.at(0).peakKiB);
    printRow("backup, second run (all in place)", second, tally(mirror), runs.at(1).ok, runs.at(1).peakKiB);

    // curl fetches the same files: the workspace's sample files and the seeded ones.
    QStringList targets;
    QDirIterator it(mirror, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        targets << QDir(mirror).relativeFilePath(it.next());
    targets.sort();
    const QString curlDir = bench.dir.path() + QStringLiteral("/curl");
    auto curlRun = [&](bool parallel) {
        QDir(curlDir).removeRecursively();
        QStringList config;
        if (parallel)
            config << QStringLiteral("parallel") << QStringLiteral("parallel-max = 5");
        config << bench.curlCommon() << QStringLiteral("create-dirs");
        for (const QString& relative : qAsConst(targets)) {
            const QString id = bench.idOf(QLatin1Char('/') + relative);
            config << QStringLiteral("url = \"%1\"")
                          .arg(bench.url(QStringLiteral("/document/api/id/file/")
                                         + QString::fromLatin1(QUrl::toPercentEncoding(id)) + QStringLiteral("?content")))
                   << QStringLiteral("output = \"%1/%2\"").arg(curlDir, relative);
        }
        return bench.curl(config);
    };
    const qint64 curlParallel = curlRun(true);
    printRow("curl, 5 at a time", curlParallel, tally(curlDir), curlParallel >= 0);
    const qint64 curlSerial = curlRun(false);
    printRow("curl, one after another", curlSerial, tally(curlDir), curlSerial >= 0);
    if (first > 0 && curlParallel > 0)
        std::printf("first backup / curl 5 at a time: %.2f\n", double(first) / double(curlParallel));
    if (first > 0 && second > 0)
        std::printf("first backup / second backup: %.1f\n", double(first) / double(second));
    bench.mService->stop();
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args.at(1) == QLatin1String("--client"))
        return runClient(args.mid(2));
    const int files = args.size() > 1 ? args.at(1).toInt() : 2000;
    const int kib = args.size() > 2 ? args.at(2).toInt() : 100;
    const int folders = args.size() > 3 ? args.at(3).toInt() : 20;
    if (files <= 0 || kib <= 0 || folders <= 0) {
        std::fprintf(stderr, "usage: bench_backup [files=2000] [KiB per file=100] [folders=20]\n");
        return 2;
    }
    return runBench(files, kib, folders);
}
