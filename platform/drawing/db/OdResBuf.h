#pragma once

// A chain of typed values, each tagged with a group code: extended data, DXF items
// and the values of commands. The group code decides the value's type (the ranges
// of the drawing-exchange format); reading a value as another type throws
// OdError(eInvalidResBuf).

#include "OdArray.h"
#include "OdDbHandle.h"
#include "OdGePoint3d.h"
#include "OdRxObject.h"
#include "OdRxClass.h"
#include "OdString.h"

#include <variant>

class OdDbDatabase;
class OdDbObjectId;
class OdResBuf;
using OdResBufPtr = OdSmartPtr<OdResBuf>;

namespace OdResBufTypes {
// Group codes outside the exchange format's numbers, for values of commands.
enum : int {
    kRtNone = 5000,
    kRtDouble = 5001,
    kRtPoint2d = 5002,
    kRtShort = 5003,
    kRtAngle = 5004,
    kRtString = 5005,
    kRtEntName = 5006,
    kRtPickSet = 5007,
    kRtOrient = 5008,
    kRtPoint3d = 5009,
    kRtLong = 5010,
    kRtVoid = 5014,
    kRtNil = 5019,
    kRtT = 5021,
    kRtColor = 5029,
    kRtInt64 = 5031,
    kDxfXdAsciiString = 1000,
    kDxfRegAppName = 1001,
    kDxfXdControlString = 1002,
    kDxfXdLayerName = 1003,
    kDxfXdBinaryChunk = 1004,
    kDxfXdHandle = 1005,
    kDxfXdXCoord = 1010,
    kDxfXdReal = 1040,
    kDxfXdDist = 1041,
    kDxfXdScale = 1042,
    kDxfXdInteger16 = 1070,
    kDxfXdInteger32 = 1071
};
}

class OdResBuf : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdResBuf);

public:
    enum ValueType { kNone, kBool, kInt8, kInt16, kInt32, kInt64, kDouble, kString, kPoint3d, kHandle, kBinary };

    OdResBuf() = default;
    ~OdResBuf() override;
    static OdResBufPtr newRb(int restype = OdResBufTypes::kRtNone);
    static OdResBufPtr newRb(int restype, OdInt16 value);
    static OdResBufPtr newRb(int restype, OdInt32 value);
    static OdResBufPtr newRb(int restype, double value);
    static OdResBufPtr newRb(int restype, const OdString& value);
    static OdResBufPtr newRb(int restype, const OdGePoint3d& value);

    int restype() const { return m_restype; }
    // Changing the group code resets the value to the new type's empty value.
    void setRestype(int restype);
    // The value type of a group code.
    static ValueType valueTypeOf(int restype);

    bool getBool() const;
    OdInt8 getInt8() const;
    OdInt16 getInt16() const;
    OdInt32 getInt32() const;
    OdInt64 getInt64() const;
    double getDouble() const;
    const OdString& getString() const;
    const OdGePoint3d& getPoint3d() const;
    OdDbHandle getHandle() const;
    const OdUInt8Array& getBinaryChunk() const;
    // The handle value as an id of the database; null when it has no such object.
    OdDbObjectId getObjectId(OdDbDatabase* database) const;

    void setBool(bool value);
    void setInt8(OdInt8 value);
    void setInt16(OdInt16 value);
    void setInt32(OdInt32 value);
    void setInt64(OdInt64 value);
    void setDouble(double value);
    void setString(const OdString& value);
    void setPoint3d(const OdGePoint3d& value);
    void setHandle(const OdDbHandle& value);
    void setBinaryChunk(const OdUInt8Array& value);
    void setObjectId(const OdDbObjectId& id);

    OdResBufPtr next() const { return m_next; }
    // Replaces the rest of the chain; returns the new next item.
    OdResBufPtr setNext(OdResBuf* next);
    // Puts an item (or chain) right after this one; returns the inserted item.
    OdResBufPtr insert(OdResBuf* item);
    OdResBufPtr last() const;

    // A copy of this item alone.
    OdResBufPtr copyItem() const;
    // A deep copy of this item and the rest of the chain.
    OdResBufPtr copyChain() const;
    bool sameValue(const OdResBuf& other) const;

private:
    template <class T>
    const T& value() const;
    template <class T>
    void store(ValueType expected, const T& v);

    int m_restype = OdResBufTypes::kRtNone;
    std::variant<std::monostate, bool, OdInt8, OdInt16, OdInt32, OdInt64, double, OdString, OdGePoint3d, OdDbHandle,
                 OdUInt8Array>
        m_value;
    OdResBufPtr m_next;
};
