/*
 * Out-of-line helpers for the registration macros. failRegistration reports through OdAssert and
 * then throws the code, and allocate wraps odrxAlloc so that a null result becomes std::bad_alloc.
 */
#include "ExRxMembers.h"

#include <QString>

namespace ExRx {

void failRegistration(const OdChar* className, OdResult code, const char* file, int line)
{
    const QString text = QString::fromWCharArray(className)
        + (code == eAlreadyInitialized ? QStringLiteral(" is already initialized.")
                                       : QStringLiteral(" is not initialized yet."));
    OdAssert(text.toUtf8().constData(), file, line);
    throw OdError(code);
}

void* allocate(std::size_t size)
{
    void* memory = odrxAlloc(size);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

} // namespace ExRx
