/*
 * Implements the runtime's file stream over QFile. open maps the system services' access and
 * creation flags onto a Qt open mode after checking whether the file exists. Each later read,
 * write, seek or truncate throws OdError_FileException naming the file when it fails. Reads check
 * the remaining length first, so a short file reports end of file rather than an internal error.
 */
#include "OdFileStreamBuf.h"

namespace DrawingRuntime {

void FileStreamBuf::open(const OdString& fileName, OdUInt32 access, OdUInt32 share, OdUInt32 creation)
{
    if (fileName.isEmpty())
        throw OdError_FileException(eNoFileName, fileName);
    m_name = fileName;
    m_share = share;
    m_file.setFileName(fileName.toQString());
    const bool exists = m_file.exists();
    // Any write access opens the file read-write, so a write stream can still read back what it
    // wrote.
    const bool write = (access & OdSys::kFileWrite) != 0;
    QIODevice::OpenMode mode = write ? QIODevice::ReadWrite : QIODevice::ReadOnly;
    switch (creation) {
    case OdSys::kCreateNew:
        if (exists)
            throw OdError_FileException(eCantOpenFile, fileName);
        break;
    case OdSys::kCreateAlways:
        // Creates the file when it is absent and empties it when it is present.
        mode |= QIODevice::Truncate;
        break;
    case OdSys::kOpenExisting:
        if (!exists)
            throw OdError_FileException(eCantOpenFile, fileName);
        break;
    // Opens the file as it is or creates it; because of the check below, creation happens only
    // with write access.
    case OdSys::kOpenAlways:
        break;
    case OdSys::kTruncateExisting:
        if (!exists)
            throw OdError_FileException(eCantOpenFile, fileName);
        mode |= QIODevice::Truncate;
        break;
    default:
        throw OdError_FileException(eCantOpenFile, fileName);
    }
    // A read-only open cannot create a file, so a missing file fails here whatever the creation
    // flag is, for example kOpenAlways without write access.
    if (!write && !exists)
        throw OdError_FileException(eCantOpenFile, fileName);
    if (!m_file.open(mode))
        throw OdError_FileException(eCantOpenFile, fileName);
}

const char* FileStreamBuf::mapped()
{
    // Maps the file once and caches the pointer; a writable, closed or empty file gives null.
    if (!m_mapped && m_file.isOpen() && !m_file.isWritable() && m_file.size() > 0)
        m_mapped = m_file.map(0, m_file.size());
    return reinterpret_cast<const char*>(m_mapped);
}

OdUInt64 FileStreamBuf::seek(OdInt64 offset, OdDb::FilerSeekType from)
{
    OdInt64 base = 0;
    if (from == OdDb::kSeekFromCurrent)
        base = m_file.pos();
    else if (from == OdDb::kSeekFromEnd)
        base = m_file.size();
    const OdInt64 target = base + offset;
    // A negative target is refused before QFile is called; seeking from the end with offset -4 on
    // a 10-byte file targets position 6.
    if (target < 0 || !m_file.seek(target))
        throw OdError_FileException(eFileInternalError, m_name);
    return static_cast<OdUInt64>(target);
}

OdUInt64 FileStreamBuf::tell()
{
    return static_cast<OdUInt64>(m_file.pos());
}

OdUInt64 FileStreamBuf::length()
{
    return static_cast<OdUInt64>(m_file.size());
}

bool FileStreamBuf::isEof()
{
    return m_file.pos() >= m_file.size();
}

OdUInt8 FileStreamBuf::getByte()
{
    char byte = 0;
    if (!m_file.getChar(&byte))
        throw OdError_FileException(isEof() ? eUnexpectedEndOfFile : eFileInternalError, m_name);
    return static_cast<OdUInt8>(byte);
}

void FileStreamBuf::getBytes(void* buffer, OdUInt32 count)
{
    if (count == 0)
        return;
    // Checked up front, so a short read reports eUnexpectedEndOfFile and consumes nothing.
    const OdInt64 left = m_file.size() - m_file.pos();
    if (left < static_cast<OdInt64>(count))
        throw OdError_FileException(eUnexpectedEndOfFile, m_name);
    if (m_file.read(static_cast<char*>(buffer), count) != static_cast<qint64>(count))
        throw OdError_FileException(eFileInternalError, m_name);
}

void FileStreamBuf::putByte(OdUInt8 value)
{
    putBytes(&value, 1);
}

void FileStreamBuf::putBytes(const void* buffer, OdUInt32 count)
{
    if (count == 0)
        return;
    // On a read-only stream this fails as a write error without reaching QFile's write.
    if (!m_file.isWritable() || m_file.write(static_cast<const char*>(buffer), count) != static_cast<qint64>(count))
        throw OdError_FileException(eFileWriteError, m_name);
}

void FileStreamBuf::truncate()
{
    // Cuts the file at the current position and discards everything after it.
    if (!m_file.isWritable() || !m_file.resize(m_file.pos()))
        throw OdError_FileException(eFileInternalError, m_name);
}

} // namespace DrawingRuntime
