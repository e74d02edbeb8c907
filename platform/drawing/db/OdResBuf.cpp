/*
 * Implements a result buffer item: a group code (restype) and a value held in a variant, linked by
 * the counted m_next pointer into chains. The value's type follows from the code: valueTypeOf maps
 * a code to a ValueType, setRestype resets the value to that type's zero, each setter throws
 * eInvalidResBuf unless the code's type matches, and each getter throws unless the variant holds
 * exactly the requested type. A code must therefore be set before a value, which the newRb
 * overloads do in that order. Chains are linked with setNext and insert, walked with last, and
 * copied with copyItem or copyChain.
 */
#include "OdResBuf.h"

#include "OdDbDatabase.h"
#include "OdDbObjectId.h"

#include <array>

DRX_DEFINE_CONCRETE(OdResBuf, OdRxObject, OD_T(""))

namespace {

// Both bounds are inclusive.
bool within(int code, int first, int last)
{
    return code >= first && code <= last;
}

} // namespace

OdResBuf::~OdResBuf()
{
    // Unlink the chain item by item: a long chain must not recurse once per item.
    OdResBufPtr rest = std::move(m_next);
    // Takes the rest of the chain out and drops items one at a time while this chain holds the
    // only reference, so each item dies with an empty m_next instead of destroying its successor
    // recursively; a chain of 100000 items thus needs no deep stack. The loop stops at an item
    // someone else also holds, leaving it and its tail alone.
    while (!rest.isNull() && rest->numRefs() == 1) {
        OdResBufPtr following = std::move(rest->m_next);
        rest = std::move(following);
    }
}

namespace {

OdResBuf::ValueType classify(int code)
{
    using namespace OdResBufTypes;
    using VT = OdResBuf::ValueType;
    constexpr VT kNone = OdResBuf::kNone, kDouble = OdResBuf::kDouble, kPoint3d = OdResBuf::kPoint3d,
                 kInt16 = OdResBuf::kInt16, kInt32 = OdResBuf::kInt32, kInt64 = OdResBuf::kInt64,
                 kString = OdResBuf::kString, kHandle = OdResBuf::kHandle, kBinary = OdResBuf::kBinary,
                 kBool = OdResBuf::kBool;
    switch (code) {
    // The named codes are tested before any numeric range, so they win over the range tests below.
    case kRtNone: case kRtVoid: case kRtNil: case kRtT: return kNone;
    case kRtDouble: case kRtAngle: case kRtOrient: return kDouble;
    case kRtPoint2d: case kRtPoint3d: return kPoint3d;
    case kRtShort: return kInt16;
    case kRtLong: case kRtColor: return kInt32;
    case kRtInt64: return kInt64;
    case kRtString: return kString;
    case kRtEntName: case kRtPickSet: return kHandle;
    // 1004 and 1005 lie in 1000..1009, which the range tests would class as string, so they are
    // caught here first.
    case 1004: return kBinary;
    case 1005: return kHandle;
    case 1071: return kInt32;
    default: break;
    }
    // Order matters: -5..-1 are handles, and only other negative codes reach the string test
    // below. Example: -3 gives kHandle, -10 gives kString.
    if (within(code, -5, -1) || within(code, 320, 369) || within(code, 390, 399) || within(code, 480, 481) || code == 105)
        return kHandle;
    if (code < 0 || within(code, 0, 9) || within(code, 100, 102) || within(code, 300, 309) || within(code, 410, 419)
        || within(code, 430, 439) || within(code, 470, 479) || code == 999 || within(code, 1000, 1009))
        return kString;
    if (within(code, 10, 19) || within(code, 110, 119) || within(code, 210, 219) || within(code, 1010, 1019))
        return kPoint3d;
    if (within(code, 20, 59) || within(code, 120, 149) || within(code, 220, 239) || within(code, 460, 469)
        || within(code, 1020, 1059))
        return kDouble;
    if (within(code, 60, 79) || within(code, 170, 179) || within(code, 270, 289) || within(code, 370, 389)
        || within(code, 400, 409) || within(code, 1060, 1070))
        return kInt16;
    if (within(code, 90, 99) || within(code, 420, 429) || within(code, 440, 459))
        return kInt32;
    if (within(code, 160, 169))
        return kInt64;
    if (within(code, 290, 299))
        return kBool;
    if (within(code, 310, 319))
        return kBinary;
    // A code in no range, such as 80, carries no value.
    return kNone;
}

// The range the lookup table covers: 1077 codes from -5 to 1071.
constexpr int kFirstFileCode = -5;
constexpr int kLastFileCode = 1071;

} // namespace

