#pragma once

// Filers: how database objects write and read their fields. OdDbDwgFiler is the
// binary form (used here for undo, copies and tests), OdDbDxfFiler the group-code
// form of the drawing-exchange format.

#include "OdDbHandle.h"
#include "OdDbObjectId.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector2d.h"
#include "OdGeVector3d.h"
#include "OdResBuf.h"
#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdStreamBuf.h"
#include "OdString.h"

#include <vector>

class OdDbDatabase;

class OdDbFiler : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdDbFiler);

public:
    enum FilerType {
        kFileFiler = 0,
        kCopyFiler = 1,
        kUndoFiler = 2,
        kBagFiler = 3,
        kIdXlateFiler = 4,
        kPageFiler = 5,
        kDeepCloneFiler = 6,
        kIdFiler = 7,
        kPurgeFiler = 8,
        kWblockCloneFiler = 9
    };

    virtual FilerType filerType() const = 0;
    virtual OdDbDatabase* database() const = 0;
    virtual OdResult filerStatus() const { return eOk; }
};

class OdDbDwgFiler : public OdDbFiler {
    DRX_DECLARE_MEMBERS(OdDbDwgFiler);

public:
    virtual bool rdBool() = 0;
    virtual OdInt8 rdInt8() = 0;
    virtual OdUInt8 rdUInt8() = 0;
    virtual OdInt16 rdInt16() = 0;
    virtual OdInt32 rdInt32() = 0;
    virtual OdInt64 rdInt64() = 0;
    virtual double rdDouble() = 0;
    virtual OdString rdString() = 0;
    virtual void rdBytes(void* buffer, OdUInt32 count) = 0;
    virtual OdDbHandle rdDbHandle() = 0;
    virtual OdDbObjectId rdSoftOwnershipId() = 0;
    virtual OdDbObjectId rdHardOwnershipId() = 0;
    virtual OdDbObjectId rdSoftPointerId() = 0;
    virtual OdDbObjectId rdHardPointerId() = 0;
    virtual OdGePoint2d rdPoint2d() = 0;
    virtual OdGePoint3d rdPoint3d() = 0;
    virtual OdGeVector2d rdVector2d() = 0;
    virtual OdGeVector3d rdVector3d() = 0;

    virtual void wrBool(bool value) = 0;
    virtual void wrInt8(OdInt8 value) = 0;
    virtual void wrUInt8(OdUInt8 value) = 0;
    virtual void wrInt16(OdInt16 value) = 0;
    virtual void wrInt32(OdInt32 value) = 0;
    virtual void wrInt64(OdInt64 value) = 0;
    virtual void wrDouble(double value) = 0;
    virtual void wrString(const OdString& value) = 0;
    virtual void wrBytes(const void* buffer, OdUInt32 count) = 0;
    virtual void wrDbHandle(const OdDbHandle& value) = 0;
    virtual void wrSoftOwnershipId(const OdDbObjectId& id) = 0;
    virtual void wrHardOwnershipId(const OdDbObjectId& id) = 0;
    virtual void wrSoftPointerId(const OdDbObjectId& id) = 0;
    virtual void wrHardPointerId(const OdDbObjectId& id) = 0;
    virtual void wrPoint2d(const OdGePoint2d& value) = 0;
    virtual void wrPoint3d(const OdGePoint3d& value) = 0;
    virtual void wrVector2d(const OdGeVector2d& value) = 0;
    virtual void wrVector3d(const OdGeVector3d& value) = 0;

    virtual void seek(OdInt64 offset, OdDb::FilerSeekType from) = 0;
    virtual OdUInt64 tell() const = 0;
    // Bytes still to read; filers without a known end answer the largest value.
    virtual OdUInt64 bytesLeft() const;

    // Reads a count of items and checks that the data left can hold that many items
    // of at least itemBytes each; throws OdError(eUnexpectedEndOfFile) before the
    // caller allocates anything for a count that cannot be right.
    OdUInt32 rdCount(OdUInt32 itemBytes);
    void wrCount(OdUInt32 count) { wrInt32(static_cast<OdInt32>(count)); }
    // A chain of typed values (null for an empty chain).
    OdResBufPtr rdResBuf();
    void wrResBuf(const OdResBuf* chain);
};

using OdDbDwgFilerPtr = OdSmartPtr<OdDbDwgFiler>;

