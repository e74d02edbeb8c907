#pragma once

// A stream over a local file, as the plain system services open it.

#include "OdRxSystemServices.h"

#include <QFile>

namespace DrawingRuntime {

class FileStreamBuf : public OdStreamBuf {
public:
    FileStreamBuf() = default;
    // Throws OdError_FileException (eCantOpenFile) when the file cannot be opened so.
    void open(const OdString& fileName, OdUInt32 access, OdUInt32 share, OdUInt32 creation);

    OdString fileName() override { return m_name; }
    OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType from) override;
    OdUInt64 tell() override;
    OdUInt64 length() override;
    bool isEof() override;
    OdUInt8 getByte() override;
    void getBytes(void* buffer, OdUInt32 count) override;
    void putByte(OdUInt8 value) override;
    void putBytes(const void* buffer, OdUInt32 count) override;
    void truncate() override;
    OdUInt32 getShareMode() override { return m_share; }
    // The whole file mapped read-only, for a stream opened only to read; null where the
    // file cannot be mapped (empty, or not a regular file). Valid while the stream lives.
    const char* mapped();

private:
    QFile m_file;
    const uchar* m_mapped = nullptr;
    OdString m_name;
    OdUInt32 m_share = 0;
};

} // namespace DrawingRuntime
