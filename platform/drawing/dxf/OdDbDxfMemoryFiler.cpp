/*
 * Keeps DXF groups in memory as a vector of items: each item holds a result buffer plus its source
 * line, the precision asked by the writer and its point dimensions. Reads advance m_position over
 * the vector and writes append to its end. Every typed read goes through readAs, which turns a
 * type mismatch into an OdError naming the file and line via fail. Integer reads accept an item of
 * any integer width, and angles are stored in degrees but returned in radians. joinPoints merges
 * separate x, y and z groups into single point items.
 */
#include "OdDbDxfMemoryFiler.h"

#include "OdDbDatabase.h"
#include "OdError.h"

#include <cmath>

namespace {

// rdAngle divides by this and wrAngle multiplies by it, so a stored 90 is read back as about
// 1.5708 radians.
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// Codes that start a point (its x group); joinPoints looks for y at code+10 and z at code+20.
bool isPointCode(int code)
{
    return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || code == 210
        || (code >= 1010 && code <= 1013);
}

// The stored width follows the value type of the group code, not the C++ type of the argument, and
// the cast keeps only the low bits. A code with no integer type throws eInvalidResBuf, so integer
// writes to a string code fail.
OdResBufPtr integerItem(int code, OdInt64 value)
{
    OdResBufPtr item = OdResBuf::newRb(code);
    switch (OdResBuf::valueTypeOf(code)) {
    case OdResBuf::kBool: item->setBool(value != 0); break;
    case OdResBuf::kInt8: item->setInt8(static_cast<OdInt8>(value)); break;
    case OdResBuf::kInt16: item->setInt16(static_cast<OdInt16>(value)); break;
    case OdResBuf::kInt32: item->setInt32(static_cast<OdInt32>(value)); break;
    case OdResBuf::kInt64: item->setInt64(value); break;
    default: throw OdError(eInvalidResBuf);
    }
    return item;
}

} // namespace

OdDbDxfMemoryFiler::OdDbDxfMemoryFiler(OdDbDatabase* database, FilerType type) : m_database(database), m_type(type) {}

OdSmartPtr<OdDbDxfMemoryFiler> OdDbDxfMemoryFiler::createObject(OdDbDatabase* database, FilerType type)
{
    return OdRxObjectImpl<OdDbDxfMemoryFiler>::createObject(database, type);
}

void OdDbDxfMemoryFiler::fail(const char* what) const
{
    QString text = QString::fromUtf8(what);
    // Uses the current item's line, or 0 when nothing is current, in which case the message leaves
    // out the line.
    const int line = m_position > 0 && m_position <= m_items.size() ? m_items[m_position - 1].line : 0;
    if (!m_fileName.isEmpty())
        text = m_fileName.toQString() + QStringLiteral(": ") + text;
    if (line > 0)
        text += QStringLiteral(" (line %1)").arg(line);
    throw OdError(OdString(text), eInvalidResBuf);
}

const OdDbDxfMemoryFiler::Item& OdDbDxfMemoryFiler::current() const
{
    // A position of 0 means nothing has been read yet; a position past the size means nextItem ran
    // off the end.
    if (m_position == 0 || m_position > m_items.size())
        fail("no current item to read");
    return m_items[m_position - 1];
}

template <class T, class Get>
T OdDbDxfMemoryFiler::readAs(Get get) const
{
    const Item& item = current();
    // Getter errors are replaced by a message naming the file and line; fail never returns, so the
    // catch needs no return.
    try {
        return get(*item.value);
    } catch (const OdError&) {
        fail("item of another type than asked");
    }
}

bool OdDbDxfMemoryFiler::atEOF()
{
    // Is true once no item is left to read, even while the last item is still current.
    return m_position >= m_items.size();
}

bool OdDbDxfMemoryFiler::atSubclassData(const OdString& subclassName)
{
    if (m_position >= m_items.size())
        return false;
    const OdResBuf& next = *m_items[m_position].value;
    // The marker matches case-insensitively and is consumed only on a match; otherwise the
    // position is left as it was.
    if (next.restype() != 100 || next.getString().iCompare(subclassName) != 0)
        return false;
    ++m_position;
    return true;
}

