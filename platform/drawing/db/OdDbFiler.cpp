/*
 * Provides the shared binary filer helpers and an in-memory filer. OdDbDwgFiler stores
 * result-buffer chains as an item count followed by each item's type code and typed value, and
 * rdCount checks counts against the bytes left before anything is allocated. OdDbDwgMemoryFiler
 * keeps a growable byte buffer where each value is a one-byte tag followed by its raw bytes in
 * host order; reads check the tag, so reading the wrong type throws eFileInternalError instead of
 * misreading bytes. Failed reads restore the position. Object ids are stored as handles and mapped
 * back through the filer's database.
 */
#include "OdDbFiler.h"

#include "OdDbDatabase.h"

#include <array>
#include <cstring>
#include <limits>

DRX_DEFINE_ABSTRACT(OdDbFiler, OdRxObject)
DRX_DEFINE_ABSTRACT(OdDbDwgFiler, OdDbFiler)
DRX_DEFINE_ABSTRACT(OdDbDxfFiler, OdDbFiler)

namespace {

// Each value kind has its own tag, starting at 1, written before the value and compared on
// reading; data already in a buffer can only be read with the same numbering.
enum Tag : OdUInt8 {
    kTagBool = 1,
    kTagInt8,
    kTagUInt8,
    kTagInt16,
    kTagInt32,
    kTagInt64,
    kTagDouble,
    kTagString,
    kTagBytes,
    kTagHandle,
    kTagId,
    kTagPoint2d,
    kTagPoint3d,
    kTagVector2d,
    kTagVector3d
};

} // namespace

OdUInt64 OdDbDwgFiler::bytesLeft() const
{
    // With this unlimited default, rdCount rejects only negative counts.
    return std::numeric_limits<OdUInt64>::max();
}

// The count is read as a signed value and rejected when negative; the 64-bit product cannot
// overflow. For example, a count of 10 with itemBytes 8 needs 80 bytes, so with 50 left it throws.
// An itemBytes of 0 counts as 1.
OdUInt32 OdDbDwgFiler::rdCount(OdUInt32 itemBytes)
{
    const OdInt32 count = rdInt32();
    if (count < 0)
        throw OdError(eUnexpectedEndOfFile);
    const OdUInt64 needed = OdUInt64(count) * std::max<OdUInt32>(itemBytes, 1);
    if (needed > bytesLeft())
        throw OdError(eUnexpectedEndOfFile);
    return static_cast<OdUInt32>(count);
}

OdResBufPtr OdDbDwgFiler::rdResBuf()
{
    const OdUInt32 count = rdCount(8);
    OdResBufPtr head;
    OdResBufPtr tail;
    for (OdUInt32 i = 0; i < count; ++i) {
        OdResBufPtr item = OdResBuf::newRb(rdInt32());
        switch (OdResBuf::valueTypeOf(item->restype())) {
        case OdResBuf::kNone: break;
        case OdResBuf::kBool: item->setBool(rdBool()); break;
        case OdResBuf::kInt8: item->setInt8(rdInt8()); break;
        case OdResBuf::kInt16: item->setInt16(rdInt16()); break;
        case OdResBuf::kInt32: item->setInt32(rdInt32()); break;
        case OdResBuf::kInt64: item->setInt64(rdInt64()); break;
        case OdResBuf::kDouble: item->setDouble(rdDouble()); break;
        case OdResBuf::kString: item->setString(rdString()); break;
        case OdResBuf::kPoint3d: item->setPoint3d(rdPoint3d()); break;
        case OdResBuf::kHandle: item->setHandle(rdDbHandle()); break;
        case OdResBuf::kBinary: {
            // A binary chunk's length is a second count, checked at one byte per item before the
            // array is resized.
            const OdUInt32 size = rdCount(1);
            OdUInt8Array bytes;
            bytes.resize(size);
            rdBytes(bytes.asArrayPtr(), size);
            item->setBinaryChunk(bytes);
            break;
        }
        }
        // Items are appended at the tail to keep their stored order; a count of 0 returns a null
        // head.
        if (tail.isNull())
            head = item;
        else
            tail->setNext(item);
        tail = item;
    }
    return head;
}

void OdDbDwgFiler::wrResBuf(const OdResBuf* chain)
{
    OdUInt32 count = 0;
    // A first pass counts the chain so the reader learns its length before the items.
    for (const OdResBuf* item = chain; item; item = item->next().get())
        ++count;
    wrCount(count);
    for (const OdResBuf* item = chain; item; item = item->next().get()) {
        wrInt32(item->restype());
        switch (OdResBuf::valueTypeOf(item->restype())) {
        case OdResBuf::kNone: break;
        case OdResBuf::kBool: wrBool(item->getBool()); break;
        case OdResBuf::kInt8: wrInt8(item->getInt8()); break;
        case OdResBuf::kInt16: wrInt16(item->getInt16()); break;
        case OdResBuf::kInt32: wrInt32(item->getInt32()); break;
        case OdResBuf::kInt64: wrInt64(item->getInt64()); break;
        case OdResBuf::kDouble: wrDouble(item->getDouble()); break;
        case OdResBuf::kString: wrString(item->getString()); break;
        case OdResBuf::kPoint3d: wrPoint3d(item->getPoint3d()); break;
        case OdResBuf::kHandle: wrDbHandle(item->getHandle()); break;
        case OdResBuf::kBinary: {
            const OdUInt8Array& bytes = item->getBinaryChunk();
            wrCount(bytes.size());
            wrBytes(bytes.asArrayPtr(), bytes.size());
            break;
        }
        }
    }
}