OdResBuf::ValueType OdResBuf::valueTypeOf(int code)
{
    // The codes of files by table: readers ask once or twice per group.
    static const auto table = [] {
        std::array<OdUInt8, kLastFileCode - kFirstFileCode + 1> types{};
        for (int c = kFirstFileCode; c <= kLastFileCode; ++c)
            types[std::size_t(c - kFirstFileCode)] = static_cast<OdUInt8>(classify(c));
        return types;
    }();
    if (code >= kFirstFileCode && code <= kLastFileCode)
        return static_cast<ValueType>(table[std::size_t(code - kFirstFileCode)]);
    return classify(code);
}

OdResBufPtr OdResBuf::newRb(int restype)
{
    // Sets the code before any typed setter runs, because each setter checks the value against the
    // code's type; for a string code, newRb(code, OdInt16(1)) throws eInvalidResBuf.
    OdResBufPtr item = createObject();
    item->setRestype(restype);
    return item;
}

OdResBufPtr OdResBuf::newRb(int restype, OdInt16 value)
{
    OdResBufPtr item = newRb(restype);
    item->setInt16(value);
    return item;
}

OdResBufPtr OdResBuf::newRb(int restype, OdInt32 value)
{
    OdResBufPtr item = newRb(restype);
    item->setInt32(value);
    return item;
}

OdResBufPtr OdResBuf::newRb(int restype, double value)
{
    OdResBufPtr item = newRb(restype);
    item->setDouble(value);
    return item;
}

OdResBufPtr OdResBuf::newRb(int restype, const OdString& value)
{
    OdResBufPtr item = newRb(restype);
    item->setString(value);
    return item;
}

OdResBufPtr OdResBuf::newRb(int restype, const OdGePoint3d& value)
{
    OdResBufPtr item = newRb(restype);
    item->setPoint3d(value);
    return item;
}

void OdResBuf::setRestype(int restype)
{
    m_restype = restype;
    // Any change of code discards the old value and stores the zero value of the new code's type.
    switch (valueTypeOf(restype)) {
    case kNone: m_value = std::monostate(); break;
    case kBool: m_value = false; break;
    case kInt8: m_value = OdInt8(0); break;
    case kInt16: m_value = OdInt16(0); break;
    case kInt32: m_value = OdInt32(0); break;
    case kInt64: m_value = OdInt64(0); break;
    case kDouble: m_value = 0.0; break;
    case kString: m_value = OdString(); break;
    case kPoint3d: m_value = OdGePoint3d(); break;
    case kHandle: m_value = OdDbHandle(); break;
    case kBinary: m_value = OdUInt8Array(); break;
    }
}

template <class T>
const T& OdResBuf::value() const
{
    // The alternative must match exactly: an OdInt16 value cannot be read through getInt32.
    if (const T* stored = std::get_if<T>(&m_value))
        return *stored;
    throw OdError(eInvalidResBuf);
}

template <class T>
void OdResBuf::store(ValueType expected, const T& v)
{
    // Checks the type the code calls for, not the alternative the variant currently holds.
    if (valueTypeOf(m_restype) != expected)
        throw OdError(eInvalidResBuf);
    m_value = v;
}

bool OdResBuf::getBool() const { return value<bool>(); }
OdInt8 OdResBuf::getInt8() const { return value<OdInt8>(); }
OdInt16 OdResBuf::getInt16() const { return value<OdInt16>(); }
OdInt32 OdResBuf::getInt32() const { return value<OdInt32>(); }
OdInt64 OdResBuf::getInt64() const { return value<OdInt64>(); }
double OdResBuf::getDouble() const { return value<double>(); }
const OdString& OdResBuf::getString() const { return value<OdString>(); }
const OdGePoint3d& OdResBuf::getPoint3d() const { return value<OdGePoint3d>(); }
OdDbHandle OdResBuf::getHandle() const { return value<OdDbHandle>(); }
const OdUInt8Array& OdResBuf::getBinaryChunk() const { return value<OdUInt8Array>(); }

