#pragma once

// The streams the runtime reads and writes files through: an unbuffered stream on a
// POSIX descriptor, a read stream that maps regular files into memory, and a write
// stream that gathers small writes. Every failure is an OdError of the runtime's file
// codes naming the file; every operation leaves a trace line.

#include "OdStreamBuf.h"
#include "OdString.h"

#include <cstddef>

class OdBaseFileBuf : public OdStreamBuf {
public:
    OdBaseFileBuf() = default;
    ~OdBaseFileBuf() override;
    OdBaseFileBuf(const OdBaseFileBuf&) = delete;
    OdBaseFileBuf& operator=(const OdBaseFileBuf&) = delete;

    // Closes first. `access` takes the OdSys access bits, `creation` 1 to 5 as
    // OdSys::FileCreationDisposition (anything else refuses to open). Share modes are
    // kept for getShareMode() but not enforced: POSIX has no mandatory sharing.
    virtual void open(const OdString& fileName, OdUInt32 shareMode, OdUInt32 access, OdUInt32 creation);
    virtual void close();
    bool isOpen() const { return m_fd >= 0; }

    OdString fileName() override { return m_fileName; }
    OdUInt32 getShareMode() override { return m_shareMode; }
    OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType from) override;
    OdUInt64 tell() override;
    OdUInt64 length() override;
    bool isEof() override;
    OdUInt8 getByte() override;
    void getBytes(void* buffer, OdUInt32 count) override;
    void putByte(OdUInt8 value) override;
    void putBytes(const void* buffer, OdUInt32 count) override;
    void truncate() override;
    void copyDataTo(OdStreamBuf* destination, OdUInt64 from = 0, OdUInt64 to = 0) override;

protected:
    int descriptor() const { return m_fd; }
    bool failed() const { return m_failed; }
    [[noreturn]] void raise(OdResult code) const;
    // The descriptor's file size and position, without traces.
    OdUInt64 fileSize() const;
    OdUInt64 filePosition() const;

private:
    bool m_failed = false;
    int m_fd = -1;
    OdString m_fileName;
    OdUInt32 m_shareMode = 0;
    bool m_written = false;
    bool m_deleteOnClose = false;
};

class OdRdFileBuf : public OdBaseFileBuf {
public:
    OdRdFileBuf() = default;
    ~OdRdFileBuf() override;

    // Refuses write access (code 48). Regular non-empty files opened with creation 3
    // or 4 are mapped read-only; otherwise, or when mapping fails, reads go through
    // the descriptor.
    void open(const OdString& fileName, OdUInt32 shareMode, OdUInt32 access, OdUInt32 creation) override;
    void close() override;
    bool isMapped() const { return m_view != nullptr; }

    OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType from) override;
    OdUInt64 tell() override;
    OdUInt64 length() override;
    bool isEof() override;
    OdUInt8 getByte() override;
    void getBytes(void* buffer, OdUInt32 count) override;
    void putByte(OdUInt8 value) override;
    void putBytes(const void* buffer, OdUInt32 count) override;
    void truncate() override;
    void copyDataTo(OdStreamBuf* destination, OdUInt64 from = 0, OdUInt64 to = 0) override;

private:
    void unmap();

    const OdUInt8* m_view = nullptr;
    OdUInt64 m_size = 0;
    OdUInt64 m_position = 0;
};

class OdWrFileBuf : public OdBaseFileBuf {
public:
    static constexpr OdUInt32 kBufferSize = 8192;

    OdWrFileBuf() = default;
    // Never throws: a final flush that fails is traced (close() would raise 50).
    ~OdWrFileBuf() override;

    // Refuses read-only access (code 48).
    void open(const OdString& fileName, OdUInt32 shareMode, OdUInt32 access, OdUInt32 creation) override;
    // Flushes unless a write failed, then closes; a failed flush raises 50 after the
    // descriptor is closed.
    void close() override;

    OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType from) override;
    OdUInt64 tell() override;
    OdUInt64 length() override;
    OdUInt8 getByte() override;
    void getBytes(void* buffer, OdUInt32 count) override;
    void putByte(OdUInt8 value) override;
    void putBytes(const void* buffer, OdUInt32 count) override;
    void copyDataTo(OdStreamBuf* destination, OdUInt64 from = 0, OdUInt64 to = 0) override;

    OdUInt32 bufferedCount() const { return m_count; }

private:
    void flush();

    OdUInt8 m_buffer[kBufferSize] = {};
    OdUInt32 m_count = 0;
};
