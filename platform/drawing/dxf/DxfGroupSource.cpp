#include "DxfGroupSource.h"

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
constexpr qint64 kReleaseStep = 4 << 20;
constexpr qint64 kKeptBehind = 1 << 20;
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
    m_lastPos = m_pos;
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
    throw OdError(OdString(QStringLiteral("%1: %2 (%3)").arg(m_fileName, what, place(where))), eFileInternalError);
}

bool DxfGroupSource::next(DxfRawGroup& group)
{
    // A group given back is read again from where it starts: the value buffer of the
    // caller's group is then never shared and is reused from group to group.
    if (m_pushedBack) {
        m_pushedBack = false;
        m_pos = m_lastPos;
        m_line = m_lastLine;
    }
    const qint64 pos = m_pos, line = m_line;
    const bool got = m_binary ? nextBinary(group) : nextAscii(group);
    if (got) {
        m_lastPos = pos;
        m_lastLine = line;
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

bool DxfGroupSource::readLine(QByteArray& line)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!lineAt(begin, end))
        return false;
    // Kept in the line's own buffer when it has room: no allocation per line.
    const int length = int(end - begin);
    line.resize(length);
    if (length > 0)
        std::memcpy(line.data(), begin, std::size_t(length));
    return true;
}

namespace {
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
} // namespace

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
    int code = 0;
    const auto parsed = std::from_chars(begin, end, code);
    const bool ok = parsed.ec == std::errc() && parsed.ptr == end && begin < end;
    if (!ok || code < kLowestCode || code > kHighestCode
        || OdResBuf::valueTypeOf(code) == OdResBuf::kNone)
        fail(QStringLiteral("bad group code \"%1\"")
                 .arg(QString::fromLatin1(begin, int(std::min<std::ptrdiff_t>(end - begin, 20)))),
             m_line);
    group.code = code;
    if (!readLine(group.value))
        fail(QStringLiteral("the file ends inside a group"), group.where);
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
    const auto fixed = [&](int bytes) {
        need(bytes, group.where);
        const QByteArray raw = m_data.mid(static_cast<int>(m_pos), bytes);
        m_pos += bytes;
        return raw;
    };
    const auto little = [](const QByteArray& raw) {
        quint64 value = 0;
        for (int i = raw.size() - 1; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(raw[i]);
        return value;
    };
    switch (OdResBuf::valueTypeOf(code)) {
    case OdResBuf::kString:
    case OdResBuf::kHandle: {
        const qint64 end = m_data.indexOf('\0', static_cast<int>(m_pos));
        if (end < 0)
            fail(QStringLiteral("the file ends inside a group"), group.where);
        group.value = m_data.mid(static_cast<int>(m_pos), static_cast<int>(end - m_pos));
        m_pos = end + 1;
        break;
    }
    case OdResBuf::kDouble:
    case OdResBuf::kPoint3d: {
        const quint64 bits = little(fixed(8));
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        group.value = QByteArray::number(value, 'g', 17);
        break;
    }
    case OdResBuf::kBool: group.value = QByteArray::number(little(fixed(1))); break;
    case OdResBuf::kInt8:
    case OdResBuf::kInt16: group.value = QByteArray::number(static_cast<qint16>(little(fixed(2)))); break;
    case OdResBuf::kInt32: group.value = QByteArray::number(static_cast<qint32>(little(fixed(4)))); break;
    case OdResBuf::kInt64: group.value = QByteArray::number(static_cast<qint64>(little(fixed(8)))); break;
    case OdResBuf::kBinary: {
        need(1, group.where);
        const int length = byteAt(m_pos++);
        group.value = fixed(length).toHex().toUpper();
        break;
    }
    case OdResBuf::kNone: fail(QStringLiteral("bad group code %1").arg(code), group.where);
    }
    return true;
}

} // namespace DrawingRuntime
