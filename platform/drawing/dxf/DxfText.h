#pragma once

// Text of DXF files: code pages before 2007, UTF-8 from 2007, and the \U+XXXX and
// \M+nXXXX escapes of characters outside the code page.

#include <QByteArray>
#include <QString>

class QTextCodec;

namespace DrawingRuntime {

// The codec of a $DWGCODEPAGE value ("ANSI_936", "ANSI_1252", ...); null when unknown.
QTextCodec* codecForDxfCodePage(const QString& codePage);
// Decodes a value: with the codec, or as UTF-8 when it is null; then the escapes.
QString decodeDxfText(const QByteArray& raw, QTextCodec* codec);
QString decodeDxfText(const char* raw, int length, QTextCodec* codec);
// Control characters of a value as the caret form a line of the file can hold.
QByteArray encodeDxfText(const QString& text);
// Text from a file made fit for a message: each control character (C0, DEL,
// C1) as \xNN, so that a terminal shows it instead of obeying it and a NUL
// does not end the message early.
QString escapeControlCharacters(const QString& text);

} // namespace DrawingRuntime
