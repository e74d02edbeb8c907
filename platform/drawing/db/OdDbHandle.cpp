/*
 * Converts handles to and from hexadecimal text through Qt; text that does not parse, after
 * trimming surrounding whitespace, gives the null handle.
 */
#include "OdDbHandle.h"

OdDbHandle::OdDbHandle(const OdString& hex)
{
    bool ok = false;
    const qulonglong value = hex.toQString().trimmed().toULongLong(&ok, 16);
    m_value = ok ? value : 0;
}

OdString OdDbHandle::ascii() const
{
    return OdString(QString::number(static_cast<qulonglong>(m_value), 16).toUpper());
}
