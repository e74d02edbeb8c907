#pragma once

// Text conversions of the markup records. Text is UTF-8 throughout, so the narrow
// "ANSI" form is UTF-8 as well and nothing is lost or cut on the way.

#include <QString>

#include <string>

using CString = QString;

std::string CStringToStdString(const CString& text);
CString StdStringToCString(const std::string& text);
std::string AnsiToUtf8(const std::string& text);
std::string Utf8ToAnsi(const std::string& text);
