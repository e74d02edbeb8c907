#include "ExitReportWatch.h"

#include <QSocketNotifier>

#include <cerrno>

#include <sys/wait.h>
#include <unistd.h>

namespace Brevik {
namespace Pav {
namespace Platform {

namespace {

// Waits, on its parent's event loop, for the one status that a watched start reports,
// hands it on and goes; with its parent it goes too, and the report is then dropped.
class ExitReportWatch : public QObject
{
public:
    ExitReportWatch(int descriptor, const std::function<void(bool)>& outcome, QObject* parent)
        : QObject(parent), m_descriptor(descriptor), m_outcome(outcome),
          m_notifier(descriptor, QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { readReport(); });
    }
    ~ExitReportWatch() override { ::close(m_descriptor); }
    ExitReportWatch(const ExitReportWatch&) = delete;
    ExitReportWatch& operator=(const ExitReportWatch&) = delete;

private:
    void readReport()
    {
        m_notifier.setEnabled(false);
        int status = 0;
        ssize_t got = 0;
        do {
            got = ::read(m_descriptor, &status, sizeof status);
        } while (got < 0 && errno == EINTR);
        // A report cut short (the watcher was killed) says nothing against the program.
        const bool failed = got == static_cast<ssize_t>(sizeof status)
            && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const std::function<void(bool)> outcome = m_outcome;
        deleteLater();
        if (outcome)
            outcome(!failed);
    }

    int m_descriptor;
    std::function<void(bool)> m_outcome;
    QSocketNotifier m_notifier;
};

} // namespace

bool startDetachedReported(const DetachedStart& start, QObject* context, const std::function<void(bool)>& outcome)
{
    if (!context || !outcome)
        return startDetached(start);
    int report = -1;
    if (!startDetachedWatched(start, &report))
        return false;
    new ExitReportWatch(report, outcome, context); // owned by the context, gone once it reported
    return true;
}

} // namespace Platform
} // namespace Pav
} // namespace Brevik
