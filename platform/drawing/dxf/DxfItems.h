#pragma once

// The groups of one record as the reader keeps them: numbers parsed in place, text
// left as a view of the file's bytes and decoded only when an object asks for it.
// The filer over them hands a record to an object's dxfIn with no item object per
// group; items become OdResBuf only where a chain of them is kept (extended data,
// proxies, header variables).

#include "OdDbFiler.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class QTextCodec;

namespace DrawingRuntime {

// Text of the file as the reader's codec says, with the names that come again and
// again (layers, linetypes, styles, subclass markers) decoded once per read.
class DxfTextDecoder {
public:
    // Null: UTF-8.
    void setCodec(QTextCodec* codec);
    OdString decode(int code, std::string_view raw) const;

private:
    QTextCodec* m_codec = nullptr;
    mutable std::map<std::string, OdString, std::less<>> m_names;
};

struct DxfItem {
    int code = 0;
    int line = 0; // line of the group code (ASCII) or byte offset (binary)
    OdResBuf::ValueType type = OdResBuf::kNone;
    // Of a point: 2 when the file gave no z group (as read, for the writer's sake).
    OdUInt8 dimensions = 3;
    // Doubles and points (x, y, z).
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Integers and booleans as the code's type holds them, and handles.
    OdInt64 integer = 0;
    // Strings and binary chunks (hexadecimal digits).
    const char* text = nullptr;
    int length = 0;
    // A handle group whose value the reader could not use: the item holds the null
    // handle, `text` the file's value (some writers name a record where its handle
    // belongs).
    bool unusable = false;

    std::string_view view() const { return std::string_view(text, static_cast<std::size_t>(length)); }
    // Hexadecimal text as a handle: the null handle for text that is not one.
    static OdUInt64 handleOfText(std::string_view text);
    // The binary chunk's bytes (digits checked when the item was made).
    OdUInt8Array bytes() const;
    OdResBufPtr toResBuf(const DxfTextDecoder& decoder) const;
};

// Reads the items of one record into an object. The items are lent: they must
// outlive the filer's reads. Writing throws OdError(eNotApplicable).
class DxfItemFiler : public OdDbDxfFiler {
public:
    DxfItemFiler(OdDbDatabase* database, const DxfTextDecoder& decoder, const OdString& fileName)
        : m_database(database), m_decoder(decoder), m_fileName(fileName)
    {
    }

    void setItems(const std::vector<DxfItem>* items)
    {
        m_items = items;
        m_position = 0;
    }

    FilerType filerType() const override { return kFileFiler; }
    OdDbDatabase* database() const override { return m_database; }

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

    void wrSubclassMarker(const OdString&) override { refuseWrite(); }
    void wrString(int, const OdString&) override { refuseWrite(); }
    void wrBool(int, bool) override { refuseWrite(); }
    void wrInt8(int, OdInt8) override { refuseWrite(); }
    void wrInt16(int, OdInt16) override { refuseWrite(); }
    void wrInt32(int, OdInt32) override { refuseWrite(); }
    void wrInt64(int, OdInt64) override { refuseWrite(); }
    void wrDouble(int, double, int) override { refuseWrite(); }
    void wrAngle(int, double, int) override { refuseWrite(); }
    void wrPoint2d(int, const OdGePoint2d&, int) override { refuseWrite(); }
    void wrPoint3d(int, const OdGePoint3d&, int) override { refuseWrite(); }
    void wrVector2d(int, const OdGeVector2d&, int) override { refuseWrite(); }
    void wrVector3d(int, const OdGeVector3d&, int) override { refuseWrite(); }
    void wrHandle(int, const OdDbHandle&) override { refuseWrite(); }
    void wrObjectId(int, const OdDbObjectId&) override { refuseWrite(); }
    void wrBinaryChunk(int, const OdUInt8Array&) override { refuseWrite(); }
    void wrRb(const OdResBuf*) override { refuseWrite(); }

private:
    [[noreturn]] static void refuseWrite();
    [[noreturn]] void fail(const char* what) const;
    // The item last stepped onto; a read error when there is none.
    const DxfItem& currentItem() const;
    // The same, of the type asked for.
    const DxfItem& current(OdResBuf::ValueType type) const;
    OdInt64 anyInteger() const;
    std::size_t size() const { return m_items ? m_items->size() : 0; }

    OdDbDatabase* m_database;
    const DxfTextDecoder& m_decoder;
    OdString m_fileName;
    const std::vector<DxfItem>* m_items = nullptr;
    std::size_t m_position = 0; // index of the next item; the current one is m_position - 1
};

} // namespace DrawingRuntime
