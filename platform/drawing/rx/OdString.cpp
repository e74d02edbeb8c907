/*
 * Wraps a QString as the runtime's text type. Constructors turn wide, UTF-8 and repeated-character
 * input into the shared QString, and readers, searches and slices hand off to Qt's string methods.
 * Every mutating method first calls changed(), which drops the wide copy that c_str() builds on
 * demand, so a pointer from c_str() stays valid only until the next change. Formatting goes
 * through formatV, which retries vswprintf with growing buffers; format and formatted only pass
 * their variadic arguments on to it.
 */
#include "OdString.h"

#include "OdError.h"

#include <QHash>

#include <cwchar>
#include <vector>

// A shared empty text for callers that need a reference to one.
const OdString OdString::kEmpty;

// A null pointer gives the empty text instead of being read; otherwise the text is read up to its
// terminating zero.
OdString::OdString(const OdChar* text) : m_text(text ? QString::fromWCharArray(text) : QString()) {}

// A null pointer or a length of zero or less gives the empty text; otherwise exactly length
// characters are taken, whether or not a terminator comes first.
OdString::OdString(const OdChar* text, int length)
    : m_text(text && length > 0 ? QString::fromWCharArray(text, length) : QString())
{
}

OdString::OdString(const char* utf8) : m_text(utf8 ? QString::fromUtf8(utf8) : QString()) {}

// A count of zero or less gives the empty text; for example ('-', 3) gives "---".
OdString::OdString(OdChar ch, int count) : m_text(count > 0 ? QString::fromWCharArray(&ch, 1).repeated(count) : QString())
{
}

OdString::OdString(const std::wstring& text) : m_text(QString::fromStdWString(text)) {}

OdChar OdString::getAt(int index) const
{
    // Indexes count QString code units, from 0 to getLength() - 1; any other index throws
    // OdError_InvalidIndex.
    if (index < 0 || index >= m_text.length())
        throw OdError_InvalidIndex();
    return static_cast<OdChar>(m_text.at(index).unicode());
}

void OdString::setAt(int index, OdChar ch)
{
    changed();
    if (index < 0 || index >= m_text.length())
        throw OdError_InvalidIndex();
    // Stores ch truncated to one 16-bit QChar.
    m_text[index] = QChar(static_cast<ushort>(ch));
}

int OdString::compare(const OdString& other) const
{
    return m_text.compare(other.m_text, Qt::CaseSensitive);
}

int OdString::iCompare(const OdString& other) const
{
    return m_text.compare(other.m_text, Qt::CaseInsensitive);
}

OdString& OdString::operator+=(const OdString& other)
{
    changed();
    m_text += other.m_text;
    return *this;
}

OdString& OdString::operator+=(OdChar ch)
{
    changed();
    m_text += QString::fromWCharArray(&ch, 1);
    return *this;
}

OdString operator+(const OdString& a, const OdString& b)
{
    return OdString(a.m_text + b.m_text);
}

OdString& OdString::makeUpper()
{
    changed();
    m_text = m_text.toUpper();
    return *this;
}

OdString& OdString::makeLower()
{
    changed();
    m_text = m_text.toLower();
    return *this;
}

OdString& OdString::trimLeft()
{
    changed();
    // Skips the characters that QChar::isSpace accepts; for example "  ab " gets 2 removed and
    // leaves "ab ".
    int first = 0;
    while (first < m_text.length() && m_text.at(first).isSpace())
        ++first;
    m_text.remove(0, first);
    return *this;
}

OdString& OdString::trimRight()
{
    changed();
    // For example "  ab " stops at end 4 and is truncated to "  ab".
    int end = m_text.length();
    while (end > 0 && m_text.at(end - 1).isSpace())
        --end;
    m_text.truncate(end);
    return *this;
}

OdString OdString::left(int count) const
{
    return OdString(m_text.left(count));
}

OdString OdString::right(int count) const
{
    return OdString(m_text.right(count));
}

OdString OdString::mid(int first) const
{
    return OdString(m_text.mid(first));
}

OdString OdString::mid(int first, int count) const
{
    return OdString(m_text.mid(first, count));
}

int OdString::find(OdChar ch, int start) const
{
    return m_text.indexOf(QString::fromWCharArray(&ch, 1), start);
}

int OdString::find(const OdString& text, int start) const
{
    return m_text.indexOf(text.m_text, start);
}

int OdString::reverseFind(OdChar ch) const
{
    return m_text.lastIndexOf(QString::fromWCharArray(&ch, 1));
}

int OdString::replace(const OdString& from, const OdString& to)
{
    changed();
    // An empty pattern changes nothing and reports 0 replacements.
    if (from.isEmpty())
        return 0;
    // Counted before replacing, because afterwards the text no longer holds the pattern.
    const int count = m_text.count(from.m_text);
    m_text.replace(from.m_text, to.m_text);
    return count;
}

int OdString::replace(OdChar from, OdChar to)
{
    return replace(OdString(from, 1), OdString(to, 1));
}

OdString& OdString::insert(int index, const OdString& text)
{
    changed();
    // The index is clamped, so -3 inserts at the front and any index past the end appends.
    m_text.insert(qBound(0, index, m_text.length()), text.m_text);
    return *this;
}

OdString& OdString::deleteChars(int index, int count)
{
    changed();
    // A negative index or a count of zero or less leaves the text unchanged.
    if (index >= 0 && count > 0)
        m_text.remove(index, count);
    return *this;
}

OdString& OdString::formatV(const OdChar* fmt, va_list args)
{
    changed();
    if (!fmt) {
        m_text.clear();
        return *this;
    }
    // vswprintf reports a too small buffer only by failing, so grow until it fits.
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list copy;
        // Each attempt works on a fresh copy, because vswprintf consumes the list it reads and
        // args must stay usable for the next retry.
        va_copy(copy, args);
        const int written = std::vswprintf(buffer.data(), buffer.size(), fmt, copy);
        va_end(copy);
        if (written >= 0) {
            // written excludes the terminating zero, so exactly the formatted characters are kept.
            m_text = QString::fromWCharArray(buffer.data(), written);
            return *this;
        }
        if (buffer.size() >= (1u << 24))
            throw OdError(eInvalidInput);
        buffer.resize(buffer.size() * 4);
    }
}

OdString& OdString::format(const OdChar* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // va_end must also run when formatV throws, so the exception is caught, the list is ended and
    // the exception is rethrown.
    try {
        formatV(fmt, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return *this;
}

OdString OdString::formatted(const OdChar* fmt, ...)
{
    OdString result;
    va_list args;
    va_start(args, fmt);
    try {
        result.formatV(fmt, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return result;
}

const OdChar* OdString::c_str() const
{
    // Built on first use and kept until changed() or an assignment resets it; m_wide is mutable so
    // this const method can fill it.
    if (!m_wide)
        m_wide = std::make_unique<std::wstring>(m_text.toStdWString());
    return m_wide->c_str();
}

std::size_t OdString::hash() const
{
    // Derived from the text alone, so texts that are equal under == hash equally.
    return qHash(m_text);
}

char* toString(const OdString& text)
{
    // qstrdup allocates with new[], the form that QTest frees after printing.
    return qstrdup(text.toUtf8().c_str());
}
