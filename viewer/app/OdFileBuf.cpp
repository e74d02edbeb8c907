/*
 * Implements three stream buffers over POSIX descriptors. OdBaseFileBuf opens with open(2),
 * turning the access bits and creation dispositions into flags, and reads and writes without
 * buffering through helpers that retry; each failure raises OdError_FileException naming the file.
 * OdRdFileBuf refuses write access and can map a whole regular, non-empty file read-only, then
 * serves seeks and reads from that mapping with its own position, and falls back to the base when
 * nothing is mapped. OdWrFileBuf gathers writes in an 8192-byte buffer and flushes it before any
 * operation that reads or moves the descriptor's position, and on close.
 */
#include "OdFileBuf.h"

#include "OdDiagnostics.h"
#include "OdError.h"
#include "OdRxSystemServices.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// open(2) and unlink(2) take bytes, so the name is converted to the local 8-bit encoding Qt uses
// for file paths.
QByteArray nativeName(const OdString& name)
{
    return QFile::encodeName(name.toQString());
}

// read(2) until `count` bytes came, the file ended or an error other than EINTR.
// Returns the bytes read, -1 on an error.
ssize_t readFully(int fd, void* buffer, std::size_t count)
{
    std::size_t done = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = ::read(fd, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // A zero return means end of file; the short count goes back to the caller, which decides
        // whether that is an error.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Writes all `count` bytes, restarting after EINTR and after partial writes; false on any other
// error, or when write returns 0, since then no progress can be made.
bool writeFully(int fd, const void* buffer, std::size_t count)
{
    std::size_t done = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(fd, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- OdBaseFileBuf

OdBaseFileBuf::~OdBaseFileBuf()
{
    try {
        // The qualified call runs the base's own close; a subclass destructor has already run its
        // close by this point.
        OdBaseFileBuf::close();
    } catch (const OdError&) {
        // close() of the base raises nothing; a subclass has closed itself already.
    }
}

void OdBaseFileBuf::raise(OdResult code) const
{
    throw OdError_FileException(code, m_fileName);
}

void OdBaseFileBuf::open(const OdString& fileName, OdUInt32 shareMode, OdUInt32 access, OdUInt32 creation)
{
    OdTrace(OD_T("open('%ls', 0x%x, 0x%x, %d)"), fileName.c_str(), access, shareMode, static_cast<int>(creation));
    // Closing first means a failed open leaves the buffer closed and nameless rather than still
    // attached to the previous file.
    close();
    // A name whose first character is NUL counts as no name too.
    if (fileName.isEmpty() || fileName.getAt(0) == 0)
        throw OdError_FileException(eNoFileName, fileName);

    // O_CLOEXEC keeps the descriptor out of child processes started through exec.
    int flags = O_CLOEXEC;
    const bool read = (access & OdSys::kFileRead) != 0;
    const bool write = (access & OdSys::kFileWrite) != 0;
    // Read and write together give O_RDWR, write alone gives O_WRONLY, and read alone or neither
    // gives O_RDONLY; for example kFileWrite with kCreateAlways yields
    // O_WRONLY|O_CREAT|O_TRUNC|O_CLOEXEC.
    flags |= write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
    bool known = true;
    switch (creation) {
    case OdSys::kCreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    case OdSys::kCreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OdSys::kOpenExisting:
        break;
    case OdSys::kOpenAlways:
        flags |= O_CREAT;
        break;
    case OdSys::kTruncateExisting:
        flags |= O_TRUNC;
        break;
    default:
        known = false;
        break;
    }
    int fd = -1;
    // EINVAL is the traced error when the disposition is unknown and open(2) is never tried.
    int error = EINVAL;
    if (known) {
        const QByteArray path = nativeName(fileName);
        do {
            // The mode 0666 applies only to a newly created file and is reduced by the process
            // umask; the call is retried while a signal interrupts it.
            fd = ::open(path.constData(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
        // errno is saved at once, before fstat or close can overwrite it.
        error = errno;
        // A folder opens for reading on POSIX, but it is no file to read.
        struct stat info {};
        if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
            ::close(fd);
            fd = -1;
            error = EISDIR;
        }
    }
    if (fd < 0) {
        OdTrace(OD_T("open() can't open file, GetLastError = %x\n"), static_cast<unsigned>(error));
        throw OdError_FileException(eCantOpenFile, fileName);
    }
    // State is set only after success, so a throw above leaves the reset state that close() made.
    m_fd = fd;
    m_fileName = fileName;
    m_shareMode = shareMode;
    m_deleteOnClose = (access & OdSys::kFileDeleteOnClose) != 0;
}

void OdBaseFileBuf::close()
{
    if (m_fd >= 0) {
        OdTrace(OD_T("close()"));
        // Only a stream that was written to is synced, so closing after reads alone skips fsync.
        if (m_written)
            ::fsync(m_fd);
        // The name is unlinked while the descriptor is still open; the descriptor stays usable
        // until the close below.
        if (m_deleteOnClose)
            ::unlink(nativeName(m_fileName).constData());
        ::close(m_fd);
        m_fd = -1;
    }
    // These resets run even when nothing was open, so calling close() twice does no harm.
    m_fileName = OdString();
    m_shareMode = 0;
    m_written = false;
    m_failed = false;
    m_deleteOnClose = false;
}

OdUInt64 OdBaseFileBuf::fileSize() const
{
    struct stat info {};
    // raise never returns, so a missing descriptor or a failed fstat never reaches the return.
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        raise(eFileInternalError);
    return static_cast<OdUInt64>(info.st_size);
}

OdUInt64 OdBaseFileBuf::filePosition() const
{
    // lseek by 0 from SEEK_CUR reports the position without moving it.
    const off_t position = m_fd < 0 ? off_t(-1) : ::lseek(m_fd, 0, SEEK_CUR);
    if (position < 0)
        raise(eFileInternalError);
    return static_cast<OdUInt64>(position);
}

OdUInt64 OdBaseFileBuf::length()
{
    OdTrace(OD_T("length()"));
    return fileSize();
}

OdUInt64 OdBaseFileBuf::seek(OdInt64 offset, OdDb::FilerSeekType from)
{
    OdTrace(OD_T("seek(%lld, %d)"), static_cast<long long>(offset), static_cast<int>(from));
    int whence = SEEK_SET;
    if (from == OdDb::kSeekFromCurrent)
        whence = SEEK_CUR;
    else if (from == OdDb::kSeekFromEnd)
        whence = SEEK_END;
    else if (from != OdDb::kSeekFromStart)
        raise(eFileInternalError);
    // lseek may put the position past the end; later reads there end with eUnexpectedEndOfFile.
    const off_t position = m_fd < 0 ? off_t(-1) : ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (position < 0)
        raise(eFileInternalError);
    return static_cast<OdUInt64>(position);
}

OdUInt64 OdBaseFileBuf::tell()
{
    OdTrace(OD_T("tell()"));
    return filePosition();
}

bool OdBaseFileBuf::isEof()
{
    OdTrace(OD_T("isEof()"));
    // True both at the end and past it, since seek allows positions beyond the end.
    return filePosition() >= fileSize();
}

OdUInt8 OdBaseFileBuf::getByte()
{
    OdTrace(OD_T("getByte()"));
    OdUInt8 byte = 0;
    const ssize_t n = m_fd < 0 ? -1 : readFully(m_fd, &byte, 1);
    // One byte is asked for, so readFully returns 0 only at end of file.
    if (n == 0) {
        OdTrace(OD_T("getByte() can't read byte due to end-of-file"));
        raise(eUnexpectedEndOfFile);
    }
    if (n < 0) {
        OdTrace(OD_T("getByte() can't read byte due to read error"));
        raise(eFileInternalError);
    }
    return byte;
}

void OdBaseFileBuf::getBytes(void* buffer, OdUInt32 count)
{
    OdTrace(OD_T("getBytes(%p, %u)"), buffer, count);
    // A zero count returns without touching the descriptor, so it cannot fail even when closed.
    if (count == 0)
        return;
    const ssize_t n = m_fd < 0 ? -1 : readFully(m_fd, buffer, count);
    if (n < 0) {
        OdTrace(OD_T("getBytes() can't read byte due to read error"));
        raise(eFileInternalError);
    }
    // A short read means end of file; the bytes read so far are in the buffer and the position has
    // moved past them.
    if (static_cast<OdUInt32>(n) < count) {
        OdTrace(OD_T("getBytes() read only %u bytes due to end-of-file"), static_cast<unsigned>(n));
        raise(eUnexpectedEndOfFile);
    }
}

void OdBaseFileBuf::putByte(OdUInt8 value)
{
    OdTrace(OD_T("putByte(0x%x)"), static_cast<unsigned>(value));
    if (m_fd < 0 || !writeFully(m_fd, &value, 1)) {
        OdTrace(OD_T("putByte() can't write byte"));
        // m_failed lets OdWrFileBuf::close skip its final flush once a write has failed.
        m_failed = true;
        raise(eFileWriteError);
    }
    m_written = true;
}

void OdBaseFileBuf::putBytes(const void* buffer, OdUInt32 count)
{
    OdTrace(OD_T("putBytes(%p, %u)"), buffer, count);
    if (m_fd < 0 || !writeFully(m_fd, buffer, count)) {
        OdTrace(OD_T("putBytes() can't write bytes"));
        m_failed = true;
        raise(eFileWriteError);
    }
    m_written = true;
}

void OdBaseFileBuf::truncate()
{
    OdTrace(OD_T("truncate()"));
    const off_t position = m_fd < 0 ? off_t(-1) : ::lseek(m_fd, 0, SEEK_CUR);
    // The file is cut at the current position; for example at position 100 in a 300-byte file the
    // length becomes 100. With no descriptor the position is -1 and ftruncate is not called.
    if (position < 0 || ::ftruncate(m_fd, position) != 0) {
        OdTrace(OD_T("truncate() failed"));
        raise(eFileInternalError);
    }
}

void OdBaseFileBuf::copyDataTo(OdStreamBuf* destination, OdUInt64 from, OdUInt64 to)
{
    OdTrace(OD_T("copyDataTo(%p, %llu, %llu)"), static_cast<void*>(destination),
            static_cast<unsigned long long>(from), static_cast<unsigned long long>(to));
    // Both bounds zero means from the current position to the end of the file.
    if (from == 0 && to == 0) {
        from = filePosition();
        to = fileSize();
    }
    // An empty or reversed range copies nothing and does not check the destination.
    if (from >= to)
        return;
    if (!destination)
        raise(eNullObjectPointer);
    const OdUInt64 old = filePosition();
    // The position moves only when it differs from `from`; after the loop it stands at `to`.
    if (old != from && ::lseek(m_fd, static_cast<off_t>(from), SEEK_SET) < 0) {
        OdTrace(OD_T("copyDataTo() can't move to start position"));
        raise(eUnexpectedEndOfFile);
    }
    // Pieces the destination's 32-bit putBytes can take.
    constexpr OdUInt64 kPiece = 1u << 30;
    std::vector<OdUInt8> block;
    try {
        // The block is at most kPiece (1 GiB) and no larger than the range; a 5000-byte range
        // allocates 5000 bytes.
        block.resize(static_cast<std::size_t>(std::min(to - from, kPiece)));
    } catch (const std::bad_alloc&) {
        OdTrace(OD_T("copyDataTo() can't allocate temporary buffer"));
        ::lseek(m_fd, static_cast<off_t>(old), SEEK_SET);
        raise(eOutOfMemory);
    }
    OdUInt64 left = to - from;
    while (left > 0) {
        const auto piece = static_cast<OdUInt32>(std::min<OdUInt64>(left, block.size()));
        // A file shorter than `to` raises eUnexpectedEndOfFile here, after earlier pieces have
        // already reached the destination.
        getBytes(block.data(), piece);
        destination->putBytes(block.data(), piece);
        left -= piece;
    }
}

// ---------------------------------------------------------------- OdRdFileBuf

OdRdFileBuf::~OdRdFileBuf()
{
    // Unmaps and closes while this class's overrides are still reachable; the base destructor
    // cannot reach the mapping.
    OdRdFileBuf::close();
}

void OdRdFileBuf::open(const OdString& fileName, OdUInt32 shareMode, OdUInt32 access, OdUInt32 creation)
{
    // Any write bit is refused before the current file is touched, so a stream that was open stays
    // open.
    if (access & OdSys::kFileWrite) {
        OdTrace(OD_T("open('%ls', 0x%x, 0x%x, %d)"), fileName.c_str(), access, shareMode, static_cast<int>(creation));
        throw OdError_FileException(eCantOpenFile, fileName);
    }
    // The old mapping goes before the base open closes the descriptor it belongs to.
    unmap();
    OdBaseFileBuf::open(fileName, shareMode, access, creation);
    // Only kOpenExisting and kOpenAlways are mapped; other dispositions read through the
    // descriptor.
    if (creation != OdSys::kOpenExisting && creation != OdSys::kOpenAlways)
        return;
    // Only regular files with bytes in them can be mapped; anything else (a pipe, a
    // device, an empty file) reads through the descriptor.
    struct stat info {};
    if (::fstat(descriptor(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return;
    // Maps the whole file at the size seen now; m_size stays fixed, so later growth of the file is
    // not seen through the view.
    void* view = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, descriptor(), 0);
    // A failed map leaves m_view null, so every call below falls back to the descriptor.
    if (view == MAP_FAILED)
        return;
    m_view = static_cast<const OdUInt8*>(view);
    m_size = static_cast<OdUInt64>(info.st_size);
    // Mapped reads keep their own position; the descriptor's position stays where open left it.
    m_position = 0;
}

void OdRdFileBuf::unmap()
{
    // munmap needs the mapped length, which is m_size.
    if (m_view)
        ::munmap(const_cast<OdUInt8*>(m_view), static_cast<std::size_t>(m_size));
    m_view = nullptr;
    m_size = 0;
    m_position = 0;
}

void OdRdFileBuf::close()
{
    unmap();
    OdBaseFileBuf::close();
}

OdUInt64 OdRdFileBuf::seek(OdInt64 offset, OdDb::FilerSeekType from)
{
    if (!m_view)
        return OdBaseFileBuf::seek(offset, from);
    OdTrace(OD_T("seek(%lld, %d)"), static_cast<long long>(offset), static_cast<int>(from));
    OdUInt64 base = 0;
    switch (from) {
    case OdDb::kSeekFromStart:
        break;
    case OdDb::kSeekFromCurrent:
        base = m_position;
        break;
    case OdDb::kSeekFromEnd:
        base = m_size;
        break;
    default:
        raise(eFileInternalError);
    }
    // -(offset + 1) + 1 gives the magnitude without overflow even for the most negative OdInt64.
    // From the end of a 100-byte view, -30 gives position 70, while -101 raises.
    if (offset < 0 && static_cast<OdUInt64>(-(offset + 1)) + 1 > base)
        raise(eFileInternalError);
    // A positive offset may go past m_size; isEof is then true and reads raise end of file.
    m_position = offset < 0 ? base - (static_cast<OdUInt64>(-(offset + 1)) + 1) : base + static_cast<OdUInt64>(offset);
    return m_position;
}

OdUInt64 OdRdFileBuf::tell()
{
    if (!m_view)
        return OdBaseFileBuf::tell();
    OdTrace(OD_T("tell()"));
    return m_position;
}

OdUInt64 OdRdFileBuf::length()
{
    if (!m_view)
        return OdBaseFileBuf::length();
    OdTrace(OD_T("length()"));
    return m_size;
}

bool OdRdFileBuf::isEof()
{
    if (!m_view)
        return OdBaseFileBuf::isEof();
    OdTrace(OD_T("isEof()"));
    return m_position >= m_size;
}

OdUInt8 OdRdFileBuf::getByte()
{
    if (!m_view)
        return OdBaseFileBuf::getByte();
    OdTrace(OD_T("getByte()"));
    if (m_position >= m_size) {
        OdTrace(OD_T("getByte() can't read byte due to end-of-file"));
        raise(eUnexpectedEndOfFile);
    }
    // Bounds are checked above, so the byte read is inside the view before the position advances.
    return m_view[m_position++];
}

void OdRdFileBuf::getBytes(void* buffer, OdUInt32 count)
{
    if (!m_view)
        return OdBaseFileBuf::getBytes(buffer, count);
    OdTrace(OD_T("getBytes(%p, %u)"), buffer, count);
    // The position can be past m_size after a seek, so it is tested first, which keeps m_size -
    // m_position from wrapping. With size 100, position 90 and count 20, it raises, copies nothing
    // and keeps the position.
    if (m_position > m_size || count > m_size - m_position) {
        OdTrace(OD_T("getBytes() read only %u bytes due to end-of-file"),
                static_cast<unsigned>(m_position < m_size ? m_size - m_position : 0));
        raise(eUnexpectedEndOfFile);
    }
    // A zero count copies nothing, so a null buffer is accepted.
    if (count > 0)
        std::memcpy(buffer, m_view + m_position, count);
    m_position += count;
}

void OdRdFileBuf::putByte(OdUInt8 value)
{
    if (!m_view)
        return OdBaseFileBuf::putByte(value);
    OdTrace(OD_T("putByte(0x%x)"), static_cast<unsigned>(value));
    // A mapped stream is read-only: writes and truncation raise eFileWriteError without touching
    // the file.
    raise(eFileWriteError);
}

void OdRdFileBuf::putBytes(const void* buffer, OdUInt32 count)
{
    if (!m_view)
        return OdBaseFileBuf::putBytes(buffer, count);
    OdTrace(OD_T("putBytes(%p, %u)"), buffer, count);
    raise(eFileWriteError);
}

void OdRdFileBuf::truncate()
{
    if (!m_view)
        return OdBaseFileBuf::truncate();
    OdTrace(OD_T("truncate()"));
    raise(eFileWriteError);
}

void OdRdFileBuf::copyDataTo(OdStreamBuf* destination, OdUInt64 from, OdUInt64 to)
{
    if (!m_view)
        return OdBaseFileBuf::copyDataTo(destination, from, to);
    OdTrace(OD_T("copyDataTo(%p, %llu, %llu)"), static_cast<void*>(destination),
            static_cast<unsigned long long>(from), static_cast<unsigned long long>(to));
    if (from == 0 && to == 0) {
        from = m_position;
        to = m_size;
    }
    if (from >= to)
        return;
    if (!destination)
        raise(eNullObjectPointer);
    // The whole range must lie inside the view; a `to` past the end raises before anything is
    // written.
    if (to > m_size)
        raise(eUnexpectedEndOfFile);
    // The destination takes 32-bit counts: larger spans go in pieces.
    OdUInt64 at = from;
    while (at < to) {
        // Pieces of up to 0x80000000 bytes go straight from the view, with no copy buffer; the
        // read position does not move.
        const auto piece = static_cast<OdUInt32>(std::min<OdUInt64>(to - at, 0x80000000u));
        destination->putBytes(m_view + at, piece);
        at += piece;
    }
}

// ---------------------------------------------------------------- OdWrFileBuf

OdWrFileBuf::~OdWrFileBuf()
{
    try {
        OdWrFileBuf::close();
    } catch (const OdError& error) {
        OdTrace(OD_T("~OdWrFileBuf() final flush failed: %ls"), error.description().c_str());
    }
}

void OdWrFileBuf::open(const OdString& fileName, OdUInt32 shareMode, OdUInt32 access, OdUInt32 creation)
{
    // Only access of exactly kFileRead is refused; any other combination passes to the base.
    if (access == OdSys::kFileRead) {
        OdTrace(OD_T("open('%ls', 0x%x, 0x%x, %d)"), fileName.c_str(), access, shareMode, static_cast<int>(creation));
        throw OdError_FileException(eCantOpenFile, fileName);
    }
    m_count = 0;
    OdBaseFileBuf::open(fileName, shareMode, access, creation);
}

void OdWrFileBuf::flush()
{
    if (m_count == 0)
        return;
    const OdUInt32 count = m_count;
    // A failed write is not tried again: the bytes are dropped with the error.
    m_count = 0;
    OdBaseFileBuf::putBytes(m_buffer, count);
}

void OdWrFileBuf::close()
{
    // Not open means nothing to flush; the call only resets the state.
    if (!isOpen()) {
        m_count = 0;
        OdBaseFileBuf::close();
        return;
    }
    bool flushFailed = false;
    // The name is copied because the base close clears m_fileName, and the exception must still
    // name the file.
    OdString name = fileName();
    // After a failed write, the pending bytes are dropped rather than tried again.
    if (!failed()) {
        try {
            flush();
        } catch (const OdError&) {
            flushFailed = true;
        }
    }
    m_count = 0;
    // The descriptor is closed even when the flush failed, so the exception never leaves it open.
    OdBaseFileBuf::close();
    if (flushFailed)
        throw OdError_FileException(eFileWriteError, name);
}

OdUInt64 OdWrFileBuf::seek(OdInt64 offset, OdDb::FilerSeekType from)
{
    // Flushing first puts buffered bytes at the position where they were written, before the
    // position moves.
    flush();
    return OdBaseFileBuf::seek(offset, from);
}

OdUInt64 OdWrFileBuf::tell()
{
    OdTrace(OD_T("tell()"));
    // Buffered bytes count as already written: a descriptor at 4096 with 100 bytes buffered
    // reports 4196.
    return filePosition() + m_count;
}

OdUInt64 OdWrFileBuf::length()
{
    OdTrace(OD_T("length()"));
    // After a seek back, buffered bytes can end before the end of the file. Size 1000, position
    // 200 and 50 buffered give 1000; position 1000 and 50 buffered give 1050.
    return std::max(fileSize(), filePosition() + m_count);
}

OdUInt8 OdWrFileBuf::getByte()
{
    flush();
    return OdBaseFileBuf::getByte();
}

void OdWrFileBuf::getBytes(void* buffer, OdUInt32 count)
{
    flush();
    OdBaseFileBuf::getBytes(buffer, count);
}

void OdWrFileBuf::putByte(OdUInt8 value)
{
    // A full buffer is written out before the new byte is stored.
    if (m_count >= kBufferSize)
        flush();
    m_buffer[m_count++] = value;
}

void OdWrFileBuf::putBytes(const void* buffer, OdUInt32 count)
{
    // A block larger than the buffer goes straight to the descriptor after the pending bytes,
    // which keeps the order. A smaller one flushes only if it would not fit: with 8000 bytes
    // buffered, 300 more flush the 8000, then buffer the 300.
    if (count > kBufferSize) {
        flush();
        OdBaseFileBuf::putBytes(buffer, count);
        return;
    }
    if (m_count + count > kBufferSize)
        flush();
    if (count > 0)
        std::memcpy(m_buffer + m_count, buffer, count);
    m_count += count;
}

void OdWrFileBuf::copyDataTo(OdStreamBuf* destination, OdUInt64 from, OdUInt64 to)
{
    flush();
    // Flushing first means the descriptor holds every byte the copy may read.
    OdBaseFileBuf::copyDataTo(destination, from, to);
}