OdDbObjectId OdResBuf::getObjectId(OdDbDatabase* database) const
{
    const OdDbHandle handle = getHandle();
    // getHandle runs first, so a value that is not a handle throws even when the database is null;
    // a null database then gives a null id.
    return database ? database->getOdDbObjectId(handle) : OdDbObjectId();
}

void OdResBuf::setBool(bool v) { store(kBool, v); }
void OdResBuf::setInt8(OdInt8 v) { store(kInt8, v); }
void OdResBuf::setInt16(OdInt16 v) { store(kInt16, v); }
void OdResBuf::setInt32(OdInt32 v) { store(kInt32, v); }
void OdResBuf::setInt64(OdInt64 v) { store(kInt64, v); }
void OdResBuf::setDouble(double v) { store(kDouble, v); }
void OdResBuf::setString(const OdString& v) { store(kString, v); }
void OdResBuf::setPoint3d(const OdGePoint3d& v) { store(kPoint3d, v); }
void OdResBuf::setHandle(const OdDbHandle& v) { store(kHandle, v); }
void OdResBuf::setBinaryChunk(const OdUInt8Array& v) { store(kBinary, v); }
// Only the handle is stored; getObjectId turns it back into an id against a given database.
void OdResBuf::setObjectId(const OdDbObjectId& id) { store(kHandle, id.getHandle()); }

OdResBufPtr OdResBuf::setNext(OdResBuf* next)
{
    // Replaces the whole rest of the chain; the old rest is released unless someone else holds it.
    m_next = next;
    return m_next;
}

OdResBufPtr OdResBuf::insert(OdResBuf* item)
{
    if (!item)
        return OdResBufPtr();
    // Splices the item's own chain in after this one. Example: with A→B, A.insert(X→Y) gives
    // A→X→Y→B.
    OdResBufPtr inserted(item);
    OdResBufPtr rest = m_next;
    m_next = inserted;
    inserted->last()->m_next = rest;
    return inserted;
}

OdResBufPtr OdResBuf::last() const
{
    const OdResBuf* item = this;
    // Walks to the end one item at a time, so the cost grows with the chain's length.
    while (!item->m_next.isNull())
        item = item->m_next.get();
    return OdResBufPtr(item);
}

OdResBufPtr OdResBuf::copyItem() const
{
    // Copies the code and value of this item only; the copy's m_next stays null.
    OdResBufPtr copy = createObject();
    copy->m_restype = m_restype;
    copy->m_value = m_value;
    return copy;
}

OdResBufPtr OdResBuf::copyChain() const
{
    OdResBufPtr head;
    OdResBufPtr tail;
    // Builds the copy iteratively, appending at the tail, so a long chain costs no recursion; the
    // head is this item's copy.
    for (const OdResBuf* item = this; item; item = item->m_next.get()) {
        OdResBufPtr copy = createObject();
        copy->m_restype = item->m_restype;
        copy->m_value = item->m_value;
        if (tail.isNull())
            head = copy;
        else
            tail->m_next = copy;
        tail = copy;
    }
    return head;
}

bool OdResBuf::sameValue(const OdResBuf& other) const
{
    // The codes and the variant alternatives must both match before the values are compared.
    if (m_restype != other.m_restype || m_value.index() != other.m_value.index())
        return false;
    // Points compare each coordinate with exact ==, with no tolerance; every other alternative
    // uses the variant's own ==.
    if (const OdGePoint3d* p = std::get_if<OdGePoint3d>(&m_value)) {
        const OdGePoint3d& q = std::get<OdGePoint3d>(other.m_value);
        return p->x == q.x && p->y == q.y && p->z == q.z;
    }
    return m_value == other.m_value;
}