OdDbDwgMemoryFiler::OdDbDwgMemoryFiler(OdDbDatabase* database, FilerType type) : m_database(database), m_type(type) {}

OdSmartPtr<OdDbDwgMemoryFiler> OdDbDwgMemoryFiler::createObject(OdDbDatabase* database, FilerType type)
{
    return OdRxObjectImpl<OdDbDwgMemoryFiler>::createObject(database, type);
}

void OdDbDwgMemoryFiler::writeRaw(const void* data, std::size_t size)
{
    if (size == 0)
        return;
    // Writing past the end grows the buffer; after a seek back, existing bytes are overwritten.
    if (m_position + size > m_data.size())
        m_data.resize(m_position + size);
    std::memcpy(m_data.data() + m_position, data, size);
    m_position += size;
}

void OdDbDwgMemoryFiler::readRaw(void* data, std::size_t size)
{
    if (size == 0)
        return;
    // Comparing against size minus position avoids overflow in position plus size; on failure
    // nothing is copied and the position is unchanged.
    if (m_position > m_data.size() || size > m_data.size() - m_position)
        throw OdError(eUnexpectedEndOfFile);
    std::memcpy(data, m_data.data() + m_position, size);
    m_position += size;
}

void OdDbDwgMemoryFiler::writeTag(OdUInt8 tag)
{
    writeRaw(&tag, 1);
}

void OdDbDwgMemoryFiler::readTag(OdUInt8 tag)
{
    OdUInt8 stored = 0;
    readRaw(&stored, 1);
    if (stored != tag) {
        // Leave the position where it was: the value was not read.
        --m_position;
        throw OdError(eFileInternalError);
    }
}

template <class T>
void OdDbDwgMemoryFiler::writeValue(OdUInt8 tag, T value)
{
    writeTag(tag);
    writeRaw(&value, sizeof(T));
}

template <class T>
T OdDbDwgMemoryFiler::readValue(OdUInt8 tag)
{
    // Tag and value are checked together, so a short buffer throws before either is consumed; an
    // OdInt32 needs 5 bytes.
    if (bytesLeft() < 1 + sizeof(T))
        throw OdError(eUnexpectedEndOfFile);
    readTag(tag);
    T value{};
    readRaw(&value, sizeof(T));
    return value;
}

bool OdDbDwgMemoryFiler::rdBool() { return readValue<OdUInt8>(kTagBool) != 0; }
OdInt8 OdDbDwgMemoryFiler::rdInt8() { return readValue<OdInt8>(kTagInt8); }
OdUInt8 OdDbDwgMemoryFiler::rdUInt8() { return readValue<OdUInt8>(kTagUInt8); }
OdInt16 OdDbDwgMemoryFiler::rdInt16() { return readValue<OdInt16>(kTagInt16); }
OdInt32 OdDbDwgMemoryFiler::rdInt32() { return readValue<OdInt32>(kTagInt32); }
OdInt64 OdDbDwgMemoryFiler::rdInt64() { return readValue<OdInt64>(kTagInt64); }
double OdDbDwgMemoryFiler::rdDouble() { return readValue<double>(kTagDouble); }
OdDbHandle OdDbDwgMemoryFiler::rdDbHandle() { return OdDbHandle(readValue<OdUInt64>(kTagHandle)); }

OdString OdDbDwgMemoryFiler::rdString()
{
    const std::size_t start = m_position;
    // The length counts UTF-16 units of 2 bytes each: 4 units need 8 more bytes. On short data the
    // position goes back before the tag.
    const OdUInt32 length = readValue<OdUInt32>(kTagString);
    if (OdUInt64(length) * 2 > bytesLeft()) {
        m_position = start;
        throw OdError(eUnexpectedEndOfFile);
    }
    // The text is copied straight into the string's storage in host byte order, as wrString wrote
    // it.
    QString text(static_cast<int>(length), Qt::Uninitialized);
    readRaw(text.data(), std::size_t(length) * 2);
    return OdString(text);
}

void OdDbDwgMemoryFiler::rdBytes(void* buffer, OdUInt32 count)
{
    const std::size_t start = m_position;
    const OdUInt32 stored = readValue<OdUInt32>(kTagBytes);
    // A stored length differing from the requested count throws eFileInternalError; both errors
    // restore the position to before the tag.
    if (stored > bytesLeft() || count > bytesLeft()) {
        m_position = start;
        throw OdError(eUnexpectedEndOfFile);
    }
    if (stored != count) {
        m_position = start;
        throw OdError(eFileInternalError);
    }
    readRaw(buffer, count);
}

