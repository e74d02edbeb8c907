/*
 * Routes assertions and trace lines to replaceable hooks held in atomics, so a hook can be swapped
 * while other threads report. Passing a null hook puts the default back. Tracing formats the line
 * into a wide buffer first, but skips formatting entirely while the default dropping hook is
 * installed.
 */
#include "OdDiagnostics.h"

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

void writeAssertToStderr(const char* expression, const char* fileName, int lineNumber)
{
    std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", expression ? expression : "", fileName ? fileName : "",
                 lineNumber);
}

void dropTrace(const OdChar*) {}

std::atomic<OdAssertFunc> g_assertHook{&writeAssertToStderr};
std::atomic<OdTraceFunc> g_traceHook{&dropTrace};

} // namespace

OdAssertFunc odSetAssertFunc(OdAssertFunc hook)
{
    return g_assertHook.exchange(hook ? hook : &writeAssertToStderr);
}

OdTraceFunc odSetTraceFunc(OdTraceFunc hook)
{
    return g_traceHook.exchange(hook ? hook : &dropTrace);
}

void OdAssert(const char* expression, const char* fileName, int lineNumber)
{
    g_assertHook.load()(expression, fileName, lineNumber);
}

void OdAssert(const char*, const char* expression, const char* fileName, int lineNumber)
{
    OdAssert(expression, fileName, lineNumber);
}

void OdTraceV(const OdChar* fmt, va_list args)
{
    const OdTraceFunc hook = g_traceHook.load();
    if (hook == &dropTrace || !fmt)
        return;
    std::vector<wchar_t> buffer(512);
    for (;;) {
        va_list copy;
        // Each attempt needs its own copy because vswprintf consumes the va_list it is given.
        va_copy(copy, args);
        const int written = std::vswprintf(buffer.data(), buffer.size(), fmt, copy);
        va_end(copy);
        // A negative result is treated as too small. The buffer grows 512, 2048, 8192 and so on,
        // and the line is dropped once an attempt at 2,097,152 characters still fails.
        if (written >= 0)
            break;
        if (buffer.size() >= (1u << 20))
            return;
        buffer.resize(buffer.size() * 4);
    }
    hook(buffer.data());
}

void OdTrace(const OdChar* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    OdTraceV(fmt, args);
    va_end(args);
}
