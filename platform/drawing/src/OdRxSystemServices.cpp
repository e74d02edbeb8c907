/*
 * Turns a result code into text through odBuiltInResultText.
 */
#include "OdError.h"

OdString odResultText(OdResult code)
{
    return odBuiltInResultText(code);
}