// The binary filer in memory: every value is stored with a type tag, so a read of
// another type than was written, or a read past the end, is an error and never
// produces a value from the wrong bytes. Reads past the end throw
// OdError(eUnexpectedEndOfFile); a type mismatch throws OdError(eFileInternalError).
class OdDbDwgMemoryFiler : public OdDbDwgFiler {
public:
    OdDbDwgMemoryFiler(OdDbDatabase* database = nullptr, FilerType type = kFileFiler);
    static OdSmartPtr<OdDbDwgMemoryFiler> createObject(OdDbDatabase* database = nullptr, FilerType type = kFileFiler);

    FilerType filerType() const override { return m_type; }
    void setFilerType(FilerType type) { m_type = type; }
    OdDbDatabase* database() const override { return m_database; }
    void setDatabase(OdDbDatabase* database) { m_database = database; }

    bool rdBool() override;
    OdInt8 rdInt8() override;
    OdUInt8 rdUInt8() override;
    OdInt16 rdInt16() override;
    OdInt32 rdInt32() override;
    OdInt64 rdInt64() override;
    double rdDouble() override;
    OdString rdString() override;
    void rdBytes(void* buffer, OdUInt32 count) override;
    OdDbHandle rdDbHandle() override;
    OdDbObjectId rdSoftOwnershipId() override { return readId(); }
    OdDbObjectId rdHardOwnershipId() override { return readId(); }
    OdDbObjectId rdSoftPointerId() override { return readId(); }
    OdDbObjectId rdHardPointerId() override { return readId(); }
    OdGePoint2d rdPoint2d() override;
    OdGePoint3d rdPoint3d() override;
    OdGeVector2d rdVector2d() override;
    OdGeVector3d rdVector3d() override;

    void wrBool(bool value) override;
    void wrInt8(OdInt8 value) override;
    void wrUInt8(OdUInt8 value) override;
    void wrInt16(OdInt16 value) override;
    void wrInt32(OdInt32 value) override;
    void wrInt64(OdInt64 value) override;
    void wrDouble(double value) override;
    void wrString(const OdString& value) override;
    void wrBytes(const void* buffer, OdUInt32 count) override;
    void wrDbHandle(const OdDbHandle& value) override;
    void wrSoftOwnershipId(const OdDbObjectId& id) override { writeId(id); }
    void wrHardOwnershipId(const OdDbObjectId& id) override { writeId(id); }
    void wrSoftPointerId(const OdDbObjectId& id) override { writeId(id); }
    void wrHardPointerId(const OdDbObjectId& id) override { writeId(id); }
    void wrPoint2d(const OdGePoint2d& value) override;
    void wrPoint3d(const OdGePoint3d& value) override;
    void wrVector2d(const OdGeVector2d& value) override;
    void wrVector3d(const OdGeVector3d& value) override;

    void seek(OdInt64 offset, OdDb::FilerSeekType from) override;
    OdUInt64 tell() const override { return m_position; }
    OdUInt64 bytesLeft() const override;
    void rewind() { m_position = 0; }
    void clear()
    {
        m_data.clear();
        m_position = 0;
    }
    OdUInt64 length() const { return m_data.size(); }
    const std::vector<OdUInt8>& data() const { return m_data; }
    void setData(std::vector<OdUInt8> data)
    {
        m_data = std::move(data);
        m_position = 0;
    }

private:
    void writeTag(OdUInt8 tag);
    void readTag(OdUInt8 tag);
    void writeRaw(const void* data, std::size_t size);
    void readRaw(void* data, std::size_t size);
    template <class T>
    void writeValue(OdUInt8 tag, T value);
    template <class T>
    T readValue(OdUInt8 tag);
    void writeId(const OdDbObjectId& id);
    OdDbObjectId readId();

    OdDbDatabase* m_database;
    FilerType m_type;
    std::vector<OdUInt8> m_data;
    std::size_t m_position = 0;
};

using OdDbDwgMemoryFilerPtr = OdSmartPtr<OdDbDwgMemoryFiler>;

