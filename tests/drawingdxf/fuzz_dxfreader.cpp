// Feeds arbitrary bytes to the DXF reader: it may refuse them with an OdError, never
// crash, hang or allocate without bound.

#include "OdDbDxfReader.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static OdStaticRxObject<OdDbHostAppServices> services;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject(bytes, OD_T("fuzz.dxf"));
    try {
        odDbReadDxf(&services, stream.get());
    } catch (const OdError&) {
    }
    return 0;
}
