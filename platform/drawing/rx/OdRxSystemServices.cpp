/*
 * Holds the host's services in one atomic pointer, set once by odInitialize and cleared by
 * odUninitialize. odResultText uses the host's formatMessage while services are set and the
 * built-in texts otherwise. The base services format result texts. The plain services answer file
 * questions through Qt file information and open files as file streams.
 */
#include "OdRxSystemServices.h"

#include "BuiltInClasses.h"
#include "OdFileStreamBuf.h"
#include "OdRxModule.h"

#include <QDateTime>
#include <QFileInfo>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <vector>

namespace {

std::atomic<OdRxSystemServices*> g_services{nullptr};

} // namespace

OdRxSystemServices::OdRxSystemServices()
{
    // Each services object reseeds on construction, so a second one restarts the sequence from the
    // current second.
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
}

OdString OdRxSystemServices::formatMessage(unsigned int code, va_list* arguments)
{
    const OdString text = odBuiltInResultText(static_cast<OdResult>(code));
    if (!arguments)
        return text;
    OdString formatted;
    va_list copy;
    // Formatting works on a copy, so the caller's va_list is still usable afterwards.
    va_copy(copy, *arguments);
    try {
        formatted.formatV(text.toStdWString().c_str(), copy);
    } catch (...) {
        // Every va_copy needs its va_end, even when formatting throws.
        va_end(copy);
        throw;
    }
    va_end(copy);
    return formatted;
}

OdStreamBufPtr OdPlainSystemServices::createFile(const OdString& fileName, OdSys::FileAccessMode access,
                                                 OdSys::FileShareMode share, OdSys::FileCreationDisposition creation)
{
    // An empty name, or one whose first character is zero, throws eNoFileName before any stream is
    // created.
    if (fileName.isEmpty() || fileName.getAt(0) == 0)
        throw OdError_FileException(eNoFileName, fileName);
    OdSmartPtr<DrawingRuntime::FileStreamBuf> stream =
        OdRxObjectImpl<DrawingRuntime::FileStreamBuf>::createObject();
    stream->open(fileName, access, share, creation);
    return OdStreamBufPtr(stream);
}

bool OdPlainSystemServices::accessFile(const OdString& fileName, int accessMode)
{
    const QFileInfo info(fileName.toQString());
    if (!info.exists() || info.isDir())
        return false;
    const OdUInt32 mode = static_cast<OdUInt32>(accessMode);
    // Bits other than read and write are not checked, so a mode with only kFileTemporary set gives
    // true for any existing file.
    if ((mode & OdSys::kFileRead) && !info.isReadable())
        return false;
    // A file marked read-only is not writable, also for a user who may write anyway.
    const QFile::Permissions writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // Writing needs both effective writability and at least one write permission bit.
    if ((mode & OdSys::kFileWrite) && (!info.isWritable() || !(info.permissions() & writeBits)))
        return false;
    return true;
}

OdInt64 OdPlainSystemServices::getFileCTime(const OdString& fileName)
{
    const QFileInfo info(fileName.toQString());
    if (!info.exists())
        return -1;
    QDateTime born = info.birthTime();
    // Where no birth time is recorded, the metadata change time is used.
    if (!born.isValid())
        born = info.metadataChangeTime();
    // Seconds since the Unix epoch; a missing file gives -1 above.
    return born.toSecsSinceEpoch();
}

OdInt64 OdPlainSystemServices::getFileMTime(const OdString& fileName)
{
    const QFileInfo info(fileName.toQString());
    return info.exists() ? info.lastModified().toSecsSinceEpoch() : -1;
}

OdInt64 OdPlainSystemServices::getFileSize(const OdString& fileName)
{
    const QFileInfo info(fileName.toQString());
    // A directory gives -1, as a missing file does.
    return info.exists() && !info.isDir() ? info.size() : -1;
}

OdString odResultText(OdResult code)
{
    if (OdRxSystemServices* services = g_services.load())
        return services->formatMessage(static_cast<unsigned int>(code));
    return odBuiltInResultText(code);
}

void odInitialize(OdRxSystemServices* services)
{
    if (!services)
        throw OdError(eNullObjectPointer);
    OdRxSystemServices* expected = nullptr;
    // The exchange is atomic, so of two racing calls only one succeeds and the other throws.
    if (!g_services.compare_exchange_strong(expected, services))
        throw OdError(eAlreadyInitialized);
    DrawingRuntime::registerBuiltInClasses();
}

void odUninitialize()
{
    // Modules are unloaded while the services are still set, so their uninitApp can still use
    // them.
    odrxDynamicLinker()->unloadAll();
    g_services.store(nullptr);
}

bool odIsInitialized()
{
    return g_services.load() != nullptr;
}

OdRxSystemServices* odSystemServices()
{
    return g_services.load();
}
