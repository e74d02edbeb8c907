// corvela-localservice --data DIR --port N [--cert FILE --key FILE] [--request-log FILE] [--sample-drawing FILE]
// Serves the local stand-in of the web service until SIGINT or SIGTERM. With --request-log
// it appends one line per answered request, "METHOD PATH" (the path without its query),
// so that scripts can wait for what a client asked.

#include "LocalService.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Written only by the signal handler and read by the polling loop below; sig_atomic_t and volatile
// keep that access defined across the handler.
volatile std::sig_atomic_t gStop = 0;

void onSignal(int)
{
    gStop = 1;
}

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s --data DIR --port N [--cert FILE --key FILE] [--request-log FILE] [--sample-drawing FILE]\n", program);
    // Exit status 2 marks a command-line error, apart from 1 for a failure to start or to open the
    // log.
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    corvela::localservice::Options options;
    options.port = 8443;
    std::string requestLog;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so an option given last without its value is an error.
        if (i + 1 >= argc)
            return usage(argv[0]);
        const std::string value = argv[++i];
        if (arg == "--data") {
            options.dataDir = value;
        } else if (arg == "--port") {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            // The end pointer rejects trailing text such as "80x". Any value from 0 to 65535 is
            // accepted.
            if (!end || *end || port < 0 || port > 65535)
                return usage(argv[0]);
            options.port = static_cast<int>(port);
        } else if (arg == "--cert") {
            options.certFile = value;
        } else if (arg == "--key") {
            options.keyFile = value;
        } else if (arg == "--sample-drawing") {
            options.sampleDrawing = value;
        } else if (arg == "--request-log") {
            requestLog = value;
        } else {
            return usage(argv[0]);
        }
    }
    if (options.dataDir.empty())
        return usage(argv[0]);

    corvela::localservice::LocalService service(options);
    if (!service.start()) {
        std::fprintf(stderr, "corvela-localservice: %s\n", service.error().c_str());
        return 1;
    }
    // The handlers are installed only after a successful start, so the loop can always stop the
    // service.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Flushed right away so that a script reading stdout gets the base URL without waiting for the
    // buffer to fill.
    std::printf("%s\n", service.baseUrl().c_str());
    std::fflush(stdout);
    std::ofstream log;
    if (!requestLog.empty()) {
        log.open(requestLog, std::ios::app);
        if (!log) {
            std::fprintf(stderr, "corvela-localservice: cannot write %s\n", requestLog.c_str());
            service.stop();
            return 1;
        }
    }
    // Counts the recorded requests already written; each pass appends only the entries beyond it.
    size_t logged = 0;
    while (!gStop) {
        ::usleep(100 * 1000);
        if (!log.is_open())
            continue;
        const std::vector<corvela::localservice::RecordedRequest> requests = service.requests();
        for (; logged < requests.size(); ++logged)
            log << requests[logged].method << ' ' << requests[logged].path << '\n';
        log.flush();
    }
    service.stop();
    return 0;
}