// The group-code filer of the drawing-exchange format over the groups of one
// object (the record after its "0" group, extended data left out: the reader and
// writer handle that). Points are the x/y/z triples of codes n, n+10, n+20.
//
// Reading: nextItem() steps to the next item and returns its group code (-1 at the
// end of the object); the rd functions read the value of that current item and
// throw OdError(eInvalidResBuf) when it is of another type. nextRb() steps and
// hands the item as a value (null at the end). pushBackItem() steps back by one, so
// the item comes again. atSubclassData(name) is true and steps past the marker when
// the next item is the subclass marker (group 100) with that name.
class OdDbDxfFiler : public OdDbFiler {
    DRX_DECLARE_MEMBERS(OdDbDxfFiler);

public:
    // Reading.
    virtual bool atEOF() = 0;
    virtual bool atEndOfObject() { return atEOF(); }
    virtual bool atSubclassData(const OdString& subclassName) = 0;
    // True when the next item is extended data (group 1001) or the object ends.
    virtual bool atExtendedData() = 0;
    virtual int nextItem() = 0;
    virtual OdResBufPtr nextRb() = 0;
    virtual void pushBackItem() = 0;
    // The group code of the current item (-1 before the first and at the end).
    virtual int currentGroupCode() const = 0;
    virtual OdString rdString() = 0;
    virtual bool rdBool() = 0;
    virtual OdInt8 rdInt8() = 0;
    virtual OdInt16 rdInt16() = 0;
    virtual OdInt32 rdInt32() = 0;
    virtual OdInt64 rdInt64() = 0;
    virtual double rdDouble() = 0;
    // Angles are written in degrees and read back in radians.
    virtual double rdAngle() = 0;
    virtual OdGePoint2d rdPoint2d() = 0;
    virtual OdGePoint3d rdPoint3d() = 0;
    virtual OdGeVector2d rdVector2d() = 0;
    virtual OdGeVector3d rdVector3d() = 0;
    virtual OdDbHandle rdHandle() = 0;
    // The object of the current handle item; ids of objects read later are made ahead.
    virtual OdDbObjectId rdObjectId() = 0;
    virtual OdUInt8Array rdBinaryChunk() = 0;

    // Writing.
    virtual void wrSubclassMarker(const OdString& subclassName) = 0;
    virtual void wrString(int groupCode, const OdString& value) = 0;
    virtual void wrBool(int groupCode, bool value) = 0;
    virtual void wrInt8(int groupCode, OdInt8 value) = 0;
    virtual void wrInt16(int groupCode, OdInt16 value) = 0;
    virtual void wrInt32(int groupCode, OdInt32 value) = 0;
    virtual void wrInt64(int groupCode, OdInt64 value) = 0;
    // precision -1: the filer's default (16 significant digits, enough to read back
    // the same double).
    virtual void wrDouble(int groupCode, double value, int precision = -1) = 0;
    // The angle in radians, written in degrees.
    virtual void wrAngle(int groupCode, double value, int precision = -1) = 0;
    virtual void wrPoint2d(int groupCode, const OdGePoint2d& value, int precision = -1) = 0;
    virtual void wrPoint3d(int groupCode, const OdGePoint3d& value, int precision = -1) = 0;
    virtual void wrVector2d(int groupCode, const OdGeVector2d& value, int precision = -1) = 0;
    virtual void wrVector3d(int groupCode, const OdGeVector3d& value, int precision = -1) = 0;
    virtual void wrHandle(int groupCode, const OdDbHandle& value) = 0;
    // A null id is written as handle 0.
    virtual void wrObjectId(int groupCode, const OdDbObjectId& id) = 0;
    virtual void wrBinaryChunk(int groupCode, const OdUInt8Array& value) = 0;
    virtual void wrRb(const OdResBuf* item) = 0;

    // Optional groups: written only when the value differs from the default.
    void wrStringOpt(int groupCode, const OdString& value, const OdString& defaultValue = OdString())
    {
        if (value != defaultValue)
            wrString(groupCode, value);
    }
    void wrInt16Opt(int groupCode, OdInt16 value, OdInt16 defaultValue = 0)
    {
        if (value != defaultValue)
            wrInt16(groupCode, value);
    }
    void wrDoubleOpt(int groupCode, double value, double defaultValue = 0.0)
    {
        if (value != defaultValue)
            wrDouble(groupCode, value);
    }
    void wrVector3dOpt(int groupCode, const OdGeVector3d& value, const OdGeVector3d& defaultValue)
    {
        if (value != defaultValue)
            wrVector3d(groupCode, value);
    }
};

using OdDbDxfFilerPtr = OdSmartPtr<OdDbDxfFiler>;
