#pragma once

// Byte streams the runtime reads drawings from and writes them to. Reads past the end
// throw OdError(eUnexpectedEndOfFile); file streams name their file in their errors.

#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdString.h"

#include <QByteArray>

class OdStreamBuf;
using OdStreamBufPtr = OdSmartPtr<OdStreamBuf>;

namespace OdDb {
enum FilerSeekType { kSeekFromStart = 0, kSeekFromCurrent = 1, kSeekFromEnd = 2 };
}

class OdStreamBuf : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdStreamBuf);

public:
    virtual OdString fileName() { return OdString(); }
    virtual OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType from) = 0;
    virtual OdUInt64 tell() = 0;
    virtual OdUInt64 length() = 0;
    virtual bool isEof() = 0;
    virtual OdUInt8 getByte() = 0;
    virtual void getBytes(void* buffer, OdUInt32 count) = 0;
    virtual void putByte(OdUInt8 value) = 0;
    virtual void putBytes(const void* buffer, OdUInt32 count) = 0;
    virtual void truncate() = 0;
    virtual OdUInt32 getShareMode() { return 0; }
    // Hands the bytes from..to to the destination; both 0 means from here to the end.
    virtual void copyDataTo(OdStreamBuf* destination, OdUInt64 from = 0, OdUInt64 to = 0);
    void rewind() { seek(0, OdDb::kSeekFromStart); }
};

// A stream over bytes in memory.
class OdMemoryStreamBuf : public OdStreamBuf {
public:
    explicit OdMemoryStreamBuf(const QByteArray& data = QByteArray(), const OdString& name = OdString());
    static OdStreamBufPtr createObject(const QByteArray& data = QByteArray(), const OdString& name = OdString());

    OdString fileName() override { return m_name; }
    OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType from) override;
    OdUInt64 tell() override { return m_position; }
    OdUInt64 length() override { return static_cast<OdUInt64>(m_data.size()); }
    bool isEof() override { return m_position >= length(); }
    OdUInt8 getByte() override;
    void getBytes(void* buffer, OdUInt32 count) override;
    void putByte(OdUInt8 value) override;
    void putBytes(const void* buffer, OdUInt32 count) override;
    void truncate() override;
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
    OdString m_name;
    OdUInt64 m_position = 0;
};
