#pragma once

// How highlighted (selected) primitives are painted: in their own colour, lines
// dashed and areas half filled, so that they stand out in any colour on any
// background without hiding what lies under them.

#include <QBrush>
#include <QPen>

// The pen for a highlighted line: the same colour and width, dashed.
QPen odgsHighlightPen(const QPen& normal);
// The brush for a highlighted area: the same colour in a half-tone pattern.
QBrush odgsHighlightBrush(const QBrush& normal);
