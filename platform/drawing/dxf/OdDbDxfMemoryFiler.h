#pragma once

// The group-code filer over items in memory: the reader fills it with one object's
// groups, objects write theirs into it for the writer, and tests file objects
// through it. A read of the wrong type or past the end throws an OdError that names
// the file and line of the item when they are known.

#include "OdDbFiler.h"

#include <vector>

class OdDbDxfMemoryFiler : public OdDbDxfFiler {
public:
    struct Item {
        OdResBufPtr value;
        int line = 0; // line of the group code in its file, 0 when not from a file
        OdInt8 precision = -1; // digits after the point asked by the writer, -1 default
        OdUInt8 dimensions = 3; // of a point item: 2 writes no z group
    };

    explicit OdDbDxfMemoryFiler(OdDbDatabase* database = nullptr, FilerType type = kFileFiler);
    static OdSmartPtr<OdDbDxfMemoryFiler> createObject(OdDbDatabase* database = nullptr,
                                                       FilerType type = kFileFiler);

    FilerType filerType() const override { return m_type; }
    OdDbDatabase* database() const override { return m_database; }
    void setDatabase(OdDbDatabase* database) { m_database = database; }
    // Named in the errors of reads.
    void setFileName(const OdString& fileName) { m_fileName = fileName; }
    const OdString& fileName() const { return m_fileName; }

    bool atEOF() override;
    bool atSubclassData(const OdString& subclassName) override;
    bool atExtendedData() override;
    int nextItem() override;
    OdResBufPtr nextRb() override;
    void pushBackItem() override;
    int currentGroupCode() const override;
    OdString rdString() override;
    bool rdBool() override;
    OdInt8 rdInt8() override;
    OdInt16 rdInt16() override;
    OdInt32 rdInt32() override;
    OdInt64 rdInt64() override;
    double rdDouble() override;
    double rdAngle() override;
    OdGePoint2d rdPoint2d() override;
    OdGePoint3d rdPoint3d() override;
    OdGeVector2d rdVector2d() override;
    OdGeVector3d rdVector3d() override;
    OdDbHandle rdHandle() override;
    OdDbObjectId rdObjectId() override;
    OdUInt8Array rdBinaryChunk() override;

    void wrSubclassMarker(const OdString& subclassName) override;
    void wrString(int groupCode, const OdString& value) override;
    void wrBool(int groupCode, bool value) override;
    void wrInt8(int groupCode, OdInt8 value) override;
    void wrInt16(int groupCode, OdInt16 value) override;
    void wrInt32(int groupCode, OdInt32 value) override;
    void wrInt64(int groupCode, OdInt64 value) override;
    void wrDouble(int groupCode, double value, int precision = -1) override;
    void wrAngle(int groupCode, double value, int precision = -1) override;
    void wrPoint2d(int groupCode, const OdGePoint2d& value, int precision = -1) override;
    void wrPoint3d(int groupCode, const OdGePoint3d& value, int precision = -1) override;
    void wrVector2d(int groupCode, const OdGeVector2d& value, int precision = -1) override;
    void wrVector3d(int groupCode, const OdGeVector3d& value, int precision = -1) override;
    void wrHandle(int groupCode, const OdDbHandle& value) override;
    void wrObjectId(int groupCode, const OdDbObjectId& id) override;
    void wrBinaryChunk(int groupCode, const OdUInt8Array& value) override;
    void wrRb(const OdResBuf* item) override;

    // The items and the read position.
    const std::vector<Item>& items() const { return m_items; }
    void setItems(std::vector<Item> items);
    // Gives the items back (the filer is left empty).
    std::vector<Item> takeItems();
    void appendItem(const OdResBufPtr& value, int line = 0);
    void rewind() { m_position = 0; }
    void clear();
    // A copy of the items as one chain (null when empty).
    OdResBufPtr itemChain() const;
    // Items as read from a file: point groups (n, n+10, n+20) are joined into one
    // point item here, where a file keeps them as separate groups.
    static std::vector<Item> joinPoints(std::vector<Item> groups);

private:
    const Item& current() const;
    [[noreturn]] void fail(const char* what) const;
    template <class T, class Get>
    T readAs(Get get) const;

    OdDbDatabase* m_database;
    FilerType m_type;
    OdString m_fileName;
    std::vector<Item> m_items;
    std::size_t m_position = 0; // index of the next item; the current one is m_position - 1
};

using OdDbDxfMemoryFilerPtr = OdSmartPtr<OdDbDxfMemoryFiler>;
