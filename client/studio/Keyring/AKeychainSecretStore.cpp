/*
 * Stores and reads secrets in the desktop keyring through QtKeychain jobs, each run synchronously.
 * write and read build a job for the key under mService and hand it to runToEnd, which waits in a
 * nested event loop for the job's finished signal or for the controller's time limit. Only after
 * that do they read the job's error. A job that times out is released to delete itself, which
 * leaves the caller's pointer empty, so both callers return before touching it again.
 */
#include "Keyring/AKeychainSecretStore.h"

#include "BSyncWorker.h"

#include <qt5keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

namespace {

// Runs a job to its end in a nested loop bounded by the controller's wait limit. A job
// still running at the limit is left to delete itself when it ends; false then.
bool runToEnd(std::unique_ptr<QKeychain::Job>& job)
{
    // Auto-delete is off so that the unique_ptr keeps owning the job while it runs; it is switched
    // back on only for a job that is abandoned.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    bool finished = false;
    QEventLoop loop;
    // finished is also set when the job ends inside start() itself, which the check after start()
    // relies on.
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&finished, &loop]() {
        finished = true;
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(TRVController::BSyncWorkerManger::defaultTimeLimit());
    job->start();
    // The loop is entered only while the job is still running: calling quit() before exec() would
    // not stop the loop, so a job that finished during start() would otherwise leave the wait
    // running until the time limit.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        QObject::disconnect(job.get(), nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        // Ownership passes to the job itself; the caller's pointer is now null, which is why false
        // must be returned.
        job.release();
        qWarning("keyring: no answer from the desktop keyring in time");
        return false;
    }
    return true;
}

} // namespace

AKeychainSecretStore::AKeychainSecretStore(const QString& service)
    : mService(service)
{
}

bool AKeychainSecretStore::write(const QString& key, const QString& secret)
{
    std::unique_ptr<QKeychain::Job> job;
    if (secret.isEmpty()) {
        auto remove = std::make_unique<QKeychain::DeletePasswordJob>(mService);
        remove->setKey(key);
        job = std::move(remove);
    } else {
        auto store = std::make_unique<QKeychain::WritePasswordJob>(mService);
        store->setKey(key);
        store->setTextData(secret);
        job = std::move(store);
    }
    if (!runToEnd(job))
        return false;
    const QKeychain::Error error = job->error();
    // A missing entry counts as success only when removing; for a store of a non-empty secret it
    // is a failure.
    if (error == QKeychain::NoError || (secret.isEmpty() && error == QKeychain::EntryNotFound))
        return true;
    // The message names the failure, never the secret.
    qWarning("keyring: %s", qPrintable(job->errorString()));
    return false;
}

QString AKeychainSecretStore::read(const QString& key, bool* ok)
{
    // ok starts false so that every early return reports an unreachable store.
    if (ok)
        *ok = false;
    auto readJob = std::make_unique<QKeychain::ReadPasswordJob>(mService);
    readJob->setKey(key);
    // The typed pointer is kept for textData(); it stays valid because runToEnd returns true only
    // while the unique_ptr still owns the job.
    QKeychain::ReadPasswordJob* reader = readJob.get();
    std::unique_ptr<QKeychain::Job> job = std::move(readJob);
    if (!runToEnd(job))
        return QString();
    // A missing entry is a successful answer: ok becomes true and the empty result means "no
    // secret", not "no keyring".
    if (job->error() == QKeychain::EntryNotFound) {
        if (ok)
            *ok = true;
        return QString();
    }
    if (job->error() != QKeychain::NoError) {
        qWarning("keyring: %s", qPrintable(job->errorString()));
        return QString();
    }
    if (ok)
        *ok = true;
    return reader->textData();
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
