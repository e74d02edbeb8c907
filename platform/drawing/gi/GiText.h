#pragma once

// Text shaping for the drawing: which Qt font family a text style maps to, the
// special codes of single-line texts, and advances in cap-height units.

#include "OdGiGeometry.h"

#include <QString>

#include <vector>

// The family every shape font (and a style without a font) maps to when the
// drawing context names none.
QString odgiDefaultFontFamily();

// A TrueType style keeps its own family; shape fonts and unknown names map to the
// configured family (the default when it is empty).
QString odgiFontFamily(const OdGiTextStyle& style, const QString& configuredFamily);

struct OdGiTextPiece {
    QString text;
    bool underline = false;
    bool overline = false;
    bool strikeOut = false;
};

// Replaces the %% codes of a single-line text (%%c diameter, %%d degree, %%p
// plus-minus, %%nnn a character code, %%% a percent sign) and splits it where %%u
// and %%o switch underlining and overlining.
// %%130 to %%133 become U+E530 to U+E533 where `family` (empty: the default family)
// has them, else a capital phi.
std::vector<OdGiTextPiece> odgiDecodeTextCodes(const QString& text, const QString& family = QString());
// The character of symbol code 130..133 in `family`; null for other codes.
QChar odgiSymbolCharacter(int code, const QString& family);

// The width of the text in the family, in units of the font's cap height (before
// any width factor). Without a GUI application (no fonts) an estimate.
double odgiTextAdvance(const QString& text, const QString& family, bool bold = false, bool italic = false);