bool OdDbDxfMemoryFiler::atExtendedData()
{
    // Also true at the end, so loops over object data stop there as well as at an application
    // name.
    return m_position >= m_items.size() || m_items[m_position].value->restype() == OdResBufTypes::kDxfRegAppName;
}

int OdDbDxfMemoryFiler::nextItem()
{
    // Moving to size+1 makes current() fail and currentGroupCode return -1, and it lets
    // pushBackItem undo the call. With 3 items at position 3, the call returns -1 and sets the
    // position to 4.
    if (m_position >= m_items.size()) {
        m_position = m_items.size() + 1;
        return -1;
    }
    return m_items[m_position++].value->restype();
}

OdResBufPtr OdDbDxfMemoryFiler::nextRb()
{
    // The position check separates running past the end from a real item whose group code is
    // negative.
    if (nextItem() < 0 && m_position > m_items.size())
        return OdResBufPtr();
    // Returns a copy, so the caller can change it without touching the filer's item.
    return m_items[m_position - 1].value->copyItem();
}

void OdDbDxfMemoryFiler::pushBackItem()
{
    // After a read past the end, this restores the position that was there before it (size), not
    // one item earlier.
    if (m_position > m_items.size())
        m_position = m_items.size();
    else if (m_position > 0)
        --m_position;
}

int OdDbDxfMemoryFiler::currentGroupCode() const
{
    if (m_position == 0 || m_position > m_items.size())
        return -1;
    return m_items[m_position - 1].value->restype();
}

OdString OdDbDxfMemoryFiler::rdString()
{
    return readAs<OdString>([](const OdResBuf& rb) { return rb.getString(); });
}

namespace {
OdInt64 anyInteger(const OdResBuf& rb)
{
    // Widens any integer-typed item to 64 bits, with bool as 0 or 1; other types throw, and readAs
    // catches that.
    switch (OdResBuf::valueTypeOf(rb.restype())) {
    case OdResBuf::kBool: return rb.getBool() ? 1 : 0;
    case OdResBuf::kInt8: return rb.getInt8();
    case OdResBuf::kInt16: return rb.getInt16();
    case OdResBuf::kInt32: return rb.getInt32();
    case OdResBuf::kInt64: return rb.getInt64();
    default: throw OdError(eInvalidResBuf);
    }
}
} // namespace

bool OdDbDxfMemoryFiler::rdBool()
{
    return readAs<bool>([](const OdResBuf& rb) { return anyInteger(rb) != 0; });
}

OdInt8 OdDbDxfMemoryFiler::rdInt8()
{
    // Narrowing keeps the low bits: a stored 300 reads as 44.
    return readAs<OdInt8>([](const OdResBuf& rb) { return static_cast<OdInt8>(anyInteger(rb)); });
}

OdInt16 OdDbDxfMemoryFiler::rdInt16()
{
    return readAs<OdInt16>([](const OdResBuf& rb) { return static_cast<OdInt16>(anyInteger(rb)); });
}

OdInt32 OdDbDxfMemoryFiler::rdInt32()
{
    return readAs<OdInt32>([](const OdResBuf& rb) { return static_cast<OdInt32>(anyInteger(rb)); });
}

OdInt64 OdDbDxfMemoryFiler::rdInt64()
{
    return readAs<OdInt64>([](const OdResBuf& rb) { return anyInteger(rb); });
}

double OdDbDxfMemoryFiler::rdDouble()
{
    return readAs<double>([](const OdResBuf& rb) { return rb.getDouble(); });
}

double OdDbDxfMemoryFiler::rdAngle()
{
    return rdDouble() / kDegreesPerRadian;
}

OdGePoint2d OdDbDxfMemoryFiler::rdPoint2d()
{
    // Two-dimensional and vector reads all come from point items; z is dropped where not needed.
    const OdGePoint3d point = rdPoint3d();
    return OdGePoint2d(point.x, point.y);
}

