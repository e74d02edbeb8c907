#pragma once

// Linetype definition files (.lin): each linetype as "*name,comments" followed by
// its pattern line "A,", the dash lengths and, after the dash they belong to, the
// text and shape elements in brackets.

class OdDbLinetypeTable;
class OdStreamBuf;

// Writes the linetypes of the table that have a pattern (ByBlock, ByLayer and
// Continuous have none and are left out), in table order, as UTF-8 text. Line
// breaks in a comment become blanks. Errors of the stream pass to the caller.
void odDbSaveLineTypeFile(OdDbLinetypeTable& table, OdStreamBuf& stream);
