#pragma once

// Assertion and trace reports of the runtime. Both go to hooks that a host or a test
// may replace; the default assertion hook writes to the standard error, the default
// trace hook drops the line.

#include "OdPlatform.h"

#include <cstdarg>

using OdAssertFunc = void (*)(const char* expression, const char* fileName, int lineNumber);
using OdTraceFunc = void (*)(const OdChar* line);

// Both return the hook in place before, so a test can put it back.
OdAssertFunc odSetAssertFunc(OdAssertFunc hook);
OdTraceFunc odSetTraceFunc(OdTraceFunc hook);

void OdAssert(const char* expression, const char* fileName, int lineNumber);
void OdAssert(const char* group, const char* expression, const char* fileName, int lineNumber);
void OdTrace(const OdChar* fmt, ...);
void OdTraceV(const OdChar* fmt, va_list args);

#define DRX_ASSERT(expr) ((expr) ? (void)0 : OdAssert(#expr, __FILE__, __LINE__))
