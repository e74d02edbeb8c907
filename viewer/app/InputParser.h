#pragma once

#include "OdString.h"

// The text typed at the view: a command name and its arguments until a blank, or
// anything until Enter inside parentheses, double quotes or with spaces allowed.
class InputParser
{
public:
    // Empties the text; depth and quotes stay as they are.
    void reset(bool spacesAllowed);
    // False when `c` ends the input (it is then not appended, unless a blank that
    // does not end it).
    bool addChar(OdChar c);
    // Removes the last character and its effect; whether text remains.
    bool eraseChar();
    // The text; "^C" at its start throws OdEdCancel, "^J" and "^M" give the empty text.
    OdString result() const;

    const OdString& text() const { return m_text; }
    int depth() const { return m_depth; }
    bool insideQuotes() const { return m_quotes; }
    bool spacesAllowed() const { return m_spaces; }

private:
    OdString m_text;
    int m_depth = 0;
    bool m_quotes = false;
    bool m_spaces = false;
};
