/*
 * Serves one record's items to an object's dxfIn through DxfItemFiler. setItems lends it a vector,
 * nextItem advances m_position, and the rd* readers take the item at m_position - 1, checking its
 * type through current(). Text stays raw until read, then is decoded through DxfTextDecoder, which
 * caches short name groups. Every read error throws OdError carrying the file name and the item's
 * line.
 */
#include "DxfItems.h"

#include "DxfText.h"
#include "OdDbDatabase.h"
#include "OdError.h"

#include <QByteArray>
#include <QTextCodec>

#include <algorithm>
#include <charconv>

namespace DrawingRuntime {

namespace {

// rdAngle divides by this to turn the file's degrees into radians: 90 / 57.2958 gives 1.5708.
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
// Names are short and few; text of other groups is decoded each time.
constexpr std::size_t kLongestName = 64;
// Once the cache holds this many names, further names are still decoded but no longer stored.
constexpr std::size_t kMostNames = 4096;

bool isNameCode(int code)
{
    // Codes 2 to 9 and 100 (subclass markers) count as names and are cached.
    return (code >= 2 && code <= 9) || code == 100;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

void DxfTextDecoder::setCodec(QTextCodec* codec)
{
    // Cached text was decoded with the old codec, so it is dropped whenever the codec changes.
    if (codec != m_codec)
        m_names.clear();
    m_codec = codec;
}

OdString DxfTextDecoder::decode(int code, std::string_view raw) const
{
    // A name longer than kLongestName bytes bypasses the cache both ways.
    const bool name = isNameCode(code) && raw.size() <= kLongestName;
    if (name) {
        const auto found = m_names.find(raw);
        if (found != m_names.end())
            return found->second;
    }
    OdString text(decodeDxfText(raw.data(), static_cast<int>(raw.size()), m_codec));
    if (name && m_names.size() < kMostNames)
        m_names.emplace(std::string(raw), text);
    return text;
}

OdUInt64 DxfItem::handleOfText(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    unsigned long long value = 0;
    // Base 16 with no prefix: " 1F " parses to 31.
    const auto result = std::from_chars(text.data() + begin, text.data() + end, value, 16);
    // Empty text, a stray character such as "1G", or a value beyond 64 bits all give 0, the null
    // handle.
    if (begin == end || result.ec != std::errc() || result.ptr != text.data() + end)
        return 0;
    return value;
}

OdUInt8Array DxfItem::bytes() const
{
    std::size_t begin = 0;
    std::size_t end = static_cast<std::size_t>(length);
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    const QByteArray decoded =
        QByteArray::fromHex(QByteArray::fromRawData(text + begin, static_cast<int>(end - begin)));
    OdUInt8Array result;
    result.resize(static_cast<OdUInt32>(decoded.size()));
    std::copy(decoded.cbegin(), decoded.cend(), result.begin());
    return result;
}

OdResBufPtr DxfItem::toResBuf(const DxfTextDecoder& decoder) const
{
    OdResBufPtr item = OdResBuf::newRb(code);
    // The item's parsed type picks the setter; kNone leaves a resbuf holding only its code.
    switch (type) {
    case OdResBuf::kString: item->setString(decoder.decode(code, view())); break;
    case OdResBuf::kDouble: item->setDouble(x); break;
    case OdResBuf::kPoint3d: item->setPoint3d(OdGePoint3d(x, y, z)); break;
    case OdResBuf::kBool: item->setBool(integer != 0); break;
    case OdResBuf::kInt8:
    // Both small kinds are stored through setInt16.
    case OdResBuf::kInt16: item->setInt16(static_cast<OdInt16>(integer)); break;
    case OdResBuf::kInt32: item->setInt32(static_cast<OdInt32>(integer)); break;
    case OdResBuf::kInt64: item->setInt64(integer); break;
    case OdResBuf::kHandle: item->setHandle(OdDbHandle(static_cast<OdUInt64>(integer))); break;
    case OdResBuf::kBinary: item->setBinaryChunk(bytes()); break;
    case OdResBuf::kNone: break;
    }
    return item;
}

void DxfItemFiler::refuseWrite()
{
    throw OdError(eNotApplicable);
}

void DxfItemFiler::fail(const char* what) const
{
    QString text = QString::fromUtf8(what);
    // A place is added only when a current item exists, that is when m_position is 1 to size().
    const int line = m_position > 0 && m_position <= size() ? (*m_items)[m_position - 1].line : 0;
    if (!m_fileName.isEmpty())
        text = m_fileName.toQString() + QStringLiteral(": ") + text;
    if (line > 0)
        text += QStringLiteral(" (line %1)").arg(line);
    throw OdError(OdString(text), eInvalidResBuf);
}

const DxfItem& DxfItemFiler::currentItem() const
{
    // Position 0 means nothing has been stepped onto yet; size() + 1 means nextItem already ran
    // past the end.
    if (m_position == 0 || m_position > size())
        fail("no current item to read");
    return (*m_items)[m_position - 1];
}

const DxfItem& DxfItemFiler::current(OdResBuf::ValueType type) const
{
    const DxfItem& item = currentItem();
    if (item.type != type)
        fail("item of another type than asked");
    return item;
}

bool DxfItemFiler::atEOF()
{
    return m_position >= size();
}

namespace {

// Subclass markers are ASCII names: compared without decoding the file's text.
bool sameName(std::string_view raw, const OdString& name, const DxfTextDecoder& decoder)
{
    const QString& text = name.toQString();
    if (static_cast<int>(raw.size()) != text.size())
        return decoder.decode(100, raw).iCompare(name) == 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        const ushort u = text.at(static_cast<int>(i)).unicode();
        // Any non-ASCII byte or character on either side also goes through the full decode.
        if (c >= 0x80 || u >= 0x80)
            return decoder.decode(100, raw).iCompare(name) == 0;
        // ASCII-only case folding, so "acdbentity" matches "AcDbEntity".
        const auto lower = [](unsigned v) { return v >= 'A' && v <= 'Z' ? v + ('a' - 'A') : v; };
        if (lower(c) != lower(u))
            return false;
    }
    return true;
}

} // namespace

bool DxfItemFiler::atSubclassData(const OdString& subclassName)
{
    if (m_position >= size())
        return false;
    const DxfItem& next = (*m_items)[m_position];
    // The marker is consumed only on a match; otherwise the position stays where it was.
    if (next.code != 100 || next.type != OdResBuf::kString || !sameName(next.view(), subclassName, m_decoder))
        return false;
    ++m_position;
    return true;
}

bool DxfItemFiler::atExtendedData()
{
    // The end of the items also counts, so a caller's loop over its own groups stops there.
    return m_position >= size() || (*m_items)[m_position].code == OdResBufTypes::kDxfRegAppName;
}

int DxfItemFiler::nextItem()
{
    if (m_position >= size()) {
        // Moving one past the end lets nextRb and currentGroupCode tell an exhausted list from a
        // last item whose code is -1, since codes down to -5 are valid.
        m_position = size() + 1;
        return -1;
    }
    return (*m_items)[m_position++].code;
}

OdResBufPtr DxfItemFiler::nextRb()
{
    // A -1 from nextItem means the end only when the position also went past it; otherwise it is a
    // real group -1.
    if (nextItem() < 0 && m_position > size())
        return OdResBufPtr();
    return (*m_items)[m_position - 1].toResBuf(m_decoder);
}

void DxfItemFiler::pushBackItem()
{
    // From past the end, the step back lands on size(), so the last item is current again.
    if (m_position > size())
        m_position = size();
    else if (m_position > 0)
        --m_position;
}

int DxfItemFiler::currentGroupCode() const
{
    if (m_position == 0 || m_position > size())
        return -1;
    return (*m_items)[m_position - 1].code;
}

OdString DxfItemFiler::rdString()
{
    const DxfItem& item = current(OdResBuf::kString);
    return m_decoder.decode(item.code, item.view());
}

OdInt64 DxfItemFiler::anyInteger() const
{
    const DxfItem& item = currentItem();
    switch (item.type) {
    // Any nonzero boolean reads as 1.
    case OdResBuf::kBool: return item.integer != 0 ? 1 : 0;
    case OdResBuf::kInt8:
    case OdResBuf::kInt16:
    case OdResBuf::kInt32:
    case OdResBuf::kInt64: return item.integer;
    // fail never returns, so no value follows the switch.
    default: fail("item of another type than asked");
    }
}

bool DxfItemFiler::rdBool()
{
    return anyInteger() != 0;
}

OdInt8 DxfItemFiler::rdInt8()
{
    // The cast keeps the low byte: a stored 300 reads as 44.
    return static_cast<OdInt8>(anyInteger());
}

OdInt16 DxfItemFiler::rdInt16()
{
    return static_cast<OdInt16>(anyInteger());
}

OdInt32 DxfItemFiler::rdInt32()
{
    return static_cast<OdInt32>(anyInteger());
}

OdInt64 DxfItemFiler::rdInt64()
{
    return anyInteger();
}

double DxfItemFiler::rdDouble()
{
    return current(OdResBuf::kDouble).x;
}

double DxfItemFiler::rdAngle()
{
    return rdDouble() / kDegreesPerRadian;
}

OdGePoint2d DxfItemFiler::rdPoint2d()
{
    const DxfItem& item = current(OdResBuf::kPoint3d);
    return OdGePoint2d(item.x, item.y);
}

OdGePoint3d DxfItemFiler::rdPoint3d()
{
    const DxfItem& item = current(OdResBuf::kPoint3d);
    return OdGePoint3d(item.x, item.y, item.z);
}

OdGeVector2d DxfItemFiler::rdVector2d()
{
    const DxfItem& item = current(OdResBuf::kPoint3d);
    return OdGeVector2d(item.x, item.y);
}

OdGeVector3d DxfItemFiler::rdVector3d()
{
    const DxfItem& item = current(OdResBuf::kPoint3d);
    return OdGeVector3d(item.x, item.y, item.z);
}

OdDbHandle DxfItemFiler::rdHandle()
{
    const DxfItem& item = currentItem();
    // Group 5 holds the handle as text.
    if (item.type == OdResBuf::kString)
        return OdDbHandle(DxfItem::handleOfText(item.view()));
    if (item.type != OdResBuf::kHandle)
        fail("item of another type than asked");
    // Handle groups keep the parsed handle in `integer`.
    return OdDbHandle(static_cast<OdUInt64>(item.integer));
}

OdDbObjectId DxfItemFiler::rdObjectId()
{
    const OdDbHandle handle = rdHandle();
    // A null handle, or a filer without a database, yields the null id with no lookup.
    if (handle.isNull() || !m_database)
        return OdDbObjectId();
    return m_database->getOdDbObjectId(handle, true);
}

OdUInt8Array DxfItemFiler::rdBinaryChunk()
{
    return current(OdResBuf::kBinary).bytes();
}

} // namespace DrawingRuntime
