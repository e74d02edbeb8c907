/*
 * Converts between QString and std::string through UTF-8 byte for byte; the ANSI conversions
 * return their input unchanged.
 */
#include "MarkupText.h"

std::string CStringToStdString(const CString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

CString StdStringToCString(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string AnsiToUtf8(const std::string& text)
{
    return text;
}

std::string Utf8ToAnsi(const std::string& text)
{
    return text;
}
