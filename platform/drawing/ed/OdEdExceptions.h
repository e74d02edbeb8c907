#pragma once

// What an input operation answers when it gets no value: the user gave up
// (OdEdCancel), gave nothing (OdEdEmptyInput), typed text the operation does not
// take (OdEdOtherInput) or chose a keyword (OdEdKeyword). All are OdErrors, so a
// command that catches none of them ends and its executor reports the error.
// Empty and other input are cancels to a caller that handles only cancels; a
// keyword is not: a command that catches cancels still sees keywords.

#include "OdError.h"
#include "OdString.h"

class OdEdCancel : public OdError
{
public:
    OdEdCancel();

protected:
    explicit OdEdCancel(const OdString& description);
};

class OdEdEmptyInput : public OdEdCancel
{
public:
    OdEdEmptyInput();
};

class OdEdOtherInput : public OdEdCancel
{
public:
    explicit OdEdOtherInput(const OdString& text);
    // The text as typed.
    const OdString& string() const { return m_text; }

private:
    OdString m_text;
};

class OdEdKeyword : public OdError
{
public:
    // A keyword is an answer, not a failure: its code is eOk.
    OdEdKeyword(int index, const OdString& keyword);
    // Position of the keyword in the keyword list, from 0.
    int keywordIndex() const { return m_index; }
    // The keyword's display text.
    const OdString& keyword() const { return m_keyword; }

private:
    int m_index;
    OdString m_keyword;
};