OdGePoint3d OdDbDxfMemoryFiler::rdPoint3d()
{
    return readAs<OdGePoint3d>([](const OdResBuf& rb) { return rb.getPoint3d(); });
}

OdGeVector2d OdDbDxfMemoryFiler::rdVector2d()
{
    const OdGePoint3d point = rdPoint3d();
    return OdGeVector2d(point.x, point.y);
}

OdGeVector3d OdDbDxfMemoryFiler::rdVector3d()
{
    const OdGePoint3d point = rdPoint3d();
    return OdGeVector3d(point.x, point.y, point.z);
}

OdDbHandle OdDbDxfMemoryFiler::rdHandle()
{
    // A handle can be stored either as text (string-typed codes) or as a handle value.
    return readAs<OdDbHandle>([](const OdResBuf& rb) {
        // Group 5 holds the handle as text.
        if (OdResBuf::valueTypeOf(rb.restype()) == OdResBuf::kString)
            return OdDbHandle(rb.getString());
        return rb.getHandle();
    });
}

OdDbObjectId OdDbDxfMemoryFiler::rdObjectId()
{
    const OdDbHandle handle = rdHandle();
    // A null handle, or a filer with no database, yields a null id instead of a lookup.
    if (handle.isNull() || !m_database)
        return OdDbObjectId();
    return m_database->getOdDbObjectId(handle, true);
}

OdUInt8Array OdDbDxfMemoryFiler::rdBinaryChunk()
{
    return readAs<OdUInt8Array>([](const OdResBuf& rb) { return rb.getBinaryChunk(); });
}

void OdDbDxfMemoryFiler::wrSubclassMarker(const OdString& subclassName)
{
    wrString(100, subclassName);
}

void OdDbDxfMemoryFiler::wrString(int groupCode, const OdString& value)
{
    appendItem(OdResBuf::newRb(groupCode, value));
}

void OdDbDxfMemoryFiler::wrBool(int groupCode, bool value)
{
    appendItem(integerItem(groupCode, value ? 1 : 0));
}

void OdDbDxfMemoryFiler::wrInt8(int groupCode, OdInt8 value)
{
    appendItem(integerItem(groupCode, value));
}

void OdDbDxfMemoryFiler::wrInt16(int groupCode, OdInt16 value)
{
    appendItem(integerItem(groupCode, value));
}

void OdDbDxfMemoryFiler::wrInt32(int groupCode, OdInt32 value)
{
    appendItem(integerItem(groupCode, value));
}

void OdDbDxfMemoryFiler::wrInt64(int groupCode, OdInt64 value)
{
    appendItem(integerItem(groupCode, value));
}

void OdDbDxfMemoryFiler::wrDouble(int groupCode, double value, int precision)
{
    appendItem(OdResBuf::newRb(groupCode, value));
    // Precision is kept on the item itself; -1 means the writer's default.
    m_items.back().precision = static_cast<OdInt8>(precision);
}

void OdDbDxfMemoryFiler::wrAngle(int groupCode, double value, int precision)
{
    wrDouble(groupCode, value * kDegreesPerRadian, precision);
}

void OdDbDxfMemoryFiler::wrPoint2d(int groupCode, const OdGePoint2d& value, int precision)
{
    appendItem(OdResBuf::newRb(groupCode, OdGePoint3d(value.x, value.y, 0.0)));
    m_items.back().precision = static_cast<OdInt8>(precision);
    // z is stored as 0, and dimensions 2 marks that no z group is written.
    m_items.back().dimensions = 2;
}

void OdDbDxfMemoryFiler::wrPoint3d(int groupCode, const OdGePoint3d& value, int precision)
{
    appendItem(OdResBuf::newRb(groupCode, value));
    m_items.back().precision = static_cast<OdInt8>(precision);
}

void OdDbDxfMemoryFiler::wrVector2d(int groupCode, const OdGeVector2d& value, int precision)
{
    wrPoint2d(groupCode, OdGePoint2d(value.x, value.y), precision);
}

void OdDbDxfMemoryFiler::wrVector3d(int groupCode, const OdGeVector3d& value, int precision)
{
    wrPoint3d(groupCode, OdGePoint3d(value.x, value.y, value.z), precision);
}

