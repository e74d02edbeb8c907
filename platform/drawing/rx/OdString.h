/*
 * Declares OdString, a value type whose text lives in a QString and whose only other state is a
 * wide copy built on demand for c_str(). Copying and assigning share the QString but never carry
 * that wide copy over, and assignment and every mutator discard it.
 */
#pragma once

// Text of the drawing runtime: Unicode, implicitly shared, compared exactly unless
// a case-insensitive comparison is asked for.

#include "OdPlatform.h"

#include <QString>

#include <cstdarg>
#include <memory>
#include <string>

class OdString {
public:
    OdString() = default;
    OdString(const OdChar* text);
    OdString(const OdChar* text, int length);
    OdString(const char* utf8);
    OdString(OdChar ch, int count);
    OdString(const std::wstring& text);
    // Implicit, so QString results such as those of the slicing methods convert straight to
    // OdString.
    OdString(const QString& text) : m_text(text) {}
    // Copies share the text, not the wide buffer of c_str.
    OdString(const OdString& other) : m_text(other.m_text) {}
    OdString(OdString&& other) noexcept : m_text(std::move(other.m_text)) {}
    OdString& operator=(const OdString& other)
    {
        m_text = other.m_text;
        // The cached wide copy belonged to the old text, so it is dropped here.
        m_wide.reset();
        return *this;
    }
    OdString& operator=(OdString&& other) noexcept
    {
        m_text = std::move(other.m_text);
        m_wide.reset();
        return *this;
    }
    ~OdString() = default;

    static const OdString kEmpty;

    int getLength() const { return m_text.length(); }
    bool isEmpty() const { return m_text.isEmpty(); }
    OdChar getAt(int index) const;
    // Goes through getAt's bounds check, so reading out of range throws instead of returning a
    // character.
    OdChar operator[](int index) const { return getAt(index); }
    void setAt(int index, OdChar ch);
    // Clearing the text must also drop the wide copy, which changed() does.
    void empty()
    {
        m_text.clear();
        changed();
    }

    int compare(const OdString& other) const;
    int iCompare(const OdString& other) const;
    // Exact QString equality, so case counts; iCompare is the way to compare without case.
    bool operator==(const OdString& other) const { return m_text == other.m_text; }
    bool operator!=(const OdString& other) const { return m_text != other.m_text; }
    // Uses the case-sensitive compare, so ordering agrees with ==.
    bool operator<(const OdString& other) const { return compare(other) < 0; }
    // A null pointer converts to the empty text, so it equals any empty OdString.
    bool operator==(const OdChar* other) const { return *this == OdString(other); }
    bool operator!=(const OdChar* other) const { return !(*this == other); }

    OdString& operator+=(const OdString& other);
    OdString& operator+=(OdChar ch);
    friend OdString operator+(const OdString& a, const OdString& b);
    friend OdString operator+(const OdString& a, const OdChar* b) { return a + OdString(b); }
    friend OdString operator+(const OdChar* a, const OdString& b) { return OdString(a) + b; }

    OdString& makeUpper();
    OdString& makeLower();
    OdString& trimLeft();
    OdString& trimRight();
    OdString left(int count) const;
    OdString right(int count) const;
    OdString mid(int first) const;
    OdString mid(int first, int count) const;
    int find(OdChar ch, int start = 0) const;
    int find(const OdString& text, int start = 0) const;
    int reverseFind(OdChar ch) const;
    int replace(const OdString& from, const OdString& to);
    int replace(OdChar from, OdChar to);
    OdString& insert(int index, const OdString& text);
    OdString& deleteChars(int index, int count = 1);

    // printf-style formatting with wide formats ("%ls" for texts, "%d", "%g", ...).
    OdString& format(const OdChar* fmt, ...);
    OdString& formatV(const OdChar* fmt, va_list args);
    static OdString formatted(const OdChar* fmt, ...);

    // The text as wide characters, valid until the text changes or goes.
    const OdChar* c_str() const;
    QString toQString() const { return m_text; }
    std::wstring toStdWString() const { return m_text.toStdWString(); }
    // QString::toStdString encodes the text in UTF-8.
    std::string toUtf8() const { return m_text.toStdString(); }
    std::size_t hash() const;

private:
    // Every mutator calls this so that the next c_str() rebuilds its wide copy from the current
    // text.
    void changed() { m_wide.reset(); }

    QString m_text;
    // Null until c_str() is called, and null again after any change.
    mutable std::unique_ptr<std::wstring> m_wide;
};

// QTest and qDebug print runtime texts as they stand.
char* toString(const OdString& text);
