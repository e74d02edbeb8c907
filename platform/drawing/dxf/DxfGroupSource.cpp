#include "DxfGroupSource.h"

#include "DxfText.h"

#include "OdError.h"
#include "OdResBuf.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace DrawingRuntime {

namespace {
// The fixed sentinel that opens every binary file of the format, with its zero byte.
const char kBinarySentinel[] = "\x41\x75\x74\x6f\x43\x41\x44 Binary DXF\r\n\x1a";
constexpr int kSentinelLength = 22;
constexpr int kLowestCode = -5;
constexpr int kHighestCode = 1071;
// Pages of a mapped file are handed back in steps of this many bytes, keeping this
// many before the reading position (a group read again lies just behind it).
constexpr qint64 kReleaseStep = 1 << 20;
constexpr qint64 kKeptBehind = 256 << 10;
} // namespace

DxfGroupSource::DxfGroupSource(const QByteArray& data, const QString& fileName, bool mapped)
    : m_data(data), m_fileName(fileName), m_mapped(mapped)
{
    m_binary = isBinary(data);
    if (m_binary) {
        m_pos = kSentinelLength;
        // Files of R12 use one byte per group code; the first group is code 0, so the
        // second byte tells them apart.
        m_twoByteCodes = m_data.size() > kSentinelLength + 1 && m_data[kSentinelLength + 1] == '\0';
    } else if (m_data.startsWith("\xEF\xBB\xBF")) {
        m_pos = 3;
    }
    m_lastEnd = m_pos;
}

bool DxfGroupSource::isBinary(const QByteArray& data)
{
    return data.size() >= kSentinelLength && std::memcmp(data.constData(), kBinarySentinel, kSentinelLength) == 0;
}

QString DxfGroupSource::place(qint64 where) const
{
    return m_binary ? QStringLiteral("byte %1").arg(where) : QStringLiteral("line %1").arg(where);
}

void DxfGroupSource::fail(const QString& what, qint64 where) const
{
    // What is quoted from the file goes to terminals and logs: its control
    // characters are shown, never obeyed, and a NUL cannot end the message
    // before the place it names.
    throw OdError(OdString(QStringLiteral("%1: %2 (%3)").arg(m_fileName, escapeControlCharacters(what), place(where))),
                  eFileInternalError);
}

bool DxfGroupSource::next(DxfRawGroup& group)
{
    // A group given back (a record's end, seen one group late) comes again as it
    // was read: no second parse of it.
    if (m_pushedBack) {
        m_pushedBack = false;
        if (m_haveLast) {
            m_pos = m_lastEnd;
            m_line = m_lastEndLine;
            group = m_last;
            return true;
        }
    }
    const bool got = m_binary ? nextBinary(group) : nextAscii(group);
    if (got) {
        m_haveLast = true;
        m_last = group;
        m_lastEnd = m_pos;
        m_lastEndLine = m_line;
        m_lastWhere = group.where;
    }
    if (m_mapped && m_pos - m_released > kReleaseStep + kKeptBehind)
        releaseBehind();
    return got;
}

void DxfGroupSource::releaseBehind()
{
    static const qint64 page = std::max<long>(sysconf(_SC_PAGESIZE), 1);
    const quintptr base = reinterpret_cast<quintptr>(m_data.constData());
    // Whole pages only: the mapping starts on a page, its first part may not.
    const quintptr from = (base + quintptr(m_released) + quintptr(page) - 1) / quintptr(page) * quintptr(page);
    const quintptr to = (base + quintptr(m_pos - kKeptBehind)) / quintptr(page) * quintptr(page);
    if (to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) != 0) {
        // Pages not handed back only cost memory: reading goes on, and stops trying.
        m_mapped = false;
        return;
    }
    m_released = m_pos - kKeptBehind;
}

bool DxfGroupSource::lineAt(const char*& begin, const char*& end)
{
    if (m_pos >= m_data.size())
        return false;
    const char* data = m_data.constData();
    begin = data + m_pos;
    const char* stop = data + m_data.size();
    const char* newline = static_cast<const char*>(std::memchr(begin, '\n', std::size_t(stop - begin)));
    end = newline ? newline : stop;
    m_pos = newline ? (newline - data) + 1 : m_data.size();
    if (end > begin && end[-1] == '\r')
        --end;
    ++m_line;
    return true;
}

namespace {
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
} // namespace

std::string_view DxfRawGroup::word() const
{
    std::string_view w = view();
    while (!w.empty() && isSpace(w.front()))
        w.remove_prefix(1);
    while (!w.empty() && isSpace(w.back()))
        w.remove_suffix(1);
    return w;
}

