/*
 * Builds the input exceptions: cancels carry eUserBreak with a description naming empty or refused
 * input, and a keyword carries eOk with its index and text.
 */
#include "OdEdExceptions.h"

OdEdCancel::OdEdCancel() : OdError(eUserBreak) {}

OdEdCancel::OdEdCancel(const OdString& description) : OdError(eUserBreak, description) {}

OdEdEmptyInput::OdEdEmptyInput() : OdEdCancel(OdString(OD_T("Empty input"))) {}

OdEdOtherInput::OdEdOtherInput(const OdString& text)
    : OdEdCancel(OdString(OD_T("Input not accepted: ")) + text), m_text(text)
{
}

OdEdKeyword::OdEdKeyword(int index, const OdString& keyword)
    : OdError(eOk, OdString(OD_T("Keyword: ")) + keyword), m_index(index), m_keyword(keyword)
{
}