void OdDbDxfMemoryFiler::wrHandle(int groupCode, const OdDbHandle& value)
{
    OdResBufPtr item = OdResBuf::newRb(groupCode);
    // Mirrors rdHandle: string-typed codes get the handle as text.
    if (OdResBuf::valueTypeOf(groupCode) == OdResBuf::kString)
        item->setString(value.ascii());
    else
        item->setHandle(value);
    appendItem(item);
}

void OdDbDxfMemoryFiler::wrObjectId(int groupCode, const OdDbObjectId& id)
{
    // A null id is written as an empty handle.
    wrHandle(groupCode, id.isNull() ? OdDbHandle() : id.getHandle());
}

void OdDbDxfMemoryFiler::wrBinaryChunk(int groupCode, const OdUInt8Array& value)
{
    OdResBufPtr item = OdResBuf::newRb(groupCode);
    item->setBinaryChunk(value);
    appendItem(item);
}

void OdDbDxfMemoryFiler::wrRb(const OdResBuf* item)
{
    // Null items are ignored, and a copy is stored so the caller keeps ownership of its own item.
    if (item)
        appendItem(item->copyItem());
}

void OdDbDxfMemoryFiler::setItems(std::vector<Item> items)
{
    m_items = std::move(items);
    // Reading restarts at the first of the new items.
    m_position = 0;
}

std::vector<OdDbDxfMemoryFiler::Item> OdDbDxfMemoryFiler::takeItems()
{
    m_position = 0;
    std::vector<Item> items = std::move(m_items);
    // Clearing after the move leaves a definite empty state, since a moved-from vector is only
    // left valid.
    m_items.clear();
    return items;
}

void OdDbDxfMemoryFiler::appendItem(const OdResBufPtr& value, int line)
{
    // Rejecting null here lets every read dereference value without checking it.
    if (value.isNull())
        throw OdError(eNullObjectPointer);
    Item item;
    item.value = value;
    item.line = line;
    m_items.push_back(std::move(item));
}

void OdDbDxfMemoryFiler::clear()
{
    m_items.clear();
    m_position = 0;
}

OdResBufPtr OdDbDxfMemoryFiler::itemChain() const
{
    OdResBufPtr head;
    OdResBufPtr tail;
    // Each item is copied and linked in order, so the returned chain is independent of the filer's
    // items.
    for (const Item& item : m_items) {
        OdResBufPtr one = item.value->copyItem();
        if (tail.isNull())
            head = one;
        else
            tail->setNext(one);
        tail = one;
    }
    return head;
}

std::vector<OdDbDxfMemoryFiler::Item> OdDbDxfMemoryFiler::joinPoints(std::vector<Item> groups)
{
    std::vector<Item> joined;
    joined.reserve(groups.size());
    // Example: 10(x=1), 20(2.0), 30(3.0), 8 become one code-10 item (1,2,3) with dimensions 3,
    // followed by the 8 item.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        Item& item = groups[i];
        const int code = item.value->restype();
        if (!isPointCode(code)) {
            joined.push_back(std::move(item));
            continue;
        }
        // The reader hands the x group as a point item with x set; y and z follow
        // as doubles of the codes 10 and 20 higher.
        OdGePoint3d point = item.value->getPoint3d();
        OdUInt8 dimensions = 1;
        // y counts only when it directly follows the x group with code+10, and z only when it
        // directly follows that; otherwise the point keeps the values of the x item.
        if (i + 1 < groups.size() && groups[i + 1].value->restype() == code + 10) {
            point.y = groups[++i].value->getDouble();
            dimensions = 2;
            if (i + 1 < groups.size() && groups[i + 1].value->restype() == code + 20) {
                point.z = groups[++i].value->getDouble();
                dimensions = 3;
            }
        }
        item.value->setPoint3d(point);
        // A lone x group is still marked 2, so it is treated as a two-dimensional point.
        item.dimensions = dimensions < 2 ? 2 : dimensions;
        joined.push_back(std::move(item));
    }
    return joined;
}
