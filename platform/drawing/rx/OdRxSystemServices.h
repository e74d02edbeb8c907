#pragma once

// What the runtime asks of its host system: files, file facts and message texts.
// A host hands its services to odInitialize; OdPlainSystemServices answers from the
// local file system.

#include "OdResult.h"
#include "OdRxObject.h"
#include "OdStreamBuf.h"
#include "OdString.h"

#include <cstdarg>

namespace OdSys {
// Access bits of createFile and accessFile.
enum FileAccessMode : OdUInt32 {
    kFileRead = 0x80000000u,
    kFileWrite = 0x40000000u,
    kFileTemporary = 0x20000000u,
    kFileDeleteOnClose = 0x10000000u
};
enum FileShareMode : OdUInt32 {
    kShareDenyReadWrite = 0x10,
    kShareDenyWrite = 0x20,
    kShareDenyRead = 0x30,
    kShareDenyNo = 0x40
};
enum FileCreationDisposition : OdUInt32 {
    kCreateNew = 1,
    kCreateAlways = 2,
    kOpenExisting = 3,
    kOpenAlways = 4,
    kTruncateExisting = 5
};
} // namespace OdSys

using OdCodePageId = int;

class OdRxSystemServices : public OdRxObject {
public:
    // Seeds the C library's random numbers with the current time.
    OdRxSystemServices();
    virtual OdStreamBufPtr createFile(const OdString& fileName, OdSys::FileAccessMode access = OdSys::kFileRead,
                                      OdSys::FileShareMode share = OdSys::kShareDenyNo,
                                      OdSys::FileCreationDisposition creation = OdSys::kOpenExisting) = 0;
    virtual bool accessFile(const OdString& fileName, int accessMode = OdSys::kFileRead) = 0;
    virtual OdInt64 getFileCTime(const OdString& fileName) = 0;
    virtual OdInt64 getFileMTime(const OdString& fileName) = 0;
    virtual OdInt64 getFileSize(const OdString& fileName) = 0;
    // The text of a result code, formatted with the arguments when they are given.
    virtual OdString formatMessage(unsigned int code, va_list* arguments = nullptr);
    virtual OdCodePageId systemCodePage() const { return 0; }
};

// Plain services on the local file system (Qt files), for tests and tools.
class OdPlainSystemServices : public OdRxSystemServices {
public:
    OdStreamBufPtr createFile(const OdString& fileName, OdSys::FileAccessMode access, OdSys::FileShareMode share,
                              OdSys::FileCreationDisposition creation) override;
    bool accessFile(const OdString& fileName, int accessMode) override;
    OdInt64 getFileCTime(const OdString& fileName) override;
    OdInt64 getFileMTime(const OdString& fileName) override;
    OdInt64 getFileSize(const OdString& fileName) override;
};

// Starts the runtime with the host's services (which must outlive odUninitialize);
// throws OdError(eNullObjectPointer) without services and OdError(eAlreadyInitialized)
// when it runs already.
void odInitialize(OdRxSystemServices* services);
// Ends the runtime: unloads the modules and forgets the services.
void odUninitialize();
bool odIsInitialized();
OdRxSystemServices* odSystemServices();