bool DxfGroupSource::nextAscii(DxfRawGroup& group)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    // Blank lines at the very end are no group.
    while (true) {
        if (!lineAt(begin, end))
            return false;
        while (begin < end && isSpace(*begin))
            ++begin;
        while (end > begin && isSpace(end[-1]))
            --end;
        if (begin < end)
            break;
        if (m_pos >= m_data.size())
            return false;
        fail(QStringLiteral("empty group code"), m_line);
    }
    group.where = m_line;
    // Digits with an optional minus, as few as a code has: read by hand, a number
    // too long for a code just stays out of range.
    const char* p = begin;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    int code = 0;
    const char* digits = p;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        code = std::min(code * 10 + (*p - '0'), 100000);
    const bool ok = p == end && p > digits;
    if (negative)
        code = -code;
    if (!ok || code < kLowestCode || code > kHighestCode
        || OdResBuf::valueTypeOf(code) == OdResBuf::kNone)
        fail(QStringLiteral("bad group code \"%1\"")
                 .arg(QString::fromLatin1(begin, int(std::min<std::ptrdiff_t>(end - begin, 20)))),
             m_line);
    group.code = code;
    // The value is a view of the line: no copy of it.
    if (!lineAt(begin, end))
        fail(QStringLiteral("the file ends inside a group"), group.where);
    group.text = begin;
    group.length = int(end - begin);
    group.stable = true;
    return true;
}

void DxfGroupSource::need(qint64 bytes, qint64 where) const
{
    if (m_data.size() - m_pos < bytes)
        fail(QStringLiteral("the file ends inside a group"), where);
}

bool DxfGroupSource::nextBinary(DxfRawGroup& group)
{
    if (m_pos >= m_data.size())
        return false;
    group.where = m_pos;
    int code = 0;
    const auto byteAt = [this](qint64 at) { return static_cast<unsigned char>(m_data[static_cast<int>(at)]); };
    if (m_twoByteCodes) {
        need(2, group.where);
        code = static_cast<qint16>(byteAt(m_pos) | (byteAt(m_pos + 1) << 8));
        m_pos += 2;
    } else {
        code = byteAt(m_pos++);
        if (code == 255) {
            need(2, group.where);
            code = static_cast<qint16>(byteAt(m_pos) | (byteAt(m_pos + 1) << 8));
            m_pos += 2;
        }
    }
    if (code < kLowestCode || code > kHighestCode)
        fail(QStringLiteral("bad group code %1").arg(code), group.where);
    group.code = code;
    // Little-endian bytes of a fixed size.
    const auto little = [&](int bytes) {
        need(bytes, group.where);
        quint64 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | byteAt(m_pos + i);
        m_pos += bytes;
        return value;
    };
    // Numbers become the text an ASCII file has, in the source's own buffer.
    char number[40];
    const auto convert = [&](auto value) {
        const auto result = std::to_chars(number, number + sizeof number, value);
        m_converted.assign(number, result.ptr);
    };
    switch (OdResBuf::valueTypeOf(code)) {
    case OdResBuf::kString:
    case OdResBuf::kHandle: {
        const char* data = m_data.constData();
        const void* end = std::memchr(data + m_pos, '\0', std::size_t(m_data.size() - m_pos));
        if (!end)
            fail(QStringLiteral("the file ends inside a group"), group.where);
        group.text = data + m_pos;
        group.length = int(static_cast<const char*>(end) - group.text);
        group.stable = true;
        m_pos += group.length + 1;
        return true;
    }
    case OdResBuf::kDouble:
    case OdResBuf::kPoint3d: {
        const quint64 bits = little(8);
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        convert(value);
        break;
    }
    case OdResBuf::kBool: convert(little(1)); break;
    case OdResBuf::kInt8:
    case OdResBuf::kInt16: convert(static_cast<qint16>(little(2))); break;
    case OdResBuf::kInt32: convert(static_cast<qint32>(little(4))); break;
    case OdResBuf::kInt64: convert(static_cast<qint64>(little(8))); break;
    case OdResBuf::kBinary: {
        need(1, group.where);
        const int length = byteAt(m_pos++);
        need(length, group.where);
        static const char digits[] = "0123456789ABCDEF";
        m_converted.resize(std::size_t(length) * 2);
        for (int i = 0; i < length; ++i) {
            const unsigned char byte = byteAt(m_pos + i);
            m_converted[std::size_t(i) * 2] = digits[byte >> 4];
            m_converted[std::size_t(i) * 2 + 1] = digits[byte & 15];
        }
        m_pos += length;
        break;
    }
    case OdResBuf::kNone: fail(QStringLiteral("bad group code %1").arg(code), group.where);
    }
    group.text = m_converted.data();
    group.length = int(m_converted.size());
    group.stable = false;
    return true;
}

} // namespace DrawingRuntime
