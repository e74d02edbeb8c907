/*
 * Defines the base stream's copy routine and a growable in-memory stream over a QByteArray with
 * its own position. copyDataTo uses only the virtual seek, tell, length and byte calls, so it
 * works for any stream, and it restores the source position when it finishes. The memory stream
 * lets the position pass the end and fills the gap with zeros on the next write, while reads past
 * the end throw.
 */
#include "OdStreamBuf.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

DRX_DEFINE_ABSTRACT(OdStreamBuf, OdRxObject)

void OdStreamBuf::copyDataTo(OdStreamBuf* destination, OdUInt64 from, OdUInt64 to)
{
    if (from == 0 && to == 0) {
        // Both zero selects the rest of the stream from the current position; at 100 in a 500-byte
        // stream, 400 bytes are copied.
        from = tell();
        to = length();
    }
    // An empty or reversed range copies nothing and needs no destination.
    if (from >= to)
        return;
    if (!destination)
        throw OdError(eNullObjectPointer);
    if (to > length())
        throw OdError(eUnexpectedEndOfFile);
    const OdUInt64 keep = tell();
    seek(static_cast<OdInt64>(from), OdDb::kSeekFromStart);
    // Copies in 64 KiB pieces, so 150000 bytes go as 65536, 65536 and 18928.
    std::vector<char> chunk(64 * 1024);
    for (OdUInt64 left = to - from; left > 0;) {
        const OdUInt32 part = static_cast<OdUInt32>(std::min<OdUInt64>(left, chunk.size()));
        getBytes(chunk.data(), part);
        destination->putBytes(chunk.data(), part);
        left -= part;
    }
    // The position is restored only on success; if a copy throws, it stays where reading stopped.
    seek(static_cast<OdInt64>(keep), OdDb::kSeekFromStart);
}

OdMemoryStreamBuf::OdMemoryStreamBuf(const QByteArray& data, const OdString& name) : m_data(data), m_name(name) {}

OdStreamBufPtr OdMemoryStreamBuf::createObject(const QByteArray& data, const OdString& name)
{
    return OdRxObjectImpl<OdMemoryStreamBuf, OdStreamBuf>::createObject(data, name);
}

OdUInt64 OdMemoryStreamBuf::seek(OdInt64 offset, OdDb::FilerSeekType from)
{
    OdInt64 base = 0;
    if (from == OdDb::kSeekFromCurrent)
        base = static_cast<OdInt64>(m_position);
    else if (from == OdDb::kSeekFromEnd)
        base = static_cast<OdInt64>(m_data.size());
    const OdInt64 target = base + offset;
    // Only negative targets throw; positions past the end are allowed.
    if (target < 0)
        throw OdError(eFileInternalError);
    m_position = static_cast<OdUInt64>(target);
    return m_position;
}

OdUInt8 OdMemoryStreamBuf::getByte()
{
    if (m_position >= length())
        throw OdError(eUnexpectedEndOfFile);
    // QByteArray is indexed by int; putBytes keeps the size within int range.
    return static_cast<OdUInt8>(m_data.at(static_cast<int>(m_position++)));
}

void OdMemoryStreamBuf::getBytes(void* buffer, OdUInt32 count)
{
    if (count == 0)
        return;
    // Comparing with length() - m_position avoids overflowing m_position + count, and a position
    // past the end also fails.
    if (m_position > length() || count > length() - m_position)
        throw OdError(eUnexpectedEndOfFile);
    std::memcpy(buffer, m_data.constData() + m_position, count);
    m_position += count;
}

void OdMemoryStreamBuf::putByte(OdUInt8 value)
{
    putBytes(&value, 1);
}

void OdMemoryStreamBuf::putBytes(const void* buffer, OdUInt32 count)
{
    if (count == 0)
        return;
    const OdUInt64 end = m_position + count;
    // QByteArray sizes are int, so writes that would end past INT_MAX throw eFileWriteError.
    if (end > static_cast<OdUInt64>(std::numeric_limits<int>::max()))
        throw OdError(eFileWriteError);
    // At position 10 in 4 bytes, writing 2 bytes resizes the array to 12 and zeroes bytes 4 to 9.
    if (end > length()) {
        const OdUInt64 oldSize = length();
        m_data.resize(static_cast<int>(end));
        if (m_position > oldSize) // a write after a seek past the end leaves zeros between
            std::memset(m_data.data() + oldSize, 0, m_position - oldSize);
    }
    std::memcpy(m_data.data() + m_position, buffer, count);
    m_position = end;
}

void OdMemoryStreamBuf::truncate()
{
    // Truncation only shrinks; a position at or past the end leaves the data as it is.
    if (m_position < length())
        m_data.truncate(static_cast<int>(m_position));
}
