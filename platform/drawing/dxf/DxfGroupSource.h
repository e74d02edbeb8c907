#pragma once

// The groups of a DXF file, one at a time, from its ASCII or binary form. Values
// stay raw bytes here; the reader turns them into typed items, because the text
// encoding is known only once the header has been read.

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace DrawingRuntime {

struct DxfRawGroup {
    int code = 0;
    // The value's text: a view of the data (of an ASCII file, or a string of a binary
    // one), else of the source's own buffer, which the next group reuses.
    const char* text = nullptr;
    int length = 0;
    bool stable = true; // the text is the data's own and lives as long as it
    qint64 where = 0;   // line of the group code (ASCII) or byte offset (binary)

    std::string_view view() const { return std::string_view(text, static_cast<std::size_t>(length)); }
    // Without the blanks around it (the word of a group 0 or 2).
    std::string_view word() const;
};

class DxfGroupSource {
public:
    // With `mapped`, the data is a file mapped into memory: pages well behind the
    // reading position are handed back as it moves on (read again from the file
    // should they be needed), so that the pages held stay few however large the file.
    DxfGroupSource(const QByteArray& data, const QString& fileName, bool mapped = false);

    static bool isBinary(const QByteArray& data);
    bool binary() const { return m_binary; }
    // False at the end of the data; a group cut short throws.
    bool next(DxfRawGroup& group);
    // The next call of next() gives the last group again.
    void unget() { m_pushedBack = true; }
    qint64 position() const { return m_pos; }
    // Where the last group read starts (the start of the data before any).
    qint64 lastWhere() const { return m_lastWhere; }
    qint64 size() const { return m_data.size(); }
    // Throws OdError naming the file and the place.
    [[noreturn]] void fail(const QString& what, qint64 where) const;
    QString place(qint64 where) const;

private:
    bool nextAscii(DxfRawGroup& group);
    bool nextBinary(DxfRawGroup& group);
    // The next line without its end, as a range of the data.
    bool lineAt(const char*& begin, const char*& end);
    void need(qint64 bytes, qint64 where) const;
    void releaseBehind();

    const QByteArray m_data;
    QString m_fileName;
    bool m_binary = false;
    bool m_twoByteCodes = true;
    qint64 m_pos = 0;
    qint64 m_line = 0;
    bool m_pushedBack = false;
    // The last group read and where it ends, handed out again after unget(): its
    // text is still valid then, as no other group has been read since.
    DxfRawGroup m_last;
    bool m_haveLast = false;
    qint64 m_lastEnd = 0;
    qint64 m_lastEndLine = 0;
    qint64 m_lastWhere = 0;
    // The text of a binary file's numbers and chunks, as an ASCII file has it.
    std::string m_converted;
    bool m_mapped = false;
    // The data before this offset has been handed back.
    qint64 m_released = 0;
};

} // namespace DrawingRuntime
