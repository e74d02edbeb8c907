/*
 * Converts a runtime string to a QString through its own toQString.
 */
#include "StringConvert.h"

QString OdStringToCString(const OdString& text)
{
    return text.toQString();
}
