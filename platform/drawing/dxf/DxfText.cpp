/*
 * Converts DXF string values between bytes and Qt strings. codecForDxfCodePage maps a $DWGCODEPAGE
 * name to a QTextCodec, which decodeDxfText uses before it expands the \U+XXXX and \M+nXXXX
 * escapes. encodeDxfText goes the other way, writing UTF-8 with control bytes in caret form.
 * escapeControlCharacters makes any text fit for a message.
 */
#include "DxfText.h"

#include <QTextCodec>

#include <algorithm>

namespace DrawingRuntime {

QTextCodec* codecForDxfCodePage(const QString& codePage)
{
    // Matching ignores case and surrounding blanks: " ansi_1252 " becomes "ANSI_1252", whose
    // number lies in 1250..1258 and so names "windows-1252"; "DOS850" gives "IBM850".
    const QString page = codePage.trimmed().toUpper();
    QByteArray name;
    if (page.startsWith(QLatin1String("ANSI_"))) {
        // A suffix that is not a number gives 0, which matches no case and leaves the name empty,
        // so the result is null.
        const int number = page.mid(5).toInt();
        switch (number) {
        case 932: name = "Shift_JIS"; break;
        case 936: name = "GBK"; break;
        case 949: name = "windows-949"; break;
        case 950: name = "Big5"; break;
        case 1361: name = "johab"; break;
        case 874: name = "TIS-620"; break;
        default:
            if (number >= 1250 && number <= 1258)
                name = "windows-" + QByteArray::number(number);
            break;
        }
    } else if (page == QLatin1String("UTF8") || page == QLatin1String("UTF-8")) {
        name = "UTF-8";
    } else if (page.startsWith(QLatin1String("DOS"))) {
        name = "IBM" + page.mid(3).toLatin1();
    }
    if (name.isEmpty())
        return nullptr;
    QTextCodec* codec = QTextCodec::codecForName(name);
    // When no codec answers to windows-949, EUC-KR is tried in its place.
    if (!codec && name == "windows-949")
        codec = QTextCodec::codecForName("EUC-KR");
    return codec;
}

namespace {

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Returns -1 when the digits run past the end or any of them is not hex; "00E9" read as four
// digits gives 233.
int hexAt(const QString& text, int at, int digits)
{
    if (at + digits > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = hexValue(text[at + i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

QTextCodec* codecOfMultiByteIndex(int index)
{
    // Maps the digit n of a \M+nXXXX escape to a codec; any other digit, or -1 from a bad one,
    // gives null, and the escape then stays literal text.
    switch (index) {
    case 1: return QTextCodec::codecForName("Shift_JIS");
    case 2: return QTextCodec::codecForName("Big5");
    case 3: return QTextCodec::codecForName("EUC-KR");
    case 4: return QTextCodec::codecForName("johab");
    case 5: return QTextCodec::codecForName("GBK");
    default: return nullptr;
    }
}

} // namespace

QString decodeDxfText(const QByteArray& raw, QTextCodec* codec)
{
    return decodeDxfText(raw.constData(), raw.size(), codec);
}

QString decodeDxfText(const char* raw, int length, QTextCodec* codec)
{
    // Escapes are looked for after decoding, so they are read in Unicode whatever the code page;
    // text without a backslash is returned as decoded.
    const QString text = codec ? codec->toUnicode(raw, length) : QString::fromUtf8(raw, length);
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // The letter may be in either case. An escape with short or non-hex digits falls through,
        // and its backslash is copied as is.
        if (text[i] == QLatin1Char('\\') && i + 2 < text.size() && text[i + 2] == QLatin1Char('+')) {
            const QChar kind = text[i + 1].toUpper();
            if (kind == QLatin1Char('U')) {
                const int code = hexAt(text, i + 3, 4);
                if (code >= 0) {
                    out += QChar(static_cast<ushort>(code));
                    // "\U+00E9" is seven characters: the skip of 6 plus the loop's ++i lands just
                    // after it. Only four digits are read, so the result is one UTF-16 unit.
                    i += 6;
                    continue;
                }
            } else if (kind == QLatin1Char('M')) {
                const int index = hexAt(text, i + 3, 1);
                const int bytes = hexAt(text, i + 4, 4);
                QTextCodec* multi = codecOfMultiByteIndex(index);
                if (bytes >= 0 && multi) {
                    // The four digits are two bytes, high first: \M+18140 hands the bytes 0x81
                    // 0x40 to the Shift_JIS codec. The skip of 7 plus ++i passes all eight
                    // characters.
                    const char pair[2] = {static_cast<char>(bytes >> 8), static_cast<char>(bytes & 0xFF)};
                    out += multi->toUnicode(pair, 2);
                    i += 7;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

QByteArray encodeDxfText(const QString& text)
{
    // Lead and trail bytes of multi-byte UTF-8 are 0x80 and up, so only ASCII control characters
    // are changed.
    QByteArray bytes = text.toUtf8();
    bool control = false;
    for (char c : bytes)
        control = control || (static_cast<unsigned char>(c) < 0x20);
    if (!control)
        return bytes;
    QByteArray out;
    out.reserve(bytes.size() + 8);
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x20) {
            out += '^';
            // Each control byte becomes a caret followed by the byte plus 0x40: a tab (0x09)
            // becomes "^I" and a line feed "^J", so a value keeps to one line.
            out += static_cast<char>(c + 0x40);
        } else {
            out += c;
        }
    }
    return out;
}

QString escapeControlCharacters(const QString& text)
{
    const auto isControl = [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); };
    if (std::none_of(text.begin(), text.end(), isControl))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        if (isControl(c)) {
            static const char digits[] = "0123456789ABCDEF";
            out += QLatin1String("\\x");
            // The code is at most 0x9F, so the high digit is at most 9 and stays inside the table;
            // ESC (0x1B) becomes "\x1B".
            out += QLatin1Char(digits[c.unicode() >> 4]);
            out += QLatin1Char(digits[c.unicode() & 0xF]);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace DrawingRuntime
