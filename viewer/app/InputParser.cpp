/*
 * Builds the typed text one character at a time while tracking the parenthesis depth and whether a
 * double quote is open. addChar and eraseChar keep that state in step with the text, and result()
 * reads the finished text.
 */
#include "InputParser.h"

#include "OdEdExceptions.h"

void InputParser::reset(bool spacesAllowed)
{
    m_text = OdString();
    m_spaces = spacesAllowed;
}

bool InputParser::addChar(OdChar c)
{
    QString text = m_text.toQString();
    switch (c) {
    case L'\t':
    case L' ':
        if (!m_quotes && m_depth == 0 && !m_spaces)
            return false;
        break;
    case L'\n':
    case L'\r':
        return false;
    case L'"':
        m_quotes = !m_quotes;
        // An opening quote at the start of an input that allows spaces turns spaces off, so the
        // closing quote ends the input instead of Enter.
        if (m_quotes && text.isEmpty() && m_spaces)
            m_spaces = false;
        // The closing quote of a fully quoted input ends it and neither quote is kept: typing "a
        // b" leaves a b.
        if (!m_quotes && text.startsWith(QLatin1Char('"'))) {
            m_text = OdString(text.mid(1));
            return false;
        }
        break;
    case L'(':
        if (!m_quotes)
            ++m_depth;
        break;
    case L')':
        if (!m_quotes)
            --m_depth;
        break;
    default:
        break;
    }
    text.append(QString::fromWCharArray(&c, 1));
    m_text = OdString(text);
    return true;
}

bool InputParser::eraseChar()
{
    QString text = m_text.toQString();
    if (!text.isEmpty()) {
        const QChar last = text.back();
        text.chop(1);
        if (last == QLatin1Char('"'))
            m_quotes = !m_quotes;
        else if (!m_quotes && last == QLatin1Char('('))
            --m_depth;
        else if (!m_quotes && last == QLatin1Char(')'))
            ++m_depth;
        m_text = OdString(text);
    }
    return !text.isEmpty();
}

OdString InputParser::result() const
{
    const QString text = m_text.toQString();
    if (text.size() >= 2 && text.at(0) == QLatin1Char('^')) {
        // toUpper makes "^c" cancel as well as "^C".
        switch (text.at(1).toUpper().unicode()) {
        case 'C':
            throw OdEdCancel();
        case 'J':
        case 'M':
            return OdString();
        default:
            break;
        }
    }
    return m_text;
}
