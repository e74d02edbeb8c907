#pragma once

// What the benchmarks share: a private folder, the local service with the client pointed at
// it, a signed-in user, and curl runs against the same service for comparison.

#include "LocalService.h"
#include "LocalServiceForClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

class BenchService {
public:
    // The cache index and resume records of the run stay in its own folder.
    bool setUp()
    {
        if (!dir.isValid())
            return false;
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/share")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.path() + QStringLiteral("/cache")));
        std::string error;
        mService = TrvTest::startLocalServiceForClient(dir.path() + QStringLiteral("/service"), &error);
        if (!mService) {
            std::fprintf(stderr, "local service: %s\n", error.c_str());
            return false;
        }
        if (!writeTrustStore())
            return false;
        mToken = QString::fromStdString(mService->tokenFor(corvela::localservice::Sample::user1));
        mWorkspace = QString::fromStdString(mService->workspaceId("Alice Personal"));
        return !mToken.isEmpty() && !mWorkspace.isEmpty();
    }

    QString url(const QString& target) const { return QString::fromStdString(mService->baseUrl()) + target; }
    QString idOf(const QString& path) const
    {
        return QString::fromStdString(mService->idOfPath("Alice Personal", path.toStdString()));
    }

    // The lines every curl run starts with: the user's token and the same trust store as the client's.
    QStringList curlCommon() const
    {
        return {QStringLiteral("header = \"Authorization: Bearer %1\"").arg(mToken),
                QStringLiteral("cacert = \"%1\"").arg(mTrustStore),
                QStringLiteral("fail"), QStringLiteral("silent"), QStringLiteral("show-error"),
                QStringLiteral("no-progress-meter")};
    }

    // Runs curl with these config lines; its wall time in ms, or -1 when it failed.
    qint64 curl(const QStringList& configLines)
    {
        const QString config = nextFile(QStringLiteral("curl%1.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) || file.write(configLines.join(QLatin1Char('\n')).toUtf8() + "\n") < 0)
            return -1;
        file.close();
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral("curl"), {QStringLiteral("--config"), config});
        process.waitForFinished(-1);
        const qint64 ms = timer.elapsed();
        QFile::remove(config);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::fprintf(stderr, "curl failed with %d\n", process.exitCode());
            return -1;
        }
        return ms;
    }

    // The client trusts the system's authorities plus the test authority and loads them all at its
    // first request; curl is given the same store, so both pay for reading it.
    bool writeTrustStore()
    {
        mTrustStore = dir.path() + QStringLiteral("/trust.pem");
        QFile store(mTrustStore);
        if (!store.open(QIODevice::WriteOnly))
            return false;
        const QString testCa = QString::fromStdString(corvela::localservice::LocalService::testCaDir()) + "/ca.pem";
        for (const QString& source : {QStringLiteral("/etc/ssl/certs/ca-certificates.crt"), testCa}) {
            QFile part(source);
            if (!part.open(QIODevice::ReadOnly)) {
                if (source == testCa) {
                    std::fprintf(stderr, "cannot read %s\n", qPrintable(source));
                    return false;
                }
                continue;
            }
            if (store.write(part.readAll() + "\n") < 0)
                return false;
        }
        return true;
    }

    // A new path in the private folder; pattern holds "%1".
    QString nextFile(const QString& pattern) { return dir.path() + QLatin1Char('/') + pattern.arg(++mFiles); }

    QTemporaryDir dir;
    std::unique_ptr<corvela::localservice::LocalService> mService;
    QString mToken;
    QString mTrustStore;
    QString mWorkspace;

private:
    int mFiles = 0;
};