OdGePoint2d OdDbDwgMemoryFiler::rdPoint2d()
{
    const auto v = readValue<std::array<double, 2>>(kTagPoint2d);
    return OdGePoint2d(v[0], v[1]);
}

OdGePoint3d OdDbDwgMemoryFiler::rdPoint3d()
{
    const auto v = readValue<std::array<double, 3>>(kTagPoint3d);
    return OdGePoint3d(v[0], v[1], v[2]);
}

OdGeVector2d OdDbDwgMemoryFiler::rdVector2d()
{
    const auto v = readValue<std::array<double, 2>>(kTagVector2d);
    return OdGeVector2d(v[0], v[1]);
}

OdGeVector3d OdDbDwgMemoryFiler::rdVector3d()
{
    const auto v = readValue<std::array<double, 3>>(kTagVector3d);
    return OdGeVector3d(v[0], v[1], v[2]);
}

OdDbObjectId OdDbDwgMemoryFiler::readId()
{
    const OdUInt64 handle = readValue<OdUInt64>(kTagId);
    // Handle 0 (how writeId stores a null id) or a filer without a database gives a null id.
    if (handle == 0 || !m_database)
        return OdDbObjectId();
    return m_database->getOdDbObjectId(OdDbHandle(handle));
}

void OdDbDwgMemoryFiler::wrBool(bool value) { writeValue<OdUInt8>(kTagBool, value ? 1 : 0); }
void OdDbDwgMemoryFiler::wrInt8(OdInt8 value) { writeValue(kTagInt8, value); }
void OdDbDwgMemoryFiler::wrUInt8(OdUInt8 value) { writeValue(kTagUInt8, value); }
void OdDbDwgMemoryFiler::wrInt16(OdInt16 value) { writeValue(kTagInt16, value); }
void OdDbDwgMemoryFiler::wrInt32(OdInt32 value) { writeValue(kTagInt32, value); }
void OdDbDwgMemoryFiler::wrInt64(OdInt64 value) { writeValue(kTagInt64, value); }
void OdDbDwgMemoryFiler::wrDouble(double value) { writeValue(kTagDouble, value); }
void OdDbDwgMemoryFiler::wrDbHandle(const OdDbHandle& value) { writeValue<OdUInt64>(kTagHandle, value.value()); }

void OdDbDwgMemoryFiler::wrString(const OdString& value)
{
    const QString text = value.toQString();
    // The stored length is in UTF-16 units, not bytes; rdString doubles it.
    writeValue<OdUInt32>(kTagString, static_cast<OdUInt32>(text.size()));
    writeRaw(text.constData(), std::size_t(text.size()) * 2);
}

void OdDbDwgMemoryFiler::wrBytes(const void* buffer, OdUInt32 count)
{
    writeValue<OdUInt32>(kTagBytes, count);
    writeRaw(buffer, count);
}

void OdDbDwgMemoryFiler::wrPoint2d(const OdGePoint2d& p) { writeValue(kTagPoint2d, std::array<double, 2>{p.x, p.y}); }
void OdDbDwgMemoryFiler::wrPoint3d(const OdGePoint3d& p)
{
    writeValue(kTagPoint3d, std::array<double, 3>{p.x, p.y, p.z});
}
void OdDbDwgMemoryFiler::wrVector2d(const OdGeVector2d& v)
{
    writeValue(kTagVector2d, std::array<double, 2>{v.x, v.y});
}
void OdDbDwgMemoryFiler::wrVector3d(const OdGeVector3d& v)
{
    writeValue(kTagVector3d, std::array<double, 3>{v.x, v.y, v.z});
}

void OdDbDwgMemoryFiler::writeId(const OdDbObjectId& id)
{
    // A null id is written as handle 0 so readId can give a null id back.
    writeValue<OdUInt64>(kTagId, id.isNull() ? 0 : id.getHandle().value());
}

void OdDbDwgMemoryFiler::seek(OdInt64 offset, OdDb::FilerSeekType from)
{
    // Any other seek type, including from start, uses 0 as the base.
    OdInt64 base = 0;
    if (from == OdDb::kSeekFromCurrent)
        base = static_cast<OdInt64>(m_position);
    else if (from == OdDb::kSeekFromEnd)
        base = static_cast<OdInt64>(m_data.size());
    // The target may equal the size (the end) but not pass it; e.g. size 10, from end, offset -4
    // moves to 6.
    const OdInt64 target = base + offset;
    if (target < 0 || static_cast<OdUInt64>(target) > m_data.size())
        throw OdError(eUnexpectedEndOfFile);
    m_position = static_cast<std::size_t>(target);
}

OdUInt64 OdDbDwgMemoryFiler::bytesLeft() const
{
    // A position past the end counts as nothing left rather than wrapping around.
    return m_position >= m_data.size() ? 0 : m_data.size() - m_position;
}
