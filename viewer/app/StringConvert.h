#pragma once

#include "OdString.h"

#include <QString>

// A runtime text as a window text. Both are Unicode here: nothing is converted through
// a code page and nothing is cut.
QString OdStringToCString(const OdString& text);
